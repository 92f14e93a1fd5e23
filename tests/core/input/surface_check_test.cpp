#include "core/input/surface_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/input/periodic_input.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/references.h"
#include "mesh_fixtures.h"
#include "parse_helper.h"

namespace {

using dravik::test::capture_fd;
using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::parse;

template <class T>
T* copy_of(const std::vector<T>& v, size_t n) {
  T* p = static_cast<T*>(std::calloc(n > 0 ? n : 1, sizeof(T)));
  if (!v.empty()) std::memcpy(p, v.data(), std::min(n, v.size()) * sizeof(T));
  return p;
}

// A mesh record holding a copy of a kernel mesh, with room for `extra` more faces, an
// identity renumbering map and an edge hash.
struct MeshRec {
  DravikMesh m;
  explicit MeshRec(const KernelMesh& k, int extra = 0) {
    dravik_NullifyMesh(&m);
    m.npoin = m.mpoin = k.npoin;
    m.nface = k.nface;
    m.mface = k.nface + extra;
    m.nelem = m.melem = k.nelem;
    m.coord = reinterpret_cast<kro_double3*>(copy_of(k.coord, 3 * size_t(m.npoin)));
    m.bface = reinterpret_cast<kro_int4*>(copy_of(k.bface, 4 * size_t(m.mface)));
    m.fsufa = reinterpret_cast<kro_int4*>(copy_of(k.fsufa, 4 * size_t(m.mface)));
    m.lfasu = copy_of(k.lfasu, m.mface);
    if (m.nelem > 0) {
      m.intmat = reinterpret_cast<kro_int4*>(copy_of(k.intmat, 4 * size_t(m.nelem)));
      m.esuel = reinterpret_cast<kro_int4*>(copy_of(k.esuel, 4 * size_t(m.nelem)));
    }
    m.fmark = copy_of(std::vector<int>{}, m.mface);
    std::vector<int> identity(m.npoin);
    for (int i = 0; i < m.npoin; ++i) identity[i] = i + 1;
    m.lpoin = copy_of(identity, m.npoin);
    m.mcomp = 100;
    m.ccomp = reinterpret_cast<kro_int2*>(copy_of(std::vector<int>{}, 2 * size_t(m.mcomp)));
    int size = 256, nobj = 256;
    gloinihashefr(&m.imsh, &size, &nobj);
  }
  ~MeshRec() { dravik_FreeMesh(&m); }
  MeshRec(const MeshRec&) = delete;
  MeshRec& operator=(const MeshRec&) = delete;

  int& face(int j, int f) { return m.bface[f - 1][j - 1]; }
  // (found, type, reference) of the edge (a, b) in the edge hash.
  std::array<int, 3> edge(int a, int b) {
    int obj[4] = {0, 0, 0, 0}, fnd = 0, p = std::min(a, b), q = std::max(a, b);
    glovfndhashefr(&m.imsh, &p, &q, &fnd, obj);
    return {fnd, obj[2], obj[3]};
  }
  int hashed() {
    int n = 0;
    glosizhashefr(&m.imsh, &n);
    return n;
  }
};

KernelMesh square_with(std::initializer_list<std::array<int, 4>> faces) {
  KernelMesh k;
  k.add_point(0, 0, 0);
  k.add_point(1, 0, 0);
  k.add_point(1, 1, 0);
  k.add_point(0, 1, 0);
  for (const auto& f : faces) k.add_face(f[0], f[1], f[2], f[3]);
  return k;
}

// ---- surface topology check ----------------------------------------------------------------

TEST(SurfaceTopologyCheck, OpenEdgesTypedOnceThenRetyped) {
  MeshRec r(square_with({{1, 2, 3, 1}, {1, 3, 4, 1}}));
  auto opt = parse({});
  int info[4] = {9, 9, 9, 9};
  std::string out = capture_stdout([&] { EXPECT_EQ(kro_toposurf(&opt->p, &r.m, info), 1); });
  EXPECT_EQ(out, "   0 MULTI-CONNECTED 4 OPENED EDGES DETECTED \n");
  EXPECT_EQ(info[0], 4);
  EXPECT_EQ(info[1], 0);
  EXPECT_EQ(info[3], 0);
  for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 4}, {4, 1}})
    EXPECT_EQ(r.edge(a, b), (std::array<int, 3>{1, 1, 0})) << a << "-" << b;
  EXPECT_EQ(r.edge(1, 3)[0], 0);
  EXPECT_EQ(r.m.fsufa[0][1], 2);  // edge (3, 1) of face 1 is face 2's

  // A second check finds the edges present: it types them again and keeps their reference.
  int p = 1, q = 2, fnd = 0, typ = 0, ref = 7;
  glotyphashefr(&r.m.imsh, &p, &q, &fnd, &typ);
  glosetrefefr(&r.m.imsh, &p, &q, &fnd, &ref);
  capture_stdout([&] { kro_toposurf(&opt->p, &r.m, info); });
  EXPECT_EQ(r.edge(1, 2), (std::array<int, 3>{1, 1, 7}));
  EXPECT_EQ(r.hashed(), 4);
}

TEST(SurfaceTopologyCheck, EdgeOfThreeFacesTypedMultiConnected) {
  KernelMesh k = square_with({{1, 2, 3, 1}, {2, 1, 4, 1}});
  k.add_point(0.5, 0.5, 1);
  k.add_face(1, 2, 5, 2);
  MeshRec r(k);
  auto opt = parse({});
  int info[4];
  std::string out = capture_stdout([&] { kro_toposurf(&opt->p, &r.m, info); });
  EXPECT_NE(out.find("   1 MULTI-CONNECTED 6 OPENED EDGES DETECTED \n"), std::string::npos);
  EXPECT_EQ(info[0], 6);
  EXPECT_EQ(info[1], 1);
  EXPECT_EQ(r.edge(1, 2), (std::array<int, 3>{1, 2, 0}));
  EXPECT_EQ(r.edge(2, 3), (std::array<int, 3>{1, 1, 0}));
}

// The unit cube of six tetrahedra with its outward boundary and one face turned inward: not the
// first face, nor one of reference 6, so that either may start the sheet.
struct Turned {
  KernelMesh k;
  int f = 0;
  Turned() : k(dravik::test::make_cube(1)) {
    dravik::test::build_with_hash(k);
    for (f = 2; k.lfasu[f - 1] == 6;) ++f;
    std::swap(k.face(2, f), k.face(3, f));
  }
};

TEST(SurfaceTopologyCheck, TurnedFaceOfAVolumeMeshIsReported) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    bool turned_back;
  };
  const std::vector<Case> cases = {
      {"every sheet checked", {}, true},
      {"adapted surface 6 starts the sheet", {"-keep-surf-ids", "1-5"}, true},
      {"no adapted surface: no germ", {"-keep-surf-ids", "1-6"}, false},
  };
  for (const Case& c : cases) {
    Turned t;
    MeshRec r(t.k);
    auto opt = parse(c.words);
    capture_stdout([&] { kro_updateadapsurf(&opt->p, &r.m, 6, 0); });
    const std::array<int, 3> before{r.face(1, t.f), r.face(2, t.f), r.face(3, t.f)};
    int info[4];
    std::string err;
    capture_stdout([&] { err = capture_fd(2, [&] { kro_toposurf(&opt->p, &r.m, info); }); });
    const bool turned = r.face(2, t.f) == before[2] && r.face(3, t.f) == before[1];
    EXPECT_EQ(turned, c.turned_back) << c.what;
    EXPECT_EQ(info[2], c.turned_back ? 1 : 0) << c.what;
    EXPECT_EQ(err.find("NOT CONSISTANT VOLUME/SURFACE MESH") != std::string::npos, c.turned_back)
        << c.what;
    EXPECT_EQ(info[0] + info[1], 0) << c.what;
  }
}

TEST(SurfaceTopologyCheck, NoCheckSkipsTheOrientation) {
  Turned t;
  MeshRec r(t.k);
  auto opt = parse({});
  opt->p.Verbose = 2;
  opt->p.NoCheck = 1;
  int info[4] = {5, 5, 5, 5};
  std::string out =
      capture_stdout([&] { capture_fd(2, [&] { kro_toposurf(&opt->p, &r.m, info); }); });
  EXPECT_EQ(info[2], 0);
  EXPECT_EQ(out.find("number of subdomain"), std::string::npos);
  opt->p.NoCheck = 0;
  out = capture_stdout([&] { capture_fd(2, [&] { kro_toposurf(&opt->p, &r.m, info); }); });
  EXPECT_NE(out.find("  number of subdomain 1 \n"), std::string::npos);
  EXPECT_EQ(info[2], 1);
}

TEST(SurfaceTopologyCheck, CurvedFacesCarryTheirNodesWhenTurned) {
  Turned t;
  MeshRec r(t.k);
  const int nface = r.m.nface, nnodh = 3;  // degree 2: one node an edge
  std::vector<int> bfaho(nnodh * nface);
  for (int f = 1; f <= nface; ++f)
    for (int n = 1; n <= nnodh; ++n) bfaho[nnodh * (f - 1) + n - 1] = 100 * f + n;
  auto opt = parse({});
  int info[4];
  capture_stdout([&] {
    capture_fd(2, [&] { EXPECT_EQ(kro_toposurfho(&opt->p, 2, &r.m, bfaho.data(), info), 1); });
  });
  EXPECT_EQ(info[2], 1);
  for (int f = 1; f <= nface; ++f) {
    std::vector<int> nodes(bfaho.begin() + nnodh * (f - 1), bfaho.begin() + nnodh * f);
    if (f != t.f) {
      EXPECT_EQ(nodes, (std::vector<int>{100 * f + 1, 100 * f + 2, 100 * f + 3})) << f;
    } else {
      std::sort(nodes.begin(), nodes.end());
      EXPECT_EQ(nodes, (std::vector<int>{100 * f + 1, 100 * f + 2, 100 * f + 3}));
    }
  }
}

TEST(SurfaceTopologyCheck, NullArgumentsDoNothing) {
  auto opt = parse({});
  int info[4];
  EXPECT_EQ(kro_toposurf(nullptr, nullptr, info), 0);
  EXPECT_EQ(kro_toposurfho(&opt->p, 1, nullptr, nullptr, info), 0);
}

// ---- surface cleaning ----------------------------------------------------------------------

std::string report(int merged, int removed, int dup, int sliv, const char* size) {
  char line[256];
  std::snprintf(line, sizeof line,
                "  ## INFO: SURFACE CHECKING :  %10d POINTS MERGED %10d FACES REMOVED  %10d "
                "DUPLICATED  %10d SLIVERS REMOVED    MINIMAL SIZE %s \n",
                merged, removed, dup, sliv, size);
  return line;
}

// Surface references in bface(4), as the input has them at that stage.
KernelMesh with_refs_in_bface(KernelMesh k) {
  for (int f = 1; f <= k.nface; ++f) k.face(4, f) = k.lfasu[f - 1];
  return k;
}

TEST(SurfaceCleaning, CleanSurfaceReportsTwice) {
  KernelMesh k = with_refs_in_bface(dravik::test::make_cube(1));
  MeshRec r(k);
  auto opt = parse({});
  const std::string out = capture_stdout([&] { dravik_CheckSurf0(&opt->p, &r.m); });
  EXPECT_EQ(out, report(0, 0, 0, 0, "1") + report(0, 0, 0, 0, "1"));
  EXPECT_EQ(r.m.nface, k.nface);
}

TEST(SurfaceCleaning, DuplicatedFaceDeleted) {
  KernelMesh k = with_refs_in_bface(square_with({{1, 2, 3, 1}, {1, 3, 4, 2}, {3, 1, 2, 5}}));
  MeshRec r(k);
  r.m.lfasu[1] = 99;
  auto opt = parse({});
  const std::string out = capture_stdout([&] { dravik_CheckSurf0(&opt->p, &r.m); });
  EXPECT_EQ(out, report(0, 0, 1, 0, "1") + report(0, 0, 0, 0, "1"));
  EXPECT_EQ(r.face(1, 3), 0);
  EXPECT_EQ(r.face(1, 1), 1);
  EXPECT_EQ(r.m.lfasu[1], 2);
}

TEST(SurfaceCleaning, MergedPointsFollowedByTheRenumbering) {
  // Vertex 5 lies 1e-13 from vertex 1: face 3 collapses and face 2 takes vertex 1.
  KernelMesh k = square_with({{1, 2, 3, 1}});
  k.add_point(1e-13, 0, 0);
  k.add_face(5, 3, 4, 1);
  k.add_face(1, 5, 4, 1);
  MeshRec r(with_refs_in_bface(k));
  r.m.lpoin[0] = 5;  // the file's vertex 1 is vertex 5, and the other way round
  r.m.lpoin[4] = 1;
  auto opt = parse({});
  const std::string out = capture_stdout([&] { dravik_CheckSurf0(&opt->p, &r.m); });
  EXPECT_EQ(out, report(1, 1, 0, 0, "1e-13") + report(0, 0, 0, 0, "1"));
  EXPECT_EQ(std::vector<int>(r.m.lpoin, r.m.lpoin + 5), (std::vector<int>{1, 2, 3, 4, 1}));
  EXPECT_EQ((std::array<int, 3>{r.face(1, 2), r.face(2, 2), r.face(3, 2)}),
            (std::array<int, 3>{1, 3, 4}));
  EXPECT_EQ(r.face(1, 3), 0);
}

TEST(SurfaceCleaning, CapSplitsItsNeighbourThenStops) {
  // Vertex 5 lies on edge (1, 2): face 3 is flat, and face 1 across that edge is split.
  KernelMesh k = square_with({{1, 2, 3, 4}, {1, 3, 4, 4}});
  k.add_point(0.5, 0, 0);
  k.add_face(2, 1, 5, 6);
  MeshRec r(with_refs_in_bface(k), 4);
  auto opt = parse({});
  const std::string out = capture_stdout([&] { dravik_CheckSurf0(&opt->p, &r.m); });
  EXPECT_EQ(out, report(0, 0, 0, 0, "0.5") + report(0, 2, 0, 0, "0.5") + report(0, 0, 0, 0, "0.5"));
  EXPECT_EQ(r.m.nface, 5);
  EXPECT_EQ(r.face(1, 1), 0);
  EXPECT_EQ(r.face(1, 3), 0);
  for (int f : {4, 5}) EXPECT_EQ(r.m.lfasu[f - 1], 4) << f;
}

TEST(SurfaceCleaning, NullRecordsDoNothing) {
  auto opt = parse({});
  EXPECT_EQ(capture_stdout([&] {
              dravik_CheckSurf0(nullptr, nullptr);
              dravik_CheckSurf0(&opt->p, nullptr);
            }),
            "");
}

// ---- periodic conditions and boundary-layer kinds ----------------------------------------

TEST(PeriodicConditions, FileMapsItsSurfaces) {
  const std::string file = dravik::test::temp_dir() + "/periodic.txt";
  std::ofstream(file) << "# pairs of surfaces\n1 3 1 2.0 0 0\n2 4 2 0 0 0 0 0 1 90\n";
  KernelMesh k;
  MeshRec r(k);
  r.m.nsurf = 4;
  r.m.nline = 2;
  auto opt = parse({"-periodic-surf", file, "-bl-sym-ids", "2,3,7", "-bl-surf-ids", "3"});
  capture_stdout([&] { EXPECT_EQ(kro_updateperiodiccdt(&opt->p, &r.m), 1); });
  ASSERT_EQ(r.m.npsrf, 2);
  EXPECT_EQ((std::array<int, 3>{r.m.psrfi[0][0], r.m.psrfi[0][1], r.m.psrfi[0][2]}),
            (std::array<int, 3>{1, 3, 1}));
  EXPECT_EQ((std::array<int, 3>{r.m.psrfi[1][0], r.m.psrfi[1][1], r.m.psrfi[1][2]}),
            (std::array<int, 3>{2, 4, 2}));
  EXPECT_DOUBLE_EQ(r.m.psrfr[0][0], 2.0);
  EXPECT_NEAR(r.m.psrfr[1][5], std::acos(-1.0) / 2, 1e-12);
  std::vector<int> condition, layer;
  for (int s = 0; s < 4; ++s) {
    condition.push_back(r.m.bsurf[s][0]);
    layer.push_back(r.m.bsurf[s][2]);
    EXPECT_EQ(r.m.lsur2[s], 0);
  }
  EXPECT_EQ(condition, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(layer, (std::vector<int>{0, -1, 1, 0}));
  EXPECT_EQ(r.m.nplin, 0);
  EXPECT_EQ(r.m.bline[1][0], 0);
}

TEST(PeriodicConditions, MissingFileLeavesNoCondition) {
  KernelMesh k;
  MeshRec r(k);
  r.m.nsurf = 3;
  auto opt = parse({"-periodic-surf", "/nonexistent/periodic.txt"});
  capture_stdout([&] { EXPECT_EQ(kro_updateperiodiccdt(&opt->p, &r.m), 1); });
  EXPECT_EQ(r.m.npsrf, 0);
  EXPECT_NE(r.m.bsurf, nullptr);
  EXPECT_EQ(kro_updateperiodiccdt(&opt->p, nullptr), 0);
}

}  // namespace
