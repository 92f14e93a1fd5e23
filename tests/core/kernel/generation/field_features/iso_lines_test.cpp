// Level sets of a vertex field on the unit square and on two triangles: a closed circle made of
// new points only, one of two parallel lines traced from a vertex against both collected, a
// level along a mesh side, flat triangles, the written line mesh and a full edge list.
#include "core/kernel/generation/field_features/iso_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/kernel/generation/field_features/reeb_lines.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "tests/support/capture.h"
#include "tests/support/host_jump.h"
#include "tests/support/in_folder.h"
#include "tests/support/mesh_fixtures.h"

namespace {

using namespace dravik::test;

// The mesh list of a surface with room for new points and edges, and its point filter.
struct Level {
  KernelMesh m;
  int npoin0 = 0, mpoin = 0, mboun = 0, nboun = 0, nconi = 6, nconr = 6, ndimn = 3, z = 0;
  int medge = 0, nedge = 0, npoci = 11, npocr = 6, mocta = 0, nocta = 0;
  int64_t izor = 0;
  double dz = 0;
  std::vector<double> field, bconr;
  std::vector<int> lpoin, bconi, inpoed, ledge, locta, stack;
  std::vector<double> rocta;
  std::string out;

  Level(KernelMesh mesh, double (*f)(const double*), int room = 4000, int edges = 4000)
      : m(std::move(mesh)) {
    m.reset_links();
    brute_face_links(m);
    npoin0 = m.npoin;
    mpoin = m.npoin + room;
    mboun = room;
    medge = edges;
    m.coord.resize(3 * mpoin, 0);
    field.assign(mpoin, 0);
    for (int p = 1; p <= m.npoin; ++p) field[p - 1] = f(m.xyz(p));
    m.lpoib.assign(mpoin, 0);
    m.base.assign(mpoin, 0);
    m.pmark.assign(mpoin, 0);
    m.fmark.assign(m.nface, 0);
    for (int f2 = 1; f2 <= m.nface; ++f2)
      for (int j = 1; j <= 3; ++j) m.base[m.face(j, f2) - 1] = f2;
    lpoin.assign(mpoin, 0);
    bconi.assign(nconi * mboun, 0);
    bconr.assign(nconr * mboun, 0);
    inpoed.assign(4 * medge, 0);
    ledge.assign(medge, -1);
    stack.assign(medge, 0);
    mocta = mpoin + 8;
    locta.assign(npoci * mocta, 0);
    rocta.assign(npocr * mocta, 0);
    int ierro = 0;
    inipoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), &m.npoin,
                 m.coord.data(), &ierro);
    EXPECT_EQ(ierro, 0);
  }

  int trace(int ipsta, double epsd) {
    int code = 0;
    out = capture_stdout([&] {
      code = host_jump([&] {
        kro_getisomsh(&izor, &z, &z, &dz, &ndimn, &m.nnode, &nconi, &nconr, &mpoin, &mboun,
                      &m.nface, &z, &m.npoin, &nboun, &m.nface, &z, m.coord.data(), &dz,
                      m.lpoib.data(), lpoin.data(), bconi.data(), bconr.data(), m.bf(), m.fs(),
                      m.lfasu.data(), &z, &z, &dz, &dz, &dz, &dz, &dz, &m.mark, m.base.data(),
                      m.pmark.data(), m.fmark.data(), &z, &z, &z, &z, &z, field.data(), &ipsta,
                      &epsd, &medge, &nedge, inpoed.data(), ledge.data(), &npoci, &npocr, &mocta,
                      &nocta, locta.data(), rocta.data(), stack.data());
      });
    });
    return code;
  }
  int full(double isova, double dxmin) {
    int code = 0;
    out = capture_stdout([&] {
      code = host_jump([&] {
        kro_getisomshfull(&izor, &z, &z, &dz, &ndimn, &m.nnode, &nconi, &nconr, &mpoin, &mboun,
                          &m.nface, &z, &m.npoin, &nboun, &m.nface, &z, m.coord.data(), &dz,
                          m.lpoib.data(), lpoin.data(), bconi.data(), bconr.data(), m.bf(), m.fs(),
                          m.lfasu.data(), &z, &z, &dz, &dz, &dz, &dz, &dz, &m.mark, m.base.data(),
                          m.pmark.data(), m.fmark.data(), &z, &z, &z, &z, &z, field.data(), &isova,
                          &dxmin, &medge, &nedge, inpoed.data(), ledge.data(), &npoci, &npocr,
                          &mocta, &nocta, locta.data(), rocta.data());
      });
    });
    return code;
  }
  int list(std::vector<double> levels, double dxmin) {
    int code = 0, npedg = 0, npiso = static_cast<int>(levels.size());
    out = capture_stdout([&] {
      code = host_jump([&] {
        kro_listisomsh(&izor, &z, &z, &dz, &ndimn, &m.nnode, &nconi, &nconr, &mpoin, &mboun,
                       &m.nface, &z, &m.npoin, &nboun, &m.nface, &z, m.coord.data(), &dz,
                       m.lpoib.data(), lpoin.data(), bconi.data(), bconr.data(), m.bf(), m.fs(),
                       m.lfasu.data(), &z, &z, &dz, &dz, &dz, &dz, &dz, &m.mark, m.base.data(),
                       m.pmark.data(), m.fmark.data(), &z, &z, &z, &z, &z, field.data(), &dz,
                       &npedg, &medge, &nedge, inpoed.data(), ledge.data(), stack.data(), &npiso,
                       levels.data(), &dxmin);
      });
    });
    EXPECT_EQ(npedg, npoin0);
    return code;
  }
  int end(int k, int e) const { return inpoed[4 * (e - 1) + k - 1]; }
  // How many edges hold each point.
  std::map<int, int> degrees() const {
    std::map<int, int> d;
    for (int e = 1; e <= nedge; ++e) ++d[end(1, e)], ++d[end(2, e)];
    return d;
  }
};

KernelMesh square_mesh() {
  KernelMesh m;
  EXPECT_EQ(read_mesh(data_path("square.mesh"), m), "");
  return m;
}

double bowl(const double* x) {
  return 8 * ((x[0] - 0.5) * (x[0] - 0.5) + (x[1] - 0.5) * (x[1] - 0.5));
}
double valley(const double* x) { return (x[0] - 0.5) * (x[0] - 0.5); }

TEST(IsoLines, ALevelMeetingNoVertexIsOneClosedLineOfNewPoints) {
  Level s(square_mesh(), bowl);
  double level = 0;
  for (double candidate : {0.37, 0.41, 0.33, 0.45, 0.29}) {
    bool clear = true;
    for (int p = 1; p <= s.npoin0; ++p)
      clear = clear && std::fabs(s.field[p - 1] - candidate) > 1e-3;
    if (clear) {
      level = candidate;
      break;
    }
  }
  ASSERT_GT(level, 0) << "every candidate level meets a vertex";
  ASSERT_EQ(s.full(level, 1e-20), 0) << s.out;
  ASSERT_GT(s.nedge, 8);
  const auto deg = s.degrees();
  for (const auto& [p, n] : deg) {
    EXPECT_GT(p, s.npoin0);
    EXPECT_EQ(n, 2) << p;
  }
  EXPECT_EQ(static_cast<int>(deg.size()), s.m.npoin - s.npoin0);  // no unused new point
  // One cycle: walking from the first edge comes back after every edge.
  std::map<int, std::vector<int>> at;
  for (int e = 1; e <= s.nedge; ++e) at[s.end(1, e)].push_back(e), at[s.end(2, e)].push_back(e);
  int e = 1, p = s.end(2, 1), steps = 1;
  while (p != s.end(1, 1)) {
    e = at[p][0] == e ? at[p][1] : at[p][0];
    p = s.end(1, e) == p ? s.end(2, e) : s.end(1, e);
    ++steps;
  }
  EXPECT_EQ(steps, s.nedge);
  // Each new point is a boundary point of kind 2 at the level, on a side whose ends bracket it.
  for (int q = s.npoin0 + 1; q <= s.m.npoin; ++q) {
    EXPECT_EQ(s.field[q - 1], level);
    const int ib = s.m.lpoib[q - 1];
    ASSERT_GT(ib, 0);
    EXPECT_EQ(s.bconi[6 * (ib - 1)], q);
    EXPECT_EQ(s.bconi[6 * (ib - 1) + 3], 2);
    EXPECT_EQ(s.bconr[6 * (ib - 1) + 4], 1.0);
    const double r = std::hypot(s.m.xyz(q)[0] - 0.5, s.m.xyz(q)[1] - 0.5);
    EXPECT_NEAR(r, std::sqrt(level / 8), 0.01);
  }
  for (int q = 1; q <= s.nedge; ++q) EXPECT_EQ(s.ledge[q - 1], 0);
}

TEST(IsoLines, TheTracedLineIsTheOneThroughItsVertex) {
  // A vertex left of the valley: its line is x = its x; the mirror line is apart.
  Level traced(square_mesh(), valley);
  int start = 0;
  for (int p = 1; p <= traced.npoin0; ++p) {
    const double* x = traced.m.xyz(p);
    if (x[0] > 0.05 && x[0] < 0.4 && x[1] > 0.05 && x[1] < 0.95) start = p;
  }
  ASSERT_GT(start, 0);
  const double level = traced.field[start - 1];
  ASSERT_EQ(traced.trace(start, 1e-20), 0) << traced.out;
  ASSERT_GT(traced.nedge, 0);
  bool through_start = false;
  for (const auto& [p, n] : traced.degrees()) {
    EXPECT_LT(traced.m.xyz(p)[0], 0.5) << p;
    EXPECT_NEAR(traced.field[p - 1], level, 1e-9);
    through_start = through_start || p == start;
  }
  EXPECT_TRUE(through_start);

  Level both(square_mesh(), valley);
  ASSERT_EQ(both.full(level, 1e-20), 0) << both.out;
  int left = 0, right = 0;
  for (const auto& [p, n] : both.degrees()) (both.m.xyz(p)[0] < 0.5 ? left : right) += 1;
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}

// The valley's level 0.04 is the pair of lines x = 0.3 and x = 0.7, which start and end at
// border vertices whose value is a rounding step off 0.04: each of those vertices is on the level
// once, never also the end of a crossed side. Oracle: two open chains from y = 0 to y = 1 of
// length about 1 each, every point near its line.
TEST(IsoLines, AVertexARoundingStepOffTheLevelIsCountedOnce) {
  for (bool traced : {false, true}) {
    SCOPED_TRACE(traced ? "traced from the border vertex (0.3, 0)" : "collected");
    Level s(square_mesh(), valley);
    int start = 0;
    for (int p = 1; p <= s.npoin0; ++p)
      if (std::fabs(s.m.xyz(p)[0] - 0.3) < 1e-12 && s.m.xyz(p)[1] == 0.0) start = p;
    ASSERT_GT(start, 0);
    ASSERT_NE(s.field[start - 1], 0.04);  // the rounding step the test is about
    ASSERT_EQ(traced ? s.trace(start, 1e-20) : s.full(0.04, 1e-20), 0) << s.out;
    EXPECT_EQ(s.out.find("warning todo"), std::string::npos) << s.out;
    int ends = 0;
    for (const auto& [p, n] : s.degrees()) {
      EXPECT_LE(n, 2) << p;
      if (n == 1) {
        ++ends;
        EXPECT_TRUE(s.m.xyz(p)[1] == 0.0 || s.m.xyz(p)[1] == 1.0) << p;
      }
      const double x = s.m.xyz(p)[0];
      EXPECT_LT(std::min(std::fabs(x - 0.3), std::fabs(x - 0.7)), 0.01) << p;
    }
    double length = 0;
    for (int e = 1; e <= s.nedge; ++e) {
      const double *a = s.m.xyz(s.end(1, e)), *b = s.m.xyz(s.end(2, e));
      length += std::hypot(a[0] - b[0], a[1] - b[1]);
    }
    EXPECT_EQ(ends, traced ? 2 : 4);
    EXPECT_NEAR(length, traced ? 1.0 : 2.0, 0.01);
  }
}

// Two triangles on the side (1)-(2) of y = 0: A(0,0), B(1,0), C(0.5,1), D(0.5,-1).
KernelMesh kite() {
  KernelMesh m;
  m.add_point(0, 0, 0);
  m.add_point(1, 0, 0);
  m.add_point(0.5, 1, 0);
  m.add_point(0.5, -1, 0);
  m.add_face(1, 2, 3, 1);
  m.add_face(2, 1, 4, 1);
  return m;
}

TEST(IsoLines, ALevelAlongASideGivesThatSideOncePerTriangle) {
  struct Case {
    const char* what;
    double (*f)(const double*);
    int edges;
  };
  const Case cases[] = {
      {"along the side", [](const double* x) { return 1 + x[1]; }, 2},
      {"flat at the level", [](const double*) { return 1.0; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool traced : {false, true}) {
      Level s(kite(), c.f);
      ASSERT_EQ(traced ? s.trace(1, 1e-20) : s.full(1.0, 1e-20), 0) << s.out;
      EXPECT_EQ(s.nedge, c.edges);
      EXPECT_EQ(s.m.npoin, s.npoin0);
      for (int e = 1; e <= s.nedge; ++e)
        EXPECT_EQ(std::set<int>({s.end(1, e), s.end(2, e)}), std::set<int>({1, 2}));
    }
  }
}

TEST(IsoLines, AFullEdgeListOrVertexListEndsTheRunWithCode2) {
  {
    Level s(square_mesh(), bowl, 4000, 3);
    EXPECT_EQ(s.full(0.37, 1e-20), 2);
    EXPECT_EQ(s.nedge, 3);
    EXPECT_NE(s.out.find("INCREASE MEDGE"), std::string::npos) << s.out;
  }
  {
    Level s(square_mesh(), bowl, 2);
    EXPECT_EQ(s.full(0.37, 1e-20), 2);
    EXPECT_EQ(s.m.npoin, s.npoin0 + 2);
    EXPECT_NE(s.out.find("INCREASE MPOIN"), std::string::npos) << s.out;
  }
}

TEST(IsoLines, ListedLevelsAreWrittenWithTheirRank) {
  Level s(square_mesh(), bowl);
  InFolder here(temp_dir());
  ASSERT_EQ(s.list({0.37, 1.1}, 1e-20), 0) << s.out;
  std::set<int> refs(s.ledge.begin(), s.ledge.begin() + s.nedge);
  EXPECT_EQ(refs, std::set<int>({1, 2}));
  EXPECT_TRUE(std::ifstream("iso.meshb").good());
}

// The band mesher's own entry with no graph file in its folder: nothing is walked and nothing
// written (an empty graph, bands and lines would say the mode ran); the run ends with the file
// code, naming the file.
TEST(ReebBands, WithoutGraphFileEndsWithTheFileCodeAndWritesNothing) {
  Level s(square_mesh(), bowl);
  InFolder here(temp_dir());
  std::vector<int> iopt(400, 0), ledg1(s.medge, 0);
  std::vector<double> dopt(400, 0), met(6 * s.mpoin, 0);
  int nopt = 400, npedg = -1, melem = 0, nelem = 0;
  s.nedge = 7;
  int code = 0;
  std::string err;
  s.out = capture_stdout([&] {
    err = capture_stderr([&] {
      code = host_jump([&] {
        kro_xtremisomsh(&s.izor, &nopt, iopt.data(), dopt.data(), &s.ndimn, &s.m.nnode, &s.nconi,
                        &s.nconr, &s.mpoin, &s.mboun, &s.m.nface, &melem, &s.m.npoin, &s.nboun,
                        &s.m.nface, &nelem, s.m.coord.data(), met.data(), s.m.lpoib.data(),
                        s.lpoin.data(), s.bconi.data(), s.bconr.data(), s.m.bf(), s.m.fs(),
                        s.m.lfasu.data(), &s.z, &s.z, &s.dz, &s.dz, &s.dz, &s.dz, &s.dz, &s.m.mark,
                        s.m.base.data(), s.m.pmark.data(), s.m.fmark.data(), &s.z, &s.z, &s.z, &s.z,
                        &s.z, s.field.data(), &s.dz, &npedg, &s.medge, &s.nedge, s.inpoed.data(),
                        s.ledge.data(), ledg1.data());
      });
    });
  });
  EXPECT_EQ(code, 14) << s.out;
  EXPECT_EQ(
      err, "  ## ERROR: DRAVIK: -reeb: THE REEB GRAPH FILE VeldZMF.reeb.small CANNOT BE OPENED \n");
  EXPECT_EQ(npedg, s.npoin0);
  EXPECT_EQ(s.nedge, 0);
  EXPECT_EQ(s.m.npoin, s.npoin0);
  for (const char* f : {"reeb-graph.meshb", "reeb.mesh.0.meshb", "iso.meshb", "dbg-reeb.meshb"})
    EXPECT_FALSE(std::ifstream(f).good()) << f;
}

}  // namespace
