#include "core/run/startup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

using dravik::test::capture_stdout;

TEST(StartupCheck, FourByteKernelIntegersPassSilently) {
  int code = -1;
  const std::string err = dravik::test::capture_stderr(
      [&] { code = dravik::catch_exit([] { dravik_checkcompil(); }); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(err, "");
}

TEST(CommandLine, EchoWrapsEachWordInBlanks) {
  char a[] = "dravik", b[] = "-in", c[] = "cube";
  char* argv[] = {a, b, c};
  EXPECT_EQ(capture_stdout([&] { dravik_commandLine(3, argv); }),
            "\n  Command line:  dravik  -in  cube \n\n");
  EXPECT_EQ(capture_stdout([] { dravik_commandLine(0, nullptr); }), "\n  Command line: \n\n");
}

TEST(CommandLine, JoinPutsNothingBetweenWords) {
  char a[] = "-in", b[] = "cube", c[] = "";
  char* argv[] = {a, nullptr, b, c};
  // The room the header asks for: the lengths plus the terminator.
  std::vector<char> des(3 + 4 + 1, 'x');
  dravik_copycommandLine(4, argv, des.data());
  EXPECT_STREQ(des.data(), "-incube");
  dravik_copycommandLine(0, argv, des.data());
  EXPECT_STREQ(des.data(), "");
}

struct Points {
  DravikMesh m;
  std::vector<double> xyz;
  explicit Points(std::vector<double> p) : xyz(std::move(p)) {
    dravik_NullifyMesh(&m);
    m.npoin = m.mpoin = static_cast<int>(xyz.size() / 3);
    m.coord = reinterpret_cast<kro_double3*>(xyz.data());
  }
};

TEST(BoundingBox, NullRecordGivesTheUnitBoxAndEmptyOneZeros) {
  double bb[6] = {9, 9, 9, 9, 9, 9};
  dravik_GetBoundingBox(nullptr, bb);
  EXPECT_EQ(std::vector<double>(bb, bb + 6), (std::vector<double>{0, 1, 0, 1, 0, 1}));
  Points none({});
  dravik_GetBoundingBox(&none.m, bb);
  EXPECT_EQ(std::vector<double>(bb, bb + 6), std::vector<double>(6, 0.0));
  Points two({-1, 2, 0.5, 3, -4, 0.25});
  dravik_GetBoundingBox(&two.m, bb);
  EXPECT_EQ(std::vector<double>(bb, bb + 6), (std::vector<double>{-1, 3, -4, 2, 0.25, 0.5}));
}

TEST(PointFilter, CoincidentVerticesMapOntoTheFirstKept) {
  // Vertex 3 sits 1e-8 from vertex 1, vertex 5 1e-8 from vertex 3 (so from 1 too), vertex 4 at
  // 1e-6 from vertex 2 stays.
  Points p({0.5, 0.5, 0.5, 0.25, 0.25, 0.25, 0.5 + 1e-8, 0.5, 0.5, 0.25 + 1e-6, 0.25, 0.25,
            0.5 + 1e-8, 0.5 + 1e-8 * 0.5, 0.5, 0.75, 0.1, 0.9});
  double bb[6];
  dravik_GetBoundingBox(&p.m, bb);
  std::vector<int> lpnew(6, -1);
  const std::string out =
      capture_stdout([&] { dravik_filterPoints(bb, &p.m, lpnew.data(), nullptr); });
  EXPECT_EQ(lpnew, (std::vector<int>{1, 2, 1, 4, 1, 6}));
  EXPECT_NE(out.find("  dmax 0.65 eps 1e-07 \n"), std::string::npos) << out;
  EXPECT_NE(out.find("          2 points filtered          4 kept \n"), std::string::npos) << out;
}

// Brute force: each vertex in turn onto the nearest vertex kept before it (the first of
// equals) when that lies within the merge distance, else kept.
std::vector<int> brute_filter(const std::vector<double>& xyz, int* nkept) {
  const int n = static_cast<int>(xyz.size() / 3);
  std::vector<int> lpnew(n), kept;
  for (int i = 0; i < n; ++i) {
    int best = -1;
    double bd = 1e30;
    for (int k : kept) {
      double d = 0;
      for (int a = 0; a < 3; ++a)
        d += (xyz[3 * i + a] - xyz[3 * k + a]) * (xyz[3 * i + a] - xyz[3 * k + a]);
      if (d < bd) bd = d, best = k;
    }
    if (best >= 0 && bd <= 1e-14) {
      lpnew[i] = best + 1;
    } else {
      lpnew[i] = i + 1;
      kept.push_back(i);
    }
  }
  *nkept = static_cast<int>(kept.size());
  return lpnew;
}

TEST(PointFilter, VerticesCloseAcrossALeafWallMerge) {
  // Scattered vertices split the box down several levels; then pairs 2e-8 apart astride the
  // mid-planes of octants of levels 1 to 4, and eight vertices about a point where three
  // mid-planes meet, each lying in another leaf than its partners.
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(0.01, 0.99);
  std::vector<double> xyz = {0, 0, 0, 1, 1, 1};
  for (int i = 0; i < 600; ++i) xyz.insert(xyz.end(), {u(rng), u(rng), u(rng)});
  for (int level = 1; level <= 4; ++level)
    for (int axis = 0; axis < 3; ++axis)
      for (int k = 1; k < (1 << level); k += 2) {
        double p[3] = {u(rng), u(rng), u(rng)};
        p[axis] = static_cast<double>(k) / (1 << level) - 1e-8;
        xyz.insert(xyz.end(), p, p + 3);
        p[axis] += 2e-8;
        xyz.insert(xyz.end(), p, p + 3);
      }
  for (int c = 0; c < 8; ++c)
    xyz.insert(xyz.end(), {0.5 + ((c & 1) ? 4e-9 : -4e-9), 0.25 + ((c & 2) ? 4e-9 : -4e-9),
                           0.75 + ((c & 4) ? 4e-9 : -4e-9)});
  Points p(xyz);
  double bb[6];
  dravik_GetBoundingBox(&p.m, bb);
  std::vector<int> lpnew(p.m.npoin, -1);
  const std::string out =
      capture_stdout([&] { dravik_filterPoints(bb, &p.m, lpnew.data(), nullptr); });
  int nkept = 0;
  const std::vector<int> want = brute_filter(xyz, &nkept);
  const int nfiltered = p.m.npoin - nkept;
  EXPECT_GT(nfiltered, 50);
  int wrong = 0;
  for (int i = 0; i < p.m.npoin; ++i) wrong += lpnew[i] != want[i];
  EXPECT_EQ(wrong, 0);
  char line[64];
  std::snprintf(line, sizeof line, " %10d points filtered %10d kept \n", nfiltered, nkept);
  EXPECT_NE(out.find(line), std::string::npos) << out;
}

TEST(PointFilter, DegenerateBoxReportsUnitExtentAndNullRecordNothing) {
  Points p({0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
  const double bb[6] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  double box[6];
  std::copy(bb, bb + 6, box);
  std::vector<int> lpnew(2, -1);
  const std::string out =
      capture_stdout([&] { dravik_filterPoints(box, &p.m, lpnew.data(), nullptr); });
  EXPECT_NE(out.find("  dmax 1 eps 1e-07 \n"), std::string::npos) << out;
  EXPECT_EQ(lpnew, (std::vector<int>{1, 1}));
  EXPECT_EQ(capture_stdout([&] { dravik_filterPoints(box, nullptr, lpnew.data(), nullptr); }), "");
}

}  // namespace
