// The layer cavity of a merged new point on the sphere layer set-up, checked with volumes and
// balls computed here; the small searches of its family on cube.mesh.
#include "core/kernel/layers/layer_insertion_mono/layer_cavity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "layer_fixture.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

double six_volume(const KernelMesh& m, int a, int b, int c, int d) {
  const double *p = m.xyz(a), *q = m.xyz(b), *r = m.xyz(c), *s = m.xyz(d);
  const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const double v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
  const double w[3] = {s[0] - p[0], s[1] - p[1], s[2] - p[2]};
  return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
         (u[0] * v[1] - u[1] * v[0]) * w[2];
}

TEST(Creablcavity, NoFrontPointTouchesNothing) {
  // Null arrays: any access would fault.
  const int npoil = 0, one = 1;
  int nitfa = -5, nesup = -6, nfsup = -7, ierro = -1, mark = 40;
  const std::string out = capture_stdout([&] {
    creablcavity(&one, &one, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &mark, nullptr, nullptr,
                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &npoil, nullptr,
                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nitfa, nullptr, nullptr,
                 nullptr, &nesup, nullptr, nullptr, nullptr, &nfsup, nullptr, nullptr, &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(out, "  ## ERROR: CREABLCAVITY: ERROR NPOIL            0\n");
  EXPECT_EQ(nitfa, -5);
  EXPECT_EQ(nesup, -6);
  EXPECT_EQ(nfsup, -7);
  EXPECT_EQ(mark, 40);
}

// redublgerm on the first layer of the sphere, for the normal of one wall point.
struct Germ {
  LayerFixture x{0.05};
  std::vector<int> coltet, lp2no, bfnor;
  int mitfa = 512, nitfa = 0, mesup = 1024, nesup = 0, mfsup = 2048, nfsup = 0;
  int mited = 512, nited = 0, ierro = -1;
  std::vector<int> itfac, litfa, elsup, ilsup, fasup, ifsup, itedg;
  std::string out;

  Germ() {
    KernelMesh& m = x.m();
    layer::LayerArrays& la = x.la;
    coltet.assign(x.c.melem, 0);
    lp2no.assign(x.c.mpoin, 0);
    for (int n = 1; n <= *la.nlnor; ++n) lp2no[x.new_vertex(n) - 1] = n;
    bfnor.assign(3 * x.itf.mfabo, 0);
    for (int f = 1; f <= x.itf.nfabo; ++f)
      for (int k = 1; k <= 3; ++k)
        bfnor[3 * (f - 1) + k - 1] =
            la.point(layer::kPointFirstNormal, la.bllnk[x.itf.b(k, f) - 1]);
    // The whole surface is the wall.
    int maxref = 1;
    for (int f = 1; f <= m.nface; ++f) maxref = std::max(maxref, m.lfasu[f - 1]);
    blref.assign(maxref, 1);
  }
  std::vector<int> blref;
  int normal_of(int ip) const { return x.la.point(layer::kPointFirstNormal, x.la.bllnk[ip - 1]); }
  void run(int ip, int icol) {
    KernelMesh& m = x.m();
    layer::LayerArrays& la = x.la;
    itfac.assign(4 * mitfa + 8, -99);
    litfa.assign(mitfa + 8, -99);
    elsup.assign(mesup, 0);
    ilsup.assign(mesup, 0);
    fasup.assign(mfsup, 0);
    ifsup.assign(mfsup, 0);
    itedg.assign(2 * mited, 0);
    int inor = normal_of(ip), npoi1 = x.new_vertex(inor);
    int zero = 0, ndimn = 3, nnode = 4, nconi = 6, iprt = 0, nitha = 0;
    std::vector<int> ithed(64), ithsh(5);
    int64_t itag = 0;
    out = capture_stdout([&] {
      redublgerm(x.c.izor(), &zero, &icol, &x.ilayer, &ndimn, &nnode, &nconi, &x.c.nconr, &m.npoin,
                 &x.c.d.nboun, &m.nelem, &m.nface, &x.c.nsurf, m.coord.data(), x.c.d.lpoib.data(),
                 x.c.lpoin.data(), x.c.d.bconi.data(), x.c.bconr.data(), &ip, &x.base[ip - 1],
                 &npoi1, &inor, nullptr, la.nlnor, &la.nlcob, la.blcob, m.bface.data(),
                 m.fsufa.data(), m.lfasu.data(), blref.data(), m.intmat.data(), m.esuel.data(),
                 coltet.data(), nullptr, nullptr, &x.itf.nfabo, x.itf.bfabo.data(),
                 x.itf.fsubo.data(), x.itf.lfabo.data(), bfnor.data(), x.base.data(),
                 x.itf.fbabo.data(), &x.c.mark, x.c.pmark.data(), x.c.fmark.data(),
                 x.c.tmark.data(), la.nplay, &la.mldat, la.bldat, la.bllnk, lp2no.data(), &mesup,
                 &nesup, elsup.data(), ilsup.data(), &mfsup, &nfsup, fasup.data(), ifsup.data(),
                 &mitfa, &nitfa, itfac.data(), litfa.data(), &mited, &nited, itedg.data(), &zero,
                 &nitha, ithed.data(), ithsh.data(), &itag, &iprt, &ierro);
    });
  }
};

bool holds(const KernelMesh& m, int t, int p) {
  for (int j = 1; j <= 4; ++j)
    if (m.tet(j, t) == p) return true;
  return false;
}

TEST(Redublgerm, CavityOfOneNormalOnTheSphere) {
  Germ g;
  KernelMesh& m = g.x.m();
  int tried = 0;
  for (int ip : {g.x.front[0], g.x.front[g.x.front.size() / 2], g.x.front.back()}) {
    SCOPED_TRACE(ip);
    ++tried;
    // Colour a tetrahedron of the ball that touches no other wall point: it must stay out.
    int coloured = 0;
    for (int t = 1; t <= m.nelem && coloured == 0; ++t) {
      if (!holds(m, t, ip)) continue;
      int wall = 0;
      for (int j = 1; j <= 4; ++j)
        wall += std::count(g.x.front.begin(), g.x.front.end(), m.tet(j, t)) > 0;
      if (wall == 1) coloured = t;
    }
    std::fill(g.coltet.begin(), g.coltet.end(), 0);
    if (coloured > 0) g.coltet[coloured - 1] = 1;
    g.run(ip, 1);
    ASSERT_EQ(g.ierro, 0) << g.out;
    ASSERT_GT(g.nesup, 0);
    const int npoi1 = g.x.new_vertex(g.normal_of(ip));
    std::set<int> cavity(g.elsup.begin(), g.elsup.begin() + g.nesup);
    EXPECT_EQ(cavity.size(), static_cast<size_t>(g.nesup));
    for (int t : cavity) {
      EXPECT_EQ(g.coltet[t - 1], 0) << t;
      EXPECT_TRUE(holds(m, t, ip)) << t;  // within the ball of the one front point
    }
    int kept = 0;
    for (int k = 1; k <= g.nitfa; ++k) {
      const int* f = &g.itfac[4 * (k - 1)];
      if (f[0] == 0) continue;
      ++kept;
      EXPECT_GT(six_volume(m, f[0], f[1], f[2], npoi1), 0) << k;
    }
    EXPECT_GT(kept, 0);
    // The boundary faces are those the cavity tetrahedra own on the wall.
    std::multiset<int> want;
    for (int t : cavity)
      for (int j = 1; j <= 4; ++j)
        if (m.vois(j, t) < 0) want.insert(-m.vois(j, t));
    EXPECT_EQ(std::multiset<int>(g.fasup.begin(), g.fasup.begin() + g.nfsup), want);
  }
  EXPECT_EQ(tried, 3);
}

TEST(Redublgerm, FullInterfaceListFailsWithoutWritingPast) {
  Germ g;
  g.mitfa = 1;
  g.run(g.x.front[0], 1);
  EXPECT_NE(g.ierro, 0);
  EXPECT_NE(g.out.find("  ## ERROR: GETBLINTER: INCREASE MITFA "), std::string::npos);
  for (size_t i = 4; i < g.itfac.size(); ++i) EXPECT_EQ(g.itfac[i], -99) << i;
  for (size_t i = 1; i < g.litfa.size(); ++i) EXPECT_EQ(g.litfa[i], -99) << i;
}

struct CubeList : ::testing::Test {
  KernelMesh m;
  void SetUp() override { ASSERT_TRUE(topo::read_mesh(data_path("cube.mesh").c_str(), m)); }
};

TEST_F(CubeList, FindsTheTetrahedronOfAnEdgeOrAFace) {
  const std::vector<int> list = {-3, 5, 9, 17};
  const int n = static_cast<int>(list.size());
  // Local edge of the vertex positions (i, j).
  const int edge_of[4][4] = {{0, 1, 3, 4}, {1, 0, 2, 5}, {3, 2, 0, 6}, {4, 5, 6, 0}};
  for (int t : {5, 9, 17})
    for (int i = 1; i <= 4; ++i)
      for (int j = i + 1; j <= 4; ++j) {
        int a = m.tet(i, t), b = m.tet(j, t), ied = -1;
        const int got = findedgeinel(&m.nnode, &m.npoin, &m.nelem, m.im(), &n, list.data(), &a, &b,
                                     &m.mark, m.pmark.data(), &ied);
        ASSERT_GT(got, 0);
        // The first listed tetrahedron holding the edge, and the edge's local number there.
        int first = 0;
        for (int s : list)
          if (s > 0 && first == 0 && holds(m, s, a) && holds(m, s, b)) first = s;
        EXPECT_EQ(got, first);
        int pa = 0, pb = 0;
        for (int k = 1; k <= 4; ++k) {
          if (m.tet(k, got) == a) pa = k;
          if (m.tet(k, got) == b) pb = k;
        }
        EXPECT_EQ(ied, edge_of[pa - 1][pb - 1]);
      }
  for (int t : {5, 9, 17})
    for (int off = 1; off <= 4; ++off) {
      int face[3], k = 0, ifa = -1;
      for (int j = 1; j <= 4; ++j)
        if (j != off) face[k++] = m.tet(j, t);
      const int got = findfaceinel(&m.nnode, &m.npoin, &m.nelem, m.im(), &n, list.data(), face,
                                   &m.mark, m.pmark.data(), &ifa);
      ASSERT_GT(got, 0);
      EXPECT_TRUE(holds(m, got, face[0]) && holds(m, got, face[1]) && holds(m, got, face[2]));
      EXPECT_FALSE(
          holds(m, got, m.tet(ifa, got)) &&
          (m.tet(ifa, got) == face[0] || m.tet(ifa, got) == face[1] || m.tet(ifa, got) == face[2]));
    }
  // An edge no listed tetrahedron holds.
  int a = 0, b = 0;
  for (int t = 1; t <= m.nelem && a == 0; ++t) {
    bool in_list = false;
    for (int s : list)
      if (s > 0 && holds(m, s, m.tet(1, t)) && holds(m, s, m.tet(2, t))) in_list = true;
    if (!in_list) a = m.tet(1, t), b = m.tet(2, t);
  }
  ASSERT_GT(a, 0);
  int ied = -1;
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(findedgeinel(&m.nnode, &m.npoin, &m.nelem, m.im(), &n, list.data(), &a, &b, &m.mark,
                           m.pmark.data(), &ied),
              0);
  });
  EXPECT_EQ(ied, 0);
  EXPECT_EQ(out.rfind("  ## WARNING: FINDEDGEINEL: CANNOT FIND EDGE \n", 0), 0u);
}

TEST(Noripnxt, NextLayerPointOnlyWhenInTheMesh) {
  // Three normals: new point 7 in the mesh, new point 8 not yet, none.
  std::vector<int> blcob(18, 0), base(10, 0);
  blcob[6 * 0 + 2] = 7;
  blcob[6 * 1 + 2] = 8;
  base[7 - 1] = 3;
  const int npoin = 10, nlcob = 6, nlnor = 3, ip = 2;
  struct Case {
    int inor, want;
  };
  for (const Case& c : {Case{1, 7}, Case{2, 2}, Case{3, 2}, Case{0, 2}, Case{-1, 2}}) {
    EXPECT_EQ(noripnxt(&npoin, base.data(), &nlcob, &nlnor, blcob.data(), &c.inor, &ip), c.want)
        << c.inor;
  }
}

}  // namespace
}  // namespace dravik::test
