// Gradient and Hessian recovery: the three methods against exact fields on real meshes, the
// dispatcher's codes and failures, deleted slots, unconnected vertices, the least-squares
// kernels and the surface form.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/metric/estimate/analytic_fields.h"
#include "core/kernel/metric/estimate/hessian_recovery.h"
#include "core/kernel/metric/estimate/l2_projection.h"
#include "core/kernel/metric/estimate/least_squares.h"
#include "estimate_fixture.h"
#include "host_jump.h"

namespace {

using dravik::ffmt::List;
using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::load_recovery_mesh;
using dravik::test::RecoveryMesh;

struct Recovered {
  std::vector<double> grads, d2dep, d0dep, d2dea;
  std::string out;
};

// hessrcvy on the mesh; with igrad = 0 the given gradients go in.
Recovered recover(int imet, RecoveryMesh& r, const std::vector<double>& u, int igrad = 1,
                  const std::vector<double>& given = {}) {
  Recovered x;
  const int np = r.m.npoin;
  x.grads = given.empty() ? std::vector<double>(3 * np, 0.0) : given;
  x.d2dep.assign(6 * np, 0.0);
  x.d0dep.assign(np, 0.0);
  x.d2dea.assign(np, 0.0);
  x.out = capture_stdout([&] {
    hessrcvy(&imet, &igrad, &r.ndimn, &r.m.nelem, &np, &r.nedge, &r.m.nface, r.m.im(),
             r.inpoed.data(), r.m.bf(), r.m.coord.data(), u.data(), r.lpoib.data(), x.grads.data(),
             x.d2dep.data(), x.d0dep.data(), x.d2dea.data());
  });
  return x;
}

// A printed record, line end included.
std::string line(const List& l) { return l.str() + "\n"; }

// hessrcvymaplsq with the previous gradients and Hessians grapw, hespw.
Recovered recover_mapped(RecoveryMesh& r, const std::vector<double>& u,
                         const std::vector<double>& grapw, const std::vector<double>& hespw) {
  Recovered x;
  const int np = r.m.npoin, imap = 0, igrad = 1;
  x.grads.assign(3 * np, 0.0);
  x.d2dep.assign(6 * np, 0.0);
  x.d0dep.assign(np, 0.0);
  x.d2dea.assign(np, 0.0);
  const std::vector<double> dispw(np, 0.0);
  x.out = capture_stdout([&] {
    hessrcvymaplsq(&imap, &igrad, &r.ndimn, &r.m.nelem, &np, &r.nedge, &r.m.nface, r.m.im(),
                   r.inpoed.data(), r.m.bf(), r.m.coord.data(), u.data(), r.lpoib.data(),
                   x.grads.data(), x.d2dep.data(), x.d0dep.data(), x.d2dea.data(), dispw.data(),
                   grapw.data(), hespw.data());
  });
  return x;
}

double quadratic(const double* p) { return p[0] * p[0] - p[1] * p[1] + 2.0 * p[2] * p[2]; }
double linear(const double* p) { return 2.0 * p[0] + 3.0 * p[1] - p[2] + 1.0; }

// ---- The three methods against a quadratic field --------------------------------------------

struct SizeCase {
  const char* mesh;
  int imet;
};

class QuadraticSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(QuadraticSizes, MedianSizeRatioErrorIsBelowTenPercentInside) {
  const SizeCase c = GetParam();
  RecoveryMesh r = load_recovery_mesh(c.mesh);
  const auto u = r.sample(quadratic);
  const Recovered x = recover(c.imet, r, u);
  const int ifun = 14, ndir = 3;
  const double hmax = 2.5, dir[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<double> errors;
  for (int ip = 1; ip <= r.m.npoin; ++ip) {
    if (!r.interior(ip)) continue;
    double he[6], herror[3];
    kr_evalhes(&ifun, r.m.xyz(ip), he);
    kr_errorhesdir(&ndir, he, &x.d2dep[6 * (ip - 1)], &hmax, dir, herror);
    for (double h : herror) errors.push_back(std::fabs(h - 1.0));
  }
  ASSERT_GT(errors.size(), 30u);
  EXPECT_LT(dravik::test::median(errors), 0.10) << c.mesh << " method " << c.imet;
}

INSTANTIATE_TEST_SUITE_P(Meshes, QuadraticSizes,
                         ::testing::Values(SizeCase{"sphere.mesh", 1}, SizeCase{"sphere.mesh", 2},
                                           SizeCase{"sphere.mesh", 3}, SizeCase{"part.mesh", 1},
                                           SizeCase{"part.mesh", 2}, SizeCase{"part.mesh", 3}));

// ---- Linear fields --------------------------------------------------------------------------

class LinearField : public ::testing::TestWithParam<int> {};

TEST_P(LinearField, ZeroInteriorHessianAndTheMethodsGradient) {
  const int imet = GetParam();
  RecoveryMesh r = load_recovery_mesh("part.mesh");
  const Recovered x = recover(imet, r, r.sample(linear));
  const double a[3] = {2, 3, -1};
  for (int ip = 1; ip <= r.m.npoin; ++ip) {
    if (r.interior(ip)) {
      for (int s = 0; s < 6; ++s) ASSERT_NEAR(x.d2dep[6 * (ip - 1) + s], 0.0, 1e-10) << ip;
    }
    // The Green formula leaves the sum of D times the element gradients, undivided.
    const double scale = imet == KRO_HESS_GREEN ? x.d0dep[ip - 1] : 1.0;
    for (int j = 0; j < 3; ++j)
      ASSERT_NEAR(x.grads[3 * (ip - 1) + j], scale * a[j], 1e-10 * std::max(1.0, scale)) << ip;
  }
  // The Green formula has no boundary term: boundary vertices are left for the correction.
  if (imet == KRO_HESS_GREEN) {
    double most = 0.0;
    for (int ip = 1; ip <= r.m.npoin; ++ip)
      if (!r.interior(ip)) most = std::max(most, std::fabs(x.d2dep[6 * (ip - 1)]));
    EXPECT_GT(most, 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, LinearField,
                         ::testing::Values(KRO_HESS_L2, KRO_HESS_GREEN, KRO_HESS_LSQ));

TEST(Recovery, GivenGradientsAreKeptAndDifferentiated) {
  RecoveryMesh r = load_recovery_mesh("sphere.mesh");
  const auto u = r.sample(quadratic);
  std::vector<double> exact(3 * r.m.npoin);
  const int ifun = 14;
  for (int ip = 1; ip <= r.m.npoin; ++ip) kr_evalgra(&ifun, r.m.xyz(ip), &exact[3 * (ip - 1)]);
  const double he[6] = {2, 0, 0, -2, 0, 4};
  for (int imet : {KRO_HESS_L2, KRO_HESS_GREEN, KRO_HESS_LSQ}) {
    const Recovered x = recover(imet, r, u, 0, exact);
    EXPECT_EQ(x.grads, exact) << imet;
    EXPECT_NE(x.out.find(imet == KRO_HESS_GREEN ? "  Using exact gradiants\n"
                                                : "  Using exact gradiant \n"),
              std::string::npos);
    // A linear gradient field has an exact derivative; the Green formula reads unkno instead.
    if (imet == KRO_HESS_GREEN) continue;
    for (int ip = 1; ip <= r.m.npoin; ++ip) {
      if (!r.interior(ip)) continue;
      for (int s = 0; s < 6; ++s) ASSERT_NEAR(x.d2dep[6 * (ip - 1) + s], he[s], 1e-9) << imet;
    }
  }
}

// ---- Deleted slots --------------------------------------------------------------------------

TEST(Recovery, DeletedTetrahedronSlotsTakeNoPart) {
  RecoveryMesh r = load_recovery_mesh("sphere.mesh");
  const auto u = r.sample(quadratic);
  RecoveryMesh holed = r;
  // Stale vertex numbers far outside the arrays, behind a non-positive first vertex.
  const int stale = 1 << 29;
  holed.m.intmat.insert(holed.m.intmat.begin() + 4 * 10, {-7, stale, stale, stale});
  holed.m.intmat.insert(holed.m.intmat.end(), {0, stale, stale, stale});
  holed.m.nelem += 2;
  for (int imet : {KRO_HESS_L2, KRO_HESS_GREEN, KRO_HESS_LSQ}) {
    const Recovered a = recover(imet, r, u), b = recover(imet, holed, u);
    EXPECT_EQ(a.grads, b.grads) << imet;
    EXPECT_EQ(a.d2dep, b.d2dep) << imet;
  }
}

// ---- The dispatcher -------------------------------------------------------------------------

TEST(Dispatcher, GivenHessiansAreLeftAsTheyAre) {
  RecoveryMesh r = load_recovery_mesh("sphere.mesh");
  const int np = r.m.npoin, imet = KRO_HESS_GIVEN, igrad = 1;
  std::vector<double> grads(3 * np, 1.5), d2dep(6 * np, -2.5), d0dep(np), d2dea(np);
  const auto u = r.sample(quadratic);
  const std::string out = capture_stdout([&] {
    hessrcvy(&imet, &igrad, &r.ndimn, &r.m.nelem, &np, &r.nedge, &r.m.nface, r.m.im(),
             r.inpoed.data(), r.m.bf(), r.m.coord.data(), u.data(), r.lpoib.data(), grads.data(),
             d2dep.data(), d0dep.data(), d2dea.data());
  });
  EXPECT_EQ(out, line(List() << " imet " << 10) + "  Hessian read from solution file \n");
  EXPECT_EQ(grads, std::vector<double>(3 * np, 1.5));
  EXPECT_EQ(d2dep, std::vector<double>(6 * np, -2.5));
}

struct ExitCase {
  int imet;
  const char* tail;  // the last line before the exit
};

class DispatcherExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(DispatcherExit, EndsWithTheUsageCodeAfterItsLines) {
  const ExitCase c = GetParam();
  RecoveryMesh r = load_recovery_mesh("sphere.mesh");
  const int np = r.m.npoin, igrad = 1;
  std::vector<double> grads(3 * np), d2dep(6 * np), d0dep(np), d2dea(np);
  const auto u = r.sample(quadratic);
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] {
      hessrcvy(&c.imet, &igrad, &r.ndimn, &r.m.nelem, &np, &r.nedge, &r.m.nface, r.m.im(),
               r.inpoed.data(), r.m.bf(), r.m.coord.data(), u.data(), r.lpoib.data(), grads.data(),
               d2dep.data(), d0dep.data(), d2dea.data());
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  const std::string tail = std::string(c.tail) + "\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
  if (c.imet != KRO_HESS_ZZ) {
    EXPECT_NE(out.find(line(List() << "  ## ERROR: HESSRCVY: WRONG METHOD CHOICE " << c.imet)),
              std::string::npos);
  }
  EXPECT_EQ(dravik::detail::entry_depth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, DispatcherExit,
                         ::testing::Values(ExitCase{0, "                   3 = None"},
                                           ExitCase{5, "                   3 = None"},
                                           ExitCase{-2, "                   3 = None"},
                                           ExitCase{KRO_HESS_ZZ, "  FATAL NOT IMPLEMENTED "}));

// ---- Unconnected vertices -------------------------------------------------------------------

TEST(Recovery, UnconnectedVerticesGetZerosAndOnlyTenAreNamed) {
  RecoveryMesh r;
  r.m = dravik::test::make_cube(2);
  const int first = r.m.npoin + 1;
  for (int k = 0; k < 11; ++k) r.m.add_point(5.0 + k, 5.0, 5.0);
  r.finish();
  const auto u = r.sample(linear);
  for (int imet : {KRO_HESS_L2, KRO_HESS_GREEN, KRO_HESS_LSQ}) {
    const Recovered x = recover(imet, r, u);
    for (int ip = first; ip <= r.m.npoin; ++ip) {
      for (int j = 0; j < 3; ++j) EXPECT_EQ(x.grads[3 * (ip - 1) + j], 0.0) << imet;
      for (int s = 0; s < 6; ++s) EXPECT_EQ(x.d2dep[6 * (ip - 1) + s], 0.0) << imet;
    }
    if (imet == KRO_HESS_L2) {
      EXPECT_NE(x.out.find(line(List() << "  ## ERROR: HESSRCVYL2: POINT (" << first + 9 << ")") +
                           "            IS NOT CONNECTED !\n"),
                std::string::npos);
      EXPECT_EQ(x.out.find(line(List() << "  ## ERROR: HESSRCVYL2: POINT (" << first + 10 << ")")),
                std::string::npos);
      EXPECT_NE(x.out.find(line(List() << "  ## WARNING " << 11 << " UN-CONNECTED POINTS FOUND ")),
                std::string::npos);
    } else {
      EXPECT_EQ(x.out.find("NOT CONNECTED"), std::string::npos) << imet;
    }
  }
}

// ---- Least-squares kernels ------------------------------------------------------------------

TEST(LeastSquares, EveryWeightChoiceReproducesALinearGradient) {
  RecoveryMesh r = load_recovery_mesh("cube.mesh");
  const auto u = r.sample(linear);
  // Vertex 1 and a coincident copy of one of its neighbours, which is reported and ignored.
  std::vector<int> around;
  for (int e = 1; e <= r.nedge; ++e) {
    if (r.inpoed[2 * (e - 1)] == 1) around.push_back(r.inpoed[2 * (e - 1) + 1]);
    if (r.inpoed[2 * (e - 1) + 1] == 1) around.push_back(r.inpoed[2 * (e - 1)]);
  }
  ASSERT_GE(around.size(), 3u);
  std::vector<double> coord = r.m.coord, vals = u;
  coord.insert(coord.end(), {coord[0], coord[1], coord[2]});
  vals.push_back(vals[0] + 100.0);
  const int copy = r.m.npoin + 1, np = copy, is = 1, one = 1;
  around.push_back(copy);
  const int nv = static_cast<int>(around.size());
  for (int iwei : {0, 1, 2}) {
    double g[3];
    const std::string out = capture_stdout([&] {
      kro_compgralst(&iwei, &np, &one, coord.data(), vals.data(), &is, &nv, around.data(), g);
    });
    EXPECT_NEAR(g[0], 2.0, 1e-10);
    EXPECT_NEAR(g[1], 3.0, 1e-10);
    EXPECT_NEAR(g[2], -1.0, 1e-10);
    EXPECT_EQ(out.rfind("  ** internal : invalid wei in kro_compgralst : ", 0), 0u) << out;
    EXPECT_NE(out.find((List() << "  point ipvoi " << copy).str()), std::string::npos);
  }
}

TEST(LeastSquares, InvalidWeightEndsWithTheUsageCode) {
  const double coord[6] = {0, 0, 0, 1, 0, 0}, vals[2] = {0, 1};
  const int iwei = 3, np = 2, one = 1, is = 1, nv = 1, list[1] = {2};
  double g[3];
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] { kro_compgralst(&iwei, &np, &one, coord, vals, &is, &nv, list, g); });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  EXPECT_EQ(out, "  ## ERROR:  KRO_COMPGRALST: INVALID WEIGHT CHOICE \n");
}

TEST(LeastSquares, MappedFitWithoutPreviousGradientIsThePlainFit) {
  RecoveryMesh r = load_recovery_mesh("sphere.mesh");
  const auto u = r.sample(quadratic);
  const Recovered plain = recover(KRO_HESS_LSQ, r, u);
  const int np = r.m.npoin;
  // A previous gradient of length 1e-3 at every vertex is short: no mapping anywhere.
  std::vector<double> grapw(3 * np, 0.0), hespw(6 * np, 1.0);
  for (int ip = 0; ip < np; ++ip) grapw[3 * ip] = 1e-3;
  const Recovered x = recover_mapped(r, u, grapw, hespw);
  const std::vector<double>&grads = x.grads, &d2dep = x.d2dep;
  EXPECT_EQ(grads, plain.grads);
  EXPECT_EQ(d2dep, plain.d2dep);
}

TEST(LeastSquares, MappedFitOfFlatLevelSetsIsThePlainFit) {
  // Planar level sets (a linear field, no curvature): the mapping moves no neighbour.
  RecoveryMesh r = load_recovery_mesh("sphere.mesh");
  const auto u = r.sample(linear);
  const Recovered plain = recover(KRO_HESS_LSQ, r, u);
  const int np = r.m.npoin;
  std::vector<double> grapw(3 * np), hespw(6 * np, 0.0);
  for (int ip = 0; ip < np; ++ip) {
    grapw[3 * ip] = 2.0;
    grapw[3 * ip + 1] = 3.0;
    grapw[3 * ip + 2] = -1.0;
  }
  const Recovered x = recover_mapped(r, u, grapw, hespw);
  const std::vector<double>&grads = x.grads, &d2dep = x.d2dep;
  for (size_t i = 0; i < grads.size(); ++i) ASSERT_NEAR(grads[i], grapw[i], 1e-10);
  for (size_t i = 0; i < d2dep.size(); ++i) ASSERT_NEAR(d2dep[i], plain.d2dep[i], 1e-9);
}

// ---- Surface form and triangle kernels ------------------------------------------------------

TEST(SurfaceRecovery, LinearFieldOnAPlaneGivesItsTangentialGradient) {
  // The bottom face of a cube as a triangulated surface, with vertex normals along -z.
  dravik::test::KernelMesh cube = dravik::test::make_cube(4);
  dravik::test::KernelMesh s;
  s.coord = cube.coord;
  s.npoin = cube.npoin;
  for (int f = 1; f <= cube.nface; ++f)
    if (cube.lfasu[f - 1] == 5) s.add_face(cube.face(1, f), cube.face(2, f), cube.face(3, f), 5);
  std::vector<int> lpoib;
  const int nboun = dravik::test::number_boundary_vertices(s, lpoib);
  const int nconi = 6, nconr = 5, np = s.npoin, ndimn = 3, nnode = 4, nelem = 0, nedge = 0;
  std::vector<int> bconi(nconi * nboun, 0);
  std::vector<double> bconr(nconr * nboun, 0.0);
  for (int b = 0; b < nboun; ++b) {
    bconi[nconi * b + 3] = 2;
    bconr[nconr * b + 4] = -1.0;
  }
  const auto u = [&] {
    std::vector<double> v(np);
    for (int ip = 1; ip <= np; ++ip) v[ip - 1] = linear(s.xyz(ip));
    return v;
  }();
  std::vector<double> res[2][2];
  for (int imap : {0, 1}) {
    std::vector<double> grads(3 * np), d2dep(6 * np), d0dep(np), d2dea(np);
    const int igrad = 1;
    const std::string out = capture_stdout([&] {
      hessrcvyl2srf(&imap, &igrad, &ndimn, &nnode, &nconi, &nconr, &nelem, &np, &nboun, &nedge,
                    &s.nface, s.im(), nullptr, s.bf(), s.coord.data(), u.data(), lpoib.data(),
                    bconi.data(), bconr.data(), grads.data(), d2dep.data(), d0dep.data(),
                    d2dea.data());
    });
    EXPECT_NE(out.find(imap ? "  Tangent-plane mapping \n" : "  No tangent-plane mapping \n"),
              std::string::npos);
    res[imap][0] = grads;
    res[imap][1] = d2dep;
    for (int ip = 1; ip <= np; ++ip) {
      if (lpoib[ip - 1] == 0) continue;
      EXPECT_NEAR(grads[3 * (ip - 1)], 2.0, 1e-12);
      EXPECT_NEAR(grads[3 * (ip - 1) + 1], 3.0, 1e-12);
      EXPECT_NEAR(grads[3 * (ip - 1) + 2], 0.0, 1e-12);
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(d2dep[6 * (ip - 1) + k], 0.0, 1e-10);
    }
  }
  for (int k = 0; k < 2; ++k)
    for (size_t i = 0; i < res[0][k].size(); ++i) EXPECT_NEAR(res[0][k][i], res[1][k][i], 1e-12);
}

TEST(SurfaceRecovery, TriangleKernels) {
  // A tilted triangle: the in-plane gradient of a linear field is its projection.
  const double tri[9] = {0, 0, 0, 1, 0, 1, 0, 1, 0};
  auto f = [](const double* p) { return 1.0 + 2.0 * p[0] - p[1] + 4.0 * p[2]; };
  const double sol[3] = {f(tri), f(tri + 3), f(tri + 6)};
  double g[3];
  gradsurf(tri, sol, g);
  // Normal (1, 0, -1)/sqrt2: the full gradient (2, -1, 4) minus its normal part (-1, 0, 1).
  EXPECT_NEAR(g[0], 3.0, 1e-14);
  EXPECT_NEAR(g[1], -1.0, 1e-14);
  EXPECT_NEAR(g[2], 3.0, 1e-14);
  const double flat[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  gradsurf(flat, sol, g);
  EXPECT_EQ(g[0] * g[0] + g[1] * g[1] + g[2] * g[2], 0.0);

  const double m[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};  // by columns
  double det = 0.0;
  det3(m, &det);
  EXPECT_DOUBLE_EQ(det, 2 * (12 - 0) - 1 * (0 - 1) + 0);

  // Vertex gradients of x^2 + xy on the plane z = 0 at (0,0), (1,0), (0,1).
  const double flatz[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const double grads[9] = {0, 0, 0, 2, 1, 0, 1, 0, 0};
  double h[6];
  hesssurf(flatz, sol, grads, h);
  const double want[6] = {2, 1, 0, 0, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(h[k], want[k], 1e-14) << k;
}

}  // namespace
