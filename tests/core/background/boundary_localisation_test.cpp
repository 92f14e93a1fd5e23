// The working boundary of cube.mesh located on its background: copied from the mesh (exact
// germs, the identity metric and the face axes as normals), read from a copy scaled by 1.002
// (the distances of the three kinds), and from a background without lines, whose line vertices
// fall back to the surfaces of every reference. Fields interpolated from the background volume
// at moved vertices, with invalid germs counted; references mapped from the background.
#include "core/background/boundary_localisation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "boundary_fixture.h"
#include "capture.h"
#include "core/background/background_reader.h"
#include "core/kernel/services/mesh_walks/boundary_germs.h"
#include "core/mesh/hash_ridges.h"
#include "cube_background.h"
#include "host_jump.h"
#include "topology_fixture.h"
#include "trellio/trellio.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::data_path;
using dravik::test::KernelMesh;

using dravik::test::Back;
using dravik::test::fresh;
using dravik::test::Work;
using dravik::test::write_surface;

double printed(const std::string& out, const std::string& label) {
  const auto at = out.find(label);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no line " << label << " in\n" << out;
    return -1;
  }
  return std::strtod(out.c_str() + at + label.size(), nullptr);
}

struct Maxima {
  double corner, line, surface;
};
Maxima maxima(const std::string& out) {
  return {printed(out, "Maximal distance corners to corners"),
          printed(out, "Maximal distance lines   to lines"),
          printed(out, "Maximal distance to background surface")};
}

// cube.mesh as one surface of reference 1 without listed lines.
std::string one_reference_surface(const KernelMesh& k) {
  return write_surface(
      dravik::test::temp_dir() + "/oneref.meshb", k,
      [](const double* x, double* y) { std::copy(x, x + 3, y); }, [](int) { return 1; }, false);
}

TEST(LocateBak, CopyModeTiesEveryVertexExactly) {
  Work w;
  Back b;
  const std::string out = b.locate(w.m);
  const Maxima d = maxima(out);
  EXPECT_LE(d.corner, 1e-12);
  EXPECT_LE(d.line, 1e-12);
  EXPECT_LE(d.surface, 1e-12);
  EXPECT_NE(out.find("  129 Surface metrics interpolated from back \n"), std::string::npos);
  for (int ib = 0; ib < w.m.nboun; ++ib) {
    const int* row = w.m.bconi[ib];
    const int v = row[0];
    SCOPED_TRACE("vertex " + std::to_string(v) + " kind " + std::to_string(row[3]));
    EXPECT_GT(row[1], 0);
    if (row[3] >= 1) {
      EXPECT_GT(row[2], 0);
    }
    const double id[6] = {1, 0, 0, 1, 0, 1};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(w.m.usrmet2[v - 1][k], id[k], 1e-12);
    if (row[3] != 2) continue;
    const int r = row[4];
    for (int a = 0; a < 3; ++a)
      EXPECT_NEAR(w.m.bconr[ib][2 + a], a == w.axis(r) ? w.side(r) : 0.0, 1e-12);
    // The background point tied to it is where it stands.
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(b.bak.coorb[row[1] - 1][a], w.m.coord[v - 1][a], 1e-12);
  }
}

TEST(LocateBak, ScaledBackgroundGivesTheDistanceOfEachKind) {
  Work w;
  const std::string path = write_surface(
      dravik::test::temp_dir() + "/scaled.meshb", w.k,
      [](const double* x, double* y) {
        for (int a = 0; a < 3; ++a) y[a] = 0.5 + 1.002 * (x[a] - 0.5);
      },
      [](int r) { return r; }, true);
  Back b;
  b.file(path);
  const Maxima d = maxima(b.locate(w.m));
  EXPECT_NEAR(d.corner, std::sqrt(3.0) * 1e-3, 1e-9);
  EXPECT_NEAR(d.line, std::sqrt(2.0) * 1e-3, 1e-9);
  EXPECT_NEAR(d.surface, 1e-3, 1e-9);
  for (int ib = 0; ib < w.m.nboun; ++ib) {
    const int* row = w.m.bconi[ib];
    EXPECT_GT(row[1], 0);
    if (row[3] >= 1) {
      EXPECT_GT(row[2], 0);
    }
    if (row[3] != 2) continue;
    for (int a = 0; a < 3; ++a)
      EXPECT_NEAR(w.m.bconr[ib][2 + a], a == w.axis(row[4]) ? w.side(row[4]) : 0.0, 1e-12);
  }
}

// A background with one reference and no lines (none listed, ridge detection off): the line
// vertices find no edge and fall back to the surfaces of every reference; the surface vertices
// of the references it lacks end with nothing, silently.
TEST(LocateBak, LineVerticesFallBackOnEverySurface) {
  Work w;
  const std::string path = one_reference_surface(w.k);
  Back b;
  b.par.RdgSrf = 0;
  b.file(path);
  const std::string out = b.locate(w.m);
  EXPECT_EQ(b.bak.nedgb, 0);
  EXPECT_EQ(out.find("kr_prjsurf"), std::string::npos) << out;
  int lines = 0, lacking = 0;
  for (int ib = 0; ib < w.m.nboun; ++ib) {
    const int* row = w.m.bconi[ib];
    if (row[3] == 1) {
      ++lines;
      EXPECT_GT(row[1], 0);
      EXPECT_GT(row[2], 0);
      EXPECT_LE(row[2], b.bak.nfacb);
    } else if (row[3] == 2 && row[4] != 1) {
      ++lacking;
      EXPECT_EQ(row[1], 0);
      EXPECT_EQ(row[2], 0);
    }
  }
  EXPECT_EQ(lines, 36);
  EXPECT_GT(lacking, 0);
  EXPECT_LE(maxima(out).surface, 1e-12);
}

// One reference and no listed lines, ridge detection on: the cube's twelve edges are found by
// their angle, so every line vertex lies on a background edge and every corner on a corner.
TEST(LocateBak, RidgesOfAFileBackgroundFoundByAngle) {
  Work w;
  const std::string path = one_reference_surface(w.k);
  Back b;
  b.file(path);
  const Maxima d = maxima(b.locate(w.m));
  EXPECT_LE(d.corner, 1e-12);
  EXPECT_LE(d.line, 1e-12);
  EXPECT_EQ(b.bak.nedgb, 48);
  int corners = 0;
  for (int ib = 0; ib < b.bak.nboub; ++ib) corners += b.bak.bboni[ib][3] < 1;
  EXPECT_EQ(corners, 8);
  for (int ib = 0; ib < w.m.nboun; ++ib) {
    const int* row = w.m.bconi[ib];
    if (row[3] > 1) continue;
    EXPECT_GT(row[1], 0);
    if (row[3] == 1) {
      EXPECT_GT(row[2], 0);
      continue;
    }
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(b.bak.coorb[row[1] - 1][a], w.m.coord[row[0] - 1][a]);
    }
  }
}

// The germ triangle of a background point lies on the surface flagged for adaptation when one
// of its triangles does.
TEST(LocateBak, FlaggedSurfaceGivesTheGermTriangle) {
  for (int flagged = 1; flagged <= 6; ++flagged) {
    SCOPED_TRACE("flagged surface " + std::to_string(flagged));
    Work w;
    for (int r = 1; r <= w.m.nsurf; ++r) w.m.tagsrf[r] = r == flagged;
    Back b;
    b.locate(w.m);
    const DravikBackMesh& k = b.bak;
    int shared = 0;
    for (int f = 0; f < k.nfacb; ++f) {
      if (k.lfasb[f] != flagged) continue;
      for (int j = 0; j < 3; ++j) {
        const int germ = k.base[k.bfacb[f][j] - 1];
        ASSERT_GE(germ, 1);
        EXPECT_EQ(k.lfasb[germ - 1], flagged);
        shared += 1;
      }
    }
    EXPECT_GT(shared, 0);
  }
}

// The three line searches from the middle of every background line edge: any reference finds
// the edge itself, the same reference too, another reference never an edge of that one.
TEST(LineGerms, SearchesByReference) {
  Work w;
  Back b;
  capture_stdout([&] {
    EXPECT_EQ(dravik::test::host_jump([&] { dravik_ReadBackMsh(&b.par, &b.bak, &w.m); }), 0);
  });
  DravikBackMesh& k = b.bak;
  ASSERT_GT(k.nedgb, 0);
  DravikFaceOctree e{};
  ASSERT_EQ(dravik_EdgeOctree(k.npoib, k.coorb, k.nedgb, k.inpoeb, &e), 0);
  const double icosca = 1.0 / e.cosca;
  using Search = decltype(&kr_findgermedg);
  for (int edge = 1; edge <= k.nedgb; ++edge) {
    const int* ends = k.inpoeb[edge - 1];
    double mid[3];
    for (int a = 0; a < 3; ++a) mid[a] = 0.5 * (k.coorb[ends[0] - 1][a] + k.coorb[ends[1] - 1][a]);
    const int ref = k.ledgb[edge - 1], none = 0;
    struct Case {
      Search search;
      int ref, found;  // found: 1 this edge, 0 nothing, -1 an edge of another reference or none
    } cases[] = {{kr_findgermedg, ref, 1},
                 {kr_findgermedgtopo, ref, 1},
                 {kr_findgermedgtopo, none, 0},
                 {kr_findgermedgnoref, ref, -1}};
    for (const Case& c : cases) {
      int ieclo = -1, ipclo = -1, ierro = -1;
      double ipdst = 0, coon[3], iebar[2];
      c.search(&k.ndimn, &k.npoib, &k.nedgb, k.coorb[0], k.inpoeb[0], k.ledgb, e.comin, &icosca,
               e.ocbox, &e.nfoci, &e.nfocr, &e.noctf, e.loctf, e.roctf, &edge, &c.ref, mid, &ieclo,
               &ipclo, &ipdst, coon, iebar, &ierro);
      if (c.found == 1) {
        EXPECT_EQ(ierro, 0);
        EXPECT_EQ(ieclo, edge);
        EXPECT_NEAR(ipdst, 0, 1e-12);
        EXPECT_NEAR(iebar[0], 0.5, 1e-12);
        EXPECT_TRUE(ipclo == ends[0] || ipclo == ends[1]);
      } else if (c.found == 0) {
        EXPECT_EQ(ierro, 1);
        EXPECT_EQ(ieclo, 0);
      } else if (ierro == 0) {
        EXPECT_NE(k.ledgb[ieclo - 1], ref);
      }
    }
  }
  dravik_FreeEdgeOctree(&e);
}

TEST(LocateBak, NullRecordDoesNothing) {
  Work w;
  Back b;
  EXPECT_EQ(dravik_locateBak(0, &b.par, &b.oct, &w.m, nullptr), 0);
  EXPECT_EQ(dravik_locateBak(0, nullptr, &b.oct, &w.m, &b.bak), 0);
  EXPECT_EQ(b.oct.locta, nullptr);
}

// The background volume of cube.mesh, a linear field on it, and the working vertices moved:
// interior ones inside their ball, surface ones within their side.
struct Moved {
  Work w;
  DravikParser par;
  std::vector<double> unbak;
  Moved() {
    dravik_IniParser(&par);
    par.Verbose = 0;
    EXPECT_EQ(dravik_iniBakVol(&par, &w.m, nullptr), 1);
    EXPECT_EQ(dravik::test::host_jump([&] { EXPECT_EQ(dravik_setBakVol(&par, &w.m, nullptr), 0); }),
              0);
    for (int p = 0; p < w.m.npobk; ++p) unbak.push_back(f(w.m.coobk[p]));
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0.05, 1);
    const KernelMesh& k = w.k;
    for (int p = 1; p <= k.npoin; ++p) {
      const int ib = k.lpoib[p - 1];
      std::vector<const int*> around;
      if (ib == 0) {
        for (int e = 1; e <= k.nelem; ++e)
          for (int j = 1; j <= 4; ++j)
            if (k.tet(j, e) == p) around.push_back(&k.intmat[4 * (e - 1)]);
      } else if (w.m.bconi[ib - 1][3] == 2) {
        for (int f = 1; f <= k.nface; ++f)
          for (int j = 1; j <= 3; ++j)
            if (k.face(j, f) == p) around.push_back(&k.bface[4 * (f - 1)]);
      }
      if (around.empty()) continue;
      const int* el = around[gen() % around.size()];
      const int n = ib == 0 ? 4 : 3;
      double wgt[4], sum = 0, x[3] = {0, 0, 0};
      for (int j = 0; j < n; ++j) sum += wgt[j] = u(gen);
      for (int j = 0; j < n; ++j)
        for (int a = 0; a < 3; ++a) x[a] += wgt[j] / sum * k.xyz(el[j])[a];
      std::copy(x, x + 3, w.m.coord[p - 1]);
    }
  }
  ~Moved() { dravik_FreeParser(&par); }
  static double f(const double* x) { return x[0] + 2 * x[1] + 3 * x[2]; }
};

TEST(ItpBk, LinearFieldAtMovedVertices) {
  Moved mv;
  std::vector<double> unkno(mv.w.m.npoin, -1);
  int count = -2;
  const std::string out =
      capture_stdout([&] { count = dravik_itpbk(&mv.w.m, 1, unkno.data(), mv.unbak.data()); });
  EXPECT_EQ(count, 0) << out;
  EXPECT_EQ(out, "");
  for (int p = 0; p < mv.w.m.npoin; ++p)
    EXPECT_NEAR(unkno[p], Moved::f(mv.w.m.coord[p]), 1e-10) << "vertex " << p + 1;
}

TEST(ItpBk, InvalidGermsAreCountedAndZeroed) {
  Moved mv;
  DravikMesh& m = mv.w.m;
  std::vector<int> bad;
  // Six interior vertices without a tetrahedron, six boundary vertices without a triangle.
  for (int p = 1; p <= m.npoin && bad.size() < 6; ++p)
    if (m.lpoib[p - 1] == 0) {
      m.gerbk[p - 1] = bad.size() % 2 == 0 ? 0 : m.nelbk + 3;
      bad.push_back(p);
    }
  for (int ib = 0; ib < 6; ++ib) {
    m.bconi[ib][5] = ib % 2 == 0 ? -1 : m.nfabk + 1;
    bad.push_back(m.bconi[ib][0]);
  }
  std::vector<double> unkno(m.npoin, -1);
  int count = -2;
  const std::string out =
      capture_stdout([&] { count = dravik_itpbk(&m, 1, unkno.data(), mv.unbak.data()); });
  EXPECT_EQ(count, 12);
  int lines = 0;
  for (std::size_t at = 0; (at = out.find("## ERROR: KR_ITPBAK: INVALID", at)) != std::string::npos;
       ++at)
    ++lines;
  EXPECT_EQ(lines, 11) << out;
  const auto total = out.find(" total error   ");
  ASSERT_NE(total, std::string::npos) << out;
  int n = 0, np = 0;
  EXPECT_EQ(std::sscanf(out.c_str() + total + 15, "%d %d", &n, &np), 2);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(np, m.npoin);
  for (int p = 1; p <= m.npoin; ++p) {
    const bool invalid = std::find(bad.begin(), bad.end(), p) != bad.end();
    EXPECT_NEAR(unkno[p - 1], invalid ? 0.0 : Moved::f(m.coord[p - 1]), 1e-10) << "vertex " << p;
  }
  EXPECT_EQ(dravik_itpbk(nullptr, 1, unkno.data(), mv.unbak.data()), -1);
}

// The references are re-mapped; the fourth column of bface (the face's tetrahedron) is kept.
TEST(MapRef, FacesOfReferenceOneTakeTheBackgroundReference) {
  Work w;
  std::vector<int> expected(w.m.lfasu, w.m.lfasu + w.m.nface);
  std::vector<int> owner(w.m.nface);
  for (int f = 0; f < w.m.nface; ++f) {
    w.m.lfasu[f] = f % 5 == 0 ? 7 : 1;
    // Owners 1 and 7 too, which a reference mapping would take for references.
    owner[f] = w.m.bface[f][3] = f % 2 == 0 ? 1 : 7;
  }
  Back b;
  b.par.Verbose = 0;
  b.file(data_path("cube.mesh"));
  int res = 0;
  std::string out;
  int code = -1;
  out = capture_stdout(
      [&] { code = dravik::test::host_jump([&] { res = dravik_mapRef(&b.par, &w.m); }); });
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(res, 1);
  for (int f = 0; f < w.m.nface; ++f) {
    EXPECT_EQ(w.m.lfasu[f], f % 5 == 0 ? 7 : expected[f]) << "face " << f + 1;
    EXPECT_EQ(w.m.bface[f][3], owner[f]) << "face " << f + 1;
  }
  EXPECT_FALSE(std::filesystem::exists("germ.meshb"));
}

}  // namespace
