// Moves of mesh vertices to where the tetrahedra around them are best in the metric:
// conjugate-gradient moves, two-stage moves, and the optimisation of one vertex over its ball.
// Every move is located in the background mesh and takes the metric interpolated there; a
// move that makes the cost no better is not made.
#include <cmath>
#include <string>

#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/placement/placement.h"
#include "core/kernel/volume/placement/placement_forms.h"

namespace {

using dravik::detail::BackgroundMesh;
using dravik::detail::LineSteps;
using dravik::detail::Metric;
using dravik::detail::OptimisedBall;
using dravik::detail::ReadOnly;
using dravik::detail::say;
using dravik::detail::VolumeMesh;

const std::string kDashes79(79, '-');

// The arrays of a move driver that describe the problem.
struct Moves {
  const int *ndimn, *nnode, *npoin, *nelem;
  double* coord;
  const int* intmat;
  double* met;
  double* velem;
  const double* qelem;
  const int *neopt, *leopt, *npopt, *lpopt, *opmat;
  double *xopt, *metop, *volop, *quaop, *gopt;
  int* gbkop;
  int* gerbk;

  double* xyz(int k) const { return coord + static_cast<long>(*ndimn) * (lpopt[k - 1] - 1); }

  void take_points_from_mesh() const {
    for (int k = 1; k <= *npopt; ++k) {
      const int ip = lpopt[k - 1];
      for (int i = 0; i < 3; ++i) xopt[3 * (k - 1) + i] = xyz(k)[i];
      for (int i = 0; i < 6; ++i) metop[6 * (k - 1) + i] = met[6L * (ip - 1) + i];
      gbkop[k - 1] = gerbk[ip - 1];
    }
  }

  // The inverted sum cost at (x, m), volumes into volop when ivol; ierro as the cost leaves it.
  double cost(const double* x, const double* m, int ivol, int* ierro) const {
    const int no = 0, yes = 1;
    const double asum = 1.0, bstdv = 0.0;
    double f = 0.0;
    optimcostgrad(ndimn, nnode, npoin, nelem, coord, intmat, met, neopt, leopt, npopt, lpopt, opmat,
                  x, m, volop, quaop, &f, gopt, &no, &ivol, &no, &yes, &no, &asum, &bstdv, ierro);
    return f;
  }

  // Moves every point to (x, m, germ); returns the sum of the squared displacements.
  double move_points(const double* x, const double* m, const int* germ) const {
    double disp = 0.0;
    for (int k = 1; k <= *npopt; ++k) {
      const int ip = lpopt[k - 1];
      double* p = xyz(k);
      for (int i = 0; i < 3; ++i) {
        const double d = x[3 * (k - 1) + i] - p[i];
        disp += d * d;
        p[i] = x[3 * (k - 1) + i];
      }
      for (int i = 0; i < 6; ++i) met[6L * (ip - 1) + i] = m[6 * (k - 1) + i];
      gerbk[ip - 1] = germ[k - 1];
    }
    return disp;
  }

  // The volumes of every cost element at the points' final positions go back to the mesh, in
  // the mesh's own unit (the triple product), not the metric volume the costs work with.
  void store_volumes() const {
    if (*neopt <= 0) return;
    take_points_from_mesh();
    int ierr = 0;
    cost(xopt, metop, 1, &ierr);
    const auto crd = dravik::table(coord, *ndimn);
    const auto tets = dravik::table(intmat, *nnode);
    bool negative = false;
    for (int e = 1; e <= *neopt; ++e) {
      const int ie = leopt[e - 1];
      velem[ie - 1] = dravik::detail::tet_frame_of(crd, tets.col(ie)).v6;
      negative = negative || volop[e - 1] < 0.0;
    }
    if (negative) say("############################################# err").write();
  }

  // The cost at the mesh positions, or false (ierro 10) when it cannot be improved.
  bool start(double* fopt0, int* ierro) const {
    *ierro = 0;
    for (int e = 1; e <= *neopt; ++e) volop[e - 1] = velem[leopt[e - 1] - 1];
    take_points_from_mesh();
    *fopt0 = cost(xopt, metop, 1, ierro);
    *ierro = 0;
    return true;
  }

  void header(double fopt, int count) const {
    say(kDashes79.c_str()).write();
    (say("") << fopt << count).write();
    say(kDashes79.c_str()).write();
  }
};

// The problem of a move driver, from its arguments.
Moves moves_of(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               double* coord, const int* intmat, double* met, double* velem, const double* qelem,
               const int* neopt, const int* leopt, const int* npopt, const int* lpopt,
               const int* opmat, double* xopt, double* metop, double* volop, double* quaop,
               double* gopt, int* gbkop, int* gerbk) {
  return {.ndimn = ndimn,
          .nnode = nnode,
          .npoin = npoin,
          .nelem = nelem,
          .coord = coord,
          .intmat = intmat,
          .met = met,
          .velem = velem,
          .qelem = qelem,
          .neopt = neopt,
          .leopt = leopt,
          .npopt = npopt,
          .lpopt = lpopt,
          .opmat = opmat,
          .xopt = xopt,
          .metop = metop,
          .volop = volop,
          .quaop = quaop,
          .gopt = gopt,
          .gbkop = gbkop,
          .gerbk = gerbk};
}

bool no_hope(double fopt0, double ftol, int* ierro) {
  if (std::fabs(fopt0) < ftol || std::isnan(fopt0)) {
    (say("No hope to optimize this ") << fopt0 << ftol).write();
    *ierro = 10;
    return true;
  }
  return false;
}

// The background mesh the moves are located in: read only but for its walk stamps.
struct MoveBackground {
  const int *npobk, *nfabk, *nelbk;
  const double* coobk;
  const int *bfabk, *fsubk, *intbk, *esubk;
  const double* metbk;
  int *tmrbk, *marbk;
};

// What the line search reads of a move driver's problem and background.
ReadOnly<VolumeMesh> mesh_of(const Moves& mv) {
  return {.ndimn = *mv.ndimn,
          .nnode = *mv.nnode,
          .npoin = mv.npoin,
          .nelem = mv.nelem,
          .coord = mv.coord,
          .intmat = mv.intmat};
}
OptimisedBall ball_of(const Moves& mv) {
  return {.neopt = mv.neopt,
          .leopt = mv.leopt,
          .npopt = mv.npopt,
          .lpopt = mv.lpopt,
          .opmat = mv.opmat,
          .xopt = mv.xopt,
          .gbkop = mv.gbkop,
          .volop = mv.volop,
          .quaop = mv.quaop,
          .gopt = mv.gopt};
}
ReadOnly<BackgroundMesh> background_of(const MoveBackground& bk) {
  return dravik::detail::move_background_of(bk.npobk, bk.nfabk, bk.nelbk, bk.coobk, bk.bfabk,
                                            bk.fsubk, bk.intbk, bk.esubk, bk.metbk, bk.tmrbk,
                                            bk.marbk);
}

// The two-stage move's work: the line-search point and the candidate built on it, with their
// metrics (6 a point) and background germs.
struct TwoStageWork {
  double *xlin1, *xlin2, *meli1, *meli2;
  int *gbli1, *gbli2;
};

// Locates x(:, k) from germ(k) and sets germ(k) and the interpolated metric m(:, k); false
// when a point is outside the background.
bool locate_points(const Moves& mv, const MoveBackground& bk, const double* x, double* m,
                   int* germ) {
  const int four = 4;
  for (int k = 1; k <= *mv.npopt; ++k) {
    int inear = 0, ibdry = 0, ierr = 0;
    double bary[4];
    kr_search2(mv.ndimn, mv.nnode, &mv.lpopt[k - 1], &x[3 * (k - 1)], &germ[k - 1], bk.npobk,
               bk.nfabk, bk.nelbk, bk.coobk, bk.bfabk, bk.fsubk, bk.intbk, bk.esubk, bk.tmrbk,
               bk.marbk, &inear, bary, &ibdry, &ierr);
    if (ierr != 0 || ibdry != 0) return false;
    const double bsum =
        std::fabs(bary[0]) + std::fabs(bary[1]) + std::fabs(bary[2]) + std::fabs(bary[3]);
    for (double& b : bary) b = std::fabs(b) / bsum;
    germ[k - 1] = inear;
    interpmetlog(bk.npobk, &four, bk.intbk + 4L * (inear - 1), bk.metbk, bary, &m[6 * (k - 1)]);
  }
  return true;
}

struct BallTets : dravik::WorkUse<int> {
  static constexpr char name[] = "OPTBALL LOCAL INDICES";
};
struct BallOpmat : dravik::WorkUse<int> {
  static constexpr char name[] = "OPTBALL OPMAT";
};
struct BallReals : dravik::WorkUse<double> {
  static constexpr char name[] = "OPTBALL COSTS";
};
struct LineMetrics : dravik::WorkUse<double> {
  static constexpr char name[] = "MOVVOLCG LINE METRICS";
};
struct LineGerms : dravik::WorkUse<int> {
  static constexpr char name[] = "MOVVOLCG LINE GERMS";
};

// The two-stage moves of mv's points: a line search along the optimiser's direction, then a
// second optimisation from the point it found, the better of the two taken while either
// improves the cost, at most totit iterations; ierro as kr_movvolrk leaves it.
void move_two_stage(const Moves& mv, const MoveBackground& bk, const TwoStageWork& w, double ftol,
                    int totit, int* ierro) {
  const int doinv = 1, dostd = 0;
  const double asum = 1.0, bstdv = 0.0;
  const double stpstp = 0.5, xtol = 1e-12, stpmin = 1e-20, stpmax = 1.0;
  const int np = *mv.npopt;
  double fopt0 = 0.0;
  mv.start(&fopt0, ierro);
  (say("fopt0, ftol neopt") << fopt0 << ftol).write();
  if (no_hope(fopt0, ftol, ierro)) return;
  double fopt = fopt0, linstp = 1.0, dispsum = 0.0;
  int count = 0;
  bool moved = false;
  auto leave = [&](int code) {
    if (moved) mv.store_volumes();
    *ierro = code;
  };
  // The line search's records.
  const ReadOnly<VolumeMesh> mesh = mesh_of(mv);
  const ReadOnly<Metric> metric{.met = mv.met};
  const ReadOnly<BackgroundMesh> background = background_of(bk);
  const OptimisedBall ball = ball_of(mv);
  const LineSteps steps{.stpmax = stpmax, .stpmin = stpmin, .stpstp = stpstp, .xtol = xtol};
  do {
    mv.header(fopt, count);
    mv.take_points_from_mesh();
    int maxit = totit - count, status = 0;  // verbosity in, status out
    double optol = 0.01, gnorm = 0.0;
    kr_optpoints(mv.ndimn, mv.nnode, mv.npoin, mv.nelem, mv.coord, mv.intmat, mv.met, mv.velem,
                 mv.qelem, mv.neopt, mv.leopt, mv.npopt, mv.lpopt, mv.opmat, mv.xopt, mv.metop,
                 mv.volop, &fopt, mv.gopt, &gnorm, &maxit, &optol, &doinv, &dostd, &asum, &bstdv,
                 &status);
    count += maxit;
    if (status > 0) say("optpoints err xlin dead").write();
    int lserr = 0;
    line_search(mesh, metric, background, ball,
                {.xlin = w.xlin1, .melin = w.meli1, .gblin = w.gbli1}, steps, fopt0, &fopt, &linstp,
                &lserr);
    (say("LS out step, fopt") << linstp << fopt).write();
    if (lserr != -1) {
      // No located, scored line-search point: neither it nor a step built on it can be taken.
      (say("Neither showed progress fopt0 fopt1 foptrk2") << fopt0 << fopt << fopt).write();
      return leave(13);
    }
    // Second stage from the line-search point.
    for (int i = 0; i < 3 * np; ++i) w.xlin2[i] = w.xlin1[i];
    for (int i = 0; i < 6 * np; ++i) w.meli2[i] = w.meli1[i];
    int maxit2 = totit - count, err2 = 0;
    double foptrk2 = 0.0, gnorm2 = 0.0;
    kr_optpoints(mv.ndimn, mv.nnode, mv.npoin, mv.nelem, mv.coord, mv.intmat, mv.met, mv.velem,
                 mv.qelem, mv.neopt, mv.leopt, mv.npopt, mv.lpopt, mv.opmat, w.xlin2, w.meli2,
                 mv.volop, &foptrk2, mv.gopt, &gnorm2, &maxit2, &optol, &doinv, &dostd, &asum,
                 &bstdv, &err2);
    if (err2 > 0) {
      say("optpoints error, using prev if possible").write();
      foptrk2 = fopt + 1.0;
      count += maxit2;
    } else {
      // The two-stage candidate, along the line-search displacement.
      for (int k = 1; k <= np; ++k) {
        const double* x0 = mv.xyz(k);
        for (int i = 0; i < 3; ++i) {
          const double x = x0[i] + 0.5 * (1.0 + linstp) * (w.xlin1[3 * (k - 1) + i] - x0[i]);
          w.xlin2[3 * (k - 1) + i] = x;
          dispsum += (x - x0[i]) * (x - x0[i]);
        }
        w.gbli2[k - 1] = w.gbli1[k - 1];
      }
      if (!locate_points(mv, bk, w.xlin2, w.meli2, w.gbli2)) return leave(lserr);
      int cerr = -1;
      foptrk2 = mv.cost(w.xlin2, w.meli2, 1, &cerr);
      if (cerr == 1) foptrk2 = fopt + 1.0;
      count += maxit2 + 1;
    }
    (say("foptrk2, fopt, fopt0") << foptrk2 << fopt << fopt0).write();
    if (foptrk2 > fopt0 && fopt > fopt0) {
      (say("Neither showed progress fopt0 fopt1 foptrk2") << fopt0 << fopt << foptrk2).write();
      return leave(13);
    }
    if (fopt < fopt0 && fopt < foptrk2) {
      mv.move_points(w.xlin1, w.meli1, w.gbli1);
      moved = true;
      fopt0 = fopt;
    } else if (foptrk2 < fopt0) {
      mv.move_points(w.xlin2, w.meli2, w.gbli2);
      moved = true;
      (say("rk2 chosen prog %:") << 100.0 * (foptrk2 - fopt) / foptrk2).write();
      fopt0 = fopt = foptrk2;
    }
  } while (count < totit && dispsum > xtol && linstp > stpmin);
  if (*mv.neopt > 0) {
    if (moved) mv.store_volumes();
    *ierro = 1;
  }
}

}  // namespace

extern "C" {

void kr_movvolcg(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                 double* coord, const int* intmat, double* met, double* velem, const double* qelem,
                 const int* npobk, const int* nfabk, const int* nelbk, const double* coobk,
                 const int* bfabk, const int* fsubk, const int* intbk, const int* esubk,
                 const double* metbk, int* gerbk, int* tmrbk, int* marbk, const int* neopt,
                 const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
                 double* xopt, double* metop, double* volop, int* gbkop, double* quaop,
                 double* xlin, double* gopt, const double* ftol, const int* totit, int* ierro) {
  const double stpstp = 0.9, xtol = 1e-15, stpmin = 1e-20, stpmax = 1.0;
  const int doinv = 1, dostd = 0;
  const double asum = 1.0, bstdv = 0.0;
  const Moves mv =
      moves_of(ndimn, nnode, npoin, nelem, coord, intmat, met, velem, qelem, neopt, leopt, npopt,
               lpopt, opmat, xopt, metop, volop, quaop, gopt, gbkop, gerbk);
  dravik::WorkLease<LineMetrics> melin(6 * *npopt);
  dravik::WorkLease<LineGerms> gblin(*npopt);
  double fopt0 = 0.0;
  mv.start(&fopt0, ierro);
  if (no_hope(fopt0, *ftol, ierro)) return;
  double fopt = fopt0, linstp = 1.0, dispsum = 0.0;
  int count = 0;
  bool moved = false;
  // The line search's records.
  const ReadOnly<VolumeMesh> mesh = mesh_of(mv);
  const ReadOnly<Metric> metric{.met = mv.met};
  const ReadOnly<BackgroundMesh> background = dravik::detail::move_background_of(
      npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk, esubk, metbk, tmrbk, marbk);
  const OptimisedBall ball = ball_of(mv);
  const LineSteps steps{.stpmax = stpmax, .stpmin = stpmin, .stpstp = stpstp, .xtol = xtol};
  do {
    fopt0 = fopt;
    mv.header(fopt, count);
    mv.take_points_from_mesh();
    int maxit = *totit - count, status = 0;  // verbosity in, status out
    double optol = 1e-8, gnorm = 0.0;
    kr_optpoints(ndimn, nnode, npoin, nelem, coord, intmat, met, velem, qelem, neopt, leopt, npopt,
                 lpopt, opmat, xopt, metop, volop, &fopt, gopt, &gnorm, &maxit, &optol, &doinv,
                 &dostd, &asum, &bstdv, &status);
    count += maxit;
    int lserr = 0;
    line_search(mesh, metric, background, ball,
                {.xlin = xlin, .melin = melin.data(), .gblin = gblin.data()}, steps, fopt0, &fopt,
                &linstp, &lserr);
    // Only a step the search accepted was located and scored at its positions.
    if (lserr != -1 || fopt > fopt0) {
      say("Rejected").write();
      if (moved) mv.store_volumes();
      *ierro = 12;
      return;
    }
    fopt0 = fopt;
    dispsum += mv.move_points(xlin, melin.data(), gblin.data());
    moved = true;
  } while (count < *totit && dispsum > xtol && linstp > stpmin);
  if (*neopt > 0) {
    mv.store_volumes();
    *ierro = 1;
  }
}

void kr_movvolrk(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                 double* coord, const int* intmat, double* met, double* velem, const double* qelem,
                 const int* npobk, const int* nfabk, const int* nelbk, const double* coobk,
                 const int* bfabk, const int* fsubk, const int* intbk, const int* esubk,
                 const double* metbk, int* gerbk, int* tmrbk, int* marbk, const int* neopt,
                 const int* leopt, const int* npopt, const int* lpopt, const int* opmat,
                 double* xopt, double* metop, double* volop, int* gbkop, double* quaop,
                 double* xlin1, double* xlin2, double* meli1, double* meli2, int* gbli1, int* gbli2,
                 double* gopt, int* doinv, int* dostd, double* asum, double* bstdv,
                 const double* ftol, const int* totit, int* ierro) {
  *doinv = 1;
  *dostd = 0;
  *asum = 1.0;
  *bstdv = 0.0;
  const Moves mv =
      moves_of(ndimn, nnode, npoin, nelem, coord, intmat, met, velem, qelem, neopt, leopt, npopt,
               lpopt, opmat, xopt, metop, volop, quaop, gopt, gbkop, gerbk);
  move_two_stage(mv, {npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk, esubk, metbk, tmrbk, marbk},
                 {xlin1, xlin2, meli1, meli2, gbli1, gbli2}, *ftol, *totit, ierro);
}

void kr_optball(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                double* coord, const int* intmat, const int* esuel, int* tmark, int* mark,
                double* met, double* velem, const double* qelem, const int* npobk, const int* nfabk,
                const int* nelbk, const double* coobk, const int* bfabk, const int* fsubk,
                const int* intbk, const int* esubk, const double* metbk, int* gerbk, int* tmrbk,
                int* marbk, const int* ipopt, const int* ieopt, const int* meopt, int* neopt,
                int* leopt, double* xopt, double* metop, const double* ftol, const int* maxit,
                const double* hmin, int* ierro) {
  (void)hmin;
  *ierro = 0;
  if (*ieopt < 1) {
    (say("  ## ERROR: OPTBALL: INVALID BASE FOR POINT ") << *ipopt).write();
    (say("  BASE ") << *ieopt).write();
    *ierro = 1;
    return;
  }
  const int cap = *meopt > 0 ? *meopt : 1;
  dravik::WorkLease<BallTets> ilsup(cap);
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipopt, ieopt, meopt, neopt, leopt,
        ilsup.data(), ierro);
  if (*ierro != 0) {
    const int* v = intmat + static_cast<long>(*nnode) * (*ieopt - 1);
    (say("  ## ERROR: OPTBALL: BALL3 FAILED FOR POINT ") << *ipopt).write();
    (say("  BASE ") << *ieopt << " = " << v[0] << v[1] << v[2] << v[3]).write();
    return;
  }
  dravik::WorkLease<BallOpmat> opmat(4 * cap);
  for (int k = 1; k <= *neopt; ++k) {
    int* op = &opmat[4 * (k - 1)];
    const int* v = intmat + static_cast<long>(*nnode) * (leopt[k - 1] - 1);
    int at = 0;
    for (int j = 0; j < 4; ++j) {
      op[j] = -1;
      if (v[j] == *ipopt) at = j + 1;
    }
    if (at == 0) {
      *ierro = 2;
      return;
    }
    op[at - 1] = 1;
  }
  // quaop, volop, then the one point's line-search and two-stage work: 3 + 3 + 6 + 6 + 3.
  dravik::WorkLease<BallReals> reals(2 * cap + 21);
  double* quaop = reals.data();
  double* volop = quaop + cap;
  double* xlin1 = volop + cap;
  double* xlin2 = xlin1 + 3;
  double* meli1 = xlin2 + 3;
  double* meli2 = meli1 + 6;
  double* gopt = meli2 + 6;
  for (int i = 0; i < 21; ++i) xlin1[i] = 0.0;
  int gbkop = gerbk[*ipopt - 1], gbli1 = 0, gbli2 = 0, npopt = 1;
  const Moves mv =
      moves_of(ndimn, nnode, npoin, nelem, coord, intmat, met, velem, qelem, neopt, leopt, &npopt,
               ipopt, opmat.data(), xopt, metop, volop, quaop, gopt, &gbkop, gerbk);
  move_two_stage(mv, {npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk, esubk, metbk, tmrbk, marbk},
                 {xlin1, xlin2, meli1, meli2, &gbli1, &gbli2}, *ftol, *maxit, ierro);
}

}  // extern "C"
