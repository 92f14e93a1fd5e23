// Worst-element blobs on the jittered lattice: the candidates and seeds against a recount, the
// weights of the cost, the block settings by power, a blob cut back to the tagged domain, and
// the top-down sweep that treats every tetrahedron.
#include "core/kernel/volume/optim/worst_blobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/volume/blobs/blobs.h"
#include "lattice_fixture.h"

namespace dravik::test {
namespace {

struct BlobRun {
  std::string out;
  int nbalo = 0, neopt = 0, npopt = 0, ierro = -99;
  double avprg = -1, mxprg = -1, gtol = 0;
  std::vector<int> leopt, lpopt, opmat;
  std::vector<double> weigh;
};

// The block of the L-BFGS pass: standard values, then power.
struct Block {
  int n = 20;
  std::vector<int> i = std::vector<int>(20, 0);
  std::vector<double> d = std::vector<double>(20, 0.0);
  explicit Block(int power) {
    lbfgsopset_std(&n, i.data(), d.data());
    const int maxit = 500;
    lbfgsopset_maxit(&n, i.data(), d.data(), &maxit);
    lbfgsopset_power(&n, i.data(), d.data(), &power);
  }
};

BlobRun worst_blob(Lattice& l, Block& b, double qunchk, int nbalo) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  SurfacePassMesh& s = l.o.s;
  const int me = c.melem, mp = c.mpoin, ncgwk = 200000;
  std::vector<int> lkeep(me), lfree(std::max(me, mp)), leopt(me), lpopt(mp), opmat(4 * me),
      gb2lin(2 * mp), ledge(me), ledg1(me);
  std::vector<double> x2lin(6 * mp), me2lin(12 * mp), qu2lin(2 * me), vo2lin(2 * me), hop(me),
      gopt(3 * mp), weigh(me), vpoin(me), cgwork(ncgwk);
  BlobRun r;
  r.nbalo = nbalo;
  r.out = capture_stdout([&] {
    opt_lbfgsworst(
        &b.n, b.i.data(), b.d.data(), &k.nelem, &k.npoin, k.intmat.data(), k.coord.data(),
        c.met.data(), c.qelem.data(), c.velem.data(), c.helem.data(), &c.mark, c.tmark.data(),
        c.pmark.data(), k.esuel.data(), c.d.lpoib.data(), s.base.data(), &s.ndomn, s.tagvol.data(),
        c.coltet.data(), lkeep.data(), lfree.data(), &me, &mp, leopt.data(), lpopt.data(),
        opmat.data(), &r.neopt, &r.npopt, x2lin.data(), me2lin.data(), qu2lin.data(), vo2lin.data(),
        gb2lin.data(), hop.data(), gopt.data(), weigh.data(), &s.npobk, &s.nfabk, &s.nelbk,
        s.coobk.data(), s.bfabk.data(), s.fsubk.data(), s.intbk.data(), s.esubk.data(),
        s.metbk.data(), s.gerbk.data(), s.tmrbk.data(), &s.marbk, ledge.data(), ledg1.data(),
        vpoin.data(), &ncgwk, cgwork.data(), &qunchk, &r.nbalo, &r.avprg, &r.mxprg, &r.ierro);
  });
  lbfgsopget_gtol(&b.n, b.i.data(), b.d.data(), &r.gtol);
  r.leopt.assign(leopt.begin(), leopt.begin() + r.neopt);
  r.lpopt.assign(lpopt.begin(), lpopt.begin() + r.npopt);
  r.opmat.assign(opmat.begin(), opmat.begin() + 4 * r.neopt);
  r.weigh.assign(weigh.begin(), weigh.begin() + r.neopt);
  return r;
}

// Tagged live tetrahedra at or above a raw threshold.
int candidates(Lattice& l, double raw) {
  int n = 0;
  for (int ie = 1; ie <= l.k().nelem; ++ie) n += l.tagged_tet(ie) && l.c().qelem[ie - 1] >= raw;
  return n;
}

// Makes the lattice worse: interior vertices jittered again, until several tetrahedra pass 3.
void roughen(Lattice& l) {
  l.o.jitter_volume(0.45, 5);
  l.o.jitter_volume(0.45, 9);
}

TEST(WorstBlob, SeedsAreTheTaggedCandidatesAboveTheThreshold) {
  struct Case {
    double qunchk;
    int nbalo_in;
    double raw;  // the raw threshold the candidates pass
  };
  for (const Case& t :
       {Case{0.0, 100000, 41.569219381653056}, Case{0.5, 100000, 41.569219381653056},
        Case{3.0, 100000, 3 * 12 * std::sqrt(3.0)}, Case{1.5, 100000, 1.5 * 12 * std::sqrt(3.0)}}) {
    SCOPED_TRACE(t.qunchk);
    Lattice l(4);
    roughen(l);
    const int want = candidates(l, t.raw);
    ASSERT_GT(want, 0);
    Block b(1);
    const BlobRun r = worst_blob(l, b, t.qunchk, t.nbalo_in);
    EXPECT_EQ(r.nbalo, want);
  }
}

TEST(WorstBlob, SeedCountDefaultsToTenAndIsLoweredToTheCandidates) {
  struct Case {
    int nbalo_in, expect;  // expect < 0: the candidate count
  };
  for (const Case& t : {Case{0, 10}, Case{-3, 10}, Case{1, 1}, Case{100000, -1}}) {
    SCOPED_TRACE(t.nbalo_in);
    Lattice l(4);
    roughen(l);
    const int n = candidates(l, 41.569219381653056);
    ASSERT_GT(n, 10);
    // The worst candidate is the first seed.
    int worst = 0;
    for (int ie = 1; ie <= l.k().nelem; ++ie)
      if (l.tagged_tet(ie) && (worst == 0 || l.c().qelem[ie - 1] > l.c().qelem[worst - 1]))
        worst = ie;
    Block b(1);
    const BlobRun r = worst_blob(l, b, 0.0, t.nbalo_in);
    EXPECT_EQ(r.nbalo, t.expect < 0 ? n : t.expect);
    ASSERT_FALSE(r.leopt.empty());
    EXPECT_EQ(r.leopt[0], worst);
  }
}

TEST(WorstBlob, WeightsAndToleranceFollowThePower) {
  struct Case {
    int power;
    double gtol;  // after the call
    bool warned;
  };
  for (const Case& t : {Case{1, 0.01, false}, Case{2, 0.001, false}, Case{6, 0.01, false},
                        Case{-1, 0.005, true}, Case{-2, 0.01, true}}) {
    SCOPED_TRACE(t.power);
    Lattice l(4);
    roughen(l);
    const std::vector<double> q0 = l.c().qelem;
    Block b(t.power);
    const BlobRun r = worst_blob(l, b, 0.0, 3);
    ASSERT_GT(r.neopt, 0);
    double sum = 0;
    for (int ie : r.leopt) sum += std::pow(q0[ie - 1], t.power);
    const double w = t.power == 2 ? 1 / std::sqrt(sum) : 1 / sum;
    for (double x : r.weigh) EXPECT_NEAR(x, w, 1e-12 * w);
    EXPECT_DOUBLE_EQ(r.gtol, t.gtol);
    const std::string warning =
        " ---------------------------------------- WARNING\n"
        " NEGATIVE POWER GIVEN TO LBFGSWORST";
    EXPECT_EQ(r.out.find(warning) != std::string::npos, t.warned);
    EXPECT_EQ(r.out.find(" MIGHT OR MIGHT NOT WORK\n") != std::string::npos, t.warned);
  }
}

TEST(WorstBlob, MovesAndReportsProgressOrLeavesTheMeshAlone) {
  struct Case {
    double qunchk;
    bool moves;
  };
  for (const Case& t : {Case{0.0, true}, Case{1e6, false}}) {
    SCOPED_TRACE(t.qunchk);
    Lattice l(4);
    roughen(l);
    const std::vector<double> coord = l.k().coord;
    const double volume = l.volume();
    Block b(1);
    const BlobRun r = worst_blob(l, b, t.qunchk, 5);
    if (t.moves) {
      EXPECT_NE(l.k().coord, coord);
      EXPECT_GT(r.avprg + r.mxprg, 0.0);
      EXPECT_GT(l.o.smallest_volume(), 0.0);
      EXPECT_NEAR(l.volume(), volume, 1e-12);
      EXPECT_EQ(l.c().check(), "");
    } else {
      EXPECT_EQ(l.k().coord, coord);
      EXPECT_EQ(r.avprg, 0.0);
      EXPECT_EQ(r.mxprg, 0.0);
      EXPECT_EQ(r.nbalo, 0);
    }
  }
}

TEST(WorstBlob, ABlobReachingAnUntaggedDomainIsCutBack) {
  Lattice l(4);
  roughen(l);
  // The domain boundary through the worst tetrahedron's centroid.
  int worst = 0;
  for (int ie = 1; ie <= l.k().nelem; ++ie)
    if (worst == 0 || l.c().qelem[ie - 1] > l.c().qelem[worst - 1]) worst = ie;
  double cx = 0;
  for (int j = 1; j <= 4; ++j) cx += l.k().xyz(l.k().tet(j, worst))[0] / 4;
  l.two_domains(cx + 1e-9, {1, 0});
  ASSERT_TRUE(l.tagged_tet(worst));
  const auto fixed = l.fixed_vertices();
  const std::vector<double> coord = l.k().coord;
  Block b(1);
  const BlobRun r = worst_blob(l, b, 0.0, 1);
  EXPECT_NE(r.out.find(" call to blobelim"), std::string::npos) << r.out;
  for (int ie : r.leopt) EXPECT_TRUE(l.tagged_tet(ie)) << ie;
  for (int ip = 1; ip <= l.k().npoin; ++ip) {
    if (!fixed[ip]) continue;
    for (int a = 0; a < 3; ++a) EXPECT_EQ(l.k().coord[3 * (ip - 1) + a], coord[3 * (ip - 1) + a]);
  }
  EXPECT_EQ(l.c().check(), "");
}

TEST(WorstBlob, ADeadTetIsNeverASeed) {
  Lattice l(4);
  roughen(l);
  int worst = 0;
  for (int ie = 1; ie <= l.k().nelem; ++ie)
    if (worst == 0 || l.c().qelem[ie - 1] > l.c().qelem[worst - 1]) worst = ie;
  const int n = candidates(l, 41.569219381653056);
  // Dead but still listed with its quality: only the stamp of life changes.
  // Its vertices keep a live germ, as they would after a real removal.
  for (int j = 1; j <= 4; ++j) {
    const int v = l.k().tet(j, worst);
    for (int ie = 1; ie <= l.k().nelem; ++ie)
      if (ie != worst && l.o.s.base[v - 1] == worst)
        for (int i = 1; i <= 4; ++i)
          if (l.k().tet(i, ie) == v) l.o.s.base[v - 1] = ie;
  }
  l.k().tet(1, worst) = -l.k().tet(1, worst);
  Block b(1);
  const BlobRun r = worst_blob(l, b, 0.0, 100000);
  EXPECT_EQ(r.nbalo, n - 1);
  // The seeds open the blob's list.
  ASSERT_GE(static_cast<int>(r.leopt.size()), r.nbalo);
  for (int i = 0; i < r.nbalo; ++i) EXPECT_NE(r.leopt[i], worst);
}

}  // namespace
}  // namespace dravik::test

namespace dravik::test {
namespace {

TEST(TopDownBlobs, EveryTetSeedsABatchWorstFirst) {
  Lattice l(2);
  l.o.jitter_volume(0.45, 5);
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  SurfacePassMesh& s = l.o.s;
  const int me = c.melem, mp = c.mpoin, ncgwk = 200000, nnode = 4, ndimn = 3;
  std::vector<int> leopt(me), lpopt(mp), opmat(4 * me), gb2lin(2 * mp), ledge(me), ledg1(me);
  std::vector<double> x2lin(6 * mp), me2lin(12 * mp), qu2lin(2 * me), vo2lin(2 * me), hop(me),
      gopt(3 * mp), weigh(me), vpoin(me), cgwork(ncgwk);
  int neopt = 0, npopt = 0, nbaglo = 10, ierro = -1;
  double avprg = -7, mxprg = -7;
  const double volume = l.volume();
  const std::string out = capture_stdout([&] {
    opt_lbfgstoptobot(
        &nnode, &ndimn, &k.nelem, &k.npoin, k.intmat.data(), k.coord.data(), c.met.data(),
        c.qelem.data(), c.velem.data(), c.helem.data(), &c.mark, c.tmark.data(), c.pmark.data(),
        k.esuel.data(), c.d.lpoib.data(), s.base.data(), &me, &mp, leopt.data(), lpopt.data(),
        opmat.data(), &neopt, &npopt, x2lin.data(), me2lin.data(), qu2lin.data(), vo2lin.data(),
        gb2lin.data(), hop.data(), gopt.data(), weigh.data(), &s.npobk, &s.nfabk, &s.nelbk,
        s.coobk.data(), s.bfabk.data(), s.fsubk.data(), s.intbk.data(), s.esubk.data(),
        s.metbk.data(), s.gerbk.data(), s.tmrbk.data(), &s.marbk, ledge.data(), ledg1.data(),
        vpoin.data(), &ncgwk, cgwork.data(), &nbaglo, &avprg, &mxprg, &ierro);
  });
  // 48 tetrahedra in batches of 10: five blobs, each reported in and out.
  EXPECT_EQ(occurrences(out, " Blob . out of . with . elements and . vertices"), 5);
  EXPECT_EQ(occurrences(out, "              BLOB QUALITY (in)              "), 5);
  EXPECT_EQ(occurrences(out, "              BLOB QUALITY    (out)          "), 5);
  EXPECT_EQ(occurrences(out, " t sort, prep, t res"), 5);
  EXPECT_EQ(nbaglo, 10);
  EXPECT_EQ(avprg, -7);
  EXPECT_EQ(mxprg, -7);
  EXPECT_GT(l.o.smallest_volume(), 0.0);
  EXPECT_NEAR(l.volume(), volume, 1e-12);
  EXPECT_EQ(l.c().check(), "");
}

}  // namespace
}  // namespace dravik::test
