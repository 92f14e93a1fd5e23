// Point removal by re-connection on generated cubes refined by the cavity operator: the choice
// of the vertex, the ball reduction and the removal pass, against brute force and the whole
// database check; the removal of Steiner points from cube.mesh refined by 50 points, and the
// relaxation sweep against values by hand.
#include "core/kernel/volume/point_removal/point_removal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/compaction.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_cavities/volume_cavities.h"
#include "folded_cube.h"
#include "host_jump.h"
#include "in_folder.h"

namespace dravik::test {
namespace {

const int kNdimn = 3, kNnode = 4, kNconi = 6;

// The vertices some live tetrahedron holds.
std::set<int> referenced(const KernelMesh& k) {
  std::set<int> s;
  for (int e = 1; e <= k.nelem; ++e)
    if (k.tet(1, e) > 0)
      for (int j = 1; j <= 4; ++j) s.insert(k.tet(j, e));
  return s;
}

std::vector<int> interior_vertices(CavityMesh& c) {
  std::vector<int> v;
  for (int p : referenced(c.m()))
    if (c.d.lpoib[p - 1] == 0) v.push_back(p);
  return v;
}

void reset_base(CavityMesh& c) {
  KernelMesh& k = c.m();
  k.base.assign(c.mpoin, 0);
  setbase(&k.nnode, &k.npoin, &k.nelem, k.im(), k.base.data());
}

// The cube with n cells a side, refined by `extra` random interior points, each inserted
// through the cavity operator from the initial cavity inivolcav gives it.
CavityMesh& refine(CavityMesh& c, int extra, unsigned seed) {
  KernelMesh& k = c.m();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.05, 0.95);
  std::vector<int> ilsup(c.mesup);
  int inserted = 0;
  while (inserted < extra) {
    const double x[3] = {u(rng), u(rng), u(rng)};
    const int inear = c.locate(x);
    if (inear == 0) continue;
    const int ip = c.add_point(x);
    int idiag = 0, ierro = 0;
    inivolcav(&k.npoin, &k.nelem, k.coord.data(), k.im(), k.ev(), c.tmark.data(), &c.mark, &c.mesup,
              &c.nesup, c.elsup.data(), ilsup.data(), &inear, &ip, &idiag, &ierro);
    if (ierro == 0) {
      c.nfsup = c.ngefa = 0;
      ierro = c.insert(ip);
    }
    if (ierro != 0) {
      --k.npoin;  // the point found no place: its slot is taken back
      continue;
    }
    ++inserted;
  }
  // One domain, open to removal.
  std::fill(c.coltet.begin(), c.coltet.end(), 1);
  return c;
}

// The arguments of the removal pass that the mesh does not hold.
struct Pass {
  int chklen = 0, isopt = 0, icrit = 1, iblmet = 0, merror = 0, gerbk = 0, ndomn = 1;
  double dsopt = 0, htar2 = 0;
  std::vector<int> tagdom = {1};
  std::vector<int> lprem, lefro, lfree, mrger = std::vector<int>(1013, 0);
  std::vector<int> memspa = std::vector<int>(16, 0);
  int nefro = 0, nfree = 0, nrem = 0, nop = 0, nrej = 0, icomp = 0, imem = 0;
  int melem = 0;  // 0: the mesh's own capacity

  void run(CavityMesh& c) {
    KernelMesh& k = c.m();
    lefro.resize(c.melem);
    lfree.resize(c.melem);
    const int nprem = static_cast<int>(lprem.size());
    const int mel = melem > 0 ? melem : c.melem;
    remvolpoinq(&chklen, c.izor(), &kernel::nopt, c.iiopt.data(), c.diopt.data(), &isopt, &dsopt,
                &kNdimn, &kNnode, &kNconi, &c.nconr, &c.mpoin, &mel, &c.mface, &c.mboun, &k.npoin,
                &k.nelem, &k.nface, &c.d.nboun, k.coord.data(), k.im(), k.ev(), k.bf(),
                k.lfasu.data(), k.fs(), c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(),
                k.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(),
                &c.mark, c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
                c.aface.data(), c.qface.data(), &c.nsurf, c.blref.data(), &ndomn, tagdom.data(),
                &icrit, &htar2, &nprem, lprem.data(), &iblmet, c.colpoi.data(), c.coltet.data(),
                &nefro, lefro.data(), &nfree, lfree.data(), &nrem, &nop, &nrej, &merror,
                mrger.data(), &gerbk, memspa.data(), &icomp, &imem);
  }
};

TEST(Remvolpoinq, RemovesInteriorVerticesOneByOne) {
  CavityMesh c(3, 40);
  refine(c, 12, 5);
  ASSERT_EQ(c.check(), "");
  const std::vector<int> candidates = interior_vertices(c);
  const size_t before = referenced(c.m()).size();
  int removed = 0, ops = 0;
  for (int p : candidates) {
    reset_base(c);
    Pass pass;
    pass.lprem = {p};
    capture_stdout([&] { pass.run(c); });
    removed += pass.nrem;
    ops += pass.nop;
    ASSERT_EQ(c.check(), "") << "after removing " << p;
    ASSERT_NEAR(c.volume(), 1.0, 1e-12);
    if (pass.nop == 1) {
      EXPECT_EQ(referenced(c.m()).count(p), 0u) << p;
      EXPECT_EQ(c.m().base[p - 1], 0);
      // Freed slots are dead, new tetrahedra live and the germs of their vertices.
      for (int i = 0; i < pass.nfree; ++i) EXPECT_LE(c.m().tet(1, pass.lfree[i]), 0);
      for (int i = 0; i < pass.nefro; ++i) {
        const int t = pass.lefro[i];
        ASSERT_GT(c.m().tet(1, t), 0);
        for (int j = 1; j <= 4; ++j) {
          const int g = c.m().base[c.m().tet(j, t) - 1];
          EXPECT_GT(c.m().tet(1, g), 0);
        }
      }
    } else {
      EXPECT_EQ(pass.nrem, 0);
    }
  }
  EXPECT_GT(ops, static_cast<int>(candidates.size()) / 2);
  EXPECT_EQ(before - referenced(c.m()).size(), static_cast<size_t>(removed));
  EXPECT_GE(removed, ops);

  // Compaction keeps exactly the vertices still referenced: the removed ones simply go.
  std::set<std::array<double, 3>> kept;
  for (int p : referenced(c.m())) kept.insert({c.m().xyz(p)[0], c.m().xyz(p)[1], c.m().xyz(p)[2]});
  KernelMesh& k = c.m();
  std::vector<int> iopt(kernel::nopt, 0), lelem(c.melem), lface(c.mface), ledge(c.melem),
      gerbk(c.mpoin);
  k.base.assign(c.mpoin, 0);
  cmpmsh4(&kernel::nopt, iopt.data(), c.izor(), &kNdimn, &kNnode, &k.npoin, &c.d.nboun, &k.nelem,
          &k.nface, &kNconi, &c.nconr, k.coord.data(), k.im(), k.ev(), k.bf(), k.fs(),
          k.lfasu.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(), c.lpoin.data(),
          c.pmark.data(), lelem.data(), lface.data(), &c.mark, k.base.data(), c.colpoi.data(),
          c.coltet.data(), c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
          c.aface.data(), c.qface.data(), ledge.data(), gerbk.data());
  EXPECT_EQ(static_cast<size_t>(k.npoin), kept.size());
  std::set<std::array<double, 3>> after;
  for (int p = 1; p <= k.npoin; ++p) after.insert({k.xyz(p)[0], k.xyz(p)[1], k.xyz(p)[2]});
  EXPECT_EQ(after, kept);
  EXPECT_NEAR(c.volume(), 1.0, 1e-12);
}

TEST(Remvolpoinq, PointsThatAreNotTried) {
  CavityMesh c(3, 8);
  refine(c, 2, 11);
  reset_base(c);
  const std::vector<int> inner = interior_vertices(c);
  int boundary = 0;
  for (int p = 1; p <= c.m().npoin && boundary == 0; ++p)
    if (c.d.lpoib[p - 1] > 0) boundary = p;
  struct Case {
    const char* what;
    std::function<void(CavityMesh&, Pass&)> set;
    bool negated;
  };
  const int p = inner[0];
  const std::vector<Case> cases = {
      {"boundary point", [&](CavityMesh&, Pass& s) { s.lprem = {boundary}; }, false},
      {"no germ",
       [&](CavityMesh& m, Pass& s) {
         s.lprem = {p};
         m.m().base[p - 1] = 0;
       },
       false},
      {"a domain closed to removal",
       [&](CavityMesh&, Pass& s) {
         s.lprem = {p};
         s.tagdom = {0};
       },
       false},
      {"every neighbour at metric length 0.7 or more",
       [&](CavityMesh& m, Pass& s) {
         s.lprem = {p};
         s.chklen = 2;
         for (size_t i = 0; i < m.met.size(); i += 6) m.met[i] = m.met[i + 3] = m.met[i + 5] = 100;
       },
       true},
  };
  for (const Case& k : cases) {
    const std::vector<double> met = c.met;
    MeshSnapshot before(c);
    reset_base(c);
    Pass s;
    k.set(c, s);
    const int entry = s.lprem[0];
    s.run(c);
    EXPECT_EQ(s.nop, 0) << k.what;
    EXPECT_EQ(s.lprem[0], k.negated ? -entry : entry) << k.what;
    c.met = met;
    EXPECT_TRUE(MeshSnapshot(c) == before) << k.what;
  }
}

TEST(Remvolpoinq, RunsOutOfSpaceThenCompacts) {
  CavityMesh c(3, 8);
  refine(c, 4, 3);
  const std::vector<int> inner = interior_vertices(c);
  // No room beyond the tetrahedra there are, and no freed slot: the pass gives up.
  reset_base(c);
  Pass full;
  full.melem = c.m().nelem;
  full.lprem = {inner[0]};
  MeshSnapshot before(c);
  const std::string out = capture_stdout([&] { full.run(c); });
  EXPECT_NE(out.find("  ## ERROR: ADAPVOLGLO: REMVOLEDGE: NO MORE/ENOUGH SPACE AVAILABLE "),
            std::string::npos);
  EXPECT_EQ(full.nop, 0);
  EXPECT_TRUE(MeshSnapshot(c) == before);

  // One removal with room leaves freed slots; the next, with too little room, compacts into
  // them and goes on.
  Pass pass;
  pass.lprem = {inner[0]};
  capture_stdout([&] { pass.run(c); });
  ASSERT_EQ(pass.nop, 1);
  ASSERT_GT(pass.nfree, 0);
  const int nelem = c.m().nelem;
  const std::vector<int> holes(pass.lfree.begin(), pass.lfree.begin() + pass.nfree);
  pass.melem = nelem + 5;
  pass.lprem = {inner[1]};
  pass.nop = 0;
  reset_base(c);
  capture_stdout([&] { pass.run(c); });
  EXPECT_EQ(pass.nop, 1);
  EXPECT_LE(c.m().nelem, pass.melem);
  // The first holes are filled (or cut off the end); a slot dead again was freed by the second.
  const std::set<int> again(pass.lfree.begin(), pass.lfree.begin() + pass.nfree);
  for (int h : holes) EXPECT_TRUE(h > c.m().nelem || c.m().tet(1, h) > 0 || again.count(h)) << h;
  EXPECT_EQ(c.check(), "");
  EXPECT_NEAR(c.volume(), 1.0, 1e-12);
}

TEST(Remvolpoinq, HullThatDoesNotMatchTheBallEndsTheRun) {
  CavityMesh c(3, 4);
  refine(c, 1, 2);
  reset_base(c);
  const int p = interior_vertices(c)[0];
  // One face opposite p made to name another tetrahedron of the ball: the hull loses a face.
  KernelMesh& k = c.m();
  const int t = k.base[p - 1];
  int i = 1;
  while (k.tet(i, t) != p) ++i;
  int other = 0;
  for (int e = 1; e <= k.nelem && other == 0; ++e)
    if (e != t && k.tet(1, e) > 0)
      for (int j = 1; j <= 4; ++j)
        if (k.tet(j, e) == p) other = e;
  k.vois(i, t) = other;
  Pass pass;
  pass.lprem = {p};
  int code = 0;
  const std::string out = capture_stdout([&] { code = host_jump([&] { pass.run(c); }); });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find("bryvolcav error"), std::string::npos);
}

// The ball of an interior vertex with its hull, as the callers hand it to the choice.
struct BallHull {
  int nesup = 0, nfsup = 0, npsup = 0, nfcav = 0;
  std::vector<int> elsup = std::vector<int>(500), ilsup = elsup, fasup = elsup, posup = elsup,
                   facav = std::vector<int>(1000);
  BallHull(CavityMesh& c, int p) {
    KernelMesh& k = c.m();
    const int mesup = 500, germ = k.base[p - 1];
    int ierro = 0;
    inivolcav0(&k.nnode, &k.npoin, &k.nelem, &k.nface, k.im(), k.ev(), &p, &germ, &c.mark,
               c.tmark.data(), &mesup, &nesup, elsup.data(), ilsup.data(), &ierro);
    hull(c);
  }
  void hull(CavityMesh& c) {
    KernelMesh& k = c.m();
    const int cap = 500;
    int ierro = 0;
    bryvolcav(&k.nnode, &k.npoin, &k.nelem, &k.nface, k.im(), k.ev(), k.bf(), k.fs(),
              k.lfasu.data(), &c.mark, c.pmark.data(), c.tmark.data(), c.fmark.data(), &nesup,
              elsup.data(), &cap, &nfsup, fasup.data(), &cap, &npsup, posup.data(), &cap, &nfcav,
              facav.data(), &ierro);
  }
  double score(CavityMesh& c, int p, int& ierro) {
    KernelMesh& k = c.m();
    double q = -1;
    quavolcav(&kNdimn, &kNnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), c.met.data(), k.im(),
              k.bf(), &q, &nesup, elsup.data(), &nfsup, fasup.data(), &p, &nfcav, facav.data(),
              &ierro);
    return q;
  }
  int best(CavityMesh& c, double& qmaxi, int& ierro) {
    KernelMesh& k = c.m();
    int ipins = -1;
    bstinsvolcav(&kNdimn, &kNnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), c.met.data(),
                 k.im(), k.ev(), k.bf(), k.fs(), k.lfasu.data(), &ipins, &qmaxi, &c.mark,
                 c.pmark.data(), c.tmark.data(), c.fmark.data(), &nesup, elsup.data(), &nfsup,
                 fasup.data(), &npsup, posup.data(), &nfcav, facav.data(), &ierro);
    return ipins;
  }
};

TEST(Bstinsvolcav, ChoosesTheVertexOfLeastWorstQuality) {
  CavityMesh c(3, 8);
  refine(c, 3, 7);
  reset_base(c);
  for (int p : interior_vertices(c)) {
    BallHull b(c, p);
    ASSERT_GT(b.npsup, 0);
    // Brute force: the smallest score over the candidates that do not fail; those failing on
    // a boundary face of the hull (the balls here touch the cube's sides) are rejected.
    double best = 1e30;
    int who = 0;
    std::vector<int> expect(b.posup.begin(), b.posup.begin() + b.npsup);
    for (int& q : expect) {
      int ierro = 0;
      double v = 0;
      capture_stdout([&] { v = b.score(c, q, ierro); });
      if (ierro == 2) {
        q = -q;
      } else if (v < 1e30 && v < best) {  // a failure on an inner face scores 1e30
        best = v;
        who = q;
      }
    }
    double qmaxi = 0;
    int ierro = -1;
    const int ipins = b.best(c, qmaxi, ierro);
    EXPECT_EQ(std::vector<int>(b.posup.begin(), b.posup.begin() + b.npsup), expect);
    if (who == 0) {
      EXPECT_EQ(ierro, 1);
      continue;
    }
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(ipins, who);
    EXPECT_EQ(qmaxi, best);
  }
}

TEST(Bstinsvolcav, BoundaryFacesRejectCoplanarCandidates) {
  CavityMesh c(3, 0);
  reset_base(c);
  KernelMesh& k = c.m();
  int s = 0;  // a vertex inside the face z = 0
  for (int p = 1; p <= k.npoin && s == 0; ++p)
    if (std::abs(k.xyz(p)[0] - 1.0 / 3) < 1e-12 && std::abs(k.xyz(p)[1] - 1.0 / 3) < 1e-12 &&
        k.xyz(p)[2] == 0)
      s = p;
  BallHull b(c, s);
  ASSERT_GT(b.nfsup, 0);
  const std::vector<int> posup(b.posup.begin(), b.posup.begin() + b.npsup);
  double qmaxi = 0;
  int ierro = -1;
  const int ipins = b.best(c, qmaxi, ierro);
  for (int h = 0; h < b.npsup; ++h) {
    const bool flat = k.xyz(posup[h])[2] == 0;
    EXPECT_EQ(b.posup[h], flat ? -posup[h] : posup[h]) << posup[h];
  }
  EXPECT_EQ(ierro, 0);
  EXPECT_GT(k.xyz(ipins)[2], 0.0);
  // quavolcav on a coplanar candidate: code 2 and its line; on 0: nothing changes.
  int flat = 0;
  for (int q : posup)
    if (k.xyz(q)[2] == 0) flat = q;
  const std::string out = capture_stdout([&] { b.score(c, flat, ierro); });
  EXPECT_EQ(ierro, 2);
  EXPECT_EQ(out.rfind(" quav iroff, vele0", 0), 0u) << out;
  double q = 42;
  int zero = 0;
  quavolcav(&kNdimn, &kNnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), c.met.data(), k.im(),
            k.bf(), &q, &b.nesup, b.elsup.data(), &b.nfsup, b.fasup.data(), &zero, &b.nfcav,
            b.facav.data(), &ierro);
  EXPECT_EQ(q, 42.0);
  EXPECT_EQ(ierro, 0);
  // Nothing to choose from.
  b.npsup = 0;
  EXPECT_EQ(b.best(c, qmaxi, ierro), 0);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(qmaxi, 1e30);
}

// bstinsvolinccav on the ball of p with its hull vertices as candidates.
struct IncCav {
  BallHull b;
  int ipins = -1, ierro = -1, icrit = 1;
  double qmaxi = -1;
  IncCav(CavityMesh& c, int p) : b(c, p) {}
  void run(CavityMesh& c, double qmatar, int mesup = 500) {
    KernelMesh& k = c.m();
    const double hloc2 = -1;
    const int mfsup = 500, mpsup = 500, mfcav = 500, colfac = 0;
    bstinsvolinccav(&kNdimn, &kNnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), c.met.data(),
                    k.im(), k.ev(), c.d.lpoib.data(), &kernel::nopt, c.iiopt.data(), c.diopt.data(),
                    &c.nsurf, c.blref.data(), k.bf(), k.fs(), k.lfasu.data(), c.velem.data(),
                    c.helem.data(), c.qelem.data(), c.aface.data(), c.qface.data(), c.colpoi.data(),
                    c.coltet.data(), &colfac, &kNconi, &c.nconr, c.d.bconi.data(), c.bconr.data(),
                    &c.d.nboun, c.lpoin.data(), &ipins, &qmaxi, &qmatar, &hloc2, &icrit, &c.mark,
                    c.pmark.data(), c.tmark.data(), c.fmark.data(), &mesup, &b.nesup,
                    b.elsup.data(), b.ilsup.data(), &mfsup, &b.nfsup, b.fasup.data(), &mpsup,
                    &b.npsup, b.posup.data(), &mfcav, &b.nfcav, b.facav.data(), &ierro);
  }
};

TEST(Bstinsvolinccav, ScoresGrownCavitiesAndRebuildsTheWinner) {
  CavityMesh c(3, 8);
  refine(c, 3, 13);
  reset_base(c);
  const int p = interior_vertices(c)[0];
  const std::vector<int> ball = BallHull(c, p).elsup;
  const int nball = BallHull(c, p).nesup;
  {
    IncCav i(c, p);
    const std::set<int> hull(i.b.posup.begin(), i.b.posup.begin() + i.b.npsup);
    i.run(c, 0.0);  // no score is below 0: no rebuild
    EXPECT_EQ(i.ierro, 0);
    EXPECT_TRUE(hull.count(i.ipins)) << i.ipins;
    EXPECT_EQ(i.b.nesup, nball);
    EXPECT_LT(i.qmaxi, 1e30);
    EXPECT_EQ(insgetivolonly(&kernel::nopt, c.iiopt.data(), c.diopt.data()), 1);
  }
  IncCav i(c, p);
  i.run(c, 1e5);
  ASSERT_EQ(i.ierro, 0);
  ASSERT_GT(i.ipins, 0);
  // The rebuilt cavity keeps the ball, and the operator re-fills it from the winner.
  const std::set<int> cav(i.b.elsup.begin(), i.b.elsup.begin() + i.b.nesup);
  for (int k = 0; k < nball; ++k) EXPECT_TRUE(cav.count(ball[k]));
  c.nesup = i.b.nesup;
  std::copy(i.b.elsup.begin(), i.b.elsup.begin() + i.b.nesup, c.elsup.begin());
  c.nfsup = c.ngefa = 0;
  int ierro = -1;
  capture_stdout([&] { ierro = c.insert(i.ipins); });
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(referenced(c.m()).count(p), 0u);
  EXPECT_EQ(c.check(), "");
  EXPECT_NEAR(c.volume(), 1.0, 1e-12);
  // No candidate at all.
  IncCav none(c, interior_vertices(c)[0]);
  none.b.npsup = 0;
  none.run(c, 1e5);
  EXPECT_EQ(none.ierro, 100);
  EXPECT_EQ(none.ipins, 0);
}

TEST(Bstinsvolinccav, RebuildThatFailsEndsTheRun) {
  CavityMesh c(4, 8);
  refine(c, 2, 19);
  reset_base(c);
  const int p = interior_vertices(c)[5];
  const int nball = BallHull(c, p).nesup;
  // A cavity list as long as the ball: the candidates see their whole hull and need no more,
  // but the winner's extension by the balls of its close neighbours does not fit.
  IncCav i(c, p);
  int code = 0;
  const std::string out = capture_stdout([&] { code = host_jump([&] { i.run(c, 1e5, nball); }); });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find("THIS SHOULD NEVER HAPPEN (bstinsvolinccav)"), std::string::npos);
}

TEST(KrCavreduball, RemovesTheEdgesOfABall) {
  for (int istra : {0, 1, 2}) {
    CavityMesh c(3, 8);
    refine(c, 3, 17);
    reset_base(c);
    const int p = interior_vertices(c)[0];
    BallHull b(c, p);
    KernelMesh& k = c.m();
    const int ndomn = 1, tagvol = 1, iblmet = 0;
    int ieger = -1, nredu = -1;
    const int nele0 = k.nelem;
    capture_stdout([&] {
      kr_cavreduball(&istra, &p, &ieger, &b.nesup, b.elsup.data(), &nredu, &kernel::nopt,
                     c.iiopt.data(), c.diopt.data(), c.izor(), &kNdimn, &kNnode, &kNconi, &c.nconr,
                     &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface,
                     &c.d.nboun, k.coord.data(), k.im(), k.ev(), k.bf(), k.lfasu.data(), k.fs(),
                     c.d.bconi.data(), c.bconr.data(), &ndomn, &tagvol, &c.nsurf, c.blref.data(),
                     c.d.lpoib.data(), k.base.data(), c.lpoin.data(), c.pmark.data(),
                     c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), &iblmet,
                     c.colpoi.data(), c.coltet.data(), c.velem.data(), c.qelem.data(),
                     c.helem.data(), c.aface.data(), c.qface.data());
    });
    EXPECT_EQ(c.check(), "") << istra;
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
    if (istra == 0) {
      EXPECT_GT(nredu, 0);
    }
    if (nredu == 0) {
      EXPECT_EQ(k.nelem, nele0);
    }
    if (ieger > 0) {
      EXPECT_GT(ieger, nele0);
      EXPECT_GT(k.tet(1, ieger), 0);
      bool holds = false;
      for (int j = 1; j <= 4; ++j) holds = holds || k.tet(j, ieger) == p;
      EXPECT_TRUE(holds);
    }
    // The vertices of the new tetrahedra have live germs.
    for (int t = nele0 + 1; t <= k.nelem; ++t) {
      if (k.tet(1, t) <= 0) continue;
      for (int j = 1; j <= 4; ++j) EXPECT_GT(k.tet(1, k.base[k.tet(j, t) - 1]), 0);
    }
  }
}

}  // namespace
}  // namespace dravik::test

namespace dravik::test {
namespace {

// The count printed before `text` on its line.
int count_before(const std::string& out, const char* text) {
  const size_t at = out.find(text);
  if (at == std::string::npos) return -1;
  const size_t start = out.rfind('\n', at);
  return std::atoi(out.c_str() + (start == std::string::npos ? 0 : start + 1));
}

std::set<std::array<int, 3>> live_faces(KernelMesh& k) {
  std::set<std::array<int, 3>> s;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    std::array<int, 3> v = {k.face(1, f), k.face(2, f), k.face(3, f)};
    std::sort(v.begin(), v.end());
    s.insert(v);
  }
  return s;
}

std::string remsteiner0(CavityMesh& c, int npoi0) {
  KernelMesh& k = c.m();
  reset_base(c);
  const int nopt = 1, ndomn = 1, iblmet = 0;
  int iopt = 0;
  const std::vector<int> tagvol = {1};
  return capture_stdout([&] {
    kr_remsteiner0(&nopt, &iopt, c.izor(), &kNdimn, &kNnode, &kNconi, &c.nconr, &c.mpoin, &c.melem,
                   &c.mface, &c.mboun, &npoi0, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
                   k.coord.data(), k.im(), k.ev(), k.bf(), k.lfasu.data(), k.fs(), c.d.bconi.data(),
                   c.bconr.data(), &ndomn, tagvol.data(), &c.nsurf, c.d.lpoib.data(), k.base.data(),
                   c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
                   c.met.data(), &iblmet, c.colpoi.data(), c.coltet.data(), c.velem.data(),
                   c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data());
  });
}

TEST(SteinerRemoval, InsertedInteriorPointsGoAndTheBoundaryStays) {
  KernelMesh cube;
  ASSERT_TRUE(topo::read_mesh(data_path("cube.mesh").c_str(), cube));
  CavityMesh c(std::move(cube), 60);
  const int npoi0 = c.m().npoin;
  ASSERT_EQ(npoi0, 141);
  refine(c, 50, 17);
  ASSERT_EQ(c.check(), "");
  const auto faces = live_faces(c.m());
  const std::vector<double> boundary_xyz(c.m().coord.begin(), c.m().coord.begin() + 3 * npoi0);
  const size_t vertices = referenced(c.m()).size();
  const std::string dir = temp_dir();
  std::string out;
  {
    InFolder here(dir);
    out = remsteiner0(c, npoi0);
    // No picture of the mesh unless asked.
    EXPECT_NE(access("before-optim.meshb", F_OK), 0);
    EXPECT_NE(access("before-optim.solb", F_OK), 0);
  }
  const int removed = count_before(out, "  steiner point removed  ! ");
  const int rejected = count_before(out, "  steiner point rejected ! ");
  EXPECT_EQ(removed + rejected, 50) << out;
  EXPECT_GT(removed, 0);
  EXPECT_EQ(c.check(), "");  // positive tetrahedra, sound links, measures up to date
  EXPECT_NEAR(c.volume(), 1.0, 1e-12);
  EXPECT_EQ(live_faces(c.m()), faces);
  EXPECT_EQ(std::vector<double>(c.m().coord.begin(), c.m().coord.begin() + 3 * npoi0),
            boundary_xyz);
  EXPECT_EQ(referenced(c.m()).size(), vertices - removed);
}

// The tetrahedra the removal leaves are not flat: each live one keeps six times its volume above
// 1e-9 of the cube of its longest edge (a regular one has 0.118). Measured by determinant.
int flat_tets(KernelMesh& k) {
  int flat = 0;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    const double* x[4] = {k.xyz(k.tet(1, e)), k.xyz(k.tet(2, e)), k.xyz(k.tet(3, e)),
                          k.xyz(k.tet(4, e))};
    double u[3][3], lmax = 0;
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) u[i][c] = x[i + 1][c] - x[0][c];
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        lmax = std::max(lmax, std::hypot(x[i][0] - x[j][0], x[i][1] - x[j][1], x[i][2] - x[j][2]));
    const double v6 = u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
                      u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
                      u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0]);
    flat += v6 < 1e-9 * lmax * lmax * lmax;
  }
  return flat;
}

TEST(SteinerRemoval, NoFlatTetrahedraAreLeft) {
  for (unsigned seed : {17u, 3u, 29u}) {
    SCOPED_TRACE(seed);
    KernelMesh cube;
    ASSERT_TRUE(topo::read_mesh(data_path("cube.mesh").c_str(), cube));
    CavityMesh c(std::move(cube), 300);
    const int npoi0 = c.m().npoin;
    refine(c, 250, seed);
    ASSERT_EQ(flat_tets(c.m()), 0);
    InFolder here(temp_dir());
    const std::string out = remsteiner0(c, npoi0);
    EXPECT_GT(count_before(out, "  steiner point removed  ! "), 0) << out;
    EXPECT_EQ(c.check(), "");
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
    EXPECT_EQ(flat_tets(c.m()), 0);
  }
}

// A Steiner point that every hull corner re-connects only through a sliver goes by a
// reduction of its ball instead: the worst tetrahedron, measured by brute force, keeps below
// the removal's ceiling.
TEST(SteinerRemoval, SliverReconnectionIsRefused) {
  CavityMesh c(folded_cube_ball(), 50);
  KernelMesh& k = c.m();
  const int npoi0 = 16, centre = 17;
  ASSERT_EQ(k.npoin, centre);
  ASSERT_NEAR(c.volume(), 64.0, 1e-12);
  ASSERT_LT(worst_shape(k), 100.0);
  for (int p = 1; p <= 8; ++p) {
    const double q = refilled_worst_shape(k, centre, p);
    ASSERT_GT(q, 1e6) << p;
    ASSERT_LT(q, 1e30) << p;  // every corner sees the whole hull
  }
  std::fill(c.coltet.begin(), c.coltet.end(), 1);
  InFolder here(temp_dir());
  const std::string out = remsteiner0(c, npoi0);
  EXPECT_EQ(count_before(out, "  steiner point removed  ! "), 1) << out;
  EXPECT_EQ(referenced(k).count(centre), 0u);
  EXPECT_EQ(c.check(), "");
  EXPECT_NEAR(c.volume(), 64.0, 1e-12);
  EXPECT_LT(worst_shape(k), cavity::kRemovalQualityCeiling);
}

TEST(SteinerRemoval, NoCandidateStillReportsTwice) {
  CavityMesh c(2, 4);
  const std::string out = remsteiner0(c, c.m().npoin);
  EXPECT_NE(out.find("           RENST QUALITY              \n"), std::string::npos) << out;
  EXPECT_NE(out.find("           RENST QUALITY                \n"), std::string::npos) << out;
  EXPECT_EQ(count_before(out, "  steiner point removed  ! "), 0);
  EXPECT_EQ(count_before(out, "  steiner point rejected ! "), 0);
}

int count_of(const std::string& out, const char* text) {
  int n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
  return n;
}

TEST(SteinerRemoval, DiagnosticsListFlatTetrahedraAndReturn) {
  struct Case {
    double hflat;
    bool all;  // every live tetrahedron is flat
  };
  for (const Case& cs : {Case{-1.0, false}, Case{1e30, true}}) {
    CavityMesh c(2, 4);
    KernelMesh& k = c.m();
    reset_base(c);
    const int nopt = 1, ndomn = 1, iblmet = 0, medge = 1;
    int iopt = 0, work = 0;
    double dopt = cs.hflat, dispw = 0, qunchk = 0;
    const std::vector<int> tagvol = {1};
    std::vector<double> rface(3 * c.mface, 0.0);
    const std::string dir = temp_dir();
    InFolder here(dir);
    const std::string out = capture_stdout([&] {
      kr_remsteiner(
          &nopt, &iopt, &dopt, c.izor(), &kNdimn, &kNnode, &kNconi, &c.nconr, &c.mpoin, &c.melem,
          &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(), k.im(),
          k.ev(), k.bf(), k.lfasu.data(), k.fs(), c.d.bconi.data(), c.bconr.data(), &ndomn,
          tagvol.data(), &c.nsurf, c.d.lpoib.data(), k.base.data(), c.lpoin.data(), c.pmark.data(),
          c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), &iblmet, c.colpoi.data(),
          c.coltet.data(), c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
          c.qface.data(), rface.data(), &medge, &work, &work, &work, &work, &dispw, &work, &qunchk);
    });
    int live = 0;
    for (int e = 1; e <= k.nelem; ++e) live += k.tet(1, e) > 0 ? 1 : 0;
    const int flat = cs.all ? live : 0;
    EXPECT_EQ(count_of(out, " ielem "), flat) << out;
    // The two counts follow their label: the flat tetrahedra, then the listed close vertices.
    const size_t first = out.find(" nclose ");
    ASSERT_NE(first, std::string::npos) << out;
    const size_t second = out.find(" nclose ", first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_EQ(std::atoi(out.c_str() + first + 8), flat);
    EXPECT_EQ(std::atoi(out.c_str() + second + 8), count_of(out, "  ** warning : point "));
    if (!cs.all) {
      EXPECT_EQ(out.find("warning"), std::string::npos);
    }
    // Unit normals of the live boundary faces.
    for (int f = 1; f <= k.nface; ++f) {
      if (k.face(1, f) <= 0) continue;
      const double* n = &rface[3 * (f - 1)];
      EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-12);
    }
    EXPECT_NE(access("before-optim.meshb", F_OK), 0);
  }
}

TEST(SteinerRemoval, RelaxationSweepAndDisplacement) {
  // Vertex 1 free at the origin with neighbours 2 (at 2 along x) and 3 (at 4 along y); vertex 4
  // constrained; vertex 5 free but on top of its only neighbour; vertex 6 on the boundary.
  const int ndimn = 3, nnode = 4, npoin = 6, iblmet = 1, iback = 0, zero = 0;
  const std::vector<double> coor0 = {0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  const std::vector<int> lpoib = {0, 0, 0, 0, 0, 3};
  const std::vector<int> colpoi = {0, 0, 0, 5, 0, 0};
  // Neighbours in compressed rows.
  const std::vector<int> lhead = {1, 3, 4, 5, 7, 8, 9};
  const std::vector<int> lpsup = {2, 3, 1, 1, 1, 2, 6, 5};
  std::vector<double> met, coor1(3 * npoin, -9.0), met1(6 * npoin, -9.0);
  for (int i = 0; i < npoin; ++i) met.insert(met.end(), {1, 0, 0, 1, 0, 1});
  std::vector<int> gerbk(npoin, 0);
  int mark = 0;
  const std::string out = capture_stdout([&] {
    optpoin(&ndimn, &nnode, &npoin, lpoib.data(), coor0.data(), coor1.data(), met.data(),
            met1.data(), &npoin, &npoin, lhead.data(), lpsup.data(), &iblmet, colpoi.data(), &iback,
            &zero, &zero, nullptr, nullptr, nullptr, nullptr, &mark, &mark, gerbk.data());
  });
  // By hand: the unit points (1, 0, 0) and (0, 3, 0), a tenth of the way to their mean.
  EXPECT_NEAR(coor1[0], 0.05, 1e-15);
  EXPECT_NEAR(coor1[1], 0.15, 1e-15);
  EXPECT_NEAR(coor1[2], 0.0, 1e-15);
  for (int ip : {4, 5, 6})
    for (int d = 0; d < 3; ++d)
      EXPECT_EQ(coor1[3 * (ip - 1) + d], coor0[3 * (ip - 1) + d]) << "vertex " << ip;
  EXPECT_EQ(met1, met);
  EXPECT_NE(out.find(" gros pb here "), std::string::npos) << out;
  EXPECT_NE(out.find(" nerror  "), std::string::npos) << out;

  EXPECT_EQ(respoi(&ndimn, &npoin, coor0.data(), coor0.data()), 0.0);
  // Vertex 1 moved by |(0.05, 0.15, 0)|; vertices 2 and 3, each with vertex 1 alone as
  // neighbour, a tenth of the way to the unit point: 0.1 and 0.3.
  EXPECT_NEAR(coor1[3], 1.9, 1e-15);
  EXPECT_NEAR(coor1[7], 3.7, 1e-15);
  EXPECT_NEAR(respoi(&ndimn, &npoin, coor0.data(), coor1.data()),
              (std::sqrt(0.025) + 0.1 + 0.3) / 6, 1e-15);
}

}  // namespace
}  // namespace dravik::test
