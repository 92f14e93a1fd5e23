// Surface edges per second of the surface stage: kr_projcad then kr_adapsurf on part.mesh and
// sphere.mesh at a constant size, as a default run sets them up. Prints the time of each pass,
// the surface edges of the result per second of the whole stage, and the share of surface edges
// of near-unit metric length (0.71, 1.41). With a face room, each mesh runs a second time with its
// face table cut to that many slots (less than the faces the passes append, more than the
// result holds): the passes then pack out the faces they deleted as the table fills, and the
// two times side by side give what the packing costs.
// Usage: bench_kernel_surface_pass [part size] [sphere size] [face room]
//        (defaults: 0.05, 0.05, no second run).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "surface_pass_calls.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

void run(const char* file, double h, int room, int faces = 0) {
  const auto t0 = Clock::now();
  dravik::test::SurfacePassMesh s(file, h, room);
  if (faces > 0) s.c.mface = std::min(s.c.mface, faces);
  const double setup = seconds_since(t0);
  const int edges0 = s.surface_edges();
  std::string out;
  const auto t1 = Clock::now();
  const int c1 = dravik::test::run_projcad(s, &out);
  const double tproj = seconds_since(t1);
  const auto t2 = Clock::now();
  const int c2 = dravik::test::run_adapsurf(s, &out);
  const double tadap = seconds_since(t2);
  const auto lengths = s.surface_edge_lengths();
  const auto unit =
      std::count_if(lengths.begin(), lengths.end(), [](double l) { return l > 0.71 && l < 1.41; });
  const double total = tproj + tadap;
  std::printf(
      "%-12s h=%-6g faces %-7d set-up %.2f s | projcad %.3f s, adapsurf %.3f s (exit %d %d, "
      "imem %d, face slots used %d)\n",
      file, h, s.c.mface, setup, tproj, tadap, c1, c2, s.imem, s.m().nface);
  std::printf(
      "             surface edges %d -> %zu, %.0f edges/s, unit share %.1f %%, "
      "%d points, %d tetrahedra\n",
      edges0, lengths.size(), lengths.size() / std::max(total, 1e-9),
      100.0 * unit / std::max<size_t>(lengths.size(), 1), s.m().npoin, s.m().nelem);
}

}  // namespace

int main(int argc, char** argv) {
  const double hpart = argc > 1 ? std::atof(argv[1]) : 0.05;
  const double hsphere = argc > 2 ? std::atof(argv[2]) : 0.05;
  const int faces = argc > 3 ? std::atoi(argv[3]) : 0;
  run("part.mesh", hpart, 40000);
  if (faces > 0) run("part.mesh", hpart, 40000, faces);
  run("sphere.mesh", hsphere, 40000);
  if (faces > 0) run("sphere.mesh", hsphere, 40000, faces);
  return 0;
}
