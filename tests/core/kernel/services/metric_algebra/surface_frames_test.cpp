// Rotations between normals, the normal rescaling of surface metrics and the frame tools.
#include "core/kernel/services/metric_algebra/surface_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "random_metrics.h"

namespace {

using dravik::test::quad;

void unit_random(std::mt19937_64& rng, double* v) {
  std::normal_distribution<double> n(0.0, 1.0);
  for (int i = 0; i < 3; ++i) v[i] = n(rng);
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) v[i] /= l;
}

double bilinear(const double* m, const double* u, const double* v) { return tumv3(u, m, v); }

// The restriction of m to the plane orthogonal to n, in the frame that frenet3 builds on n.
void tangential(const double* m, const double* n, double* k) {
  double f[9];
  frenet3(n, f);
  k[0] = bilinear(m, f + 3, f + 3);
  k[1] = bilinear(m, f + 3, f + 6);
  k[2] = bilinear(m, f + 6, f + 6);
}

TEST(Rotation, TakesOneNormalOntoTheOtherAndLeavesDegenerateCasesAlone) {
  std::mt19937_64 rng(21);
  for (int t = 0; t < 50; ++t) {
    double u[3], v[3], r[3], vec[9], rvec[9];
    unit_random(rng, u);
    unit_random(rng, v);
    kr_rotmetvec(u, v, v, r);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], u[i], 1e-12);
    frenet3(v, vec);
    kr_rotmet(u, v, vec, rvec);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rvec[i], u[i], 1e-12);
    EXPECT_NEAR(rvec[3] * rvec[6] + rvec[4] * rvec[7] + rvec[5] * rvec[8], 0.0, 1e-12);
  }
  const double n[3] = {0, 0, 1}, opp[3] = {0, 0, -1}, null[3] = {0, 0, 0}, w[3] = {0.3, -2, 1};
  for (const double* other : {n, opp, null}) {
    double r[3];
    kr_rotmetvec(n, other, w, r);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i], w[i]);
  }
  // Rodrigues: a quarter turn about z takes x to y.
  const double x[3] = {1, 0, 0}, c = 0.0, s = 1.0;
  double r[3];
  kr_rotvec(&c, &s, n, x, r);
  EXPECT_NEAR(r[0], 0.0, 1e-15);
  EXPECT_NEAR(r[1], 1.0, 1e-15);
}

TEST(Alignsurfmet2, TurnsTheMetricOrReportsABadDirection) {
  const double z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
  const double surf[6] = {1, 0, 0, 4, 0, 100};
  double met[6];
  int ierro = -1;
  kr_alignsurfmet2(z, x, surf, met, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_NEAR(quad(met, x), 100.0, 1e-12);

  const double longer[3] = {0, 0, 2}, null[3] = {0, 0, 0};
  const std::string out =
      dravik::test::capture_stdout([&] { kr_alignsurfmet2(longer, x, surf, met, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(out.rfind("  ** internal: alignsurfmet2: invalid direction ", 0), 0u) << out;
  for (int s = 0; s < 6; ++s) EXPECT_EQ(met[s], surf[s]);
  const std::string quiet =
      dravik::test::capture_stdout([&] { kr_alignsurfmet2(null, null, surf, met, &ierro); });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(quiet, "");
}

// The turned metric measures a vector turned from zaxis to normu as the surface metric measured
// the vector itself, for any anisotropy; the axis of the rotation keeps its size. A metric that
// is not finite still ends the run as its decomposition does.
TEST(Alignsurfmet2, MeasuresTurnedVectorsAsTheSurfaceMetricMeasuredThem) {
  std::mt19937_64 rng(23);
  for (int t = 0; t < 200; ++t) {
    double surf[6], z[3], n[3], met[6];
    dravik::test::random_spd(rng, 1e6, surf);
    unit_random(rng, z);
    unit_random(rng, n);
    if (t % 50 == 0) std::copy(z, z + 3, n);  // nothing to turn
    int ierro = -1;
    kr_alignsurfmet2(z, n, surf, met, &ierro);
    ASSERT_EQ(ierro, 0);
    const double scale = std::max({surf[0], surf[3], surf[5]});
    for (int k = 0; k < 4; ++k) {
      double x[3], rx[3];
      unit_random(rng, x);
      if (k == 0) std::copy(z, z + 3, x);
      kr_rotmetvec(n, z, x, rx);
      EXPECT_NEAR(quad(met, rx), quad(surf, x), 1e-12 * scale) << t << " " << k;
    }
    const double axis[3] = {z[1] * n[2] - z[2] * n[1], z[2] * n[0] - z[0] * n[2],
                            z[0] * n[1] - z[1] * n[0]};
    EXPECT_NEAR(quad(met, axis), quad(surf, axis), 1e-12 * scale) << t;
  }
  const double z[3] = {0, 0, 1}, x[3] = {1, 0, 0}, nan[6] = {1, 0, 0, NAN, 0, 1};
  double met[6];
  int ierro = 0, code = 0;
  const std::string out = dravik::test::capture_stdout(
      [&] { code = dravik::catch_exit([&] { kr_alignsurfmet2(z, x, nan, met, &ierro); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  EXPECT_EQ(out.rfind("  ## ERROR: EIGEN3: CANNOT COMPUTE EIGENVALUES ", 0), 0u) << out;
}

TEST(Scalesrfmetric, KeepsTheTangentialPartAndSetsTheNormalSize) {
  std::mt19937_64 rng(22);
  const int zero = 0, one = 1, six = 6;
  int checked = 0;
  for (int t = 0; t < 200; ++t) {
    double m[6], p[3], val[3], vec[9];
    dravik::test::random_spd(rng, 1e4, m);
    unit_random(rng, p);
    eigen3(m, val, vec);
    const double c = std::fabs(vec[6] * p[0] + vec[7] * p[1] + vec[8] * p[2]);
    const double* n = c >= 0.9 ? vec + 6 : p;
    double out[6];
    kr_scalesrfmetric(&zero, &zero, p, m, out);
    double kin[3], kout[3], mu[2], ev[4];
    tangential(m, n, kin);
    tangential(out, n, kout);
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(kout[s], kin[s], 1e-10 * val[2]) << t;
    eigen2(kin, mu, ev);
    double oval[3], ovec[9];
    eigen3(out, oval, ovec);
    EXPECT_NEAR(oval[2], mu[1], 1e-10 * val[2]);
    double nn[3];
    const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i) nn[i] = n[i] / ln;
    EXPECT_NEAR(quad(out, nn), mu[1], 1e-10 * val[2]);

    // The same on the logarithm.
    double lg[6], lout[6];
    std::copy(m, m + 6, lg);
    getlogmet(&six, &one, lg);
    kr_scalesrfmetric(&zero, &one, p, lg, lout);
    getexpmet(&six, &one, lout);
    for (int s = 0; s < 6; ++s) EXPECT_NEAR(lout[s], out[s], 1e-9 * val[2]) << t;
    ++checked;
  }
  EXPECT_EQ(checked, 200);
}

TEST(Scalesrfmetric, StrongDirectionWithinTheConeReplacesTheNormal) {
  const double z[3] = {0, 0, 1};
  const int zero = 0;
  for (double deg : {20.0, 30.0}) {
    const double a = deg * M_PI / 180;
    const double w[3] = {std::sin(a), 0, std::cos(a)}, t1[3] = {std::cos(a), 0, -std::sin(a)};
    const double l[3] = {100, 4, 1}, y[3] = {0, 1, 0};
    const double vec[9] = {w[0], w[1], w[2], t1[0], t1[1], t1[2], y[0], y[1], y[2]};
    double m[6], out[6];
    getmet3(l, vec, m);
    kr_scalesrfmetric(&zero, &zero, z, m, out);
    // Within 25.8 degrees the frame is the strong direction's: sizes 1/2 and 1 across it, and
    // 1/2 along it. Beyond, the frame is the normal's.
    const double* n = deg < 25.8 ? w : z;
    double kin[3], kout[3];
    tangential(m, n, kin);
    tangential(out, n, kout);
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(kout[s], kin[s], 1e-12) << deg;
    if (deg < 25.8) {
      EXPECT_NEAR(quad(out, w), 4.0, 1e-12);
    }
  }
  const double longer[3] = {0, 0, 1.1}, m[6] = {1, 0, 0, 2, 0, 3};
  double out[6];
  kr_scalesrfmetric(&zero, &zero, longer, m, out);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(out[s], m[s]);
}

TEST(Doscalesrfmetric, ScalesSurfaceVerticesAndSavesTheBackground) {
  // Three working boundary vertices of kinds 1, 2, 3 and two background ones of kinds 2, 3,
  // all with the normal z and the metric diag(1, 4, 9) (log form in the background).
  const int nconi = 6, nconr = 5, npoin = 3, nboun = 3, npobk = 2, nbobk = 2, nd = 3, nn = 4,
            six = 6;
  int bconi[18] = {1, 0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0};
  int bcibk[12] = {1, 0, 0, 2, 0, 0, 2, 0, 0, 3, 0, 0};
  double bconr[15] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const double d[6] = {1, 0, 0, 4, 0, 9};
  double met[18], metbk[12], srfbk[12] = {0};
  for (int p = 0; p < 3; ++p) std::copy(d, d + 6, met + 6 * p);
  for (int p = 0; p < 2; ++p) std::copy(d, d + 6, metbk + 6 * p);
  getlogmet(&six, &npobk, metbk);
  const double logd[6] = {0, 0, 0, std::log(4.0), 0, std::log(9.0)};
  int unused = 0;
  double r0 = 0;
  kr_doscalesrfmetric(&nd, &nn, &nconi, &nconr, &npoin, &nboun, &r0, &unused, bconi, bconr, met,
                      &npobk, &nbobk, &unused, &r0, &unused, bcibk, bconr, metbk, srfbk, &unused,
                      &unused, &unused, &r0, &unused, &unused);
  const double scaled[6] = {1, 0, 0, 4, 0, 4};  // size across = smallest tangential size
  for (int s = 0; s < 6; ++s) {
    EXPECT_EQ(met[s], d[s]) << "kind 1";
    EXPECT_NEAR(met[6 + s], scaled[s], 1e-13) << "kind 2";
    EXPECT_NEAR(met[12 + s], scaled[s], 1e-13) << "kind 3";
    EXPECT_NEAR(srfbk[s], logd[s], 1e-15) << "saved kind 2";
    EXPECT_NEAR(srfbk[6 + s], logd[s], 1e-15) << "saved kind 3";
    EXPECT_NEAR(metbk[6 + s], logd[s], 1e-15) << "background kind 3 not scaled";
  }
  EXPECT_NEAR(metbk[5], std::log(4.0), 1e-13);  // background kind 2 scaled, in log form

  // The opposite scaling: the size across becomes the largest tangential size.
  for (int p = 0; p < 3; ++p) std::copy(d, d + 6, met + 6 * p);
  const std::string out = dravik::test::capture_stdout([&] {
    kr_scalenmet(&nd, &nn, &nconi, &nconr, &npoin, &nboun, &r0, &unused, bconi, bconr, met);
  });
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
  EXPECT_EQ(out.rfind("  ############ WARNING SCALE MET ACTIVATED !!!!! \n", 0), 0u);
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(met[6 * p + 5], 1.0, 1e-13) << p;
}

TEST(Frames, InversionMappingAndPointFrames) {
  const double a[9] = {2, 1, 0, -1, 3, 1, 0.5, 0, 4};
  double inv[9];
  int ierro = -1;
  invmat33(a, inv, &ierro);
  EXPECT_EQ(ierro, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += a[i + 3 * k] * inv[k + 3 * j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
    }
  const double sing[9] = {1, 2, 3, 2, 4, 6, 0, 1, 0};
  const std::string out = dravik::test::capture_stdout([&] { invmat33(sing, inv, &ierro); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(out, "  ## ERROR: INVMAT33: CANNOT INVERSE MATRIX \n");

  double id[9];
  kr_unitframe(id);
  const double m[6] = {4, 1, 0.5, 3, -0.25, 2};
  double mo[6];
  kr_mapmetric(m, id, mo);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(mo[s], m[s]);

  double fre[9], finv[9];
  const double u[3] = {1, 2, -2};
  kr_pointframe(u, fre, finv, &ierro);
  EXPECT_EQ(ierro, 0);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(fre[3 * j], u[j] / 3.0, 1e-15);  // row 1 = u/|u|
  // The frame is orthonormal: its inverse is its transpose, and mapping m by it keeps the
  // form along u.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(finv[i + 3 * j], fre[j + 3 * i], 1e-15);
  kr_mapmetric(m, finv, mo);
  const double un[3] = {1 / 3.0, 2 / 3.0, -2 / 3.0};
  EXPECT_NEAR(mo[0], quad(m, un), 1e-13);
  double v[3];
  const double e1[3] = {1, 0, 0};
  kr_mapvec(e1, finv, v);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], un[i], 1e-15);

  const double null[3] = {0, 0, 0};
  kr_pointframe(null, fre, finv, &ierro);
  EXPECT_EQ(fre[0], 1.0);  // the x axis
}

}  // namespace
