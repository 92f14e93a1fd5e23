// Queries per second of ball3 and shell3 on the unit cube cut into n^3 cells of six
// tetrahedra (n = 55 by default: 998 250 tetrahedra). Usage: bench_kernel_topology [n].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/topology/topology.h"
#include "topology_fixture.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  auto t0 = Clock::now();
  dravik::test::topo::KernelMesh m = dravik::test::topo::cube_mesh(n);
  std::printf("mesh: %d vertices, %d tetrahedra, %d boundary faces (built in %.2f s)\n", m.npoin,
              m.nelem, m.nface, seconds_since(t0));

  int nnode = 4, cap = 1000, nesup = 0, ierro = 0;
  std::vector<int> el(cap), il(cap);
  long long visited = 0, queries = 0;
  double elapsed = 0;
  t0 = Clock::now();
  do {
    for (int ip = 1; ip <= m.npoin; ++ip) {
      int germ = m.base[ip - 1];
      ball3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &ip, &germ, &cap,
            &nesup, el.data(), il.data(), &ierro);
      if (ierro != 0) return 1;
      visited += nesup;
    }
    queries += m.npoin;
    elapsed = seconds_since(t0);
  } while (elapsed < 1.0);
  std::printf("ball3 : %10.3e queries/s  %6.2f tetrahedra per ball  (%lld queries, %.2f s)\n",
              queries / elapsed, double(visited) / queries, queries, elapsed);

  // Every edge of every tetrahedron, each from that tetrahedron as germ.
  static constexpr int ends[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  int idiag = 0, iopen = 0, optet[2], opfac[2], nesue = 0;
  visited = queries = 0;
  t0 = Clock::now();
  do {
    for (int ie = 1; ie <= m.nelem; ++ie)
      for (const auto& e : ends) {
        int a = m.tet(e[0], ie), b = m.tet(e[1], ie), germ = ie;
        shell3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &a, &b, &germ,
               &cap, &nesue, el.data(), il.data(), &ierro, &idiag, &iopen, optet, opfac);
        if (ierro != 0) return 1;
        visited += nesue;
      }
    queries += 6LL * m.nelem;
    elapsed = seconds_since(t0);
  } while (elapsed < 1.0);
  std::printf("shell3: %10.3e queries/s  %6.2f tetrahedra per shell (%lld queries, %.2f s)\n",
              queries / elapsed, double(visited) / queries, queries, elapsed);
  return 0;
}
