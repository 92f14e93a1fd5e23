#include "core/kernel/surface/operators/edge_point.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/gradation.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/length_inversion.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/surface/operators/surface_detail.h"

namespace {

using dravik::detail::say;

// Growth rate of the insertion gradation: sizes grow by ln 1.5 per unit of distance.
const double kLogGrowth = std::log(1.5);

// The closest face of the background boundary to x from germ face `germ` (among the faces around
// it of reference iref, best turned like `normal`), with its weights; 0 when none.
int locate_on_background(const int* npobk, const int* nfabk, const double* coobk, const int* bfabk,
                         const int* fsubk, const int* lfabk, const double* rfabk, int* marbk,
                         int* fmrbk, const double* x, int ip, const double* normal, int iref,
                         int germ, double* w) {
  const int ndimn = 3, nnode = 4, iprt = 0;
  int start = germ, ierro = 0;
  kr_guesssurloc1(&ndimn, &nnode, npobk, nfabk, coobk, bfabk, fsubk, lfabk, rfabk, &ip, normal,
                  &iref, &germ, &start, &ierro);
  int ifclo = 0;
  double coon[3], ifdst = 0;
  kr_surloc0(&ndimn, &nnode, npobk, nfabk, coobk, bfabk, lfabk, fsubk, rfabk, marbk, fmrbk, x, &ip,
             normal, &iref, &start, &ifclo, w, coon, &ifdst, &iprt, &ierro);
  return ierro == 0 ? ifclo : 0;
}

}  // namespace

namespace dravik::detail {

int edge_split_point(int insgrad, int nconi, int mpoin, int mboun, double* coord, const int* lpoib,
                     int* bconi, double* meten, const EdgeSplit& e, double* normal,
                     const BackVolume& bk) {
  // No slot to write into: refuse before touching anything.
  if (e.ipnew > mpoin || e.ibnew > mboun) {
    say("  *** error inserting surface point ").write();
    (say("  ipnew ") << e.ipnew << " mpoin " << mpoin).write();
    (say("  ibnew ") << e.ibnew << " mboun " << mboun).write();
    return 2;
  }
  const int p1 = e.ipoi1, p2 = e.ipoi2;
  const double* x1 = coord + 3 * (p1 - 1);
  const double* x2 = coord + 3 * (p2 - 1);
  const double* m1 = meten + 6 * (p1 - 1);
  const double* m2 = meten + 6 * (p2 - 1);
  const double x[3] = {x1[0] - x2[0], x1[1] - x2[1], x1[2] - x2[2]};
  const double len2 = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
  if (len2 < 1e-20) {
    say("  ## ERROR: EDGNEWPSURF: INVALID TRIANGLES ").write();
    (say("  EDGE SIZE IS ") << std::sqrt(len2)).write();
    say("  REPORT CASE ").write();
    return 1;
  }
  double lm1 = 0, lm2 = 0;
  const int idist = 1;
  const double len = getlenedgfull(x, m1, m2, &lm1, &lm2, &idist);
  const double dx = 0.5 * len;
  double t = 0;
  kr_finddx(&lm1, &lm2, &dx, &t);
  const double w[2] = {1 - t, t};
  if (std::isnan(w[0]) || std::isnan(w[1])) {
    // A null metric length at an end: a point here would carry no position.
    (say(" ipoi1 ipoi2 ") << p1 << p2).write();
    (say("  **** invalid bary ") << w[0] << w[1]).write();
    dravik::ffmt::List a = say(" ,meten(1,ipoi1) ");
    dravik::ffmt::List b = say(" ,meten(1,ipoi2) ");
    for (int c = 0; c < 6; ++c) a << m1[c], b << m2[c];
    a.write();
    b.write();
    (say(" t ") << t).write();
    (say(" lm1,lm2 ") << lm1 << lm2).write();
    return 3;
  }
  double* xn = coord + 3 * (e.ipnew - 1);
  double* mn = meten + 6 * (e.ipnew - 1);
  for (int c = 0; c < 3; ++c) {
    xn[c] = w[0] * x1[c] + w[1] * x2[c];
    normal[c] = w[0] * e.norm1[c] + w[1] * e.norm2[c];
  }
  const double nlen =
      std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  if (nlen > 0)
    for (int c = 0; c < 3; ++c) normal[c] /= nlen;

  // A germ is a live face of the background's boundary; anything else (a face of another
  // surface's numbering) would start the walk outside it.
  auto germ_of = [&](int ip) {
    const int ib = lpoib[ip - 1];
    const int f = ib >= 1 ? bconi[nconi * (ib - 1) + 5] : 0;
    return f >= 1 && f <= bk.nfabk && bk.bfabk[4 * (f - 1)] > 0 ? f : 0;
  };
  int* newcon = bconi + nconi * (e.ibnew - 1);
  const int g1 = germ_of(p1), g2 = germ_of(p2);
  const int iref = e.isur0 == e.isur1 ? e.isur0 : 0;
  bool located = false;
  if (g1 > 0 || g2 > 0) {
    const int germs[2] = {g1 > 0 ? g1 : g2, g2};
    for (int attempt = 0; attempt < 2 && !located; ++attempt) {
      if (germs[attempt] < 1) break;
      double bary[3] = {0, 0, 0};
      const int f = locate_on_background(&bk.npobk, &bk.nfabk, bk.coobk, bk.bfabk, bk.fsubk,
                                         bk.lfabk, bk.rfabk, bk.marbk, bk.fmrbk, xn, e.ipnew,
                                         normal, iref, germs[attempt], bary);
      if (f < 1) continue;
      const double s = std::fabs(bary[0]) + std::fabs(bary[1]) + std::fabs(bary[2]);
      for (double& b : bary) b = s > 0 ? std::fabs(b) / s : 1.0 / 3;
      const int three = 3;
      interpmetlog(&bk.npobk, &three, bk.bfabk + 4 * (f - 1), bk.metbk, bary, mn);
      newcon[5] = f;
      bk.gerbk[e.ipnew - 1] = bk.bfabk[4 * (f - 1) + 3];
      located = true;
    }
    if (!located) {
      newcon[5] = std::max(g1, g2);
      bk.gerbk[e.ipnew - 1] = bk.gerbk[p1 - 1] != 0 ? bk.gerbk[p1 - 1] : bk.gerbk[p2 - 1];
    }
  } else {
    newcon[5] = 0;
  }
  if (!located) {
    const int two = 2, ends[2] = {p1, p2};
    interpmet(&mpoin, &two, ends, meten, w, mn);
  }

  if (insgrad > 0) {
    // The metric of the point: the ends' metrics grown along the way, intersected.
    double val[2][3], vec[2][9], big[2][6], valbig[2][3];
    bool grown = true;
    for (int k = 0; k < 2 && grown; ++k) {
      const double* xe = k == 0 ? x1 : x2;
      const double edg[3] = {xn[0] - xe[0], xn[1] - xe[1], xn[2] - xe[2]};
      const double d = std::sqrt(edg[0] * edg[0] + edg[1] * edg[1] + edg[2] * edg[2]);
      const double alphap = kLogGrowth * d;
      const int ilaw = 1;
      int ierr = 0;
      kr_growmetric(&ilaw, &kLogGrowth, &d, &alphap, edg, k == 0 ? m1 : m2, val[k], vec[k], big[k],
                    valbig[k], &ierr);
      grown = ierr == 0;
    }
    if (grown) {
      int iinc = 0, ierr = 0;
      intermet3_g(big[0], valbig[0], vec[0], big[1], valbig[1], vec[1], mn, &iinc, &ierr);
    }
  }
  return 0;
}

}  // namespace dravik::detail

extern "C" void edgnewpsurf(const int* nopt, int* iopt, double* dopt, const int* /*ndimn*/,
                            const int* /*nnode*/, const int* nconi, const int* /*nconr*/,
                            const int* mpoin, const int* mboun, double* coord, const int* lpoib,
                            int* bconi, const double* /*bconr*/, double* meten, const int* ipoi1,
                            const int* ipoi2, const int* isur0, const int* isur1,
                            const double* norm1, const double* norm2, const int* ipnew,
                            const int* ibnew, double* normal, const int* npobk, const int* nbobk,
                            const int* nelbk, const int* nfabk, const double* coobk,
                            const int* lpbbk, const int* bcibk, const double* bcrbk,
                            const double* metbk, int* gerbk, const int* intbk, const int* esubk,
                            const int* bfabk, const int* fsubk, const int* lfabk,
                            const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* ierro) {
  int insgrad = 0;
  kr_getsrfinsgrad(nopt, iopt, dopt, &insgrad);
  *ierro = dravik::detail::edge_split_point(
      insgrad, *nconi, *mpoin, *mboun, coord, lpoib, bconi, meten,
      {.ipoi1 = *ipoi1,
       .ipoi2 = *ipoi2,
       .isur0 = *isur0,
       .isur1 = *isur1,
       .norm1 = norm1,
       .norm2 = norm2,
       .ipnew = *ipnew,
       .ibnew = *ibnew},
      normal,
      dravik::detail::back_volume(dravik::detail::background_mesh(
          npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
          fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr)));
}
