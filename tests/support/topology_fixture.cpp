#include "topology_fixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "core/kernel/base/common/numbering.h"

namespace dravik::test::topo {

using kernel::lnofa;

void build_topology(KernelMesh& m) {
  m.reset_links();
  m.esuel = brute_neighbours(m);
  const auto faces = brute_tet_faces(m);
  std::vector<char> taken(faces.size(), 0);
  for (int f = 1; f <= m.nface; ++f) {
    std::array<int, 3> key{m.face(1, f), m.face(2, f), m.face(3, f)};
    std::sort(key.begin(), key.end());
    const auto lo = std::lower_bound(faces.begin(), faces.end(), TetFace{key, 0, 0});
    // A face listed twice: the first one takes the tetrahedra.
    if (lo == faces.end() || lo->key != key || taken[lo - faces.begin()]) continue;
    taken[lo - faces.begin()] = 1;
    // The first tetrahedron owns the face, outward from it: its local face reversed. A
    // second one makes it an internal face.
    for (auto t = lo; t != faces.end() && t - lo < 2 && t->key == key; ++t) {
      m.vois(t->k, t->ie) = -f;
      if (t != lo) {
        m.link(4, f) = t->ie;
        continue;
      }
      m.face(1, f) = m.tet(lnofa[t->k - 1][0], t->ie);
      m.face(2, f) = m.tet(lnofa[t->k - 1][2], t->ie);
      m.face(3, f) = m.tet(lnofa[t->k - 1][1], t->ie);
      m.face(4, f) = t->ie;
    }
  }
  brute_face_links(m);
  m.nboun = number_boundary_vertices(m, m.lpoib);
  m.base.assign(m.npoin, 0);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int j = 1; j <= 4; ++j)
      if (m.base[m.tet(j, ie) - 1] == 0) m.base[m.tet(j, ie) - 1] = ie;
  m.pmark.assign(m.npoin, 0);
  m.tmark.assign(m.nelem, 0);
  m.fmark.assign(m.nface, 0);
  m.mark = 1;
}

void add_hull_faces(KernelMesh& m, const std::function<int(const double*)>& ref) {
  add_boundary_faces(m, ref);
  build_topology(m);
}

KernelMesh unit_tet() {
  KernelMesh m;
  m.add_point(0, 0, 0);
  m.add_point(1, 0, 0);
  m.add_point(0, 1, 0);
  m.add_point(0, 0, 1);
  m.add_tet(1, 2, 3, 4);
  add_hull_faces(m, [](const double*) { return 1; });
  return m;
}

KernelMesh cube_mesh(int n) {
  KernelMesh m = make_cube(n);
  build_topology(m);
  return m;
}

KernelMesh walled_box_mesh(int n) {
  KernelMesh m = make_box(2 * n, n, n, 2, 1, 1);
  auto x = [&](int p) { return m.xyz(p)[0]; };
  for (int f = 1; f <= m.nface; ++f)
    m.lfasu[f - 1] = x(m.face(1, f)) + x(m.face(2, f)) + x(m.face(3, f)) < 3 ? 1 : 2;
  // The wall: every tetrahedron face in the plane x = 1.
  const int nelem = m.nelem;
  for (int ie = 1; ie <= nelem; ++ie)
    for (int i = 1; i <= 4; ++i) {
      const int a = m.tet(lnofa[i - 1][0], ie), b = m.tet(lnofa[i - 1][1], ie),
                c = m.tet(lnofa[i - 1][2], ie);
      // Take each wall face once, from the tetrahedron on its left.
      if (std::fabs(x(a) - 1) < 1e-9 && std::fabs(x(b) - 1) < 1e-9 && std::fabs(x(c) - 1) < 1e-9 &&
          x(m.tet(i, ie)) < 1)
        m.add_face(a, c, b, 3);
    }
  build_topology(m);
  return m;
}

KernelMesh t_surface(int n) {
  KernelMesh m;
  std::map<std::tuple<long, long, long>, int> ids;
  auto pt = [&](double x, double y, double z) {
    auto key =
        std::make_tuple(std::lround(x * n * 4), std::lround(y * n * 4), std::lround(z * n * 4));
    auto it = ids.find(key);
    if (it != ids.end()) return it->second;
    return ids[key] = m.add_point(x, y, z);
  };
  const double h = 1.0 / n;
  // Each sheet: a grid over (u, v) in [0,1]x[0,1] mapped into space, two triangles per cell.
  auto sheet = [&](auto map, int ref) {
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        int a = std::apply(pt, map(i * h, j * h)), b = std::apply(pt, map((i + 1) * h, j * h));
        int c = std::apply(pt, map((i + 1) * h, (j + 1) * h)),
            d = std::apply(pt, map(i * h, (j + 1) * h));
        m.add_face(a, b, c, ref);
        m.add_face(a, c, d, ref);
      }
  };
  sheet([](double u, double v) { return std::make_tuple(-u, v, 0.0); }, 1);
  sheet([](double u, double v) { return std::make_tuple(u, v, 0.0); }, 2);
  sheet([](double u, double v) { return std::make_tuple(0.0, v, u); }, 3);
  build_topology(m);
  return m;
}

bool read_mesh(const char* path, KernelMesh& m) {
  if (!test::read_mesh(path, m).empty()) return false;
  for (int ie = 1; ie <= m.nelem; ++ie) orient_tet(m, ie);
  build_topology(m);
  return true;
}

}  // namespace dravik::test::topo
