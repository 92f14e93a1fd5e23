// A cube mesh with everything the metric-from-fields routines take besides the fields: edges,
// boundary records, normals, option block, wall data and the work arrays.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "mesh_fixtures.h"

namespace dravik::test {

struct FieldCase {
  KernelMesh m;
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6, nsurf = 6;
  int nedge = 0, medge = 0;
  std::vector<int> inpoed, lpoib, bconi, bsurf, base, facwp;
  std::vector<double> bconr, rface, dispw;
  std::vector<int> iopt;
  std::vector<double> dopt;
  int nopt = 500;
  // Outputs and work of one field.
  std::vector<double> grads, d2dep, unggp, d0dep, d2dea, grapw, hespw;

  // The unit cube cut into n^3 cells; the wall is the face z = 0 (dispw = z, facwp the wall
  // triangle under each vertex).
  explicit FieldCase(int n);
  // A mesh of tests/data, its tetrahedra turned positive; the same wall data where the mesh
  // has a face z = 0 with reference 5.
  explicit FieldCase(const std::string& mesh);
  explicit FieldCase(KernelMesh mesh);
  // A field f(x, y, z) sampled at the vertices.
  std::vector<double> sample(const std::function<double(const double*)>& f) const;
  // getmetlp on `field` with the Lp settings given; aniso 1; no boundary-layer lists.
  void metlp(std::vector<double>& field, double lpnrm, double lperr, double lpcmp, double hmax,
             int aniso = 1, int ihess = 1);
  // The metric density of met(6, npoin) on the tetrahedra (nelem > 0) or the surface.
  double density(const std::vector<double>& met, bool surface = false);
  // Total volume of the tetrahedra.
  double volume() const;
};

// The count that opens the printed line ending in `text` (list-directed "count text"), or -1.
inline long count_before(const std::string& out, const std::string& text) {
  const size_t at = out.find(text + "\n");
  if (at == std::string::npos) return -1;
  const size_t line = out.rfind('\n', at);
  return std::strtol(out.c_str() + (line == std::string::npos ? 0 : line + 1), nullptr, 10);
}

// The integer printed right after `label`, or -1.
inline long count_after(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  if (at == std::string::npos) return -1;
  return std::strtol(out.c_str() + at + label.size(), nullptr, 10);
}

}  // namespace dravik::test
