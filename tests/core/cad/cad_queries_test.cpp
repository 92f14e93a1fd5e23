// Kernel queries on single CAD edges and faces: tangents, normals, edge (u, v) on a face with
// seam sides, end parameters, points; refusals with ierro 1 and untouched outputs.
#include "core/cad/cad_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cad_record_fixture.h"
#include "capture.h"
#include "core/cad_model/model.h"

namespace {

using dravik::test::CadRecord;
using dravik::test::capture_stdout;

class Queries : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    cad = new CadRecord("box 0 0 0 1 1 1; cylinder 3 0 0 2 1; sphere 0 0 5 1");
  }
  static void TearDownTestSuite() { delete cad; }
  static CadRecord* cad;

  static void range(ego edge, double* t) { ASSERT_EQ(CadRecord::data(edge, t), CAD_SUCCESS); }
  static int edge_type(ego edge) {
    int mtype = 0;
    EG_getTopology(edge, nullptr, nullptr, &mtype, nullptr, nullptr, nullptr, nullptr);
    return mtype;
  }
  // The first edge of type mtype from edge `from` on; 0 when none.
  static int edge_of_type(int mtype, int from = 1) {
    for (int e = from; e <= cad->msh.ncadedg; ++e)
      if (edge_type(cad->edge(e)) == mtype) return e;
    return 0;
  }
};
CadRecord* Queries::cad = nullptr;

TEST_F(Queries, RefusalsGiveOneAndTouchNothing) {
  ASSERT_TRUE(cad->open());
  double out[3] = {7, 7, 7}, u[2] = {0.5, 0.5};
  int ierro = -1;
  lint none = 0;
  for (int iedg : {0, cad->msh.ncadedg + 1}) {
    cad_getedgetangent(cad->izor(), &iedg, u, out, &ierro);
    EXPECT_EQ(ierro, 1);
    kr_getxyzfromcadu(cad->izor(), &iedg, out, u, &ierro);
    EXPECT_EQ(ierro, 1);
  }
  for (int ifac : {0, cad->msh.ncadsrf + 1}) {
    cad_getfacenormal(cad->izor(), &ifac, u, out, &ierro);
    EXPECT_EQ(ierro, 1);
    kr_getxyzfromcaduv(cad->izor(), &ifac, out, u, &ierro);
    EXPECT_EQ(ierro, 1);
  }
  const int one = 1;
  cad_getedgetangent(&none, &one, u, out, &ierro);
  EXPECT_EQ(ierro, 1);
  const int sense = 0;
  cad_uvedge(&none, &one, &one, &sense, u, out, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(out[0], 7.0);
  EXPECT_EQ(out[2], 7.0);
}

TEST_F(Queries, TangentsAndNormals) {
  const int line = cad->edge_of_kind(CAD_LINE);
  double t[2], tgt[3], mid;
  range(cad->edge(line), t);
  mid = (t[0] + t[1]) / 2;
  int ierro = -1;
  cad_getedgetangent(cad->izor(), &line, &mid, tgt, &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_NEAR(std::fabs(tgt[0]) + std::fabs(tgt[1]) + std::fabs(tgt[2]), 1.0, 1e-14);
  // A degenerate edge (a sphere pole) has no derivative: the tangent is (1, 0, 0).
  const int pole = edge_of_type(CAD_DEGENERATE);
  ASSERT_GT(pole, 0);
  range(cad->edge(pole), t);
  cad_getedgetangent(cad->izor(), &pole, &t[0], tgt, &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(tgt[0], 1.0);
  EXPECT_EQ(tgt[1], 0.0);
  EXPECT_EQ(tgt[2], 0.0);
  // A box face: a unit axis; the lateral cylinder face: the radial direction, up to sign.
  const double uv[2] = {0.3, 0.4};
  double nor[3];
  const int one = 1;
  cad_getfacenormal(cad->izor(), &one, uv, nor, &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_NEAR(std::fabs(nor[0]) + std::fabs(nor[1]) + std::fabs(nor[2]), 1.0, 1e-14);
  const int lateral = cad->face_of_kind(CAD_CYLINDRICAL);
  cad_getfacenormal(cad->izor(), &lateral, uv, nor, &ierro);
  ASSERT_EQ(ierro, 0);
  double p[3];
  kr_getxyzfromcaduv(cad->izor(), &lateral, p, uv, &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_NEAR(std::fabs(nor[0] * (p[0] - 3) / 2 + nor[1] * p[1] / 2), 1.0, 1e-12);
  EXPECT_NEAR(nor[2], 0.0, 1e-12);
}

TEST_F(Queries, NormalAtAPoleUsesADirectionAcross) {
  const int sphere = cad->face_of_kind(CAD_SPHERICAL);
  ASSERT_GT(sphere, 0);
  double box[4];
  ASSERT_EQ(CadRecord::data(cad->face(sphere), box), CAD_SUCCESS);
  // One of the v ends is a pole: one of du, dv vanishes there; the normal keeps unit length
  // either through the substitute direction (dv = 0) or as (0, 0, 1) (du = 0).
  for (double v : {box[2], box[3]}) {
    const double uv[2] = {(box[0] + box[1]) / 2, v};
    double nor[3];
    int ierro = -1;
    cad_getfacenormal(cad->izor(), &sphere, uv, nor, &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_NEAR(std::hypot(nor[0], nor[1], nor[2]), 1.0, 1e-12);
  }
}

TEST_F(Queries, EdgeUVOnItsFaceAndSeamSides) {
  // A seam: the cylinder edge used twice by its lateral face.
  const int lateral = cad->face_of_kind(CAD_CYLINDRICAL);
  int seam = 0;
  for (int e = 13; e <= 15 && seam == 0; ++e)
    if (cad->edge(e)->geom->mtype == CAD_LINE) seam = e;
  ASSERT_GT(seam, 12);
  double t[2];
  range(cad->edge(seam), t);
  const double u = (t[0] + t[1]) / 2;
  double uv[2] = {7, 7}, side[2][2];
  int ierro = -1;
  const int zero = 0, plus = 1, minus = -1;
  cad_uvedge(cad->izor(), &seam, &lateral, &zero, &u, uv, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(uv[0], 7.0);
  cad_uvedge(cad->izor(), &seam, &lateral, &plus, &u, side[0], &ierro);
  ASSERT_EQ(ierro, 0);
  cad_uvedge(cad->izor(), &seam, &lateral, &minus, &u, side[1], &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_NEAR(std::fabs(side[0][0] - side[1][0]), 2 * M_PI, 1e-10);
  EXPECT_NEAR(side[0][1], side[1][1], 1e-12);
  // Both sides evaluate to the edge's point.
  double pe[3], pf[3];
  kr_getxyzfromcadu(cad->izor(), &seam, pe, &u, &ierro);
  ASSERT_EQ(ierro, 0);
  for (const auto& s : side) {
    kr_getxyzfromcaduv(cad->izor(), &lateral, pf, s, &ierro);
    ASSERT_EQ(ierro, 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pf[c], pe[c], 1e-10);
  }
  // An edge that does not bound the face.
  const int one = 1;
  cad_uvedge(cad->izor(), &one, &lateral, &zero, &u, uv, &ierro);
  EXPECT_EQ(ierro, 1);
}

TEST_F(Queries, EndParameters) {
  const int line = edge_of_type(CAD_TWONODE);
  double t[2];
  range(cad->edge(line), t);
  const double A[3] = {0, 0, 0}, B[3] = {1, 1, 1};
  const double down[2] = {0.7, 0.2}, up[2] = {0.2, 0.7};
  double uA = -9, uB = -9;
  int ierro = -1;
  cad_uendpoints(cad->izor(), &line, A, &uA, B, &uB, down, &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(uA, t[1]);
  EXPECT_EQ(uB, t[0]);
  cad_uendpoints(cad->izor(), &line, A, &uA, B, &uB, up, &ierro);
  EXPECT_EQ(uA, t[0]);
  EXPECT_EQ(uB, t[1]);
  // A closed edge: both ends at its node, so the first distance wins and uA is t0.
  const int circle = edge_of_type(CAD_ONENODE);
  ASSERT_GT(circle, 0);
  range(cad->edge(circle), t);
  double node[3];
  kr_getxyzfromcadu(cad->izor(), &circle, node, &t[0], &ierro);
  cad_uendpoints(cad->izor(), &circle, node, &uA, B, &uB, down, &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(uA, t[0]);
  EXPECT_EQ(uB, t[1]);
  // A degenerate edge (a sphere pole) has no ends to assign.
  const int pole = edge_of_type(CAD_DEGENERATE);
  ASSERT_GT(pole, 0);
  uA = uB = -9;
  std::string out =
      capture_stdout([&] { cad_uendpoints(cad->izor(), &pole, A, &uA, B, &uB, down, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(out, "  ## ERROR: cad_getuedge: degenerate edge\n");
  EXPECT_EQ(uA, -9.0);
}

TEST_F(Queries, EdgeNodes) {
  const int line = edge_of_type(CAD_TWONODE);
  int mtype = 0, nnode = 0;
  double u[2], xyz[30];
  ego nodes[10];
  ASSERT_EQ(cad_getedgenodes(cad->edge(line), &mtype, &nnode, u, nodes, xyz), 0);
  EXPECT_EQ(mtype, CAD_TWONODE);
  ASSERT_EQ(nnode, 2);
  double p[3];
  int ierro = -1;
  kr_getxyzfromcadu(cad->izor(), &line, p, &u[1], &ierro);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(xyz[3 + c], p[c], 1e-7);
  std::string out = capture_stdout(
      [&] { EXPECT_NE(cad_getedgenodes(nullptr, &mtype, &nnode, u, nodes, xyz), 0); });
  EXPECT_EQ(out.rfind(" cad_getedgenodes : EG_getTopology failed for edge  ", 0), 0u);
}

}  // namespace
