// The layer cavity of a new point standing for a merge chain of front points: the balls of
// the merged points cut down to the tetrahedra over base edges, rebuilt from the shells of
// the interface edges above base edges, each interface face checked to see the new point.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The chain headed by inor, its patch of front faces and their edges, and creablcavity on
   them. izor (normal-to-face table) and fbabo (an interface face per point) find the patch. */
void redublgerm(int64_t* izor, const int* iblnd, const int* icol, const int* ilayer,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* npoin, const int* nboun, const int* nelem, const int* nface,
                const int* nsurf, const double* coord, const int* lpoib, const int* lpoin,
                const int* bconi, const double* bconr, const int* ip, const int* iebas,
                const int* npoi1, const int* inor, const double* blnor, const int* nlnor,
                const int* nlcob, const int* blcob, const int* bface, const int* fsufa,
                const int* lfasu, const int* blref, const int* intmat, const int* esuel,
                const int* coltet, const int* colfac, const int* colpoi, const int* nfabo,
                const int* bfabo, const int* fsubo, const int* lfabo, const int* bfnor,
                const int* base, const int* fbabo, int* mark, int* pmark, int* fmark, int* tmark,
                const int* nplay, const int* mldat, const int* bldat, const int* bllnk,
                const int* lp2no, const int* mesup, int* nesup, int* elsup, int* ilsup,
                const int* mfsup, int* nfsup, int* fasup, int* ifsup, const int* mitfa, int* nitfa,
                int* itfac, int* litfa, const int* mited, int* nited, int* itedg, const int* mitha,
                int* nitha, int* ithed, int* ithsh, int64_t* itag, const int* iprt, int* ierro);

void creablcavity(const int* iprt, const int* icol, const int* ndimn, const int* nnode,
                  const int* npoin, const int* nelem, const int* nface, const double* coord,
                  const int* intmat, const int* esuel, const int* coltet, const int* lfasu,
                  const int* nsurf, const int* blref, const int* lp2no, const int* base, int* mark,
                  int* tmark, int* pmark, const int* nfabo, const int* bfabo, const int* fsubo,
                  const int* bfnor, const int* nlcob, const int* nlnor, const int* blcob,
                  const int* npoil, const int* lpoil, const int* lnorl, const int* nlist,
                  const int* list, const int* nited, const int* itedg, const int* mitfa, int* nitfa,
                  int* itfac, int* litfa, const int* mesup, int* nesup, int* elsup, int* ilsup,
                  const int* mfsup, int* nfsup, int* fasup, int* ifsup, int* ierro);

void getblinter0(const int* iprt, const int* ndimn, const int* nnode, const int* npoin,
                 const int* nelem, const int* nface, const double* coord, const int* intmat,
                 const int* esuel, const int* coltet, const int* lfasu, const int* nsurf,
                 const int* blref, int* mark, int* pmark, int* tmark, const int* ip,
                 const int* npoi1, const int* nesup, const int* elsup, const int* mitfa, int* nitfa,
                 int* itfac, int* litfa, int* ierro);
/* Also fills the interface-edge table (htag, head, hash, nhash) with lhash(2, mhash); ierro 2
   when a face or an edge finds no room. */
void getblinter(const int* iprt, const int* ndimn, const int* nnode, const int* npoin,
                const int* nelem, const int* nface, const double* coord, const int* intmat,
                const int* esuel, const int* coltet, const int* lfasu, const int* nsurf,
                const int* blref, int* mark, int* pmark, int* tmark, const int* nlcob,
                const int* nlnor, const int* blcob, const int* lp2no, const int* ip,
                const int* npoi1, const int* nesup, const int* elsup, const int* mhash,
                const int* nhshf, const int* hashf, const int* headf, const int64_t* ftag,
                const int* nhshe, const int* hashe, const int* heade, const int64_t* etag,
                const int* mitfa, int* nitfa, int* itfac, int* litfa, int* nhash, int64_t* htag,
                int* head, int* hash, int* lhash, int* ierro);

void getbasedg(const int* nlcob, const int* nlnor, const int* npoin, const int* blcob,
               const int* ip1, const int* ip2, const int* lp2no, const int* mp, int* np1, int* lp1,
               int* np2, int* lp2, int* ierro);
void isinterfa(const int* nlcob, const int* nlnor, const int* npoin, const int* blcob,
               const int* ip1, const int* ip2, const int* ip3, const int* lp2no, const int* mark,
               const int* pmark, const int* mhash, const int* nhshe, const int* hashe,
               const int* heade, const int64_t* etag, const int* nhshf, const int* hashf,
               const int* headf, const int64_t* ftag, int* ierro, int* ok);
int findfaceinel(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
                 const int* nesup, const int* elsup, const int* itfac, int* mark, int* pmark,
                 int* ifa);
int findedgeinel(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
                 const int* nesup, const int* elsup, const int* ipoi1, const int* ipoi2, int* mark,
                 int* pmark, int* ied);
int noripnxt(const int* npoin, const int* base, const int* nlcob, const int* nlnor,
             const int* blcob, const int* inor, const int* ip);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/layers/layer_insertion/insertion_pass.h"

namespace dravik::detail {

// The merge chain a new point stands for and its patch: the front points lpoil(1..npoil) with
// their normals lnorl, the front faces list(1..nlist) and the base edges itedg(2, nited) the
// cavity keeps.
struct ChainPatch {
  int npoil = 0;
  const int *lpoil = nullptr, *lnorl = nullptr;
  int nlist = 0;
  const int* list = nullptr;
  int nited = 0;
  const int* itedg = nullptr;
};

// The interface faces of a layer cavity: itfac(4, mitfa) with their links litfa, nitfa of them.
struct InterfaceFaces {
  int mitfa = 0;
  int *nitfa = nullptr, *itfac = nullptr, *litfa = nullptr;
};

// The layer cavity of a chain's new point (as creablcavity) into cav's lists, its interface
// faces into ifaces; returns ierro. blref are the surface flags, lp2no the point-to-normal
// links, base the vertices' tetrahedra, body.bfabo and bfnor the front faces and their normals.
int chain_cavity(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Measures>& meas,
                 const ReadOnly<Boundary>& bnd, const ReadOnly<LinesSurfaces>& lines,
                 const int* blref, const int* lp2no, const int* base, const Stamps& st,
                 const ReadOnly<LayerSurfaces>& body, const int* bfnor, const NormalRecords& nrm,
                 const ChainPatch& chain, const InterfaceFaces& ifaces, const LayerCavityLists& cav,
                 int icol, int iprt);

}  // namespace dravik::detail
#endif
