// The ring edge swap on an edge (A, B) through a regular polygon of n vertices, n = 3 to 7:
// checked against the polygon's stored triangulations written out here, signed volumes from
// determinants and neighbours by matching faces; and the blocking-face trial around it.
#include "core/kernel/volume/swap/ring_edge_swap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/search/adjacency.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace ring_edge_swap_test {
namespace {

using dravik::test::KernelMesh;

double vol6(const KernelMesh& k, const int* v) {
  const double* a = k.xyz(v[0]);
  const double* b = k.xyz(v[1]);
  const double* c = k.xyz(v[2]);
  const double* d = k.xyz(v[3]);
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double z[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (w[1] * z[2] - w[2] * z[1]) - u[1] * (w[0] * z[2] - w[2] * z[0]) +
         u[2] * (w[0] * z[1] - w[1] * z[0]);
}

// The edge A = 1 (below), B = 2 (above) and the polygon 3 .. n + 2 around it; the ring's
// tetrahedra (A, B, P_i, P_i+1), the last one left out for an open ring.
struct RingMesh {
  KernelMesh k;
  int n, melem;
  std::vector<double> volel, quael;
  std::vector<int> leswp;
  // dent: the radius of the third polygon vertex (below cos(2 pi / n) it is reflex).
  explicit RingMesh(int sides, bool open = false, double dent = 1.0) : n(sides) {
    k.add_point(0, 0, -1);
    k.add_point(0, 0, 1);
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n + 0.1, r = i == 2 ? dent : 1.0;
      k.add_point(r * std::cos(a), r * std::sin(a), 0.05 * std::sin(3.0 * i));
    }
    for (int i = 0; i < (open ? n - 1 : n); ++i) k.add_tet(1, 2, 3 + i, 3 + (i + 1) % n);
    dravik::test::add_boundary_faces(k, 1);
    dravik::test::topo::build_topology(k);
    melem = k.nelem + 400;
    k.intmat.resize(4 * melem, 0);
    k.esuel.resize(4 * melem, 0);
    volel.assign(melem, 0.0);
    quael.assign(melem, 0.0);
    leswp.assign(melem, 0);
    for (int e = 1; e <= k.nelem; ++e) volel[e - 1] = vol6(k, &k.intmat[4 * (e - 1)]);
  }
  // The local edge of tetrahedron 1 that joins A and B.
  int edge_ab() const {
    static constexpr int ends[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    for (int e = 0; e < 6; ++e) {
      const int a = k.tet(ends[e][0], 1), b = k.tet(ends[e][1], 1);
      if (std::min(a, b) == 1 && std::max(a, b) == 2) return e + 1;
    }
    return 0;
  }
  struct Result {
    int iswap, nerng, iopen, icmax, nside, imem;
    std::array<int, 350> lpoil;
  };
  // Beside the mesh, so that a run ended by the swap leaves nothing behind.
  std::vector<double> unggp;
  Result swap(int itest, int isswp, int icrit) {
    Result r{};
    const int ndimn = 3, nnode = 4, nungg = 6, ielem = 1, kedel = edge_ab(), mpoil = 350;
    const double htar2 = 0;
    unggp.assign(6 * k.npoin, 0.0);
    swpedge(&ndimn, &nnode, &nungg, &melem, &k.nelem, &k.npoin, &ielem, &kedel, &itest, &isswp,
            &icrit, &htar2, k.intmat.data(), k.esuel.data(), leswp.data(), k.coord.data(),
            unggp.data(), volel.data(), quael.data(), &r.iswap, &r.nerng, &r.iopen, &r.icmax,
            &r.nside, &mpoil, r.lpoil.data(), &r.imem);
    return r;
  }
  double live_volume() const {
    double v = 0;
    for (int e = 1; e <= k.nelem; ++e)
      if (k.tet(1, e) != 0) v += vol6(k, &k.intmat[4 * (e - 1)]) / 6;
    return v;
  }
};

// The triangles of triangulation c of the polygon of n sides, by polygon position, as the
// stored tables give them (sorted triples).
std::set<std::array<int, 3>> triangulation(int n, int c) {
  static const std::map<std::pair<int, int>, std::vector<std::array<int, 3>>> table = {
      {{3, 1}, {{1, 2, 3}}},
      {{4, 2}, {{1, 2, 4}, {2, 3, 4}}},
      {{5, 3}, {{1, 2, 4}, {2, 3, 4}, {1, 4, 5}}},
      {{6, 7}, {{1, 2, 6}, {2, 3, 4}, {2, 4, 5}, {2, 5, 6}}},
      {{7, 30}, {{5, 7, 4}, {7, 1, 2}, {7, 2, 3}, {7, 3, 4}, {5, 6, 7}}},
  };
  std::set<std::array<int, 3>> out;
  for (auto t : table.at({n, c})) {
    std::sort(t.begin(), t.end());
    out.insert(t);
  }
  return out;
}

TEST(RingEdgeSwap, TestModeChangesNothing) {
  for (int n = 3; n <= 7; ++n) {
    SCOPED_TRACE(n);
    RingMesh m(n);
    const std::vector<int> intmat = m.k.intmat, esuel = m.k.esuel;
    const int nelem = m.k.nelem;
    RingMesh::Result r;
    dravik::test::capture_stdout([&] { r = m.swap(1, 0, 0); });
    EXPECT_EQ(r.iswap, m.edge_ab());
    EXPECT_GT(r.icmax, 0);
    EXPECT_EQ(r.nerng, n);
    EXPECT_EQ(m.k.nelem, nelem);
    EXPECT_EQ(m.k.intmat, intmat);
    EXPECT_EQ(m.k.esuel, esuel);
  }
}

TEST(RingEdgeSwap, ClosedRingsAreReplacedByTheirTriangulation) {
  struct Case {
    int n, icrit;
  };
  // Volumes (0), and each polygon forced onto one of its triangulations (-c).
  const Case cases[] = {{3, 0},  {4, 0},  {5, 0},  {6, 0},  {7, 0},
                        {3, -1}, {4, -2}, {5, -3}, {6, -7}, {7, -30}};
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.n) + " sides, icrit " + std::to_string(t.icrit));
    RingMesh m(t.n);
    const int nelem = m.k.nelem;
    const double volume = m.live_volume();
    const int kedel = m.edge_ab();
    RingMesh::Result r;
    dravik::test::capture_stdout([&] { r = m.swap(0, 0, t.icrit); });
    ASSERT_EQ(r.iswap, kedel);
    ASSERT_EQ(m.k.nelem, nelem + 2 * (t.n - 2));
    for (int e = 1; e <= nelem; ++e)
      for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(m.k.tet(j, e), 0);
        EXPECT_EQ(m.k.vois(j, e), 0);
      }
    EXPECT_NEAR(m.live_volume(), volume, 1e-12);
    const int nnode = 4, iprin = 0;
    for (int e = nelem + 1; e <= m.k.nelem; ++e) {
      EXPECT_GT(vol6(m.k, &m.k.intmat[4 * (e - 1)]), 0.0);
      int bad = -1;
      chkesuen(&nnode, &m.k.nelem, &m.k.npoin, &e, m.k.intmat.data(), m.k.esuel.data(), &bad,
               &iprin);
      EXPECT_EQ(bad, 0) << e;
    }
    if (t.icrit < 0) {
      EXPECT_EQ(r.icmax, -t.icrit);
      // Polygon position of each vertex, from the ring polygon handed back.
      std::map<int, int> position;
      for (int i = 0; i < r.nside; ++i) position[r.lpoil[i]] = i + 1;
      std::set<std::array<int, 3>> made;
      for (int e = nelem + 1; e <= m.k.nelem; ++e) {
        std::array<int, 3> tri{};
        int q = 0;
        for (int j = 1; j <= 4; ++j)
          if (m.k.tet(j, e) > 2) tri[q++] = position.at(m.k.tet(j, e));
        ASSERT_EQ(q, 3);
        std::sort(tri.begin(), tri.end());
        made.insert(tri);
      }
      EXPECT_EQ(made, triangulation(t.n, -t.icrit));
    }
  }
}

TEST(RingEdgeSwap, AForcedTriangulationThatWouldInvertIsRefused) {
  int refused = 0;
  for (int c = 1; c <= 5; ++c) {
    SCOPED_TRACE(c);
    RingMesh m(5, false, 0.25);
    const std::vector<int> intmat = m.k.intmat;
    const int nelem = m.k.nelem;
    RingMesh::Result r;
    dravik::test::capture_stdout([&] { r = m.swap(0, 0, -c); });
    if (r.iswap == 0) {
      ++refused;
      EXPECT_EQ(m.k.intmat, intmat);
      continue;
    }
    for (int e = nelem + 1; e <= m.k.nelem; ++e)
      EXPECT_GT(vol6(m.k, &m.k.intmat[4 * (e - 1)]), 0.0) << e;
  }
  // The reflex vertex rules out the triangulations through the diagonal that cuts it off.
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, 5);
}

TEST(RingEdgeSwap, RefusesOpenRingsFrozenRingsAndShortMemory) {
  {
    RingMesh m(4, true);
    const std::vector<int> intmat = m.k.intmat;
    RingMesh::Result r;
    dravik::test::capture_stdout([&] { r = m.swap(0, 0, 0); });
    EXPECT_EQ(r.iswap, 0);
    EXPECT_EQ(r.iopen, 1);
    EXPECT_EQ(m.k.intmat, intmat);
  }
  {
    RingMesh m(5);
    m.leswp[2] = -1;
    const std::vector<int> intmat = m.k.intmat;
    RingMesh::Result r;
    dravik::test::capture_stdout([&] { r = m.swap(0, 0, 0); });
    EXPECT_EQ(r.iswap, 0);
    EXPECT_EQ(m.k.intmat, intmat);
  }
  {
    RingMesh m(7);
    m.melem = m.k.nelem + 349;  // all 35 candidates need 350 slots
    RingMesh::Result r;
    dravik::test::capture_stdout([&] { r = m.swap(0, 0, 0); });
    EXPECT_EQ(r.iswap, 0);
    EXPECT_EQ(r.imem, 1);
  }
}

TEST(RingEdgeSwap, AnUndefinedCriterionOrTriangulationEndsTheRun) {
  struct Case {
    int icrit, code;
    const char* line;
  };
  for (const Case t :
       {Case{7, 15, " undefined ==> stopped"}, Case{-6, 4, "  ## ERROR: WRONG ICMAX IN SWAP "}}) {
    RingMesh m(5);
    int code = -1;
    const std::string out = dravik::test::capture_stdout(
        [&] { code = dravik::test::host_jump([&] { m.swap(0, 0, t.icrit); }); });
    EXPECT_EQ(code, t.code);
    EXPECT_NE(out.find(t.line), std::string::npos) << out;
  }
}

namespace blocking {

// simuswca on tetrahedron 1 of the ring of n = 5, blocked by its boundary triangle holding B,
// for the point p appended to the vertices.
struct Trial {
  RingMesh m;
  int code = -1, ierro = -1, nelem0 = 0;
  std::string out;
  explicit Trial(const std::array<double, 3>& p, bool open = false) : m(5, open) {
    KernelMesh& k = m.k;
    const int npoi1 = k.add_point(p[0], p[1], p[2]);
    int iface = 0;
    for (int f = 1; f <= k.nface; ++f) {
      int hits = 0;
      for (int j = 1; j <= 3; ++j)
        for (int q = 1; q <= 4; ++q) hits += k.face(j, f) == k.tet(q, 1);
      if (hits == 3 && (k.face(1, f) == 2 || k.face(2, f) == 2 || k.face(3, f) == 2)) iface = f;
    }
    EXPECT_GT(iface, 0);
    nelem0 = k.nelem;
    const int ndimn = 3, nnode = 4, mpoin = k.npoin, mboun = 0, mface = k.nface, ipoi1 = 2;
    const int ielem = 1, iblsf = 0, nsurf = 0, blref = 0, mesup = 10, mfsup = 10;
    int icrit = 5, mark = 1, nesup = 0, nfsup = 0, elsup[10] = {}, fasup[10] = {}, ilsup[10];
    int ifsup[10];
    double vlsup[10], coop[3] = {0, 0, 0};
    const double htar2 = 0;
    std::vector<int> lpoin(k.npoin), tmark(m.melem, 7), fmark(k.nface, 0);
    for (int i = 0; i < k.npoin; ++i) lpoin[i] = i + 1;
    const std::vector<double> aface(k.nface, 0.0);
    out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        simuswca(&ndimn, &nnode, &m.melem, &mpoin, &mboun, &mface, &k.npoin, &k.nelem, &k.nface,
                 k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(),
                 k.lfasu.data(), k.lpoib.data(), lpoin.data(), &ipoi1, &npoi1, &ielem, &iface, coop,
                 m.volel.data(), aface.data(), m.leswp.data(), &icrit, &htar2, fmark.data(),
                 tmark.data(), &mark, &iblsf, &nsurf, &blref, &mesup, &nesup, elsup, ilsup, vlsup,
                 &mfsup, &nfsup, fasup, ifsup, &ierro);
      });
    });
  }
};

TEST(BlockingFaceSwap, ASwappableEdgeIsSwappedThenTheRoadEnds) {
  // Below the polygon, near the edge: it sees the triangles of the ring's re-triangulation.
  Trial t({0.05, 0.05, -0.3});
  EXPECT_EQ(t.code, 3) << t.out;
  EXPECT_NE(t.out.find(" *** attempt swap to block face "), std::string::npos);
  EXPECT_GT(t.m.k.nelem, t.nelem0);
  EXPECT_NEAR(t.m.live_volume(), RingMesh(5).live_volume(), 1e-12);
  for (int e = 1; e <= t.m.k.nelem; ++e) {
    if (t.m.k.tet(1, e) != 0) {
      EXPECT_GT(vol6(t.m.k, &t.m.k.intmat[4 * (e - 1)]), 0.0);
    }
  }
}

TEST(BlockingFaceSwap, NoSwappableEdgeReturnsOneWithoutWaiting) {
  // Far off in the polygon's plane: every triangulation has a triangle it sees edge on.
  Trial t({5, 5, 0});
  EXPECT_EQ(t.code, 0);
  EXPECT_EQ(t.ierro, 1);
  EXPECT_NE(t.out.find("  ## NO SOLUTION FOUND WITH SWAP/INSERTION "), std::string::npos);
  EXPECT_EQ(t.m.k.nelem, t.nelem0);
}

// The faces of the live tetrahedra that have no neighbour, as sorted vertex triples.
std::multiset<std::array<int, 3>> hull(const KernelMesh& k) {
  static constexpr int opp[4][3] = {{2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}};
  std::map<std::array<int, 3>, int> seen;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) == 0) continue;
    for (const auto& f : opp) {
      std::array<int, 3> t = {k.tet(f[0], e), k.tet(f[1], e), k.tet(f[2], e)};
      std::sort(t.begin(), t.end());
      ++seen[t];
    }
  }
  std::multiset<std::array<int, 3>> out;
  for (const auto& [t, n] : seen)
    if (n == 1) out.insert(t);
  return out;
}

std::multiset<std::array<int, 3>> listed_faces(const KernelMesh& k) {
  std::multiset<std::array<int, 3>> out;
  for (int f = 1; f <= k.nface; ++f) {
    std::array<int, 3> t = {k.face(1, f), k.face(2, f), k.face(3, f)};
    std::sort(t.begin(), t.end());
    out.insert(t);
  }
  return out;
}

// An open ring: every edge of the blocked tetrahedron lies on the boundary, and a swap of any
// would change boundary triangles that the boundary list still names. Whatever the point, no
// edge is swapped, and the live tetrahedra keep the listed boundary.
TEST(BlockingFaceSwap, BoundaryEdgesAreNotSwapped) {
  for (const std::array<double, 3>& p : {std::array<double, 3>{0.05, 0.05, -0.3},
                                         {0.3, 0.3, -0.5},
                                         {0.6, 0.2, 0.4},
                                         {-0.2, 0.5, -0.2},
                                         {0.4, -0.1, 0.6}}) {
    Trial t(p, true);
    SCOPED_TRACE(t.out);
    EXPECT_EQ(t.code, 0);
    EXPECT_EQ(t.ierro, 1);
    EXPECT_EQ(t.m.k.nelem, t.nelem0);
    EXPECT_EQ(hull(t.m.k), listed_faces(t.m.k));
  }
}

TEST(BlockingFaceSwap, LayerSurfaceCheckWithoutLayerTrianglesStampsNothing) {
  RingMesh m(4);
  KernelMesh& k = m.k;
  const int npoi1 = k.add_point(0, 0, 0);
  const int ndimn = 3, nnode = 4, ipoi1 = 1, nsurf = 2, mark = 9, mesup = 0, nesup = 0, mfsup = 8,
            iblsf = 1, icrit = 0;
  const int blref[2] = {0, 1};  // reference 1 is not a layer surface
  std::vector<int> fasup(k.nface), fmark(k.nface, 0);
  for (int f = 1; f <= k.nface; ++f) fasup[f - 1] = f;
  const int nfsup = k.nface;
  const double htar2 = 0, coop[3] = {0, 0, 0};
  int ierro = -1;
  remblsrf(&ndimn, &nnode, &m.melem, &k.npoin, &nsurf, &k.nface, &k.npoin, &k.nelem, &k.nface,
           k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(),
           k.lfasu.data(), k.lpoib.data(), nullptr, &ipoi1, &npoi1, coop, m.volel.data(), nullptr,
           m.leswp.data(), &icrit, &htar2, fmark.data(), nullptr, &mark, &iblsf, &nsurf, blref,
           &mesup, &nesup, nullptr, nullptr, nullptr, &mfsup, &nfsup, fasup.data(), nullptr,
           &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(*std::max_element(fmark.begin(), fmark.end()), 0);
}

}  // namespace blocking

}  // namespace
}  // namespace ring_edge_swap_test
