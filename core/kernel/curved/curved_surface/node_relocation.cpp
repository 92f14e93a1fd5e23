// Placing the new mid-edge nodes of a curved star. Each node on an edge from the star's point
// gets up to three candidates (the position that makes its edge shortest in the metric, a
// bisector position never built, the straight midpoint); every face scores its nine pairs of
// candidates, pairs that spoil a face or that the face across cannot share are dropped, then
// the worst remaining pair of any face with a choice goes, until each face keeps one.
#include "core/kernel/curved/curved_surface/node_relocation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/highorder/newton_minimisers.h"
#include "core/kernel/base/highorder/p2_edge_length.h"
#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/base/highorder/small_matrices.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/curved/curved_surface/edge_length_costs.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace dravik::detail {

double configuration_cost(int iquaf, const double* rquaf, double q, double l1, double l2) {
  const double spread = std::max(l1, l2) - 1e-6 / std::min(l1, l2);
  const double power = std::pow(l1, rquaf[0]) + std::pow(l2, rquaf[0]);
  switch (iquaf) {
    case 1:
      return q;
    case 2:
      return spread;
    case 3:
      return rquaf[1] * q + rquaf[2] * spread;
    case 4:
      return power;
    default:
      return rquaf[1] * q + rquaf[2] * power;
  }
}

int movehonode_rank(const int* face, int ipoin, int ipins) {
  int i = 0, j = 0;
  for (int k = 1; k <= 3; ++k) {
    if (face[k - 1] == ipoin) i = k;
    if (face[k - 1] == ipins) j = k;
  }
  return (i == 1 || (i == 2 && j == 1)) ? 1 : 2;
}

namespace {

using ffmt::List;

constexpr double kEps = 2.220446049250313e-16;
constexpr double kExcluded = 1e30;
// A pair of nodes may make a face this much worse than the same face with straight edges.
constexpr double kFarWorse = 1.5;

// A broken invariant of the cavity or the background: the trace text, then the error line
// that names the operator and what broke.
[[noreturn]] void stop_relocation(const char* text, const char* why) {
  if (*text != '\0') (List() << text).write();
  (List() << "  ## ERROR: PROTO_MOVEHONODES: " << why).write();
  std::fflush(stdout);
  raise_exit(DRAVIK_EXIT_ERROR);
}

class Relocation {
 public:
  Relocation(RelocationMesh& m, const BackgroundFaces& bk, const RelocationCavity& c,
             const RelocationRequest& rq)
      : m_(m), bk_(bk), c_(c), rq_(rq) {
    valipos_.assign(9 * static_cast<std::size_t>(c.nfopt), 1);
    qualpos_.assign(9 * static_cast<std::size_t>(c.nfopt), 0.0);
    testpos_.assign(6 * static_cast<std::size_t>(c.npopt), 0.0);
    testmet_.assign(9 * static_cast<std::size_t>(c.npopt), 0.0);
    testlen_.assign(3 * static_cast<std::size_t>(c.npopt), 0.0);
  }

  int run(int& maxit) {
    if (rq_.iprt > 0) (List() << "---- Start proto_movehonodes").write();
    if (m_.npoin + 2 > m_.mpoin) {
      if (rq_.iprt > 0) (List() << " ## no room for the trial nodes of proto_movehonodes").write();
      return 2;
    }
    const int k = background_germ(bk_, x(rq_.ipins));
    if (k == 0) stop_relocation(" emtpy back caught by moveho nodes", "NO BACKGROUND FACE IN USE ");
    iref_ = bk_.lfabk[k - 1];
    gnorfa(&bk_.npobk, bk_.coobk, bk_.bfabk + 4 * (k - 1), norma_);
    ibasb_ = k;
    for (int p = 1; p <= c_.npopt; ++p)
      if (const int code = candidates(p, maxit)) return code;
    score_configurations();
    if (const int code = settle()) return code;
    finalise();
    return 0;
  }

 private:
  int& val(int i, int j, int f) { return valipos_[(i - 1) + 3 * (j - 1) + 9 * (f - 1)]; }
  double& qual(int i, int j, int f) { return qualpos_[(i - 1) + 3 * (j - 1) + 9 * (f - 1)]; }
  double* pos(int c, int p) { return &testpos_[2 * (c - 1) + 6 * (p - 1)]; }
  double* tmet(int c, int p) { return &testmet_[3 * (c - 1) + 9 * (p - 1)]; }
  double& tlen(int c, int p) { return testlen_[(c - 1) + 3 * (p - 1)]; }
  const int* face(int f) const { return c_.bfacl + 3 * (f - 1); }
  double* x(int p) { return m_.coord + m_.ndimn * (p - 1); }
  int rank_in(int f, int p) const { return movehonode_rank(face(f), c_.lpext(1, p), rq_.ipins); }

  // Candidate c given to an edge of rank r in face f no longer possible.
  void exclude(int f, int r, int c) {
    for (int o = 1; o <= 3; ++o) {
      const int i = r == 1 ? c : o, j = r == 1 ? o : c;
      val(i, j, f) = 0;
      qual(i, j, f) = kExcluded;
    }
  }
  bool possible(int f, int r, int c) {
    for (int o = 1; o <= 3; ++o)
      if (val(r == 1 ? c : o, r == 1 ? o : c, f) >= 1) return true;
    return false;
  }
  void exclude_everywhere(int p, int c) {
    for (int s = 3; s <= 4; ++s)
      if (c_.lpext(s, p) >= 1) exclude(c_.lpext(s, p), rank_in(c_.lpext(s, p), p), c);
  }

  void log_metric(int p, double* lmet) const {
    double m2[3];
    cpymet3d2d(m_.met + 6 * (p - 1), m2);
    logmet2d(m2, lmet);
  }

  // The metric (from the background) and the length of candidate c of point p, already
  // placed, on the edge (a, b); false when the background cannot place it.
  bool set_candidate(int c, int p, int a, int b) {
    const double* at = pos(c, p);
    const double p3[3] = {at[0], at[1], 0.0};
    const int three = 3, four = 4, none = 0, quiet = 0;
    int ifclo = 0, code = 0;
    double w[3], coon[3], dist = 0, lmid[3] = {0, 0, 0};
    kr_surloc1(&three, &four, &bk_.npobk, &bk_.nfabk, bk_.coobk, bk_.bfabk, bk_.lfabk, bk_.fsubk,
               bk_.marbk, bk_.fmrbk, p3, &none, norma_, &iref_, &ibasb_, &ifclo, w, coon, &dist,
               &quiet, &code);
    if (code > 0) return false;
    const double sum = w[0] + w[1] + w[2];
    for (int v = 0; v < 3; ++v) {
      double l2[3];
      cpymet3d2d(bk_.metbk + 6 * (bk_.bfabk[4 * (ifclo - 1) + v] - 1), l2);
      for (int k = 0; k < 3; ++k) lmid[k] += w[v] / sum * l2[k];
    }
    kr_matexp_2d(lmid, tmet(c, p));
    if (rq_.iquaf >= 2) {
      double la[3], lb[3];
      log_metric(a, la);
      log_metric(b, lb);
      const int nq = 5;
      tlen(c, p) = quadra_lenp2_lag(x(a), at, x(b), la, lmid, lb, &nq);
    }
    return true;
  }

  int candidates(int p, int& maxit) {
    const int ipoin = c_.lpext(1, p), ipoho = c_.lpext(2, p), f1 = c_.lpext(3, p),
              f2 = c_.lpext(4, p);
    if (f1 < 1 && f2 < 1)
      stop_relocation(" dangling ho edge (no neighbour faces) ???",
                      "A CURVED EDGE HAS NO CAVITY FACE ");
    const int f = f1 >= 1 ? f1 : f2;
    const int* nodes = c_.bfahl + c_.nnodh * (f - 1);
    int a = 0, b = 0;  // ends of the node's edge in face f
    if (nodes[2] == ipoho && nodes[0] != ipoho) {
      a = face(f)[2], b = face(f)[0];
    } else if (nodes[0] == ipoho) {
      a = face(f)[0], b = face(f)[1];
    } else if (nodes[1] == ipoho) {
      a = face(f)[1], b = face(f)[2];
    } else {
      stop_relocation(" ### IEDG WASNT FILLED !!!", "A MID-EDGE NODE IS NOT IN ITS FACE ");
    }
    // Candidate 3: the straight midpoint, its metric from the background.
    double* mid = pos(3, p);
    for (int k = 0; k < 2; ++k) mid[k] = 0.5 * (x(a)[k] + x(b)[k]);
    // A midpoint the background cannot place has no metric: the candidate goes.
    if (!set_candidate(3, p, a, b)) exclude_everywhere(p, 3);
    if (f1 < 1 || f2 < 1) {
      exclude(f, rank_in(f, p), 1);
      exclude(f, rank_in(f, p), 2);
      return 0;
    }
    if (const int c = shortest_edge(p, ipoin, maxit); c != 0) return c;
    exclude_everywhere(p, 2);
    return 0;
  }

  // Candidate 1 by Newton minimisation of the edge's curved length; 0, or the code that ends
  // the relocation.
  int shortest_edge(int p, int ipoin, int& maxit) {
    const int nvar = 2, corrtrj = 0, nwork = 33, iprtm = rq_.iprt - 1, nq = 5, grad = 1;
    const double xtol = kEps, stpmin = 1e-12, wlfc1 = 1e-4, wlfc2 = 0.99, ratnew = 1.0,
                 lens0a = 1.0;
    double xcur[2], xopt[2], fcur = 0, fopt = 0, gcur[2] = {0, 0}, hess[3] = {0, 0, 0};
    double rwork[33] = {}, lmet0[3], lmet2[3], lmet1[3] = {0, 0, 0}, mb1[3], mb2[3], mb3[3];
    int iwork[33] = {}, niter = 0, iflag = 0, ihess = 1, ierr = 0, ibk[3] = {0, 0, 0};
    double arb = 0, aub = 0, avb = 0, awb = 0, ifdst = 0;
    for (int k = 0; k < 2; ++k) xcur[k] = 0.5 * (x(ipoin)[k] + x(rq_.ipins)[k]);
    log_metric(ipoin, lmet0);
    log_metric(rq_.ipins, lmet2);
    int ibasb = c_.ifclbk[p - 1];
    maxit = 100;
    int failed = 0;
    const BackgroundNode node{.ibasb = ibasb,
                              .ibk1 = ibk[0],
                              .ibk2 = ibk[1],
                              .ibk3 = ibk[2],
                              .metbk1 = mb1,
                              .metbk2 = mb2,
                              .metbk3 = mb3,
                              .arbak = arb,
                              .aubak = aub,
                              .avbak = avb,
                              .awbak = awb};
    auto evaluate = [&](int dohess) {
      return curved_edge_cost(bk_, node,
                              {.coop20 = x(ipoin),
                               .lag11 = xcur,
                               .coop02 = x(rq_.ipins),
                               .lmet20 = lmet0,
                               .lmet11 = lmet1,
                               .lmet02 = lmet2},
                              lens0a, nq, grad, dohess, iprtm,
                              {.fopt = fcur, .gopt = gcur, .hess = hess, .ifdst = ifdst});
    };
    while (true) {
      ierr = 0;
      optim_newton_drivertype_searchdir(&nvar, xcur, &fcur, gcur, hess, &xtol, &stpmin, &corrtrj,
                                        &wlfc1, &wlfc2, &ratnew, &niter, &maxit, &iprtm, &iflag,
                                        &ihess, &nwork, rwork, &nwork, iwork, xopt, &fopt, &ierr);
      // A flat metric makes the length flat along the edge: a singular Hessian there only
      // means this edge keeps its other candidates.
      if (ierr > 0) {
        if (rq_.iprt > 0) (List() << " debug optim_newton_drivertype ierro " << ierr).write();
        failed = 1;
        break;
      }
      if (iflag < 1) break;
      const int dohess = (iflag != 2 || ihess == 1) ? 1 : 0;
      int code = evaluate(dohess);
      while (code > 0) {
        if (code != 3 || iflag != 2) {
          if (rq_.iprt > 0) (List() << " fgh_p2len2d ierro, newton flag" << code << iflag).write();
          return code;
        }
        const double* d = rwork + 7;
        const double dn = std::hypot(d[0], d[1]);
        if (dn < kEps) {
          if (rq_.iprt > 1) (List() << " descent direction = 0").write();
          return 6;
        }
        const double alpha = rwork[1], delta = ifdst / dn;
        // The point the step starts from is itself outside the domain: no shorter step comes
        // back in, and the node keeps its other candidates, as after a failed minimisation.
        if (delta > alpha) {
          if (rq_.iprt > 0)
            (List() << " delta step would yield step < 0" << alpha << delta).write();
          failed = 1;
          break;
        }
        rwork[1] = std::min((alpha - delta) / alpha, 0.8) * alpha;
        if (rwork[1] < 1e-12) {
          if (rq_.iprt > 2) (List() << " but step < stpmin").write();
          return 5;
        }
        for (int k = 0; k < 2; ++k) xcur[k] = rwork[3 + k] + rwork[1] * d[k];
        if (++niter > maxit) {
          failed = 1;
          break;
        }
        code = evaluate(dohess);
      }
      if (failed) break;
    }
    ibasb_ = ibasb;
    if (failed) {
      if (rq_.iprt > 0) (List() << " ## edge cannot be curved ierro = " << 1).write();
      exclude_everywhere(p, 1);
      return 0;
    }
    // Along its chord the node only reparametrises the edge: a straight edge keeps its length
    // wherever the node slides, while its faces degenerate as it nears a quarter point. Only
    // the bend across the chord is kept, its metric and length taken there.
    const double *xa = x(ipoin), *xb = x(rq_.ipins);
    const double d[2] = {xb[0] - xa[0], xb[1] - xa[1]},
                 mid[2] = {0.5 * (xa[0] + xb[0]), 0.5 * (xa[1] + xb[1])};
    const double bend =
        ((xopt[0] - mid[0]) * -d[1] + (xopt[1] - mid[1]) * d[0]) / (d[0] * d[0] + d[1] * d[1]);
    pos(1, p)[0] = mid[0] - bend * d[1];
    pos(1, p)[1] = mid[1] + bend * d[0];
    if (!set_candidate(1, p, ipoin, rq_.ipins)) exclude_everywhere(p, 1);
    return 0;
  }

  void score_configurations() {
    const int a = m_.npoin + 1, b = m_.npoin + 2;
    m_.npoin += 2;
    for (int f = 1; f <= c_.nfopt; ++f) {
      int ipop[2], n = 0;
      for (int k = 0; k < 3; ++k)
        if (face(f)[k] != rq_.ipins && n < 2) ipop[n++] = m_.pmark[face(f)[k] - 1] - c_.marp;
      int bfhll[3];
      for (int k = 0; k < 3; ++k) {
        const int node = c_.bfahl[c_.nnodh * (f - 1) + k];
        bfhll[k] = node == c_.lpext(2, ipop[0]) ? a : node == c_.lpext(2, ipop[1]) ? b : node;
      }
      // The quality of every pair, the straight one (3, 3) last.
      double q[3][3];
      bool valid[3][3];
      for (int i = 3; i >= 1; --i)
        for (int j = 3; j >= 1; --j) {
          valid[i - 1][j - 1] = false;
          if (val(i, j, f) < 1) continue;
          place(a, pos(i, ipop[0]), tmet(i, ipop[0]));
          place(b, pos(j, ipop[1]), tmet(j, ipop[1]));
          const int one = 1, three = 3, zero = 0, two = 2;
          double vjacl[6];
          p2_jacob_coefs2d(&m_.ndimn, &three, &three, &m_.npoin, &one, m_.coord, face(f), bfhll,
                           &one, &one, vjacl);
          bool ok = true;
          for (double v : vjacl) ok &= v > rq_.jmin;
          if (!ok) continue;
          valid[i - 1][j - 1] = true;
          q[i - 1][j - 1] =
              p2_triqualaniso(&m_.ndimn, &three, &three, &m_.npoin, &one, face(f), bfhll, m_.coord,
                              m_.met, &one, &one, &zero, &zero, &zero, &two);
        }
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
          // Shorter curved edges do not pay for a face far worse than its straight form.
          bool ok = valid[i - 1][j - 1] && !(valid[2][2] && q[i - 1][j - 1] > kFarWorse * q[2][2]);
          double cost = kExcluded;
          if (ok)
            cost =
                configuration_cost(rq_.iquaf, rq_.rquaf, rq_.iquaf % 2 == 1 ? q[i - 1][j - 1] : 0.0,
                                   tlen(i, ipop[0]), tlen(j, ipop[1]));
          if (!ok || !(cost >= 0 && cost <= 1e10)) {
            val(i, j, f) = 0;
            cost = kExcluded;
          }
          qual(i, j, f) = cost;
        }
    }
    m_.npoin -= 2;
  }
  void place(int v, const double* xy, const double* m2) {
    x(v)[0] = xy[0];
    x(v)[1] = xy[1];
    if (m_.ndimn >= 3) x(v)[2] = 0.0;
    cpymet2d3d(m2, m_.met + 6 * (v - 1));
  }

  // Drops the candidates of an edge that one of its faces cannot use; then every face must
  // keep a pair. 0 or 7.
  int consistent() {
    for (int elim = 1; elim > 0;) {
      elim = 0;
      for (int p = 1; p <= c_.npopt; ++p) {
        const int f1 = c_.lpext(3, p), f2 = c_.lpext(4, p);
        if (f1 < 1 || f2 < 1) continue;
        const int r1 = rank_in(f1, p), r2 = rank_in(f2, p);
        for (int c = 1; c <= 3; ++c)
          if (possible(f1, r1, c) != possible(f2, r2, c)) {
            exclude(f1, r1, c);
            exclude(f2, r2, c);
            ++elim;
          }
      }
    }
    for (int f = 1; f <= c_.nfopt; ++f)
      if (allowed(f) == 0) {
        if (rq_.iprt > 0) (List() << " ### Triangle has no valid configuration ! " << f).write();
        return 7;
      }
    return 0;
  }
  int allowed(int f) {
    int n = 0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) n += val(i, j, f) >= 1;
    return n;
  }

  int settle() {
    if (const int code = consistent()) return code;
    while (true) {
      int wf = 0, wi = 0, wj = 0;
      double worst = -1;
      for (int f = 1; f <= c_.nfopt; ++f) {
        if (allowed(f) < 2) continue;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j)
            if (val(i, j, f) >= 1 && (wf == 0 || qual(i, j, f) > worst)) {
              wf = f, wi = i, wj = j;
              worst = qual(i, j, f);
            }
      }
      if (wf == 0) return 0;
      val(wi, wj, wf) = 0;
      qual(wi, wj, wf) = kExcluded;
      bool row = false, col = false;
      for (int o = 1; o <= 3; ++o) {
        row |= val(wi, o, wf) >= 1;
        col |= val(o, wj, wf) >= 1;
      }
      if (!row || !col)
        if (const int code = consistent()) return code;
    }
  }

  void finalise() {
    for (int f = 1; f <= c_.nfopt; ++f) {
      if (allowed(f) != 1) {
        (List() << " ERROR ! nvali ne 1" << allowed(f)).write();
        stop_relocation("", "A FACE KEEPS OTHER THAN ONE NODE CONFIGURATION ");
      }
      int ci = 0, cj = 0;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          if (val(i, j, f) >= 1) ci = i, cj = j;
      int n = 0;
      for (int k = 0; k < 3; ++k) {
        const int v = face(f)[k];
        if (v == rq_.ipins || n >= 2) continue;
        const int c = n++ == 0 ? ci : cj;
        bool kept = false;
        for (int w = 1; w <= c_.nwipo; ++w) kept |= c_.lwipo(1, w) == v;
        if (kept) continue;
        const int p = m_.pmark[v - 1] - c_.marp;
        place(c_.lpext(2, p), pos(c, p), tmet(c, p));
      }
    }
  }

  RelocationMesh m_;
  const BackgroundFaces bk_;
  const RelocationCavity c_;
  const RelocationRequest rq_;
  std::vector<int> valipos_;
  std::vector<double> qualpos_, testpos_, testmet_, testlen_;
  double norma_[3] = {0, 0, 1};
  int iref_ = 0, ibasb_ = 0;
};

}  // namespace

int relocate_mid_edge_nodes(RelocationMesh& m, const BackgroundFaces& bk, const RelocationCavity& c,
                            const RelocationRequest& rq, int& maxit) {
  Relocation r(m, bk, c, rq);
  return r.run(maxit);
}

}  // namespace dravik::detail

extern "C" {

void aux_get_movehonode_rank(const int* nfac, const int* bfac1, const int* bfac2, const int* ipoin,
                             const int* ipins, int* iran) {
  iran[0] = dravik::detail::movehonode_rank(bfac1, *ipoin, *ipins);
  if (*nfac > 1) iran[1] = dravik::detail::movehonode_rank(bfac2, *ipoin, *ipins);
}

void proto_movehonodes(const int* ndimn, const int*, const int* nnodh, const int* mpoin, int* npoin,
                       const int*, const int*, const int*, const int*, const int*, const int*,
                       double* coord, double* met, const int*, const int*, const int* pmark,
                       const int* marp, const int* npobk, const int* nfabk, const int* bfabk,
                       const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                       const double* coobk, const double* metbk, const int*, const int*, const int*,
                       const int* ipins, const int*, const int*, const int* nfopt, const int* bfacl,
                       const int* bfahl, const int*, const int*, const int* npopt, const double*,
                       const int* ifclbk, const int* lpext, const int* nwipo, const int* lwipo,
                       const int*, const int*, const int*, const int*, const int*, const int*,
                       const int*, const int*, const int*, const int*, const int* iprt,
                       const double* jmin, int* maxit, const int* iquaf, const double* rquaf,
                       int* ierro, int*) {
  using namespace dravik::detail;
  RelocationMesh m{.ndimn = *ndimn,
                   .mpoin = *mpoin,
                   .npoin = *npoin,
                   .coord = coord,
                   .met = met,
                   .pmark = pmark};
  const RelocationCavity c{.nnodh = *nnodh,
                           .nfopt = *nfopt,
                           .npopt = *npopt,
                           .nwipo = *nwipo,
                           .marp = *marp,
                           .bfacl = bfacl,
                           .bfahl = bfahl,
                           .lpext = {lpext},
                           .ifclbk = ifclbk,
                           .lwipo = {lwipo}};
  const RelocationRequest rq{
      .ipins = *ipins, .iprt = *iprt, .iquaf = *iquaf, .jmin = *jmin, .rquaf = rquaf};
  const BackgroundFaces bk =
      background_faces(npobk, nfabk, bfabk, lfabk, fsubk, marbk, fmrbk, coobk, metbk);
  *ierro = relocate_mid_edge_nodes(m, bk, c, rq, *maxit);
}

}  // extern "C"
