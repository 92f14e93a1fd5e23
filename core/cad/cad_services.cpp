#include "core/cad/cad_services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/cad_model/model.h"
#include "core/kernel/base/highorder/bezier_tables.h"
#include "core/kernel/base/highorder/face_nodes.h"
#include "core/mesh/mesh_record.h"
#include "ruzarezo/element_kernel/pk_geometry.h"

namespace {

namespace ho = dravik::highorder;

constexpr int kEdgeNodes10 = 11;
constexpr int kTriNodes10 = 66;
constexpr int kMaxHoDegree = 4;

// 0 when the record of izor holds CAD face isurf with its handles and senses; else the code of
// the first check that fails, in the order of the projection's table.
int face_status(int64_t* izor, int isurf) {
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr) return 1;
  if (msh->ncadsrf < 1) return 2;
  if (msh->cadsrf == nullptr) return 3;
  if (msh->cadori == nullptr) return 4;
  if (isurf < 1 || isurf > msh->ncadsrf) return 5;
  return 0;
}

// 0 when the record of izor holds CAD edge iedge; else 1, with the line saying why when asked.
int edge_status(int64_t* izor, int iedge, bool say) {
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  const char* why = nullptr;
  if (msh == nullptr)
    why = " null mesh \n";
  else if (msh->ncadedg < 1)
    why = " null ncadedg \n";
  else if (msh->cadedg == nullptr)
    why = " null cadedg \n";
  else if (iedge < 1 || iedge > msh->ncadedg) {
    if (say) std::printf(" invalid line  %d \n", iedge);
    return 1;
  }
  if (why == nullptr) return 0;
  if (say) std::fputs(why, stdout);
  return 1;
}

// Point and oriented unit normal of face isurf (checked) at uv: false when the evaluation fails.
bool face_point(const DravikMesh* msh, int isurf, const double* uv, double* xyz, double* nor) {
  double ev[18];
  if (EG_evaluate(msh->cadsrf[isurf - 1], uv, ev) != CAD_SUCCESS) return false;
  double n[3];
  const double len = dravik_CrsNorm(ev + 3, ev + 6, n);
  // A zero cross product (a pole) stays zero.
  double scale = len > 0 ? 1 / len : 0.0;
  if (msh->cadori[isurf - 1] != 1) scale = -scale;
  for (int c = 0; c < 3; ++c) xyz[c] = ev[c], nor[c] = n[c] * scale;
  return true;
}

using dravik::detail::wrong_coefficients;

// Node of the degree-10 triangle with multi-index (a, b, c).
int tri_node10(int a, int b, int c) {
  if (a < 0 || b < 0 || c < 0 || a + b + c != 10) wrong_coefficients();
  const int pos = ho::triangle_position(10, a, b);
  if (pos < 0 || pos >= kTriNodes10) wrong_coefficients();
  return ho::P10TriBez2Lag[pos];
}

// At a pole of face isurf a whole parameter line maps to one point: the line from there to
// `other` runs along the face only when the pole takes the other point's value of the
// collapsed parameter. pole is the corner to settle, in place.
void settle_pole(int64_t* izor, int isurf, double* pole, const double* other) {
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  if (face_status(izor, isurf) != 0) return;
  double ev[18];
  if (EG_evaluate(msh->cadsrf[isurf - 1], pole, ev) != CAD_SUCCESS) return;
  const double su = std::sqrt(ev[3] * ev[3] + ev[4] * ev[4] + ev[5] * ev[5]);
  const double sv = std::sqrt(ev[6] * ev[6] + ev[7] * ev[7] + ev[8] * ev[8]);
  if (su < 1e-10 * sv) pole[0] = other[0];
  if (sv < 1e-10 * su) pole[1] = other[1];
}

// The lattice pair (width 2) whose arc-length pair is `target`: the arc-length fraction grows
// along the 11 nodes, and is inverted linearly between the two nodes that bracket it.
void edge_lattice_at(const double* geo10, const double* bary, const double* target, double* lam) {
  const double t = target[1];
  int pos = 0;
  while (pos < kEdgeNodes10 - 2 && bary[2 * ho::P10EdgBez2Lag[pos + 1] + 1] < t) ++pos;
  const int n0 = ho::P10EdgBez2Lag[pos], n1 = ho::P10EdgBez2Lag[pos + 1];
  const double s0 = bary[2 * n0 + 1], s1 = bary[2 * n1 + 1];
  const double mu = s1 > s0 ? std::clamp((t - s0) / (s1 - s0), 0.0, 1.0) : 0.0;
  for (int c = 0; c < 2; ++c) lam[c] = (1 - mu) * geo10[2 * n0 + c] + mu * geo10[2 * n1 + c];
}

// The lattice triple (width 3) whose area triple is `target`: the sub-triangle of the degree-10
// lattice whose image holds it, interpolated linearly there (the one it misses least, when
// rounding leaves it in none).
void triangle_lattice_at(const double* geo10, const double* bary, const double* target,
                         double* lam) {
  double best = HUGE_VAL;
  auto try_cell = [&](int n0, int n1, int n2) {
    const double *t0 = bary + 3 * n0, *t1 = bary + 3 * n1, *t2 = bary + 3 * n2;
    const double a11 = t1[0] - t0[0], a12 = t2[0] - t0[0], a21 = t1[1] - t0[1], a22 = t2[1] - t0[1];
    const double det = a11 * a22 - a12 * a21;
    if (!(std::fabs(det) > 0)) return;
    const double r1 = target[0] - t0[0], r2 = target[1] - t0[1];
    const double m1 = (r1 * a22 - a12 * r2) / det, m2 = (a11 * r2 - a21 * r1) / det;
    const double miss = std::max({-m1, -m2, m1 + m2 - 1, 0.0});
    if (miss >= best) return;
    best = miss;
    for (int c = 0; c < 3; ++c)
      lam[c] = geo10[3 * n0 + c] + m1 * (geo10[3 * n1 + c] - geo10[3 * n0 + c]) +
               m2 * (geo10[3 * n2 + c] - geo10[3 * n0 + c]);
  };
  for (int a = 0; a < 10 && best > 0; ++a)
    for (int b = 0; a + b < 10 && best > 0; ++b) {
      const int c = 9 - a - b;
      try_cell(tri_node10(a + 1, b, c), tri_node10(a, b + 1, c), tri_node10(a, b, c + 1));
      if (c >= 1 && best > 0)
        try_cell(tri_node10(a + 1, b + 1, c - 1), tri_node10(a, b + 1, c), tri_node10(a + 1, b, c));
    }
}

// Parameters (width npar) of barycentrics lam (width w) over the corner parameters q.
void blend(const double* lam, int w, const double* const* q, int npar, double* out) {
  for (int c = 0; c < npar; ++c) {
    out[c] = 0;
    for (int i = 0; i < w; ++i) out[c] += lam[i] * q[i][c];
  }
}

// The degree message and ierro for a degree the node routines refuse; false when deg is served.
bool refuse_degree(int deg, int* ierro) {
  *ierro = 0;
  if (deg <= 1) return true;
  if (deg <= kMaxHoDegree) return false;
  std::printf("**** cad_projsurfedgehonodes : wrong degree in input\n");
  *ierro = 1;
  return true;
}

}  // namespace

extern "C" {

void cad_projsurf(int64_t* izor, const int* isurf, const int* iguess, double* bconr, double* coon,
                  int* ierro) {
  *ierro = face_status(izor, *isurf);
  if (*ierro != 0) return;
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  ego face = msh->cadsrf[*isurf - 1];
  double uv[2] = {bconr[0], bconr[1]}, hit[3];
  int st = *iguess == 1 ? EG_invEvaluateGuess(face, coon, uv, hit) : CAD_NOTFOUND;
  if (st != CAD_SUCCESS) {
    uv[0] = bconr[0], uv[1] = bconr[1];
    st = EG_invEvaluate(face, coon, uv, hit);
  }
  if (st != CAD_SUCCESS) {
    *ierro = 6;
    return;
  }
  double xyz[3], nor[3];
  if (!face_point(msh, *isurf, uv, xyz, nor)) {
    *ierro = 7;
    return;
  }
  bconr[0] = uv[0], bconr[1] = uv[1];
  for (int c = 0; c < 3; ++c) coon[c] = xyz[c], bconr[2 + c] = nor[c];
}

void cad_evalsurf(int64_t* izor, const int* isurf, double* bconr, double* coon, int* ierro) {
  *ierro = 1;
  if (face_status(izor, *isurf) != 0) return;
  double xyz[3], nor[3];
  if (!face_point(dravik_zor2Mesh(izor), *isurf, bconr, xyz, nor)) return;
  for (int c = 0; c < 3; ++c) coon[c] = xyz[c], bconr[2 + c] = nor[c];
  *ierro = 0;
}

void cad_projline(int64_t* izor, const int* iedge, double* bconr, double* coon, int* ierro) {
  *ierro = 1;
  if (edge_status(izor, *iedge, false) != 0) return;
  ego edge = dravik_zor2Mesh(izor)->cadedg[*iedge - 1];
  double t = 0, hit[3], ev[9];
  if (EG_invEvaluate(edge, coon, &t, hit) != CAD_SUCCESS) return;
  if (EG_evaluate(edge, &t, ev) != CAD_SUCCESS) return;
  bconr[0] = t;
  for (int c = 0; c < 3; ++c) coon[c] = ev[c];
  *ierro = 0;
}

void cad_evalline(int64_t* izor, const int* iline, const double* u, double* coon, int* ierro) {
  *ierro = 1;
  if (edge_status(izor, *iline, true) != 0) return;
  double ev[9];
  if (EG_evaluate(dravik_zor2Mesh(izor)->cadedg[*iline - 1], u, ev) != CAD_SUCCESS) return;
  for (int c = 0; c < 3; ++c) coon[c] = ev[c];
  *ierro = 0;
}

double dravik_CrsNorm(const double* u, const double* v, double* w) {
  w[0] = u[1] * v[2] - u[2] * v[1];
  w[1] = u[2] * v[0] - u[0] * v[2];
  w[2] = u[0] * v[1] - u[1] * v[0];
  return std::sqrt(std::fabs(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));
}

double dravik_TriArea(const double* crd0, const double* crd1, const double* crd2) {
  const double a[3] = {crd2[0] - crd0[0], crd2[1] - crd0[1], crd2[2] - crd0[2]};
  const double b[3] = {crd0[0] - crd1[0], crd0[1] - crd1[1], crd0[2] - crd1[2]};
  double w[3];
  return 0.5 * dravik_CrsNorm(a, b, w);
}

void dravik_getArcBaryP10(int64_t* izor, const int* mod, const int* isurf, const double* uv1,
                          const double* uv2, double* bary, const double* geomP10, int* ierro) {
  *ierro = 0;
  const double* q[2] = {uv1, uv2};
  const int npar = *mod == 1 ? 2 : 1;
  // Points of the nodes in their positional order along the edge.
  double pts[kEdgeNodes10][3];
  for (int pos = 0; pos < kEdgeNodes10 && *ierro == 0; ++pos) {
    double rec[5] = {0, 0, 0, 0, 0};
    blend(geomP10 + 2 * ho::P10EdgBez2Lag[pos], 2, q, npar, rec);
    if (*mod == 1)
      cad_evalsurf(izor, isurf, rec, pts[pos], ierro);
    else
      cad_evalline(izor, isurf, rec, pts[pos], ierro);
  }
  double s[kEdgeNodes10] = {0};
  for (int pos = 1; pos < kEdgeNodes10 && *ierro == 0; ++pos) {
    const double d[3] = {pts[pos][0] - pts[pos - 1][0], pts[pos][1] - pts[pos - 1][1],
                         pts[pos][2] - pts[pos - 1][2]};
    s[pos] = s[pos - 1] + std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  }
  const double len = s[kEdgeNodes10 - 1];
  // Without points or length there are no arc-length fractions: keep the lattice's own.
  if (*ierro != 0 || !(len > 0)) {
    for (int r = 0; r < 2 * kEdgeNodes10; ++r) bary[r] = geomP10[r];
    *ierro = 1;
    return;
  }
  for (int pos = 0; pos < kEdgeNodes10; ++pos) {
    const int n = ho::P10EdgBez2Lag[pos];
    bary[2 * n] = 1 - s[pos] / len;
    bary[2 * n + 1] = s[pos] / len;
  }
}

double dravik_computeCurvedAreaP10(int64_t* izor, const int* isurf, const double* bconr1,
                                   const double* bconr2, const double* bconr3,
                                   const double* geomP10, int* ierro) {
  *ierro = 0;
  const double* q[3] = {bconr1, bconr2, bconr3};
  double pts[kTriNodes10][3];
  for (int n = 0; n < kTriNodes10; ++n) {
    double rec[5];
    blend(geomP10 + 3 * n, 3, q, 5, rec);
    int st = 0;
    cad_evalsurf(izor, isurf, rec, pts[n], &st);
    if (st != 0) {
      *ierro = 1;
      return 0;
    }
  }
  double area = 0;
  for (int a = 0; a < 10; ++a)
    for (int b = 0; a + b < 10; ++b) {
      const int c = 9 - a - b;
      area += dravik_TriArea(pts[tri_node10(a + 1, b, c)], pts[tri_node10(a, b + 1, c)],
                             pts[tri_node10(a, b, c + 1)]);
      if (c >= 1)
        area += dravik_TriArea(pts[tri_node10(a + 1, b + 1, c - 1)], pts[tri_node10(a, b + 1, c)],
                               pts[tri_node10(a + 1, b, c)]);
    }
  return area;
}

void dravik_getTriangleBaryP10(int64_t* izor, const int* isurf, const double* uv1,
                               const double* uv2, const double* uv3, double* bary,
                               const double* geomP10, int* ierro) {
  *ierro = 0;
  double r[3][5] = {
      {uv1[0], uv1[1], 0, 0, 0}, {uv2[0], uv2[1], 0, 0, 0}, {uv3[0], uv3[1], 0, 0, 0}};
  const double* corner[3] = {r[0], r[1], r[2]};
  for (int n = 0; n < kTriNodes10 && *ierro == 0; ++n) {
    double p[5];
    blend(geomP10 + 3 * n, 3, corner, 5, p);
    const double* sub[3][3] = {{p, r[1], r[2]}, {r[0], p, r[2]}, {r[0], r[1], p}};
    double area[3], sum = 0;
    for (int i = 0; i < 3 && *ierro == 0; ++i) {
      area[i] =
          dravik_computeCurvedAreaP10(izor, isurf, sub[i][0], sub[i][1], sub[i][2], geomP10, ierro);
      sum += area[i];
    }
    if (*ierro == 0 && !(sum > 0)) *ierro = 1;
    if (*ierro == 0)
      for (int i = 0; i < 3; ++i) bary[3 * n + i] = area[i] / sum;
  }
  if (*ierro != 0)
    for (int k = 0; k < 3 * kTriNodes10; ++k) bary[k] = geomP10[k];
}

void cad_projedgehonodes(int64_t* izor, const int* deg, const int* mod, const int* isurf,
                         const double* uv1, const double* uv2, double* bconr, int* ierro) {
  if (refuse_degree(*deg, ierro)) return;
  double geo[2 * (kMaxHoDegree + 1)], geo10[2 * kEdgeNodes10], bary[2 * kEdgeNodes10];
  gpk_CreatePkGeometry(1, *deg, geo);
  gpk_CreatePkGeometry(1, 10, geo10);
  double a[2] = {uv1[0], *mod == 1 ? uv1[1] : 0.0}, b[2] = {uv2[0], *mod == 1 ? uv2[1] : 0.0};
  if (*mod == 1) {
    settle_pole(izor, *isurf, a, b);
    settle_pole(izor, *isurf, b, a);
  }
  dravik_getArcBaryP10(izor, mod, isurf, a, b, bary, geo10, ierro);
  const double* q[2] = {a, b};
  const int npar = *mod == 1 ? 2 : 1;
  for (int j = 2; j <= *deg; ++j) {
    // The node sits where the arc length reaches its own fraction, not at the nearest lattice
    // node: the curved element reads its nodes at (a, b)/deg. A failed walk gives no arc
    // lengths: the node keeps its nominal position.
    double lam[2] = {geo[2 * j], geo[2 * j + 1]};
    if (*ierro == 0) edge_lattice_at(geo10, bary, geo + 2 * j, lam);
    blend(lam, 2, q, npar, bconr + 5 * (j - 2));
  }
}

void cad_projsurfhonodes(int64_t* izor, const int* deg, const int* isurf, const double* uv1,
                         const double* uv2, const double* uv3, double* bconr, int* ierro) {
  if (refuse_degree(*deg, ierro)) return;
  constexpr int kMaxNodes = (kMaxHoDegree + 1) * (kMaxHoDegree + 2) / 2;
  double geo[3 * kMaxNodes], geo10[3 * kTriNodes10], bary[3 * kTriNodes10];
  gpk_CreatePkGeometry(2, *deg, geo);
  gpk_CreatePkGeometry(2, 10, geo10);
  // A corner at a pole takes the mean of the other two in its collapsed parameter.
  double c[3][2] = {{uv1[0], uv1[1]}, {uv2[0], uv2[1]}, {uv3[0], uv3[1]}};
  for (int i = 0; i < 3; ++i) {
    const double *o1 = c[(i + 1) % 3], *o2 = c[(i + 2) % 3];
    const double mean[2] = {0.5 * (o1[0] + o2[0]), 0.5 * (o1[1] + o2[1])};
    settle_pole(izor, *isurf, c[i], mean);
  }
  dravik_getTriangleBaryP10(izor, isurf, c[0], c[1], c[2], bary, geo10, ierro);
  const double* q[3] = {c[0], c[1], c[2]};
  const int nodes = (*deg + 1) * (*deg + 2) / 2;
  for (int j = 3; j < nodes; ++j) {
    double lam[3] = {geo[3 * j], geo[3 * j + 1], geo[3 * j + 2]};
    if (*ierro == 0) triangle_lattice_at(geo10, bary, geo + 3 * j, lam);
    blend(lam, 3, q, 2, bconr + 5 * (j - 3));
  }
}

}  // extern "C"
