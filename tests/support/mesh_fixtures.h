// Small meshes for kernel tests, with the brute-force answers to check builders against.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace dravik::test {

// A tetrahedral mesh in the kernel's flat, 1-based, column-major layout.
struct KernelMesh {
  int npoin = 0, nelem = 0, nface = 0;
  std::vector<double> coord;  // 3 per vertex
  std::vector<int> intmat;    // 4 per tetrahedron
  std::vector<int> bface;     // 4 per face: vertices, owner
  std::vector<int> lfasu;     // reference per face
  // Filled by the builders under test.
  std::vector<int> esuel;  // 4 per tetrahedron
  std::vector<int> fsufa;  // 4 per face

  int& tet(int j, int ie) { return intmat[4 * (ie - 1) + j - 1]; }
  int& face(int j, int f) { return bface[4 * (f - 1) + j - 1]; }
  int& vois(int j, int ie) { return esuel[4 * (ie - 1) + j - 1]; }
  int& link(int j, int f) { return fsufa[4 * (f - 1) + j - 1]; }
  const double* xyz(int ip) const { return &coord[3 * (ip - 1)]; }
  // Sizes esuel and fsufa to the counts, zero-filled; bface(4,*) cleared.
  void reset_links();
};

// The box [0,lx]x[0,ly]x[0,lz] cut into n x n x n cells of six positive tetrahedra each.
// Boundary triangles point outward; references 1..6 for x=0, x=lx, y=0, y=ly, z=0, z=lz.
KernelMesh make_cube(int n, double lx = 1, double ly = 1, double lz = 1);

// Reads the vertices, tetrahedra and triangles of a mesh file ("" on success).
std::string read_mesh(const std::string& path, KernelMesh& m);

// Adds every tetrahedron face that no other tetrahedron shares as a boundary triangle,
// pointing outward, with reference `ref`.
void add_boundary_faces(KernelMesh& m, int ref);

// Runs invois then tetofa on m (with work arrays sized as the readers do); returns the
// counts {nfac, nmiss, nreor, nintf, ndisc}.
std::array<int, 5> build_with_hash(KernelMesh& m);

// Turns every other boundary triangle inward (from the first when `first`).
int flip_half_faces(KernelMesh& m, bool first = true);

// Appends a copy of `b` moved by (dx,dy,dz), renumbered after the vertices of `a`.
KernelMesh join_disjoint(const KernelMesh& a, const KernelMesh& b, double dx, double dy, double dz);

// Signed triple product (P2-P1, P3-P1, P4-P1) of tetrahedron ie.
double tet_volume6(const KernelMesh& m, int ie);

// Brute force: per vertex, the sorted list of tetrahedra that name it (once per slot).
std::vector<std::vector<int>> brute_vertex_lists(const KernelMesh& m);
// Brute force: face neighbours, 0 where a face is shared by nobody else.
std::vector<int> brute_neighbours(const KernelMesh& m);

// Checks the database invariants after the builders; returns "" or what is wrong.
// Every boundary normal points out of its owner, esuel is symmetric, and its non-positive
// entries name exactly the boundary faces (each once).
std::string check_database(const KernelMesh& m);

}  // namespace dravik::test
