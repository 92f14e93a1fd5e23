// Seeded random damage to real mesh files: whatever the bytes, reading must end cleanly
// (under the sanitizers: no invalid access), and a read that reports success must hand back
// elements whose vertex numbers are all in range.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/io/mesh_readers.h"
#include "trellio/trellio.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void store(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes mutate(Bytes b, std::mt19937_64& rng, bool ascii) {
  std::uniform_int_distribution<int> kind(0, ascii ? 4 : 3);
  const int n = 1 + static_cast<int>(rng() % 4);
  for (int k = 0; k < n && !b.empty(); ++k) {
    const size_t at = rng() % b.size();
    switch (kind(rng)) {
      case 0:  // one flipped byte
        b[at] ^= static_cast<unsigned char>(1 + rng() % 255);
        break;
      case 1: {  // an extreme word where a count, position or index may stand
        static const int64_t extremes[] = {0, -1, 1, INT32_MAX, INT32_MIN, INT64_MAX, 1LL << 40};
        const int64_t v = extremes[rng() % 7];
        const size_t w = (rng() % 2) ? 4 : 8;
        const size_t pos = (at / w) * w;
        for (size_t j = 0; j < w && pos + j < b.size(); ++j) b[pos + j] = (v >> (8 * j)) & 0xff;
        break;
      }
      case 2:  // truncation
        b.resize(at);
        break;
      case 3: {  // a block of bytes copied from elsewhere in the file
        const size_t from = rng() % b.size();
        const size_t len =
            std::min<size_t>(1 + rng() % 64, std::min(b.size() - at, b.size() - from));
        std::copy(b.begin() + from, b.begin() + from + len, b.begin() + at);
        break;
      }
      case 4: {  // ASCII: a number replaced by an absurd one
        static const char* words[] = {"-5",    "2147483648", "99999999999999999999",
                                      "1e308", "nan",        "x"};
        const std::string w = words[rng() % 6];
        b.insert(b.begin() + at, w.begin(), w.end());
        b.insert(b.begin() + at, ' ');
        break;
      }
    }
  }
  return b;
}

// Reads the file the way mesh input does and checks what a successful read hands back.
void read_and_check(const std::string& path) {
  const int len = static_cast<int>(path.size());
  int np = 0, ne = 0, nf = 0, ok = 0;
  xmple_zmfmeshsize(path.c_str(), &np, &ne, &nf, &ok, len);
  if (ok != 1) return;
  ASSERT_GE(np, 0);
  ASSERT_GE(ne, 0);
  ASSERT_GE(nf, 0);
  // The counts were checked against the bytes present, so they stay modest for these files.
  ASSERT_LT(static_cast<int64_t>(np) + ne + nf, 50'000'000);
  int ndimn = 3;
  std::vector<double> coord(3 * static_cast<size_t>(np) + 3);
  std::vector<int> intmat(4 * static_cast<size_t>(ne) + 4), bface(4 * static_cast<size_t>(nf) + 4),
      lfasu(static_cast<size_t>(nf) + 1);
  ok = 0;
  xmple_zmfreadmesh(path.c_str(), &ndimn, &np, &ne, &nf, coord.data(), intmat.data(), bface.data(),
                    lfasu.data(), &ok, len);
  if (ok != 1) return;
  for (int e = 0; e < ne; ++e)
    for (int j = 0; j < 4; ++j) {
      const int v = intmat[4 * e + j];
      ASSERT_TRUE(v >= 1 && v <= np) << "tetrahedron " << e + 1 << " vertex " << v;
    }
  for (int f = 0; f < nf; ++f)
    for (int j = 0; j < 3; ++j) {
      const int v = bface[4 * f + j];
      ASSERT_TRUE(v >= 1 && v <= np) << "triangle " << f + 1 << " vertex " << v;
    }
}

// Opens any keyword file and walks what it declares.
void walk_all(const std::string& path) {
  int ver = 0, dim = 0;
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return;
  for (int kwd = 1; kwd <= ZmfMaxKwd; ++kwd) {
    int nt = 0, sz = 0;
    int typ[ZmfMaxTyp];
    (void)ZmfStatKwd(h, kwd, &nt, &sz, typ);
  }
  int nbyt = 0;
  if (char* flow = ZmfReadByteFlow(h, &nbyt)) free(flow);
  ZmfCloseMesh(h);
}

struct Base {
  const char* file;
  bool ascii;
  int rounds;
};

TEST(TrellioDamagedFiles, EveryReadEndsCleanlyAndSuccessMeansValidIndices) {
  const Base bases[] = {{"cube-adapted.meshb", false, 400},
                        {"cube.mesh", true, 250},
                        {"cube-adapted.sol", true, 60},
                        {"cube.sol", true, 120}};
  const std::string dir = dravik::test::temp_dir();
  std::mt19937_64 rng(20261214);
  for (const Base& b : bases) {
    const Bytes original = load(dravik::test::data_path(b.file));
    ASSERT_FALSE(original.empty()) << b.file;
    const std::string ext = std::string(b.file).substr(std::string(b.file).rfind('.'));
    for (int r = 0; r < b.rounds; ++r) {
      const std::string path = dir + "/damaged" + ext;
      store(path, mutate(original, rng, b.ascii));
      SCOPED_TRACE(std::string(b.file) + " round " + std::to_string(r));
      dravik::test::capture_stdout([&] {
        dravik::test::capture_stderr([&] {
          read_and_check(path);
          walk_all(path);
        });
      });
      if (HasFatalFailure()) return;
    }
    std::remove((dir + "/damaged" + ext).c_str());
  }
}

}  // namespace
