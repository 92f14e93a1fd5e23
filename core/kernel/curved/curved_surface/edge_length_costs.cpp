// Curved edge length as the cost of its node: q(t) = v^T exp(L(t)) v along the Lagrange quadratic,
// L interpolated quadratically between the ends' log-metrics and the node's, which is itself the
// background's linear interpolation at the node; derivatives in the node come from the tangent
// (dv/dP11 = 4 - 8t) and from the log-metric through the exponential's derivatives.
#include "core/kernel/curved/curved_surface/edge_length_costs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/highorder/newton_minimisers.h"
#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/base/highorder/small_matrices.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

using dravik::ffmt::List;

// The symmetric 2x2 matrix m (m11, m12, m22) applied to v.
inline void apply(const double* m, const double* v, double* out) {
  out[0] = m[0] * v[0] + m[1] * v[1];
  out[1] = m[1] * v[0] + m[2] * v[1];
}
inline double form(const double* m, const double* v) {
  return m[0] * v[0] * v[0] + 2.0 * m[1] * v[0] * v[1] + m[2] * v[1] * v[1];
}

// The squared integrand q and its derivatives dq(2), d2q(3) at t; the tangent in tan(2) and the
// exponential's derivatives in dexp(6).
struct Integrand {
  double q, dq[2], d2q[3], tan[2], dexp[6];
};

Integrand squared_integrand(const double* p20, const double* p11, const double* p02,
                            const double* lmet20, const double* lmet11, const double* lmet02,
                            const double* lmtbk1, const double* lmtbk2, const double* lmtbk3,
                            const double* dubak, const double* dvbak, const double* dwbak, double t,
                            bool dohess) {
  Integrand r{};
  const double c = 4.0 - 8.0 * t;
  for (int k = 0; k < 2; ++k) r.tan[k] = (4 * t - 3) * p20[k] + c * p11[k] + (4 * t - 1) * p02[k];
  const double w0 = (1 - 2 * t) * (1 - t), w1 = 4 * t * (1 - t), w2 = t * (2 * t - 1);
  double l[3], dmat[6];
  for (int k = 0; k < 3; ++k) {
    l[k] = w0 * lmet20[k] + w1 * lmet11[k] + w2 * lmet02[k];
    dmat[k] = w1 * (dubak[0] * lmtbk1[k] + dvbak[0] * lmtbk2[k] + dwbak[0] * lmtbk3[k]);
    dmat[3 + k] = w1 * (dubak[1] * lmtbk1[k] + dvbak[1] * lmtbk2[k] + dwbak[1] * lmtbk3[k]);
  }
  double e[3], hexp[9];
  if (dohess) {
    aux_matexp_diffhess2d(l, dmat, e, r.dexp, hexp);
  } else {
    aux_matexp_diff2d(l, dmat, e, r.dexp);
  }
  const double* v = r.tan;
  double ev[2], dxv[2], dyv[2];
  apply(e, v, ev);
  apply(r.dexp, v, dxv);
  apply(r.dexp + 3, v, dyv);
  r.q = form(e, v);
  r.dq[0] = form(r.dexp, v) + 2 * c * ev[0];
  r.dq[1] = form(r.dexp + 3, v) + 2 * c * ev[1];
  if (dohess) {
    r.d2q[0] = form(hexp, v) + 4 * c * dxv[0] + 2 * c * c * e[0];
    r.d2q[1] = form(hexp + 3, v) + 2 * c * (dxv[1] + dyv[0] + c * e[1]);
    r.d2q[2] = form(hexp + 6, v) + 4 * c * dyv[1] + 2 * c * c * e[2];
  }
  return r;
}

// sqrt(q) and its derivatives from those of q; a null tangent (q <= 0) gives zeros.
void to_length(const Integrand& r, bool dohess, double* fopt, double* gopt, double* hess) {
  *fopt = 0.0;
  gopt[0] = gopt[1] = hess[0] = hess[1] = hess[2] = 0.0;
  if (!(r.q > 0.0)) return;
  const double f = std::sqrt(r.q);
  *fopt = f;
  gopt[0] = r.dq[0] / (2 * f);
  gopt[1] = r.dq[1] / (2 * f);
  if (!dohess) return;
  const double f3 = 4 * f * f * f;
  hess[0] = r.d2q[0] / (2 * f) - r.dq[0] * r.dq[0] / f3;
  hess[1] = r.d2q[1] / (2 * f) - r.dq[0] * r.dq[1] / f3;
  hess[2] = r.d2q[2] / (2 * f) - r.dq[1] * r.dq[1] / f3;
}

double det2(const double* a, const double* b, const double* o) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

using dravik::detail::BackgroundFaces;
using dravik::detail::BackgroundNode;

const double* background_point(const BackgroundFaces& bk, int ip) {
  return bk.coobk + 3 * static_cast<long>(ip - 1);
}

// The four doubled areas of P in the triangle of the state; true when P is strictly inside.
bool weigh_node(const BackgroundFaces& bk, const BackgroundNode& s, const double* p) {
  const double* t1 = background_point(bk, s.ibk1);
  const double* t2 = background_point(bk, s.ibk2);
  const double* t3 = background_point(bk, s.ibk3);
  s.arbak = det2(t1, t2, t3);
  s.aubak = det2(p, t2, t3);
  s.avbak = det2(p, t3, t1);
  s.awbak = s.arbak - s.aubak - s.avbak;
  auto same = [&](double a) { return s.arbak > 0 ? a > 0 : (s.arbak < 0 && a < 0); };
  return same(s.aubak) && same(s.avbak) && same(s.awbak);
}

}  // namespace

extern "C" {

void quadra_lenp2fdiffhess0(const double* p20, const double* p11lag, const double* p02,
                            const double* lmet20, const double* lmet11, const double* lmet02,
                            const double* lmtbk1, const double* lmtbk2, const double* lmtbk3,
                            const double* dubak, const double* dvbak, const double* dwbak,
                            const double* t, const int* dohess, double* fopt, double* gopt,
                            double* hess) {
  const Integrand r = squared_integrand(p20, p11lag, p02, lmet20, lmet11, lmet02, lmtbk1, lmtbk2,
                                        lmtbk3, dubak, dvbak, dwbak, *t, *dohess > 0);
  to_length(r, *dohess > 0, fopt, gopt, hess);
}

void quadra_lenp2fdiffhess0_dbg(const double* p20, const double* p11lag, const double* p02,
                                const double* lmet20, const double* lmet11, const double* lmet02,
                                const double* lmtbk1, const double* lmtbk2, const double* lmtbk3,
                                const double* dubak, const double* dvbak, const double* dwbak,
                                const double* t, const int* dohess, double* fopt, double* gopt,
                                double* hess, double* g1) {
  const Integrand r = squared_integrand(p20, p11lag, p02, lmet20, lmet11, lmet02, lmtbk1, lmtbk2,
                                        lmtbk3, dubak, dvbak, dwbak, *t, *dohess > 0);
  (List() << " dbg dp, ddp " << r.tan[0] << r.tan[1] << 4.0 - 8.0 * *t).write();
  List line;
  line << " dbg dexp ";
  for (double d : r.dexp) line << d;
  line.write();
  to_length(r, *dohess > 0, fopt, gopt, hess);
  g1[0] = r.dq[0];
  g1[1] = r.dq[1];
}

void quadra_lenp2fdiffhess(const double* p20, const double* p11lag, const double* p02,
                           const double* lmet20, const double* lmet11, const double* lmet02,
                           const double* lmtbk1, const double* lmtbk2, const double* lmtbk3,
                           const double* dubak, const double* dvbak, const double* dwbak,
                           const int* nquad, const int* dohess, double* fopt, double* gopt,
                           double* hess) {
  *fopt = 0.0;
  gopt[0] = gopt[1] = 0.0;
  if (*dohess > 0) hess[0] = hess[1] = hess[2] = 0.0;
  if (*nquad <= 0) return;
  const double h = 1.0 / *nquad;
  double f0 = 0.0, g0[2] = {0.0, 0.0}, h0[3] = {0.0, 0.0, 0.0}, t = 0.0;
  for (int k = 0; k <= *nquad; ++k) {
    double f1 = 0.0, g1[2] = {0.0, 0.0}, h1[3] = {0.0, 0.0, 0.0};
    quadra_lenp2fdiffhess0(p20, p11lag, p02, lmet20, lmet11, lmet02, lmtbk1, lmtbk2, lmtbk3, dubak,
                           dvbak, dwbak, &t, dohess, &f1, g1, h1);
    if (k > 0) {
      *fopt += h * (f0 + f1) / 2;
      for (int i = 0; i < 2; ++i) gopt[i] += h * (g0[i] + g1[i]) / 2;
      if (*dohess > 0) {
        for (int i = 0; i < 3; ++i) hess[i] += h * (h0[i] + h1[i]) / 2;
      }
    }
    f0 = f1;
    g0[0] = g1[0];
    g0[1] = g1[1];
    h0[0] = h1[0];
    h0[1] = h1[1];
    h0[2] = h1[2];
    t += h;
  }
}

void fgh_p2len2d(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
                 const int* npobk, const int* nfabk, const double* coobk, const double* metbk,
                 const int* bfabk, const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                 int* ibasb, const double* coop20, const double* lag11, const double* coop02,
                 const double* lmet20, double* lmet11, const double* lmet02, int* ibk1, int* ibk2,
                 int* ibk3, double* metbk1, double* metbk2, double* metbk3, double* arbak,
                 double* aubak, double* avbak, double* awbak, const double* lens0a,
                 const int* nquad, const int* dograd, const int* dohess, const int* iprt,
                 double* fopt, double* gopt, double* hess, double* ifdst, int* ierro) {
  (void)ndimn;
  (void)nnode;
  (void)npoin;
  (void)coord;
  *ierro = dravik::detail::curved_edge_cost(
      {.npobk = *npobk,
       .nfabk = *nfabk,
       .bfabk = bfabk,
       .lfabk = lfabk,
       .fsubk = fsubk,
       .marbk = marbk,
       .fmrbk = fmrbk,
       .coobk = coobk,
       .metbk = metbk},
      {.ibasb = *ibasb,
       .ibk1 = *ibk1,
       .ibk2 = *ibk2,
       .ibk3 = *ibk3,
       .metbk1 = metbk1,
       .metbk2 = metbk2,
       .metbk3 = metbk3,
       .arbak = *arbak,
       .aubak = *aubak,
       .avbak = *avbak,
       .awbak = *awbak},
      {.coop20 = coop20,
       .lag11 = lag11,
       .coop02 = coop02,
       .lmet20 = lmet20,
       .lmet11 = lmet11,
       .lmet02 = lmet02},
      *lens0a, *nquad, *dograd, *dohess, *iprt,
      {.fopt = *fopt, .gopt = gopt, .hess = hess, .ifdst = *ifdst});
}

void fgh_p2lencav2d(const int* ndimn, const int* ndimv, const int* nnode, const int* nnodh,
                    const int* npoin, const double* coord, const double* met, const int* mark,
                    const int* pmark, const int* npobk, const int* nfabk, const int* bfabk,
                    const int* lfabk, const int* fsubk, int* marbk, int* fmrbk, int* ibasb,
                    const double* coobk, const double* metbk, const int* npopt, const int* nfopt,
                    const int* bfacl, const int* bfahl, const int* fsufl, double* xopt, int* markl,
                    int* fmarkl, const int* dograd, const int* dohess, double* fopt, double* gopt,
                    double* hess, const int* power, const double* bary, const int* ifclbk,
                    const int* nquad, const int* iprt, int* niter, int* ierro) {
  (void)ndimn;
  (void)nnode;
  (void)npoin;
  (void)npopt;
  const int nd = *ndimv, nh = *nnodh, pw = *power;
  const int nhess = nd * (nd + 1) / 2;
  *markl += 1;
  *niter += 1;
  *fopt = 0.0;
  *ierro = 0;
  if (*iprt > 0) (List() << "----------------debug start ").write();
  // Edge j of a face: its ends and the slot of its node.
  static constexpr int kEnds[3][2] = {{2, 3}, {1, 3}, {1, 2}};
  static constexpr int kSlot[3] = {2, 3, 1};
  const int sub = *iprt - 1;
  const BackgroundFaces bk{.npobk = *npobk,
                           .nfabk = *nfabk,
                           .bfabk = bfabk,
                           .lfabk = lfabk,
                           .fsubk = fsubk,
                           .marbk = marbk,
                           .fmrbk = fmrbk,
                           .coobk = coobk,
                           .metbk = metbk};
  for (int i = 1; i <= *nfopt; ++i) {
    const int* tri = bfacl + 3 * static_cast<long>(i - 1);
    if (tri[0] <= 0) continue;
    fmarkl[i - 1] = *markl;
    for (int j = 1; j <= 3; ++j) {
      const int node = bfahl[static_cast<long>(i - 1) * nh + kSlot[j - 1] - 1];
      const int ipopl = pmark[node - 1] - *mark;
      if (ipopl < 1) continue;
      const int k = fsufl[3 * static_cast<long>(i - 1) + j - 1];
      if (*iprt > 0) (List() << " (2) have ipopl ifvoi" << node << ipopl << k).write();
      if (k > *nfopt) {
        (List() << " WRONG IFVOI LOC IN cstr_p2valcavc2d").write();
        (List() << " nfopt " << *nfopt).write();
        (List() << " ifvoi " << k).write();
        std::fflush(stdout);
        dravik::raise_exit(DRAVIK_EXIT_ERROR);
      }
      if (k >= 1 && fmarkl[k - 1] >= *markl) continue;
      const int ia = tri[kEnds[j - 1][0] - 1], ib = tri[kEnds[j - 1][1] - 1];
      double m2[3], lmet20[3], lmet02[3], lmet11[3], mb1[3], mb2[3], mb3[3];
      cpymet3d2d(met + 6 * static_cast<long>(ia - 1), m2);
      logmet2d(m2, lmet20);
      cpymet3d2d(met + 6 * static_cast<long>(ib - 1), m2);
      logmet2d(m2, lmet02);
      const int f = ifclbk[ipopl - 1];
      const int* btri = bfabk + 4 * static_cast<long>(f - 1);
      int ibk1 = btri[0], ibk2 = btri[1], ibk3 = btri[2];
      cpymet3d2d(metbk + 6 * static_cast<long>(ibk1 - 1), mb1);
      cpymet3d2d(metbk + 6 * static_cast<long>(ibk2 - 1), mb2);
      cpymet3d2d(metbk + 6 * static_cast<long>(ibk3 - 1), mb3);
      const double* w = bary + 4 * static_cast<long>(ipopl - 1);
      double aubak = w[0], avbak = w[1], awbak = w[2], arbak = w[3];
      for (int c = 0; c < 3; ++c)
        lmet11[c] = (aubak * mb1[c] + avbak * mb2[c] + awbak * mb3[c]) / arbak;
      double* x = xopt + static_cast<long>(ipopl - 1) * nd;
      const double p[3] = {x[0], x[1], nd >= 3 ? x[2] : 0.0};
      *ibasb = f;
      double len = 0.0, g[2] = {0.0, 0.0}, h[3] = {0.0, 0.0, 0.0}, dist = 0.0;
      *ierro = dravik::detail::curved_edge_cost(bk,
                                                {.ibasb = *ibasb,
                                                 .ibk1 = ibk1,
                                                 .ibk2 = ibk2,
                                                 .ibk3 = ibk3,
                                                 .metbk1 = mb1,
                                                 .metbk2 = mb2,
                                                 .metbk3 = mb3,
                                                 .arbak = arbak,
                                                 .aubak = aubak,
                                                 .avbak = avbak,
                                                 .awbak = awbak},
                                                {.coop20 = coord + 3 * static_cast<long>(ia - 1),
                                                 .lag11 = p,
                                                 .coop02 = coord + 3 * static_cast<long>(ib - 1),
                                                 .lmet20 = lmet20,
                                                 .lmet11 = lmet11,
                                                 .lmet02 = lmet02},
                                                1.0, *nquad, *dograd, *dohess, sub,
                                                {.fopt = len, .gopt = g, .hess = h, .ifdst = dist});
      if (*iprt > 0) (List() << "compute at ipopl" << ipopl).write();
      if (*ierro > 0) return;
      const double base = 1.0 + len;
      *fopt += std::pow(base, pw);
      if (*iprt > 0) (List() << " debug fopl " << len << pw).write();
      if (*dograd >= 1) {
        const double kappa = pw * std::pow(base, pw - 1);
        double* gp = gopt + static_cast<long>(ipopl - 1) * nd;
        gp[0] = kappa * g[0];
        gp[1] = kappa * g[1];
        if (nd == 3) gp[2] = 0.0;
        if (*dohess > 0) {
          double* hp = hess + static_cast<long>(ipopl - 1) * nhess;
          const double extra = pw <= 1 ? 0.0 : (pw - 1) / base;
          const double h2[3] = {kappa * (h[0] + extra * g[0] * g[0]),
                                kappa * (h[1] + extra * g[0] * g[1]),
                                kappa * (h[2] + extra * g[1] * g[1])};
          if (nd == 2) {
            hp[0] = h2[0];
            hp[1] = h2[1];
            hp[2] = h2[2];
          } else {  // (h11, h12, h13, h22, h23, h33), nothing along z
            hp[0] = h2[0];
            hp[1] = h2[1];
            hp[2] = 0.0;
            hp[3] = h2[2];
            hp[4] = 0.0;
            hp[5] = 0.0;
          }
        }
      }
    }
    if (*iprt > 0) (List() << " fmarkl " << fmarkl[i - 1]).write();
  }
}

void cstr_p2valcavc2d(const int* ndimn, const int* ndimv, const int* nnode, const int* nnodh,
                      const int* npoin, const double* coord, const int* mark, const int* pmark,
                      const int* npopt, const int* nfopt, const int* bfacl, const int* bfahl,
                      const int* fsufl, const double* xopt, const int* fbasl, const int* cstrfa,
                      int* markl, int* fmarkl, const int* ncstr, double* vcstr, double* gcstr,
                      const int* dograd, const double* jmin, const int* iprt, int* ierro) {
  (void)ndimn;
  (void)nnode;
  (void)npoin;
  (void)fsufl;
  (void)fbasl;
  (void)ncstr;
  (void)iprt;
  (void)ierro;
  const int nd = *ndimv, nh = *nnodh, np = *npopt;
  *markl += 1;
  static constexpr int kEnds[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (int i = 1; i <= *nfopt; ++i) {
    const int* tri = bfacl + 3 * static_cast<long>(i - 1);
    if (tri[0] <= 0) continue;
    fmarkl[i - 1] = *markl;
    const double* pv[3];
    for (int j = 0; j < 3; ++j) pv[j] = coord + 3 * static_cast<long>(tri[j] - 1);
    int lddl[3];
    double b[3][2];
    for (int k = 0; k < 3; ++k) {
      const int node = bfahl[static_cast<long>(i - 1) * nh + k];
      const int ip = pmark[node - 1] - *mark;
      lddl[k] = ip >= 1 ? ip : 0;
      const double* q =
          ip >= 1 ? xopt + static_cast<long>(ip - 1) * nd : coord + 3 * static_cast<long>(node - 1);
      const double* pa = pv[kEnds[k][0]];
      const double* pb = pv[kEnds[k][1]];
      for (int c = 0; c < 2; ++c) b[k][c] = (4.0 * q[c] - pa[c] - pb[c]) / 2.0;
    }
    double vjacl[6], gjacl[36] = {};  // cleared: only the variables' entries are written
    p2_jacob_coefs2d_deriv(pv[0], pv[1], pv[2], b[0], b[1], b[2], lddl, vjacl, gjacl);
    const double a = std::fabs((pv[0][0] - pv[2][0]) * (pv[0][1] - pv[1][1]) -
                               (pv[0][1] - pv[2][1]) * (pv[0][0] - pv[1][0]));
    for (int al = 0; al < 6; ++al) {
      const int r = cstrfa[6 * static_cast<long>(i - 1) + al];
      if (r < 1) continue;
      vcstr[r - 1] = *jmin - vjacl[al] / a;
      if (*dograd <= 0) continue;
      for (int k = 0; k < 3; ++k) {
        if (lddl[k] < 1) continue;
        // dB/dQ = 2: the variable is the Lagrange node, not its control point.
        double* gc = gcstr + (static_cast<long>(r - 1) * np + (lddl[k] - 1)) * nd;
        for (int c = 0; c < 2; ++c) gc[c] = -2.0 * gjacl[c + 2 * k + 6 * al] / a;
      }
    }
  }
}

void p2_optimlenedge2d_topo(const int* ndimn, const int* nnode, const int* npoin,
                            const double* coord, const double* met, const int* npobk,
                            const int* nfabk, const double* coobk, const double* metbk,
                            const int* bfabk, const int* lfabk, const int* fsubk, int* marbk,
                            int* fmrbk, int* ibasb, const double* coop20, double* coop11,
                            const double* coop02, const double* met20, const double* met11,
                            const double* met02, const int* maxit, const int* nquad, double* optlen,
                            const int* iprt, int* ierro) {
  (void)ndimn;
  (void)nnode;
  (void)npoin;
  (void)coord;
  (void)met;
  *ierro = 0;
  int ibk1 = 0, ibk2 = 0, ibk3 = 0;
  double mb1[3] = {0, 0, 0}, mb2[3] = {0, 0, 0}, mb3[3] = {0, 0, 0};
  double arbak = 0, aubak = 0, avbak = 0, awbak = 0, dist = 0;
  double m2[3], lmet20[3], lmet11[3], lmet02[3];
  cpymet3d2d(met20, m2);
  logmet2d(m2, lmet20);
  cpymet3d2d(met11, m2);
  logmet2d(m2, lmet11);
  cpymet3d2d(met02, m2);
  logmet2d(m2, lmet02);
  const int two = 2;
  const double xtol = 1e-12;
  double g[2] = {0, 0}, h[3] = {1, 0, 1}, xbest[2] = {coop11[0], coop11[1]};
  double fbest = 1e30;
  int iflag = 0, niter = 0, ierr = 0;
  const BackgroundFaces bk{.npobk = *npobk,
                           .nfabk = *nfabk,
                           .bfabk = bfabk,
                           .lfabk = lfabk,
                           .fsubk = fsubk,
                           .marbk = marbk,
                           .fmrbk = fmrbk,
                           .coobk = coobk,
                           .metbk = metbk};
  const BackgroundNode node{.ibasb = *ibasb,
                            .ibk1 = ibk1,
                            .ibk2 = ibk2,
                            .ibk3 = ibk3,
                            .metbk1 = mb1,
                            .metbk2 = mb2,
                            .metbk3 = mb3,
                            .arbak = arbak,
                            .aubak = aubak,
                            .avbak = avbak,
                            .awbak = awbak};
  const dravik::detail::CurvedEdge edge{.coop20 = coop20,
                                        .lag11 = coop11,
                                        .coop02 = coop02,
                                        .lmet20 = lmet20,
                                        .lmet11 = lmet11,
                                        .lmet02 = lmet02};
  for (;;) {
    optim_newton_drivertype(&two, coop11, optlen, g, h, &xtol, &niter, maxit, &iflag, iprt, xbest,
                            &fbest, &ierr);
    if (ierr > 0 || iflag < 1) break;
    *ierro =
        dravik::detail::curved_edge_cost(bk, node, edge, 1.0, *nquad, 1, 1, *iprt,
                                         {.fopt = *optlen, .gopt = g, .hess = h, .ifdst = dist});
    if (*ierro > 0) break;
  }
  // The best point evaluated, not the last step taken (nor a node that left the background).
  if (fbest < 1e30) {
    coop11[0] = xbest[0];
    coop11[1] = xbest[1];
    *optlen = fbest;
  }
}

}  // extern "C"

int dravik::detail::curved_edge_cost(const BackgroundFaces& bk, const BackgroundNode& s,
                                     const CurvedEdge& e, double lens0a, int nquad, int dograd,
                                     int dohess, int iprt, const EdgeCost& out) {
  if (s.ibasb < 1 || s.ibasb > bk.nfabk) s.ibasb = std::max(background_germ(bk, e.lag11), 1);
  const bool known = s.ibk1 >= 1 && s.ibk2 >= 1 && s.ibk3 >= 1;
  if (!known || !weigh_node(bk, s, e.lag11)) {
    double normal[3], ifbar[3], coon[3];
    gnorfa(&bk.npobk, bk.coobk, bk.bfabk + 4 * static_cast<long>(s.ibasb - 1), normal);
    const int three = 3, four = 4, none = 0, quiet = 0;
    const double p3[3] = {e.lag11[0], e.lag11[1], 0.0};
    int ifclo = 0, ierro = 0;
    kr_surloc1(&three, &four, &bk.npobk, &bk.nfabk, bk.coobk, bk.bfabk, bk.lfabk, bk.fsubk,
               bk.marbk, bk.fmrbk, p3, &none, normal, &bk.lfabk[s.ibasb - 1], &s.ibasb, &ifclo,
               ifbar, coon, &out.ifdst, &quiet, &ierro);
    if (ierro > 0) return ierro;
    const int* tri = bk.bfabk + 4 * static_cast<long>(ifclo - 1);
    s.ibk1 = tri[0];
    s.ibk2 = tri[1];
    s.ibk3 = tri[2];
    if (out.ifdst > 1e-12) {
      if (lens0a < 0.0) return 1;
      out.fopt = (out.ifdst * out.ifdst + 1.0) * lens0a;
      if (dograd > 0) {
        const double wsum = ifbar[0] + ifbar[1] + ifbar[2];
        for (int k = 0; k < 2; ++k) {
          const double x = (ifbar[0] * background_point(bk, tri[0])[k] +
                            ifbar[1] * background_point(bk, tri[1])[k] +
                            ifbar[2] * background_point(bk, tri[2])[k]) /
                           wsum;
          out.gopt[k] = 2.0 * lens0a * (e.lag11[k] - x);
        }
      }
      if (dohess > 0) {
        out.hess[0] = 2.0;
        out.hess[1] = 0.0;
        out.hess[2] = 2.0;
      }
      if (iprt > 0) {
        (List() << "======================outside" << e.lag11[0] << e.lag11[1] << e.lag11[2])
            .write();
      }
      return 3;
    }
    s.ibasb = ifclo;
    cpymet3d2d(bk.metbk + 6 * static_cast<long>(s.ibk1 - 1), s.metbk1);
    cpymet3d2d(bk.metbk + 6 * static_cast<long>(s.ibk2 - 1), s.metbk2);
    cpymet3d2d(bk.metbk + 6 * static_cast<long>(s.ibk3 - 1), s.metbk3);
    weigh_node(bk, s, e.lag11);
  }
  const double* t1 = background_point(bk, s.ibk1);
  const double* t2 = background_point(bk, s.ibk2);
  const double* t3 = background_point(bk, s.ibk3);
  const double dubak[2] = {(t2[1] - t3[1]) / s.arbak, -(t2[0] - t3[0]) / s.arbak};
  const double dvbak[2] = {(t3[1] - t1[1]) / s.arbak, -(t3[0] - t1[0]) / s.arbak};
  const double dwbak[2] = {-dubak[0] - dvbak[0], -dubak[1] - dvbak[1]};
  for (int k = 0; k < 3; ++k) {
    e.lmet11[k] = (s.aubak * s.metbk1[k] + s.avbak * s.metbk2[k] + s.awbak * s.metbk3[k]) / s.arbak;
  }
  double g[2], h[3] = {0.0, 0.0, 0.0};
  quadra_lenp2fdiffhess(e.coop20, e.lag11, e.coop02, e.lmet20, e.lmet11, e.lmet02, s.metbk1,
                        s.metbk2, s.metbk3, dubak, dvbak, dwbak, &nquad, &dohess, &out.fopt, g, h);
  if (dohess > 0) {
    out.hess[0] = h[0];
    out.hess[1] = h[1];
    out.hess[2] = h[2];
  }
  if (dograd >= 1) {
    out.gopt[0] = g[0];
    out.gopt[1] = g[1];
  }
  return 0;
}
