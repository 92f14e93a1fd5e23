// Insertions per second of kr_insmulti: the cube [-1, 1]^3 cut into n^3 cells of six
// tetrahedra, each lattice point pushed radially onto the sphere of its cube layer, then one
// layer grown along the inward radial normal of every boundary vertex (height half a cell).
// Usage: bench_kernel_layer_insertion [n]   (default 40: 9600 wall points).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/layer_ball.h"
#include "core/foundation/exit.h"
#include "layer_fixture.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::KernelMesh;
using dravik::test::LayerFixture;

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 40;
  auto t0 = Clock::now();
  KernelMesh b = dravik::bench::layer_ball(n);
  const int walls = b.npoin - (n - 1) * (n - 1) * (n - 1);
  LayerFixture x(std::move(b), 1.0 / n, 2 * walls);
  KernelMesh& k = x.m();
  std::printf("ball: %d vertices, %d tetrahedra, %d wall faces (set up in %.2f s)\n", k.npoin,
              k.nelem, x.nwall_faces, seconds_since(t0));
  const auto before = x.volumes_by_tag();
  const dravik::bench::GrownLayer g = dravik::bench::grow_layer(x, 2);
  const std::string& out = g.out;
  const double secs = g.secs;
  const int nnins = g.nnins;
  const std::vector<int>& normals = g.normals;
  int inserted = 0;
  for (int i = 0; i < nnins; ++i) inserted += x.ledge[x.new_vertex(normals[i]) - 1] == 0;
  const auto after = x.volumes_by_tag();
  std::printf("%s", out.c_str());
  std::printf("%d of %d normals inserted in %.3f s: %.0f insertions/s\n", inserted, nnins, secs,
              inserted / secs);
  std::printf("layer volume %.6f, free volume %.6f, total change %.3e\n", after[1], after[0],
              after[0] + after[1] - before[0] - before[1]);
  return 0;
}
