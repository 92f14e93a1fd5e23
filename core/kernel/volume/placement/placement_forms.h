// The placement operators over the kernel's records, for the move drivers that hold them; the
// exported routines of the area fill the records from their arguments and call these. Not
// exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The background mesh the moves are located in, from a move routine's arguments.
inline ReadOnly<BackgroundMesh> move_background_of(const int* npobk, const int* nfabk,
                                                   const int* nelbk, const double* coobk,
                                                   const int* bfabk, const int* fsubk,
                                                   const int* intbk, const int* esubk,
                                                   const double* metbk, int* tmrbk, int* marbk) {
  return {.npobk = npobk,
          .nelbk = nelbk,
          .nfabk = nfabk,
          .coobk = coobk,
          .metbk = metbk,
          .intbk = intbk,
          .esubk = esubk,
          .bfabk = bfabk,
          .fsubk = fsubk,
          .marbk = marbk,
          .tmrbk = tmrbk};
}

// The points an optimisation moves: the cost elements leopt(1:neopt), the points lpopt(1:npopt)
// with their element table opmat, their target positions xopt(3, .) and background germs gbkop,
// and the volumes, qualities and gradient the cost fills.
struct OptimisedBall {
  const int *neopt = nullptr, *leopt = nullptr, *npopt = nullptr, *lpopt = nullptr,
            *opmat = nullptr;
  const double* xopt = nullptr;
  const int* gbkop = nullptr;
  double *volop = nullptr, *quaop = nullptr, *gopt = nullptr;
};

// The line-search points xlin(3, .) with their metrics melin(6, .) and background germs gblin.
struct LinePoints {
  double *xlin = nullptr, *melin = nullptr;
  int* gblin = nullptr;
};

// The steps of a line search: from stpmax, multiplied by stpstp, down to stpmin; it also stops
// when the points move less than xtol.
struct LineSteps {
  double stpmax = 0, stpmin = 0, stpstp = 0, xtol = 0;
};

// opt_linesearch: the first step along mesh -> xopt at which every point is located in the
// background and the cost is no worse than fopt0 (ierro -1), with fopt and linstp; ierro 1 for
// bad steps, 2 when the step falls below stpmin, 3 when the points no longer move.
void line_search(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& metric,
                 const ReadOnly<BackgroundMesh>& bkm, const OptimisedBall& ball,
                 const LinePoints& line, const LineSteps& steps, double fopt0, double* fopt,
                 double* linstp, int* ierro);

}  // namespace dravik::detail
