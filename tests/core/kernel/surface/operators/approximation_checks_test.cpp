// Geometric approximation against the stored normals of surface points, on the unit cube: new
// faces, the faces a cavity would get around a new point (given or stored), the rejection of
// nearly flat triangles on a ridge, and the report of one surface, which leaves the boundary
// records as they were.
#include "core/kernel/surface/operators/approximation_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/surface/operators/geometric_approximation.h"
#include "kernel_rows.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

using dravik::test::ndimn, dravik::test::nnode, dravik::test::nconi, dravik::test::nconr;

struct Checks {
  SurfaceStage s{mesh_file("cube.mesh"), 8, 0.25};
  KernelMesh& k() { return s.m(); }
  // A live face whose three vertices are surface points.
  int plain_face() {
    for (int f = 1; f <= k().nface; ++f) {
      bool all = true;
      for (int j = 1; j <= 3; ++j) all = all && s.con(4, k().face(j, f)) == 2;
      if (all) return f;
    }
    return 0;
  }
  double new_faces(int nfac0) {
    double geoap = -9;
    kr_chkgeoapp2(&ndimn, &nnode, &nconi, &nconr, &k().npoin, &s.c.d.nboun, &k().nface,
                  k().coord.data(), s.c.d.lpoib.data(), s.c.d.bconi.data(), s.c.bconr.data(),
                  k().bface.data(), k().fsufa.data(), k().lfasu.data(), &s.c.mark, s.c.pmark.data(),
                  s.c.fmark.data(), &nfac0, &geoap);
    return geoap;
  }
  double given(int ipnew, const double* x, const double* n, const std::vector<int>& cavity) {
    const int nfsup = static_cast<int>(cavity.size());
    double geoap = -9;
    kr_chkgeoapp3(&ndimn, &nnode, &nconi, &nconr, &k().npoin, &s.c.d.nboun, &k().nface,
                  k().coord.data(), s.c.d.lpoib.data(), s.c.d.bconi.data(), s.c.bconr.data(),
                  k().bface.data(), k().fsufa.data(), k().lfasu.data(), &s.c.mark, s.c.pmark.data(),
                  s.c.fmark.data(), &ipnew, x, n, &nfsup, cavity.data(), &geoap);
    return geoap;
  }
  double stored(int ipnew, const std::vector<int>& cavity) {
    const int nfsup = static_cast<int>(cavity.size());
    double geoap = -9;
    kr_chkrdgapp1(&ndimn, &nnode, &nconi, &nconr, &k().npoin, &s.c.d.nboun, &k().nface,
                  k().coord.data(), s.c.d.lpoib.data(), s.c.d.bconi.data(), s.c.bconr.data(),
                  k().bface.data(), k().fsufa.data(), k().lfasu.data(), &s.c.mark, s.c.pmark.data(),
                  s.c.fmark.data(), &ipnew, &nfsup, cavity.data(), &geoap);
    return geoap;
  }
  int facelin(const int* tri) {
    int ierro = -1;
    kr_facelin(s.c.izor(), &ndimn, &nnode, &nconi, &nconr, &k().npoin, &s.c.d.nboun, &k().nface,
               k().coord.data(), s.c.d.lpoib.data(), s.c.d.bconi.data(), s.c.bconr.data(), tri,
               &ierro);
    return ierro;
  }
  std::string report(int isurf, const std::vector<int>& front) {
    const int nefro = static_cast<int>(front.size());
    return capture_stdout([&] {
      kr_rprtgeoappisurf(&ndimn, &nnode, &nconi, &nconr, &k().npoin, &s.c.d.nboun, &k().nface,
                         k().coord.data(), s.c.d.lpoib.data(), s.c.d.bconi.data(), s.c.bconr.data(),
                         k().bface.data(), k().fsufa.data(), k().lfasu.data(), &isurf, &nefro,
                         front.empty() ? &nefro : front.data(), &s.npoib, &s.nboub, &s.nfacb,
                         s.coorb.data(), s.bfacb.data(), s.lfasb.data(), s.fsufb.data(),
                         s.rfacb.data(), s.lpobb.data(), s.bboni.data(), s.bbonr.data(), &s.markb,
                         s.pmarb.data(), s.fmarb.data(), s.fbasb.data());
    });
  }
  void lift(int ip, double dz) {
    const double* n = s.normal(ip);
    for (int c = 0; c < 3; ++c) k().coord[3 * (ip - 1) + c] += dz * n[c];
  }
  double centroid(int f, int c) {
    return (k().xyz(k().face(1, f))[c] + k().xyz(k().face(2, f))[c] + k().xyz(k().face(3, f))[c]) /
           3;
  }
};

double deviation(const std::string& out) {
  const std::string key = "  -- Geometric deviation  ";
  const size_t at = out.find(key);
  return at == std::string::npos ? -9 : std::strtod(out.c_str() + at + key.size(), nullptr);
}

TEST(ChkGeoApp2, TheNewFacesAgainstTheirSurfacePoints) {
  Checks t;
  EXPECT_NEAR(t.new_faces(0), 1.0, 1e-12);
  const int f = t.plain_face();
  ASSERT_GT(f, 0);
  t.lift(t.k().face(1, f), 0.05);
  EXPECT_LT(t.new_faces(0), 0.99);
  EXPECT_EQ(t.new_faces(t.k().nface), 1.0);
}

TEST(ChkGeoApp3, TheRimTrianglesOfAGivenOrStoredPoint) {
  Checks t;
  KernelMesh& k = t.k();
  const int f = t.plain_face();
  const double* n = t.s.normal(k.face(1, f));
  double x[3];
  for (int c = 0; c < 3; ++c) x[c] = t.centroid(f, c);
  const int ip = t.s.c.add_point(x, 2, k.lfasu[f - 1], n);
  EXPECT_NEAR(t.given(ip, x, n, {f}), 1.0, 1e-12);
  EXPECT_NEAR(t.stored(ip, {f}), 1.0, 1e-12);
  // The point's own normal counts only for a surface point.
  const double down[3] = {-n[0], -n[1], -n[2]};
  EXPECT_NEAR(t.given(ip, x, down, {f}), -1.0, 1e-12);
  const int inner = t.s.c.add_point(x);
  EXPECT_NEAR(t.given(inner, x, down, {f}), 1.0, 1e-12);
  // On a rim edge: a degenerate triangle, no normal to speak of.
  const int a = k.face(2, f), b = k.face(3, f);
  for (int c = 0; c < 3; ++c) x[c] = 0.5 * (k.xyz(a)[c] + k.xyz(b)[c]);
  EXPECT_LE(t.given(ip, x, n, {f}), 0.0);
  // Lifted off the face, stored or given alike.
  for (int c = 0; c < 3; ++c) x[c] = t.centroid(f, c) + 0.1 * n[c];
  for (int c = 0; c < 3; ++c) k.coord[3 * (ip - 1) + c] = x[c];
  const double g = t.given(ip, x, n, {f});
  EXPECT_LT(g, 0.95);
  EXPECT_EQ(t.stored(ip, {f}), g);
  // Edges at the point are not rim triangles: a vertex of the face sees the face itself.
  EXPECT_NEAR(t.stored(k.face(1, f), {f}), 1.0, 1e-12);
  // No surface point on the rim and a point that is none: nothing to measure.
  for (int j = 1; j <= 3; ++j) t.s.c.d.bconi[6 * (t.s.c.d.lpoib[k.face(j, f) - 1] - 1) + 3] = 1;
  EXPECT_EQ(t.given(inner, x, n, {f}), 1.0);
  EXPECT_EQ(t.given(ip, x, n, {}), 1.0);
}

TEST(FaceLin, A175DegreeTriangleIsRejectedOnlyOnARidge) {
  Checks t;
  KernelMesh& k = t.k();
  // An edge of the hash typed as a ridge, and one inside a face of the cube.
  const auto [ra, rb] = *t.s.c.ridges.begin();
  int sa = 0, sb = 0;
  for (int f = 1; f <= k.nface && sa == 0; ++f)
    if (t.s.con(4, k.face(2, f)) == 2 && t.s.con(4, k.face(3, f)) == 2)
      sa = k.face(2, f), sb = k.face(3, f);
  ASSERT_GT(sa, 0);
  // The apex over the middle of (a, b) at which the angle is 175 degrees.
  auto apex = [&](int a, int b, double degrees) {
    const double* pa = k.xyz(a);
    const double* pb = k.xyz(b);
    const double half =
        0.5 * std::sqrt((pb[0] - pa[0]) * (pb[0] - pa[0]) + (pb[1] - pa[1]) * (pb[1] - pa[1]) +
                        (pb[2] - pa[2]) * (pb[2] - pa[2]));
    const double off = half / std::tan(0.5 * degrees * M_PI / 180);
    // Any direction across the edge.
    double d[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]}, e[3] = {0, 0, 0};
    e[std::fabs(d[0]) < 0.5 ? 0 : 1] = 1;
    const double de = (d[0] * e[0] + d[1] * e[1] + d[2] * e[2]) / (4 * half * half);
    for (int c = 0; c < 3; ++c) e[c] -= de * d[c];
    const double ne = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    double x[3];
    for (int c = 0; c < 3; ++c) x[c] = 0.5 * (pa[c] + pb[c]) + off * e[c] / ne;
    return t.s.c.add_point(x);
  };
  const int on_ridge[3] = {ra, rb, apex(ra, rb, 175)};
  const int plain[3] = {sa, sb, apex(sa, sb, 175)};
  EXPECT_EQ(t.facelin(on_ridge), 1);
  EXPECT_EQ(t.facelin(plain), 0);
  const int fine[3] = {ra, rb, apex(ra, rb, 165)};
  EXPECT_EQ(t.facelin(fine), 0);
  // A zero-length edge on a ridge triangle.
  const int flat[3] = {ra, rb, ra};
  EXPECT_EQ(t.facelin(flat), 1);
}

TEST(RprtGeoAppISurf, OneSurfaceOrItsFrontAndTheRecordsLeftAlone) {
  Checks t;
  KernelMesh& k = t.k();
  const int f = t.plain_face();
  const int isurf = k.lfasu[f - 1];
  const std::vector<double> bconr0 = t.s.c.bconr;
  std::string out = t.report(isurf, {});
  EXPECT_NEAR(deviation(out), 1.0, 1e-12) << out;
  // The faces of the surface without a surface point are counted apart.
  auto unchecked = [&] {
    int none = 0;
    for (int g = 1; g <= k.nface; ++g) {
      if (k.lfasu[g - 1] != isurf) continue;
      bool any = false;
      for (int j = 1; j <= 3; ++j) any = any || t.s.con(4, k.face(j, g)) == 2;
      none += !any;
    }
    return dravik::ffmt::I(none, 12) + "  un-checked face ";
  };
  EXPECT_NE(out.find(unchecked()), std::string::npos) << out;
  const int g0 = t.plain_face();
  for (int j = 1; j <= 3; ++j) t.s.c.d.bconi[6 * (t.s.c.d.lpoib[k.face(j, g0) - 1] - 1) + 3] = 1;
  ASSERT_NE(unchecked().substr(0, 12), dravik::ffmt::I(0, 12));
  out = t.report(isurf, {});
  EXPECT_NE(out.find(unchecked()), std::string::npos) << out;
  for (int j = 1; j <= 3; ++j) t.s.c.d.bconi[6 * (t.s.c.d.lpoib[k.face(j, g0) - 1] - 1) + 3] = 2;

  t.lift(k.face(1, f), 0.05);
  out = t.report(isurf, {});
  EXPECT_LT(deviation(out), 0.99);
  EXPECT_NE(out.find("     for face "), std::string::npos);
  // Another surface, or a front away from the lifted point, sees nothing of it.
  EXPECT_NEAR(deviation(t.report(isurf % t.s.c.nsurf + 1, {})), 1.0, 1e-12);
  int away = 0;
  for (int g = 1; g <= k.nface && away == 0; ++g) {
    bool touches = false;
    for (int j = 1; j <= 3; ++j) touches = touches || k.face(j, g) == k.face(1, f);
    if (!touches && k.lfasu[g - 1] == isurf) away = g;
  }
  EXPECT_NEAR(deviation(t.report(isurf, {away})), 1.0, 1e-12);
  EXPECT_LT(deviation(t.report(isurf, {away, f})), 0.99);
  EXPECT_EQ(t.s.c.bconr, bconr0);

  // A face vertex without boundary record is reported and passed over.
  const int v = k.face(2, f), ib = t.s.c.d.lpoib[v - 1];
  t.s.c.d.lpoib[v - 1] = 0;
  out = t.report(isurf, {f});
  t.s.c.d.lpoib[v - 1] = ib;
  EXPECT_NE(out.find("  ## ERROR: KR_RPRTGEOAPP: A TRAINGLE POINT IS NOT A BOUNDARY POINT  "),
            std::string::npos);
  EXPECT_LT(deviation(out), 0.99);
}

TEST(RprtGeoAppISurf, FaceOneCanBeTheWorst) {
  Checks t;
  KernelMesh& k = t.k();
  int v = 0;
  for (int j = 1; j <= 3 && v == 0; ++j)
    if (t.s.con(4, k.face(j, 1)) == 2) v = k.face(j, 1);
  ASSERT_GT(v, 0);
  // Face 1 tilted by its surface point, and listed alone.
  t.lift(v, 0.05);
  const std::string out = t.report(k.lfasu[0], {1});
  EXPECT_NE(out.find("     for face " + dravik::ffmt::I(1, 12) + " ="), std::string::npos) << out;
}

}  // namespace

namespace {

// The curved-mesh form over a face list: the cube's faces lie on the planes that are the exact
// surface (1), and lifting a surface point tilts the faces around it: the smallest cosine is then
// that of the worst tilted face against its plane's normal, found by brute force.
TEST(ChkGeoApp0P2, FacesOnTheExactPlaneAndATiltedStar) {
  Checks t;
  KernelMesh& k = t.k();
  std::vector<int> all;
  for (int f = 1; f <= k.nface; ++f)
    if (k.face(1, f) > 0) all.push_back(f);
  std::vector<int> bfaho(3 * static_cast<std::size_t>(k.nface), 0);
  auto geoap = [&](const std::vector<int>& faces) {
    const int nfsup = static_cast<int>(faces.size()), three = 3;
    double g = -9;
    int mark = 0;
    kr_chkgeoapp0_p2(
        &ndimn, &nnode, &three, &nconi, &nconr, &k.npoin, &t.s.c.d.nboun, &k.nface, k.coord.data(),
        t.s.c.d.lpoib.data(), t.s.c.d.bconi.data(), t.s.c.bconr.data(), k.bface.data(),
        bfaho.data(), k.fsufa.data(), k.lfasu.data(), &mark, t.s.c.pmark.data(), t.s.c.fmark.data(),
        &nfsup, faces.data(), &t.s.npoib, &t.s.nboub, &t.s.nfacb, &t.s.nedgb, t.s.coorb.data(),
        t.s.bfacb.data(), t.s.lfasb.data(), t.s.fsufb.data(), t.s.rfacb.data(), t.s.inpoeb.data(),
        t.s.ledgb.data(), t.s.lpobb.data(), t.s.bboni.data(), t.s.bbonr.data(), &t.s.markb,
        t.s.pmarb.data(), t.s.fmarb.data(), t.s.emarb.data(), t.s.fbasb.data(), &t.s.nnodh,
        &t.s.nnoeh, t.s.inpohb.data(), t.s.bhacb.data(), &g);
    return g;
  };
  EXPECT_NEAR(geoap(all), 1.0, 1e-12);
  const int f = t.plain_face(), ip = k.face(1, f);
  double n0[3];
  for (int c = 0; c < 3; ++c) n0[c] = t.s.normal(ip)[c];
  t.lift(ip, 0.05);
  double want = 1;
  for (int g : all) {
    bool around = false;
    for (int j = 1; j <= 3; ++j) around = around || k.face(j, g) == ip;
    if (!around) continue;
    const double *a = k.xyz(k.face(1, g)), *b = k.xyz(k.face(2, g)), *c = k.xyz(k.face(3, g));
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    want = std::min(want, (n[0] * n0[0] + n[1] * n0[1] + n[2] * n0[2]) / len);
  }
  ASSERT_LT(want, 0.999);
  EXPECT_NEAR(geoap(all), want, 1e-12);
  // Deleted faces and empty entries are passed over; no background surface gives 1.
  std::vector<int> with_holes = {0, -3, f};
  EXPECT_NEAR(geoap(with_holes), geoap({f}), 0);
  t.s.nfacb = 0;
  EXPECT_EQ(geoap(all), 1.0);
}

}  // namespace
