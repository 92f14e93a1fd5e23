// Located vertices with their distance to the background boundary: a working box larger than
// the background gets 0 inside (in a tetrahedron holding the vertex) and the exact distance to
// the box outside, with a face at that distance; the box test includes its bounds; the queue
// compaction keeps the unread entries in order.
#include "core/kernel/services/localisation/full_location.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace {

using dravik::test::KernelMesh;

KernelMesh box(int n, double lo, double hi) {
  KernelMesh m = dravik::test::make_cube(n, hi - lo, hi - lo, hi - lo);
  for (double& x : m.coord) x += lo;
  dravik::test::topo::build_topology(m);
  return m;
}

// Distance of x to the unit cube.
double to_unit_cube(const double* x) {
  double d2 = 0;
  for (int a = 0; a < 3; ++a) {
    const double out = x[a] < 0 ? -x[a] : (x[a] > 1 ? x[a] - 1 : 0);
    d2 += out * out;
  }
  return std::sqrt(d2);
}

TEST(FindBkFull, DistancesToTheBackgroundBoundary) {
  KernelMesh w = box(4, -0.15, 1.15), b = box(3, 0, 1);
  std::vector<double> rfacb(3 * b.nface), dispw(w.npoin, -1);
  for (int f = 1; f <= b.nface; ++f)
    gnorfa(&b.npoin, b.coord.data(), &b.face(1, f), &rfacb[3 * (f - 1)]);
  std::vector<int> seed(w.npoin, -5), facwp(w.npoin, -5), stack(w.npoin, 0);
  std::vector<int> pmarb(b.npoin, 0), tmarb(b.nelem, 0), fmarb(b.nface, 0), bconi(6 * w.nboun);
  std::vector<double> bconr(5 * w.nboun);
  int markb = 0, ierro = -1;
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, medge = 8 * w.npoin;
  std::vector<int> inpoed(2 * medge), ledge(medge), ledg2(medge);
  std::string out;
  int code = -1;
  out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      kr_findbkfull(&ndimn, &nnode, &nconi, &nconr, &w.npoin, &w.nelem, &w.nface, &w.nboun,
                    w.coord.data(), bconi.data(), bconr.data(), w.intmat.data(), w.esuel.data(),
                    w.bface.data(), w.lfasu.data(), w.fsufa.data(), w.lpoib.data(), w.base.data(),
                    w.pmark.data(), w.tmark.data(), w.fmark.data(), &w.mark, &b.npoin, &b.nelem,
                    &b.nface, b.coord.data(), b.intmat.data(), b.esuel.data(), b.bface.data(),
                    b.lfasu.data(), b.fsufa.data(), rfacb.data(), &markb, pmarb.data(),
                    tmarb.data(), fmarb.data(), stack.data(), seed.data(), dispw.data(),
                    facwp.data(), &medge, inpoed.data(), ledge.data(), ledg2.data(), &ierro);
    });
  });
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(ierro, 0) << out;
  int outside = 0;
  for (int p = 1; p <= w.npoin; ++p) {
    SCOPED_TRACE("vertex " + std::to_string(p));
    const double* x = w.xyz(p);
    const double d = to_unit_cube(x);
    ASSERT_GE(seed[p - 1], 1);
    ASSERT_LE(seed[p - 1], b.nelem);
    if (d == 0) {
      EXPECT_EQ(dispw[p - 1], 0);
      EXPECT_EQ(facwp[p - 1], 0);
      double bary[4];
      int ans = -1, neg[4];
      isinbaktet(x, &b.npoin, b.coord.data(), &b.intmat[4 * (seed[p - 1] - 1)], bary, &ans, neg);
      EXPECT_EQ(ans, 0);
      continue;
    }
    ++outside;
    EXPECT_NEAR(dispw[p - 1], d, 1e-12);
    EXPECT_GE(facwp[p - 1], 1);
    EXPECT_LE(facwp[p - 1], b.nface);
  }
  EXPECT_GT(outside, 0);
  const auto at = out.find(" points outside the domain ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(std::stoi(out.substr(out.rfind('\n', at) + 1)), outside);
}

TEST(FindBkFull, BoxTestAndQueueCompaction) {
  const double bb[6] = {0, 1, -1, 1, 2, 3};
  const double in[3] = {1, -1, 2}, out[3] = {1, -1.0000001, 2.5};
  EXPECT_EQ(kr_inbox(in, bb), 1);
  EXPECT_EQ(kr_inbox(out, bb), 0);
  int stack[6] = {4, 8, 15, 16, 23, 42}, nstack = 6, ififo = 4, mstack = 6;
  s_compress(&mstack, &nstack, &ififo, stack);
  EXPECT_EQ(nstack, 3);
  EXPECT_EQ(ififo, 1);
  EXPECT_EQ(stack[0], 16);
  EXPECT_EQ(stack[2], 42);
  ififo = 4;
  s_compress(&mstack, &nstack, &ififo, stack);
  EXPECT_EQ(nstack, 0);
}

}  // namespace
