// Geometry normals and the geometric-approximation checks: the interpolated background normal,
// stored normals against background faces at corners, the fold a new triangle makes, and the
// report over a whole surface.
#include "core/kernel/surface/operators/geometry_normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/surface/operators/geometric_approximation.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "host_jump.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::deviation;
using dravik::test::KernelMesh;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

// One background triangle with its vertex records: kinds and unit normals given.
struct Triangle {
  int nconi = 6, nconr = 5, npoib = 3, nboub = 3, ipclo = 0, ierro = -1;
  int bfacb[4] = {1, 2, 3, 0}, lpobb[3] = {1, 2, 3};
  double rfacb[3] = {0, 0, 1};
  std::vector<int> bboni = std::vector<int>(18, 0);
  std::vector<double> bbonr = std::vector<double>(15, 0.0);
  Triangle(int kind, const double normals[3][3]) {
    for (int v = 0; v < 3; ++v) {
      bboni[6 * v + 3] = kind;
      for (int c = 0; c < 3; ++c) bbonr[5 * v + 2 + c] = normals[v][c];
    }
  }
  void run(double* ifbar, double* conor) {
    projnormal(&nconi, &nconr, &npoib, &nboub, lpobb, bboni.data(), bbonr.data(), bfacb, rfacb,
               ifbar, &ipclo, conor, &ierro);
  }
};

TEST(ProjNormal, ClampsAndNormalisesTheWeightsInPlace) {
  const double n[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Triangle t(2, n);
  double ifbar[3] = {-0.2, 0.6, 0.6}, conor[3];
  t.run(ifbar, conor);
  EXPECT_EQ(t.ierro, 0);
  EXPECT_EQ(t.ipclo, 2);
  EXPECT_EQ(ifbar[0], 0.0);
  EXPECT_EQ(ifbar[1], 0.5);
  EXPECT_EQ(ifbar[2], 0.5);
  const double r = 1 / std::sqrt(2.0);
  EXPECT_NEAR(conor[0], 0, 1e-15);
  EXPECT_NEAR(conor[1], r, 1e-15);
  EXPECT_NEAR(conor[2], r, 1e-15);
}

TEST(ProjNormal, LinePointsGiveTheFaceNormalAndNoWeightsAFailure) {
  const double n[3][3] = {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  Triangle lines(1, n);
  double ifbar[3] = {0.2, 0.3, 0.5}, conor[3];
  lines.run(ifbar, conor);
  EXPECT_EQ(lines.ierro, 0);
  EXPECT_EQ(lines.ipclo, 3);
  EXPECT_NEAR(conor[2], 1, 1e-15);
  double none[3] = {-1, -2, -3};
  lines.run(none, conor);
  EXPECT_EQ(lines.ierro, 1);
  EXPECT_EQ(conor[0] * conor[0] + conor[1] * conor[1] + conor[2] * conor[2], 0.0);
}

// The unit normal of face f.
std::vector<double> face_normal(SurfaceStage& s, int f) {
  std::vector<double> n(3);
  gnorfa(&s.m().npoin, s.m().coord.data(), &s.m().bface[4 * (f - 1)], n.data());
  return n;
}

TEST(GetFaceNormalP3, StoredNormalsAndTheOwnSurfaceAtCorners) {
  SurfaceStage s(mesh_file("cube.mesh"), 0, 0.25);
  KernelMesh& k = s.m();
  int checked_corner = 0, checked_plain = 0;
  for (int f = 1; f <= k.nface; ++f) {
    const std::vector<double> nor = face_normal(s, f);
    const int tri[3] = {k.face(1, f), k.face(2, f), k.face(3, f)};
    int kinds = 0, corner = 0;
    for (int j = 0; j < 3; ++j) {
      kinds += s.con(4, tri[j]) == 2;
      if (s.con(4, tri[j]) == 0) corner = j + 1;
    }
    double bfnor[9];
    s.oncad = 0;
    ASSERT_EQ(s.face_normals(k.lfasu[f - 1], tri, nor.data(), bfnor), 0) << f;
    for (int j = 0; j < 3; ++j) {
      // Every geometry normal of the cube is its face's own axis normal.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(bfnor[3 * j + c], nor[c], 1e-12) << f << " " << j;
      if (s.con(4, tri[j]) == 2) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(bfnor[3 * j + c], s.normal(tri[j])[c]);
      }
    }
    if (kinds == 3) ++checked_plain;
    if (corner == 0) continue;
    ++checked_corner;
    // On CAD every vertex gives its stored normal, a corner's too.
    s.oncad = 1;
    ASSERT_EQ(s.face_normals(k.lfasu[f - 1], tri, nor.data(), bfnor), 0);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(bfnor[3 * (corner - 1) + c], s.normal(tri[corner - 1])[c]);
  }
  EXPECT_GT(checked_corner, 0);
  EXPECT_GT(checked_plain, 0);
}

// The locations of a vertex on the faces around it are kept between calls: a repeated call,
// and one on a thread that has kept nothing yet, give the same normals to the bit.
TEST(GetFaceNormalP3, RepeatedCallsGiveTheSameNormals) {
  SurfaceStage s(mesh_file("cube.mesh"), 0, 0.25);
  KernelMesh& k = s.m();
  s.oncad = 0;
  std::vector<double> first, again, fresh;
  auto all_faces = [&](std::vector<double>& out) {
    for (int f = 1; f <= k.nface; ++f) {
      // Turned off the face's own normal, so that the ties between faces are not all settled
      // the same way.
      std::vector<double> nor = face_normal(s, f);
      nor[(f % 3)] += 0.3;
      const int tri[3] = {k.face(1, f), k.face(2, f), k.face(3, f)};
      double bfnor[9];
      ASSERT_EQ(s.face_normals(k.lfasu[f - 1], tri, nor.data(), bfnor), 0) << f;
      out.insert(out.end(), bfnor, bfnor + 9);
    }
  };
  all_faces(first);
  all_faces(again);
  std::thread([&] { all_faces(fresh); }).join();
  ASSERT_EQ(first.size(), 9u * k.nface);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first, fresh);
}

TEST(GetFaceNormalP3, AVertexOfNoKnownKindEndsTheRun) {
  SurfaceStage s(mesh_file("cube.mesh"), 0, 0.25);
  KernelMesh& k = s.m();
  const int tri[3] = {k.face(1, 1), k.face(2, 1), k.face(3, 1)};
  s.c.d.bconi[6 * (s.c.d.lpoib[tri[0] - 1] - 1) + 3] = 3;  // an inter-process point
  const std::vector<double> nor = face_normal(s, 1);
  double bfnor[9];
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = dravik::test::host_jump([&] { s.face_normals(k.lfasu[0], tri, nor.data(), bfnor); });
  });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find(" ## fatal error ! "), std::string::npos) << out;
}

// A corner whose germ has no face of the triangle's surface around it: the mesh and its
// geometry disagree, which no wider search mends. One report, and the run ends with code 4.
TEST(GetFaceNormalP3, ASurfaceMissingAroundTheGermEndsTheRunWithOneReport) {
  SurfaceStage s(mesh_file("cube.mesh"), 0, 0.25);
  KernelMesh& k = s.m();
  int f = 1;
  while (f <= k.nface && s.con(4, k.face(1, f)) != 0 && s.con(4, k.face(2, f)) != 0 &&
         s.con(4, k.face(3, f)) != 0)
    ++f;
  ASSERT_LE(f, k.nface);
  const int tri[3] = {k.face(1, f), k.face(2, f), k.face(3, f)};
  const std::vector<double> nor = face_normal(s, f);
  s.oncad = 0;
  double bfnor[9];
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = dravik::test::host_jump([&] { s.face_normals(999, tri, nor.data(), bfnor); });
  });
  EXPECT_EQ(code, 4);
  size_t blocks = 0;
  for (size_t at = out.find(" ## fatal error ! "); at != std::string::npos;
       at = out.find(" ## fatal error ! ", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 1u) << out;
  EXPECT_NE(out.find("cannot find a valid face for point"), std::string::npos) << out;
}

// A corner whose background point is a pinch: its faces form one fan per surface, joined by no
// side, so the walk from the point's recorded face sees one surface only. The other surfaces'
// faces at the point still serve, and give their own normals.
TEST(GetFaceNormalP3, APinchedGermServesEverySurfaceAtIt) {
  SurfaceStage s(mesh_file("cube.mesh"), 0, 0.25);
  KernelMesh& k = s.m();
  int corner = 0;
  for (int f = 1; f <= k.nface && corner == 0; ++f)
    for (int j = 1; j <= 3; ++j)
      if (s.con(4, k.face(j, f)) == 0) corner = k.face(j, f);
  ASSERT_NE(corner, 0);
  const int germ = s.con(2, corner);
  ASSERT_GE(germ, 1);
  // Cut every side at the germ between two surfaces: the fans fall apart.
  for (int f = 1; f <= s.nfacb; ++f) {
    const int* v = &s.bfacb[4 * (f - 1)];
    for (int j = 0; j < 3; ++j) {
      const int a = v[(j + 1) % 3], b = v[(j + 2) % 3];
      int& link = s.fsufb[4 * (f - 1) + j];
      if ((a == germ || b == germ) && link >= 1 && s.lfasb[link - 1] != s.lfasb[f - 1]) link = 0;
    }
  }
  const int walked = s.lfasb[s.fbasb[germ - 1] - 1];
  int others = 0;
  s.oncad = 0;
  for (int f = 1; f <= k.nface; ++f) {
    const int tri[3] = {k.face(1, f), k.face(2, f), k.face(3, f)};
    const int at = tri[0] == corner ? 0 : tri[1] == corner ? 1 : tri[2] == corner ? 2 : -1;
    if (at < 0 || k.lfasu[f - 1] == walked) continue;
    ++others;
    const std::vector<double> nor = face_normal(s, f);
    double bfnor[9];
    int code = 0, ierglo = -1;
    capture_stdout([&] {
      code = dravik::test::host_jump(
          [&] { ierglo = s.face_normals(k.lfasu[f - 1], tri, nor.data(), bfnor); });
    });
    ASSERT_EQ(code, 0) << "face " << f;
    EXPECT_EQ(ierglo, 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(bfnor[3 * at + c], nor[c], 1e-12) << f;
  }
  EXPECT_GT(others, 0);
}

TEST(GetFaceNormal, ZeroNormalGivesZerosAndFindfabbTheRecordedFace) {
  SurfaceStage s(mesh_file("cube.mesh"), 0, 0.25);
  KernelMesh& k = s.m();
  const int nnode = 4, nconi = 6, nconr = 5, ndimn = 3, isurf = k.lfasu[0];
  const int tri[3] = {k.face(1, 1), k.face(2, 1), k.face(3, 1)};
  const double zero[3] = {0, 0, 0};
  double bfnor[9];
  for (double& b : bfnor) b = 7;
  int ierglo = 0;
  getfacenormal(&nnode, &nconi, &nconr, &ndimn, &isurf, tri, zero, bfnor, &k.npoin, &s.c.d.nboun,
                k.coord.data(), s.c.d.lpoib.data(), s.c.d.bconi.data(), s.c.bconr.data(), &s.npoib,
                &s.nboub, &s.nfacb, s.coorb.data(), s.bfacb.data(), s.lfasb.data(), s.fsufb.data(),
                s.rfacb.data(), s.lpobb.data(), s.bboni.data(), s.bbonr.data(), &s.markb,
                s.pmarb.data(), s.fmarb.data(), s.fbasb.data(), &ierglo);
  EXPECT_EQ(ierglo, 1);
  for (double b : bfnor) EXPECT_EQ(b, 0.0);
  // A surface point with a recorded background face: that face, no search.
  for (int ip = 1; ip <= k.npoin; ++ip) {
    if (s.c.d.lpoib[ip - 1] < 1 || s.con(4, ip) != 2) continue;
    const int ib = s.c.d.lpoib[ip - 1];
    const double n[3] = {0, 0, 1};
    const int markb = s.markb;
    EXPECT_EQ(findfabb(&ndimn, &nnode, &nconi, &s.c.d.nboun, s.c.d.bconi.data(), &ib, n, &isurf,
                       &s.npoib, &s.nfacb, s.coorb.data(), s.bfacb.data(), s.lfasb.data(),
                       s.fsufb.data(), s.rfacb.data(), &s.markb, s.fmarb.data(), s.fbasb.data()),
              s.con(3, ip));
    EXPECT_EQ(s.markb, markb);
    break;
  }
}

TEST(ChkGeoApp, AFoldIsCaughtAndAPointWithoutRecordRefused) {
  SurfaceStage s(mesh_file("cube.mesh"), 4, 0.25);
  KernelMesh& k = s.m();
  const int f = s.plain_face();
  ASSERT_GT(f, 0);
  const int a = k.face(1, f), b = k.face(2, f), c = k.face(3, f);
  // The point mirrored across edge (b, c) turns the new triangle on that edge over.
  double x[3];
  for (int d = 0; d < 3; ++d) x[d] = k.xyz(b)[d] + k.xyz(c)[d] - k.xyz(a)[d];
  const int p = s.c.add_point(x, 2, k.lfasu[f - 1], s.normal(a));
  double gq = 0, geoap = 0;
  EXPECT_EQ(s.new_faces(p, {f}, &gq, &geoap), 5);
  EXPECT_LT(geoap, 0);
  // The same point without boundary record: its normal is not to be had.
  const int q = s.c.add_point(x);
  EXPECT_EQ(s.new_faces(q, {f}, &gq, &geoap), 4);
  EXPECT_EQ(geoap, -1);
  // Placed at the face's centroid instead, the new faces follow the plane.
  for (int d = 0; d < 3; ++d) x[d] = (k.xyz(a)[d] + k.xyz(b)[d] + k.xyz(c)[d]) / 3;
  const int r = s.c.add_point(x, 2, k.lfasu[f - 1], s.normal(a));
  EXPECT_EQ(s.new_faces(r, {f}, &gq, &geoap), 0);
  EXPECT_NEAR(geoap, 1, 1e-12);
  EXPECT_GT(gq, 0);
  // Without a background surface nothing is measured.
  s.nfacb = 0;
  EXPECT_EQ(s.new_faces(p, {f}, &gq, &geoap), 0);
  EXPECT_EQ(gq, 1);
  EXPECT_EQ(geoap, 1);
}

TEST(RprtGeoApp, ReportsTheWholeSurfaceAndOnlyTaggedSurfaces) {
  SurfaceStage s(mesh_file("cube.mesh"), 0, 0.25);
  std::string out = s.report_geoapp();
  EXPECT_GE(deviation(out), 1 - 1e-12) << out;
  EXPECT_LE(deviation(out), 1.0) << out;
  EXPECT_NE(out.find(" on cad "), std::string::npos);
  EXPECT_NE(out.find(" un-checked face "), std::string::npos);
  const int n = 6;
  ASSERT_EQ(s.c.nsurf, n);
  for (int& t : s.tagsrf) t = 0;
  out = s.report_geoapp();
  EXPECT_EQ(deviation(out), 1.0) << out;
  EXPECT_EQ(out.find("for face"), std::string::npos) << out;
  // Every face counted as un-checked.
  const size_t at = out.rfind('\n', out.find(" un-checked face "));
  EXPECT_EQ(std::atoi(out.c_str() + at + 1), s.m().nface) << out;
}

TEST(RprtGeoApp, AFaceOnAnInteriorVertexEndsTheRun) {
  SurfaceStage s(mesh_file("cube.mesh"), 0, 0.25);
  KernelMesh& k = s.m();
  int inner = 0;
  for (int ip = 1; ip <= k.npoin && inner == 0; ++ip)
    if (s.c.d.lpoib[ip - 1] == 0) inner = ip;
  ASSERT_GT(inner, 0);
  k.face(2, 1) = inner;
  int code = 0;
  const std::string out =
      capture_stdout([&] { code = dravik::test::host_jump([&] { s.rprtgeoapp(); }); });
  EXPECT_EQ(code, 8);
}

}  // namespace
