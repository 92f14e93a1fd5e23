// The global surface adaptation on the unit cube: the switch that skips it, the short-edge
// table that must not share a column with the pairs it lists, its diagnostic files, and a whole
// pass at size 0.1 that leaves a valid mesh near unit length with its corners and ridge lines
// untouched and its surface points on their faces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/compaction.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/surface/surface_pass/global_surface_adaptation.h"
#include "global_adaptation_call.h"
#include "tests/core/io/work_dir.h"

namespace dravik::test {
namespace {

TEST(GlobalSurfaceAdaptation, WithoutTheSurfaceSwitchOnlyTheSkipMessage) {
  SurfacePassMesh s("cube.mesh", 0.1, 2000);
  s.io(DRAVIK_IOPT_ADAPT_SURFACE) = 0;
  const std::vector<int> bface = s.m().bface;
  const std::vector<double> coord = s.m().coord;
  std::string out;
  EXPECT_EQ(run_adapsrfglo(s, &out), 0);
  EXPECT_EQ(out, "  Surface Mesh adaptation skipped \n");
  EXPECT_EQ(s.m().bface, bface);
  EXPECT_EQ(s.m().coord, coord);
}

// Every linked edge of the cube is short at size 5: with exactly the room for them in the pair
// half of inpoed, each comes out once, however often the front names its faces.
TEST(GlobalSurfaceAdaptation, TheShortEdgeTableStartsAfterTheLastPair) {
  SurfacePassMesh s("cube.mesh", 5.0, 10);
  KernelMesh& k = s.m();
  std::set<std::pair<int, int>> edges;
  const int ends[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  std::vector<int> lefro;
  for (int pass = 0; pass < 2; ++pass)
    for (int f = 1; f <= k.nface; ++f) {
      lefro.push_back(f);
      for (auto& e : ends) {
        const int a = k.face(e[0], f), b = k.face(e[1], f);
        edges.insert({std::min(a, b), std::max(a, b)});
      }
    }
  const int nedge = static_cast<int>(edges.size());
  const int medge = 2 * nedge;
  std::vector<int> inpoed(2 * medge, 0), ledg1(k.npoin, 0), lpoin(k.npoin, 0);
  std::vector<double> vedge(medge, 0);
  detail::MeshView v{
      .opt = {.izor = s.c.izor(), .nopt = 500, .iopt = s.iopt.data(), .dopt = s.dopt.data()},
      .mesh =
          {.ndimn = 3, .nnode = 4, .npoin = &k.npoin, .nface = &k.nface, .coord = k.coord.data()},
      .bnd = {.bface = k.bface.data(), .fsufa = k.fsufa.data(), .lpoib = s.c.d.lpoib.data()},
      .metric = {.met = s.c.met.data()},
      .stamps = {.lpoin = lpoin.data(), .pmark = s.c.pmark.data(), .mark = &s.c.mark},
      .edges = {
          .medge = medge, .inpoed = inpoed.data(), .ledg1 = ledg1.data(), .vedge = vedge.data()}};
  int nesho = -1;
  std::string out;
  int ierro = -1;
  out = capture_stdout([&] {
    ierro = detail::short_front_edges(v, static_cast<int>(lefro.size()), lefro.data(), &nesho);
  });
  EXPECT_EQ(ierro, 0) << out;
  EXPECT_EQ(out, "");
  ASSERT_EQ(nesho, nedge);
  std::set<std::pair<int, int>> got;
  for (int i = 0; i < nesho; ++i) {
    const int f = inpoed[2 * i], e = inpoed[2 * i + 1];
    const int a = k.face(ends[e - 1][0], f), b = k.face(ends[e - 1][1], f);
    got.insert({std::min(a, b), std::max(a, b)});
  }
  EXPECT_EQ(got, edges);
}

// The surface stage of "-snew" up to the global pass and the compaction after it, at size 0.1.
TEST(GlobalSurfaceAdaptation, TheCubeComesOutValidOnItsFacesNearUnitLength) {
  SurfacePassMesh s("cube.mesh", 0.1, 6000);
  KernelMesh& k = s.m();
  // The corners and line points as they are: this pass leaves the ridge lines alone.
  std::set<std::array<double, 3>> ridge0;
  for (int ip = 1; ip <= k.npoin; ++ip)
    if (s.kind(ip) == 0 || s.kind(ip) == 1)
      ridge0.insert({k.xyz(ip)[0], k.xyz(ip)[1], k.xyz(ip)[2]});
  // The pass keeps the faces its insertions free in a list of its own, mface long: the
  // caller's ledg2 (medge long) is not written.
  std::fill(s.ledg2.begin(), s.ledg2.end(), -3);
  std::string out;
  ASSERT_EQ(run_adapsrfglo(s, &out), 0) << out.substr(0, 2000);
  EXPECT_EQ(s.imem, 0);
  EXPECT_EQ(std::count(s.ledg2.begin(), s.ledg2.end(), -3), static_cast<long>(s.ledg2.size()));
  {
    int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
    CavityMesh& c = s.c;
    std::vector<int> lelem(c.melem), lface(c.mface), ledge(c.melem);
    cmpmsh4(&nopt, s.iopt.data(), c.izor(), &ndimn, &nnode, &k.npoin, &c.d.nboun, &k.nelem,
            &k.nface, &nconi, &nconr, k.coord.data(), k.intmat.data(), k.esuel.data(),
            k.bface.data(), k.fsufa.data(), k.lfasu.data(), c.d.lpoib.data(), c.d.bconi.data(),
            c.bconr.data(), c.lpoin.data(), c.pmark.data(), lelem.data(), lface.data(), &c.mark,
            s.base.data(), c.colpoi.data(), c.coltet.data(), c.met.data(), c.velem.data(),
            c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), ledge.data(),
            s.gerbk.data());
  }
  // Every tetrahedron positive, by its determinant, and the volume whole.
  double volume = 0;
  for (int e = 1; e <= k.nelem; ++e) {
    const double* p[4];
    for (int j = 0; j < 4; ++j) p[j] = k.xyz(k.tet(j + 1, e));
    double a[3][3];
    for (int r = 0; r < 3; ++r)
      for (int d = 0; d < 3; ++d) a[r][d] = p[r + 1][d] - p[0][d];
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    EXPECT_GT(det, 0) << e;
    volume += det / 6;
  }
  EXPECT_NEAR(volume, 1.0, 1e-12);
  EXPECT_EQ(s.c.check(), "");
  int icall = 0, ip0 = 0, nfac0 = 0, nnode = 4, ierro = 0;
  checkhashefr(s.c.izor(), &icall, &ip0, &nnode, &nfac0, &k.nface, k.bface.data(), k.fsufa.data(),
               k.lfasu.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  // Corners and line points untouched; surface points on a side of the cube.
  std::set<std::array<double, 3>> ridge;
  int surface = 0;
  for (int ip = 1; ip <= k.npoin; ++ip) {
    const double* x = k.xyz(ip);
    if (s.kind(ip) == 0 || s.kind(ip) == 1) ridge.insert({x[0], x[1], x[2]});
    if (s.kind(ip) != 2) continue;
    ++surface;
    double off = 1;
    for (int d = 0; d < 3; ++d) off = std::min({off, std::fabs(x[d]), std::fabs(x[d] - 1)});
    EXPECT_LE(off, 1e-12) << ip;
  }
  EXPECT_EQ(ridge, ridge0);
  EXPECT_GT(surface, 100);
  const auto lengths = s.surface_edge_lengths();
  const auto unit =
      std::count_if(lengths.begin(), lengths.end(), [](double l) { return l > 0.71 && l < 1.41; });
  EXPECT_GE(unit, 0.8 * static_cast<double>(lengths.size()));
}

// The pass's diagnostic files: the mesh and metric after the coarsening and at the end, the
// face qualities after each regeneration and the regenerated patch, from verbosity 2 only.
TEST(GlobalSurfaceAdaptation, DiagnosticFilesFromVerbosityTwo) {
  std::set<std::string> dumps = {
      "surf-coarse.meshb", "surf-coarse.solb", "surf-coarse-met.meshb", "surf-coarse-met.solb",
      "surf.meshb",        "surf.solb",        "surf-opt.meshb",        "surf-opt.solb"};
  // Each of the six sides is regenerated: its patch goes to a file of its own.
  for (int side = 1; side <= 6; ++side)
    for (const char* ext : {".meshb", ".solb"})
      dumps.insert("surf-id." + std::to_string(side) + ext);
  for (int verbosity : {1, 2}) {
    SCOPED_TRACE(verbosity);
    SurfacePassMesh s("cube.mesh", 0.25, 2000);
    s.io(DRAVIK_IOPT_VERBOSITY) = verbosity;
    WorkDir dir;
    ASSERT_TRUE(dir.entered());
    std::string out;
    ASSERT_EQ(run_adapsrfglo(s, &out), 0);
    std::set<std::string> written;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.file_size() > 0) written.insert(e.path().filename().string());
    if (verbosity < 2) {
      EXPECT_EQ(written, std::set<std::string>{});
      continue;
    }
    for (const std::string& name : dumps) EXPECT_TRUE(written.count(name)) << name;
  }
}

// Both generators give the same points in the same order; only the default one keeps germ
// links, in the edge table the coarsening used before.
TEST(GlobalSurfaceAdaptation, TheSecondGeneratorGivesTheSameSurfaceWithoutGermLinks) {
  std::vector<double> coord[2];
  std::vector<int> bface[2], inpoed[2];
  for (int p2 : {0, 1}) {
    SurfacePassMesh s("cube.mesh", 0.25, 2000);
    s.io(DRAVIK_IOPT_CURVED_ORDER) = p2;
    std::string out;
    ASSERT_EQ(run_adapsrfglo(s, &out), 0);
    coord[p2].assign(s.m().coord.begin(), s.m().coord.begin() + 3 * s.m().npoin);
    bface[p2].assign(s.m().bface.begin(), s.m().bface.begin() + 4 * s.m().nface);
    inpoed[p2] = s.inpoed;
  }
  EXPECT_EQ(coord[0], coord[1]);
  EXPECT_EQ(bface[0], bface[1]);
  EXPECT_NE(inpoed[0], inpoed[1]);
}

// A closed surface without ridge lines: its regeneration starts from one point, the first
// vertex of its first face, and closes over a valid volume.
TEST(GlobalSurfaceAdaptation, ASphereWithoutLinesGrowsFromOnePointAndCloses) {
  const std::string dir = temp_dir();
  {
    std::ifstream in(data_path("sphere.mesh"));
    std::ofstream o(dir + "/sphere.mesh");
    std::string line;
    bool skip = false;
    while (std::getline(in, line)) {
      if (line.find("Edges") != std::string::npos) skip = true;
      if (line.find("Triangles") != std::string::npos) skip = false;
      if (!skip) o << line << "\n";
    }
  }
  const char* was = getenv("DRAVIK_TEST_DATA");
  const std::string keep = was != nullptr ? was : "";
  setenv("DRAVIK_TEST_DATA", dir.c_str(), 1);
  SurfacePassMesh s("sphere.mesh", 0.3, 4000);
  if (was != nullptr)
    setenv("DRAVIK_TEST_DATA", keep.c_str(), 1);
  else
    unsetenv("DRAVIK_TEST_DATA");
  KernelMesh& k = s.m();
  for (int ip = 1; ip <= k.npoin; ++ip) ASSERT_NE(s.kind(ip), 1) << ip;
  std::string out;
  ASSERT_EQ(run_adapsrfglo(s, &out), 0);
  const std::string warning = " ### warning no point in front => todo use internal points as germ ";
  const size_t w = out.find(warning);
  ASSERT_NE(w, std::string::npos) << out.substr(0, 2000);
  const size_t f = out.find(" intial front : npfro ", w);
  ASSERT_NE(f, std::string::npos);
  EXPECT_EQ(std::stoi(out.substr(f + 22)), 1);
  EXPECT_EQ(s.c.check(), "");
  int live = 0;
  for (int g = 1; g <= k.nface; ++g) {
    if (k.face(1, g) <= 0) continue;
    ++live;
    for (int j = 1; j <= 3; ++j) EXPECT_GE(k.link(j, g), 1) << g;
  }
  EXPECT_GT(live, 0);
  int nnode = 4, ndimn = 3, itet = 0, ierro = 0;
  chkvoi("test", &ndimn, &nnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
         k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &itet, &ierro, 4);
  EXPECT_EQ(ierro, 0);
}

// Sides 1 and 2 of the cube paired by a periodic condition are not regenerated; the others are.
TEST(GlobalSurfaceAdaptation, SurfacesOfAPeriodicConditionAreNotRegenerated) {
  SurfacePassMesh s("cube.mesh", 0.25, 2000);
  ASSERT_EQ(s.nsurf, 6);
  DravikMesh& rec = s.c.d.rec;
  kro_int4 bsurf[6] = {{1, 0, 1, 0}, {1, 0, -1, 0}, {0, 0, 0, 0},
                       {0, 0, 0, 0}, {0, 0, 0, 0},  {0, 0, 0, 0}};
  kro_int3 psrfi[1] = {{1, 2, 1}};
  kro_double6 psrfr[1] = {{1, 0, 0, 0, 0, 0}};
  const auto kept = std::make_tuple(rec.nsurf, rec.bsurf, rec.npsrf, rec.psrfi, rec.psrfr);
  rec.nsurf = 6;
  rec.bsurf = bsurf;
  rec.npsrf = 1;
  rec.psrfi = psrfi;
  rec.psrfr = psrfr;
  std::string out;
  const int code = run_adapsrfglo(s, &out);
  std::tie(rec.nsurf, rec.bsurf, rec.npsrf, rec.psrfi, rec.psrfr) = kept;
  ASSERT_EQ(code, 0);
  EXPECT_NE(out.find("periodic condition(s) on surfaces "), std::string::npos);
  std::vector<int> remeshed;
  for (size_t p = out.find(" ###### REMESHING SURFACE "); p != std::string::npos;
       p = out.find(" ###### REMESHING SURFACE ", p + 1))
    remeshed.push_back(std::stoi(out.substr(p + 26)));
  EXPECT_EQ(remeshed, (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(s.c.check(), "");
}

}  // namespace
}  // namespace dravik::test
