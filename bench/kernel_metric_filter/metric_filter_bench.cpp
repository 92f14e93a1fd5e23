// Candidates tested per second by the metric-aware point filter. n random candidates in the
// unit cube (n = 400000 by default) stream through the filter: each is tested, and stored at
// once when accepted, so that the later ones are tested against it. The metric has sizes 0.01
// by 0.04 by 0.04, its fine axis turning with x about z. The equivalent metrics are computed
// once over the first thousand stored points, then kept up to date by the insertions.
// Usage: bench_kernel_metric_filter [n].
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/kernel/volume_services/metric_filter.h"
#include "core/kernel/volume_services/point_filter.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

struct Run {
  int ntest = 0, nkept = 0;
  double ttest = 0, tins = 0;
};

// istrad as the multilevel filter reads it: 4, 5, 6 local with ianiso 0, 1, 2; 0 global.
Run stream(int n, int istrad) {
  const int ianiso = istrad >= 4 ? istrad - 4 : 0, iskip = 1, istrat = 1;
  const int ndimn = 3, npoci = 11, npocr = 6, mocta = 4 * n;
  std::vector<int> locta(11L * mocta), anisoct(9L * mocta), pmark(mocta), stack(mocta);
  std::vector<double> rocta(6L * mocta), ocmet(18L * mocta);
  std::vector<double> coord(3L * n), met(6L * n), eigva(3L * n), eigve(9L * n);
  std::vector<int> anisopt(n, 1);
  int nocta = 0, ierro = 0, mark = 0, info = 0;
  const double bb[6] = {0, 1, 0, 1, 0, 1};
  emptypoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), bb, &ierro);
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(0, 1);
  const double lam[3] = {1 / (0.04 * 0.04), 1 / (0.04 * 0.04), 1 / (0.01 * 0.01)};
  const double d2max = 0.04 * 0.04;
  Run r;
  int npoin = 0;
  for (int i = 0; i < n; ++i) {
    const int ip = npoin + 1;
    double* x = &coord[3L * npoin];
    double* m = &met[6L * npoin];
    for (int a = 0; a < 3; ++a) x[a] = u(rng);
    const double t = M_PI * x[0], c = std::cos(t), s = std::sin(t);
    const double vec[9] = {-s, c, 0, 0, 0, 1, c, s, 0};
    getmet3(lam, vec, m);
    eigen3(m, &eigva[3L * npoin], &eigve[9L * npoin]);
    int ikeep = 1, istat[2];
    const Clock::time_point t0 = Clock::now();
    if (istrad >= 4)
      keeppolocmet(&npoci, &npocr, &mocta, &nocta, &ip, coord.data(), met.data(), pmark.data(),
                   &mark, x, m, nullptr, locta.data(), rocta.data(), ocmet.data(), anisopt.data(),
                   anisoct.data(), &ianiso, &iskip, &ikeep, istat, &ierro);
    else
      keeppoglomet(&npoci, &npocr, &mocta, &nocta, &ip, coord.data(), met.data(), &d2max, x, m,
                   nullptr, nullptr, locta.data(), rocta.data(), &ikeep, istat, &ierro);
    r.ttest += seconds_since(t0);
    ++r.ntest;
    if (ikeep != 1) continue;
    npoin = ip;
    const Clock::time_point t1 = Clock::now();
    inspoifileqmet(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, &ip, coord.data(), eigva.data(),
                   eigve.data(), locta.data(), rocta.data(), ocmet.data(), anisopt.data(),
                   anisoct.data(), &istrat, &ianiso, &iskip, &ierro, &info);
    r.tins += seconds_since(t1);
    if (ierro != 0) {
      std::printf("insertion failed at candidate %d\n", i);
      std::exit(1);
    }
    ++r.nkept;
    if (npoin == 1000) {
      int mstac = mocta;
      equivmetsoct(&npoci, &npocr, &nocta, &npoin, coord.data(), eigva.data(), eigve.data(),
                   locta.data(), rocta.data(), ocmet.data(), anisopt.data(), anisoct.data(),
                   pmark.data(), &mark, &mstac, stack.data(), &ianiso, &iskip, &ierro);
    }
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 400000;
  std::printf("%-28s %10s %10s %14s %14s\n", "filter", "tested", "kept", "tests/s", "inserts/s");
  const struct {
    const char* name;
    int istrad;
  } rows[] = {{"keeppolocmet ianiso 0", 4},
              {"keeppolocmet ianiso 1", 5},
              {"keeppolocmet ianiso 2", 6},
              {"keeppoglomet", 0}};
  for (const auto& row : rows) {
    const Run r = stream(n, row.istrad);
    std::printf("%-28s %10d %10d %14.0f %14.0f\n", row.name, r.ntest, r.nkept, r.ntest / r.ttest,
                r.nkept / r.tins);
  }
  std::printf("peak memory %.1f MB\n", dravik::bench::peak_resident_mb());
  return 0;
}
