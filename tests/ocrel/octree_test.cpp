// The octree of items: nearest and box queries against brute force, the split rules and their
// limits, projection, failures (bad input, allocation), release, and the by-address twins.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "fixture.h"
#include "host_jump.h"

namespace {

using namespace ocrel_test;
using dravik::detail::LnkSct;
using dravik::detail::OctMshSct;
using dravik::detail::OctSct;

// Items in packed arrays: 3 doubles a vertex, 2 ints an edge, 3 ints a triangle (1-based).
struct Items {
  std::vector<double> crd;
  std::vector<int> edg, tri;
  int nv() const { return static_cast<int>(crd.size() / 3); }
  int ne() const { return static_cast<int>(edg.size() / 2); }
  int nt() const { return static_cast<int>(tri.size() / 3); }
  V3 ver(int v) const { return {crd[3 * v - 3], crd[3 * v - 2], crd[3 * v - 1]}; }
  int add(const V3& p) {
    crd.insert(crd.end(), p.begin(), p.end());
    return nv();
  }
};

// Vertices 1 and 2 at the corners of the unit cube, which give the octree its box.
Items unit_box() {
  Items it;
  it.add({0, 0, 0});
  it.add({1, 1, 1});
  return it;
}

int64_t build(const Items& it) {
  const double* c = it.crd.data();
  const int* e = it.ne() ? it.edg.data() : nullptr;
  const int* t = it.nt() ? it.tri.data() : nullptr;
  return QtlNewOctree(it.nv(), c, c + 3, it.ne(), e, e ? e + 2 : nullptr, it.nt(), t,
                      t ? t + 3 : nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr,
                      nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr);
}

// An octree released at the end of the scope.
struct Tree {
  int64_t h;
  explicit Tree(const Items& it) : h(build(it)) {}
  ~Tree() { QtlFreeOctree(h); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  OctMshSct& rec() const { return *reinterpret_cast<OctMshSct*>(h); }
};

Items random_items(uint64_t seed, int nv, int ne, int nt, double len = 0.05) {
  std::mt19937_64 rng(seed);
  Items it;
  for (int v = 0; v < nv; v++) it.add(random_point(rng));
  // Short edges and small triangles, each from a fresh point and points near it.
  std::uniform_real_distribution<double> off(-len, len);
  const auto near = [&](const V3& p) {
    return it.add({p[0] + off(rng), p[1] + off(rng), p[2] + off(rng)});
  };
  for (int e = 0; e < ne; e++) {
    const int a = it.add(random_point(rng));
    it.edg.insert(it.edg.end(), {a, near(it.ver(a))});
  }
  for (int t = 0; t < nt; t++) {
    const int a = it.add(random_point(rng));
    it.tri.insert(it.tri.end(), {a, near(it.ver(a)), near(it.ver(a))});
  }
  return it;
}

// The library's own distance measure of an item, applied to every item: the brute force.
struct Measure {
  const Items& it;
  std::unique_ptr<MshSct> msh = std::make_unique<MshSct>();
  explicit Measure(const Items& items) : it(items) {
    msh->VerCrd = reinterpret_cast<const char*>(it.crd.data());
    msh->VerSiz = 3 * sizeof(double);
    msh->TriIdx = reinterpret_cast<const char*>(it.tri.data());
    msh->TriSiz = 3 * sizeof(int);
  }
  double operator()(int typ, int i, const V3& p) const {
    if (typ == 0) return d2(p, it.ver(i));
    if (typ == 1) {
      Seg s(it.ver(it.edg[2 * i - 2]), it.ver(it.edg[2 * i - 1]));
      return DisVerEdg(p.data(), &s.e);
    }
    return DisVerTri(msh.get(), p.data(), i);
  }
  int count(int typ) const { return typ == 0 ? it.nv() : (typ == 1 ? it.ne() : it.nt()); }
  // The first item of least measure, and that measure.
  std::pair<int, double> nearest(int typ, const V3& p) const {
    int best = 0;
    double d = DBL_MAX;
    for (int i = 1; i <= count(typ); i++) {
      const double m = (*this)(typ, i, p);
      if (m < d) d = m, best = i;
    }
    return {best, d};
  }
};

TEST(OcrelOctree, NearestEqualsBruteForceForEachKind) {
  const Items it = random_items(1, 10000, 10000, 10000);
  Tree tree(it);
  ASSERT_NE(tree.h, 0);
  const Measure m(it);
  std::mt19937_64 rng(2);
  for (int typ = 0; typ < 3; typ++) {
    int wrong = 0;
    for (int q = 0; q < 1000; q++) {
      // Most inside the cloud, some around and far outside the root cube.
      const V3 p = q % 10 == 0 ? random_point(rng, -3, 4) : random_point(rng, -0.05, 1.05);
      double dis = -1;
      const int got = QtlGetNearest(tree.h, typ, p.data(), &dis, 0);
      const auto [want, d] = m.nearest(typ, p);
      wrong += got != want;
      EXPECT_EQ(got, want) << "kind " << typ << " query " << q;
      EXPECT_EQ(dis, std::sqrt(d)) << "kind " << typ << " query " << q;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(OcrelOctree, NearestMeasuresAreTrueDistances) {
  const Items it = random_items(3, 100, 2000, 2000, 0.2);
  Tree tree(it);
  std::mt19937_64 rng(4);
  for (int q = 0; q < 300; q++) {
    const V3 p = random_point(rng, -0.2, 1.2);
    double dis;
    int e = QtlGetNearest(tree.h, 1, p.data(), &dis, 0);
    double exact = HUGE_VAL;
    for (int i = 0; i < it.ne(); i++)
      exact = std::min(
          exact, d2(p, closest_on_segment(p, it.ver(it.edg[2 * i]), it.ver(it.edg[2 * i + 1]))));
    EXPECT_NEAR(dis * dis, exact, 1e-9);
    EXPECT_GT(e, 0);
    int t = QtlGetNearest(tree.h, 2, p.data(), &dis, 0);
    exact = HUGE_VAL;
    for (int i = 0; i < it.nt(); i++)
      exact = std::min(
          exact, d2(p, closest_on_triangle(p, it.ver(it.tri[3 * i]), it.ver(it.tri[3 * i + 1]),
                                           it.ver(it.tri[3 * i + 2]))));
    EXPECT_NEAR(dis * dis, exact, 1e-9);
    EXPECT_GT(t, 0);
  }
}

// Whether item i of a kind meets a box, exactly.
bool meets(const Items& it, int typ, int i, const V3& mn, const V3& mx) {
  if (typ == 0) {
    const V3 p = it.ver(i);
    return mn[0] <= p[0] && p[0] <= mx[0] && mn[1] <= p[1] && p[1] <= mx[1] && mn[2] <= p[2] &&
           p[2] <= mx[2];
  }
  // Items whose own box misses the query box are out before the separating axes.
  const auto apart = [&](std::initializer_list<V3> pts) {
    for (int k = 0; k < 3; k++) {
      double lo = HUGE_VAL, hi = -HUGE_VAL;
      for (const V3& p : pts) lo = std::min(lo, p[k]), hi = std::max(hi, p[k]);
      if (hi < mn[k] || lo > mx[k]) return true;
    }
    return false;
  };
  if (typ == 1) {
    const V3 a = it.ver(it.edg[2 * i - 2]), b = it.ver(it.edg[2 * i - 1]);
    return !apart({a, b}) && sat_gap({a, b}, {sub(b, a)}, mn, mx) <= 0;
  }
  const V3 a = it.ver(it.tri[3 * i - 3]), b = it.ver(it.tri[3 * i - 2]),
           c = it.ver(it.tri[3 * i - 1]);
  return !apart({a, b, c}) && sat_gap({a, b, c}, {sub(b, a), sub(c, b), sub(a, c)}, mn, mx) <= 0;
}

TEST(OcrelOctree, BoxQueriesAreSupersetsThatFilterToBruteForce) {
  const Items it = random_items(5, 10000, 5000, 5000);
  Tree tree(it);
  const Measure m(it);
  std::mt19937_64 rng(6);
  std::vector<int> got(it.nv() + 1), again(it.nv() + 1);
  for (int typ = 0; typ < 3; typ++)
    for (int q = 0; q < 100; q++) {
      const V3 mn = random_point(rng, -0.1, 1);
      const V3 mx = add(mn, random_point(rng, 0, q % 4 == 0 ? 0.5 : 0.1));
      const int n = QtlGetBoundingBox(tree.h, typ, static_cast<int>(got.size()), got.data(),
                                      mn.data(), mx.data());
      const std::set<int> found(got.begin(), got.begin() + n);
      EXPECT_EQ(static_cast<int>(found.size()), n) << "an item reported twice";
      std::set<int> filtered, brute;
      for (int i : found) {
        ASSERT_GE(i, 1);
        ASSERT_LE(i, m.count(typ));
        if (meets(it, typ, i, mn, mx)) filtered.insert(i);
      }
      for (int i = 1; i <= m.count(typ); i++)
        if (meets(it, typ, i, mn, mx)) brute.insert(i);
      EXPECT_EQ(filtered, brute) << "kind " << typ << " query " << q;
      // The flags are cleared: the same query gives the same list; a shorter one its prefix.
      const int n2 = QtlGetBoundingBox(tree.h, typ, static_cast<int>(again.size()), again.data(),
                                       mn.data(), mx.data());
      ASSERT_EQ(n2, n);
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, again.begin()));
      if (n > 3) {
        EXPECT_EQ(QtlGetBoundingBox(tree.h, typ, 3, again.data(), mn.data(), mx.data()), 3);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + 3, again.begin()));
      }
    }
  int none[1];
  const V3 lo{0, 0, 0}, hi{1, 1, 1};
  EXPECT_EQ(QtlGetBoundingBox(tree.h, 0, 0, none, lo.data(), hi.data()), 0);
  EXPECT_EQ(QtlGetBoundingBox(tree.h, 3, 1, none, lo.data(), hi.data()), 0);  // no such kind
}

void leaves(const OctSct& o, const std::function<void(const OctSct&)>& fn) {
  if (!o.sub) return fn(o);
  for (int c = 0; c < 8; c++) leaves(o.son[c], fn);
}

TEST(OcrelOctree, VertexOnASplittingPlaneIsLinkedTwiceReportedOnce) {
  Items it = unit_box();
  double mid;
  {
    Tree first(it);
    mid = 0.5 * first.rec().bnd[0][0] + 0.5 * first.rec().bnd[1][0];
  }
  const int v = it.add({mid, 0.3, 0.3});
  Tree tree(it);
  int links = 0;
  leaves(tree.rec().oct, [&](const OctSct& o) {
    for (const LnkSct* l = o.lnk; l; l = l->nex) links += l->idx == v;
  });
  EXPECT_EQ(links, 2);
  int out[8];
  const V3 mn{mid - 0.01, 0.29, 0.29}, mx{mid + 0.01, 0.31, 0.31};
  ASSERT_EQ(QtlGetBoundingBox(tree.h, 0, 8, out, mn.data(), mx.data()), 1);
  EXPECT_EQ(out[0], v);
}

TEST(OcrelOctree, GridLevelFollowsTheNumberOfItems) {
  // The same point repeated (stride 0): nothing can split, so the counts alone matter.
  const double p[3] = {0.25, 0.5, 0.75};
  struct Case {
    int n, lvl;
  } cases[] = {{1, 3}, {409599, 3}, {409600, 4}};
  for (const Case& c : cases) {
    const int64_t h = QtlNewOctree(c.n, p, p, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr,
                                   nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr,
                                   nullptr, 0, nullptr, nullptr);
    ASSERT_NE(h, 0);
    const OctMshSct& o = *reinterpret_cast<OctMshSct*>(h);
    EXPECT_EQ(o.GrdLvl, c.lvl) << c.n;
    EXPECT_EQ(o.NmbBuc, 1 << c.lvl) << c.n;
    EXPECT_EQ(o.MaxSiz, 0);
    EXPECT_EQ(o.oct.sub, 0);
    EXPECT_EQ(o.NmbOct, 0);
    double dis;
    const double q[3] = {0.25, 0.5, 1.75};
    EXPECT_EQ(QtlGetNearest(h, 0, q, &dis, 0), c.n);  // the last linked heads the root's list
    EXPECT_EQ(dis, 1);
    QtlFreeOctree(h);
  }
}

TEST(OcrelOctree, FirstItemsSplitDownToTheGridLevel) {
  Items it = unit_box();
  Tree tree(it);
  // The first vertex splits the root and moves to a child without a split test; the second
  // arrives in an empty child of level 1, which splits.
  EXPECT_EQ(tree.rec().oct.sub, 1);
  EXPECT_EQ(tree.rec().NmbOct, 16);
  EXPECT_EQ(tree.rec().MaxLvl, 2);
  EXPECT_EQ(tree.rec().oct.son[0].sub, 0);
  EXPECT_EQ(tree.rec().oct.son[0].NmbVer, 1);
  EXPECT_EQ(tree.rec().oct.son[7].sub, 1);
}

TEST(OcrelOctree, CoincidentPointsSplitOncePerArrivalUpToLevelTen) {
  // After the first 19, each coincident point splits the leaf holding them one level deeper,
  // from level 3 to level 10, and no further however many arrive.
  struct Case {
    int n, lvl;
  } cases[] = {{1, 3}, {19, 3}, {20, 4}, {21, 5}, {26, 10}, {27, 10}, {1000, 10}, {5000, 10}};
  for (const Case& c : cases) {
    Items it = unit_box();
    for (int i = 0; i < c.n; i++) it.add({0.6, 0.6, 0.6});
    Tree tree(it);
    ASSERT_NE(tree.h, 0);
    EXPECT_EQ(tree.rec().MaxLvl, c.lvl) << c.n;
    const V3 p{0.6, 0.6, 0.6};
    double dis;
    const int got = QtlGetNearest(tree.h, 0, p.data(), &dis, 0);
    EXPECT_GE(got, 3);
    EXPECT_EQ(dis, 0);
    std::vector<int> out(c.n + 10);
    const V3 mn{0.59, 0.59, 0.59}, mx{0.61, 0.61, 0.61};
    const int n = QtlGetBoundingBox(tree.h, 0, static_cast<int>(out.size()), out.data(), mn.data(),
                                    mx.data());
    std::set<int> s(out.begin(), out.begin() + n);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(static_cast<int>(s.size()), c.n);
  }
}

TEST(OcrelOctree, BoxesTooSmallToHalveAreNotSplit) {
  // Two vertices one rounding step apart and many on one of them: below a few levels the
  // octants' centres round onto their sides, and splitting them would copy every item into
  // all eight children, level after level.
  Items it;
  it.add({1, 1, 1});
  it.add({std::nextafter(1.0, 2.0), 1, 1});
  for (int i = 0; i < 500; i++) it.add({1, 1, 1});
  Tree tree(it);
  ASSERT_NE(tree.h, 0);
  EXPECT_LE(tree.rec().MaxLvl, 2);
  EXPECT_LE(tree.rec().NmbOct, 16);
  const V3 p{1, 1, 2};
  double dis;
  const int got = QtlGetNearest(tree.h, 0, p.data(), &dis, 0);
  EXPECT_NE(got, 2);
  EXPECT_EQ(dis, 1);
  std::vector<int> out(600);
  const V3 mn{0.5, 0.5, 0.5}, mx{1.5, 1.5, 1.5};
  EXPECT_EQ(QtlGetBoundingBox(tree.h, 0, 600, out.data(), mn.data(), mx.data()), 502);
}

TEST(OcrelOctree, CoincidentEdgesAndTrianglesStopAtLevelTen) {
  Items it = unit_box();
  const int a = it.add({0.6, 0.6, 0.6}), b = it.add({0.6001, 0.6, 0.6}),
            c = it.add({0.6, 0.6001, 0.6});
  for (int i = 0; i < 300; i++) {
    it.edg.insert(it.edg.end(), {a, b});
    it.tri.insert(it.tri.end(), {a, b, c});
  }
  Tree tree(it);
  ASSERT_NE(tree.h, 0);
  EXPECT_LE(tree.rec().MaxLvl, 10);
  const V3 p{0.6, 0.6, 0.61};
  double dis;
  EXPECT_GE(QtlGetNearest(tree.h, 1, p.data(), &dis, 0), 1);
  EXPECT_NEAR(dis, 0.01, 1e-12);
  EXPECT_GE(QtlGetNearest(tree.h, 2, p.data(), &dis, 0), 1);
  EXPECT_NEAR(dis, 0.01, 1e-12);
}

TEST(OcrelOctree, ATrianglesAspectSetsTheCapacityOfItsLeaf) {
  // A small triangle inside one octant of the grid level: its leaf keeps its aspect value
  // and a capacity of 20 times it, at most 255.
  struct Case {
    double h;  // height over a base of 0.01: aspect floor(sqrt(2 * 0.01 / h))
    int ani, cap;
  } cases[] = {{0.01 * std::sqrt(3.0) / 2, 1, 20}, {0.02 / 30, 5, 100}, {0.02 / 420, 20, 255}};
  for (const Case& c : cases) {
    Items it = unit_box();
    const int a = it.add({0.56, 0.56, 0.56}), b = it.add({0.57, 0.56, 0.56}),
              d = it.add({0.565, 0.56 + c.h, 0.56});
    it.tri.insert(it.tri.end(), {a, b, d});
    Tree tree(it);
    const OctSct* o = &tree.rec().oct;
    const double* mn = tree.rec().bnd[0];
    const double* mx = tree.rec().bnd[1];
    double lo[3] = {mn[0], mn[1], mn[2]}, hi[3] = {mx[0], mx[1], mx[2]};
    while (o->sub) {
      int child = 0;
      for (int k = 0; k < 3; k++) {
        const double mid = 0.5 * lo[k] + 0.5 * hi[k];
        if (0.565 >= mid)
          child |= 1 << k, lo[k] = mid;
        else
          hi[k] = mid;
      }
      o = &o->son[child];
    }
    EXPECT_EQ(o->lvl, 3);
    EXPECT_EQ(o->NmbFac, 1);
    EXPECT_EQ(o->ani, c.ani) << c.h;
    EXPECT_EQ(o->MaxItm, c.cap) << c.h;
  }
}

TEST(OcrelOctree, TiesGoToTheItemMetFirst) {
  // Two points in one leaf that a split filled: the split walked the list from its head, so
  // the first inserted heads the new leaf.
  for (bool swap : {false, true}) {
    Items it;
    it.add(swap ? V3{0.01, 0, 0} : V3{0, 0, 0});
    it.add(swap ? V3{0, 0, 0} : V3{0.01, 0, 0});
    it.add({1, 1, 1});
    Tree tree(it);
    const V3 p{0.005, 0, 0};
    double dis;
    EXPECT_EQ(QtlGetNearest(tree.h, 0, p.data(), &dis, 0), 1) << swap;
    EXPECT_EQ(dis, 0.005);
  }
  // Two points that arrived one after the other in a leaf of the grid level: the later heads it.
  Items it = unit_box();
  it.add({0.5625, 0.5625, 0.5625});
  it.add({0.59375, 0.5625, 0.5625});
  Tree tree(it);
  const V3 p{0.578125, 0.5625, 0.5625};
  double dis;
  EXPECT_EQ(QtlGetNearest(tree.h, 0, p.data(), &dis, 0), 4);
  EXPECT_EQ(dis, 0.015625);
}

TEST(OcrelOctree, NearestWithALimitAndForAnEmptyKind) {
  Items it = unit_box();
  Tree tree(it);
  const V3 p{0.5, 0, 0};
  double dis;
  EXPECT_EQ(QtlGetNearest(tree.h, 0, p.data(), &dis, 0.4), 0);
  EXPECT_EQ(dis, 0.4);
  EXPECT_EQ(QtlGetNearest(tree.h, 0, p.data(), &dis, 0.6), 1);
  EXPECT_EQ(dis, 0.5);
  EXPECT_EQ(QtlGetNearest(tree.h, 0, p.data(), &dis, -1), 1);
  EXPECT_EQ(QtlGetNearest(tree.h, 1, p.data(), &dis, 0), 0);  // no edges: every bucket seen
  EXPECT_EQ(dis, std::sqrt(DBL_MAX));
  EXPECT_EQ(QtlGetNearest(tree.h, 7, p.data(), &dis, 0), 0);
}

TEST(OcrelOctree, StampsThatComeRoundAgainAreCleared) {
  Items it = unit_box();
  it.add({0.5, 0.5, 0.5});
  Tree tree(it);
  const Measure m(it);
  double dis;
  // A query for a kind without items stamps every bucket with the first stamp.
  const V3 o{0.5, 0.5, 0.5};
  ASSERT_EQ(QtlGetNearest(tree.h, 1, o.data(), &dis, 0), 0);
  ASSERT_EQ(tree.rec().tag, 1u);
  // The bucket of this point holds nothing: its nearest vertex is found only by the walk to
  // other buckets, which a stale stamp equal to the query's own would stop.
  const V3 p{0.05, 0.95, 0.05};
  const int want = m.nearest(0, p).first;
  ASSERT_EQ(want, 3);
  tree.rec().tag = UINT32_MAX - 1;
  for (int q = 0; q < 4; q++) EXPECT_EQ(QtlGetNearest(tree.h, 0, p.data(), &dis, 0), want) << q;
  EXPECT_LT(tree.rec().tag, 16u);  // came round
}

TEST(OcrelOctree, StridesOfAnyWidthAndAlignment) {
  const Items it = random_items(10, 2000, 500, 500);
  Tree plain(it);
  // Vertices 28 bytes apart (doubles off their alignment) and 200 bytes apart.
  for (std::ptrdiff_t stride : {28, 200}) {
    std::vector<char> vbuf(stride * it.nv() + 8), ebuf(stride * it.ne()), tbuf(stride * it.nt());
    char* vb = vbuf.data() + 4;
    for (int v = 0; v < it.nv(); v++) std::memcpy(vb + v * stride, &it.crd[3 * v], 24);
    for (int e = 0; e < it.ne(); e++) std::memcpy(&ebuf[e * stride], &it.edg[2 * e], 8);
    for (int t = 0; t < it.nt(); t++) std::memcpy(&tbuf[t * stride], &it.tri[3 * t], 12);
    const auto* v1 = reinterpret_cast<const double*>(vb);
    const auto* v2 = reinterpret_cast<const double*>(vb + stride);
    const auto* e1 = reinterpret_cast<const int*>(ebuf.data());
    const auto* e2 = reinterpret_cast<const int*>(ebuf.data() + stride);
    const auto* t1 = reinterpret_cast<const int*>(tbuf.data());
    const auto* t2 = reinterpret_cast<const int*>(tbuf.data() + stride);
    const int64_t h = QtlNewOctree(it.nv(), v1, v2, it.ne(), e1, e2, it.nt(), t1, t2, 0, nullptr,
                                   nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr,
                                   nullptr, 0, nullptr, nullptr);
    ASSERT_NE(h, 0);
    std::mt19937_64 rng(11);
    for (int q = 0; q < 200; q++) {
      const V3 p = random_point(rng);
      for (int typ = 0; typ < 3; typ++) {
        double d1, d2_;
        EXPECT_EQ(QtlGetNearest(h, typ, p.data(), &d1, 0),
                  QtlGetNearest(plain.h, typ, p.data(), &d2_, 0));
        EXPECT_EQ(d1, d2_);
      }
    }
    QtlFreeOctree(h);
  }
}

TEST(OcrelOctree, ProjectionOntoOneItem) {
  Items it;
  it.add({0, 0, 0});
  it.add({1, 0, 0});
  it.add({0, 1, 0});
  it.add({1, 1, 1});
  it.edg = {1, 2};
  it.tri = {1, 2, 3};
  Tree tree(it);
  struct Case {
    int typ, itm;
    V3 p;
    int ret;
    V3 at;
  } cases[] = {
      {0, 4, {5, 5, 5}, 1, {1, 1, 1}},
      {1, 1, {0.25, 3, 0}, 2, {0.25, 0, 0}},        // inside the edge
      {1, 1, {2, 1, 0}, 1, {1, 0, 0}},              // beyond its second end
      {1, 1, {-2, 1, 0}, 1, {0, 0, 0}},             // beyond its first end
      {2, 1, {0.25, 0.25, 7}, 3, {0.25, 0.25, 0}},  // over the triangle
      {2, 1, {1, 1, 0}, 2, {0.5, 0.5, 0}},          // beyond the long side
      {2, 1, {0.5, -1, 2}, 2, {0.5, 0, 0}},         // beyond side 0-1
      {2, 1, {2, -1, 0}, 1, {1, 0, 0}},             // beyond a vertex
      // Beyond vertex 0 while its image on the line of the far side lies inside that side.
      {2, 1, {-0.3, -0.2, 0.5}, 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    double out[3] = {-9, -9, -9};
    EXPECT_EQ(QtlProjectVertex(tree.h, c.p.data(), c.typ, c.itm, out), c.ret) << c.p[0];
    for (int i = 0; i < 3; i++) EXPECT_NEAR(out[i], c.at[i], 1e-15) << c.p[0];
  }
  // A zero-length edge holds the image of any point: its own point.
  Items pt;
  pt.add({0, 0, 0});
  pt.add({1, 1, 1});
  pt.add({0.5, 0.5, 0.5});
  pt.add({0.5, 0.5, 0.5});
  pt.edg = {3, 4};
  Tree z(pt);
  const V3 p{0, 0, 0}, q{0.5, 3, 0.5};
  double out[3];
  EXPECT_EQ(QtlProjectVertex(z.h, q.data(), 1, 1, out), 2);
  EXPECT_EQ(out[1], 0.5);
  // Any other kind, or an item out of range, writes nothing.
  double keep[3] = {7, 7, 7};
  EXPECT_EQ(QtlProjectVertex(tree.h, p.data(), 3, 1, keep), 0);
  EXPECT_EQ(QtlProjectVertex(tree.h, p.data(), 1, 2, keep), 0);
  EXPECT_EQ(QtlProjectVertex(tree.h, p.data(), 0, 0, keep), 0);
  EXPECT_EQ(QtlProjectVertex(tree.h, p.data(), 2, 9, keep), 0);
  EXPECT_EQ(keep[0], 7);
}

// The projection of random points onto random triangles, acute and obtuse, near and far:
// the point returned is on the triangle and as near as the exact closest point.
TEST(OcrelOctree, ProjectionOntoATriangleIsItsClosestPoint) {
  std::mt19937_64 rng(21);
  std::uniform_real_distribution<double> u(0, 1);
  int bad = 0, vertices = 0, sides = 0;
  for (int t = 0; t < 200; t++) {
    Items it;
    for (int k = 0; k < 3; k++) it.add(random_point(rng));
    it.tri = {1, 2, 3};
    Tree tree(it);
    const V3 a = it.ver(1), b = it.ver(2), c = it.ver(3);
    const V3 n = cross(sub(b, a), sub(c, a));
    const double area2 = std::sqrt(dot(n, n));
    for (int q = 0; q < 50; q++) {
      const V3 p = random_point(rng, -1, 2);
      double out[3];
      const int ret = QtlProjectVertex(tree.h, p.data(), 2, 1, out);
      const V3 x{out[0], out[1], out[2]}, want = closest_on_triangle(p, a, b, c);
      // On the triangle: the three sub-areas add up to the whole.
      const double s = std::sqrt(dot(cross(sub(b, x), sub(c, x)), cross(sub(b, x), sub(c, x)))) +
                       std::sqrt(dot(cross(sub(c, x), sub(a, x)), cross(sub(c, x), sub(a, x)))) +
                       std::sqrt(dot(cross(sub(a, x), sub(b, x)), cross(sub(a, x), sub(b, x))));
      const double got = std::sqrt(d2(p, x)), best = std::sqrt(d2(p, want));
      const bool ok = ret >= 1 && s - area2 <= 1e-9 && got <= best + 1e-9;
      bad += !ok;
      vertices += ret == 1;
      sides += ret == 2;
      EXPECT_TRUE(ok) << "triangle " << t << " point " << p[0] << " " << p[1] << " " << p[2] << ": "
                      << got << " against " << best << ", return " << ret;
      if (bad > 5) return;
    }
  }
  // Both ways out of the triangle were met.
  EXPECT_GT(vertices, 100);
  EXPECT_GT(sides, 100);
}

TEST(OcrelOctree, InputThatCannotMakeAnOctree) {
  const double c[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const double bad[6] = {0, 0, 0, NAN, 0, 0};
  const double inf[6] = {0, 0, 0, 1, INFINITY, 0};
  const int e_ok[2] = {1, 2}, e_zero[2] = {0, 2}, e_over[2] = {1, 4};
  const int t_over[3] = {1, 2, 4};
  struct Case {
    const char* what;
    int nv;
    const double *c1, *c2;
    int ne;
    const int *e1, *e2;
    int nt;
    const int *t1, *t2;
  } cases[] = {
      {"no vertex", 0, c, c + 3, 0, nullptr, nullptr, 0, nullptr, nullptr},
      {"null coordinates", 3, nullptr, c + 3, 0, nullptr, nullptr, 0, nullptr, nullptr},
      {"null second vertex", 3, c, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr},
      {"negative edges", 3, c, c + 3, -1, e_ok, e_ok, 0, nullptr, nullptr},
      {"null edges", 3, c, c + 3, 1, nullptr, nullptr, 0, nullptr, nullptr},
      {"vertex 0", 3, c, c + 3, 1, e_zero, nullptr, 0, nullptr, nullptr},
      {"vertex beyond", 3, c, c + 3, 1, e_over, nullptr, 0, nullptr, nullptr},
      {"triangle beyond", 3, c, c + 3, 0, nullptr, nullptr, 1, t_over, nullptr},
      {"not a number", 2, bad, bad + 3, 0, nullptr, nullptr, 0, nullptr, nullptr},
      {"infinite", 2, inf, inf + 3, 0, nullptr, nullptr, 0, nullptr, nullptr},
      {"beyond the doubles", 2, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr},
  };
  const double huge[6] = {-1.5e308, 0, 0, 1.5e308, 0, 0};
  cases[10].c1 = huge;
  cases[10].c2 = huge + 3;
  for (const Case& k : cases)
    EXPECT_EQ(QtlNewOctree(k.nv, k.c1, k.c2, k.ne, k.e1, k.e2, k.nt, k.t1, k.t2, 0, nullptr,
                           nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr,
                           0, nullptr, nullptr),
              0)
        << k.what;
  // With a single item of a kind, the address of a second one is not needed.
  const int64_t h =
      QtlNewOctree(3, c, c + 3, 1, e_ok, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0,
                   nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr);
  EXPECT_NE(h, 0);
  QtlFreeOctree(h);
}

TEST(OcrelOctree, NoHandleNoResult) {
  const double p[3] = {0, 0, 0};
  double dis = -1, out[3];
  int itm[4];
  EXPECT_EQ(QtlGetNearest(0, 0, p, &dis, 0), 0);
  EXPECT_EQ(dis, std::sqrt(DBL_MAX));
  EXPECT_EQ(QtlGetBoundingBox(0, 0, 4, itm, p, p), 0);
  EXPECT_EQ(QtlProjectVertex(0, p, 0, 1, out), 0);
  EXPECT_EQ(QtlFreeOctree(0), 0);
  EXPECT_EQ(qtlfreeoctreef77(nullptr), 0);
}

TEST(OcrelOctree, CallerArraysKeepTheirBits) {
  Items it = random_items(12, 500, 200, 200);
  const Items copy = it;
  Tree tree(it);
  std::mt19937_64 rng(13);
  for (int q = 0; q < 50; q++) {
    V3 p = random_point(rng);
    const V3 p0 = p;
    double dis, out[3];
    int itm[2000];
    for (int typ = 0; typ < 3; typ++) {
      const int n = QtlGetNearest(tree.h, typ, p.data(), &dis, 0);
      QtlProjectVertex(tree.h, p.data(), typ, n, out);
      V3 hi = add(p, V3{0.1, 0.1, 0.1});
      QtlGetBoundingBox(tree.h, typ, 2000, itm, p.data(), hi.data());
    }
    EXPECT_EQ(std::memcmp(p.data(), p0.data(), sizeof p), 0);
  }
  EXPECT_EQ(std::memcmp(it.crd.data(), copy.crd.data(), it.crd.size() * sizeof(double)), 0);
  EXPECT_EQ(it.edg, copy.edg);
  EXPECT_EQ(it.tri, copy.tri);
}

TEST(OcrelOctree, ReleaseReportsTheBytesInUse) {
  const Items it = random_items(14, 1000, 100, 100);
  const int64_t h = build(it);
  const OctMshSct& o = *reinterpret_cast<OctMshSct*>(h);
  const int64_t used = o.MemUse;
  // Once built: the item source and its flags, the grid and its queue, the octants and the
  // links laid out; the blocks the build worked in are gone.
  std::size_t links = 0;
  leaves(o.oct, [&](const OctSct& leaf) {
    for (const LnkSct* l = leaf.lnk; l; l = l->nex) links++;
  });
  const std::size_t nbuc = 512, nitm = it.nv() + 1;
  EXPECT_EQ(o.GrdLvl, 3);
  EXPECT_EQ(static_cast<std::size_t>(used),
            sizeof(MshSct) + nitm + nbuc * (sizeof(dravik::detail::BucSct) + sizeof(void*)) +
                links * sizeof(dravik::detail::LnkVer) + o.NmbOct * sizeof(OctSct));
  EXPECT_EQ(QtlFreeOctree(h), used);
}

// Builds the octree of `it` with at most `left` allocations granted; the exit code.
int build_with_allocations(const Items& it, long left, bool as_host, int64_t* h) {
  dravik::detail::ocrel_allocations_left() = left;
  int code = 0;
  const auto call = [&] { *h = build(it); };
  if (as_host)
    code = dravik::test::host_jump(call);
  else
    code = dravik::catch_exit(call);
  dravik::detail::ocrel_allocations_left() = -1;
  return code;
}

TEST(OcrelOctree, FailedAllocationEndsWithTheMemoryExitAndKeepsNothing) {
  // Enough links and octants for several blocks of each, so that every kind of allocation
  // can fail: record, source, flags, grid, queue, links, octant groups.
  const Items it = random_items(15, 120000, 30, 30);
  int failures = 0;
  for (long left = 0; left < 64; left++) {
    int64_t h = -1;
    std::string out;
    int code = 0;
    out = dravik::test::capture_stdout(
        [&] { code = build_with_allocations(it, left, left % 2 == 1, &h); });
    if (code == 0) {
      ASSERT_NE(h, 0);
      EXPECT_GT(left, 6);
      QtlFreeOctree(h);
      break;
    }
    failures++;
    EXPECT_EQ(code, DRAVIK_EXIT_MEMORY) << left;
    EXPECT_EQ(out, "  ## ERROR: DRAVIK: CANNOT ALLOCATE octree ADR (nil) \n") << left;
  }
  EXPECT_GE(failures, 7);
  EXPECT_EQ(dravik::detail::entry_depth(), 0);
}

TEST(OcrelOctree, CountersAddUpWhenOctreesAreBuiltOnSeveralThreads) {
  const Items it = random_items(16, 300, 300, 300);
  auto before = std::array<int, 10>{};
  std::memcpy(before.data(), CptRej, sizeof CptRej);
  QtlFreeOctree(build(it));
  std::array<int, 10> one{};
  for (int i = 0; i < 10; i++) one[i] = CptRej[i] - before[i];
  ASSERT_GT(one[0], 1000);
  ASSERT_GT(one[6], 1000);
  const int threads = 6, rounds = 5;
  std::memcpy(before.data(), CptRej, sizeof CptRej);
  std::vector<std::thread> pool;
  for (int k = 0; k < threads; k++)
    pool.emplace_back([&] {
      for (int r = 0; r < rounds; r++) QtlFreeOctree(build(it));
    });
  for (auto& th : pool) th.join();
  for (int i = 0; i < 10; i++) EXPECT_EQ(CptRej[i] - before[i], threads * rounds * one[i]) << i;
}

TEST(OcrelOctree, ByAddressTwinsGiveTheSameAnswers) {
  const Items it = random_items(17, 2000, 300, 300);
  Tree tree(it);
  const int nv = it.nv(), ne = it.ne(), nt = it.nt(), zero = 0;
  const int64_t h = qtlnewoctreef77(&nv, it.crd.data(), it.crd.data() + 3, &ne, it.edg.data(),
                                    it.edg.data() + 2, &nt, it.tri.data(), it.tri.data() + 3, &zero,
                                    nullptr, nullptr, &zero, nullptr, nullptr, &zero, nullptr,
                                    nullptr, &zero, nullptr, nullptr, &zero, nullptr, nullptr);
  ASSERT_NE(h, 0);
  std::mt19937_64 rng(18);
  std::vector<int> a(3000), b(3000);
  const int cap = 3000;
  for (int q = 0; q < 100; q++) {
    const V3 p = random_point(rng), hi = add(p, V3{0.2, 0.2, 0.2});
    for (int typ = 0; typ < 3; typ++) {
      double d1, d2_;
      const double lim = q % 2 ? 0.05 : 0;
      EXPECT_EQ(qtlgetnearestf77(&h, &typ, p.data(), &d1, &lim),
                QtlGetNearest(tree.h, typ, p.data(), &d2_, lim));
      EXPECT_EQ(d1, d2_);
      const int n1 = qtlgetboundingboxf77(&h, &typ, &cap, a.data(), p.data(), hi.data());
      const int n2 = QtlGetBoundingBox(tree.h, typ, cap, b.data(), p.data(), hi.data());
      ASSERT_EQ(n1, n2);
      EXPECT_TRUE(std::equal(a.begin(), a.begin() + n1, b.begin()));
    }
  }
  EXPECT_EQ(qtlfreeoctreef77(&h), tree.rec().MemUse);
}

}  // namespace
