// Topology queries of the numeric kernel: vertex balls, edge shells, surface balls, face
// cycles at non-manifold edges, edge lists and vertex neighbour tables.
//
// Every argument is passed by address, indices are 1-based, arrays are column-major with
// the leading dimension given first (`nnode` = 4 for intmat, esuel, bface and fsufa).
// Stamping queries advance `mark` themselves; callers never clear stamp arrays.
// A list that would pass its capacity is reported through `ierro` (or `ifull`) and the
// count handed back never exceeds the capacity. The walks follow the numbers in the arrays
// without testing them: the kernel entry (kr_inimsh) has checked them once.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Local edge numbers and face cycles around surface edges. */
int numedge(const int* nnode, const int* intmat, const int* ipoi1, const int* ipoi2);
int numedgf(const int* nnode, const int* bface, const int* ipoi1, const int* ipoi2);
void shellhe(const int* nnode, const int* nface, const int* bface, const int* fsufa,
             const int* ifst, const int* ie, const int* mfsup, int* nfsup, int* fasup, int* ierro);
void ballnvoi(const int* nnode, const int* npoin, const int* nface, const int* bface,
              const int* fsufa, int* fmark, int* mark, const int* iface, const int* nlevl,
              const int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro);

/* Edge shells. */
void shell3(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
            const int* esuel, int* tmark, int* mark, const int* ipoi1, const int* ipoi2,
            const int* ielem, const int* mesue, int* nesue, int* elsue, int* ilsue, int* ierro,
            const int* idiag, int* iopen, int* optet, int* opfac);
void shell3nmmc(const int* nnode, const int* nface, const int* nelem, const int* bface,
                const int* fsufa, const int* intmat, const int* esuel, int* tmark, int* mark,
                const int* ipoi1, const int* ipoi2, const int* ielem, const int* mesue, int* nesue,
                int* elsue, int* ilsue, int* ierro, const int* idiag, int* nopen);
void isbdryed(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
              const int* esuel, int* tmark, int* mark, const int* ipoi1, const int* ipoi2,
              const int* ielem, int* iopen, int* iface, int* ierro);

/* Vertex balls and vertex neighbours. */
void ball3(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
           const int* esuel, int* tmark, int* mark, const int* ipoin, const int* ielem,
           const int* mesup, int* nesup, int* elsup, int* ilsup, int* ierro);
void ball3nm(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
             const int* esuel, const int* ipoin, const int* ielem, const int* mesup, int* nesup,
             int* elsup, int* ilsup, int* ierro);
int findintmatpos(const int* nnode, const int* intmat, const int* ipoin);
void degre3(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
            const int* esuel, int* tmark, int* mark, const int* ipoin, const int* ielem,
            const int* mesup, int* nesup, int* elsup, int* ilsup, int* degre, int* degfr,
            int* ierro);
void degre3s(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
             const int* esuel, int* tmark, int* mark, const int* ipoin, const int* ielem,
             int* degre, int* degfr, int* ierro);
void edge3(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
           const int* esuel, int* pmark, int* tmark, int* mark, const int* ipoin, const int* ielem,
           const int* mesup, int* nesup, int* elsup, int* ilsup, int* degre, int* degfr,
           const int* mhash, int* nhash, int* hash, int* hashfr, int* hashel, int* ierro);
void edge3incomplete(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
                     const int* esuel, int* pmark, int* tmark, int* mark, const int* ipoin,
                     const int* ielem, const int* mesup, int* nesup, int* elsup, int* ilsup,
                     int* degre, int* degfr, const int* mhash, int* nhash, int* hash, int* hashfr,
                     int* hashel, int* ifull, int* ierro);
void edge3incompletelen(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
                        const int* esuel, int* pmark, int* tmark, int* mark, const double* coord,
                        const double* met, const int* ipoin, const int* ielem, const int* mesup,
                        int* nesup, int* elsup, int* ilsup, int* degre, int* degfr,
                        const int* mhash, int* nhash, int* hash, int* hashfr, int* hashel,
                        int* ifull, int* ierro);
void edgefr(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
            const int* esuel, int* pmark, int* tmark, int* mark, const int* ipoin, const int* ielem,
            const int* mesup, int* nesup, int* elsup, int* ilsup, int* degfr, const int* mbedg,
            int* nbedg, int* bedge, int* belem, int* ierro);

/* Surface balls. */
void ballfr(const int* nnode, const int* npoin, const int* nface, const int* bface,
            const int* fsufa, int* fmark, int* mark, const int* ipoin, const int* iface,
            const int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro);
void ballfri(const int* nnode, const int* npoin, const int* nface, const int* bface,
             const int* fsufa, int* fmark, int* mark, const int* ipoin, const int* iface,
             const int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro);
void ballfrcon(int64_t* izor, const int* nnode, const int* nconi, const int* npoin,
               const int* nboun, const int* nface, const int* lpoib, const int* bconi,
               const int* bface, const int* fsufa, const int* lfasu, int* fmark, int* mark,
               const int* ipoin, const int* iface, const int* mfsup, int* nfsup, int* fasup,
               int* ilsup, int* ierro);
void ballfr_nm(const int* nnode, const int* npoin, const int* nface, const int* bface,
               const int* fsufa, const int* ipoin, const int* iface, const int* mfsup, int* nfsup,
               int* fasup, int* ilsup, int* ierro);
void ballfri_nm(const int* nnode, const int* npoin, const int* nface, const int* bface,
                const int* fsufa, const int* ipoin, const int* iface, const int* mfsup, int* nfsup,
                int* fasup, int* ilsup, int* ierro);
void ballfri0_nm(const int* nnode, const int* npoin, const int* nface, const int* bface,
                 const int* fsufa, const int* ipoin, const int* iface, const int* mfsup, int* nfsup,
                 int* fasup, int* ierro);
void edgefr2(const int* nnode, const int* npoin, const int* nface, const int* bface,
             const int* fsufa, int* pmark, int* fmark, int* mark, const int* ipoin,
             const int* iface, const int* mfsup, int* nfsup, int* fasup, int* ifsup, int* degfr,
             const int* mbedg, int* nbedg, int* bedge, int* belem, int* ierro);
int getpoinface(const int* nnode, const int* bface, const int* ipoin, int* ierro);

/* Non-manifold shells, balls and lines. */
void shell3mc(const int* nnode, const int* nface, const int* nelem, const int* bface,
              const int* fsufa, const int* intmat, const int* esuel, int* fmark, int* tmark,
              int* mark, const int* ipoi1, const int* ipoi2, const int* ifage, const int* ielge,
              const int* mesue, int* nesue, int* elsue, int* ilsue, const int* mfsue, int* nfsue,
              int* fasue, int* ierro, const int* idiag, int* iopen);
void ball3mc(const int* nnode, const int* npoin, const int* nface, const int* nelem,
             const int* bface, const int* fsufa, const int* intmat, const int* esuel, int* fmark,
             int* tmark, int* mark, const int* ipoin, const int* ifage, const int* ielge,
             const int* mesup, int* nesup, int* elsup, int* ilsup, const int* mfsup, int* nfsup,
             int* fasup, int* ifsup, int* ierro);
void edgefr2nm(const int* nnode, const int* npoin, const int* nface, const int* nelem,
               const int* bface, const int* fsufa, const int* intmat, const int* esuel, int* pmark,
               int* fmark, int* tmark, int* mark, const int* ipoin, const int* iface,
               const int* mfsup, int* nfsup, int* fasup, int* ifsup, int* degfr, const int* mesup,
               int* nesup, int* elsup, int* ilsup, const int* mbedg, int* nbedg, int* bedge,
               int* belem, int* ierro);
void line3mc(const int* ipoin, const int* nnode, const int* nface, const int* bface,
             const int* fsufa, const int* nfsup, const int* fasup, const int* mline, int* nline,
             int* linep, int* ierro);
void lineedge(int64_t* izor, const int* nnode, const int* nconi, const int* nboun, const int* npoin,
              const int* nface, const int* bconi, const int* lpoib, const int* bface,
              const int* fsufa, const int* ipoin, const int* nfsup, const int* fasup,
              const int* mline, int* nline, int* linep, int* ierro);

/* Edge lists: chained builders. A vertex number outside 1..npoin is reported and gives
   ierro = 1, as a full list does. */
void getedgfr_fa(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                 const int* medge, int* nedge, const int* bface, int* inpoed, int* lhelp,
                 int* ierro);
void getedgfr_famrk(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                    const int* medge, int* nedge, const int* bface, const int* mark,
                    const int* fmark, int* inpoed, int* lhelp, int* ierro);
void getedge3_el(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                 const int* nelem, const int* medge, int* nedge, const int* bface,
                 const int* intmat, int* inpoed, int* lhelp, int* lhel2, int* ierro);
void getedge3_elf(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                  const int* nelem, const int* medge, int* nedge, const int* bface,
                  const int* intmat, int* inpoed, int* ledge, int* lhelp, int* ierro);
void getedge3_elvo(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                   const int* medge, int* nedge, const int* lpoib, const int* intmat,
                   const int* esuel, int* tmark, int* mark, int* inpoed, int* lhelp, int* ierro);
void getedge3_elvonobl(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                       const int* medge, int* nedge, const int* lpoib, const int* intmat,
                       const int* esuel, const int* coltet, const int* tmark, const int* mark,
                       int* inpoed, int* lhelp, int* ierro);
void getedge3_elvomrk(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                      const int* medge, int* nedge, const int* lpoib, const int* intmat,
                      const int* esuel, const int* tmark, const int* mark, int* inpoed, int* lhelp,
                      int* ierro);

/* Edge lists: per-vertex builders. */
void getedg3(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
             const int* medge, int* nedge, const int* intmat, const int* esuel, const int* base,
             int* pmark, int* tmark, int* mark, int* inpoed, int* ierro);
void getedg3nobl(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                 const int* medge, int* nedge, const int* intmat, const int* esuel,
                 const int* coltet, const int* base, int* pmark, int* tmark, int* mark, int* inpoed,
                 int* ierro);
void getedg32(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
              const int* medge, int* nedge, const int* intmat, const int* esuel, const int* base,
              int* pmark, int* tmark, int* mark, int* inpoed, int* ledge, int* ierro);
void getedgfr(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
              const int* medge, int* nedge, const int* intmat, const int* esuel, const int* lpoib,
              const int* base, int* pmark, int* tmark, int* mark, int* inpoed, int* ierro);
void getedgfr2(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const int* medge, int* nedge, const int* intmat, const int* esuel, const int* lpoib,
               const int* lpoin, const int* base, int* pmark, int* tmark, int* mark, int* inpoed,
               int* ledge, int* ierro);

/* Vertex neighbour tables and surface reference lists. */
void kr_psupoin(const int* nnode, const int* npoi1, const int* npoin, const int* nedge,
                const int* mpsup, int* npsup, const int* inpoed, int* lhead, int* lpsup, int* lhelp,
                int* ierro);
void kr_psupoin_unsym(const int* nnode, const int* npoi1, const int* npoin, const int* nedge,
                      const int* mpsup, int* npsup, const int* inpoed, int* lhead, int* lpsup,
                      int* lhelp, const int* seed, int* ierro);
void kr_psurfpoin(const int* nnode, const int* nnodp, const int* npoin, const int* nboun,
                  const int* nface, const int* lpoib, const int* bface, const int* lfasu,
                  int* lhead, const int* mpsrf, int* npsrf, int* lpsrf, int* lpnxt, int* ierro);
void kr_closesurf(const int* ndimn, const int* nnode, const int* npoin, const int* mface,
                  const int* nface, const double* coord, const int* bface, const int* fsufa,
                  const int* lfasu);

/* Surface references, open edges and line junctions. */
void srfspoin(const int* nnode, const int* npoin, const int* nface, const int* bface,
              const int* fsufa, const int* lfasu, const int* ipoin, const int* iface,
              const int* mref, int* nref, int* lref, int* lfef, int* ierro);
void srfsedge(const int* nnode, const int* npoin, const int* nface, const int* bface,
              const int* fsufa, const int* lfasu, int* mark, int* fmark, const int* ipoi1,
              const int* ipoi2, const int* ifage, const int* mref, int* nref, int* lref, int* lfef,
              int* ierro);
int isopenline(const int* nnode, const int* npoin, const int* nface, const int* bface,
               const int* fsufa, const int* ipoi1, const int* ipoi2, const int* iface, int* ierro);
void edgehe(const int* nnode, const int* nedge, const int* inpoed, const int* ie, const int* ipoin,
            const int* mfsup, int* nfsup, int* fasup, int* ierro);

#ifdef __cplusplus
}
#endif
