#include "core/kernel/volume/volume_services/point_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "capture.h"

namespace {

using dravik::test::capture_stdout;

// A filter over a box, with the arrays of every caller (npoci 11, npocr 6).
struct Filter {
  int ndimn = 3, npoci = 11, npocr = 6, mocta, nocta = -1;
  std::vector<int> locta;
  std::vector<double> rocta;
  std::vector<double> coord;  // the points the filter may store
  Filter(int cap, std::vector<double> bb) : mocta(cap), locta(11 * cap, -3), rocta(6 * cap, -3) {
    int ierro = -1;
    emptypoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), bb.data(),
                   &ierro);
    EXPECT_EQ(ierro, 0);
  }
  int li(int j, int c) const { return locta[11 * (c - 1) + j - 1]; }
  int add(double x, double y, double z) {
    coord.insert(coord.end(), {x, y, z});
    int ip = static_cast<int>(coord.size() / 3), npoin = ip, ierro = -1;
    inspoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, &ip, coord.data(), locta.data(),
                 rocta.data(), &ierro);
    return ierro;
  }
  int leaf(const double* p) const {
    return ioctapoi(&npoci, &npocr, &nocta, p, locta.data(), rocta.data());
  }
  int keep(const double* p) const {
    int npoin = static_cast<int>(coord.size() / 3), ikeep = 0, ierro = -1;
    keeppointgeo(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, coord.data(), p, locta.data(),
                 rocta.data(), &ikeep, &ierro);
    EXPECT_EQ(ierro, 0);
    return ikeep;
  }
  std::pair<int, double> closer(const double* p) const {
    int npoin = static_cast<int>(coord.size() / 3), iclos = -1, ierro = -1;
    double dmin = -1;
    keepcloser(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, coord.data(), p, locta.data(),
               rocta.data(), &iclos, &dmin, &ierro);
    EXPECT_EQ(ierro, 0);
    return {iclos, dmin};
  }
};

const std::vector<double> kCube{-1, 2, -1, 2, -1, 2};

TEST(PointFilter, AFreshFilterIsOneEmptyRoot) {
  Filter f(50, kCube);
  EXPECT_EQ(f.nocta, 1);
  for (int j = 1; j <= 11; ++j) EXPECT_EQ(f.li(j, 1), 0);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(f.rocta[j - 1], kCube[j - 1]);
  const double p[3] = {0.3, 5.0, -7.0};
  EXPECT_EQ(f.leaf(p), 1);
  EXPECT_EQ(f.keep(p), 1);
  EXPECT_EQ(f.closer(p), (std::pair<int, double>{0, 1e30}));
}

TEST(PointFilter, TheNinthPointSplitsAndAMidPlanePointGoesUp) {
  Filter f(50, kCube);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(f.add(-0.5 + 0.1 * i, -0.5, -0.5), 0);
  EXPECT_EQ(f.nocta, 1);
  ASSERT_EQ(f.add(0.5, 0.5, -0.9), 0);  // on the x and y mid-planes
  EXPECT_EQ(f.nocta, 9);
  EXPECT_EQ(f.li(11, 1), -1);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(f.li(k, 1), 1 + k);
  EXPECT_EQ(f.li(11, 2), 8);  // the first eight below every mid-plane
  EXPECT_EQ(f.li(11, 5), 1);  // child 4: upper in x and y
  EXPECT_EQ(f.li(1, 5), 9);
  const double p[3] = {0.5, 0.5, -0.9};
  EXPECT_EQ(f.leaf(p), 5);
  EXPECT_EQ(f.keep(p), -9);
  EXPECT_EQ(f.closer(p), (std::pair<int, double>{9, 0.0}));
}

TEST(PointFilter, CoincidentPointsFailWithoutSpendingTheOctants) {
  Filter f(100000, kCube);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(f.add(0.25, 0.25, 0.25), 0);
  int ierro = 0;
  const std::string out = capture_stdout([&] { ierro = f.add(0.25, 0.25, 0.25); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(f.nocta, 1);
  EXPECT_EQ(f.li(11, 1), 8);
  EXPECT_EQ(out.rfind("  ## ERROR: INSPOIFILTER: INCREASE MOCTA ", 0), 0u) << out;
  EXPECT_NE(out.find("100000"), std::string::npos) << out;
  // Another point still goes in.
  EXPECT_EQ(f.add(1.5, 1.5, 1.5), 0);
}

// Points outside a root box of no size can never be parted: the insertion fails at once.
TEST(PointFilter, ADegenerateRootBoxNeverSplitsForEver) {
  Filter f(100000, {0, 0, 0, 0, 0, 0});
  for (int i = 0; i < 8; ++i) ASSERT_EQ(f.add(1.0 + i, 2.0, 3.0), 0);
  int ierro = 0;
  capture_stdout([&] { ierro = f.add(20.0, 2.0, 3.0); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(f.nocta, 1);
}

TEST(PointFilter, AFullOctantArrayFailsWithTheMoctaMessage) {
  Filter f(12, kCube);
  int failed = 0;
  std::string out;
  std::uint64_t s = 3;
  for (int i = 0; i < 4000 && failed == 0; ++i) {
    double c[3];
    for (double& x : c)
      x = -1 + 3 * static_cast<double>((s = s * 6364136223846793005ull + 1) >> 11) * 0x1.0p-53;
    out = capture_stdout([&] { failed = f.add(c[0], c[1], c[2]); });
  }
  EXPECT_EQ(failed, 1);
  EXPECT_LE(f.nocta, 12);
  EXPECT_EQ(out, "  ## ERROR: INSPOIFILTER: INCREASE MOCTA           12\n");
}

TEST(PointFilter, AWideLeafIsRefusedBeforeAnythingChanges) {
  Filter f(20, kCube);
  f.coord = {0, 0, 0};
  int npoci = 105, ip = 1, ierro = 0;
  const auto before = f.locta;
  const std::string out = capture_stdout([&] {
    inspoifilter(&f.ndimn, &npoci, &f.npocr, &f.mocta, &f.nocta, &ip, &ip, f.coord.data(),
                 f.locta.data(), f.rocta.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(f.locta, before);
  EXPECT_EQ(out, "  ## ERROR: INSPOIFILTER: INCREASE MPOLO          101\n");
}

TEST(PointFilter, LeafQueriesSeeTheirOwnLeafOnly) {
  Filter f(200, {0, 1, 0, 1, 0, 1});
  // Nine points split the root; a tenth and an eleventh, equally far from a query, share a leaf.
  for (int i = 0; i < 9; ++i) ASSERT_EQ(f.add(0.1 + 0.01 * i, 0.1, 0.1), 0);
  ASSERT_EQ(f.add(0.625, 0.625, 0.625), 0);  // 10
  ASSERT_EQ(f.add(0.875, 0.625, 0.625), 0);  // 11
  const double mid[3] = {0.75, 0.625, 0.625};
  const auto [iclos, dmin] = f.closer(mid);
  EXPECT_EQ(iclos, 10);  // the first stored of two at the same distance
  EXPECT_EQ(dmin, 0.015625);
  EXPECT_EQ(f.keep(mid), 1);
  // Point 9 lies near, across the x mid-plane, in another leaf: not seen.
  const double near9[3] = {0.5, 0.1, 0.1};
  EXPECT_EQ(f.closer(near9).first, 0);
  // Coincidence is a squared distance strictly below 1e-30.
  const double off[3] = {0.625 + 2e-15, 0.625, 0.625};
  EXPECT_EQ(f.keep(off), 1);
  const double close[3] = {0.625 + 5e-16, 0.625, 0.625};
  EXPECT_EQ(f.keep(close), -10);
}

TEST(PointFilter, KeepCloserMatchesABruteForceSearchOfTheLeaf) {
  Filter f(20000, kCube);
  std::uint64_t s = 17;
  auto next = [&] {
    return -1 + 3 *
                    static_cast<double>((s = s * 6364136223846793005ull + 1442695040888963407ull) >>
                                        11) *
                    0x1.0p-53;
  };
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(f.add(next(), next(), next()), 0);
  // The leaf of every stored point, from a walk of all leaves.
  std::vector<int> leaf_of(2001, 0);
  for (int c = 1; c <= f.nocta; ++c)
    for (int k = 1; k <= f.li(11, c); ++k) leaf_of[f.li(k, c)] = c;
  for (int ip = 1; ip <= 2000; ++ip) ASSERT_EQ(f.leaf(&f.coord[3 * (ip - 1)]), leaf_of[ip]);
  for (int q = 0; q < 500; ++q) {
    const double p[3] = {next(), next(), next()};
    const int leaf = f.leaf(p);
    int best = 0;
    double d = 1e30;
    for (int ip = 1; ip <= 2000; ++ip) {
      if (leaf_of[ip] != leaf) continue;
      const double* c = &f.coord[3 * (ip - 1)];
      const double d2 = (c[0] - p[0]) * (c[0] - p[0]) + (c[1] - p[1]) * (c[1] - p[1]) +
                        (c[2] - p[2]) * (c[2] - p[2]);
      if (d2 < d) {
        d = d2;
        best = ip;
      }
    }
    const auto got = f.closer(p);
    EXPECT_EQ(got.first, best);
    EXPECT_EQ(got.second, d);
  }
}

// Random points in [0,1]^3 stored in a filter over their box.
struct Cloud {
  int ndimn = 3, npoci = 11, npocr = 6, mocta, nocta = 0, npoin;
  std::vector<int> locta;
  std::vector<double> rocta, coord;
  Cloud(int n, unsigned seed, int cap = 0) : mocta(cap > 0 ? cap : n + 8), npoin(n) {
    locta.assign(11 * mocta, 0);
    rocta.assign(6 * mocta, 0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 3 * n; ++i) coord.push_back(u(rng));
    int ierro = -1;
    inipoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), &npoin,
                 coord.data(), &ierro);
    EXPECT_EQ(ierro, 0);
  }
  int li(int j, int c) const { return locta[11 * (c - 1) + j - 1]; }
  double ro(int j, int c) const { return rocta[6 * (c - 1) + j - 1]; }
  int leaf(const double* p) const {
    return ioctapoi(&npoci, &npocr, &nocta, p, locta.data(), rocta.data());
  }
  // Child positions from the root down to octant c.
  std::vector<int> path(int c) const {
    std::vector<int> p;
    for (; li(10, c) > 0; c = li(10, c)) p.insert(p.begin(), li(9, c));
    return p;
  }
  std::vector<int> points() const {
    std::vector<int> all;
    for (int c = 1; c <= nocta; ++c)
      for (int s = 1; s <= li(11, c); ++s) all.push_back(li(s, c));
    std::sort(all.begin(), all.end());
    return all;
  }
};

TEST(PointFilter, EveryPointSitsInTheLeafThatLocatesIt) {
  Cloud f(10000, 1);
  std::vector<int> all = f.points();
  ASSERT_EQ(all.size(), 10000u);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(all[i], i + 1);
  for (int c = 1; c <= f.nocta; ++c)
    for (int s = 1; s <= f.li(11, c); ++s) ASSERT_EQ(f.leaf(&f.coord[3 * (f.li(s, c) - 1)]), c);
  // The root box is the exact bounding box.
  double lo = 1, hi = 0;
  for (int i = 0; i < 10000; ++i)
    lo = std::min(lo, f.coord[3 * i]), hi = std::max(hi, f.coord[3 * i]);
  EXPECT_EQ(f.ro(1, 1), lo);
  EXPECT_EQ(f.ro(2, 1), hi);
}

// The leaves the list query visits: exactly those with points whose closed boxes meet the
// query box, ordered by depth and then by their paths from the root.
TEST(PointFilter, TheBoxQueryReturnsTheMeetingLeavesBreadthFirst) {
  Cloud f(10000, 2);
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(-0.1, 1.1), w(0, 0.3);
  std::vector<int> lclop(10000);
  for (int t = 0; t < 200; ++t) {
    double vmins[3], vmaxs[3];
    for (int a = 0; a < 3; ++a) vmins[a] = u(rng), vmaxs[a] = vmins[a] + w(rng);
    if (t == 0) {
      // A box that only touches the face of a leaf still meets it.
      const int c = f.leaf(&f.coord[0]);
      vmins[0] = vmaxs[0] = f.ro(2, c);
      for (int a = 1; a < 3; ++a) vmins[a] = f.ro(2 * a + 1, c), vmaxs[a] = f.ro(2 * a + 2, c);
    }
    std::vector<std::pair<std::vector<int>, int>> want;
    for (int c = 1; c <= f.nocta; ++c) {
      bool meet = f.li(11, c) > 0;
      for (int a = 0; a < 3; ++a)
        meet = meet && vmaxs[a] >= f.ro(2 * a + 1, c) && f.ro(2 * a + 2, c) >= vmins[a];
      if (meet) want.push_back({f.path(c), c});
    }
    std::sort(want.begin(), want.end(), [](const auto& a, const auto& b) {
      return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
    });
    int mclop = 10000, nclop = -1, ierro = -1, iprin = 1;
    filcloser0(&f.ndimn, &f.npoci, &f.npocr, &mclop, &nclop, &f.nocta, lclop.data(), f.locta.data(),
               f.rocta.data(), vmins, vmaxs, &ierro, &iprin);
    ASSERT_EQ(ierro, 0);
    std::vector<int> got;
    for (int k = 0; k < nclop; ++k) {
      const int c = f.leaf(&f.coord[3 * (lclop[k] - 1)]);
      if (got.empty() || got.back() != c) got.push_back(c);
    }
    ASSERT_EQ(got.size(), want.size()) << t;
    for (std::size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], want[k].second) << t;
    if (t == 0) {
      EXPECT_GT(got.size(), 1u);
    }
  }
}

TEST(PointFilter, BuildsFromNothingAndFromFlaggedPoints) {
  int ndimn = 3, npoci = 11, npocr = 6, mocta = 20, nocta = -1, npoin = 0, ierro = -1;
  std::vector<int> locta(220, 7);
  std::vector<double> rocta(120, 7), coord = {1, 2, 3, 4, 5, 6, -1, 0, 9};
  inipoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), &npoin,
               coord.data(), &ierro);
  EXPECT_EQ(nocta, 1);
  EXPECT_EQ(ierro, 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(rocta[k], 0.0);
  EXPECT_EQ(locta[10], 0);
  npoin = 3;
  std::vector<int> lpoib = {0, 0, 0};
  inipoifilterbb(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), &npoin,
                 coord.data(), lpoib.data(), &ierro);
  EXPECT_EQ(locta[10], 0);
  EXPECT_EQ(std::vector<double>(rocta.begin(), rocta.begin() + 6),
            (std::vector<double>{-1, 4, 0, 5, 3, 9}));
  lpoib = {0, -2, 0};
  inipoifilterbb(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), &npoin,
                 coord.data(), lpoib.data(), &ierro);
  EXPECT_EQ(locta[10], 1);
  EXPECT_EQ(locta[0], 2);
}

TEST(PointFilter, InsertionReportsTheDepthOfItsLeaf) {
  Filter f(100, kCube);
  int level = -1, ierro = -1;
  auto add = [&](double x, double y, double z) {
    f.coord.insert(f.coord.end(), {x, y, z});
    int ip = static_cast<int>(f.coord.size() / 3);
    inspoifilterlev(&f.ndimn, &f.npoci, &f.npocr, &f.mocta, &f.nocta, &ip, &ip, f.coord.data(),
                    f.locta.data(), f.rocta.data(), &level, &ierro);
    return level;
  };
  EXPECT_EQ(add(0, 0, 0), 0);
  for (int i = 1; i < 8; ++i) add(0.01 * i, 0, 0);
  EXPECT_EQ(add(1.9, 1.9, 1.9), 1);
  // Crowded near the origin: the ninth there goes two levels further.
  for (int i = 0; i < 2; ++i) add(0.1, 0.1 + 0.01 * i, 0);
  EXPECT_GE(add(0.2, 0.2, 0.2), 2);
  EXPECT_EQ(ierro, 0);
}

TEST(PointFilter, CompactionAgainstElementsAndBases) {
  Cloud f(300, 3);
  // Points 1..100 used by live elements, 101..200 by a dead one only.
  std::vector<int> intmat;
  for (int ip = 1; ip <= 100; ip += 4) intmat.insert(intmat.end(), {ip, ip + 1, ip + 2, ip + 3});
  intmat.insert(intmat.end(), {-150, 150, 151, 152});
  int nnode = 4, nelem = static_cast<int>(intmat.size() / 4), mark = 5, nrem = -1;
  std::vector<int> pmark(301, 0);
  const int nocta = f.nocta;
  cmppoifilter(&nnode, &f.npoci, &f.nocta, &f.npoin, &nelem, f.locta.data(), &mark, pmark.data(),
               intmat.data(), &nrem);
  EXPECT_EQ(mark, 6);
  EXPECT_EQ(nrem, 200);
  EXPECT_EQ(f.nocta, nocta);
  std::vector<int> want(100);
  for (int i = 0; i < 100; ++i) want[i] = i + 1;
  EXPECT_EQ(f.points(), want);
  // New points 51..100: those with base <= 0 leave, the others stay.
  std::vector<int> base(100, 0);
  for (int ip = 51; ip <= 100; ++ip) base[ip - 1] = ip % 3 == 0 ? 0 : (ip % 3 == 1 ? -1 : 4);
  int npoi0 = 50, npoin = 100;
  cmppoifilterbase(&nnode, &f.ndimn, &f.npoci, &f.npocr, &f.nocta, &npoi0, &npoin, &nelem,
                   f.locta.data(), f.rocta.data(), f.coord.data(), base.data(), &mark, pmark.data(),
                   intmat.data(), &nrem);
  EXPECT_EQ(mark, 7);
  want.clear();
  for (int ip = 1; ip <= 100; ++ip)
    if (ip <= 50 || ip % 3 == 2) want.push_back(ip);
  EXPECT_EQ(nrem, 100 - static_cast<int>(want.size()));
  EXPECT_EQ(f.points(), want);
  // No new point: only the stamp moves.
  npoi0 = 100;
  cmppoifilterbase(&nnode, &f.ndimn, &f.npoci, &f.npocr, &f.nocta, &npoi0, &npoin, &nelem,
                   f.locta.data(), f.rocta.data(), f.coord.data(), base.data(), &mark, pmark.data(),
                   intmat.data(), &nrem);
  EXPECT_EQ(mark, 8);
  EXPECT_EQ(nrem, 0);
  EXPECT_EQ(f.points(), want);
  // No live element: everything goes.
  intmat.assign(4, 0);
  nelem = 1;
  cmppoifilter(&nnode, &f.npoci, &f.nocta, &f.npoin, &nelem, f.locta.data(), &mark, pmark.data(),
               intmat.data(), &nrem);
  EXPECT_EQ(nrem, static_cast<int>(want.size()));
  EXPECT_TRUE(f.points().empty());
}

TEST(PointFilter, RenumberRemoveAndKeepLinePoints) {
  Cloud f(40, 4);
  std::vector<int> lpoin(41);
  for (int ip = 1; ip <= 40; ++ip) lpoin[ip - 1] = ip > 30 ? ip + 100 : -ip;
  int npoi0 = 30, nnode = 4, ierro = 0;
  setnewpoiidfilter(&f.npoci, &f.nocta, &npoi0, &f.npoin, f.locta.data(), lpoin.data());
  std::vector<int> want;
  for (int ip = 1; ip <= 40; ++ip) want.push_back(ip > 30 ? ip + 100 : ip);
  EXPECT_EQ(f.points(), want);
  // Point 5 leaves its leaf; a second removal finds nothing and changes nothing.
  int ip = 5;
  rempoifilter(&nnode, &f.npoci, &f.npocr, &f.nocta, &f.npoin, f.locta.data(), f.rocta.data(), &ip,
               &f.coord[12], &ierro);
  EXPECT_EQ(ierro, 0);
  want.erase(want.begin() + 4);
  EXPECT_EQ(f.points(), want);
  rempoifilter(&nnode, &f.npoci, &f.npocr, &f.nocta, &f.npoin, f.locta.data(), f.rocta.data(), &ip,
               &f.coord[12], &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(f.points(), want);
  // Only corner and line points (kind <= 1, required ones negative) stay.
  std::vector<int> lpoib(141, 0), bconi(6 * 10, 0);
  const int kinds[10] = {0, 1, 2, 3, -1, -2, 2, 1, 0, 3};
  for (int b = 1; b <= 10; ++b) lpoib[b - 1] = b, bconi[6 * (b - 1) + 3] = kinds[b - 1];
  int nconi = 6, nboun = 10, nrem = -1;
  remsrfpoifilter(&nnode, &nconi, &f.npoci, &f.nocta, &f.npoin, &nboun, lpoib.data(), bconi.data(),
                  f.locta.data(), &nrem);
  EXPECT_EQ(f.points(), (std::vector<int>{1, 2, 6, 8, 9}));
  EXPECT_EQ(nrem, 39 - 5);
}

// The nearest-point queries with a base element or CAD parameters per point.
struct Bases : Cloud {
  std::vector<int> base, intmat;
  std::vector<double> uvcad;
  int nnode = 4, nelem = 3;
  explicit Bases(int n) : Cloud(n, 5) {
    base.assign(n, 0);
    intmat = {1, 2, 3, 4, -1, 2, 3, 4, 1, 2, 3, 4};
    for (int ip = 1; ip <= n; ++ip) uvcad.insert(uvcad.end(), {double(ip), -double(ip)});
  }
  std::pair<int, int> find(const double* p) {
    int ielem = -5, ierro = -5;
    findbaseoct(&ndimn, &nnode, &npoci, &npocr, &nocta, &npoin, &nelem, coord.data(), base.data(),
                intmat.data(), p, &ielem, locta.data(), rocta.data(), &ierro);
    return {ielem, ierro};
  }
  std::pair<double, int> uv(const double* p) {
    double uvpoi[2] = {-7, -7};
    int ierro = -5;
    uvguess(&ndimn, &npoci, &npocr, &mocta, &nocta, &npoin, coord.data(), uvcad.data(), p, uvpoi,
            locta.data(), rocta.data(), &ierro);
    return {uvpoi[0], ierro};
  }
};

TEST(PointFilterQueries, BaseElementsNearAPosition) {
  Bases b(2000);
  const double* p1 = &b.coord[0];
  const int leaf = b.leaf(p1);
  // Bases 0, dead, out of range: none is returned; the whole filter is searched in vain.
  for (int ip = 1; ip <= 2000; ++ip) b.base[ip - 1] = ip % 3 == 0 ? 0 : (ip % 3 == 1 ? 2 : 9);
  EXPECT_EQ(b.find(p1), (std::pair<int, int>{0, 1}));
  // A point elsewhere with a live base is found through the boxes.
  int far = 0;
  for (int ip = 2; ip <= 2000 && far == 0; ++ip)
    if (b.leaf(&b.coord[3 * (ip - 1)]) != leaf) far = ip;
  b.base[far - 1] = 3;
  EXPECT_EQ(b.find(p1), (std::pair<int, int>{3, 0}));
  // A point of the own leaf with a live base wins at once.
  b.base[0] = 1;
  EXPECT_EQ(b.find(p1), (std::pair<int, int>{1, 0}));
}

TEST(PointFilterQueries, CadStartValues) {
  Filter f(100, {0, 1, 0, 1, 0, 1});
  for (int i = 0; i < 9; ++i) ASSERT_EQ(f.add(0.1 + 0.01 * i, 0.1, 0.1), 0);
  ASSERT_EQ(f.add(0.625, 0.625, 0.625), 0);  // 10
  ASSERT_EQ(f.add(0.875, 0.625, 0.625), 0);  // 11
  std::vector<double> uvcad;
  for (int ip = 1; ip <= 11; ++ip) uvcad.insert(uvcad.end(), {double(ip), 0.5});
  int npoin = 11, ierro = -1;
  double uv[2] = {-1, -1};
  auto guess = [&](const double* p) {
    uvguess(&f.ndimn, &f.npoci, &f.npocr, &f.mocta, &f.nocta, &npoin, f.coord.data(), uvcad.data(),
            p, uv, f.locta.data(), f.rocta.data(), &ierro);
  };
  const double mid[3] = {0.75, 0.625, 0.625};
  guess(mid);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(uv[0], 11.0);  // the last stored of two at the same distance
  // An empty leaf next to point 9's leaf: keepcloser finds nothing, the first box finds 9.
  const double near9[3] = {0.5, 0.1, 0.1};
  EXPECT_EQ(f.closer(near9).first, 0);
  guess(near9);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(uv[0], 9.0);
  int ikeep = -1;
  keeppointcad(&f.ndimn, &f.npoci, &f.npocr, &f.mocta, &f.nocta, &npoin, f.coord.data(),
               uvcad.data(), mid, f.locta.data(), f.rocta.data(), &ikeep, &ierro);
  EXPECT_EQ(ikeep, 1);
  const double at10[3] = {0.625, 0.625 + 9e-4, 0.625};
  keeppointcad(&f.ndimn, &f.npoci, &f.npocr, &f.mocta, &f.nocta, &npoin, f.coord.data(),
               uvcad.data(), at10, f.locta.data(), f.rocta.data(), &ikeep, &ierro);
  EXPECT_EQ(ikeep, 0);
}

TEST(PointFilterQueries, AnEmptyFilterFindsNothing) {
  Filter f(10, kCube);
  const double p[3] = {0.5, 0.5, 0.5};
  int npoin = 0, nnode = 4, nelem = 0, ielem = 7, ierro = -1, base = 0, intmat = 0;
  findbaseoct(&f.ndimn, &nnode, &f.npoci, &f.npocr, &f.nocta, &npoin, &nelem, f.coord.data(), &base,
              &intmat, p, &ielem, f.locta.data(), f.rocta.data(), &ierro);
  EXPECT_EQ(ielem, 0);
  EXPECT_EQ(ierro, 1);
  double uv[2] = {3, 4};
  uvguess(&f.ndimn, &f.npoci, &f.npocr, &f.mocta, &f.nocta, &npoin, f.coord.data(), nullptr, p, uv,
          f.locta.data(), f.rocta.data(), &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(uv[0], 3.0);
  EXPECT_EQ(uv[1], 4.0);
}

}  // namespace
