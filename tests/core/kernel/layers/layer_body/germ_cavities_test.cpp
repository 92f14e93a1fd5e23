// Germ cavities on cube.mesh: the uncoloured part of a ball and its connectivity, checked by
// a union-find over shared faces found from the vertex numbers alone.
#include "core/kernel/layers/layer_body/germ_cavities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

bool has(const KernelMesh& m, int t, int p) {
  for (int j = 1; j <= 4; ++j)
    if (m.tet(j, t) == p) return true;
  return false;
}

int shared(const KernelMesh& m, int s, int t) {
  int n = 0;
  for (int j = 1; j <= 4; ++j) n += has(m, t, m.tet(j, s));
  return n;
}

// Number of face-connected groups of the tetrahedra in `tets`.
int groups(const KernelMesh& m, const std::vector<int>& tets) {
  std::vector<int> up(tets.size());
  std::iota(up.begin(), up.end(), 0);
  auto root = [&](int i) {
    while (up[i] != i) i = up[i] = up[up[i]];
    return i;
  };
  for (size_t i = 0; i < tets.size(); ++i)
    for (size_t j = i + 1; j < tets.size(); ++j)
      if (shared(m, tets[i], tets[j]) == 3) up[root(i)] = root(j);
  int n = 0;
  for (size_t i = 0; i < tets.size(); ++i) n += root(i) == static_cast<int>(i);
  return n;
}

struct Germ : ::testing::Test {
  KernelMesh m;
  std::vector<int> coltet;
  void SetUp() override {
    ASSERT_TRUE(topo::read_mesh(data_path("cube.mesh").c_str(), m));
    coltet.assign(m.nelem, 0);
  }
  std::vector<int> ball(int p) const {
    std::vector<int> b;
    for (int t = 1; t <= m.nelem; ++t)
      if (has(m, t, p)) b.push_back(t);
    return b;
  }
  int interior_point() const {
    int best = 0;
    size_t most = 0;
    for (int p = 1; p <= m.npoin; ++p) {
      const double* x = m.xyz(p);
      if (std::min({x[0], x[1], x[2]}) < 1e-9 || std::max({x[0], x[1], x[2]}) > 1 - 1e-9) continue;
      const size_t n = ball(p).size();
      if (n > most) most = n, best = p;
    }
    return best;
  }
};

TEST_F(Germ, ColouredTetrahedraLeaveAndTheRestMustHangTogether) {
  const int p = interior_point();
  ASSERT_GT(p, 0);
  const std::vector<int> b = ball(p);
  const int n = static_cast<int>(b.size());
  std::mt19937 rng(65);
  std::vector<std::vector<int>> colourings = {
      std::vector<int>(n, 0),  // nothing coloured
      std::vector<int>(n, 3),  // everything coloured
  };
  std::vector<int> one(n, 1);
  one[n / 2] = 0;
  colourings.push_back(one);
  for (int r = 0; r < 40; ++r) {
    std::vector<int> c(n);
    for (int& x : c) x = std::bernoulli_distribution(0.45)(rng) ? 2 : 0;
    colourings.push_back(c);
  }
  bool saw_split = false;
  for (size_t r = 0; r < colourings.size(); ++r) {
    SCOPED_TRACE(r);
    std::vector<int> kept;
    for (int i = 0; i < n; ++i) {
      coltet[b[i] - 1] = colourings[r][i];
      if (colourings[r][i] == 0) kept.push_back(b[i]);
    }
    const int want = kept.empty() ? 1 : groups(m, kept) == 1 ? 0 : 2;
    saw_split |= want == 2;
    std::vector<int> l = b;
    l.insert(l.begin() + 1, -b[0]);  // a removed entry is passed over
    int nesul = n + 1, ierro = -1, mark0 = m.mark;
    const std::string out = capture_stdout([&] {
      remcoltet(&m.nnode, &m.nelem, m.im(), m.ev(), &m.mark, m.tmark.data(), coltet.data(), &nesul,
                l.data(), &ierro);
    });
    EXPECT_EQ(ierro, want);
    EXPECT_EQ(m.mark, mark0 + 2);
    std::vector<int> left;
    for (int t : l)
      if (t > 0) left.push_back(t);
    EXPECT_EQ(left, kept);
    const char* text[] = {"", "  ## ERROR: REMCOLTET: NO MORE TETS \n  FINAL SET IS EMPTY \n",
                          "  ## ERROR: REMCOLTET: NOT CONNEX BALL BUILT \n"};
    EXPECT_EQ(out, text[want]);
  }
  EXPECT_TRUE(saw_split);
}

TEST_F(Germ, BallGermWithItsBoundaryFaces) {
  // A corner point of the cube: its ball has boundary faces.
  int p = 0;
  for (int q = 1; q <= m.npoin && p == 0; ++q)
    if (m.xyz(q)[0] == 0 && m.xyz(q)[1] == 0 && m.xyz(q)[2] == 0) p = q;
  ASSERT_GT(p, 0);
  const std::vector<int> b = ball(p);
  const int iebas = b.back();
  for (int icol : {0, 1}) {
    SCOPED_TRACE(icol);
    std::fill(coltet.begin(), coltet.end(), 0);
    if (icol == 1) coltet[b[0] - 1] = 1;
    std::set<int> want_t(b.begin(), b.end());
    if (icol == 1) want_t.erase(b[0]);
    std::multiset<int> want_f;
    for (int f = 1; f <= m.nface; ++f)
      if (want_t.count(m.face(4, f))) want_f.insert(f);
    const int mesup = 1000, mfsup = 4000, zero = 0, npoi1 = 0;
    std::vector<int> elsup(mesup), ilsup(mesup), fasup(mfsup), ifsup(mfsup);
    int nesup = -1, nfsup = -1, ierro = -1;
    std::vector<double> none(3, 0.0);
    capture_stdout([&] {
      redublgerm0(&zero, &icol, &zero, &zero, &m.nnode, &zero, &zero, &m.npoin, &zero, &m.nelem,
                  &m.nface, &zero, m.coord.data(), nullptr, nullptr, nullptr, nullptr, &p, &iebas,
                  &npoi1, none.data(), m.bf(), m.fs(), m.lfasu.data(), nullptr, m.im(), m.ev(),
                  coltet.data(), nullptr, nullptr, &m.mark, m.pmark.data(), m.fmark.data(),
                  m.tmark.data(), &mesup, &nesup, elsup.data(), ilsup.data(), &mfsup, &nfsup,
                  fasup.data(), ifsup.data(), &ierro);
    });
    if (icol == 1 && groups(m, std::vector<int>(want_t.begin(), want_t.end())) != 1) {
      EXPECT_EQ(ierro, 2);
      continue;
    }
    ASSERT_EQ(ierro, 0);
    EXPECT_EQ(std::set<int>(elsup.begin(), elsup.begin() + nesup), want_t);
    EXPECT_EQ(nesup, static_cast<int>(want_t.size()));
    EXPECT_EQ(std::multiset<int>(fasup.begin(), fasup.begin() + nfsup), want_f);
  }
}

}  // namespace
}  // namespace dravik::test

namespace dravik::test {
namespace {

struct NewPoint : Germ {
  int ip = 0, mpoin = 0, mboun = 0, nconi = 6, nconr = 5;
  std::vector<int> bconi, lpoin, colpoi;
  std::vector<double> bconr;
  void SetUp() override {
    Germ::SetUp();
    // A point inside the bottom side.
    for (int p = 1; p <= m.npoin && ip == 0; ++p) {
      const double* x = m.xyz(p);
      if (x[2] == 0 && x[0] > 0 && x[0] < 1 && x[1] > 0 && x[1] < 1) ip = p;
    }
    ASSERT_GT(ip, 0);
    ASSERT_GT(m.lpoib[ip - 1], 0);
    mpoin = m.npoin + 1, mboun = m.nboun + 1;
    m.coord.resize(3 * mpoin, 0.0);
    m.lpoib.resize(mpoin, -3);
    lpoin.assign(mpoin, -3);
    colpoi.assign(mpoin, 0);
    bconi.assign(nconi * mboun, 0);
    bconr.assign(nconr * mboun, 0.0);
    for (int ib = 1; ib <= m.nboun; ++ib) {
      for (int r = 1; r <= nconi; ++r) bconi[nconi * (ib - 1) + r - 1] = 100 * ib + r;
      for (int r = 1; r <= nconr; ++r) bconr[nconr * (ib - 1) + r - 1] = 0.5 * ib + r;
    }
  }
  std::set<int> surface_ball() const {
    std::set<int> s;
    for (int f = 1; f <= m.nface; ++f)
      if (m.face(1, f) == ip || m.face(2, f) == ip || m.face(3, f) == ip) s.insert(f);
    return s;
  }
  struct Result {
    int npoi1, nbou1;
    std::vector<int> elsup, fasup;
  };
  Result call(int iblnd, int icol, int blcob1, int npoi1 = 0, int ilayer = 1) {
    const int ndimn = 3, mesup = 1000, mfsup = 1000;
    int iface = *surface_ball().begin(), ielem = ball(ip).front(), nlcob = 6, nbou1 = -1;
    int nesup = 0, nfsup = 0;
    std::vector<int> blcob = {blcob1, 0, 0, 0, 0, 0}, elsup(mesup), ilsup(mesup), fasup(mfsup),
                     ifsup(mfsup);
    const double blsiz = 0.25, blnor[3] = {0, 0, 1};
    creablgerm(&iblnd, &icol, &ndimn, &m.nnode, &mpoin, &m.npoin, &mboun, &m.nboun, &m.nface,
               &m.nelem, &nconi, &nconr, m.coord.data(), m.lpoib.data(), lpoin.data(), bconi.data(),
               bconr.data(), m.bf(), m.fs(), m.lfasu.data(), m.im(), m.ev(), coltet.data(), nullptr,
               colpoi.data(), &m.mark, m.fmark.data(), m.tmark.data(), &ip, &iface, &ielem, &ilayer,
               &nlcob, &blsiz, blnor, blcob.data(), &npoi1, &nbou1, &mesup, &nesup, elsup.data(),
               ilsup.data(), &mfsup, &nfsup, fasup.data(), ifsup.data());
    return {npoi1, nbou1, std::vector<int>(elsup.begin(), elsup.begin() + nesup),
            std::vector<int>(fasup.begin(), fasup.begin() + nfsup)};
  }
};

TEST_F(NewPoint, CreatedOnTheBoundaryWithItsRecordAndGerms) {
  const int np0 = m.npoin, nb0 = m.nboun, ib = m.lpoib[ip - 1];
  const std::vector<int> b = ball(ip);
  const double z = m.xyz(ip)[2];
  Result r = call(1, 0, 1);
  EXPECT_EQ(r.npoi1, np0 + 1);
  EXPECT_EQ(m.npoin, np0 + 1);
  EXPECT_EQ(r.nbou1, nb0 + 1);
  EXPECT_EQ(m.nboun, nb0 + 1);
  EXPECT_EQ(m.lpoib[r.npoi1 - 1], r.nbou1);
  EXPECT_EQ(lpoin[r.npoi1 - 1], r.npoi1);
  for (int row = 1; row <= nconi; ++row) {
    const int want = row == 1 ? r.npoi1 : row == 4 ? 100 * ib + 4 - 1 : 100 * ib + row;
    EXPECT_EQ(bconi[nconi * (r.nbou1 - 1) + row - 1], want) << row;
  }
  for (int row = 1; row <= nconr; ++row)
    EXPECT_EQ(bconr[nconr * (r.nbou1 - 1) + row - 1], 0.5 * ib + row);
  EXPECT_DOUBLE_EQ(m.xyz(r.npoi1)[2], z + 1.2 * 0.25);
  EXPECT_EQ(m.xyz(r.npoi1)[0], m.xyz(ip)[0]);
  EXPECT_EQ(std::set<int>(r.elsup.begin(), r.elsup.end()), std::set<int>(b.begin(), b.end()));
  EXPECT_EQ(r.elsup.size(), b.size());
  EXPECT_EQ(std::set<int>(r.fasup.begin(), r.fasup.end()), surface_ball());
}

TEST_F(NewPoint, InteriorOrReusedPointsHaveNoSurfaceGerm) {
  const int np0 = m.npoin, nb0 = m.nboun;
  Result r = call(1, 0, 0);  // a volume normal: no boundary record
  EXPECT_EQ(r.npoi1, np0 + 1);
  EXPECT_EQ(m.nboun, nb0);
  EXPECT_EQ(r.nbou1, 0);
  EXPECT_EQ(m.lpoib[r.npoi1 - 1], 0);
  EXPECT_TRUE(r.fasup.empty());
  // Reusing that point: nothing created, placed at the plain step.
  Result s = call(0, 0, 1, r.npoi1);
  EXPECT_EQ(m.npoin, np0 + 1);
  EXPECT_EQ(m.nboun, nb0);
  EXPECT_TRUE(s.fasup.empty());
  EXPECT_EQ(s.elsup.size(), ball(ip).size());
  EXPECT_DOUBLE_EQ(m.xyz(r.npoi1)[2], m.xyz(ip)[2] + 0.25);
}

TEST_F(NewPoint, ColoursKeepLayerTetrahedraAndFacesOut) {
  const std::vector<int> b = ball(ip);
  coltet[b[0] - 1] = 1;
  // The front in layers 0 and 1, one neighbour of ip in layer 3: its faces stay in.
  for (int p = 1; p <= m.npoin; ++p) colpoi[p - 1] = p % 2;
  const int f0 = *surface_ball().begin();
  colpoi[(m.face(1, f0) != ip ? m.face(1, f0) : m.face(2, f0)) - 1] = 3;
  Result r = call(1, 1, 1);
  std::set<int> want_t(b.begin() + 1, b.end()), want_f;
  for (int f : surface_ball()) {
    bool outside = false;
    for (int j = 1; j <= 3; ++j) outside |= colpoi[m.face(j, f) - 1] > 1;
    if (outside) want_f.insert(f);
  }
  ASSERT_FALSE(want_f.empty());
  ASSERT_LT(want_f.size(), surface_ball().size());
  EXPECT_EQ(std::set<int>(r.elsup.begin(), r.elsup.end()), want_t);
  EXPECT_EQ(std::set<int>(r.fasup.begin(), r.fasup.end()), want_f);
}

}  // namespace
}  // namespace dravik::test
