// The boundary of sphere.mesh localised on the analytic unit sphere, read with the mesh as its
// CAD model: every surface point found on face 1 at its own place; references the model lacks
// warned about and left failed; no model, nothing done; debug files only when asked.
#include "core/kernel/surface/surface_pass/cad_localisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/cad/cad_services.h"
#include "core/cad_model/model.h"
#include "core/input/mesh_input.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/options.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_on_model.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::data_path;
using dravik::test::host_jump;
using dravik::test::InFolder;
using dravik::test::temp_dir;

bool exists(const char* name) { return std::ifstream(name).good(); }

// sphere.mesh read with the model of recipe as its CAD file.
struct SphereOnCad {
  std::string dir = temp_dir();
  InFolder at{dir};
  DravikParser par{};
  DravikMesh msh{};
  int code = 0;
  std::vector<int> lpcad, lfail;
  std::vector<double> ldist;

  explicit SphereOnCad(const char* recipe) {
    code = dravik::test::read_mesh_on_model("sphere", recipe, par, msh);
    lpcad.assign(msh.nboun, 0);
    lfail.assign(msh.nboun, 0);
    ldist.assign(msh.nboun, 0);
  }
  ~SphereOnCad() {
    dravik_FreeMesh(&msh);
    dravik_FreeParser(&par);
  }
  int update(std::string* out = nullptr) {
    int ierr = -1;
    const std::string text = capture_stdout([&] {
      dravik_updatecad(&msh.imsh, &msh.nboun, lpcad.data(), lfail.data(), ldist.data(), &ierr);
    });
    if (out != nullptr) *out = text;
    return ierr;
  }
  int kind(int ib) const { return msh.bconi[ib][3]; }
};

// The value printed after "maximal distance" on the line of surface 1.
double printed_distance(const std::string& out) {
  const size_t at = out.find("dravik_updatecad : surface     1");
  if (at == std::string::npos) return -1;
  const size_t d = out.find("maximal distance", at);
  return std::strtod(out.c_str() + d + std::strlen("maximal distance"), nullptr);
}

TEST(CadLocalisation, SphereSurfacePointsLandOnFaceOne) {
  SphereOnCad s("sphere 0 0 0 1");
  ASSERT_EQ(s.code, 0);
  ASSERT_EQ(s.msh.ncadsrf, 1);
  std::string out;
  ASSERT_EQ(s.update(&out), 0) << out;
  const double dmax = printed_distance(out);
  EXPECT_GE(dmax, 0) << out;
  EXPECT_LT(dmax, 1e-8);
  int nsurf = 0;
  for (int ib = 0; ib < s.msh.nboun; ++ib) {
    if (s.kind(ib) != 2) continue;
    ++nsurf;
    ASSERT_EQ(s.lpcad[ib], 1) << "boundary point " << ib + 1;
    ASSERT_EQ(s.lfail[ib], 0);
    EXPECT_LT(s.ldist[ib], 1e-16);
    // Evaluating the face at the (u, v) found gives the point back.
    const int ip = s.msh.bconi[ib][0], isurf = 1;
    double rec[5], x[3];
    std::memcpy(rec, s.msh.bconr[ib], sizeof rec);
    int ierro = -1;
    cad_evalsurf(&s.msh.imsh, &isurf, rec, x, &ierro);
    ASSERT_EQ(ierro, 0);
    const double* p = s.msh.coord[ip - 1];
    EXPECT_LT(std::hypot(x[0] - p[0], x[1] - p[1], x[2] - p[2]), 1e-8) << "vertex " << ip;
  }
  EXPECT_GT(nsurf, 100);
  // A default run writes none of the debug files.
  for (const char* f : {"proj-cad.meshb", "edge-cad.meshb", "msh-edge.meshb"})
    EXPECT_FALSE(exists(f)) << f;
}

TEST(CadLocalisation, DebugVerbosityWritesItsFiles) {
  SphereOnCad s("sphere 0 0 0 1");
  ASSERT_EQ(s.code, 0);
  s.msh.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 3;
  ASSERT_EQ(s.update(), 0);
  for (const char* f : {"proj-cad.meshb", "edge-cad.meshb", "msh-edge.meshb"})
    EXPECT_TRUE(exists(f)) << f;
}

TEST(CadLocalisation, MissingFaceIsWarnedAndStaysFailed) {
  // Five faces: a cylinder and two free squares; the points are given reference 7.
  SphereOnCad s("cylinder 3 0 0 2 1; rect 0 0 5 1 1; rect 0 0 6 1 1");
  ASSERT_EQ(s.code, 0);
  ASSERT_EQ(s.msh.ncadsrf, 5);
  for (int ib = 0; ib < s.msh.nboun; ++ib)
    if (s.kind(ib) == 2) s.msh.bconi[ib][4] = 7;
  std::string out;
  ASSERT_EQ(s.update(&out), 0);
  EXPECT_NE(out.find("  ## WARNING: DRAVIK_UPDATECAD: SURFACE          6 IS SKIPPED NOT PRESENT "
                     "IN CAD FILE (USE KRO-MAPREF) \n"),
            std::string::npos)
      << out;
  for (int ib = 0; ib < s.msh.nboun; ++ib) {
    if (s.kind(ib) != 2) continue;
    // The line matching leaves surface points as the face pass left them.
    EXPECT_EQ(s.lfail[ib], 1);
    EXPECT_EQ(s.ldist[ib], 1e30);
  }
}

TEST(CadLocalisation, WithoutModelNothingIsDone) {
  SphereOnCad s(nullptr);
  ASSERT_EQ(s.code, 0);
  std::string out;
  s.lfail.assign(s.msh.nboun, 7);
  EXPECT_EQ(s.update(&out), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(s.lfail[0], 7);
  // A wrong count is refused too, even with a model.
  SphereOnCad c("sphere 0 0 0 1");
  int nboun = c.msh.nboun - 1, ierr = -1;
  dravik_updatecad(&c.msh.imsh, &nboun, c.lpcad.data(), c.lfail.data(), c.ldist.data(), &ierr);
  EXPECT_EQ(ierr, 1);
}

}  // namespace
