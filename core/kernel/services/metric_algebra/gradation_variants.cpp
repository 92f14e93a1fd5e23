#include "core/kernel/services/metric_algebra/gradation_variants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"

namespace {

using dravik::ffmt::List;

// How a member grows an eigenvalue by law 1 (any law but 2), with r = ln(beta).
enum class Growth {
  kSquared,     // lambda / (1 + sqrt(r |E|^2 lambda))^2
  kSquaredAbs,  // the same with |lambda|
  kLinear,      // lambda / (1 + sqrt(r |E| lambda))^2
};

// How a member stores what it found at an end.
enum class Update {
  kCandidates,  // both ends from the metrics before the edge, when not already included
  kStraight,    // the end's metric intersected in place, the first end before the second
};

struct Member {
  Growth growth = Growth::kSquared;
  Update update = Update::kCandidates;
  int first_stamp = 1;
  bool failure_texts = false;  // kro_gradation3_p reports failed intersections
  bool fatal_decomposition = false;
  // Mapping by vertex directions (imap >= 1); nearly opposite directions are reported when
  // the run is verbose.
  const double* dirpo = nullptr;
  bool report_turns = false;
  // Only edges with an end within `cutoff` of the wall.
  const double* dispw = nullptr;
  double cutoff = 0.0;
  // Boundary rule of gradation3sd.
  const int* lpoib = nullptr;
  const int* bconi = nullptr;
  int nconi = 0;
};

// One end of an edge: its working metric's decomposition and the metric grown from it.
struct End {
  double val[3], vec[9];      // decomposition of the end's own metric (what it is tested with)
  double wval[3], wvec[9];    // decomposition of the working (possibly turned) metric
  double big[6], valbig[3];  // the grown working metric
};

double grown(int ilaw, Growth g, double lambda, double logbet, double e2, double elen,
             double qm) {
  if (ilaw == 2) {
    const double c = 1.0 + logbet * std::sqrt(qm);
    return lambda / (c * c);
  }
  double s = 0.0;
  switch (g) {
    case Growth::kSquared:
      s = std::sqrt(logbet * e2 * lambda);
      break;
    case Growth::kSquaredAbs:
      s = std::sqrt(logbet * e2 * std::fabs(lambda));
      break;
    case Growth::kLinear:
      s = std::sqrt(logbet * elen * lambda);
      break;
  }
  return lambda / ((1.0 + s) * (1.0 + s));
}

void decompose(const Member& mb, int ip, const double* m, double* val, double* vec) {
  if (!mb.fatal_decomposition) {
    eigen3(m, val, vec);
    return;
  }
  int ierro = 0;
  eigen3e(m, val, vec, &ierro);
  if (ierro != 0) {
    (List() << " ## ERROR: INVALID METRIC AT POINT " << ip).write();
    std::fflush(stdout);
    dravik_invalidmetric();
  }
}

// Builds end `a` of the edge a -> b (E from a to b): working metric, its growth along E.
void prepare(const Member& mb, int ilaw, double logbet, const double* e, int a, int b,
             const dravik::Table<double, 6>& m, End& end) {
  const double* ma = m.col(a);
  double work[6];
  const double* w = ma;
  if (mb.dirpo != nullptr) {
    int fail = 0;
    kr_alignsurfmet2(mb.dirpo + 3 * (a - 1), mb.dirpo + 3 * (b - 1), ma, work, &fail);
    w = work;
  }
  decompose(mb, a, w, end.wval, end.wvec);
  if (w != ma) {
    decompose(mb, a, ma, end.val, end.vec);
  } else {
    std::copy(end.wval, end.wval + 3, end.val);
    std::copy(end.wvec, end.wvec + 9, end.vec);
  }
  const double e2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  const double qm = ilaw == 2 ? std::max(0.0, tumu3(e, w)) : 0.0;
  for (int k = 0; k < 3; ++k)
    end.valbig[k] = grown(ilaw, mb.growth, end.wval[k], logbet, e2, std::sqrt(e2), qm);
  getmet3(end.valbig, end.wvec, end.big);
}

// Whether a may be updated from b under the boundary rule (always, without one).
bool may_update(const Member& mb, int a, int b) {
  if (mb.lpoib == nullptr) return true;
  const int ia = mb.lpoib[a - 1], ib = mb.lpoib[b - 1];
  if (ia <= 0) return true;
  if (ib <= 0) return false;
  const auto ci = dravik::table(mb.bconi, mb.nconi);
  if (ci(4, ib) < ci(4, ia)) return false;
  return ci(4, ib) != ci(4, ia) || ci(5, ib) == ci(5, ia);
}

// One pass over the edges; returns the number of corrections.
int sweep(const Member& mb, int ndimn, int npoin, int nedge, int ilaw, int pass, double factor,
          const double* coord, const int* inpoed, double* usrmet, int* lpoin) {
  const auto crd = dravik::table(coord, ndimn);
  const auto edge = dravik::table<2>(inpoed);
  const auto m = dravik::table<6>(usrmet);
  const double logbet = std::log(factor);
  int ncor = 0;
  for (int ie = 1; ie <= nedge; ++ie) {
    const int v = edge(1, ie), w = edge(2, ie);
    // An edge naming no vertex of the field has no metric to grade.
    if (v < 1 || v > npoin || w < 1 || w > npoin || v == w) continue;
    if (lpoin[v - 1] < pass && lpoin[w - 1] < pass) continue;
    if (mb.dispw != nullptr && mb.dispw[v - 1] > mb.cutoff && mb.dispw[w - 1] > mb.cutoff)
      continue;
    const double e[3] = {crd(1, w) - crd(1, v), crd(2, w) - crd(2, v), crd(3, w) - crd(3, v)};
    if (mb.dirpo != nullptr) {
      const double* dv = mb.dirpo + 3 * (v - 1);
      const double* dw = mb.dirpo + 3 * (w - 1);
      const double d = dv[0] * dw[0] + dv[1] * dw[1] + dv[2] * dw[2];
      if (d <= 0.7 && mb.report_turns) (List() << " dot " << d).write();
    }
    End ev, ew;
    prepare(mb, ilaw, logbet, e, v, w, m, ev);
    prepare(mb, ilaw, logbet, e, w, v, m, ew);
    if (mb.update == Update::kStraight) {
      int iinc = 1;
      if (may_update(mb, v, w)) {
        intermet3(m.col(v), ew.big, m.col(v), &iinc);
        if (iinc == 0) {
          ++ncor;
          lpoin[v - 1] = pass + 1;
        }
      }
      iinc = 1;
      if (may_update(mb, w, v)) {
        intermet3(m.col(w), ev.big, m.col(w), &iinc);
        if (iinc == 0) {
          ++ncor;
          lpoin[w - 1] = pass + 1;
        }
      }
      continue;
    }
    double cv[6], cw[6];
    int iv = 1, iw = 1, errv = 0, errw = 0;
    intermet3_g(m.col(v), ev.val, ev.vec, ew.big, ew.valbig, ew.wvec, cv, &iv, &errv);
    if (errv != 0 && mb.failure_texts)
      (List() << "  ** internal: intermet3_g fails in kro_gradation3 ! " << errv).write();
    intermet3_g(m.col(w), ew.val, ew.vec, ev.big, ev.valbig, ev.wvec, cw, &iw, &errw);
    if (errw != 0 && mb.failure_texts)
      (List() << "  ** internal: intermet3_g  fails in kro_gradation3 ! " << errw).write();
    if (errv == 0 && iv == 0) {
      std::copy(cv, cv + 6, m.col(v));
      lpoin[v - 1] = pass + 1;
      ++ncor;
    }
    if (errw == 0 && iw == 0) {
      std::copy(cw, cw + 6, m.col(w));
      lpoin[w - 1] = pass + 1;
      ++ncor;
    }
  }
  return ncor;
}

// The passes of one call: stamps, factor increments and the stop rule; returns the total.
int grade(const Member& mb, bool verbose, int ndimn, int npoin, int nedge, double sizgra,
          int ilaw, int niter, double facgra, const double* coord, const int* inpoed,
          double* usrmet, int* lpoin) {
  std::fill(lpoin, lpoin + std::max(npoin, 0), mb.first_stamp);
  double factor = sizgra;
  int total = 0;
  for (int k = 1;; ++k) {
    const int ncor = sweep(mb, ndimn, npoin, nedge, ilaw, k, factor, coord, inpoed, usrmet, lpoin);
    total += ncor;
    if (verbose) (List() << ncor << " corrections done, size grad " << factor).write();
    if (facgra > 0.0) factor += facgra;
    if (ncor == 0 || k >= niter) return total;
  }
}

void header(const char* head, double sizgra, int ilaw, int niter, double facgra) {
  (List() << head << sizgra << " law " << ilaw << " iter. max. " << niter << " fac. " << facgra)
      .write();
}

void total_line(const char* head, double sizgra, int total) {
  (List() << head << sizgra << " total corrections " << total).write();
  std::fflush(stdout);
}

}  // namespace

extern "C" {

void kro_gradation3_p(const int* idiag, const int* imap, const int* ndimn, const int* npoin,
                      const int*, const int* nedge, const double* sizgra, const int* ilaw,
                      int* niter, const double* facgra, const double* coord, const int* inpoed,
                      double* usrmet, int* lpoin, const double* dirpo) {
  const bool verbose = *idiag > 0;
  // Below a factor of 1 the growth has no real value: nothing to grade (silent runs too).
  if (!(*sizgra > 1.0)) {
    if (verbose)
      (List() << "  ## INFO : GRADATION SKIPPED  (SIZE GRADATION " << *sizgra << ")").write();
    return;
  }
  if (verbose) {
    if (*niter < 1) *niter = 50;
    header("  Mesh-Gradation ", *sizgra, *ilaw, *niter, *facgra);
    (List() << (*ilaw == 1 ? "  Isotropic-law gradation " : "  Anisotropic-law gradation "))
        .write();
  }
  Member mb;
  mb.failure_texts = true;
  mb.report_turns = verbose;
  if (*imap >= 1) mb.dirpo = dirpo;
  const int total = grade(mb, verbose, *ndimn, *npoin, *nedge, *sizgra, *ilaw, *niter, *facgra,
                          coord, inpoed, usrmet, lpoin);
  if (verbose) total_line("  Gradation ", *sizgra, total);
}

void gradation3(const int* ndimn, const int* npoin, const int* nedge, const double* sizgra,
                const int* ilaw, int* niter, const double* facgra, const double* coord,
                const int* inpoed, double* usrmet, int* lpoin) {
  if (*sizgra <= 1.0) {
    (List() << "  ## INFO : GRADATION SKIPPED ").write();
    (List() << "  SIZE GRADATION " << *sizgra << ")").write();
    return;
  }
  if (*niter < 1) *niter = 50;
  header("  Mesh-Gradation ", *sizgra, *ilaw, *niter, *facgra);
  Member mb;
  mb.update = Update::kStraight;
  mb.first_stamp = 2;
  const int total = grade(mb, true, *ndimn, *npoin, *nedge, *sizgra, *ilaw, *niter, *facgra,
                          coord, inpoed, usrmet, lpoin);
  total_line("  Gradation ", *sizgra, total);
}

void gradation3_p(const int* ndimn, const int* npoin, const int* nedge, const double* sizgra,
                  const int* ilaw, int* niter, const double* facgra, const double* coord,
                  const int* inpoed, double* usrmet, int* lpoin) {
  if (*sizgra <= 1.0) {
    (List() << "  ## INFO : GRADATION SKIPPED  (SIZE GRADATION " << *sizgra << ")").write();
    return;
  }
  int64_t timer = 0;
  int mode = -2;
  fchrono2(&mode, &timer);
  mode = 1;
  fchrono2(&mode, &timer);
  if (*niter < 1) *niter = 50;
  header("  Mesh-Gradation ", *sizgra, *ilaw, *niter, *facgra);
  (List() << (*ilaw == 1 ? "  * Isotropic-law gradation " : "  * Anisotropic-law gradation "))
      .write();
  Member mb;
  mb.growth = Growth::kSquaredAbs;
  mb.fatal_decomposition = true;
  // The timer is released when an undecomposable metric ends the run.
  dravik::run_entry(
      [&] {
        grade(mb, true, *ndimn, *npoin, *nedge, *sizgra, *ilaw, *niter, *facgra, coord, inpoed,
              usrmet, lpoin);
      },
      [&] {
        int m = -1;
        fchrono2(&m, &timer);
      });
  mode = 2;
  fchrono2(&mode, &timer);
  static const char label[] = "   Mesh gradation cpu time ";
  fprinttime2(label, &timer, static_cast<int>(sizeof(label) - 1));
  mode = -1;
  fchrono2(&mode, &timer);
}

void gradation3_pbl(const int* ndimn, const int* npoin, const int* nedge, const double* sizgra,
                    const int* ilaw, int* niter, const double* facgra, const double* coord,
                    const int* inpoed, double* usrmet, const double* dispw, const double* cutoff,
                    int* lpoin) {
  if (*sizgra <= 1.0) {
    (List() << "  ## INFO : BL-GRADATION SKIPPED ").write();
    (List() << "  SIZE GRADATION " << *sizgra).write();
    return;
  }
  if (*niter < 1) *niter = 50;
  header("  Mesh-Gradation BL", *sizgra, *ilaw, *niter, *facgra);
  Member mb;
  mb.dispw = dispw;
  mb.cutoff = *cutoff;
  const int total = grade(mb, true, *ndimn, *npoin, *nedge, *sizgra, *ilaw, *niter, *facgra,
                          coord, inpoed, usrmet, lpoin);
  total_line("  Gradation BL ", *sizgra, total);
}

void gradation3sd(const int* ndimn, const int* nconi, const int* npoin, const int* nedge,
                  const double* sizgra, const int* ilaw, int* niter, const double* facgra,
                  const double* coord, const int* lpoib, const int* bconi, const int* inpoed,
                  double* usrmet, int* lpoin) {
  if (*sizgra <= 1.0) {
    (List() << "  ## WARNING : INVALID: SIZE GRADATION PARAMETER " << *sizgra).write();
    return;
  }
  if (*niter < 1) *niter = 50;
  header("  Mesh-Gradation ", *sizgra, *ilaw, *niter, *facgra);
  Member mb;
  mb.growth = Growth::kLinear;
  mb.update = Update::kStraight;
  mb.first_stamp = 2;
  mb.lpoib = lpoib;
  mb.bconi = bconi;
  mb.nconi = *nconi;
  const int total = grade(mb, true, *ndimn, *npoin, *nedge, *sizgra, *ilaw, *niter, *facgra,
                          coord, inpoed, usrmet, lpoin);
  total_line("  Gradation ", *sizgra, total);
}

}  // extern "C"
