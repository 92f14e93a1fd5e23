#include "core/kernel/services/search/face_octree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "capture.h"

namespace {

constexpr int kSentinel = -777;
constexpr double kSentinelR = 7.5;

// Face boxes rfabx(2 nd, n) as a flat list.
struct Boxes {
  int nd;
  std::vector<double> b;
  int n() const { return static_cast<int>(b.size()) / (2 * nd); }
  void add(const std::vector<double>& lohi) { b.insert(b.end(), lohi.begin(), lohi.end()); }
  // A cube of half-side h around c.
  void cube(const double* c, double h) {
    for (int a = 0; a < nd; ++a) {
      b.push_back(c[a] - h);
      b.push_back(c[a] + h);
    }
  }
  const double* col(int f) const { return &b[2 * nd * (f - 1)]; }
};

bool meets(int nd, const double* box, const double* lo, const double* hi) {
  for (int a = 0; a < nd; ++a)
    if (hi[a] < box[2 * a] || lo[a] > box[2 * a + 1]) return false;
  return true;
}

Boxes random_boxes(int nd, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Boxes f{nd, {}};
  for (int i = 0; i < n; ++i) {
    double c[3];
    for (int a = 0; a < nd; ++a) c[a] = u(rng);
    // Mostly small boxes; a few early ones as large as the whole tree (later ones would meet
    // more leaves than an insertion may list).
    const double h =
        i < 40 && i % 4 == 0 ? 0.3 + 0.5 * u(rng) : std::pow(10.0, -3.0 + 2.0 * u(rng));
    f.cube(c, h);
  }
  return f;
}

// An octree with sentinel columns past its capacity, to see that nothing is written there.
struct Oct {
  int nd, npoci, npocr = 6, mocta, nocta = 0, spare = 3;
  std::vector<int> locta;
  std::vector<double> rocta;
  Oct(int nd_, int mocta_, int npoci_ = 25)
      : nd(nd_),
        npoci(npoci_),
        mocta(mocta_),
        locta(static_cast<size_t>(npoci_) * (mocta_ + spare), kSentinel),
        rocta(6 * static_cast<size_t>(mocta_ + spare), kSentinelR) {}
  int& lo(int j, int o) { return locta[static_cast<size_t>(npoci) * (o - 1) + j - 1]; }
  int& count(int o) { return lo(npoci, o); }
  const double* box(int o) const { return &rocta[6 * static_cast<size_t>(o - 1)]; }

  int build(const Boxes& f, const std::vector<int>& lactf, int iprin = 0) {
    int nd2 = 2 * nd, n = f.n(), ierro = -1;
    ocfapr(&nd, &nd2, &npoci, &npocr, &mocta, &n, &nocta, &n, locta.data(), lactf.data(),
           f.b.data(), rocta.data(), nullptr, nullptr, &iprin, &ierro);
    return ierro;
  }
  int build(const Boxes& f) { return build(f, std::vector<int>(f.n(), 1)); }

  int insert(const Boxes& f, int face, int iprin = 0) {
    int nd2 = 2 * nd, n = f.n(), ierro = -1;
    if (nd == 3)
      ocfnw3av(&nd, &nd2, &npoci, &npocr, &mocta, &n, &nocta, &n, &face, locta.data(), f.b.data(),
               rocta.data(), &iprin, &ierro);
    else
      ocfnw2av(&nd, &nd2, &npoci, &npocr, &mocta, &n, &nocta, &n, &face, locta.data(), f.b.data(),
               rocta.data(), &iprin, &ierro);
    return ierro;
  }

  bool spare_untouched() const {
    for (size_t k = static_cast<size_t>(npoci) * mocta; k < locta.size(); ++k)
      if (locta[k] != kSentinel) return false;
    for (size_t k = 6 * static_cast<size_t>(mocta); k < rocta.size(); ++k)
      if (rocta[k] != kSentinelR) return false;
    return true;
  }

  // Faces of the chain that starts at o, in order.
  std::vector<int> chain(int o) {
    std::vector<int> out;
    for (;;) {
      const int c = count(o);
      const int k = c < -1 ? npoci - 3 : c;
      for (int j = 1; j <= k; ++j) out.push_back(lo(j, o));
      if (c >= -1) return out;
      o = -c;
    }
  }

  // Leaves and chain heads, walking the children from the root.
  std::vector<int> leaves() {
    std::vector<int> out, todo{1};
    const int kids = 1 << nd;
    while (!todo.empty()) {
      const int o = todo.back();
      todo.pop_back();
      if (count(o) == -1)
        for (int k = 1; k <= kids; ++k) todo.push_back(lo(k, o));
      else
        out.push_back(o);
    }
    return out;
  }

  // Candidates of the query box: leaves, their faces, no repeats, box filter.
  std::vector<int> query(const Boxes& f, const double* vlo, const double* vhi, int mcloo = 30000,
                         int mclof = 200000) {
    std::vector<int> lcloo(mcloo), lclof(mclof), lclf1(mclof), lface(f.n(), 0);
    int ncloo = 0, nclof = 0, ierro = -1, iprin = 0;
    if (nd == 3)
      closoc30(&nd, &npoci, &npocr, &mcloo, &ncloo, &nocta, lcloo.data(), locta.data(),
               rocta.data(), vlo, vhi, &iprin, &ierro);
    else
      closoc20(&nd, &npoci, &npocr, &mcloo, &ncloo, &nocta, lcloo.data(), locta.data(),
               rocta.data(), vlo, vhi, &iprin, &ierro);
    EXPECT_EQ(ierro, 0);
    transfaoc(&npoci, &mclof, &nclof, &nocta, &ncloo, lclof.data(), locta.data(), lcloo.data(),
              &ierro);
    EXPECT_EQ(ierro, 0);
    int n = f.n(), nd2 = 2 * nd;
    filtddfa(&mclof, &nclof, &n, lclof.data(), lface.data());
    EXPECT_TRUE(std::all_of(lface.begin(), lface.end(), [](int v) { return v == 0; }));
    filfabbox(&nd, &nd2, &mclof, &nclof, &n, lclof.data(), lclf1.data(), f.b.data(), vlo, vhi);
    std::vector<int> out(lclof.begin(), lclof.begin() + nclof);
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Every leaf's chain holds exactly the active faces whose box meets the leaf's box.
std::string check_leaves(Oct& t, const Boxes& f, const std::vector<int>& lactf) {
  for (int o : t.leaves()) {
    std::vector<int> got = t.chain(o), want;
    std::sort(got.begin(), got.end());
    const double* ob = t.box(o);
    double lo[3], hi[3];
    for (int a = 0; a < t.nd; ++a) lo[a] = ob[2 * a], hi[a] = ob[2 * a + 1];
    for (int g = 1; g <= f.n(); ++g)
      if (lactf[g - 1] >= 1 && meets(t.nd, f.col(g), lo, hi)) want.push_back(g);
    if (got != want)
      return "leaf " + std::to_string(o) + " holds " + std::to_string(got.size()) + " faces, " +
             std::to_string(want.size()) + " meet it";
  }
  return "";
}

TEST(FaceOctree, SingleFaceStaysInTheRoot) {
  Boxes f{3, {}};
  f.add({0.2, 0.3, 0.2, 0.3, 0.2, 0.3});
  Oct t(3, 100);
  ASSERT_EQ(t.build(f), 0);
  EXPECT_EQ(t.nocta, 1);
  EXPECT_EQ(t.count(1), 1);
  EXPECT_EQ(t.lo(1, 1), 1);
  const double root[6] = {0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.box(1)[i], root[i]);
}

TEST(FaceOctree, TwentyThirdSmallFaceSplitsTheRoot) {
  Boxes f{3, {}};
  const double centre[3] = {0.5, 0.5, 0.5};
  f.cube(centre, 0.01);                   // straddles all three midplanes
  f.add({0.1, 0.2, 0.4, 0.6, 0.1, 0.2});  // straddles y only
  for (int i = 3; i <= 23; ++i) {
    const double c[3] = {0.03 * i, 0.9 - 0.02 * i, 0.7};
    f.cube(c, 0.005);
  }
  Oct t(3, 100);
  ASSERT_EQ(t.build(f), 0);
  EXPECT_EQ(t.nocta, 9);
  EXPECT_EQ(t.count(1), -1);
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(t.lo(k, 1), k + 1);
    EXPECT_EQ(t.lo(23, k + 1), k);  // position
    EXPECT_EQ(t.lo(24, k + 1), 1);  // parent
    const int ix = (k - 1) & 1, iy = (k - 1) >> 1 & 1, iz = (k - 1) >> 2 & 1;
    const double want[6] = {0.5 * ix,       0.5 + 0.5 * ix, 0.5 * iy,
                            0.5 + 0.5 * iy, 0.5 * iz,       0.5 + 0.5 * iz};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t.box(k + 1)[i], want[i]) << k;
    EXPECT_EQ(t.chain(k + 1).front(), 1) << "the centred face is in every child";
  }
  // Face 2 lies in x, z low halves and in both y halves: children 1 and 3.
  int seen = 0;
  for (int k = 2; k <= 9; ++k) {
    auto c = t.chain(k);
    if (std::find(c.begin(), c.end(), 2) != c.end()) seen |= 1 << (k - 2);
  }
  EXPECT_EQ(seen, 0b101);
  EXPECT_EQ(check_leaves(t, f, std::vector<int>(23, 1)), "");
}

TEST(FaceOctree, LargeFacesChainInsteadOfSplitting) {
  Boxes f{3, {}};
  for (int i = 0; i < 23; ++i) f.add({-0.1, 1.1, -0.1, 1.1, -0.1, 1.1});
  Oct t(3, 100);
  ASSERT_EQ(t.build(f), 0);
  EXPECT_EQ(t.nocta, 2);
  EXPECT_EQ(t.count(1), -2);
  EXPECT_EQ(t.count(2), 1);
  EXPECT_EQ(t.lo(1, 2), 23);
  EXPECT_EQ(t.lo(23, 2), 0);
  EXPECT_EQ(t.lo(24, 2), 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.box(2)[i], t.box(1)[i]);
  // A small face then splits the root and the whole chain moves down: every child gets all 23
  // large faces (22 and a continuation), and the emptied continuation is left unlinked.
  f.add({0.1, 0.2, 0.1, 0.2, 0.1, 0.2});
  ASSERT_EQ(t.insert(f, 24), 0);
  EXPECT_EQ(t.count(1), -1);
  EXPECT_EQ(t.count(2), 0);
  EXPECT_EQ(t.nocta, 2 + 8 + 8);
  EXPECT_EQ(check_leaves(t, f, std::vector<int>(24, 1)), "");
}

TEST(FaceOctree, RatioOneChainsIn3DAndSplitsIn2D) {
  for (int nd : {3, 2}) {
    Boxes f{nd, {}};
    for (int i = 1; i <= 22; ++i) {
      const double c[3] = {0.04 * i, 0.04 * i, 0.04 * i};
      f.cube(c, 0.001);
    }
    const double half[3] = {0.5, 0.5, 0.5};
    f.cube(half, 0.5);  // exactly the root's size
    Oct t(nd, 100);
    ASSERT_EQ(t.build(f), 0);
    if (nd == 3) {
      EXPECT_EQ(t.count(1), -2);
      EXPECT_EQ(t.nocta, 2);
    } else {
      EXPECT_EQ(t.count(1), -1);
      EXPECT_EQ(t.nocta, 5);
    }
    EXPECT_EQ(check_leaves(t, f, std::vector<int>(23, 1)), "") << nd;
  }
}

TEST(FaceOctree, RandomFacesLandInEveryLeafTheyMeet) {
  for (int nd : {3, 2}) {
    const Boxes f = random_boxes(nd, 3000, 11 + nd);
    std::vector<int> lactf(f.n(), 1);
    for (int g = 5; g <= f.n(); g += 7) lactf[g - 1] = 0;
    Oct t(nd, 40000);
    ASSERT_EQ(t.build(f, lactf), 0);
    EXPECT_GT(t.nocta, 100);
    EXPECT_EQ(check_leaves(t, f, lactf), "") << nd;
    EXPECT_TRUE(t.spare_untouched());
  }
}

TEST(FaceOctree, QueriesFindExactlyTheFacesMeetingTheBox) {
  for (int nd : {3, 2}) {
    const Boxes f = random_boxes(nd, 2000, 5 * nd);
    Oct t(nd, 30000);
    ASSERT_EQ(t.build(f), 0);
    std::mt19937 rng(99);
    // The tree covers the unit box only: queries stay inside it.
    std::uniform_real_distribution<double> u(0.0, 0.99);
    for (int q = 0; q < 200; ++q) {
      double lo[3], hi[3];
      for (int a = 0; a < nd; ++a) {
        const double x = u(rng), y = u(rng);
        lo[a] = std::min(x, y);
        hi[a] = q % 3 == 0 ? lo[a] + 0.01 : std::max(x, y);
      }
      std::vector<int> want;
      for (int g = 1; g <= f.n(); ++g)
        if (meets(nd, f.col(g), lo, hi)) want.push_back(g);
      EXPECT_EQ(t.query(f, lo, hi), want) << "nd " << nd << " query " << q;
    }
  }
}

TEST(FaceOctree, CallerListsGiveTheSameLeaves) {
  const Boxes f = random_boxes(3, 1500, 3);
  Oct t(3, 20000);
  ASSERT_EQ(t.build(f), 0);
  const double lo[3] = {0.2, 0.3, 0.1}, hi[3] = {0.6, 0.5, 0.9};
  int nd = 3, mcloo = 5000, mochk = 5000, n30 = 0, n31 = 0, e30 = -1, e31 = -1, iprin = 0;
  std::vector<int> l30(mcloo), l31(mcloo), chk(mochk), ch1(mochk);
  closoc30(&nd, &t.npoci, &t.npocr, &mcloo, &n30, &t.nocta, l30.data(), t.locta.data(),
           t.rocta.data(), lo, hi, &iprin, &e30);
  closoc31(&nd, &t.npoci, &t.npocr, &mcloo, &mochk, &n31, &t.nocta, l31.data(), chk.data(),
           ch1.data(), t.locta.data(), t.rocta.data(), lo, hi, &iprin, &e31);
  EXPECT_EQ(e30, 0);
  EXPECT_EQ(e31, 0);
  ASSERT_EQ(n30, n31);
  EXPECT_TRUE(std::equal(l30.begin(), l30.begin() + n30, l31.begin()));
}

TEST(FaceOctree, TouchingBoxListsTheOctant) {
  Boxes f{3, {}};
  const double centre[3] = {0.5, 0.5, 0.5};
  f.cube(centre, 0.01);
  for (int i = 2; i <= 23; ++i) {
    const double c[3] = {0.1 + 0.01 * i, 0.1, 0.1};
    f.cube(c, 0.001);
  }
  Oct t(3, 100);
  ASSERT_EQ(t.build(f), 0);
  ASSERT_EQ(t.count(1), -1);
  // A box whose only contact with child 2 ([0.5,1] x [0,0.5]^2) is the plane x = 0.5.
  const double lo[3] = {0.3, 0.1, 0.1}, hi[3] = {0.5, 0.2, 0.2};
  int nd = 3, mcloo = 100, ncloo = 0, ierro = -1, iprin = 0;
  std::vector<int> l(mcloo);
  closoc30(&nd, &t.npoci, &t.npocr, &mcloo, &ncloo, &t.nocta, l.data(), t.locta.data(),
           t.rocta.data(), lo, hi, &iprin, &ierro);
  EXPECT_EQ(std::vector<int>(l.begin(), l.begin() + ncloo), (std::vector<int>{2, 3}));
}

TEST(FaceOctreeFilters, RepeatsNeighboursAndBoxes) {
  // Octants 1 and 2 are leaves that both hold face 7.
  int npoci = 25, mclof = 100, nclof = 0, ierro = -1, nocta = 2, ncloo = 2;
  std::vector<int> locta(50, 0);
  locta[0] = 7, locta[1] = 3, locta[24] = 2;
  locta[25] = 5, locta[26] = 7, locta[27] = 3, locta[49] = 3;
  std::vector<int> lcloo{1, 2}, lclof(mclof), lclf1(mclof);
  transfaoc(&npoci, &mclof, &nclof, &nocta, &ncloo, lclof.data(), locta.data(), lcloo.data(),
            &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(std::vector<int>(lclof.begin(), lclof.begin() + nclof),
            (std::vector<int>{7, 3, 5, 7, 3}));
  int nface = 8;
  std::vector<int> lface(nface, 0);
  filtddfa(&mclof, &nclof, &nface, lclof.data(), lface.data());
  EXPECT_EQ(std::vector<int>(lclof.begin(), lclof.begin() + nclof), (std::vector<int>{7, 3, 5}));
  EXPECT_EQ(lface, std::vector<int>(nface, 0));

  // Faces as vertex triples (leading dimension 4); face 3 shares vertex 9 with face 7.
  std::vector<int> bface(4 * nface, 0);
  auto set = [&](int g, int a, int b, int c) {
    bface[4 * (g - 1)] = a, bface[4 * (g - 1) + 1] = b, bface[4 * (g - 1) + 2] = c;
  };
  set(7, 9, 10, 11);
  set(3, 1, 2, 9);
  set(5, 4, 5, 6);
  int nnofa = 4, iface = 7;
  filfaneigfa(&nnofa, &nface, &mclof, &nclof, &iface, bface.data(), lclof.data(), lclf1.data());
  EXPECT_EQ(std::vector<int>(lclof.begin(), lclof.begin() + nclof), (std::vector<int>{5}));

  std::vector<double> rfabx(6 * nface, 0.0);
  for (int g = 1; g <= nface; ++g)
    for (int a = 0; a < 3; ++a)
      rfabx[6 * (g - 1) + 2 * a] = 0.1 * g, rfabx[6 * (g - 1) + 2 * a + 1] = 0.1 * g + 0.05;
  std::vector<int> list{1, 2, 3, 4, 5};
  int n = 5, nd = 3, nd2 = 6;
  const double lo[3] = {0.25, 0.25, 0.25}, hi[3] = {0.4, 0.4, 0.4};
  filfabbox(&nd, &nd2, &mclof, &n, &nface, list.data(), lclf1.data(), rfabx.data(), lo, hi);
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + n), (std::vector<int>{2, 3, 4}));
}

TEST(FaceOctreeCapacity, SmallOctantTablesFailWithoutWritingPastThem) {
  const Boxes f = random_boxes(3, 600, 8);
  Oct full(3, 20000);
  ASSERT_EQ(full.build(f), 0);
  for (int mocta = 1; mocta < full.nocta + 20; mocta += 3) {
    Oct t(3, mocta);
    int ierro = -1;
    dravik::test::capture_stdout([&] { ierro = t.build(f); });
    EXPECT_EQ(ierro, mocta >= full.nocta + 6 ? 0 : 1) << mocta;
    EXPECT_LE(t.nocta, mocta);
    EXPECT_TRUE(t.spare_untouched()) << mocta;
  }
}

TEST(FaceOctreeCapacity, SplitNeedingMoreContinuationsThanReservedFailsWhole) {
  // 30 large faces: the root (22) and one continuation (8). A small face then asks for a
  // split whose children need eight continuations more: 16 octants, not 8.
  Boxes f{3, {}};
  for (int i = 0; i < 30; ++i) f.add({-0.2, 1.2, -0.2, 1.2, -0.2, 1.2});
  f.add({0.1, 0.2, 0.1, 0.2, 0.1, 0.2});
  for (int mocta : {12, 17}) {
    Oct t(3, mocta);
    std::vector<int> lactf(31, 1);
    lactf[30] = 0;
    ASSERT_EQ(t.build(f, lactf), 0);
    ASSERT_EQ(t.nocta, 2);
    int ierro = -1;
    const std::string out = dravik::test::capture_stdout([&] { ierro = t.insert(f, 31); });
    EXPECT_EQ(ierro, 1);
    EXPECT_NE(out.find(" please increase mocta in ocfnw3av, needed:       2\n"
                       " currently at iface=      31\n"
                       "       out of nface=      31\n"
                       " face located at: xmin/xmax=   0.10000000E+00  0.20000000E+00\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" jface=        1 at: xmin/xmax=  -0.20000000E+00  0.12000000E+01\n"
                       "                   ymin/ymax= "),
              std::string::npos);
    // The chain keeps its faces.
    EXPECT_EQ(t.count(1), -2);
    EXPECT_EQ(t.count(2), 8);
    EXPECT_EQ(t.nocta, 2);
    EXPECT_TRUE(t.spare_untouched());
  }
  Oct t(3, 18);
  ASSERT_EQ(t.build(f), 0);
  EXPECT_EQ(t.nocta, 18);
  EXPECT_EQ(check_leaves(t, f, std::vector<int>(31, 1)), "");
}

TEST(FaceOctreeCapacity, GatheringMoreThanTheSplitListFails) {
  for (int nd : {3, 2}) {
    const int mfalo = nd == 3 ? 12800 : 128;
    Boxes f{nd, {}};
    for (int i = 0; i < mfalo; ++i) f.cube(std::vector<double>{0.5, 0.5, 0.5}.data(), 0.7);
    const double c[3] = {0.2, 0.2, 0.2};
    f.cube(c, 0.01);
    Oct t(nd, 20000);
    std::vector<int> lactf(mfalo + 1, 1);
    lactf[mfalo] = 0;
    ASSERT_EQ(t.build(f, lactf), 0);
    const int chained = t.nocta;
    int ierro = -1;
    const std::string out = dravik::test::capture_stdout([&] { ierro = t.insert(f, mfalo + 1); });
    EXPECT_EQ(ierro, 1);
    const std::string want = std::string(" please increase mfalo in ") +
                             (nd == 3 ? "ocfnw3av" : "ocfnw2av") +
                             ", needed:" + (nd == 3 ? "   12801" : "     129") +
                             "\n currently at iface=" + (nd == 3 ? "   12801" : "     129") +
                             "\n       out of nface=" + (nd == 3 ? "   12801" : "     129") + "\n";
    EXPECT_EQ(out, want);
    EXPECT_EQ(t.nocta, chained);
    EXPECT_EQ(t.chain(1).size(), static_cast<size_t>(mfalo));
    // One face fewer fits.
    Boxes g{nd, {f.b.begin() + 2 * nd, f.b.end()}};
    Oct s(nd, 20000);
    ASSERT_EQ(s.build(g), 0) << nd;
    EXPECT_EQ(check_leaves(s, g, std::vector<int>(mfalo, 1)), "");
  }
}

TEST(FaceOctreeCapacity, FailedFacesMakeTheBuildFail) {
  Boxes f{3, {}};
  for (int i = 0; i < 12801; ++i) f.cube(std::vector<double>{0.5, 0.5, 0.5}.data(), 0.7);
  const double c[3] = {0.2, 0.2, 0.2};
  f.cube(c, 0.01);
  Oct t(3, 20000);
  int ierro = -1;
  const std::string out =
      dravik::test::capture_stdout([&] { ierro = t.build(f, std::vector<int>(12802, 1), 1); });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("  ## WARNING            1  FACES CANNOT BE INSERTED IN OCTREE \n"),
            std::string::npos)
      << out.substr(0, 400);
}

TEST(FaceOctreeCapacity, QueryListsTooSmall) {
  // 24^3 tiny faces: every octant of the third level is split, 4096 children at once.
  Boxes f{3, {}};
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 24; ++j)
      for (int k = 0; k < 24; ++k) {
        const double c[3] = {(i + 0.5) / 24, (j + 0.5) / 24, (k + 0.5) / 24};
        f.cube(c, 1e-4);
      }
  Oct t(3, 10000);
  ASSERT_EQ(t.build(f), 0);
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  int nd = 3, mcloo = 30000, ncloo = -1, ierro = -1, iprin = 1;
  std::vector<int> l(mcloo);
  std::string out = dravik::test::capture_stdout([&] {
    closoc30(&nd, &t.npoci, &t.npocr, &mcloo, &ncloo, &t.nocta, l.data(), t.locta.data(),
             t.rocta.data(), lo, hi, &iprin, &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(out, " please increase mochk is sub closoc30,\n needed at least:    4096\n");
  // With lists of the caller's size the same query goes through.
  int mochk = 5000;
  std::vector<int> chk(mochk), ch1(mochk);
  closoc31(&nd, &t.npoci, &t.npocr, &mcloo, &mochk, &ncloo, &t.nocta, l.data(), chk.data(),
           ch1.data(), t.locta.data(), t.rocta.data(), lo, hi, &iprin, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(ncloo, 4096);
  // Too short a result list: the leaves found so far, quietly with iprin = 0.
  mcloo = 1000;
  iprin = 0;
  out = dravik::test::capture_stdout([&] {
    closoc31(&nd, &t.npoci, &t.npocr, &mcloo, &mochk, &ncloo, &t.nocta, l.data(), chk.data(),
             ch1.data(), t.locta.data(), t.rocta.data(), lo, hi, &iprin, &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(out, "");
  EXPECT_LE(ncloo, mcloo);
}

TEST(FaceOctreeCapacity, GatheringStopsBeforeTheListEnds) {
  // One leaf of 97 faces (npoci = 100) against a list of 90.
  int npoci = 100, nocta = 1, ncloo = 1, mclof = 90, nclof = -1, ierro = -1;
  std::vector<int> locta(100, 0), lcloo{1};
  for (int j = 0; j < 97; ++j) locta[j] = j + 1;
  locta[99] = 97;
  std::vector<int> lclof(mclof + 10, kSentinel);
  const std::string out = dravik::test::capture_stdout([&] {
    transfaoc(&npoci, &mclof, &nclof, &nocta, &ncloo, lclof.data(), locta.data(), lcloo.data(),
              &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nclof, 0);
  EXPECT_EQ(out,
            " please increase mclof is sub transfaoc,\n needed at least:       0 for "
            "icloo,ncloo=        1       1\n");
  EXPECT_TRUE(std::all_of(lclof.begin(), lclof.end(), [](int v) { return v == kSentinel; }));
}

TEST(FaceOctree, BuildsOnSeveralThreadsAtOnce) {
  const Boxes f = random_boxes(3, 2000, 21);
  Oct ref(3, 30000);
  ASSERT_EQ(ref.build(f), 0);
  std::vector<Oct> trees(4, Oct(3, 30000));
  std::vector<int> err(4, -1);
  std::vector<std::thread> pool;
  for (int k = 0; k < 4; ++k) pool.emplace_back([&, k] { err[k] = trees[k].build(f); });
  for (auto& th : pool) th.join();
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(err[k], 0);
    EXPECT_EQ(trees[k].nocta, ref.nocta);
    EXPECT_EQ(trees[k].locta, ref.locta);
  }
}

}  // namespace
