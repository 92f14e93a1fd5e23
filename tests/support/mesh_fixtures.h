// Small meshes for kernel tests, with the brute-force answers to check builders against.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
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
  // What the topology queries read besides; filled by topo::build_topology.
  int nboun = 0;
  std::vector<int> lpoib, base;          // per vertex
  std::vector<int> pmark, tmark, fmark;  // stamps per vertex, tetrahedron, face
  int mark = 1;
  int nnode = 4;

  int& tet(int j, int ie) { return intmat[4 * (ie - 1) + j - 1]; }
  int& face(int j, int f) { return bface[4 * (f - 1) + j - 1]; }
  int& vois(int j, int ie) { return esuel[4 * (ie - 1) + j - 1]; }
  int& link(int j, int f) { return fsufa[4 * (f - 1) + j - 1]; }
  int tet(int j, int ie) const { return intmat[4 * (ie - 1) + j - 1]; }
  int face(int j, int f) const { return bface[4 * (f - 1) + j - 1]; }
  int vois(int j, int ie) const { return esuel[4 * (ie - 1) + j - 1]; }
  int nb(int j, int ie) const { return vois(j, ie); }
  int link(int j, int f) const { return fsufa[4 * (f - 1) + j - 1]; }
  const double* xyz(int ip) const { return &coord[3 * (ip - 1)]; }
  // The arrays as the kernel routines take them.
  int* im() { return intmat.data(); }
  int* ev() { return esuel.data(); }
  int* bf() { return bface.data(); }
  int* fs() { return fsufa.data(); }
  // Sizes esuel and fsufa to the counts, zero-filled; bface(4,*) cleared.
  void reset_links();

  // Appends a vertex; returns its number.
  int add_point(double x, double y, double z);
  // Appends a tetrahedron, turned positive when it is not.
  void add_tet(int a, int b, int c, int d);
  // Appends a boundary triangle, owner unset.
  void add_face(int a, int b, int c, int ref);
};

// The box [0,lx]x[0,ly]x[0,lz] cut into n x n x n cells of six positive tetrahedra each.
// Boundary triangles point outward; references 1..6 for x=0, x=lx, y=0, y=ly, z=0, z=lz.
KernelMesh make_cube(int n, double lx = 1, double ly = 1, double lz = 1);
// The same with nx x ny x nz cells.
KernelMesh make_box(int nx, int ny, int nz, double lx, double ly, double lz);

// Reads the vertices, tetrahedra and triangles of a mesh file ("" on success).
std::string read_mesh(const std::string& path, KernelMesh& m);

// Adds every tetrahedron face that no other tetrahedron shares and no boundary triangle
// covers yet as a boundary triangle, pointing outward, with reference `ref` (or ref(centroid)).
void add_boundary_faces(KernelMesh& m, int ref);
void add_boundary_faces(KernelMesh& m, const std::function<int(const double* centroid)>& ref);

// Runs invois then tetofa on m (with work arrays sized as the readers do); returns the
// counts {nfac, nmiss, nreor, nintf, ndisc}.
std::array<int, 5> build_with_hash(KernelMesh& m);

// Turns every other boundary triangle inward (from the first when `first`).
int flip_half_faces(KernelMesh& m, bool first = true);

// Appends a copy of `b` moved by (dx,dy,dz), renumbered after the vertices of `a`.
KernelMesh join_disjoint(const KernelMesh& a, const KernelMesh& b, double dx, double dy, double dz);

// Brute force: the vertex among 1..nv nearest to x (the first of equals).
int nearest_vertex(const KernelMesh& m, int nv, const double* x);

// Signed triple product (P2-P1, P3-P1, P4-P1) of tetrahedron ie.
double tet_volume6(const KernelMesh& m, int ie);
// Swaps vertices 3 and 4 of tetrahedron ie when it is negative; true when it did.
bool orient_tet(KernelMesh& m, int ie);

// Numbers the vertices of the boundary triangles 1, 2, ... in the order they first appear
// (0 elsewhere) into lpoib, sized npoin; returns how many.
int number_boundary_vertices(const KernelMesh& m, std::vector<int>& lpoib);

// Brute force: per vertex, the sorted list of tetrahedra that name it (once per slot).
std::vector<std::vector<int>> brute_vertex_lists(const KernelMesh& m);
// Brute force: per vertex, the boundary triangles that name it, increasing.
std::vector<std::vector<int>> brute_face_lists(const KernelMesh& m);
// Brute force: face neighbours, 0 where a face is shared by nobody else.
std::vector<int> brute_neighbours(const KernelMesh& m);

// A tetrahedron face by its sorted vertices, with the tetrahedron and local face holding it.
struct TetFace {
  std::array<int, 3> key;
  int ie, k;
  bool operator<(const TetFace& o) const {
    return std::tie(key, ie, k) < std::tie(o.key, o.ie, o.k);
  }
};
// Brute force: every tetrahedron face, sorted by key, then tetrahedron and local face, so
// that the tetrahedra sharing a face stand next to each other.
std::vector<TetFace> brute_tet_faces(const KernelMesh& m);

// Brute force: the edges of the live boundary triangles (bface(1) > 0), smaller vertex first,
// each with the (face, local edge) pairs around it in increasing face order.
using SurfaceEdges = std::map<std::pair<int, int>, std::vector<std::pair<int, int>>>;
SurfaceEdges brute_surface_edges(const KernelMesh& m);
// Brute force: fsufa(1..3) of the live boundary triangles: 0 on a free edge, the other face on
// a manifold edge, a negated cycle in increasing face order on a non-manifold one.
void brute_face_links(KernelMesh& m);

// Brute-force answers to the topology queries.
struct Brute {
  std::vector<std::vector<int>> tets_of;   // brute_vertex_lists
  std::vector<std::vector<int>> faces_of;  // brute_face_lists
  explicit Brute(const KernelMesh& m);
  // Tetrahedra holding the edge (a, b), increasing.
  std::vector<int> shell(const KernelMesh& m, int a, int b) const;
  bool boundary_edge(const KernelMesh& m, int a, int b) const;
  int boundary_edges_at(const KernelMesh& m, int a) const;
  std::vector<std::array<int, 2>> edges(const KernelMesh& m) const;  // sorted, a < b
};

// Checks the database invariants after the builders; returns "" or what is wrong.
// Every boundary normal points out of its owner, esuel is symmetric, and its non-positive
// entries name exactly the boundary faces (each once).
std::string check_database(const KernelMesh& m);

}  // namespace dravik::test
