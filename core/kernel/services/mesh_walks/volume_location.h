// Every vertex of the working mesh located in a background tetrahedral mesh: a germ vertex is
// found by testing the background tetrahedra one by one, then each located vertex hands its
// tetrahedron to its edge neighbours as the start of their walks, so that most walks are a few
// steps long. A vertex outside the background takes the nearest background tetrahedron when it
// lies within a quarter of the local size of it (the larger of its own longest edge and the
// nearest background face's), else keeps the tetrahedron it was handed; a vertex that no
// interior vertex reaches (a surface mesh, a mesh without interior vertices) and that is not
// near keeps none.
//
//   Working mesh: coord(3, npoin), intmat / esuel (4, nelem), lpoib (0: interior vertex),
//   base (rebuilt here: a live tetrahedron of each vertex, 0 for none), stamps pmark, tmark
//   and mark. Background: coorb, intmab, esueb, bfacb, fsufb as the volume walks take them.
//   lptag: 0 untouched, 1 queued, 2 treated; seed: the background tetrahedron of each vertex
//   (0 not reached, -1 a germ candidate no tetrahedron holds); stack: npoin entries.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Locates every vertex reachable by edges from an interior vertex of a live tetrahedron and
   prints how many fell inside and outside the background. ierro = 1 when the vertices left
   hold a candidate germ but no background tetrahedron holds any of them (a background that does
   not overlap that part), else 0. nface and bface give the local size of a vertex without a
   tetrahedron; nboun, lfasu, fsufa and fmark are not read; medge and ledg2 are handed to the
   second search of a walk that ends in a dead end. */
void kr_findbk(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const int* nface, const int* nboun, const double* coord, const int* intmat,
               const int* esuel, const int* bface, const int* lfasu, const int* fsufa,
               const int* lpoib, int* base, int* lptag, int* pmark, int* tmark, int* fmark,
               int* mark, const int* npoib, const int* neleb, const int* nfacb, const double* coorb,
               const int* intmab, const int* esueb, const int* bfacb, const int* lfasb,
               const int* fsufb, int* tmarb, int* fmarb, int* stack, int* seed, const int* medge,
               int* ledg2, int* ierro);
/* The next germ from vertex npoi0 on: an interior vertex of a live tetrahedron not treated
   yet (pmark /= 2) that a background tetrahedron holds (seed = it, pmark = 2, ierro = 0).
   Candidates that none holds are reported, get seed -1 and pmark 0, and set ierro = 1 until
   a later one is found. ipoin = the last vertex tried, 0 when there was no candidate. */
void findgerm(const int* npoi0, const int* npoin, const double* coord, const int* lpoib,
              const int* base, int* pmark, int* seed, const int* npoib, const int* neleb,
              const double* coorb, const int* intmab, int* ipoin, int* itetb, int* ierro);
/* Queues the edge neighbours of ipoin that are untouched (lptag <= 0) with ipoin's seed. */
void s_push(const int* npoin, const int* nelem, const int* ipoin, int* lptag, const int* base,
            int* seed, const int* intmat, const int* esuel, int* mark, int* pmark, int* tmark,
            int* nstack, int* stack);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// kr_findbk over the records: the working mesh with bnd.lpoib and the stamps base, pmark, tmark
// and mark; lptag the localisation's tags; the background's tetrahedra, faces and marks from bk.
// stack and seed hold npoin entries; medge and ledg2 go to the ring search. Returns ierro.
int locate_in_background(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                         const Stamps& stamps, int* lptag, const ReadOnly<BackgroundMesh>& bk,
                         int* stack, int* seed, int medge, int* ledg2);

// A queue entry of a localisation driver (routine: its name in capitals) that cannot be: a
// vertex v outside the mesh (tet < 0 unknown) or one whose germ tet is not set. Prints its
// lines and ends the run with code 4.
[[noreturn]] void bad_queue_entry(const char* routine, int v, int tet);

}  // namespace dravik::detail
#endif
