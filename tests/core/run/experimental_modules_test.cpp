#include "core/run/experimental_modules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "capture.h"
#include "command_options.h"
#include "core/background/background_reader.h"
#include "core/input/mesh_input.h"
#include "core/input/parser.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/mesh/mesh_sizing.h"
#include "host_jump.h"
#include "run_folder.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::RunFolder;

// Two linear fields: their values on a flat triangle are the triangle's interpolation.
void fields_at(const double* x, double* f) {
  f[0] = x[0] + 2 * x[1] + 3 * x[2];
  f[1] = 1 - x[2];
}

// The sphere read as the mesh, and as its own background surface.
class SphereSurface : public RunFolder {
 protected:
  void SetUp() override {
    RunFolder::SetUp();
    std::filesystem::copy_file(dravik::test::data_path("sphere.mesh"), dir_ + "/sphere.mesh");
    par = dravik::test::command_options({"-in", "sphere", "-imem", "1"});
    dravik_NullifyMesh(&m);
    capture_stdout([&] {
      code = host_jump([&] {
        dravik_IniMesh(&par, &m);
        dravik_ReadMesh(&par, &m, 0, nullptr);
        dravik_IniBackMsh(&bak);
        dravik_ReadBackMsh(&par, &bak, &m);
      });
    });
  }
  void TearDown() override {
    dravik_FreeOctree(&oct);
    dravik_FreeBackMsh(&bak);
    dravik_FreeMesh(&m);
    dravik_FreeParser(&par);
    RunFolder::TearDown();
  }
  DravikParser par{};
  DravikMesh m{};
  DravikBackMesh bak{};
  DravikOctree oct{};
  int code = -1;
};

TEST_F(SphereSurface, FieldsOfTheBackgroundReachEveryBoundaryVertex) {
  ASSERT_EQ(code, 0);
  ASSERT_GT(m.nboun, 0);
  const int netot = 2;
  std::vector<double> unbak(netot * bak.npoib), unmsh(netot * m.npoin, -999);
  for (int p = 0; p < bak.npoib; ++p) fields_at(bak.coorb[p], &unbak[netot * p]);
  int result = 0;
  const std::string out = capture_stdout([&] {
    code = host_jump(
        [&] { result = dravik_interSrf(0, &oct, &m, &bak, netot, unmsh.data(), unbak.data()); });
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out.find("kr_prjsurf: ierro"), std::string::npos) << out;
  std::vector<bool> boundary(m.npoin, false);
  for (int ib = 0; ib < m.nboun; ++ib) boundary[m.bconi[ib][0] - 1] = true;
  for (int v = 0; v < m.npoin; ++v) {
    double want[2] = {-999, -999};
    if (boundary[v]) fields_at(m.coord[v], want);
    EXPECT_NEAR(unmsh[netot * v], want[0], 1e-12) << v;
    EXPECT_NEAR(unmsh[netot * v + 1], want[1], 1e-12) << v;
  }
  // A second call builds its octree afresh in the same record.
  capture_stdout([&] {
    code =
        host_jump([&] { dravik_interSrf(0, &oct, &m, &bak, netot, unmsh.data(), unbak.data()); });
  });
  EXPECT_EQ(code, 0);
}

TEST_F(SphereSurface, FieldsOfTheMeshReachPointsOnItsSurface) {
  ASSERT_EQ(code, 0);
  std::vector<double> own(m.npoin), crd, got;
  for (int v = 0; v < m.npoin; ++v) {
    double f[2];
    fields_at(m.coord[v], f);
    own[v] = f[0];
  }
  for (int ib = 0; ib < m.nboun; ++ib) {
    const double* x = m.coord[m.bconi[ib][0] - 1];
    crd.insert(crd.end(), x, x + 3);
  }
  const int n = m.nboun;
  got.assign(n, -999);
  double* kept = m.unkno;
  m.unkno = own.data();
  int result = 0;
  capture_stdout([&] {
    code = host_jump([&] {
      result = dravik_interPoiSrf(&oct, static_cast<double>(n), crd.data(), 1, got.data(), &m);
    });
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(result, 1);
  for (int i = 0; i < n; ++i) {
    double f[2];
    fields_at(&crd[3 * i], f);
    EXPECT_NEAR(got[i], f[0], 1e-12) << i;
  }
  // Fewer than one point: nothing is projected.
  std::vector<double> none(3, -999);
  capture_stdout([&] {
    code =
        host_jump([&] { result = dravik_interPoiSrf(&oct, 0.5, crd.data(), 1, none.data(), &m); });
  });
  m.unkno = kept;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(none, std::vector<double>(3, -999));
}

TEST_F(SphereSurface, TransfersRefuseMissingRecords) {
  ASSERT_EQ(code, 0);
  double a[3] = {}, b[3] = {};
  EXPECT_EQ(dravik_interSrf(0, nullptr, &m, &bak, 1, a, b), 0);
  EXPECT_EQ(dravik_interSrf(0, &oct, nullptr, &bak, 1, a, b), 0);
  EXPECT_EQ(dravik_interSrf(0, &oct, &m, nullptr, 1, a, b), 0);
  EXPECT_EQ(dravik_interSrf(0, &oct, &m, &bak, 1, nullptr, b), 0);
  EXPECT_EQ(dravik_interSrf(0, &oct, &m, &bak, 1, a, nullptr), 0);
  EXPECT_EQ(dravik_interPoiSrf(nullptr, 1, a, 1, b, &m), 0);
  EXPECT_EQ(dravik_interPoiSrf(&oct, 1, a, 1, b, nullptr), 0);
}

TEST_F(RunFolder, ExperimentalModulesReturnToTheHost) {
  struct Case {
    std::vector<std::string> words;
    const char* said;
  };
  const Case cases[] = {
      {{"-in", "cube", "-imem", "1"}, "  REad HERE \n"},
      {{"-in", "cube", "-imem", "1", "-err-cube"}, "  REad Gen Sol \n"},
      {{"-in", "cube", "-imem", "1", "-err-sphere-diff"}, "  unkno "},
  };
  for (const Case& c : cases) {
    DravikParser p = dravik::test::command_options(c.words);
    int result = -1, jumped = -1;
    const std::string out =
        capture_stdout([&] { jumped = host_jump([&] { result = dravik_module(p); }); });
    EXPECT_EQ(jumped, 0) << c.words.back();
    EXPECT_EQ(result, 0) << c.words.back();
    EXPECT_NE(out.find(c.said), std::string::npos) << c.words.back();
    dravik_FreeParser(&p);
  }
  // A cavity measure without a displacement field to measure ends with the usage code.
  DravikParser p = dravik::test::command_options({"-in", "cube", "-imem", "1", "-err-sphere"});
  int jumped = -1;
  capture_stdout([&] {
    dravik::test::capture_stderr([&] { jumped = host_jump([&] { dravik_module(p); }); });
  });
  EXPECT_EQ(jumped, 15);
  dravik_FreeParser(&p);
}

}  // namespace
