#include "core/kernel/volume/cavity/cavity_edges.h"

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/volume/cavity/cavity_lists.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/driver_lists.h"
#include "core/kernel/volume/cavity/triangle_angles.h"

namespace {

using dravik::detail::say;
using dravik::detail::stamp_and_append;
using dravik::kernel::lnoed_oriented;
using dravik::kernel::lnofa;
using dravik::kernel::tri_lnoed;
using namespace dravik::cavity;

// Tetrahedra kept on each side of the start of shell3nm.
constexpr int kShellSide = 101;
// The addedge queue of (face, edge) pairs, and the ring it asks shell3nm for.
constexpr int kEdgeQueue = 2000;
constexpr int kEdgeRing = 5000;

bool same_edge(int a, int b, int c, int d) { return (a == c && b == d) || (a == d && b == c); }

// One direction of the shell walk from ielem, whose first third vertex is `third`: the
// tetrahedra after ielem go to list (ielem too when `keep_start`), at most cap of them.
// Returns 0 with `end` = the boundary face that ends an open walk, or with `closed` when the
// walk came round to `third` again; 1 on failure.
int walk_side(dravik::DynTable<const int> intmat, dravik::DynTable<const int> esuel, int ielem,
              int ipoi1, int ipoi2, int third, bool keep_start, int cap, int* list, int& n,
              int& end, bool& closed) {
  int t = ielem, d = third;
  for (;;) {
    int ifac = 0;
    for (int i = 1; i <= 4 && ifac == 0; ++i) {
      int hits = 0;
      for (int v = 0; v < 3; ++v) {
        const int p = intmat(lnofa[i - 1][v], t);
        hits += p == ipoi1 || p == ipoi2 || p == d;
      }
      if (hits == 3) ifac = i;
    }
    if (ifac == 0) {
      say(" error in shell3nm:").write();
      (say(" face not found in jelem= ") << t).write();
      say(" ==> exited (should stop)").write();
      return 1;
    }
    const int t4 = intmat(ifac, t);
    if (t != ielem || keep_start) {
      if (n == cap) return 1;
      list[n++] = t;
    }
    if (t4 == third) {
      closed = true;
      end = 0;
      return 0;
    }
    // Across the face opposite d, which holds the edge and t4.
    int across = 0;
    for (int i = 1; i <= 4; ++i)
      if (intmat(i, t) == d) across = esuel(i, t);
    if (across <= 0) {
      end = -across;
      return 0;
    }
    t = across;
    d = t4;
  }
}

// The shell walk of shell3nm on the caller's side lists forward and backward (cap each).
void walk_shell(const int* nnode, const int* ielem, const int* ipoi1, const int* ipoi2,
                const int* ipoi3, const int* ipoi4, const int* intmat_, const int* esuel_,
                const int* merng, int* nerng, int* lerng, int* ienf1, int* ienf2, int* iopen,
                int* ierro, int cap, int* forward, int* backward) {
  const auto intmat = dravik::table(intmat_, *nnode);
  const auto esuel = dravik::table(esuel_, *nnode);
  int nfwd = 0, nbwd = 0;
  bool closed = false;
  *ienf1 = *ienf2 = *iopen = 0;
  *ierro = 1;
  int end = 0;
  if (walk_side(intmat, esuel, *ielem, *ipoi1, *ipoi2, *ipoi3, true, cap, forward, nfwd, end,
                closed) != 0)
    return;
  if (!closed) {
    *iopen = 1;
    *ienf2 = end;
    bool back_closed = false;
    if (walk_side(intmat, esuel, *ielem, *ipoi1, *ipoi2, *ipoi4, false, cap, backward, nbwd, end,
                  back_closed) != 0) {
      *ienf1 = 0;
      return;
    }
    *ienf1 = end;
  }
  if (*merng < nfwd + nbwd) {
    *nerng = 0;
    return;
  }
  *ierro = 0;
  int n = 0;
  for (int k = nbwd - 1; k >= 0; --k) lerng[n++] = backward[k];
  for (int k = 0; k < nfwd; ++k) lerng[n++] = forward[k];
  *nerng = n;
}

}  // namespace

void dravik::detail::widen_cavity(const ReadOnly<CavityMesh>& m, const CavityRidges& r,
                                  const InsertionLists& cav, const ReadOnly<DriverLists>& w,
                                  const Widening& o, int nfacel, int* restart,
                                  const StepLists* given) {
  *restart = 0;
  *cav.ierro = 0;
  if (*cav.nfsup <= 0) return;
  // The queue of (face, edge) pairs, the ring of one edge shell and the two sides of its walk:
  // the caller's, or kept here.
  int own_queue[2 * kEdgeQueue], own_ring[kEdgeRing], own_forward[kShellSide],
      own_backward[kShellSide];
  if (given != nullptr && given->negedg == nullptr) given = nullptr;
  const int mqueue = given != nullptr ? std::max(given->mneg2, 0) : kEdgeQueue;
  const int mring = given != nullptr ? given->merng : kEdgeRing;
  const int mside = given != nullptr ? std::max(given->mernl, 0) : kShellSide;
  int* const ring = given != nullptr ? given->lerng : own_ring;
  int* const forward = given != nullptr ? given->lefwd : own_forward;
  int* const backward = given != nullptr ? given->lebak : own_backward;
  const auto bface = dravik::table(m.bface, m.nnode);
  const auto fsufa = dravik::table(m.fsufa, m.nnode);
  const auto intmat = dravik::table(m.intmat, m.nnode);
  const auto bfacel = dravik::table(w.bfacel, m.nnode);
  const auto fsufal = dravik::table(w.fsufal, m.nnode);
  auto type_of = [&](int k) { return w.cmpco[w.fmarkl[k - 1] - 1]; };

  int* const queue = given != nullptr ? given->negedg : own_queue;
  int nqueue = 0;
  // Appends (f, j) to the queue; false when it is full.
  auto push = [&](int f, int j) {
    if (nqueue == mqueue) return false;
    queue[2 * nqueue] = f;
    queue[2 * nqueue + 1] = j;
    ++nqueue;
    return true;
  };
  auto bad = [&](int a, int b, const double* nor0) {
    const int tri[3] = {a, b, o.npoi1};
    int addit = 0;
    const int ndimn = 3;
    testedge(&ndimn, m.npoin, &m.ipoi1, &o.npoi1, m.coord, nor0, tri, &o.angm, &addit);
    return addit;
  };

  // First scan: the rim edges of the starred faces.
  const int nloc = std::min(*cav.nfsup, nfacel);
  for (int k = 1; k <= nloc; ++k) {
    if (type_of(k) != 1) continue;
    double nor0[3];
    gnorfa(m.npoin, m.coord, bfacel.col(k), nor0);
    for (int j = 1; j <= 3; ++j) {
      const int a = bfacel(tri_lnoed[j - 1][0], k), b = bfacel(tri_lnoed[j - 1][1], k);
      if (a == m.ipoi1 || b == m.ipoi1) continue;
      const int n = fsufal(j, k);
      if (n >= 1) {
        const int tn = type_of(n);
        if (tn != 0 && tn != 2) continue;
      } else if (o.iconi != 2 && getiline0(&a, &b, &r.nline, r.linep) != 0) {
        continue;
      }
      const int addit = bad(a, b, nor0);
      if (o.iprt == 1) {
        (say(" addedge face ") << a << b << o.npoi1).write();
        (say("addit ") << addit).write();
      }
      if (addit != 0 && !push(bfacel(4, k), j)) {
        *cav.ierro = kInsEdgeQueueFull;
        return;
      }
    }
  }

  // Growth across the queued edges, never across a ridge.
  const int nfsup_in = *cav.nfsup;
  for (int q = 0; q < nqueue; ++q) {
    const int f = queue[2 * q], j = queue[2 * q + 1];
    const int g = fsufa(j, f);
    if (g <= 0 || m.lfasu[g - 1] != m.lfasu[f - 1]) {
      *cav.ierro = kInsEdgeBlocked;
      return;
    }
    if (m.fmark[g - 1] == *m.mark) continue;
    if (!stamp_and_append(m.fmark, *m.mark, g, cav.mfsup, cav.nfsup, cav.fasup)) {
      *cav.ierro = kInsEdgeQueueFull;
      return;
    }
    double nor0[3];
    gnorfa(m.npoin, m.coord, bface.col(g), nor0);
    for (int l = 1; l <= 3; ++l) {
      const int h = fsufa(l, g);
      if (h <= 0 || m.fmark[h - 1] == *m.mark) continue;
      const int c = bface(tri_lnoed[l - 1][0], g), d = bface(tri_lnoed[l - 1][1], g);
      if (c == m.ipoi1 || d == m.ipoi1) continue;
      if (bad(c, d, nor0) == 1 && !push(g, l)) {
        *cav.ierro = kInsEdgeGrowthFull;
        return;
      }
    }
  }
  if (nqueue == 0) return;
  if (given != nullptr) {
    (say(" nfsup (genins debug)") << *cav.nfsup).write();
    (say(" nneg edge (genins debug)") << nqueue).write();
  }
  *restart = 1;
  if (*cav.nesup < 1) return;

  // The surface edges now inside the cavity's surface take their shells into the volume.
  for (int k = nfsup_in; k < *cav.nfsup; ++k) {
    const int f = cav.fasup[k];
    const int t = bface(4, f);
    if (t <= 0) continue;
    const int c0 = m.coltet[t - 1];
    for (int l = 1; l <= 3; ++l) {
      const int h = fsufa(l, f);
      if (h <= 0 || m.lfasu[h - 1] != m.lfasu[f - 1] || m.fmark[h - 1] != *m.mark) continue;
      const int a = bface(tri_lnoed[l - 1][0], f), b = bface(tri_lnoed[l - 1][1], f);
      const int* e = nullptr;
      for (const auto& oe : lnoed_oriented)
        if (same_edge(a, b, intmat(oe[0], t), intmat(oe[1], t))) e = oe;
      if (e == nullptr) {
        (say("  ## ERROR: ADDEDGE: SHELL ") << a << b).write();
        (say("  NOT FOUND IN TET ") << t).write();
        auto line = say("  TET ") << t << "=";
        for (int v = 1; v <= 4; ++v) line << intmat(v, t);
        line.write();
        continue;
      }
      const int p1 = intmat(e[0], t), p2 = intmat(e[1], t), p3 = intmat(e[2], t),
                p4 = intmat(e[3], t);
      int nerng = 0, ienf1 = 0, ienf2 = 0, iopen = 0, ierr = 0;
      walk_shell(&m.nnode, &t, &p1, &p2, &p3, &p4, m.intmat, m.esuel, &mring, &nerng, ring, &ienf1,
                 &ienf2, &iopen, &ierr, mside, forward, backward);
      DRAVIK_PASS_IERRO(ierr, *cav.ierro = kInsEdgeShellFailed);
      if (iopen == 0) {
        say("  ## WARNING: ADDEDGE: SURFACE PART REMOVED ").write();
        (say("  IOPEN ") << iopen << " SHOULD BE 1").write();
      }
      for (int i = 0; i < nerng; ++i) {
        const int s = ring[i];
        if (o.icol == 1 && m.coltet[s - 1] != c0) {
          *cav.ierro = kInsShellColour;
          return;
        }
        if (m.tmark[s - 1] == *m.mark) continue;
        if (!stamp_and_append(m.tmark, *m.mark, s, cav.mesup, cav.nesup, cav.elsup)) {
          *cav.nesup = cav.mesup;
          *cav.ierro = kInsEdgeTetsFull;
          return;
        }
      }
    }
  }
}

namespace {

// The widening's mesh record from the exported widenings' arguments.
dravik::detail::ReadOnly<dravik::detail::CavityMesh> widening_mesh(
    const int* nnode, const int* npoin, const double* coord, const int* ipoi1, const int* bface,
    const int* fsufa, const int* lfasu, const int* intmat, const int* esuel, const int* mark,
    int* fmark, int* tmark, const int* coltet) {
  return {.nnode = *nnode,
          .npoin = npoin,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel,
          .bface = bface,
          .fsufa = fsufa,
          .lfasu = lfasu,
          .ipoi1 = *ipoi1,
          .fmark = fmark,
          .tmark = tmark,
          .mark = mark,
          .coltet = coltet};
}

// The widening's cavity lists from the exported widenings' arguments.
dravik::detail::InsertionLists widening_cavity(const int* mfsup, int* nfsup, int* fasup,
                                               const int* mesup, int* nesup, int* elsup,
                                               int* ierro) {
  return {.mfsup = *mfsup,
          .nfsup = nfsup,
          .fasup = fasup,
          .mesup = *mesup,
          .nesup = nesup,
          .elsup = elsup,
          .ierro = ierro};
}

}  // namespace

extern "C" {

int getiline0(const int* ip1, const int* ip2, const int* nline, const int* linep) {
  for (int i = 1; i <= *nline; ++i)
    if (same_edge(*ip1, *ip2, linep[2 * (i - 1)], linep[2 * (i - 1) + 1])) return i;
  return 0;
}

void testedge(const int*, const int* npoin, const int*, const int*, const double* coord,
              const double* nor0, const int* bftmp, const double* angm, int* addit) {
  *addit = 0;
  double angle[3];
  int ierro = 0;
  trisli(npoin, coord, bftmp, angle, &ierro);
  if (std::max({angle[0], angle[1], angle[2]}) >= *angm) {
    *addit = 1;
    return;
  }
  double nor1[3];
  gnorfaeps(npoin, coord, bftmp, nor1, &ierro);
  DRAVIK_PASS_IERRO(ierro, *addit = 2);
  if (nor0[0] * nor1[0] + nor0[1] * nor1[1] + nor0[2] * nor1[2] < 0) *addit = 3;
}

void shell3nm(const int* nnode, [[maybe_unused]] const int* nelem,
              [[maybe_unused]] const int* npoin, const int* ielem, const int* ipoi1,
              const int* ipoi2, const int* ipoi3, const int* ipoi4, const int* intmat,
              const int* esuel, const int* merng, int* nerng, int* lerng, int* ienf1, int* ienf2,
              int* iopen, int* ierro) {
  int forward[kShellSide], backward[kShellSide];
  walk_shell(nnode, ielem, ipoi1, ipoi2, ipoi3, ipoi4, intmat, esuel, merng, nerng, lerng, ienf1,
             ienf2, iopen, ierro, kShellSide, forward, backward);
}

void shell3nm_full(const int* nnode, [[maybe_unused]] const int* nelem,
                   [[maybe_unused]] const int* npoin, const int* ielem, const int* ipoi1,
                   const int* ipoi2, const int* ipoi3, const int* ipoi4, const int* intmat,
                   const int* esuel, const int* merng, int* nerng, int* lerng, int* ienf1,
                   int* ienf2, int* iopen, int* ierro, const int* mernl, int* lefwd, int*, int*,
                   int* lebak, int*, int*, const int*) {
  walk_shell(nnode, ielem, ipoi1, ipoi2, ipoi3, ipoi4, intmat, esuel, merng, nerng, lerng, ienf1,
             ienf2, iopen, ierro, std::max(*mernl, 0), lefwd, lebak);
}

void addedge(int64_t* /*izor*/, const int* /*ndimn*/, const int* nnode, const int* npoin,
             const double* coord, const int* ipoi1, const int* npoi1, const int* iconi,
             const int* /*iblsf*/, const int* /*nsurf*/, const int* /*blref*/, const int* /*nface*/,
             const int* /*nelem*/, const int* bface, const int* fsufa, const int* lfasu,
             const int* intmat, const int* esuel, const int* mark, int* fmark, int* tmark,
             const int* icol, const int* /*colpoi*/, const int* coltet, const int* /*colfac*/,
             const int* /*mline*/, const int* nline, const int* linep, const int* mfsup, int* nfsup,
             int* fasup, const int* mesup, int* nesup, int* elsup, const int* /*mfacel*/,
             const int* nfacel, const int* bfacel, const int* fsufal, const int* /*lfasul*/,
             const int* fmarkl, const int* /*mcomp*/, const int* /*ncomp*/, const int* cmpco,
             const int* /*cmpge*/, const int* /*cmpip*/, const double* /*htar2*/,
             const double* angm, const double* /*dotm*/, int* restart, int* ierro,
             const int* iprt) {
  dravik::detail::widen_cavity(
      widening_mesh(nnode, npoin, coord, ipoi1, bface, fsufa, lfasu, intmat, esuel, mark, fmark,
                    tmark, coltet),
      {.nline = *nline, .linep = linep},
      widening_cavity(mfsup, nfsup, fasup, mesup, nesup, elsup, ierro),
      {.bfacel = bfacel, .fsufal = fsufal, .fmarkl = fmarkl, .cmpco = cmpco},
      {.npoi1 = *npoi1, .iconi = *iconi, .icol = *icol, .iprt = *iprt, .angm = *angm}, *nfacel,
      restart, nullptr);
}

void addedge_full(int64_t* /*izor*/, const int* /*ndimn*/, const int* nnode, const int* npoin,
                  const double* coord, const int* ipoi1, const int* npoi1, const int* iconi,
                  const int* /*iblsf*/, const int* /*nsurf*/, const int* /*blref*/,
                  const int* /*nface*/, const int* /*nelem*/, const int* bface, const int* fsufa,
                  const int* lfasu, const int* intmat, const int* esuel, const int* mark,
                  int* fmark, int* tmark, const int* icol, const int* /*colpoi*/, const int* coltet,
                  const int* /*colfac*/, const int* /*mline*/, const int* nline, const int* linep,
                  const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup,
                  int* elsup, const int* /*mfacel*/, const int* nfacel, const int* bfacel,
                  const int* fsufal, const int* /*lfasul*/, const int* fmarkl, const int* /*mcomp*/,
                  const int* /*ncomp*/, const int* cmpco, const int* /*cmpge*/,
                  const int* /*cmpip*/, const double* /*htar2*/, const double* angm,
                  const double* /*dotm*/, int* restart, int* ierro, const int* iprt,
                  const int* mneg, int* negedg, const int* merng, int* lerng, const int* mernl,
                  int* lefwd, int*, int*, int* lebak, int*, int*, const int*) {
  dravik::detail::StepLists lists;
  lists.mneg2 = *mneg, lists.negedg = negedg, lists.merng = *merng, lists.lerng = lerng;
  lists.mernl = *mernl, lists.lefwd = lefwd, lists.lebak = lebak;
  dravik::detail::widen_cavity(
      widening_mesh(nnode, npoin, coord, ipoi1, bface, fsufa, lfasu, intmat, esuel, mark, fmark,
                    tmark, coltet),
      {.nline = *nline, .linep = linep},
      widening_cavity(mfsup, nfsup, fasup, mesup, nesup, elsup, ierro),
      {.bfacel = bfacel, .fsufal = fsufal, .fmarkl = fmarkl, .cmpco = cmpco},
      {.npoi1 = *npoi1, .iconi = *iconi, .icol = *icol, .iprt = *iprt, .angm = *angm}, *nfacel,
      restart, &lists);
}

}  // extern "C"
