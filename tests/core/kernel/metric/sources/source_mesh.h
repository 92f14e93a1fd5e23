// A mesh record as the size sources see it: a kernel mesh read from tests/data, with its
// boundary vertices, face normals, vertex metrics and (optionally) itself as the background.
#pragma once

#include <string>
#include <vector>

#include "core/kernel/metric/sources/sources.h"
#include "mesh_fixtures.h"

namespace dravik::test {

struct SourceMesh {
  KernelMesh km;
  DravikMesh msh;
  std::vector<int> bconi, gerbk;
  std::vector<double> rface, usrmet1;

  // Reads `file` of tests/data; every vertex metric is the identity.
  explicit SourceMesh(const char* file);
  ~SourceMesh();
  SourceMesh(const SourceMesh&) = delete;
  SourceMesh& operator=(const SourceMesh&) = delete;

  int64_t* izor() { return &msh.imsh; }
  // The mesh itself as background mesh, every vertex located in the last tetrahedron that
  // holds it (as the background set-up does).
  void background_is_itself();
  // Reads the source file holding `text`, written into a fresh temporary directory.
  void read_sources(const std::string& text);
  const double* met(int ip) const { return &usrmet1[6 * (ip - 1)]; }
  const double* xyz(int ip) const { return km.xyz(ip); }
};

// The packed diagonal (a, b, c) against m, entry by entry within tol relative to the largest.
bool is_diag(const double* m, double a, double b, double c, double tol = 1e-12);

// Writes text to dir/name; returns the path.
std::string write_file(const std::string& dir, const std::string& name, const std::string& text);

}  // namespace dravik::test
