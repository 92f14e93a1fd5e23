// Cavity lists of surface changes: edge shells, vertex balls and the tetrahedra below a surface
// cavity; faces around a surface vertex or edge; the growth of a surface cavity around a new
// point; list compaction and segment look-up.
#include "core/kernel/surface/surface_cavities/surface_to_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

TEST(Addshell, AppendsEachShellTetrahedronOnce) {
  KernelMesh m = cube_mesh(3);
  const Brute brute(m);
  const int nnode = 4, mesul = 64;
  for (const auto& e : brute.edges(m)) {
    const auto shell = brute.shell(m, e[0], e[1]);
    // The list already holds the first shell tetrahedron and one from elsewhere.
    int other = 1;
    while (std::count(shell.begin(), shell.end(), other)) ++other;
    std::vector<int> list = {shell[0], other};
    list.resize(mesul);
    int nesul = 2, ierro = -1;
    const int germ = shell.back(), mark0 = m.mark;
    addshell(&e[0], &e[1], &germ, &nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(),
             &m.mark, m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_GT(m.mark, mark0);
    std::vector<int> got(list.begin(), list.begin() + nesul);
    std::vector<int> want = shell;
    want.push_back(other);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got, want) << e[0] << " " << e[1];
    for (int t : got) EXPECT_EQ(m.tmark[t - 1], m.mark);
  }
}

TEST(Addshell, NothingWithoutTetrahedraAndAFailedWalkReported) {
  KernelMesh m = cube_mesh(1);
  const int nnode = 4, mesul = 8, zero = 0;
  std::vector<int> list(8);
  int nesul = 0, ierro = -1;
  const int a = m.tet(1, 1), b = m.tet(2, 1), germ = 1;
  addshell(&a, &b, &germ, &nnode, &m.nface, &zero, m.bf(), m.fs(), m.im(), m.ev(), &m.mark,
           m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nesul, 0);
  // A germ that does not hold the edge.
  int far = 1;
  while (m.tet(1, far) == a || m.tet(2, far) == a || m.tet(3, far) == a || m.tet(4, far) == a)
    ++far;
  const std::string out = capture_stdout([&] {
    addshell(&a, &b, &far, &nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), &m.mark,
             m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
  });
  EXPECT_NE(ierro, 0);
  EXPECT_EQ(nesul, 0);
  EXPECT_NE(out.find("  ## ERROR: ADDSHELNNMC: SHELL3NMMC FAILS IN ADDSHLTET "), std::string::npos);
}

TEST(Addball, AppendsTheBallOnceAndKeepsWhatWasThere) {
  KernelMesh m = cube_mesh(3);
  const Brute brute(m);
  const int nnode = 4, mesul = 64;
  for (int ip = 1; ip <= m.npoin; ++ip) {
    const auto& ball = brute.tets_of[ip];
    int other = 1;
    while (std::count(ball.begin(), ball.end(), other)) ++other;
    std::vector<int> list = {ball[0], other};
    list.resize(mesul);
    int nesul = 2, ierro = -1;
    addball(&ip, &ball.back(), &nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(),
            m.ev(), &m.mark, m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    std::vector<int> got(list.begin(), list.begin() + nesul), want = ball;
    want.push_back(other);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got, want) << ip;
  }
}

TEST(Addball, NoGermAddsNothingAndAFullListIsReported) {
  KernelMesh m = cube_mesh(2);
  const Brute brute(m);
  const int nnode = 4, zero = 0, mesul = 2;
  std::vector<int> list(2);
  int nesul = 0, ierro = -1, ip = 1;
  const int mark0 = m.mark;
  addball(&ip, &zero, &nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(),
          &m.mark, m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nesul, 0);
  EXPECT_EQ(m.mark, mark0);
  // The centre vertex of a 2x2x2 cube has many more than two tetrahedra.
  ip = 1;
  while (brute.tets_of[ip].size() < 4) ++ip;
  const int germ = brute.tets_of[ip][0];
  const std::string out = capture_stdout([&] {
    addball(&ip, &germ, &nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(),
            &m.mark, m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nesul, 2);
  EXPECT_NE(out.find("  ## ERROR: ADDBALL: INCREASE MESUL "), std::string::npos);
  EXPECT_NE(out.find("  RE-COMPILATION NEEDED \n"), std::string::npos);
}

TEST(Addshell, AFullListIsReturnedToTheCaller) {
  KernelMesh m = cube_mesh(2);
  const Brute brute(m);
  const int nnode = 4, mesul = 2;
  // An interior edge with more than two tetrahedra around it.
  std::array<int, 2> e{};
  for (const auto& c : brute.edges(m))
    if (brute.shell(m, c[0], c[1]).size() > 2) e = c;
  ASSERT_GT(e[0], 0);
  const int germ = brute.shell(m, e[0], e[1])[0];
  std::vector<int> list(mesul);
  int nesul = 0, ierro = -1;
  int code = -1;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] {
      addshell(&e[0], &e[1], &germ, &nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(),
               &m.mark, m.fmark.data(), m.tmark.data(), &mesul, &nesul, list.data(), &ierro);
    });
  });
  EXPECT_EQ(code, 0) << "a full list ended the run";
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nesul, mesul);
  EXPECT_NE(out.find("  ## ERROR: ADDSHELL: INCREASE MESUL "), std::string::npos) << out;
  EXPECT_NE(out.find("  RE-COMPILATION NEEDED \n"), std::string::npos);
}

// The volume cavity below stamped surface faces.
std::vector<int> below(KernelMesh& m, std::vector<int> faces, int nelem = -1) {
  const int nnode = 4, mesup = 256;
  const int ne = nelem < 0 ? m.nelem : nelem;
  ++m.mark;
  for (int f : faces) m.fmark[f - 1] = m.mark;
  std::vector<int> elsup(mesup);
  int nesup = -1, ierro = -1, nfsup = static_cast<int>(faces.size());
  kr_srf2volcav(&nnode, &m.npoin, &m.nface, &ne, m.bf(), m.fs(), m.lfasu.data(), m.im(), m.ev(),
                &m.mark, m.pmark.data(), m.fmark.data(), m.tmark.data(), &nfsup, faces.data(),
                &mesup, &nesup, elsup.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  elsup.resize(nesup);
  std::sort(elsup.begin(), elsup.end());
  return elsup;
}

TEST(Srf2volcav, EveryPairOfAdjacentFacesOfCubeMeshGivesTheShellOfTheirEdge) {
  KernelMesh m;
  ASSERT_TRUE(read_mesh(data_path("cube.mesh").c_str(), m));
  const Brute brute(m);
  int pairs = 0;
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int g = std::abs(m.link(j, f));
      if (g <= f) continue;
      const int a = m.face(j % 3 + 1, f), b = m.face((j + 1) % 3 + 1, f);
      const int nnode = 4, mesup = 64, nfsup = 2;
      ++m.mark;
      m.fmark[f - 1] = m.fmark[g - 1] = m.mark;
      std::vector<int> faces = {f, g}, elsup(mesup);
      int nesup = -1, ierro = -1;
      kr_srf2volcav(&nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.lfasu.data(), m.im(),
                    m.ev(), &m.mark, m.pmark.data(), m.fmark.data(), m.tmark.data(), &nfsup,
                    faces.data(), &mesup, &nesup, elsup.data(), &ierro);
      ASSERT_EQ(ierro, 0);
      std::vector<int> got(elsup.begin(), elsup.begin() + nesup);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "a tetrahedron twice";
      ASSERT_EQ(got, brute.shell(m, a, b)) << f << " " << g;
      ++pairs;
    }
  EXPECT_EQ(pairs, 3 * m.nface / 2);
}

TEST(Srf2volcav, OneFaceGivesItsOwnerThenItsSecondTetrahedron) {
  KernelMesh m = cube_mesh(2);
  const int f = 3, owner = m.face(4, f), nnode = 4, mesup = 4, nfsup = 1;
  int other = 1;
  while (other == owner) ++other;
  for (int second : {0, other}) {
    m.link(4, f) = second;
    // A single face needs no stamp.
    std::vector<int> faces = {f}, elsup(mesup, 0);
    int nesup = -1, ierro = -1;
    kr_srf2volcav(&nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.lfasu.data(), m.im(),
                  m.ev(), &m.mark, m.pmark.data(), m.fmark.data(), m.tmark.data(), &nfsup,
                  faces.data(), &mesup, &nesup, elsup.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    const std::vector<int> want = second == 0 ? std::vector<int>{owner}
                                              : std::vector<int>{owner, second};
    EXPECT_EQ(std::vector<int>(elsup.begin(), elsup.begin() + nesup), want);
  }
}

TEST(Srf2volcav, AFullCavityListFailsTheCavityWithAMessage) {
  KernelMesh m = cube_mesh(2);
  const Brute brute(m);
  // Two faces whose common edge has a shell of more than one tetrahedron.
  int f = 0, g = 0;
  for (int t = 1; t <= m.nface && f == 0; ++t)
    for (int j = 1; j <= 3; ++j) {
      const int n = m.link(j, t);
      if (n > t && brute.shell(m, m.face(j % 3 + 1, t), m.face((j + 1) % 3 + 1, t)).size() > 1) {
        f = t, g = n;
        break;
      }
    }
  ASSERT_GT(f, 0);
  const int nnode = 4, mesup = 1, nfsup = 2;
  ++m.mark;
  m.fmark[f - 1] = m.fmark[g - 1] = m.mark;
  std::vector<int> faces = {f, g}, elsup(mesup);
  int nesup = -1, ierro = -1;
  int code = -1;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] {
      kr_srf2volcav(&nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.lfasu.data(), m.im(),
                    m.ev(), &m.mark, m.pmark.data(), m.fmark.data(), m.tmark.data(), &nfsup,
                    faces.data(), &mesup, &nesup, elsup.data(), &ierro);
    });
  });
  EXPECT_EQ(code, 0) << "a full list ended the run";
  EXPECT_EQ(ierro, 1);
  EXPECT_LE(nesup, mesup);
  EXPECT_NE(out.find("  ## ERROR: ADDSHELL: INCREASE MESUL "), std::string::npos) << out;
  EXPECT_NE(out.find("  ## ERROR: ADDSHELL: FAILS ON "), std::string::npos) << out;
}

TEST(Srf2volcav, OwnerOfOneFaceShellOfTwoAndNothingForDisjointFaces) {
  KernelMesh m = cube_mesh(3);
  const Brute brute(m);
  EXPECT_EQ(below(m, {5}), std::vector<int>{m.face(4, 5)});
  EXPECT_TRUE(below(m, {5}, 0).empty());
  const int g = m.link(1, 5);
  const int a = m.face(2, 5), b = m.face(3, 5);
  EXPECT_EQ(below(m, {5, g}), brute.shell(m, a, b));
  // Two faces with no common edge.
  int far = 1;
  auto shares = [&](int f) {
    for (int k = 1; k <= 3; ++k)
      for (int l = 1; l <= 3; ++l)
        if (m.face(k, f) == m.face(l, 5)) return true;
    return false;
  };
  while (shares(far)) ++far;
  EXPECT_TRUE(below(m, {5, far}).empty());
}

// A cavity of many faces (one whole side of the cube) with a list that holds exactly what the
// shells of its inner edges give, then one less: every tetrahedron once, or the capacity message.
// The merge drops repeats in passes once the gathered shells pass twice the capacity, which a
// list this tight makes it do on the way.
TEST(Srf2volcav, AWholeSideGivesTheUnionOfItsEdgeShellsOnce) {
  KernelMesh m;
  ASSERT_TRUE(read_mesh(data_path("cube.mesh").c_str(), m));
  const Brute brute(m);
  std::vector<int> side;
  for (int f = 1; f <= m.nface; ++f)
    if (m.lfasu[f - 1] == m.lfasu[0]) side.push_back(f);
  ASSERT_GT(side.size(), 20u);
  std::set<int> want;
  for (int f : side)
    for (int j = 1; j <= 3; ++j) {
      const int g = std::abs(m.link(j, f));
      if (g < 1 || m.lfasu[g - 1] != m.lfasu[0]) continue;
      for (int t : brute.shell(m, m.face(j % 3 + 1, f), m.face((j + 1) % 3 + 1, f))) want.insert(t);
    }
  const int unique = static_cast<int>(want.size());
  for (int mesup : {unique, unique - 1}) {
    SCOPED_TRACE(mesup);
    const int nnode = 4, nfsup = static_cast<int>(side.size());
    ++m.mark;
    for (int f : side) m.fmark[f - 1] = m.mark;
    std::vector<int> faces = side, elsup(mesup + 1, -7);
    int nesup = -1, ierro = -1;
    const std::string out = capture_stdout([&] {
      kr_srf2volcav(&nnode, &m.npoin, &m.nface, &m.nelem, m.bf(), m.fs(), m.lfasu.data(), m.im(),
                    m.ev(), &m.mark, m.pmark.data(), m.fmark.data(), m.tmark.data(), &nfsup,
                    faces.data(), &mesup, &nesup, elsup.data(), &ierro);
    });
    EXPECT_EQ(elsup[mesup], -7) << "written past the capacity";
    if (mesup < unique) {
      EXPECT_EQ(ierro, 1);
      EXPECT_NE(out.find("  ## ERROR: ADDSHELL: INCREASE MESUL "), std::string::npos) << out;
      continue;
    }
    ASSERT_EQ(ierro, 0) << out;
    std::vector<int> got(elsup.begin(), elsup.begin() + nesup);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, std::vector<int>(want.begin(), want.end()));
  }
}

// ---- faces around a surface vertex or edge ------------------------------------------------

struct FaceLists : ::testing::Test {
  KernelMesh m;
  const int nnode = 4;
  void SetUp() override { ASSERT_TRUE(read_mesh(data_path("cube.mesh").c_str(), m)); }
  // Boundary faces holding every vertex of `vs`, increasing.
  std::vector<int> holding(std::initializer_list<int> vs) const {
    std::vector<int> out;
    for (int f = 1; f <= m.nface; ++f) {
      bool all = true;
      for (int v : vs) all = all && (m.face(1, f) == v || m.face(2, f) == v || m.face(3, f) == v);
      if (all) out.push_back(f);
    }
    return out;
  }
  struct Got {
    std::vector<int> list;
    int ierro;
    std::string out;
  };
  // addballfr (b = 0) or addshellfr into a list that holds `pre`, stamped with the mark.
  Got faces(int a, int b, int germ, std::vector<int> pre, int mfsul) {
    const int mark0 = m.mark;
    for (int f : pre) m.fmark[f - 1] = m.mark;
    std::vector<int> list = pre;
    list.resize(std::max<size_t>(mfsul, pre.size()));
    int nfsul = static_cast<int>(pre.size());
    Got g{{}, -1, ""};
    g.out = capture_stdout([&] {
      if (b == 0)
        addballfr(&a, &germ, &nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.lfasu.data(), &m.mark,
                  m.fmark.data(), &mfsul, &nfsul, list.data(), &g.ierro);
      else
        addshellfr(&a, &b, &germ, &nnode, &m.npoin, &m.nface, m.bf(), m.fs(), m.lfasu.data(),
                   &m.mark, m.fmark.data(), &mfsul, &nfsul, list.data(), &g.ierro);
    });
    EXPECT_EQ(m.mark, mark0) << "the mark is the caller's";
    g.list.assign(list.begin(), list.begin() + nfsul);
    for (int f : g.list) EXPECT_EQ(m.fmark[f - 1], m.mark);
    return g;
  }
};

TEST_F(FaceLists, BallOfEverySurfaceVertexOnce) {
  for (int ip = 1; ip <= m.npoin; ++ip) {
    const std::vector<int> ball = holding({ip});
    if (ball.empty()) continue;
    ++m.mark;
    // The list holds one ball face already, and a face from elsewhere.
    int other = 1;
    while (std::count(ball.begin(), ball.end(), other)) ++other;
    Got g = faces(ip, 0, ball.back(), {ball.front(), other}, 64);
    ASSERT_EQ(g.ierro, 0) << ip;
    std::vector<int> want = ball;
    want.push_back(other);
    std::sort(want.begin(), want.end());
    std::sort(g.list.begin(), g.list.end());
    ASSERT_EQ(g.list, want) << ip;
  }
}

TEST_F(FaceLists, FacesOfEverySurfaceEdge) {
  const Brute brute(m);
  int edges = 0;
  for (const auto& e : brute.edges(m)) {
    const std::vector<int> both = holding({e[0], e[1]});
    if (both.empty()) continue;
    ++m.mark;
    Got g = faces(e[0], e[1], holding({e[0]}).front(), {}, 8);
    ASSERT_EQ(g.ierro, 0);
    std::sort(g.list.begin(), g.list.end());
    ASSERT_EQ(g.list, both) << e[0] << " " << e[1];
    ++edges;
  }
  EXPECT_EQ(edges, 3 * m.nface / 2);
}

// What the two builders do at their limits; for each row the ball of one vertex.
TEST_F(FaceLists, FullListStopsSilentlyAndAFailedWalkAddsNothing) {
  int ip = 1;
  while (holding({ip}).size() < 4) ++ip;
  const std::vector<int> ball = holding({ip});
  int away = 1;
  while (std::count(ball.begin(), ball.end(), away)) ++away;
  struct Row {
    const char* what;
    int germ, mfsul;
    size_t count;
    int ierro;
  };
  const Row rows[] = {
      {"room for three", ball[0], 3, 3, 0},
      {"germ without the vertex", away, 64, 0, 1},
  };
  for (const Row& r : rows) {
    ++m.mark;
    const Got g = faces(ip, 0, r.germ, {}, r.mfsul);
    EXPECT_EQ(g.list.size(), r.count) << r.what;
    EXPECT_EQ(g.ierro, r.ierro) << r.what;
    if (r.ierro == 0) {
      EXPECT_EQ(g.out, "") << r.what;
    }
  }
}

// ---- growth of a surface cavity around a new point --------------------------------------

// A strip of twelve triangles in z = 0 between y = 0 and y = 1, each joined to the next by one
// edge, all of reference 1 and pointing up; vertex 15 is the new point, placed per case.
struct Strip {
  DravikMesh rec;
  static constexpr int npoin = 15, nface = 12, nnode = 4, nconi = 6;
  std::vector<double> coord;
  std::vector<int> bface, fsufa, lfasu = std::vector<int>(nface, 1);
  std::vector<int> lpoib = std::vector<int>(npoin, 0), bconi = std::vector<int>(nconi, 0);
  std::vector<int> fmark = std::vector<int>(nface, 0);
  int nboun = 0, mark = 3;
  static int bottom(int i) { return 1 + i; }
  static int top(int i) { return 8 + i; }
  Strip() {
    for (int i = 0; i <= 6; ++i) coord.insert(coord.end(), {double(i), 0, 0});
    for (int i = 0; i <= 6; ++i) coord.insert(coord.end(), {double(i), 1, 0});
    coord.insert(coord.end(), {0, 0.5, 0});
    for (int i = 0; i < 6; ++i) {
      bface.insert(bface.end(), {bottom(i), bottom(i + 1), top(i), 0});
      bface.insert(bface.end(), {bottom(i + 1), top(i + 1), top(i), 0});
    }
    // Links by brute force: the face holding the same two vertices.
    fsufa.assign(4 * nface, 0);
    for (int f = 1; f <= nface; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int a = v(j % 3 + 1, f), b = v((j + 1) % 3 + 1, f);
        for (int g = 1; g <= nface; ++g)
          if (g != f && holds(g, a) && holds(g, b)) fsufa[4 * (f - 1) + j - 1] = g;
      }
    dravik_NullifyMesh(&rec);
    int size = 64, nbobj = 64;
    gloinihashefr(&rec.imsh, &size, &nbobj);
  }
  ~Strip() { dravik_FreeMesh(&rec); }
  int v(int j, int f) const { return bface[4 * (f - 1) + j - 1]; }
  bool holds(int f, int p) const { return v(1, f) == p || v(2, f) == p || v(3, f) == p; }
  void place(double x) { coord[3 * (npoin - 1)] = x; }
  // The edge (a, b) becomes a typed line edge between two line points.
  void ridge(int a, int b) {
    bconi.clear();
    for (int p : {a, b}) {
      lpoib[p - 1] = ++nboun;
      bconi.insert(bconi.end(), {p, 2, 0, 1, 0, 0});
    }
    int edge[4] = {std::min(a, b), std::max(a, b), 1, 0}, ierro = 0;
    glovaddhashefr(&rec.imsh, edge, &ierro);
  }
  std::vector<int> grow(std::vector<int> cavity, int ipnew, int mfsup) {
    std::vector<int> fasup = cavity, lfsup(mfsup, 0);
    fasup.resize(mfsup);
    int nfsup = static_cast<int>(cavity.size()), ierro = -1, ndimn = 3, nconr = 5, iprt = 0;
    const int mark0 = mark;
    kr_finccav(&rec.imsh, &ndimn, &nnode, &nconi, &nconr, &npoin, &nboun, &nface, coord.data(),
               nullptr, lpoib.data(), bconi.data(), nullptr, nullptr, bface.data(), fsufa.data(),
               lfasu.data(), &mark, nullptr, fmark.data(), &ipnew, &mfsup, &nfsup, fasup.data(),
               lfsup.data(), &iprt, &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(mark, mark0 + 1);
    fasup.resize(nfsup);
    for (int f : fasup) EXPECT_EQ(fmark[f - 1], mark) << f;
    return fasup;
  }
};

TEST(Finccav, GrowsOnlyAcrossFoldingEdgesOfItsSurface) {
  auto first = [](int n) {
    std::vector<int> l(n);
    for (int i = 0; i < n; ++i) l[i] = i + 1;
    return l;
  };
  struct Row {
    const char* what;
    std::function<void(Strip&)> set;
    int ipnew, mfsup;
    std::vector<int> want;
  };
  // With the new point far along +x every rim edge folds: each pass takes the next face, and
  // the seventh is the last.
  const Row rows[] = {
      {"every edge folds: seven passes", [](Strip& s) { s.place(1000); }, 15, 20, first(8)},
      {"no edge folds", [](Strip& s) { s.place(-1000); }, 15, 20, first(1)},
      {"list full", [](Strip& s) { s.place(1000); }, 15, 3, first(3)},
      {"next face of another surface",
       [](Strip& s) {
         s.place(1000);
         s.lfasu[1] = 2;
       },
       15, 20, first(1)},
      {"ridge between the first two faces",
       [](Strip& s) {
         s.place(1000);
         s.ridge(Strip::bottom(1), Strip::top(0));
       },
       15, 20, first(1)},
      // The triangle on that edge would be flat: folded, were the edge not skipped.
      {"edge at the new point", [](Strip& s) { s.place(1000); }, Strip::bottom(1), 20, first(1)},
  };
  for (const Row& r : rows) {
    Strip s;
    r.set(s);
    EXPECT_EQ(s.grow({1}, r.ipnew, r.mfsup), r.want) << r.what;
  }
}

// ---- list tools --------------------------------------------------------------------------

TEST(ListTools, MarkCompactAndFindASegment) {
  {  // kr_marksrfcav: a new mark on the listed faces only
    std::vector<int> fmark = {5, 5, 5, 5}, fasup = {3, 0, 1};
    int mark = 5, nfsup = 3;
    kr_marksrfcav(nullptr, nullptr, nullptr, &mark, fmark.data(), &nfsup, fasup.data());
    EXPECT_EQ(mark, 6);
    EXPECT_EQ(fmark, (std::vector<int>{6, 5, 6, 5}));
  }
  struct Compact {
    std::vector<int> in, out, places;  // places: lfsup after, -7 where not written
  };
  const Compact rows[] = {
      {{4, 9, 2}, {4, 9, 2}, {1, 2, 3}},
      {{0, 4, 0, 0, 9, 2}, {4, 9, 2}, {-7, 1, -7, -7, 2, 3}},
      {{0, 0}, {}, {-7, -7}},
      {{}, {}, {}},
  };
  for (const Compact& r : rows) {
    std::vector<int> fasup = r.in, lfsup(r.in.size(), -7);
    int nfsup = static_cast<int>(r.in.size());
    cpreslist(&nfsup, fasup.data(), lfsup.data());
    EXPECT_EQ(std::vector<int>(fasup.begin(), fasup.begin() + nfsup), r.out);
    EXPECT_EQ(lfsup, r.places);
  }
  // getiline: segments (3,7), (7,3), (5,2); the first match, either way round.
  const std::vector<int> linep = {3, 7, 7, 3, 5, 2};
  struct Look {
    int ip1, ip2, nline, want;
  };
  const Look looks[] = {{3, 7, 3, 1}, {7, 3, 3, 1}, {2, 5, 3, 3}, {5, 2, 2, 0},
                        {3, 5, 3, 0}, {3, 7, 0, 0}, {3, 7, -1, 0}};
  for (const Look& l : looks)
    EXPECT_EQ(getiline(&l.ip1, &l.ip2, &l.nline, linep.data(), nullptr, nullptr, nullptr), l.want)
        << l.ip1 << " " << l.ip2 << " " << l.nline;
}

}  // namespace
}  // namespace dravik::test::topo
