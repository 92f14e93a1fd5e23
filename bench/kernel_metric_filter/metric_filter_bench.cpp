// Candidates tested per second by the metric-aware point filter. n random candidates in the
// unit cube (n = 400000 by default) stream through the filter: each is tested, and stored at
// once when accepted, so that the later ones are tested against it. The metric has sizes 0.01
// by 0.04 by 0.04, its fine axis turning with x about z. The equivalent metrics are computed
// once over the first thousand stored points, then kept up to date by the insertions.
// Then the multilevel filter (enmetfil, local search with merge rule 1, as the multilevel
// generator calls it) on the unit cube in 10^3 cells with the metric 2500 I and the candidates
// of a jittered lattice 0.01 apart: per level its factor, the candidates tested (each waiting
// candidate once per pass), those kept and the tests per second; kept candidates count as
// inserted for the next level.
// Usage: bench_kernel_metric_filter [n].
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/kernel/generation/multilevel/multilevel.h"
#include "core/kernel/volume/volume_services/metric_filter.h"
#include "core/kernel/volume/volume_services/point_filter.h"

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

// The cube [0,1]^3 in m^3 cells of six tetrahedra, vertices first, then the candidates.
struct Cube {
  int npoin = 0, nelem = 0, nvert = 0;
  std::vector<double> coord;
  std::vector<int> intmat, lpoib;
};

Cube cube(int m, double step) {
  Cube c;
  const auto id = [m](int i, int j, int k) { return 1 + i + (m + 1) * (j + (m + 1) * k); };
  for (int k = 0; k <= m; ++k)
    for (int j = 0; j <= m; ++j)
      for (int i = 0; i <= m; ++i) {
        c.coord.insert(c.coord.end(), {double(i) / m, double(j) / m, double(k) / m});
        c.lpoib.push_back(i == 0 || j == 0 || k == 0 || i == m || j == m || k == m);
      }
  // Six tetrahedra around the diagonal 0-7 of each cell.
  const int path[6][2] = {{1, 3}, {3, 2}, {2, 6}, {6, 4}, {4, 5}, {5, 1}};
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) {
        int v[8];
        for (int b = 0; b < 8; ++b) v[b] = id(i + (b & 1), j + ((b >> 1) & 1), k + ((b >> 2) & 1));
        for (const auto& p : path) c.intmat.insert(c.intmat.end(), {v[0], v[p[0]], v[p[1]], v[7]});
      }
  c.nvert = static_cast<int>(c.lpoib.size());
  c.nelem = static_cast<int>(c.intmat.size() / 4);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> jit(-0.2 * step, 0.2 * step);
  for (double x = step; x < 1 - step / 2; x += step)
    for (double y = step; y < 1 - step / 2; y += step)
      for (double z = step; z < 1 - step / 2; z += step) {
        c.coord.insert(c.coord.end(), {x + jit(rng), y + jit(rng), z + jit(rng)});
        c.lpoib.push_back(0);
      }
  c.npoin = static_cast<int>(c.lpoib.size());
  return c;
}

void multilevel() {
  Cube c = cube(10, 0.01);
  const int npoin = c.npoin, npoi0 = c.nvert, nface = 0, npoci = 11, npocr = 6, ndimn = 3;
  const int mocta = npoin, nwork = mocta, mpfro = npoin, istras = 1, istrad = 5, idiag = 0;
  std::vector<double> eigval(3L * npoin, 2500), eigvec(9L * npoin, 0), metd(6L * npoin),
      eigvad(3L * npoin), rocta(6L * mocta), ocmet(18L * mocta);
  for (int ip = 0; ip < npoin; ++ip)
    for (int a = 0; a < 3; ++a) eigvec[9L * ip + 4 * a] = 1;
  std::vector<int> base(npoin, 0), pmark(mocta, 0), anisopt(npoin), locta(11L * mocta),
      anisoct(9L * mocta), work(nwork), lpfro(mpfro), bface(4, 0), lfasu(1, 0);
  int mark = 0, nocta = 0, ierro = 0, npins = 0, npfro = 0, ilast = 0;
  double fac = -1, dens1 = 0;
  const double facm = 100000, fael = 2, dentar = 1, bb[6] = {0, 1, 0, 1, 0, 1};
  emptypoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), bb, &ierro);
  for (int ip = 1; ip <= npoi0; ++ip)
    if (c.lpoib[ip - 1] > 0)
      inspoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, &ip, c.coord.data(),
                   locta.data(), rocta.data(), &ierro);
  std::printf("\nenmetfil, %d candidates, %d boundary vertices stored\n", npoin - npoi0, nocta);
  std::printf("%8s %10s %10s %14s\n", "fac", "tested", "kept", "tests/s");
  const int quiet = ::open("/dev/null", O_WRONLY), saved = dup(1);
  double total = 0;
  long tested = 0;
  while (ilast == 0) {
    const int waiting = npoin - npoi0 - npins;
    const double fac0 = fac;
    std::fflush(stdout);
    dup2(quiet, 1);
    const Clock::time_point t0 = Clock::now();
    enmetfil(&npoin, &c.nelem, &nface, c.coord.data(), c.intmat.data(), bface.data(), lfasu.data(),
             pmark.data(), &mark, c.lpoib.data(), base.data(), nullptr, eigvec.data(),
             eigval.data(), nullptr, &facm, &fael, &dens1, &dentar, &fac, metd.data(),
             eigvad.data(), &npoi0, &npins, &mpfro, &npfro, lpfro.data(), &npoci, &npocr, &mocta,
             &nocta, locta.data(), rocta.data(), ocmet.data(), anisopt.data(), anisoct.data(),
             &nwork, work.data(), &idiag, &ilast, &istras, &istrad, &ierro);
    const double t = seconds_since(t0);
    std::fflush(stdout);
    dup2(saved, 1);
    if (ierro != 0) {
      std::printf("enmetfil failed with %d\n", ierro);
      break;
    }
    for (int k = 0; k < npfro; ++k) base[lpfro[k] - 1] = 1;
    npins += npfro;
    if (ilast == 1 && fac == 1) {
      // The uncoarsened metric: every waiting candidate is stored in the filter untested.
      std::printf("%8.1f %10s %10d %14s (%d stored untested in %.2f s)\n", fac, "-", npfro, "-",
                  npfro, t);
      break;
    }
    // A level that kept nothing was tested again at the next factor within the same call.
    const int passes =
        fac0 > 0 ? static_cast<int>(std::lround(std::log(fac0 / fac) / std::log(fael * fael))) : 1;
    const long ntest = static_cast<long>(waiting) * std::max(passes, 1);
    std::printf("%8.1f %10ld %10d %14.0f\n", fac, ntest, npfro, ntest / t);
    total += t;
    tested += ntest;
  }
  close(quiet);
  close(saved);
  std::printf("%8s %10ld %10s %14.0f\n", "tested", tested, "", tested / total);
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
  multilevel();
  std::printf("peak memory %.1f MB\n", dravik::bench::peak_resident_mb());
  return 0;
}
