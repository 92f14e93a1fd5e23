// High-order nodes per second of kr_curvetripk at degree 4 (three per edge, three inside each
// triangle) on the triangulated parameter box of a plane face of a box and of a sphere face,
// one face at a time. Usage: bench_cad_curvetripk [squares per side] (default 60).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "tests/core/kernel/generation/cad_meshing/face_patch.h"

jmp_buf ex_buf__;

namespace {

using dravik::test::CadRecord;
using dravik::test::FacePatch;

void run(CadRecord& cad, int face, const char* what, int n) {
  int nodes = 0, reps = 0;
  double spent = 0;
  while (spent < 1.0 || reps < 3) {
    FacePatch p(cad, face, 4, n);
    const int np0 = p.npoin;
    const auto t0 = dravik::bench::Clock::now();
    p.curve(cad);
    spent += dravik::bench::seconds_since(t0);
    if (p.ierro != 0) {
      std::printf("%s: ierro %d\n", what, p.ierro);
      return;
    }
    nodes += p.npoin - np0;
    ++reps;
  }
  std::printf("%-18s %6d triangles  %8d nodes a call  %12.0f nodes/s  peak %.0f MB\n", what,
              2 * n * n, nodes / reps, nodes / spent, dravik::bench::peak_resident_mb());
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 60;
  CadRecord box("box 0 0 0 1 1 1"), sphere("sphere 0 0 0 1");
  if (!box.open() || !sphere.open()) {
    std::printf("cannot build the test bodies\n");
    return 1;
  }
  run(box, 1, "box plane face", n);
  run(sphere, sphere.face_of_kind(CAD_SPHERICAL), "sphere face", n);
  return 0;
}
