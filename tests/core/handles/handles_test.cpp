#include "core/handles/handles.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/logio.h"
#include "core/run/launch.h"
#include "core/run/run_entries.h"
#include "held_call.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::KernelMesh;

// Runs fn as a host does (jump point set), its standard output kept off the test log; the exit
// code, 0 when fn returned.
int quiet(const std::function<void()>& fn) {
  int code = -1;
  capture_stdout([&] { code = host_jump(fn); });
  return code;
}

struct Handle {
  kroi_api h = kroi_new();
  ~Handle() { kroi_free(h); }
};

KernelMesh cube_mesh() {
  KernelMesh m;
  EXPECT_EQ(dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m), "");
  return m;
}

// Feeds m into a handle sized as a host of the cube does; every add must succeed.
void fill(kroi_api h, const KernelMesh& m) {
  ASSERT_EQ(kroi_setmaxsizes(h, 20000, 20000, 100000), 0);
  for (int i = 1; i <= m.npoin; ++i) ASSERT_EQ(kroi_addvertex(h, m.xyz(i), 0), 0);
  for (int f = 1; f <= m.nface; ++f) {
    const kroi_int is[3] = {m.face(1, f), m.face(2, f), m.face(3, f)};
    ASSERT_EQ(kroi_addtriangle(h, is, m.lfasu[f - 1]), 0);
  }
  for (int e = 1; e <= m.nelem; ++e) {
    const kroi_int is[4] = {m.tet(1, e), m.tet(2, e), m.tet(3, e), m.tet(4, e)};
    ASSERT_EQ(kroi_addtetrahedron(h, is, 1), 0);
  }
}

int set_up(kroi_api h) {
  int rc = -1;
  EXPECT_EQ(quiet([&] { rc = kroi_setdatastructure(h); }), 0);
  return rc;
}

struct Counts {
  kroi_int nv = -1, nt = -1, ne = -1;
};
Counts counts(kroi_api h) {
  Counts c;
  kroi_getnbrvertices(h, &c.nv);
  kroi_getnbrtriangles(h, &c.nt);
  kroi_getnbrtetrahedra(h, &c.ne);
  return c;
}

double signed_volume(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
          u[2] * (v[0] * w[1] - v[1] * w[0])) /
         6.0;
}

// Every vertex and tetrahedron as the handle holds them.
struct Snapshot {
  std::vector<double> xyz;
  std::vector<int> tets;
  bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(kroi_api h) {
  Snapshot s;
  const Counts c = counts(h);
  for (int i = 1; i <= c.nv; ++i) {
    double x[3];
    kroi_int ref;
    EXPECT_EQ(kroi_getithvertex(h, i, x, &ref), 0);
    s.xyz.insert(s.xyz.end(), x, x + 3);
  }
  for (int e = 1; e <= c.ne; ++e) {
    kroi_int is[4], ref;
    EXPECT_EQ(kroi_gettetrahedron(h, e, is, &ref), 0);
    s.tets.insert(s.tets.end(), is, is + 4);
  }
  return s;
}

// Smallest tetrahedron volume and total volume.
std::pair<double, double> volumes(kroi_api h) {
  const Snapshot s = snapshot(h);
  double vmin = 1e30, total = 0;
  for (size_t e = 0; e < s.tets.size(); e += 4) {
    auto p = [&](int k) { return &s.xyz[3 * (s.tets[e + k] - 1)]; };
    const double v = signed_volume(p(0), p(1), p(2), p(3));
    vmin = std::min(vmin, v);
    total += v;
  }
  return {vmin, total};
}

// The largest triangle area of each boundary reference.
std::map<int, double> largest_areas(kroi_api h) {
  const Snapshot s = snapshot(h);
  std::map<int, double> areas;
  for (int f = 1; f <= counts(h).nt; ++f) {
    kroi_int is[3], ref;
    EXPECT_EQ(kroi_gettriangle(h, f, is, &ref), 0);
    const double* a = &s.xyz[3 * (is[0] - 1)];
    const double* b = &s.xyz[3 * (is[1] - 1)];
    const double* c = &s.xyz[3 * (is[2] - 1)];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    double& area = areas[ref];
    area = std::max(area, 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
  }
  return areas;
}

double linear(const double* x) { return x[0] + 2 * x[1] + 3 * x[2]; }

// The values of a text solution file of one scalar field.
std::vector<double> read_scalars(const std::string& name) {
  std::ifstream in(name);
  std::string word;
  while (in >> word && word != "SolAtVertices") {
  }
  int n = 0, nfld = 0, kind = 0;
  in >> n >> nfld >> kind;
  EXPECT_EQ(nfld, 1);
  EXPECT_EQ(kind, 1);
  std::vector<double> v(std::max(n, 0));
  for (double& x : v) in >> x;
  EXPECT_TRUE(in.good()) << name;
  return v;
}

// The validity check, its quality report kept off the test log.
int validity(kroi_api h) {
  int rc = -1;
  capture_stdout([&] { rc = kroi_meshvalidity(h); });
  return rc;
}

// ---- codes ----------------------------------------------------------------------------------

TEST(HandleCodes, AddsAfterNewFindNoRoom) {
  Handle h;
  const double x[3] = {0, 0, 0};
  const kroi_int tri[3] = {1, 1, 1}, tet[4] = {1, 1, 1, 1};
  EXPECT_EQ(kroi_addvertex(h.h, x, 0), 2);
  EXPECT_EQ(kroi_addtriangle(h.h, tri, 0), 2);
  EXPECT_EQ(kroi_addtetrahedron(h.h, tet, 0), 2);
  EXPECT_EQ(kroi_check(12), 0);
}

TEST(HandleCodes, NullHandleGivesOneAndCountZero) {
  kroi_int n = 99;
  const double x[3] = {0, 0, 0};
  double met[6];
  EXPECT_EQ(kroi_getnbrvertices(nullptr, &n), 1);
  EXPECT_EQ(n, 0);
  n = 99;
  EXPECT_EQ(kroi_getnbrtetrahedra(nullptr, &n), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(kroi_setmaxsizes(nullptr, 1, 1, 1), 1);
  EXPECT_EQ(kroi_addvertex(nullptr, x, 0), 1);
  EXPECT_EQ(kroi_getithmetric(nullptr, 1, met), 1);
  EXPECT_EQ(kroi_setdatastructure(nullptr), 1);
  EXPECT_EQ(kroi_setmeshmetric(nullptr, "-hmax 1"), 1);
  EXPECT_EQ(kroi_meshvalidity(nullptr), 1);
  EXPECT_EQ(kroi_smoothvolumemesh(nullptr, nullptr), 1);
  EXPECT_EQ(kroi_smoothsurfacemesh(nullptr, nullptr), 1);
  EXPECT_EQ(kroi_adapmesh(nullptr, nullptr), 1);
  EXPECT_EQ(kroi_writemesh(nullptr, "x.meshb"), 1);
  EXPECT_EQ(kroi_writemetric(nullptr, "x.solb"), 1);
  EXPECT_EQ(kroi_interpolate(nullptr, "x.sol"), 1);
  EXPECT_EQ(kroi_free(nullptr), nullptr);
}

TEST(HandleCodes, NumbersOutOfRange) {
  Handle h;
  ASSERT_EQ(capture_stdout([&] { kroi_setmaxsizes(h.h, 4, 1, 1); }).empty(), false);
  const double x[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(kroi_addvertex(h.h, x, 0), 0);
  const kroi_int zero[3] = {0, 1, 2}, past[3] = {1, 2, 4}, ok[3] = {1, 2, 3};
  EXPECT_EQ(kroi_addtriangle(h.h, zero, 1), 3);
  EXPECT_EQ(kroi_addtriangle(h.h, past, 1), 3);
  EXPECT_EQ(counts(h.h).nt, 0);
  ASSERT_EQ(kroi_addtriangle(h.h, ok, 1), 0);
  // The face table is full now: room is tested before the vertices.
  EXPECT_EQ(kroi_addtriangle(h.h, zero, 1), 2);
  const kroi_int tet0[4] = {1, 2, 3, 0};
  EXPECT_EQ(kroi_addtetrahedron(h.h, tet0, 1), 3);

  double y[3], met[6] = {1, 0, 0, 1, 0, 1};
  kroi_int ref, is[4];
  EXPECT_EQ(kroi_getithvertex(h.h, 0, y, &ref), 3);
  EXPECT_EQ(kroi_getvertex(h.h, 4, y, &ref), 3);
  EXPECT_EQ(kroi_setithvertex(h.h, 4, x, 0), 3);
  EXPECT_EQ(kroi_setithmetric(h.h, 0, met), 3);
  EXPECT_EQ(kroi_getithmetric(h.h, 4, met), 3);
  EXPECT_EQ(kroi_gettriangle(h.h, 2, is, &ref), 3);
  EXPECT_EQ(kroi_gettetrahedron(h.h, 1, is, &ref), 3);
  // Sizes below 0, or whose sum (the edge room) is no int: refused, the handle as it was.
  for (const std::array<int, 3> n : {std::array{-1, -1, -1}, std::array{4, -1, 1},
                                     std::array{1, 1, -5}, std::array{INT_MAX, INT_MAX, 1}})
    EXPECT_EQ(kroi_setmaxsizes(h.h, n[0], n[1], n[2]), 3) << n[0] << " " << n[1] << " " << n[2];
  EXPECT_EQ(counts(h.h).nv, 3);
  EXPECT_EQ(counts(h.h).nt, 1);
}

TEST(HandleCodes, SecondSizingEmptiesTheHandle) {
  Handle h;
  capture_stdout([&] { fill(h.h, cube_mesh()); });
  capture_stdout([&] { EXPECT_EQ(kroi_setmaxsizes(h.h, 10, 10, 10), 0); });
  const Counts c = counts(h.h);
  EXPECT_EQ(c.nv + c.nt + c.ne, 0);
}

// ---- the cube -------------------------------------------------------------------------------

class HandleCube : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh_ = cube_mesh();
    capture_stdout([&] { fill(h_.h, mesh_); });
    ASSERT_EQ(set_up(h_.h), 0);
  }
  Handle h_;
  KernelMesh mesh_;
};

TEST_F(HandleCube, SetUpKeepsTheMeshAndSetsTheExtentMetric) {
  const Counts c = counts(h_.h);
  EXPECT_EQ(c.nv, 141);
  EXPECT_EQ(c.nt, 254);
  EXPECT_EQ(c.ne, 390);
  for (int i = 1; i <= c.nv; ++i) {
    double met[6];
    ASSERT_EQ(kroi_getithmetric(h_.h, i, met), 0);
    const double want[6] = {1, 0, 0, 1, 0, 1};
    for (int k = 0; k < 6; ++k) ASSERT_EQ(met[k], want[k]) << "vertex " << i;
  }
  kroi_int is[3], ref;
  ASSERT_EQ(kroi_gettriangle(h_.h, 1, is, &ref), 0);
  EXPECT_EQ(ref, mesh_.lfasu[0]);
  EXPECT_EQ(validity(h_.h), 0);
}

// A vertex that no element uses, far outside the cube, does not coarsen the extent metric.
TEST(HandleSetUp, AnUnusedVertexFarAwayLeavesTheExtentMetric) {
  Handle h;
  capture_stdout([&] { fill(h.h, cube_mesh()); });
  const double far[3] = {5, 5, 5};
  ASSERT_EQ(kroi_addvertex(h.h, far, 0), 0);
  ASSERT_EQ(set_up(h.h), 0);
  double met[6];
  ASSERT_EQ(kroi_getithmetric(h.h, 1, met), 0);
  const double want[6] = {1, 0, 0, 1, 0, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(met[k], want[k]);
}

TEST_F(HandleCube, UniformMetricFromOptions) {
  ASSERT_EQ(quiet([&] { EXPECT_EQ(kroi_setmeshmetric(h_.h, "-hmax 0.1"), 0); }), 0);
  const double l = 1.0 / (0.1 * 0.1);
  for (int i = 1; i <= 141; ++i) {
    double met[6];
    ASSERT_EQ(kroi_getithmetric(h_.h, i, met), 0);
    const double want[6] = {l, 0, 0, l, 0, l};
    for (int k = 0; k < 6; ++k) ASSERT_NEAR(met[k], want[k], 1e-13 * l) << "vertex " << i;
  }
}

// An option string the parser would not read whole ends the call as a usage error, before the
// metric is touched.
TEST_F(HandleCube, RefusedOptionWordsEndTheCallAndKeepTheMetric) {
  ASSERT_EQ(quiet([&] { EXPECT_EQ(kroi_setmeshmetric(h_.h, "-hmax 0.5"), 0); }), 0);
  for (const char* words : {"-hmaxx 0.1", "-hmax abc"}) {
    testing::internal::CaptureStderr();
    int rc = -1;
    EXPECT_EQ(quiet([&] { rc = kroi_setmeshmetric(h_.h, words); }), 0) << words;
    EXPECT_EQ(rc, DRAVIK_EXIT_USAGE) << words;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("  ## ERROR: DRAVIK: "),
              std::string::npos);
    double met[6];
    ASSERT_EQ(kroi_getithmetric(h_.h, 1, met), 0);
    EXPECT_EQ(met[0], 1.0 / (0.5 * 0.5)) << words;
  }
}

// Layers of fixed height beyond the layers grown were taken as all of them, without a word: the
// call ends as a usage error, naming the option and its range, as on the host.
TEST_F(HandleCube, AFixedLayerCountBeyondTheLayersEndsTheCall) {
  testing::internal::CaptureStderr();
  int rc = -1;
  EXPECT_EQ(quiet([&] {
              rc = kroi_adapmesh(h_.h,
                                 "-hmax 0.3 -bl-surf-ids 5 -bl-initial-spacing 0.01 "
                                 "-bl-max-layer 5 -bl-fixed-layer 2000000000");
            }),
            0);
  EXPECT_EQ(rc, DRAVIK_EXIT_USAGE);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "  ## ERROR: DRAVIK: -bl-fixed-layer TAKES A LAYER COUNT FROM 0 TO 5 (THE LAYERS "
                "-bl-max-layer ASKS), NOT 2000000000 \n"),
            std::string::npos);
  EXPECT_EQ(counts(h_.h).nv, 141);
}

TEST_F(HandleCube, MetricFileReadInPartKeepsThePreviousMetric) {
  const std::string dir = dravik::test::temp_dir();
  const std::string sol = dir + "/short.sol";
  {
    std::ofstream out(sol);
    out << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n141\n1 3\n";
    for (int i = 0; i < 70; ++i) out << "4 0 4 0 0 4\n";
    out << "End\n";
  }
  int rc = -1;
  capture_stderr([&] {
    EXPECT_EQ(quiet([&] { rc = kroi_setmeshmetric(h_.h, ("-met " + sol).c_str()); }), 0);
  });
  EXPECT_EQ(rc, 1);
  double met[6];
  ASSERT_EQ(kroi_getithmetric(h_.h, 1, met), 0);
  EXPECT_EQ(met[0], 1.0);
  EXPECT_EQ(met[5], 1.0);
}

TEST_F(HandleCube, WrittenMeshHasTheHandleCounts) {
  const std::string file = dravik::test::temp_dir() + "/cube.out.meshb";
  capture_stdout([&] { EXPECT_EQ(kroi_writemesh(h_.h, file.c_str()), 0); });
  kroi_int nv = 0, nt = 0, ne = 0;
  ASSERT_EQ(kroilib_meshsize(file.c_str(), &nv, &nt, &ne), 0);
  const Counts c = counts(h_.h);
  EXPECT_EQ(nv, c.nv);
  EXPECT_EQ(nt, c.nt);
  EXPECT_EQ(ne, c.ne);
  // Without ".mesh" in the name, the binary file is found.
  const std::string stem = file.substr(0, file.size() - 6);
  ASSERT_EQ(kroilib_meshsize(stem.c_str(), &nv, &nt, &ne), 0);
  EXPECT_EQ(nv, c.nv);
  EXPECT_EQ(kroilib_meshsize((stem + ".nothing").c_str(), &nv, &nt, &ne), 1);
  EXPECT_EQ(kroilib_meshsize(nullptr, &nv, &nt, &ne), 1);
}

TEST_F(HandleCube, WritersReportAFileThatCannotBeCreated) {
  const std::string dir = dravik::test::temp_dir() + "/nodir";
  int mesh = -1, metric = -1;
  std::string out = capture_stdout([&] {
    mesh = kroi_writemesh(h_.h, (dir + "/x.meshb").c_str());
    metric = kroi_writemetric(h_.h, (dir + "/x.solb").c_str());
  });
  EXPECT_EQ(mesh, 1);
  EXPECT_EQ(metric, 1);
  EXPECT_NE(out.find("  ## ERROR: CANNOT CREATE FILE "), std::string::npos) << out;
  EXPECT_EQ(kroi_writemesh(h_.h, nullptr), 1);
}

TEST_F(HandleCube, WrittenMetricReadsBack) {
  const std::string file = dravik::test::temp_dir() + "/cube.sol";
  ASSERT_EQ(quiet([&] { kroi_setmeshmetric(h_.h, "-hmax 0.25"); }), 0);
  capture_stdout([&] { EXPECT_EQ(kroi_writemetric(h_.h, file.c_str()), 0); });
  ASSERT_EQ(quiet([&] { kroi_setmeshmetric(h_.h, "-hmax 0.5"); }), 0);
  int rc = -1;
  ASSERT_EQ(quiet([&] { rc = kroi_setmeshmetric(h_.h, ("-met " + file).c_str()); }), 0);
  EXPECT_EQ(rc, 0);
  double met[6];
  ASSERT_EQ(kroi_getithmetric(h_.h, 141, met), 0);
  EXPECT_NEAR(met[3], 16.0, 1e-12);
  EXPECT_NEAR(met[1], 0.0, 1e-12);
}

TEST_F(HandleCube, VolumeSmoothingKeepsAValidCube) {
  ASSERT_EQ(quiet([&] { kroi_setmeshmetric(h_.h, "-hmax 0.3"); }), 0);
  int rc = -1;
  ASSERT_EQ(quiet([&] { rc = kroi_smoothvolumemesh(h_.h, nullptr); }), 0);
  EXPECT_EQ(rc, 0);
  const auto [vmin, total] = volumes(h_.h);
  EXPECT_GT(vmin, 0.0);
  EXPECT_NEAR(total, 1.0, 1e-9);
  EXPECT_EQ(validity(h_.h), 0);
}

// Every boundary triangle lies on a face of the unit cube: one coordinate 0 or 1 at its three
// vertices.
bool triangles_on_cube_faces(kroi_api h) {
  const Snapshot s = snapshot(h);
  for (int f = 1; f <= counts(h).nt; ++f) {
    kroi_int is[3], ref;
    kroi_gettriangle(h, f, is, &ref);
    bool on_face = false;
    for (int axis = 0; axis < 3 && !on_face; ++axis)
      for (double plane : {0.0, 1.0}) {
        bool all = true;
        for (int k = 0; k < 3; ++k)
          all = all && std::abs(s.xyz[3 * (is[k] - 1) + axis] - plane) < 1e-9;
        on_face = on_face || all;
      }
    if (!on_face) return false;
  }
  return true;
}

TEST_F(HandleCube, SurfaceSmoothingKeepsTheFacesPlanar) {
  ASSERT_EQ(quiet([&] { kroi_setmeshmetric(h_.h, "-hmax 0.3"); }), 0);
  const Snapshot before = snapshot(h_.h);
  int rc = -1;
  ASSERT_EQ(quiet([&] { rc = kroi_smoothsurfacemesh(h_.h, "-surface-smoothing -surface-swap"); }),
            0);
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(snapshot(h_.h) == before);
  EXPECT_TRUE(triangles_on_cube_faces(h_.h));
  const auto [vmin, total] = volumes(h_.h);
  EXPECT_GT(vmin, 0.0);
  EXPECT_NEAR(total, 1.0, 1e-9);
}

TEST_F(HandleCube, AdaptationRefinesTheCube) {
  ASSERT_EQ(quiet([&] { kroi_setmeshmetric(h_.h, "-hmax 0.1"); }), 0);
  int rc = -1;
  ASSERT_EQ(quiet([&] { rc = kroi_adapmesh(h_.h, nullptr); }), 0);
  EXPECT_EQ(rc, 0);
  const Counts c = counts(h_.h);
  EXPECT_GT(c.nv, 141);
  EXPECT_TRUE(triangles_on_cube_faces(h_.h));
  const auto [vmin, total] = volumes(h_.h);
  EXPECT_GT(vmin, 0.0);
  EXPECT_NEAR(total, 1.0, 1e-9);
  EXPECT_EQ(validity(h_.h), 0);
  // Every surface is remeshed to the size asked for, none left frozen.
  for (const auto& [ref, area] : largest_areas(h_.h)) EXPECT_LT(area, 0.02) << "surface " << ref;

  const std::string file = dravik::test::temp_dir() + "/adapted.meshb";
  capture_stdout([&] { EXPECT_EQ(kroi_writemesh(h_.h, file.c_str()), 0); });
  kroi_int nv = 0, nt = 0, ne = 0;
  ASSERT_EQ(kroilib_meshsize(file.c_str(), &nv, &nt, &ne), 0);
  EXPECT_EQ(nv, c.nv);
  EXPECT_EQ(nt, c.nt);
  EXPECT_EQ(ne, c.ne);
}

// A cube whose six faces share one reference: its edges are ridges by their angle, as the input
// of a mesh file finds them, not a wall of great curvature whose sizes would take about nine
// times the vertices and could round the edges off.
TEST(HandleSetUp, SharpEdgesInsideOneReferenceAreRidges) {
  KernelMesh m = cube_mesh();
  std::fill(m.lfasu.begin(), m.lfasu.end(), 1);
  Handle h;
  capture_stdout([&] { fill(h.h, m); });
  ASSERT_EQ(set_up(h.h), 0);
  int rc = -1;
  ASSERT_EQ(quiet([&] { rc = kroi_adapmesh(h.h, "-hmax 0.2"); }), 0);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(triangles_on_cube_faces(h.h));
  EXPECT_NEAR(volumes(h.h).second, 1.0, 1e-9);
  // The faces' own sizes ask for about 300.
  EXPECT_LT(counts(h.h).nv, 600);
}

// A handle names no output file: at -v 2 it writes no diagnostic dump into the folder it runs
// in, and says so once where warnings go.
TEST_F(HandleCube, AVerboseAdaptationWritesNoFile) {
  const std::filesystem::path home = std::filesystem::current_path();
  const std::string dir = dravik::test::temp_dir();
  std::filesystem::current_path(dir);
  ASSERT_EQ(quiet([&] { kroi_setmeshmetric(h_.h, "-hmax 0.3"); }), 0);
  int rc = -1;
  std::string err;
  capture_stdout([&] { err = capture_stderr([&] { rc = kroi_adapmesh(h_.h, "-v 2"); }); });
  std::filesystem::current_path(home);
  EXPECT_EQ(rc, 0) << err;
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  const std::string note = "DIAGNOSTIC DUMPS ARE NOT WRITTEN";
  EXPECT_NE(err.find(note), std::string::npos) << err;
  EXPECT_EQ(err.find(note), err.rfind(note)) << err;
  std::filesystem::remove_all(dir);
}

// "-snew" on the handle road: the lines and every surface are regenerated, then the volume.
TEST_F(HandleCube, GlobalSurfaceRoadAdaptsTheCube) {
  ASSERT_EQ(quiet([&] { kroi_setmeshmetric(h_.h, "-hmax 0.2"); }), 0);
  int rc = -1, code = -1;
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { rc = kroi_adapmesh(h_.h, "-snew"); }); });
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(rc, 0);
  EXPECT_NE(out.find("  Surface Mesh adaptation (NEW) "), std::string::npos) << out;
  EXPECT_GT(counts(h_.h).nv, 141);
  EXPECT_TRUE(triangles_on_cube_faces(h_.h));
  const auto [vmin, total] = volumes(h_.h);
  EXPECT_GT(vmin, 0.0);
  EXPECT_NEAR(total, 1.0, 1e-9);
  EXPECT_EQ(validity(h_.h), 0);
}

TEST_F(HandleCube, LinearFieldInterpolatedOntoTheAdaptedMesh) {
  const std::string dir = dravik::test::temp_dir();
  {
    std::ofstream out(dir + "/field.sol");
    out << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << mesh_.npoin << "\n1 1\n";
    out.precision(17);
    for (int i = 1; i <= mesh_.npoin; ++i) out << linear(mesh_.xyz(i)) << "\n";
    out << "End\n";
  }
  ASSERT_EQ(quiet([&] { kroi_setmeshmetric(h_.h, "-hmax 0.2"); }), 0);
  int adapted = -1, interpolated = -1;
  ASSERT_EQ(quiet([&] {
              adapted = kroi_adapmesh(h_.h, nullptr);
              interpolated = kroi_interpolate(h_.h, (dir + "/field.sol").c_str());
            }),
            0);
  ASSERT_EQ(adapted, 0);
  ASSERT_EQ(interpolated, 0);
  const std::vector<double> values = read_scalars(dir + "/field.itp.sol");
  const Snapshot s = snapshot(h_.h);
  ASSERT_EQ(values.size() * 3, s.xyz.size());
  for (size_t i = 0; i < values.size(); ++i)
    ASSERT_NEAR(values[i], linear(&s.xyz[3 * i]), 1e-9) << "vertex " << i + 1;
}

// ---- invalid and partial meshes -------------------------------------------------------------

// The handle road meets the door of every run: a metric that is not positive definite ends the
// adaptation with code 11 naming the vertex, an inverted tetrahedron with code 8, and the mesh
// held by the handle is not touched.
TEST(HandleInvalid, AdaptationRefusesWhatNoPassCanUse) {
  for (const bool metric : {true, false}) {
    SCOPED_TRACE(metric ? "metric" : "tetrahedron");
    KernelMesh m = cube_mesh();
    if (!metric) std::swap(m.tet(1, 7), m.tet(2, 7));
    Handle h;
    capture_stdout([&] { fill(h.h, m); });
    capture_stderr([&] { EXPECT_EQ(quiet([&] { kroi_setdatastructure(h.h); }), 0); });
    const double singular[6] = {1, 1, 0, 1, 0, 1};
    if (metric) {
      ASSERT_EQ(kroi_setithmetric(h.h, 5, singular), 0);
    }
    const Snapshot before = snapshot(h.h);
    int code = -1, rc = -1;
    const std::string err =
        capture_stderr([&] { code = quiet([&] { rc = kroi_adapmesh(h.h, "-hmax 0.3"); }); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(rc, metric ? 11 : 8);
    EXPECT_NE(err.find(metric ? "  ## ERROR: DRAVIK: METRIC OF VERTEX 5 IS NOT FINITE AND "
                                "POSITIVE DEFINITE \n"
                              : "  ## ERROR: DRAVIK: TETRAHEDRON 7 HAS A NEGATIVE VOLUME \n"),
              std::string::npos)
        << err;
    EXPECT_TRUE(snapshot(h.h) == before);
  }
}

// A vertex of NaN coordinates is named as such, as the file and array inputs name it, not as
// the flat tetrahedra around it.
TEST(HandleInvalid, AdaptationNamesAVertexThatIsNotFinite) {
  KernelMesh m = cube_mesh();
  m.coord[3 * 5 + 1] = std::numeric_limits<double>::quiet_NaN();
  Handle h;
  capture_stdout([&] { fill(h.h, m); });
  ASSERT_EQ(set_up(h.h), 0);
  int code = -1, rc = -1;
  const std::string err =
      capture_stderr([&] { code = quiet([&] { rc = kroi_adapmesh(h.h, "-hmax 0.3"); }); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(rc, 14);
  EXPECT_NE(err.find("  ## ERROR: DRAVIK: VERTEX 6 HAS INVALID COORDINATES \n"), std::string::npos)
      << err;
  EXPECT_EQ(err.find("FLAT"), std::string::npos) << err;
}

TEST(HandleInvalid, InvertedTetrahedronIsReportedAndLeftAlone) {
  KernelMesh m = cube_mesh();
  std::swap(m.tet(1, 7), m.tet(2, 7));
  Handle h;
  capture_stdout([&] { fill(h.h, m); });
  int rc = -1;
  std::string err;
  err = capture_stderr([&] { EXPECT_EQ(quiet([&] { rc = kroi_setdatastructure(h.h); }), 0); });
  EXPECT_NE(err.find("  ## WARNING: KRO API: 1 TETRAHEDRA FOUND WITH A NEGATIVE VOLUME \n"
                     "  YOUR MESH MAY BE INVALID \n"),
            std::string::npos)
      << err;
  (void)rc;
  const Snapshot before = snapshot(h.h);
  int validity = -1, vol = -1, srf = -1;
  ASSERT_EQ(quiet([&] {
              validity = kroi_meshvalidity(h.h);
              vol = kroi_smoothvolumemesh(h.h, nullptr);
              srf = kroi_smoothsurfacemesh(h.h, "-surface-smoothing");
            }),
            0);
  EXPECT_EQ(validity, 4);
  EXPECT_EQ(vol, 4);
  EXPECT_EQ(srf, 4);
  EXPECT_TRUE(snapshot(h.h) == before);
}

TEST(HandleInvalid, MissingBoundaryFacesFailTheSetUp) {
  KernelMesh m = cube_mesh();
  m.nface -= 1;
  Handle h;
  capture_stdout([&] { fill(h.h, m); });
  int rc = -1;
  std::string err;
  err = capture_stderr([&] { EXPECT_EQ(quiet([&] { rc = kroi_setdatastructure(h.h); }), 0); });
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find("  ## ERROR: KRO API: 1 BOUNDARY FACES ARE MISSING \n  CHECK YOUR MESH \n"),
            std::string::npos)
      << err;
}

TEST(HandleInvalid, RunsNeedACompletedSetUp) {
  KernelMesh m = cube_mesh();
  Handle h;
  capture_stdout([&] { fill(h.h, m); });
  auto runs = [&] {
    std::vector<int> rc;
    EXPECT_EQ(quiet([&] {
                rc = {kroi_meshvalidity(h.h), kroi_smoothvolumemesh(h.h, nullptr),
                      kroi_smoothsurfacemesh(h.h, nullptr), kroi_adapmesh(h.h, nullptr)};
              }),
              0);
    return rc;
  };
  EXPECT_EQ(runs(), std::vector<int>(4, 1));
  // A set-up that fails half way leaves a structure the runs must not trust either.
  m.nface -= 1;
  capture_stdout([&] { fill(h.h, m); });
  capture_stderr([&] { EXPECT_EQ(set_up(h.h), 1); });
  EXPECT_EQ(runs(), std::vector<int>(4, 1));
}

TEST(HandleInvalid, SurfaceOnlyMeshSetsUpWithoutOwners) {
  KernelMesh m = cube_mesh();
  m.nelem = 0;
  Handle h;
  capture_stdout([&] { fill(h.h, m); });
  ASSERT_EQ(set_up(h.h), 0);
  EXPECT_EQ(h.h->msh.bface[0][3], 0);
  EXPECT_EQ(h.h->msh.fsufa[m.nface - 1][3], 0);
  EXPECT_EQ(validity(h.h), 0);
}

// A surface given through the handle meets the door of the file and array roads: the cube's
// closed surface is taken; with one triangle listed twice the set-up ends with code 8 naming
// the copy and the triangle it repeats.
TEST(HandleInvalid, SurfaceOnlyMeshGetsTheSurfaceChecks) {
  const KernelMesh m = [] {
    KernelMesh c = cube_mesh();
    c.nelem = 0;
    return c;
  }();
  for (const bool duplicate : {false, true}) {
    SCOPED_TRACE(duplicate ? "duplicated triangle" : "closed surface");
    Handle h;
    capture_stdout([&] { fill(h.h, m); });
    const kroi_int first[3] = {m.face(1, 1), m.face(2, 1), m.face(3, 1)};
    if (duplicate) {
      ASSERT_EQ(kroi_addtriangle(h.h, first, m.lfasu[0]), 0);
    }
    int code = -1, rc = -1;
    const std::string err =
        capture_stderr([&] { code = quiet([&] { rc = kroi_setdatastructure(h.h); }); });
    EXPECT_EQ(code, 0) << err;
    if (!duplicate) {
      EXPECT_EQ(rc, 0);
      continue;
    }
    EXPECT_EQ(rc, 8);
    char line[160];
    std::snprintf(line, sizeof line,
                  "  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] REPEATS TRIANGLE 1 \n",
                  m.nface + 1, first[0], first[1], first[2]);
    EXPECT_NE(err.find(line), std::string::npos) << err;
  }
}

// The handles hold no part apart for -hybrid-domn-ids to keep: the refusal says why, rather
// than deny that the tetrahedra carry the domain.
TEST(HandleInvalid, KeptDomainsAreRefusedSayingTheArraysAreAdaptedWhole) {
  const KernelMesh m = cube_mesh();
  Handle h;
  capture_stdout([&] { fill(h.h, m); });
  ASSERT_EQ(set_up(h.h), 0);
  int code = -1, rc = -1;
  const std::string err = capture_stderr(
      [&] { code = quiet([&] { rc = kroi_adapmesh(h.h, "-hmax 0.3 -hybrid-domn-ids 1"); }); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(rc, 15);
  EXPECT_NE(err.find("  ## ERROR: DRAVIK: -hybrid-domn-ids NAMES DOMAIN 1, WHICH ONLY A MESH READ "
                     "FROM A FILE KEEPS AS IT IS: A MESH GIVEN AS ARRAYS IS ADAPTED WHOLE"),
            std::string::npos)
      << err;
}

// ---- threads, signals and forks ------------------------------------------------------------

// A handle holding the cube, set up for a run.
struct CubeHandle : Handle {
  CubeHandle() {
    capture_stdout([&] { fill(h, cube_mesh()); });
    EXPECT_EQ(set_up(h), 0);
  }
};

// A handler that calls the engine, as a host's SIGALRM handler might: once it interrupts the
// engine on its thread, every entry it calls is refused.
namespace nested {
kroi_api other = nullptr;
DravikInterface* launcher = nullptr;
std::atomic<bool> reached{false}, done{false};
int adapted = -1, launched = -1, jumped = -1;
bool made = true;

void call_the_engine(int) {
  if (reached || dravik::detail::entry_depth() == 0) return;
  reached = true;
  adapted = kroi_adapmesh(other, "-hmax 0.3");
  kroi_api h = kroi_new();
  made = h != nullptr;
  kroi_free(h);
  kroi_free(other);
  launched = dravik_launch("dravik -in cube -hmax 0.3 -out never", 0, nullptr, nullptr, launcher);
  volatile int code = setjmp(ex_buf__);
  if (code == 0) dravik_runarray(DravikParser{}, nullptr);
  jumped = code;
  done = true;
}
}  // namespace nested

TEST(HandleSignals, ACallFromAHandlerOnTheRunningThreadIsRefusedAndTheRunGoesOn) {
  CubeHandle alone, outer, other;
  int alone_code = -1;
  capture_stdout([&] { alone_code = kroi_adapmesh(alone.h, "-hmax 0.15"); });
  ASSERT_EQ(alone_code, 0);
  nested::other = other.h;
  nested::launcher = dravik_NewInterface();
  struct sigaction ring = {}, was = {};
  ring.sa_handler = nested::call_the_engine;
  sigemptyset(&ring.sa_mask);
  sigaction(SIGUSR1, &ring, &was);
  // The signal comes again and again until it finds the run inside the engine.
  const pthread_t runner = pthread_self();
  std::atomic<bool> running{false}, over{false};
  std::thread bell([&] {
    while (!running) std::this_thread::yield();
    while (!over && !nested::reached) {
      pthread_kill(runner, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  int code = -1;
  const std::string err = capture_stderr([&] {
    capture_stdout([&] {
      running = true;
      code = kroi_adapmesh(outer.h, "-hmax 0.15");
      over = true;
    });
  });
  bell.join();
  sigaction(SIGUSR1, &was, nullptr);
  ASSERT_TRUE(nested::reached) << "no signal came while the run was inside the engine";
  ASSERT_TRUE(nested::done) << "the handler's calls did not all come back to it";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(snapshot(outer.h) == snapshot(alone.h)) << "the interrupted run changed";
  EXPECT_EQ(nested::adapted, DRAVIK_EXIT_INTERNAL);
  EXPECT_FALSE(nested::made);
  EXPECT_EQ(nested::launched, DRAVIK_EXIT_INTERNAL);
  EXPECT_EQ(nested::jumped, DRAVIK_EXIT_INTERNAL);
  // The handle the handler tried to free is still live, and untouched.
  EXPECT_EQ(counts(other.h).nv, 141);
  for (const char* entry :
       {"kroi_adapmesh", "kroi_new", "kroi_free", "dravik_launch", "dravik_runarray"})
    EXPECT_NE(err.find(std::string("  ## ERROR: DRAVIK: ") + entry +
                       " REFUSED: THIS THREAD IS ALREADY RUNNING THE ENGINE (NESTED CALL) \n"),
              std::string::npos)
        << entry << "\n"
        << err;
  dravik_FreeInterface(nested::launcher);
}

// Rings `sig` at `runner` once the handle run printing into `progress` is remeshing its volume
// (the surface is remeshed by then, the volume half-way): a run stopped there has changed its
// mesh. Gives up when `over` is set first.
void ring_when_remeshing(const std::string& progress, pthread_t runner, int sig,
                         const std::atomic<bool>& over, std::atomic<bool>& rung) {
  while (!over) {
    std::ifstream in(progress);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("VOLUME MESH ADAPTATION") != std::string::npos) {
      rung = true;
      pthread_kill(runner, sig);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

namespace early {
void ask_to_stop(int) { dravik_interrupt(1); }
}  // namespace early

// A run that the host stops (dravik_interrupt from its SIGINT handler) once it is remeshing the
// volume returns 13 without jumping to the host, and the handle holds what it was given: the same
// vertices, tetrahedra and metric as a handle just set up with the cube, valid, and adapted again
// as that handle is.
TEST(HandleEarlyEnd, ARunStoppedHalfWayGivesTheHandleItsInputBack) {
  const std::string dir = dravik::test::temp_dir();
  const std::string progress = dir + "/progress.txt";
  CubeHandle given, h;
  struct sigaction stop = {}, was = {};
  stop.sa_handler = early::ask_to_stop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, &was);
  // The run's progress line by line into a file the bell reads.
  FILE* lines = std::fopen(progress.c_str(), "w");
  ASSERT_NE(lines, nullptr);
  std::setvbuf(lines, nullptr, _IOLBF, 0);
  std::atomic<bool> over{false}, rung{false};
  std::thread bell(ring_when_remeshing, progress, pthread_self(), SIGINT, std::cref(over),
                   std::ref(rung));
  int rc = -1;
  std::string said;
  const int host = host_jump([&] {
    said = capture_stderr([&] {
      FILE* const out = stdout;
      stdout = lines;
      rc = kroi_adapmesh(h.h, "-hmax 0.08");
      stdout = out;
    });
  });
  over = true;
  bell.join();
  sigaction(SIGINT, &was, nullptr);
  std::fclose(lines);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(rung) << "the run ended before it remeshed its volume";
  EXPECT_EQ(host, 0) << "the call jumped to the host's ex_buf__";
  EXPECT_EQ(rc, DRAVIK_EXIT_INTERNAL);
  EXPECT_NE(said.find("  ## WARNING: DRAVIK: kroi_adapmesh ENDED WITH CODE 13 BEFORE ITS MESH WAS "
                      "WHOLE: THE HANDLE HOLDS THE MESH AND THE METRIC IT WAS GIVEN AGAIN \n"),
            std::string::npos)
      << said;
  EXPECT_TRUE(snapshot(h.h) == snapshot(given.h)) << counts(h.h).nv << " vertices";
  for (int i = 1; i <= counts(given.h).nv; ++i) {
    double a[6] = {}, b[6] = {};
    ASSERT_EQ(kroi_getithmetric(h.h, i, a), 0);
    ASSERT_EQ(kroi_getithmetric(given.h, i, b), 0);
    EXPECT_TRUE(std::equal(a, a + 6, b)) << "the metric of vertex " << i;
  }
  EXPECT_EQ(validity(h.h), 0);
  int again = -1, alone = -1;
  capture_stdout([&] {
    again = kroi_adapmesh(h.h, "-hmax 0.3");
    alone = kroi_adapmesh(given.h, "-hmax 0.3");
  });
  EXPECT_EQ(again, 0);
  EXPECT_EQ(alone, 0);
  EXPECT_TRUE(snapshot(h.h) == snapshot(given.h))
      << counts(h.h).nv << " vertices against " << counts(given.h).nv;
}

// A fatal signal the engine's handler catches while a run changes the handle (here parked in
// the engine, so that the handler interrupts no lock) ends the call with 13 where it was made,
// never in the host's ex_buf__. Nothing the run held can be trusted to be whole then: every later
// call on the handle is refused with 13, saying why, kroi_free releases it, and the engine runs
// the next handle.
void forsaken_by_a_fault() {
  const std::string dir = dravik::test::temp_dir();
  const dravik::test::InFolder here(dir);
  CubeHandle h, next;
  const int sigs[] = {SIGINT, SIGQUIT, SIGTERM, SIGILL, SIGFPE, SIGBUS, SIGSEGV};
  struct sigaction was[7];
  for (int k = 0; k < 7; ++k) sigaction(sigs[k], nullptr, &was[k]);
  dravik_catchsignals(1);
  int rc = -1, host = -1;
  bool arrived = false;
  capture_stdout([&] {
    dravik::test::HeldRuns held;
    std::thread inside([&] { host = host_jump([&] { rc = kroi_adapmesh(h.h, "-hmax 0.3"); }); });
    arrived = held.arrived();
    if (arrived) pthread_kill(inside.native_handle(), SIGTERM);
    held.let_go();
    inside.join();
  });
  for (int k = 0; k < 7; ++k) sigaction(sigs[k], &was[k], nullptr);
  ASSERT_TRUE(arrived) << "the run never came to its hold";
  EXPECT_EQ(host, 0) << "the call jumped to the host's ex_buf__";
  EXPECT_EQ(rc, DRAVIK_EXIT_INTERNAL);
  kroi_int nv = -1;
  const std::string said = capture_stderr([&] {
    EXPECT_EQ(kroi_getnbrvertices(h.h, &nv), DRAVIK_EXIT_INTERNAL);
    EXPECT_EQ(kroi_adapmesh(h.h, "-hmax 0.3"), DRAVIK_EXIT_INTERNAL);
    EXPECT_EQ(kroi_meshvalidity(h.h), DRAVIK_EXIT_INTERNAL);
  });
  EXPECT_EQ(nv, 0);
  EXPECT_NE(said.find("  ## ERROR: DRAVIK: kroi_adapmesh REFUSED: A SIGNAL CAUGHT BY THE "
                      "ENGINE'S HANDLER STOPPED A CALL THAT WAS CHANGING THE HANDLE"),
            std::string::npos)
      << said;
  EXPECT_EQ(kroi_free(h.h), nullptr);
  EXPECT_EQ(kroi_getnbrvertices(h.h, &nv), 1);
  h.h = nullptr;
  int code = -1;
  capture_stdout([&] { code = kroi_adapmesh(next.h, "-hmax 0.3"); });
  EXPECT_EQ(code, 0);
  EXPECT_LT(counts(next.h).nv, 141);
}

// The jump out of the faulted run leaves what the run held to the end of the process: a child
// of its own ends with it.
TEST(HandleEarlyEnd, AFaultCaughtInARunForsakesTheHandle) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    forsaken_by_a_fault();
    std::fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// A process that forks while another of its threads is inside the engine gives its child a free
// engine: a handle of the child's own adapts, and a handle it inherited idle answers. The handle
// the other thread was adapting holds what that run left half-made in the child: every call on it
// is refused with code 13, saying why, and kroi_free releases it. A child that waited would be
// ended by its alarm.
TEST(HandleFork, AChildForkedBesideARunInTheEngineRunsItsOwn) {
  const std::string dir = dravik::test::temp_dir();
  const dravik::test::InFolder here(dir);
  CubeHandle busy, own;
  int busy_code = -1, status = -1;
  capture_stdout([&] {
    dravik::test::HeldRuns held;
    std::thread inside([&] { busy_code = kroi_adapmesh(busy.h, "-hmax 0.3"); });
    if (held.arrived()) {
      const pid_t child = fork();
      if (child == 0) {
        held.forget();
        alarm(60);
        kroi_int inherited = -1, nv = -1;
        double xyz[3];
        kroi_int ref;
        // The cube coarsened: fewer vertices than its 141.
        const bool runs = kroi_getnbrvertices(own.h, &nv) == 0 && nv == 141 &&
                          kroi_adapmesh(own.h, "-hmax 0.3") == 0 && counts(own.h).nv < 141;
        std::string said;
        bool refused = false;
        said = capture_stderr([&] {
          refused = kroi_getnbrvertices(busy.h, &inherited) == DRAVIK_EXIT_INTERNAL &&
                    inherited == 0 &&
                    kroi_getithvertex(busy.h, 1, xyz, &ref) == DRAVIK_EXIT_INTERNAL &&
                    kroi_meshvalidity(busy.h) == DRAVIK_EXIT_INTERNAL &&
                    kroi_adapmesh(busy.h, "-hmax 0.3") == DRAVIK_EXIT_INTERNAL &&
                    kroi_writemesh(busy.h, "never.mesh") == DRAVIK_EXIT_INTERNAL &&
                    !std::filesystem::exists("never.mesh");
        });
        refused =
            refused && said.find(
                           "  ## ERROR: DRAVIK: kroi_adapmesh REFUSED: ANOTHER THREAD WAS "
                           "CHANGING THE HANDLE WHEN THIS PROCESS WAS FORKED") != std::string::npos;
        kroi_free(busy.h);
        // Freed: an address like any other.
        const bool freed = kroi_getnbrvertices(busy.h, &inherited) == 1;
        _exit(!runs ? 1 : !refused ? 2 : !freed ? 3 : 0);
      }
      waitpid(child, &status, 0);
    }
    held.let_go();
    inside.join();
  });
  std::filesystem::remove_all(dir);
  ASSERT_NE(status, -1) << "the run never came to its hold";
  ASSERT_FALSE(WIFSIGNALED(status)) << "the child waited until its alarm, or crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << (WEXITSTATUS(status) == 1   ? "the child's own handle did not run"
          : WEXITSTATUS(status) == 2 ? "the handle of the parent's run was not refused"
                                     : "the freed handle still answered");
  EXPECT_EQ(busy_code, 0);
  EXPECT_LT(counts(busy.h).nv, 141);
}

}  // namespace
