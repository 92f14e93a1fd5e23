// Triangle normals and base elements.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "mesh_fixtures.h"

namespace {

using V3 = std::vector<double>;

TEST(TriangleNormals, EveryVariantOnARightTriangle) {
  const std::vector<double> coord{0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int face[3] = {1, 2, 3};
  int np = 3, ierro = -1;
  double r[3], g[3], norm = -1;
  gnorfa(&np, coord.data(), face, r);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 1}));
  gnorfa_out(&np, coord.data(), face, r);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, -1}));
  gnorfa_un(&np, coord.data(), face, r);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 1}));
  gnorfa2(&np, coord.data(), face, r, g, &norm);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 1}));
  EXPECT_DOUBLE_EQ(g[0], 1.0 / 3);
  EXPECT_DOUBLE_EQ(g[1], 1.0 / 3);
  EXPECT_EQ(g[2], 0);
  EXPECT_EQ(norm, 1);
  gnorfaeps(&np, coord.data(), face, r, &ierro);
  EXPECT_EQ(ierro, 0);
  gnorfapeps(&coord[0], &coord[3], &coord[6], r, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 1}));
}

TEST(TriangleNormals, CollinearPointsAreDegenerate) {
  const std::vector<double> coord{0, 0, 0, 1, 1, 1, 2, 2, 2};
  const int face[3] = {1, 2, 3};
  int np = 3, ierro = 0;
  double r[3] = {7, 7, 7}, g[3], norm = -1;
  for (auto fn : {gnorfa, gnorfa_out}) {
    r[0] = r[1] = r[2] = 7;
    fn(&np, coord.data(), face, r);
    EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 0}));
  }
  r[0] = 7;
  gnorfa2(&np, coord.data(), face, r, g, &norm);
  EXPECT_EQ(V3(r, r + 3), (V3{0, 0, 0}));
  EXPECT_EQ(norm, 0);
  EXPECT_EQ(V3(g, g + 3), (V3{1, 1, 1}));
  gnorfaeps(&np, coord.data(), face, r, &ierro);
  EXPECT_EQ(ierro, 1);
  r[0] = r[1] = r[2] = 7;
  gnorfapeps(&coord[0], &coord[3], &coord[6], r, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(V3(r, r + 3), (V3{7, 7, 7}));  // left as it was
}

TEST(TriangleNormals, NormalAndAreaOfThreePointsThirdPointFirst) {
  struct Case {
    std::array<double, 9> x;
    std::array<double, 3> nor;
    double air;
  };
  // (x3 - x1) x (x2 - x1) by hand; a degenerate triangle gives 1e12 and area 0.
  for (const Case& cs :
       {Case{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, -1}, 0.5},
        Case{{0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, 1}, 0.5},
        Case{{1, 1, 1, 1, 1, 3, 1, 4, 1}, {1, 0, 0}, 3.0},
        Case{{0, 0, 0, 1, 1, 1, 2, 2, 2}, {1e12, 1e12, 1e12}, 0.0}}) {
    double nor[3], air = -1;
    grnofa2(&cs.x[0], &cs.x[3], &cs.x[6], nor, &air);
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(nor[c], cs.nor[c]);
    EXPECT_DOUBLE_EQ(air, cs.air);
  }
}

TEST(TriangleNormals, OutwardFacesPointAwayFromTheFourthVertex) {
  auto m = dravik::test::make_cube(2);
  for (int f = 1; f <= m.nface; ++f) {
    double r[3];
    gnorfa(&m.npoin, m.coord.data(), &m.face(1, f), r);
    // The box centre lies behind every outward face.
    const double* p = m.xyz(m.face(1, f));
    EXPECT_LT(r[0] * (0.5 - p[0]) + r[1] * (0.5 - p[1]) + r[2] * (0.5 - p[2]), 0) << f;
    EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 1, 1e-15);
  }
}

TEST(BaseElements, LastLiveElementWinsAndFaceVariantsClear) {
  auto m = dravik::test::make_cube(1);
  int nnode = 4;
  std::vector<int> base(m.npoin, -3);
  m.tet(1, m.nelem) = 0;  // the last tetrahedron is deleted
  setbase(&nnode, &m.npoin, &m.nelem, m.intmat.data(), base.data());
  for (int ip = 1; ip <= m.npoin; ++ip) {
    int want = -3;
    for (int ie = 1; ie <= m.nelem; ++ie)
      if (m.tet(1, ie) > 0)
        for (int j = 1; j <= 4; ++j)
          if (m.tet(j, ie) == ip) want = ie;
    EXPECT_EQ(base[ip - 1], want) << ip;
  }
  // A list variant: only the listed tetrahedra, the deleted one skipped.
  std::vector<int> list{2, m.nelem};
  int nlist = 2;
  std::fill(base.begin(), base.end(), -3);
  setbaseesup(&nnode, &m.npoin, &m.nelem, m.intmat.data(), &nlist, list.data(), base.data());
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(base[m.tet(j, 2) - 1], 2);

  // Faces: an interior vertex (the centre of a 2-cube) ends with 0.
  auto c = dravik::test::make_cube(2);
  std::vector<int> fb(c.npoin, -3);
  setbasefr(&nnode, &c.npoin, &c.nface, c.bface.data(), fb.data());
  EXPECT_EQ(fb[14 - 1], 0);  // vertex (1,1,1)
  for (int f = 1; f <= c.nface; ++f)
    for (int s = 1; s <= 3; ++s) EXPECT_GE(fb[c.face(s, f) - 1], 1);
  int nnod2 = 3;
  std::vector<int> sb(c.npoin, -3);
  setbasesurf(&nnode, &nnod2, &c.npoin, &c.nface, c.bface.data(), sb.data());
  EXPECT_EQ(sb, fb);
}

TEST(BaseElements, BoundaryLayerVariantSkipsDomainsTaggedTwo) {
  auto m = dravik::test::make_cube(1);
  dravik::test::build_with_hash(m);
  std::vector<int> lpoib(m.npoin), coltet(m.nelem, 1), tagvol{0, 2};
  for (int ip = 0; ip < m.npoin; ++ip) lpoib[ip] = ip + 1;
  coltet[0] = 2;  // tetrahedron 1 in the domain tagged 2
  std::vector<int> base(m.npoin, -1), fbase(m.npoin, -1);
  int nnode = 4, ndomn = 2;
  blsetbase(&nnode, &ndomn, tagvol.data(), &m.npoin, &m.npoin, &m.nelem, &m.nface, m.intmat.data(),
            m.esuel.data(), coltet.data(), m.bface.data(), lpoib.data(), base.data(), fbase.data());
  for (int ip = 1; ip <= m.npoin; ++ip) EXPECT_NE(base[ip - 1], 1);
  // Vertices of tetrahedron 1 only: none in a 1-cube (each vertex is in others), so all set.
  for (int ip = 1; ip <= m.npoin; ++ip) EXPECT_GE(base[ip - 1], 2);
  std::vector<int> fb2(m.npoin, -1);
  setfbase(&nnode, &m.npoin, &m.npoin, &m.nface, lpoib.data(), m.bface.data(), fb2.data());
  for (int ip = 1; ip <= m.npoin; ++ip) EXPECT_GE(fb2[ip - 1], 1);
}

// A vertex (or boundary-vertex) number outside the germ array would be written past its end:
// the base builders end the run with the topology code instead, naming the entry.
TEST(BaseElements, ANumberOutsideTheGermArrayEndsTheRun) {
  struct Case {
    const char* routine;
    int entity, slot;
    int past;          // the bad number: n + past when past > 0, else past itself
    const char* line;  // the message up to the bad number
  };
  const Case cases[] = {
      {"setbase", 2, 3, 1, "  ## ERROR: SETBASE: INVALID VERTEX NUMBER"},
      {"setbase", 6, 4, 0, "  ## ERROR: SETBASE: INVALID VERTEX NUMBER"},
      {"setbaseesup", 2, 2, -5, "  ## ERROR: SETBASEESUP: INVALID VERTEX NUMBER"},
      {"setbasefr", 3, 1, 2, "  ## ERROR: SETBASEFR: INVALID VERTEX NUMBER"},
      {"setbasesurf", 3, 2, 1, "  ## ERROR: SETBASESURF: INVALID VERTEX NUMBER"},
      {"setfbase", 4, 3, 1, "  ## ERROR: SETFBASE: INVALID VERTEX NUMBER"},
      {"setfbase lpoib", 4, 3, 1, "  ## ERROR: SETFBASE: INVALID BOUNDARY VERTEX"},
  };
  using dravik::ffmt::I;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routine);
    auto m = dravik::test::make_cube(1);
    const std::string routine = c.routine;
    const bool on_faces = routine != "setbase" && routine != "setbaseesup";
    int nnode = 4, nnod2 = 3, nboun = m.npoin, one = 1;
    std::vector<int> lpoib(m.npoin);
    for (int ip = 0; ip < m.npoin; ++ip) lpoib[ip] = ip + 1;
    int bad = c.past > 0 ? m.npoin + c.past : c.past, bound = m.npoin;
    int entity = c.entity, slot = c.slot;
    const char* where = on_faces ? " IN FACE" : " IN ELEMENT";
    const char* limit = " NPOIN";
    if (routine == "setfbase lpoib") {
      // The vertex is fine; its boundary-vertex number is not. The first face that holds the
      // vertex names it.
      const int v = m.face(c.slot, c.entity);
      lpoib[v - 1] = nboun + c.past;
      bad = nboun + c.past;
      bound = nboun;
      limit = " NBOUN";
      entity = 0;
      for (int f = 1; f <= m.nface && !entity; ++f)
        for (int k = 1; k <= 3 && !entity; ++k)
          if (m.face(k, f) == v) {
            entity = f;
            slot = k;
          }
    } else {
      (on_faces ? m.face(c.slot, c.entity) : m.tet(c.slot, c.entity)) = bad;
    }
    std::vector<int> base(on_faces && routine != "setbasefr" && routine != "setbasesurf" ? nboun
                                                                                         : m.npoin);
    int code = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      code = dravik::catch_exit([&] {
        if (routine == "setbase")
          setbase(&nnode, &m.npoin, &m.nelem, m.intmat.data(), base.data());
        else if (routine == "setbaseesup")
          setbaseesup(&nnode, &m.npoin, &m.nelem, m.intmat.data(), &one, &c.entity, base.data());
        else if (routine == "setbasefr")
          setbasefr(&nnode, &m.npoin, &m.nface, m.bface.data(), base.data());
        else if (routine == "setbasesurf")
          setbasesurf(&nnode, &nnod2, &m.npoin, &m.nface, m.bface.data(), base.data());
        else
          setfbase(&nnode, &nboun, &m.npoin, &m.nface, lpoib.data(), m.bface.data(), base.data());
      });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
    EXPECT_EQ(out, std::string(c.line) + I(bad, 12) + where + I(entity, 12) + " SLOT" +
                       I(slot, 12) + limit + I(bound, 12) + "\n");
  }
}
}  // namespace
