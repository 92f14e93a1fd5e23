#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "command_options.h"
#include "core/background/background_reader.h"
#include "core/background/boundary_localisation.h"
#include "core/input/mesh_input.h"
#include "core/input/parser.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_sizing.h"
#include "core/run/library_drivers.h"
#include "host_jump.h"
#include "library_record.h"
#include "mesh_readback.h"
#include "run_folder.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::RunFolder;
using dravik::test::library::Record;

double det3(const double* k) {
  return k[0] * (k[3] * k[5] - k[4] * k[4]) - k[1] * (k[1] * k[5] - k[4] * k[2]) +
         k[2] * (k[1] * k[4] - k[3] * k[2]);
}

// Integral of sqrt(det M) over the tetrahedra, M linear: the mean of the vertex values.
double volume_density(const DravikMesh& m) {
  double sum = 0;
  for (int e = 0; e < m.nelem; ++e) {
    const auto& t = m.intmat[e];
    const double* a = m.coord[t[0] - 1];
    double d[3][3];
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) d[k][j] = m.coord[t[k + 1] - 1][j] - a[j];
    const double vol = std::fabs(d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
                                 d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                                 d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0])) /
                       6;
    double s = 0;
    for (int k = 0; k < 4; ++k) s += std::sqrt(det3(m.usrmet1[t[k] - 1]));
    sum += vol * s / 4;
  }
  return sum;
}

// ---- Missing records and arrays

TEST_F(RunFolder, LibraryDriversRefuseMissingRecords) {
  Record r({"-in", "cube", "-imem", "1", "-met", "cube"});
  ASSERT_EQ(r.code, 0);
  DravikMesh& m = r.m;
  double* met = &m.usrmet1[0][0];
  int seed[1] = {}, tag[1] = {}, ierro = 77, flag = 0, imem = 0;
  DravikBackMesh bak{};
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(kro_normalizedensisty(nullptr, 1000, met), 0);
    EXPECT_EQ(kro_normalizedensisty(&m, 1000, nullptr), 0);
    EXPECT_EQ(kro_normalizedensisty(&m, 0, met), 0);
    EXPECT_EQ(kro_normalizedensisty(&m, -5, met), 0);
    EXPECT_EQ(kro_localize(nullptr, &m, tag, seed, &ierro), 0);
    EXPECT_EQ(kro_localize(&m, nullptr, tag, seed, &ierro), 0);
    EXPECT_EQ(kro_localize(&m, &m, nullptr, seed, &ierro), 0);
    EXPECT_EQ(kro_localize(&m, &m, tag, nullptr, &ierro), 0);
    EXPECT_EQ(kro_preprocessing(nullptr, &m, &flag), 0);
    EXPECT_EQ(kro_preprocessing(&r.par, nullptr, &flag), 0);
    EXPECT_EQ(kro_compressmesh(nullptr), 0);
    EXPECT_EQ(kro_gensurfacemesh(nullptr, &ierro, &imem), 0);
    EXPECT_EQ(kro_adap(nullptr, &m, &bak), 0);
    EXPECT_EQ(kro_adap(&r.par, nullptr, &bak), 0);
    EXPECT_EQ(kro_adap(&r.par, &m, nullptr), 0);
  });
  EXPECT_EQ(ierro, 77);
  EXPECT_EQ(out, "");
}

TEST_F(RunFolder, TwoMeshRunWithoutBackMeshOnlySaysItEnded) {
  DravikParser par = dravik::test::command_options({"-in", "cube"});
  int result = 0;
  const std::string out = capture_stdout([&] {
    result = kro_main(&par);
    EXPECT_EQ(kro_main(nullptr), 1);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out, " ****** end of kro_mesh \n ****** end of kro_mesh \n");
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"}));
  dravik_FreeParser(&par);
}

// ---- Density normalisation

TEST_F(RunFolder, DensityNormalisationReachesItsTarget) {
  Record r({"-in", "cube", "-imem", "1", "-met", "cube"});
  ASSERT_EQ(r.code, 0);
  capture_stdout([&] { EXPECT_EQ(kro_normalizedensisty(&r.m, 1000, &r.m.usrmet1[0][0]), 1); });
  EXPECT_NEAR(volume_density(r.m) / 1000, 1, 1e-9);

  // Refused: nothing moves.
  const auto before = r.metric();
  EXPECT_EQ(kro_normalizedensisty(&r.m, 0, &r.m.usrmet1[0][0]), 0);
  EXPECT_EQ(r.metric(), before);
}

TEST_F(RunFolder, DensityOfASurfaceScalesLinearly) {
  Record r({"-in", "cube", "-imem", "1", "-met", "cube"});
  ASSERT_EQ(r.code, 0);
  r.m.nelem = 0;
  r.set_metric(1);  // the density of the unit metric on the cube's surface is its area, 6
  capture_stdout([&] { EXPECT_EQ(kro_normalizedensisty(&r.m, 12, &r.m.usrmet1[0][0]), 1); });
  for (int i = 0; i < r.m.npoin; ++i) {
    EXPECT_NEAR(r.m.usrmet1[i][0], 2, 1e-9) << i;
    EXPECT_NEAR(r.m.usrmet1[i][1], 0, 1e-12) << i;
  }
}

// ---- Metric preprocessing

TEST_F(RunFolder, PreprocessingWithoutGradationLeavesTheMetric) {
  Record r({"-in", "cube", "-imem", "1", "-met", "cube", "-hgrad", "1"});
  ASSERT_EQ(r.code, 0);
  const auto before = r.metric();
  int doexit = -1;
  capture_stdout([&] { EXPECT_EQ(kro_preprocessing(&r.par, &r.m, &doexit), 1); });
  EXPECT_EQ(doexit, 0);
  EXPECT_EQ(r.metric(), before);
}

TEST_F(RunFolder, PreprocessingGradesASizeJump) {
  Record r({"-in", "cube", "-imem", "1", "-met", "cube", "-hgrad", "1.5"});
  ASSERT_EQ(r.code, 0);
  r.set_metric(1);
  r.set_metric(0, 1e4);  // size 0.01 at vertex 1, 1 elsewhere
  capture_stdout([&] { EXPECT_EQ(kro_preprocessing(&r.par, &r.m, nullptr), 1); });
  // The neighbours of vertex 1 are pulled towards its size; no metric gets coarser.
  int denser = 0;
  for (int e = 0; e < r.m.nelem; ++e)
    for (int k = 0; k < 4; ++k)
      if (r.m.intmat[e][k] == 1)
        for (int j = 0; j < 4; ++j) denser += r.m.usrmet1[r.m.intmat[e][j] - 1][0] > 1 + 1e-9;
  EXPECT_GT(denser, 4);
  for (int i = 0; i < r.m.npoin; ++i) EXPECT_GE(det3(r.m.usrmet1[i]), 1 - 1e-9) << i;
}

TEST_F(RunFolder, PreprocessingASolutionWithoutErrorTargetSaysSoAndStillBuildsTheMetric) {
  // A smooth scalar field at the cube's vertices.
  const auto cube = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(cube.ok);
  {
    std::ofstream f("f.sol");
    f << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << cube.ver.size() << "\n1 1\n";
    for (const auto& x : cube.ver) f << x[0] * x[0] + 3 * x[1] * x[1] + x[2] << "\n";
    f << "End\n";
  }
  Record r({"-in", "cube", "-imem", "1", "-sol", "f", "-p", "2", "-c", "1000"});
  ASSERT_EQ(r.code, 0);
  r.par.cmp = -1;  // as read without "-c" (the reader refuses that) nor "-err"
  ASSERT_LT(r.par.err, 0);
  r.set_metric(1e-6);  // size 1000: the estimate alone sets the sizes
  int doexit = -1, code = -1;
  std::string err;
  const std::string out = capture_stdout([&] {
    err = dravik::test::capture_stderr(
        [&] { code = host_jump([&] { kro_preprocessing(&r.par, &r.m, &doexit); }); });
  });
  ASSERT_EQ(code, 0) << out << err;
  EXPECT_NE(out.find("  ## ERROR:  A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE \n"),
            std::string::npos);
  EXPECT_NE(out.find("  RUN dravik with -p -c or -p -err options provided ==> only exports the "
                     "solution file \n\n"),
            std::string::npos);
  EXPECT_EQ(doexit, 0);
  // The field's Hessian is diag(2, 6, 0): finer across y than across x.
  double m11 = 0, m22 = 0;
  for (int i = 0; i < r.m.npoin; ++i) {
    const auto& k = r.m.usrmet1[i];
    ASSERT_TRUE(k[0] > 0 && k[0] * k[3] - k[1] * k[1] > 0 && det3(k) > 0) << i;
    m11 += k[0], m22 += k[3];
  }
  EXPECT_GT(m11 / r.m.npoin, 1e-3);
  EXPECT_GT(m22, 2 * m11);
}

// A background made of a solution field is graded as the adaptation grades it: where the front's
// flat tail reaches the walls, wall vertices keep their own one-sided Hessians beside
// neighbours that take the front's, and the finest size would jump between them.
TEST_F(RunFolder, PreprocessingGradesTheMetricOfAField) {
  const auto cube = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(cube.ok);
  {
    std::ofstream f("f.sol");
    f.precision(17);
    f << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << cube.ver.size() << "\n1 1\n";
    for (const auto& x : cube.ver) f << std::tanh(100 * (x[0] - 0.5)) << "\n";
    f << "End\n";
  }
  Record r({"-in", "cube", "-imem", "1", "-sol", "f", "-p", "2", "-c", "2000"});
  ASSERT_EQ(r.code, 0);
  int code = -1;
  capture_stdout([&] { code = host_jump([&] { kro_preprocessing(&r.par, &r.m, nullptr); }); });
  ASSERT_EQ(code, 0);
  // The trace stands for the largest eigenvalue within a factor 3: across an edge it may change
  // by what a gradation of 2 allows over the edge's length in the finer metric.
  double worst = 0;
  for (int e = 0; e < r.m.nelem; ++e)
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) {
        const double* ka = r.m.usrmet1[r.m.intmat[e][a] - 1];
        const double* kb = r.m.usrmet1[r.m.intmat[e][b] - 1];
        const double* xa = r.m.coord[r.m.intmat[e][a] - 1];
        const double* xb = r.m.coord[r.m.intmat[e][b] - 1];
        const double ta = ka[0] + ka[3] + ka[5], tb = kb[0] + kb[3] + kb[5];
        if (ta <= tb) continue;
        const double d[3] = {xb[0] - xa[0], xb[1] - xa[1], xb[2] - xa[2]};
        const double l =
            std::sqrt(ka[0] * d[0] * d[0] + ka[3] * d[1] * d[1] + ka[5] * d[2] * d[2] +
                      2 * (ka[1] * d[0] * d[1] + ka[2] * d[0] * d[2] + ka[4] * d[1] * d[2]));
        const double allowed = std::pow(1 + l * std::log(2.0), 2);
        worst = std::max(worst, ta / tb / allowed);
      }
  EXPECT_LT(worst, 3) << worst;
}

// ---- Localisation

TEST_F(RunFolder, LocalisationOfAMeshInItselfFindsEveryVertexOnTheSurface) {
  Record front({"-in", "cube", "-imem", "1"}), back({"-in", "cube", "-imem", "1"});
  ASSERT_EQ(front.code, 0);
  ASSERT_EQ(back.code, 0);
  std::vector<int> seed(front.m.mpoin, -1), tag(front.m.mpoin);
  int ierro = -1, result = 0;
  capture_stdout(
      [&] { result = kro_localize(&front.m, &back.m, tag.data(), seed.data(), &ierro); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ierro, 0);
  for (int ib = 0; ib < front.m.nboun; ++ib) {
    const int v = front.m.bconi[ib][0];
    if (front.m.bconi[ib][3] != 2) continue;
    EXPECT_GT(seed[v - 1], 0) << v;
    EXPECT_NEAR(front.m.dispw[v - 1], 0, 1e-12) << v;
  }
  const auto written = dravik::test::read_mesh_file("dist.meshb");
  EXPECT_TRUE(written.ok);
  EXPECT_EQ(written.ver.size(), static_cast<size_t>(front.m.npoin));
}

TEST_F(RunFolder, LocalisationWhoseFilesCannotBeWrittenFails) {
  Record front({"-in", "cube", "-imem", "1"}), back({"-in", "cube", "-imem", "1"});
  ASSERT_EQ(front.code, 0);
  std::filesystem::create_directory("dist.meshb");  // no file can take its name
  std::vector<int> seed(front.m.mpoin), tag(front.m.mpoin);
  int ierro = -1, result = -1, code = -1;
  capture_stdout([&] {
    dravik::test::capture_stderr([&] {
      code = host_jump(
          [&] { result = kro_localize(&front.m, &back.m, tag.data(), seed.data(), &ierro); });
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(result, 0);
}

// ---- Compaction

TEST_F(RunFolder, CompactionSqueezesOutAVertexNoElementUses) {
  Record r({"-in", "cube", "-imem", "1", "-met", "cube"});
  ASSERT_EQ(r.code, 0);
  const auto before = r.mesh();
  const int np = r.m.npoin, ne = r.m.nelem;
  ASSERT_LT(np, r.m.mpoin);
  // A stray vertex no element uses, after the others.
  DravikMesh& m = r.m;
  m.coord[np][0] = m.coord[np][1] = m.coord[np][2] = 7;
  m.lpoib[np] = 0;
  m.base[np] = 0;
  m.npoin = np + 1;
  int code = -1, result = 0;
  capture_stdout([&] { code = host_jump([&] { result = kro_compressmesh(&m); }); });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(m.npoin, np);
  EXPECT_EQ(m.nelem, ne);
  const auto after = r.mesh();
  EXPECT_EQ(after.ver, before.ver);
  EXPECT_EQ(after.tet, before.tet);
}

// ---- Front meshing

TEST(FrontMeshing, TheFrontOfAUnitSquareBecomesItsTriangles) {
  DravikMesh m{};
  dravik_NullifyMesh(&m);
  m.mpoin = m.mboun = 200, m.melem = 1, m.mface = 800, m.medge = 4000;
  int code = host_jump([&] { dravik_IniMesh(nullptr, &m); });
  ASSERT_EQ(code, 0);
  // Each side of the unit square cut into five edges, counter-clockwise.
  const double corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const int k = 5;
  for (int c = 0; c < 4; ++c)
    for (int j = 0; j < k; ++j) {
      const double t = static_cast<double>(j) / k;
      const double* a = corner[c];
      const double* b = corner[(c + 1) % 4];
      const int p = m.npoin++;
      m.coord[p][0] = a[0] + t * (b[0] - a[0]);
      m.coord[p][1] = a[1] + t * (b[1] - a[1]);
      m.coord[p][2] = 0;
      m.lpoib[p] = p + 1;
      m.bconi[p][0] = p + 1, m.bconi[p][3] = 1;
    }
  m.nboun = m.npoin;
  m.nsurf = 1;
  m.imsh = reinterpret_cast<lint>(&m);
  int size = 256, nbobj = 256, ierro = -1, imem = -1;
  gloinihashefr(&m.imsh, &size, &nbobj);
  for (int p = 1; p <= m.npoin; ++p) {
    const int q = p == m.npoin ? 1 : p + 1;
    int edge[4] = {std::min(p, q), std::max(p, q), 1, 1};
    glovaddhashefr(&m.imsh, edge, &ierro);
  }
  int result = 0;
  capture_stdout(
      [&] { code = host_jump([&] { result = kro_gensurfacemesh(&m, &ierro, &imem); }); });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(imem, 0);
  // The triangles tile the square: one orientation, areas summing to 1, every side an edge.
  double area = 0;
  std::set<std::pair<int, int>> edges;
  for (int f = 0; f < m.nface; ++f) {
    const int* t = m.bface[f];
    const double* a = m.coord[t[0] - 1];
    const double* b = m.coord[t[1] - 1];
    const double* c = m.coord[t[2] - 1];
    const double s = 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
    EXPECT_GT(std::fabs(s), 1e-6) << f;
    area += std::fabs(s);
    for (int j = 0; j < 3; ++j)
      edges.insert({std::min(t[j], t[(j + 1) % 3]), std::max(t[j], t[(j + 1) % 3])});
  }
  EXPECT_NEAR(area, 1, 1e-12);
  for (int p = 1; p <= 4 * k; ++p) {
    const int q = p == 4 * k ? 1 : p + 1;
    EXPECT_TRUE(edges.count({std::min(p, q), std::max(p, q)})) << p << "-" << q;
  }
  dravik_FreeMesh(&m);
}

// ---- One adaptation

// kro_adap on the record, its background set up as a host sets it: the code the run ended with.
int adapt_record(Record& r) {
  DravikBackMesh bak{};
  DravikOctree oct{};
  int code = -1;
  capture_stdout([&] {
    dravik::test::capture_stderr([&] {
      code = host_jump([&] {
        dravik_IniBackMsh(&bak);
        dravik_ReadBackMsh(&r.par, &bak, &r.m);
        dravik_locateBak(0, &r.par, &oct, &r.m, &bak);
        dravik_setBakVol(&r.par, &r.m, nullptr);
        kro_adap(&r.par, &r.m, &bak);
      });
    });
  });
  dravik_FreeBackMsh(&bak);
  dravik_FreeOctree(&oct);
  return code;
}

TEST_F(RunFolder, OneAdaptationOnRecordsGivesAValidUnitMesh) {
  Record r({"-in", "cube", "-imem", "1", "-hmax", "0.1"});
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(adapt_record(r), 0);
  EXPECT_FALSE(files().count("imet.meshb") || files().count("imet.solb"));
  const auto fig = dravik::test::mesh_figures(r.mesh(), r.file_metric(), 0.7, 1.4);
  EXPECT_GT(fig.min_volume, 0);
  EXPECT_NEAR(fig.volume, 1, 1e-9);
  EXPECT_GE(fig.unit_share, 0.9);
  EXPECT_GT(r.m.nelem, 1000);
}

TEST_F(RunFolder, OneAdaptationShortOfRoomEndsWithTheMemoryCode) {
  Record r({"-in", "cube", "-imem", "1", "-hmax", "0.1"});
  ASSERT_EQ(r.code, 0);
  r.m.melem = r.m.nelem + 200;  // room for far fewer tetrahedra than the size asks
  EXPECT_EQ(adapt_record(r), 5);
  const auto fig = dravik::test::mesh_figures(r.mesh(), r.file_metric(), 0.7, 1.4);
  EXPECT_GT(fig.min_volume, 0);
  EXPECT_NEAR(fig.volume, 1, 1e-9);
}

}  // namespace
