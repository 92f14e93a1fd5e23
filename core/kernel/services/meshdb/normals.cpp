#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

struct Normal {
  double x, y, z;
  double norm2() const { return x * x + y * y + z * z; }
};

// n = (P2 - P1) x (P3 - P1); zero length exactly when the triangle is degenerate.
Normal cross(const double* p1, const double* p2, const double* p3) {
  const double ax = p2[0] - p1[0], ay = p2[1] - p1[1], az = p2[2] - p1[2];
  const double bx = p3[0] - p1[0], by = p3[1] - p1[1], bz = p3[2] - p1[2];
  return {ay * bz - by * az, az * bx - bz * ax, ax * by - ay * bx};
}

Normal face_normal(const double* coord, const int* bface) {
  auto xyz = dravik::table<3>(coord);
  return cross(xyz.col(bface[0]), xyz.col(bface[1]), xyz.col(bface[2]));
}

// Writes n/|n| (scaled by sign) and returns true, or returns false for a degenerate n.
bool unit(const Normal& n, double sign, double* rface) {
  const double n2 = n.norm2();
  if (!(n2 > 0)) return false;
  const double s = sign / std::sqrt(n2);
  rface[0] = n.x * s;
  rface[1] = n.y * s;
  rface[2] = n.z * s;
  return true;
}

void zero(double* r) { r[0] = r[1] = r[2] = 0; }

}  // namespace

extern "C" {

void gnorfa(const int* /*npoin*/, const double* coord, const int* bface, double* rface) {
  if (!unit(face_normal(coord, bface), 1.0, rface)) zero(rface);
}

void gnorfaeps(const int* /*npoin*/, const double* coord, const int* bface, double* rface,
               int* ierro) {
  *ierro = 0;
  if (!unit(face_normal(coord, bface), 1.0, rface)) {
    zero(rface);
    *ierro = 1;
  }
}

void gnorfapeps(const double* p1, const double* p2, const double* p3, double* rface, int* ierro) {
  *ierro = unit(cross(p1, p2, p3), 1.0, rface) ? 0 : 1;
}

void gnorfa2(const int* /*npoin*/, const double* coord, const int* bface, double* rface,
             double* coog, double* norm) {
  auto xyz = dravik::table<3>(coord);
  for (int i = 1; i <= 3; ++i)
    coog[i - 1] = (xyz(i, bface[0]) + xyz(i, bface[1]) + xyz(i, bface[2])) / 3.0;
  const Normal n = face_normal(coord, bface);
  if (unit(n, 1.0, rface)) {
    *norm = std::sqrt(n.norm2());
  } else {
    zero(rface);
    *norm = 0;
  }
}

void gnorfa_un(const int* /*npoin*/, const double* coord, const int* bface, double* nrm) {
  const Normal n = face_normal(coord, bface);
  nrm[0] = n.x;
  nrm[1] = n.y;
  nrm[2] = n.z;
}

void gnorfa_out(const int* /*npoin*/, const double* coord, const int* bface, double* rface) {
  if (!unit(face_normal(coord, bface), -1.0, rface)) zero(rface);
}

void grnofa2(const double* x1, const double* x2, const double* x3, double* nor, double* air) {
  // (x3 - x1) x (x2 - x1): the layer builders' triangles are read third point first.
  const Normal c = cross(x1, x3, x2);
  if (unit(c, 1.0, nor)) {
    *air = 0.5 * std::sqrt(c.norm2());
  } else {
    nor[0] = nor[1] = nor[2] = 1e12;
    *air = 0.0;
  }
}

void grnofa(const double* x1, const double* x2, const double* x3, double* nor) {
  double air;
  grnofa2(x1, x2, x3, nor, &air);
}

void grnofa3(const int* ndimn, const int*, const int* ip1, const int* ip2, const int* ip3,
             const double* coord, double* nor, double* air) {
  const int nd = *ndimn;
  grnofa2(coord + nd * (*ip1 - 1), coord + nd * (*ip2 - 1), coord + nd * (*ip3 - 1), nor, air);
}

}  // extern "C"
