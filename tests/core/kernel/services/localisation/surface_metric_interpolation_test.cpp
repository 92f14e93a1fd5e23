// Surface metrics from the background volume: with logarithms linear in space, a boundary
// vertex moved within its side gets the exponential of the log at its new place; a vertex
// whose germ is not a live triangle keeps its metric.
#include "core/kernel/services/localisation/surface_metric_interpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"
#include "topology_fixture.h"

namespace {

using dravik::test::KernelMesh;

double log_size(const double* x) { return 0.1 + x[0] + 2 * x[1] - x[2]; }

// Boundary rows of a cube: vertex, kind (2 on one side, 1 on two, 0 at a corner), reference,
// germ face.
std::vector<int> boundary_rows(const KernelMesh& b) {
  const int np = b.npoin;
  std::vector<std::set<int>> refs(np + 1);
  std::vector<int> germ(np + 1, 0);
  for (int f = 1; f <= b.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      refs[b.face(j, f)].insert(b.lfasu[f - 1]);
      germ[b.face(j, f)] = f;
    }
  std::vector<int> rows(6 * b.nboun, 0);
  for (int p = 1; p <= np; ++p) {
    const int ib = b.lpoib[p - 1];
    if (ib == 0) continue;
    int* row = &rows[6 * (ib - 1)];
    const int n = static_cast<int>(refs[p].size());
    row[0] = p;
    row[3] = n >= 3 ? 0 : (n == 2 ? 1 : 2);
    row[4] = *refs[p].begin();
    row[5] = germ[p];
  }
  return rows;
}

TEST(ItpBkSrfMet, LogLinearMetricAtMovedSurfaceVertices) {
  KernelMesh b = dravik::test::topo::cube_mesh(3);
  const int nb = b.nboun, np = b.npoin;
  std::vector<double> rfabk(3 * b.nface), metbk(6 * np, 0), bcrbk(5 * nb, 0);
  for (int f = 1; f <= b.nface; ++f)
    gnorfa(&b.npoin, b.coord.data(), &b.face(1, f), &rfabk[3 * (f - 1)]);
  for (int p = 1; p <= np; ++p)
    for (int c : {0, 3, 5}) metbk[6 * (p - 1) + c] = log_size(b.xyz(p));
  std::vector<int> bcibk = boundary_rows(b);
  // The working boundary: the same rows, surface vertices moved inside a face of their side.
  std::vector<double> coord = b.coord, bconr(5 * nb, 0), met(6 * np, 0);
  std::vector<int> bconi = bcibk;
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(0.05, 1);
  for (int ib = 1; ib <= nb; ++ib) {
    const int* row = &bconi[6 * (ib - 1)];
    if (row[3] != 2) continue;
    const int f = row[5];
    double w[3], sum = 0;
    for (double& x : w) sum += x = u(gen);
    for (int a = 0; a < 3; ++a) {
      double x = 0;
      for (int j = 0; j < 3; ++j) x += w[j] / sum * b.xyz(b.face(j + 1, f))[a];
      coord[3 * (row[0] - 1) + a] = x;
    }
  }
  const int invalid = 5;
  bconi[6 * (invalid - 1) + 5] = b.nface + 1;
  const int keep = bconi[6 * (invalid - 1)];
  for (int c = 0; c < 6; ++c) met[6 * (keep - 1) + c] = 7;
  std::vector<int> fmrbk(b.nface, 0);
  int marbk = 0;
  const int imap = 0, ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  const std::string out = dravik::test::capture_stdout([&] {
    kr_itpbksrfmet(&imap, &ndimn, &nnode, &nconi, &nconr, &np, &nb, coord.data(), b.lpoib.data(),
                   bconi.data(), bconr.data(), met.data(), &np, &nb, &b.nface, b.coord.data(),
                   b.lpoib.data(), bcibk.data(), bcrbk.data(), b.bface.data(), b.fsufa.data(),
                   b.lfasu.data(), rfabk.data(), metbk.data(), fmrbk.data(), &marbk);
  });
  EXPECT_NE(out.find("  ## ERROR: KR_ITPBAK: INVALID BACK GERM "), std::string::npos) << out;
  for (int ib = 1; ib <= nb; ++ib) {
    const int v = bconi[6 * (ib - 1)];
    const double* m = &met[6 * (v - 1)];
    SCOPED_TRACE("vertex " + std::to_string(v));
    if (v == keep) {
      for (int c = 0; c < 6; ++c) EXPECT_EQ(m[c], 7);
      continue;
    }
    const double size = std::exp(log_size(&coord[3 * (v - 1)]));
    const double want[6] = {size, 0, 0, size, 0, size};
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(m[c], want[c], 1e-10 * size);
  }
}

// Scaling the surface metrics and undoing it gives back every metric: the background logs
// exactly, the working boundary vertices (which sit on background vertices) through the
// interpolation. Random metrics on random frames, so that the scaling changes them.
TEST(Unscalesrfmetric, UndoesTheScalingOfRandomMetrics) {
  KernelMesh b = dravik::test::topo::cube_mesh(3);
  const int nb = b.nboun, np = b.npoin;
  const std::vector<int> bcibk = boundary_rows(b);
  std::vector<double> rfabk(3 * b.nface), bcrbk(5 * nb, 0);
  for (int f = 1; f <= b.nface; ++f)
    gnorfa(&b.npoin, b.coord.data(), &b.face(1, f), &rfabk[3 * (f - 1)]);
  for (int ib = 1; ib <= nb; ++ib)  // every boundary vertex: its germ face's unit normal
    for (int c = 0; c < 3; ++c)
      bcrbk[5 * (ib - 1) + 2 + c] = rfabk[3 * (bcibk[6 * (ib - 1) + 5] - 1) + c];

  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1, 1), size(0.05, 2);
  std::vector<double> m0(6 * np);
  for (int p = 0; p < np; ++p) {
    // A random rotation from a normalised quaternion, and random sizes.
    double q[4], n = 0;
    for (double& x : q) {
      x = u(gen);
      n += x * x;
    }
    for (double& x : q) x /= std::sqrt(n);
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    const double vec[9] = {
        1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),
        2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
        2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y)};
    double val[3];
    for (double& l : val) {
      const double h = size(gen);
      l = 1 / (h * h);
    }
    getmet3(val, vec, &m0[6 * p]);
  }
  std::vector<double> met = m0, metbk = m0, srfbk(6 * np, -99);
  const int six = 6;
  getlogmet(&six, &np, metbk.data());
  const std::vector<double> logs = metbk;

  std::vector<int> bconi = bcibk, fmrbk(b.nface, 0);
  std::vector<double> bconr = bcrbk;
  int marbk = 0;
  const int nd = 3, nn = 4, nconi = 6, nconr = 5;
  kr_doscalesrfmetric(&nd, &nn, &nconi, &nconr, &np, &nb, b.coord.data(), b.lpoib.data(),
                      bconi.data(), bconr.data(), met.data(), &np, &nb, &b.nface, b.coord.data(),
                      b.lpoib.data(), bcibk.data(), bcrbk.data(), metbk.data(), srfbk.data(),
                      b.bface.data(), b.fsufa.data(), b.lfasu.data(), rfabk.data(), fmrbk.data(),
                      &marbk);
  int changed = 0;
  for (int k = 0; k < 6 * np; ++k) changed += std::fabs(met[k] - m0[k]) > 1e-6 * std::fabs(m0[k]);
  ASSERT_GT(changed, 0) << "the scaling left every metric as it was";

  const std::string out = dravik::test::capture_stdout([&] {
    kr_unscalesrfmetric(&nd, &nn, &nconi, &nconr, &np, &nb, b.coord.data(), b.lpoib.data(),
                        bconi.data(), bconr.data(), met.data(), &np, &nb, &b.nface, b.coord.data(),
                        b.lpoib.data(), bcibk.data(), bcrbk.data(), metbk.data(), srfbk.data(),
                        b.bface.data(), b.fsufa.data(), b.lfasu.data(), rfabk.data(), fmrbk.data(),
                        &marbk);
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(metbk, logs);
  for (int p = 1; p <= np; ++p) {
    SCOPED_TRACE("vertex " + std::to_string(p));
    const double* got = &met[6 * (p - 1)];
    const double* want = &m0[6 * (p - 1)];
    const double scale = std::max({std::fabs(want[0]), std::fabs(want[3]), std::fabs(want[5])});
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(got[c], want[c], 1e-10 * scale) << c;
  }
}

}  // namespace
