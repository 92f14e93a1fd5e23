// The background of cube.mesh turned against the working boundary and turned back: one
// sub-domain flipped whole, its triangles, links and normals as read; nothing done when the
// orientations agree, when the component counts differ, or when the located triangle has no
// sub-domain.
#include "core/kernel/services/mesh_walks/orientation_check.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/kernel/services/meshdb/meshdb.h"
#include "cube_background.h"

namespace {

using dravik::test::Back;
using dravik::test::capture_stdout;
using dravik::test::Work;

struct Surface {
  std::vector<int> bfacb, fsufb;
  std::vector<double> rface;
  bool operator==(const Surface&) const = default;
};

Surface surface_of(const DravikBackMesh& b) {
  Surface s;
  s.bfacb.assign(b.bfacb[0], b.bfacb[0] + 4 * b.nfacb);
  s.fsufb.assign(b.fsufb[0], b.fsufb[0] + 4 * b.nfacb);
  s.rface.assign(b.rface[0], b.rface[0] + 3 * b.nfacb);
  return s;
}

// Triangle f of a as in b up to a rotation of its vertices, with the neighbour across the
// edge opposite each vertex the same.
bool same_oriented(const Surface& a, const Surface& b, int f) {
  const int* va = &a.bfacb[4 * (f - 1)];
  const int* vb = &b.bfacb[4 * (f - 1)];
  for (int r = 0; r < 3; ++r) {
    bool same = true;
    for (int k = 0; k < 3; ++k)
      same = same && va[k] == vb[(k + r) % 3] &&
             a.fsufb[4 * (f - 1) + k] == b.fsufb[4 * (f - 1) + (k + r) % 3];
    if (same) return true;
  }
  return false;
}

struct Case {
  const char* what;
  bool reversed;
  int extra_components;
  bool no_subdomain;
  int warnings;
};

TEST(BackOri, SubDomainsTurnToTheWorkingOrientation) {
  const Case cases[] = {
      {"as read", false, 0, false, 0},
      {"every triangle reversed", true, 0, false, 1},
      {"reversed, component counts differ", true, 1, false, 0},
      {"reversed, located triangle of sub-domain 0", true, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Work w;
    Back b;
    {
      int code = 0;
      const std::string out = capture_stdout([&] {
        code = dravik::test::host_jump([&] { dravik_ReadBackMsh(&b.par, &b.bak, &w.m); });
      });
      ASSERT_EQ(code, 0) << out;
    }
    DravikBackMesh& k = b.bak;
    ASSERT_GE(k.ncomp, 1);
    const Surface read = surface_of(k);
    // The working components, and a background triangle at each working vertex.
    std::vector<int> wb(w.m.bface[0], w.m.bface[0] + 4 * w.m.nface);
    std::vector<int> wl(w.m.fsufa[0], w.m.fsufa[0] + 4 * w.m.nface);
    std::vector<int> fmark(w.m.nface, 0), stack(w.m.nface), lfdom(w.m.nface, 0);
    std::vector<int> ccomp(2 * 100, 0);
    int mark = 1, ncomp = 0, norit = 0, ierro = 0, nsurf = 0, mcomp = 100, ntri = w.m.nface;
    const int three = 3, four = 4;
    capture_stdout([&] {
      chkdomorie(nullptr, &three, &four, &w.m.nface, wb.data(), wl.data(), w.m.lfasu, &mark,
                 fmark.data(), &ntri, stack.data(), &nsurf, nullptr, &mcomp, &ncomp, ccomp.data(),
                 lfdom.data(), &norit, &ierro);
    });
    ASSERT_EQ(ncomp, k.ncomp);
    std::map<std::array<double, 3>, int> at;
    for (int p = 1; p <= k.npoib; ++p)
      at[{k.coorb[p - 1][0], k.coorb[p - 1][1], k.coorb[p - 1][2]}] = p;
    std::vector<int> holder(k.npoib + 1, 0), seed(w.m.npoin, 0);
    for (int f = 1; f <= k.nfacb; ++f)
      for (int j = 0; j < 3; ++j) holder[k.bfacb[f - 1][j]] = f;
    for (int v = 1; v <= w.m.npoin; ++v) {
      auto it = at.find({w.m.coord[v - 1][0], w.m.coord[v - 1][1], w.m.coord[v - 1][2]});
      if (it != at.end()) seed[v - 1] = holder[it->second];
    }
    if (c.reversed)
      for (int f = 0; f < k.nfacb; ++f) {
        std::swap(k.bfacb[f][0], k.bfacb[f][1]);
        std::swap(k.fsufb[f][0], k.fsufb[f][1]);
        for (double& x : k.rface[f]) x = -x;
      }
    if (c.no_subdomain)
      for (int f = 0; f < k.nfacb; ++f) k.lfdob[f] = 0;
    const Surface before = surface_of(k);
    const int ncomb = k.ncomp + c.extra_components;
    std::vector<int> bstack(k.nfacb);
    const int mstack = k.nfacb;
    int berr = -1;
    const std::string out = capture_stdout([&] {
      kr_backori(&three, &four, &w.m.nconi, &w.m.nconr, &w.m.npoin, &w.m.nboun, &w.m.nface,
                 w.m.coord[0], w.m.bconr[0], w.m.lpoib, w.m.bconi[0], wb.data(), wl.data(),
                 w.m.lfasu, &ncomp, ccomp.data(), seed.data(), &k.npoib, &k.nboub, &k.nfacb,
                 k.coorb[0], k.bbonr[0], k.lpobb, k.bboni[0], k.base, k.bfacb[0], k.fsufb[0],
                 k.lfasb, k.rface[0], k.lfdob, &k.mark, k.pmark, k.fmark, &ncomb, k.ccomp[0],
                 &mstack, bstack.data(), &berr);
    });
    EXPECT_EQ(berr, 0);
    int warned = 0;
    for (auto at = out.find("  ## WARNING: KR_BACKORI: RE-ORIENTING BACK MESH ");
         at != std::string::npos;
         at = out.find("  ## WARNING: KR_BACKORI: RE-ORIENTING BACK MESH ", at + 1))
      ++warned;
    EXPECT_EQ(warned, c.warnings) << out;
    const Surface after = surface_of(k);
    if (c.extra_components != 0) {
      EXPECT_NE(out.find("  ## WARNING: KR_BACKORI: FRONT AND BACK MESH \n"), std::string::npos);
      EXPECT_NE(out.find("  DO NOT HAVE THE SAME NUMBER OF CONNECTED COMPONENTS "),
                std::string::npos);
      EXPECT_NE(out.find("  CHEKING CONNECTED COMPONENTS => DEACTIVATED \n"), std::string::npos);
    }
    if (c.warnings == 0) {
      EXPECT_TRUE(after == before) << out;
      continue;
    }
    const auto n = out.find(" face(s) reoriented ");
    ASSERT_NE(n, std::string::npos) << out;
    EXPECT_EQ(std::stoi(out.substr(out.rfind('\n', n) + 1)), k.nfacb) << out;
    for (int f = 1; f <= k.nfacb; ++f) {
      SCOPED_TRACE("triangle " + std::to_string(f));
      EXPECT_TRUE(same_oriented(after, read, f));
      for (int a = 0; a < 3; ++a)
        EXPECT_EQ(after.rface[3 * (f - 1) + a], read.rface[3 * (f - 1) + a]);
    }
  }
}

}  // namespace
