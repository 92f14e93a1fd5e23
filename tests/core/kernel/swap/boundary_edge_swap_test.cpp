// The boundary-edge swap refuses, leaving the mesh and the edge hash as they were, an edge its
// first triangle's owner does not hold and a new diagonal the surface already has.
#include "core/kernel/swap/boundary_edge_swap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::test {
namespace {

constexpr int ndimn = 3, nnode = 4;

int swap_edge(CavityMesh& c, int p, int q, int f1, int f2, std::string* out) {
  KernelMesh& k = c.m();
  int ierro = -1, imem = -1, nstat = 10, icrit = 1;
  std::vector<int> stat(nstat, 5), leswp(c.melem, 0);
  const double htar2 = -1.0;
  *out = capture_stdout([&] {
    swapfrq(c.izor(), &ndimn, &nnode, &c.melem, &c.mface, &c.mpoin, &c.mboun, &p, &q, &f1, &f2,
            &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(), k.esuel.data(),
            k.bface.data(), k.fsufa.data(), k.lfasu.data(), c.tmark.data(), c.met.data(),
            c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
            leswp.data(), &icrit, &htar2, &imem, &nstat, stat.data(), &ierro);
  });
  EXPECT_EQ(imem, 0);
  for (int s = 0; s < nstat; ++s) EXPECT_EQ(stat[s], s == 4 ? 10 : 0) << s;
  return ierro;
}

TEST(Swapfrq, RefusesWithoutChangingAnything) {
  CavityMesh c(3, 0);
  KernelMesh& k = c.m();
  // A plain edge between two triangles of one side: edge 1 (vertices 2, 3) of the first face
  // whose neighbour there has the same reference and whose edge is not a ridge.
  int f1 = 0, f2 = 0;
  for (int f = 1; f <= k.nface && f1 == 0; ++f) {
    const int g = k.fsufa[4 * (f - 1)];
    const int lo = std::min(k.face(2, f), k.face(3, f)), hi = std::max(k.face(2, f), k.face(3, f));
    if (g > 0 && k.lfasu[g - 1] == k.lfasu[f - 1] && !c.ridges.count({lo, hi})) {
      f1 = f;
      f2 = g;
    }
  }
  ASSERT_GT(f1, 0);
  const int p = k.face(2, f1), q = k.face(3, f1), a = k.face(1, f1);
  int b = 0;
  for (int j = 1; j <= 3; ++j)
    if (k.face(j, f2) != p && k.face(j, f2) != q) b = k.face(j, f2);
  ASSERT_EQ(c.check(), "");

  // The new diagonal already an edge: refused before anything is touched.
  int edge[4] = {std::min(a, b), std::max(a, b), 0, 0}, e = 0;
  glovaddhashefr(c.izor(), edge, &e);
  ASSERT_EQ(e, 0);
  {
    const MeshSnapshot before(c);
    std::string out;
    EXPECT_EQ(swap_edge(c, p, q, f1, f2, &out), 4);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(MeshSnapshot(c) == before);
  }
  int lo = edge[0], hi = edge[1], old[4];
  gloremhashefr(c.izor(), &lo, &hi, old, &e);

  // An edge the owner of the first triangle does not hold: the first triangle's other edge
  // (p, a) read as if it were on a triangle that does not have it.
  int other = 0;
  for (int f = 1; f <= k.nface && other == 0; ++f) {
    bool holds = false;
    for (int j = 1; j <= 4; ++j) holds |= k.tet(j, k.face(4, f)) == p;
    if (!holds) other = f;
  }
  ASSERT_GT(other, 0);
  const MeshSnapshot before(c);
  std::string out;
  EXPECT_EQ(swap_edge(c, p, q, other, f2, &out), 1);
  EXPECT_EQ(out.rfind("  ## ERROR: SWAPFRQ: EDGE ", 0), 0u) << out;
  EXPECT_NE(out.find(" NOT FOUND IN TET "), std::string::npos) << out;
  EXPECT_TRUE(MeshSnapshot(c) == before);
  EXPECT_EQ(c.check(), "");
}

}  // namespace
}  // namespace dravik::test
