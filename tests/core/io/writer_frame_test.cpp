// The frame every writer shares: the version rules, the caller's name, and how a file that
// cannot be made is reported.
#include "core/io/writer_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "core/io/solution_writers.h"
#include "writer_fixture.h"

using namespace writer_test;
using dravik::detail::WriterName;

namespace {

TEST(WriterFrame, MeshVersionSwitchesAboveOneAndAHalfGiB) {
  struct Case {
    int npoin, nelem, nface, version;
  };
  // 1.5 GiB is 1,610,612,736 bytes: 28 a vertex, 20 a tetrahedron, 16 a face.
  const Case cases[] = {
      {0, 0, 0, 2},
      {1000, 5000, 600, 2},
      {0, 0, 100663296, 2},  // exactly 1.5 GiB
      {0, 0, 100663297, 3},  // 16 bytes more
      {57521883, 0, 0, 2},
      {57521884, 0, 0, 3},  // 1,610,612,752 bytes
      {0, 80530636, 0, 2},
      {0, 80530637, 0, 3},
      {20000000, 40000000, 15663296, 2},
      {20000000, 40000000, 15663297, 3},
      {2147483647, 2147483647, 2147483647, 3},  // no overflow of the estimate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.npoin << " " << c.nelem << " " << c.nface);
    EXPECT_EQ(GetFilVer(c.npoin, c.nelem, c.nface), c.version);
  }
}

TEST(WriterFrame, SolutionVersionSwitchesAboveOneAndAHalfGiB) {
  struct Case {
    int npoin, sizsol, version;
  };
  const Case cases[] = {
      {0, 6, 2},        {33554432, 6, 2},  // 8 * 33554432 * 6 bytes: 1.5 GiB exactly
      {33554433, 6, 3}, {201326592, 1, 2}, {201326593, 1, 3},
      {67108864, 3, 2}, {67108865, 3, 3},  {2147483647, 2147483647, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.npoin << " " << c.sizsol);
    EXPECT_EQ(GetFilVerSol(c.npoin, c.sizsol), c.version);
  }
}

TEST(WriterFrame, NameIsTheCallersCharactersUpToItsLength) {
  EXPECT_STREQ(WriterName("a.meshb and more", 7).c_str(), "a.meshb");
  EXPECT_STREQ(WriterName("a.mesh  ", 8).c_str(), "a.mesh  ");  // trailing blanks kept
  EXPECT_STREQ(WriterName("ab\0cd.mesh", 10).c_str(), "ab");    // stops at a NUL
  EXPECT_STREQ(WriterName("x", 0).c_str(), "");
  EXPECT_TRUE(WriterName(std::string(2055, 'a').c_str(), 2055).fits());
  EXPECT_FALSE(WriterName(std::string(2056, 'a').c_str(), 2056).fits());
}

TEST(WriterFrame, NameIsCutAndExtended) {
  WriterName n("case.mesh.meshb", 15);
  EXPECT_TRUE(n.contains(".meshb"));
  EXPECT_TRUE(n.cut_at(".mesh"));
  EXPECT_STREQ(n.c_str(), "case");
  EXPECT_FALSE(n.cut_at(".sol"));
  n.append(".");
  n.append_number(-12);
  EXPECT_STREQ(n.c_str(), "case.-12");
  EXPECT_EQ(n.size(), 8);
  WriterName full(std::string(2050, 'a').c_str(), 2050);
  full.append(".mesh");
  EXPECT_TRUE(full.fits());
  full.append("b");
  EXPECT_FALSE(full.fits());
}

TEST(WriterFrame, NameWithTrailingBlanksNamesTheFile) {
  const std::string name = tmp("blank.sol  ");
  const double met[6] = {1, 0, 0, 1, 0, 1};
  const int ndimn = 3, mpoin = 1;
  EXPECT_EQ(zmfwrtmet(name.c_str(), &ndimn, &mpoin, met, len_of(name)), DRAVIK_WRITE_OK);
  EXPECT_TRUE(exists(name));
  EXPECT_FALSE(exists(tmp("blank.sol")));
}

TEST(WriterFrame, NamesThatNameNoFileAreRefused) {
  // Too long to hold (never cut to another file), and without a mesh or solution extension.
  for (const std::string& name : {tmp(std::string(2100, 'n') + ".sol"), tmp("metric.txt")}) {
    SCOPED_TRACE(name.size());
    const double met[6] = {1, 0, 0, 1, 0, 1};
    const int ndimn = 3, mpoin = 1;
    int r = -1;
    const std::string out = dravik::test::capture_stdout(
        [&] { r = zmfwrtmet(name.c_str(), &ndimn, &mpoin, met, len_of(name)); });
    EXPECT_EQ(r, DRAVIK_WRITE_NOT_CREATED);
    const std::string shown = WriterName(name.c_str(), len_of(name)).c_str();
    EXPECT_EQ(out, "  % Output " + shown +
                       " Mesh ndimn=3, netot=1, mpoin=1\n  ## ERROR: CANNOT CREATE FILE \n");
    EXPECT_FALSE(exists(name));
  }
}

TEST(WriterFrame, FileThatCannotBeCreatedOrWrittenIsAReportedFailure) {
  std::vector<double> met(6 * 5000, 1.0);
  const int ndimn = 3, mpoin = 5000;
  expect_failures_reported(
      "m.solb", [&](const char* p, int l) { return zmfwrtmet(p, &ndimn, &mpoin, met.data(), l); });
}

}  // namespace
