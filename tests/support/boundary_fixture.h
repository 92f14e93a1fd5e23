// A mesh's boundary as the loaders hand it to the kernel before its edges are typed: faces
// oriented outward with their links, a mesh record with an empty boundary-edge hash, and a
// boundary record per surface vertex (kind 2, its first face's reference in row 5).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/mesh/mesh_record.h"
#include "mesh_fixtures.h"

namespace dravik::test {

struct BoundaryMesh {
  KernelMesh m;
  DravikMesh rec{};
  int nnode = 4, ndimn = 3, nconi = 6, nconr = 5, nboun = 0, mboun = 0;
  std::vector<int> lpoib, bconi, pmark;  // pmark per vertex
  std::vector<double> bconr, rface;      // 5 per boundary vertex, 3 per face

  // nbobj: the hash's first block of entries (it grows by blocks beyond).
  explicit BoundaryMesh(KernelMesh mesh, int nbobj = 0);
  ~BoundaryMesh();
  BoundaryMesh(const BoundaryMesh&) = delete;
  BoundaryMesh& operator=(const BoundaryMesh&) = delete;

  lint* izor() { return &rec.imsh; }
  int type_of(int a, int b);  // -1 when absent
  int hash_size();
  int& con(int row, int ip) { return bconi[nconi * (lpoib[ip - 1] - 1) + row - 1]; }
  int& kind(int ip) { return con(4, ip); }
  const double* normal(int ip) const { return &bconr[nconr * (lpoib[ip - 1] - 1) + 2]; }
  // The surface edges (smaller vertex first), each once.
  std::vector<std::pair<int, int>> surface_edges() const;
  // The vertex at exactly (x, y, z), 0 when none; the faces that hold vertex ip, increasing.
  int vertex_at(double x, double y, double z) const;
  std::vector<int> faces_at(int ip) const;
};

// The Edges of a mesh file.
std::vector<std::array<int, 2>> read_file_edges(const std::string& file);

}  // namespace dravik::test
