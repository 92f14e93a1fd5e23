// Time and memory of dravik_updatecad: a mesh read with its CAD model (default: tests/data
// sphere.mesh on the analytic unit sphere), its boundary localised `repeats` times.
// Usage: bench_cad_updatecad [mesh base name in the working folder] [CAD file] [repeats]
// (defaults: a copy of sphere.mesh and a unit-sphere BRep written into a temporary folder, 5).
#include <sys/resource.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "core/cad_model/model.h"
#include "core/foundation/exit.h"
#include "core/input/mesh_input.h"
#include "core/kernel/surface/surface_pass/cad_localisation.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/options.h"

jmp_buf ex_buf__;

namespace {

using dravik::bench::Clock;
using dravik::bench::seconds_since;

long peak_kib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// Runs fn and silences its standard output.
template <class Fn>
void quiet(Fn&& fn) {
  std::fflush(stdout);
  const int saved = dup(1);
  FILE* null = std::fopen("/dev/null", "w");
  if (null != nullptr) dup2(fileno(null), 1);
  fn();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  if (null != nullptr) std::fclose(null);
}

// The mesh and its model read as a run reads them; false when the reader ended the run.
bool read(DravikParser& par, DravikMesh& msh) {
  if (setjmp(ex_buf__) != 0) return false;
  quiet([&] {
    dravik_IniMesh(nullptr, &msh);
    dravik_ReadMesh(&par, &msh, 0, nullptr);
  });
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mesh = argc > 1 ? argv[1] : "", cad = argc > 2 ? argv[2] : "";
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
  if (mesh.empty()) {
    char tmpl[] = "/tmp/bench_updatecad_XXXXXX";
    if (mkdtemp(tmpl) == nullptr || chdir(tmpl) != 0) return 1;
    std::ifstream in(DRAVIK_SOURCE_DIR "/tests/data/sphere.mesh", std::ios::binary);
    std::ofstream("sphere.mesh", std::ios::binary) << in.rdbuf();
    mesh = "sphere";
    cad = "sphere.brep";
    if (dravik::detail::cad_write_test_model(cad.c_str(), "sphere 0 0 0 1") != CAD_SUCCESS)
      return 1;
  }
  DravikParser par{};
  DravikMesh msh{};
  dravik_IniParser(&par);
  par.InpNam = strdup(mesh.c_str());
  par.CadNam = strdup(cad.c_str());
  msh.mpoin = 2000000;
  msh.melem = 12000000;
  msh.mface = 2000000;
  msh.mboun = 1000000;
  msh.medge = 2000000;
  if (!read(par, msh)) {
    std::printf("the mesh or its model could not be read\n");
    return 1;
  }
  if (msh.ncadsrf < 1) {
    std::printf("the mesh has no CAD model\n");
    return 1;
  }
  std::vector<int> lpcad(msh.nboun), lfail(msh.nboun);
  std::vector<double> ldist(msh.nboun);
  const long before = peak_kib();
  double total = 0;
  int ierr = 0, failed = 0;
  for (int r = 0; r < repeats; ++r) {
    const auto t0 = Clock::now();
    quiet([&] {
      dravik_updatecad(&msh.imsh, &msh.nboun, lpcad.data(), lfail.data(), ldist.data(), &ierr);
    });
    total += seconds_since(t0);
  }
  for (int ib = 0; ib < msh.nboun; ++ib) failed += lfail[ib] != 0 && msh.bconi[ib][3] >= 1;
  std::printf("dravik_updatecad: %d boundary points, %d CAD faces, %d CAD edges\n", msh.nboun,
              msh.ncadsrf, msh.ncadedg);
  std::printf("  ierr %d, %d line or surface points failed\n", ierr, failed);
  std::printf("  %.3f s per call (%d calls)\n", total / repeats, repeats);
  std::printf("  peak resident memory %.1f MB (%.1f MB more than after reading)\n",
              peak_kib() / 1024.0, (peak_kib() - before) / 1024.0);
  dravik_FreeMesh(&msh);
  dravik_FreeParser(&par);
  return 0;
}
