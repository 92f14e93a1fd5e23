#include "core/kernel/services/search/octree_wrappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "capture.h"

namespace {

using dravik::test::capture_stdout;

std::vector<double> points(int n, std::uint64_t s) {
  std::vector<double> c(3 * n);
  for (double& x : c) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    x = static_cast<double>(s >> 11) * 0x1.0p-53 * 4.0 - 1.0;
  }
  return c;
}

std::string id_line(const char* what, int64_t oct) {
  return std::string(" ") + what + " id " + std::to_string(oct) + " \n";
}

TEST(OctreeWrappers, NearestVertexMatchesABruteForceSearch) {
  int npoin = 800;
  const auto coord = points(npoin, 5);
  int64_t oct = 0;
  const std::string out = capture_stdout([&] { qtl_pointoctree(&oct, &npoin, coord.data()); });
  ASSERT_NE(oct, 0);
  EXPECT_EQ(out, id_line("point-octree", oct));
  const auto queries = points(200, 6);
  for (int q = 0; q < 200; ++q) {
    const double* p = &queries[3 * q];
    int best = 0;
    double d2 = 1e300;
    for (int ip = 1; ip <= npoin; ++ip) {
      const double* c = &coord[3 * (ip - 1)];
      const double e = (c[0] - p[0]) * (c[0] - p[0]) + (c[1] - p[1]) * (c[1] - p[1]) +
                       (c[2] - p[2]) * (c[2] - p[2]);
      if (e < d2) {
        d2 = e;
        best = ip;
      }
    }
    double dist = -1;
    int idx = -1;
    qtl_nearoctree(&oct, p, &dist, &idx);
    EXPECT_EQ(idx, best) << q;
    EXPECT_DOUBLE_EQ(dist, std::sqrt(d2)) << q;
  }
  qtl_freeoctree(&oct);
  EXPECT_EQ(oct, 0);
  qtl_freeoctree(nullptr);
}

TEST(OctreeWrappers, EdgeFaceAndElementOctreesPrintTheirHandles) {
  int npoin = 4, nitem = 2;
  const std::vector<double> coord{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::vector<int> edges{1, 2, 0, 0, 3, 4, 7, 7};
  const std::vector<int> faces{1, 2, 3, 9, 1, 3, 4, 9};
  const std::vector<int> tets{1, 2, 3, 4, 1, 2, 3, 4};
  int64_t e = 0, f = 0, t = 0;
  std::string out = capture_stdout([&] {
    qtl_edgeoctree(&e, &npoin, &nitem, coord.data(), edges.data());
    qtl_faceoctree(&f, &npoin, &nitem, coord.data(), faces.data());
    qtl_elemoctree(&t, &npoin, &nitem, coord.data(), tets.data());
  });
  ASSERT_NE(e, 0);
  ASSERT_NE(f, 0);
  ASSERT_NE(t, 0);
  EXPECT_EQ(out, id_line("edge-octree", e) + id_line("face-octree", f) + id_line("octree", t));

  // The element octree holds the vertices: the nearest one comes back.
  const double p[3] = {0.1, 0.9, 0.05};
  double dist = 0;
  int idx = 0;
  qtl_nearoctree(&t, p, &dist, &idx);
  EXPECT_EQ(idx, 3);

  // No tetrahedra are ever kept: the box query finds none, whatever the box.
  int mesup = 10, nesup = -1;
  std::vector<int> elsup(10, -2);
  for (double eps : {0.0, 0.5, 100.0}) {
    out = capture_stdout([&] { qtl_boxroctree(&t, &mesup, &nesup, elsup.data(), p, &eps); });
    EXPECT_EQ(nesup, 0);
    EXPECT_EQ(out, " number  of tet found 0 \n");
  }
  EXPECT_EQ(elsup, std::vector<int>(10, -2));
  for (int64_t* h : {&e, &f, &t}) {
    qtl_freeoctree(h);
    EXPECT_EQ(*h, 0);
  }
}

TEST(OctreeWrappers, AnEmptyHandleFindsNothing) {
  int64_t oct = 0;
  const double p[3] = {0, 0, 0};
  double dist = 0;
  int idx = 9;
  qtl_nearoctree(&oct, p, &dist, &idx);
  EXPECT_EQ(idx, 0);
  int npoin = 0;
  const std::string out = capture_stdout([&] { qtl_pointoctree(&oct, &npoin, p); });
  EXPECT_EQ(oct, 0);
  EXPECT_EQ(out, " point-octree id 0 \n");
  qtl_freeoctree(&oct);
}

}  // namespace
