// A solver's loop on one handle: every run starts from the handle's mesh and metric as a fresh
// handle starts from them, whatever the runs before it left in the record.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/handles/handles.h"
#include "core/kernel/base/options/option_slots.h"
#include "host_jump.h"
#include "mesh_fixtures.h"
#include "mesh_readback.h"

// Named apart from the other handle tests built in the same unit.
namespace handle_runs {
namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;

struct Handle {
  kroi_api h = kroi_new();
  ~Handle() { kroi_free(h); }
};

// What a handle holds, read through its queries; tri and tet rows end with the reference.
struct Held {
  std::vector<double> xyz, met;
  std::vector<int> vref, tri, tet;
  bool operator==(const Held&) const = default;
};

Held held(kroi_api h) {
  Held s;
  kroi_int nv = 0, nt = 0, ne = 0, ref = 0;
  kroi_getnbrvertices(h, &nv);
  kroi_getnbrtriangles(h, &nt);
  kroi_getnbrtetrahedra(h, &ne);
  for (int i = 1; i <= nv; ++i) {
    double x[3], m[6];
    EXPECT_EQ(kroi_getithvertex(h, i, x, &ref), 0);
    EXPECT_EQ(kroi_getithmetric(h, i, m), 0);
    s.xyz.insert(s.xyz.end(), x, x + 3);
    s.met.insert(s.met.end(), m, m + 6);
    s.vref.push_back(ref);
  }
  for (int f = 1; f <= nt; ++f) {
    kroi_int is[3];
    EXPECT_EQ(kroi_gettriangle(h, f, is, &ref), 0);
    s.tri.insert(s.tri.end(), {is[0], is[1], is[2], ref});
  }
  for (int e = 1; e <= ne; ++e) {
    kroi_int is[4];
    EXPECT_EQ(kroi_gettetrahedron(h, e, is, &ref), 0);
    s.tet.insert(s.tet.end(), {is[0], is[1], is[2], is[3], ref});
  }
  return s;
}

// Hands `given` to h and sets it up, as a host does; its metric when it holds one.
void give(kroi_api h, const Held& given) {
  ASSERT_EQ(kroi_setmaxsizes(h, 30000, 30000, 200000), 0);
  for (size_t i = 0; i < given.vref.size(); ++i)
    ASSERT_EQ(kroi_addvertex(h, &given.xyz[3 * i], given.vref[i]), 0);
  for (size_t f = 0; 4 * f < given.tri.size(); ++f)
    ASSERT_EQ(kroi_addtriangle(h, &given.tri[4 * f], given.tri[4 * f + 3]), 0);
  for (size_t e = 0; 5 * e < given.tet.size(); ++e)
    ASSERT_EQ(kroi_addtetrahedron(h, &given.tet[5 * e], given.tet[5 * e + 4]), 0);
  int rc = -1;
  capture_stdout([&] { rc = kroi_setdatastructure(h); });
  ASSERT_EQ(rc, 0);
  for (size_t i = 0; 6 * i < given.met.size(); ++i)
    ASSERT_EQ(kroi_setithmetric(h, static_cast<kroi_int>(i + 1), &given.met[6 * i]), 0);
}

Held from_file(const std::string& name) {
  KernelMesh m;
  EXPECT_EQ(dravik::test::read_mesh(dravik::test::data_path(name), m), "");
  Held s;
  s.xyz = m.coord;
  s.vref.assign(m.npoin, 0);
  for (int f = 1; f <= m.nface; ++f)
    s.tri.insert(s.tri.end(), {m.face(1, f), m.face(2, f), m.face(3, f), m.lfasu[f - 1]});
  for (int e = 1; e <= m.nelem; ++e)
    s.tet.insert(s.tet.end(), {m.tet(1, e), m.tet(2, e), m.tet(3, e), m.tet(4, e), 1});
  return s;
}

// The solver's size field of cycle k: isotropic, 0.15 (1 - 0.6 exp(-20 (x - 0.2 k)^2)), in
// kernel order.
std::array<double, 6> moving_size(const double* x, int k) {
  const double d = x[0] - 0.2 * k;
  const double h = 0.15 * (1 - 0.6 * std::exp(-20 * d * d));
  const double l = 1 / (h * h);
  return {l, 0, 0, l, 0, l};
}

void set_moving_size(kroi_api h, int k) {
  kroi_int nv = 0, ref = 0;
  kroi_getnbrvertices(h, &nv);
  for (int i = 1; i <= nv; ++i) {
    double x[3];
    ASSERT_EQ(kroi_getithvertex(h, i, x, &ref), 0);
    ASSERT_EQ(kroi_setithmetric(h, i, moving_size(x, k).data()), 0);
  }
}

// The share of the edges of s longer than sqrt 2 in the size field of cycle k.
double long_share(const Held& s, int k) {
  dravik::test::MeshFile mesh;
  std::vector<std::array<double, 6>> met;
  for (size_t i = 0; 3 * i < s.xyz.size(); ++i) {
    const double* x = &s.xyz[3 * i];
    mesh.ver.push_back({x[0], x[1], x[2]});
    const auto m = moving_size(x, k);
    met.push_back({m[0], m[1], m[3], m[2], m[4], m[5]});  // file order
  }
  for (size_t e = 0; 5 * e < s.tet.size(); ++e)
    mesh.tet.push_back({s.tet[5 * e], s.tet[5 * e + 1], s.tet[5 * e + 2], s.tet[5 * e + 3]});
  return dravik::test::mesh_figures(mesh, met, 0.0, std::sqrt(2.0)).long_share;
}

enum class Call { kAdapt, kSmoothVolume, kSmoothSurface };

int run(kroi_api h, Call call, const char* options) {
  int rc = -1, jumped = -1;
  capture_stdout([&] {
    jumped = dravik::test::host_jump([&] {
      switch (call) {
        case Call::kAdapt:
          rc = kroi_adapmesh(h, options);
          break;
        case Call::kSmoothVolume:
          rc = kroi_smoothvolumemesh(h, options);
          break;
        case Call::kSmoothSurface:
          rc = kroi_smoothsurfacemesh(h, options);
          break;
      }
    });
  });
  EXPECT_EQ(jumped, 0);
  return rc;
}

struct Step {
  Call call;
  const char* options;
};

struct Loop {
  const char* name;
  const char* mesh;
  // Each cycle k (from 1) sets the size field of cycle k first, or keeps the metric the last
  // run left.
  bool moving;
  std::vector<Step> steps;
};

void PrintTo(const Loop& l, std::ostream* os) { *os << l.name; }

class HandleRunAgain : public ::testing::TestWithParam<Loop> {};

// Each call on the kept handle gives code 0 and, bit for bit, the mesh and metric of a fresh
// handle given what the kept one held before the call; under a moving field the mesh has the
// field's sizes.
TEST_P(HandleRunAgain, GivesWhatAFreshHandleGivesOnTheSameMeshAndMetric) {
  const Loop& loop = GetParam();
  Handle kept;
  give(kept.h, from_file(loop.mesh));
  int k = 0;
  for (const Step& step : loop.steps) {
    SCOPED_TRACE("call " + std::to_string(++k));
    if (loop.moving) set_moving_size(kept.h, k);
    const Held given = held(kept.h);
    EXPECT_EQ(run(kept.h, step.call, step.options), 0);
    Handle fresh;
    give(fresh.h, given);
    ASSERT_EQ(run(fresh.h, step.call, step.options), 0);
    const Held got = held(kept.h), want = held(fresh.h);
    EXPECT_EQ(got.xyz.size(), want.xyz.size());
    EXPECT_TRUE(got == want);
    if (loop.moving) {
      EXPECT_LT(long_share(got, k), 0.05);
    }
  }
}

const Step kAdapt02{Call::kAdapt, "-hmax 0.2"};

INSTANTIATE_TEST_SUITE_P(
    Loops, HandleRunAgain,
    ::testing::Values(
        Loop{"CubeNoNewMetric", "cube.mesh", false, {kAdapt02, kAdapt02, kAdapt02, kAdapt02}},
        Loop{"CubeWordsOfOneCall",
             "cube.mesh",
             false,
             {{Call::kAdapt, "-hmax 0.2 -hmin 0.19"}, {Call::kAdapt, "-hmax 0.1"}}},
        Loop{"CubeSmoothedBetween",
             "cube.mesh",
             false,
             {kAdapt02,
              {Call::kSmoothSurface, "-surface-smoothing"},
              {Call::kSmoothVolume, nullptr},
              kAdapt02}},
        Loop{"BoxBallNoNewMetric",
             "box-ball.mesh",
             false,
             {{Call::kAdapt, "-hmax 0.15"}, {Call::kAdapt, "-hmax 0.15"}}},
        Loop{"BoxBallMovingSize",
             "box-ball.mesh",
             true,
             {{Call::kAdapt, nullptr}, {Call::kAdapt, nullptr}, {Call::kAdapt, nullptr}}},
        Loop{"BoxBallMovingSizeNoCurvatureBound",
             "box-ball.mesh",
             true,
             {{Call::kAdapt, "-no-geoapp-surf"}, {Call::kAdapt, "-no-geoapp-surf"}}}),
    [](const ::testing::TestParamInfo<Loop>& info) { return std::string(info.param.name); });

// The words of a smoothing call stay in the handle's option block for later calls; those of an
// adaptation, and what its passes write there, are that run's alone. A volume smoothing without
// words, which lays none of its own, shows the block the calls start from.
TEST(HandleOptionBlock, SmoothingWordsStayAndAnAdaptationsWordsGo) {
  Handle h;
  give(h.h, from_file("cube.mesh"));
  const double* dopt = h.h->msh.dopt;
  const double hmax = dopt[DRAVIK_DOPT_HMAX - 1], hmin = dopt[DRAVIK_DOPT_HMIN - 1];
  ASSERT_EQ(run(h.h, Call::kSmoothVolume, "-qunchk-swap 3"), 0);
  ASSERT_EQ(run(h.h, Call::kAdapt, "-hmax 0.3 -hmin 0.25"), 0);
  ASSERT_EQ(run(h.h, Call::kSmoothVolume, nullptr), 0);
  dopt = h.h->msh.dopt;
  EXPECT_EQ(dopt[DRAVIK_DOPT_VOL_SWAP_QUALITY - 1], 3.0);
  EXPECT_EQ(dopt[DRAVIK_DOPT_HMIN - 1], hmin);
  EXPECT_NEAR(dopt[DRAVIK_DOPT_HMAX - 1], hmax, 1e-12);
}

}  // namespace
}  // namespace handle_runs
