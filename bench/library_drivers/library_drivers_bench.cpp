// kro_adap on the unit cube of tests/data at size h: wall time of the call, peak resident
// memory, tetrahedra per second and the share of edges of metric length in [0.7, 1.4].
// Usage: bench_library_drivers [h]   (default 0.02).
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/quiet_stdout.h"
#include "core/background/background_reader.h"
#include "core/background/boundary_localisation.h"
#include "core/input/mesh_input.h"
#include "core/input/parser.h"
#include "core/mesh/mesh_sizing.h"
#include "core/run/library_drivers.h"
#include "mesh_readback.h"

jmp_buf ex_buf__;

int main(int argc, char** argv) {
  const double h = argc > 1 ? std::atof(argv[1]) : 0.02;
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("bench_library_drivers." + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(DRAVIK_CUBE, dir / "cube.mesh");
  fs::current_path(dir);

  // Room for about ten tetrahedra per h^3, in units of 550000.
  std::string hmax = std::to_string(h),
              units = std::to_string(1 + static_cast<int>(10 / (h * h * h) / 550000));
  std::vector<std::string> words = {"bench", "-in", "cube", "-hmax", hmax, "-imem", units};
  std::vector<char*> argv_words;
  for (auto& w : words) argv_words.push_back(w.data());
  DravikParser par{};
  DravikMesh msh{};
  DravikBackMesh bak{};
  DravikOctree oct{};
  volatile double wall = 0;
  int code = 0;
  {
    dravik::bench::QuietStdout quiet;
    code = setjmp(ex_buf__);
    if (code == 0) {
      dravik_Parser(static_cast<int>(argv_words.size()), argv_words.data(), &par, nullptr);
      dravik_NullifyMesh(&msh);
      dravik_IniMesh(&par, &msh);
      dravik_ReadMesh(&par, &msh, 0, nullptr);
      dravik_IniBackMsh(&bak);
      dravik_ReadBackMsh(&par, &bak, &msh);
      dravik_locateBak(0, &par, &oct, &msh, &bak);
      dravik_setBakVol(&par, &msh, nullptr);
      const auto t0 = dravik::bench::Clock::now();
      kro_adap(&par, &msh, &bak);
      wall = dravik::bench::seconds_since(t0);
    }
  }
  fs::current_path(dir.parent_path());
  fs::remove_all(dir);
  if (code != 0) {
    std::fprintf(stderr, "the run ended with code %d\n", code);
    return 1;
  }
  dravik::test::MeshFile mesh;
  mesh.ok = true;
  std::vector<std::array<double, 6>> met;
  for (int i = 0; i < msh.npoin; ++i) {
    mesh.ver.push_back({msh.coord[i][0], msh.coord[i][1], msh.coord[i][2]});
    const double* k = msh.usrmet1[i];
    met.push_back({k[0], k[1], k[3], k[2], k[4], k[5]});
  }
  for (int e = 0; e < msh.nelem; ++e)
    if (msh.intmat[e][0] > 0)
      mesh.tet.push_back({msh.intmat[e][0], msh.intmat[e][1], msh.intmat[e][2], msh.intmat[e][3]});
  const auto fig = dravik::test::mesh_figures(mesh, met, 0.7, 1.4);
  const double tets = static_cast<double>(mesh.tet.size());
  std::printf("cube.mesh through kro_adap, h = %g\n", h);
  std::printf("  kro_adap wall time    %10.3f s\n", wall);
  std::printf("  peak memory           %10.1f MiB\n", dravik::bench::peak_resident_mb());
  std::printf("  vertices, tetrahedra  %10d %10.0f\n", msh.npoin, tets);
  std::printf("  tetrahedra per second %10.0f\n", tets / wall);
  std::printf("  unit edges [0.7,1.4]  %10.2f %% of %zu\n", 100.0 * fig.unit_share, fig.edges);
  std::printf("  volume                %.12f, smallest tetrahedron %g\n", fig.volume,
              fig.min_volume);
  dravik_FreeBackMsh(&bak);
  dravik_FreeOctree(&oct);
  dravik_FreeMesh(&msh);
  dravik_FreeParser(&par);
  return 0;
}
