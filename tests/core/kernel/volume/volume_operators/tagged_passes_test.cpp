// The earlier tagged passes: the swap pass starts only from tetrahedra of its tag that are not
// excluded, tags what it makes and stays silent at low verbosity; the smoothing pass leaves the
// boundary where it is, aims at edge midpoints when the edges are about unit long, and keeps the
// mesh sound; the tag helpers.
#include "core/kernel/volume/volume_operators/tagged_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::CavityMesh;
using dravik::test::KernelMesh;

// The work arrays and counters of one call of either pass.
struct TaggedRun {
  CavityMesh& c;
  int verbose = 0, itag = 1, nswa = 0, nop = 0, nrej = 0, icrit = 0, imem = 0;
  std::vector<int> ltag, leswp, gerbk, memspa = std::vector<int>(8, 0),
                                       swper = std::vector<int>(1024, 0);
  explicit TaggedRun(CavityMesh& cm)
      : c(cm), ltag(cm.melem, 1), leswp(cm.melem, 0), gerbk(cm.mpoin, 0) {
    memspa[4] = 100;
  }
  template <class Pass>
  std::string run(Pass pass) {
    KernelMesh& k = c.m();
    std::vector<int> iopt(500, 0), base(c.mpoin, 0), izero(16, 0);
    iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbose;
    const int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, merror = 1024;
    const double dopt = 0, htar2 = -1, tolqua = 1e30, gqmax = 1e30, solqua = 0, sqmax = 0;
    std::vector<double> dzero(16, 0.0);
    const int* iz = izero.data();
    const double* dz = dzero.data();
    return dravik::test::capture_stdout([&] {
      pass(c.izor(), &nopt, iopt.data(), &dopt, &ndimn, &nnode, &nconi, &c.nconr, &c.mpoin,
           &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
           k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
           c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), base.data(), c.lpoin.data(),
           c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), c.velem.data(),
           c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), &c.nsurf, iz, iz, &icrit,
           dz, dz, &htar2, &tolqua, &gqmax, &solqua, &sqmax, iz, c.colpoi.data(), c.coltet.data(),
           iz, iz, iz, iz, dz, iz, iz, iz, dz, iz, iz, dz, iz, iz, iz, iz, iz, iz, iz, iz, dz, dz,
           dz, dz, &nswa, &nop, &nrej, &merror, swper.data(), &itag, ltag.data(), gerbk.data(),
           leswp.data(), memspa.data(), &imem);
    });
  }
};

// The cube with its first interior vertex pushed aside: poor tetrahedra that swaps improve.
void push_vertex(CavityMesh& c) {
  KernelMesh& k = c.m();
  for (int ip = 1; ip <= k.npoin; ++ip) {
    if (c.d.lpoib[ip - 1] != 0) continue;
    k.coord[3 * (ip - 1)] += 0.22;
    k.coord[3 * (ip - 1) + 1] += 0.2;
    break;
  }
  const int ndimn = 3, nnode = 4, nnmet = 6, one = 1, icrit = 1;
  const double htar2 = -1;
  int iroff = 0;
  qualtet(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, &one, &k.nelem, k.intmat.data(),
          k.coord.data(), c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff,
          &icrit, &htar2);
}

TEST(SwpVolEdge, OnlyTaggedAndNotExcludedTetrahedra) {
  // Nothing of the tag, or all of it excluded: nothing changes.
  for (int variant = 0; variant < 2; ++variant) {
    CavityMesh c(3, 10);
    push_vertex(c);
    const std::vector<int> before = c.m().intmat;
    TaggedRun r(c);
    if (variant == 0)
      std::fill(r.ltag.begin(), r.ltag.end(), 2);
    else
      std::fill(r.leswp.begin(), r.leswp.end(), -2);
    const std::string out = r.run(swpvoledge);
    EXPECT_EQ(out, "");
    EXPECT_EQ(r.nswa, 0);
    EXPECT_EQ(r.icrit, 1);
    EXPECT_EQ(c.m().intmat, before);
  }
  // All of the tag: swaps made, their tetrahedra tagged, the mesh sound, silent at verbosity 5.
  CavityMesh c(3, 10);
  push_vertex(c);
  TaggedRun r(c);
  const int nel0 = c.m().nelem;
  r.verbose = 5;
  const std::string out = r.run(swpvoledge);
  EXPECT_EQ(out, "");
  EXPECT_GT(r.nswa, 0);
  EXPECT_EQ(r.nop, r.nswa);
  for (int ie = nel0 + 1; ie <= c.m().nelem; ++ie) {
    if (c.m().tet(1, ie) <= 0) continue;
    EXPECT_EQ(r.ltag[ie - 1], 1);
    EXPECT_EQ(r.leswp[ie - 1], 0);
  }
  EXPECT_EQ(c.check(), "");
  EXPECT_NEAR(c.volume(), 1.0, 1e-12);
  // Above 5 it reports.
  CavityMesh c2(3, 10);
  push_vertex(c2);
  TaggedRun r2(c2);
  r2.verbose = 6;
  EXPECT_NE(r2.run(swpvoledge).find("  swaps  done  "), std::string::npos);
}

TEST(MovVolEdge, BoundaryStaysAndMeshStaysSound) {
  CavityMesh c(3, 10);
  push_vertex(c);
  KernelMesh& k = c.m();
  const std::vector<double> before(k.coord.begin(), k.coord.begin() + 3 * k.npoin);
  TaggedRun r(c);
  r.verbose = 5;
  const std::string out = r.run(movvoledge);
  EXPECT_EQ(out, "");
  EXPECT_GT(r.nswa, 0);  // the moves
  EXPECT_EQ(r.nop, r.nswa);
  for (int ip = 1; ip <= k.npoin; ++ip) {
    if (c.d.lpoib[ip - 1] == 0) continue;
    for (int d = 0; d < 3; ++d) EXPECT_EQ(k.coord[3 * (ip - 1) + d], before[3 * (ip - 1) + d]);
  }
  EXPECT_EQ(c.check(), "");
  EXPECT_NEAR(c.volume(), 1.0, 1e-12);
  TaggedRun r2(c);
  r2.verbose = 6;
  EXPECT_NE(r2.run(movvoledge).find("  moved  done  "), std::string::npos);
}

// An octahedron around one interior vertex c, its six edges about unit long under met = I: the
// targets are the edge midpoints, so the vertex goes a fifth of the way to their mean, 0.9 c.
TEST(MovVolEdge, NearUnitEdgesAimAtMidpoints) {
  KernelMesh m;
  const double c0[3] = {0.1, 0.05, -0.02};
  m.add_point(c0[0], c0[1], c0[2]);
  for (int d = 0; d < 3; ++d)
    for (int s : {1, -1}) {
      double x[3] = {0, 0, 0};
      x[d] = s;
      m.add_point(x[0], x[1], x[2]);
    }
  // Vertices 2, 3: +-x; 4, 5: +-y; 6, 7: +-z.
  for (int sx : {2, 3})
    for (int sy : {4, 5})
      for (int sz : {6, 7}) {
        m.intmat.insert(m.intmat.end(), {1, sx, sy, sz});
        ++m.nelem;
        dravik::test::orient_tet(m, m.nelem);
      }
  dravik::test::add_boundary_faces(m, 1);
  CavityMesh c(std::move(m), 4);
  ASSERT_EQ(c.d.lpoib[0], 0);
  TaggedRun r(c);
  r.run(movvoledge);
  ASSERT_EQ(r.nswa, 1);
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(c.m().coord[d], 0.9 * c0[d], 1e-12);
  EXPECT_EQ(c.check(), "");
}

// Each interior vertex of the pass is tried once: moved or rejected, never again in the same
// pass. The oracle counts the interior vertices of the tagged tetrahedra.
TEST(MovVolEdge, EachInteriorVertexIsTriedOnce) {
  CavityMesh c(4, 10);
  push_vertex(c);
  const KernelMesh& k = c.m();
  std::vector<char> inner(k.npoin, 0);
  for (int ie = 1; ie <= k.nelem; ++ie)
    for (int j = 1; j <= 4; ++j)
      if (c.d.lpoib[k.tet(j, ie) - 1] == 0) inner[k.tet(j, ie) - 1] = 1;
  const int interior = static_cast<int>(std::count(inner.begin(), inner.end(), 1));
  ASSERT_GT(interior, 8);
  TaggedRun r(c);
  r.run(movvoledge);
  EXPECT_EQ(r.nswa + r.nrej, interior);
  EXPECT_EQ(c.check(), "");
  EXPECT_NEAR(c.volume(), 1.0, 1e-12);
}

TEST(TagHelpers, ResetAndNewElements) {
  std::vector<int> lelem(5, 7);
  const int n = 4, z = 0;
  kr_rsttagvol(&z, &n, &z, &z, &z, lelem.data());
  EXPECT_EQ(lelem, (std::vector<int>{1, 1, 1, 1, 7}));
  // Two unit tetrahedra, the second new; no new face.
  const std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<double> met = std::vector<double>{1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0,
                                                      1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1};
  const std::vector<int> intmat = {1, 2, 3, 4, 2, 3, 4, 5}, bface = {1, 2, 3, 1};
  std::vector<double> velem(2, -1), helem(2, -1), qelem(2, -1), aface(1, -1), qface(1, -1);
  std::vector<int> ltag(2, 0), leswp(2, 0);
  const int ndimn = 3, nnode = 4, npoin = 5, nele0 = 1, nelem = 2, nface = 1, itag = 3;
  const double htar2 = -1;
  updatevhq_vol(&ndimn, &nnode, &htar2, &npoin, &nele0, &nface, &nelem, &nface, coord.data(),
                met.data(), intmat.data(), velem.data(), helem.data(), qelem.data(), bface.data(),
                aface.data(), qface.data(), &itag, ltag.data(), leswp.data());
  EXPECT_EQ(velem[0], -1);
  // Six times the volume of (1,0,0), (0,1,0), (0,0,1), (1,1,1): the determinant 2.
  EXPECT_NEAR(std::fabs(velem[1]), 2.0, 1e-12);
  EXPECT_GT(qelem[1], 0.0);
  EXPECT_EQ(aface[0], -1);
  EXPECT_EQ(ltag, (std::vector<int>{0, 3}));
  EXPECT_EQ(leswp, (std::vector<int>{0, 1}));
}

}  // namespace
