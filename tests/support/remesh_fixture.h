// The cube of tests/data/cube.mesh set up for the volume remeshing routines: the cavity-ready
// database of CavityMesh with room to grow, a constant metric lambda I, element measures, one
// remeshed domain, the background volume frozen from it by kr_inibak, the kernel's default
// options and every work array the point-creation routines and the volume pass take, each
// sized exactly to its capacity so that the address checker sees any overrun.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cavity_mesh.h"

namespace dravik::test {

struct RemeshCube {
  CavityMesh c;
  int nconi = 6, nopt = 500, ndomn = 1, nsurf = 0, iblmet = 0, iback = 0;
  std::vector<int> iopt = std::vector<int>(500, 0), tagvol{1}, bsurf = std::vector<int>(4, 0);
  std::vector<double> dopt = std::vector<double>(500, 0.0);
  // Background volume.
  int npobk = 0, nbobk = 0, nelbk = 0, nfabk = 0, marbk = 1;
  std::vector<int> gerbk, lpbbk, bcibk, intbk, esubk, bfabk, fsubk, lfabk, tmrbk, fmrbk;
  std::vector<double> coobk, bcrbk, metbk, rfabk, dirbk, metsrf, rface;
  // Work arrays of the volume pass.
  int medge = 0, npfro = 0, nefro = 0, nunit = 1, imem = 0;
  std::vector<int> inpoed, ledge, ledg2, lpfro, lefro, fxsurf = std::vector<int>(1, 0);
  std::vector<double> vedge;

  // cube.mesh with room for `points` new vertices under lambda I; medge as given (0: 4 melem).
  RemeshCube(int points, double lambda, int medge_ = 0);
  KernelMesh& m() { return c.m(); }

  // The background volume of the mesh as it stands (kr_inibak).
  void freeze_background();

  // The boundary triangles (sorted vertices, then reference) of the live faces.
  std::vector<std::array<int, 4>> boundary() const;
  // Metric length (logarithmic law) between vertices a and b.
  double length(int a, int b) const;
  // The edges of the live tetrahedra joining two interior vertices: how many (total) and how
  // many of them have a metric length in [0.71, 1.41] (returned).
  int unit_interior_edges(std::size_t& total) const;
  // One line per fault of the database (CavityMesh::check plus chkvoi on each live
  // tetrahedron), "" when sound.
  std::string faults();
};

// kr_adapvolglo (or its work-memory form kr_adapvolglo_locwk) on r with its options and work
// arrays (tests/support/remesh_pass.cpp); returns what the pass printed.
std::string run_volume_pass(RemeshCube& r, bool work_memory = false);

}  // namespace dravik::test
