#include "mesh_fixtures.h"

#include <algorithm>
#include <sstream>

#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "trellio/trellio.h"

namespace dravik::test {

using kernel::lnofa;
using kernel::tri_lnoed;

void KernelMesh::reset_links() {
  esuel.assign(4 * static_cast<size_t>(nelem), 0);
  fsufa.assign(4 * static_cast<size_t>(nface), 0);
  for (int f = 1; f <= nface; ++f) face(4, f) = 0;
}

int KernelMesh::add_point(double x, double y, double z) {
  coord.insert(coord.end(), {x, y, z});
  return ++npoin;
}

void KernelMesh::add_tet(int a, int b, int c, int d) {
  intmat.insert(intmat.end(), {a, b, c, d});
  orient_tet(*this, ++nelem);
}

void KernelMesh::add_face(int a, int b, int c, int ref) {
  bface.insert(bface.end(), {a, b, c, 0});
  lfasu.push_back(ref);
  ++nface;
}

int nearest_vertex(const KernelMesh& m, int nv, const double* x) {
  int best = 0;
  double dmin = 0;
  for (int v = 1; v <= nv; ++v) {
    const double* y = m.xyz(v);
    const double d = (x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                     (x[2] - y[2]) * (x[2] - y[2]);
    if (best == 0 || d < dmin) best = v, dmin = d;
  }
  return best;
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

bool orient_tet(KernelMesh& m, int ie) {
  if (!(tet_volume6(m, ie) < 0)) return false;
  std::swap(m.tet(3, ie), m.tet(4, ie));
  return true;
}

int number_boundary_vertices(const KernelMesh& m, std::vector<int>& lpoib) {
  lpoib.assign(m.npoin, 0);
  int n = 0;
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      int& b = lpoib[m.face(j, f) - 1];
      if (b == 0) b = ++n;
    }
  return n;
}

KernelMesh make_cube(int n, double lx, double ly, double lz) {
  return make_box(n, n, n, lx, ly, lz);
}

KernelMesh make_box(int nx, int ny, int nz, double lx, double ly, double lz) {
  KernelMesh m;
  auto id = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) m.add_point(lx * i / nx, ly * j / ny, lz * k / nz);
  // Six tetrahedra per cell along the paths from corner (0,0,0) to (1,1,1), so that
  // neighbouring cells agree on their shared faces.
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        for (const auto& p : perms) {
          int c[3] = {i, j, k};
          int v[4];
          v[0] = id(c[0], c[1], c[2]);
          for (int s = 0; s < 3; ++s) {
            ++c[p[s]];
            v[s + 1] = id(c[0], c[1], c[2]);
          }
          m.add_tet(v[0], v[1], v[2], v[3]);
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
          if (m.xyz(v[0])[axis] == at && m.xyz(v[1])[axis] == at && m.xyz(v[2])[axis] == at)
            m.add_face(v[0], v[2], v[1], 1 + 2 * axis + side);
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

namespace {
using Key = std::array<int, 3>;
Key sorted_face(const KernelMesh& m, int ie, int k) {
  Key key;
  for (int s = 0; s < 3; ++s) key[s] = m.tet(lnofa[k - 1][s], ie);
  std::sort(key.begin(), key.end());
  return key;
}
Key sorted_triangle(const KernelMesh& m, int f) {
  Key key{m.face(1, f), m.face(2, f), m.face(3, f)};
  std::sort(key.begin(), key.end());
  return key;
}
}  // namespace

void add_boundary_faces(KernelMesh& m, int ref) {
  add_boundary_faces(m, [ref](const double*) { return ref; });
}

void add_boundary_faces(KernelMesh& m, const std::function<int(const double*)>& ref) {
  std::vector<Key> listed;
  for (int f = 1; f <= m.nface; ++f) listed.push_back(sorted_triangle(m, f));
  std::sort(listed.begin(), listed.end());
  const auto nb = brute_neighbours(m);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k) {
      if (nb[4 * (ie - 1) + k - 1] != 0 ||
          std::binary_search(listed.begin(), listed.end(), sorted_face(m, ie, k)))
        continue;
      const int a = m.tet(lnofa[k - 1][0], ie), b = m.tet(lnofa[k - 1][1], ie),
                c = m.tet(lnofa[k - 1][2], ie);
      double g[3];
      for (int i = 0; i < 3; ++i) g[i] = (m.xyz(a)[i] + m.xyz(b)[i] + m.xyz(c)[i]) / 3;
      m.add_face(a, c, b, ref(g));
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

std::vector<std::vector<int>> brute_face_lists(const KernelMesh& m) {
  std::vector<std::vector<int>> l(m.npoin + 1);
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int ip = m.face(j, f);
      if (ip > 0) l[ip].push_back(f);
    }
  return l;
}

std::vector<TetFace> brute_tet_faces(const KernelMesh& m) {
  std::vector<TetFace> faces;
  faces.reserve(4 * static_cast<size_t>(m.nelem));
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k) faces.push_back({sorted_face(m, ie, k), ie, k});
  std::sort(faces.begin(), faces.end());
  return faces;
}

std::vector<int> brute_neighbours(const KernelMesh& m) {
  const auto faces = brute_tet_faces(m);
  std::vector<int> e(4 * static_cast<size_t>(m.nelem), 0);
  for (size_t s = 0, t = 0; s < faces.size(); s = t) {
    for (t = s + 1; t < faces.size() && faces[t].key == faces[s].key;) ++t;
    // The last other tetrahedron on the face, as a scan of the group finds it.
    for (size_t i = s; i < t; ++i)
      for (size_t j = s; j < t; ++j)
        if (faces[j].ie != faces[i].ie) e[4 * (faces[i].ie - 1) + faces[i].k - 1] = faces[j].ie;
  }
  return e;
}

SurfaceEdges brute_surface_edges(const KernelMesh& m) {
  SurfaceEdges around;
  for (int f = 1; f <= m.nface; ++f)
    if (m.face(1, f) > 0)
      for (int k = 1; k <= 3; ++k) {
        const int a = m.face(tri_lnoed[k - 1][0], f), b = m.face(tri_lnoed[k - 1][1], f);
        around[{std::min(a, b), std::max(a, b)}].push_back({f, k});
      }
  return around;
}

void brute_face_links(KernelMesh& m) {
  for (const auto& edge : brute_surface_edges(m)) {
    const auto& fs = edge.second;
    const size_t n = fs.size();
    for (size_t i = 0; i < n; ++i) {
      const int g = fs[(i + 1) % n].first;
      m.link(fs[i].second, fs[i].first) = n == 1 ? 0 : n == 2 ? g : -g;
    }
  }
}

Brute::Brute(const KernelMesh& m) : tets_of(brute_vertex_lists(m)), faces_of(brute_face_lists(m)) {}

std::vector<int> Brute::shell(const KernelMesh& m, int a, int b) const {
  std::vector<int> s;
  for (int ie : tets_of[a])
    for (int j = 1; j <= 4; ++j)
      if (m.tet(j, ie) == b) s.push_back(ie);
  return s;
}

bool Brute::boundary_edge(const KernelMesh& m, int a, int b) const {
  for (int f : faces_of[a])
    for (int j = 1; j <= 3; ++j)
      if (m.face(j, f) == b) return true;
  return false;
}

int Brute::boundary_edges_at(const KernelMesh& m, int a) const {
  std::vector<int> others;
  for (int f : faces_of[a])
    for (int j = 1; j <= 3; ++j)
      if (m.face(j, f) != a) others.push_back(m.face(j, f));
  std::sort(others.begin(), others.end());
  return static_cast<int>(std::unique(others.begin(), others.end()) - others.begin());
}

std::vector<std::array<int, 2>> Brute::edges(const KernelMesh& m) const {
  std::vector<std::array<int, 2>> e;
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (const auto& p : kernel::lnoed) {
      const int a = m.tet(p[0], ie), b = m.tet(p[1], ie);
      e.push_back({std::min(a, b), std::max(a, b)});
    }
  for (int f = 1; f <= m.nface; ++f)
    for (const auto& p : tri_lnoed) {
      const int a = m.face(p[0], f), b = m.face(p[1], f);
      e.push_back({std::min(a, b), std::max(a, b)});
    }
  std::sort(e.begin(), e.end());
  e.erase(std::unique(e.begin(), e.end()), e.end());
  return e;
}

std::string check_database(const KernelMesh& m) {
  std::ostringstream err;
  std::vector<int> named(m.nface + 1, 0);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k) {
      const int je = m.vois(k, ie);
      if (je > 0) {
        int back = 0;
        for (int l = 1; l <= 4; ++l)
          if (m.vois(l, je) == ie) ++back;
        if (back != 1 || sorted_face(m, ie, k) != sorted_face(m, je, [&] {
                           for (int l = 1; l <= 4; ++l)
                             if (m.vois(l, je) == ie) return l;
                           return 1;
                         }()))
          err << "esuel not symmetric at " << ie << "," << k << "\n";
      } else if (je < 0) {
        if (-je > m.nface) {
          err << "esuel names face " << -je << " out of range\n";
          continue;
        }
        ++named[-je];
        if (sorted_triangle(m, -je) != sorted_face(m, ie, k))
          err << "face " << -je << " is not face " << k << " of " << ie << "\n";
      } else {
        err << "face " << k << " of " << ie << " has no neighbour and no boundary face\n";
      }
    }
  for (int f = 1; f <= m.nface; ++f) {
    if (m.face(1, f) <= 0) continue;
    if (named[f] != 1) err << "face " << f << " named " << named[f] << " times\n";
    const int ie = m.face(4, f);
    if (ie < 1 || ie > m.nelem) {
      err << "face " << f << " has owner " << ie << "\n";
      continue;
    }
    // Outward: the owner's vertex off the face lies behind the normal.
    int off = 0;
    for (int j = 1; j <= 4; ++j) {
      const int v = m.tet(j, ie);
      if (v != m.face(1, f) && v != m.face(2, f) && v != m.face(3, f)) off = v;
    }
    const double *p1 = m.xyz(m.face(1, f)), *p2 = m.xyz(m.face(2, f)), *p3 = m.xyz(m.face(3, f));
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
