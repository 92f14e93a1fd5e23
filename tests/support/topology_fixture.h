// Kernel meshes for the topology tests: the shared record of mesh_fixtures.h with its whole
// database built by brute force, and the meshes only these tests use.
#pragma once

#include <functional>

#include "mesh_fixtures.h"

namespace dravik::test::topo {

// Callers name the shared record from here too.
using test::KernelMesh;

// Builds esuel, the owners and orientation of the listed boundary faces (a face between
// two tetrahedra becomes an internal face), fsufa with cycles at non-manifold edges,
// lpoib, base and the stamp arrays. Tetrahedron faces that are not listed and have one
// tetrahedron get esuel = 0.
void build_topology(KernelMesh& m);

// add_boundary_faces with reference ref(centroid), then build_topology.
void add_hull_faces(KernelMesh& m, const std::function<int(const double* centroid)>& ref);

// One tetrahedron (0,0,0) (1,0,0) (0,1,0) (0,0,1) with its four hull faces.
KernelMesh unit_tet();

// make_cube(n) with its topology built.
KernelMesh cube_mesh(int n);

// [0,2]x[0,1]x[0,1] with n cells per unit, split by the internal wall x = 1: outer faces
// of the left half have reference 1, of the right half 2, the wall faces 3.
KernelMesh walled_box_mesh(int n);

// A surface without tetrahedra: the horizontal sheet z = 0, x in [-1,1], y in [0,1] and
// the vertical sheet x = 0, z in [0,1], meeting along the line x = z = 0 (a T-junction).
// References: 1 for x < 0, 2 for x > 0, 3 for the vertical sheet. m cells per unit.
KernelMesh t_surface(int m);

// test::read_mesh with the tetrahedra turned positive and the topology built; false when
// the file cannot be read.
bool read_mesh(const char* path, KernelMesh& m);

}  // namespace dravik::test::topo
