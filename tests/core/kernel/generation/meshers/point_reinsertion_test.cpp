// Re-insertion of the vertices that break the Delaunay property, on cube.mesh with its interior
// vertices jittered: the mesh stays valid (brute-force volumes and the fixture's full database
// check) and fewer vertices stack afterwards; a wrong criterion changes only the surface flags.
// The vertices a cavity would remove, against the cavity's boundary found by brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/generation/meshers/reinsert_stacks.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_services/sliver_flags.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace {

using dravik::test::CavityMesh;
using dravik::test::KernelMesh;
using dravik::test::MeshSnapshot;

using dravik::test::tet_volume6;

KernelMesh cube_file() {
  KernelMesh m;
  EXPECT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), m));
  return m;
}

// Moves every interior vertex by up to `amount` times its shortest edge in a pseudo-random
// direction, halving the move until its ball stays positive.
void jitter_interior(KernelMesh& k, const std::vector<int>& lpoib, double amount) {
  std::vector<std::vector<int>> ball(static_cast<std::size_t>(k.npoin) + 1);
  for (int ie = 1; ie <= k.nelem; ++ie)
    for (int j = 1; j <= 4; ++j) ball[static_cast<std::size_t>(k.tet(j, ie))].push_back(ie);
  uint64_t seed = 12345;
  auto draw = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0 * 2 - 1;
  };
  for (int ip = 1; ip <= k.npoin; ++ip) {
    if (lpoib[static_cast<std::size_t>(ip - 1)] != 0) continue;
    const auto& b = ball[static_cast<std::size_t>(ip)];
    double* x = &k.coord[3 * static_cast<std::size_t>(ip - 1)];
    double h = 1e30;
    for (int ie : b)
      for (int j = 1; j <= 4; ++j) {
        const double* y = k.xyz(k.tet(j, ie));
        if (y == x) continue;
        h = std::min(h, std::hypot(y[0] - x[0], y[1] - x[1], y[2] - x[2]));
      }
    const double keep[3] = {x[0], x[1], x[2]};
    const double dir[3] = {draw(), draw(), draw()};
    for (double s = amount * h; s > 1e-3 * h; s /= 2) {
      for (int c = 0; c < 3; ++c) x[c] = keep[c] + s * dir[c];
      if (std::all_of(b.begin(), b.end(), [&](int e) { return tet_volume6(k, e) > 0; })) break;
      std::copy(keep, keep + 3, x);
    }
  }
}

struct Reinserter {
  CavityMesh c;
  int ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, niopt = 500, nsurf = 6, nfree = 0, nefro = 0;
  std::vector<int> fxsurf = std::vector<int>(6, 0), slver, lefre, lefro, lpfro, ilsup, ifsup;
  std::vector<int> base;
  int idum[4] = {};
  double ddum[4] = {};

  explicit Reinserter(double amount) : c(cube_file(), 0) {
    jitter_interior(c.m(), c.d.lpoib, amount);
    const auto me = static_cast<std::size_t>(c.melem);
    slver.assign(me, 0);
    lefre.assign(me, 0);
    lefro.assign(me, 0);
    ilsup.assign(static_cast<std::size_t>(c.mesup), 0);
    ifsup.assign(static_cast<std::size_t>(c.mfsup), 0);
    lpfro.assign(static_cast<std::size_t>(c.mpoin), 0);
    base.assign(static_cast<std::size_t>(c.mpoin), 0);
    setbase_all();
    const int one = 1, icrit = 1;
    const double htar2 = -1;
    int iroff = 0;
    qualtet(&ndimn, &nnode, &nnmet, &k().npoin, &k().nelem, &one, &k().nelem, k().im(),
            k().coord.data(), c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff,
            &icrit, &htar2);
  }
  KernelMesh& k() { return c.m(); }
  void setbase_all() {
    for (int ie = 1; ie <= k().nelem; ++ie)
      for (int j = 1; j <= 4; ++j) base[static_cast<std::size_t>(k().tet(j, ie) - 1)] = ie;
  }

  // The stack over all elements, in order.
  std::vector<int> stack_list(int icrit) {
    int npins = 0, one = 1;
    std::vector<int> stack(static_cast<std::size_t>(k().npoin));
    addreinstack(&icrit, &ndimn, &nnode, &k().npoin, &k().nelem, k().coord.data(), c.met.data(),
                 k().im(), k().ev(), &c.mark, c.pmark.data(), stack.data(), &npins, &one,
                 &k().nelem);
    stack.resize(static_cast<std::size_t>(npins));
    return stack;
  }
  int stacked(int icrit) { return static_cast<int>(stack_list(icrit).size()); }

  std::string run(int icrit) {
    return dravik::test::capture_stdout([&] {
      kr_reinsert(&icrit, &niopt, c.iiopt.data(), c.diopt.data(), c.izor(), &ndimn, &nnode, &nconi,
                  &c.nconr, &nnmet, &c.melem, &k().npoin, &k().nelem, &k().nface, &c.d.nboun,
                  k().coord.data(), k().im(), k().ev(), k().bf(), k().lfasu.data(), k().fs(),
                  c.d.bconi.data(), c.bconr.data(), &nsurf, fxsurf.data(), c.d.lpoib.data(),
                  base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(),
                  &c.mark, c.met.data(), c.colpoi.data(), c.coltet.data(), c.velem.data(),
                  c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), &nfree,
                  lefre.data(), idum, idum, idum, idum, ddum, ddum, ddum, idum, idum, idum, idum,
                  idum, ddum, idum, idum, idum, &c.mesup, c.elsup.data(), ilsup.data(), &c.mfsup,
                  c.fasup.data(), ifsup.data(), slver.data(), &nefro, lpfro.data(), lefro.data());
    });
  }
};

// The values on the lines holding label, each the word right before it.
std::vector<double> values_before(const std::string& out, const std::string& label) {
  std::vector<double> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(label);
    if (at == std::string::npos) continue;
    std::istringstream head(line.substr(0, at));
    std::string last;
    for (std::string w; head >> w;) last = w;
    v.push_back(std::stod(last));
  }
  return v;
}

TEST(Reinsert, JitteredCubeStaysValidAndStacksLess) {
  for (int icrit : {0, 1}) {
    Reinserter r(0.45);
    const int before = r.stacked(icrit);
    ASSERT_GT(before, 0) << icrit;
    const std::string out = r.run(icrit);
    const auto inserted = values_before(out, " re-inserted ");
    ASSERT_FALSE(inserted.empty()) << out;
    EXPECT_GT(inserted[0], 0) << icrit << out;
    int bad = 0;
    double vol = 0;
    for (int ie = 1; ie <= r.k().nelem; ++ie) {
      if (r.k().tet(1, ie) <= 0) continue;
      const double v = tet_volume6(r.k(), ie) / 6;
      bad += !(v > 0);
      vol += v;
    }
    EXPECT_EQ(bad, 0) << icrit;
    EXPECT_NEAR(vol, 1.0, 1e-12) << icrit;
    EXPECT_EQ(r.c.check(), "") << icrit;
    EXPECT_EQ(r.fxsurf, std::vector<int>(6, 1));
    EXPECT_LT(r.stacked(icrit), before) << icrit << out;
    // The closing report: the flags of a fresh count, and the smallest height.
    int nsl33 = 0, nsl42 = 0, one = 1;
    std::vector<int> flags(static_cast<std::size_t>(r.k().nelem));
    kr_flagsliver(&r.niopt, r.c.iiopt.data(), r.c.diopt.data(), &r.ndimn, &r.nnode, &r.k().npoin,
                  &r.k().nelem, r.k().coord.data(), r.k().im(), flags.data(), &nsl33, &nsl42, &one,
                  &r.k().nelem);
    EXPECT_EQ(values_before(out, " 3-3 slivers "), std::vector<double>{double(nsl33)});
    EXPECT_EQ(values_before(out, " 4-2 slivers "), std::vector<double>{double(nsl42)});
    ASSERT_EQ(values_before(out, " minimal size ").size(), 1u);
    // Every live vertex's base holds it.
    for (int ie = 1; ie <= r.k().nelem; ++ie) {
      if (r.k().tet(1, ie) <= 0) continue;
      for (int j = 1; j <= 4; ++j) {
        const int p = r.k().tet(j, ie), e = r.base[static_cast<std::size_t>(p - 1)];
        bool holds = e >= 1 && e <= r.k().nelem && r.k().tet(1, e) > 0;
        if (holds)
          holds = r.k().tet(1, e) == p || r.k().tet(2, e) == p || r.k().tet(3, e) == p ||
                  r.k().tet(4, e) == p;
        EXPECT_TRUE(holds) << "vertex " << p;
      }
    }
  }
}

// Two stacked interior vertices a and b, b pulled close to a: with the option that makes a
// cavity take the balls of vertices closer than a tenth of a unit length, re-inserting a removes
// b, which is still on the stack of the pass. It must be passed over, not re-inserted from the
// deleted elements of its old ball (which corrupted the heap). The pair is the first of the
// jittered cube.mesh for which a's re-insertion goes through.
// Pulls b to a quarter of the edge from a; false (nothing moved) when a tetrahedron would turn
// or a and b would not both be stacked, a first.
bool pull_pair(Reinserter& r, int a, int b) {
  KernelMesh& k = r.k();
  double* xb = &k.coord[3 * static_cast<std::size_t>(b - 1)];
  const double keep[3] = {xb[0], xb[1], xb[2]};
  for (int c = 0; c < 3; ++c) xb[c] = k.xyz(a)[c] + 0.25 * (keep[c] - k.xyz(a)[c]);
  bool ok = true;
  for (int e = 1; e <= k.nelem; ++e) ok = ok && tet_volume6(k, e) > 0;
  if (ok) {
    const std::vector<int> stack = r.stack_list(1);
    const auto ia = std::find(stack.begin(), stack.end(), a) - stack.begin();
    const auto ib = std::find(stack.begin(), stack.end(), b) - stack.begin();
    ok = ia < ib && ib < static_cast<std::ptrdiff_t>(stack.size());
  }
  if (!ok) std::copy(keep, keep + 3, xb);
  return ok;
}

std::set<int> live_vertices(const KernelMesh& k) {
  std::set<int> v;
  for (int ie = 1; ie <= k.nelem; ++ie)
    if (k.tet(1, ie) > 0)
      for (int j = 1; j <= 4; ++j) v.insert(k.tet(j, ie));
  return v;
}

TEST(Reinsert, AVertexRemovedEarlierInThePassIsPassedOver) {
  // The interior edges of the jittered cube, in element order.
  std::vector<std::pair<int, int>> pairs;
  {
    Reinserter r(0.45);
    const KernelMesh& k = r.k();
    auto interior = [&](int p) { return r.c.d.lpoib[static_cast<std::size_t>(p - 1)] == 0; };
    for (int ie = 1; ie <= k.nelem; ++ie)
      for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
          if (i != j && interior(k.tet(i, ie)) && interior(k.tet(j, ie)))
            pairs.emplace_back(k.tet(i, ie), k.tet(j, ie));
  }
  int tried = 0;
  for (const auto& [a, b] : pairs) {
    Reinserter r(0.45);
    if (!pull_pair(r, a, b)) continue;
    ++tried;
    KernelMesh& k = r.k();
    const int one = 1, icrit = 1;
    const double htar2 = -1;
    int iroff = 0;
    qualtet(&r.ndimn, &r.nnode, &r.nnmet, &k.npoin, &k.nelem, &one, &k.nelem, k.im(),
            k.coord.data(), r.c.met.data(), r.c.velem.data(), r.c.qelem.data(), r.c.helem.data(),
            &iroff, &icrit, &htar2);
    insseticart(&r.niopt, r.c.iiopt.data(), r.c.diopt.data(), &one);
    const std::string out = r.run(1);
    const std::set<int> left = live_vertices(k);
    if (left.count(b) != 0) continue;  // a's re-insertion did not go through
    EXPECT_EQ(left.count(a), 1u);
    EXPECT_EQ(static_cast<int>(left.size()), k.npoin - 1) << out;
    int bad = 0;
    double vol = 0;
    for (int ie = 1; ie <= k.nelem; ++ie) {
      if (k.tet(1, ie) <= 0) continue;
      const double v = tet_volume6(k, ie) / 6;
      bad += !(v > 0);
      vol += v;
    }
    EXPECT_EQ(bad, 0);
    EXPECT_NEAR(vol, 1.0, 1e-12);
    EXPECT_EQ(r.c.check(), "");
    return;
  }
  FAIL() << "no pair of " << tried << " lost its second vertex";
}

TEST(Reinsert, AnUnknownCriterionOnlyFixesTheSurfaces) {
  Reinserter r(0.45);
  const MeshSnapshot before(r.c);
  const std::string out = r.run(2);
  ASSERT_NE(out.find(" ## ERROR: INVALID CHOICE OF CRITERIA "), std::string::npos) << out;
  EXPECT_EQ(std::stoi(out.substr(out.find("CRITERIA ") + 9)), 2);
  EXPECT_NE(out.find("\n    RE-INSERTION SKIPPED \n"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  EXPECT_TRUE(MeshSnapshot(r.c) == before);
  EXPECT_EQ(r.fxsurf, std::vector<int>(6, 1));
  EXPECT_EQ(r.nfree, 0);
}

// ---- kr_lrempoi ----

// The vertices of the cavity that lie on no face towards the outside, ipnew left out.
std::set<int> brute_removed(const KernelMesh& k, const std::vector<int>& cav, int ipnew) {
  std::map<std::set<int>, int> faces;
  std::set<int> all;
  for (int e : cav)
    for (int j = 1; j <= 4; ++j) {
      all.insert(k.tet(j, e));
      std::set<int> f;
      for (int l = 1; l <= 4; ++l)
        if (l != j) f.insert(k.tet(l, e));
      ++faces[f];
    }
  std::set<int> hull;
  for (const auto& [f, n] : faces)
    if (n == 1) hull.insert(f.begin(), f.end());
  std::set<int> out;
  for (int p : all)
    if (!hull.count(p) && p != ipnew) out.insert(p);
  return out;
}

TEST(LRemPoi, ListsTheVerticesInsideTheCavity) {
  CavityMesh c(2, 0);
  KernelMesh& k = c.m();
  // The centre vertex of the 2 x 2 x 2 cube and its ball, grown by the balls of two of its
  // neighbours: the centre and nothing else lies inside.
  int centre = 0;
  for (int ip = 1; ip <= k.npoin; ++ip)
    if (std::abs(k.xyz(ip)[0] - 0.5) + std::abs(k.xyz(ip)[1] - 0.5) + std::abs(k.xyz(ip)[2] - 0.5) <
        1e-12)
      centre = ip;
  ASSERT_GT(centre, 0);
  std::vector<int> cav;
  for (int ie = 1; ie <= k.nelem; ++ie)
    for (int j = 1; j <= 4; ++j)
      if (k.tet(j, ie) == centre) cav.push_back(ie);
  struct Case {
    const char* what;
    int ipnew, mremp;
    bool empty;
  };
  const Case cases[] = {{"whole ball", 1, 10, false},
                        {"ipnew the centre", centre, 10, false},
                        {"no room", 1, 0, false},
                        {"empty cavity", 1, 10, true}};
  for (const Case& t : cases) {
    std::vector<int> list = t.empty ? std::vector<int>{} : cav;
    std::vector<int> lremp(16, 0);
    int ndimn = 3, nnode = 4, nesup = static_cast<int>(list.size()), mesup = 100, nremp = -1,
        ierro = -1;
    const int mark0 = c.mark;
    kr_lrempoi(&ndimn, &nnode, &k.npoin, &k.nelem, k.coord.data(), k.im(), k.ev(), &c.mark,
               c.pmark.data(), c.tmark.data(), &t.ipnew, &mesup, &nesup, list.data(), &t.mremp,
               &nremp, lremp.data(), &ierro);
    EXPECT_EQ(ierro, 0) << t.what;
    EXPECT_EQ(c.mark, mark0 + 1) << t.what;
    EXPECT_EQ(c.pmark[static_cast<std::size_t>(t.ipnew - 1)], c.mark) << t.what;
    std::set<int> expect = t.empty ? std::set<int>{} : brute_removed(k, list, t.ipnew);
    if (t.mremp == 0) expect.clear();
    EXPECT_EQ(std::set<int>(lremp.begin(), lremp.begin() + nremp), expect) << t.what;
    EXPECT_EQ(nremp, static_cast<int>(expect.size())) << t.what;
  }
  // The hand answer for the ball: only the centre is inside.
  EXPECT_EQ(brute_removed(k, cav, 1), std::set<int>{centre});
}

}  // namespace
