// Byte flows in every version and encoding, and node permutations of high-order elements.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "fixture.h"
#include "trellio/record.h"
#include "trellio/trellio.h"

using namespace trellio_test;

namespace {

std::vector<char> run_of(int n) {
  std::vector<char> b(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) b[i] = static_cast<char>(i * 37 + 11);
  return b;
}

std::string flow_file(const std::string& name, int ver, const std::vector<char>& run) {
  const std::string path = tmp(name);
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, ver, 3);
  EXPECT_NE(h, 0);
  EXPECT_EQ(ZmfSetKwd(h, ZmfCorners, 1), 1);
  EXPECT_EQ(ver == 4 ? ZmfSetLin(h, ZmfCorners, int64_t(1)) : ZmfSetLin(h, ZmfCorners, 1), 1);
  EXPECT_EQ(ZmfWriteByteFlow(h, const_cast<char*>(run.data()), static_cast<int>(run.size())), 1);
  EXPECT_EQ(ZmfCloseMesh(h), 1);
  return path;
}

int64_t open_flow(const std::string& path) {
  int ver, dim;
  return ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
}

TEST(TrellioByteFlow, RunsRoundTripInEveryVersionAndEncoding) {
  for (int ver = 1; ver <= 4; ++ver)
    for (const char* ext : {".mesh", ".meshb"})
      for (int n : {0, 1, 8, 10, 4096}) {
        SCOPED_TRACE(std::to_string(ver) + ext + " " + std::to_string(n));
        const auto run = run_of(n);
        const std::string path =
            flow_file("flow" + std::to_string(ver) + "_" + std::to_string(n) + ext, ver, run);
        int64_t h = open_flow(path);
        ASSERT_NE(h, 0);
        // Four bytes a line up to version 3, eight in version 4, and one line past the run.
        const int ws = ver == 4 ? 8 : 4;
        EXPECT_EQ(ZmfStatKwd(h, ZmfByteFlow), n / ws + 2);
        int got = -1;
        char* b = ZmfReadByteFlow(h, &got);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(got, n);
        EXPECT_EQ(std::vector<char>(b, b + got), run);
        free(b);
        // The lines around the flow are still in place.
        ASSERT_EQ(ZmfStatKwd(h, ZmfCorners), 1);
        EXPECT_EQ(ZmfCloseMesh(h), 1);
      }
}

TEST(TrellioByteFlow, TenBytesPackIntoFourLines) {
  const auto run = run_of(10);
  const std::string path = flow_file("ten.meshb", 2, run);
  const auto b = read_file(path);
  int64_t h = open_flow(path);
  ASSERT_NE(h, 0);
  auto* msh = reinterpret_cast<ZmfMshSct*>(h);
  const int64_t at = msh->KwdTab[ZmfByteFlow].pos;
  EXPECT_EQ(msh->KwdTab[ZmfByteFlow].NmbLin, 4);
  EXPECT_EQ(get_at<int32_t>(b, at), 10);
  EXPECT_EQ(std::vector<char>(b.begin() + at + 4, b.begin() + at + 14), run);
  EXPECT_EQ(b[at + 14], 0);  // nothing beyond the run is taken from the caller
  EXPECT_EQ(b[at + 15], 0);
  ZmfCloseMesh(h);
}

TEST(TrellioByteFlow, AbsentFlowLeavesTheCountAlone) {
  const std::string path = tmp("noflow.meshb");
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  h = open_flow(path);
  int n = 77;
  EXPECT_EQ(ZmfReadByteFlow(h, &n), nullptr);
  EXPECT_EQ(n, 77);
  ZmfCloseMesh(h);
}

TEST(TrellioByteFlow, ForeignByteOrderKeepsTheBytesAndSwapsTheCount) {
  for (int ver = 1; ver <= 4; ++ver) {
    const auto run = run_of(13);
    const std::string path = flow_file("foreign" + std::to_string(ver) + ".meshb", ver, run);
    write_file(path, swap_bytes(read_file(path)));
    int64_t h = open_flow(path);
    ASSERT_NE(h, 0);
    int n = 0;
    char* b = ZmfReadByteFlow(h, &n);
    ASSERT_NE(b, nullptr) << ver;
    EXPECT_EQ(n, 13);
    EXPECT_EQ(std::vector<char>(b, b + n), run);
    free(b);
    ZmfCloseMesh(h);
  }
}

TEST(TrellioByteFlow, ACountBeyondTheBytesPresentIsRefused) {
  for (int32_t count : {17, -1, 1 << 30}) {
    const std::string path = flow_file("liar.meshb", 2, run_of(10));
    auto b = read_file(path);
    int64_t h = open_flow(path);
    const int64_t at = reinterpret_cast<ZmfMshSct*>(h)->KwdTab[ZmfByteFlow].pos;
    ZmfCloseMesh(h);
    put_at<int32_t>(b, at, count);
    write_file(path, b);
    h = open_flow(path);
    ASSERT_NE(h, 0);
    int n = 5;
    EXPECT_EQ(ZmfReadByteFlow(h, &n), nullptr) << count;
    EXPECT_EQ(n, 5);
    ZmfCloseMesh(h);
  }
}

TEST(TrellioNodeOrdering, PermutationComesFromLatticeCoordinates) {
  const std::string path = tmp("order.meshb");
  int tri[2][4] = {{1, 2, 3, 7}, {4, 5, 6, 8}};
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ASSERT_EQ(ZmfSetKwd(h, ZmfTriangles, 2), 1);
  for (auto& t : tri) ASSERT_EQ(ZmfSetLin(h, ZmfTriangles, t[0], t[1], t[2], t[3]), 1);
  ASSERT_EQ(ZmfCloseMesh(h), 1);

  h = open_flow(path);
  ASSERT_NE(h, 0);
  auto* msh = reinterpret_cast<ZmfMshSct*>(h);
  int base[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int same[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int turned[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  ASSERT_EQ(ZmfSetHONodesOrdering(h, ZmfTriangles, base, same), 1);
  EXPECT_EQ(
      std::vector<int>(msh->KwdTab[ZmfTriangles].OrdTab, msh->KwdTab[ZmfTriangles].OrdTab + 3),
      (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(ZmfSetHONodesOrdering(h, ZmfTriangles, base, turned), 1);
  EXPECT_EQ(
      std::vector<int>(msh->KwdTab[ZmfTriangles].OrdTab, msh->KwdTab[ZmfTriangles].OrdTab + 3),
      (std::vector<int>{1, 2, 0}));
  int got[2][4];
  ASSERT_EQ(
      ZmfGetBlock(h, ZmfTriangles, 1, 2, 0, nullptr, nullptr, ZmfIntVec, 4, &got[0][0], &got[1][0]),
      1);
  // The file's first node lands in the reader's second slot; the reference stays last.
  EXPECT_EQ(got[0][1], 1);
  EXPECT_EQ(got[0][2], 2);
  EXPECT_EQ(got[0][0], 3);
  EXPECT_EQ(got[0][3], 7);
  EXPECT_EQ(got[1][1], 4);
  EXPECT_EQ(got[1][3], 8);

  // Keywords without node tables, and tables that are no permutation, change nothing.
  int* kept = msh->KwdTab[ZmfTriangles].OrdTab;
  EXPECT_EQ(ZmfSetHONodesOrdering(h, ZmfCorners, base, same), 0);
  EXPECT_EQ(msh->KwdTab[ZmfCorners].OrdTab, nullptr);
  int missing[9] = {1, 0, 0, 0, 1, 0, 2, 0, 0};
  int twice[9] = {1, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(ZmfSetHONodesOrdering(h, ZmfTriangles, base, missing), 0);
  EXPECT_EQ(ZmfSetHONodesOrdering(h, ZmfTriangles, base, twice), 0);
  EXPECT_EQ(msh->KwdTab[ZmfTriangles].OrdTab, kept);
  EXPECT_EQ(ZmfCloseMesh(h), 1);
}

TEST(TrellioNodeOrdering, APermutationSetBeforeTheKeywordOrdersTheBlockWrite) {
  int base[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int turned[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  int tri[2][4] = {{1, 2, 3, 7}, {4, 5, 6, 8}};
  for (const char* ext : {".mesh", ".meshb"}) {
    SCOPED_TRACE(ext);
    const std::string path = tmp(std::string("orderwrite") + ext);
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
    ASSERT_EQ(ZmfSetHONodesOrdering(h, ZmfTriangles, base, turned), 1);
    ASSERT_EQ(ZmfSetKwd(h, ZmfTriangles, 2), 1);
    ASSERT_EQ(ZmfSetBlock(h, ZmfTriangles, 1, 2, 0, nullptr, nullptr, ZmfIntVec, 4, &tri[0][0],
                          &tri[1][0]),
              1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    // File node j comes from the caller's slot 1, 2, 0; the reference stays last.
    h = open_flow(path);
    ASSERT_NE(h, 0);
    ASSERT_EQ(ZmfGotoKwd(h, ZmfTriangles), 1);
    int t[4];
    ASSERT_EQ(ZmfGetLin(h, ZmfTriangles, &t[0], &t[1], &t[2], &t[3]), 1);
    EXPECT_EQ(std::vector<int>(t, t + 4), (std::vector<int>{2, 3, 1, 7}));
    ASSERT_EQ(ZmfGetLin(h, ZmfTriangles, &t[0], &t[1], &t[2], &t[3]), 1);
    EXPECT_EQ(std::vector<int>(t, t + 4), (std::vector<int>{5, 6, 4, 8}));
    EXPECT_EQ(ZmfCloseMesh(h), 1);
  }
}

}  // namespace
