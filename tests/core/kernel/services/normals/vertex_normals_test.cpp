// Face and vertex normals of the boundary surface: the averages, their repair where the faces
// around a vertex cancel, the reports, and the normal inside one triangle.
#include "core/kernel/services/normals/vertex_normals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boundary_fixture.h"
#include "capture.h"
#include "core/foundation/fortran_format.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

std::string cheapnor(BoundaryMesh& b, bool by_area = false) {
  return capture_stdout([&] {
    if (by_area)
      kr_cheapnor3(&b.ndimn, &b.nnode, &b.nconi, &b.nconr, &b.m.npoin, &b.m.nface, &b.nboun,
                   b.m.coord.data(), b.m.bface.data(), b.m.fsufa.data(), b.m.lfasu.data(),
                   b.rface.data(), b.bconi.data(), b.bconr.data(), &b.m.mark, b.pmark.data(),
                   b.lpoib.data());
    else
      kr_cheapnor2(&b.ndimn, &b.nnode, &b.nconi, &b.nconr, &b.m.npoin, &b.m.nface, &b.nboun,
                   b.m.coord.data(), b.m.bface.data(), b.m.lfasu.data(), b.rface.data(),
                   b.bconi.data(), b.bconr.data(), &b.m.mark, b.pmark.data(), b.lpoib.data());
  });
}

double angle_deg(const double* a, const double* b) {
  double d = 0, la = 0, lb = 0;
  for (int i = 0; i < 3; ++i) d += a[i] * b[i], la += a[i] * a[i], lb += b[i] * b[i];
  return std::acos(std::clamp(d / std::sqrt(la * lb), -1.0, 1.0)) * 180 / M_PI;
}

KernelMesh sphere() {
  KernelMesh m;
  EXPECT_EQ(read_mesh(data_path("sphere.mesh"), m), "");
  return m;
}

TEST(VertexNormals, SphereNormalsAreRadial) {
  for (const bool by_area : {false, true}) {
    BoundaryMesh b(sphere());
    const int mark = b.m.mark;
    EXPECT_EQ(cheapnor(b, by_area), "");
    EXPECT_EQ(b.m.mark, mark + 1);
    for (int ip = 1; ip <= b.m.npoin; ++ip) {
      if (!b.lpoib[ip - 1]) continue;
      const double* n = b.normal(ip);
      EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-12);
      // Area weights let the few large triangles of this coarse sphere pull harder.
      EXPECT_LT(angle_deg(n, b.m.xyz(ip)), by_area ? 6.5 : 5) << ip;
    }
    for (int f = 1; f <= b.m.nface; ++f) {
      const double* r = &b.rface[3 * (f - 1)];
      EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 1, 1e-12);
    }
  }
}

TEST(VertexNormals, DeletedFacesBetweenLiveOnesChangeNothing) {
  BoundaryMesh plain(sphere());
  cheapnor(plain);
  KernelMesh m = sphere();
  KernelMesh holes = m;
  holes.bface.clear();
  holes.lfasu.clear();
  holes.nface = 0;
  for (int f = 1; f <= m.nface; ++f) {
    holes.add_face(m.face(1, f), m.face(2, f), m.face(3, f), 1);
    holes.add_face(-1, 999999, -999999, 1);  // deleted: nothing of it is read
  }
  BoundaryMesh b(std::move(m));
  b.m = holes;
  b.rface.assign(3 * b.m.nface, 0.0);
  for (const bool by_area : {false, true}) {
    cheapnor(plain, by_area);
    EXPECT_EQ(cheapnor(b, by_area), "");
    EXPECT_EQ(b.bconr, plain.bconr);
    for (int f = 1; f <= plain.m.nface; ++f)
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b.rface[3 * (2 * f - 2) + i], plain.rface[3 * (f - 1) + i]);
  }
}

// A flat grid in z = 0 with fins standing on some of its edges: two triangles of opposite
// orientation on the same three vertices, so the fin's top vertex gets a zero sum.
struct Fins {
  KernelMesh m;
  std::vector<int> tops;
  explicit Fins(int nfins) {
    const int n = 8;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) m.add_point(i, j, 0);
    auto id = [&](int i, int j) { return 1 + i + (n + 1) * j; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        m.add_face(id(i, j), id(i + 1, j), id(i + 1, j + 1), 1);
        m.add_face(id(i, j), id(i + 1, j + 1), id(i, j + 1), 1);
      }
    for (int k = 0; k < nfins; ++k) {
      const int a = id(1 + k, 2), c = id(2 + k, 2), t = m.add_point(1.5 + k, 2, 1);
      m.add_face(a, c, t, 1);
      m.add_face(a, t, c, 1);
      tops.push_back(t);
    }
    m.reset_links();
  }
};

std::string warning(int ip, int kind) {
  return "  ## WARNING: KR_CHEAPNOR2: FOR POINT " + ffmt::I(ip, 10) + " TYPE " + ffmt::I(kind, 4) +
         " CANNOT FIND A VALID NORMAL \n";
}

TEST(VertexNormals, CancellingFacesAreReportedAndMendedFromTheirNeighbours) {
  Fins fins(6);
  BoundaryMesh b(std::move(fins.m));
  const std::string out = cheapnor(b);
  std::string want;
  for (int k = 0; k < 5; ++k) want += warning(fins.tops[k], 2);
  want += " --- NO MORE WARNINGS PRINTED \n";
  want +=
      (ffmt::List() << " ## WARNING: KR_CHEAPNOR2: " << 6 << " WARNINGS DETECTED ").str() + "\n";
  want += (ffmt::List() << 6 << " normal(s) corrected ").str() + "\n";
  EXPECT_EQ(out, want);
  for (const int t : fins.tops) {
    EXPECT_EQ(b.pmark[t - 1], b.m.mark);
    EXPECT_NEAR(b.normal(t)[2], 1, 1e-12);  // the sum of the grid normals below
  }
}

TEST(VertexNormals, NegativeKindsKeepAZeroNormalSilently) {
  Fins fins(2);
  BoundaryMesh b(std::move(fins.m));
  b.kind(fins.tops[0]) = -2;
  const std::string out = cheapnor(b);
  EXPECT_EQ(out.find(warning(fins.tops[0], -2)), std::string::npos);
  EXPECT_NE(out.find(warning(fins.tops[1], 2)), std::string::npos);
  EXPECT_NE(out.find((ffmt::List() << 1 << " normal(s) corrected ").str()), std::string::npos)
      << out;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b.normal(fins.tops[0])[i], 0.0);
}

TEST(VertexNormals, DegenerateTrianglesAreCountedAfterTenLines) {
  KernelMesh m;
  for (int i = 0; i < 14; ++i) m.add_point(i, 0, 0);
  m.add_point(0, 1, 0);
  for (int i = 1; i <= 12; ++i) m.add_face(i, i + 1, i + 2, 1);  // collinear
  m.add_face(1, 2, 15, 1);
  m.reset_links();
  BoundaryMesh b(std::move(m));
  const std::string out = cheapnor(b);
  for (int f = 1; f <= 12; ++f) {
    EXPECT_EQ(b.rface[3 * (f - 1)] + b.rface[3 * (f - 1) + 1] + b.rface[3 * (f - 1) + 2], 0.0);
    const std::string line =
        (ffmt::List() << "  ## ERROR: KR_CHEAPNORM2: INVALID/SLIVER FACE" << f << " NORMAL " << 0.0)
            .str();
    EXPECT_EQ(out.find(line) != std::string::npos, f <= 10) << f;
  }
  EXPECT_EQ(occurrences(out, "  -- NO MORE ERRORS PRINTED \n"), 1);
  EXPECT_NE(
      out.find((ffmt::List() << "  ## ERROR: KR_CHEAPNORM2: " << 12 << " INVALID FACES DETECTED ")
                   .str()),
      std::string::npos);
  EXPECT_EQ(b.rface[3 * 12 + 2], 1.0);
}

TEST(VertexNormals, AreaWeightsFavourTheLargeTriangle) {
  // Vertex 1 between a large triangle in z = 0 and a tiny one folded up by 90 degrees.
  KernelMesh m;
  const int v = m.add_point(0, 0, 0), a = m.add_point(1, 0, 0);
  const int big = m.add_point(0, 10, 0), tiny = m.add_point(0, 0, -0.01);
  m.add_face(v, a, big, 1);
  m.add_face(a, v, tiny, 1);
  m.reset_links();
  BoundaryMesh b(std::move(m));
  cheapnor(b);
  const double bisector[3] = {0, -1, 1};
  EXPECT_LT(angle_deg(b.normal(v), bisector), 1e-9);
  cheapnor(b, true);
  const double up[3] = {0, 0, 1};
  EXPECT_LT(angle_deg(b.normal(v), up), 0.1);
}

TEST(VertexNormals, NoFaceNoNormal) {
  BoundaryMesh b(make_cube(1));
  std::fill(b.bconr.begin(), b.bconr.end(), 7.0);
  const int mark = b.m.mark, zero = 0;
  const std::string out = capture_stdout([&] {
    kr_cheapnor2(&b.ndimn, &b.nnode, &b.nconi, &b.nconr, &b.m.npoin, &zero, &b.nboun,
                 b.m.coord.data(), b.m.bface.data(), b.m.lfasu.data(), b.rface.data(),
                 b.bconi.data(), b.bconr.data(), &b.m.mark, b.pmark.data(), b.lpoib.data());
  });
  EXPECT_EQ(out, "  ## WARNING: NO BOUNDARY FACE: NORMALS COMPUTATION SKIPPED \n");
  EXPECT_EQ(b.m.mark, mark);
  for (int ib = 0; ib < b.nboun; ++ib)
    EXPECT_EQ(std::vector<double>(b.bconr.begin() + 5 * ib, b.bconr.begin() + 5 * ib + 5),
              (std::vector<double>{7, 7, 0, 0, 0}));
}

TEST(VertexNormals, OlderAverageClearsEverythingAndOnlyReports) {
  KernelMesh m = make_cube(1);
  const int lonely = m.add_point(5, 5, 5);
  BoundaryMesh b(std::move(m));
  b.lpoib[lonely - 1] = ++b.nboun;  // a record in no triangle
  b.bconi.insert(b.bconi.end(), {lonely, 0, 0, 2, 0, 0});
  b.bconr.assign(5 * b.nboun, 7.0);
  const std::string out = capture_stdout([&] {
    kr_cheapnor(&b.ndimn, &b.nnode, &b.nconi, &b.nconr, &b.m.npoin, &b.m.nface, &b.nboun,
                b.m.coord.data(), b.m.bface.data(), b.m.lfasu.data(), b.bconi.data(),
                b.bconr.data(), b.lpoib.data());
  });
  EXPECT_EQ(
      out,
      "  ## ERROR: KR_CHEAPNOR: UNCONNECTED BOUNDARY POINT ? \n" +
          (ffmt::List() << "  POINT " << lonely << " LPOIB " << b.nboun << " NRM =" << 0.0).str() +
          "\n" + (ffmt::List() << "  ## ERROR: KR_CHEAPNOR: " << 1 << " ERRORS DETECTED ").str() +
          "\n  => CHECK SURFACE MESH ? \n");
  for (int ib = 1; ib < b.nboun; ++ib) {
    EXPECT_EQ(b.bconr[5 * (ib - 1)], 0.0);
    EXPECT_EQ(b.bconr[5 * (ib - 1) + 1], 0.0);
    const double* n = &b.bconr[5 * (ib - 1) + 2];
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-12);
  }
}

TEST(VertexNormals, FaceNormalsAlone) {
  BoundaryMesh b(make_cube(1));
  b.m.face(1, 2) = 0;
  kr_norfa(&b.ndimn, &b.nnode, &b.m.npoin, &b.m.nface, b.m.coord.data(), b.m.bface.data(),
           b.rface.data());
  EXPECT_EQ(std::vector<double>(b.rface.begin() + 3, b.rface.begin() + 6),
            (std::vector<double>{0, 0, 0}));
  const double* r = b.rface.data();
  EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 1, 1e-15);
}

TEST(VertexNormals, NormalInsideATriangleStopsAtRidges) {
  BoundaryMesh b(sphere());
  cheapnor(b);
  const int f = 1, v = b.m.face(1, f);
  const double bary[3] = {1, 0, 0};
  const double* rf = &b.rface[3 * (f - 1)];
  for (const int kind : {2, 1, 0}) {
    b.kind(v) = kind;
    double rnorm[3] = {9, 9, 9};
    kr_finormal(&b.m.npoin, &b.nboun, &b.nconi, &b.nconr, b.lpoib.data(), b.bconi.data(),
                b.bconr.data(), &b.m.bface[4 * (f - 1)], bary, rf, rnorm);
    const double* want = kind == 2 ? b.normal(v) : rf;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rnorm[i], want[i], 1e-15) << kind;
  }
  const double middle[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  double rnorm[3];
  kr_finormal(&b.m.npoin, &b.nboun, &b.nconi, &b.nconr, b.lpoib.data(), b.bconi.data(),
              b.bconr.data(), &b.m.bface[4 * (f - 1)], middle, rf, rnorm);
  EXPECT_NEAR(rnorm[0] * rnorm[0] + rnorm[1] * rnorm[1] + rnorm[2] * rnorm[2], 1, 1e-14);
}

}  // namespace
}  // namespace dravik::test
