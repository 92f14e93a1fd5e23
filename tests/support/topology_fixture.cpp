#include "topology_fixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "trellio/trellio.h"

namespace dravik::test::topo {

namespace {

constexpr int lnofa[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
constexpr int tri_edge_ends[3][2] = {{2, 3}, {3, 1}, {1, 2}};

struct FaceKey {
  int a, b, c;  // sorted vertices
  int owner;    // tetrahedron, or -(boundary face) for a listed face
  int local;
  bool operator<(const FaceKey& o) const {
    return std::tie(a, b, c, owner) < std::tie(o.a, o.b, o.c, o.owner);
  }
};

FaceKey key3(int x, int y, int z, int owner, int local) {
  int v[3] = {x, y, z};
  std::sort(v, v + 3);
  return {v[0], v[1], v[2], owner, local};
}

double det(const KernelMesh& m, int a, int b, int c, int d) {
  const double* p = &m.coord[3 * (a - 1)];
  const double* q = &m.coord[3 * (b - 1)];
  const double* r = &m.coord[3 * (c - 1)];
  const double* s = &m.coord[3 * (d - 1)];
  double u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = q[k] - p[k];
    v[k] = r[k] - p[k];
    w[k] = s[k] - p[k];
  }
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

}  // namespace

int KernelMesh::add_point(double x, double y, double z) {
  coord.insert(coord.end(), {x, y, z});
  return ++npoin;
}

void KernelMesh::add_tet(int a, int b, int c, int d) {
  if (det(*this, a, b, c, d) < 0) std::swap(c, d);
  intmat.insert(intmat.end(), {a, b, c, d});
  ++nelem;
}

void KernelMesh::add_face(int a, int b, int c, int ref) {
  bface.insert(bface.end(), {a, b, c, 0});
  lfasu.push_back(ref);
  ++nface;
}

void build_topology(KernelMesh& m) {
  m.esuel.assign(4 * m.nelem, 0);
  m.fsufa.assign(4 * m.nface, 0);
  std::vector<FaceKey> keys;
  keys.reserve(4 * m.nelem + m.nface);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int i = 1; i <= 4; ++i)
      keys.push_back(key3(m.tet(lnofa[i - 1][0], ie), m.tet(lnofa[i - 1][1], ie),
                          m.tet(lnofa[i - 1][2], ie), ie, i));
  for (int f = 1; f <= m.nface; ++f) {
    m.bface[4 * (f - 1) + 3] = 0;
    keys.push_back(key3(m.face(1, f), m.face(2, f), m.face(3, f), -f, 0));
  }
  std::sort(keys.begin(), keys.end());
  for (size_t s = 0; s < keys.size();) {
    size_t e = s + 1;
    while (e < keys.size() && keys[e].a == keys[s].a && keys[e].b == keys[s].b &&
           keys[e].c == keys[s].c)
      ++e;
    // Listed faces sort first (negative owner), then the tetrahedra in increasing number.
    int f = 0;
    std::vector<const FaceKey*> tets;
    for (size_t k = s; k < e; ++k) {
      if (keys[k].owner < 0)
        f = -keys[k].owner;
      else
        tets.push_back(&keys[k]);
    }
    if (f > 0) {
      int* col = &m.bface[4 * (f - 1)];
      for (size_t k = 0; k < tets.size() && k < 2; ++k) {
        m.esuel[4 * (tets[k]->owner - 1) + tets[k]->local - 1] = -f;
        if (k == 0) {
          // Outward from the owner: the owner's local face, reversed.
          const int ie = tets[0]->owner, i = tets[0]->local;
          col[0] = m.tet(lnofa[i - 1][0], ie);
          col[1] = m.tet(lnofa[i - 1][2], ie);
          col[2] = m.tet(lnofa[i - 1][1], ie);
          col[3] = ie;
        } else {
          m.fsufa[4 * (f - 1) + 3] = tets[k]->owner;
        }
      }
    } else if (tets.size() == 2) {
      m.esuel[4 * (tets[0]->owner - 1) + tets[0]->local - 1] = tets[1]->owner;
      m.esuel[4 * (tets[1]->owner - 1) + tets[1]->local - 1] = tets[0]->owner;
    }
    s = e;
  }
  // Face links: 0 free, the neighbour on a manifold edge, a negated cycle otherwise.
  struct EdgeKey {
    int a, b, f, j;
    bool operator<(const EdgeKey& o) const { return std::tie(a, b, f) < std::tie(o.a, o.b, o.f); }
  };
  std::vector<EdgeKey> ek;
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      int a = m.face(tri_edge_ends[j - 1][0], f), b = m.face(tri_edge_ends[j - 1][1], f);
      if (a > b) std::swap(a, b);
      ek.push_back({a, b, f, j});
    }
  std::sort(ek.begin(), ek.end());
  for (size_t s = 0; s < ek.size();) {
    size_t e = s + 1;
    while (e < ek.size() && ek[e].a == ek[s].a && ek[e].b == ek[s].b) ++e;
    const size_t n = e - s;
    for (size_t k = s; k < e; ++k) {
      int& l = m.fsufa[4 * (ek[k].f - 1) + ek[k].j - 1];
      if (n == 1)
        l = 0;
      else if (n == 2)
        l = ek[k == s ? s + 1 : s].f;
      else
        l = -ek[k + 1 < e ? k + 1 : s].f;
    }
    s = e;
  }
  m.lpoib.assign(m.npoin, 0);
  m.nboun = 0;
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      int& b = m.lpoib[m.face(j, f) - 1];
      if (b == 0) b = ++m.nboun;
    }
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
  build_topology(m);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int i = 1; i <= 4; ++i) {
      if (m.nb(i, ie) != 0) continue;
      const int a = m.tet(lnofa[i - 1][0], ie), b = m.tet(lnofa[i - 1][1], ie),
                c = m.tet(lnofa[i - 1][2], ie);
      double g[3];
      for (int k = 0; k < 3; ++k)
        g[k] = (m.coord[3 * (a - 1) + k] + m.coord[3 * (b - 1) + k] + m.coord[3 * (c - 1) + k]) / 3;
      m.add_face(a, c, b, ref(g));
    }
  build_topology(m);
}

namespace {

// Grid of (nx+1)(ny+1)(nz+1) points with spacing h; each cell cut into six tetrahedra
// around its main diagonal, so that neighbouring cells agree on their shared faces.
KernelMesh box(int nx, int ny, int nz, double h) {
  KernelMesh m;
  auto id = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) m.add_point(i * h, j * h, k * h);
  static constexpr int perm[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                     {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        for (const auto& p : perm) {
          int c[3] = {i, j, k}, v[4];
          v[0] = id(c[0], c[1], c[2]);
          for (int s = 0; s < 3; ++s) {
            ++c[p[s]];
            v[s + 1] = id(c[0], c[1], c[2]);
          }
          m.add_tet(v[0], v[1], v[2], v[3]);
        }
  return m;
}

int side_of(const double* g) {
  const double eps = 1e-9;
  if (g[0] < eps) return 1;
  if (g[0] > 1 - eps && g[0] < 1 + eps) return 2;
  if (g[1] < eps) return 3;
  if (g[1] > 1 - eps) return 4;
  if (g[2] < eps) return 5;
  return 6;
}

}  // namespace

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
  KernelMesh m = box(n, n, n, 1.0 / n);
  add_hull_faces(m, side_of);
  return m;
}

KernelMesh walled_box_mesh(int n) {
  KernelMesh m = box(2 * n, n, n, 1.0 / n);
  add_hull_faces(m, [](const double* g) { return g[0] < 1 ? 1 : 2; });
  // The wall: every tetrahedron face in the plane x = 1.
  const int nelem = m.nelem;
  for (int ie = 1; ie <= nelem; ++ie)
    for (int i = 1; i <= 4; ++i) {
      const int a = m.tet(lnofa[i - 1][0], ie), b = m.tet(lnofa[i - 1][1], ie),
                c = m.tet(lnofa[i - 1][2], ie);
      auto x = [&](int p) { return m.coord[3 * (p - 1)]; };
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
  int ver = 0, dim = 0;
  int64_t idx = ZmfOpenMesh(path, ZmfRead, &ver, &dim);
  if (!idx) return false;
  const int np = static_cast<int>(ZmfStatKwd(idx, ZmfVertices));
  const int ne = static_cast<int>(ZmfStatKwd(idx, ZmfTetrahedra));
  const int nf = static_cast<int>(ZmfStatKwd(idx, ZmfTriangles));
  ZmfGotoKwd(idx, ZmfVertices);
  for (int i = 0; i < np; ++i) {
    int r;
    if (ver == 1) {
      float x, y, z;
      ZmfGetLin(idx, ZmfVertices, &x, &y, &z, &r);
      m.add_point(x, y, z);
    } else {
      double x, y, z;
      ZmfGetLin(idx, ZmfVertices, &x, &y, &z, &r);
      m.add_point(x, y, z);
    }
  }
  ZmfGotoKwd(idx, ZmfTetrahedra);
  for (int i = 0; i < ne; ++i) {
    int a, b, c, d, r;
    ZmfGetLin(idx, ZmfTetrahedra, &a, &b, &c, &d, &r);
    m.add_tet(a, b, c, d);
  }
  ZmfGotoKwd(idx, ZmfTriangles);
  for (int i = 0; i < nf; ++i) {
    int a, b, c, r;
    ZmfGetLin(idx, ZmfTriangles, &a, &b, &c, &r);
    m.add_face(a, b, c, r);
  }
  ZmfCloseMesh(idx);
  build_topology(m);
  return true;
}

Brute::Brute(const KernelMesh& m) : tets_of(m.npoin + 1), faces_of(m.npoin + 1) {
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int j = 1; j <= 4; ++j) tets_of[m.tet(j, ie)].push_back(ie);
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) faces_of[m.face(j, f)].push_back(f);
}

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
  static constexpr int ends[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (const auto& p : ends) {
      int a = m.tet(p[0], ie), b = m.tet(p[1], ie);
      e.push_back({std::min(a, b), std::max(a, b)});
    }
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      int a = m.face(tri_edge_ends[j - 1][0], f), b = m.face(tri_edge_ends[j - 1][1], f);
      e.push_back({std::min(a, b), std::max(a, b)});
    }
  std::sort(e.begin(), e.end());
  e.erase(std::unique(e.begin(), e.end()), e.end());
  return e;
}

}  // namespace dravik::test::topo
