// Re-insertion stacks on two tetrahedra sharing a face: the apex of the second slides along the
// diagonal, and the vertices pushed are checked against circumspheres solved here by Cramer's
// rule.
#include "core/kernel/generation/meshers/reinsert_stacks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "in_folder.h"
#include "mesh_fixtures.h"
#include "mesh_readback.h"
#include "trellio/trellio.h"

namespace {

using P = std::array<double, 3>;

// Squared distance from q to the circumcentre of (a, b, c, d) over the squared circumradius.
double sphere_ratio(P a, P b, P c, P d, P q) {
  double m[3][3], r[3];
  const P o[3] = {b, c, d};
  for (int i = 0; i < 3; ++i) {
    r[i] = 0;
    for (int k = 0; k < 3; ++k) {
      m[i][k] = 2 * (o[i][k] - a[k]);
      r[i] += o[i][k] * o[i][k] - a[k] * a[k];
    }
  }
  auto det = [](double x[3][3]) {
    return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) -
           x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
           x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
  };
  const double dm = det(m);
  P cc;
  for (int k = 0; k < 3; ++k) {
    double t[3][3];
    for (int i = 0; i < 3; ++i)
      for (int l = 0; l < 3; ++l) t[i][l] = l == k ? r[i] : m[i][l];
    cc[k] = det(t) / dm;
  }
  double r2 = 0, q2 = 0;
  for (int k = 0; k < 3; ++k) {
    r2 += (a[k] - cc[k]) * (a[k] - cc[k]);
    q2 += (q[k] - cc[k]) * (q[k] - cc[k]);
  }
  return q2 / r2;
}

// T1 = (1,2,3,4) the unit corner tetrahedron, T2 = (5,3,2,4) with apex 5 at (t,t,t), t > 1/3.
struct Pair {
  std::vector<double> coord;
  std::vector<int> intmat = {1, 2, 3, 4, 5, 3, 2, 4};
  std::vector<int> esuel = {2, 0, 0, 0, 1, 0, 0, 0};
  std::vector<double> met;
  std::vector<int> pmark = std::vector<int>(5, 0), tmark = std::vector<int>(2, 0);
  int ndimn = 3, nnode = 4, npoin = 5, nelem = 2, mark = 7;
  P x[5];

  explicit Pair(double t) {
    x[0] = {0, 0, 0}, x[1] = {1, 0, 0}, x[2] = {0, 1, 0}, x[3] = {0, 0, 1}, x[4] = {t, t, t};
    for (const P& p : x) coord.insert(coord.end(), p.begin(), p.end());
    for (int p = 0; p < npoin; ++p) met.insert(met.end(), {1, 0, 0, 1, 0, 1});
  }
  // Oracle: the vertices pushed at threshold thr, in element order.
  std::vector<int> expected(double thr) const {
    std::vector<int> v;
    if (sphere_ratio(x[0], x[1], x[2], x[3], x[4]) <= thr) v.push_back(5);
    if (sphere_ratio(x[4], x[2], x[1], x[3], x[0]) <= thr) v.push_back(1);
    return v;
  }
};

TEST(AddReinStack, PushesVerticesInsideTheNeighbourSphereAgainstBruteForce) {
  const double thr0 = (1 - 1e-6) * (1 - 1e-6);
  int seen_pushed = 0, seen_empty = 0;
  for (int icrit : {0, 1}) {
    for (double t = 0.40; t <= 1.6; t += 0.01) {
      Pair m(t);
      std::vector<int> pstak = {99, 0, 0, 0};
      int npins = 1, e0 = 1, e1 = 2;
      const int mark0 = m.mark;
      addreinstack(&icrit, &m.ndimn, &m.nnode, &m.npoin, &m.nelem, m.coord.data(), m.met.data(),
                   m.intmat.data(), m.esuel.data(), &m.mark, m.pmark.data(), pstak.data(), &npins,
                   &e0, &e1);
      const auto want = m.expected(icrit == 0 ? thr0 : 0.95);
      ASSERT_EQ(m.mark, mark0 + 1);
      ASSERT_EQ(pstak[0], 99) << "appends, does not restart";
      ASSERT_EQ(std::vector<int>(pstak.begin() + 1, pstak.begin() + npins), want)
          << "icrit " << icrit << " t " << t;
      for (int p : want) EXPECT_EQ(m.pmark[p - 1], m.mark);
      (want.empty() ? seen_empty : seen_pushed)++;
    }
  }
  EXPECT_GT(seen_pushed, 0);
  EXPECT_GT(seen_empty, 0);
}

TEST(AddReinStack, VisitsOnlyItsRange) {
  Pair m(0.5);  // 5 lies deep inside the sphere of T1, 1 inside that of T2
  ASSERT_EQ(m.expected(0.95), (std::vector<int>{5, 1}));
  int icrit = 1, npins = 0, e0 = 2, e1 = 2;
  std::vector<int> pstak(4, 0);
  addreinstack(&icrit, &m.ndimn, &m.nnode, &m.npoin, &m.nelem, m.coord.data(), m.met.data(),
               m.intmat.data(), m.esuel.data(), &m.mark, m.pmark.data(), pstak.data(), &npins, &e0,
               &e1);
  EXPECT_EQ(npins, 1);
  EXPECT_EQ(pstak[0], 1);
}

TEST(AddReinStackFro, EmptyFrontAdvancesMarkByTwoAndPushesNothing) {
  Pair m(0.5);
  int icrit = 0, npins = 0, nefro = 0, melem = 2;
  std::vector<int> pstak(4, -3), lefro(2, -4);
  addreinstackfro(&icrit, &m.ndimn, &m.nnode, &m.npoin, &melem, &m.nelem, m.coord.data(),
                  m.met.data(), m.intmat.data(), m.esuel.data(), &m.mark, m.pmark.data(),
                  m.tmark.data(), pstak.data(), &npins, &nefro, lefro.data());
  EXPECT_EQ(m.mark, 9);
  EXPECT_EQ(npins, 0);
  EXPECT_EQ(nefro, 0);
  EXPECT_EQ(pstak, std::vector<int>(4, -3));
  EXPECT_EQ(m.pmark, std::vector<int>(5, 0));
}

TEST(AddReinStackFro, GrowsTheFrontOneLayerAndPushesAtPointNine) {
  for (int icrit : {0, 1}) {
    for (double t = 0.40; t <= 1.6; t += 0.02) {
      Pair m(t);
      int npins = 0, nefro = 1, melem = 2;
      std::vector<int> pstak(4, 0), lefro = {1, 0};
      const int mark0 = m.mark;
      addreinstackfro(&icrit, &m.ndimn, &m.nnode, &m.npoin, &melem, &m.nelem, m.coord.data(),
                      m.met.data(), m.intmat.data(), m.esuel.data(), &m.mark, m.pmark.data(),
                      m.tmark.data(), pstak.data(), &npins, &nefro, lefro.data());
      ASSERT_EQ(nefro, 2);
      EXPECT_EQ(lefro, (std::vector<int>{1, 2}));
      EXPECT_EQ(m.mark, mark0 + 2);
      ASSERT_EQ(std::vector<int>(pstak.begin(), pstak.begin() + npins), m.expected(0.9))
          << "icrit " << icrit << " t " << t;
    }
  }
}

}  // namespace

namespace {

using dravik::test::KernelMesh;

struct SubMesh {
  KernelMesh m = dravik::test::make_cube(3);
  std::vector<double> met;
  std::vector<int> lefro;
  int ndimn = 3, nefro = 1, mface = 0;
  int64_t izor = 0;
  std::string dir = dravik::test::temp_dir();

  SubMesh() {
    dravik::test::build_with_hash(m);
    for (int p = 0; p < m.npoin; ++p) met.insert(met.end(), {1, 0, 0, 1, 0, 1});
    m.pmark.assign(m.npoin, 0);
    m.tmark.assign(m.nelem, 0);
    lefro.assign(m.nelem, 0);
    lefro[0] = m.nelem / 2;
    m.bface.resize(4 * (m.nface + 400));
    m.lfasu.resize(m.nface + 400);
  }
  std::string run() {
    dravik::test::InFolder in(dir);
    int zero = 0;
    return dravik::test::capture_stdout([&] {
      creasubmesh(&izor, &ndimn, &m.nnode, &zero, &zero, &m.npoin, &m.nboun, &m.nelem, &mface,
                  &m.nface, m.coord.data(), met.data(), nullptr, nullptr, m.im(), m.ev(), m.bf(),
                  m.fs(), m.lfasu.data(), &m.mark, m.pmark.data(), m.tmark.data(), &nefro,
                  lefro.data());
    });
  }
  // Faces shared by a tetrahedron of the set and one outside it, by vertex triples.
  int cut_faces() const {
    std::set<int> in(lefro.begin(), lefro.begin() + nefro);
    std::map<std::array<int, 3>, std::vector<int>> owners;
    for (int e = 1; e <= m.nelem; ++e)
      for (int j = 0; j < 4; ++j) {
        std::array<int, 3> f;
        for (int l = 0, k = 0; l < 4; ++l)
          if (l != j) f[k++] = m.tet(l + 1, e);
        std::sort(f.begin(), f.end());
        owners[f].push_back(e);
      }
    int n = 0;
    for (const auto& [f, es] : owners)
      if (es.size() == 2 && in.count(es[0]) != in.count(es[1])) ++n;
    return n;
  }
};

TEST(CreaSubMesh, WritesTheClosedSetAndRestoresTheMesh) {
  SubMesh s;
  s.mface = s.m.nface + 400;
  const int nface0 = s.m.nface;
  const auto intmat0 = s.m.intmat;
  const std::vector<int> bface0(s.m.bface.begin(), s.m.bface.begin() + 4 * nface0);
  s.run();
  EXPECT_EQ(s.m.nface, nface0);
  EXPECT_EQ(s.m.intmat, intmat0);
  EXPECT_EQ(std::vector<int>(s.m.bface.begin(), s.m.bface.begin() + 4 * nface0), bface0);
  // two layers of balls around one interior tetrahedron: more than the ball of a vertex, less
  // than the whole cube, each element once
  std::set<int> grown(s.lefro.begin(), s.lefro.begin() + s.nefro);
  EXPECT_EQ(static_cast<int>(grown.size()), s.nefro);
  EXPECT_GT(s.nefro, 20);
  EXPECT_LT(s.nefro, s.m.nelem);
  // The file reads back whole: the tetrahedra of the set, each positive, on vertices 1..np,
  // and the faces closing it: the boundary triangles the set owns and the cut faces.
  const auto file = dravik::test::read_mesh_file(s.dir + "/sub-mesh.meshb");
  ASSERT_TRUE(file.ok);
  ASSERT_EQ(static_cast<int>(file.ver.size()), s.m.npoin);
  ASSERT_EQ(static_cast<int>(file.tet.size()), s.nefro);
  std::set<std::array<int, 4>> in_file, in_set;
  for (const auto& t : file.tet) {
    for (int v : t) ASSERT_TRUE(v >= 1 && v <= s.m.npoin) << v;
    const P &a = file.ver[t[0] - 1], &b = file.ver[t[1] - 1], &c = file.ver[t[2] - 1],
            &d = file.ver[t[3] - 1];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                 v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]},
                 w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
    const double vol6 = u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                        u[2] * (v[0] * w[1] - v[1] * w[0]);
    EXPECT_GT(vol6, 0.0);
    in_file.insert({t[0], t[1], t[2], t[3]});
  }
  for (int i = 0; i < s.nefro; ++i) {
    const int e = s.lefro[i];
    in_set.insert({s.m.tet(1, e), s.m.tet(2, e), s.m.tet(3, e), s.m.tet(4, e)});
  }
  EXPECT_EQ(in_file, in_set);
  int owned = 0;
  for (int f = 1; f <= nface0; ++f)
    owned += std::count(s.lefro.begin(), s.lefro.begin() + s.nefro, s.m.bface[4 * (f - 1) + 3]);
  EXPECT_EQ(static_cast<int>(file.tri.size()), owned + s.cut_faces());
  for (const auto& t : file.tri)
    for (int v : t) EXPECT_TRUE(v >= 1 && v <= s.m.npoin) << v;
  EXPECT_EQ(static_cast<int>(dravik::test::read_metric_file(s.dir + "/sub-mesh.solb").size()),
            s.m.npoin);
}

TEST(CreaSubMesh, RefusesClosingFacesPastMface) {
  SubMesh s;
  s.mface = s.m.nface;  // no room behind the boundary
  const int nface0 = s.m.nface;
  const auto intmat0 = s.m.intmat;
  const auto bface0 = s.m.bface;
  const std::string out = s.run();
  EXPECT_NE(out.find("  ## ERROR: CREASUBMESH: INCREASE MFACE "), std::string::npos) << out;
  EXPECT_EQ(s.m.nface, nface0);
  EXPECT_EQ(s.m.intmat, intmat0);
  EXPECT_EQ(s.m.bface, bface0);
  EXPECT_NE(access((s.dir + "/sub-mesh.meshb").c_str(), F_OK), 0);
}

}  // namespace
