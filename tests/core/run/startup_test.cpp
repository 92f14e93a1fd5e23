#include "core/run/startup.h"

#include <gtest/gtest.h>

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
    m.coord = reinterpret_cast<double3*>(xyz.data());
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
