#include "ruzarezo/analytic/test_functions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/foundation/error_lines.h"
#include "core/foundation/exit.h"
#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/element_kernel/pk_polynomial.h"

namespace {

constexpr double kPi = 3.141592653589793;

double cad_point(const double* x, double* val, ego face) {
  if (face == nullptr) {
    std::printf(
        "  ## ERROR: gpk_anafun: in dimension 2, if ifun=0, then you must provide a surface\n");
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  double eval[18];
  if (EG_evaluate(face, x, eval) != 0) {
    dravik::detail::say_errorf("  ## ERROR: gpk_anafun: cannot open CAD\n");
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  if (val != nullptr) val[0] = eval[0], val[1] = eval[1], val[2] = eval[2];
  return std::sqrt(eval[0] * eval[0] + eval[1] * eval[1] + eval[2] * eval[2]);
}

double plane_function(int ifun, const double* x, double* val, ego face) {
  const double X = x[0], Y = x[1];
  switch (ifun) {
    case 0:
      return cad_point(x, val, face);
    case 1:
      return ((0.1 * X) * X + X) * X + ((1e-5 * Y) * Y * Y + Y) * Y;
    case 2:
      return std::exp(-std::fabs(X * X + Y * Y - 0.06));
    case 3:
      return std::cos(kPi * X * 0.5) * std::cos(kPi * Y * 0.5);
    case 4:
      return X > 0 ? 1.0 : 0.0;
    case 5:
      return 4 * (X - 0.5) * (X - 0.5) + Y * Y > 1 ? 1.0 : 0.0;
    case 6: {
      const double r2 = X * X + (Y + 0.6) * (Y + 0.6), r = std::sqrt(r2), c = std::cos(15 * r);
      const double a = 10 + 10 * c;
      return (0.5 + r2) * (0.5 + r2) * (a + std::exp((-10 - 10 * c) * a) * std::sin(250 * r));
    }
    case 7: {
      const double q = X <= 0 ? 10 * ((X + 0.5) * (X + 0.5) + (Y - 0.5) * (Y - 0.5))
                              : 10 * ((X - 0.5) * (X - 0.5) + (Y + 0.5) * (Y + 0.5));
      return std::exp(std::sin(q) * q);
    }
    case 8:
      return std::sin(12.566370614359172 * std::sqrt((X - 1) * (X - 1) + (Y - 1) * (Y - 1)));
    case 9:
      return ((27 - 40.5 * Y - 18 * X) * X + (18 - 13.5 * Y) * Y - 7) * X +
             ((22.5 * Y - 36) * Y + 15.5) * Y - 1;
    case 10:
      return std::cos(kPi * std::sqrt(X * X + Y * Y));
    default:
      return 0.0;
  }
}

// Functions 7 and 10: oscillations on the level sets of b.
double ripples(double b) {
  const double sn = std::sin(15.707963268 * b), s = (sn * sn) * (sn * sn);
  double t = 1 - s;
  t *= t, t *= t, t *= t;
  return 0.1 * t * std::cos(314.15926536 * b) + 8 * b * s;
}

// Functions 8 and 12: the first bracket at frequency f.
double waves(double X, double Y, double Z, double f) {
  return 10 * (500 * std::cos(f * X) * std::sin(f * Y) + 50 * std::cos(f * Y) * std::sin(f * Z) +
               10 * std::cos(f * Z) * std::sin(f * X)) -
         10 -
         2 * (std::cos(2 * X) * (std::cos(2 * Y) + std::cos(2 * Z)) +
              0.5 * std::cos(2 * Y) * std::cos(2 * Z));
}

double space_function(int ifun, const double* x) {
  const double X = x[0], Y = x[1], Z = x[2];
  switch (ifun) {
    case 0:
      return 0.0;
    case 1:
      return std::sin(630.5176455775199 * X) + 80 * std::cos(3.1415926536 * X * Y) +
             200 * std::sin(2.5132741228800004 * Z);
    case 2: {
      const double p = X * Y * Z;
      return -0.041887902048 < p && p <= 0.041887902048 ? std::sin(125 * p)
                                                        : 0.1 * std::sin(25 * p);
    }
    case 3:
      return X <= 0 ? 1.0 : -1.0;
    case 4:
      return (Z - 4 * Y) * Y + (2 * X * X + Z);
    case 5:
      return std::exp(X) + std::cos(0.1 * Y) + std::sin(0.1 * Z);
    case 6:
      return std::cos(Y * Z) + 10 * std::atan(X / 0.01);
    case 7:
      return ripples(X * X + Y * Y + Z * Z);
    case 8:
      return waves(X, Y, Z, 10);
    case 9:
      // Callers pass three coordinates: the term in a fourth one has nothing to read.
      return ((128 * X - 524 * Y + 32) * Y - 72 * X * X) * X + 32 * Y * Y * Y + 51;
    case 10:
      return ripples(X * Y * Z);
    case 11:
      return (X - 4 * X * X + 2) * X + ((5 * Y - 7) * Y * Y + 3) * Y * Y +
             std::sin(6.2831853072 * Z);
    case 12:
      return waves(X, Y, Z, 1);
    case 13:
      return 4 * (X - 0.5) * (X - 0.5) + Y * Y > 1 ? 1.0 : -1.0;
    case 14:
      return 0.3 * Z + 2 * X + 0.5 * Y < 0.5 ? 1000.0 : 0.0;
    default: {
      const double s = X + Y + Z, d = X - Y - 3 * Z;
      return s * s * s * d * d;
    }
  }
}

}  // namespace

extern "C" {

double gpk_anafun(int Dim, int ifun, double* x, double* val, ego face) {
  if (Dim == 2) return plane_function(ifun, x, val, face);
  if (Dim == 3) return space_function(ifun, x);
  return 0.0;
}

int gpk_name2ifun(int dim, char* FunNam) {
  if (dim != 2 && dim != 3) {
    std::printf("  ##ERROR : gpk_name2ifun : invalid dimension\n");
    return 0;
  }
  const int last = dim == 2 ? 10 : 14;
  for (int k = 0; k <= last && FunNam != nullptr; ++k) {
    char name[12];  // room for any int, so the compiler can see no truncation
    std::snprintf(name, sizeof name, "%d", k);
    if (std::strcmp(name, FunNam) == 0) return k;
  }
  std::printf("  ##ERROR : invalid function name\n");
  return 0;
}

poly3d gpk_pkfun(int Dim, int Deg) {
  const int n = gpk_NbrNodePk(Dim, Deg);
  std::printf("\n  Order of interpolation %d Nbr. Nodes/Elt. %d \n", Deg, n);
  if (Deg < 0) {
    std::printf("  invalid solution degree %d ! \n", Deg);
    return nullptr;
  }
  if (Dim < 1 || Dim > 3) return nullptr;
  if (Deg > 10) std::printf(" Using pk gavrin ordering for order >= 11  %d \n", Deg);
  poly3d pol = AllocPol(Dim, Deg);
  // The fit may end the run: the lists and the polynomial go first.
  dravik::run_entry(
      [&] {
        std::vector<double> geo(static_cast<size_t>(Dim + 1) * (n > Dim + 1 ? n : Dim + 1));
        gpk_CreatePkGeometry(Dim, Deg, geo.data());
        // The reference simplex maps onto itself: a node sits at its last Dim barycentric
        // coordinates.
        std::vector<double> crd(3 * static_cast<size_t>(n), 0.0), val(n);
        for (int i = 0; i < n; ++i) {
          for (int c = 0; c < Dim; ++c) crd[3 * i + c] = geo[i * (Dim + 1) + 1 + c];
          val[i] = i % 2 == 0 ? i : -i;
        }
        gpk_makePoly(Dim, Deg, n, crd.data(), val.data(), pol);
      },
      [&] { FreePol(Dim, Deg, pol); });
  return pol;
}

int openCAD(const char* filename, int idxbdy, int idxfac, ego* context, ego* face) {
  if (context == nullptr || face == nullptr) return CAD_NULLOBJ;
  *context = *face = nullptr;
  if (filename == nullptr) return CAD_NOFILE;
  ego ctx = nullptr, model = nullptr;
  int st = EG_open(&ctx);
  if (st != CAD_SUCCESS) return st;
  st = EG_loadModel(ctx, 0, filename, &model);
  int nbody = 0;
  ego* bodies = nullptr;
  if (st == CAD_SUCCESS)
    st = EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
  if (st == CAD_SUCCESS && (idxbdy < 0 || idxbdy >= nbody)) st = CAD_RANGE;
  int nface = 0;
  ego* faces = nullptr;
  if (st == CAD_SUCCESS) st = EG_getBodyTopos(bodies[idxbdy], nullptr, CAD_FACE, &nface, &faces);
  if (st == CAD_SUCCESS && (idxfac < 0 || idxfac >= nface)) st = CAD_RANGE;
  if (st != CAD_SUCCESS) {
    EG_free(faces);
    EG_close(ctx);
    return st;
  }
  *face = faces[idxfac];
  EG_free(faces);
  *context = ctx;
  return 0;
}

void closeCAD(ego* context, ego* face) {
  if (context != nullptr && *context != nullptr) EG_close(*context);
  if (context != nullptr) *context = nullptr;
  if (face != nullptr) *face = nullptr;
}

}  // extern "C"
