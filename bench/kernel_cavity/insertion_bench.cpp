// Insertions per second of insmetgen: random points inserted one by one into the unit cube
// cut into n^3 cells of six tetrahedra, each point placed at random barycentric weights in a
// random live tetrahedron, whose single tetrahedron is the initial cavity.
// Usage: bench_kernel_cavity [points] [n]   (defaults: 1000000 points, n = 10).
#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench/bench_clock.h"
#include "cavity_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/volume/cavity/reconnection.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const int points = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int n = argc > 2 ? std::atoi(argv[2]) : 10;
  auto t0 = Clock::now();
  // A point inside a tetrahedron makes four new ones; a little room for cavities that grow.
  dravik::test::CavityMesh c(n, points, 5, 0);
  dravik::test::KernelMesh& k = c.m();
  std::printf("mesh: %d vertices, %d tetrahedra, %d boundary faces (set up in %.2f s)\n", k.npoin,
              k.nelem, k.nface, seconds_since(t0));

  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> weight(0.05, 1.0);
  int refused = 0;
  long long cavity_tets = 0;
  double inserting = 0;
  for (int i = 0; i < points; ++i) {
    std::uniform_int_distribution<int> pick(1, k.nelem);
    int e = pick(rng);
    while (k.tet(1, e) <= 0) e = pick(rng);
    double w[4], sum = 0, x[3] = {0, 0, 0};
    for (double& v : w) sum += v = weight(rng);
    for (int j = 0; j < 4; ++j)
      for (int d = 0; d < 3; ++d) x[d] += w[j] / sum * k.xyz(k.tet(j + 1, e))[d];
    const int ip = c.add_point(x);
    c.nesup = 1;
    c.elsup[0] = e;
    c.nfsup = 0;
    const auto t1 = Clock::now();
    const int ierro = c.insert(ip);
    inserting += seconds_since(t1);
    if (ierro != 0) {
      ++refused;
      continue;
    }
    cavity_tets += c.nesup;
    if (k.nelem + 64 > c.melem) {
      std::printf("tetrahedron capacity reached after %d points\n", i + 1);
      break;
    }
  }
  const int inserted = k.npoin - (c.mpoin - points) - refused;
  std::printf(
      "insmetgen: %d points in %.2f s: %.3e insertions/s, %.2f tetrahedra per cavity, "
      "%d refused\n",
      inserted + refused, inserting, (inserted + refused) / inserting,
      inserted > 0 ? double(cavity_tets) / inserted : 0.0, refused);

  t0 = Clock::now();
  const int ndimn = 3, nnode = 4, ipz = 0;
  int ierro = 0;
  chkmshfull(&ipz, c.izor(), &ndimn, &nnode, &k.npoin, &k.nface, &k.nelem, k.coord.data(),
             k.bface.data(), k.fsufa.data(), k.lfasu.data(), k.intmat.data(), k.esuel.data(),
             &ierro);
  std::printf("final mesh: %d slots of tetrahedra, volume %.15f, whole-mesh check %s (%.2f s)\n",
              k.nelem, c.volume(), ierro == 0 ? "passed" : "FAILED", seconds_since(t0));
  return ierro == 0 ? 0 : 1;
}
