// Speed-up of a loop whose body computes much and touches little memory (one double written
// per entity), launched on 1, 2, 4 and 8 threads; also the dependency-aware launch of the
// same work, each entity depending on one line of a second type.
#include <setjmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kovala/kovala.h"

jmp_buf ex_buf__;

namespace {

void body(int beg, int end, int, void* arg) {
  auto* out = static_cast<double*>(arg);
  for (int i = beg; i <= end; i++) {
    double x = i * 1.0e-6;
    for (int k = 0; k < 24; k++) x = std::sin(x) + 0.5 * std::cos(x);
    out[i] = x;
  }
}

// Best of a few launches, in seconds.
double best_time(int64_t h, int typ, int dep, std::vector<double>& out) {
  double best = 1e30;
  for (int rep = 0; rep < 5; rep++) {
    double t0 = GetWallClock();
    LaunchParallel(h, typ, dep, body, out.data());
    best = std::min(best, GetWallClock() - t0);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 2000000;
  std::vector<double> out(n + 1), ref(n + 1);
  double t0 = GetWallClock();
  body(1, n, 0, ref.data());
  const double serial = GetWallClock() - t0;
  std::printf("kovala loop speed-up: %d entities, memory-light body (%d processors online)\n", n,
              GetNumberOfCores());
  std::printf("serial loop without the pool: %.4f s\n\n", serial);
  std::printf("threads   plain (s)  speed-up   dependent (s)  speed-up  mean busy\n");
  double plain1 = 0, dep1 = 0;
  for (int p : {1, 2, 4, 8}) {
    int64_t h = InitParallel(p);
    if (!h) return 1;
    int typ = NewType(h, n);
    int other = NewType(h, n);
    BeginDependency(h, typ, other);
    for (int i = 1; i <= n; i++) AddDependency(h, i, i);
    float sta[2];
    EndDependency(h, sta);
    const double plain = best_time(h, typ, 0, out);
    const bool same = out == ref;
    const double dep = best_time(h, typ, other, out);
    const float busy = LaunchParallel(h, typ, other, body, out.data());
    if (p == 1) plain1 = plain, dep1 = dep;
    std::printf("%7d  %10.4f  %8.2f  %14.4f  %8.2f  %9.2f%s\n", p, plain, plain1 / plain, dep,
                dep1 / dep, busy, same && out == ref ? "" : "  WRONG RESULT");
    StopParallel(h);
  }
  return 0;
}
