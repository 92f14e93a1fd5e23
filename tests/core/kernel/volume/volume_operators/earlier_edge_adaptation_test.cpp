// The edge-based adaptation rounds on cube.mesh under 100 I with its background frozen: fronts,
// edge classification, removal and insertion keep the cube valid, never list a boundary edge,
// never remove an edge between two boundary points; failures are counted within the tables;
// the disabled entry ends the run with its code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/volume/volume_operators/earlier_edges.h"
#include "host_jump.h"
#include "remesh_fixture.h"

namespace {

using dravik::test::RemeshCube;

const int kLocal[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};

struct Rounds {
  RemeshCube r{3000, 100.0};
  int medge;
  std::vector<int> ielon, iesho, lelay, lpfro, lefro, ltag, errors;
  std::vector<double> velon, vesho;
  std::vector<int> memspa = {0, 1 << 30, 0, 1 << 30, 0, 1 << 30, 0, 1 << 30};
  int nelon = 0, nesho = 0, npfro = 0, nefro = 0, imem = 0, nrem = 0, nins = 0, nop = 0, nrej = 0,
      itag = 7, merror = 1003;
  double dosiz = 0.7, upsiz = 1.41, htar2 = -1;
  std::vector<int> istat = std::vector<int>(4);
  std::vector<double> rstat = std::vector<double>(4);

  Rounds() {
    r.freeze_background();
    r.iblmet = 1;
    auto& c = r.c;
    std::fill(c.coltet.begin(), c.coltet.end(), 0);
    medge = 6 * c.melem;
    ielon.assign(2 * medge, 0), iesho.assign(2 * medge, 0);
    velon.assign(medge, 0), vesho.assign(medge, 0);
    lelay.assign(c.melem, 0), lpfro.assign(c.mpoin, 0), lefro.assign(c.melem, 0);
    ltag.assign(c.melem, 0), errors.assign(merror, 0);
  }
  dravik::test::KernelMesh& m() { return r.m(); }

  void fronts() {
    auto& k = m();
    int ndimn = 3, nnode = 4, mpfro = r.c.mpoin, mefro = r.c.melem;
    findinifr(&ndimn, &nnode, &k.npoin, &k.nface, &k.nelem, k.bface.data(), k.fsufa.data(),
              k.lfasu.data(), k.intmat.data(), k.esuel.data(), r.c.coltet.data(), lelay.data(),
              &r.c.mark, r.c.pmark.data(), r.c.fmark.data(), r.c.tmark.data(), &mpfro, &npfro,
              lpfro.data(), &mefro, &nefro, lefro.data(), &imem);
  }
  std::string classify() {
    auto& k = m();
    int ndimn = 3, nnode = 4, nnmet = 6, nedge = 0;
    return dravik::test::capture_stdout([&] {
      lonedgvo(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, k.coord.data(), r.c.met.data(),
               k.intmat.data(), k.esuel.data(), r.c.coltet.data(), istat.data(), rstat.data(),
               &r.c.mark, r.c.tmark.data(), &upsiz, &dosiz, &medge, &nedge, &nelon, ielon.data(),
               velon.data(), &nesho, iesho.data(), vesho.data(), &nefro, lefro.data(), &imem);
    });
  }
  // The driver's arguments that it does not read.
  int zi = 0;
  double zd = 0;
  std::string remove() {
    auto& k = m();
    auto& c = r.c;
    int ndimn = 3, nnode = 4, mboun = c.mboun;
    int code = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        remvoledge(
            c.izor(), &r.nopt, r.iopt.data(), r.dopt.data(), &ndimn, &nnode, &r.nconi, &c.nconr,
            &c.mpoin, &c.melem, &c.mface, &mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
            k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
            k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), k.base.data(),
            c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(),
            c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
            &r.nsurf, r.fxsurf.data(), &zi, &zi, &dosiz, &upsiz, &htar2, &zd, &zd, &zd, &zd, &nelon,
            ielon.data(), velon.data(), &nesho, iesho.data(), vesho.data(), &r.iblmet,
            c.colpoi.data(), c.coltet.data(), &zi, &zi, &zi, &zi, &zd, &zi, &zi, &zi, &zd, &zi, &zi,
            &zd, &zi, &zi, &zi, &zi, &zi, &zi, &zi, &zi, &zd, &zd, &zd, &zd, &nrem, &nop, &nrej,
            &merror, errors.data(), &itag, ltag.data(), r.gerbk.data(), memspa.data(), &imem);
      });
    });
    EXPECT_EQ(code, 0) << out;
    return out;
  }
  std::string insert() {
    auto& k = m();
    auto& c = r.c;
    int ndimn = 3, nnode = 4, mboun = c.mboun, iback = 0;
    int code = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        insvoledge(c.izor(), &r.nopt, r.iopt.data(), r.dopt.data(), &ndimn, &nnode, &r.nconi,
                   &c.nconr, &c.mpoin, &c.melem, &c.mface, &mboun, &k.npoin, &k.nelem, &k.nface,
                   &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
                   k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(), c.bconr.data(),
                   c.d.lpoib.data(), k.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
                   c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(),
                   c.helem.data(), c.aface.data(), c.qface.data(), &r.nsurf, r.fxsurf.data(), &zi,
                   &zi, &dosiz, &upsiz, &htar2, &zd, &zd, &zd, &zd, &nelon, ielon.data(),
                   velon.data(), &nesho, iesho.data(), vesho.data(), &r.iblmet, c.colpoi.data(),
                   c.coltet.data(), &iback, &zi, &zi, &zi, &zd, &zi, &zi, &zi, &zd, &zi, &zi, &zd,
                   &zi, &zi, &zi, &zi, &zi, &zi, &zi, &zi, &zd, &zd, &zd, &zd, &r.npobk, &r.nelbk,
                   r.coobk.data(), r.metbk.data(), r.gerbk.data(), r.intbk.data(), r.esubk.data(),
                   &r.marbk, r.tmrbk.data(), &nins, &nop, &nrej, &merror, errors.data(), &itag,
                   ltag.data(), memspa.data(), &imem);
      });
    });
    EXPECT_EQ(code, 0) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    return out;
  }
  std::set<std::pair<int, int>> boundary_edges() {
    auto& k = m();
    std::set<std::pair<int, int>> b;
    for (int f = 1; f <= k.nface; ++f) {
      if (k.face(1, f) <= 0) continue;
      for (int a = 1; a <= 3; ++a) {
        const int p = k.face(a, f), q = k.face(a % 3 + 1, f);
        b.insert({std::min(p, q), std::max(p, q)});
      }
    }
    return b;
  }
  std::pair<int, int> edge(const std::vector<int>& list, int i) {
    const int ie = list[2 * i], j = list[2 * i + 1];
    const int p = m().tet(kLocal[j - 1][0], ie), q = m().tet(kLocal[j - 1][1], ie);
    return {std::min(p, q), std::max(p, q)};
  }
  bool used(int ip) {
    auto& k = m();
    for (int ie = 1; ie <= k.nelem; ++ie)
      if (k.tet(1, ie) > 0)
        for (int j = 1; j <= 4; ++j)
          if (k.tet(j, ie) == ip) return true;
    return false;
  }
};

TEST(EarlierEdgeAdaptation, RoundsKeepTheCubeValidAndListNoBoundaryEdge) {
  Rounds t;
  const auto bnd0 = t.r.boundary();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    t.fronts();
    ASSERT_EQ(t.imem, 0);
    ASSERT_GT(t.nefro, 0);
    const std::string out = t.classify();
    ASSERT_EQ(t.imem, 0);
    EXPECT_NE(out.find(" edges-length "), std::string::npos);
    const auto bnd_edges = t.boundary_edges();
    std::set<std::pair<int, int>> listed;
    for (int i = 0; i < t.nelon; ++i) listed.insert(t.edge(t.ielon, i));
    for (int i = 0; i < t.nesho; ++i) listed.insert(t.edge(t.iesho, i));
    EXPECT_EQ(static_cast<int>(listed.size()), t.nelon + t.nesho) << "an edge listed twice";
    for (const auto& e : listed) EXPECT_EQ(bnd_edges.count(e), 0u);
    for (int i = 0; i < t.nelon; ++i) EXPECT_GE(t.velon[i], t.upsiz);
    for (int i = 0; i < t.nesho; ++i) EXPECT_LE(t.vesho[i], t.dosiz);
    // Short edges joining two boundary points stay.
    std::vector<std::pair<int, int>> kept;
    for (int i = 0; i < t.nesho; ++i) {
      const auto e = t.edge(t.iesho, i);
      if (t.r.c.d.lpoib[e.first - 1] != 0 && t.r.c.d.lpoib[e.second - 1] != 0) kept.push_back(e);
    }
    t.remove();
    EXPECT_EQ(t.imem, 0);
    for (const auto& e : kept) EXPECT_TRUE(t.used(e.first) && t.used(e.second));
    EXPECT_EQ(t.r.faults(), "");
    EXPECT_NEAR(t.r.c.volume(), 1.0, 1e-12);
    const int np = t.m().npoin;
    t.insert();
    EXPECT_EQ(t.imem, 0);
    EXPECT_EQ(t.r.faults(), "");
    EXPECT_NEAR(t.r.c.volume(), 1.0, 1e-12);
    EXPECT_EQ(t.r.boundary(), bnd0);
    EXPECT_GE(t.m().npoin, np);
  }
  EXPECT_GT(t.nins, 0);
  EXPECT_EQ(t.nop, t.nins + t.nrem);
  // Frozen tetrahedra are those whose six edges are near unit length.
  int frozen = 0;
  for (int ie = 1; ie <= t.m().nelem; ++ie) {
    if (t.m().tet(1, ie) <= 0 || t.r.c.coltet[ie - 1] != 1000) continue;
    ++frozen;
    for (const auto& e : kLocal) {
      const double l = t.r.length(t.m().tet(e[0], ie), t.m().tet(e[1], ie));
      EXPECT_GE(l, 0.7 - 1e-9);
      EXPECT_LE(l, 1.4 + 1e-9);
    }
  }
  EXPECT_GT(frozen, 0);
}

// A local edge of a live tetrahedron whose ends are both interior (or both boundary).
std::pair<int, int> find_edge(Rounds& t, bool interior) {
  auto& k = t.m();
  for (int ie = 1; ie <= k.nelem; ++ie)
    for (int j = 1; j <= 6; ++j) {
      const int a = k.tet(kLocal[j - 1][0], ie), b = k.tet(kLocal[j - 1][1], ie);
      const bool ia = t.r.c.d.lpoib[a - 1] == 0, ib = t.r.c.d.lpoib[b - 1] == 0;
      if (interior ? (ia && ib) : (!ia && !ib)) return {ie, j};
    }
  return {0, 0};
}

TEST(EarlierEdgeAdaptation, ShortInteriorEdgeLosesItsSecondEnd) {
  Rounds t;
  const auto [ie, j] = find_edge(t, true);
  ASSERT_GT(ie, 0);
  const int p1 = t.m().tet(kLocal[j - 1][0], ie), p2 = t.m().tet(kLocal[j - 1][1], ie);
  t.iesho[0] = ie, t.iesho[1] = j, t.nesho = 1;
  t.remove();
  ASSERT_EQ(t.nrem, 1);
  EXPECT_FALSE(t.used(p2));
  EXPECT_TRUE(t.used(p1));
  EXPECT_EQ(t.r.faults(), "");
  EXPECT_NEAR(t.r.c.volume(), 1.0, 1e-12);
  EXPECT_EQ(t.ltag[t.m().nelem - 1], t.itag);
}

TEST(EarlierEdgeAdaptation, EdgeBetweenBoundaryPointsIsNeverRemoved) {
  Rounds t;
  const auto [ie, j] = find_edge(t, false);
  ASSERT_GT(ie, 0);
  const int nelem = t.m().nelem;
  const auto before = t.m().intmat;
  t.iesho[0] = ie, t.iesho[1] = j, t.nesho = 1;
  t.remove();
  EXPECT_EQ(t.nrem + t.nrej, 0);
  EXPECT_EQ(t.m().nelem, nelem);
  EXPECT_EQ(t.m().intmat, before);
}

TEST(EarlierEdgeAdaptation, EntriesPastTheMeshAreReportedAndSkipped) {
  Rounds t;
  auto& k = t.m();
  const auto [ie, j] = find_edge(t, true);
  ASSERT_GT(ie, 0);
  // A stale copy of a live tetrahedron just past nelem.
  const int past = k.nelem + 1;
  ASSERT_LE(past, t.r.c.melem);
  for (int v = 1; v <= 4; ++v) k.tet(v, past) = k.tet(v, ie), k.vois(v, past) = k.vois(v, ie);
  const auto before = k.intmat;
  t.iesho[0] = past, t.iesho[1] = j, t.nesho = 1;
  std::string out = t.remove();
  EXPECT_NE(out.find("## ERROR: REMVOLEDGE"), std::string::npos);
  EXPECT_EQ(t.nrem + t.nrej, 0);
  EXPECT_EQ(k.intmat, before);
  t.ielon[0] = past, t.ielon[1] = j, t.nelon = 1;
  const int np = k.npoin;
  out = t.insert();
  EXPECT_NE(out.find("## ERROR: INSVOLEDGE"), std::string::npos);
  EXPECT_EQ(t.nins + t.nrej, 0);
  EXPECT_EQ(k.npoin, np);
  EXPECT_EQ(k.intmat, before);
}

TEST(EarlierEdgeAdaptation, SurfaceEdgeIsNotSplit) {
  Rounds t;
  auto& k = t.m();
  const auto bnd = t.boundary_edges();
  int ie = 0, j = 0;
  for (int e = 1; e <= k.nelem && ie == 0; ++e)
    for (int l = 1; l <= 6 && ie == 0; ++l) {
      const int a = k.tet(kLocal[l - 1][0], e), b = k.tet(kLocal[l - 1][1], e);
      if (bnd.count({std::min(a, b), std::max(a, b)})) ie = e, j = l;
    }
  ASSERT_GT(ie, 0);
  t.ielon[0] = ie, t.ielon[1] = j, t.nelon = 1;
  const int np = k.npoin, nelem = k.nelem;
  const std::string out = t.insert();
  EXPECT_NE(out.find("  IS A SURFACE EDGE "), std::string::npos);
  EXPECT_EQ(k.npoin, np);
  EXPECT_EQ(k.nelem, nelem);
  EXPECT_EQ(t.nins, 0);
}

TEST(EarlierEdgeAdaptation, FrozenBallFailureIsCountedWithinTheTable) {
  for (const int merror : {1003, 1002}) {
    SCOPED_TRACE(merror);
    Rounds t;
    t.merror = merror;
    t.errors.assign(merror, 0);
    const auto [ie, j] = find_edge(t, true);
    ASSERT_GT(ie, 0);
    t.r.c.coltet[ie - 1] = 1000;
    t.iesho[0] = ie, t.iesho[1] = j, t.nesho = 1;
    const auto before = t.m().intmat;
    t.remove();
    EXPECT_EQ(t.nrem, 0);
    EXPECT_EQ(t.nrej, 1);
    EXPECT_EQ(t.m().intmat, before);
    if (merror >= 1003) {
      EXPECT_EQ(t.errors[1002], 1);
    }
    EXPECT_EQ(t.r.faults(), "");
  }
}

TEST(EarlierEdgeAdaptation, EmptyFrontGivesEmptyListsAndTheSummary) {
  Rounds t;
  t.nefro = 0;
  const std::string out = t.classify();
  EXPECT_EQ(t.nelon + t.nesho, 0);
  EXPECT_EQ(t.istat, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(t.rstat[1], 1e25);
  EXPECT_NE(out.find(" edges-length "), std::string::npos);
}

TEST(EarlierEdgeAdaptation, DisabledEntryPrintsItsLinesAndEndsWithTheUsageCode) {
  std::vector<int> iv(64, 0);
  std::vector<double> dv(64, 0);
  int* i = iv.data();
  double* d = dv.data();
  int64_t izor = 0;
  int code = -1;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      kr_adapvol(&izor, i, i, i, d, i, i, i, i, i, i, i, i, i, i, i, i, d, i, i, i, i, i, i, d, i,
                 i, i, i, i, i, i, i, i, i, i, i, i, i, d, d, d, d, d, d, d, d, d, d, i, i, i, d, d,
                 i, i, i, i, d, i, i, i, i, d, i, i, i, d, i, i, d, i, i, i, i, i, i, i, i, d, d, d,
                 d, i, i, i, i, d, i, i, d, d, i, i, i, i, i, i, d, i, i, i, i, i, i, i, i, i, i);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  EXPECT_NE(out.find("   ###### INCOMPATIBLE CALLS FOR STANDARD OPTIONS !  "), std::string::npos);
  EXPECT_NE(out.find("   THIS MODULE CANNOT BE CALLED AS IT "), std::string::npos);
  EXPECT_NE(out.find("   INCOMPATIBILITY WITH FASTMSH5 "), std::string::npos);
}

}  // namespace
