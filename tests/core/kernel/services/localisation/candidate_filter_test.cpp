// A candidate point near the boundary or a domain interface of its tetrahedron, in the metric
// 100 I (lengths ten times the Euclidean ones) against hcrit 0.7: 0.05 off is too close,
// 0.2 off passes; a face towards the same colour is not looked at.
#include "core/kernel/services/localisation/candidate_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two tetrahedra on either side of the plane z = 0, sharing the face (1, 2, 3); the other
// faces boundary faces 1..6. Vertex 6 is the candidate.
struct TwoTets {
  std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0};
  std::vector<int> intmat = {1, 2, 3, 4, 1, 3, 2, 5};
  std::vector<int> esuel, bface, base = {1, 1, 1, 1, 1, 1};
  std::vector<double> met;
  TwoTets() {
    // Face i opposite vertex i: (3,2,4), (1,3,4), (2,1,4), (1,2,3).
    const int lnofa[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
    int nf = 0;
    for (int t = 0; t < 2; ++t)
      for (int i = 0; i < 4; ++i) {
        if (i == 3) {
          esuel.push_back(2 - t);
          continue;
        }
        ++nf;
        esuel.push_back(-nf);
        for (int k = 0; k < 3; ++k) bface.push_back(intmat[4 * t + lnofa[i][k] - 1]);
        bface.push_back(t + 1);
      }
    for (int p = 0; p < 6; ++p) met.insert(met.end(), {100, 0, 0, 100, 0, 100});
  }
  int filter(const double* x, int colour2) {
    for (int a = 0; a < 3; ++a) coord[15 + a] = x[a];
    base[5] = 1;
    const int mpoin = 6, npoin = 6, nelem = 2, inear = 1, ipins = 6, nface = 6;
    const int coltet[2] = {1, colour2};
    const double hcrit = 0.7;
    int ifilt = -1;
    kr_filtersurfdomn(&mpoin, &npoin, &nelem, intmat.data(), coord.data(), base.data(),
                      esuel.data(), met.data(), coltet, &inear, &ipins, &nface, bface.data(),
                      &hcrit, &ifilt);
    return ifilt;
  }
};

TEST(FilterSurfDomn, MetricDistanceToBoundaryAndInterfaceFaces) {
  struct Case {
    const char* what;
    double x[3];
    int colour2;
    int ifilt;
  };
  // Distances to the faces x = 0, y = 0 and x + y + z = 1 of tetrahedron 1 stay above 0.17.
  const Case cases[] = {
      {"0.05 off the boundary face x = 0", {0.05, 0.3, 0.3}, 1, 1},
      {"0.2 off every boundary face", {0.2, 0.25, 0.25}, 1, 0},
      {"0.05 off a face towards the same colour", {0.3, 0.3, 0.05}, 1, 0},
      {"0.05 off a face towards another colour", {0.3, 0.3, 0.05}, 2, 1},
      {"0.2 off a face towards another colour", {0.25, 0.25, 0.2}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoTets m;
    EXPECT_EQ(m.filter(c.x, c.colour2), c.ifilt);
    EXPECT_EQ(m.base[5], c.ifilt == 1 ? -1 : 1);
  }
}

}  // namespace
