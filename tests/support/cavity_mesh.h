// A generated cube ready for the cavity operator: its whole database, an edge hash with typed
// and referenced ridges, boundary records (corners, line points, surface points with their
// normals), element measures, and room to grow. Shared by the operator's tests and benchmark.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "surface_fixture.h"

namespace dravik::test {

struct CavityMesh {
  LinkedMesh d;
  int mpoin, melem, mface, mboun;
  int nconr = 5, mark = 1;
  std::vector<double> bconr, met, velem, qelem, helem, aface, qface;
  std::vector<int> pmark, tmark, fmark, coltet, colpoi, colfac, lpoin;
  std::vector<int> iiopt = std::vector<int>(500, 0);
  std::vector<double> diopt = std::vector<double>(500, 0.0);
  // The cavity handed to the operator.
  int mesup = 20000, mfsup = 20000, nesup = 0, nfsup = 0, ngefa = 0;
  std::vector<int> elsup = std::vector<int>(20000), fasup = std::vector<int>(20000);
  std::vector<int> gefac = std::vector<int>(16);
  std::vector<int> istat = std::vector<int>(10);
  std::vector<double> rstat = std::vector<double>(10);
  int imem = 0, nsurf = 0;
  std::vector<int> blref = std::vector<int>(1, 0);

  // The n x n x n unit cube with room for `points` more vertices, and for as many tetrahedra
  // and boundary faces per point as given.
  CavityMesh(int n, int points, int tets_per_point = 12, int faces_per_point = 6);
  // The same for a mesh of the fixtures (make_box, topo::walled_box_mesh, ...).
  CavityMesh(KernelMesh mesh, int points, int tets_per_point = 12, int faces_per_point = 6);

  // The typed surface edges (smaller vertex first).
  std::set<std::pair<int, int>> ridges;

  KernelMesh& m() { return d.m; }
  lint* izor() { return d.izor(); }
  int& kind(int ip) { return d.kind(ip); }

  // A new vertex at x; kind < 0 makes it interior, else a boundary vertex of that kind, line
  // or surface reference `ref` and unit normal `normal` (may be null).
  int add_point(const double* x, int kind = -1, int ref = 0, const double* normal = nullptr);
  // Runs insmetgen on vertex ip with the cavity set in elsup/fasup/gefac; returns ierro.
  int insert(int ip);
  // The same through insmetgen0 with a ridge-line list.
  int insert0(int ip, int mni, const std::vector<int>& linep);

  // Sum of the live tetrahedra's volumes.
  double volume() const;
  // Everything the database must satisfy, as one line per fault ("" when sound): positive live
  // tetrahedra, symmetric neighbours, boundary faces owned and linked (a face between two
  // tetrahedra by both), fsufa as brute force builds it (one cycle around a non-manifold edge), the
  // edge hash holding exactly the surface edges typed by their faces, the element measures of the
  // live entities up to date, and the kernel's own whole-mesh check. A surface without tetrahedra
  // (nelem = 0) is checked as a surface.
  std::string check();

  // The hash edges (a, b, type, reference), read from the table.
  std::set<std::array<int, 4>> hash_edges();
  // The live tetrahedron holding x, 0 when none.
  int locate(const double* x) const;
};

// Everything a refused operation must leave as it was.
struct MeshSnapshot {
  int nelem, nface, npoin;
  std::vector<double> coord, met, velem, qelem, helem, aface, qface;
  std::vector<int> intmat, esuel, bface, fsufa, lfasu, coltet;
  std::set<std::array<int, 4>> hash;
  explicit MeshSnapshot(CavityMesh& c);
  bool operator==(const MeshSnapshot& o) const;
};

}  // namespace dravik::test
