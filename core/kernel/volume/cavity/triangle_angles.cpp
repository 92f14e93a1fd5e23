#include "core/kernel/volume/cavity/triangle_angles.h"

#include <cmath>

#include "core/foundation/table.h"

extern "C" {

void trisli(const int* /*npoin*/, const double* coord, const int* bface, double* angle,
            int* ierro) {
  auto xyz = dravik::table<3>(coord);
  const double *p1 = xyz.col(bface[0]), *p2 = xyz.col(bface[1]), *p3 = xyz.col(bface[2]);
  double u[3], v[3], w[3];
  double uu = 0, vv = 0, ww = 0;
  for (int i = 0; i < 3; ++i) {
    u[i] = p2[i] - p1[i];
    v[i] = p3[i] - p1[i];
    w[i] = p3[i] - p2[i];
    uu += u[i] * u[i];
    vv += v[i] * v[i];
    ww += w[i] * w[i];
  }
  if (!(uu > 0) || !(vv > 0) || !(ww > 0)) {
    angle[0] = angle[1] = angle[2] = 180;
    *ierro = 1;
    return;
  }
  const double lu = std::sqrt(uu), lv = std::sqrt(vv), lw = std::sqrt(ww);
  double uv = 0, uw = 0, vw = 0;
  for (int i = 0; i < 3; ++i) {
    uv += u[i] * v[i];
    uw += u[i] * w[i];
    vw += v[i] * w[i];
  }
  constexpr double kDegrees = 57.29577951308232;
  angle[0] = std::acos(uv / (lu * lv)) * kDegrees;
  angle[1] = std::acos(-uw / (lu * lw)) * kDegrees;
  angle[2] = std::acos(vw / (lv * lw)) * kDegrees;
  *ierro = 0;
}

}  // extern "C"
