// The layer metric of a background mesh from the floor z = 0 of the cube: the layer law across
// the floor at every background point, the first height and the wall sizes at the floor's
// points, the picture files only when debugging, and a body with no face or too many.
#include "core/kernel/layers/layer_body/metric_source_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/mesh/mesh_record.h"
#include "tests/support/capture.h"
#include "tests/support/host_jump.h"
#include "tests/support/in_folder.h"
#include "tests/support/layer_law.h"
#include "tests/support/mesh_fixtures.h"

namespace {

using namespace dravik::test;

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// cube.mesh as the mesh and as its own background, identity metrics (zero logarithms on the
// background), the surfaces of the floor z = 0 marked for layers.
struct FloorSources {
  KernelMesh m;
  DravikMesh* rec = nullptr;
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 6, nboun = 0, nsurf = 0, ndomn = 1, mark = 1;
  int nlayer = 3, mfabo = 0, nfabo = 0, mldat = 9, mplay = 0, mlnor = 0, nlcob = 6, nplay = 0;
  int nlnor = 0, iback = 0, floor_ref = 0;
  std::vector<int> lpoib, bconi, blref, tagvol{0, 0}, pmark, tmark, fmark, colpoi, coltet, bfabo,
      fsubo, lfabo, bfnor, bldat, bllnk, blprv, blnxt, blcob, gerbk, marbk;
  std::vector<double> bconr, met, rfabo, blnor, blsiz, blfac, metbk, rfabk;
  double sizlay[3] = {0.01, 0.012, 0.0144};
  std::string out;

  FloorSources() {
    EXPECT_EQ(read_mesh(data_path("cube.mesh"), m), "");
    build_with_hash(m);
    brute_face_links(m);
    nboun = number_boundary_vertices(m, lpoib);
    for (int r : m.lfasu) nsurf = std::max(nsurf, r);
    for (int f = 1; f <= m.nface; ++f) {
      double z = 0;
      for (int j = 1; j <= 3; ++j) z += std::fabs(m.xyz(m.face(j, f))[2]);
      if (z < 1e-12) floor_ref = m.lfasu[f - 1];
    }
    EXPECT_GT(floor_ref, 0);
    blref.assign(nsurf, 0);
    blref[floor_ref - 1] = 1;
    const int np = m.npoin;
    mfabo = m.nface;
    mplay = nboun;
    mlnor = 3 * nboun;
    bconi.assign(nconi * nboun, 0);
    bconr.assign(nconr * nboun, 0.0);
    pmark.assign(np, 0);
    tmark.assign(m.nelem, 0);
    fmark.assign(m.nface, 0);
    colpoi.assign(np, 0);
    coltet.assign(m.nelem, 0);
    bfabo.assign(4 * mfabo, 0);
    fsubo.assign(4 * mfabo, 0);
    lfabo.assign(mfabo, 0);
    bfnor.assign(3 * mfabo, 0);
    rfabo.assign(3 * mfabo, 0.0);
    bldat.assign(mldat * mplay, 0);
    bllnk.assign(np, 0);
    blprv.assign(np, 0);
    blnxt.assign(np, 0);
    blcob.assign(nlcob * mlnor, 0);
    blnor.assign(3 * mlnor, 0.0);
    blsiz.assign(mlnor, 0.0);
    blfac.assign(mlnor, 0.0);
    met.clear();
    for (int p = 0; p < np; ++p) met.insert(met.end(), {1, 0, 0, 1, 0, 1});
    metbk.assign(6 * np, 0.0);
    rfabk.assign(3 * m.nface, 0.0);
    marbk.assign(np, 0);
    // The background tetrahedron of each vertex: one that holds it.
    gerbk.assign(np, 0);
    for (int e = 1; e <= m.nelem; ++e)
      for (int j = 1; j <= 4; ++j) gerbk[m.tet(j, e) - 1] = e;
    rec = new DravikMesh();
    dravik_NullifyMesh(rec);
  }
  ~FloorSources() {
    dravik_FreeMesh(rec);
    delete rec;
  }
  FloorSources(const FloorSources&) = delete;
  FloorSources& operator=(const FloorSources&) = delete;

  // Calls the routine on the working folder dir; the code of a fatal exit, else 0.
  int run(const std::string& dir) {
    InFolder in(dir);
    int code = 0;
    out = capture_stdout([&] {
      code = host_jump([&] {
        int np = m.npoin, npobk = m.npoin;
        kr_blsrcinit(&rec->imsh, &ndimn, &nnode, &nconi, &nconr, &np, &nboun, &m.nface, &m.nelem,
                     m.coord.data(), lpoib.data(), bconi.data(), bconr.data(), met.data(), m.bf(),
                     m.fs(), m.lfasu.data(), m.im(), m.ev(), &nsurf, blref.data(), &ndomn,
                     tagvol.data(), &mark, pmark.data(), tmark.data(), fmark.data(), colpoi.data(),
                     coltet.data(), &nlayer, sizlay, &mfabo, &nfabo, bfabo.data(), fsubo.data(),
                     lfabo.data(), bfnor.data(), rfabo.data(), &mldat, &mplay, &mlnor, &nlcob,
                     &nplay, &nlnor, bldat.data(), bllnk.data(), blprv.data(), blnxt.data(),
                     blnor.data(), blsiz.data(), blfac.data(), blcob.data(), &iback, &npobk,
                     &m.nelem, &m.nface, m.coord.data(), metbk.data(), gerbk.data(), m.im(), m.ev(),
                     m.bf(), m.fs(), m.lfasu.data(), rfabk.data(), marbk.data(), tmark.data(),
                     fmark.data());
      });
    });
    return code;
  }
};

std::string fresh_dir() {
  char tmpl[] = "/tmp/blsrcinit_XXXXXX";
  const char* d = mkdtemp(tmpl);
  EXPECT_NE(d, nullptr);
  return d != nullptr ? d : "/tmp";
}

TEST(LayerMetricSources, BackgroundTakesTheLayerLawAcrossTheFloor) {
  FloorSources s;
  const std::string dir = fresh_dir();
  ASSERT_EQ(s.run(dir), 0) << s.out;
  EXPECT_NE(s.out.find(" calling impdissrf "), std::string::npos) << s.out;
  // No picture on a default run.
  EXPECT_FALSE(exists(dir + "/surf.solb"));
  EXPECT_FALSE(exists(dir + "/surf.meshb"));
  int nnmet = 6, np = s.m.npoin;
  std::vector<double> bk = s.metbk;
  getexpmet(&nnmet, &np, bk.data());
  int tight = 0;
  for (int p = 1; p <= np; ++p) {
    const double z = s.m.xyz(p)[2];
    const double h = layer_height(z, s.sizlay[0], 1.2);
    const double* M = &bk[6 * (p - 1)];
    // Never coarser across than the layer law, nor than the identity it started from.
    EXPECT_GE(M[5], (1 - 1e-9) / (h * h)) << p << " z " << z;
    EXPECT_GE(M[0], 1 - 1e-9) << p;
    EXPECT_GE(M[3], 1 - 1e-9) << p;
    // Where the layer is much finer than the wall sizes, it sets the size across alone.
    const double along = std::max(M[0], M[3]);
    if (1 / (h * h) > 10 * along) {
      ++tight;
      EXPECT_NEAR(M[5] * h * h, 1.0, 1e-6) << p << " z " << z;
      EXPECT_LE(std::fabs(M[2]) + std::fabs(M[4]), 1e-6 * M[5]) << p;
    }
  }
  EXPECT_GE(tight, 30);  // the floor's own points at least
}

TEST(LayerMetricSources, FloorPointsTakeTheFirstHeightAndTheWallSizes) {
  FloorSources s;
  ASSERT_EQ(s.run(fresh_dir()), 0) << s.out;
  EXPECT_GT(s.nfabo, 0);
  EXPECT_GT(s.nplay, 0);
  int floor = 0;
  for (int p = 1; p <= s.m.npoin; ++p) {
    const double* M = &s.met[6 * (p - 1)];
    const bool on_floor = std::fabs(s.m.xyz(p)[2]) < 1e-12;
    EXPECT_EQ(s.colpoi[p - 1], on_floor ? 1 : 0) << p;
    if (!on_floor) {
      const double id[6] = {1, 0, 0, 1, 0, 1};
      for (int e = 0; e < 6; ++e) EXPECT_EQ(M[e], id[e]) << p;
      continue;
    }
    ++floor;
    EXPECT_NEAR(M[5], 1 / (0.01 * 0.01), 1e-6 / (0.01 * 0.01)) << p;
    EXPECT_LE(std::fabs(M[2]) + std::fabs(M[4]), 1e-9 * M[5]) << p;
    // Along the floor: the wall's sizes, the floor's own edges about unit long in them.
    for (int f = 1; f <= s.m.nface; ++f) {
      if (s.m.lfasu[f - 1] != s.floor_ref) continue;
      for (int j = 1; j <= 3; ++j) {
        if (s.m.face(j, f) != p) continue;
        for (int k = 1; k <= 3; ++k) {
          if (k == j) continue;
          const double* a = s.m.xyz(p);
          const double* b = s.m.xyz(s.m.face(k, f));
          const double ex = b[0] - a[0], ey = b[1] - a[1];
          const double l = std::sqrt(M[0] * ex * ex + 2 * M[1] * ex * ey + M[3] * ey * ey);
          EXPECT_GT(l, 0.5) << p;
          EXPECT_LT(l, 2.0) << p;
        }
      }
    }
  }
  EXPECT_EQ(floor, 30);
}

// Runs s in the folder dir with the kernel debug flag set.
int run_debugging(FloorSources& s, const std::string& dir) {
  const int saved = dbugf;
  dbugf = 1;
  const int code = s.run(dir);
  dbugf = saved;
  return code;
}

TEST(LayerMetricSources, PicturesOnlyUnderTheDebugFlag) {
  FloorSources s;
  const std::string dir = fresh_dir();
  ASSERT_EQ(run_debugging(s, dir), 0) << s.out;
  EXPECT_TRUE(exists(dir + "/surf.solb"));
  EXPECT_TRUE(exists(dir + "/surf.meshb"));
}

TEST(LayerMetricSources, NoBodyFaceChangesNoMetric) {
  FloorSources s;
  s.blref.assign(s.nsurf, 0);
  const std::vector<double> met = s.met, metbk = s.metbk;
  const std::string dir = fresh_dir();
  ASSERT_EQ(run_debugging(s, dir), 0) << s.out;
  EXPECT_EQ(s.nfabo, 0);
  EXPECT_NE(s.out.find(" kr_blfrontbdy mlnor "), std::string::npos) << s.out;
  EXPECT_EQ(s.out.find(" calling impdissrf "), std::string::npos) << s.out;
  EXPECT_EQ(s.met, met);
  EXPECT_EQ(s.metbk, metbk);
  EXPECT_FALSE(exists(dir + "/surf.solb"));
  EXPECT_FALSE(exists(dir + "/surf.meshb"));
}

TEST(LayerMetricSources, MoreFloorFacesThanRoomEndsTheRunWithCode2) {
  FloorSources s;
  s.mfabo = 10;  // the floor has 42
  EXPECT_EQ(s.run(fresh_dir()), 2) << s.out;
  EXPECT_NE(s.out.find("  ## ERROR: KR_BLSRCINIT: INCREASE MFABO "), std::string::npos) << s.out;
  EXPECT_EQ(s.nfabo, 0);
}

}  // namespace
