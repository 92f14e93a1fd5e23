// A real mesh ready for the surface passes, set up as a default run sets it: the working mesh
// with its whole database, typed ridges numbered into lines, boundary records (corners, line
// points, surface points with their normals and references), a constant metric of size h and
// its element measures; the background surface read from the mesh itself by the background
// reader (flat surrogate, as without "-cubic-projection"), the boundary points' germs on it; a
// copy of the volume as background mesh; the kernel options of a default run (kr_setopt, then
// the translation of a default option record); every surface and domain tagged for adaptation;
// and the edge work arrays.
//
//   SurfacePassMesh s("cube.mesh", 0.1, 3000);   // file in tests/data, size, room for points
//   s.args() ... the argument groups, s.check() as CavityMesh::check, s.off_geometry(ip) ...
#pragma once

#include <string>
#include <vector>

#include "cavity_mesh.h"
#include "core/background/background_record.h"
#include "core/mesh/options.h"

namespace dravik::test {

struct SurfacePassMesh {
  CavityMesh c;
  DravikBackMesh bak{};
  DravikParser par{};
  double h;
  int nsurf = 0, nline = 0, ndomn = 1, iblmet = 0, iback = 1;
  std::vector<int> iopt, bsurf, tagsrf, fxsurf, blref, taglin, tagvol, base;
  std::vector<double> dopt;
  double tolqua = -1, gqmax = -1;
  // Edge work arrays: medge entries (and at least one per point, face and boundary point).
  int medge = 0;
  std::vector<int> inpoed, ledge, ledg1, ledg2, ledg3;
  std::vector<double> vedge;
  // The background volume: a copy of the input volume, metric logarithms in metbk.
  int npobk = 0, nbobk = 0, nelbk = 0, nfabk = 0, marbk = 0;
  std::vector<double> coobk, bcrbk, metbk, rfabk;
  std::vector<int> lpbbk, bcibk, gerbk, intbk, esubk, bfabk, fsubk, lfabk, tmrbk, fmrbk;
  int imem = 0;
  // Corners as set up, and the input coordinates.
  std::vector<double> coord0;

  // file: a mesh in tests/data; h: the constant size; points: room for new points.
  SurfacePassMesh(const std::string& file, double h, int points);
  // The same for a mesh of the fixtures (make_cube, ...).
  SurfacePassMesh(KernelMesh mesh, double h, int points);
  ~SurfacePassMesh();
  SurfacePassMesh(const SurfacePassMesh&) = delete;
  SurfacePassMesh& operator=(const SurfacePassMesh&) = delete;

  KernelMesh& m() { return c.m(); }
  int& io(int slot) { return iopt[slot - 1]; }
  double& dp(int slot) { return dopt[slot - 1]; }
  int& con(int row, int ip) { return c.d.bconi[6 * (c.d.lpoib[ip - 1] - 1) + row - 1]; }
  int kind(int ip) { return c.d.lpoib[ip - 1] > 0 ? con(4, ip) : -1; }
  const int* fbasb() const { return bak.base; }

  // Distance from boundary point ip to the background geometry of its record: the faces of its
  // surface (kind 2) or the edges of its line (kind 1); 0 for corners.
  double off_geometry(int ip);
  // The largest such distance over the live boundary points (the point in *worst).
  double worst_off_geometry(int* worst = nullptr);
  // Metric lengths of the surface edges (each once).
  std::vector<double> surface_edge_lengths();
  // Number of live surface edges.
  int surface_edges();
  // Recomputes the element measures of the live entities in the metric.
  void measure();
};

}  // namespace dravik::test
