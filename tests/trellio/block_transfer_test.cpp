// Block transfers: round trips against line access, ranges, maps, callbacks, conversions,
// refusals and the ASCII layout of block writes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "trellio/trellio.h"

using namespace trellio_test;

namespace {

// The sample in caller arrays: coordinates and solutions as doubles, integers either as
// ints (plain copies up to version 3) or as 64-bit ints (conversions up to version 3).
template <class I>
struct Arrays {
  std::vector<double> xyz, sol;
  std::vector<I> vref, edg, tri, tet, cor, rid;
  explicit Arrays(const Sample& s)
      : xyz(s.xyz),
        sol(s.sol),
        vref(s.vref.begin(), s.vref.end()),
        edg(s.edg.begin(), s.edg.end()),
        tri(s.tri.begin(), s.tri.end()),
        tet(s.tet.begin(), s.tet.end()),
        cor(s.cor.begin(), s.cor.end()),
        rid(s.rid.begin(), s.rid.end()) {}
  void to(Sample& s) const {
    s.xyz = xyz;
    s.sol = sol;
    s.vref.assign(vref.begin(), vref.end());
    s.edg.assign(edg.begin(), edg.end());
    s.tri.assign(tri.begin(), tri.end());
    s.tet.assign(tet.begin(), tet.end());
    s.cor.assign(cor.begin(), cor.end());
    s.rid.assign(rid.begin(), rid.end());
  }
};

template <class I>
constexpr int kInt = sizeof(I) == 8 ? ZmfLong : ZmfInt;
template <class I>
constexpr int kIntVec = sizeof(I) == 8 ? ZmfLongVec : ZmfIntVec;

// Elements: a vector of n vertex indices and the reference, both in one row of n+1.
template <class I>
bool elements(bool get, int64_t h, int kwd, int n, std::vector<I>& a) {
  const int64_t m = static_cast<int64_t>(a.size()) / (n + 1);
  if (m == 0) return true;
  I* first = a.data();
  I* last = a.data() + (m - 1) * (n + 1);
  if (get) {
    return ZmfGetBlock(h, kwd, 1, m, 0, nullptr, nullptr, kIntVec<I>, n, first, last, kInt<I>,
                       first + n, last + n) == 1;
  }
  return ZmfSetKwd(h, kwd, m) == 1 && ZmfSetBlock(h, kwd, 1, m, 0, nullptr, nullptr, kIntVec<I>, n,
                                                  first, last, kInt<I>, first + n, last + n) == 1;
}

template <class I>
bool singles(bool get, int64_t h, int kwd, std::vector<I>& a) {
  const int64_t m = static_cast<int64_t>(a.size());
  if (get) return ZmfGetBlock(h, kwd, 1, m, 0, nullptr, nullptr, kInt<I>, &a[0], &a[m - 1]) == 1;
  return ZmfSetKwd(h, kwd, m) == 1 &&
         ZmfSetBlock(h, kwd, 1, m, 0, nullptr, nullptr, kInt<I>, &a[0], &a[m - 1]) == 1;
}

template <class I>
bool vertices(bool get, int64_t h, Arrays<I>& a) {
  const int64_t nv = static_cast<int64_t>(a.vref.size());
  double* x = a.xyz.data();
  const int64_t l = 3 * (nv - 1);
  if (get)
    return ZmfGetBlock(h, ZmfVertices, 1, nv, 0, nullptr, nullptr, ZmfDouble, &x[0], &x[l],
                       ZmfDouble, &x[1], &x[l + 1], ZmfDouble, &x[2], &x[l + 2], kInt<I>,
                       &a.vref[0], &a.vref[nv - 1]) == 1;
  return ZmfSetKwd(h, ZmfVertices, nv) == 1 &&
         ZmfSetBlock(h, ZmfVertices, 1, nv, 0, nullptr, nullptr, ZmfDouble, &x[0], &x[l], ZmfDouble,
                     &x[1], &x[l + 1], ZmfDouble, &x[2], &x[l + 2], kInt<I>, &a.vref[0],
                     &a.vref[nv - 1]) == 1;
}

template <class I>
bool mesh_blocks(bool get, int64_t h, Arrays<I>& a) {
  return vertices(get, h, a) && elements(get, h, ZmfEdges, 2, a.edg) &&
         elements(get, h, ZmfTriangles, 3, a.tri) && elements(get, h, ZmfTetrahedra, 4, a.tet) &&
         singles(get, h, ZmfCorners, a.cor) && singles(get, h, ZmfRidges, a.rid);
}

template <class I>
bool sol_blocks(bool get, int64_t h, Arrays<I>& a) {
  const int64_t nv = static_cast<int64_t>(a.vref.size());
  double* s = a.sol.data();
  double* l = s + SolSiz3 * (nv - 1);
  if (get)
    return ZmfGetBlock(h, ZmfSolAtVertices, 1, nv, 0, nullptr, nullptr, ZmfDoubleVec, SolSiz3, s,
                       l) == 1;
  return ZmfSetKwd(h, ZmfSolAtVertices, nv, 3, SolTyp) == 1 &&
         ZmfSetBlock(h, ZmfSolAtVertices, 1, nv, 0, nullptr, nullptr, ZmfDoubleVec, SolSiz3, s,
                     l) == 1;
}

template <class I>
bool write_blocks(const std::string& m, const std::string& s, const Sample& smp) {
  Arrays<I> a(smp);
  int64_t h = ZmfOpenMesh(m.c_str(), ZmfWrite, smp.ver, 3);
  bool ok = h && mesh_blocks(false, h, a);
  ok = ZmfCloseMesh(h) == 1 && ok;
  h = ZmfOpenMesh(s.c_str(), ZmfWrite, smp.ver, 3);
  ok = h && sol_blocks(false, h, a) && ok;
  return ZmfCloseMesh(h) == 1 && ok;
}

template <class I>
bool read_blocks(const std::string& m, const std::string& s, Sample& out) {
  Sample shape = make_sample(out.ver);  // sizes only
  Arrays<I> a(shape);
  int ver, dim;
  int64_t h = ZmfOpenMesh(m.c_str(), ZmfRead, &ver, &dim);
  bool ok = h && mesh_blocks(true, h, a);
  ok = ZmfCloseMesh(h) == 1 && ok;
  h = ZmfOpenMesh(s.c_str(), ZmfRead, &ver, &dim);
  ok = h && sol_blocks(true, h, a) && ok;
  ok = ZmfCloseMesh(h) == 1 && ok;
  a.to(out);
  return ok;
}

struct TransferCase {
  int ver;
  bool ascii;
  bool wide;  // 64-bit caller integers
};

class TrellioBlockRoundTrip : public ::testing::TestWithParam<TransferCase> {};

TEST_P(TrellioBlockRoundTrip, AgreesWithLineAccessBothWays) {
  const TransferCase c = GetParam();
  const Sample s = make_sample(c.ver);
  const std::string tag = std::to_string(c.ver) + (c.wide ? "w" : "n");
  const char* me = c.ascii ? ".mesh" : ".meshb";
  const char* so = c.ascii ? ".sol" : ".solb";
  const std::string lm = tmp("bl" + tag + me), ls = tmp("bl" + tag + so);
  const std::string bm = tmp("bb" + tag + me), bs = tmp("bb" + tag + so);
  // Lines written, blocks read.
  ASSERT_TRUE(write_sample(lm, ls, s));
  Sample got;
  got.ver = c.ver;
  ASSERT_TRUE(c.wide ? read_blocks<int64_t>(lm, ls, got) : read_blocks<int>(lm, ls, got));
  if (c.ascii && c.ver == 1) {
    // Six-digit text read into doubles: equal once taken to the file's single precision.
    for (double& x : got.xyz) x = static_cast<float>(x);
    for (double& x : got.sol) x = static_cast<float>(x);
  }
  EXPECT_EQ(got, s);
  // Blocks written, lines read; binary files are the same bytes either way.
  ASSERT_TRUE(c.wide ? write_blocks<int64_t>(bm, bs, s) : write_blocks<int>(bm, bs, s));
  Sample back;
  ASSERT_TRUE(read_sample(bm, bs, back));
  EXPECT_EQ(back, s);
  if (!c.ascii) {
    EXPECT_EQ(read_file(bm), read_file(lm));
    EXPECT_EQ(read_file(bs), read_file(ls));
  }
}

std::vector<TransferCase> all_cases() {
  std::vector<TransferCase> v;
  for (int ver = 1; ver <= 4; ++ver)
    for (bool ascii : {true, false})
      for (bool wide : {false, true})
        if (!(ver == 4 && !wide)) v.push_back({ver, ascii, wide});
  return v;
}

INSTANTIATE_TEST_SUITE_P(AllVersions, TrellioBlockRoundTrip, ::testing::ValuesIn(all_cases()),
                         [](const auto& info) {
                           return std::string(info.param.ascii ? "Ascii" : "Binary") + "V" +
                                  std::to_string(info.param.ver) +
                                  (info.param.wide ? "Long" : "Int");
                         });

TEST(TrellioBlockRoundTrip, ByteSwappedFileReadsTheSameBlocks) {
  for (int ver = 1; ver <= 4; ++ver) {
    const Sample s = make_sample(ver);
    const std::string m = tmp("bsw" + std::to_string(ver) + ".meshb");
    const std::string so = tmp("bsw" + std::to_string(ver) + ".solb");
    ASSERT_TRUE(write_sample(m, so, s));
    write_file(m, swap_bytes(read_file(m)));
    write_file(so, swap_bytes(read_file(so)));
    Sample got;
    got.ver = ver;
    ASSERT_TRUE(read_blocks<int64_t>(m, so, got));
    EXPECT_EQ(got, s) << ver;
  }
}

// A file of `n` Corners holding 1..n, in the given encoding.
std::string corners_file(const std::string& name, int64_t n, int ver = 2) {
  const std::string path = tmp(name);
  std::vector<int> v(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) v[i] = static_cast<int>(i + 1);
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, ver, 3);
  EXPECT_NE(h, 0);
  EXPECT_EQ(ZmfSetKwd(h, ZmfCorners, n), 1);
  EXPECT_EQ(ZmfSetBlock(h, ZmfCorners, 1, n, 0, nullptr, nullptr, ZmfInt, &v[0], &v[n - 1]), 1);
  EXPECT_EQ(ZmfCloseMesh(h), 1);
  return path;
}

int64_t open_read(const std::string& path) {
  int ver, dim;
  return ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
}

TEST(TrellioBlockRange, PartOfAKeywordFillsTheFirstRows) {
  for (const char* name : {"range.mesh", "range.meshb"}) {
    int64_t h = open_read(corners_file(name, 10));
    ASSERT_NE(h, 0);
    int v[3] = {0, 0, 0};
    ASSERT_EQ(ZmfGetBlock(h, ZmfCorners, 5, 7, 0, nullptr, nullptr, ZmfInt, &v[0], &v[2]), 1);
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[1], 6);
    EXPECT_EQ(v[2], 7);
    ZmfCloseMesh(h);
  }
}

TEST(TrellioBlockRange, BadRangesAndMapsChangeNothing) {
  int64_t h = open_read(corners_file("badrange.meshb", 10));
  ASSERT_NE(h, 0);
  int v[12];
  for (int& x : v) x = -7;
  struct {
    int64_t beg, end;
  } ranges[] = {{0, 3}, {5, 4}, {1, 11}, {-1, 2}};
  for (const auto& r : ranges)
    EXPECT_EQ(ZmfGetBlock(h, ZmfCorners, r.beg, r.end, 0, nullptr, nullptr, ZmfInt, &v[0], &v[1]),
              0);
  int bad_maps[][4] = {{0, 1, 2, 0}, {0, 1, 4, 2}, {0, 0, 1, 2}};
  for (auto& map : bad_maps)
    EXPECT_EQ(ZmfGetBlock(h, ZmfCorners, 1, 3, 3, map, nullptr, ZmfInt, &v[0], &v[2]), 0);
  EXPECT_EQ(ZmfGetBlock(h, ZmfCorners, 1, 3, 0, nullptr, nullptr, 9, &v[0], &v[2]), 0);
  EXPECT_EQ(ZmfGetBlock(h, ZmfCorners, 1, 3, 0, nullptr, nullptr, ZmfIntVec, 2, &v[0], &v[2]), 0);
  EXPECT_EQ(ZmfGetBlock(h, ZmfVertices, 1, 1, 0, nullptr, nullptr, ZmfInt, &v[0], &v[0]), 0);
  for (int x : v) EXPECT_EQ(x, -7);
  ZmfCloseMesh(h);
}

TEST(TrellioBlockMap, LinesGoToAndComeFromMappedRows) {
  for (const char* ext : {".mesh", ".meshb"}) {
    SCOPED_TRACE(ext);
    int64_t map[4] = {0, 3, 1, 2};
    int rows[3] = {10, 20, 30};
    const std::string path = tmp(std::string("map") + ext);
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
    ASSERT_EQ(ZmfSetKwd(h, ZmfCorners, 3), 1);
    ASSERT_EQ(ZmfSetBlock(h, ZmfCorners, 1, 3, 4, map, nullptr, ZmfInt, &rows[0], &rows[2]), 1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    // Line 1 came from row 3, line 2 from row 1, line 3 from row 2.
    h = open_read(path);
    ASSERT_NE(h, 0);
    int lin[3];
    ASSERT_EQ(ZmfGetBlock(h, ZmfCorners, 1, 3, 0, nullptr, nullptr, ZmfInt, &lin[0], &lin[2]), 1);
    EXPECT_EQ(lin[0], 30);
    EXPECT_EQ(lin[1], 10);
    EXPECT_EQ(lin[2], 20);
    // And a mapped read puts line 1 into row 3, line 2 into row 1, line 3 into row 2.
    int imap[4] = {0, 3, 1, 2};
    ASSERT_EQ(ZmfGetBlock(h, ZmfCorners, 1, 3, 3, imap, nullptr, ZmfInt, &lin[0], &lin[2]), 1);
    EXPECT_EQ(lin[0], 10);
    EXPECT_EQ(lin[1], 20);
    EXPECT_EQ(lin[2], 30);
    ZmfCloseMesh(h);
  }
}

struct Seen {
  std::vector<std::pair<int64_t, int64_t>> blocks;
};

void record_block(int64_t beg, int64_t end, void* arg) {
  static_cast<Seen*>(arg)->blocks.push_back({beg, end});
}

TEST(TrellioBlockCallback, SeesBlocksOfTenThousandLines) {
  using Blocks = std::vector<std::pair<int64_t, int64_t>>;
  for (int64_t n : {25000, 20000}) {
    SCOPED_TRACE(n);
    const Blocks want = n == 25000 ? Blocks{{1, 10000}, {10001, 20000}, {20001, 25000}}
                                   : Blocks{{1, 10000}, {10001, 20000}, {20001, 20000}};
    std::vector<int> v(static_cast<size_t>(n)), w(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) v[i] = static_cast<int>(n - i);
    std::vector<int64_t> map(static_cast<size_t>(n) + 1);
    for (int64_t i = 1; i <= n; ++i) map[i] = n + 1 - i;

    const std::string path = tmp("cb" + std::to_string(n) + ".meshb");
    Seen wr;
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
    ASSERT_EQ(ZmfSetKwd(h, ZmfCorners, n), 1);
    ASSERT_EQ(ZmfSetBlock(h, ZmfCorners, 1, n, 4, map.data(), record_block, &wr, ZmfInt, &v[0],
                          &v[n - 1]),
              1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    EXPECT_EQ(wr.blocks, want);

    Seen rd;
    h = open_read(path);
    ASSERT_NE(h, 0);
    ASSERT_EQ(ZmfGetBlock(h, ZmfCorners, 1, n, 4, map.data(), record_block, &rd, ZmfInt, &w[0],
                          &w[n - 1]),
              1);
    EXPECT_EQ(rd.blocks, want);
    EXPECT_EQ(w, v);
    // The mapped write reversed the rows: line k holds k.
    ASSERT_EQ(ZmfGetBlock(h, ZmfCorners, 1, n, 0, nullptr, nullptr, ZmfInt, &w[0], &w[n - 1]), 1);
    for (int64_t i = 0; i < n; i += 997) EXPECT_EQ(w[i], i + 1);
    ZmfCloseMesh(h);
  }
}

TEST(TrellioBlockCallback, PartialReadsReportPositionsOfTheTransferInBothEncodings) {
  using Blocks = std::vector<std::pair<int64_t, int64_t>>;
  struct {
    int64_t beg, end;
    Blocks want;
  } cases[] = {
      {2, 4, {{1, 3}}},
      {1, 10, {{1, 10}}},
      {10, 10, {{1, 1}}},
      {1, 9, {{1, 9}}},
  };
  for (const char* name : {"cb.mesh", "cb.meshb"}) {
    int64_t h = open_read(corners_file(name, 10));
    ASSERT_NE(h, 0);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(c.beg) + ".." + std::to_string(c.end));
      Seen rd;
      int v[10];
      ASSERT_EQ(ZmfGetBlock(h, ZmfCorners, c.beg, c.end, 0, nullptr, record_block, &rd, ZmfInt,
                            &v[0], &v[c.end - c.beg]),
                1);
      EXPECT_EQ(rd.blocks, c.want);
      EXPECT_EQ(v[0], c.beg);
    }
    ZmfCloseMesh(h);
  }
}

TEST(TrellioBlockConversion, NarrowingReadsRoundRealsAndKeepLowBits) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary);
    const std::string path = tmp(binary ? "conv.meshb" : "conv.mesh");
    const double x = 0.1;
    // Binary reads keep the low 32 bits; ASCII text must fit the caller's int.
    const int64_t big = (binary ? int64_t(3) << 32 : 0) + 12345;
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 4, 3);
    ASSERT_EQ(ZmfSetKwd(h, ZmfVertices, 1), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfVertices, x, -x, 2 * x, big), 1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    h = open_read(path);
    ASSERT_NE(h, 0);
    float f[3];
    int r = 0;
    // A single line: stride 0, the last addresses are not used.
    ASSERT_EQ(ZmfGetBlock(h, ZmfVertices, 1, 1, 0, nullptr, nullptr, ZmfFloatVec, 3, f, nullptr,
                          ZmfInt, &r, nullptr),
              1);
    EXPECT_EQ(f[0], 0.1f);
    EXPECT_EQ(f[1], -0.1f);
    EXPECT_EQ(f[2], 0.2f);
    EXPECT_EQ(r, 12345);
    ZmfCloseMesh(h);
  }
}

TEST(TrellioBlockConversion, RealsReadIntoIntegersTruncateAndSaturate) {
  const std::string path = tmp("realint.meshb");
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ASSERT_EQ(ZmfSetKwd(h, ZmfVertices, 2), 1);
  ASSERT_EQ(ZmfSetLin(h, ZmfVertices, 1e30, std::nan(""), -2.7, 1), 1);
  ASSERT_EQ(ZmfSetLin(h, ZmfVertices, -1e30, 1e19, 3.9, 2), 1);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  h = open_read(path);
  ASSERT_NE(h, 0);
  int i[2][4];
  int64_t l[2][4];
  ASSERT_EQ(
      ZmfGetBlock(h, ZmfVertices, 1, 2, 0, nullptr, nullptr, ZmfIntVec, 4, &i[0][0], &i[1][0]), 1);
  ASSERT_EQ(
      ZmfGetBlock(h, ZmfVertices, 1, 2, 0, nullptr, nullptr, ZmfLongVec, 4, &l[0][0], &l[1][0]), 1);
  EXPECT_EQ(std::vector<int>(i[0], i[0] + 4), (std::vector<int>{INT32_MAX, 0, -2, 1}));
  EXPECT_EQ(std::vector<int>(i[1], i[1] + 4), (std::vector<int>{INT32_MIN, INT32_MAX, 3, 2}));
  EXPECT_EQ(std::vector<int64_t>(l[0], l[0] + 4), (std::vector<int64_t>{INT64_MAX, 0, -2, 1}));
  EXPECT_EQ(std::vector<int64_t>(l[1], l[1] + 4),
            (std::vector<int64_t>{INT64_MIN, INT64_MAX, 3, 2}));
  ZmfCloseMesh(h);
}

TEST(TrellioBlockLayout, TableFormEqualsListForm) {
  const Sample s = make_sample(2);
  const std::string m = tmp("tab.meshb"), so = tmp("tab.solb");
  ASSERT_TRUE(write_sample(m, so, s));
  int64_t h = open_read(m);
  ASSERT_NE(h, 0);
  const int nv = s.nv();
  std::vector<double> xyz(3 * nv);
  std::vector<int> ref(nv);
  int typ[2] = {ZmfDoubleVec, ZmfInt}, len[2] = {3, 1};
  void* beg[2] = {&xyz[0], &ref[0]};
  void* end[2] = {&xyz[3 * (nv - 1)], &ref[nv - 1]};
  ASSERT_EQ(ZmfGetBlock(h, ZmfVertices, 1, nv, 0, nullptr, nullptr, ZmfArgTab, typ, len, beg, end),
            1);
  EXPECT_EQ(xyz, s.xyz);
  EXPECT_EQ(std::vector<int64_t>(ref.begin(), ref.end()), s.vref);
  ZmfCloseMesh(h);
}

TEST(TrellioBlockLayout, AsciiBlockWritePutsOneBlankBetweenFields) {
  const std::string path = tmp("layout.mesh");
  double xyz[6] = {0.5, 1, -2.25, 3, 4, 5};
  int ref[2] = {7, 8};
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ASSERT_EQ(ZmfSetKwd(h, ZmfVertices, 2), 1);
  ASSERT_EQ(ZmfSetBlock(h, ZmfVertices, 1, 2, 0, nullptr, nullptr, ZmfDoubleVec, 3, &xyz[0],
                        &xyz[3], ZmfInt, &ref[0], &ref[1]),
            1);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  const auto b = read_file(path);
  EXPECT_EQ(
      std::string(b.begin(), b.end()),
      "MeshVersionFormatted 2\n\nDimension 3\n\nVertices\n2\n0.5 1 -2.25 7\n3 4 5 8\n\nEnd\n");
}

TEST(TrellioBlockWrite, RefusesKeywordsNotInProgressAndStrings) {
  const std::string path = tmp("refuse.meshb");
  int v[2] = {1, 2};
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  EXPECT_EQ(ZmfSetBlock(h, ZmfCorners, 1, 2, 0, nullptr, nullptr, ZmfInt, &v[0], &v[1]), 0);
  ASSERT_EQ(ZmfSetKwd(h, ZmfCorners, 0), 1);
  EXPECT_EQ(ZmfSetBlock(h, ZmfCorners, 1, 0, 0, nullptr, nullptr, ZmfInt, &v[0], &v[1]), 0);
  ASSERT_EQ(ZmfSetKwd(h, ZmfComments, 2), 1);
  EXPECT_EQ(ZmfSetBlock(h, ZmfComments, 1, 2, 0, nullptr, nullptr, ZmfInt, &v[0], &v[1]), 0);
  ZmfCloseMesh(h);
}

}  // namespace

namespace {

TEST(TrellioBlockFailure, ShortTransfersReturnFailure) {
  // A file cut short after it was opened: the block read comes up short.
  const std::string path = corners_file("shrunk.meshb", 30000);
  int64_t h = open_read(path);
  ASSERT_NE(h, 0);
  ASSERT_EQ(truncate(path.c_str(), 20000), 0);
  std::vector<int> v(30000);
  EXPECT_EQ(ZmfGetBlock(h, ZmfCorners, 1, 30000, 0, nullptr, nullptr, ZmfInt, &v[0], &v[29999]), 0);
  ZmfCloseMesh(h);

  // A file size limit stops the block write halfway: the call and the close report it.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 8192;
  auto* prev = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big = tmp("limited.meshb");
  h = ZmfOpenMesh(big.c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  EXPECT_EQ(ZmfSetKwd(h, ZmfCorners, 30000), 1);
  const int wrote =
      ZmfSetBlock(h, ZmfCorners, 1, 30000, 0, nullptr, nullptr, ZmfInt, &v[0], &v[29999]);
  const int closed = ZmfCloseMesh(h);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, prev);
  EXPECT_EQ(wrote, 0);
  EXPECT_EQ(closed, 0);
}

}  // namespace
