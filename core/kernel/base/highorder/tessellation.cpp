// The sample pool of the reference triangle: its corners first, then the points of four-way
// splits of the sub-triangle whose weighted corners score highest, each new point drawn towards
// the heavier end of its edge.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/kernel/base/highorder/curved_inversion.h"

namespace {

using dravik::ffmt::I;
using dravik::ffmt::List;

void print_tessel_line(const std::string& s) { std::printf("%s\n", s.c_str()); }

}  // namespace

extern "C" {

void aux_initessel(const int* ndimw, const int* mfacl, int* nfacl, const int* mpool, int* npool,
                   double* coorl, int* bfacl, double* weigh, const int* iprt, int* ierro) {
  if (*mpool < 3 || *mfacl <= 0) {
    if (*iprt > 0) {
      (List() << "## aux_initessel called with insufficient mpool,mfacl" << *mpool << *mfacl)
          .write();
    }
    *ierro = 1;
    return;
  }
  const int nd = *ndimw;
  static constexpr double kCorner[3][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}};
  for (int p = 0; p < 3; ++p) {
    for (int k = 0; k < nd; ++k) coorl[p * nd + k] = k < 2 ? kCorner[p][k] : 0.0;
    weigh[p] = -1.0;
  }
  *npool = 3;
  bfacl[0] = 1;
  bfacl[1] = 2;
  bfacl[2] = 3;
  *nfacl = 1;
}

void aux_getnexttessel(const int* ndimw, const int* mfacl, int* nfacl, const int* mpool, int* npool,
                       double* coorl, int* bfacl, const int* mspli, int* nspli, int* lspli,
                       double* weigh, int* itess, int* nfac0, const int* iprt, int* ierro) {
  (void)mspli;
  (void)nfac0;
  if (*npool < *itess) {
    if (*iprt > 0) (List() << " excess ").write();
    *ierro = 3;
    return;
  }
  *ierro = 0;
  if (*itess == *npool) {
    tesselweight(ndimw, mfacl, nfacl, mpool, npool, coorl, bfacl, nspli, lspli, weigh, iprt, ierro);
    if (*ierro > 0) return;
  }
  *itess += 1;
}

void tesselweight(const int* ndimw, const int* mfacl, int* nfacl, const int* mpool, int* npool,
                  double* coorl, int* bfacl, int* nspli, int* lspli, double* weigh, const int* iprt,
                  int* ierro) {
  (void)lspli;
  const int nd = *ndimw;
  const int nf = *nfacl;
  const int np = *npool;
  *nspli = nf;
  if (*mfacl < 4 * nf || *mpool < 3 * nf + np) {
    const bool faces = *mfacl < 4 * nf;
    if (*iprt > 0) {
      (List() << " ## insufficient space for tessel (tesselweight)").write();
      if (faces) {
        print_tessel_line("  ## nfacl = " + I(nf, 8) + " mfacl = " + I(*mfacl, 8) +
                          " new = " + I(3 * nf, 8));
      } else {
        print_tessel_line("  ## npool = " + I(np, 8) + " mpool = " + I(*mpool, 8) +
                          " new = " + I(3 * np, 8));
      }
    }
    *ierro = faces ? 1 : 2;
    return;
  }
  auto pt = [&](int p) { return coorl + (p - 1) * nd; };
  auto corner = [&](int f, int j) { return bfacl[(f - 1) * 3 + j]; };
  auto dist = [&](int a, int b) {
    double s = 0.0;
    for (int k = 0; k < nd; ++k) s += (pt(a)[k] - pt(b)[k]) * (pt(a)[k] - pt(b)[k]);
    return std::sqrt(s);
  };
  static constexpr int kEdge[3][2] = {{1, 2}, {2, 0}, {0, 1}};  // (2,3), (3,1), (1,2)
  int best = 0;
  double bestscore = -1.0;
  for (int f = 1; f <= nf; ++f) {
    double smax = 0.0;
    for (const auto& e : kEdge) {
      const int a = corner(f, e[0]), b = corner(f, e[1]);
      const double w = std::max(weigh[a - 1], weigh[b - 1]);
      smax = std::max(smax, w * w * w * w * dist(a, b));
    }
    const double* p1 = pt(corner(f, 0));
    const double* p2 = pt(corner(f, 1));
    const double* p3 = pt(corner(f, 2));
    const double det = (p1[0] - p3[0]) * (p1[1] - p2[1]) - (p1[1] - p3[1]) * (p1[0] - p2[0]);
    const double score = smax * std::fabs(det);
    if (score > bestscore) {
      bestscore = score;
      best = f;
    }
  }
  if (*iprt > 0) (List() << " Max score " << bestscore << " face " << best).write();
  const int c[3] = {corner(best, 0), corner(best, 1), corner(best, 2)};
  if (std::min({weigh[c[0] - 1], weigh[c[1] - 1], weigh[c[2] - 1]}) <= 0.0) {
    if (*iprt > 0) (List() << "## tesselweight error neg weight").write();
    *ierro = 1;
    return;
  }
  int mid[3];
  for (int j = 0; j < 3; ++j) {
    const int a = c[kEdge[j][0]], b = c[kEdge[j][1]];
    const double wa = weigh[a - 1], wb = weigh[b - 1];
    const double alpha = std::max(wa / (wa + wb), 0.1);
    const double beta = std::max(wb / (wa + wb), 0.1);
    const int m = *npool + 1;
    for (int k = 0; k < nd; ++k) pt(m)[k] = (alpha * pt(a)[k] + beta * pt(b)[k]) / (alpha + beta);
    weigh[m - 1] = -1.0;
    *npool = m;
    mid[j] = m;
    if (*iprt >= 2) {
      (List() << " ++ point" << m).write();
      (List() << " coords " << pt(m)[0] << pt(m)[1]).write();
    }
  }
  // mid = (m23, m31, m12)
  const int faces[4][3] = {{mid[0], mid[1], mid[2]},
                           {c[0], mid[1], mid[2]},
                           {c[1], mid[2], mid[0]},
                           {c[2], mid[0], mid[1]}};
  for (int j = 0; j < 3; ++j) bfacl[(best - 1) * 3 + j] = faces[0][j];
  for (int q = 1; q < 4; ++q) {
    const int f = *nfacl + 1;
    for (int j = 0; j < 3; ++j) bfacl[(f - 1) * 3 + j] = faces[q][j];
    *nfacl = f;
    if (*iprt >= 2) (List() << " ++ face " << f).write();
  }
}

}  // extern "C"
