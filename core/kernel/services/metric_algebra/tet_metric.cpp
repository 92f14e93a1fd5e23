#include "core/kernel/services/metric_algebra/tet_metric.h"

#include "core/kernel/services/metric_algebra/element_metric.h"

extern "C" void metoftet(const int* npoin, const double* coord, const int* intmat, double* met,
                         int* ierro) {
  // The unit-edge metric of the element metrics, for one tetrahedron in three dimensions.
  const int ndimn = 3, nnode = 4, nnmet = 6;
  btetmet(&ndimn, &nnode, &nnmet, npoin, coord, intmat, nullptr, met, nullptr, ierro);
}
