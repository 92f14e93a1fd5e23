// Handle and line access of the mesh-file library: round trips in every version and
// encoding, names, headers, keyword kinds, block buffering, precision and failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <utility>

#include "fixture.h"
#include "trellio/record.h"
#include "trellio/trellio.h"

using namespace trellio_test;

namespace {

struct Case {
  int ver;
  bool ascii;
};

std::string name_of(const Case& c, const char* kind) {
  return tmp(
      std::string("rt") + std::to_string(c.ver) + kind +
      (c.ascii ? (kind[0] == 'm' ? ".mesh" : ".sol") : (kind[0] == 'm' ? ".meshb" : ".solb")));
}

class TrellioRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(TrellioRoundTrip, MeshAndSolutionComeBackExactly) {
  const Case c = GetParam();
  const Sample s = make_sample(c.ver);
  const std::string m = name_of(c, "mesh"), sol = name_of(c, "sol");
  ASSERT_TRUE(write_sample(m, sol, s));
  Sample back;
  ASSERT_TRUE(read_sample(m, sol, back));
  EXPECT_EQ(back.ver, c.ver);
  EXPECT_EQ(back.xyz, s.xyz);
  EXPECT_EQ(back.vref, s.vref);
  EXPECT_EQ(back.edg, s.edg);
  EXPECT_EQ(back.tri, s.tri);
  EXPECT_EQ(back.tet, s.tet);
  EXPECT_EQ(back.cor, s.cor);
  EXPECT_EQ(back.rid, s.rid);
  EXPECT_EQ(back.sol, s.sol);
  if (!c.ascii) {
    // Writing what was read gives the same bytes.
    const std::string m2 = m + ".again.meshb", s2 = sol + ".again.solb";
    ASSERT_TRUE(write_sample(m2, s2, back));
    EXPECT_EQ(read_file(m2), read_file(m));
    EXPECT_EQ(read_file(s2), read_file(sol));
  }
}

INSTANTIATE_TEST_SUITE_P(AllVersions, TrellioRoundTrip,
                         ::testing::Values(Case{1, true}, Case{2, true}, Case{3, true},
                                           Case{4, true}, Case{1, false}, Case{2, false},
                                           Case{3, false}, Case{4, false}),
                         [](const auto& info) {
                           return std::string(info.param.ascii ? "Ascii" : "Binary") + "V" +
                                  std::to_string(info.param.ver);
                         });

TEST(TrellioRoundTrip, ByteSwappedBinaryReadsTheSameValues) {
  for (int ver = 1; ver <= 4; ++ver) {
    SCOPED_TRACE(ver);
    const Sample s = make_sample(ver);
    const std::string m = tmp("swap" + std::to_string(ver) + ".meshb");
    const std::string sol = tmp("swap" + std::to_string(ver) + ".solb");
    ASSERT_TRUE(write_sample(m, sol, s));
    write_file(m, swap_bytes(read_file(m)));
    write_file(sol, swap_bytes(read_file(sol)));
    ASSERT_EQ(get_at<int32_t>(read_file(m), 0), 16777216);
    Sample back;
    ASSERT_TRUE(read_sample(m, sol, back));
    EXPECT_EQ(back, s);
  }
}

// Text files keep every bit of a real: a mesh far from the origin, whose vertices differ in
// their last digits only, reads back from .mesh exactly as from .meshb, through lines and
// blocks, solutions included; version 1 keeps every bit of its floats.
TEST(TrellioAsciiReals, TextReadsBackBitForBitLikeBinary) {
  const int nv = 200;
  std::vector<double> xyz(3 * nv), sol(6 * nv);
  uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  for (double& x : xyz) x = 1e12 + next() * 1e-2;
  for (double& x : sol) x = (next() - 0.5) * std::pow(10.0, 40 * next() - 20);
  for (int ver : {1, 2}) {
    SCOPED_TRACE(ver);
    std::vector<std::vector<double>> got;
    for (const char* leaf : {"far.meshb", "far.mesh"}) {
      for (bool block : {false, true}) {
        const std::string path = tmp(std::to_string(ver) + (block ? "b" : "l") + leaf);
        const std::string solp =
            path.substr(0, path.find(".mesh")) + (path.back() == 'b' ? ".solb" : ".sol");
        int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, ver, 3);
        int64_t hs = ZmfOpenMesh(solp.c_str(), ZmfWrite, ver, 3);
        ASSERT_NE(h, 0);
        ASSERT_NE(hs, 0);
        const int sym[1] = {ZmfSymMat};
        ASSERT_EQ(ZmfSetKwd(h, ZmfVertices, nv), 1);
        ASSERT_EQ(ZmfSetKwd(hs, ZmfSolAtVertices, nv, 1, sym), 1);
        int ref = 0;
        if (block) {
          const double* c = xyz.data();
          const double* e = c + 3 * (nv - 1);
          ASSERT_EQ(
              ZmfSetBlock(h, ZmfVertices, 1, nv, 0, nullptr, nullptr, ZmfDouble, c, e, ZmfDouble,
                          c + 1, e + 1, ZmfDouble, c + 2, e + 2, ZmfInt, &ref, &ref),
              1);
          ASSERT_EQ(ZmfSetBlock(hs, ZmfSolAtVertices, 1, nv, 0, nullptr, nullptr, ZmfDoubleVec, 6,
                                sol.data(), sol.data() + 6 * (nv - 1)),
                    1);
        } else {
          for (int i = 0; i < nv; ++i) {
            ASSERT_EQ(ZmfSetLin(h, ZmfVertices, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], ref),
                      1);
            float f[6];
            for (int k = 0; k < 6; ++k) f[k] = static_cast<float>(sol[6 * i + k]);
            ASSERT_EQ(ver == 1 ? ZmfSetLin(hs, ZmfSolAtVertices, f)
                               : ZmfSetLin(hs, ZmfSolAtVertices, &sol[6 * i]),
                      1);
          }
        }
        ASSERT_EQ(ZmfCloseMesh(h), 1);
        ASSERT_EQ(ZmfCloseMesh(hs), 1);
        int v = 0, d = 0;
        h = ZmfOpenMesh(path.c_str(), ZmfRead, &v, &d);
        hs = ZmfOpenMesh(solp.c_str(), ZmfRead, &v, &d);
        ASSERT_NE(h, 0);
        ASSERT_NE(hs, 0);
        std::vector<double> back(9 * nv);
        std::vector<int> refs(nv);
        double* c = back.data();
        double* e = c + 3 * (nv - 1);
        ASSERT_EQ(
            ZmfGetBlock(h, ZmfVertices, 1, nv, 0, nullptr, nullptr, ZmfDouble, c, e, ZmfDouble,
                        c + 1, e + 1, ZmfDouble, c + 2, e + 2, ZmfInt, &refs[0], &refs[nv - 1]),
            1);
        double* s = back.data() + 3 * nv;
        ASSERT_EQ(ZmfGetBlock(hs, ZmfSolAtVertices, 1, nv, 0, nullptr, nullptr, ZmfDoubleVec, 6, s,
                              s + 6 * (nv - 1)),
                  1);
        ZmfCloseMesh(h);
        ZmfCloseMesh(hs);
        got.push_back(back);
      }
    }
    // The binary file is the reference; at version 2 it holds the written values themselves.
    for (size_t k = 1; k < got.size(); ++k)
      for (size_t i = 0; i < got[0].size(); ++i)
        ASSERT_TRUE(std::memcmp(&got[k][i], &got[0][i], sizeof(double)) == 0)
            << "file " << k << " value " << i << ": " << got[k][i] << " for " << got[0][i];
    if (ver == 2) {
      EXPECT_EQ(std::memcmp(got[0].data(), xyz.data(), xyz.size() * sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(got[0].data() + xyz.size(), sol.data(), sol.size() * sizeof(double)),
                0);
    }
  }
}

TEST(TrellioFileName, ExtensionAnywhereDecidesTheEncoding) {
  struct {
    const char* name;
    int kind;  // 0 refused, 1 ASCII, 2 binary
  } cases[] = {{"case.mesh.old", 1}, {"case.meshb.gz", 2}, {"case.msh", 0},
               {"case.solb", 2},     {"case.sol", 1},      {"case.sol.meshb", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp(c.name);
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
    ASSERT_EQ(h != 0, c.kind != 0);
    if (!h) continue;
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    const auto b = read_file(path);
    if (c.kind == 2) {
      EXPECT_EQ(get_at<int32_t>(b, 0), 1);
    } else {
      EXPECT_EQ(std::string(b.begin(), b.end()), "MeshVersionFormatted 2\n\nDimension 3\n\nEnd\n");
    }
    int ver = 0, dim = 0;
    h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
    ASSERT_NE(h, 0);
    EXPECT_EQ(ver, 2);
    EXPECT_EQ(dim, 3);
    EXPECT_EQ(ZmfCloseMesh(h), 1);
  }
}

// The folders of a path do not decide: only the file's own name does.
TEST(TrellioFileName, FolderNamesDoNotDecideTheEncoding) {
  struct {
    const char* folder;
    const char* leaf;
    bool binary;
  } cases[] = {{"runs.meshb.d", "case.mesh", false},
               {"runs.mesh", "case.solb", true},
               {"a.solb", "case.sol", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + "/" + c.leaf);
    const std::string dir = tmp(c.folder);
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + c.leaf;
    const int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
    ASSERT_NE(h, 0);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    const auto b = read_file(path);
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(get_at<int32_t>(b, 0) == 1, c.binary);
  }
}

TEST(TrellioFileName, NamesOf1016CharactersOpenAndLongerOnesDoNot) {
  std::string dir = tmp("long");
  mkdir(dir.c_str(), 0755);
  while (dir.size() < 1016 - 260) {
    dir += "/" + std::string(200, 'd');
    mkdir(dir.c_str(), 0755);
  }
  const std::string stem = dir + "/";
  const std::string name1016 = stem + std::string(1016 - stem.size() - 6, 'f') + ".meshb";
  const std::string name1017 = stem + std::string(1017 - stem.size() - 6, 'f') + ".meshb";
  ASSERT_EQ(name1016.size(), 1016u);
  int64_t h = ZmfOpenMesh(name1016.c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  EXPECT_EQ(ZmfCloseMesh(h), 1);
  EXPECT_EQ(ZmfOpenMesh(name1017.c_str(), ZmfWrite, 2, 3), 0);
  const std::string huge(5000, 'x');
  EXPECT_EQ(ZmfOpenMesh((huge + ".meshb").c_str(), ZmfWrite, 2, 3), 0);
  int ver, dim;
  EXPECT_EQ(ZmfOpenMesh((huge + ".mesh").c_str(), ZmfRead, &ver, &dim), 0);
}

TEST(TrellioOpen, RefusesUnknownModesAndBadArguments) {
  const std::string path = tmp("mode.meshb");
  EXPECT_EQ(ZmfOpenMesh(path.c_str(), 3, 2, 3), 0);
  EXPECT_EQ(ZmfOpenMesh(nullptr, ZmfWrite, 2, 3), 0);
  EXPECT_EQ(ZmfOpenMesh(path.c_str(), ZmfWrite, 5, 3), 0);
  EXPECT_EQ(ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 4), 0);
  EXPECT_EQ(ZmfOpenMesh(tmp("missing.meshb").c_str(), ZmfRead, nullptr, nullptr), 0);
}

TEST(TrellioStatKwd, CountsOnlyKeywordsOfTheWalk) {
  const std::string path = tmp("stat.meshb");
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  ASSERT_EQ(ZmfSetKwd(h, ZmfTime, 25), 1);
  ASSERT_EQ(ZmfSetLin(h, ZmfTime, 1.5), 1);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  int ver, dim;
  h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  ASSERT_NE(h, 0);
  for (int code : {-1, 0, 200, int(ZmfVertices), int(ZmfMeshVersionFormatted), int(ZmfDimension)})
    EXPECT_EQ(ZmfStatKwd(h, code), 0) << code;
  EXPECT_EQ(ZmfStatKwd(h, ZmfTime), 1);
  EXPECT_EQ(ZmfGotoKwd(h, ZmfVertices), 0);
  EXPECT_EQ(ZmfGotoKwd(h, 200), 0);
  // A keyword the file lacks reads nothing and succeeds.
  double x = 7;
  int r = 9;
  EXPECT_EQ(ZmfGetLin(h, ZmfVertices, &x, &x, &x, &r), 1);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(r, 9);
  EXPECT_EQ(ZmfGetLin(h, 0, &x), 0);
  ASSERT_EQ(ZmfGotoKwd(h, ZmfTime), 1);
  ASSERT_EQ(ZmfGetLin(h, ZmfTime, &x), 1);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(ZmfCloseMesh(h), 1);
}

TEST(TrellioSetKwd, SingleLineKeywordsCarryNoCount) {
  for (bool ascii : {true, false}) {
    const std::string path = tmp(ascii ? "time.mesh" : "time.meshb");
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
    ASSERT_NE(h, 0);
    ASSERT_EQ(ZmfSetKwd(h, ZmfTime, 25), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfTime, 0.25), 1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    const auto b = read_file(path);
    if (ascii) {
      EXPECT_EQ(std::string(b.begin(), b.end()),
                "MeshVersionFormatted 2\n\nDimension 3\n\nTime\n0.25 \n\nEnd\n");
    } else {
      // header 20 bytes, Time: code, position, one double; End: code, position.
      ASSERT_EQ(b.size(), 20u + 16u + 8u);
      EXPECT_EQ(get_at<int32_t>(b, 20), ZmfTime);
      EXPECT_EQ(get_at<int32_t>(b, 24), 36);
      EXPECT_EQ(get_at<double>(b, 28), 0.25);
      EXPECT_EQ(get_at<int32_t>(b, 36), ZmfEnd);
      EXPECT_EQ(get_at<int32_t>(b, 40), 0);
    }
  }
}

TEST(TrellioSetLin, BinaryLinesWaitInTheBlockBuffer) {
  const std::string path = tmp("blk.meshb");
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  auto* msh = reinterpret_cast<ZmfMshSct*>(h);
  ASSERT_EQ(ZmfSetKwd(h, ZmfVertices, 3), 1);
  const int64_t at = ftello(msh->hdl);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ZmfSetLin(h, ZmfVertices, 1.0, 2.0, 3.0, i), 1);
  EXPECT_EQ(msh->pos, 3u * 28u);
  EXPECT_EQ(ftello(msh->hdl), at);
  ASSERT_EQ(ZmfSetKwd(h, ZmfCorners, 0), 1);
  EXPECT_EQ(msh->pos, 0u);
  EXPECT_EQ(ftello(msh->hdl), at + 84 + 12);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
}

TEST(TrellioSetLin, WritesOnlyTheKeywordInProgress) {
  const std::string path = tmp("order.mesh");
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  EXPECT_EQ(ZmfSetLin(h, ZmfCorners, 1), 0);
  ASSERT_EQ(ZmfSetKwd(h, ZmfCorners, 1), 1);
  EXPECT_EQ(ZmfSetLin(h, ZmfRidges, 1), 0);
  EXPECT_EQ(ZmfSetLin(h, ZmfCorners, 1), 1);
  EXPECT_EQ(ZmfSetKwd(h, 200, 1), 0);
  EXPECT_EQ(ZmfSetKwd(h, ZmfCorners, -1), 0);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
}

TEST(TrellioClose, AFailedWriteIsReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  for (const char* name : {"full.meshb", "full.mesh"}) {
    const std::string link = tmp(name);
    unlink(link.c_str());
    ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
    int64_t h = ZmfOpenMesh(link.c_str(), ZmfWrite, 2, 3);
    ASSERT_NE(h, 0);
    ZmfSetKwd(h, ZmfVertices, 100);
    for (int i = 0; i < 100; ++i) ZmfSetLin(h, ZmfVertices, 1.0, 2.0, 3.0, i);
    EXPECT_EQ(ZmfCloseMesh(h), 0) << name;
    unlink(link.c_str());
  }
}

TEST(TrellioFloatPrecision, ThirtyTwoBitRealsUnderThePrecisionKeyword) {
  const std::string plain = tmp("prec64.meshb"), p32 = tmp("prec32.meshb"),
                    p48 = tmp("prec48.meshb");
  for (int mode : {64, 32, 48}) {
    const std::string& path = mode == 64 ? plain : mode == 32 ? p32 : p48;
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
    ASSERT_NE(h, 0);
    if (mode != 64) ZmfSetFloatPrecision(h, mode);
    EXPECT_EQ(ZmfGetFloatPrecision(h), mode == 32 ? 32 : 64);
    ASSERT_EQ(ZmfSetKwd(h, ZmfVertices, 2), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfVertices, 0.5, 1.5, 2.5, 1), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfVertices, 3.5, 4.5, 5.5, 2), 1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
  }
  EXPECT_EQ(read_file(p48), read_file(plain));
  int ver, dim;
  int64_t h = ZmfOpenMesh(plain.c_str(), ZmfRead, &ver, &dim);
  EXPECT_EQ(ZmfGetFloatPrecision(h), 64);
  ZmfCloseMesh(h);

  h = ZmfOpenMesh(p32.c_str(), ZmfRead, &ver, &dim);
  ASSERT_NE(h, 0);
  EXPECT_EQ(ZmfGetFloatPrecision(h), 32);
  ASSERT_EQ(ZmfGotoKwd(h, ZmfVertices), 1);
  float x[3];
  int r;
  ASSERT_EQ(ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &r), 1);
  ASSERT_EQ(ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &r), 1);
  EXPECT_EQ(x[2], 5.5f);
  EXPECT_EQ(r, 2);
  ZmfCloseMesh(h);
  // Six reals of 4 bytes instead of 8, and the 12-byte precision record.
  EXPECT_EQ(read_file(plain).size() - read_file(p32).size(), 6u * 4u - 12u);
}

TEST(TrellioFormat, UnrolledLineSizes) {
  for (int dim : {2, 3}) {
    const std::string path = tmp("fmt" + std::to_string(dim) + ".solb");
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, dim);
    ASSERT_NE(h, 0);
    const int typ[3] = {1, 2, 3}, sca[1] = {1};
    ASSERT_EQ(ZmfSetKwd(h, ZmfSolAtVertices, 0, 3, typ), 1);
    ASSERT_EQ(ZmfSetKwd(h, ZmfHOSolAtTetrahedraP2, 0, 1, sca, 2, 10), 1);
    ASSERT_EQ(ZmfSetKwd(h, ZmfExtraVerticesAtEdges, 2), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfExtraVerticesAtEdges, 11), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfExtraVerticesAtEdges, 12), 1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    int ver, d;
    h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &d);
    ASSERT_NE(h, 0);
    int nt, siz, tt[3], deg, nod;
    EXPECT_EQ(ZmfStatKwd(h, ZmfSolAtVertices, &nt, &siz, tt), 0);
    EXPECT_EQ(siz, dim == 3 ? 10 : 6);
    EXPECT_EQ(ZmfStatKwd(h, ZmfHOSolAtTetrahedraP2, &nt, &siz, tt, &deg, &nod), 0);
    EXPECT_EQ(siz, 10);
    EXPECT_EQ(deg, 2);
    EXPECT_EQ(nod, 10);
    ASSERT_EQ(ZmfStatKwd(h, ZmfExtraVerticesAtEdges), 2);
    auto* msh = reinterpret_cast<ZmfMshSct*>(h);
    EXPECT_EQ(msh->KwdTab[ZmfExtraVerticesAtEdges].NmbWrd, 1);
    ASSERT_EQ(ZmfGotoKwd(h, ZmfExtraVerticesAtEdges), 1);
    int a = 0, b = 0;
    EXPECT_EQ(ZmfGetLin(h, ZmfExtraVerticesAtEdges, &a), 1);
    EXPECT_EQ(ZmfGetLin(h, ZmfExtraVerticesAtEdges, &b), 1);
    EXPECT_EQ(a + b, 23);
    ZmfCloseMesh(h);
  }
}

TEST(TrellioStrings, CommentsAndReferenceStringsRoundTrip) {
  for (const char* name : {"str.mesh", "str.meshb"}) {
    SCOPED_TRACE(name);
    const std::string path = tmp(name);
    const std::string longer(300, 'z');
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
    ASSERT_NE(h, 0);
    ASSERT_EQ(ZmfSetKwd(h, ZmfComments, 3), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfComments, "written by a test"), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfComments, "Vertices"), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfComments, longer.c_str()), 1);
    ASSERT_EQ(ZmfSetKwd(h, ZmfReferenceStrings, 2), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfReferenceStrings, 6, 1, "inlet wall"), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfReferenceStrings, 6, 2, "outlet"), 1);
    ASSERT_EQ(ZmfSetKwd(h, ZmfIRefGroups, 1), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfIRefGroups, "group", 4, 5, 6), 1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);

    int ver, dim;
    h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
    ASSERT_NE(h, 0);
    char s[256];
    ASSERT_EQ(ZmfGotoKwd(h, ZmfComments), 1);
    ASSERT_EQ(ZmfGetLin(h, ZmfComments, s), 1);
    EXPECT_STREQ(s, "written by a test");
    ASSERT_EQ(ZmfGetLin(h, ZmfComments, s), 1);
    EXPECT_STREQ(s, "Vertices");
    ASSERT_EQ(ZmfGetLin(h, ZmfComments, s), 1);
    EXPECT_EQ(std::string(s), longer.substr(0, 255));
    int a, b, c;
    ASSERT_EQ(ZmfGotoKwd(h, ZmfReferenceStrings), 1);
    ASSERT_EQ(ZmfGetLin(h, ZmfReferenceStrings, &a, &b, s), 1);
    EXPECT_EQ(b, 1);
    EXPECT_STREQ(s, "inlet wall");
    ASSERT_EQ(ZmfGetLin(h, ZmfReferenceStrings, &a, &b, s), 1);
    EXPECT_EQ(b, 2);
    EXPECT_STREQ(s, "outlet");
    ASSERT_EQ(ZmfGotoKwd(h, ZmfIRefGroups), 1);
    ASSERT_EQ(ZmfGetLin(h, ZmfIRefGroups, s, &a, &b, &c), 1);
    EXPECT_STREQ(s, "group");
    EXPECT_EQ(a * 100 + b * 10 + c, 456);
    EXPECT_EQ(ZmfCloseMesh(h), 1);
  }
}

TEST(TrellioStrings, EmptyStringsKeepTheirLineAndTheKeywordsAfterThem) {
  for (const char* name : {"empty.mesh", "empty.meshb"}) {
    SCOPED_TRACE(name);
    const std::string path = tmp(name);
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
    ASSERT_NE(h, 0);
    ASSERT_EQ(ZmfSetKwd(h, ZmfReferenceStrings, 2), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfReferenceStrings, 1, 2, ""), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfReferenceStrings, 3, 4, "x"), 1);
    ASSERT_EQ(ZmfSetKwd(h, ZmfComments, 2), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfComments, ""), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfComments, "y"), 1);
    ASSERT_EQ(ZmfSetKwd(h, ZmfCorners, 1), 1);
    ASSERT_EQ(ZmfSetLin(h, ZmfCorners, 9), 1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);

    int ver, dim;
    h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
    ASSERT_NE(h, 0);
    EXPECT_EQ(ZmfStatKwd(h, ZmfComments), 2);
    EXPECT_EQ(ZmfStatKwd(h, ZmfCorners), 1);
    char s[256];
    int a, b;
    ASSERT_EQ(ZmfGotoKwd(h, ZmfReferenceStrings), 1);
    ASSERT_EQ(ZmfGetLin(h, ZmfReferenceStrings, &a, &b, s), 1);
    EXPECT_EQ(a * 10 + b, 12);
    EXPECT_STREQ(s, "");
    ASSERT_EQ(ZmfGetLin(h, ZmfReferenceStrings, &a, &b, s), 1);
    EXPECT_EQ(a * 10 + b, 34);
    EXPECT_STREQ(s, "x");
    ASSERT_EQ(ZmfGotoKwd(h, ZmfComments), 1);
    ASSERT_EQ(ZmfGetLin(h, ZmfComments, s), 1);
    EXPECT_STREQ(s, "");
    ASSERT_EQ(ZmfGetLin(h, ZmfComments, s), 1);
    EXPECT_STREQ(s, "y");
    EXPECT_EQ(ZmfCloseMesh(h), 1);
  }
}

// HexahedraQ4 lines hold 126 integers: 1008 bytes in version 4.
template <size_t... I>
int set_hex(int64_t h, const std::array<int64_t, 126>& v, std::index_sequence<I...>) {
  return ZmfSetLin(h, ZmfHexahedraQ4, v[I]...);
}
template <size_t... I>
int get_hex(int64_t h, std::array<int64_t, 126>& v, std::index_sequence<I...>) {
  return ZmfGetLin(h, ZmfHexahedraQ4, &v[I]...);
}

TEST(TrellioLongLines, AVersion4HexahedronQ4LineRoundTrips) {
  for (const char* name : {"hex.meshb", "hex.mesh"}) {
    const std::string path = tmp(name);
    std::array<int64_t, 126> v, w{};
    for (size_t i = 0; i < v.size(); ++i) v[i] = (int64_t(1) << 40) + int64_t(i);
    int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 4, 3);
    ASSERT_NE(h, 0);
    ASSERT_EQ(ZmfSetKwd(h, ZmfHexahedraQ4, 2), 1);
    ASSERT_EQ(set_hex(h, v, std::make_index_sequence<126>()), 1);
    ASSERT_EQ(set_hex(h, v, std::make_index_sequence<126>()), 1);
    ASSERT_EQ(ZmfCloseMesh(h), 1);
    int ver, dim;
    h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
    ASSERT_NE(h, 0);
    ASSERT_EQ(ZmfGotoKwd(h, ZmfHexahedraQ4), 1);
    ASSERT_EQ(get_hex(h, w, std::make_index_sequence<126>()), 1);
    EXPECT_EQ(w, v);
    w = {};
    ASSERT_EQ(get_hex(h, w, std::make_index_sequence<126>()), 1);
    EXPECT_EQ(w, v);
    EXPECT_EQ(ZmfCloseMesh(h), 1);
  }
}

TEST(TrellioLongLines, SolutionLinesLongerThanTheBlockBuffer) {
  // 300 symmetric matrices: 1800 doubles, 14400 bytes a line.
  std::vector<int> typ(300, ZmfSymMat);
  std::vector<double> a(1800), b(1800);
  for (size_t i = 0; i < a.size(); ++i) a[i] = 0.5 * static_cast<double>(i);
  const std::string path = tmp("wide.solb");
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  ASSERT_EQ(ZmfSetKwd(h, ZmfSolAtVertices, 3, 300, typ.data()), 1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ZmfSetLin(h, ZmfSolAtVertices, a.data()), 1);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  int ver, dim;
  h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  ASSERT_NE(h, 0);
  std::vector<int> t(300);
  int nt, siz;
  ASSERT_EQ(ZmfStatKwd(h, ZmfSolAtVertices, &nt, &siz, t.data()), 3);
  EXPECT_EQ(siz, 1800);
  ASSERT_EQ(ZmfGotoKwd(h, ZmfSolAtVertices), 1);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ZmfGetLin(h, ZmfSolAtVertices, b.data()), 1);
    EXPECT_EQ(a, b);
  }
  EXPECT_EQ(ZmfCloseMesh(h), 1);
}

}  // namespace
