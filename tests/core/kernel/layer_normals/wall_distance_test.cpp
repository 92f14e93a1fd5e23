// Wall-distance corrections of layer normals on cube.mesh with the mesh as its own background:
// stretch factors against hand values of linear distance fields, the ring pass and its exit,
// and layer-column links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/logio.h"
#include "core/kernel/layer_normals/layer_normals.h"
#include "tests/support/capture.h"
#include "tests/support/heap_in_use.h"
#include "tests/support/host_jump.h"
#include "tests/support/in_folder.h"
#include "tests/support/mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

// The floor z = 0 of the cube as the body, one layer point per floor vertex, the cube as the
// background with the distance field disbk.
struct Floor {
  KernelMesh m;
  int nnode = 4, ndimn = 3, mldat = 9, nlcob = 6, nplay = 0, nlnor = 0, nfabo = 0, mark = 1;
  int nconi = 6, marbk = 1, ierro = -1, imem = -1, nlayer = 1;
  int code = 0;  // the exit code the last run jumped back with
  std::vector<int> bfabo, fsubo, lfabo, bldat, colpoi, gerbk, pmark, fmark, base, tmrbk, lpoib;
  std::vector<double> blnor, blsiz, blfac, dispw, disbk, sizlay;

  Floor(const std::function<double(const double*)>& field, double height,
        std::array<double, 3> normal) {
    EXPECT_EQ(dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m), "");
    dravik::test::build_with_hash(m);
    std::vector<int> point_of(m.npoin + 1, 0);
    for (int f = 1; f <= m.nface; ++f) {
      bool floor = true;
      for (int j = 1; j <= 3; ++j) floor &= m.xyz(m.face(j, f))[2] == 0;
      if (!floor) continue;
      ++nfabo;
      for (int j = 1; j <= 3; ++j) bfabo.push_back(m.face(j, f));
      bfabo.push_back(0);
      lfabo.push_back(1);
      for (int j = 1; j <= 3; ++j) {
        const int p = m.face(j, f);
        if (point_of[p] == 0) point_of[p] = ++nplay;
      }
    }
    fsubo.assign(4 * nfabo, 0);
    // Neighbours across the side opposite each vertex, by brute force.
    for (int f = 1; f <= nfabo; ++f)
      for (int k = 0; k < 3; ++k) {
        const int a = bfabo[4 * (f - 1) + (k + 1) % 3], b = bfabo[4 * (f - 1) + (k + 2) % 3];
        for (int g = 1; g <= nfabo; ++g) {
          if (g == f) continue;
          int shared = 0;
          for (int j = 0; j < 3; ++j)
            shared += bfabo[4 * (g - 1) + j] == a || bfabo[4 * (g - 1) + j] == b;
          if (shared == 2) fsubo[4 * (f - 1) + k] = g;
        }
      }
    nlnor = nplay;
    bldat.assign(mldat * nplay, 0);
    blnor.assign(3 * nlnor, 0);
    colpoi.assign(m.npoin, 0);
    for (int p = 1; p <= m.npoin; ++p) {
      const int iv = point_of[p];
      if (iv == 0) continue;
      bldat[mldat * (iv - 1)] = p;
      bldat[mldat * (iv - 1) + 2] = 1;
      bldat[mldat * (iv - 1) + 3] = iv;
      for (int k = 0; k < 3; ++k) blnor[3 * (iv - 1) + k] = normal[k];
      colpoi[p - 1] = 1;
    }
    blsiz.assign(nlnor, -3);
    blfac.assign(nlnor, -3);
    dispw.assign(m.npoin, 0);
    disbk.resize(m.npoin);
    for (int p = 1; p <= m.npoin; ++p) disbk[p - 1] = field(m.xyz(p));
    sizlay = {height};
    gerbk.assign(m.npoin, 0);
    for (int e = 1; e <= m.nelem; ++e)
      for (int j = 1; j <= 4; ++j) gerbk[m.tet(j, e) - 1] = e;
    pmark.assign(m.npoin, 0);
    fmark.assign(nfabo, 0);
    base.assign(m.npoin, 0);
    tmrbk.assign(m.nelem, 0);
    lpoib.assign(m.npoin, 0);
  }

  // The stretch pass, or the ring pass with `ring`.
  std::string run(bool ring = false) {
    return dravik::test::capture_stdout([&] { call_from_host(ring); });
  }
  void call_from_host(bool ring) {
    code = dravik::test::host_jump([&] { call(ring); });
  }
  void call(bool ring) {
    int64_t izor = 0;
    auto* pass = ring ? kr_blsmonorbfabo : kr_blsmonordis;
    pass(&izor, static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), &ndimn, &nnode, &nconi,
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr), &m.npoin,
         static_cast<const int*>(nullptr), &m.nface, &m.nelem, static_cast<const int*>(nullptr),
         m.coord.data(), static_cast<const int*>(nullptr), static_cast<const double*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const double*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr), &nfabo, bfabo.data(),
         fsubo.data(), lfabo.data(), lpoib.data(), static_cast<const int*>(nullptr), base.data(),
         static_cast<const int*>(nullptr), &mark, pmark.data(), static_cast<int*>(nullptr),
         fmark.data(), static_cast<const double*>(nullptr), static_cast<const double*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const double*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const double*>(nullptr), colpoi.data(),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr), &nlayer, sizlay.data(),
         static_cast<const int*>(nullptr), &mldat, &nlcob, &nplay, &nlnor, bldat.data(),
         static_cast<const double*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr), blnor.data(),
         blsiz.data(), blfac.data(), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const double*>(nullptr), dispw.data(),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const double*>(nullptr),
         static_cast<int*>(nullptr), static_cast<int*>(nullptr), static_cast<int*>(nullptr),
         static_cast<int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr), &m.npoin, &m.nelem,
         &m.nface, m.coord.data(), static_cast<const double*>(nullptr), gerbk.data(),
         m.intmat.data(), m.esuel.data(), static_cast<const int*>(nullptr),
         static_cast<const int*>(nullptr), static_cast<const int*>(nullptr),
         static_cast<const double*>(nullptr), disbk.data(), &marbk, tmrbk.data(),
         static_cast<const int*>(nullptr), &ierro, &imem);
  }
};

int count_lines(const std::string& s, const std::string& what) {
  int c = 0;
  for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++c;
  return c;
}

struct StretchCase {
  const char* name;
  double slope, height;  // disbk = slope * z
  std::array<double, 3> normal;
  double blfac;
  const char* warning;  // "" for none
};

class WallStretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(WallStretch, FactorPutsTheNextPointAtTheTargetDistance) {
  const StretchCase c = GetParam();
  Floor w([&](const double* x) { return c.slope * x[2]; }, c.height, c.normal);
  if (std::string(c.name) == "no_walk_start") std::fill(w.gerbk.begin(), w.gerbk.end(), 0);
  const std::string out = w.run();
  EXPECT_EQ(w.imem, 0);
  for (int n = 1; n <= w.nlnor; ++n) {
    EXPECT_EQ(w.blsiz[n - 1], c.height) << n;
    EXPECT_NEAR(w.blfac[n - 1], c.blfac, 1e-12) << n;
  }
  if (*c.warning == 0) {
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  } else {
    EXPECT_EQ(count_lines(out, c.warning), w.nplay) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WallStretch,
    ::testing::Values(
        StretchCase{"twice_z", 2, 0.1, {0, 0, 1}, 0.5, ""},
        // Short at 1, bracketed at 1.5, met by the first bisection.
        StretchCase{"four_fifths_z", 0.8, 0.1, {0, 0, 1}, 1.25, ""},
        StretchCase{"flat_field",
                    0,
                    0.001,
                    {0, 0, 1},
                    std::pow(1.5, 10),
                    "## WARNING kr_blsmonordis : Cannot achieve desired wall distance for point "},
        StretchCase{"no_walk_start",
                    2,
                    0.1,
                    {0, 0, 1},
                    1.0,
                    "## WARNING kr_blsmonordis : Cannot project point."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RingPass, CountsTheBodyPointsWithoutPauseOrFiles) {
  Floor w([](const double* x) { return x[2]; }, 0.1, {0, 0, 1});
  const auto normals = w.blnor;
  char dir[] = "/tmp/ringpassXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string out;
  {
    dravik::test::InFolder in(dir);
    out = w.run(true);
  }
  EXPECT_NE(out.find("Normals updated : "), std::string::npos) << out;
  const auto at = out.find("Normals updated : ");
  EXPECT_EQ(std::stoi(out.substr(at + 18)), w.nplay) << out;
  EXPECT_EQ(w.blnor, normals);
  EXPECT_EQ(w.imem, 0);
  EXPECT_EQ(w.ierro, 0);
  // Nothing written on a default run.
  EXPECT_EQ(rmdir(dir), 0) << "files left in " << dir;
}

// An interrupt taken where the ring pass leases its ball ends the run with code 13, and the
// pass's own field goes back to the heap before the jump.
TEST(RingPass, AnExitGivesItsFieldBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's heap is not the one measured";
#endif
  Floor w([](const double* x) { return x[2]; }, 0.1, {0, 0, 1});
  constexpr int kCalls = 4;
  std::vector<int> codes;
  long grown = 0;
  auto interrupted = [&] {
    dravik_interrupt(1);
    const std::size_t before = dravik::test::heap_in_use();
    w.call_from_host(true);
    const std::size_t after = dravik::test::heap_in_use();
    dravik_interrupt(0);
    codes.push_back(w.code);
    return static_cast<long>(after) - static_cast<long>(before);
  };
  codes.reserve(kCalls + 2);
  dravik::test::capture_stderr([&] {
    dravik::test::capture_stdout([&] {
      // What the first calls make is kept for later ones (work storage).
      interrupted();
      interrupted();
      for (int i = 0; i < kCalls; ++i) grown += interrupted();
    });
  });
  EXPECT_EQ(codes, std::vector<int>(kCalls + 2, DRAVIK_EXIT_INTERNAL));
  // The field is one real per mesh vertex: held on every call, it would show kCalls times.
  EXPECT_LT(grown, static_cast<long>(sizeof(double)) * w.m.npoin) << "heap grown by " << grown;
}

// Columns by hand: 1 on the wall (record 2), 2 above it, 3 above that; 4 outside; 5 and 6
// broken (a column that loses its link, a wall point whose record is out of range).
struct ColumnCase {
  int ip, ibase, inor, code;
};

TEST(ColumnBase, FollowsTheLinksDownToTheWall) {
  const int mldat = 9, npoin = 6, nplay = 2;
  const std::vector<int> colpoi = {1, 2, 3, 0, 2, 1};
  const std::vector<int> blprv = {-2, 1, 2, 0, 0, 5};
  std::vector<int> bldat(mldat * nplay, 0);
  bldat[mldat + 3] = 17;  // first normal of record 2
  for (const ColumnCase c :
       {ColumnCase{1, 1, 17, 0}, ColumnCase{2, 1, 17, 0}, ColumnCase{3, 1, 17, 0},
        ColumnCase{4, 0, 0, 0}, ColumnCase{5, 0, 0, DRAVIK_EXIT_TOPOLOGY},
        ColumnCase{6, 0, 0, DRAVIK_EXIT_TOPOLOGY}}) {
    int ibase = -1, inor = -1, code = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        gbnorlink(&mldat, &npoin, &nplay, colpoi.data(), bldat.data(), blprv.data(), &c.ip, &ibase,
                  &inor);
      });
    });
    EXPECT_EQ(code, c.code) << c.ip;
    if (c.code != 0) continue;
    EXPECT_EQ(ibase, c.ibase) << c.ip;
    EXPECT_EQ(inor, c.inor) << c.ip;
    EXPECT_EQ(out, "") << c.ip;
  }
}

}  // namespace
