// The distance filters of a candidate boundary point, at their thresholds, and the surface
// Delaunay test.
#include "core/kernel/surface/operators/boundary_filters.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/kernel/surface/operators/surface_delaunay.h"
#include "mesh_fixtures.h"
#include "surface_fixture.h"

namespace {

using dravik::test::KernelMesh;
using dravik::test::LinkedMesh;

// A tetrahedron of edge 10 whose four faces are four surfaces: every edge a ridge. The candidate
// is point 5, beyond the mesh's points, with the unit metric everywhere.
struct BigTet {
  LinkedMesh l;
  std::vector<double> met;
  int npoin = 5, ndimn = 3, nnode = 4, nconi = 6, ipins = 5, mark = 0;
  std::vector<int> pmark = std::vector<int>(5, 0), fmark;
  int zface = 0;  // the face on z = 0

  static KernelMesh make() {
    KernelMesh m;
    m.add_point(0, 0, 0);
    m.add_point(10, 0, 0);
    m.add_point(0, 10, 0);
    m.add_point(0, 0, 10);
    m.add_tet(1, 2, 3, 4);
    dravik::test::add_boundary_faces(m, [](const double* g) {
      return g[2] == 0 ? 1 : g[1] == 0 ? 2 : g[0] == 0 ? 3 : 4;
    });
    return m;
  }
  BigTet() : l(make()) {
    met.assign(6 * 5, 0.0);
    for (int p = 0; p < 5; ++p) met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = 1;
    l.m.coord.resize(15, 0.0);
    fmark.assign(l.m.nface, 0);
    for (int f = 1; f <= l.m.nface; ++f)
      if (l.m.lfasu[f - 1] == 1) zface = f;
  }
  void place(double x, double y, double z) {
    l.m.coord[12] = x, l.m.coord[13] = y, l.m.coord[14] = z;
  }
  int ridges_of(const std::vector<int>& faces) {
    int insert = -1, n = static_cast<int>(faces.size());
    testonedbdrylst(l.izor(), &ndimn, &nnode, &npoin, &l.m.nface, l.m.coord.data(), met.data(),
                    l.m.bface.data(), l.m.fsufa.data(), &ipins, &n, faces.data(), &insert);
    return insert;
  }
  int vertices_of(const std::vector<int>& faces, std::vector<int>* listed = nullptr) {
    int insert = -1, n = static_cast<int>(faces.size()), nboun = 4, mevoi = 2, nevoi = -1;
    std::vector<int> levoi(2, 0);
    filterlenvoi(l.izor(), &ndimn, &nnode, &nconi, &npoin, &nboun, &l.m.nface, l.m.coord.data(),
                 met.data(), l.lpoib.data(), l.bconi.data(), l.m.bface.data(), l.m.fsufa.data(),
                 &mark, pmark.data(), fmark.data(), &ipins, &n, faces.data(), &mevoi, &nevoi,
                 levoi.data(), &insert);
    if (listed) *listed = std::vector<int>(levoi.begin(), levoi.begin() + nevoi);
    int plain = -1;
    filterlen(l.izor(), &ndimn, &nnode, &nconi, &npoin, &nboun, &l.m.nface, l.m.coord.data(),
              met.data(), l.lpoib.data(), l.bconi.data(), l.m.bface.data(), l.m.fsufa.data(), &mark,
              pmark.data(), fmark.data(), &ipins, &n, faces.data(), &plain);
    EXPECT_EQ(plain, insert);
    return insert;
  }
};

TEST(BoundaryFilters, RidgeEdgesRejectAtTheirThresholdVerticesBelowIt) {
  BigTet t;
  ASSERT_GT(t.zface, 0);
  // 0.71 from the ridge edge (0,0,0)-(10,0,0), far from the others.
  t.place(5, 0.71, 0);
  EXPECT_EQ(t.ridges_of({t.zface}), 0);
  t.place(5, 0.72, 0);
  EXPECT_EQ(t.ridges_of({t.zface}), 1);
  // Lying on the edge.
  t.place(5, 0, 0);
  EXPECT_EQ(t.ridges_of({t.zface}), 0);
  // No faces: nothing to reject, no mark taken.
  const int mark = t.mark;
  EXPECT_EQ(t.ridges_of({}), 1);
  EXPECT_EQ(t.mark, mark);

  // 0.71 from the contour vertex (0,0,0): kept; just below: refused.
  t.place(0, 0.71, 0);
  std::vector<int> listed;
  EXPECT_EQ(t.vertices_of({t.zface}, &listed), 1);
  EXPECT_EQ(listed.size(), 2u);  // three vertices measured, two listed (mevoi)
  t.place(0, 0.70, 0);
  EXPECT_EQ(t.vertices_of({t.zface}), 0);
}

TEST(BoundaryFilters, LineEndsAndASingleEdge) {
  BigTet t;
  const int nline = 1, linep[2] = {2, 1}, nboun = 4;
  int insert = -1;
  t.place(0.39, 0, 0);
  filterlenlin(t.l.izor(), &t.ndimn, &t.nnode, &t.nconi, &t.npoin, &nboun, &t.l.m.nface,
               t.l.m.coord.data(), t.met.data(), t.l.lpoib.data(), t.l.bconi.data(),
               t.l.m.bface.data(), t.l.m.fsufa.data(), &t.mark, t.pmark.data(), t.fmark.data(),
               &t.ipins, &nline, linep, &insert);
  EXPECT_EQ(insert, 0);
  t.place(0.4, 0, 1);
  filterlenlin(t.l.izor(), &t.ndimn, &t.nnode, &t.nconi, &t.npoin, &nboun, &t.l.m.nface,
               t.l.m.coord.data(), t.met.data(), t.l.lpoib.data(), t.l.bconi.data(),
               t.l.m.bface.data(), t.l.m.fsufa.data(), &t.mark, t.pmark.data(), t.fmark.data(),
               &t.ipins, &nline, linep, &insert);
  EXPECT_EQ(insert, 1);
  const int edge[2] = {1, 2};
  const double lentar = 0.5;
  t.place(5, 0.5, 0);
  testonedbdryface(t.l.izor(), &t.ndimn, &t.nnode, &t.npoin, t.l.m.coord.data(), t.met.data(),
                   &lentar, &t.ipins, edge, &insert);
  EXPECT_EQ(insert, 0);
  t.place(5, 0.51, 0);
  testonedbdryface(t.l.izor(), &t.ndimn, &t.nnode, &t.npoin, t.l.m.coord.data(), t.met.data(),
                   &lentar, &t.ipins, edge, &insert);
  EXPECT_EQ(insert, 1);
}

// The triangle (0,0,1), (1,0,1), (0,1,1) with unit metrics and normal (0,0,1).
struct Circle {
  std::vector<double> coord = {0, 0, 1, 1, 0, 1, 0, 1, 1};
  std::vector<double> met = std::vector<double>(18, 0.0);
  const int bface[4] = {1, 2, 3, 0};
  const double norp[3] = {0, 0, 1};
  double metp[6] = {1, 0, 0, 1, 0, 1};
  int ndimn = 3, nnode = 4, npoin = 3;
  Circle() {
    for (int p = 0; p < 3; ++p) met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = 1;
  }
  int insert(double x, double y, double z) {
    const double coop[3] = {x, y, z};
    int ins = -1;
    dslcrit(&ndimn, &nnode, &npoin, coord.data(), met.data(), coop, metp, norp, bface, &ins);
    return ins;
  }
};

TEST(SurfaceDelaunay, CentreInsideFarOutsideCircleRefused) {
  Circle c;
  double cani[3], rani = 0;
  dslmeas(&c.ndimn, &c.nnode, &c.npoin, c.coord.data(), c.norp, c.metp, c.norp, c.bface, cani,
          &rani);
  EXPECT_NEAR(cani[0], 0.5, 1e-15);
  EXPECT_NEAR(cani[1], 0.5, 1e-15);
  EXPECT_NEAR(cani[2], 1, 1e-15);
  EXPECT_NEAR(rani, 0.5, 1e-15);
  EXPECT_EQ(c.insert(0.5, 0.5, 1), 1);
  EXPECT_EQ(c.insert(2, 2, 1), 0);
  // On the circle in every metric: the sum reaches 4, refused.
  EXPECT_EQ(c.insert(1, 0, 1), 0);
  // Moving everything together changes nothing.
  for (size_t i = 0; i < c.coord.size(); i += 3) c.coord[i] += 7, c.coord[i + 1] -= 3;
  EXPECT_EQ(c.insert(7.5, -2.5, 1), 1);
  EXPECT_EQ(c.insert(9, -1, 1), 0);
}

TEST(SurfaceDelaunay, ATriangleWithoutCircleIsRefused) {
  Circle c;
  c.coord = {0, 0, 1, 1, 0, 1, 2, 0, 1};  // collinear
  EXPECT_EQ(c.insert(1, 0, 1), 0);
  double cani[3], rani = 1;
  dslmeas(&c.ndimn, &c.nnode, &c.npoin, c.coord.data(), c.norp, c.metp, c.norp, c.bface, cani,
          &rani);
  EXPECT_EQ(rani, 0.0);
}

}  // namespace
