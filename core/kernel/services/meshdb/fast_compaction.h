// Stable compactions of the mesh database for the remeshing passes and the edge operators.
// They squeeze out deleted vertices, tetrahedra and faces like cmpmsh4, keeping the order of
// the survivors, but skip what cmpmsh4 adds around it: no base rebuild, no topology check
// through checktopo, no boundary-layer census, no statistics. `base` must be rebuilt by the
// caller where it matters. All arguments by address; counts in, new counts out.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices, boundary records, tetrahedra and faces; lpoin, lelem and lface are the
   renumbering maps. chkvoi runs on every tetrahedron before and after, chkitface on the faces
   before; a database that fails the entry checks ends the run with the topology code before
   anything moves. The first boundary record of each kept vertex stays, on a face or not. */
void fastmsh3(int64_t* izor, const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem,
              int* nface, const int* nconi, const int* nconr, double* coord, int* intmat,
              int* esuel, int* bface, int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr,
              int* lpoin, int* pmark, int* lelem, int* lface, int* mark, int* base, int* colpoi,
              int* coltet, double* met, double* velem, double* qelem, double* helem, double* aface,
              double* qface, int* gerbk);

/* The earlier form of fastmsh3: its checks only report, vertices are kept by the tetrahedra
   alone, ledge moves with its tetrahedron and the start tetrahedron itet0 follows its
   tetrahedron (0 when that one was deleted). `field` (one real a vertex) moves with its vertex
   when given. */
void fastmsh4(int64_t* izor, const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem,
              int* nface, const int* nconi, const int* nconr, double* coord, int* intmat,
              int* esuel, int* bface, int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr,
              int* lpoin, int* pmark, int* lelem, int* lface, int* mark, int* base, int* colpoi,
              int* coltet, double* field, double* met, double* velem, double* qelem, double* helem,
              double* aface, double* qface, int* ledge, int* gerbk, int* itet0);

/* The compaction of the edge operators (imsh 0: volume, lists of tetrahedra; 1: surface,
   lists of faces). tmark and fmark serve as the tetrahedron and face maps; the front lists
   lefro, lefr1 and the first entries of the edge lists edlon, edsho (two per edge) follow
   their elements, 0 for a deleted one; the used counts of memspa are reset. A database that
   fails the closing checks (chkvoi, chkitface, checkhashefr) ends the run with the topology
   code. The capacities and the edge lengths velon, vesho are not read. */
void fastmsh5(int64_t* izor, const int* imsh, const int* ndimn, const int* nnode, const int* mpoin,
              const int* melem, const int* mface, int* npoin, int* nboun, int* nelem, int* nface,
              const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel,
              int* bface, int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr, int* lpoin,
              int* pmark, int* tmark, int* fmark, int* mark, int* base, int* colpoi, int* coltet,
              double* met, double* velem, double* qelem, double* helem, double* aface,
              double* qface, int* gerbk, int* nelon, int* edlon, const double* velon, int* nesho,
              int* edsho, const double* vesho, int* nefro, int* lefro, int* nefr1, int* lefr1,
              int* memspa);

/* fastmsh5 on a mesh whose faces carry three mid-edge nodes each, bfaho(nnodh, *): vertices
   and nodes of the live faces are kept (beside tetrahedra too), renumbered and moved with
   their faces; a node keeps its boundary record. */
void fastmsh5_p2(int64_t* izor, const int* imsh, const int* ndimn, const int* nnode,
                 const int* nnodh, const int* mpoin, const int* melem, const int* mface, int* npoin,
                 int* nboun, int* nelem, int* nface, const int* nconi, const int* nconr,
                 double* coord, int* intmat, int* esuel, int* bface, int* bfaho, int* fsufa,
                 int* lfasu, int* lpoib, int* bconi, double* bconr, int* lpoin, int* pmark,
                 int* tmark, int* fmark, int* mark, int* base, int* colpoi, int* coltet,
                 double* met, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, int* gerbk, int* nelon, int* edlon, const double* velon, int* nesho,
                 int* edsho, const double* vesho, int* nefro, int* lefro, int* nefr1, int* lefr1,
                 int* memspa);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The work lists of the edge operators that follow their elements through fastmsh5: long and
// short edges (two entries each, the first followed), the front and its second list.
struct FollowedLists {
  int *nelon = nullptr, *edlon = nullptr;
  int *nesho = nullptr, *edsho = nullptr;
  int *nefro = nullptr, *lefro = nullptr;
  int *nefr1 = nullptr, *lefr1 = nullptr;
};

// fastmsh5 over records (`surface`: imsh 1). The stamps tmark and fmark serve as the maps;
// gerbk follows its vertices; curved faces give their mid-edge nodes bfaho(nnodh, *).
void compact_edge_step(int64_t* izor, bool surface, const VolumeMesh& mesh, const Boundary& bnd,
                       const Stamps& stamps, const Metric& metric, const Measures& meas, int* gerbk,
                       const FollowedLists& lists, int* memspa, int* bfaho = nullptr,
                       int nnodh = 0);

}  // namespace dravik::detail

#endif
