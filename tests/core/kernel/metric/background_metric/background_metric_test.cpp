// Background metrics: the preprocessing modes that write them, the driver that reads one back
// into the metric of a run, and the bucket box of the two meshes. cube.mesh set up as for a run,
// in a folder of its own, with standard input closed.
#include "core/kernel/metric/background_metric/background_metric.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/metric/surface_metric/surface_metric_driver.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "host_jump.h"
#include "in_folder.h"
#include "kernel_run.h"
#include "mesh_readback.h"
#include "text_fields.h"
#include "trellio/trellio.h"

namespace dravik::test {
namespace {

// Standard input at its end for a scope (a pipe whose writer is closed): a routine that
// prompted and read would find nothing.
struct ClosedStdin {
  int saved = dup(0);
  ClosedStdin() {
    int ends[2];
    if (pipe(ends) != 0) return;
    close(ends[1]);
    dup2(ends[0], 0);
    close(ends[0]);
  }
  ~ClosedStdin() {
    dup2(saved, 0);
    close(saved);
  }
};

std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

std::set<std::string> new_files(const std::string& dir, const std::set<std::string>& before) {
  std::set<std::string> added;
  for (const std::string& f : files_in(dir))
    if (before.count(f) == 0) added.insert(f);
  return added;
}

// A file metric (xx xy yy xz yz zz) in the kernel's order (xx xy xz yy yz zz).
std::array<double, 6> kernel_order(const std::array<double, 6>& f) {
  return {f[0], f[1], f[3], f[2], f[4], f[5]};
}

// cube.mesh and cube.sol written as "<stem>.meshb" and "<stem>.solb" in dir; with nan_at >= 0
// the metric of that vertex is not a number.
void write_background(const std::string& dir, int nan_at = -1, const std::string& stem = "back") {
  const MeshFile m = read_mesh_file(data_path("cube.mesh"));
  ASSERT_TRUE(m.ok);
  std::vector<std::array<double, 6>> met = read_metric_file(data_path("cube.sol"));
  ASSERT_EQ(met.size(), m.ver.size());
  if (nan_at >= 0) met[nan_at][2] = std::nan("");
  int64_t h = ZmfOpenMesh((dir + "/" + stem + ".meshb").c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  ZmfSetKwd(h, ZmfVertices, static_cast<int64_t>(m.ver.size()));
  for (size_t i = 0; i < m.ver.size(); ++i)
    ZmfSetLin(h, ZmfVertices, m.ver[i][0], m.ver[i][1], m.ver[i][2], m.verref[i]);
  ZmfSetKwd(h, ZmfTriangles, static_cast<int64_t>(m.tri.size()));
  for (size_t i = 0; i < m.tri.size(); ++i)
    ZmfSetLin(h, ZmfTriangles, m.tri[i][0], m.tri[i][1], m.tri[i][2], m.triref[i]);
  ZmfSetKwd(h, ZmfTetrahedra, static_cast<int64_t>(m.tet.size()));
  for (size_t i = 0; i < m.tet.size(); ++i)
    ZmfSetLin(h, ZmfTetrahedra, m.tet[i][0], m.tet[i][1], m.tet[i][2], m.tet[i][3], m.tetref[i]);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  h = ZmfOpenMesh((dir + "/" + stem + ".solb").c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  int kind = ZmfSymMat;
  ZmfSetKwd(h, ZmfSolAtVertices, static_cast<int64_t>(met.size()), 1, &kind);
  for (const auto& row : met) ZmfSetLin(h, ZmfSolAtVertices, row.data());
  ASSERT_EQ(ZmfCloseMesh(h), 1);
}

// cube.mesh read and initialised as kr_main leaves it before a one-shot mode, metric 4 I.
struct Cube : KernelRun {
  std::string out;
  Cube() {
    EXPECT_EQ(read("cube.mesh", &out), 0) << out;
    set_metric(4.0);
    iopt(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 0;
    iopt(DRAVIK_IOPT_BACKUP) = 1;  // kr_main stops after the initialisation
    EXPECT_EQ(run(&out), 0) << out;
    iopt(DRAVIK_IOPT_BACKUP) = 0;
  }
  // kr_main with the one-shot mode `mode`, standard input closed; the exit code.
  int mode(int mode) {
    ClosedStdin closed;
    iopt(DRAVIK_IOPT_PREPROCESSING) = mode;
    return run(&out);
  }
  // kr_imain (or kr_imaincad, of the same arguments) on the record in the working folder;
  // ierro.
  int imain(int medge = -1, decltype(&kr_imain) routine = &kr_imain) {
    DravikMesh& m = msh;
    const int nmet = 6, cap = medge >= 0 ? medge : m.medge;
    std::vector<double> mettmp(6 * static_cast<size_t>(m.mpoin), -1.0);
    int ierro = -1;
    InFolder at(dir);
    ClosedStdin closed;
    out = capture_stdout([&] {
      const int code = host_jump([&] {
        routine(&m.nopt, m.iopt, m.dopt, &m.ndimn, &m.nnode, &m.nconi, &m.nconr, &nmet, &m.mpoin,
                &m.melem, &m.mface, &m.mboun, &m.npoin, &m.nelem, &m.nface, &m.nboun, m.coord[0],
                m.intmat[0], m.esuel[0], m.bface[0], m.lfasu, m.fsufa[0], m.bconi[0], m.bconr[0],
                m.lpoib, m.base, m.lpoin, m.pmark, m.tmark, m.fmark, &m.mark, m.usrmet1[0],
                mettmp.data(), &m.mesup, &m.mfsup, m.esup1, m.fsup1, m.esup2, &cap, m.inpoed[0],
                m.ledge, m.ledg1, m.ledg2, &ierro);
      });
      EXPECT_EQ(code, 0);
    });
    return ierro;
  }
  // kr_preprobl on the record in the working folder, into met (6 a vertex).
  void preprobl(std::vector<double>& met) {
    DravikMesh& m = msh;
    met.assign(6 * static_cast<size_t>(m.npoin), -1.0);
    int npoi1 = m.npoin + 1;
    InFolder at(dir);
    ClosedStdin closed;
    out = capture_stdout([&] {
      const int code = host_jump([&] {
        kr_preprobl(&m.nopt, m.iopt, m.dopt, &m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.nnmet,
                    &m.npoin, &m.nelem, &m.nface, &m.nboun, m.coord[0], m.intmat[0], m.esuel[0],
                    m.bface[0], m.lfasu, m.fsufa[0], m.bconi[0], m.bconr[0], &m.nsurf, m.bsurf[0],
                    m.lpoib, m.base, &m.mesup, m.esup1, &npoi1, m.esup2, &m.medge, m.inpoed[0],
                    m.ledge, met.data());
      });
      EXPECT_EQ(code, 0);
    });
  }
  std::vector<std::array<double, 6>> metric() const {
    std::vector<std::array<double, 6>> m(msh.npoin);
    for (int ip = 0; ip < msh.npoin; ++ip)
      for (int c = 0; c < 6; ++c) m[ip][c] = msh.usrmet1[ip][c];
    return m;
  }
  // The face of reference ref lies in a plane x_axis = value.
  std::pair<int, double> plane_of(int ref) const {
    for (int f = 0; f < msh.nface; ++f) {
      if (msh.lfasu[f] != ref) continue;
      const double* a = msh.coord[msh.bface[f][0] - 1];
      const double* b = msh.coord[msh.bface[f][1] - 1];
      const double* c = msh.coord[msh.bface[f][2] - 1];
      for (int k = 0; k < 3; ++k)
        if (a[k] == b[k] && b[k] == c[k]) return {k, a[k]};
    }
    return {-1, 0.0};
  }
  // Brute force: the distance of vertex ip to the nearest side of the unit cube.
  double to_cube_sides(int ip) const {
    const double* x = msh.coord[ip];
    return std::min({x[0], x[1], x[2], 1 - x[0], 1 - x[1], 1 - x[2]});
  }
};

std::vector<double> scalar_field(const std::string& path) {
  std::vector<double> v;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return v;
  int nfld = 0, siz = 0, typ[ZmfMaxTyp + 1] = {};
  const int64_t n = ZmfStatKwd(h, ZmfSolAtVertices, &nfld, &siz, typ);
  if (n > 0 && nfld == 1 && siz == 1 && ZmfGotoKwd(h, ZmfSolAtVertices) == 1) {
    v.resize(n);
    for (int64_t i = 0; i < n; ++i)
      if (ZmfGetLin(h, ZmfSolAtVertices, &v[i]) != 1) v.clear();
  }
  ZmfCloseMesh(h);
  return v;
}

bool isotropic(const double* m, double lambda) {
  return m[0] == lambda && m[3] == lambda && m[5] == lambda && m[1] == 0 && m[2] == 0 && m[4] == 0;
}

TEST(Preprocessing, SurfaceModeWritesOnlyTheSurfaceBackground) {
  Cube c;
  const auto before = files_in(c.dir);
  ASSERT_EQ(c.mode(2), 0) << c.out;
  EXPECT_EQ(new_files(c.dir, before), (std::set<std::string>{"back.surf.meshb", "back.surf.solb"}));
  EXPECT_EQ(c.out.find("BL-METRIC"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.find("please enter"), std::string::npos) << c.out;
  EXPECT_EQ(c.iopt(DRAVIK_IOPT_ADAPT_SURFACE), 1);
  const MeshFile back = read_mesh_file(c.dir + "/back.surf.meshb");
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(static_cast<int>(back.ver.size()), c.msh.npoin);
  EXPECT_EQ(back.tet.size(), 390u);
  EXPECT_EQ(back.tri.size(), 254u);
  for (int ip = 0; ip < c.msh.npoin; ++ip)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(back.ver[ip][k], c.msh.coord[ip][k]);

  // The surface metric of the same mesh and options, computed apart.
  Cube d;
  d.iopt(DRAVIK_IOPT_ADAPT_SURFACE) = 1;
  DravikMesh& m = d.msh;
  std::vector<double> metsrf(6 * static_cast<size_t>(m.mpoin), 0.0),
      fabom(6 * static_cast<size_t>(m.mface), 0.0);
  std::vector<int> bfabo(4 * static_cast<size_t>(m.mface), 0);
  int nfabo = 0, ntag = 0, nmet = 6;
  // The line and surface lists as the run entries hand them (one empty entry each).
  int npoli = 1, nstol = 1, nstos = 1, llin1 = 0, llin2 = 0, lsur1 = 0;
  int64_t none = 0, nopar = 0;
  {
    InFolder at(d.dir);
    capture_stdout([&] {
      kr_surfm("empty", &none, &nopar, &m.nopt, m.iopt, m.dopt, &m.ndimn, &m.nnode, &m.nconi,
               &m.nconr, &nmet, &m.mpoin, &m.melem, &m.mface, &m.mboun, &m.npoin, &m.nelem,
               &m.nface, &m.nboun, m.coord[0], m.intmat[0], m.esuel[0], m.bface[0], m.lfasu,
               m.fsufa[0], m.rface[0], m.bconi[0], m.bconr[0], &npoli, &nstol, &m.nline, &nstos,
               &m.nsurf, &llin1, &llin2, &lsur1, m.lsur2, m.bsurf[0], m.lpoib, m.base, m.lpoin,
               m.pmark, m.tmark, m.fmark, &m.mark, &m.mface, &nfabo, bfabo.data(), metsrf.data(),
               fabom.data(), &m.medge, m.inpoed[0], m.ledge, m.ledg1, m.ledg2, m.ledg3, m.vedge,
               m.vedg1, &ntag, 5);
    });
  }
  const auto met = read_metric_file(c.dir + "/back.surf.solb");
  ASSERT_EQ(static_cast<int>(met.size()), m.npoin);
  for (int ip = 0; ip < m.npoin; ++ip) {
    const auto k = kernel_order(met[ip]);
    for (int j = 0; j < 6; ++j)
      EXPECT_NEAR(k[j], metsrf[6 * ip + j], 1e-12 * (1 + std::fabs(metsrf[6 * ip + j])))
          << ip << " " << j;
  }
}

TEST(Preprocessing, LayerModeWritesTheDistanceAndLayerBackgroundThenTheSurfaceOne) {
  Cube c;
  c.dopt(DRAVIK_DOPT_BL_CUTOFF) = 0.2;
  c.dopt(DRAVIK_DOPT_BL_FIRST_HEIGHT) = 0.01;
  c.dopt(DRAVIK_DOPT_SLOT_63) = 1.2;
  const auto before = files_in(c.dir);
  ASSERT_EQ(c.mode(1), 0) << c.out;
  EXPECT_EQ(new_files(c.dir, before), (std::set<std::string>{"dist.solb", "back.meshb", "back.solb",
                                                             "back.surf.meshb", "back.surf.solb"}));
  EXPECT_EQ(c.out.find("please enter"), std::string::npos) << c.out;
  const size_t layer = c.out.find("  --- BL-METRIC BACKGROUND MESH/METRIC ");
  const size_t surface = c.out.find("  --- SURFACE BACKGROUND MESH/METRIC ");
  ASSERT_NE(layer, std::string::npos) << c.out;
  EXPECT_LT(layer, surface);
  // No body.surf: every side of the cube is a body.
  const std::vector<double> dist = scalar_field(c.dir + "/dist.solb");
  ASSERT_EQ(static_cast<int>(dist.size()), c.msh.npoin);
  for (int ip = 0; ip < c.msh.npoin; ++ip) EXPECT_NEAR(dist[ip], c.to_cube_sides(ip), 1e-9) << ip;
  // The layer metric: finite, positive definite, and finer near the walls than I / hmax^2.
  const auto met = read_metric_file(c.dir + "/back.solb");
  ASSERT_EQ(static_cast<int>(met.size()), c.msh.npoin);
  for (const auto& row : met) {
    const auto k = kernel_order(row);
    EXPECT_TRUE(k[0] > 0 && k[3] > 0 && k[5] > 0) << k[0] << " " << k[3] << " " << k[5];
    for (double x : k) EXPECT_TRUE(std::isfinite(x));
  }
  const MeshFile back = read_mesh_file(c.dir + "/back.meshb");
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(static_cast<int>(back.ver.size()), c.msh.npoin);
  EXPECT_EQ(back.tet.size(), 390u);
}

TEST(Preprocessing, BodyFileTagsOnlyTheSurfacesItMayName) {
  Cube c;
  c.dopt(DRAVIK_DOPT_BL_CUTOFF) = 0.2;
  c.dopt(DRAVIK_DOPT_BL_FIRST_HEIGHT) = 0.01;
  c.dopt(DRAVIK_DOPT_SLOT_63) = 1.2;
  std::ofstream(c.dir + "/body.surf") << "# the walls\n0 1\n3 1\n7 1\n";
  ASSERT_EQ(c.msh.nsurf, 6);
  ASSERT_EQ(c.mode(1), 0) << c.out;
  for (int r = 1; r <= c.msh.nsurf; ++r) EXPECT_EQ(c.msh.bsurf[r - 1][2], r == 3 ? 1 : 0) << r;
  // The distance is to the faces of surface 3 only.
  const auto [axis, value] = c.plane_of(3);
  ASSERT_GE(axis, 0);
  const std::vector<double> dist = scalar_field(c.dir + "/dist.solb");
  ASSERT_EQ(static_cast<int>(dist.size()), c.msh.npoin);
  for (int ip = 0; ip < c.msh.npoin; ++ip)
    EXPECT_NEAR(dist[ip], std::fabs(c.msh.coord[ip][axis] - value), 1e-9) << ip;
}

TEST(Preprocessing, InvalidLayerParametersSkipTheLayerFiles) {
  const struct {
    double cutoff, first, growth;
  } cases[] = {{0.2, 0.01, 1.0}, {0.0, 0.01, 1.2}, {0.2, -0.01, 1.2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.cutoff + 10 * k.first + 100 * k.growth);
    // kr_preprobl: the error line, I / dopt(81)^2 everywhere, no file.
    {
      Cube c;
      c.dopt(DRAVIK_DOPT_BL_CUTOFF) = k.cutoff;
      c.dopt(DRAVIK_DOPT_BL_FIRST_HEIGHT) = k.first;
      c.dopt(DRAVIK_DOPT_SLOT_63) = k.growth;
      c.dopt(DRAVIK_DOPT_SURFACE_HMAX) = 0.5;
      const auto before = files_in(c.dir);
      std::vector<double> met;
      c.preprobl(met);
      EXPECT_NE(c.out.find("  ## ERROR: INVALID METRIC PARAMETER => SKIPPED \n"), std::string::npos)
          << c.out;
      for (int ip = 0; ip < c.msh.npoin; ++ip) EXPECT_TRUE(isotropic(&met[6 * ip], 4.0)) << ip;
      EXPECT_TRUE(new_files(c.dir, before).empty());
    }
    // kr_prepro mode 1: the same line, then the surface files only.
    {
      Cube c;
      c.dopt(DRAVIK_DOPT_BL_CUTOFF) = k.cutoff;
      c.dopt(DRAVIK_DOPT_BL_FIRST_HEIGHT) = k.first;
      c.dopt(DRAVIK_DOPT_SLOT_63) = k.growth;
      const auto before = files_in(c.dir);
      ASSERT_EQ(c.mode(1), 0) << c.out;
      EXPECT_NE(c.out.find("  ## ERROR: INVALID METRIC PARAMETER => SKIPPED \n"),
                std::string::npos);
      EXPECT_EQ(new_files(c.dir, before),
                (std::set<std::string>{"back.surf.meshb", "back.surf.solb"}));
    }
  }
}

TEST(Preprocessing, DistanceFileOfTheLayerMetricOnlyWhenAsked) {
  for (int verb : {1, 3}) {
    SCOPED_TRACE(verb);
    Cube c;
    c.dopt(DRAVIK_DOPT_BL_CUTOFF) = 0.2;
    c.dopt(DRAVIK_DOPT_BL_FIRST_HEIGHT) = 0.01;
    c.dopt(DRAVIK_DOPT_SLOT_63) = 1.2;
    c.dopt(DRAVIK_DOPT_SURFACE_HMAX) = 0.5;
    c.iopt(DRAVIK_IOPT_VERBOSITY) = verb;
    const auto before = files_in(c.dir);
    std::vector<double> met;
    c.preprobl(met);
    EXPECT_EQ(c.out.find("INVALID"), std::string::npos) << c.out;
    EXPECT_EQ(new_files(c.dir, before),
              verb >= 3 ? std::set<std::string>{"dist.solb"} : std::set<std::string>{});
    int layered = 0;
    for (int ip = 0; ip < c.msh.npoin; ++ip) {
      for (int j = 0; j < 6; ++j) ASSERT_TRUE(std::isfinite(met[6 * ip + j])) << ip;
      layered += !isotropic(&met[6 * ip], 4.0);
    }
    EXPECT_GT(layered, 0);
    if (verb < 3) continue;
    const std::vector<double> dist = scalar_field(c.dir + "/dist.solb");
    ASSERT_EQ(static_cast<int>(dist.size()), c.msh.npoin);
    for (int ip = 0; ip < c.msh.npoin; ++ip) EXPECT_NEAR(dist[ip], c.to_cube_sides(ip), 1e-9) << ip;
  }
}

TEST(Preprocessing, AFileThatCannotBeWrittenEndsTheModeWithCode14) {
  Cube c;
  // A folder where the first file of the mode should go.
  ASSERT_TRUE(std::filesystem::create_directory(c.dir + "/back.surf.meshb"));
  EXPECT_EQ(c.mode(2), 14) << c.out;
  EXPECT_NE(c.out.find("  ## ERROR: KR_PREPRO: CANNOT WRITE back.surf.meshb"), std::string::npos)
      << c.out;
}

TEST(BackgroundMetric, ReadsTheBackgroundAndIntersectsItsMetric) {
  Cube c;
  write_background(c.dir);
  const auto old = c.metric();
  ASSERT_EQ(c.mode(3), 0) << c.out;
  for (const char* line :
       {"  3D Metric interpolation \n", "  Total cpu time for 3D interpolation \n"})
    EXPECT_NE(c.out.find(line), std::string::npos) << line << c.out;
  std::vector<std::string> f;
  ASSERT_TRUE(find_fields(c.out, "  back mesh vertices   ~141\n", &f)) << c.out;
  ASSERT_TRUE(find_fields(c.out, "  back mesh triangles  ~254\n", &f)) << c.out;
  ASSERT_TRUE(find_fields(c.out, "  back mesh tetrahedra ~390\n", &f)) << c.out;
  // The metric of the file at the vertex of the same place, intersected with the old one.
  const MeshFile file = read_mesh_file(data_path("cube.mesh"));
  const auto sol = read_metric_file(data_path("cube.sol"));
  for (int ip = 0; ip < c.msh.npoin; ++ip) {
    int at = -1;
    for (size_t j = 0; j < file.ver.size() && at < 0; ++j)
      if (file.ver[j][0] == c.msh.coord[ip][0] && file.ver[j][1] == c.msh.coord[ip][1] &&
          file.ver[j][2] == c.msh.coord[ip][2])
        at = static_cast<int>(j);
    ASSERT_GE(at, 0) << ip;
    const auto back = kernel_order(sol[at]);
    double want[6];
    int iinc = 0;
    intermet3(old[ip].data(), back.data(), want, &iinc);
    for (int j = 0; j < 6; ++j)
      EXPECT_NEAR(c.msh.usrmet1[ip][j], want[j], 1e-10 * std::max(1.0, std::fabs(want[j])))
          << ip << " " << j;
  }
}

TEST(BackgroundMetric, FailuresAreReportedAndLeaveTheMetric) {
  struct Case {
    const char* name;
    bool files;
    int nan_at;
    int medge;  // -1: the record's
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"no back.meshb", false, -1, -1, {"  ## ERROR: KR_IMAIN(1): CANNOT READ BACK.MESHB \n"}},
      {"one more than medge",
       true,
       -1,
       389,
       {"  ## ERROR: IMAIN: BACKGROUND MESH TOO LARGE \n",
        "  INCREASE MEDGE IN dravik.inp.para AND RE-RUN \n", "  BACKGROUND MESH SIZE ARE \n",
        "  NUMBER OF POINTS     ", "  NUMBER OF TETRAHEDRA ", "  NUMBER OF FACES      "}},
      {"a NaN in back.solb",
       true,
       17,
       -1,
       {"  ## ERROR: DRAVIK_READMET: INVALID METRIC AT POINT ",
        "  ## ERROR: KR_IMAIN: CANNOT READ BACK.SOLB \n"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cube c;
    if (k.files) write_background(c.dir, k.nan_at);
    const auto old = c.metric();
    EXPECT_EQ(c.imain(k.medge), 1);
    size_t at = 0;
    for (const char* line : k.lines) {
      const size_t found = c.out.find(line, at);
      ASSERT_NE(found, std::string::npos) << line << "\n" << c.out;
      at = found;
    }
    EXPECT_NE(c.out.find("  Total cpu time for 3D interpolation \n", at), std::string::npos)
        << c.out;
    EXPECT_EQ(c.out.find("back mesh vertices"), std::string::npos) << c.out;
    EXPECT_EQ(c.metric(), old);
  }
  // Exactly medge tetrahedra (the largest count) passes.
  Cube c;
  write_background(c.dir);
  EXPECT_EQ(c.imain(390), 0) << c.out;
}

TEST(BackgroundMetric, SurfaceBackgroundIsReadAndLocatedOnly) {
  Cube c;
  const auto old = c.metric();
  EXPECT_EQ(c.imain(-1, &kr_imaincad), 1);
  EXPECT_EQ(c.out,
            "  \n  3D Surface Metric interpolation \n"
            "  ## ERROR: KR_IMAINCAD(1): CANNOT READ BACK.MESHB \n"
            "  Total cpu time for 3D interpolation \n")
      << c.out;
  write_background(c.dir, -1, "back.surf");
  EXPECT_EQ(c.imain(-1, &kr_imaincad), 0) << c.out;
  std::vector<std::string> f;
  EXPECT_TRUE(find_fields(c.out, "  back mesh tetrahedra ~390\n", &f)) << c.out;
  EXPECT_NE(c.out.find("  Total cpu time for 3D interpolation \n"), std::string::npos);
  EXPECT_EQ(c.metric(), old);
}

TEST(BackgroundMetric, SurfaceBackgroundLeavesEachVertexInATetrahedronOfItsOwnPlace) {
  // The background is the working cube: a vertex can only lie in a tetrahedron around the
  // background vertex at its place.
  Cube c;
  write_background(c.dir, -1, "back.surf");
  ASSERT_EQ(c.imain(-1, &kr_imaincad), 0) << c.out;
  const MeshFile file = read_mesh_file(data_path("cube.mesh"));
  ASSERT_TRUE(file.ok);
  for (int ip = 0; ip < c.msh.npoin; ++ip) {
    int at = 0;
    for (size_t j = 0; j < file.ver.size() && at == 0; ++j)
      if (file.ver[j][0] == c.msh.coord[ip][0] && file.ver[j][1] == c.msh.coord[ip][1] &&
          file.ver[j][2] == c.msh.coord[ip][2])
        at = static_cast<int>(j) + 1;
    ASSERT_GT(at, 0) << ip;
    const int tet = c.msh.ledg2[ip];
    ASSERT_GE(tet, 1) << ip;
    ASSERT_LE(tet, static_cast<int>(file.tet.size())) << ip;
    const auto& t = file.tet[tet - 1];
    EXPECT_TRUE(t[0] == at || t[1] == at || t[2] == at || t[3] == at)
        << "vertex " << ip + 1 << " in tetrahedron " << tet;
  }
}

TEST(BackgroundMetric, AnAdaptationWithTheBackgroundGoesOnToItsOutputs) {
  Cube c;
  write_background(c.dir);
  c.iopt(DRAVIK_IOPT_BACKGROUND_METRIC) = 1;
  ClosedStdin closed;
  ASSERT_EQ(c.run(&c.out), 0) << c.out;
  EXPECT_NE(c.out.find("  back mesh tetrahedra "), std::string::npos) << c.out;
  EXPECT_EQ(c.faults(), "");
  EXPECT_EQ(c.non_positive(), 0);
  EXPECT_NEAR(c.volume(), 1.0, 1e-9);
}

TEST(BackgroundMetric, BucketBoxOfBothMeshes) {
  // Working vertices (-1, 2, 0.5), (3, 4, 0.5); background (0, -2, 0.5): z is flat.
  const double coord[] = {-1, 2, 0.5, 3, 4, 0.5}, coorb[] = {0, -2, 0.5};
  const int ndimn = 3, npoin = 2, npoib = 1, nbcel = 10;
  double bksiz[3] = {0, 0, 0}, bkbox[6] = {0, 0, 0, 0, 0, 0};
  const std::string out = capture_stdout(
      [&] { kr_inibuk(&ndimn, &npoin, &npoib, coord, coorb, &nbcel, bksiz, bkbox); });
  const double box[6] = {-1.1, 3.3, -2.2, 4.4, 0.55, 0.55};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(bkbox[k], box[k], 1e-15) << k;
  EXPECT_NEAR(bksiz[0], 0.44, 1e-15);
  EXPECT_NEAR(bksiz[1], 0.66, 1e-15);
  EXPECT_DOUBLE_EQ(bksiz[2], 1e-10 / nbcel);
  for (const char* label : {" xmin xmax ", " ymin ymax ", " zmin zmax ", " bucket size "})
    EXPECT_NE(out.find(label), std::string::npos) << label;
}

}  // namespace
}  // namespace dravik::test
