// A mesh and its metric read back from files, and the figures that say how well the mesh fits
// the metric: volumes, edge lengths in the metric, element quality. For host tests and benches.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace dravik::test {

struct MeshFile {
  bool ok = false;
  std::vector<std::array<double, 3>> ver;
  std::vector<int> verref;
  std::vector<std::array<int, 3>> tri;
  std::vector<int> triref;
  std::vector<std::array<int, 4>> tet;
  std::vector<int> tetref;
};

// A .mesh or .meshb file (versions 1 to 3); ok false when it cannot be read whole.
MeshFile read_mesh_file(const std::string& name);

// The vertex metric of a .sol or .solb file in file order xx xy yy xz yz zz; empty when the
// file holds no single symmetric-matrix field.
std::vector<std::array<double, 6>> read_metric_file(const std::string& name);

// The one scalar field at the vertices of a .sol or .solb file; empty when the file holds
// anything else.
std::vector<double> read_scalar_file(const std::string& name);

struct MeshFigures {
  double volume = 0.0;       // sum of the signed volumes
  double min_volume = 0.0;   // smallest signed tetrahedron volume
  size_t edges = 0;          // distinct edges
  double unit_share = 0.0;   // share of edges of metric length in [lo, hi]
  double short_share = 0.0;  // below lo
  double long_share = 0.0;   // above hi
  double mean_length = 0.0;
  double mean_quality = 0.0;   // mean ratio in the metric, 1 for a regular tetrahedron
  double worst_quality = 0.0;  // smallest of them
};

// Length of edge e (from a to b) in the metric interpolated along it (ma at a, mb at b; file
// order xx xy yy xz yz zz).
double metric_edge_length(const std::array<double, 6>& ma, const std::array<double, 6>& mb,
                          const double* e);

// Figures of the mesh in the metric (one row per vertex, file order).
MeshFigures mesh_figures(const MeshFile& mesh, const std::vector<std::array<double, 6>>& met,
                         double lo, double hi);

// The same figures for a mesh of triangles alone (a plane or a surface): its distinct edges in
// the metric, and the mean ratio of each triangle, 4 sqrt(3) times its area over the sum of its
// squared edge lengths in the mean of its vertices' metrics (1 for the equilateral); volume
// figures stay 0.
MeshFigures triangle_figures(const MeshFile& mesh, const std::vector<std::array<double, 6>>& met,
                             double lo, double hi);

// The complexity of the metric over the mesh, the integral of sqrt det M over its tetrahedra (or
// over its triangles, the metric restricted to each one's plane, when it has none), the vertex
// values averaged over each element: on an adapted mesh, the number of unit elements it holds
// up to a constant.
double metric_complexity(const MeshFile& mesh, const std::vector<std::array<double, 6>>& met);

}  // namespace dravik::test
