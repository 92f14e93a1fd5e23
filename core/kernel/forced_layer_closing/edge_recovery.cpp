// The swaps carry no metric or heights of their own (volume criterion, no height target): an
// identity metric and per-call heights stand in for them.
#include "core/kernel/forced_layer_closing/edge_recovery.h"

#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/mesh_walks/volume_walks.h"
#include "core/kernel/meshdb/meshdb.h"
#include "core/kernel/swap/boundary_edge_swap.h"
#include "core/kernel/swap/swap_drivers.h"
#include "core/kernel/topology/topology.h"

namespace {

using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr int kBallRoom = 300, kShellRoom = 1000, kMaxSwaps = 20;
struct RecoveryBall : dravik::WorkUse<int> {
  static constexpr char name[] = "EDGE RECOVERY BALL";
};
struct RecoveryShell : dravik::WorkUse<int> {
  static constexpr char name[] = "EDGE RECOVERY SHELL";
};
struct RecoveryReals : dravik::WorkUse<double> {
  static constexpr char name[] = "EDGE RECOVERY HEIGHTS";
};

bool holds(const int* tri, int a, int b) {
  const bool ha = tri[0] == a || tri[1] == a || tri[2] == a;
  const bool hb = tri[0] == b || tri[1] == b || tri[2] == b;
  return ha && hb;
}

// a and b on opposite sides of the line p q, in the plane of the three points.
bool apart(const int* npoin, const double* coord, int p, int q, int a, int b) {
  const int ta[3] = {p, q, a}, tb[3] = {p, q, b};
  double na[3], nb[3];
  gnorfa_un(npoin, coord, ta, na);
  gnorfa_un(npoin, coord, tb, nb);
  return na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2] < 0.0;
}

}  // namespace

extern "C" {

void forbdryedg(const int* ndimn, const int* nnode, const int*, const int*, const int* mpoin,
                const int* mboun, const int* mface, const int* melem, const int*, const int*,
                const int* npoin, const int*, const int* nface, int* nelem, const double* coord,
                const int*, const double*, const int*, const int*, int* intmat, int* esuel,
                int* bface, const int* lfasu, int* fsufa, const int* lpoib, int* base, int* fbase,
                const int*, int*, int* tmark, int* fmark, int* mark, double* velem, double* qelem,
                double*, double*, const int*, const int*, const int* ip1, const int* ip2,
                const int*, const int*, const int*, int* ledg1, int* ierro) {
  const int p1 = *ip1, p2 = *ip2;
  *ierro = 1;
  if (lpoib[p1 - 1] <= 0 || lpoib[p2 - 1] <= 0) {
    (say("  ## ERROR: BL_FORCE: WRONG BOUNDARY EDGES ") << p1 << p2).write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  const double* x1 = coord + 3 * (p1 - 1);
  const double* x2 = coord + 3 * (p2 - 1);
  const double d2 = (x2[0] - x1[0]) * (x2[0] - x1[0]) + (x2[1] - x1[1]) * (x2[1] - x1[1]) +
                    (x2[2] - x1[2]) * (x2[2] - x1[2]);
  if (d2 <= 0.0) {
    (say("  ## ERROR: FORBDRYEDGE: POINTS TO CLOSE ") << d2).write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  dravik::WorkLease<RecoveryBall> ball(2 * kBallRoom);
  int *fasup = ball.data(), *ifsup = fasup + kBallRoom;
  dravik::WorkLease<RecoveryReals> heights(static_cast<std::size_t>(*melem) + 6 * *npoin);
  double* helem = heights.data();
  double* met = helem + *melem;
  for (int p = 0; p < *npoin; ++p) {
    const double id[6] = {1, 0, 1, 0, 0, 1};
    for (int k = 0; k < 6; ++k) met[6 * p + k] = id[k];
  }
  const double htar2 = -1.0;

  // Every tetrahedron a swap appended becomes a base; true when one of its boundary faces is
  // the wanted edge's.
  auto adopt = [&](int from) {
    bool found = false;
    for (int e = from + 1; e <= *nelem; ++e) {
      const int* tet = intmat + 4 * (e - 1);
      if (tet[0] <= 0) continue;
      ledg1[e - 1] = 1;
      for (int k = 0; k < 4; ++k) base[tet[k] - 1] = e;
      for (int k = 0; k < 4; ++k) {
        const int g = -esuel[4 * (e - 1) + k];
        if (g <= 0) continue;
        const int* tri = bface + 4 * (g - 1);
        for (int j = 0; j < 3; ++j) fbase[lpoib[tri[j] - 1] - 1] = g;
        found = found || holds(tri, p1, p2);
      }
    }
    return found;
  };

  for (int swaps = 0; swaps < kMaxSwaps;) {
    const int seed = fbase[lpoib[p1 - 1] - 1], room = kBallRoom;
    int nfsup = 0, err = 0;
    ballfr(nnode, npoin, nface, bface, fsufa, fmark, mark, &p1, &seed, &room, &nfsup, fasup, ifsup,
           &err);
    if (err != 0) {
      (say("  ## ERROR: BL_FORCE: BALLFR FAILS ON POINT ") << p1).write();
      auto line = say("  FACE ");
      line << seed;
      for (int j = 0; j < 3; ++j) line << (seed > 0 ? bface[4 * (seed - 1) + j] : 0);
      line.write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    for (int k = 0; k < nfsup; ++k)
      if (holds(bface + 4 * (fasup[k] - 1), p1, p2)) {
        *ierro = 0;
        return;
      }
    bool swapped = false;
    for (int k = 0; k < nfsup && !swapped; ++k) {
      const int f = fasup[k], loc = ifsup[k];
      const int* tri = bface + 4 * (f - 1);
      const int a = tri[tri_lnoed[loc - 1][0] - 1], b = tri[tri_lnoed[loc - 1][1] - 1];
      if (!apart(npoin, coord, p1, p2, a, b) || !apart(npoin, coord, a, b, p1, p2)) continue;
      const int before = *nelem;
      int icrit = 0, imem = 0, serr = 0;
      swapfr(ndimn, nnode, melem, mface, mpoin, mboun, &a, &b, &f, npoin, nelem, nface, coord,
             intmat, esuel, bface, fsufa, lfasu, tmark, velem, qelem, helem, ledg1, &icrit, &htar2,
             &imem, &serr);
      if (serr == 0 && *nelem > before) {
        ++swaps;
        if (adopt(before)) {
          *ierro = 0;
          return;
        }
        swapped = true;
        break;
      }
      // Refused: element swaps in the shell of (a, b), when the triangle across closes the
      // quadrilateral whose other diagonal is the wanted edge.
      const int g = fsufa[4 * (f - 1) + loc - 1];
      if (g <= 0) continue;
      const int* other = bface + 4 * (g - 1);
      int far = 0;
      for (int j = 0; j < 3; ++j)
        if (other[j] != a && other[j] != b) far = other[j];
      if (far != p1 && far != p2) continue;
      dravik::WorkLease<RecoveryShell> shell(2 * kShellRoom);
      int *ishell = shell.data(), *tshell = ishell + kShellRoom;
      const int owner = tri[3], sroom = kShellRoom, idiag = 0;
      int nshell = 0, iopen = 0, optet[2], opfac[2];
      shell3(nnode, npoin, nelem, intmat, esuel, tmark, mark, &a, &b, &owner, &sroom, &nshell,
             ishell, tshell, &err, &idiag, &iopen, optet, opfac);
      if (err != 0) {
        (say("  ## ERROR: FORBDRYEDG: SHELL3 FAILS ON ") << a << b).write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      const int one = 1;
      for (int t = 0; t < nshell; ++t) {
        const int e = ishell[myirand(&one, &nshell) - 1];
        const int from = *nelem;
        int c0 = 0, mem = 0, eerr = 0;
        swapalle(ndimn, nnode, melem, mface, mpoin, mboun, &e, npoin, nelem, nface, coord, met,
                 intmat, esuel, bface, fsufa, lfasu, tmark, velem, qelem, helem, ledg1, &c0, &htar2,
                 &mem, &eerr);
        if (eerr == 0 && *nelem > from) {
          ++swaps;
          adopt(from);
          swapped = true;
          break;
        }
      }
    }
    if (!swapped) return;
  }
}

}  // extern "C"
