// Walks along ridge lines: past a free end, a projection inside the start edge, a ridge vertex
// of other references, a closed loop, and the projection from scratch through the point
// octree, found or given up.
#include "core/kernel/services/mesh_walks/line_location.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/mesh/line_topology.h"

namespace {

using dravik::test::capture_stdout;

// Points on a line (or a closed polygon), each a ridge vertex between surfaces 10 and 20; the
// ends of an open line are corners.
struct Line {
  int npoin = 0, nboun = 0, nedge = 0, np2ed = 0, mark = 0;
  std::vector<double> coord;
  std::vector<int> inpoed, ledge, lpoib, bconi, hp2ed, lp2ed, pmark, emark;
  Line(const std::vector<std::array<double, 3>>& pts, bool closed) {
    npoin = nboun = static_cast<int>(pts.size());
    for (const auto& p : pts) coord.insert(coord.end(), p.begin(), p.end());
    nedge = closed ? npoin : npoin - 1;
    for (int e = 1; e <= nedge; ++e) {
      inpoed.insert(inpoed.end(), {e, e % npoin + 1, 0, 0});
      ledge.push_back(5);
    }
    dravik_TopoLine(npoin, nedge, inpoed.data());
    for (int p = 1; p <= npoin; ++p) {
      lpoib.push_back(p);
      const bool end = !closed && (p == 1 || p == npoin);
      bconi.insert(bconi.end(), {p, 10, 20, end ? 0 : 1, 5, 0});
    }
    np2ed = 2 * nedge;
    hp2ed.assign(npoin + 1, 0);
    lp2ed.assign(np2ed, 0);
    const int nconi = 6;
    setlp2edge(&nconi, &npoin, &nboun, &nedge, lpoib.data(), bconi.data(), inpoed.data(), &np2ed,
               hp2ed.data(), lp2ed.data());
    pmark.assign(npoin, 0);
    emark.assign(nedge, 0);
  }
};

struct Walked {
  int ieclo = -1, ipclo = -1, ierro = -1;
  double iebar[2] = {0, 0}, coon[3] = {0, 0, 0}, iedst = 0;
};

Walked flwlin(Line& l, const double* p, int e0, int isur0 = 0, int isur1 = 0) {
  Walked w;
  const int ndimn = 3, nnode = 4, nconi = 6, iref = 0, iprt = 0;
  kr_flwlin(&ndimn, &nnode, &nconi, &l.npoin, &l.nboun, &l.nedge, l.coord.data(), l.bconi.data(),
            l.lpoib.data(), l.inpoed.data(), &l.mark, l.pmark.data(), l.emark.data(), p, &e0,
            &isur0, &isur1, &iref, &w.ieclo, &w.ipclo, w.iebar, w.coon, &w.iedst, &iprt, &w.ierro);
  return w;
}

Walked linloc0(Line& l, const double* p, int e0, std::string* out = nullptr) {
  Walked w;
  const int ndimn = 3, nnode = 4, nconi = 6, iref = 5, iprt = 0, ip = 1;
  const std::string o = capture_stdout([&] {
    kr_linloc0(&ndimn, &nnode, &nconi, &l.npoin, &l.nboun, &l.nedge, l.coord.data(), l.bconi.data(),
               l.lpoib.data(), l.inpoed.data(), l.ledge.data(), &l.mark, l.emark.data(), &ip, p,
               &e0, &iref, &w.ieclo, w.iebar, w.coon, &w.iedst, &iprt, &w.ierro);
  });
  if (out) *out = o;
  return w;
}

std::vector<std::array<double, 3>> straight(int n) {
  std::vector<std::array<double, 3>> pts;
  for (int i = 0; i < n; ++i) pts.push_back({double(i), 0.1 * i * i, 0});
  return pts;
}

TEST(LineWalks, PastTheFreeEndTheEndPointIsClosest) {
  Line l(straight(6), false);
  const double p[3] = {6.5, 2.5, 0};
  for (int start : {1, 3}) {
    const Walked w = flwlin(l, p, start);
    EXPECT_EQ(w.ierro, 0);
    EXPECT_EQ(w.ieclo, 5);
    EXPECT_EQ(w.ipclo, 6);
    EXPECT_EQ(w.iebar[1], 1.0);
    EXPECT_EQ(w.coon[0], 5.0);
    const Walked z = linloc0(l, p, start);
    EXPECT_EQ(z.ierro, 0);
    EXPECT_EQ(z.ieclo, 5);
    EXPECT_NEAR(z.iedst, std::hypot(1.5, 0), 1e-12);
  }
}

TEST(LineWalks, ProjectionInsideTheStartEdge) {
  Line l(straight(6), false);
  const double p[3] = {2.5, 0.5, 1};
  std::string out;
  const Walked z = linloc0(l, p, 3, &out);
  EXPECT_EQ(z.ieclo, 3);
  EXPECT_EQ(z.ierro, 0);
  // The straight walk stopped after one edge; the closest point and weights are that edge's.
  EXPECT_NE(out.find(" nvisit            1"), std::string::npos) << out;
  EXPECT_NEAR(z.iebar[0] + z.iebar[1], 1, 1e-15);
  const Walked w = flwlin(l, p, 3);
  EXPECT_EQ(w.ieclo, 3);
  // Both neighbours were queued and tested: they carry the walk's stamp.
  EXPECT_EQ(l.emark[1], l.mark);
  EXPECT_EQ(l.emark[3], l.mark);
}

TEST(LineWalks, RidgeVertexOfOtherReferencesStopsTheWalk) {
  Line l(straight(6), false);
  // Vertex 4 lies between surfaces 10 and 30.
  l.bconi[6 * 3 + 2] = 30;
  const double p[3] = {4.5, 2.1, 0};
  const Walked w = flwlin(l, p, 1, 10, 20);
  EXPECT_EQ(w.ierro, 0);
  EXPECT_LT(w.ieclo, 4);
  const Walked any = flwlin(l, p, 1);
  EXPECT_EQ(any.ieclo, 5);
}

TEST(LineWalks, ClosedLoopEndsOnItsStamps) {
  Line l({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
  const double p[3] = {0.5, 1.2, 0};
  const Walked w = flwlin(l, p, 1);
  EXPECT_EQ(w.ieclo, 3);
  EXPECT_NEAR(w.iedst, 0.2, 1e-15);
  const Walked z = linloc0(l, p, 1);
  EXPECT_EQ(z.ieclo, 3);
  EXPECT_EQ(z.ierro, 0);
  // A wrong start edge is refused.
  std::string out;
  const Walked bad = linloc0(l, p, 9, &out);
  EXPECT_EQ(bad.ierro, 1);
  EXPECT_EQ(bad.ieclo, 0);
  EXPECT_NE(out.find("  ## ERROR: KR_LINLOC: WRONG INITIAL EDGE "), std::string::npos);
}

TEST(LineWalks, ProjectionFromScratchThroughThePointOctree) {
  Line l(straight(8), false);
  DravikOctree oct{};
  oct.npoci = 11, oct.npocr = 6, oct.mocta = 1000, oct.mclop = 1000;
  std::vector<int> locta(11 * 1000), loctp(l.npoin);
  std::vector<double> rocta(6 * 1000);
  oct.locta = locta.data(), oct.rocta = rocta.data(), oct.loctp = loctp.data();
  int ierro = 0;
  dravik::detail::build_point_octree(oct, l.npoin, l.coord.data(), l.lpoib.data(), ierro);
  ASSERT_EQ(ierro, 0);
  double ocbox[3] = {0.01, 0.01, 0.01};
  const double icosca = 1 / oct.cosca;
  std::vector<int> fbase(l.npoin, 1), bface(4, 0), fsufa(4, 0), lfasu(1, 0), fmark(1, 0);
  std::vector<double> bconr(5 * l.nboun, 0);
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nface = 0, isur0 = 10, isur1 = 20,
            ipoin = 0;
  auto project = [&](const double* p, int chkbb, int iconi) {
    Walked w;
    int ipclo = 0, chknr = 0;
    const double conor[3] = {0, 0, 1};
    kr_prjline(&chkbb, &chknr, &ndimn, &nnode, &nconi, &nconr, &l.npoin, &l.nboun, &nface, &l.nedge,
               &l.np2ed, l.coord.data(), bconr.data(), l.lpoib.data(), l.bconi.data(), fbase.data(),
               bface.data(), fsufa.data(), lfasu.data(), &l.mark, l.pmark.data(), fmark.data(),
               l.emark.data(), l.inpoed.data(), l.hp2ed.data(), l.lp2ed.data(), &oct.npoci,
               &oct.npocr, &oct.nocta, oct.locta, oct.rocta, oct.comin, &icosca, ocbox, &ipoin,
               &iconi, &isur0, &isur1, p, conor, &w.ieclo, &ipclo, &w.iedst, w.coon, w.iebar,
               &w.ierro);
    return w;
  };
  const double p[3] = {3.4, 1.5, 0.2};
  const Walked w = project(p, 0, 1);
  EXPECT_EQ(w.ierro, 0);
  EXPECT_EQ(w.ieclo, 4);
  // No point qualifies (line points refused by kind, the corners without a germ face): the
  // search widens its box 10000 times and gives up.
  fbase[0] = fbase[7] = 0;
  const Walked none = project(p, 1, 0);
  EXPECT_EQ(none.ierro, 1);
  EXPECT_EQ(none.ieclo, 0);
}

}  // namespace
