#include "core/kernel/services/local/triangle_normals.h"

#include <cmath>

#include "core/foundation/table.h"

extern "C" {

void getnrm2(const int* ndimn, const int*, const int*, const double* coord, const int* bface,
             double* nrm, double* air, const double* eps, int* ierro) {
  const auto crd = dravik::table(coord, *ndimn);
  const double* p1 = crd.col(bface[0]);
  const double* p2 = crd.col(bface[1]);
  const double* p3 = crd.col(bface[2]);
  const double a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double b[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  nrm[0] = a[1] * b[2] - a[2] * b[1];
  nrm[1] = a[2] * b[0] - a[0] * b[2];
  nrm[2] = a[0] * b[1] - a[1] * b[0];
  const double v = std::sqrt(std::fabs(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]));
  *air = 0.5 * v;
  if (v > *eps) {
    for (int k = 0; k < 3; ++k) nrm[k] /= v;
    *ierro = 0;
  } else {
    *ierro = 1;
  }
}

void getnrm(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
            const int* bface, double* nrm, const double* eps, int* ierro) {
  double air = 0.0;
  getnrm2(ndimn, nnode, npoin, coord, bface, nrm, &air, eps, ierro);
}

}  // extern "C"
