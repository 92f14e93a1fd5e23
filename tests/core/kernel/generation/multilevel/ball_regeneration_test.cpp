// The vertex move by ball regeneration on cube.mesh, and the two hashes it links through. The
// results are checked against brute force: signed volumes from determinants, face neighbours
// and surface edge links by matching vertex sets, areas from cross products.
#include "core/kernel/generation/multilevel/ball_regeneration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/local/checkers.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace ball_regeneration_test {
namespace {

using dravik::test::KernelMesh;

double vol6(const KernelMesh& k, int e) {
  const double* a = k.xyz(k.tet(1, e));
  const double* b = k.xyz(k.tet(2, e));
  const double* c = k.xyz(k.tet(3, e));
  const double* d = k.xyz(k.tet(4, e));
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

double area(const KernelMesh& k, int f) {
  const double* a = k.xyz(k.face(1, f));
  const double* b = k.xyz(k.face(2, f));
  const double* c = k.xyz(k.face(3, f));
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// ------------------------------------------------------------------ the hashes

// The moves use 1024 buckets of 1024; the lookups are shown on fewer.
struct Hash {
  int nhash;
  std::vector<int> head, hash;
  explicit Hash(int n = 64) : nhash(n), head(n, 0), hash(2 * n * n, 0) {}
};

TEST(BallHash, FaceLookupFindsTheFirstEntityWhateverTheVertexOrder) {
  // Three tetrahedra on the face {1, 2, 3} in different vertex orders, and a boundary triangle
  // on the face {4, 5, 6} that a tetrahedron face then meets.
  const int nnode = 4, nface = 1, nelem = 4;
  const std::vector<int> intmat = {1, 2, 3, 9, 2, 3, 1, 8, 3, 1, 2, 7, 6, 4, 5, 10};
  const std::vector<int> bface = {5, 6, 4, 0};
  Hash h;
  int t = -1, f = -1;
  const int four = 4, e1 = 1, e2 = 2, e3 = 3, e4 = 4;
  fndfachash(&nnode, &nface, &nelem, intmat.data(), bface.data(), &h.nhash, h.head.data(),
             h.hash.data(), &e1, &four, &t, &f);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(f, 0);
  fndfachash(&nnode, &nface, &nelem, intmat.data(), bface.data(), &h.nhash, h.head.data(),
             h.hash.data(), &e2, &four, &t, &f);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(f, 4);
  fndfachash(&nnode, &nface, &nelem, intmat.data(), bface.data(), &h.nhash, h.head.data(),
             h.hash.data(), &e3, &four, &t, &f);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(f, 4);
  // The second and third lookups found the first entry: nothing more was entered.
  EXPECT_EQ(h.head[(1 + 2 + 3) % h.nhash], 1);

  const int ipos = (4 + 5 + 6) % h.nhash + 1, owner = -1, zero = 0;
  addfachash(&h.nhash, h.head.data(), h.hash.data(), &ipos, &owner, &zero);
  fndfachash(&nnode, &nface, &nelem, intmat.data(), bface.data(), &h.nhash, h.head.data(),
             h.hash.data(), &e4, &four, &t, &f);
  EXPECT_EQ(t, -1);
  EXPECT_EQ(f, 0);
  inifachash(&h.nhash, h.head.data());
  EXPECT_EQ(*std::max_element(h.head.begin(), h.head.end()), 0);
}

TEST(BallHash, EdgeLookupMatchesEitherDirection) {
  const int nnode = 4, nface = 3;
  // Triangles 1 and 2 share edge {7, 8}: edge 3 of triangle 1, edge 1 of triangle 2; the
  // third triangle holds it too.
  const std::vector<int> bface = {7, 8, 9, 0, 5, 8, 7, 0, 8, 7, 1, 0};
  Hash h;
  int f = -1, e = -1;
  const int t1 = 1, t2 = 2, t3 = 3, k1 = 1, k3 = 3;
  fndedghash(&nnode, &nface, bface.data(), &h.nhash, h.head.data(), h.hash.data(), &t1, &k3, &f,
             &e);
  EXPECT_EQ(std::make_pair(f, e), std::make_pair(0, 0));
  fndedghash(&nnode, &nface, bface.data(), &h.nhash, h.head.data(), h.hash.data(), &t2, &k1, &f,
             &e);
  EXPECT_EQ(std::make_pair(f, e), std::make_pair(1, 3));
  fndedghash(&nnode, &nface, bface.data(), &h.nhash, h.head.data(), h.hash.data(), &t3, &k3, &f,
             &e);
  EXPECT_EQ(std::make_pair(f, e), std::make_pair(1, 3));
}

TEST(BallHash, TheEntryPastAFullBucketEndsTheRunWithTheCapacityCode) {
  struct Case {
    bool faces;
    const char* line;
  };
  for (const Case c : {Case{true, "  ## ERROR: ADDFACHASH: INCREASE MHASH "},
                       Case{false, "  ## ERROR: ADDEDGHASH: INCREASE MHASH "}}) {
    Hash h(1024);
    const int ipos = 17, a = 1, b = 2;
    auto add = [&] {
      if (c.faces)
        addfachash(&h.nhash, h.head.data(), h.hash.data(), &ipos, &a, &b);
      else
        addedghash(&h.nhash, h.head.data(), h.hash.data(), &ipos, &a, &b);
    };
    for (int k = 0; k < 1024; ++k) add();
    EXPECT_EQ(h.head[ipos - 1], 1024);
    int code = -1;
    const std::string out =
        dravik::test::capture_stdout([&] { code = dravik::test::host_jump(add); });
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_NE(out.find("  RE-COMPILATION NEEDED "), std::string::npos) << out;
    EXPECT_EQ(h.head[ipos - 1], 1024);
  }
}

// ------------------------------------------------------------------ the move

struct Cube {
  KernelMesh k;
  int npoin0, nelem0, nface0, mpoin, melem, mface;
  std::vector<int> lpoin, elsup = std::vector<int>(5000), ilsup = std::vector<int>(5000);
  std::vector<double> velem, aface;
  int mark = 1, nesup = 0, mesup = 5000, imem = -1, ierro = -1;
  const int ndimn = 3, nnode = 4, mboun = 0, leswp = 0, icrit = 0, iblsf = 0, nsurf = 0;
  const int blref = 0;
  double htar2 = 0, angm = 179, dotm = 0.5;

  explicit Cube(int room = 10, int tets = 400, int faces = 200) {
    EXPECT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), k));
    npoin0 = k.npoin, nelem0 = k.nelem, nface0 = k.nface;
    mpoin = k.npoin + room, melem = k.nelem + tets, mface = k.nface + faces;
    k.coord.resize(3 * mpoin, 0.0);
    k.intmat.resize(4 * melem, 0);
    k.esuel.resize(4 * melem, 0);
    k.bface.resize(4 * mface, 0);
    k.fsufa.resize(4 * mface, 0);
    k.lfasu.resize(mface, 0);
    k.lpoib.resize(mpoin, 0);
    k.tmark.assign(melem, 0);
    k.fmark.assign(mface, 0);
    velem.assign(melem, 0.0);
    aface.assign(mface, 0.0);
    lpoin.resize(mpoin);
    for (int ip = 1; ip <= mpoin; ++ip) lpoin[ip - 1] = ip;
  }

  int home(int ip) const {
    for (int e = 1; e <= k.nelem; ++e)
      for (int j = 1; j <= 4; ++j)
        if (k.tet(1, e) > 0 && k.tet(j, e) == ip) return e;
    return 0;
  }

  int move(int ip, const double* target, double* coop) {
    int ielem = home(ip);
    std::copy(target, target + 3, coop);
    movgeogen(&ndimn, &nnode, &melem, &mpoin, &mboun, &mface, &k.npoin, &k.nelem, &k.nface,
              k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(),
              k.lfasu.data(), k.lpoib.data(), lpoin.data(), &ip, &ielem, coop, velem.data(),
              aface.data(), &leswp, &icrit, &htar2, &angm, &dotm, k.fmark.data(), k.tmark.data(),
              &mark, &iblsf, &nsurf, &blref, &mesup, &nesup, elsup.data(), ilsup.data(), &imem,
              &ierro);
    return ierro;
  }

  // Brute force over the live tetrahedra: every face shared by two of them links both ways;
  // every other face is a live boundary triangle with the same vertices owned by it.
  void expect_sound() const {
    std::map<std::array<int, 3>, std::vector<std::pair<int, int>>> faces;
    static constexpr int lnofa[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
    double total = 0;
    for (int e = 1; e <= k.nelem; ++e) {
      if (k.tet(1, e) == 0) continue;
      const double v = vol6(k, e);
      EXPECT_GT(v, 1e-12) << "tetrahedron " << e;
      total += v / 6;
      for (int j = 1; j <= 4; ++j) {
        std::array<int, 3> key;
        for (int q = 0; q < 3; ++q) key[q] = k.tet(lnofa[j - 1][q], e);
        std::sort(key.begin(), key.end());
        faces[key].push_back({e, j});
      }
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    std::map<std::array<int, 3>, int> triangles;
    for (int f = 1; f <= k.nface; ++f) {
      if (k.face(1, f) == 0) continue;
      std::array<int, 3> key = {k.face(1, f), k.face(2, f), k.face(3, f)};
      std::sort(key.begin(), key.end());
      triangles[key] = f;
    }
    for (const auto& [key, held] : faces) {
      ASSERT_LE(held.size(), 2u);
      if (held.size() == 2) {
        EXPECT_EQ(k.vois(held[0].second, held[0].first), held[1].first);
        EXPECT_EQ(k.vois(held[1].second, held[1].first), held[0].first);
      } else {
        const auto it = triangles.find(key);
        ASSERT_NE(it, triangles.end()) << "open face";
        EXPECT_EQ(k.vois(held[0].second, held[0].first), -it->second);
        EXPECT_EQ(k.face(4, it->second), held[0].first);
      }
    }
  }

  // Brute force over the live triangles: each edge joins exactly two of them, linked both ways.
  void expect_surface_linked() const {
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges;
    static constexpr int ends[3][2] = {{2, 3}, {3, 1}, {1, 2}};
    for (int f = 1; f <= k.nface; ++f) {
      if (k.face(1, f) == 0) continue;
      for (int e = 1; e <= 3; ++e) {
        const int a = k.face(ends[e - 1][0], f), b = k.face(ends[e - 1][1], f);
        edges[{std::min(a, b), std::max(a, b)}].push_back({f, e});
      }
    }
    for (const auto& [edge, held] : edges) {
      ASSERT_EQ(held.size(), 2u) << edge.first << " " << edge.second;
      EXPECT_EQ(k.link(held[0].second, held[0].first), held[1].first);
      EXPECT_EQ(k.link(held[1].second, held[1].first), held[0].first);
    }
  }
};

// The first vertex that passes the test, by brute force.
template <class F>
int pick(const Cube& c, F&& ok) {
  for (int ip = 1; ip <= c.k.npoin; ++ip)
    if (ok(c.k.xyz(ip), c.k.lpoib[ip - 1])) return ip;
  return 0;
}

bool inside(double x, double margin) { return x > margin && x < 1 - margin; }

TEST(BallMove, AnInteriorVertexMovesInsideItsBall) {
  Cube c;
  const int ip = pick(c, [](const double* x, int lb) {
    return lb == 0 && inside(x[0], 0.1) && inside(x[1], 0.1) && inside(x[2], 0.1);
  });
  ASSERT_GT(ip, 0);
  std::vector<int> ball;
  for (int e = 1; e <= c.k.nelem; ++e)
    for (int j = 1; j <= 4; ++j)
      if (c.k.tet(j, e) == ip) ball.push_back(e);
  const std::array<double, 3> old = {c.k.xyz(ip)[0], c.k.xyz(ip)[1], c.k.xyz(ip)[2]};
  const double s = 0.02 / std::sqrt(3.0);
  const double target[3] = {old[0] + s, old[1] - s, old[2] + s};
  double coop[3];
  ASSERT_EQ(c.move(ip, target, coop), 0);
  EXPECT_EQ(c.imem, 0);
  EXPECT_EQ(c.k.npoin, c.npoin0);
  for (int q = 0; q < 3; ++q) {
    EXPECT_EQ(coop[q], old[q]);
    EXPECT_EQ(c.k.xyz(ip)[q], target[q]);
  }
  for (const int e : ball) EXPECT_EQ(c.k.tet(1, e), 0) << "old ball tetrahedron " << e;
  EXPECT_GT(c.k.nelem, c.nelem0);
  EXPECT_EQ(c.k.nface, c.nface0);
  const int ndimn = 3, nnode = 4;
  for (int e = c.nelem0 + 1; e <= c.k.nelem; ++e) {
    int bad = -1;
    chkvoi2("BALL", &ndimn, &nnode, &c.k.npoin, &c.k.nelem, &c.k.nface, c.k.coord.data(),
            c.k.intmat.data(), c.k.esuel.data(), c.k.bface.data(), c.k.fsufa.data(),
            c.k.lfasu.data(), &e, &bad, 4);
    EXPECT_EQ(bad, 0) << e;
  }
  c.expect_sound();
}

TEST(BallMove, AVertexInsideACubeFaceSlidesInItsPlane) {
  Cube c;
  // A vertex of the face z = 0, away from its border.
  const int ip = pick(c, [](const double* x, int lb) {
    return lb > 0 && x[2] == 0.0 && inside(x[0], 0.1) && inside(x[1], 0.1);
  });
  ASSERT_GT(ip, 0);
  int ref = 0;
  for (int f = 1; f <= c.k.nface; ++f)
    for (int j = 1; j <= 3; ++j)
      if (c.k.face(j, f) == ip) ref = c.k.lfasu[f - 1];
  auto face_area = [&] {
    double a = 0;
    for (int f = 1; f <= c.k.nface; ++f)
      if (c.k.face(1, f) != 0 && c.k.lfasu[f - 1] == ref) a += area(c.k, f);
    return a;
  };
  ASSERT_NEAR(face_area(), 1.0, 1e-12);
  const std::array<double, 3> old = {c.k.xyz(ip)[0], c.k.xyz(ip)[1], c.k.xyz(ip)[2]};
  const double target[3] = {old[0] + 0.012, old[1] - 0.016, 0.0};
  double coop[3];
  ASSERT_EQ(c.move(ip, target, coop), 0);
  EXPECT_EQ(c.k.npoin, c.npoin0);
  for (int q = 0; q < 3; ++q) EXPECT_EQ(coop[q], old[q]);
  EXPECT_GT(c.k.nface, c.nface0);
  for (int f = 1; f <= c.k.nface; ++f) {
    if (c.k.face(1, f) == 0) continue;
    for (int j = 1; j <= 3; ++j) {
      if (c.k.face(j, f) == ip) {
        EXPECT_EQ(c.k.lfasu[f - 1], ref) << "triangle " << f;
      }
    }
  }
  for (int f = c.nface0 + 1; f <= c.k.nface; ++f)
    for (int e = 1; e <= 3; ++e) EXPECT_GT(c.k.link(e, f), 0) << "new triangle " << f;
  EXPECT_NEAR(face_area(), 1.0, 1e-12);
  c.expect_sound();
  c.expect_surface_linked();
}

// Everything within the counts as it was, but the stamps and the scratch slot fsufa(4, .).
struct Snapshot {
  int npoin, nelem, nface;
  std::vector<double> coord;
  std::vector<int> intmat, esuel, bface, fsufa, lfasu;
  explicit Snapshot(const KernelMesh& k)
      : npoin(k.npoin),
        nelem(k.nelem),
        nface(k.nface),
        coord(k.coord.begin(), k.coord.begin() + 3 * k.npoin),
        intmat(k.intmat.begin(), k.intmat.begin() + 4 * k.nelem),
        esuel(k.esuel.begin(), k.esuel.begin() + 4 * k.nelem),
        bface(k.bface.begin(), k.bface.begin() + 4 * k.nface),
        lfasu(k.lfasu.begin(), k.lfasu.begin() + k.nface) {
    for (int f = 0; f < k.nface; ++f)
      for (int e = 0; e < 3; ++e) fsufa.push_back(k.fsufa[4 * f + e]);
  }
  bool operator==(const Snapshot&) const = default;
};

// The vertex of the face z = 0 nearest to its edge y = 0, away from the other edges.
int near_edge(const Cube& c) {
  int best = 0;
  for (int ip = 1; ip <= c.k.npoin; ++ip) {
    const double* x = c.k.xyz(ip);
    if (c.k.lpoib[ip - 1] == 0 || x[2] != 0.0 || x[1] <= 0.0 || !inside(x[0], 0.1)) continue;
    if (best == 0 || x[1] < c.k.xyz(best)[1]) best = ip;
  }
  return best;
}

TEST(BallMove, RefusalsLeaveTheMeshAsItWas) {
  enum Where { kInterior, kFace, kNearEdge };
  struct Case {
    const char* what;
    Where where;
    std::array<double, 3> d;  // the move
    int room;                 // free vertex slots
    bool dead;                // lpoin(ip) names another vertex
    double angm;
    int code, imem;
    const char* line;
  };
  const Case cases[] = {
      {"dead vertex", kInterior, {0.02, 0, 0}, 10, true, 179, 500, 0, nullptr},
      {"no slot for the target",
       kInterior,
       {0.02, 0, 0},
       1,
       false,
       179,
       500,
       1,
       "  ## ERROR: MOVPTOE: CANNOT TRY NEW POINT "},
      {"interior vertex out of the cube", kInterior, {0, 0, -2}, 10, false, 179, 8, 0, nullptr},
      // The surface-edge operator makes the fan's angle test first and cannot grow the cavity
      // across the cube's edges.
      {"fan triangle too wide", kFace, {0.012, -0.016, 0}, 10, false, 60, 40, 0, nullptr},
      {"surface growth across the cube's edge",
       kNearEdge,
       {0, -0.3, 0},
       10,
       false,
       179,
       40,
       0,
       nullptr},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Cube c(t.room);
    c.angm = t.angm;
    const int ip = t.where == kNearEdge ? near_edge(c) : pick(c, [&](const double* x, int lb) {
      if (t.where == kFace) return lb > 0 && x[2] == 0.0 && inside(x[0], 0.1) && inside(x[1], 0.1);
      return lb == 0 && inside(x[0], 0.1) && inside(x[1], 0.1) && inside(x[2], 0.1);
    });
    ASSERT_GT(ip, 0);
    if (t.dead) c.lpoin[ip - 1] = ip + 1;
    const Snapshot before(c.k);
    const double* x = c.k.xyz(ip);
    const double target[3] = {x[0] + t.d[0], x[1] + t.d[1], x[2] + t.d[2]};
    double coop[3];
    int code = -1;
    const std::string out = dravik::test::capture_stdout([&] { code = c.move(ip, target, coop); });
    EXPECT_EQ(code, t.code);
    EXPECT_EQ(c.imem, t.imem);
    if (t.line != nullptr) {
      EXPECT_NE(out.find(t.line), std::string::npos) << out;
    }
    EXPECT_TRUE(Snapshot(c.k) == before);
  }
}

TEST(BallMove, AFullArrayAfterTheMoveEndsTheRunWithTheCapacityCode) {
  struct Case {
    const char* what;
    bool face;  // a vertex of the face z = 0 (else an interior one)
    int tets, faces;
    const char* report;
    const char* line;
  };
  const Case cases[] = {
      {"tetrahedra", false, 2, 200, "  ## ERROR: MOVGEOGEN: INCREASE MELEM ",
       "  ## ERROR: CREAVOLU: INCREASE MELEM "},
      {"boundary triangles", true, 400, 1, "  ## ERROR: MOVGEOGEN: INCREASE MFACE ",
       "  ## ERROR: CREASURF: INCREASE MFACE "},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Cube c(10, t.tets, t.faces);
    const int ip = pick(c, [&](const double* x, int lb) {
      if (t.face) return lb > 0 && x[2] == 0.0 && inside(x[0], 0.1) && inside(x[1], 0.1);
      return lb == 0 && inside(x[0], 0.1) && inside(x[1], 0.1) && inside(x[2], 0.1);
    });
    ASSERT_GT(ip, 0);
    const double* x = c.k.xyz(ip);
    const double target[3] = {x[0] + 0.012, x[1] - 0.016, x[2]};
    double coop[3];
    int code = -1;
    const std::string out = dravik::test::capture_stdout(
        [&] { code = dravik::test::host_jump([&] { c.move(ip, target, coop); }); });
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find(t.report), std::string::npos) << out;
    EXPECT_NE(out.find(t.line), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace ball_regeneration_test
