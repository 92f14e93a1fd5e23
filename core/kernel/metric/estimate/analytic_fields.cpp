#include "core/kernel/metric/estimate/analytic_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

using dravik::ffmt::List;

// Steepness of the steps 10..13, 0 for the other numbers.
double steepness(int ifun) {
  switch (ifun) {
    case 10:
      return 10.0;
    case 11:
      return 100.0;
    case 12:
      return 1000.0;
    case 13:
      return 10000.0;
    default:
      return 0.0;
  }
}

// The step, its first and second derivatives in the cross-section (y, z) follow |r - 1| on
// both sides of the cylinder: f = 1 - exp(-lambda s (r - 1)), s the side.
struct Step {
  double r, e, s;  // radius, exp(-lambda |r - 1|), side (+1 outside, -1 inside)
  Step(double lambda, double y, double z) : r(std::sqrt(y * y + z * z)) {
    e = std::exp(-lambda * std::fabs(r - 1.0));
    s = r >= 1.0 ? 1.0 : -1.0;
  }
};

constexpr int kBins = 9;
const char* const kBinLabel[kBins] = {
    "               hnum/hexact  < 0.0001 ", "      0.0001  < hnum/hexact < 0.001  ",
    "      0.001   < hnum/hexact < 0.01   ", "      0.01    < hnum/hexact < 0.1    ",
    "      0.1     < hnum/hexact < 1      ", "      1       < hnum/hexact < 10     ",
    "      10      < hnum/hexact < 100    ", "      100     < hnum/hexact < 1000   ",
    "      1000    < hnum/hexact          "};

// Bins closed above: h <= 1e-4, (1e-4, 1e-3], ..., (100, 1000], above.
int bin_of(double h) {
  double top = 1e-4;
  for (int b = 0; b < kBins - 1; ++b, top *= 10.0)
    if (h <= top) return b;
  return kBins - 1;
}

// Median direction by (i_min, i_max), 1-based.
constexpr int kMedian[3][3] = {{1, 3, 2}, {3, 1, 1}, {2, 1, 1}};

// The auxiliary record channel, opened on first use and kept for the process.
struct Channel {
  std::mutex lock;
  FILE* file = nullptr;
  bool tried = false;
};
Channel& channel() {
  static Channel c;
  return c;
}

void write_record(const std::string& line) {
  Channel& c = channel();
  std::lock_guard<std::mutex> guard(c.lock);
  if (!c.tried) {
    c.tried = true;
    c.file = std::fopen("fort.24", "w");
  }
  if (c.file == nullptr || std::fprintf(c.file, "%s\n", line.c_str()) < 0 ||
      std::fflush(c.file) != 0)
    (List() << "  ## WARNING: KR_STATERR: CANNOT WRITE THE ERROR RECORD fort.24 ").write();
}

}  // namespace

extern "C" {

void kr_printfun(const int* ifun) {
  const double lambda = steepness(*ifun);
  if (lambda > 0.0) {
    (List() << " ro = 1.0; ").write();
    const std::string l = " lambda = " + std::to_string(static_cast<int>(lambda)) + "; ";
    (List() << l).write();
    (List() << " r = sqrt(y*y+z*z);").write();
    (List() << " f(x,y,z) = 1.0 - exp(-lambda*fabs(r-ro))").write();
  } else if (*ifun == 14) {
    (List() << " f(x,y,z) = x^2 - y^2 + 2 z^2 ").write();
  } else {
    (List() << "  unknown function ").write();
  }
  (List() << "    ").write();
}

void kr_evalfun(const int* ifun, const double* coord, double* fun) {
  const double x = coord[0], y = coord[1], z = coord[2];
  const double lambda = steepness(*ifun);
  if (lambda > 0.0) {
    *fun = 1.0 - std::exp(-lambda * std::fabs(std::sqrt(y * y + z * z) - 1.0));
  } else if (*ifun == 14) {
    *fun = x * x - y * y + 2.0 * z * z;
  } else if (*ifun == 15) {
    *fun = x <= 0.0 ? 1.0 : 0.0;
  } else {
    *fun = 0.0;
  }
}

void gradfun1013(const double* lambda, const double* x, const double* y, double* dx, double* dy) {
  const Step st(*lambda, *x, *y);
  const double c = *lambda * st.s * st.e / st.r;
  *dx = c * *x;
  *dy = c * *y;
}

void hessfun1013(const double* lambda, const double* x, const double* y, double* dx2, double* dxy,
                 double* dy2) {
  const Step st(*lambda, *x, *y);
  const double l = *lambda, r2 = st.r * st.r, r3 = r2 * st.r;
  const double a = l * l * st.e / r2, b = l * st.s * st.e / r3;
  *dx2 = -a * *x * *x + b * *y * *y;
  *dxy = -a * *x * *y - b * *x * *y;
  *dy2 = -a * *y * *y + b * *x * *x;
}

void kr_evalgra(const int* ifun, const double* coord, double* gra) {
  const double lambda = steepness(*ifun);
  gra[0] = gra[1] = gra[2] = 0.0;
  if (lambda > 0.0) {
    gradfun1013(&lambda, coord + 1, coord + 2, gra + 1, gra + 2);
  } else if (*ifun == 14) {
    gra[0] = 2.0 * coord[0];
    gra[1] = -2.0 * coord[1];
    gra[2] = 4.0 * coord[2];
  }
}

void kr_evalhes(const int* ifun, const double* coord, double* hes) {
  const double lambda = steepness(*ifun);
  std::fill(hes, hes + 6, 0.0);
  if (lambda > 0.0) {
    hessfun1013(&lambda, coord + 1, coord + 2, hes + 3, hes + 4, hes + 5);
  } else if (*ifun == 14) {
    hes[0] = 2.0;
    hes[3] = -2.0;
    hes[5] = 4.0;
  }
}

void kr_errorhesdir(const int* ndir, const double* hesexact, const double* hesnum,
                    const double* hmax, const double* dir, double* herror) {
  const double floor = 1.0 / (*hmax * *hmax);
  auto as_metric = [floor](const double* hes, double* met) {
    double val[3], vec[9];
    eigen3(hes, val, vec);
    for (double& v : val) v = std::max(std::fabs(v), floor);
    getmet3(val, vec, met);
  };
  double me[6], mn[6];
  as_metric(hesexact, me);
  as_metric(hesnum, mn);
  for (int i = 0; i < *ndir; ++i) {
    const double* t = dir + 3 * i;
    const double q = std::fabs(tumv3(t, me, t));
    herror[i] = q > 0.0 ? std::sqrt(std::fabs(tumv3(t, mn, t)) / q) : 1.0;
  }
}

void kr_staterr(const int* ifun, const int* npoin, const double* coord, const int* lpoib,
                const double* d0dep, const double* hessnum) {
  if (*ifun <= 0) return;
  // Boundary vertices are left out, so the surface extremes keep their start values.
  double vmax[3] = {0, 0, 0}, vmin[3] = {1e30, 1e30, 1e30};
  const double smax[3] = {0, 0, 0}, smin[3] = {1e30, 1e30, 1e30};
  double err[3] = {0, 0, 0}, sexact = 0.0, sdiff = 0.0;
  long long hist[3][kBins] = {};
  const double hmax = 2.5;
  const int ndir = 3;
  for (int p = 1; p <= *npoin; ++p) {
    if (lpoib[p - 1] != 0) continue;
    double he[6], val[3], vec[9];
    kr_evalhes(ifun, coord + 3 * (p - 1), he);
    eigen3(he, val, vec);
    auto mag = [&](int i) { return std::fabs(val[i - 1]); };
    int imax = mag(1) < mag(2) ? 2 : 1;
    if (mag(3) > mag(imax)) imax = 3;
    int imin = mag(2) < mag(1) ? 2 : 1;
    if (mag(imin) > mag(3)) imin = 3;
    const int imed = kMedian[imin - 1][imax - 1];
    const int order[3] = {imax, imed, imin};
    double t[9], herror[3];
    for (int k = 0; k < 3; ++k) std::copy(vec + 3 * (order[k] - 1), vec + 3 * order[k], t + 3 * k);
    const double* hn = hessnum + 6 * (p - 1);
    kr_errorhesdir(&ndir, he, hn, &hmax, t, herror);
    const double w = d0dep[p - 1];
    double se = 0.0, sd = 0.0;
    for (int s = 0; s < 6; ++s) {
      se += he[s] * he[s];
      sd += (he[s] - hn[s]) * (he[s] - hn[s]);
    }
    sexact += w * std::sqrt(se);
    sdiff += w * std::sqrt(sd);
    for (int k = 0; k < 3; ++k) {
      const double* tk = t + 3 * k;
      err[k] += w * std::fabs(tumv3(tk, he, tk) - tumv3(tk, hn, tk));
      vmax[k] = std::max(vmax[k], herror[k]);
      vmin[k] = std::min(vmin[k], herror[k]);
      ++hist[k][bin_of(herror[k])];
    }
  }
  (List() << "  Error on Hessian size ").write();
  for (int k = 0; k < 3; ++k) {
    (List() << "  Error on direction " << k + 1).write();
    (List() << "    max_volume  hnum/hexact = " << vmax[k]).write();
    (List() << "    min_volume  hnum/hexact = " << vmin[k]).write();
    (List() << "    max_surface hnum/hexact = " << smax[k]).write();
    (List() << "    min_surface hnum/hexact = " << smin[k]).write();
    for (int b = 0; b < kBins; ++b) {
      if (hist[k][b] == 0) continue;
      using namespace dravik::ffmt;
      const double pct = static_cast<double>(hist[k][b]) * 100.0 / *npoin;
      std::printf("%s%s%s%s %%\n", kBinLabel[b], I(hist[k][b], 15).c_str(), X(7).c_str(),
                  F(pct, 6, 2).c_str());
    }
  }
  const double ne = std::sqrt(sexact), nd = std::sqrt(sdiff);
  (List() << "  Error ||H_exact        ||               = " << ne).write();
  (List() << "  Error ||H_exact - H_num||               = " << nd).write();
  (List() << "  Error ||H_exact - H_num||/|| H_exact || = " << nd / ne).write();
  for (int k = 0; k < 3; ++k)
    (List() << "  || h_exact(" << k + 1 << "), - h_num(" << k + 1 << ") || = " << std::sqrt(err[k]))
        .write();
  std::fflush(stdout);
  using namespace dravik::ffmt;
  std::string rec = I(*npoin, 10) + E(ne, 20, 8) + E(nd, 20, 8);
  for (int k = 0; k < 3; ++k) rec += E(std::sqrt(err[k]), 20, 8);
  write_record(rec);
}

}  // extern "C"
