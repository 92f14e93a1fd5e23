// Inverse evaluation of one curved triangle or edge: the squared distance to the point is
// minimised over the reference triangle by the line-search Newton, from the caller's start and
// then from tessellation samples weighted by how close their images come; an optimum that keeps
// ending on an edge says the point is outside.
#include "core/kernel/base/highorder/curved_inversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/highorder/newton_minimisers.h"
#include "core/kernel/base/highorder/p2_evaluation.h"

namespace {

using dravik::ffmt::E;
using dravik::ffmt::I;
using dravik::ffmt::List;

constexpr double kMachEps = 2.220446049250313e-16;
constexpr double kOnCurve = 4.930380657631324e-31;
// Local edge i (opposite vertex i): its ends, and the slot of its node in bfaho.
constexpr int kLnoed[3][2] = {{2, 3}, {3, 1}, {1, 2}};
constexpr int kLnoho[3] = {2, 3, 1};

// The six control points of a face, plane or space, column k = (P200, P020, P002, B110, B011,
// B101).
struct Bezier {
  double b[6][3] = {};
  int nd = 2;
  void eval(const double* bary, double* x) const {
    evalp2geo(&nd, b[0], b[1], b[2], b[3], b[4], b[5], bary, x);
  }
};

Bezier face_bezier(int ndimn, int ndimw, const double* coord, const int* bface, const int* bfaho) {
  Bezier z;
  z.nd = ndimw;
  auto pt = [&](int ip) { return coord + static_cast<long>(ip - 1) * ndimn; };
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < ndimw; ++k) z.b[j][k] = pt(bface[j])[k];
  }
  // nodes of (1,2), (2,3), (3,1) become B110, B011, B101
  static constexpr int kEnds[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (int j = 0; j < 3; ++j) {
    const double* q = pt(bfaho[j]);
    for (int k = 0; k < ndimw; ++k) {
      z.b[3 + j][k] = 2.0 * q[k] - 0.5 * (z.b[kEnds[j][0]][k] + z.b[kEnds[j][1]][k]);
    }
  }
  return z;
}

double squared(int nd, const double* a, const double* b) {
  double s = 0.0;
  for (int k = 0; k < nd; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return s;
}

// Squared distance f at bary, its gradient J^T r and Hessian J^T J + sum r_k D2 S_k (those of
// f / 2), the image in ps.
double distance_derivatives(const Bezier& z, const double* po, const double* bary, double* ps,
                            double* g, double* h) {
  double du[3], dv[3], duu[3], duv[3], dvv[3];
  evalp2deriv(&z.nd, z.b[0], z.b[1], z.b[2], z.b[3], z.b[4], z.b[5], bary, ps, du, dv, duu, duv,
              dvv);
  double f = 0.0;
  g[0] = g[1] = h[0] = h[1] = h[2] = 0.0;
  for (int k = 0; k < z.nd; ++k) {
    const double r = ps[k] - po[k];
    f += r * r;
    g[0] += du[k] * r;
    g[1] += dv[k] * r;
    h[0] += du[k] * du[k] + r * duu[k];
    h[1] += du[k] * dv[k] + r * duv[k];
    h[2] += dv[k] * dv[k] + r * dvv[k];
  }
  return f;
}

// The pool of the face inversions: too large for a worker's stack or for static thread storage.
struct SamplePool {
  static constexpr int kFaces = 4001;
  static constexpr int kPoints = 3003;
  double coorl[2 * kPoints];
  double weigh[kPoints];
  int bfacl[3 * kFaces];
  int lspli[kFaces];
};
struct SamplePoolUse : dravik::WorkUse<SamplePool> {
  static constexpr char name[] = "CURVED SAMPLE POOL";
};

void print_bary(const char* label, const double* bary) {
  (List() << label << bary[0] << bary[1] << bary[2]).write();
}

}  // namespace

extern "C" {

void kr_invp2eval_newton0(const int* ndimw, const double* bz200, const double* bz020,
                          const double* bz002, const double* bz110, const double* bz011,
                          const double* bz101, const double* po, double* ps, double* ifdst,
                          double* bary, const double* stpmin, const int* iprt, int* ierro) {
  Bezier z;
  z.nd = *ndimw;
  const double* cps[6] = {bz200, bz020, bz002, bz110, bz011, bz101};
  for (int j = 0; j < 6; ++j) {
    for (int k = 0; k < z.nd; ++k) z.b[j][k] = cps[j][k];
  }
  *ierro = 0;
  double xcur[3] = {bary[0], bary[1], 0.0};
  int iflag = 0;
  if (*iprt >= 1) print_bary("initial bary ", bary);
  const int nvar = 2, corrtrj = 1, maxit = 2000, nwork = 100, tprt = *iprt - 1;
  const double xtol = 1e-12, wlfc1 = 1e-4, wlfc2 = 0.9, ratnew = 0.75;
  double rwork[100], gcur[2] = {0.0, 0.0}, hess[3] = {1.0, 0.0, 1.0}, dist = 0.0;
  int iwork[100], niter = 0, ihess = 0, ierr = 0;
  for (;;) {
    optim_newton_drivertype_searchdir(&nvar, xcur, &dist, gcur, hess, &xtol, stpmin, &corrtrj,
                                      &wlfc1, &wlfc2, &ratnew, &niter, &maxit, &tprt, &iflag,
                                      &ihess, &nwork, rwork, &nwork, iwork, bary, ifdst, &ierr);
    if (ierr > 0) {
      // A failed minimisation ends here with its best point, traced or not.
      if (*iprt >= 1) {
        (List() << " debug optim_newton_drivertype ierro (@kr_invp2eval_newton)" << ierr).write();
      }
      break;
    }
    if (ierr == -1 && *iprt >= 2) (List() << " ## end of line search").write();
    ierr = 0;
    if (iflag <= 0) break;
    const double u = std::clamp(xcur[0], 0.0, 1.0);
    const double v = std::clamp(xcur[1], 0.0, 1.0);
    const double w = std::clamp(1.0 - xcur[0] - xcur[1], 0.0, 1.0);
    xcur[0] = u / (u + v + w);
    xcur[1] = v / (u + v + w);
    xcur[2] = w / (u + v + w);  // the evaluators read all three weights
    ihess = 1;
    dist = distance_derivatives(z, po, xcur, ps, gcur, hess);
    if (*iprt >= 2) {
      std::printf("iter %s flag = %s dist = %s step = %s grad norm = %s\n", I(niter, 6).c_str(),
                  I(iflag, 3).c_str(), E(dist, 15, 7).c_str(), E(rwork[1], 15, 7).c_str(),
                  E(std::hypot(gcur[0], gcur[1]), 15, 7).c_str());
    }
  }
  if (*iprt >= 1) {
    std::printf("   ----------- Optim end niter = %s  dist^2 = %s\n", I(niter, 6).c_str(),
                E(*ifdst, 15, 7).c_str());
  }
  bary[2] = 1.0 - bary[0] - bary[1];
  if (*iprt >= 1) print_bary("final bary ", bary);
}

void kr_invp2eval_newton(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                         const int* nface, const int* npoin, const double* coord, const int* bface,
                         const int* bfaho, const double* po, double* ps, double* ifdst,
                         double* bary, const int* iprt, int* ierro) {
  (void)nnode;
  (void)nnodh;
  (void)nface;
  (void)npoin;
  *ierro = 0;
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) {
    bary[i] = std::clamp(bary[i], 0.0, 1.0);
    sum += bary[i];
  }
  for (int i = 0; i < 3; ++i) bary[i] = sum < kMachEps ? 1.0 / 3.0 : bary[i] / sum;
  const Bezier z = face_bezier(*ndimn, *ndimw, coord, bface, bfaho);
  int hitedg[3] = {0, 0, 0};
  double disedg[3] = {1e30, 1e30, 1e30}, baredg[3][2] = {};
  *ifdst = 1e30;
  int isamp = 0, ncall = 0, npool = 0, nfacl = 0, nspli = 0, nfac0 = 0;
  double bar1[3] = {bary[0], bary[1], bary[2]};
  dravik::WorkLease<SamplePoolUse> pool(1);
  SamplePool& sp = pool[0];
  const int two = 2, mfacl = SamplePool::kFaces, mpool = SamplePool::kPoints;
  const int mspli = SamplePool::kFaces, tprt = *iprt - 1;
  const double stpmin = 1e-12;
  bool outside = false;
  for (;;) {
    ++ncall;
    if (isamp > 0) {
      bar1[0] = sp.coorl[2 * (isamp - 1)];
      bar1[1] = sp.coorl[2 * (isamp - 1) + 1];
      bar1[2] = 1.0 - bar1[0] - bar1[1];
    }
    double ifds1 = 0.0, ps1[3];
    int ierr = 0;
    kr_invp2eval_newton0(ndimw, z.b[0], z.b[1], z.b[2], z.b[3], z.b[4], z.b[5], po, ps1, &ifds1,
                         bar1, &stpmin, &tprt, &ierr);
    if (ifds1 < *ifdst) {
      *ifdst = ifds1;
      bary[0] = bar1[0];
      bary[1] = bar1[1];
    }
    if (ifds1 <= 1e-18) break;
    for (int i = 0; i < 3; ++i) {
      if (bar1[i] >= 1e-12) continue;
      ++hitedg[i];
      if (ifds1 < disedg[i]) {
        disedg[i] = ifds1;
        baredg[i][0] = bar1[0];
        baredg[i][1] = bar1[1];
      }
    }
    const int limit = static_cast<int>(0.05 * ncall);
    if (ncall > 10 && std::max({hitedg[0], hitedg[1], hitedg[2]}) > limit) {
      outside = true;
      break;
    }
    if (isamp > 0) {
      const double s[3] = {sp.coorl[2 * (isamp - 1)], sp.coorl[2 * (isamp - 1) + 1],
                           1.0 - sp.coorl[2 * (isamp - 1)] - sp.coorl[2 * (isamp - 1) + 1]};
      double img[3];
      z.eval(s, img);
      // A sample whose image is the point itself would weigh infinitely: cap its weight.
      sp.weigh[isamp - 1] = 1.0 / std::max(std::sqrt(squared(z.nd, po, img)), 1e-60);
    } else {
      aux_initessel(&two, &mfacl, &nfacl, &mpool, &npool, sp.coorl, sp.bfacl, sp.weigh, &tprt,
                    &ierr);
      if (ierr > 0) {
        if (*iprt >= 1) (List() << " ## aux_initessel error " << ierr).write();
        *ierro = ierr;
        break;
      }
    }
    aux_getnexttessel(&two, &mfacl, &nfacl, &mpool, &npool, sp.coorl, sp.bfacl, &mspli, &nspli,
                      sp.lspli, sp.weigh, &isamp, &nfac0, &tprt, &ierr);
    if (ierr > 0) {
      if (*iprt >= 1) {
        (List() << " ## aux_getnexttessel error !" << ierr).write();
        (List() << " already had npool " << npool).write();
        (List() << " called with ifdst, ifds1" << *ifdst << ifds1).write();
      }
      *ierro = ierr;
      break;
    }
  }
  if (*ierro <= 0 && !outside && *iprt >= 1) {
    (List() << " success final iteration ").write();
    (List() << " dbg with ip200,ip020,iP002" << bface[0] << bface[1] << bface[2]).write();
    (List() << " dbg post evalp2geo call").write();
  }
  if (outside) {
    int e = 0;
    for (int i = 1; i < 3; ++i) {
      if (disedg[i] < disedg[e]) e = i;
    }
    bary[0] = baredg[e][0];
    bary[1] = baredg[e][1];
    *ifdst = disedg[e];
    if (*iprt >= 1) {
      std::printf("  ## suspected outside ; hit edges (%s,%s,%s)  optimum dist = %s\n",
                  I(hitedg[0], 4).c_str(), I(hitedg[1], 4).c_str(), I(hitedg[2], 4).c_str(),
                  E(*ifdst, 15, 7).c_str());
    }
  }
  bary[2] = 1.0 - bary[0] - bary[1];
  z.eval(bary, ps);
  if (*ierro <= 0) *ierro = -npool;
  if (*iprt >= 1)
    (List() << "ncall hitedg " << ncall << hitedg[0] << hitedg[1] << hitedg[2]).write();
}

void kr_invp2evaledge(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                      const int* npoin, const double* coord, const int* bface, const int* bfaho,
                      const int* iedge, const double* po, double* ps, double* bary, const int* iprt,
                      int* itype, int* ierro) {
  (void)nnode;
  (void)nnodh;
  (void)npoin;
  *ierro = 0;
  *itype = -2;
  const int nd = *ndimw;
  const int ie = *iedge;
  const int ib1 = kLnoed[ie - 1][0], ib2 = kLnoed[ie - 1][1];
  auto pt = [&](int ip) { return coord + static_cast<long>(ip - 1) * *ndimn; };
  const double* a = pt(bface[ib1 - 1]);
  const double* b = pt(bface[ib2 - 1]);
  const double* m = pt(bfaho[kLnoho[ie - 1] - 1]);
  double b11[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < nd; ++k) b11[k] = 2.0 * m[k] - 0.5 * (a[k] + b[k]);
  double t = bary[ib1 - 1] / (bary[ib1 - 1] + bary[ib2 - 1]);
  double s[3], s1[3], s2[3], r[3], f = 0.0, d1 = 0.0, delta = 0.0;
  bool converged = false;
  for (int pass = 1;; ++pass) {
    const double tb[2] = {t, 1.0 - t};
    evalp2derivedge(ndimw, a, b11, b, tb, s, s1, s2);
    f = d1 = 0.0;
    double d2 = 0.0;
    for (int k = 0; k < nd; ++k) {
      r[k] = s[k] - po[k];
      f += r[k] * r[k];
      d1 += s1[k] * r[k];
      d2 += s1[k] * s1[k] + r[k] * s2[k];
    }
    if (*iprt >= 2) {
      (List() << " invp2evaledge d2,u,v" << d2 << t << 1.0 - t).write();
      std::printf(" %s %s\n", E(f, 15, 7).c_str(), E(std::fabs(d1), 15, 7).c_str());
    }
    if (std::fabs(d2) <= kMachEps) {
      if (*iprt >= 1) {
        (List() << " duunrm close to 0" << std::fabs(d2)).write();
        (List() << " have local distance" << f).write();
      }
      *ierro = 1;
      break;
    }
    const double step = -d1 / d2;
    if (pass >= 2 && (std::fabs(step) < kMachEps || f <= kOnCurve)) {
      if (*iprt >= 1) (List() << " Successful end local invp2evaledge " << f).write();
      converged = true;
      break;
    }
    if (pass > 15) {
      if (*iprt >= 1) (List() << "maxit reached" << f << delta << d1).write();
      *ierro = 1;
      break;
    }
    const double tn = std::clamp(t + step, 0.0, 1.0);
    delta = tn - t;
    t = tn;
    if (std::fabs(delta) <= 1e-8) {
      if (*iprt >= 1) (List() << " Successful end local invp2evaledge (2) " << f).write();
      converged = true;
      break;
    }
  }
  if (converged) {
    if (*iprt >= 1) {
      (List() << " got baryl = " << t << 1.0 - t).write();
      (List() << " got dist  = . epsi = ." << f << 1e-6).write();
      (List() << " got dunrm = " << d1).write();
    }
    if (f <= kOnCurve) {
      *itype = 0;
    } else if (t > 1e-6 && t < 0.999999) {
      if (nd == 2) {
        const double rn = r[0] * s1[1] - r[1] * s1[0];
        if (*iprt >= 1) {
          (List() << " testing for in or out ").write();
          (List() << " debug is the point in? " << rn).write();
        }
        if (rn > 0.0) *itype = -1;
      }
    } else if (t >= 0.999999) {
      *itype = ib1;
    } else if (1.0 - t >= 0.999999) {
      *itype = ib2;
    }
  }
  bary[ie - 1] = 0.0;
  bary[ib1 - 1] = t;
  bary[ib2 - 1] = 1.0 - t;
  const double tb[2] = {t, 1.0 - t};
  evalp2derivedge(ndimw, a, b11, b, tb, ps, s1, s2);
}

void kr_invp2eval(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                  const int* npoin, const double* coord, const int* bface, const int* bfaho,
                  const double* po, double* ps, double* bary, const int* iprt, int* ierro) {
  *ierro = 0;
  const double sum = bary[0] + bary[1] + bary[2];
  for (int i = 0; i < 3; ++i) bary[i] /= sum;
  if (*iprt >= 1) {
    print_bary("local invp2 initial u,v,w", bary);
    (List() << " dbg dump bface bfaho").write();
    (List() << "bface " << bface[0] << bface[1] << bface[2]).write();
    (List() << "bfaho " << bfaho[0] << bfaho[1] << bfaho[2]).write();
    for (int j = 0; j < 3; ++j) {
      const double* p = coord + static_cast<long>(bface[j] - 1) * *ndimn;
      const double* q = coord + static_cast<long>(bfaho[j] - 1) * *ndimn;
      (List() << " bface " << p[0] << p[1]).write();
      (List() << " bfaho " << q[0] << q[1]).write();
    }
  }
  const Bezier z = face_bezier(*ndimn, *ndimw, coord, bface, bfaho);
  const int nd = z.nd;
  for (int ite = 0;;) {
    double g[2], h[3];
    const double f = distance_derivatives(z, po, bary, ps, g, h);
    const double det = h[0] * h[2] - h[1] * h[1];
    if (*iprt >= 2)
      (List() << " invp2eval det,u,v,w " << det << bary[0] << bary[1] << bary[2]).write();
    if (std::fabs(det) <= kMachEps) {
      *ierro = 1;
      return;
    }
    const double du = -(h[2] * g[0] - h[1] * g[1]) / det;
    const double dv = -(h[0] * g[1] - h[1] * g[0]) / det;
    if (*iprt >= 2)
      (List() << " debug deltau deltav (norm2)" << du << dv << std::hypot(du, dv)).write();
    if (ite >= 1 && ((std::fabs(du) < kMachEps && std::fabs(dv) < kMachEps) || f <= kOnCurve)) {
      if (*iprt >= 1) {
        (List() << " Successful end local invp2eval " << f).write();
        double again[3];
        z.eval(bary, again);
        (List() << " debug !!! reevaluate").write();
        (List() << " reevaluated " << again[0] << again[1]).write();
        (List() << " to be found " << po[0] << po[1]).write();
        (List() << " distance " << squared(nd, again, po)).write();
      }
      return;
    }
    if (++ite > 15) break;
    // The largest factor keeping each coordinate in [0, 1].
    double fac = 1.0;
    const double moves[3] = {du, dv, -(du + dv)};
    for (int i = 0; i < 3; ++i) {
      const double nb = bary[i] + moves[i];
      if (nb > 1.0) fac = std::min(fac, (1.0 - bary[i]) / moves[i]);
      if (nb < 0.0) fac = std::min(fac, -bary[i] / moves[i]);
    }
    if (*iprt >= 1) (List() << " ## FAC = " << fac).write();
    if (fac <= 2.220446049250313e-15) {
      double best = 1e300, bestbar[3] = {0.0, 0.0, 0.0};
      const int quiet = 0;
      for (int i = 1; i <= 3; ++i) {
        if (bary[i - 1] > 2.220446049250313e-15) continue;
        if (*iprt >= 2) (List() << " trying edge optimization on edge " << i).write();
        double bb[3] = {bary[0], bary[1], bary[2]}, pe[3];
        int itype = 0, ierr = 0;
        kr_invp2evaledge(ndimn, ndimw, nnode, nnodh, npoin, coord, bface, bfaho, &i, po, pe, bb,
                         &quiet, &itype, &ierr);
        const double de = squared(nd, pe, po);
        if (*iprt >= 2) (List() << " new dist " << de).write();
        if (de < best) {
          best = de;
          std::copy(bb, bb + 3, bestbar);
        }
      }
      if (best < f) {
        if (*iprt >= 2) (List() << " Successful ! new dist = " << best << "<" << f).write();
        std::copy(bestbar, bestbar + 3, bary);
        continue;
      }
      if (*iprt >= 1) (List() << " trying to exit triangle, stop search").write();
      break;
    }
    bary[0] += fac * du;
    bary[1] += fac * dv;
    bary[2] = 1.0 - bary[0] - bary[1];
  }
  z.eval(bary, ps);
  if (*iprt >= 1) {
    double d = squared(nd, ps, po);
    (List() << " Unsuccessful exist dist " << d << std::sqrt(d)).write();
  }
}

}  // extern "C"
