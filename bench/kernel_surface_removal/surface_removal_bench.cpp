// Removals per second of remsrfpoin1: cube.mesh refined by inssrfedge to the isotropic size h
// (its long surface edges split pass after pass), then, under the size 2h, every surface point
// listed for removal in rounds until a round removes nothing or the round limit is reached.
// Only the calls of remsrfpoin1 are timed. The mesh is checked at the end (volume, tetrahedra,
// edge hash). Nothing is compacted: the operators work among deleted entities.
// Usage: bench_kernel_surface_removal [h] [rounds]   (defaults: h = 0.03, 3 rounds).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "point_removal_call.h"
#include "surface_stage.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const double h = argc > 1 ? std::atof(argv[1]) : 0.03;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (setjmp(ex_buf__) != 0) {
    std::printf("the run ended with an exit\n");
    return 1;
  }
  auto t0 = Clock::now();
  dravik::test::KernelMesh mesh;
  const std::string err = dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), mesh);
  if (!err.empty()) {
    std::printf("%s\n", err.c_str());
    return 1;
  }
  // Room for the points of a surface of area 6 at size h, twice over.
  const int points = static_cast<int>(2 * 6 / (0.433 * h * h)) + 1000;
  dravik::test::SurfaceStage s(std::move(mesh), points, h);
  for (int pass = 0; pass < 40; ++pass) {
    s.list_long_edges(1.41);
    if (s.nelon == 0) break;
    const int before = s.nins;
    dravik::test::capture_stdout([&] { s.inssrfedge(); });
    if (s.imem != 0 || s.nins == before) break;
  }
  dravik::test::KernelMesh& k = s.m();
  // Live counts: the operators leave deleted entities in place.
  auto live = [&](int* tets, int* faces) {
    *tets = *faces = 0;
    for (int e = 1; e <= k.nelem; ++e) *tets += k.tet(1, e) > 0;
    for (int f = 1; f <= k.nface; ++f) *faces += k.face(1, f) > 0;
  };
  int tets = 0, faces = 0;
  live(&tets, &faces);
  std::printf("cube.mesh refined to size %g: %d tetrahedra, %d boundary faces (%.2f s)\n", h, tets,
              faces, seconds_since(t0));

  s.set_size(2 * h);
  std::vector<int> conpo(s.c.mpoin, 0), mrger(1100, 0), lprem;
  double removing = 0;
  int listed = 0, round = 0;
  s.nrej = 0;
  for (; round < rounds; ++round) {
    lprem.clear();
    std::fill(s.base.begin(), s.base.end(), 0);
    for (int f = 1; f <= k.nface; ++f)
      if (k.face(1, f) > 0)
        for (int j = 1; j <= 3; ++j) s.base[k.face(j, f) - 1] = f;
    for (int ip = 1; ip <= k.npoin; ++ip)
      if (s.c.d.lpoib[ip - 1] > 0 && s.con(4, ip) == 2 && s.base[ip - 1] > 0) lprem.push_back(ip);
    listed += static_cast<int>(lprem.size());
    const int before = s.nrem;
    s.nffro = 0;
    const auto t1 = Clock::now();
    dravik::test::capture_stdout([&] {
      dravik::test::remove_surface_points(s, conpo, static_cast<int>(lprem.size()), lprem.data(),
                                          1100, mrger.data());
    });
    removing += seconds_since(t1);
    std::printf("round %d: %8zu surface points listed, %8d removed, %8d rejected so far\n",
                round + 1, lprem.size(), s.nrem - before, s.nrej);
    if (s.imem != 0) {
      std::printf("out of room (imem = 1)\n");
      break;
    }
    if (s.nrem == before) break;
  }
  std::printf(
      "remsrfpoin1: %d removals in %.2f s: %.3e removals/s (%d points listed, %d "
      "rounds)\n",
      s.nrem, removing, s.nrem / removing, listed, round + (round < rounds ? 1 : 0));
  t0 = Clock::now();
  live(&tets, &faces);
  const std::string check = s.check(1.0);
  std::printf("final mesh: %d tetrahedra, %d boundary faces; %s (checked in %.2f s)\n", tets, faces,
              check.empty() ? "sound" : check.c_str(), seconds_since(t0));
  return 0;
}
