#include "ruzarezo/log_simplex/visualisation_meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/symmetric_eigen.h"
#include "trellio/trellio.h"

namespace {

constexpr double kTwoPi = 6.2831853072;
constexpr double kPi = 3.1415926536;
constexpr double kHalfPi = 1.5707963268;

int ring_count(int nbrPhi) {
  const double dphi = kPi / nbrPhi;
  int rings = 0;
  for (double phi = dphi - kHalfPi; rings == 0 || phi < kHalfPi; phi += dphi) ++rings;
  return rings;
}

// Largest size 1/sqrt(l) over the eigenvalues of every metric.
double largest_size(int dim, int nbrMet, const double* AllMet) {
  double len = 0.0;
  const int siz = dim == 2 ? 3 : 6;
  for (int i = 0; i < nbrMet; ++i) {
    double val[3], vec[9];
    if (dim == 2)
      eigen2(AllMet + siz * i, val, vec);
    else
      eigen3(AllMet + siz * i, val, vec);
    for (int k = 0; k < dim; ++k) len = std::max(len, 1.0 / std::sqrt(val[k]));
  }
  return len;
}

struct Drawing {
  std::vector<double> crd;
  std::vector<int> ent;
  int nv = 0, ne = 0;
};

Drawing draw_ball(int dim, double* met, int steps) {
  Drawing d;
  if (dim == 2) {
    d.crd.resize(2 * steps);
    d.ent.resize(2 * steps);
    d.nv = steps;
    VisuMetric2(met, d.crd.data(), d.ent.data(), steps, &d.ne);
  } else {
    const int rings = ring_count(steps);
    d.crd.resize(3 * (2 + steps * rings));
    d.ent.resize(3 * 2 * steps * rings);
    VisuMetric3(met, d.crd.data(), d.ent.data(), &d.nv, &d.ne, steps, steps);
  }
  return d;
}

bool write_mesh(int dim, const char* name, const Drawing& srf, const std::vector<Drawing>& balls,
                int nbrSubPts, const double* subPts) {
  const int64_t h = ZmfOpenMesh(name, ZmfWrite, 2, dim);
  if (h == 0) return false;
  bool ok = true;
  int64_t nv = srf.nv + nbrSubPts, ne = srf.ne;
  for (const Drawing& b : balls) nv += b.nv, ne += b.ne;
  auto vertex = [&](const double* p, int ref) {
    ok = ok && (dim == 2 ? ZmfSetLin(h, ZmfVertices, p[0], p[1], ref)
                         : ZmfSetLin(h, ZmfVertices, p[0], p[1], p[2], ref)) == 1;
  };
  auto entity = [&](const int* e, int shift, int ref) {
    ok = ok && (dim == 2 ? ZmfSetLin(h, ZmfEdges, e[0] + shift, e[1] + shift, ref)
                         : ZmfSetLin(h, ZmfTriangles, e[0] + shift, e[1] + shift, e[2] + shift,
                                     ref)) == 1;
  };
  ok = ok && ZmfSetKwd(h, ZmfVertices, nv) == 1;
  for (int i = 0; i < srf.nv; ++i) vertex(&srf.crd[dim * i], 0);
  for (size_t m = 0; m < balls.size(); ++m)
    for (int i = 0; i < balls[m].nv; ++i) vertex(&balls[m].crd[dim * i], static_cast<int>(m) + 1);
  for (int i = 0; i < nbrSubPts; ++i) vertex(subPts + 3 * i, static_cast<int>(balls.size()) + 1);
  ok = ok && ZmfSetKwd(h, dim == 2 ? ZmfEdges : ZmfTriangles, ne) == 1;
  for (int i = 0; i < srf.ne; ++i) entity(&srf.ent[dim * i], 0, 0);
  int shift = srf.nv;
  for (size_t m = 0; m < balls.size(); ++m) {
    for (int i = 0; i < balls[m].ne; ++i)
      entity(&balls[m].ent[dim * i], shift, static_cast<int>(m) + 1);
    shift += balls[m].nv;
  }
  if (!ok) {
    ZmfAbortMesh(h);
    return false;
  }
  return ZmfCloseMesh(h) == 1;
}

}  // namespace

namespace dravik::detail {

void latitude_sphere(int nbrTheta, int nbrPhi, double* crd, int* idxTri, int* nbrVer, int* nbrTri) {
  const int n = nbrTheta;
  const double dphi = kPi / nbrPhi;
  int nv = 0;
  auto point = [&](double x, double y, double z) {
    double* p = crd + 3 * nv++;
    p[0] = x, p[1] = y, p[2] = z;
  };
  point(0, 0, -1);
  int rings = 0;
  for (double phi = dphi - kHalfPi; rings == 0 || phi < kHalfPi; phi += dphi, ++rings)
    for (int i = 0; i < n; ++i) {
      const double t = kTwoPi * i / n;
      point(std::cos(t) * std::cos(phi), std::sin(t) * std::cos(phi), std::sin(phi));
    }
  point(0, 0, 1);

  int nt = 0;
  auto tri = [&](int a, int b, int c) {
    int* t = idxTri + 3 * nt++;
    t[0] = a, t[1] = b, t[2] = c;
  };
  // Every triangle turns counter-clockwise seen from outside, so the surface bounds the ball.
  for (int k = 0; k <= n - 2; ++k) tri(1, k + 3, k + 2);
  tri(1, 2, n + 1);
  for (int r = 1; r < rings; ++r) {
    const int b = 2 + r * n;
    for (int v = b; v <= b + n - 2; ++v) {
      tri(v, v - n, v + 1);
      tri(v + 1, v - n, v + 1 - n);
    }
    const int v = b + n - 1;
    tri(v, v - n, b);
    tri(b - n, b, v - n);
  }
  const int N = nv;
  for (int k = 0; k <= n - 2; ++k) tri(N - n + k, N - n + k + 1, N);
  tri(N - n, N, N - 1);
  *nbrVer = nv;
  *nbrTri = nt;
}

}  // namespace dravik::detail

extern "C" {

int VisuMetric2(double* Met, double* crd, int* idxEdg, int nbrVer, int* nbrEdg) {
  for (int i = 0; i < nbrVer; ++i) {
    const double t = i * kTwoPi / nbrVer, x = std::cos(t), y = std::sin(t);
    const double q = x * (Met[0] * x + 2 * Met[1] * y) + y * (y * Met[2]);
    crd[2 * i] = x / std::sqrt(q);
    crd[2 * i + 1] = y / std::sqrt(q);
    idxEdg[2 * i] = i + 1;
    idxEdg[2 * i + 1] = i + 2;
  }
  if (nbrVer > 0) idxEdg[2 * nbrVer - 1] = 1;
  *nbrEdg = nbrVer;
  return 1;
}

int VisuMetric3(double* Met, double* crd, int* idxTri, int* nbrVer, int* nbrTri, int nbrTheta,
                int nbrPhi) {
  double val[3], vec[9], axis[3][3], h[3];
  eigen3(Met, val, vec);
  for (int k = 0; k < 3; ++k) {
    h[k] = 1.0 / std::sqrt(val[k]);
    const double* e = vec + 3 * k;
    const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    for (int c = 0; c < 3; ++c) axis[k][c] = h[k] * e[c] / len;
  }
  const int imax = h[2] > std::max(h[0], h[1]) ? 2 : (h[0] < h[1] ? 1 : 0);
  int imin = std::min(h[0], h[1]) > h[2] ? 2 : (h[1] < h[0] ? 1 : 0);
  if (imin == imax) imin = (imax + 1) % 3;
  const int imid = 3 - imax - imin;

  dravik::detail::latitude_sphere(nbrTheta, nbrPhi, crd, idxTri, nbrVer, nbrTri);
  for (int i = 0; i < *nbrVer; ++i) {
    double* p = crd + 3 * i;
    const double x = p[0], y = p[1], z = p[2];
    for (int c = 0; c < 3; ++c) p[c] = x * axis[imin][c] + y * axis[imid][c] + z * axis[imax][c];
  }
  return 1;
}

int VisuMetSurf(int dim, int deg, poly3d pol, int nbrMet, double* AllMet, int nbrSubPts,
                double* subPts, const char* mshNam) {
  if (dim != 2 && dim != 3) {
    std::printf(nbrMet > 0 ? "  ##ERROR : gpk_Eigen : invalid dimension"
                           : "  ##ERROR : VisuMetSurf : invalid dimension\n");
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  int res = 0;
  dravik::run_entry([&] {
    const double maxLen = 2.0 * (nbrMet > 0 ? largest_size(dim, nbrMet, AllMet) : 1.0e6);
    double idn2[3] = {1, 0, 1}, idn3[6] = {1, 0, 0, 1, 0, 1};
    Drawing srf = draw_ball(dim, dim == 2 ? idn2 : idn3, 400);
    for (int i = 0; i < srf.nv; ++i) {
      double* p = &srf.crd[dim * i];
      double x[3] = {p[0], p[1], dim == 3 ? p[2] : 0.0};
      const double rad = 1.0 / std::pow(std::fabs(EvalPolHorner(dim, deg, pol, x)), 1.0 / deg);
      const double s = std::min(maxLen, rad);
      for (int c = 0; c < dim; ++c) p[c] *= s;
    }
    std::vector<Drawing> balls;
    for (int m = 0; m < nbrMet; ++m)
      balls.push_back(draw_ball(dim, AllMet + (dim == 2 ? 3 : 6) * m, 100));
    res = write_mesh(dim, mshNam, srf, balls, nbrSubPts, subPts) ? 1 : 0;
  });
  return res;
}

}  // extern "C"
