// Boundary-face and interface-face checks.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

TEST(TriangleComparison, Chkfa2AndChkfa) {
  const int ref[3] = {1, 2, 3};
  struct Case {
    int t[3];
    int ok, orien;
  };
  const Case cases[] = {{{1, 2, 3}, 1, 1}, {{2, 3, 1}, 1, 1}, {{3, 1, 2}, 1, 1},
                        {{1, 3, 2}, 1, 0}, {{2, 1, 3}, 1, 0}, {{3, 2, 1}, 1, 0},
                        {{1, 2, 4}, 0, 0}, {{1, 1, 2}, 0, 0}, {{3, 3, 3}, 0, 0}};
  for (const auto& c : cases) {
    int ok = -1, orien = -1;
    chkfa2(ref, c.t, &ok, &orien);
    EXPECT_EQ(ok, c.ok) << c.t[0] << c.t[1] << c.t[2];
    EXPECT_EQ(orien, c.orien) << c.t[0] << c.t[1] << c.t[2];
    int t[3] = {c.t[0], c.t[1], c.t[2]};
    chkfa(ref, t, &ok, &orien);
    if (c.orien == 1) {
      EXPECT_EQ(std::vector<int>(t, t + 3), (std::vector<int>{1, 3, 2}));
    } else {
      EXPECT_EQ(std::vector<int>(t, t + 3), std::vector<int>(c.t, c.t + 3));
    }
  }
  const int degenerate[3] = {1, 1, 2}, other[3] = {1, 2, 1};
  int ok = -1, orien = -1;
  chkfa2(degenerate, other, &ok, &orien);
  EXPECT_EQ(ok, 0);
}

int check(KernelMesh& m, int nfac0, std::string& out) {
  int ndimn = 3, nnode = 4, ierro = -1;
  out = dravik::test::capture_stdout([&] {
    chkitface(&ndimn, &nnode, &nfac0, &m.nface, m.bface.data(), m.fsufa.data(), m.lfasu.data(),
              &m.nelem, m.intmat.data(), m.esuel.data(), &ierro);
  });
  return ierro;
}

// A column of 17 cubes, each internal face between two cells listed as an internal face
// with its tetrahedra swapped.
TEST(InterfaceFaces, SwappedTetrahedraAreRepairedAndTheWarningsStopAtFifteen) {
  KernelMesh m = dravik::test::make_cube(2);
  dravik::test::build_with_hash(m);
  // Turn 17 interior face pairs into internal faces whose owner sees its face unreversed.
  const int nf0 = m.nface;
  for (int ie = 1; ie <= m.nelem && m.nface < nf0 + 17; ++ie)
    for (int k = 1; k <= 4 && m.nface < nf0 + 17; ++k) {
      const int je = m.vois(k, ie);
      if (je <= ie) continue;
      int kj = 0;
      for (int l = 1; l <= 4; ++l)
        if (m.vois(l, je) == ie) kj = l;
      const int f = ++m.nface;
      for (int s = 0; s < 3; ++s) m.bface.push_back(m.tet(dravik::kernel::lnofa[k - 1][s], ie));
      m.bface.push_back(ie);  // wrong: ie's local face has the stored order
      m.lfasu.push_back(9);
      m.fsufa.insert(m.fsufa.end(), {0, 0, 0, je});
      m.vois(k, ie) = -f;
      m.vois(kj, je) = -f;
    }
  std::string out;
  EXPECT_EQ(check(m, 1, out), 0);
  int warnings = 0;
  for (size_t p = 0;
       (p = out.find("RE-ASSIGNING TET FOR INTERNAL SURFACE", p)) != std::string::npos; ++p)
    ++warnings;
  EXPECT_EQ(warnings, 15);
  EXPECT_NE(out.find("  ## WARNING:           17  INTERNAL SURFACES - TETRAHEDRA REASSIGNED "),
            std::string::npos)
      << out;
  EXPECT_EQ(check(m, 1, out), 0);
  EXPECT_EQ(out, "");
  // The list form checks only the listed faces.
  std::vector<int> list{0, nf0 + 1, -4};
  int ndimn = 3, nnode = 4, nl = 3, ierro = -1;
  std::swap(m.face(4, nf0 + 1), m.link(4, nf0 + 1));
  out = dravik::test::capture_stdout([&] {
    chkitfacelst(&ndimn, &nnode, &nl, list.data(), &m.nface, m.bface.data(), m.fsufa.data(),
                 m.lfasu.data(), &m.nelem, m.intmat.data(), m.esuel.data(), &ierro);
  });
  EXPECT_EQ(ierro, 0);
  EXPECT_NE(out.find("INTERNAL SURFACE           49\n  ## WARNING:            1  INTERNAL"),
            std::string::npos)
      << out;
}

TEST(InterfaceFaces, EachFaultGivesItsReport) {
  struct Case {
    const char* name;
    std::function<void(KernelMesh&)> spoil;
    const char* first_line;
  };
  const Case cases[] = {
      {"no owner", [](KernelMesh& m) { m.face(4, 3) = 0; },
       "  ## ERROR: CHKITFACE: AN ACTIVE FACE IS NOT CONNECTED TO VOLUME \n FACE            3 ="},
      {"owner out of range", [](KernelMesh& m) { m.face(4, 3) = m.nelem + 1; },
       "  OUT OF BOUND TET FOR FACE            3  NELEM =           48"},
      {"deleted owner", [](KernelMesh& m) { m.tet(1, m.face(4, 3)) = 0; },
       "  ## ERROR: CHKITFACE: INVALID TET-FACE TOPOLOGY \n FACE "},
      {"owner does not name it",
       [](KernelMesh& m) {
         for (int j = 1; j <= 4; ++j)
           if (m.vois(j, m.face(4, 3)) == -3) m.vois(j, m.face(4, 3)) = 0;
       },
       "  ## ERROR: CHKITFACE: INVALID TET-FACE TOPOLOGY  \n"},
      {"second tetrahedron does not name it",
       [](KernelMesh& m) { m.link(4, 3) = 1 + (m.face(4, 3) == 1); }, " VOI  "},
  };
  for (const auto& c : cases) {
    KernelMesh m = dravik::test::make_cube(2);
    dravik::test::build_with_hash(m);
    c.spoil(m);
    std::string out;
    EXPECT_EQ(check(m, 1, out), 1) << c.name;
    EXPECT_NE(out.find(c.first_line), std::string::npos) << c.name << "\n" << out;
  }
}

TEST(InterfaceFaces, BothTetrahedraOnOneSideIsMisOriented) {
  KernelMesh m = dravik::test::make_cube(1);
  dravik::test::build_with_hash(m);
  // Make face 1 internal with a second tetrahedron whose local face has the owner's order.
  const int ie = m.face(4, 1);
  int k = 0;
  for (int j = 1; j <= 4; ++j)
    if (m.vois(j, ie) == -1) k = j;
  m.nelem += 1;
  for (int s = 0; s < 3; ++s) m.intmat.push_back(m.tet(dravik::kernel::lnofa[k - 1][s], ie));
  m.intmat.push_back(m.tet(k, ie));  // same apex side: the same local face order
  m.esuel.insert(m.esuel.end(), {0, 0, 0, -1});
  m.link(4, 1) = m.nelem;
  std::string out;
  EXPECT_EQ(check(m, 1, out), 1);
  EXPECT_NE(out.find("  TETRAHEDRA ARE MIS-ORIENTED \n ORIENTATION FOR "), std::string::npos)
      << out;
}

TEST(InterfaceFaces, NothingToCheck) {
  KernelMesh m = dravik::test::make_cube(1);
  std::string out;
  EXPECT_EQ(check(m, m.nface + 1, out), 0);
  m.nelem = 0;
  EXPECT_EQ(check(m, 1, out), 0);
  EXPECT_EQ(out, "");
  // A range from face 0 checks the faces from 1.
  m = dravik::test::make_cube(1);
  dravik::test::build_with_hash(m);
  EXPECT_EQ(check(m, 0, out), 0);
  EXPECT_EQ(out, "");
  m.face(4, 1) = 0;
  EXPECT_EQ(check(m, -3, out), 1);
  EXPECT_NE(out.find(" FACE            1 ="), std::string::npos) << out;
}

TEST(OpenEdges, ClosedSurfaceHasNoneAndALoneTriangleHasThree) {
  KernelMesh m = dravik::test::make_cube(1);
  dravik::test::build_with_hash(m);
  int nnode = 4, npoi2 = 2 * m.npoin, nfac3 = 3 * m.nface, nridg = 0, ndimn = 3, nopen = -1;
  std::vector<int> head(npoi2), link(nfac3);
  invoif(&nnode, &npoi2, &nfac3, &m.nface, m.bface.data(), m.fsufa.data(), head.data(), link.data(),
         &nridg);
  chkopen(&ndimn, &nnode, &m.nface, m.bface.data(), m.fsufa.data(), m.lfasu.data(), &nopen);
  EXPECT_EQ(nopen, 0);
  std::vector<int> one{1, 2, 3, 0}, links{0, 0, 0, 0}, ref{1};
  int nf = 1;
  chkopen(&ndimn, &nnode, &nf, one.data(), links.data(), ref.data(), &nopen);
  EXPECT_EQ(nopen, 3);
  npoi2 = 6;
  nfac3 = 3;
  invoif(&nnode, &npoi2, &nfac3, &nf, one.data(), links.data(), head.data(), link.data(), &nridg);
  EXPECT_EQ(nridg, 3);
}

}  // namespace
