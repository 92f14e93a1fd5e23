#include "mesh_fixtures.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "core/kernel/meshdb/meshdb.h"
#include "core/kernel/common/numbering.h"
#include "trellio/trellio.h"

namespace dravik::test {

using kernel::lnofa;

void KernelMesh::reset_links() {
  esuel.assign(4 * static_cast<size_t>(nelem), 0);
  fsufa.assign(4 * static_cast<size_t>(nface), 0);
  for (int f = 1; f <= nface; ++f) face(4, f) = 0;
}

double tet_volume6(const KernelMesh& m, int ie) {
  const int* t = &m.intmat[4 * (ie - 1)];
  const double *p1 = m.xyz(t[0]), *p2 = m.xyz(t[1]), *p3 = m.xyz(t[2]), *p4 = m.xyz(t[3]);
  double a[3], b[3], c[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = p2[i] - p1[i];
    b[i] = p3[i] - p1[i];
    c[i] = p4[i] - p1[i];
  }
  return (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] +
         (a[0] * b[1] - a[1] * b[0]) * c[2];
}

KernelMesh make_cube(int n, double lx, double ly, double lz) {
  KernelMesh m;
  const int n1 = n + 1;
  auto id = [n1](int i, int j, int k) { return 1 + i + n1 * (j + n1 * k); };
  m.npoin = n1 * n1 * n1;
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        m.coord.push_back(lx * i / n);
        m.coord.push_back(ly * j / n);
        m.coord.push_back(lz * k / n);
      }
  // Six tetrahedra per cell along the paths from corner (0,0,0) to (1,1,1).
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        for (const auto& p : perms) {
          int c[3] = {i, j, k};
          int v[4];
          v[0] = id(c[0], c[1], c[2]);
          for (int s = 0; s < 3; ++s) {
            ++c[p[s]];
            v[s + 1] = id(c[0], c[1], c[2]);
          }
          m.intmat.insert(m.intmat.end(), v, v + 4);
          ++m.nelem;
          if (tet_volume6(m, m.nelem) < 0) std::swap(m.tet(3, m.nelem), m.tet(4, m.nelem));
        }
  // Boundary triangles: tetrahedron faces on a side of the box, reversed to point out.
  const double len[3] = {lx, ly, lz};
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int f = 0; f < 4; ++f) {
      int v[3];
      for (int s = 0; s < 3; ++s) v[s] = m.tet(lnofa[f][s], ie);
      for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
          const double at = side * len[axis];
          if (m.xyz(v[0])[axis] == at && m.xyz(v[1])[axis] == at && m.xyz(v[2])[axis] == at) {
            m.bface.insert(m.bface.end(), {v[0], v[2], v[1], 0});
            m.lfasu.push_back(1 + 2 * axis + side);
            ++m.nface;
          }
        }
    }
  m.reset_links();
  return m;
}

std::string read_mesh(const std::string& path, KernelMesh& m) {
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (!h) return "cannot open " + path;
  if (dim != 3) {
    ZmfCloseMesh(h);
    return "not a 3D mesh";
  }
  m = KernelMesh();
  m.npoin = static_cast<int>(ZmfStatKwd(h, ZmfVertices));
  m.nelem = static_cast<int>(ZmfStatKwd(h, ZmfTetrahedra));
  m.nface = static_cast<int>(ZmfStatKwd(h, ZmfTriangles));
  m.coord.resize(3 * static_cast<size_t>(m.npoin));
  m.intmat.resize(4 * static_cast<size_t>(m.nelem));
  m.bface.resize(4 * static_cast<size_t>(m.nface));
  m.lfasu.resize(m.nface);
  int ref = 0;
  ZmfGotoKwd(h, ZmfVertices);
  for (int ip = 0; ip < m.npoin; ++ip) {
    double* x = &m.coord[3 * ip];
    if (ver == 1) {
      float f[3];
      ZmfGetLin(h, ZmfVertices, &f[0], &f[1], &f[2], &ref);
      x[0] = f[0], x[1] = f[1], x[2] = f[2];
    } else {
      ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &ref);
    }
  }
  ZmfGotoKwd(h, ZmfTetrahedra);
  for (int ie = 0; ie < m.nelem; ++ie) {
    int* t = &m.intmat[4 * ie];
    ZmfGetLin(h, ZmfTetrahedra, &t[0], &t[1], &t[2], &t[3], &ref);
  }
  ZmfGotoKwd(h, ZmfTriangles);
  for (int f = 0; f < m.nface; ++f) {
    int* t = &m.bface[4 * f];
    ZmfGetLin(h, ZmfTriangles, &t[0], &t[1], &t[2], &m.lfasu[f]);
  }
  ZmfCloseMesh(h);
  m.reset_links();
  return "";
}

void add_boundary_faces(KernelMesh& m, int ref) {
  const auto nb = brute_neighbours(m);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k)
      if (nb[4 * (ie - 1) + k - 1] == 0) {
        m.bface.insert(m.bface.end(), {m.tet(lnofa[k - 1][0], ie), m.tet(lnofa[k - 1][2], ie),
                                       m.tet(lnofa[k - 1][1], ie), 0});
        m.lfasu.push_back(ref);
        ++m.nface;
      }
  m.reset_links();
}

std::array<int, 5> build_with_hash(KernelMesh& m) {
  std::array<int, 5> c{};
  int nnode = 4, npoi3 = 3 * m.npoin, nele4 = 4 * m.nelem;
  std::vector<int> head(npoi3), link(std::max(nele4, m.nface));
  m.esuel.assign(4 * static_cast<size_t>(m.nelem), 0);
  m.fsufa.assign(4 * static_cast<size_t>(m.nface), 0);
  invois(&nnode, &npoi3, &m.nelem, &nele4, m.intmat.data(), m.esuel.data(), head.data(),
         link.data(), &c[0]);
  tetofa(&nnode, &npoi3, &m.nelem, &m.nface, m.intmat.data(), m.esuel.data(), m.bface.data(),
         m.fsufa.data(), head.data(), link.data(), &c[1], &c[2], &c[3], &c[4]);
  return c;
}

int flip_half_faces(KernelMesh& m, bool first) {
  int flipped = 0;
  for (int f = first ? 1 : 2; f <= m.nface; f += 2) {
    std::swap(m.face(2, f), m.face(3, f));
    ++flipped;
  }
  return flipped;
}

KernelMesh join_disjoint(const KernelMesh& a, const KernelMesh& b, double dx, double dy,
                         double dz) {
  KernelMesh m = a;
  for (int ip = 1; ip <= b.npoin; ++ip) {
    m.coord.push_back(b.xyz(ip)[0] + dx);
    m.coord.push_back(b.xyz(ip)[1] + dy);
    m.coord.push_back(b.xyz(ip)[2] + dz);
  }
  for (int v : b.intmat) m.intmat.push_back(v + a.npoin);
  for (int f = 0; f < b.nface; ++f) {
    for (int s = 0; s < 3; ++s) m.bface.push_back(b.bface[4 * f + s] + a.npoin);
    m.bface.push_back(0);
    m.lfasu.push_back(b.lfasu[f]);
  }
  m.npoin += b.npoin;
  m.nelem += b.nelem;
  m.nface += b.nface;
  m.reset_links();
  return m;
}

std::vector<std::vector<int>> brute_vertex_lists(const KernelMesh& m) {
  std::vector<std::vector<int>> l(m.npoin + 1);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int j = 0; j < 4; ++j) {
      const int ip = m.intmat[4 * (ie - 1) + j];
      if (ip > 0) l[ip].push_back(ie);
    }
  return l;
}

namespace {
using Key = std::array<int, 3>;
Key sorted_face(const KernelMesh& m, int ie, int k) {
  Key key;
  for (int s = 0; s < 3; ++s) key[s] = m.intmat[4 * (ie - 1) + lnofa[k - 1][s] - 1];
  std::sort(key.begin(), key.end());
  return key;
}
}  // namespace

std::vector<int> brute_neighbours(const KernelMesh& m) {
  std::map<Key, std::vector<int>> faces;  // sorted face -> tetrahedra
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k) faces[sorted_face(m, ie, k)].push_back(ie);
  std::vector<int> e(4 * static_cast<size_t>(m.nelem), 0);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k)
      for (int je : faces[sorted_face(m, ie, k)])
        if (je != ie) e[4 * (ie - 1) + k - 1] = je;
  return e;
}

std::string check_database(const KernelMesh& m) {
  std::ostringstream err;
  auto& mm = const_cast<KernelMesh&>(m);
  std::vector<int> named(m.nface + 1, 0);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k) {
      const int je = mm.vois(k, ie);
      if (je > 0) {
        int back = 0;
        for (int l = 1; l <= 4; ++l)
          if (mm.vois(l, je) == ie) ++back;
        if (back != 1 || sorted_face(m, ie, k) != sorted_face(m, je, [&] {
                           for (int l = 1; l <= 4; ++l)
                             if (mm.vois(l, je) == ie) return l;
                           return 1;
                         }()))
          err << "esuel not symmetric at " << ie << "," << k << "\n";
      } else if (je < 0) {
        if (-je > m.nface) {
          err << "esuel names face " << -je << " out of range\n";
          continue;
        }
        ++named[-je];
        Key fk{mm.face(1, -je), mm.face(2, -je), mm.face(3, -je)};
        std::sort(fk.begin(), fk.end());
        if (fk != sorted_face(m, ie, k))
          err << "face " << -je << " is not face " << k << " of " << ie << "\n";
      } else {
        err << "face " << k << " of " << ie << " has no neighbour and no boundary face\n";
      }
    }
  for (int f = 1; f <= m.nface; ++f) {
    if (mm.face(1, f) <= 0) continue;
    if (named[f] != 1) err << "face " << f << " named " << named[f] << " times\n";
    const int ie = mm.face(4, f);
    if (ie < 1 || ie > m.nelem) {
      err << "face " << f << " has owner " << ie << "\n";
      continue;
    }
    // Outward: the owner's vertex off the face lies behind the normal.
    int off = 0;
    for (int j = 1; j <= 4; ++j) {
      const int v = mm.tet(j, ie);
      if (v != mm.face(1, f) && v != mm.face(2, f) && v != mm.face(3, f)) off = v;
    }
    const double *p1 = m.xyz(mm.face(1, f)), *p2 = m.xyz(mm.face(2, f)), *p3 = m.xyz(mm.face(3, f));
    const double* p4 = m.xyz(off);
    double a[3], b[3], n[3];
    for (int i = 0; i < 3; ++i) {
      a[i] = p2[i] - p1[i];
      b[i] = p3[i] - p1[i];
    }
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
    const double side = n[0] * (p4[0] - p1[0]) + n[1] * (p4[1] - p1[1]) + n[2] * (p4[2] - p1[2]);
    if (!(side < 0)) err << "face " << f << " does not point out of " << ie << "\n";
  }
  return err.str();
}

}  // namespace dravik::test
