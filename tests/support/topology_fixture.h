// Kernel mesh fixtures for the topology tests: a small owner of the kernel arrays, a
// brute-force neighbour builder (sorted face and edge keys), and generated meshes.
#pragma once

#include <array>
#include <functional>
#include <vector>

namespace dravik::test::topo {

struct KernelMesh {
  int npoin = 0, nelem = 0, nface = 0, nboun = 0;
  std::vector<double> coord;       // (3, npoin)
  std::vector<int> intmat, esuel;  // (4, nelem)
  std::vector<int> bface, fsufa;   // (4, nface)
  std::vector<int> lfasu;          // (nface)
  std::vector<int> lpoib, base;    // (npoin)
  std::vector<int> pmark, tmark, fmark;
  int mark = 1;
  int nnode = 4;

  int* im() { return intmat.data(); }
  int* ev() { return esuel.data(); }
  int* bf() { return bface.data(); }
  int* fs() { return fsufa.data(); }
  int tet(int j, int ie) const { return intmat[4 * (ie - 1) + j - 1]; }
  int nb(int j, int ie) const { return esuel[4 * (ie - 1) + j - 1]; }
  int face(int j, int f) const { return bface[4 * (f - 1) + j - 1]; }
  int link(int j, int f) const { return fsufa[4 * (f - 1) + j - 1]; }

  int add_point(double x, double y, double z);
  // Appends a tetrahedron, turned positive when it is not.
  void add_tet(int a, int b, int c, int d);
  void add_face(int a, int b, int c, int ref);
};

// Builds esuel, the owners and orientation of the listed boundary faces (a face between
// two tetrahedra becomes an internal face), fsufa with cycles at non-manifold edges,
// lpoib, base and the stamp arrays. Tetrahedron faces that are not listed and have one
// tetrahedron get esuel = 0.
void build_topology(KernelMesh& m);

// Lists every tetrahedron face without a neighbour as a boundary face, with reference
// ref(centroid).
void add_hull_faces(KernelMesh& m, const std::function<int(const double* centroid)>& ref);

// One tetrahedron (0,0,0) (1,0,0) (0,1,0) (0,0,1) with its four hull faces.
KernelMesh unit_tet();

// The unit cube cut into n^3 cubes of six tetrahedra each, all hull faces listed
// (reference: 1..6 by side), topology built.
KernelMesh cube_mesh(int n);

// [0,2]x[0,1]x[0,1] with n cells per unit, split by the internal wall x = 1: outer faces
// of the left half have reference 1, of the right half 2, the wall faces 3.
KernelMesh walled_box_mesh(int n);

// A surface without tetrahedra: the horizontal sheet z = 0, x in [-1,1], y in [0,1] and
// the vertical sheet x = 0, z in [0,1], meeting along the line x = z = 0 (a T-junction).
// References: 1 for x < 0, 2 for x > 0, 3 for the vertical sheet. m cells per unit.
KernelMesh t_surface(int m);

// Reads a .mesh file (vertices, tetrahedra, triangles with references) through trellio.
bool read_mesh(const char* path, KernelMesh& m);

// Brute-force answers.
struct Brute {
  std::vector<std::vector<int>> tets_of;   // tetrahedra around each vertex
  std::vector<std::vector<int>> faces_of;  // boundary faces around each vertex
  explicit Brute(const KernelMesh& m);
  std::vector<int> shell(const KernelMesh& m, int a, int b) const;
  bool boundary_edge(const KernelMesh& m, int a, int b) const;
  int boundary_edges_at(const KernelMesh& m, int a) const;
  std::vector<std::array<int, 2>> edges(const KernelMesh& m) const;  // sorted, a < b
};

}  // namespace dravik::test::topo
