#include "core/kernel/services/quality/tet_quality.h"

#include <algorithm>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/quality/element_geometry.h"

namespace {

using dravik::DynTable;
using dravik::detail::kWorstQuality;
using dravik::detail::TetFrame;

// An undefined criterion is the caller's fault: report it and end the run as a failed
// operator (the run cannot go on without scoring its elements).
[[noreturn]] void undefined_criterion(int icrit) {
  (dravik::detail::say("  ## ERROR: QUALTET: QUALITY CRITERIA UNDEFINED ") << icrit).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

void tet_mean_metric(const DynTable<const double>& met, const int* v, double* m) {
  const double* mv[4] = {met.col(v[0]), met.col(v[1]), met.col(v[2]), met.col(v[3])};
  dravik::detail::mean_metric(mv, m);
}

// Criterion 1 on one element: writes velem, quael and (positive volume) helem; returns the
// element's flag. `shape` false keeps only the validity tests (quael 0 when valid).
int score_shape(const DynTable<const double>& crd, const DynTable<const double>& met, const int* v,
                double htar2, bool shape, double& velem, double& quael, double& helem) {
  const TetFrame t = dravik::detail::tet_frame_of(crd, v);
  velem = t.v6;
  if (t.v6 <= 0.0) {
    quael = kWorstQuality;
    return 1;
  }
  if (shape) {
    double m[6];
    tet_mean_metric(met, v, m);
    quael = dravik::detail::tet_shape(dravik::detail::tet_edge_sum(t, m), m, t.v6);
  } else {
    quael = 0.0;
  }
  const double h = dravik::detail::tet_squared_height(t);
  helem = h;
  return htar2 > h ? 2 : 0;
}

// Criterion 2 on one element: -cos of its largest dihedral angle, 1 when inverted.
void score_dihedral(const DynTable<const double>& crd, const int* v, double& velem, double& quael) {
  const TetFrame t = dravik::detail::tet_frame_of(crd, v);
  velem = t.v6;
  quael = t.v6 <= 0.0 ? 1.0 : dravik::detail::tet_dihedral_criterion(t);
}

// The range routines qualtet and qualtetcav; iroff gets the last flag raised.
void score_range(const int* ndimn, const int* nnode, const int* nnmet, const int* iele0,
                 const int* iele1, const int* intmat, const double* coord, const double* metric,
                 double* velem, double* quael, double* helem, int* iroff, int icrit, double htar2,
                 bool shape) {
  *iroff = 0;
  if (icrit != 1 && icrit != 2) undefined_criterion(icrit);
  const auto tet = dravik::table(intmat, *nnode);
  const auto crd = dravik::table(coord, *ndimn);
  const auto met = dravik::table(metric, *nnmet);
  int flag = 0;
  dravik::kernel::for_each_live_tet_in(tet, *iele0, *iele1, [&](int ie) {
    if (icrit == 2) {
      score_dihedral(crd, tet.col(ie), velem[ie - 1], quael[ie - 1]);
      return;
    }
    const int f = score_shape(crd, met, tet.col(ie), htar2, shape, velem[ie - 1], quael[ie - 1],
                              helem[ie - 1]);
    if (f != 0) flag = f;
  });
  *iroff = flag;
}

}  // namespace

extern "C" {

void qualtet(const int* ndimn, const int* nnode, const int* nnmet, const int*, const int*,
             const int* iele0, const int* iele1, const int* intmat, const double* coord,
             const double* metric, double* velem, double* quael, double* helem, int* iroff,
             const int* icrit, const double* htar2) {
  score_range(ndimn, nnode, nnmet, iele0, iele1, intmat, coord, metric, velem, quael, helem, iroff,
              *icrit, *htar2, true);
}

void qualtetcav(const int* ndimn, const int* nnode, const int* nnmet, const int*, const int*,
                const int* iele0, const int* iele1, const int* intmat, const double* coord,
                const double* metric, double* velem, double* quael, double* helem, int* iroff,
                const int* icrit, const double* htar2) {
  score_range(ndimn, nnode, nnmet, iele0, iele1, intmat, coord, metric, velem, quael, helem, iroff,
              *icrit, *htar2, false);
}

void qualtet0(const int* ndimn, const int*, const int*, const int* intmat, const double* coord,
              const double* metric, double* velem, double* quael, double* helem, int* iroff,
              const int* icrit, const double* htar2) {
  *iroff = 0;
  if (*icrit != 1 && *icrit != 2) undefined_criterion(*icrit);
  if (intmat[0] < 1) return;
  const auto crd = dravik::table(coord, *ndimn);
  if (*icrit == 2) {
    score_dihedral(crd, intmat, *velem, *quael);
    return;
  }
  *iroff = score_shape(crd, dravik::table(metric, 6), intmat, *htar2, true, *velem, *quael, *helem);
}

void qualtetswap(const int* ndimn, const int* nnode, const int* nnmet, const int*, const int*,
                 const int* iele0, const int* iele1, const int* intmat, const double* coord,
                 const double* metric, double* velem, double* quael, double* helem, int* iroff,
                 const int* icrit, const double* htar2) {
  if (*icrit != 1) undefined_criterion(*icrit);
  if (*iele1 >= *iele0) std::fill(iroff + (*iele0 - 1), iroff + *iele1, 0);
  const auto tet = dravik::table(intmat, *nnode);
  const auto crd = dravik::table(coord, *ndimn);
  const auto met = dravik::table(metric, *nnmet);
  dravik::kernel::for_each_live_tet_in(tet, *iele0, *iele1, [&](int ie) {
    iroff[ie - 1] = score_shape(crd, met, tet.col(ie), *htar2, true, velem[ie - 1], quael[ie - 1],
                                helem[ie - 1]);
  });
}

void qualtetlochsh(const int* ndimn, const int* nnode, const int* nnmet, const int*, const int*,
                   const int* ie, const int* intmat, const double* coord, const double* metric,
                   double* velem, double* quael, const int* mhead, int* nhead, int* hshhed,
                   const int* mnext, int* nnext, int* hshedg, int* hshnxt, double* hshlen,
                   const int*, int* iroff) {
  *iroff = 0;
  const auto tet = dravik::table(intmat, *nnode);
  if (tet(1, *ie) < 1) return;
  const auto crd = dravik::table(coord, *ndimn);
  const auto met = dravik::table(metric, *nnmet);
  const int* v = tet.col(*ie);
  const TetFrame t = dravik::detail::tet_frame_of(crd, v);
  *velem = t.v6;
  if (t.v6 <= 0.0) {
    *quael = kWorstQuality;
    return;
  }
  auto head = dravik::table<2>(hshhed);
  static constexpr int kEdges[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  double s = 0.0;
  for (const auto& e : kEdges) {
    const int p = v[e[0]], q = v[e[1]];
    const int lo = std::min(p, q), hi = std::max(p, q);
    int h = 0;
    for (int k = 1; k <= *nhead && h == 0; ++k)
      if (head(1, k) == lo) h = k;
    int last = 0, link = h > 0 ? head(2, h) : 0;
    while (link > 0 && hshedg[link - 1] != hi) {
      last = link;
      link = hshnxt[link - 1];
    }
    if (link > 0) {
      s += hshlen[link - 1];
      continue;
    }
    // Both capacities are tested before the table changes, so that it stays whole.
    if (h == 0 && *nhead >= *mhead) {
      dravik::detail::say("  ## ERROR: KR_QUALTETLOCHSH: INCREASED MHEAD").write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    if (*nnext >= *mnext) {
      dravik::detail::say("  ## ERROR: KR_QUALTETLOCHSH: INCREASE M_NEXT").write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    const int fresh = ++*nnext;
    if (h == 0) {
      h = ++*nhead;
      head(1, h) = lo;
      head(2, h) = fresh;
    } else {
      hshnxt[last - 1] = fresh;
    }
    hshedg[fresh - 1] = hi;
    hshnxt[fresh - 1] = 0;
    double m[6], x[3];
    const double* mv[2] = {met.col(p), met.col(q)};
    dravik::detail::mean_metric(mv, m);
    dravik::detail::diff3(crd.col(q), crd.col(p), x);
    hshlen[fresh - 1] = dravik::detail::packed_quadratic(m, x);
    s += hshlen[fresh - 1];
  }
  double m[6];
  tet_mean_metric(met, v, m);
  *quael = dravik::detail::tet_shape(s, m, t.v6);
}

void kr_invquaelem(double* nrmquae) { *nrmquae = dravik::detail::kInvTetQuality; }

}  // extern "C"
