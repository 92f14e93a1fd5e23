// Malformed files: every case must come back as a refusal (or a failed read) in bounded
// time, never as a crash, a hang or the end of the process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "fixture.h"
#include "trellio/record.h"
#include "trellio/trellio.h"

using namespace trellio_test;

namespace {

int64_t open_cut(const std::string& path) {
  int ver = 0, dim = 0;
  return ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
}

// Reads every keyword of an open file by lines and by blocks; returns nothing, it only must
// not fail in any way but the results.
void read_everything(int64_t h) {
  auto* msh = reinterpret_cast<ZmfMshSct*>(h);
  for (int k = 1; k <= ZmfMaxKwd; ++k) {
    const KwdSct& kwd = msh->KwdTab[k];
    if (!kwd.typ || std::strpbrk(kwd.fmt, "cn")) continue;
    const int64_t n = std::min<int64_t>(kwd.NmbLin, 1000);
    std::vector<double> buf(static_cast<size_t>(n * kwd.SolSiz) + 1);
    if (n > 0 && kwd.typ != 1)
      ZmfGetBlock(h, k, 1, n, 0, nullptr, nullptr, ZmfDoubleVec, kwd.SolSiz, buf.data(),
                  buf.data() + (n - 1) * kwd.SolSiz);
    if (kwd.typ == 3 && ZmfGotoKwd(h, k))
      for (int64_t l = 0; l < n; ++l) ZmfGetLin(h, k, buf.data());
  }
  double x[3];
  int64_t r;
  if (ZmfGotoKwd(h, ZmfVertices))
    for (int l = 0; l < 1000 && ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &r); ++l) {
    }
}

// Vertices (2 lines) and Triangles (1 line), version 2: Vertices at 20 (count at 28, data
// at 32), Triangles at 88 (count at 96, data at 100), End at 116, 124 bytes in all.
std::vector<unsigned char> small_binary() {
  const std::string path = tmp("small.meshb");
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ZmfSetKwd(h, ZmfVertices, 2);
  ZmfSetLin(h, ZmfVertices, 0.0, 0.0, 0.0, 1);
  ZmfSetLin(h, ZmfVertices, 1.0, 0.0, 0.0, 1);
  ZmfSetKwd(h, ZmfTriangles, 1);
  ZmfSetLin(h, ZmfTriangles, 1, 2, 2, 5);
  EXPECT_EQ(ZmfCloseMesh(h), 1);
  auto b = read_file(path);
  EXPECT_EQ(b.size(), 124u);
  return b;
}

// Cut points: every byte of the header and the first record, a stride through the rest,
// and every byte of the last record.
std::vector<size_t> cuts(size_t size, size_t stride) {
  std::vector<size_t> v;
  for (size_t len = 0; len < size; ++len)
    if (len < 48 || len + 16 > size || len % stride == 0) v.push_back(len);
  return v;
}

TEST(TrellioMalformed, TruncatedBinaryFilesAreRefused) {
  for (int ver = 1; ver <= 4; ++ver) {
    const Sample s = make_sample(ver, 6);
    const std::string m = tmp("trunc.meshb"), so = tmp("trunc.solb");
    ASSERT_TRUE(write_sample(m, so, s));
    for (const std::string& src : {m, so}) {
      const auto full = read_file(src);
      const std::string cut = tmp(src == m ? "cut.meshb" : "cut.solb");
      for (size_t len : cuts(full.size(), 3)) {
        write_file(cut, std::vector<unsigned char>(full.begin(), full.begin() + len));
        int64_t h = open_cut(cut);
        EXPECT_EQ(h, 0) << "version " << ver << " cut at " << len;
        if (h) ZmfCloseMesh(h);
      }
    }
  }
}

TEST(TrellioMalformed, TruncatedAsciiFilesReadWithoutHarm) {
  const Sample s = make_sample(2, 6);
  const std::string m = tmp("trunc.mesh"), so = tmp("trunc.sol");
  ASSERT_TRUE(write_sample(m, so, s));
  for (const std::string& src : {m, so}) {
    const auto full = read_file(src);
    const std::string cut = tmp(src == m ? "cut.mesh" : "cut.sol");
    for (size_t len : cuts(full.size(), 5)) {
      write_file(cut, std::vector<unsigned char>(full.begin(), full.begin() + len));
      int64_t h = open_cut(cut);
      if (!h) continue;
      read_everything(h);
      ZmfCloseMesh(h);
    }
  }
}

TEST(TrellioMalformed, BinaryHeadersAndRecordsOutOfBounds) {
  struct Patch {
    const char* what;
    size_t at;
    int32_t value;
  } patches[] = {
      {"code word 2", 0, 2},
      {"version 0", 4, 0},
      {"version 5", 4, 5},
      {"no dimension record", 8, ZmfVertices},
      {"dimension 1", 16, 1},
      {"dimension 4", 16, 4},
      {"position backwards", 24, 8},
      {"position onto its own record", 24, 20},
      {"position inside the header", 24, 28},
      {"position inside the data", 24, 60},
      {"position past the end", 24, 4000},
      {"negative position", 24, -16},
      {"absurd line count", 28, 0x7fffffff},
      {"line count past the data", 28, 3},
      {"negative line count", 28, -2},
      {"last position backwards", 92, 20},
  };
  const auto good = small_binary();
  const std::string path = tmp("patched.meshb");
  for (const auto& p : patches) {
    auto b = good;
    put_at<int32_t>(b, p.at, p.value);
    write_file(path, b);
    int64_t h = open_cut(path);
    EXPECT_EQ(h, 0) << p.what;
    if (h) ZmfCloseMesh(h);
  }
}

TEST(TrellioMalformed, Version4CountsAndPositions) {
  const Sample s = make_sample(4, 5);
  const std::string m = tmp("v4.meshb"), so = tmp("v4.solb");
  ASSERT_TRUE(write_sample(m, so, s));
  const auto good = read_file(m);
  // Vertices record at 20: code, 8-byte position, 8-byte count.
  for (int64_t count : {int64_t(1) << 62, int64_t(-1), int64_t(6)}) {
    auto b = good;
    put_at<int64_t>(b, 28, count);
    write_file(m, b);
    EXPECT_EQ(open_cut(m), 0) << count;
  }
  auto b = good;
  put_at<int64_t>(b, 24, int64_t(1) << 40);
  write_file(m, b);
  EXPECT_EQ(open_cut(m), 0);
}

TEST(TrellioMalformed, UnknownRecordsAreSkippedAndAMissingEndIsTolerated) {
  auto b = small_binary();
  put_at<int32_t>(b, 20, 250);  // Vertices becomes an unknown code
  write_file(tmp("unknown.meshb"), b);
  int64_t h = open_cut(tmp("unknown.meshb"));
  ASSERT_NE(h, 0);
  EXPECT_EQ(ZmfStatKwd(h, ZmfVertices), 0);
  EXPECT_EQ(ZmfStatKwd(h, ZmfTriangles), 1);
  ZmfCloseMesh(h);

  b = small_binary();
  put_at<int32_t>(b, 92, 0);  // Triangles ends the chain, End is cut off
  b.resize(116);
  write_file(tmp("noend.meshb"), b);
  h = open_cut(tmp("noend.meshb"));
  ASSERT_NE(h, 0);
  EXPECT_EQ(ZmfStatKwd(h, ZmfVertices), 2);
  EXPECT_EQ(ZmfStatKwd(h, ZmfTriangles), 1);
  ZmfCloseMesh(h);
}

TEST(TrellioMalformed, SolutionHeadersBeyondTheTables) {
  // Binary: SolAtVertices at 20 with its count at 28 and its field count at 32.
  const std::string path = tmp("sol5000.solb");
  const int typ[1] = {ZmfSca};
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ZmfSetKwd(h, ZmfSolAtVertices, 1, 1, typ);
  double v = 1;
  ZmfSetLin(h, ZmfSolAtVertices, &v);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  auto b = read_file(path);
  for (int32_t nt : {5000, -1, 1001}) {
    auto c = b;
    put_at<int32_t>(c, 32, nt);
    write_file(path, c);
    EXPECT_EQ(open_cut(path), 0) << nt;
  }
  // And the writer refuses them.
  std::vector<int> many(5000, ZmfSca);
  h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  EXPECT_EQ(ZmfSetKwd(h, ZmfSolAtVertices, 1, 5000, many.data()), 0);
  EXPECT_EQ(ZmfSetKwd(h, ZmfSolAtVertices, 1, 1000, many.data()), 1);
  std::vector<int> mats(1000, ZmfMat);
  const int one[1] = {ZmfMat};
  EXPECT_EQ(ZmfSetKwd(h, ZmfSolAtVertices, 1, 1000, mats.data()), 1);     // 9000 reals fit
  EXPECT_EQ(ZmfSetKwd(h, ZmfHOSolAtHexahedraQ4, 1, 1, one, 4, 1001), 0);  // 9009 do not
  EXPECT_EQ(ZmfSetKwd(h, ZmfHOSolAtHexahedraQ4, 1, 1, one, 4, 0), 0);
  ZmfCloseMesh(h);
}

TEST(TrellioMalformed, SolutionLinesWithoutValuesAreRefused) {
  // No byte backs the count of such lines, however large it is (ASCII cases: AsciiTexts).
  // Binary: SolAtVertices at 20 with its count at 28, its field count at 32, its type at 36.
  const std::string bin = tmp("nofield.solb");
  const int sca[1] = {ZmfSca};
  int64_t h = ZmfOpenMesh(bin.c_str(), ZmfWrite, 2, 3);
  ASSERT_EQ(ZmfSetKwd(h, ZmfSolAtVertices, 1, 1, sca), 1);
  double v = 1;
  ASSERT_EQ(ZmfSetLin(h, ZmfSolAtVertices, &v), 1);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  const auto good = read_file(bin);
  for (int32_t typ : {9, 0, -1}) {
    auto b = good;
    put_at<int32_t>(b, 28, INT32_MAX);
    put_at<int32_t>(b, 36, typ);
    write_file(bin, b);
    h = open_cut(bin);
    EXPECT_EQ(h, 0) << typ;
    if (h) ZmfCloseMesh(h);
  }

  // The writer refuses to announce them in either encoding; no lines at all stay allowed.
  const int unknown[2] = {9, 0};
  for (const std::string& path : {tmp("nofield-w.sol"), tmp("nofield-w.solb")}) {
    SCOPED_TRACE(path);
    h = ZmfOpenMesh(path.c_str(), ZmfWrite, 4, 3);
    ASSERT_NE(h, 0);
    EXPECT_EQ(ZmfSetKwd(h, ZmfSolAtVertices, INT32_MAX, 1, unknown), 0);
    EXPECT_EQ(ZmfSetKwd(h, ZmfSolAtVertices, int64_t(1) << 60, 0, nullptr), 0);
    EXPECT_EQ(ZmfSetKwd(h, ZmfSolAtVertices, 1, 2, unknown), 0);
    EXPECT_EQ(ZmfSetKwd(h, ZmfHOSolAtEdgesP1, INT32_MAX, 1, unknown, 1, 2), 0);
    EXPECT_EQ(ZmfSetKwd(h, ZmfSolAtTetrahedra, 0, 0, nullptr), 1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    h = open_cut(path);
    ASSERT_NE(h, 0);
    EXPECT_EQ(ZmfStatKwd(h, ZmfSolAtVertices, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ZmfStatKwd(h, ZmfHOSolAtEdgesP1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    ZmfCloseMesh(h);
  }
}

TEST(TrellioMalformed, AsciiTexts) {
  const std::string big_fields = [] {
    std::string s = "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n1\n5000";
    for (int i = 0; i < 5000; ++i) s += " 1";
    return s + "\n" + std::string(10000, '1') + "\nEnd\n";
  }();
  struct {
    const char* what;
    std::string text;
  } refused[] = {
      {"version 5", "MeshVersionFormatted 5\nDimension 3\nEnd\n"},
      {"version 0", "MeshVersionFormatted 0\nDimension 3\nEnd\n"},
      {"dimension 4", "MeshVersionFormatted 2\nDimension 4\nEnd\n"},
      {"dimension 1", "MeshVersionFormatted 2\nDimension 1\nEnd\n"},
      {"no version", "Dimension 3\nEnd\n"},
      {"no dimension", "MeshVersionFormatted 2\nEnd\n"},
      {"version not a number", "MeshVersionFormatted two\nDimension 3\n"},
      {"absurd count", "MeshVersionFormatted 2\nDimension 3\nVertices\n999999999999\n1 2 3 4\n"},
      {"negative count", "MeshVersionFormatted 2\nDimension 3\nCorners\n-4\n1 2\n"},
      {"count not a number", "MeshVersionFormatted 2\nDimension 3\nCorners\nfour\n"},
      {"5000 fields", big_fields},
      {"hr without nodes", "MeshVersionFormatted 2\nDimension 3\nHOSolAtEdgesP1\n1\n1 1\n1 0\n"},
      {"lines of an unknown field type",
       "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n2147483647\n1 9\nEnd\n"},
      {"lines without fields",
       "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n2147483647\n0\nEnd\n"},
      {"one line of two unknown field types",
       "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n1\n2 0 5\nEnd\n"},
      {"hr lines of an unknown field type",
       "MeshVersionFormatted 2\nDimension 3\nHOSolAtEdgesP1\n2147483647\n1 9\n1 2\nEnd\n"},
  };
  const std::string path = tmp("bad.mesh");
  for (const auto& c : refused) {
    write_text(path, c.text);
    int64_t h = open_cut(path);
    EXPECT_EQ(h, 0) << c.what;
    if (h) ZmfCloseMesh(h);
  }
}

// Headers whose node count no byte of the file backs: refused from the header itself, without
// a walk over the count (which took seconds for 2^31 - 1 nodes).
TEST(TrellioMalformed, HighOrderNodeCountsRefusedFromTheHeader) {
  const std::string head = "MeshVersionFormatted 2\nDimension 3\nHOSolAtTrianglesP1\n";
  const struct {
    const char* what;
    std::string text;
  } refused[] = {
      {"unknown type, one line", head + "1\n1 99\n1 2147483647\nEnd\n"},
      {"unknown type, no line", head + "0\n1 99\n1 2147483647\nEnd\n"},
      {"no field, no line", head + "0\n0\n1 2147483647\nEnd\n"},
      {"known and unknown types", head + "0\n2 1 99\n1 3\nEnd\n"},
  };
  const std::string path = tmp("nodes.sol");
  for (const auto& c : refused) {
    write_text(path, c.text);
    const auto t0 = std::chrono::steady_clock::now();
    int64_t h = open_cut(path);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(h, 0) << c.what;
    if (h) ZmfCloseMesh(h);
    EXPECT_LT(s, 0.25) << c.what;
  }
  // The same header in binary: HOSolAtTrianglesP1 at 20, count at 28, field count at 32, type
  // at 36, degree at 40 and nodes at 44.
  const std::string bin = tmp("nodes.solb");
  const int sca[1] = {ZmfSca};
  int64_t h = ZmfOpenMesh(bin.c_str(), ZmfWrite, 2, 3);
  ASSERT_EQ(ZmfSetKwd(h, ZmfHOSolAtTrianglesP1, 1, 1, sca, 1, 3), 1);
  const double v[3] = {1, 2, 3};
  ASSERT_EQ(ZmfSetLin(h, ZmfHOSolAtTrianglesP1, v), 1);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  auto b = read_file(bin);
  ASSERT_EQ(get_at<int32_t>(b, 44), 3);
  h = open_cut(bin);
  EXPECT_NE(h, 0);
  if (h) ZmfCloseMesh(h);
  put_at<int32_t>(b, 36, 99);
  put_at<int32_t>(b, 44, INT32_MAX);
  write_file(bin, b);
  const auto t0 = std::chrono::steady_clock::now();
  h = open_cut(bin);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(h, 0);
  if (h) ZmfCloseMesh(h);
  EXPECT_LT(s, 0.25);
  // The writer refuses a type no table knows.
  h = ZmfOpenMesh(tmp("nodes-w.sol").c_str(), ZmfWrite, 2, 3);
  const int mixed[2] = {ZmfSca, 99};
  EXPECT_EQ(ZmfSetKwd(h, ZmfSolAtVertices, 1, 2, mixed), 0);
  EXPECT_EQ(ZmfSetKwd(h, ZmfHOSolAtTrianglesP1, 0, 0, nullptr, 1, INT32_MAX), 0);
  ZmfCloseMesh(h);
}

TEST(TrellioMalformed, AsciiRealsBeyondRangeOrNotANumberAreNoValues) {
  struct {
    int ver;
    const char* tok;
    bool read;
  } cases[] = {
      {2, "1e999", false}, {2, "-1e999", false}, {2, "nan", false},       {2, "-nan", false},
      {2, "NaN", false},   {2, "inf", false},    {2, "-Infinity", false}, {1, "1e39", false},
      {1, "nan", false},   {1, "-inf", false},   {2, "1e308", true},      {2, "-2.5e-300", true},
      {1, "3e38", true},
  };
  const std::string mesh = tmp("reals.mesh"), sol = tmp("reals.sol");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ver) + " " + c.tok);
    const std::string hdr = "MeshVersionFormatted " + std::to_string(c.ver) + "\nDimension 3\n";
    write_text(mesh, hdr + "Vertices\n1\n0 " + c.tok + " 0 1\nEnd\n");
    write_text(sol, hdr + "SolAtVertices\n1\n1 1\n" + c.tok + "\nEnd\n");
    const double want = std::strtod(c.tok, nullptr);

    int64_t h = open_cut(mesh);
    ASSERT_NE(h, 0);
    ASSERT_EQ(ZmfGotoKwd(h, ZmfVertices), 1);
    int r = 0;
    if (c.ver == 1) {
      float x[3];
      EXPECT_EQ(ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &r), c.read);
      if (c.read) {
        EXPECT_EQ(x[1], static_cast<float>(want));
      }
      float f[3];
      EXPECT_EQ(ZmfGetBlock(h, ZmfVertices, 1, 1, 0, nullptr, nullptr, ZmfFloatVec, 3, f, f, ZmfInt,
                            &r, &r),
                c.read);
    } else {
      double x[3];
      EXPECT_EQ(ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &r), c.read);
      if (c.read) {
        EXPECT_EQ(x[1], want);
      }
      double d[3];
      EXPECT_EQ(ZmfGetBlock(h, ZmfVertices, 1, 1, 0, nullptr, nullptr, ZmfDoubleVec, 3, d, d,
                            ZmfInt, &r, &r),
                c.read);
    }
    ZmfCloseMesh(h);

    h = open_cut(sol);
    ASSERT_NE(h, 0);
    ASSERT_EQ(ZmfGotoKwd(h, ZmfSolAtVertices), 1);
    if (c.ver == 1) {
      float v;
      EXPECT_EQ(ZmfGetLin(h, ZmfSolAtVertices, &v), c.read);
    } else {
      double v;
      EXPECT_EQ(ZmfGetLin(h, ZmfSolAtVertices, &v), c.read);
    }
    ZmfCloseMesh(h);
  }
}

// Binary bytes in a text file: a token that holds a NUL byte ("6\0\0\0", an integer written as
// raw bytes) is no number, where the C string of its text would read as 6; the failed block
// read names its line. Tokens of text alone read.
TEST(TrellioMalformed, AsciiTokensHoldingNulBytesAreNoNumbers) {
  const struct {
    std::string tok;
    bool read;
  } cases[] = {{"6", true},
               {"6.5", true},
               {std::string("6\0\0\0", 4), false},
               {std::string("\0", 1), false},
               {std::string("6.5\0", 4), false}};
  const std::string path = tmp("nul.mesh");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tok.size());
    write_text(path, "MeshVersionFormatted 2\nDimension 3\nVertices\n3\n0 0 0 1\n1 0 0 1\n" +
                         c.tok + " 1 0 1\nCorners\n2\n1\n" + c.tok + "\nEnd\n");
    int64_t h = open_cut(path);
    ASSERT_NE(h, 0);
    double x[9];
    int r[3];
    EXPECT_EQ(ZmfGetBlock(h, ZmfVertices, 1, 3, 0, nullptr, nullptr, ZmfDoubleVec, 3, &x[0], &x[6],
                          ZmfInt, &r[0], &r[2]),
              c.read);
    EXPECT_EQ(dravik::detail::unreadable_line(h), c.read ? 0 : 3);
    if (c.read) {
      EXPECT_EQ(x[6], std::stod(c.tok));
    }
    int v[2];
    const bool integer = c.tok.find('.') == std::string::npos;
    EXPECT_EQ(ZmfGetBlock(h, ZmfCorners, 1, 2, 0, nullptr, nullptr, ZmfInt, &v[0], &v[1]),
              c.read && integer);
    EXPECT_EQ(dravik::detail::unreadable_line(h), c.read && integer ? 0 : 2);
    ASSERT_EQ(ZmfGotoKwd(h, ZmfCorners), 1);
    EXPECT_EQ(ZmfGetLin(h, ZmfCorners, &v[0]), 1);
    EXPECT_EQ(ZmfGetLin(h, ZmfCorners, &v[1]), c.read && integer);
    ZmfCloseMesh(h);
  }
}

TEST(TrellioMalformed, DevicesAreNoFiles) {
  for (const char* name : {"zero.mesh", "zero.meshb", "dir.mesh"}) {
    const std::string link = tmp(name);
    unlink(link.c_str());
    if (std::string(name) == "dir.mesh")
      ASSERT_EQ(mkdir(link.c_str(), 0755), 0);
    else
      ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    EXPECT_EQ(open_cut(link), 0) << name;
  }
}

TEST(TrellioMalformed, AsciiLongTokensAndShortData) {
  const std::string path = tmp("tokens.mesh");
  write_text(path, "MeshVersionFormatted 2\n" + std::string(5000, 'x') + "\nDimension 3\n" +
                       std::string(3000, 'V') + "\nCorners\n3\n1\n" + std::string(2000, '2') +
                       "\nRidges\n1\n4\nEnd\n");
  int64_t h = open_cut(path);
  ASSERT_NE(h, 0);
  EXPECT_EQ(ZmfStatKwd(h, ZmfCorners), 3);
  EXPECT_EQ(ZmfStatKwd(h, ZmfRidges), 1);
  int v = 0;
  ASSERT_EQ(ZmfGotoKwd(h, ZmfCorners), 1);
  EXPECT_EQ(ZmfGetLin(h, ZmfCorners, &v), 1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(ZmfGetLin(h, ZmfCorners, &v), 0);  // a 2000-digit number is no value
  int w[3];
  EXPECT_EQ(ZmfGetBlock(h, ZmfCorners, 1, 3, 0, nullptr, nullptr, ZmfInt, &w[0], &w[2]), 0);
  ASSERT_EQ(ZmfGotoKwd(h, ZmfRidges), 1);
  EXPECT_EQ(ZmfGetLin(h, ZmfRidges, &v), 1);
  EXPECT_EQ(v, 4);
  EXPECT_EQ(ZmfCloseMesh(h), 1);
}

TEST(TrellioMalformed, AsciiCommentsLongerThanATokenHideTheirLine) {
  const std::string hash = "#" + std::string(1100, 'x');
  const std::string path = tmp("longcomment.mesh");
  write_text(path, hash + " MeshVersionFormatted 3\nMeshVersionFormatted 2\n" + hash +
                       " Dimension 2\nDimension 3\nCorners\n1\n5\n" + hash +
                       " Corners 2 7 8\nEnd\n");
  int ver = 0, dim = 0;
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  ASSERT_NE(h, 0);
  EXPECT_EQ(ver, 2);
  EXPECT_EQ(dim, 3);
  EXPECT_EQ(ZmfStatKwd(h, ZmfCorners), 1);
  EXPECT_EQ(ZmfCloseMesh(h), 1);
}

}  // namespace
