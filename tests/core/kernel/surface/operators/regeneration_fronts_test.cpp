// The fronts of the regeneration on the unit cube: each side's list holds exactly the corners
// and line points around it, a point shared by two sides in both, in decreasing boundary order;
// a list store one entry short reports and stops; the front of a side takes its points with a
// base face of the side and conpo 1, and a stray entry is reported; the faces reached from the
// front without crossing a ridge are exactly the side's faces, each once.
#include "core/kernel/surface/operators/regeneration_fronts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

struct Fronts {
  SurfaceStage s;
  std::vector<int> bsurf, lsfro;
  int nsfro = 0, ierro = -1;
  const int nnode = 4, nconi = 6;
  // By brute force: the corners and line points of each side, in decreasing boundary order.
  std::map<int, std::vector<int>> border;
  Fronts() : s(mesh_file("cube.mesh"), 10, 0.25) {
    KernelMesh& k = s.m();
    std::map<int, std::set<int>> ibs;
    for (int f = 1; f <= k.nface; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int ip = k.face(j, f);
        s.base[ip - 1] = f;
        if (s.con(4, ip) < 2) ibs[k.lfasu[f - 1]].insert(s.c.d.lpoib[ip - 1]);
      }
    for (auto& [r, set] : ibs)
      for (auto it = set.rbegin(); it != set.rend(); ++it)
        border[r].push_back(s.c.d.bconi[6 * (*it - 1)]);
    bsurf.assign(4 * s.c.nsurf, -5);
  }
  KernelMesh& k() { return s.m(); }
  std::string build(int mpfro) {
    lsfro.assign(2 * mpfro + 2, -9);
    return capture_stdout([&] {
      kr_inifropoin(s.c.izor(), &nnode, &nconi, &k().npoin, &s.c.d.nboun, &k().nface,
                    s.c.d.lpoib.data(), s.c.d.bconi.data(), &s.c.nsurf, bsurf.data(), s.base.data(),
                    k().bface.data(), k().fsufa.data(), k().lfasu.data(), &s.c.mark,
                    s.c.fmark.data(), &mpfro, &nsfro, lsfro.data(), &ierro);
    });
  }
  std::vector<int> walk(int r) {
    std::vector<int> v;
    for (int e = bsurf[4 * (r - 1) + 1]; e > 0 && v.size() < 1000; e = lsfro[2 * (e - 1) + 1])
      v.push_back(lsfro[2 * (e - 1)]);
    return v;
  }
  std::string front(int isurf, std::vector<int>& conpo, std::vector<int>& lpfro, int& npfro) {
    const int mpfro = static_cast<int>(lpfro.size());
    return capture_stdout([&] {
      kr_getfropoin(s.c.izor(), &nnode, &nconi, &k().npoin, &s.c.d.nboun, &k().nface,
                    s.c.d.lpoib.data(), s.c.d.bconi.data(), s.base.data(), conpo.data(),
                    k().bface.data(), k().fsufa.data(), k().lfasu.data(), &s.c.mark,
                    s.c.fmark.data(), &isurf, &s.c.nsurf, bsurf.data(), &nsfro, lsfro.data(),
                    &mpfro, &npfro, lpfro.data(), &ierro);
    });
  }
};

TEST(RegenerationFronts, EachSideListsItsCornersAndLinePoints) {
  Fronts t;
  ASSERT_EQ(t.s.c.nsurf, 6);
  int total = 0;
  for (auto& [r, pts] : t.border) total += static_cast<int>(pts.size());
  t.build(3 * t.s.c.d.nboun);
  EXPECT_EQ(t.ierro, 0);
  EXPECT_EQ(t.nsfro, total);
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(t.walk(r), t.border[r]) << r;
  // An edge point of the cube borders two sides, a corner three.
  const int corner = t.border[1].front();
  int sides = 0;
  for (int r = 1; r <= 6; ++r) sides += std::count(t.border[r].begin(), t.border[r].end(), corner);
  EXPECT_GE(sides, 2);

  // One entry short: the message with the counts, ierro, nothing past the store.
  const std::string out = t.build(total - 1);
  EXPECT_EQ(t.ierro, 1);
  EXPECT_EQ(t.nsfro, total - 1);
  EXPECT_EQ(out.rfind("  ## ERROR: KR_INIFROPOIN: NOT ENOUGH SPACE TO STORE FRONT ", 0), 0u) << out;
  EXPECT_EQ(t.lsfro[2 * (total - 1)], -9);
}

TEST(RegenerationFronts, TheFrontOfASideAndItsFaces) {
  Fronts t;
  t.build(3 * t.s.c.d.nboun);
  ASSERT_EQ(t.ierro, 0);
  const int isurf = 2;
  std::vector<int> conpo(t.k().npoin, 0), lpfro(t.s.c.d.nboun, 0);
  int npfro = -1;
  EXPECT_EQ(t.front(isurf, conpo, lpfro, npfro), "");
  EXPECT_EQ(t.ierro, 0);
  ASSERT_EQ(std::vector<int>(lpfro.begin(), lpfro.begin() + npfro), t.border[isurf]);
  for (int ip = 1; ip <= t.k().npoin; ++ip) {
    const bool in = std::count(t.border[isurf].begin(), t.border[isurf].end(), ip) > 0;
    EXPECT_EQ(conpo[ip - 1], in ? 1 : 0) << ip;
    if (!in) continue;
    const int f = t.s.base[ip - 1];
    EXPECT_EQ(t.k().lfasu[f - 1], isurf);
    EXPECT_TRUE(t.k().face(1, f) == ip || t.k().face(2, f) == ip || t.k().face(3, f) == ip);
  }

  // The faces reached from the front: all the side's faces, once each.
  std::vector<int> lefro(t.s.c.mface, 0);
  int nefro = 0;
  const int mefro = t.s.c.mface;
  const std::string out = capture_stdout([&] {
    kr_inifroface(t.s.c.izor(), &t.nnode, &t.nconi, &t.k().npoin, &t.s.c.d.nboun, &t.k().nface,
                  t.s.c.d.lpoib.data(), t.s.c.d.bconi.data(), t.s.base.data(), t.k().bface.data(),
                  t.k().fsufa.data(), t.k().lfasu.data(), &t.s.c.mark, t.s.c.fmark.data(), &isurf,
                  &npfro, lpfro.data(), &mefro, &nefro, lefro.data());
  });
  std::multiset<int> got(lefro.begin(), lefro.begin() + nefro);
  std::multiset<int> side;
  for (int f = 1; f <= t.k().nface; ++f)
    if (t.k().lfasu[f - 1] == isurf) side.insert(f);
  EXPECT_EQ(got, side);
  EXPECT_EQ(out.rfind(" initial number of face ", 0), 0u) << out;

  // An entry of a point that does not touch the side.
  int stray = 0;
  for (int ip : t.border[5])
    if (std::count(t.border[isurf].begin(), t.border[isurf].end(), ip) == 0) stray = ip;
  ASSERT_GT(stray, 0);
  t.lsfro[2 * (t.bsurf[4 * (isurf - 1) + 1] - 1)] = stray;
  const std::string err = t.front(isurf, conpo, lpfro, npfro);
  EXPECT_EQ(t.ierro, 1);
  EXPECT_NE(err.find("  ## ERROR: A LINE POINT IN THE LIST NOT CONECTEC TO SURFACE "),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(" ==> ERROR IN THE FRONT LIST "), std::string::npos) << err;
}

}  // namespace
