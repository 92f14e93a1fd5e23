#include "core/cad/evaluate_pk.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/cad/spline_derivatives.h"

namespace dravik::detail::evalpk {

constexpr int kUnsupported = -23;    // the CAD library's status for an unsupported kind or order
constexpr int kMaxSurfaceOrder = 7;  // the 36 blocks of the work array
constexpr int kWork = 108;

// The deg-th derivative of sin and cos; a negative deg that is not a multiple of 4 gives 0.
double dsin(int deg, double u) {
  switch (deg % 4) {
    case 0:
      return std::sin(u);
    case 1:
      return std::cos(u);
    case 2:
      return -std::sin(u);
    case 3:
      return -std::cos(u);
    default:
      return 0.0;
  }
}

double dcos(int deg, double u) {
  switch (deg % 4) {
    case 0:
      return std::cos(u);
    case 1:
      return -std::sin(u);
    case 2:
      return -std::cos(u);
    case 3:
      return std::sin(u);
    default:
      return 0.0;
  }
}

int nblocks(int deg) { return (deg + 1) * (deg + 2) / 2; }

// Local pairs (a, b) of a conic in its plane: block 0 gains the origin, every block is
// a x + b y in the stored axes (dim 2 for a pcurve, 3 for a curve).
void map_plane_frame(int dim, int deg, const double* axes, const double* local, double* eval) {
  const double* o = axes;
  const double* x = axes + dim;
  const double* y = axes + 2 * dim;
  for (int k = 0; k <= deg; ++k) {
    for (int c = 0; c < dim; ++c) {
      eval[dim * k + c] = (k == 0 ? o[c] : 0.0) + local[2 * k] * x[c] + local[2 * k + 1] * y[c];
    }
  }
}

// Surface blocks in a frame of origin and three axes: a x + b y + c z, the origin added to S.
void map_space_frame(int deg, const double* axes, const double* local, double* eval) {
  for (int b = 0; b < nblocks(deg); ++b) {
    const double* l = local + 3 * b;
    for (int c = 0; c < 3; ++c) {
      eval[3 * b + c] =
          (b == 0 ? axes[c] : 0.0) + l[0] * axes[3 + c] + l[1] * axes[6 + c] + l[2] * axes[9 + c];
    }
  }
}

void put3(double* w, int n, int j, double a, double b, double c) {
  double* p = w + 3 * (n * (n + 1) / 2 + j);
  p[0] = a;
  p[1] = b;
  p[2] = c;
}

// Curves and pcurves; false for a kind without a rule.
bool conic(int dim, int mtype, int deg, const double* d, double u, double* eval) {
  double local[2 * 8];
  if (mtype == 1) {  // line
    for (int c = 0; c < dim; ++c) {
      eval[c] = d[c] + u * d[dim + c];
      eval[dim + c] = d[dim + c];
    }
    std::memset(eval + 2 * dim, 0, sizeof(double) * dim * (deg - 1));
    return true;
  }
  if (deg > 7) return false;
  const double* r = d + 3 * dim;
  for (int k = 0; k <= deg; ++k) {
    double* l = local + 2 * k;
    switch (mtype) {
      case 2:
        l[0] = r[0] * dcos(k, u);
        l[1] = r[0] * dsin(k, u);
        break;
      case 3:
        l[0] = r[0] * dcos(k, u);
        l[1] = r[1] * dsin(k, u);
        break;
      case 4:
        if (r[0] == 0.0) return false;
        l[0] = k == 0 ? u * u / (4 * r[0]) : k == 1 ? u / (2 * r[0]) : k == 2 ? 1 / (2 * r[0]) : 0;
        l[1] = k == 0 ? u : k == 1 ? 1.0 : 0.0;
        break;
      case 5:
        l[0] = r[0] * (k % 2 == 1 ? std::sinh(u) : std::cosh(u));
        l[1] = r[1] * (k % 2 == 1 ? std::cosh(u) : std::sinh(u));
        break;
      default:
        return false;
    }
  }
  map_plane_frame(dim, deg, d, local, eval);
  return true;
}

void sphere(int deg, const double* d, double u, double v, double* w, double* axes) {
  std::memcpy(axes, d, sizeof(double) * 9);
  const double* x = d + 3;
  const double* y = d + 6;
  double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
  const double len = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  double r = d[9];
  const double s = (len > 0.0 ? 1.0 / len : 1.0) * (r < 0.0 ? -1.0 : 1.0);
  r = std::fabs(r);
  for (int c = 0; c < 3; ++c) axes[9 + c] = z[c] * s;
  for (int n = 0; n <= deg; ++n) {
    for (int j = 0; j <= n; ++j) {
      put3(w, n, j, r * dcos(n - j, u) * dcos(j, v), r * dsin(n - j, u) * dcos(j, v),
           j == n ? r * dsin(n, v) : 0.0);
    }
  }
}

// Analytic surfaces in their stored frame (sphere, cylinder, torus, cone) into w.
void frame_surface(int mtype, int deg, const double* d, double u, double v, double* w) {
  const double* p = d + 12;
  if (mtype == 3) {  // cylinder
    put3(w, 0, 0, p[0] * std::cos(u), p[0] * std::sin(u), v);
    put3(w, 1, 1, 0, 0, 1);
    for (int n = 1; n <= deg; ++n) put3(w, n, 0, p[0] * dcos(n, u), p[0] * dsin(n, u), 0);
  } else if (mtype == 10) {  // cone
    const double sa = std::sin(p[0]), ca = std::cos(p[0]), rho = p[1] + v * sa;
    put3(w, 0, 0, rho * std::cos(u), rho * std::sin(u), v * ca);
    for (int n = 1; n <= deg; ++n) {
      put3(w, n, 0, rho * dcos(n, u), rho * dsin(n, u), 0);
      put3(w, n, 1, sa * dcos(n - 1, u), sa * dsin(n - 1, u), n == 1 ? ca : 0.0);
    }
  } else {  // torus
    const double big = p[0], r = p[1], rho = big + r * std::cos(v);
    put3(w, 0, 0, rho * std::cos(u), rho * std::sin(u), r * std::sin(v));
    for (int n = 1; n <= deg; ++n) {
      put3(w, n, 0, rho * dcos(n, u), rho * dsin(n, u), 0);
      for (int j = 1; j < n; ++j) {
        put3(w, n, j, r * dcos(j, v) * dcos(n - j, u), r * dcos(j, v) * dsin(n - j, u), 0);
      }
      put3(w, n, n, r * dcos(n, v) * std::cos(u), r * dcos(n, v) * std::sin(u), r * dsin(n, v));
    }
  }
}

// The generating curve's derivatives turned about the axis (point c, direction d) by u.
int revolution(int deg, const double* d, ego ref, double u, double v, double* eval) {
  double curve[kWork];
  const int st = EG_evaluatePk(deg, ref, &v, curve);
  if (st != 0) return st;
  const double* c = d;
  const double* a = d + 3;
  for (int n = 0; n <= deg; ++n) {
    for (int j = 0; j <= n; ++j) {
      const int i = n - j;
      double q[3];
      for (int k = 0; k < 3; ++k) q[k] = j == 0 ? curve[k] - c[k] : curve[3 * j + k];
      const double aq = a[0] * q[0] + a[1] * q[1] + a[2] * q[2];
      const double axq[3] = {a[1] * q[2] - a[2] * q[1], a[2] * q[0] - a[0] * q[2],
                             a[0] * q[1] - a[1] * q[0]};
      const double g = i == 0 ? 1.0 - std::cos(u) : -dcos(i, u);
      double* out = eval + 3 * (n * (n + 1) / 2 + j);
      for (int k = 0; k < 3; ++k) {
        out[k] = (n == 0 ? c[k] : 0.0) + dcos(i, u) * q[k] + aq * a[k] * g + axq[k] * dsin(i, u);
      }
    }
  }
  return 0;
}

int unsupported(int mtype, int oclass) {
  std::printf(" EG_evaluatePk : not implemented with type %d of class %d\n", mtype, oclass);
  return kUnsupported;
}

int evaluate_surface(int deg, int mtype, ego ref, const int* header, const double* d,
                     const double* uv, double* eval) {
  const double u = uv[0], v = uv[1];
  switch (mtype) {
    case 1:  // plane
      for (int c = 0; c < 3; ++c) {
        eval[c] = d[c] + u * d[3 + c] + v * d[6 + c];
        eval[3 + c] = d[3 + c];
        eval[6 + c] = d[6 + c];
      }
      std::memset(eval + 9, 0, sizeof(double) * 3 * (nblocks(deg) - 3));
      return 0;
    case 7:
      return EG_bezier2dDeriv(deg, header, d, uv, eval);
    case 8:
      return EG_spline2dDeriv(deg, header, d, uv, eval);
    case 2:
    case 3:
    case 4:
    case 5:
    case 10:
      break;
    default:
      return unsupported(mtype, CAD_SURFACE);
  }
  if (deg > kMaxSurfaceOrder) return unsupported(mtype, CAD_SURFACE);
  if (mtype == 4) return revolution(deg, d, ref, u, v, eval);
  double w[kWork] = {};
  double axes[12];
  if (mtype == 2) {
    sphere(deg, d, u, v, w, axes);
  } else {
    std::memcpy(axes, d, sizeof axes);
    frame_surface(mtype, deg, d, u, v, w);
  }
  map_space_frame(deg, axes, w, eval);
  return 0;
}

int evaluate_curve(int deg, int oclass, int mtype, ego ref, const int* header, const double* d,
                   double t, double* eval) {
  const bool pcurve = oclass == CAD_PCURVE;
  switch (mtype) {
    case 6:
      return EG_evaluatePk(deg, ref, &t, eval);
    case 7:
      return pcurve ? EG_bezierPCDeriv(deg, header, d, t, eval)
                    : EG_bezier1dDeriv(deg, header, d, t, eval);
    case 8:
      return pcurve ? EG_splinePCDeriv(deg, header, d, t, eval)
                    : EG_spline1dDeriv(deg, header, d, t, eval);
    default:
      if (!conic(pcurve ? 2 : 3, mtype, deg, d, t, eval)) return unsupported(mtype, oclass);
      return 0;
  }
}

bool is_surface(ego geom) { return geom->oclass == CAD_FACE || geom->oclass == CAD_SURFACE; }

}  // namespace dravik::detail::evalpk

namespace pk = dravik::detail::evalpk;

extern "C" int EG_evaluatePk(int deg, ego geom, const double* uv, double* eval) {
  if (deg < 0) return pk::kUnsupported;
  if (deg <= 2) {
    if (deg == 2 || geom == nullptr || geom->magic != CAD_MAGIC) return EG_evaluate(geom, uv, eval);
    // Orders below 2 fill only their own blocks of the caller's array.
    double all[18];
    const int st = EG_evaluate(geom, uv, all);
    if (st == 0)
      std::memcpy(eval, all,
                  sizeof(double) * 3 * (pk::is_surface(geom) ? pk::nblocks(deg) : deg + 1));
    return st;
  }
  int oclass = 0, mtype = 0;
  ego ref = nullptr;
  int* header = nullptr;
  double* data = nullptr;
  const int st = EG_getGeometry(geom, &oclass, &mtype, &ref, &header, &data);
  if (st != 0) return st;
  const int out = oclass == CAD_CURVE || oclass == CAD_PCURVE
                      ? pk::evaluate_curve(deg, oclass, mtype, ref, header, data, uv[0], eval)
                      : pk::evaluate_surface(deg, mtype, ref, header, data, uv, eval);
  EG_free(header);
  EG_free(data);
  return out;
}
