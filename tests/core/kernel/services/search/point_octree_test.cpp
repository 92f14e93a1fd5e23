#include "core/kernel/services/search/point_octree.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/search/unit_box.h"
#include "host_jump.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

struct Rng {
  std::uint64_t s;
  double next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s >> 11) * 0x1.0p-53;
  }
};

std::string i10(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%10d", v);
  return b;
}

std::vector<double> random_points(int n, std::uint64_t seed) {
  Rng r{seed};
  std::vector<double> c(3 * n);
  for (double& x : c) x = r.next();
  return c;
}

// A kernel octree with its arrays, in the layout of every caller (npoci 11, npocr 6).
struct Octree {
  int ndimn = 3, npoci = 11, npocr = 6, mocta, nocta = 0;
  std::vector<int> locta;
  std::vector<double> rocta;
  std::vector<int> loctp;
  explicit Octree(int cap) : mocta(cap), locta(11 * cap, -3), rocta(6 * cap, -3.0) {}

  int li(int j, int c) const { return locta[11 * (c - 1) + j - 1]; }
  double ro(int j, int c) const { return rocta[6 * (c - 1) + j - 1]; }
  int count(int c) const { return li(11, c); }

  int build(const std::vector<double>& coord, std::vector<int> lpoib = {}) {
    int npoin = static_cast<int>(coord.size() / 3), mpoin = npoin, ierro = -1;
    if (lpoib.empty()) lpoib.assign(npoin, 1);
    loctp.assign(npoin, -1);
    const double comin[3] = {0, 0, 0}, cosca = 1;
    ocpoprback(&ndimn, &npoci, &npocr, &mocta, &mpoin, &nocta, &npoin, locta.data(), loctp.data(),
               lpoib.data(), coord.data(), rocta.data(), comin, &cosca, &ierro);
    return ierro;
  }

  std::vector<int> query(const double* lo, const double* hi, int* ierro, int mclop = 60001,
                         int iprin = 1) const {
    std::vector<int> lclop(mclop + 1, -4);
    int nclop = -1;
    closp30(&ndimn, &npoci, &npocr, &mclop, &nclop, &nocta, lclop.data(), locta.data(),
            rocta.data(), lo, hi, ierro, &iprin);
    EXPECT_EQ(lclop[mclop], -4);
    return std::vector<int>(lclop.begin(), lclop.begin() + std::max(nclop, 0));
  }

  bool meets(int c, const double* lo, const double* hi) const {
    for (int a = 0; a < 3; ++a)
      if (ro(2 * a + 1, c) > hi[a] || lo[a] > ro(2 * a + 2, c)) return false;
    return true;
  }

  // Brute force: the points of every leaf whose box meets the query box; a root leaf whole.
  std::multiset<int> oracle(const double* lo, const double* hi) const {
    std::multiset<int> out;
    for (int c = 1; c <= nocta; ++c)
      if (count(c) > 0 && (c == 1 || meets(c, lo, hi)))
        for (int s = 1; s <= count(c); ++s) out.insert(li(s, c));
    return out;
  }

  // The leaf that holds point ip, by a search of every leaf.
  int leaf_of(int ip) const {
    for (int c = 1; c <= nocta; ++c)
      for (int s = 1; s <= std::max(count(c), 0); ++s)
        if (li(s, c) == ip) return c;
    return 0;
  }
};

TEST(PointOctree, EightPointsStayInTheRootAndANinthSplitsIt) {
  const auto pts = random_points(9, 1);
  Octree t(100);
  std::vector<double> eight(pts.begin(), pts.begin() + 24);
  EXPECT_EQ(t.build(eight), 0);
  EXPECT_EQ(t.nocta, 1);
  EXPECT_EQ(t.count(1), 8);
  for (int s = 1; s <= 8; ++s) EXPECT_EQ(t.li(s, 1), s);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(t.ro(j, 1), j % 2 == 0 ? 1.0 : 0.0);

  EXPECT_EQ(t.build(pts), 0);
  EXPECT_EQ(t.nocta, 9);
  EXPECT_EQ(t.count(1), -1);
  EXPECT_EQ(t.li(9, 1), 0);   // the root has no position
  EXPECT_EQ(t.li(10, 1), 0);  // nor parent
  int stored = 0;
  for (int k = 1; k <= 8; ++k) {
    const int c = t.li(k, 1);
    EXPECT_EQ(c, 1 + k);
    EXPECT_EQ(t.li(9, c), k);
    EXPECT_EQ(t.li(10, c), 1);
    for (int a = 0; a < 3; ++a) {
      const bool up = ((k - 1) >> a) & 1;
      EXPECT_EQ(t.ro(2 * a + 1, c), up ? 0.5 : 0.0);
      EXPECT_EQ(t.ro(2 * a + 2, c), up ? 1.0 : 0.5);
    }
    for (int s = 1; s <= t.count(c); ++s) {
      const int ip = t.li(s, c);
      ++stored;
      EXPECT_EQ(t.loctp[ip - 1], c);
      for (int a = 0; a < 3; ++a)
        EXPECT_EQ(pts[3 * (ip - 1) + a] >= 0.5, static_cast<bool>(((k - 1) >> a) & 1));
    }
  }
  EXPECT_EQ(stored, 9);
}

TEST(PointOctree, APointOnAMidPlaneGoesToTheUpperHalf) {
  std::vector<double> pts = random_points(8, 2);
  for (double& x : pts) x *= 0.4;  // all in child 1
  pts.insert(pts.end(), {0.5, 0.2, 0.5});
  Octree t(100);
  ASSERT_EQ(t.build(pts), 0);
  EXPECT_EQ(t.loctp[8], t.li(6, 1));
  EXPECT_EQ(t.li(1, t.li(6, 1)), 9);
  EXPECT_EQ(t.count(t.li(6, 1)), 1);
}

TEST(PointOctree, NineCoincidentPointsFailWithTheReportAndSpendNoOctants) {
  std::vector<double> pts;
  for (int i = 0; i < 9; ++i) pts.insert(pts.end(), {0.3, 0.7, 0.1});
  pts.insert(pts.end(), {0.9, 0.9, 0.9});
  Octree t(100000);
  int ierro = -1;
  const std::string out = capture_stdout([&] { ierro = t.build(pts); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(t.nocta, 1);
  EXPECT_EQ(t.count(1), 8);
  EXPECT_NE(out.find(" please increase mocta in ocpnw3an, needed:         1\n"
                     " currently at ipoin=         9\n"
                     "       out of npoin=        10\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" point located at: "), std::string::npos);
  std::size_t lines = 0;
  for (std::size_t at = out.find(" distance to point: "); at != std::string::npos;
       at = out.find(" distance to point: ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 8u) << out;
  EXPECT_NE(out.find(" closest distance to another point= "), std::string::npos);
  EXPECT_NE(out.find(" location of point: "), std::string::npos);
  // The next flagged point stops the build with the capacity message.
  EXPECT_NE(out.find(" please increase mocta in ocpoprv\n did ipoin=      10 points out of "
                     "npoin=      10\n and mocta=  100000\n"
                     " recommended action: increse mpoin in dravik.inp.para\n"),
            std::string::npos)
      << out;
}

TEST(PointOctree, PointsOneUlpApartArePartedBySplitting) {
  std::vector<double> pts;
  double x = 0.3;
  for (int i = 0; i < 9; ++i) {
    pts.insert(pts.end(), {x, 0.6, 0.6});
    x = std::nextafter(x, 1.0);
  }
  Octree t(5000);
  EXPECT_EQ(t.build(pts), 0);
  for (int ip = 1; ip <= 9; ++ip) {
    const int c = t.loctp[ip - 1];
    EXPECT_EQ(t.leaf_of(ip), c);
    EXPECT_LE(t.count(c), 8);
  }
}

TEST(PointOctree, RandomPointsSitInOneLeafThatHoldsThem) {
  const int n = 5000;
  const auto pts = random_points(n, 3);
  std::vector<int> lpoib(n);
  for (int i = 0; i < n; ++i) lpoib[i] = i % 5 == 0 ? 0 : (i % 3 == 0 ? -1 : 1);
  Octree t(20000);
  const auto before = pts;
  ASSERT_EQ(t.build(pts, lpoib), 0);
  EXPECT_EQ(std::memcmp(before.data(), pts.data(), pts.size() * sizeof(double)), 0);
  std::vector<int> seen(n, 0);
  for (int c = 1; c <= t.nocta; ++c) {
    EXPECT_LE(t.count(c), 8);
    for (int s = 1; s <= t.count(c); ++s) {
      const int ip = t.li(s, c);
      ++seen[ip - 1];
      EXPECT_EQ(t.loctp[ip - 1], c);
      for (int a = 0; a < 3; ++a) {
        EXPECT_LE(t.ro(2 * a + 1, c), pts[3 * (ip - 1) + a]);
        EXPECT_LT(pts[3 * (ip - 1) + a], t.ro(2 * a + 2, c));
      }
    }
  }
  for (int i = 0; i < n; ++i) EXPECT_EQ(seen[i], lpoib[i] != 0 ? 1 : 0) << i;
}

TEST(PointOctree, QueriesReturnThePointsOfEveryLeafThatMeetsTheBox) {
  const auto pts = random_points(3000, 4);
  Octree t(10000);
  ASSERT_EQ(t.build(pts), 0);
  Rng r{77};
  for (int q = 0; q < 300; ++q) {
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      const double u = r.next(), v = r.next() * 0.3;
      lo[a] = u - v;
      hi[a] = u + v;
    }
    int ierro = -1;
    const auto got = t.query(lo, hi, &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(std::multiset<int>(got.begin(), got.end()), t.oracle(lo, hi)) << "query " << q;
    // Every point inside the box is among them.
    for (int ip = 1; ip <= 3000; ++ip) {
      bool inside = true;
      for (int a = 0; a < 3; ++a)
        inside = inside && lo[a] <= pts[3 * (ip - 1) + a] && pts[3 * (ip - 1) + a] <= hi[a];
      if (inside) {
        EXPECT_NE(std::find(got.begin(), got.end(), ip), got.end());
      }
    }
  }
  const double all_lo[3] = {0, 0, 0}, all_hi[3] = {1, 1, 1};
  int ierro = -1;
  auto all = t.query(all_lo, all_hi, &ierro);
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), 3000u);
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(all[i], i + 1);
}

TEST(PointOctree, ABoxTouchingAFaceCollectsThatOctant) {
  std::vector<double> pts;
  for (int i = 0; i < 5; ++i) pts.insert(pts.end(), {0.1 + 0.05 * i, 0.2, 0.2});  // child 1
  for (int i = 0; i < 4; ++i) pts.insert(pts.end(), {0.6 + 0.05 * i, 0.2, 0.2});  // child 2
  Octree t(100);
  ASSERT_EQ(t.build(pts), 0);
  ASSERT_EQ(t.nocta, 9);
  int ierro = -1;
  const double lo[3] = {0.5, 0.0, 0.0}, hi[3] = {0.55, 0.4, 0.4};
  EXPECT_EQ(t.query(lo, hi, &ierro), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const double lo2[3] = {std::nextafter(0.5, 1.0), 0.0, 0.0};
  EXPECT_EQ(t.query(lo2, hi, &ierro), (std::vector<int>{6, 7, 8, 9}));
  // Closed on the far side too: a box ending on the plane x = 0.5 reaches child 2.
  const double lo3[3] = {0.0, 0.0, 0.0}, hi3[3] = {0.5, 0.4, 0.4};
  EXPECT_EQ(t.query(lo3, hi3, &ierro).size(), 9u);
}

TEST(PointOctree, EmptyAndRootLeafQueries) {
  const double lo[3] = {2, 2, 2}, hi[3] = {3, 3, 3};
  Octree empty(10);
  ASSERT_EQ(empty.build(random_points(4, 5), {0, 0, 0, 0}), 0);
  int ierro = -1;
  EXPECT_TRUE(empty.query(lo, hi, &ierro).empty());
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(empty.loctp, (std::vector<int>{-1, -1, -1, -1}));

  Octree root(10);
  ASSERT_EQ(root.build(random_points(3, 6)), 0);
  EXPECT_EQ(root.query(lo, hi, &ierro), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ierro, 0);
}

TEST(PointOctree, AFullResultListKeepsWholeLeavesAndReportsOnRequest) {
  const auto pts = random_points(500, 7);
  Octree t(2000);
  ASSERT_EQ(t.build(pts), 0);
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  int ierro = -1;
  const auto whole = t.query(lo, hi, &ierro);
  for (int mclop : {1, 20, 137}) {
    std::vector<int> got;
    const std::string out = capture_stdout([&] { got = t.query(lo, hi, &ierro, mclop, 1); });
    EXPECT_EQ(ierro, 1);
    ASSERT_LE(static_cast<int>(got.size()), mclop);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin()));
    // The next leaf would not have fitted.
    const int next_leaf = t.loctp[whole[got.size()] - 1];
    EXPECT_GT(static_cast<int>(got.size()) + t.count(next_leaf), mclop);
    const int needed = static_cast<int>(got.size()) + t.count(next_leaf);
    EXPECT_EQ(out, " please increase mclop in sub closp30,\n needed at least: " + i10(needed) +
                       " current: " + i10(mclop) + "\n");
    const std::string quiet = capture_stdout([&] { t.query(lo, hi, &ierro, mclop, 0); });
    EXPECT_EQ(quiet, "");
    EXPECT_EQ(ierro, 1);
  }
}

TEST(PointOctree, WorkListOverflowsReturnNothing) {
  const auto pts = random_points(2000, 8);
  Octree t(10000);
  ASSERT_EQ(t.build(pts), 0);
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  const dravik::detail::OctantView v{11, 6, t.locta.data(), t.rocta.data()};
  std::vector<int> a(64), b(64), c(64);
  // Eight children of the root fit in 8; the next level's children do not.
  auto q = dravik::detail::octant_box_leaves(v, lo, hi, 8, a.data(), b.data(), c.data());
  EXPECT_EQ(q.status, dravik::detail::OctantQuery::children_full);
  EXPECT_EQ(q.needed, 64);
  // With room for 64 children, leaves and octants to check pile up past 64.
  q = dravik::detail::octant_box_leaves(v, lo, hi, 64, a.data(), b.data(), c.data());
  EXPECT_NE(q.status, dravik::detail::OctantQuery::ok);

  // A large octree overflows the fixed lists of closp30 itself.
  const auto many = random_points(300000, 9);
  Octree big(400000);
  ASSERT_EQ(big.build(many), 0);
  int ierro = -1;
  std::vector<int> got{0};
  const std::string out = capture_stdout([&] { got = big.query(lo, hi, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_TRUE(got.empty());
  // With the points spread evenly, the children of one level overflow first.
  EXPECT_EQ(out.rfind(" please increase mochk in sub closp30,\n needed at least:", 0), 0u) << out;
}

TEST(PointOctree, OctantCapacityFailsWithTheFourLineMessage) {
  const auto pts = random_points(200, 10);
  Octree t(20);
  int ierro = -1;
  const std::string out = capture_stdout([&] { ierro = t.build(pts); });
  EXPECT_EQ(ierro, 1);
  EXPECT_LE(t.nocta, 20);
  const std::string head = " please increase mocta in ocpoprv\n did ipoin=";
  const std::size_t at = out.find(head);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find(" points out of npoin=     200\n and mocta=      20\n"
                     " recommended action: increse mpoin in dravik.inp.para\n",
                     at),
            at + head.size() + 8)
      << out;
  EXPECT_EQ(std::count(t.loctp.begin(), t.loctp.end(), -1), 200);

  // Not even a root fits.
  Octree none(0);
  const std::string out0 = capture_stdout([&] { ierro = none.build(pts); });
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out0.find(" and mocta=       0\n"), std::string::npos) << out0;
}

TEST(PointOctree, ALeafWiderThan101PointsEndsTheRunWithTheBufferCode) {
  int ndimn = 3, npoci = 105, npocr = 6, mocta = 10, mpoin = 1, nocta = 1, npoin = 1, ip = 1;
  int ierro = 0;
  std::vector<int> locta(105 * 10, 0);
  std::vector<double> rocta(60, 0.0), coord{0.5, 0.5, 0.5};
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] {
      ocpnw3an(&ndimn, &npoci, &npocr, &mocta, &mpoin, &nocta, &npoin, &ip, locta.data(),
               coord.data(), rocta.data(), &ierro);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(out.find(" please increase mpolo, needed: "), std::string::npos) << out;
  EXPECT_EQ(locta[104], 0);
}

// Octrees built and searched on several threads at once give the answers of one thread.
TEST(PointOctree, ThreadsBuildAndSearchTheirOwnOctrees) {
  const auto pts = random_points(4000, 11);
  const double lo[3] = {0.2, 0.3, 0.1}, hi[3] = {0.6, 0.5, 0.9};
  Octree ref(20000);
  ASSERT_EQ(ref.build(pts), 0);
  int ierro = -1;
  const auto expect = ref.query(lo, hi, &ierro);
  std::vector<std::vector<int>> got(4);
  std::vector<std::thread> pool;
  for (int k = 0; k < 4; ++k)
    pool.emplace_back([&, k] {
      for (int round = 0; round < 5; ++round) {
        Octree t(20000);
        if (t.build(pts) != 0) return;
        int e = -1;
        got[k] = t.query(lo, hi, &e);
        if (e != 0) got[k].clear();
      }
    });
  for (auto& th : pool) th.join();
  for (const auto& g : got) EXPECT_EQ(g, expect);
}

// The work lists of closp30 are not on the caller's stack: a thread with a stack far smaller
// than those lists runs a query.
TEST(PointOctree, AQueryRunsOnASmallStack) {
  struct Job {
    Octree* t = nullptr;
    std::vector<int> out;
    int ierro = -1;
  };
  const auto pts = random_points(1000, 12);
  Octree t(5000);
  ASSERT_EQ(t.build(pts), 0);
  Job job;
  job.t = &t;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t th;
  auto run = [](void* p) -> void* {
    auto* j = static_cast<Job*>(p);
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    j->out = j->t->query(lo, hi, &j->ierro);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&th, &attr, run, &job), 0);
  pthread_join(th, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(job.ierro, 0);
  EXPECT_EQ(job.out.size(), 1000u);
}

TEST(PointOctree, BuildingFromPhysicalCoordinatesLeavesThemUntouched) {
  auto pts = random_points(700, 13);
  for (std::size_t i = 0; i < pts.size(); ++i) pts[i] = pts[i] * (i % 3 == 0 ? 170.0 : 3.0) - 50;
  const auto before = pts;
  std::vector<int> lpoib(700, 1);
  lpoib[5] = 0;
  Octree t(5000);
  t.loctp.assign(700, -1);
  DravikOctree rec{};
  rec.npoci = 11;
  rec.npocr = 6;
  rec.mocta = t.mocta;
  rec.locta = t.locta.data();
  rec.rocta = t.rocta.data();
  rec.loctp = t.loctp.data();
  int ierro = -1;
  dravik::detail::build_point_octree(rec, 700, pts.data(), lpoib.data(), ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(std::memcmp(before.data(), pts.data(), pts.size() * sizeof(double)), 0);
  // The map is that of the unit-box routines, over all points.
  auto copy = before;
  int ndimn = 3, npoin = 700;
  double comin[3], cosca;
  scacof(&ndimn, &npoin, copy.data(), comin, &cosca);
  EXPECT_EQ(rec.cosca, cosca);
  for (int a = 0; a < 3; ++a) EXPECT_EQ(rec.comin[a], comin[a]);
  t.nocta = rec.nocta;
  for (int ip = 1; ip <= 700; ++ip) {
    const int c = t.loctp[ip - 1];
    if (ip == 6) {
      EXPECT_EQ(c, -1);
      continue;
    }
    ASSERT_GT(c, 0);
    EXPECT_EQ(t.leaf_of(ip), c);
    for (int a = 0; a < 3; ++a) {
      EXPECT_LE(t.ro(2 * a + 1, c), copy[3 * (ip - 1) + a]);
      EXPECT_LT(copy[3 * (ip - 1) + a], t.ro(2 * a + 2, c));
    }
  }
}

TEST(PointOctree, MarkedQueryLeavesStampedPointsOut) {
  const std::vector<double> coord = random_points(3000, 77);
  Octree o(4000);
  ASSERT_EQ(o.build(coord), 0);
  const double lo[3] = {0.2, 0.1, 0.3}, hi[3] = {0.7, 0.6, 0.9};
  int ierro = -1;
  const std::vector<int> all = o.query(lo, hi, &ierro);
  ASSERT_EQ(ierro, 0);
  ASSERT_GT(all.size(), 100u);
  auto marked = [&](const std::vector<int>& pmark, int mark, int mclop) {
    std::vector<int> lclop(mclop + 1, -4);
    int nclop = -1, err = -1;
    const int iprin = 0;
    closp30mrk(&o.ndimn, &o.npoci, &o.npocr, &mclop, &nclop, &o.nocta, lclop.data(), o.locta.data(),
               o.rocta.data(), lo, hi, &mark, pmark.data(), &err, &iprin);
    EXPECT_EQ(lclop[mclop], -4);
    return std::make_pair(err, std::vector<int>(lclop.begin(), lclop.begin() + std::max(nclop, 0)));
  };
  // Every third point stamped: the others, in the order of the plain query.
  std::vector<int> pmark(3000, 0);
  for (int p = 1; p <= 3000; p += 3) pmark[p - 1] = 7;
  std::vector<int> expect;
  for (int p : all)
    if (pmark[p - 1] != 7) expect.push_back(p);
  auto [err, got] = marked(pmark, 7, 60001);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(got, expect);
  // All stamped: nothing, and no error.
  std::fill(pmark.begin(), pmark.end(), 7);
  std::tie(err, got) = marked(pmark, 7, 60001);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(got.empty());
}

}  // namespace
