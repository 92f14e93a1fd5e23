// Blob optimisation: the moving vertices of a blob minimise the weighted power of the qualities
// of its tetrahedra with the L-BFGS minimiser, in cycles. Within a cycle the vertex metrics are
// frozen, so the cost and its gradient need no background search; between cycles the metric is
// re-read from the background at the new positions and the cost re-evaluated. Two copies of the
// blob state let a cycle that made things worse be dropped without recomputation.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/minimise/minimise.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/volume/blobs/blob_forms.h"
#include "core/kernel/volume/blobs/blobs.h"
#include "core/kernel/volume/placement/placement.h"
#include "core/kernel/volume/placement/placement_forms.h"

namespace dravik::detail {

namespace {

constexpr int kPrivateSlots = 30;

// The option fields, read once.
struct BlobOptions {
  int maxit = 0, iverb = 0, mhess = 0, power = 0, doupdt = 0;
  double gtol = 0, ftol = 0, htar2 = 0, ytol = 0;
};

BlobOptions read_options(int nopt, const int* iopt, const double* dopt) {
  BlobOptions o;
  lbfgsopget_maxit(&nopt, iopt, dopt, &o.maxit);
  lbfgsopget_iverb(&nopt, iopt, dopt, &o.iverb);
  lbfgsopget_mhess(&nopt, iopt, dopt, &o.mhess);
  lbfgsopget_power(&nopt, iopt, dopt, &o.power);
  lbfgsopget_doupdt(&nopt, iopt, dopt, &o.doupdt);
  lbfgsopget_gtol(&nopt, iopt, dopt, &o.gtol);
  lbfgsopget_ftol(&nopt, iopt, dopt, &o.ftol);
  lbfgsopget_htar2(&nopt, iopt, dopt, &o.htar2);
  lbfgsopget_ytol(&nopt, iopt, dopt, &o.ytol);
  return o;
}

// The cost of a state copy at its own positions and metrics (no gradient).
double copy_cost(const BlobProblem& p, const BlobCopy& c, int power) {
  int ierr = 0;
  double f = 0.0;
  opt_quaelfunc(p.mesh.npoin, p.mesh.nelem, p.mesh.coord, p.mesh.intmat, p.met.met, &p.blob.neopt,
                p.blob.leopt, &p.blob.npopt, p.blob.lpopt, p.blob.opmat, p.blob.weigh, c.x, c.met,
                c.vol, c.qual, &f, &power, &ierr);
  return f;
}

void copy_state(const BlobProblem& p, const BlobCopy& from, const BlobCopy& to) {
  const int n = p.blob.npopt, ne = p.blob.neopt;
  std::copy(from.x, from.x + 3 * n, to.x);
  std::copy(from.met, from.met + 6 * n, to.met);
  std::copy(from.germ, from.germ + n, to.germ);
  std::copy(from.vol, from.vol + ne, to.vol);
  std::copy(from.qual, from.qual + ne, to.qual);
}

const std::string kRule = " ------------------------------------------------------- ";

void cycle_banner(const BlobOptions& o) {
  using ffmt::F;
  using ffmt::I;
  std::printf("%s\n", kRule.c_str());
  std::printf("|                      kr_lbfgsqual                     |\n");
  std::printf("%s\n", kRule.c_str());
  std::printf("|         maxit |    gtol   |   ftol    | power         |\n");
  std::printf("%s\n", kRule.c_str());
  std::printf(" |         %s | %s | %s | %s         |\n", I(o.maxit, 5).c_str(),
              F(o.gtol, 10, 3).c_str(), F(o.ftol, 10, 3).c_str(), I(o.power, 5).c_str());
  std::printf("%s\n\n%s\n", kRule.c_str(), kRule.c_str());
  std::printf("|        fopt         |    ||grad||     |    iteration  |\n");
  std::printf("%s\n", kRule.c_str());
}

}  // namespace

int locate_blob_points(const ReadOnly<BackgroundMesh>& bk, int ndimn, int nnode, int npopt,
                       const int* lpopt, const double* x, double* m, int* germ,
                       const char* bad_germ, bool with_vertex) {
  const int four = 4, six = 6, one = 1;
  for (int i = 1; i <= npopt; ++i) {
    if (germ[i - 1] < 1) {
      // No tetrahedron to start the walk from: the vertex cannot be placed.
      auto line = say(bad_germ) << i;
      if (with_vertex) line << lpopt[i - 1];
      line.write();
      return 1;
    }
    int inear = 0, ibdry = 0, ierr = 0;
    double bary[4];
    kr_search2(&ndimn, &nnode, &lpopt[i - 1], &x[3 * (i - 1)], &germ[i - 1], bk.npobk, bk.nfabk,
               bk.nelbk, bk.coobk, bk.bfabk, bk.fsubk, bk.intbk, bk.esubk, bk.tmrbk, bk.marbk,
               &inear, bary, &ibdry, &ierr);
    if (ierr != 0 || ibdry != 0) return 1;
    const double bsum =
        std::fabs(bary[0]) + std::fabs(bary[1]) + std::fabs(bary[2]) + std::fabs(bary[3]);
    for (double& b : bary) b = std::fabs(b) / bsum;
    germ[i - 1] = inear;
    // Log-Euclidean: the mean of the logarithms, then its exponential. A background metric
    // that is not a number gives no metric here.
    double* mi = &m[6 * (i - 1)];
    interpmetcheap(bk.npobk, &four, bk.intbk + 4L * (inear - 1), bk.metbk, bary, mi);
    if (!std::all_of(mi, mi + 6, [](double v) { return std::isfinite(v); })) return 1;
    getexpmet(&six, &one, mi);
  }
  return 0;
}

int update_blob_metric(const BlobProblem& p, const ReadOnly<BackgroundMesh>& bk, const BlobCopy& c,
                       int power, double* fopt) {
  if (locate_blob_points(bk, p.mesh.ndimn, p.mesh.nnode, p.blob.npopt, p.blob.lpopt, c.x, c.met,
                         c.germ, "bad germ !!", true) != 0)
    return 1;
  *fopt = copy_cost(p, c, power);
  return 0;
}

int minimise_blob(const BlobProblem& p, const BlobCopy& c, double* gopt, double* dhess, int nwork,
                  double* rwork, int nopt, int* iopt, const double* dopt, double* fop0,
                  double* fopt) {
  const BlobOptions o = read_options(nopt, iopt, dopt);
  const int n = 3 * p.blob.npopt, m = o.mhess, neopt = p.blob.neopt;
  const int diagco = 0, iprint[2] = {-1, 0}, mp = 6, lp = 6;
  const double eps = neopt * o.gtol / 100.0, xtol = std::numeric_limits<double>::epsilon();
  const double stpmin = 1e-20, stpmax = 1e20;
  double ls_gtol = 0.9;
  if (o.iverb > 0) cycle_banner(o);
  int ierro = 0, icall = 0;
  const long need = static_cast<long>(n) * (2 * m + 1) + 2 * m;
  if (nwork < need) {
    (say("work insufficient for lbfgs call, nwork, npopt") << nwork << need).write();
    if (o.iverb > 0)
      (say("work insufficient for lbfgs call, nwork, npopt") << nwork << need).write();
    return 1;
  }
  int iflag = 0;
  for (;;) {
    ierro = 0;
    opt_quaelfdif(p.mesh.npoin, p.mesh.nelem, p.mesh.coord, p.mesh.intmat, p.met.met, &p.blob.neopt,
                  p.blob.leopt, &p.blob.npopt, p.blob.lpopt, p.blob.opmat, p.blob.weigh, c.x, c.met,
                  c.vol, c.qual, fopt, gopt, &o.power, &ierro);
    if (std::isnan(*fopt)) {
      if (o.iverb > 0) say("kr_lbfgsqual NaN function value, out.").write();
      ierro = 4;
      break;
    }
    double gnorm = 0.0;
    for (int k = 0; k < n; ++k) gnorm = std::max(gnorm, std::fabs(gopt[k]));
    gnorm /= std::sqrt(static_cast<double>(neopt));
    if (icall == 0) *fop0 = *fopt;
    if (o.iverb > 0)
      std::printf(" |     %s  | %s  | %s         |\n", ffmt::F(*fopt, 14, 6).c_str(),
                  ffmt::F(gnorm, 14, 6).c_str(), ffmt::I(icall, 5).c_str());
    lbfgs(&n, &m, c.x, fopt, gopt, &diagco, dhess, iprint, &eps, &xtol, rwork, &iflag, &mp, &lp,
          &ls_gtol, &stpmin, &stpmax);
    ++icall;
    if (iflag > 0) {
      if (icall <= o.maxit) continue;
      ierro = 3;
      if (o.iverb >= 1)
        (say("#### kr_lbfgsqual maxit reached with grad norm, tol, g0") << gnorm << o.gtol).write();
      break;
    }
    if (iflag < 0) {
      if (o.iverb > 0) (say("kr_lbfgsqual negative iflag:") << iflag).write();
      if (ierro != 17) ierro = 22;
      break;
    }
    if (std::fabs(*fopt) * o.ftol / neopt > 1.0) {
      if (o.iverb > 0)
        say("kr_lbfgsqual achieved convergence but fct value < ftol                              "
            "rejection advised (ierro 10)")
            .write();
      if (ierro != 17) ierro = 10;
    } else if (o.iverb >= 1) {
      (say("kr_lbfgsqual convergence successful, gnorm, icall") << gnorm << icall).write();
    }
    break;
  }
  if (icall > 0) lbfgsopset_maxit(&nopt, iopt, nullptr, &icall);
  return ierro;
}

namespace {

bool rejected_cycle(int c) { return c != 3 && c != 10 && c != 17 && c != 22; }

}  // namespace

void write_blob_state(const BlobProblem& p, const BlobOutput& out, const double* x,
                      const double* met, const int* germ, const double* qual) {
  const BlobSet& blob = p.blob;
  const int ndimn = p.mesh.ndimn;
  for (int i = 1; i <= blob.npopt; ++i) {
    const int ip = blob.lpopt[i - 1];
    std::copy(x + 3 * (i - 1), x + 3 * i, out.coord + static_cast<long>(ndimn) * (ip - 1));
    std::copy(met + 6 * (i - 1), met + 6 * i, out.met + 6L * (ip - 1));
    out.gerbk[ip - 1] = germ[i - 1];
  }
  // velem keeps the mesh's own unit, the triple product, not the metric volume of the cost.
  const auto crd = dravik::table(p.mesh.coord, ndimn);
  const auto tets = dravik::table(p.mesh.intmat, p.mesh.nnode);
  for (int e = 1; e <= blob.neopt; ++e) {
    const int ie = blob.leopt[e - 1];
    out.velem[ie - 1] = tet_frame_of(crd, tets.col(ie)).v6;
    out.qelem[ie - 1] = qual[e - 1];
  }
}

int move_blob(const BlobProblem& p, const BlobOutput& out, const ReadOnly<BackgroundMesh>& bk,
              const BlobCopy (&copies)[2], double* gopt, int nopt, int* iopt, const double* dopt,
              int nwork, double* rwork) {
  const BlobSet& blob = p.blob;
  const BlobOptions o = read_options(nopt, iopt, dopt);
  const bool talk = o.iverb >= 1;
  // The minimiser works on a private record, one level quieter.
  int npriv = kPrivateSlots;
  int ipriv[kPrivateSlots] = {};
  double dpriv[kPrivateSlots] = {};
  lbfgsopcpy(&nopt, &npriv, iopt, dopt, ipriv, dpriv);
  const int quieter = std::max(o.iverb - 1, 0);
  lbfgsopset_iverb(&npriv, ipriv, dpriv, &quieter);

  // Both copies start as the mesh, so that a first cycle that is dropped falls back on it.
  for (const BlobCopy& c : copies) {
    blobsetxmet(p.mesh.npoin, p.mesh.nelem, p.mesh.intmat, p.mesh.coord, p.met.met, out.gerbk,
                &blob.neopt, &blob.npopt, blob.leopt, blob.lpopt, c.germ, c.x, c.met);
    copy_cost(p, c, o.power);
  }
  std::vector<double> dhess(3 * static_cast<size_t>(std::max(blob.npopt, 1)));
  int kopt = 0, totit = 0, nit = 0, ierro = 0;
  bool failed = false;
  double fopt0 = 0.0, fopt = 0.0;
  const auto revert = [&] { kopt = 1 - kopt; };
  const std::string rule(60, '-');
  for (;;) {
    const int left = o.maxit - totit;
    lbfgsopset_maxit(&npriv, ipriv, dpriv, &left);
    const int c = minimise_blob(p, copies[kopt], gopt, dhess.data(), nwork, rwork, npriv, ipriv,
                                dpriv, &fopt0, &fopt);
    int u = 0;
    lbfgsopget_maxit(&npriv, ipriv, dpriv, &u);
    const int curit = totit + u;
    if (talk) {
      say(rule.c_str()).write();
      (say(" kr_lbfgsmov fopt, icall") << fopt0 << curit).write();
      say(rule.c_str()).write();
      (say("kr_lbfgsmov called kr_lbfgsqual with ierro") << c << "now at curit" << curit).write();
      (say("candidate solution at") << fopt << "going from" << fopt0).write();
    }
    if (c == 17) {
      if (talk) say("lBFGS last cst func call revealed neg volume").write();
      revert();
      break;
    }
    if (c >= 1 && rejected_cycle(c)) {
      // What the minimiser left (a NaN cost, no work space) is no state to keep.
      if (talk) say("optpoints err xlin dead").write();
      ierro = 3;
      failed = true;
      revert();
      break;
    }
    if (update_blob_metric(p, bk, copies[kopt], o.power, &fopt) != 0) {
      // Positions without a metric read from the background are no state to keep.
      ierro = 1;
      failed = true;
      revert();
      break;
    }
    // A cost that is not a number after the metric update is no progress.
    const bool rose = std::isnan(fopt) || fopt > fopt0;
    if (c == 22) {
      if (!(fopt < fopt0)) {
        if (talk)
          (say("LBFGS error, tolerance possibily too low or initial point close to optimum")
           << fopt0 << fopt)
              .write();
        ierro = 14;
        revert();
      } else {
        if (talk) (say("lBFGS returned line search error but progress obtained") << fopt0).write();
        ierro = 0;
      }
      break;
    }
    if (c == 3 && rose) {
      ierro = 9;
      revert();
      break;
    }
    totit += u + 1;
    if (talk) (say("fopt corrected to ") << fopt).write();
    if (rose) {
      if (talk) (say("lBFGS increase fopt, fopt0") << fopt << fopt0).write();
      ierro = 13;
      revert();
      break;
    }
    if (std::fabs(fopt) * o.ftol / blob.neopt > 1.0) {
      if (talk) say("lBFGS excessive function value").write();
      revert();
      break;
    }
    ++nit;
    const double progress = std::fabs(1.0 - std::fabs(fopt / fopt0));
    if (progress < o.ytol) {
      if (talk) (say("lBFGS too little progress, out") << progress << o.ytol).write();
      break;
    }
    if (totit < o.maxit) {
      fopt0 = fopt;
      copy_state(p, copies[kopt], copies[1 - kopt]);
      kopt = 1 - kopt;
      continue;
    }
    if (talk) say("lBFGS too many iterations, out").write();
    if (fopt >= fopt0) revert();
    break;
  }
  if (nit >= 1 && !failed) ierro = 0;
  if (nit >= 1 && o.doupdt >= 1) {
    const BlobCopy& c = copies[kopt];
    write_blob_state(p, out, c.x, c.met, c.germ, c.qual);
    return ierro;
  }
  const int which = kopt + 1;
  lbfgsopset_doupdt(&nopt, iopt, nullptr, &which);
  return ierro;
}

}  // namespace dravik::detail

namespace {

using dravik::detail::BlobCopy;
using dravik::detail::BlobOutput;
using dravik::detail::BlobProblem;
using dravik::detail::BlobSet;

BlobSet blob_set(const int* neopt, const int* leopt, const int* npopt, const int* lpopt,
                 const int* opmat, const double* weigh) {
  return {.neopt = *neopt,
          .leopt = leopt,
          .npopt = *npopt,
          .lpopt = lpopt,
          .opmat = opmat,
          .weigh = weigh};
}

BlobProblem blob_problem(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                         const double* coord, const int* intmat, const double* met,
                         const BlobSet& blob) {
  return {.mesh = {.ndimn = *ndimn,
                   .nnode = *nnode,
                   .npoin = npoin,
                   .nelem = nelem,
                   .coord = coord,
                   .intmat = intmat},
          .met = {.met = met},
          .blob = blob};
}

}  // namespace

extern "C" {

void kr_lbfgsmov(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                 double* coord, const int* intmat, double* met, double* velem, double* qelem,
                 const double* helem, const int* npobk, const int* nfabk, const int* nelbk,
                 const double* coobk, const int* bfabk, const int* fsubk, const int* intbk,
                 const int* esubk, const double* metbk, int* gerbk, int* tmrbk, int* marbk,
                 const int* neopt, const int* leopt, const int* npopt, const int* lpopt,
                 const int* opmat, const double* weigh, double* x2opt, double* me2op, double* vo2op,
                 int* gb2op, double* qua2op, double* hopt, double* gopt, const int* nopt, int* iopt,
                 double* dopt, const int* nwork, double* rwork, int* ierro) {
  (void)helem;
  (void)hopt;
  const long np = *npopt, ne = *neopt;
  const BlobCopy copies[2] = {
      {.x = x2opt, .met = me2op, .germ = gb2op, .vol = vo2op, .qual = qua2op},
      {.x = x2opt + 3 * np,
       .met = me2op + 6 * np,
       .germ = gb2op + np,
       .vol = vo2op + ne,
       .qual = qua2op + ne}};
  const BlobProblem p = blob_problem(ndimn, nnode, npoin, nelem, coord, intmat, met,
                                     blob_set(neopt, leopt, npopt, lpopt, opmat, weigh));
  const BlobOutput out{.coord = coord, .met = met, .gerbk = gerbk, .velem = velem, .qelem = qelem};
  const auto bk = dravik::detail::move_background_of(npobk, nfabk, nelbk, coobk, bfabk, fsubk,
                                                     intbk, esubk, metbk, tmrbk, marbk);
  *ierro = dravik::detail::move_blob(p, out, bk, copies, gopt, *nopt, iopt, dopt, *nwork, rwork);
}

void kr_lbfgsqual(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                  const double* coord, const int* intmat, const double* met, const int* neopt,
                  const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
                  const double* weigh, double* xopt, double* metop, double* volop, double* qualop,
                  double* hopt, double* fop0, double* fopt, double* gopt, double* dhess,
                  const int* nwork, double* rwork, const int* nopt, int* iopt, const double* dopt,
                  int* ierro) {
  (void)hopt;
  const BlobProblem p = blob_problem(ndimn, nnode, npoin, nelem, coord, intmat, met,
                                     blob_set(neopt, leopt, npopt, lpopt, opmat, weigh));
  const BlobCopy c{.x = xopt, .met = metop, .germ = nullptr, .vol = volop, .qual = qualop};
  *ierro = dravik::detail::minimise_blob(p, c, gopt, dhess, *nwork, rwork, *nopt, iopt, dopt, fop0,
                                         fopt);
}

void avgqualinterp(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                   const double* coord, const int* intmat, const double* met, const int* neopt,
                   const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
                   const double* weigh, int* gbkop, double* xopt, double* metop, double* volop,
                   double* qualop, double* hopt, double* fopt, const int* power, const int* npobk,
                   const int* nfabk, const int* nelbk, const double* coobk, const int* bfabk,
                   const int* fsubk, const int* intbk, const int* esubk, const double* metbk,
                   int* tmrbk, int* marbk, int* ierro) {
  (void)hopt;
  const BlobProblem p = blob_problem(ndimn, nnode, npoin, nelem, coord, intmat, met,
                                     blob_set(neopt, leopt, npopt, lpopt, opmat, weigh));
  const BlobCopy c{.x = xopt, .met = metop, .germ = gbkop, .vol = volop, .qual = qualop};
  const auto bk = dravik::detail::move_background_of(npobk, nfabk, nelbk, coobk, bfabk, fsubk,
                                                     intbk, esubk, metbk, tmrbk, marbk);
  *ierro = dravik::detail::update_blob_metric(p, bk, c, *power, fopt);
}

void lin_interp(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
                const int* npopt, const int* lpopt, const double* xopt, double* xlin, double* melin,
                const double* stp, int* gblin, const int* npobk, const int* nfabk, const int* nelbk,
                const double* coobk, const int* bfabk, const int* fsubk, const int* intbk,
                const int* esubk, const double* metbk, int* tmrbk, int* marbk, int* ierro) {
  (void)npoin;
  *ierro = 0;
  if (*npopt < 1) return;
  for (int i = 1; i <= *npopt; ++i) {
    const double* c = coord + static_cast<long>(*ndimn) * (lpopt[i - 1] - 1);
    for (int d = 0; d < 3; ++d)
      xlin[3 * (i - 1) + d] = *stp * xopt[3 * (i - 1) + d] + (1.0 - *stp) * c[d];
  }
  const auto bk = dravik::detail::move_background_of(npobk, nfabk, nelbk, coobk, bfabk, fsubk,
                                                     intbk, esubk, metbk, tmrbk, marbk);
  *ierro = dravik::detail::locate_blob_points(bk, *ndimn, *nnode, *npopt, lpopt, xlin, melin, gblin,
                                              "bad germ", false);
}

void blobsetxmet(const int* npoin, const int* nelem, const int* intmat, const double* coord,
                 const double* met, const int* gerbk, const int* neopt, const int* npopt,
                 const int* leopt, const int* lpopt, int* gbkop, double* xopt, double* metop) {
  (void)npoin;
  (void)nelem;
  (void)intmat;
  (void)neopt;
  (void)leopt;
  for (int i = 1; i <= *npopt; ++i) {
    const int ip = lpopt[i - 1];
    std::copy(coord + 3L * (ip - 1), coord + 3L * ip, xopt + 3 * (i - 1));
    std::copy(met + 6L * (ip - 1), met + 6L * ip, metop + 6 * (i - 1));
    gbkop[i - 1] = gerbk[ip - 1];
  }
}

void blobcpyxmet(const int* npoin, const int* nelem, const int* intmat, const double* coord,
                 const double* met, const int* gerbk, const int* neopt, const int* npopt,
                 const int* leopt, const int* lpopt, const int* gbkop1, const double* xopt1,
                 const double* metop1, int* gbkop2, double* xopt2, double* metop2) {
  (void)npoin;
  (void)nelem;
  (void)intmat;
  (void)coord;
  (void)met;
  (void)gerbk;
  (void)neopt;
  (void)leopt;
  (void)lpopt;
  const int n = *npopt;
  std::copy(xopt1, xopt1 + 3 * n, xopt2);
  std::copy(metop1, metop1 + 6 * n, metop2);
  std::copy(gbkop1, gbkop1 + n, gbkop2);
}

void blobupdtxmet(const int* npoin, const int* nelem, const int* intmat, double* coord, double* met,
                  int* gerbk, double* velem, double* qelem, const double* volop,
                  const double* qualop, const int* neopt, const int* npopt, const int* leopt,
                  const int* lpopt, const int* gbkop, const double* xopt, const double* metop,
                  int* ierro) {
  (void)volop;
  (void)ierro;
  const int three = 3, four = 4;
  const BlobProblem p = blob_problem(&three, &four, npoin, nelem, coord, intmat, met,
                                     blob_set(neopt, leopt, npopt, lpopt, nullptr, nullptr));
  const BlobOutput out{.coord = coord, .met = met, .gerbk = gerbk, .velem = velem, .qelem = qelem};
  dravik::detail::write_blob_state(p, out, xopt, metop, gbkop, qualop);
}

}  // extern "C"
