// The swaps carry no metric or heights of their own (volume criterion, no height target): an
// identity metric and per-call heights stand in for them.
#include "core/kernel/layers/forced_layer_closing/edge_recovery.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/hash_pool.h"
#include "core/foundation/work_storage.h"
#include "core/io/kernel_diagnostics.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/swap/boundary_edge_swap.h"
#include "core/kernel/volume/swap/swap_drivers.h"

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

// The mesh arrays a recovery reads and swaps.
struct RecoveryMesh {
  const int *ndimn, *nnode, *mpoin, *mboun, *mface, *melem, *npoin, *nface;
  int* nelem;
  const double* coord;
  int *intmat, *esuel, *bface;
  const int* lfasu;
  int* fsufa;
  const int* lpoib;
  int *base, *fbase, *tmark, *fmark, *mark;
  double *velem, *qelem;
};

int recover_edge(const RecoveryMesh& r, int p1, int p2, int* ledg1) {
  if (r.lpoib[p1 - 1] <= 0 || r.lpoib[p2 - 1] <= 0) {
    (say("  ## ERROR: BL_FORCE: WRONG BOUNDARY EDGES ") << p1 << p2).write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  const double* x1 = r.coord + 3 * (p1 - 1);
  const double* x2 = r.coord + 3 * (p2 - 1);
  const double d2 = (x2[0] - x1[0]) * (x2[0] - x1[0]) + (x2[1] - x1[1]) * (x2[1] - x1[1]) +
                    (x2[2] - x1[2]) * (x2[2] - x1[2]);
  if (d2 <= 0.0) {
    (say("  ## ERROR: FORBDRYEDGE: POINTS TO CLOSE ") << d2).write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  dravik::WorkLease<RecoveryBall> ball(2 * kBallRoom);
  int *fasup = ball.data(), *ifsup = fasup + kBallRoom;
  dravik::WorkLease<RecoveryReals> heights(static_cast<std::size_t>(*r.melem) + 6 * *r.npoin);
  double* helem = heights.data();
  double* met = helem + *r.melem;
  for (int p = 0; p < *r.npoin; ++p) {
    const double id[6] = {1, 0, 1, 0, 0, 1};
    for (int k = 0; k < 6; ++k) met[6 * p + k] = id[k];
  }
  const double htar2 = -1.0;

  // Every tetrahedron a swap appended becomes a base; true when one of its boundary faces is
  // the wanted edge's.
  auto adopt = [&](int from) {
    bool found = false;
    for (int e = from + 1; e <= *r.nelem; ++e) {
      const int* tet = r.intmat + 4 * (e - 1);
      if (tet[0] <= 0) continue;
      ledg1[e - 1] = 1;
      for (int k = 0; k < 4; ++k) r.base[tet[k] - 1] = e;
      for (int k = 0; k < 4; ++k) {
        const int g = -r.esuel[4 * (e - 1) + k];
        if (g <= 0) continue;
        const int* tri = r.bface + 4 * (g - 1);
        for (int j = 0; j < 3; ++j) r.fbase[r.lpoib[tri[j] - 1] - 1] = g;
        found = found || holds(tri, p1, p2);
      }
    }
    return found;
  };

  for (int swaps = 0; swaps < kMaxSwaps;) {
    const int seed = r.fbase[r.lpoib[p1 - 1] - 1], room = kBallRoom;
    int nfsup = 0, err = 0;
    ballfr(r.nnode, r.npoin, r.nface, r.bface, r.fsufa, r.fmark, r.mark, &p1, &seed, &room, &nfsup,
           fasup, ifsup, &err);
    if (err != 0) {
      (say("  ## ERROR: BL_FORCE: BALLFR FAILS ON POINT ") << p1).write();
      auto line = say("  FACE ");
      line << seed;
      for (int j = 0; j < 3; ++j) line << (seed > 0 ? r.bface[4 * (seed - 1) + j] : 0);
      line.write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    for (int k = 0; k < nfsup; ++k)
      if (holds(r.bface + 4 * (fasup[k] - 1), p1, p2)) {
        return 0;
      }
    bool swapped = false;
    for (int k = 0; k < nfsup && !swapped; ++k) {
      const int f = fasup[k], loc = ifsup[k];
      const int* tri = r.bface + 4 * (f - 1);
      const int a = tri[tri_lnoed[loc - 1][0] - 1], b = tri[tri_lnoed[loc - 1][1] - 1];
      if (!apart(r.npoin, r.coord, p1, p2, a, b) || !apart(r.npoin, r.coord, a, b, p1, p2))
        continue;
      const int before = *r.nelem;
      int icrit = 0, imem = 0, serr = 0;
      swapfr(r.ndimn, r.nnode, r.melem, r.mface, r.mpoin, r.mboun, &a, &b, &f, r.npoin, r.nelem,
             r.nface, r.coord, r.intmat, r.esuel, r.bface, r.fsufa, r.lfasu, r.tmark, r.velem,
             r.qelem, helem, ledg1, &icrit, &htar2, &imem, &serr);
      if (serr == 0 && *r.nelem > before) {
        ++swaps;
        if (adopt(before)) {
          return 0;
        }
        swapped = true;
        break;
      }
      // Refused: element swaps in the shell of (a, b), when the triangle across closes the
      // quadrilateral whose other diagonal is the wanted edge.
      const int g = r.fsufa[4 * (f - 1) + loc - 1];
      if (g <= 0) continue;
      const int* other = r.bface + 4 * (g - 1);
      int far = 0;
      for (int j = 0; j < 3; ++j)
        if (other[j] != a && other[j] != b) far = other[j];
      if (far != p1 && far != p2) continue;
      dravik::WorkLease<RecoveryShell> shell(2 * kShellRoom);
      int *ishell = shell.data(), *tshell = ishell + kShellRoom;
      const int owner = tri[3], sroom = kShellRoom, idiag = 0;
      int nshell = 0, iopen = 0, optet[2], opfac[2];
      shell3(r.nnode, r.npoin, r.nelem, r.intmat, r.esuel, r.tmark, r.mark, &a, &b, &owner, &sroom,
             &nshell, ishell, tshell, &err, &idiag, &iopen, optet, opfac);
      if (err != 0) {
        (say("  ## ERROR: FORBDRYEDG: SHELL3 FAILS ON ") << a << b).write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      const int one = 1;
      for (int t = 0; t < nshell; ++t) {
        const int e = ishell[myirand(&one, &nshell) - 1];
        const int from = *r.nelem;
        int c0 = 0, mem = 0, eerr = 0;
        swapalle(r.ndimn, r.nnode, r.melem, r.mface, r.mpoin, r.mboun, &e, r.npoin, r.nelem,
                 r.nface, r.coord, met, r.intmat, r.esuel, r.bface, r.fsufa, r.lfasu, r.tmark,
                 r.velem, r.qelem, helem, ledg1, &c0, &htar2, &mem, &eerr);
        if (eerr == 0 && *r.nelem > from) {
          ++swaps;
          adopt(from);
          swapped = true;
          break;
        }
      }
    }
    if (!swapped) return 1;
  }
  return 1;
}

// What the boundary of the part outside the layer is found from.
struct ClosingPart {
  int npoin, nface, nfac0, nsurf, irefnew, medge;
  const double* coord;
  const int *bface, *lfasu, *fsufa, *blref;
  int* inpoed;
  int *ihshe, *fmark, *mark, *ledg1, *ledg2, *bfabo;
};

// The wall triangles of the layered surfaces, flooded up to the listed layer-surface edges,
// with the created triangles of layered references, go to the crossing check, which ends the
// run. The hash slot is freed first: nothing reads it after the flood.
[[noreturn]] void close_part(const ClosingPart& c) {
  auto layered = [&](int r) { return r >= 1 && r <= c.nsurf && c.blref[r - 1] == 1; };
  auto live = [&](int f) { return c.bface[4 * (f - 1)] > 0; };
  const int stamp = ++*c.mark;
  std::fill(c.ledg2, c.ledg2 + c.nface, 1);
  for (int seed = 1; seed <= c.nfac0; ++seed) {
    if (!live(seed) || !layered(c.lfasu[seed - 1]) || c.fmark[seed - 1] == stamp) continue;
    int top = 0;
    c.ledg1[top++] = seed;
    while (top > 0) {
      const int o = c.ledg1[--top];
      if (c.fmark[o - 1] == stamp) continue;
      c.fmark[o - 1] = stamp;
      c.ledg2[o - 1] = 0;
      for (int k = 0; k < 3; ++k) {
        const int g = c.fsufa[4 * (o - 1) + k];
        if (g <= 0 || c.fmark[g - 1] == stamp) continue;
        if (!layered(c.lfasu[g - 1])) {
          int key[2] = {c.bface[4 * (o - 1) + tri_lnoed[k][0] - 1],
                        c.bface[4 * (o - 1) + tri_lnoed[k][1] - 1]};
          int found = 0, two = 2, err = 0;
          findhash(c.ihshe, key, &found, &two, c.inpoed, &err);
          if (found > 0) continue;
        }
        if (top >= c.medge) {
          (say("  ## ERROR: TAGPART2: INCREASE MEDGE ") << c.medge).write();
          freehash(c.ihshe);
          *c.ihshe = -1;
          dravik::raise_exit(DRAVIK_EXIT_BUFFER);
        }
        c.ledg1[top++] = g;
      }
    }
  }
  for (int f = 1; f <= c.nface; ++f) {
    if (!live(f)) {
      c.ledg2[f - 1] = 0;
      continue;
    }
    const int r = c.lfasu[f - 1];
    if (f > c.nfac0 && r >= c.irefnew) c.ledg2[f - 1] = layered(r - c.irefnew) ? 1 : 0;
  }
  int nfabo = 0;
  for (int f = 1; f <= c.nface; ++f) {
    if (c.ledg2[f - 1] == 0) continue;
    for (int j = 0; j < 3; ++j) c.bfabo[4 * nfabo + j] = c.bface[4 * (f - 1) + j];
    c.bfabo[4 * nfabo + 3] = f;
    ++nfabo;
  }
  freehash(c.ihshe);
  *c.ihshe = -1;
  int nfacr = 0, lfacr = 0, ierro = 0;
  getcrossfaces(&c.npoin, c.coord, &nfabo, c.bfabo, &nfacr, &lfacr, &ierro);
  dravik::raise_exit(ierro != 0 ? DRAVIK_EXIT_ERROR : DRAVIK_EXIT_NORMAL);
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
  const RecoveryMesh r{.ndimn = ndimn,
                       .nnode = nnode,
                       .mpoin = mpoin,
                       .mboun = mboun,
                       .mface = mface,
                       .melem = melem,
                       .npoin = npoin,
                       .nface = nface,
                       .nelem = nelem,
                       .coord = coord,
                       .intmat = intmat,
                       .esuel = esuel,
                       .bface = bface,
                       .lfasu = lfasu,
                       .fsufa = fsufa,
                       .lpoib = lpoib,
                       .base = base,
                       .fbase = fbase,
                       .tmark = tmark,
                       .fmark = fmark,
                       .mark = mark,
                       .velem = velem,
                       .qelem = qelem};
  *ierro = recover_edge(r, *ip1, *ip2, ledg1);
}

void tagpart2(const int*, const int*, const int*, const int*, const int*, const int*, const int*,
              const int*, const int* medge, const int* npoin, const int*, const int* nface,
              const int*, const int*, const int*, const int* nfac0, const int*, const double* coord,
              const int*, const int*, const int* bface, const int* lfasu, const int* fsufa,
              const int*, const double*, const int*, int* inpoed, const int*, int* ihshe,
              const int* nsurf, const int*, const int* blref, const int* irefnew, const int*,
              const int*, const int*, const int*, const int*, const int*, const int*, int*, int*,
              int* fmark, int* mark, int* ledg1, int* ledg2, int*, int* bfabo, const double*,
              double*, int*) {
  close_part({.npoin = *npoin,
              .nface = *nface,
              .nfac0 = *nfac0,
              .nsurf = *nsurf,
              .irefnew = *irefnew,
              .medge = *medge,
              .coord = coord,
              .bface = bface,
              .lfasu = lfasu,
              .fsufa = fsufa,
              .blref = blref,
              .inpoed = inpoed,
              .ihshe = ihshe,
              .fmark = fmark,
              .mark = mark,
              .ledg1 = ledg1,
              .ledg2 = ledg2,
              .bfabo = bfabo});
}

void forandexit(const int* ndimn, const int* nnode, const int*, const int*, const int* mpoin,
                const int* mboun, const int* mface, const int* melem, const int* medge, const int*,
                const int*, const int* nfac0, const int*, const int* npoin, const int*,
                const int* nface, int* nelem, const double* coord, const int*, const double*,
                const int* nsurf, const int*, const int* blref, const int* irefnew, int* intmat,
                int* esuel, int* bface, const int* lfasu, int* fsufa, const int* lpoib, int* base,
                int* fbase, const int*, int*, int* tmark, int* fmark, int* mark, double* velem,
                double* qelem, double*, double*, const int*, const int*, const int*,
                const int* nedbl, int* inpoed, const int* ledge, int* ihshe, int* ledg1, int* ledg2,
                int*, int* bfabo, const double*, double*, int*) {
  if (*ihshe < 0) {
    say("  ## ERROR: FORANDEXIT: BOUNDARY-LAYER EDGES").write();
    say("     NOT IN HASH TAB ").write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  std::fill(ledg1, ledg1 + *nelem, 1);
  const RecoveryMesh r{.ndimn = ndimn,
                       .nnode = nnode,
                       .mpoin = mpoin,
                       .mboun = mboun,
                       .mface = mface,
                       .melem = melem,
                       .npoin = npoin,
                       .nface = nface,
                       .nelem = nelem,
                       .coord = coord,
                       .intmat = intmat,
                       .esuel = esuel,
                       .bface = bface,
                       .lfasu = lfasu,
                       .fsufa = fsufa,
                       .lpoib = lpoib,
                       .base = base,
                       .fbase = fbase,
                       .tmark = tmark,
                       .fmark = fmark,
                       .mark = mark,
                       .velem = velem,
                       .qelem = qelem};
  int recovered = 0, missing = 0;
  for (int i = 0; i < *nedbl; ++i) {
    if (ledge[i] != 1) continue;
    const int p1 = inpoed[2 * i], p2 = inpoed[2 * i + 1];
    if (recover_edge(r, p1, p2, ledg1) == 0 || recover_edge(r, p2, p1, ledg1) == 0) {
      ++recovered;
    } else {
      ++missing;
      (say(" missing edge ") << p1 << p2).write();
    }
  }
  (say("") << recovered << " recovered " << missing << " missing ").write();
  if (missing > 0) {
    (say("  EDGE RECOVERY FAILS, TEMPORARY STOP ") << missing).write();
    freehash(ihshe);
    *ihshe = -1;
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  say(" here ").write();
  close_part({.npoin = *npoin,
              .nface = *nface,
              .nfac0 = *nfac0,
              .nsurf = *nsurf,
              .irefnew = *irefnew,
              .medge = *medge,
              .coord = coord,
              .bface = bface,
              .lfasu = lfasu,
              .fsufa = fsufa,
              .blref = blref,
              .inpoed = inpoed,
              .ihshe = ihshe,
              .fmark = fmark,
              .mark = mark,
              .ledg1 = ledg1,
              .ledg2 = ledg2,
              .bfabo = bfabo});
}

}  // extern "C"
