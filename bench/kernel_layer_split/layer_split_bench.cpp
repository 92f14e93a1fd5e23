// Insertions per second of newptoemetbl2: a random edge of a random live tetrahedron whose ends
// are both interior is split at a random place along it, in the unit cube cut into n^3 cells.
// Usage: bench_kernel_layer_split [points] [n]   (defaults: 200000 points, n = 12).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "cavity_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/volume/edge_operators/edge_operators.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const int points = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int n = argc > 2 ? std::atoi(argv[2]) : 12;
  auto t0 = Clock::now();
  // A split adds one tetrahedron per shell tetrahedron: some ten per point.
  dravik::test::CavityMesh c(n, points, 12, 0);
  dravik::test::KernelMesh& k = c.m();
  std::printf("mesh: %d vertices, %d tetrahedra, %d boundary faces (set up in %.2f s)\n", k.npoin,
              k.nelem, k.nface, seconds_since(t0));
  std::vector<double> metfd = c.met, dispw(c.mpoin, 0.0), grapw(3 * c.mpoin, 0.0), field = dispw;
  std::vector<int> elsup(2000), ilsup(2000), bsurf(32, 0);
  const int ndimn = 3, nnode = 4, nconi = 6, nsurf = 7, icrit = 1, mesup = 2000;
  const double htar2 = -1, tolqua = 0, gqmax = 0, solqua = 0, sqmax = 0;

  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> where(0.2, 0.8);
  constexpr int kEnds[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  int done = 0, refused = 0, tries = 0;
  double splitting = 0;
  while (done < points && tries < 20 * points) {
    ++tries;
    std::uniform_int_distribution<int> pick(1, k.nelem);
    int e = pick(rng);
    if (k.tet(1, e) <= 0) continue;
    const auto& ends = kEnds[rng() % 6];
    int a = k.tet(ends[0], e), b = k.tet(ends[1], e);
    if (c.d.lpoib[a - 1] != 0 || c.d.lpoib[b - 1] != 0) continue;
    const double t = where(rng);
    double x[3];
    for (int d = 0; d < 3; ++d) x[d] = (1 - t) * k.xyz(a)[d] + t * k.xyz(b)[d];
    const double poi1 = 1 - t;
    int nesup = 0, iopen = 0, iface = 0, ierro = 0, imem = 0, idiag = 0;
    const auto t1 = Clock::now();
    newptoemetbl2(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &k.npoin, &k.nelem,
                  &k.nface, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
                  k.fsufa.data(), k.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                  c.bconr.data(), c.d.lpoib.data(), &nsurf, bsurf.data(), c.met.data(),
                  dispw.data(), grapw.data(), metfd.data(), field.data(), &a, &b, &e, &poi1, x,
                  c.lpoin.data(), c.pmark.data(), c.fmark.data(), c.tmark.data(), &c.mark,
                  c.velem.data(), c.qelem.data(), c.aface.data(), c.qface.data(), &icrit, &htar2,
                  &tolqua, &gqmax, &solqua, &sqmax, &mesup, &nesup, elsup.data(), ilsup.data(),
                  &iopen, &iface, &ierro, &imem, &idiag);
    splitting += seconds_since(t1);
    if (imem != 0) break;
    ierro == 0 ? ++done : ++refused;
  }
  std::printf("%d points inserted, %d refused: %.0f insertions per second (%.2f s)\n", done,
              refused, done / splitting, splitting);
  std::printf("mesh: %d vertices, %d tetrahedra\n", k.npoin, k.nelem);
  return 0;
}
