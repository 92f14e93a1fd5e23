#include "core/kernel/layers/layer_columns/column_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/layers/layer_columns/column_swaps.h"
#include "core/kernel/layers/layer_prisms/prism_lookup.h"
#include "core/kernel/services/local/checkers.h"
#include "cube_walls.h"
#include "host_jump.h"
#include "in_folder.h"

namespace {

using dravik::test::BuiltCube;
using dravik::test::chkvoi2_of;
using dravik::test::count_of;
using dravik::test::CubeWalls;
using dravik::test::face_matching;
using dravik::test::LayerWalls;
using dravik::test::numbers_on;

TEST(CubeLayer, ClosedLayerIsPositiveAndLinked) {
  BuiltCube c;
  ASSERT_EQ(c.npoi0, 141);
  EXPECT_EQ(c.npris, 254);
  EXPECT_EQ(c.npoin, 270);
  EXPECT_EQ(c.nelem, 1152);
  EXPECT_EQ(c.nface, 508);
  EXPECT_EQ(c.irefnew, 10000);
  EXPECT_EQ(numbers_on(c.out, "opened-on-volume").at(0), 0) << c.out;
  EXPECT_EQ(numbers_on(c.out, "lying-on-surface").at(0), 0);
  EXPECT_EQ(count_of(c.out, "  Number of swap44 "), 1);
  EXPECT_EQ(numbers_on(c.out, "Number of swap44"), (std::vector<long>{0, 0, 0, 0})) << c.out;
  // Every surface edge lies between two prisms of the closed layer.
  for (int e = 1; e <= c.nedge; ++e) EXPECT_TRUE(c.ledg2[e - 1] >= 4 && c.ledg2[e - 1] <= 6) << e;
  for (int t = c.nele0 + 1; t <= c.nelem; ++t) {
    EXPECT_GT(c.volume6(t), 0.0) << t;
    EXPECT_EQ(c.coltet[t - 1], 1 + (t - c.nele0 - 1) / 3) << t;
  }
  EXPECT_EQ(chkvoi2_of(c, c.nele0 + 1, c.nelem), "");
  EXPECT_EQ(face_matching(c, c.nele0 + 1, c.nelem), "");
  for (int q = c.npoi0 + 1; q <= c.npoin; ++q) {
    const int w = c.blprv[q - 1];
    ASSERT_EQ(c.blnxt[w - 1], q);
    const int n = c.bldat[4 * (-c.blprv[w - 1] - 1) + 3];
    for (int d = 0; d < 3; ++d)
      EXPECT_NEAR(c.xyz(q)[d], c.xyz(w)[d] + 0.01 * c.blnor[3 * (n - 1) + d], 1e-15);
    const int* rec = &c.bconi[6 * (c.lpoib[q - 1] - 1)];
    EXPECT_EQ(rec[0], q);
    EXPECT_EQ(rec[2], n);
    EXPECT_EQ(rec[3], 3 - c.sides_at(w)) << w;
    EXPECT_EQ(rec[4], rec[3] == 2 ? 7 : 1);
    EXPECT_EQ(rec[5], 9);
    EXPECT_EQ(c.colpoi[q - 1], 2);
  }
  // Caps: the tops of their wall face, which they lead back to, at the wall's reference + 10000.
  for (int cap = c.nfac0 + 1; cap <= c.nface; ++cap) {
    const int f = c.link(4, cap);
    ASSERT_TRUE(f >= 1 && f <= c.nfac0) << cap;
    EXPECT_EQ(c.lfasu[cap - 1], c.lfasu[f - 1] + 10000);
    EXPECT_EQ(c.colfac[cap - 1], 2);
    const int below[3] = {1, 3, 2};  // the wall turned to face the layer
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(c.face(k, cap), c.blnxt[c.face(below[k - 1], f) - 1]);
    EXPECT_EQ(c.link(4, f), c.owner_among(f, 1, c.nele0));
    EXPECT_EQ(c.face(4, f), c.owner_among(f, c.nele0 + 1, c.nelem));
  }
}

TEST(CubeLayer, EveryFaceOfTheLayerLooksUpItsColumn) {
  BuiltCube c;
  int walls = 0;
  for (int f = 1; f <= c.nface; ++f) {
    int ntet = -1, ltet[3] = {}, prism[6] = {}, pyram[5] = {}, ierro = -1;
    subtet2(&c.nnode, &c.npoin, &c.nface, &c.nelem, &f, &c.nsurf, c.blref.data(), c.bface.data(),
            c.fsufa.data(), c.lfasu.data(), &c.irefnew, c.intmat.data(), c.esuel.data(),
            c.coltet.data(), c.colpoi.data(), &ntet, ltet, prism, pyram, &ierro);
    if (f > c.nfac0) {
      EXPECT_EQ(ierro, 1) << f;
      continue;
    }
    ++walls;
    ASSERT_EQ(ierro, 0) << f;
    EXPECT_EQ(ntet, 3);
    EXPECT_EQ(ltet[0], c.face(4, f));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(prism[k + 3], c.blnxt[prism[k] - 1]) << f;
  }
  EXPECT_EQ(walls, 254);
  // A wall face without owner, and an owner without the face.
  int f = 1, ntet = 0, ltet[3], prism[6], pyram[5], ierro = 0;
  const int owner = c.face(4, f);
  c.bface[3] = 0;
  subtet2(&c.nnode, &c.npoin, &c.nface, &c.nelem, &f, &c.nsurf, c.blref.data(), c.bface.data(),
          c.fsufa.data(), c.lfasu.data(), &c.irefnew, c.intmat.data(), c.esuel.data(),
          c.coltet.data(), c.colpoi.data(), &ntet, ltet, prism, pyram, &ierro);
  EXPECT_EQ(ierro, 2);
  c.bface[3] = owner + 1;
  const std::string out = dravik::test::capture_stdout([&] {
    subtet2(&c.nnode, &c.npoin, &c.nface, &c.nelem, &f, &c.nsurf, c.blref.data(), c.bface.data(),
            c.fsufa.data(), c.lfasu.data(), &c.irefnew, c.intmat.data(), c.esuel.data(),
            c.coltet.data(), c.colpoi.data(), &ntet, ltet, prism, pyram, &ierro);
  });
  EXPECT_EQ(ierro, 3);
  EXPECT_NE(out.find("  ## ERROR: SUBTET2: WRONG DATA BASE "), std::string::npos);
}

// The right tetrahedron of the unit corner with its face z = 0 (reference 1) layered; the other
// faces: x = 0 reference 2, y = 0 reference 3, the slanted one 4.
struct OneTet : LayerWalls {
  static dravik::test::KernelMesh corner() {
    dravik::test::KernelMesh m;
    m.add_point(0, 0, 0), m.add_point(1, 0, 0), m.add_point(0, 1, 0), m.add_point(0, 0, 1);
    m.add_tet(1, 2, 3, 4);
    dravik::test::add_boundary_faces(m, [](const double* x) {
      return x[2] < 1e-9 ? 1 : x[0] < 1e-9 ? 2 : x[1] < 1e-9 ? 3 : 4;
    });
    return m;
  }
  OneTet()
      : LayerWalls(
            corner(), 4, [](int r) { return r == 1; },
            [](const double*) {
              return std::array<double, 3>{0, 0, 1};
            },
            0.1) {}
};

TEST(OneTetLayer, OpenSideFacesTakeTheReferenceOfWhereTheyLie) {
  struct Case {
    int kind;
    int reference;
    const char* counted;
  };
  for (const Case& k : {Case{0, 10000, "opened-on-volume"}, Case{2, 10003, "lying-on-surface"}}) {
    OneTet c;
    ASSERT_EQ(c.nplay, 3);
    int ref3 = 0;
    for (int f = 1; f <= c.nface; ++f)
      if (c.lfasu[f - 1] == 3) ref3 = f;
    for (int n = 1; n <= c.nlnor; ++n) {
      c.blcob[3 * (n - 1)] = k.kind;
      c.blcob[3 * (n - 1) + 2] = ref3;
    }
    int code = 0;
    const std::string out =
        dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { c.build(); }); });
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(c.npris, 1);
    EXPECT_EQ(c.nelem, 4);
    ASSERT_EQ(c.nface, 4 + 7);
    EXPECT_EQ(numbers_on(out, k.counted).at(0), 6) << out;
    int caps = 0, open = 0;
    for (int g = c.nfac0 + 1; g <= c.nface; ++g) {
      if (c.lfasu[g - 1] == 10001) {
        ++caps;
      } else {
        EXPECT_EQ(c.lfasu[g - 1], k.reference) << g;
        ++open;
      }
      for (int j = 1; j <= 3; ++j) EXPECT_GE(c.link(j, g), 1) << g << " edge " << j;
    }
    EXPECT_EQ(caps, 1);
    EXPECT_EQ(open, 6);
    for (int t = 2; t <= 4; ++t) EXPECT_GT(c.volume6(t), 0.0);
    EXPECT_EQ(chkvoi2_of(c, 2, 4), "");
    EXPECT_EQ(face_matching(c, 2, 4), "");
  }
}

TEST(OneTetLayer, LookUpGivesTheColumnOnTheWallAndRefusesTheNewFaces) {
  OneTet c;
  dravik::test::capture_stdout([&] { c.build(); });
  ASSERT_EQ(c.npris, 1);
  for (int f = 1; f <= c.nface; ++f) {
    int ntet = -1, ltet[3] = {}, prism[6] = {}, pyram[5] = {}, ierro = -1;
    subtet2(&c.nnode, &c.npoin, &c.nface, &c.nelem, &f, &c.nsurf, c.blref.data(), c.bface.data(),
            c.fsufa.data(), c.lfasu.data(), &c.irefnew, c.intmat.data(), c.esuel.data(),
            c.coltet.data(), c.colpoi.data(), &ntet, ltet, prism, pyram, &ierro);
    const bool wall = c.lfasu[f - 1] == 1;
    EXPECT_EQ(ierro, wall ? 0 : 1) << f;
    EXPECT_EQ(ntet, wall ? 3 : 0) << f;
  }
}

TEST(OneTetLayer, LayerMeshIsDumpedOnlyWhenAsked) {
  const std::string dir = dravik::test::temp_dir();
  dravik::test::InFolder here(dir);
  for (int level : {0, 1}) {
    OneTet c;
    dbugf = level;
    dravik::test::capture_stdout([&] { c.build(); });
    dbugf = 0;
    EXPECT_EQ(std::filesystem::exists("ptet.meshb"), level == 1) << level;
  }
  std::filesystem::remove("ptet.meshb");
}

TEST(OneTetLayer, NoUsableNormalBuildsNothingAndLinksNothing) {
  OneTet c;
  for (int ipl = 1; ipl <= c.nplay; ++ipl) c.bldat[4 * (ipl - 1) + 2] = 0;  // no normal counted
  int code = 0;
  const std::string out =
      dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { c.build(); }); });
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(c.npris, 0);
  EXPECT_EQ(c.nelem, 1);
  EXPECT_EQ(c.nface, 4);
}

TEST(OneTetLayer, LayerPointWithoutBoundaryRecordIsRefusedBeforeAnyPointIsMade) {
  struct Case {
    bool extrude;
    const char* message;
  };
  for (const Case& k : {Case{false, "  ## ERROR: BUILDPRISMONO: A VOLUME AS A BL GERM "},
                        Case{true, "  ## ERROR: EXTRUDELAY: A VOLUME AS A BL GERM "}}) {
    OneTet c;
    const std::vector<int> faces = {1, 2, 3, 4};  // outlives the jump out of the run
    c.lpoib[c.bldat[4 * 2] - 1] = 0;              // the last layer point
    int code = 0;
    const std::string out = dravik::test::capture_stdout(
        [&] { code = dravik::test::host_jump([&] { k.extrude ? c.extrude(faces) : c.build(); }); });
    EXPECT_EQ(code, 8);
    EXPECT_NE(out.find(k.message), std::string::npos) << out;
    EXPECT_EQ(c.npoin, 4);
    EXPECT_EQ(c.nboun, 4);
  }
  OneTet c;
  c.bldat[4 * 1 + 3] = 0;  // de-activated
  int code = 0;
  const std::string out =
      dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { c.build(); }); });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find(" DE-ACTIVATED "), std::string::npos);
  EXPECT_EQ(c.npoin, 4);
}

TEST(OneTetLayer, FullArraysEndTheBuildWithTheCapacityCode) {
  struct Case {
    const char* message;
    void (*shrink)(OneTet&);
    bool points_made;
  };
  const Case cases[] = {
      {"INCREASE MPOIN", [](OneTet& c) { c.mpoin = c.npoin + 2; }, false},
      {"INCREASE MBOUN", [](OneTet& c) { c.mboun = c.nboun + 2; }, false},
      {"INCREASE MELEM", [](OneTet& c) { c.melem = c.nelem + 2; }, true},
      {"INCREASE MPRISM", [](OneTet& c) { c.mpris = 0; }, true},
      {"INCREASE MFACE", [](OneTet& c) { c.mface = c.nface; }, true},
  };
  for (const Case& k : cases) {
    OneTet c;
    k.shrink(c);
    int code = 0;
    const std::string out =
        dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { c.build(); }); });
    EXPECT_EQ(code, 2) << k.message;
    EXPECT_NE(out.find(std::string("  ## ERROR: BUILDPRISMONO: ") + k.message), std::string::npos)
        << out;
    EXPECT_EQ(c.npoin, k.points_made ? 7 : 4) << k.message;
  }
}

TEST(CubeExtrusion, PrismsAreCutButNotClosed) {
  CubeWalls c;
  std::vector<int> faces;
  for (int f = 1; f <= c.nface; ++f) faces.push_back(f);
  const std::vector<int> owners = [&] {
    std::vector<int> o;
    for (int f = 1; f <= c.nface; ++f) o.push_back(c.face(4, f));
    return o;
  }();
  // Germs are refreshed whatever colours the tetrahedra carry.
  std::fill(c.fbase.begin(), c.fbase.end(), 0);
  std::fill(c.coltet.begin(), c.coltet.begin() + c.nelem, 500);
  int code = 0;
  const std::string out = dravik::test::capture_stdout(
      [&] { code = dravik::test::host_jump([&] { c.extrude(faces); }); });
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(c.npris, 254);
  EXPECT_EQ(c.nelem, c.nele0 + 3 * 254);
  EXPECT_EQ(c.nface, c.nfac0);
  for (int f = 1; f <= c.nface; ++f) EXPECT_EQ(c.face(4, f), owners[f - 1]);
  for (int t = c.nele0 + 1; t <= c.nelem; ++t) {
    EXPECT_GT(c.volume6(t), 0.0);
    const int first = c.nele0 + 3 * ((t - c.nele0 - 1) / 3) + 1;
    for (int j = 1; j <= 4; ++j) {
      const int n = c.nb(j, t);
      // Only the links inside the prism and the wall face under its first tetrahedron.
      const bool inside = n >= first && n <= first + 2 && n != t;
      const bool wall = t == first && j == 4 && n < 0 && n >= -c.nfac0;
      EXPECT_TRUE(n == 0 || inside || wall) << t << " face " << j << " -> " << n;
    }
  }
}

// A top pushed sideways inverts tetrahedra of its columns; the swaps re-cut the same prisms.
TEST(CubeLayer, SwapsRepairInvertedColumnsWithoutChangingTheLayer) {
  for (bool lay : {false, true}) {
    BuiltCube c;
    // The top over the wall point at (0.183, 0.183, 0), slid along the diagonal of the side.
    int w = 0;
    for (int p = 1; p <= c.npoi0; ++p)
      if (std::abs(c.xyz(p)[0] - 0.183013) < 1e-5 && std::abs(c.xyz(p)[1] - 0.183013) < 1e-5 &&
          c.xyz(p)[2] == 0.0)
        w = p;
    ASSERT_GT(w, 0);
    const int q = c.blnxt[w - 1];
    c.coord[3 * (q - 1)] += 0.2 * std::sqrt(0.5);
    c.coord[3 * (q - 1) + 1] += 0.2 * std::sqrt(0.5);
    double before = 0;
    int neg0 = 0;
    for (int t = c.nele0 + 1; t <= c.nelem; ++t) {
      before += c.volume6(t);
      neg0 += c.volume6(t) <= 0;
      c.velem[t - 1] = c.volume6(t);
    }
    ASSERT_GT(neg0, 0);
    std::string out;
    if (!lay) {
      out = dravik::test::capture_stdout([&] {
        opt44swap(&c.ndimn, &c.nnode, &c.npoin, &c.npoi0, &c.nelem, &c.nele0, &c.nface, &c.nfac0,
                  c.coord.data(), c.intmat.data(), c.esuel.data(), c.bface.data(), c.fsufa.data(),
                  c.lfasu.data(), &c.irefnew, &c.mark, c.fmark.data(), c.tmark.data(),
                  c.colpoi.data(), c.coltet.data(), c.velem.data(), c.qelem.data(), c.aface.data(),
                  c.qface.data(), c.blprv.data(), c.blnxt.data(), &c.nsurf, c.blref.data());
      });
      EXPECT_GE(count_of(out, "Number of swap44"), 2) << out;
    } else {
      int nbou0 = c.nboun, mlnor = c.nlnor, nlay = 1, ierro = -1;
      double sizlay = 0;
      out = dravik::test::capture_stdout([&] {
        swap44lay(&c.ndimn, &c.nnode, &c.nconi, &c.nconr, &c.mpoin, &c.mboun, &c.mface, &c.melem,
                  &c.medge, &c.npoin, &c.nboun, &c.nface, &c.nelem, &c.nedge, &c.npoi0, &c.nele0,
                  &c.nfac0, &nbou0, c.coord.data(), c.bconi.data(), c.bconr.data(), c.intmat.data(),
                  c.esuel.data(), c.bface.data(), c.fsufa.data(), c.esufa.data(), c.lfasu.data(),
                  c.inpoed.data(), c.ledge.data(), c.vedge.data(), &c.nsurf, c.blref.data(),
                  c.blsrf.data(), c.lpoib.data(), c.lpoin.data(), c.base.data(), c.fbase.data(),
                  &c.mark, c.pmark.data(), c.tmark.data(), c.fmark.data(), c.velem.data(),
                  c.qelem.data(), c.aface.data(), c.qface.data(), c.colpoi.data(), c.coltet.data(),
                  &nlay, &sizlay, &c.mldat, &c.nlcob, &c.nplay, &mlnor, &c.nlnor, c.bldat.data(),
                  c.blprv.data(), c.blnxt.data(), c.blnor.data(), c.blsiz.data(), c.blfac.data(),
                  c.blcob.data(), c.rface.data(), &c.mpris, &c.npris, c.blpris.data(),
                  c.ledg1.data(), c.ledg3.data(), &c.irefnew, &c.mesup, c.esup1.data(),
                  c.esup2.data(), &ierro);
      });
    }
    double after = 0;
    int neg = 0;
    for (int t = c.nele0 + 1; t <= c.nelem; ++t) {
      after += c.volume6(t);
      neg += c.volume6(t) <= 0;
      EXPECT_DOUBLE_EQ(c.velem[t - 1], c.volume6(t)) << t;
    }
    EXPECT_LT(neg, neg0) << lay;
    EXPECT_NEAR(after, before, 1e-12);
    EXPECT_EQ(chkvoi2_of(c, c.nele0 + 1, c.nelem), "") << lay;
    EXPECT_EQ(face_matching(c, c.nele0 + 1, c.nelem), "") << lay;
    if (lay) {
      EXPECT_EQ(count_of(out, "NEG ELEM AFTER SMOOTHING"), neg) << out;
    }
  }
}

}  // namespace
