// Boundary-face quality with the surface metrics turned to the face: unmapped it is the plain
// face quality; mapped, a metric designed in another tangent plane measures the face as if it
// had been designed in the face's own.
#include "core/kernel/services/metric_algebra/mapped_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "capture.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "random_metrics.h"

namespace {

// Three boundary vertices, each with the packed metric m, kind `kind` and unit normal nrm.
struct Face {
  std::vector<double> coord, met, bconr;
  std::vector<int> lpoib = {1, 2, 3}, bconi;
  Face(std::vector<double> c, std::vector<double> m, std::vector<double> nrm, int kind = 2)
      : coord(std::move(c)) {
    for (int v = 1; v <= 3; ++v) {
      met.insert(met.end(), m.begin(), m.end());
      bconi.insert(bconi.end(), {v, 0, 0, kind, 1});
      bconr.insert(bconr.end(), {0, 0, nrm[0], nrm[1], nrm[2]});
    }
  }
  int measure(int imap, double* a, double* q, double* r) const {
    const int icrit = 1, three = 3, four = 4, six = 6, five = 5, np = 3, nb = 3;
    const int tri[3] = {1, 2, 3};
    int ierro = -1;
    kro_quafacmap(&icrit, &imap, &three, &four, &six, &five, &five, &np, &nb, tri, coord.data(),
                  lpoib.data(), bconi.data(), bconr.data(), met.data(), a, q, r, &ierro);
    return ierro;
  }
};

const double kRoot3 = std::sqrt(3.0);

TEST(MappedSurface, EquilateralAndDegenerateFacesUnmapped) {
  const Face f({0, 0, 0, 1, 0, 0, 0.5, kRoot3 / 2, 0}, {1, 0, 0, 1, 0, 1}, {0, 0, 1});
  double a = 0, q = 0, r[3];
  EXPECT_EQ(f.measure(0, &a, &q, r), 0);
  EXPECT_NEAR(a, kRoot3 / 4, 1e-15);
  EXPECT_EQ(q, 3.464101615137755);
  EXPECT_EQ(r[2], 1.0);
  const Face flat({0, 0, 0, 1, 0, 0, 2, 0, 0}, {1, 0, 0, 1, 0, 1}, {0, 0, 1});
  EXPECT_EQ(flat.measure(1, &a, &q, r), 1);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(q, 1e30);
  EXPECT_EQ(r[0], 0.0);
  EXPECT_EQ(r[1], 0.0);
  EXPECT_EQ(r[2], 0.0);
}

TEST(MappedSurface, MetricDesignedForAnotherPlaneIsTurnedToTheFace) {
  // Sizes 1 in the plane z = 0, 0.1 across it; the face is an equilateral triangle in the
  // plane x = 0.
  const std::vector<double> tangent_z = {1, 0, 0, 1, 0, 100};
  const Face f({0, 0, 0, 0, 1, 0, 0, 0.5, kRoot3 / 2}, tangent_z, {0, 0, 1});
  double a = 0, q0 = 0, q1 = 0, r[3];
  EXPECT_EQ(f.measure(0, &a, &q0, r), 0);
  EXPECT_GT(q0, 10.0) << "seen unturned, the face is squashed";
  EXPECT_EQ(f.measure(1, &a, &q1, r), 0);
  EXPECT_NEAR(q1, 3.464101615137755, 1e-9);
  // Only surface points are turned; an isotropic metric is unchanged by any turn.
  const Face line_points({0, 0, 0, 0, 1, 0, 0, 0.5, kRoot3 / 2}, tangent_z, {0, 0, 1}, 1);
  EXPECT_EQ(line_points.measure(1, &a, &q1, r), 0);
  EXPECT_EQ(q1, q0);
  const Face iso({0, 0, 0, 0, 1, 0, 0, 0.5, kRoot3 / 2}, {4, 0, 0, 4, 0, 4}, {0, 0, 1});
  EXPECT_EQ(iso.measure(0, &a, &q0, r), 0);
  EXPECT_EQ(iso.measure(1, &a, &q1, r), 0);
  EXPECT_NEAR(q1, q0, 1e-12);
}

TEST(MappedSurface, FailedTurnIsReportedAndTheStoredMetricUsed) {
  const std::vector<double> tangent_z = {1, 0, 0, 1, 0, 100};
  const Face f({0, 0, 0, 0, 1, 0, 0, 0.5, kRoot3 / 2}, tangent_z, {0, 0, 2});
  double a = 0, q0 = 0, q1 = 0, r[3];
  f.measure(0, &a, &q0, r);
  int ierro = -1;
  const std::string out = dravik::test::capture_stdout([&] { ierro = f.measure(1, &a, &q1, r); });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(q1, q0);
  EXPECT_NE(out.find("  ** internal: alignsurfmet fails in kro_quafacmap ! "), std::string::npos)
      << out;
  EXPECT_NE(out.find(" new nrm "), std::string::npos);
}

// Two boundary sources of the given kinds, both with normal z, for the mapped interpolations.
struct Sources {
  std::vector<int> lpoib = {1, 2}, bconi;
  std::vector<double> bconr;
  explicit Sources(int kind1, int kind2) {
    bconi = {1, 0, 0, kind1, 7, 2, 0, 0, kind2, 8};
    bconr = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  }
  // which = 0: the logarithm routine on log(field); 1: the plain routine on field.
  void run(int which, int imap, int iconi, const double* field, const double* bary,
           const double* norpo, double* out) const {
    const int five = 5, np = 2, nb = 2, ni = 2, idx[2] = {1, 2};
    std::vector<double> f(field, field + 12);
    if (which == 0) {
      const int six = 6;
      getlogmet(&six, &np, f.data());
      kro_interpmetlogmap(&imap, &five, &five, &np, &nb, &ni, idx, lpoib.data(), bconi.data(),
                          bconr.data(), f.data(), bary, &iconi, norpo, out);
    } else {
      kro_interpmetmap(&imap, &five, &five, &np, &nb, &ni, idx, lpoib.data(), bconi.data(),
                       bconr.data(), f.data(), bary, &iconi, norpo, out);
    }
  }
};

TEST(MappedInterpolation, UnmappedEqualsLogEuclideanInterpolation) {
  std::mt19937_64 rng(5);
  double field[12], ref[6], out[6];
  dravik::test::random_spd(rng, 1e4, field);
  dravik::test::random_spd(rng, 1e4, field + 6);
  const double bary[2] = {0.3, 0.7}, nx[3] = {1, 0, 0};
  const int np = 2, ni = 2, idx[2] = {1, 2};
  interpmet(&np, &ni, idx, field, bary, ref);
  const Sources s(2, 2);
  // imap 0, or a target that is no boundary point: nothing is turned.
  for (const auto& [which, imap, iconi] : {std::tuple{0, 0, 2}, {0, 1, 0}, {1, 0, 2}, {1, 1, 1}}) {
    s.run(which, imap, iconi, field, bary, nx, out);
    EXPECT_LE(dravik::test::relative_gap(ref, out), 1e-11) << which << imap << iconi;
  }
}

TEST(MappedInterpolation, SurfaceSourcesAreTurnedToTheTargetNormal) {
  // Size 0.1 across the plane z = 0 at both sources; the target's normal is x, so the small
  // size must follow x. The two routines differ in which kinds they turn.
  const double field[12] = {1, 0, 0, 1, 0, 100, 1, 0, 0, 1, 0, 100};
  const double turned[6] = {100, 0, 0, 1, 0, 1};
  const double bary[2] = {0.5, 0.5}, nx[3] = {1, 0, 0};
  struct Case {
    int which, kind, iconi;
    bool turns;
  };
  const Case cases[] = {
      {0, 2, 1, true},  {0, 1, 2, false},  // logarithms: surface sources, any boundary target
      {1, 2, 2, true},  {1, 1, 2, true},   // plain: line sources too,
      {1, 2, 1, false},                    // but only for a surface target
  };
  for (const Case& c : cases) {
    const Sources s(c.kind, c.kind);
    double out[6];
    s.run(c.which, 1, c.iconi, field, bary, nx, out);
    const double* want = c.turns ? turned : field;
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(out[k], want[k], 1e-10 * 100) << c.which << c.kind << c.iconi << " slot " << k;
  }
}

TEST(MappedInterpolation, FailedTurnIsReportedWithTheSurface) {
  const double field[12] = {1, 0, 0, 1, 0, 100, 1, 0, 0, 1, 0, 100};
  const double bary[2] = {0.5, 0.5}, bad[3] = {2, 0, 0};
  const Sources s(2, 2);
  double out[6];
  const std::string log = dravik::test::capture_stdout([&] { s.run(0, 1, 2, field, bary, bad, out); });
  EXPECT_NE(log.find("  ** internal: alignsurfmet fails in kro_interpmetlogmap isurf=           7"),
            std::string::npos)
      << log;
  EXPECT_NEAR(out[5], 100.0, 1e-9);
  const std::string plain =
      dravik::test::capture_stdout([&] { s.run(1, 1, 2, field, bary, bad, out); });
  EXPECT_NE(plain.find("  ** internal: alignsurfmet fails in kro_interpmap ! "), std::string::npos);
}

double mapped_length(int imap, int idist, const double* x1, const double* x2, const double* met,
                     int* ierro, int kind = 2) {
  const double n[3] = {0, 0, 1};
  return kro_getlenedgmap(&idist, &imap, &kind, n, x1, met, &kind, n, x2, met, ierro);
}

TEST(MappedEdgeLength, EdgeLeavingTheTangentPlaneIsMeasuredAcrossTheEdge) {
  const double met[6] = {1, 0, 0, 1, 0, 1e4};
  for (const double l : {0.01, 1.0, 30.0}) {
    const double x1[3] = {l / std::sqrt(2.0), 0, l / std::sqrt(2.0)}, x2[3] = {0, 0, 0};
    int ierro = -1;
    EXPECT_NEAR(mapped_length(1, 1, x1, x2, met, &ierro), l, 1e-12 * l);
    EXPECT_EQ(ierro, 0);
    EXPECT_NEAR(mapped_length(0, 1, x1, x2, met, &ierro), l * std::sqrt(5000.5), 1e-10 * l);
    // Only surface points are turned.
    EXPECT_NEAR(mapped_length(1, 1, x1, x2, met, &ierro, 1), l * std::sqrt(5000.5), 1e-10 * l);
  }
}

TEST(MappedEdgeLength, UnmappedEqualsTheLogarithmicLaw) {
  std::mt19937_64 rng(9);
  const double n[3] = {0, 0, 1};
  const int kind = 2, law = 1;
  for (int t = 0; t < 20; ++t) {
    double m1[6], m2[6];
    dravik::test::random_spd(rng, 1e3, m1);
    dravik::test::random_spd(rng, 1e3, m2);
    const double x1[3] = {0.3, -0.2, 0.5}, x2[3] = {-0.1, 0.4, 0.2};
    for (const int idist : {1, 2}) {
      const int imap = 0;
      int ierro = -1;
      const double got = kro_getlenedgmap(&idist, &imap, &kind, n, x1, m1, &kind, n, x2, m2, &ierro);
      double want = getlenedg3(x1, m1, x2, m2, &law);
      if (idist == 2) {
        double x[3] = {x1[0] - x2[0], x1[1] - x2[1], x1[2] - x2[2]}, l1, l2;
        map2linf(x, m1, m2, &l1, &l2);
        want = std::fabs(l1 - l2) <= 1e-6 * l1 ? l1 : (l1 - l2) / std::log(l1 / l2);
      }
      EXPECT_NEAR(got, want, 1e-12 * want) << t << " law " << idist;
    }
  }
}

TEST(MappedEdgeLength, NullEdgeOrMetricFails) {
  const double met[6] = {1, 0, 0, 1, 0, 1}, zero[6] = {};
  const double x1[3] = {1, 0, 0}, x2[3] = {0, 0, 0};
  int ierro = 0;
  EXPECT_EQ(mapped_length(1, 1, x2, x2, met, &ierro), 0.0);
  EXPECT_EQ(ierro, 1);
  ierro = 0;
  EXPECT_EQ(mapped_length(0, 1, x1, x2, zero, &ierro), 0.0);
  EXPECT_EQ(ierro, 1);
}

TEST(MappedEdgeMetric, EdgeAlongTheNormalCannotBeTurned) {
  const double met[6] = {1, 0, 0, 1, 0, 100}, u[3] = {0, 0, 1}, n[3] = {0, 0, 1};
  const int kind = 2;
  double out[6];
  const std::string log = dravik::test::capture_stdout([&] { kro_edgmapmet(u, &kind, n, met, out); });
  EXPECT_NE(log.find("  ** internal: alignsurfmet fails in edgmap ! "), std::string::npos) << log;
  for (int k = 0; k < 6; ++k) EXPECT_EQ(out[k], met[k]);
}

TEST(MappedSurfaceHelpers, NormalCheckAndSurfaceDirections) {
  const int nboun = 3, five = 5, three = 3, np = 4;
  const std::vector<int> bconi = {4, 0, 0, 2, 1, 2, 0, 0, 1, 1, 1, 0, 0, 2, 1};
  const std::vector<double> bconr = {0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0.5, 0, 0};
  const std::string log = dravik::test::capture_stdout(
      [&] { kro_checknormal(&nboun, &five, &five, bconi.data(), bconr.data()); });
  EXPECT_EQ(log.find(" checking normal normalization "), 0u) << log;
  EXPECT_EQ(log.find("  ### INVALID NORMAL AT POINT "), log.rfind("  ### INVALID NORMAL AT POINT "));
  EXPECT_NE(log.find("  ### INVALID NORMAL AT POINT            3           2  0.5"),
            std::string::npos)
      << log;
  std::vector<double> dir(12, -1.0);
  kro_setsrfdir(&three, &five, &five, &np, &nboun, bconi.data(), bconr.data(), dir.data());
  const std::vector<double> want = {0.5, 0, 0, -1, -1, -1, -1, -1, -1, 0, 0, 1};
  EXPECT_EQ(dir, want);
}

}  // namespace
