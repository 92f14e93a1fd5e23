// The kernel mesh database: the neighbour structures built when a mesh enters the kernel
// (tetrahedron neighbours, boundary faces with owners and edge links), the kernel entry
// check, triangle normals, base elements, boundary edges, and the orientation and
// face-link checks. Arrays are 1-based and column-major; every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- triangle normals ---------------------------------------------------------------- */
/* Unit normal of (P2 - P1) x (P3 - P1) of the face bface(1:3); zero when degenerate. */
void gnorfa(const int* npoin, const double* coord, const int* bface, double* rface);
void gnorfaeps(const int* npoin, const double* coord, const int* bface, double* rface, int* ierro);
void gnorfapeps(const double* p1, const double* p2, const double* p3, double* rface, int* ierro);
void gnorfa2(const int* npoin, const double* coord, const int* bface, double* rface, double* coog,
             double* norm);
void gnorfa_un(const int* npoin, const double* coord, const int* bface, double* nrm);
void gnorfa_out(const int* npoin, const double* coord, const int* bface, double* rface);
/* Unit normal nor of (x3 - x1) x (x2 - x1) for three points and air, the triangle's area;
   a degenerate triangle gives nor = (1e12, 1e12, 1e12) and air = 0. */
void grnofa2(const double* x1, const double* x2, const double* x3, double* nor, double* air);
/* grnofa2 without the area. */
void grnofa(const double* x1, const double* x2, const double* x3, double* nor);
/* grnofa2 of the points ip1, ip2, ip3 of coord (leading dimension ndimn). */
void grnofa3(const int* ndimn, const int* npoin, const int* ip1, const int* ip2, const int* ip3,
             const double* coord, double* nor, double* air);

/* ---- base elements ------------------------------------------------------------------- */
/* A vertex (or boundary-vertex) number outside the germ array ends the run (topology code)
   instead of being written past its end. */
void setbase(const int* nnode, const int* npoin, const int* nelem, const int* intmat, int* base);
void setbaseesup(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
                 const int* nesup, const int* elsup, int* base);
void setbaseesupfr(const int* nnode, const int* npoin, const int* nface, const int* bface,
                   const int* nelem, const int* intmat, const int* esuel, const int* nesup,
                   const int* elsup, int* basefr);
void setbasefr(const int* nnode, const int* npoin, const int* nface, const int* bface, int* base);
void setbasesurf(const int* nnode, const int* nnod2, const int* npoin, const int* nface,
                 const int* bface, int* base);
void setfbase(const int* nnode, const int* nboun, const int* npoin, const int* nface,
              const int* lpoib, const int* bface, int* base);
void blsetbase(const int* nnode, const int* ndomn, const int* tagvol, const int* nboun,
               const int* npoin, const int* nelem, const int* nface, const int* intmat,
               const int* esuel, const int* coltet, const int* bface, const int* lpoib, int* base,
               int* fbase);

/* ---- boundary-face and interface-face checks ----------------------------------------- */
void chkfa2(const int* bfref, const int* bface, int* ok, int* orien);
void chkitface(const int* ndimn, const int* nnode, const int* nfac0, const int* nface, int* bface,
               int* fsufa, const int* lfasu, const int* nelem, const int* intmat, const int* esuel,
               int* ierro);
void chkitfacelst(const int* ndimn, const int* nnode, const int* nfacn, const int* lfacn,
                  const int* nface, int* bface, int* fsufa, const int* lfasu, const int* nelem,
                  const int* intmat, const int* esuel, int* ierro);
void chkopen(const int* ndimn, const int* nnode, const int* nface, const int* bface,
             const int* fsufa, const int* lfasu, int* nopen);

/* ---- mesh initialisation and face neighbours ----------------------------------------- */
/* The kernel entry check; it first refuses (topology code) any vertex number or link of a live
   entity outside its array, so that the walks may follow them without testing. */
void kr_inimsh(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* mpoin, const int* melem, const int* mface, const int* mboun,
               const int* mesup, const int* mfsup, const int* npoin, const int* nelem,
               const int* nface, const int* nboun, const double* coord, const int* intmat,
               const int* esuel, const int* bface, const int* lfasu, const int* fsufa, int* bconi,
               const double* bconr, const int* npoli, const int* nstol, const int* nline,
               const int* nstos, const int* nsurf, const int* llin1, const int* llin2,
               const int* lsur1, const int* lsur2, const int* bsurf, const int* lpoib, int* base,
               int* lpoin, int* pmark, int* lelem, int* lface, int* mark, const int* esup1,
               const int* fsup1, const int* fsup2);
void invois3(const int* nnode, const int* mpoin, const int* npoin, const int* melem,
             const int* nelem, const int* nface, const int* mesup, const int* mfsup,
             const int* intmat, int* esuel, int* bface, int* fsufa, const int* lfasu, int* esup1,
             int* esup2, int* fsup1, int* lface, int* icor);
void chkfa(const int* bfref, int* bface, int* ok, int* orien);
void invois(const int* nnode, const int* npoi3, const int* nelem, const int* nele4,
            const int* intmat, int* esuel, int* head, int* link, int* nfac);
int cmpfac(const int* nnode, const int* nelem, const int* intmat, const int* ifa, const int* ie,
           const int* ifo, const int* io);
void tetofa(const int* nnode, const int* npoi3, const int* nelem, const int* nface,
            const int* intmat, int* esuel, int* bface, int* fsufa, int* head, int* link, int* nmiss,
            int* nreor, int* nintf, int* ndisc);
void cmpdisface(const int* nnode, int* nface, const int* nelem, int* bface, int* fsufa, int* lfasu,
                int* lface, int* esuel);
void invoif(const int* nnode, const int* npoi2, const int* nfac3, const int* nface,
            const int* bface, int* fsufa, int* head, int* link, int* nridg);
int famin(const int* ifa, const int* intmatl);
void declink(const int* nnode, const int* nelem, const int* intmat, const int* esuel,
             const int* ipos, const int* npoi3, const int* nele4, const int* head, const int* link);

/* ---- orientation and volume checks --------------------------------------------------- */
void chkvoltet(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
               const int* intmat, double* volel, int* iroff);
void chktetori(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const double* coord, int* intmat, double* velem, const int* doori, int* norie,
               int* nneg);
void chkfaorien(const int* ndimn, const int* nnode, const int* nface, int* bface, int* fsufa,
                const int* lfasu, const int* ifage, const int* mark, int* fmark, const int* mstack,
                int* stack, int* norie);
/* As chkfaorien for curved triangles of degree deg (nodes in bfaho(nnodh, face)): a turned
   face takes its nodes along; edges typed 2 in the edge hash of izor are not crossed; a face
   counts as reached when lfdom is not 0, and reaching it sets lfdom to idom. */
void chkfaorienho(int64_t* izor, const int* ndimn, const int* deg, const int* nnode,
                  const int* nface, int* bface, int* fsufa, const int* lfasu, const int* ifage,
                  const int* nnodh, int* bfaho, const int* idom, int* lfdom, const int* mstack,
                  int* stack, int* norie);
void chkdomorie(const int64_t* izor, const int* ndimn, const int* nnode, const int* nface,
                int* bface, int* fsufa, const int* lfasu, const int* mark, int* fmark,
                const int* mstack, int* stack, const int* nsurf, const int* tagsrf,
                const int* mcomp, int* ncomp, int* ccomp, int* lfdom, int* norit, int* ierro);
void chkdomorieho(int64_t* izor, const int* ndimn, const int* deg, const int* nnode,
                  const int* nface, int* bface, int* fsufa, const int* lfasu, const int* mark,
                  int* fmark, const int* mstack, int* stack, const int* nsurf, const int* tagsrf,
                  const int* nnodh, int* bfaho, const int* mcomp, int* ncomp, int* ccomp,
                  int* lfdom, int* norit, int* ierro);

/* ---- boundary edges, line references, topology check --------------------------------- */
void cntlin(const int* ndimn, const int* nnode, const int* nface, const int* bface,
            const int* fsufa, const int* lfasu, int* nedge);
void addbdryedg(const int* icod, const int* iedge, const int* nhshe, const int* mhshl, int* nhshl,
                int* hshed, int* hshln, const int* nedge, const int* inpoed);
int fndbdryedg(const int* icod, const int* is1, const int* is2, const int* nedge, const int* inpoed,
               const int* nhshe, const int* nhshl, const int* hshed, const int* hshln);
void addinpedg(const int* ndimn, const int* nnode, const int* npoin, const int* nboun,
               const int* niedg, const int* iedge, const int* medge, int* nedge, int* inpoed,
               int* ledge, const int* nhshe, const int* mhshl, int* nhshl, int* hshed, int* hshln);
void addrefedg(const int* ndimn, const int* nnode, const int* npoin, const int* nboun,
               const int* nface, const int* medge, int* nedge, const int* lpoib, const int* bface,
               const int* fsufa, const int* lfasu, int* inpoed, int* ledge, const int* nhshe,
               const int* mhshl, int* nhshl, int* hshed, int* hshln);
void setlp2edge(const int* nconi, const int* npoin, const int* nboun, const int* nedge,
                const int* lpoib, int* bconi, const int* inpoed, const int* np2ed, int* hp2ed,
                int* lp2ed);
/* The whole neighbour database: chkvoi on every tetrahedron (up to the first failure), then
   checkhashefr0 and the boundary records of the vertices of every live face; ierro = 1 when
   anything is wrong. */
void checktopo(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
               const int* nface, const int* nelem, const double* coord, const int* lpoib,
               const int* bface, const int* fsufa, const int* lfasu, const int* intmat,
               const int* esuel, int* ierro);
/* Numbers the lines of the mesh record's ridge edges (cut at corners) and writes each line's
   number into the edge hash as its reference. inpoed(4, medge), ledge, ledg1, ledg2 (medge
   each) are work arrays: the edges, stamps, edge references and types. */
void kro_setrefline(int64_t* izor, const int* nconi, const int* npoin, const int* nboun,
                    const int* medge, int* nedge, const int* bconi, const int* lpoib, int* inpoed,
                    int* ledge, int* ledg1, int* ledg2);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// kr_inimsh over records: the range check of every number, lpoin the identity, base, the
// boundary kinds checked in bconi (a kind outside -2..2 is reported and set to 2), the vertex,
// element and face stamps cleared and mark 1.
void initialise_mesh(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd, int* bconi,
                     const Stamps& stamps);

}  // namespace dravik::detail
#endif
