// The optimisation passes called on a SurfacePassMesh (a real mesh set up as a default run:
// options, tags, a copy of the volume as background), with the face normals the passes read
// and keep, and the checks the passes must keep.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "surface_pass_mesh.h"

namespace dravik::test {

struct OptimMesh {
  SurfacePassMesh s;
  std::vector<double> rface;  // 3 per face slot
  std::vector<double> vedg1;
  std::vector<int> stat_len_n = std::vector<int>(1, 4), stat_qua_n = std::vector<int>(1, 5);
  std::vector<double> stat_len = std::vector<double>(4), stat_qua = std::vector<double>(5);

  // file in tests/data, constant size h, room for `points` new vertices.
  OptimMesh(const std::string& file, double h, int points);
  OptimMesh(KernelMesh mesh, double h, int points);

  KernelMesh& m() { return s.m(); }
  CavityMesh& c() { return s.c; }
  int& io(int slot) { return s.io(slot); }
  double& dp(int slot) { return s.dp(slot); }

  // Interior vertices moved at random by up to `amount` times their shortest edge, then every
  // measure recomputed.
  void jitter_volume(double amount, unsigned seed);
  // Surface points moved at random within their face plane (kind 2, on a face of the cube),
  // every tetrahedron kept positive; then every measure and face normal recomputed.
  void jitter_surface(double amount, unsigned seed);
  // Face normals of the live faces from the coordinates.
  void normals();
  // What both constructors finish: face normals and the background faces of the boundary.
  void setup();

  // The passes, their standard output returned.
  std::string optimvol();
  std::string optimsrf();
  // kr_swapsurf with swap flags for every tetrahedron slot; memspa(2, 4) as inimemspace sets it
  // unless given.
  std::string swapsurf(std::vector<int>* memspa = nullptr);
  // kr_swapvol / kr_reinsopt from every tetrahedron (ifro = 0) with list capacity medge;
  // lefre, ledg1, ledg2 given (their sizes as the caller chooses); gstat(6) returned.
  std::array<int, 6> swapvol(int medge, std::vector<int>& lefre, std::vector<int>& ledg1,
                             std::vector<int>& ledg2);
  std::array<int, 6> reinsopt(int medge, std::vector<int>& lefre, std::vector<int>& ledg1,
                              std::vector<int>& ledg2);
  // kr_movvol from every tetrahedron with candidate list ledge/vedge of capacity medge;
  // returns stat_move(1).
  int movvol(int medge, std::vector<int>& ledge, std::vector<double>& vedge);

  // The live boundary triangles as sorted triples of vertex coordinates.
  std::set<std::array<std::array<double, 3>, 3>> boundary_triangles();
  double smallest_volume();  // smallest 6 V over the live tetrahedra
  int live_tets();
};

// The normalised tetrahedron quality of a raw value.
inline double normalised(double q) { return q * 0.048112522432468816; }

}  // namespace dravik::test
