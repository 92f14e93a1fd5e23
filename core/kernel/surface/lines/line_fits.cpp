#include "core/kernel/surface/lines/line_fits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/surface/lines/splines.h"

namespace {

using dravik::detail::say;

constexpr double kFitFloor = 1e-12;

// Point k of a column store, from the entries the points stand in before a fit.
double input(const dravik::DynTable<double>& s, int np, int nd, int c, int k) {
  return s(np - nd + c, k);
}

double chord(const dravik::DynTable<double>& s, int np, int nd, int a, int b) {
  double d2 = 0;
  for (int c = 1; c <= nd; ++c) {
    const double d = input(s, np, nd, c, b) - input(s, np, nd, c, a);
    d2 += d * d;
  }
  return std::sqrt(d2);
}

void clear_column(dravik::DynTable<double>& s, int np, int k) {
  for (int j = 2; j <= np; ++j) s(j, k) = 0;
}

double bezier_dist(const int* nd, const int* np, const int* n, const double* splin, double u,
                   const double* p) {
  double x[3];
  bsplinep(nd, np, n, splin, &u, x);
  return std::sqrt((x[0] - p[0]) * (x[0] - p[0]) + (x[1] - p[1]) * (x[1] - p[1]) +
                   (x[2] - p[2]) * (x[2] - p[2]));
}

}  // namespace

extern "C" {

void strlin(const int* ndimn, const int* npasp, const int* nppli, double* splin) {
  const int nd = *ndimn, np = *npasp;
  if (*nppli < 2) return;
  auto s = dravik::table(splin, np, 2);
  const double L = chord(s, np, nd, 1, 2);
  double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
  for (int c = 1; c <= nd; ++c) {
    p1[c - 1] = input(s, np, nd, c, 1);
    p2[c - 1] = input(s, np, nd, c, 2);
  }
  s(1, 1) = 0;
  for (int c = 1; c <= nd; ++c) {
    s(4 * c - 2, 1) = s(4 * c - 1, 1) = 0;
    s(4 * c, 1) = (p2[c - 1] - p1[c - 1]) / std::max(L, kFitFloor);
    s(4 * c + 1, 1) = p1[c - 1];
  }
  clear_column(s, np, 2);
  s(1, 2) = L;
}

void parabo(const int* ndimn, const int* npasp, const int* nppli, double* splin) {
  const int nd = *ndimn, np = *npasp;
  if (*nppli < 3) return;
  auto s = dravik::table(splin, np, 3);
  double P[3][3] = {};
  for (int k = 0; k < 3; ++k)
    for (int c = 1; c <= nd; ++c) P[k][c - 1] = input(s, np, nd, c, k + 1);
  const double L = chord(s, np, nd, 1, 3), Lf = std::max(L, kFitFloor);
  double a0[3] = {}, a1[3] = {}, a2[3] = {};
  for (int c = 0; c < nd; ++c) {
    a0[c] = P[0][c];
    a1[c] = (4 * P[1][c] - 3 * P[0][c] - P[2][c]) / Lf;
    a2[c] = (2 * P[0][c] - 4 * P[1][c] + 2 * P[2][c]) / (Lf * Lf);
  }
  // Arc length by nine chords of the curve in s.
  double S = 0, prev[3] = {a0[0], a0[1], a0[2]};
  for (int k = 1; k <= 9; ++k) {
    const double x = k * L / 9;
    double cur[3] = {};
    double d2 = 0;
    for (int c = 0; c < nd; ++c) {
      cur[c] = (a2[c] * x + a1[c]) * x + a0[c];
      d2 += (cur[c] - prev[c]) * (cur[c] - prev[c]);
    }
    S += std::sqrt(d2);
    std::copy(cur, cur + 3, prev);
  }
  const double r = L / std::max(S, kFitFloor);
  s(1, 1) = 0;
  for (int c = 1; c <= nd; ++c) {
    s(4 * c - 2, 1) = 0;
    s(4 * c - 1, 1) = a2[c - 1] * r * r;
    s(4 * c, 1) = a1[c - 1] * r;
    s(4 * c + 1, 1) = a0[c - 1];
  }
  clear_column(s, np, 2);
  clear_column(s, np, 3);
  s(1, 2) = S;
  s(1, 3) = 0;
}

void psplin(const int* ndimn, const int* npasp, const int* nppli, double* splin) {
  const int nd = *ndimn, np = *npasp, n = *nppli;
  if (n < 1) return;
  auto s = dravik::table(splin, np, n);
  // The points share their entries with the coefficients: read them all first.
  std::vector<double> P(static_cast<size_t>(3) * n, 0.0);
  for (int k = 1; k <= n; ++k)
    for (int c = 1; c <= nd; ++c) P[3 * (k - 1) + c - 1] = input(s, np, nd, c, k);
  auto pt = [&](int c, int k) { return P[3 * (k - 1) + c - 1]; };
  s(1, 1) = 0;
  for (int k = 1; k < n; ++k) {
    double d2 = 0;
    for (int c = 1; c <= nd; ++c) d2 += (pt(c, k + 1) - pt(c, k)) * (pt(c, k + 1) - pt(c, k));
    const double L = std::sqrt(d2);
    s(1, k + 1) = s(1, k) + L;
    for (int c = 1; c <= nd; ++c) {
      s(4 * c - 2, k) = s(4 * c - 1, k) = 0;
      s(4 * c, k) = (pt(c, k + 1) - pt(c, k)) / std::max(L, kFitFloor);
      s(4 * c + 1, k) = pt(c, k);
    }
  }
  for (int c = 1; c <= nd; ++c) {
    s(4 * c - 2, n) = s(4 * c - 1, n) = s(4 * c, n) = 0;
    s(4 * c + 1, n) = pt(c, n);
  }
}

void bsplin(const int* ndimn, const int* npasp, const int* nppli, double* splin) {
  psplin(ndimn, npasp, nppli, splin);
  const int np = *npasp, n = *nppli;
  auto s = dravik::table(splin, np, n);
  // binom(n-1, k-1) through factorials in double precision (finite up to 171 points).
  auto fact = [](int m) {
    double f = 1;
    for (int i = 2; i <= m; ++i) f *= i;
    return f;
  };
  const double top = fact(n - 1);
  for (int k = 1; k <= n; ++k) {
    s(2, k) = top / (fact(k - 1) * fact(n - k));
    s(3, k) = 0;
  }
}

void bsplinep(const int* /*ndimn*/, const int* npasp, const int* npoli, const double* splin,
              const double* tpara, double* cpoin) {
  const int np = *npasp, n = *npoli;
  const double u = *tpara;
  cpoin[0] = cpoin[1] = cpoin[2] = 0;
  for (int k = 1; k <= n; ++k) {
    const double* col = splin + static_cast<long>(np) * (k - 1);
    const double w = col[1] * std::pow(u, k - 1) * std::pow(1 - u, n - k);
    cpoin[0] += w * col[4];
    cpoin[1] += w * col[8];
    cpoin[2] += w * col[12];
  }
}

void fitparab(const int* ndimn, const int* npasp, const int* npoli, const double* splin,
              const double* cintp, double* tpara) {
  const int n = *npoli;
  const double du = 1.0 / (2 * n - 1);
  double best = 1e10, u = 0;
  for (int k = 0; k <= 2 * n - 1; ++k) {
    const double d = bezier_dist(ndimn, npasp, npoli, splin, k * du, cintp);
    if (d < best) {
      best = d;
      u = k * du;
    }
  }
  double s = 0.5 * du;
  for (int round = 0; round < 10000; ++round) {
    const double d = bezier_dist(ndimn, npasp, npoli, splin, u, cintp);
    if (d < 1e-5) break;
    if (bezier_dist(ndimn, npasp, npoli, splin, u + s, cintp) < d) {
      u += 0.5 * s;
      if (u > 1) {
        s *= 0.5;
        u = 1;
      }
    } else {
      s *= 0.5;
      if (s < 1e-6) break;
      u = std::max(0.0, u - s);
    }
  }
  *tpara = u;
}

void bs2cspline(const int* ndimn, const int* npasp, const int* mstol, const int* npol0, int* npoli,
                double* bsplin_, double* csplin_) {
  const int nd = *ndimn, np = *npasp, n0 = *npol0;
  auto b = dravik::table(bsplin_, np, n0);
  auto ctl = [&](int k, int c) { return b(4 * c + 1, k); };
  for (int k = 2; k <= n0; ++k) {
    double d2 = 0;
    for (int c = 1; c <= 3; ++c) d2 += (ctl(k, c) - ctl(k - 1, c)) * (ctl(k, c) - ctl(k - 1, c));
    b(1, k) = b(1, k - 1) + std::sqrt(d2);
  }
  const double T = b(1, n0);
  *npoli = 2 * n0 + 1;
  if (*mstol < *npoli) {
    say(" error in bs2cspline:").write();
    (say(" please increase mstol, needed: ") << *npoli).write();
    say(" ==> stopped").write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  auto cs = dravik::table(csplin_, np, *npoli);
  std::fill(csplin_, csplin_ + static_cast<long>(np) * *npoli, 0.0);
  auto put = [&](int col, const double* x) {
    for (int c = 1; c <= nd; ++c) cs(np - nd + c, col) = x[c - 1];
  };
  auto sample = [&](int col, double t) {
    double x[3];
    const double u = t / std::max(T, kFitFloor);
    bsplinep(ndimn, npasp, npol0, bsplin_, &u, x);
    put(col, x);
  };
  const double first[3] = {ctl(1, 1), ctl(1, 2), ctl(1, 3)};
  const double last[3] = {ctl(n0, 1), ctl(n0, 2), ctl(n0, 3)};
  put(1, first);
  put(*npoli, last);
  auto t = [&](int k) { return b(1, k); };
  if (n0 >= 2) {
    sample(2, 0.05 * t(2));
    sample(2 * n0, 0.05 * t(n0 - 1) + 0.95 * t(n0));
    sample(3, 0.5 * (t(1) + t(2)));
    for (int k = 2; k <= n0 - 1; ++k) {
      sample(2 * k, t(k));
      sample(2 * k + 1, 0.5 * (t(k) + t(k + 1)));
    }
  }
  (say(" exiting bs2cspline: mstol,npol0,npoli= ") << *mstol << n0 << *npoli).write();
}

void linseg(const int* ndimn, const int* npasp, const int* /*npoin*/, const int* nline,
            const int* /*nstol*/, const int* llin1, const int* llin2, const double* coord,
            double* splin) {
  const int nd = *ndimn, np = *npasp;
  for (int l = 1; l <= *nline; ++l) {
    const int f = l == 1 ? 1 : llin2[l - 2];
    const int type = llin1[f - 1], n = llin1[f];
    if (type == 6) continue;
    double* first = splin + static_cast<long>(np) * (f + 1);
    for (int k = 1; k <= n; ++k) {
      const int ip = llin1[f + k];
      for (int c = 1; c <= nd; ++c)
        first[static_cast<long>(np) * (k - 1) + np - nd + c - 1] =
            coord[static_cast<long>(nd) * (ip - 1) + c - 1];
    }
    switch (type) {
      case 1:
        strlin(ndimn, npasp, &n, first);
        break;
      case 2:
        parabo(ndimn, npasp, &n, first);
        break;
      case 3:
        csplin(ndimn, npasp, &n, first);
        break;
      case 4:
      case 5:
        psplin(ndimn, npasp, &n, first);
        break;
      case 8:
        bsplin(ndimn, npasp, &n, first);
        break;
      default:
        break;
    }
  }
}

}  // extern "C"
