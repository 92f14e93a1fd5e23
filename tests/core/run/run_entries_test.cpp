#include "core/run/run_entries.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/foundation/logio.h"
#include "core/handles/handles.h"
#include "core/input/mesh_input.h"
#include "core/input/parser.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/mesh/mesh_sizing.h"
#include "core/run/launch_state.h"
#include "held_call.h"
#include "host_jump.h"
#include "mesh_readback.h"
#include "run_folder.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

using dravik::test::RunFolder;

// An option record parsed from words (the first one stands for the program).
DravikParser parsed(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  DravikParser par{};
  dravik_Parser(static_cast<int>(argv.size()), argv.data(), &par, nullptr);
  return par;
}

TEST_F(RunFolder, FileRoadWritesTheAdaptedMeshAndItsMetric) {
  DravikParser par =
      parsed({"dravik", "-in", "cube", "-met", "cube", "-out", "road", "-imem", "1"});
  int code = -1;
  capture_stdout([&] { code = host_jump([&] { dravik_run(par); }); });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol", "road.mesh", "road.sol"}));
  const auto mesh = dravik::test::read_mesh_file("road.mesh");
  ASSERT_TRUE(mesh.ok);
  const auto fig =
      dravik::test::mesh_figures(mesh, dravik::test::read_metric_file("road.sol"), 0.7, 1.4);
  EXPECT_NEAR(fig.volume, 1.0, 1e-9);
  EXPECT_GT(fig.min_volume, 0.0);
  EXPECT_GT(mesh.tet.size(), 390u);
}

TEST_F(RunFolder, FileRoadWithoutInputRunsNothing) {
  DravikParser par{};
  dravik_IniParser(&par);
  int code = -1;
  const std::string out = capture_stdout([&] { code = host_jump([&] { dravik_run(par); }); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"}));
}

TEST_F(RunFolder, FileRoadRefusesAnOutputFolderThatDoesNotExist) {
  DravikParser par = parsed({"dravik", "-in", "cube", "-out", "nodir/x", "-imem", "1"});
  int code = -1;
  capture_stdout([&] { code = host_jump([&] { dravik_run(par); }); });
  EXPECT_EQ(code, 14);
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"}));
}

// An option record of size hmax and a mesh record filled with in, as a host of the road on
// arrays makes them.
void fill_record(const dravik::test::MeshFile& in, double hmax, DravikParser& par,
                 DravikMesh& msh) {
  dravik_IniParser(&par);
  par.hmax = hmax;
  par.MemCoef = 1;  // the default takes most of the host's memory, and time with it
  std::vector<int> tri(4 * in.tri.size()), tet(4 * in.tet.size());
  for (size_t i = 0; i < in.tri.size(); ++i)
    for (int k = 0; k < 3; ++k) tri[4 * i + k] = in.tri[i][k];
  for (size_t i = 0; i < in.tet.size(); ++i)
    for (int k = 0; k < 4; ++k) tet[4 * i + k] = in.tet[i][k];
  dravik_IniMesh(&par, &msh);
  dravik_MeshFromArray(
      &par, &msh, 0, nullptr, 3, static_cast<int>(in.ver.size()), static_cast<int>(in.tri.size()),
      static_cast<int>(in.tet.size()), 0, 0, 0, reinterpret_cast<const kro_double3*>(in.ver.data()),
      in.verref.data(), reinterpret_cast<const kro_int4*>(tri.data()), in.triref.data(),
      reinterpret_cast<const kro_int4*>(tet.data()), in.tetref.data(), nullptr, nullptr, nullptr);
}

// An empty output name in the record is said to be empty, not a folder (it would have become
// the hidden ".mesh").
TEST_F(RunFolder, FileRoadRefusesAnEmptyOutputName) {
  DravikParser par = parsed({"dravik", "-in", "cube", "-out", "x", "-imem", "1"});
  par.OutNam[0] = '\0';
  int code = -1;
  const std::string err = dravik::test::capture_stderr(
      [&] { capture_stdout([&] { code = host_jump([&] { dravik_run(par); }); }); });
  EXPECT_EQ(code, 15);
  EXPECT_NE(err.find("  ## ERROR: DRAVIK: THE OUTPUT NAME IS EMPTY: -out TAKES A FILE NAME \n"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("FOLDER"), std::string::npos) << err;
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"}));
}

// The cube of the folder filled into msh at size hmax and adapted on the road on arrays: the
// exit code.
int cube_adapted_on_arrays(double hmax, DravikParser& par, DravikMesh& msh) {
  const auto in = dravik::test::read_mesh_file("cube.mesh");
  EXPECT_TRUE(in.ok);
  int code = -1;
  capture_stdout([&] {
    code = host_jump([&] {
      fill_record(in, hmax, par, msh);
      dravik_runarray(par, &msh);
    });
  });
  return code;
}

TEST_F(RunFolder, MemoryRoadAdaptsTheCallersRecordAndWritesNothing) {
  DravikParser par{};
  DravikMesh msh{};
  ASSERT_EQ(cube_adapted_on_arrays(0.2, par, msh), 0);
  EXPECT_EQ(par.InpNam, nullptr);
  EXPECT_EQ(par.OutNam, nullptr);
  EXPECT_GT(msh.nelem, 390);
  EXPECT_GT(msh.npoin, 141);
  EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"}));
  // The metric used is left in the record: hmax 0.2 everywhere.
  EXPECT_NEAR(msh.usrmet1[msh.npoin - 1][0], 25.0, 1e-9);
  dravik_FreeMesh(&msh);
  dravik_FreeParser(&par);
}

// A record that a run adapted is no filled record: its background is sized for the run's input
// and its normals are that input's, so a second run on it would insert next to nothing in the
// volume and end with code 0. It is refused by name, the record left as the first run left it.
TEST_F(RunFolder, MemoryRoadRefusesARecordAnEarlierRunAdapted) {
  DravikParser par{};
  DravikMesh msh{};
  ASSERT_EQ(cube_adapted_on_arrays(0.2, par, msh), 0);
  int code = -1;
  const int npoin = msh.npoin, nelem = msh.nelem;
  const std::string err = dravik::test::capture_stderr(
      [&] { capture_stdout([&] { code = host_jump([&] { dravik_runarray(par, &msh); }); }); });
  EXPECT_EQ(code, 15);
  EXPECT_EQ(err,
            "  ## ERROR: DRAVIK: dravik_runarray: THE MESH RECORD HOLDS WHAT AN EARLIER RUN LEFT, "
            "OR HAS CHANGED SINCE ITS FILLING: FILL A RECORD WITH dravik_MeshFromArray FOR EACH "
            "RUN \n");
  EXPECT_EQ(msh.npoin, npoin);
  EXPECT_EQ(msh.nelem, nelem);
  dravik_FreeMesh(&msh);
  dravik_FreeParser(&par);
}

// Two threads on the road on arrays, the second setting the host's jump point while the first
// runs: the first, failing (interrupted), goes back to its own caller's point, and the second
// then runs and gets its own result.
TEST_F(RunFolder, AFailingRunGoesBackToItsOwnCallerWhileAnotherThreadWaits) {
  const auto in = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(in.ok);
  DravikParser pars[2] = {};
  DravikMesh recs[2] = {};
  int fill_code = -1;
  capture_stdout([&] {
    fill_code = host_jump([&] {
      for (int k = 0; k < 2; ++k) fill_record(in, 0.3, pars[k], recs[k]);
    });
  });
  ASSERT_EQ(fill_code, 0);
  int codes[2] = {-1, -1};
  std::atomic<bool> second_set{false};
  std::atomic<pid_t> second_tid{0};
  bool waited = false;
  capture_stdout([&] {
    dravik::test::HeldRuns held;
    std::thread first([&] { codes[0] = host_jump([&] { dravik_runarray(pars[0], &recs[0]); }); });
    if (held.arrived()) {
      std::thread second([&] {
        second_tid = dravik::test::thread_number();
        volatile int code = setjmp(ex_buf__);
        if (code == 0) {
          second_set = true;
          dravik_runarray(pars[1], &recs[1]);
        }
        codes[1] = code;
      });
      while (!second_set) std::this_thread::yield();
      waited = dravik::test::waits_in(second_tid, SYS_futex, 10);
      dravik_interrupt(1);
      held.let_go();
      first.join();
      second.join();
    } else {
      held.let_go();
      first.join();
    }
  });
  EXPECT_TRUE(waited);
  EXPECT_EQ(codes[0], DRAVIK_EXIT_INTERNAL);
  EXPECT_EQ(codes[1], 0);
  EXPECT_NE(recs[1].npoin, 141);
  for (int k = 0; k < 2; ++k) {
    dravik_FreeMesh(&recs[k]);
    dravik_FreeParser(&pars[k]);
  }
}

// The road on arrays refuses a record that counts list values it does not hold, as the file
// road does, before it reads the caller's mesh.
TEST_F(RunFolder, MemoryRoadRefusesACountedListTheRecordDoesNotHold) {
  DravikParser par{};
  dravik_IniParser(&par);
  par.hmax = 0.2;
  par.NbrBlSym = 2;
  DravikMesh msh{};
  int code = -1;
  const std::string err = dravik::test::capture_stderr(
      [&] { capture_stdout([&] { code = host_jump([&] { dravik_runarray(par, &msh); }); }); });
  EXPECT_EQ(code, 15);
  EXPECT_EQ(err,
            "  ## ERROR: DRAVIK: THE OPTION RECORD COUNTS VALUES OF -bl-sym-ids AND HOLDS NO LIST "
            "OF THEM \n");
  EXPECT_EQ(msh.npoin, 0);
  par.NbrBlSym = 0;
  dravik_FreeParser(&par);
}

// Fields a caller puts in the record by hand carry their settings in it (rmaxref for the
// ratios): -rmax-fields is read with a solution file only, so a record without ratios refuses
// it, naming it, and one with them runs.
TEST_F(RunFolder, MemoryRoadTakesFieldRatiosFromItsRecordOnly) {
  const auto in = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(in.ok);
  std::vector<int> tri(4 * in.tri.size()), tet(4 * in.tet.size());
  for (size_t i = 0; i < in.tri.size(); ++i)
    for (int k = 0; k < 3; ++k) tri[4 * i + k] = in.tri[i][k];
  for (size_t i = 0; i < in.tet.size(); ++i)
    for (int k = 0; k < 4; ++k) tet[4 * i + k] = in.tet[i][k];
  for (const bool ratios : {false, true}) {
    DravikParser par{};
    dravik_IniParser(&par);
    par.nrm = 2;
    par.cmp = 300;
    par.RmaxSol = static_cast<double*>(std::malloc(sizeof(double)));
    par.RmaxSol[0] = 3.0;
    par.NbrRmaxSol = 1;
    par.MemCoef = 1;
    DravikMesh msh{};
    int code = -1;
    const std::string err = dravik::test::capture_stderr([&] {
      capture_stdout([&] {
        code = host_jump([&] {
          dravik_IniMesh(&par, &msh);
          dravik_MeshFromArray(&par, &msh, 0, nullptr, 3, static_cast<int>(in.ver.size()),
                               static_cast<int>(in.tri.size()), static_cast<int>(in.tet.size()), 0,
                               0, 0, reinterpret_cast<const kro_double3*>(in.ver.data()),
                               in.verref.data(), reinterpret_cast<const kro_int4*>(tri.data()),
                               in.triref.data(), reinterpret_cast<const kro_int4*>(tet.data()),
                               in.tetref.data(), nullptr, nullptr, nullptr);
          // One field, as a caller fills it: the record owns the arrays.
          msh.nuref = msh.netot = 1;
          msh.luref = static_cast<int*>(std::malloc(sizeof(int)));
          msh.luref[0] = -1;
          msh.ruref = static_cast<double*>(std::calloc(1, sizeof(double)));
          msh.nhrbx = msh.ntype = msh.neqns = msh.nttur = 0;
          msh.lhrbx = static_cast<kro_int3*>(std::calloc(1, sizeof(kro_int3)));
          msh.chrbx = static_cast<kro_double7*>(std::calloc(1, sizeof(kro_double7)));
          msh.untur = static_cast<double*>(std::calloc(1, sizeof(double)));
          msh.unkno = static_cast<double*>(std::calloc(msh.mpoin, sizeof(double)));
          for (int v = 1; v <= msh.npoin; ++v)
            msh.unkno[v - 1] = std::tanh(10 * (msh.coord[v - 1][0] - 0.5));
          if (ratios) {
            msh.rmaxref = static_cast<double*>(std::malloc(sizeof(double)));
            msh.rmaxref[0] = 3.0;
          }
          msh.iopt[DRAVIK_IOPT_METRIC_FROM_FIELDS - 1] = 1;
          dravik_runarray(par, &msh);
        });
      });
    });
    if (ratios) {
      EXPECT_EQ(code, 0) << err;
      EXPECT_GT(msh.npoin, static_cast<int>(in.ver.size()));
    } else {
      EXPECT_EQ(code, 15);
      EXPECT_EQ(err,
                "  ## ERROR: DRAVIK: -rmax-fields IS READ WITH THE FIELDS OF A SOLUTION FILE "
                "(-sol): THE FIELDS OF THIS RECORD CAME WITHOUT IT, AND THEIR RATIOS ARE THE "
                "RECORD'S rmaxref, WHICH IT DOES NOT HOLD \n");
      EXPECT_EQ(msh.npoin, static_cast<int>(in.ver.size()));
    }
    dravik_FreeMesh(&msh);
    dravik_FreeParser(&par);
  }
}

// ---- the same options through the command line and a handle ---------------------------------

// What a road leaves: the kernel option block it ran with, and the size of the mesh.
struct RoadEnd {
  std::vector<int> iopt;
  std::vector<double> dopt;
  int nv = 0, ne = 0;
};

RoadEnd road_end(const DravikMesh& m) {
  return {std::vector<int>(m.iopt, m.iopt + m.nopt), std::vector<double>(m.dopt, m.dopt + m.nopt),
          m.npoin, m.nelem};
}

// The cube adapted as a host of the handle interface does it: set up, the extent metric, then
// the run given `options`.
RoadEnd handle_road(const dravik::test::MeshFile& in, const char* options) {
  kroi_api h = kroi_new();
  EXPECT_EQ(kroi_setmaxsizes(h, 20000, 20000, 100000), 0);
  for (size_t i = 0; i < in.ver.size(); ++i)
    EXPECT_EQ(kroi_addvertex(h, in.ver[i].data(), in.verref[i]), 0);
  for (size_t f = 0; f < in.tri.size(); ++f)
    EXPECT_EQ(kroi_addtriangle(h, in.tri[f].data(), in.triref[f]), 0);
  for (const auto& t : in.tet) EXPECT_EQ(kroi_addtetrahedron(h, t.data(), 1), 0);
  int code = -1, rc = -1;
  capture_stdout([&] {
    code = host_jump([&] {
      EXPECT_EQ(kroi_setdatastructure(h), 0);
      EXPECT_EQ(kroi_setmeshmetric(h, nullptr), 0);
      rc = kroi_adapmesh(h, options);
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(rc, 0);
  const RoadEnd end = road_end(h->msh);
  kroi_free(h);
  return end;
}

TEST_F(RunFolder, HandleRunTakesTheOptionsOfTheCommandLine) {
  const auto in = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(in.ok);
  for (const std::string options :
       {"-hmax 0.2", "-hmax 0.3 -hmin 0.12 -hgrad 1.3 -qno-vol-swap -qreinsert"}) {
    SCOPED_TRACE(options);
    DravikInterface* ifp = dravik_NewInterface();
    const std::string cmd = "dravik -in cube -out line -imem 1 " + options;
    ASSERT_EQ(dravik_launch(cmd.c_str(), 0, nullptr, "log.txt", ifp), 1) << slurp("log.txt");
    const RoadEnd line = road_end(codeFromInterface(ifp)->msh);
    dravik_FreeInterface(ifp);

    const RoadEnd handle = handle_road(in, options.c_str());
    // Every slot alike: the bounds, and what the kernel derived from them.
    ASSERT_EQ(handle.iopt.size(), line.iopt.size());
    for (size_t k = 0; k < line.iopt.size(); ++k) {
      EXPECT_EQ(handle.iopt[k], line.iopt[k]) << "iopt(" << k + 1 << ")";
      EXPECT_EQ(handle.dopt[k], line.dopt[k]) << "dopt(" << k + 1 << ")";
    }
    // The handle prepares its record in its own vertex order, so the meshes agree in size
    // rather than vertex for vertex: the order decides which of the collapses that coarsen the
    // cube under its height target come first.
    EXPECT_NEAR(handle.nv, line.nv, 0.05 * line.nv);
    EXPECT_NEAR(handle.ne, line.ne, 0.05 * line.ne);
  }
}

// A handle of these capacities holding the mesh in, vertex by vertex.
kroi_api fed_handle(const dravik::test::MeshFile& in, int vertices, int triangles, int tets) {
  kroi_api k = kroi_new();
  EXPECT_EQ(kroi_setmaxsizes(k, vertices, triangles, tets), 0);
  for (size_t i = 0; i < in.ver.size(); ++i)
    EXPECT_EQ(kroi_addvertex(k, in.ver[i].data(), in.verref[i]), 0);
  for (size_t f = 0; f < in.tri.size(); ++f)
    EXPECT_EQ(kroi_addtriangle(k, in.tri[f].data(), in.triref[f]), 0);
  for (const auto& t : in.tet) EXPECT_EQ(kroi_addtetrahedron(k, t.data(), 1), 0);
  return k;
}

// Sets up k, gives it the extent metric and adapts it with options: the code the run returned,
// its standard output in out. No handle call jumps to the host.
int adapted(kroi_api k, const char* options, std::string& out) {
  int code = -1, rc = -1;
  out = capture_stdout([&] {
    code = host_jump([&] {
      EXPECT_EQ(kroi_setdatastructure(k), 0);
      EXPECT_EQ(kroi_setmeshmetric(k, nullptr), 0);
      rc = kroi_adapmesh(k, options);
    });
  });
  EXPECT_EQ(code, 0);
  return rc;
}

// The cube at size 0.1 through a handle. Sized for 8000 tetrahedra, the cavity operator runs
// out of element slots that no compaction gives back: the run ends with the memory code instead
// of handing back a half-adapted mesh as a success, saying which room ran out. Sized for 16000,
// its refusals are answered by compacting the mesh and trying again, and the run ends well, with
// no error line, with as many tetrahedra as with ten times the room (within the reordering the
// compactions make).
TEST_F(RunFolder, HandleRunShortOfRoomEndsWithTheMemoryCode) {
  const auto in = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(in.ok);
  const struct {
    int vertices;
    int code;
    bool refused;
  } cases[] = {{2000, 5, true}, {4000, 0, false}, {40000, 0, false}};
  int roomy = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertices);
    kroi_api k = fed_handle(in, c.vertices, c.vertices, 4 * c.vertices);
    int code = -1;
    std::string out;
    const std::string err =
        dravik::test::capture_stderr([&] { code = adapted(k, "-hmax 0.1", out); });
    EXPECT_EQ(code, c.code) << out << err;
    const bool refused = out.find("  ## ERROR: INSCAVITY: INCREASE MELEM ") != std::string::npos;
    EXPECT_EQ(refused, c.refused) << out;
    EXPECT_EQ(
        err.find("  ## ERROR: DRAVIK: THE MESH RAN OUT OF ROOM: IT IS NOT FULLY ADAPTED \n") !=
            std::string::npos,
        c.code == 5)
        << err;
    // Either way the record holds an adapted mesh the host may still read.
    EXPECT_GT(k->msh.npoin, 1000);
    if (c.code == 0) roomy = std::max(roomy, k->msh.nelem);
    if (c.code == 0) {
      EXPECT_NEAR(k->msh.nelem, roomy, 0.01 * roomy);
    }
    kroi_free(k);
  }
}

// Layers asked of a handle without a wall: refused at the door, the caller's mesh untouched.
TEST_F(RunFolder, HandleRunWithLayersButNoWallIsRefused) {
  const auto in = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(in.ok);
  kroi_api k = fed_handle(in, 20000, 20000, 100000);
  std::string out;
  int code = -1;
  const std::string err =
      dravik::test::capture_stderr([&] { code = adapted(k, "-hmax 0.2 -bl", out); });
  EXPECT_EQ(code, 15) << out;
  EXPECT_NE(err.find("  ## ERROR: DRAVIK: BOUNDARY LAYER OPTIONS GIVEN WITHOUT ANY WALL SURFACE"),
            std::string::npos)
      << err;
  EXPECT_EQ(k->msh.npoin, static_cast<int>(in.ver.size()));
  EXPECT_EQ(k->msh.nelem, static_cast<int>(in.tet.size()));
  kroi_free(k);
}

// A handle's record has no surface table of its own: the wall named for the run is the one the
// layers grow from. Three layers on the floor z = 0, the sides symmetry planes: every vertex of
// the floor has the layer vertices 0.01, 0.022 and 0.0364 above it, every tetrahedron is
// positive, and the volume is kept.
TEST_F(RunFolder, HandleRunGrowsLayersFromTheNamedWall) {
  const auto in = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(in.ok);
  kroi_api k = fed_handle(in, 20000, 20000, 100000);
  std::string out;
  const int code = adapted(k,
                           "-hmax 0.1 -bl-surf-ids 5 -bl-sym-ids 1-4 -bl-initial-spacing 0.01 "
                           "-bl-grow-factor 1.2 -bl-max-layer 3",
                           out);
  ASSERT_EQ(code, 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  const DravikMesh& m = k->msh;
  double total = 0.0, smallest = 1e30;
  for (int e = 0; e < m.nelem; ++e) {
    const int* t = m.intmat[e];
    if (t[0] <= 0) continue;
    const double* a = m.coord[t[0] - 1];
    double u[3][3];
    for (int j = 0; j < 3; ++j)
      for (int d = 0; d < 3; ++d) u[j][d] = m.coord[t[j + 1] - 1][d] - a[d];
    const double v = (u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
                      u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
                      u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0])) /
                     6.0;
    total += v;
    smallest = std::min(smallest, v);
  }
  EXPECT_GT(smallest, 0.0);
  EXPECT_NEAR(total, 1.0, 1e-9);
  int floor = 0;
  for (int i = 0; i < m.npoin; ++i) {
    const double* p = m.coord[i];
    if (std::fabs(p[2]) > 1e-12) continue;
    ++floor;
    for (double h : {0.01, 0.022, 0.0364}) {
      bool found = false;
      for (int j = 0; j < m.npoin && !found; ++j)
        found = std::fabs(m.coord[j][0] - p[0]) < 1e-9 && std::fabs(m.coord[j][1] - p[1]) < 1e-9 &&
                std::fabs(m.coord[j][2] - h) < 1e-9;
      EXPECT_TRUE(found) << p[0] << " " << p[1] << " height " << h;
    }
  }
  EXPECT_GT(floor, 0);
  kroi_free(k);
}

// ---- option values at the door ----------------------------------------------------------------

// A record filled by hand meets the rule the words meet: a value that differs from its default
// lies in its option's range, -hmin is not above -hmax, a -bl-data file can be read. The run
// ends before it reads its mesh, and writes nothing.
TEST_F(RunFolder, FileRoadRefusesRecordValuesOutOfRange) {
  const struct {
    void (*edit)(DravikParser&);
    int code;
    const char* says;  // on standard error
  } cases[] = {
      {[](DravikParser& p) { p.hmax = -0.1; }, 15,
       "  ## ERROR: DRAVIK: -hmax TAKES A FINITE SIZE >= 1e-30, NOT -0.1 \n"},
      {[](DravikParser& p) { p.cmp = -5.0; }, 15,
       "  ## ERROR: DRAVIK: -c TAKES A COMPLEXITY > 0, NOT -5 \n"},
      {[](DravikParser& p) { p.hgra = std::nan(""); }, 15,
       "  ## ERROR: DRAVIK: -hgrad TAKES A GRADATION >= 1, NOT nan \n"},
      {[](DravikParser& p) { p.MemCoef = -3; }, 15,
       "  ## ERROR: DRAVIK: -imem TAKES A MEMORY COEFFICIENT >= 1, NOT -3 \n"},
      {[](DravikParser& p) { p.nproc = -2; }, 15,
       "  ## ERROR: DRAVIK: -nproc TAKES A THREAD COUNT >= 0, NOT -2 \n"},
      {[](DravikParser& p) { p.blSiz = 1e-300; }, 15,
       "  ## ERROR: DRAVIK: -bl-initial-spacing TAKES A FINITE SIZE >= 1e-30, NOT 1e-300 \n"},
      {[](DravikParser& p) { p.blFac = 0.5; }, 15,
       "  ## ERROR: DRAVIK: -bl-grow-factor TAKES A GROWTH FACTOR IN [1, 10], NOT 0.5 \n"},
      {[](DravikParser& p) {
         p.hmin = 1.0;
         p.hmax = 0.1;
       },
       15, "  ## ERROR: DRAVIK: -hmin 1 IS ABOVE -hmax 0.1 \n"},
      {[](DravikParser& p) { std::strcpy(p.BLDataFileName, "nosuch.txt"); }, 14,
       "  ## ERROR: DRAVIK: CANNOT OPEN THE -bl-data FILE nosuch.txt \n"},
      // A count whose list was never filled: nothing to read it from.
      {[](DravikParser& p) { p.NbrBlSurf = 3; }, 15,
       "  ## ERROR: DRAVIK: THE OPTION RECORD COUNTS VALUES OF -bl-surf-ids AND HOLDS NO LIST OF "
       "THEM \n"},
      {[](DravikParser& p) { p.NbrNrmSol = 1; }, 15,
       "  ## ERROR: DRAVIK: THE OPTION RECORD COUNTS VALUES OF -normalize-fields AND HOLDS NO "
       "LIST OF THEM \n"},
      {[](DravikParser& p) {
         p.RmaxSol = static_cast<double*>(std::malloc(2 * sizeof(double)));
         p.RmaxSol[0] = 3.0;
         p.RmaxSol[1] = 0.5;
         p.NbrRmaxSol = 2;
       },
       15, "  ## ERROR: DRAVIK: -rmax-fields TAKES A RATIO >= 1 FOR EACH FIELD, NOT 0.5 \n"},
      // Values the words refuse, put in by hand.
      {[](DravikParser& p) { p.GeoApp = -1.0; }, 15,
       "  ## ERROR: DRAVIK: -geoapp TAKES A COSINE IN (0, 1], NOT -1 \n"},
      {[](DravikParser& p) { p.nunit = 0; }, 15,
       "  ## ERROR: DRAVIK: -nunit TAKES AN ITERATION COUNT >= 1, NOT 0 \n"},
      {[](DravikParser& p) { p.Steiner = 5; }, 15,
       "  ## ERROR: DRAVIK: -steiner TAKES A STEINER MODE 0, 1 OR 2, NOT 5 \n"},
      {[](DravikParser& p) {
         p.ErrSol = static_cast<double*>(std::malloc(sizeof(double)));
         p.ErrSol[0] = -1.0;
         p.NbrErrSol = 1;
       },
       15, "  ## ERROR: DRAVIK: -error-fields TAKES AN ERROR LEVEL > 0 FOR EACH FIELD, NOT -1 \n"},
      // A log over the input would replace it (the record roads open none, and refuse it alike).
      {[](DravikParser& p) { p.logFile = strdup("cube.mesh"); }, 15,
       "  ## ERROR: DRAVIK: THE LOG FILE cube.mesh WOULD REPLACE cube.mesh, THE FILE -in READS: "
       "NAME THE LOG ANOTHER FILE \n"},
  };
  for (const auto& c : cases) {
    DravikParser par =
        parsed({"dravik", "-in", "cube", "-met", "cube", "-out", "road", "-imem", "1"});
    c.edit(par);
    int code = -1;
    std::string out;
    const std::string err = dravik::test::capture_stderr(
        [&] { out = capture_stdout([&] { code = host_jump([&] { dravik_run(par); }); }); });
    EXPECT_EQ(code, c.code) << c.says << out;
    EXPECT_EQ(err, c.says);
    EXPECT_EQ(files(), (std::set<std::string>{"cube.mesh", "cube.sol"})) << c.says;
  }
}

// The options of a handle's run go through the same rule, before the caller's mesh is touched;
// so do the layer surfaces and the first height, once the mesh is known, and the words only a
// run on a mesh file can honour.
TEST_F(RunFolder, HandleRunRefusesOptionValuesOutOfRange) {
  const auto in = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(in.ok);
  const struct {
    const char* options;
    int code;
    const char* says;
  } cases[] = {
      {"-hmax -0.1", 15, "  ## ERROR: DRAVIK: -hmax TAKES A FINITE SIZE >= 1e-30, NOT -0.1 \n"},
      {"-hmin 1 -hmax 0.1", 15, "  ## ERROR: DRAVIK: -hmin 1 IS ABOVE -hmax 0.1 \n"},
      {"-hmax 0.2 -hybrid-domn-ids ,", 15,
       "  ## ERROR: DRAVIK: -hybrid-domn-ids \",\" NAMES NO DOMAIN: GIVE THE REFERENCES OF THE "
       "DOMAINS TO KEEP AS THEY ARE \n"},
      // The cube's tetrahedra carry domain 1: the run said none did.
      {"-hmax 0.2 -hybrid-domn-ids 1", 15,
       "  ## ERROR: DRAVIK: -hybrid-domn-ids NAMES DOMAIN 1, WHICH ONLY A MESH READ FROM A FILE "
       "KEEPS AS IT IS: A MESH GIVEN AS ARRAYS IS ADAPTED WHOLE (RUN dravik -in ON ITS FILE, OR "
       "LEAVE THE OPTION OUT) \n"},
      {"-hmax 0.2 -rmax-fields 0.5", 15,
       "  ## ERROR: DRAVIK: -rmax-fields TAKES A RATIO >= 1 FOR EACH FIELD, NOT 0.5 \n"},
      {"-hmax 0.2 -bl-data nosuch.txt", 14,
       "  ## ERROR: DRAVIK: CANNOT OPEN THE -bl-data FILE nosuch.txt \n"},
      {"-hmax 0.2 -bl-surf-ids 5 -bl-sym-ids 4-5 -bl-initial-spacing 0.01", 15,
       "  ## ERROR: DRAVIK: SURFACE 5 IS NAMED BOTH A WALL (-bl-surf-ids) AND A SYMMETRY PLANE "
       "(-bl-sym-ids): NAME IT IN ONE OF THEM \n"},
      {"-hmax 0.2 -bl-surf-ids 5 -bl-initial-spacing 1e300", 15,
       "  ## ERROR: DRAVIK: -bl-initial-spacing 1e+300 IS LARGER THAN THE MESH (THE DIAGONAL OF "
       "ITS BOUNDING BOX IS 1.73205): NO LAYER CAN FIT \n"},
      {"-hmax 0.2 -geoapp -1", 15,
       "  ## ERROR: DRAVIK: -geoapp TAKES A COSINE IN (0, 1], NOT -1 \n"},
      {"-hmax 0.2 -fun 8", 15,
       "  ## ERROR: DRAVIK: -fun TAKES AN ANALYTIC METRIC 1 TO 6 OR AN ANALYTIC FIELD 10 TO 15, "
       "NOT "
       "8 \n"},
      {"-hmax '0.2", 15,
       "  ## ERROR: DRAVIK: THE QUOTE ' AT CHARACTER 7 OF THE WORDS IS NOT CLOSED: CLOSE IT, OR "
       "THE WORD WOULD RUN TO THE END \n"},
  };
  for (const auto& c : cases) {
    kroi_api k = fed_handle(in, 20000, 20000, 100000);
    int code = -1;
    std::string out;
    const std::string err =
        dravik::test::capture_stderr([&] { code = adapted(k, c.options, out); });
    EXPECT_EQ(code, c.code) << c.options << out;
    EXPECT_EQ(err, c.says) << c.options;
    EXPECT_EQ(k->msh.npoin, static_cast<int>(in.ver.size())) << c.options;
    EXPECT_EQ(k->msh.nelem, static_cast<int>(in.tet.size())) << c.options;
    kroi_free(k);
  }
}

// Words that would leave the mesh as it is without them are refused on a handle's run as on the
// host, before the caller's mesh is touched, and the words beside them run; the cube has one
// domain and no field.
TEST_F(RunFolder, HandleRunRefusesWordsThatChangeNothing) {
  const auto in = dravik::test::read_mesh_file("cube.mesh");
  ASSERT_TRUE(in.ok);
  const char* const kNoField =
      " ACTS ON THE HESSIANS OF A SOLUTION FIELD, AND THIS RUN HAS NONE: GIVE THE FIELD WITH -sol "
      "(\"sensor\" ON AN ARRAY RUN) \n";
  const struct {
    std::string options, says;  // no line: the run goes on
  } cases[] = {
      {"-hmax 0.3 -geodev 1 -no-geoapp-surf",
       "-geodev BOUNDS THE ANGLE OF THE CURVATURE SIZES OF THE WALLS, AND -no-geoapp-surf SIZES "
       "NONE BY THEIR CURVATURE \n"},
      {"-hmax 0.3 -geodev 1", ""},
      {"-hmax 0.3 -discard-hessian-domn-ids 7",
       "-discard-hessian-domn-ids NAMES DOMAIN 7, WHICH NO TETRAHEDRON OF THE MESH CARRIES \n"},
      {"-hmax 0.3 -keep-domn-ids 7",
       "-keep-domn-ids NAMES DOMAIN 7, WHICH NO TETRAHEDRON OF THE MESH CARRIES \n"},
      {"-hmax 0.3 -blend-domn-ids 7",
       "-blend-domn-ids NAMES DOMAIN 7, WHICH NO TETRAHEDRON OF THE MESH CARRIES \n"},
      {"-hmax 0.3 -keep-surf-ids 77",
       "-keep-surf-ids NAMES SURFACE 77, WHICH NO BOUNDARY TRIANGLE OF THE MESH CARRIES \n"},
      {"-hmax 0.3 -keep-line-ids 77",
       "-keep-line-ids NAMES LINE 77, WHICH NO RIDGE OR LINE EDGE OF THE MESH CARRIES \n"},
      {"-hmax 0.3 -recover-surf-ids 77",
       "-recover-surf-ids NAMES SURFACE 77, WHICH NO BOUNDARY TRIANGLE OF THE MESH CARRIES \n"},
      {"-hmax 0.3 -geoapp-surf-ids 77 -geotol 0.05",
       "-geoapp-surf-ids NAMES SURFACE 77, WHICH NO BOUNDARY TRIANGLE OF THE MESH CARRIES \n"},
      {"-hmax 0.3 -fullpk",
       "-fullpk CURVES THE TESSELLATION OF A CAD MODEL MESHED AT A DEGREE ABOVE 1 (-cad WITHOUT "
       "-in, WITH -pk 2 TO 4): THE ADAPTATION OF A MESH DOES NOT READ IT \n"},
      {"-hmax 0.3 -bl-surf-ids 1 -bl-hessian-correction",
       std::string("-bl-hessian-correction") + kNoField},
      {"-hmax 0.3 -bl-surf-ids 1 -yplus 1e-4", std::string("-yplus") + kNoField},
      {"-hmax 0.3 -bl-surf-ids 1 -discard-hessian-yplus 10",
       std::string("-discard-hessian-yplus") + kNoField},
      // A handle's run has no field to give a ratio of its own; the run's ratio cuts its metric.
      {"-hmax 0.3 -rmax-fields 3",
       "-rmax-fields BOUNDS THE SIZE RATIO OF THE METRIC OF EACH SOLUTION FIELD, AND THIS RUN HAS "
       "NONE: GIVE THE FIELDS WITH -sol (\"sensor\" ON AN ARRAY RUN), OR THE RATIO WITH -rmax \n"},
      {"-hmax 0.3 -rmax 3", ""},
  };
  for (const auto& c : cases) {
    kroi_api k = fed_handle(in, 20000, 20000, 100000);
    int code = -1;
    std::string out;
    const std::string err =
        dravik::test::capture_stderr([&] { code = adapted(k, c.options.c_str(), out); });
    if (c.says.empty()) {
      EXPECT_EQ(code, 0) << c.options << out << err;
      EXPECT_EQ(err.find("## ERROR"), std::string::npos) << c.options << err;
    } else {
      EXPECT_EQ(code, 15) << c.options << out;
      EXPECT_EQ(err, "  ## ERROR: DRAVIK: " + c.says) << c.options;
      EXPECT_EQ(k->msh.npoin, static_cast<int>(in.ver.size())) << c.options;
    }
    kroi_free(k);
  }
}

// ---- curved walls on every road ---------------------------------------------------------------

// Six times the signed volume of tetrahedron e (from 0) of a mesh record.
double six_volume(const DravikMesh& m, int e) {
  const double* o = m.coord[m.intmat[e][0] - 1];
  double d[3][3];
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) d[k][c] = m.coord[m.intmat[e][k + 1] - 1][c] - o[c];
  return d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
         d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
         d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
}

// The volume of the tetrahedra of a mesh record.
double record_volume(const DravikMesh& m) {
  double six = 0;
  for (int e = 0; e < m.nelem; ++e) six += six_volume(m, e);
  return six / 6;
}

// The unit cube minus a ball of radius 0.2 at -hmax 0.5, through the argument vector, the
// option record (a file, then arrays) and a handle: the ball keeps what it encloses within
// 3 % on every road, where the size alone would cut it down by a quarter.
TEST_F(RunFolder, EveryRoadKeepsTheCurvedWall) {
  std::filesystem::copy_file(dravik::test::data_path("box-ball.mesh"), "box-ball.mesh");
  const auto in = dravik::test::read_mesh_file("box-ball.mesh");
  ASSERT_TRUE(in.ok);
  const double ball = 1 - dravik::test::mesh_figures(in, {}, 0.7, 1.4).volume;
  std::map<std::string, double> kept;
  DravikInterface* ifp = dravik_NewInterface();
  ASSERT_EQ(
      dravik_launch("dravik -in box-ball -out line -imem 1 -hmax 0.5", 0, nullptr, "log.txt", ifp),
      1)
      << slurp("log.txt");
  kept["launch"] = 1 - record_volume(codeFromInterface(ifp)->msh);
  dravik_FreeInterface(ifp);

  DravikParser par =
      parsed({"dravik", "-in", "box-ball", "-out", "road", "-imem", "1", "-hmax", "0.5"});
  int code = -1;
  capture_stdout([&] { code = host_jump([&] { dravik_run(par); }); });
  ASSERT_EQ(code, 0);
  const auto out = dravik::test::read_mesh_file("road.mesh");
  ASSERT_TRUE(out.ok);
  kept["run"] = 1 - dravik::test::mesh_figures(out, {}, 0.7, 1.4).volume;

  DravikParser arr{};
  DravikMesh msh{};
  capture_stdout([&] {
    code = host_jump([&] {
      fill_record(in, 0.5, arr, msh);
      dravik_runarray(arr, &msh);
    });
  });
  ASSERT_EQ(code, 0);
  kept["runarray"] = 1 - record_volume(msh);
  dravik_FreeMesh(&msh);
  dravik_FreeParser(&arr);

  kroi_api k = fed_handle(in, 20000, 20000, 100000);
  std::string log;
  ASSERT_EQ(adapted(k, "-hmax 0.5", log), 0);
  kept["handle"] = 1 - record_volume(k->msh);
  kroi_free(k);
  ASSERT_EQ(kept.size(), 4u);
  for (const auto& [road, b] : kept) EXPECT_GT(b, 0.97 * ball) << road;
}

// The complexity of the record's metric over its tetrahedra (the metric packed m11 m12 m13 m22
// m23 m33), the vertex values of sqrt det averaged over each tetrahedron.
double record_complexity(const DravikMesh& m) {
  double sum = 0;
  for (int e = 0; e < m.nelem; ++e) {
    double s = 0;
    for (int k = 0; k < 4; ++k) {
      const double* q = m.usrmet1[m.intmat[e][k] - 1];
      s += std::sqrt(std::fabs(q[0] * (q[3] * q[5] - q[4] * q[4]) -
                               q[1] * (q[1] * q[5] - q[4] * q[2]) +
                               q[2] * (q[1] * q[4] - q[3] * q[2])));
    }
    sum += std::fabs(six_volume(m, e)) / 6 * s / 4;
  }
  return sum;
}

// The unit cube minus a ball of radius 0.2 at -c 2000: the ball's curvature sizes count against
// the complexity on every road, which each meets within a few percent (where the sizes of the
// walls came on top of a metric normalised before them, the mesh ended a third short of it).
TEST_F(RunFolder, EveryRoadMeetsTheComplexityWithTheWallsSizes) {
  std::filesystem::copy_file(dravik::test::data_path("box-ball.mesh"), "box-ball.mesh");
  const auto in = dravik::test::read_mesh_file("box-ball.mesh");
  ASSERT_TRUE(in.ok);
  std::map<std::string, double> got;
  DravikInterface* ifp = dravik_NewInterface();
  ASSERT_EQ(
      dravik_launch("dravik -in box-ball -out line -imem 1 -c 2000", 0, nullptr, "log.txt", ifp), 1)
      << slurp("log.txt");
  got["launch"] = record_complexity(codeFromInterface(ifp)->msh);
  dravik_FreeInterface(ifp);

  DravikParser par =
      parsed({"dravik", "-in", "box-ball", "-out", "road", "-imem", "1", "-c", "2000"});
  int code = -1;
  capture_stdout([&] { code = host_jump([&] { dravik_run(par); }); });
  ASSERT_EQ(code, 0);
  got["run"] = dravik::test::metric_complexity(dravik::test::read_mesh_file("road.mesh"),
                                               dravik::test::read_metric_file("road.sol"));

  DravikParser arr{};
  DravikMesh msh{};
  capture_stdout([&] {
    code = host_jump([&] {
      fill_record(in, 1e30, arr, msh);
      arr.cmp = 2000;
      dravik_runarray(arr, &msh);
    });
  });
  ASSERT_EQ(code, 0);
  got["runarray"] = record_complexity(msh);
  dravik_FreeMesh(&msh);
  dravik_FreeParser(&arr);

  kroi_api k = fed_handle(in, 20000, 20000, 100000);
  std::string log;
  ASSERT_EQ(adapted(k, "-c 2000", log), 0);
  got["handle"] = record_complexity(k->msh);
  kroi_free(k);
  ASSERT_EQ(got.size(), 4u);
  for (const auto& [road, c] : got) EXPECT_NEAR(c / 2000, 1.0, 0.06) << road << " " << c;
}

// ---- hexahedra split on reading ---------------------------------------------------------------

TEST_F(RunFolder, HexahedraOnlyMeshIsSplitAndAdapted) {
  std::filesystem::copy_file(dravik::test::data_path("hexes.mesh"), "hexes.mesh");
  DravikParser par =
      parsed({"dravik", "-in", "hexes", "-out", "split", "-split-hybrid-domn", "-imem", "1"});
  int code = -1;
  capture_stdout([&] { code = host_jump([&] { dravik_run(par); }); });
  ASSERT_EQ(code, 0);
  const auto mesh = dravik::test::read_mesh_file("split.mesh");
  ASSERT_TRUE(mesh.ok);
  ASSERT_FALSE(mesh.tet.empty());

  // Each face of a tetrahedron, keyed by its sorted vertices, with the orientation it is met in
  // (+1 or -1 for an even or odd rotation of the sorted order).
  std::map<std::array<int, 3>, std::vector<int>> faces;
  double total = 0, smallest = 1e30;
  for (const auto& t : mesh.tet) {
    const auto& a = mesh.ver[t[0] - 1];
    const auto& b = mesh.ver[t[1] - 1];
    const auto& c = mesh.ver[t[2] - 1];
    const auto& d = mesh.ver[t[3] - 1];
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) u[k] = b[k] - a[k], v[k] = c[k] - a[k], w[k] = d[k] - a[k];
    const double vol = (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                        u[2] * (v[0] * w[1] - v[1] * w[0])) /
                       6.0;
    total += vol;
    smallest = std::min(smallest, vol);
    // Outward faces of a positive tetrahedron.
    const std::array<std::array<int, 3>, 4> out = {
        {{t[1], t[2], t[3]}, {t[0], t[3], t[2]}, {t[0], t[1], t[3]}, {t[0], t[2], t[1]}}};
    for (auto f : out) {
      int swaps = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2 - i; ++j)
          if (f[j] > f[j + 1]) std::swap(f[j], f[j + 1]), ++swaps;
      faces[f].push_back(swaps % 2 == 0 ? 1 : -1);
    }
  }
  EXPECT_GT(smallest, 0.0);
  EXPECT_NEAR(total, 8.0, 1e-9);
  // Inner faces are shared by exactly two tetrahedra, seen from opposite sides; the faces met
  // once are the boundary triangles of the output, which lie on the box.
  std::set<std::array<int, 3>> once;
  for (const auto& [f, sides] : faces) {
    ASSERT_LE(sides.size(), 2u);
    if (sides.size() == 2)
      EXPECT_EQ(sides[0] + sides[1], 0);
    else
      once.insert(f);
  }
  std::set<std::array<int, 3>> boundary;
  for (auto f : mesh.tri) {
    std::sort(f.begin(), f.end());
    boundary.insert(f);
  }
  EXPECT_EQ(once, boundary);
  for (const auto& f : boundary) {
    bool on_box = false;
    for (int k = 0; k < 3; ++k) {
      bool all0 = true, all2 = true;
      for (int v : f) {
        all0 &= mesh.ver[v - 1][k] == 0.0;
        all2 &= mesh.ver[v - 1][k] == 2.0;
      }
      on_box |= all0 || all2;
    }
    EXPECT_TRUE(on_box);
  }
}

}  // namespace

// The end of a run says what became of the mesh: a shortage of room first (5), then an operator
// that failed and left part of the mesh undone (4); a run with neither ends normally.
TEST(RunEnd, AFailedOperatorEndsTheRunWithTheOperatorCode) {
  struct Case {
    const char* name;
    bool room, failed;
    int code;
    const char* line;
  } cases[] = {
      {"nothing noted", false, false, 0, nullptr},
      {"an operator failed", false, true, 4,
       "  ## ERROR: DRAVIK: AN OPERATOR FAILED: o.mesh IS WRITTEN BUT NOT FULLY ADAPTED \n"},
      {"short of room and a failure", true, true, 5,
       "  ## ERROR: DRAVIK: THE MESH RAN OUT OF ROOM: o.mesh IS WRITTEN BUT NOT FULLY ADAPTED \n"},
  };
  for (const Case& c : cases) {
    int code = -1;
    const std::string err = dravik::test::capture_stderr([&] {
      code = dravik::catch_exit([&] {
        if (c.room) dravik::detail::note_short_of_room();
        if (c.failed) dravik::detail::note_operator_failure();
        dravik::detail::end_if_short_of_room("o.mesh");
      });
    });
    EXPECT_EQ(code, c.code) << c.name;
    if (c.line == nullptr)
      EXPECT_EQ(err, "") << c.name;
    else
      EXPECT_EQ(err, c.line) << c.name;
  }
  // The note is the run's own: the next run ends normally.
  EXPECT_EQ(dravik::catch_exit([] { dravik::detail::end_if_operator_failed("o.mesh"); }), 0);
}
