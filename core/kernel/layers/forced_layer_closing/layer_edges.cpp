// A point's edges are gathered through its face ball and stamped in pmark, so an edge shared
// by two of its faces comes out once; listing an edge only from its lower end does the same
// across points.
#include "core/kernel/layers/forced_layer_closing/layer_edges.h"

#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kEdgeRoom = 1000;
struct PointEdges : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER SURFACE EDGES";
};

// The faces of the ball whose blref value is `wanted`.
void surface_edges(const int* nnode, const int* npoin, const int* nface, const int* bface,
                   const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
                   const int* ipoin, const int* iface, const int* mfsup, int* nfsup, int* fasup,
                   int* ifsup, int* degfr, const int* mbedg, int* nbedg, int* bedge, int* belem,
                   const int* blref, int* ierro, int wanted, const char* full) {
  *degfr = 0;
  *nbedg = 0;
  ballfr(nnode, npoin, nface, bface, fsufa, fmark, mark, ipoin, iface, mfsup, nfsup, fasup, ifsup,
         ierro);
  if (*ierro != 0) {
    say("  ## ERROR: EDGEFRBL: BALLFR FAILS ").write();
    *degfr = -1;
    return;
  }
  const int stamp = ++*mark;
  for (int k = 0; k < *nfsup; ++k) {
    const int f = fasup[k];
    if (blref[lfasu[f - 1] - 1] != wanted) continue;
    const int* ends = dravik::kernel::tri_il2ed[ifsup[k] - 1];
    for (int j = 0; j < 2; ++j) {
      const int v = bface[4 * (f - 1) + ends[j] - 1];
      if (pmark[v - 1] == stamp) continue;
      pmark[v - 1] = stamp;
      ++*degfr;
      ++*nbedg;
      bedge[*nbedg - 1] = v;
      belem[*nbedg - 1] = f;
      if (*nbedg >= *mbedg) {
        (say(full) << *mbedg).write();
        say("  RE-COMPILATION NEEDED").write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
    }
  }
}

}  // namespace

extern "C" {

void edgefrbl(const int* nnode, const int* npoin, const int* nface, const int* bface,
              const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
              const int* ipoin, const int* iface, const int* mfsup, int* nfsup, int* fasup,
              int* ifsup, int* degfr, const int* mbedg, int* nbedg, int* bedge, int* belem,
              const int*, const int* blref, int* ierro) {
  surface_edges(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark, ipoin, iface, mfsup,
                nfsup, fasup, ifsup, degfr, mbedg, nbedg, bedge, belem, blref, ierro, 1,
                "  ## ERROR: EDGEFRBL: INCREASE MBEDG");
}

void edgefrnobl(const int* nnode, const int* npoin, const int* nface, const int* bface,
                const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
                const int* ipoin, const int* iface, const int* mfsup, int* nfsup, int* fasup,
                int* ifsup, int* degfr, const int* mbedg, int* nbedg, int* bedge, int* belem,
                const int*, const int* blref, int* ierro) {
  surface_edges(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark, ipoin, iface, mfsup,
                nfsup, fasup, ifsup, degfr, mbedg, nbedg, bedge, belem, blref, ierro, 0,
                "  ## ERROR: EDGEFRNOBL: INCREASE MBEDG");
}

void getedgfrbl(const int*, const int* nnode, const int* nconi, const int* nboun, const int* npoin,
                const int* nface, const int* medge, int* nedge, const int* bconi, const int* bface,
                const int* fsufa, const int* lfasu, const int*, const int* lpoin, const int* base,
                int* pmark, int* fmark, int* mark, const int* nblref, const int* blref, int* inpoed,
                int* ierro) {
  *nedge = 0;
  bool failed = false;
  dravik::WorkLease<PointEdges> work(4 * kEdgeRoom);
  int *fasup = work.data(), *ifsup = fasup + kEdgeRoom, *bedge = ifsup + kEdgeRoom,
      *belem = bedge + kEdgeRoom;
  const int room = kEdgeRoom;
  for (int ib = 1; ib <= *nboun; ++ib) {
    const int p = bconi[*nconi * (ib - 1)];
    if (p < 1 || lpoin[p - 1] != p) continue;
    int nfsup = 0, degfr = 0, nbedg = 0, err = 0;
    edgefrbl(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark, &p, &base[p - 1], &room,
             &nfsup, fasup, ifsup, &degfr, &room, &nbedg, bedge, belem, nblref, blref, &err);
    if (err != 0) {
      say("  ## ERROR: GETEDGFRBL: EDGFRBL FAILED ").write();
      failed = true;
      continue;
    }
    for (int k = 0; k < nbedg; ++k) {
      if (bedge[k] <= p) continue;
      if (*nedge >= *medge) {
        (say("  ## WARNING: GETEDGFRBL:INCREASE MEDGE ") << *medge).write();
        *ierro = 1;
        return;
      }
      inpoed[2 * *nedge] = p;
      inpoed[2 * *nedge + 1] = bedge[k];
      ++*nedge;
    }
  }
  if (failed) {
    say("  ## ERROR: GETEDGFRBL: AN ERROR OCCURED IN SUB-PROGRAM: EDGEFR OR BALL3").write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
}

}  // extern "C"
