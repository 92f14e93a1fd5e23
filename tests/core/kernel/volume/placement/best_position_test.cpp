// The best position of one vertex of one tetrahedron: a displaced apex of the regular
// tetrahedron goes back to a nearly regular shape; a vertex that is not in the element stops
// the minimisation at once.
#include <gtest/gtest.h>

#include "capture.h"
#include "core/kernel/volume/placement/placement.h"
#include "placement_fixture.h"

namespace {

using namespace dravik::test::place;

struct Element {
  std::vector<double> coord = regular_tet();
  std::vector<int> intmat = {1, 2, 3, 4};
  std::vector<double> met;
  Element() {
    for (int i = 0; i < 4; ++i)
      for (double v : identity_metric()) met.push_back(v);
  }
};

TEST(BestPosition, DisplacedApexReturnsToANearlyRegularShape) {
  const double moves[][3] = {{0.3, 0, 0}, {0, 0.3, 0}, {0, 0, 0.3}, {0.17, -0.17, 0.17}};
  for (const auto& mv : moves) {
    Element el;
    for (int d = 0; d < 3; ++d) el.coord[9 + d] += mv[d];
    const int ndimn = 3, nnode = 4, npoin = 4, nelem = 1, ieopt = 1, ipopt = 4, iverb = 1;
    const double htar2 = 0.0, unused = 0.0;
    double xopt[3], volop = 0, qualop = 0, hopt = 0;
    int iroff = -1, ierro = -1;
    const std::string out = dravik::test::capture_stdout([&] {
      kr_bestposel(&ndimn, &nnode, &npoin, &nelem, el.coord.data(), el.intmat.data(), el.met.data(),
                   &unused, &unused, &unused, &ieopt, &ipopt, xopt, &volop, &qualop, &hopt, &iverb,
                   &htar2, &iroff, &ierro);
    });
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(iroff, 0);
    EXPECT_GT(qualop, 0.0);
    EXPECT_LT(qualop, 1.01 * kRegularQuality) << out;
    // The caller's mesh is not moved; the measures are those of the returned point.
    EXPECT_EQ(el.coord[9], regular_tet()[9] + mv[0]);
    const double* c = el.coord.data();
    EXPECT_NEAR(volop, triple(c, c + 3, c + 6, xopt), 1e-12);
  }
}

TEST(BestPosition, VertexOutsideTheElementStopsAtOnce) {
  Element el;
  el.coord.insert(el.coord.end(), {2.0, 2.0, 2.0});
  for (double v : identity_metric()) el.met.push_back(v);
  const int ndimn = 3, nnode = 4, npoin = 5, nelem = 1, ieopt = 1, ipopt = 5, iverb = 0;
  const double htar2 = 0.0;
  double xopt[3] = {2.0, 2.0, 2.0}, volop = -7, qualop = -7, hopt = -7, optol = 0.01;
  int iroff = 0, ierro = 0, maxit = 200, doinv = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    cgqualop0(&ndimn, &nnode, &npoin, &nelem, el.coord.data(), el.intmat.data(), el.met.data(),
              &ieopt, &ipopt, xopt, &volop, &qualop, &hopt, &maxit, &optol, &doinv, &iverb, &htar2,
              &iroff, &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(doinv, 1);
  EXPECT_EQ(maxit, 200);
  EXPECT_EQ(volop, -7.0);
  EXPECT_EQ(xopt[0], 2.0);
  EXPECT_EQ(out, "");
}

}  // namespace
