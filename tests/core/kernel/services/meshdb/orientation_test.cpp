// Orientation and volume checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

TEST(TetVolume, SignAndRoundingGuard) {
  // Rows: four vertices; want the sign of volel (or 0) and iroff.
  const std::vector<double> coord{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1,  // 1-4 unit corner
                                  1, 1, 0,                             // 5 in the plane z = 0
                                  1, 2, 3, 4, 5, 6, 7, 8, 9};  // 6-8 with 1: cancelling terms
  struct Case {
    int t[4];
    int sign, iroff;
  };
  const Case cases[] = {{{1, 2, 3, 4}, 1, 0}, {{1, 2, 4, 3}, -1, 0}, {{1, 2, 3, 5}, 0, 0},
                        {{1, 1, 1, 1}, 0, 0}, {{0, 2, 3, 4}, 0, 0},  {{1, 6, 7, 8}, 0, 1}};
  int ndimn = 3, nnode = 4, npoin = 8;
  for (const auto& c : cases) {
    double volel = 99;
    int iroff = -1;
    chkvoltet(&ndimn, &nnode, &npoin, coord.data(), c.t, &volel, &iroff);
    EXPECT_EQ(iroff, c.iroff) << c.t[0] << c.t[1] << c.t[2] << c.t[3];
    if (c.sign > 0) {
      EXPECT_GT(volel, 0);
    } else if (c.sign < 0) {
      EXPECT_LT(volel, 0);
    } else {
      EXPECT_EQ(volel, 0);
    }
  }
  // A flat tetrahedron counts as non-positive; one within the rounding bound does not.
  std::vector<int> intmat{1, 2, 3, 5, 1, 6, 7, 8};
  std::vector<double> velem(2);
  int nelem = 2, doori = 0, norie = -1, nneg = -1;
  chktetori(&ndimn, &nnode, &npoin, &nelem, coord.data(), intmat.data(), velem.data(), &doori,
            &norie, &nneg);
  EXPECT_EQ(nneg, 1);
  EXPECT_EQ(norie, 0);
  EXPECT_EQ(intmat, (std::vector<int>{1, 2, 3, 5, 1, 6, 7, 8}));
}

TEST(TetOrientation, RepairsExactlyTheFlippedTetrahedra) {
  const KernelMesh good = dravik::test::make_cube(3);
  KernelMesh m = good;
  int flipped = 0;
  for (int ie = 1; ie <= m.nelem; ie += 3, ++flipped) std::swap(m.tet(3, ie), m.tet(4, ie));
  std::vector<double> velem(m.nelem);
  int ndimn = 3, nnode = 4, doori = 1, norie = -1, nneg = -1;
  chktetori(&ndimn, &nnode, &m.npoin, &m.nelem, m.coord.data(), m.intmat.data(), velem.data(),
            &doori, &norie, &nneg);
  EXPECT_EQ(nneg, flipped);
  EXPECT_EQ(norie, flipped);
  EXPECT_EQ(m.intmat, good.intmat);
  for (int ie = 1; ie <= m.nelem; ++ie)
    EXPECT_DOUBLE_EQ(velem[ie - 1], dravik::test::tet_volume6(good, ie));
  // Then the builders give outward boundary faces, with half of them given inward.
  dravik::test::flip_half_faces(m);
  dravik::test::build_with_hash(m);
  EXPECT_EQ(dravik::test::check_database(m), "");
}

// Face links by invoif; faces listed as they come.
void link_faces(KernelMesh& m) {
  int nnode = 4, npoi2 = 2 * m.npoin, nfac3 = 3 * m.nface, nridg = 0;
  std::vector<int> head(npoi2), link(nfac3);
  m.fsufa.assign(4 * m.nface, 0);
  invoif(&nnode, &npoi2, &nfac3, &m.nface, m.bface.data(), m.fsufa.data(), head.data(), link.data(),
         &nridg);
}

// Turns face f over, keeping each edge link with its edge.
void turn(KernelMesh& m, int f) {
  std::swap(m.face(2, f), m.face(3, f));
  std::swap(m.link(2, f), m.link(3, f));
}

int orient_sheet(KernelMesh& m, int germ, std::vector<int>& fmark, int mark, int mstack,
                 std::string& out, int& norie) {
  int ndimn = 3, nnode = 4;
  std::vector<int> stack(mstack);
  norie = -1;
  int code = 0;
  out = dravik::test::capture_stdout([&] {
    code = dravik::catch_exit([&] {
      chkfaorien(&ndimn, &nnode, &m.nface, m.bface.data(), m.fsufa.data(), m.lfasu.data(), &germ,
                 &mark, fmark.data(), &mstack, stack.data(), &norie);
    });
  });
  return code;
}

TEST(SheetOrientation, OneTurnedFaceIsCountedAndTurnedBack) {
  KernelMesh m = dravik::test::make_cube(2);
  link_faces(m);
  const KernelMesh good = m;
  std::vector<int> fmark(m.nface, 0);
  std::string out;
  int norie = 0;
  EXPECT_EQ(orient_sheet(m, 5, fmark, 1, m.nface, out, norie), 0);
  EXPECT_EQ(norie, 0);
  EXPECT_EQ(std::count(fmark.begin(), fmark.end(), 1), m.nface);
  turn(m, 17);
  EXPECT_EQ(orient_sheet(m, 5, fmark, 2, m.nface, out, norie), 0);
  EXPECT_EQ(norie, 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(dravik::test::check_database(m), dravik::test::check_database(good));
  // From the turned face as germ, every other face follows it instead.
  turn(m, 17);
  EXPECT_EQ(orient_sheet(m, 17, fmark, 3, m.nface, out, norie), 0);
  EXPECT_EQ(norie, m.nface - 1);
}

TEST(SheetOrientation, MobiusStripIsReportedOnce) {
  // A strip of 6 quads whose last quad joins the first one upside down.
  const int n = 6;
  KernelMesh m;
  m.npoin = 2 * n;
  m.coord.assign(3 * m.npoin, 0.0);
  auto a = [](int i) { return 1 + 2 * i; };
  auto b = [](int i) { return 2 + 2 * i; };
  for (int i = 0; i < n; ++i) {
    const int a1 = i + 1 < n ? a(i + 1) : b(0), b1 = i + 1 < n ? b(i + 1) : a(0);
    m.bface.insert(m.bface.end(), {a(i), b(i), a1, 0, b(i), b1, a1, 0});
    m.lfasu.insert(m.lfasu.end(), {1, 1});
    m.nface += 2;
  }
  link_faces(m);
  std::vector<int> fmark(m.nface, 0);
  std::string out;
  int norie = 0;
  EXPECT_EQ(orient_sheet(m, 1, fmark, 1, m.nface, out, norie), 0);
  EXPECT_EQ(out, "  ## ERROR: THE SURFACE IS NOT ORIENTABLE \n");
}

TEST(SheetOrientation, FaultsAndLimits) {
  KernelMesh m = dravik::test::make_cube(1);
  link_faces(m);
  std::vector<int> fmark(m.nface, 0);
  std::string out;
  int norie = 0;
  const KernelMesh before = m;
  EXPECT_EQ(orient_sheet(m, m.nface + 1, fmark, 1, m.nface, out, norie), 0);
  EXPECT_EQ(norie, 0);
  EXPECT_NE(out.find("  ## ERROR: CHKFAORIEN: INVALID FACE GERM "), std::string::npos);
  EXPECT_EQ(m.bface, before.bface);

  EXPECT_EQ(orient_sheet(m, 1, fmark, 2, 2, out, norie), DRAVIK_EXIT_MEMORY);
  EXPECT_NE(
      out.find("  ## ERROR: CHKFAORIEN: INCREASE MSTACK            2\n  RE-COMPILAITON NEEDED "),
      std::string::npos)
      << out;

  m = before;
  m.link(1, m.link(1, 1)) = 0;  // the neighbour across edge 1 of face 1 no longer points back
  for (int j = 1; j <= 3; ++j)
    if (m.link(j, m.link(1, 1)) == 1) m.link(j, m.link(1, 1)) = 0;
  EXPECT_EQ(orient_sheet(m, 1, fmark, 3, m.nface, out, norie), DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR: CHKFAORIEN: INVALID DATA BASE \n  FACE            1 ="),
            std::string::npos)
      << out;

  // A link beyond the faces is a broken database too; it is shown, never followed.
  m = before;
  m.link(2, 1) = m.nface + 1000;
  EXPECT_EQ(orient_sheet(m, 1, fmark, 4, m.nface, out, norie), DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR: CHKFAORIEN: INVALID DATA BASE "), std::string::npos) << out;
  EXPECT_NE(out.find("\n  FACE         1012 =\n  VOIS         1012 =\n"), std::string::npos) << out;

  // No room even for the germ.
  m = before;
  EXPECT_EQ(orient_sheet(m, 1, fmark, 5, 0, out, norie), DRAVIK_EXIT_MEMORY);
  EXPECT_NE(out.find("  ## ERROR: CHKFAORIEN: INCREASE MSTACK            0\n"), std::string::npos)
      << out;
}

struct Sheets {
  int ncomp = -1, norit = -1, ierro = -1;
  std::vector<int> ccomp, lfdom;
  std::string out;
};

Sheets find_sheets(KernelMesh& m, int nsurf, std::vector<int> tagsrf, int mcomp) {
  Sheets s;
  int ndimn = 3, nnode = 4, mark = 0, mstack = m.nface;
  int64_t izor = 0;
  std::vector<int> fmark(m.nface), stack(mstack);
  s.ccomp.assign(2 * std::max(mcomp, 1), 0);
  s.lfdom.assign(m.nface, -1);
  tagsrf.resize(std::max(nsurf, 1));
  s.out = dravik::test::capture_stdout([&] {
    chkdomorie(&izor, &ndimn, &nnode, &m.nface, m.bface.data(), m.fsufa.data(), m.lfasu.data(),
               &mark, fmark.data(), &mstack, stack.data(), &nsurf, tagsrf.data(), &mcomp, &s.ncomp,
               s.ccomp.data(), s.lfdom.data(), &s.norit, &s.ierro);
  });
  return s;
}

KernelMesh two_spheres(bool real) {
  KernelMesh a, b;
  if (real) {
    EXPECT_EQ(dravik::test::read_mesh(dravik::test::data_path("sphere.mesh"), a), "");
    b = a;
  } else {
    a = dravik::test::make_cube(2);
    b = dravik::test::make_cube(1);
  }
  KernelMesh m = dravik::test::join_disjoint(a, b, 3, 0, 0);
  link_faces(m);
  return m;
}

TEST(Sheets, TwoSpheresGiveTwoComponentsOrientedLikeTheirGerms) {
  for (bool real : {false, true}) {
    KernelMesh m = two_spheres(real);
    const int first = real ? m.nface / 2 : 48;  // faces of the first sphere
    const int turned = first + 5;
    turn(m, turned);
    Sheets s = find_sheets(m, 0, {}, 4);
    EXPECT_EQ(s.ierro, 0);
    EXPECT_EQ(s.ncomp, 2);
    EXPECT_EQ(s.ccomp[0], 1);
    EXPECT_EQ(s.ccomp[1], 1);
    EXPECT_EQ(s.ccomp[2], 2);
    EXPECT_EQ(s.ccomp[3], first + 1);
    EXPECT_EQ(s.norit, 1);
    EXPECT_NE(s.out.find("  sub-domain            2  wrong oriented            1"),
              std::string::npos)
        << s.out;
    for (int f = 1; f <= m.nface; ++f) ASSERT_EQ(s.lfdom[f - 1], f <= first ? 1 : 2) << f;
    // Consistent again: a second pass turns nothing.
    Sheets again = find_sheets(m, 0, {}, 4);
    EXPECT_EQ(again.norit, 0);
    EXPECT_EQ(again.out, "");
  }
}

TEST(Sheets, GermsComeOnlyFromTaggedReferencesAndTheListMayBeFull) {
  KernelMesh m = two_spheres(false);
  // References 1..6 on both spheres; tag none: no germ, nothing oriented.
  Sheets s = find_sheets(m, 6, {0, 0, 0, 0, 0, 0}, 4);
  EXPECT_EQ(s.ncomp, 0);
  EXPECT_EQ(std::count(s.lfdom.begin(), s.lfdom.end(), 0), m.nface);
  // One face of the second sphere with a reference outside 1..nsurf starts its sheet, and
  // the walk takes in the untagged faces around it.
  m.lfasu[52] = 42;
  s = find_sheets(m, 6, {0, 0, 0, 0, 0, 0}, 4);
  EXPECT_EQ(s.ncomp, 1);
  EXPECT_EQ(s.ccomp[1], 53);
  EXPECT_EQ(std::count(s.lfdom.begin(), s.lfdom.end(), 1), m.nface - 48);
  // Tagging reference 3: the first sphere's first face of reference 3 is a germ.
  s = find_sheets(m, 6, {0, 0, 1, 0, 0, 0}, 1);
  EXPECT_EQ(s.ncomp, 2);
  EXPECT_EQ(s.ierro, 1);
  EXPECT_NE(s.out.find("  ## ERROR: CHKDOMORIE: INCREASE MCOMP            1\n  INCOMPLETE LIST OF "
                       "SUBDOMAIN  \n"),
            std::string::npos)
      << s.out;
  EXPECT_EQ(std::count(s.lfdom.begin(), s.lfdom.end(), 2), m.nface - 48);
}

}  // namespace
