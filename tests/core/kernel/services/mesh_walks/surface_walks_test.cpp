// Surface walks on cube.mesh's boundary: points just off the surface are placed on the
// brute-force nearest face from germs three rings away; a ridge between references stops a
// walk restricted to one of them; a zero direction, a bad germ and a free edge behave as the
// walks promise; the germ guesses prefer the face turned to the direction and near the point.
#include "core/kernel/services/mesh_walks/surface_walks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/topology.h"
#include "topology_fixture.h"

namespace {

using dravik::test::KernelMesh;

struct Surf {
  KernelMesh m;
  std::vector<double> rface;
  explicit Surf(KernelMesh mesh) : m(std::move(mesh)) {
    rface.resize(3 * static_cast<size_t>(m.nface));
    for (int f = 1; f <= m.nface; ++f)
      gnorfa(&m.npoin, m.coord.data(), &m.bface[4 * (f - 1)], &rface[3 * (f - 1)]);
  }
};

Surf cube_surface() {
  KernelMesh m;
  EXPECT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), m));
  return Surf(m);
}

struct Located {
  int ifclo = -1, ierro = -1;
  double ifbar[3] = {0, 0, 0}, coon[3] = {0, 0, 0}, ifdst = -1;
};

enum class Walk { kSurloc0, kSurloc, kSurloc0old, kSurloc01, kSurloc1, kSurloc1q0 };

Located walk(Surf& s, Walk w, const double* p, const double* norm, int iref, int ifage,
             int ipoin = 0, int iprt = 0) {
  KernelMesh& m = s.m;
  Located r;
  const int ndimn = 3, nnode = 4;
  switch (w) {
    case Walk::kSurloc0:
      kr_surloc0(&ndimn, &nnode, &m.npoin, &m.nface, m.coord.data(), m.bface.data(), m.lfasu.data(),
                 m.fsufa.data(), s.rface.data(), &m.mark, m.fmark.data(), p, &ipoin, norm, &iref,
                 &ifage, &r.ifclo, r.ifbar, r.coon, &r.ifdst, &iprt, &r.ierro);
      break;
    case Walk::kSurloc:
      kr_surloc(&ndimn, &nnode, &m.npoin, &m.nface, m.coord.data(), m.bface.data(), m.lfasu.data(),
                m.fsufa.data(), s.rface.data(), &m.mark, m.fmark.data(), p, &ipoin, &iref, &ifage,
                &r.ifclo, r.ifbar, r.coon, &r.ifdst, &iprt, &r.ierro);
      break;
    case Walk::kSurloc0old:
      kr_surloc0old(&ndimn, &nnode, &m.npoin, &m.nface, m.coord.data(), m.bface.data(),
                    m.lfasu.data(), m.fsufa.data(), s.rface.data(), &m.mark, m.fmark.data(), p,
                    &ipoin, norm, &iref, &ifage, &r.ifclo, r.ifbar, r.coon, &r.ifdst, &iprt,
                    &r.ierro);
      break;
    case Walk::kSurloc01:
      kr_surloc01(&ndimn, &nnode, &m.npoin, &m.nface, m.coord.data(), m.bface.data(),
                  m.lfasu.data(), m.fsufa.data(), s.rface.data(), &m.mark, m.fmark.data(), p,
                  &ipoin, norm, &iref, &ifage, &r.ifclo, r.ifbar, r.coon, &r.ifdst, &iprt,
                  &r.ierro);
      break;
    case Walk::kSurloc1q0:
      kr_surloc1q0(&ndimn, &nnode, &m.npoin, &m.nface, m.coord.data(), m.bface.data(),
                   m.lfasu.data(), m.fsufa.data(), &m.mark, m.fmark.data(), p, &ipoin, norm, &iref,
                   &ifage, &r.ifclo, r.ifbar, r.coon, &r.ifdst, &iprt, &r.ierro);
      break;
    case Walk::kSurloc1:
      kr_surloc1(&ndimn, &nnode, &m.npoin, &m.nface, m.coord.data(), m.bface.data(), m.lfasu.data(),
                 m.fsufa.data(), &m.mark, m.fmark.data(), p, &ipoin, norm, &iref, &ifage, &r.ifclo,
                 r.ifbar, r.coon, &r.ifdst, &iprt, &r.ierro);
      break;
  }
  return r;
}

// Brute force: the nearest face and its distance.
std::pair<int, double> nearest_face(const Surf& s, const double* p) {
  const int ndimn = 3;
  int best = 0;
  double dbest = 1e30;
  for (int f = 1; f <= s.m.nface; ++f) {
    double dist, bary[3], coon[3];
    int ans, icase = 0;
    isinface2loc(&ndimn, &s.m.npoin, s.m.coord.data(), &s.m.bface[4 * (f - 1)],
                 &s.rface[3 * (f - 1)], p, &dist, bary, coon, &ans, &icase);
    if (dist < dbest) dbest = dist, best = f;
  }
  return {best, dbest};
}

TEST(SurfaceWalks, PointsOffTheCubeFindTheNearestFace) {
  Surf s = cube_surface();
  KernelMesh& m = s.m;
  std::mt19937 gen(2024);
  std::uniform_int_distribution<int> face(1, m.nface);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double zero[3] = {0, 0, 0};
  const int nnode = 4, nlevl = 3, cap = 2056;
  std::vector<int> ring(cap), levels(cap);
  int old_runs = 0;
  for (int k = 0; k < 400; ++k) {
    // A point of a random face, pushed out along its normal by up to 0.05.
    const int f = face(gen);
    double a = unit(gen), b = unit(gen);
    if (a + b > 1) a = 1 - a, b = 1 - b;
    const double lift = 0.05 * unit(gen);
    double p[3];
    for (int i = 0; i < 3; ++i) {
      const double* v1 = m.xyz(m.face(1, f));
      const double* v2 = m.xyz(m.face(2, f));
      const double* v3 = m.xyz(m.face(3, f));
      p[i] = v1[i] + a * (v2[i] - v1[i]) + b * (v3[i] - v1[i]) + lift * s.rface[3 * (f - 1) + i];
    }
    const auto [closest, dmin] = nearest_face(s, p);
    // A germ within three rings of the nearest face.
    int nring = 0, ierr = 0;
    ballnvoi(&nnode, &m.npoin, &m.nface, m.bface.data(), m.fsufa.data(), m.fmark.data(), &m.mark,
             &closest, &nlevl, &cap, &nring, ring.data(), levels.data(), &ierr);
    const int germ = ring[std::uniform_int_distribution<int>(0, nring - 1)(gen)];
    for (Walk w : {Walk::kSurloc0, Walk::kSurloc01}) {
      const Located r = walk(s, w, p, zero, 0, germ);
      EXPECT_EQ(r.ierro, 0) << int(w) << " point " << k;
      EXPECT_NEAR(r.ifdst, dmin, 1e-12) << int(w) << " point " << k;
    }
    const Located r = walk(s, Walk::kSurloc, p, zero, 0, germ, m.face(2, germ));
    EXPECT_EQ(r.ierro, 0) << "kr_surloc point " << k;
    EXPECT_NEAR(r.ifdst, dmin, 1e-12) << "kr_surloc point " << k;
    // The old driver crosses edges only within one reference: from a germ of the nearest
    // face's side, to a point that projects inside that side.
    const int ref = m.lfasu[closest - 1];
    if (m.lfasu[germ - 1] == ref && std::fabs(dmin - lift) < 1e-13) {
      ++old_runs;
      const Located o = walk(s, Walk::kSurloc0old, p, &s.rface[3 * (closest - 1)], ref, germ);
      EXPECT_EQ(o.ierro, 0) << "kr_surloc0old point " << k;
      EXPECT_NEAR(o.ifdst, dmin, 1e-12) << "kr_surloc0old point " << k;
    }
  }
  EXPECT_GT(old_runs, 50);
}

TEST(SurfaceWalks, PointInsideTheGermIsFoundThere) {
  Surf s = cube_surface();
  const int f = 17;
  double p[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = 0;
    for (int j = 1; j <= 3; ++j) p[i] += s.m.xyz(s.m.face(j, f))[i] / 3;
    p[i] += 0.01 * s.rface[3 * (f - 1) + i];
  }
  const double* out = &s.rface[3 * (f - 1)];
  for (Walk w : {Walk::kSurloc0, Walk::kSurloc1, Walk::kSurloc1q0}) {
    const Located r = walk(s, w, p, out, s.m.lfasu[f - 1], f);
    EXPECT_EQ(r.ierro, 0);
    EXPECT_EQ(r.ifclo, f);
    EXPECT_NEAR(r.ifdst, 0.01, 1e-14);
    // Inside: unnormalised weights, twice the sub-areas.
    double area2 = 0;
    {
      const double* a = s.m.xyz(s.m.face(1, f));
      const double* b = s.m.xyz(s.m.face(2, f));
      const double* c = s.m.xyz(s.m.face(3, f));
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      area2 = std::sqrt(std::pow(u[1] * v[2] - u[2] * v[1], 2) +
                        std::pow(u[2] * v[0] - u[0] * v[2], 2) +
                        std::pow(u[0] * v[1] - u[1] * v[0], 2));
    }
    EXPECT_NEAR(r.ifbar[0] + r.ifbar[1] + r.ifbar[2], area2, 1e-12);
  }
}

// A point beyond the ridge between the side x = 1 and the top z = 1: a walk restricted to the
// side's reference reaches the ridge edge and stops there with ierro = 1, the face kept.
TEST(SurfaceWalks, RidgeOfAnotherReferenceStopsARestrictedWalk) {
  Surf s = cube_surface();
  const double p[3] = {1.02, 0.4, 1.03};
  // The germ: a face of x = 1 well below the ridge.
  int germ = 0;
  for (int f = 1; f <= s.m.nface && germ == 0; ++f) {
    bool side = true;
    double z = 0;
    for (int j = 1; j <= 3; ++j) {
      side = side && std::fabs(s.m.xyz(s.m.face(j, f))[0] - 1) < 1e-12;
      z += s.m.xyz(s.m.face(j, f))[2] / 3;
    }
    if (side && z > 0.6 && z < 0.9) germ = f;
  }
  ASSERT_GT(germ, 0);
  const int ref = s.m.lfasu[germ - 1];
  const double out[3] = {1, 0, 0};
  const Located r = walk(s, Walk::kSurloc0, p, out, ref, germ);
  EXPECT_EQ(r.ierro, 1);
  ASSERT_GT(r.ifclo, 0);
  EXPECT_EQ(s.m.lfasu[r.ifclo - 1], ref);
  EXPECT_NEAR(r.coon[0], 1, 1e-14);
  EXPECT_NEAR(r.coon[2], 1, 1e-14);
  EXPECT_NEAR(r.ifdst, std::sqrt(0.02 * 0.02 + 0.03 * 0.03), 1e-12);
  // Any reference: the walk goes over the ridge and succeeds on the same point.
  const Located any = walk(s, Walk::kSurloc0, p, out, 0, germ);
  EXPECT_EQ(any.ierro, 0);
  EXPECT_NEAR(any.ifdst, r.ifdst, 1e-12);
}

TEST(SurfaceWalks, ZeroDirectionBadGermsAndTraces) {
  Surf s = cube_surface();
  const double p[3] = {0.5, 0.5, 1.01}, zero[3] = {0, 0, 0};
  // A zero direction: every face passes kr_surloc0's threshold -1 and none kr_surloc1's 0.
  EXPECT_EQ(walk(s, Walk::kSurloc0, p, zero, 0, 1).ierro, 0);
  const Located none = walk(s, Walk::kSurloc1, p, zero, 0, 1);
  EXPECT_EQ(none.ierro, 1);
  EXPECT_EQ(none.ifclo, 0);
  EXPECT_EQ(none.ifdst, 1e25);
  // Germs 0, beyond the faces and deleted fail without touching the surface.
  for (int germ : {0, s.m.nface + 1}) {
    const int mark = s.m.mark;
    std::string out;
    Located r;
    out = dravik::test::capture_stdout([&] { r = walk(s, Walk::kSurloc0, p, zero, 0, germ); });
    EXPECT_EQ(r.ierro, 1);
    EXPECT_EQ(r.ifclo, 0);
    EXPECT_EQ(s.m.mark, mark);
    if (germ > 0) {
      EXPECT_NE(out.find("WRONG INITIAL SURFACE"), std::string::npos) << out;
    }
  }
  s.m.face(1, 5) = -s.m.face(1, 5);
  EXPECT_EQ(walk(s, Walk::kSurloc0, p, zero, 0, 5).ierro, 1);
  s.m.face(1, 5) = -s.m.face(1, 5);
  // A trace on request; the failure dump only under the debug flag.
  std::string out =
      dravik::test::capture_stdout([&] { walk(s, Walk::kSurloc1, p, zero, 0, 1, 0, 1); });
  EXPECT_NE(out.find(" ierro "), std::string::npos) << out;
  EXPECT_EQ(out.find("germ.meshb"), std::string::npos) << out;
}

// One open sheet: a point beyond its free edge is placed on that edge.
TEST(SurfaceWalks, FreeEdgeEndsTheCrossing) {
  KernelMesh sheet;
  sheet.add_point(0, 0, 0);
  sheet.add_point(1, 0, 0);
  sheet.add_point(1, 1, 0);
  sheet.add_point(0, 1, 0);
  sheet.add_face(1, 2, 3, 1);
  sheet.add_face(1, 3, 4, 1);
  dravik::test::topo::build_topology(sheet);
  Surf s(sheet);
  const double p[3] = {1.5, 0.25, 0.2}, up[3] = {0, 0, 1};
  const Located r = walk(s, Walk::kSurloc0, p, up, 1, 2);
  EXPECT_EQ(r.ierro, 0);
  EXPECT_EQ(r.ifclo, 1);
  EXPECT_NEAR(r.coon[0], 1, 1e-15);
  EXPECT_NEAR(r.coon[1], 0.25, 1e-15);
  EXPECT_NEAR(r.ifdst, std::sqrt(0.25 + 0.04), 1e-15);
}

TEST(SurfaceGuesses, FaceTurnedToTheDirectionAndNearThePoint) {
  Surf s = cube_surface();
  KernelMesh& m = s.m;
  // A corner vertex: its ball holds faces of three sides.
  int corner = 0, f0 = 0;
  for (int f = 1; f <= m.nface && corner == 0; ++f)
    for (int j = 1; j <= 3; ++j) {
      const double* x = m.xyz(m.face(j, f));
      if (x[0] == 1 && x[1] == 1 && x[2] == 1) corner = m.face(j, f), f0 = f;
    }
  ASSERT_GT(corner, 0);
  const int ndimn = 3, nnode = 4, iref = 0;
  const double up[3] = {0, 0, 1}, p[3] = {0.95, 0.97, 1.0};
  int iffnd = 0, ierro = -1;
  kr_guesssurloc1(&ndimn, &nnode, &m.npoin, &m.nface, m.coord.data(), m.bface.data(),
                  m.fsufa.data(), m.lfasu.data(), s.rface.data(), &corner, up, &iref, &f0, &iffnd,
                  &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(s.rface[3 * (iffnd - 1) + 2], 1, 1e-12);
  kr_guesssurloc2(&ndimn, &nnode, &m.npoin, &m.nface, m.coord.data(), m.bface.data(),
                  m.fsufa.data(), m.lfasu.data(), s.rface.data(), &m.mark, m.fmark.data(), p, up,
                  &iref, &f0, &iffnd, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(s.rface[3 * (iffnd - 1) + 2], 1, 1e-12);
  double dist, bary[3], coon[3];
  int ans, icase = 0;
  isinface2loc(&ndimn, &m.npoin, m.coord.data(), &m.bface[4 * (iffnd - 1)],
               &s.rface[3 * (iffnd - 1)], p, &dist, bary, coon, &ans, &icase);
  EXPECT_LT(dist, 1e-12);
}

}  // namespace
