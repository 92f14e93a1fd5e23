#include "core/kernel/services/mesh_walks/point_location.h"

#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/kernel/services/quality/tet_kernels.h"

namespace {

using dravik::ffmt::List;

// The ends of edge i of a triangle (the edge opposite vertex i).
constexpr int kEdgeEnds[3][2] = {{2, 3}, {3, 1}, {1, 2}};

void copy3(const double* from, double* to) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// Squared distance over the first `rows` components (at most 3).
double dist2(const double* a, const double* b, int rows = 3) {
  double d = 0;
  for (int i = 0; i < rows && i < 3; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
  return d;
}

}  // namespace

extern "C" {

void isinedge2loc(const int* /*ndimn*/, const int* /*npoin*/, const double* coord, const int* bedge,
                  const double* coop, double* dist, double* bary, double* coon, int* ans,
                  int* icase) {
  auto xyz = dravik::table<3>(coord);
  const double* a = xyz.col(bedge[0]);
  const double* b = xyz.col(bedge[1]);
  double paab = 0, pbab = 0;
  for (int i = 0; i < 3; ++i) {
    const double ab = b[i] - a[i];
    paab += (a[i] - coop[i]) * ab;
    pbab += (b[i] - coop[i]) * ab;
  }
  // The difference of the two products is the squared length of AB.
  const double len2 = pbab - paab;
  if (!(std::fabs(len2) > 0)) {
    *ans = 0;
    *icase = 0;
    *dist = 1e15;
    return;
  }
  const double t = -paab / len2;
  bary[0] = 1 - t;
  bary[1] = t;
  *ans = 1;
  *icase = 0;
  if (std::fabs(1 - bary[0]) <= 1e-8) {
    for (int i = 0; i < 3; ++i) coon[i] = a[i];
  } else if (std::fabs(1 - t) <= 1e-8) {
    for (int i = 0; i < 3; ++i) coon[i] = b[i];
  } else if (t >= 0 && t <= 1) {
    for (int i = 0; i < 3; ++i) coon[i] = t * b[i] + (1 - t) * a[i];
  } else {
    *ans = 0;
    const bool past_b = t > 1;
    *icase = past_b ? 2 : 1;
    bary[0] = past_b ? 0 : 1;
    bary[1] = past_b ? 1 : 0;
    for (int i = 0; i < 3; ++i) coon[i] = past_b ? b[i] : a[i];
  }
  double d2 = 0;
  for (int i = 0; i < 3; ++i) d2 += (coon[i] - coop[i]) * (coon[i] - coop[i]);
  *dist = std::sqrt(d2);
}

void isinfedge2loc(const int* ndimn, const int* npoin, const double* coord, const int* iedge,
                   const int* bface, const double* coop, double* dist, double* bary, double* coon,
                   int* ans, int* icase) {
  const int e = *iedge;
  if (e < 1 || e > 3) {
    (List() << "  ## ERROR: INVALID EDGE " << e).write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const int k1 = kEdgeEnds[e - 1][0], k2 = kEdgeEnds[e - 1][1];
  const int bedge[2] = {bface[k1 - 1], bface[k2 - 1]};
  // A segment of no length writes neither weights nor point: give them the first end, so that
  // nothing undefined reaches the caller (its distance 1e15 already rules it out).
  double ebar[2] = {1, 0};
  copy3(dravik::table<3>(coord).col(bedge[0]), coon);
  int ecase = 0;
  isinedge2loc(ndimn, npoin, coord, bedge, coop, dist, ebar, coon, ans, &ecase);
  *icase = ecase == 0 ? 10 + e : (ecase == 1 ? k1 : k2);
  bary[e - 1] = 0;
  bary[k1 - 1] = ebar[0];
  bary[k2 - 1] = ebar[1];
}

void isinbifedge2loc(const int* ndimn, const int* npoin, const double* coord, const int* iedg1,
                     const int* iedg2, const int* bface, const double* coop, double* dist,
                     double* bary, double* coon, int* ans, int* icase) {
  isinfedge2loc(ndimn, npoin, coord, iedg1, bface, coop, dist, bary, coon, ans, icase);
  double dist2nd, bary2nd[3], coon2nd[3];
  int ans2nd, icase2nd;
  isinfedge2loc(ndimn, npoin, coord, iedg2, bface, coop, &dist2nd, bary2nd, coon2nd, &ans2nd,
                &icase2nd);
  if (*dist > dist2nd) {
    *dist = dist2nd;
    copy3(bary2nd, bary);
    copy3(coon2nd, coon);
    *ans = ans2nd;
    *icase = icase2nd;
  }
}

void isinface2loc(const int* ndimn, const int* npoin, const double* coord, const int* bface,
                  const double* normal, const double* coop, double* dist, double* bary,
                  double* coon, int* ans, int* icase) {
  *ans = 0;
  const double* n = normal;
  if (std::fabs(1 - (n[0] * n[0] + n[1] * n[1] + n[2] * n[2])) > 0.001) {
    *dist = 1e25;
    return;
  }
  auto xyz = dravik::table<3>(coord);
  const double* v1 = xyz.col(bface[0]);
  const double* v2 = xyz.col(bface[1]);
  const double* v3 = xyz.col(bface[2]);
  const double w = (coop[0] - v1[0]) * n[0] + (coop[1] - v1[1]) * n[1] + (coop[2] - v1[2]) * n[2];
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = coop[i] - w * n[i];
  copy3(q, coon);
  *dist = std::fabs(w);

  double a[3], b[3], c[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = v2[i] - q[i];
    b[i] = v3[i] - q[i];
  }
  crosprod3(a, b, c);
  bary[0] = c[0] * n[0] + c[1] * n[1] + c[2] * n[2];
  for (int i = 0; i < 3; ++i) {
    a[i] = q[i] - v1[i];
    b[i] = v3[i] - v1[i];
  }
  crosprod3(a, b, c);
  bary[1] = c[0] * n[0] + c[1] * n[1] + c[2] * n[2];
  for (int i = 0; i < 3; ++i) {
    a[i] = v2[i] - v1[i];
    b[i] = q[i] - v1[i];
  }
  crosprod3(a, b, c);
  bary[2] = c[0] * n[0] + c[1] * n[1] + c[2] * n[2];

  int neg[3], pos[3], nneg = 0, npos = 0;
  for (int i = 1; i <= 3; ++i) {
    if (bary[i - 1] < 0)
      neg[nneg++] = i;
    else
      pos[npos++] = i;
  }
  if (nneg == 0) {
    *icase = 0;
    *ans = 1;
  } else if (nneg == 1) {
    isinfedge2loc(ndimn, npoin, coord, &neg[0], bface, coop, dist, bary, coon, ans, icase);
  } else if (nneg == 2) {
    // The two edges other than the one opposite the vertex whose weight is not negative.
    int e1 = pos[0] == 1 ? 2 : 1;
    int e2 = pos[0] == 3 ? 2 : 3;
    isinbifedge2loc(ndimn, npoin, coord, &e1, &e2, bface, coop, dist, bary, coon, ans, icase);
  } else {
    (List() << "  ## ERROR : INTERNAL NNEG = " << nneg).write();
    (List() << " dist " << *dist << " icase " << *icase).write();
    (List() << " face bary " << bary[0] << bary[1] << bary[2]).write();
  }
}

void distface2loc(const int* /*ndimn*/, const int* /*npoin*/, const double* coord, const int* bface,
                  const double* normal, const double* coop, double* dist) {
  const double* v1 = dravik::table<3>(coord).col(bface[0]);
  *dist = std::fabs((coop[0] - v1[0]) * normal[0] + (coop[1] - v1[1]) * normal[1] +
                    (coop[2] - v1[2]) * normal[2]);
}

void kr_ipclo(const int* ndimn, const int* /*nnode*/, const double* coop, const int* /*npoib*/,
              const double* coorb, const int* bfacb, int* ieclo, int* ipclo) {
  auto xyz = dravik::table(coorb, *ndimn);
  int best = 1;
  double dbest = dist2(coop, xyz.col(bfacb[0]), *ndimn);
  for (int k = 2; k <= 3; ++k) {
    const double d = dist2(coop, xyz.col(bfacb[k - 1]), *ndimn);
    if (d < dbest) {
      dbest = d;
      best = k;
    }
  }
  *ieclo = best;
  *ipclo = bfacb[best - 1];
}

void kr_ieclo(const int* ndimn, const int* /*nnode*/, const double* coop, const int* /*npoib*/,
              const double* coorb, const int* bfacb, int* ieclo) {
  auto xyz = dravik::table(coorb, *ndimn);
  double d[3];
  for (int k = 0; k < 3; ++k) {
    ieclo[k] = k + 1;
    d[k] = dist2(coop, xyz.col(bfacb[k]), *ndimn);
  }
  int three = 3;
  qsortri(&three, d, ieclo);
}

double hreftri(const double* coo1, const double* coo2, const double* coo3) {
  const double a = dist2(coo1, coo2), b = dist2(coo1, coo3), c = dist2(coo3, coo2);
  return a < b ? (a < c ? a : c) : (b < c ? b : c);
}

}  // extern "C"
