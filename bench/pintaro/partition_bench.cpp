// Partitioning of cube lattices (six tetrahedra per cell, numbered cell by cell) into 64 parts,
// colouring modes 1 to 3, unit and random works. The entry prints its own time per stage; this
// program adds the total, the worst part's work over the average and the parts in pieces.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "pintaro/pintaro.h"

// This program is the engine's host: a fatal exit jumps back here.
jmp_buf ex_buf__;

namespace {

using dravik::bench::Clock;
using dravik::bench::peak_resident_mb;
using dravik::bench::seconds_since;

struct Lattice {
  int nver = 0, nelt = 0;
  std::vector<int> elt, voi;  // four per element, from element 1
};

Lattice make_lattice(int n) {
  Lattice m;
  const int64_t nv = static_cast<int64_t>(n + 1) * (n + 1) * (n + 1);
  m.nver = static_cast<int>(nv);
  m.nelt = 6 * n * n * n;
  m.elt.assign(4 * (static_cast<size_t>(m.nelt) + 1), 0);
  m.voi.assign(4 * (static_cast<size_t>(m.nelt) + 1), 0);
  auto id = [&](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
  static const int kPaths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                   {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  int e = 0;
  for (int k = 0; k < n; k++)
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++)
        for (const auto& p : kPaths) {
          int c[3] = {i, j, k};
          int* v = &m.elt[4 * static_cast<size_t>(++e)];
          v[0] = id(c[0], c[1], c[2]);
          for (int s = 0; s < 3; s++) c[p[s]]++, v[s + 1] = id(c[0], c[1], c[2]);
        }
  // Neighbours through the elements around each vertex.
  std::vector<int> start(static_cast<size_t>(m.nver) + 2, 0), rows;
  for (int t = 1; t <= m.nelt; t++)
    for (int q = 0; q < 4; q++) start[m.elt[4 * static_cast<size_t>(t) + q] + 1]++;
  for (int v = 1; v <= m.nver + 1; v++) start[v] += start[v - 1];
  rows.resize(start[m.nver + 1]);
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int t = 1; t <= m.nelt; t++)
    for (int q = 0; q < 4; q++) rows[fill[m.elt[4 * static_cast<size_t>(t) + q]]++] = t;
  auto has = [&](int t, int v) {
    const int* x = &m.elt[4 * static_cast<size_t>(t)];
    return x[0] == v || x[1] == v || x[2] == v || x[3] == v;
  };
  for (int t = 1; t <= m.nelt; t++) {
    const int* x = &m.elt[4 * static_cast<size_t>(t)];
    for (int f = 0; f < 4; f++) {
      const int a = x[(f + 1) % 4], b = x[(f + 2) % 4], c = x[(f + 3) % 4];
      for (int r = start[a]; r < start[a + 1]; r++) {
        const int o = rows[r];
        if (o != t && has(o, b) && has(o, c)) {
          m.voi[4 * static_cast<size_t>(t) + f] = o;
          break;
        }
      }
    }
  }
  return m;
}

// Parts of more than one face-connected piece.
int split_parts(const Lattice& m, const std::vector<int>& col, int npar) {
  std::vector<char> seen(m.nelt + 1, 0);
  std::vector<int> pieces(npar + 1, 0);
  std::queue<int> q;
  for (int s = 1; s <= m.nelt; s++) {
    if (seen[s]) continue;
    pieces[col[s]]++;
    seen[s] = 1;
    q.push(s);
    while (!q.empty()) {
      const int e = q.front();
      q.pop();
      for (int f = 0; f < 4; f++) {
        const int o = m.voi[4 * static_cast<size_t>(e) + f];
        if (o > 0 && !seen[o] && col[o] == col[e]) seen[o] = 1, q.push(o);
      }
    }
  }
  return static_cast<int>(
      std::count_if(pieces.begin() + 1, pieces.end(), [](int p) { return p > 1; }));
}

void run(const Lattice& m, int mode, bool random_work) {
  const int npar = 64;
  std::vector<double> wrk(m.nelt + 1, 1.0);
  if (random_work) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.5, 3.0);
    for (int e = 1; e <= m.nelt; e++) wrk[e] = u(rng);
  }
  double sum = 0;
  for (int e = 1; e <= m.nelt; e++) sum += wrk[e];
  std::vector<int> col(m.nelt + 1, 0);
  std::printf("\n=== mode %d, %s work, %d tetrahedra, %d parts\n", mode,
              random_work ? "random" : "unit", m.nelt, npar);
  std::fflush(stdout);
  const auto t0 = Clock::now();
  if (setjmp(ex_buf__) != 0) {
    std::printf("  the partitioning ended with a fatal exit\n");
    return;
  }
  Pnt_SetPartitionsFromRenumbering(0, 0, mode, npar, 3, 4, m.nver, nullptr, m.nelt, m.elt.data(),
                                   m.voi.data(), col.data(), sum, wrk.data());
  const double total = seconds_since(t0);
  std::vector<double> work(npar + 1, 0.0);
  for (int e = 1; e <= m.nelt; e++) work[col[e]] += wrk[e];
  const double worst = *std::max_element(work.begin() + 1, work.end());
  std::printf(
      "  total %.3f s   worst part work / average %.4f   parts in pieces %d   peak %.0f MB\n",
      total, worst / (sum / npar), split_parts(m, col, npar), peak_resident_mb());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sides;
  for (int i = 1; i < argc; i++) sides.push_back(std::atoi(argv[i]));
  if (sides.empty()) sides = {55, 119};  // 998 250 and 10 109 034 tetrahedra
  for (const int n : sides) {
    if (n < 1) continue;
    const auto t0 = Clock::now();
    const Lattice m = make_lattice(n);
    std::printf("\nlattice of %d^3 cells: %d tetrahedra, built in %.2f s\n", n, m.nelt,
                seconds_since(t0));
    for (int mode = 1; mode <= 3; mode++)
      for (const bool random_work : {false, true}) run(m, mode, random_work);
  }
  return 0;
}
