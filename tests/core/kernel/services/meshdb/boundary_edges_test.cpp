// Boundary edges, the edge hash and the vertex-to-edge incidence; option defaults of a box.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

KernelMesh linked_cube(int n) {
  KernelMesh m = dravik::test::make_cube(n);
  dravik::test::build_with_hash(m);
  int nnode = 4, npoi2 = 2 * m.npoin, nfac3 = 3 * m.nface, nridg = 0;
  std::vector<int> head(npoi2), link(nfac3);
  invoif(&nnode, &npoi2, &nfac3, &m.nface, m.bface.data(), m.fsufa.data(), head.data(), link.data(),
         &nridg);
  return m;
}

// The caller-owned edge list and its hash, sized as the background reader sizes them.
struct EdgeList {
  int medge, nedge = 0, nhshe, mhshl, nhshl = 0;
  std::vector<int> inpoed, ledge, hshed, hshln;
  explicit EdgeList(int m) : medge(m), nhshe(std::max(m / 10, 10)), mhshl(m) {
    inpoed.assign(4 * m, -1);
    ledge.assign(m, -1);
    hshed.assign(nhshe, 0);
    hshln.assign(2 * m, 0);
  }
  void add_input(std::vector<int> iedge) {
    int ndimn = 3, nnode = 4, np = 0, nb = 0, n = static_cast<int>(iedge.size() / 3);
    addinpedg(&ndimn, &nnode, &np, &nb, &n, iedge.data(), &medge, &nedge, inpoed.data(),
              ledge.data(), &nhshe, &mhshl, &nhshl, hshed.data(), hshln.data());
  }
  void add_lines(KernelMesh& m) {
    int ndimn = 3, nnode = 4, nb = 0;
    std::vector<int> lpoib(m.npoin, 1);
    addrefedg(&ndimn, &nnode, &m.npoin, &nb, &m.nface, &medge, &nedge, lpoib.data(), m.bface.data(),
              m.fsufa.data(), m.lfasu.data(), inpoed.data(), ledge.data(), &nhshe, &mhshl, &nhshl,
              hshed.data(), hshln.data());
  }
  std::set<std::pair<int, int>> edges() const {
    std::set<std::pair<int, int>> s;
    for (int e = 0; e < nedge; ++e) s.insert({inpoed[4 * e], inpoed[4 * e + 1]});
    return s;
  }
};

int count_lines(KernelMesh& m) {
  int ndimn = 3, nnode = 4, n = -1;
  cntlin(&ndimn, &nnode, &m.nface, m.bface.data(), m.fsufa.data(), m.lfasu.data(), &n);
  return n;
}

TEST(BoundaryEdges, ReferenceBordersAreCountedAndListedOnce) {
  KernelMesh m = linked_cube(2);
  // Six references: the cube's 12 ridges, each cut into 2 edges.
  EXPECT_EQ(count_lines(m), 24);
  EdgeList l(count_lines(m));
  l.add_lines(m);
  EXPECT_EQ(l.nedge, 24);
  for (int e = 0; e < l.nedge; ++e) {
    EXPECT_LT(l.inpoed[4 * e], l.inpoed[4 * e + 1]);
    EXPECT_EQ(l.ledge[e], 0);
    EXPECT_EQ(l.inpoed[4 * e + 2], 0);
  }
  l.add_lines(m);  // a second run adds nothing
  EXPECT_EQ(l.nedge, 24);
  // One reference everywhere: a closed surface has no line edge.
  std::fill(m.lfasu.begin(), m.lfasu.end(), 1);
  EXPECT_EQ(count_lines(m), 0);
  EdgeList none(10);
  none.add_lines(m);
  EXPECT_EQ(none.nedge, 0);
}

TEST(BoundaryEdges, InputEdgesAreStoredOnceWhateverTheirOrder) {
  EdgeList l(10);
  l.add_input({7, 3, 11, 3, 7, 12, 5, 9, 13, 5, 9, 14, 12, 1, 15});
  EXPECT_EQ(l.nedge, 3);
  EXPECT_EQ(l.edges(), (std::set<std::pair<int, int>>{{3, 7}, {5, 9}, {1, 12}}));
  EXPECT_EQ(l.ledge[0], 11);  // the first reference given is kept
  int a = 9, b = 5, c = 14, x = 4, y = 10;
  EXPECT_EQ(fndbdryedg(&c, &a, &b, &l.nedge, l.inpoed.data(), &l.nhshe, &l.nhshl, l.hshed.data(),
                       l.hshln.data()),
            1);
  EXPECT_EQ(fndbdryedg(&c, &x, &y, &l.nedge, l.inpoed.data(), &l.nhshe, &l.nhshl, l.hshed.data(),
                       l.hshln.data()),
            0);
}

TEST(BoundaryEdges, FullListsEndTheRunWithTheBufferCode) {
  EdgeList l(2);
  std::string out = dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit([&] {
                l.add_input({1, 2, 0, 2, 3, 0, 3, 4, 0});
              }),
              DRAVIK_EXIT_BUFFER);
  });
  EXPECT_EQ(out, "  ## ERROR: ADDINPEDG: INCREASE MEDGE            2\n  RE-COMPILATION NEEDED \n");
  EXPECT_EQ(l.nedge, 2);  // never capacity + 1
  KernelMesh m = linked_cube(1);
  EdgeList small(5);
  out = dravik::test::capture_stdout(
      [&] { EXPECT_EQ(dravik::catch_exit([&] { small.add_lines(m); }), DRAVIK_EXIT_BUFFER); });
  EXPECT_NE(out.find("  ## ERROR: ADDREFEDG: INCREASE MEDGE            5"), std::string::npos);
  EdgeList hash(5);
  hash.mhshl = 1;
  out = dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit([&] { hash.add_input({1, 2, 0, 2, 3, 0}); }), DRAVIK_EXIT_BUFFER);
  });
  EXPECT_EQ(out, "  ## ERROR: ADDBDRYEDG: FULL HASH TAB \n");
}

TEST(BoundaryEdges, VertexToEdgeIncidence) {
  KernelMesh m = linked_cube(2);
  EdgeList l(count_lines(m));
  l.add_lines(m);
  // Boundary vertices numbered in order; the centre (14) is interior.
  std::vector<int> lpoib(m.npoin, 0);
  int nboun = 0;
  for (int ip = 1; ip <= m.npoin; ++ip)
    if (ip != 14) lpoib[ip - 1] = ++nboun;
  int nconi = 6, np2ed = 2 * l.nedge;
  std::vector<int> bconi(6 * nboun, -1), hp2ed(m.npoin), lp2ed(np2ed);
  setlp2edge(&nconi, &m.npoin, &nboun, &l.nedge, lpoib.data(), bconi.data(), l.inpoed.data(),
             &np2ed, hp2ed.data(), lp2ed.data());
  for (int ip = 1; ip <= m.npoin; ++ip) {
    std::set<int> want, got;
    for (int e = 1; e <= l.nedge; ++e)
      if (l.inpoed[4 * (e - 1)] == ip || l.inpoed[4 * (e - 1) + 1] == ip) want.insert(e);
    const int n = lpoib[ip - 1] > 0 ? bconi[6 * (lpoib[ip - 1] - 1) + 5] : 0;
    for (int k = 0; k < n; ++k) got.insert(lp2ed[hp2ed[ip - 1] - 1 + k]);
    EXPECT_EQ(got, want) << ip;
  }
  // Corners have three line edges, ridge midpoints two.
  EXPECT_EQ(bconi[6 * (lpoib[0] - 1) + 5], 3);
  EXPECT_EQ(bconi[6 * (lpoib[1] - 1) + 5], 2);
}

TEST(KernelOptions, BoxSizesSetTheSizeSlots) {
  KernelMesh m = dravik::test::make_cube(2, 2, 1, 5);
  int ndimn = 3, nopt = DRAVIK_NOPT, isrf = 1;
  std::vector<int> iopt(nopt, -999);
  std::vector<double> dopt(nopt, -999.0);
  kr_setopt(&ndimn, &m.npoin, m.coord.data(), &nopt, iopt.data(), dopt.data(), &isrf);
  EXPECT_EQ(dopt[DRAVIK_DOPT_HMAX - 1], 5.0);
  EXPECT_EQ(dopt[DRAVIK_DOPT_SURFACE_HMAX - 1], 5.0);
  EXPECT_EQ(dopt[DRAVIK_DOPT_HMIN - 1], 0.0);
  EXPECT_EQ(dopt[DRAVIK_DOPT_SURFACE_HMIN - 1], 1e-6);
  EXPECT_EQ(iopt[DRAVIK_IOPT_SURFACE_MESH - 1], 1);
  EXPECT_EQ(iopt[DRAVIK_IOPT_THREADS - 1], -999);
  int one = 1;
  std::fill(dopt.begin(), dopt.end(), -999.0);
  kr_setopt(&ndimn, &one, m.coord.data(), &nopt, iopt.data(), dopt.data(), &isrf);
  EXPECT_EQ(dopt[DRAVIK_DOPT_HMAX - 1], -1.0);
  EXPECT_EQ(dopt[DRAVIK_DOPT_SURFACE_HMAX - 1], -1.0);
}

}  // namespace
