// The constrained move and the reinsertion on the jittered lattice, and the estimates of the
// best qualities of the boundary tetrahedra: the mesh they leave, full vertex room, and what
// they report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/volume/optim/constrained_tets.h"
#include "core/kernel/volume/optim/quality_estimates.h"
#include "lattice_fixture.h"

namespace dravik::test {
namespace {

struct MoveRun {
  std::string out;
  int necst = 0, nuncs = -99, ierro = -99;
};

MoveRun swapmovcst_call(Lattice& l, int mpoin) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  SurfacePassMesh& s = l.o.s;
  int nopt = 500, nconi = 6, nconr = 5, medge = s.medge, mecst = s.medge;
  std::vector<int> lefre(medge), lecst(mecst), fxsurf(std::max(s.nsurf, 1), 1);
  const double qunchk = 2.0, qmax = -1;
  MoveRun r;
  r.out = capture_stdout([&] {
    swapmovcst(c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &mpoin, &c.melem, &c.mface, &c.mboun,
               &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(),
               k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(), &nconi, &nconr,
               c.d.bconi.data(), c.bconr.data(), &s.nsurf, s.bsurf.data(), fxsurf.data(), &s.ndomn,
               s.tagvol.data(), c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(),
               c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), c.velem.data(),
               c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), c.colpoi.data(),
               c.coltet.data(), &medge, lefre.data(), s.ledge.data(), s.ledg1.data(),
               s.ledg2.data(), &s.npobk, &s.nfabk, &s.nelbk, s.coobk.data(), s.bfabk.data(),
               s.fsubk.data(), s.intbk.data(), s.esubk.data(), s.metbk.data(), s.gerbk.data(),
               s.tmrbk.data(), &s.marbk, &mecst, &r.necst, lecst.data(), &qunchk, &qmax, &r.nuncs,
               &r.ierro);
  });
  return r;
}

struct Estimate {
  std::string out;
  double qmax = -1, qavg = -1, qmin = -1;
  int ierro = -99;
};

Estimate reinsert_call(Lattice& l, int mpoin) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  SurfacePassMesh& s = l.o.s;
  int nconi = 6, nconr = 5, meopt = 2000;
  std::vector<int> leopt(meopt), blref(std::max(s.nsurf, 1), 1);
  Estimate e;
  e.ierro = 0;
  e.out = capture_stdout([&] {
    reinsert_cst(c.izor(), &nconi, &nconr, &c.melem, &mpoin, &c.mboun, &c.mface, &k.nelem, &k.npoin,
                 &c.d.nboun, &k.nface, k.coord.data(), k.intmat.data(), k.esuel.data(),
                 s.base.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), c.d.lpoib.data(),
                 c.lpoin.data(), c.d.bconi.data(), c.bconr.data(), c.met.data(), c.velem.data(),
                 c.helem.data(), c.qelem.data(), c.aface.data(), c.qface.data(), c.pmark.data(),
                 c.fmark.data(), c.tmark.data(), &c.mark, &s.nsurf, blref.data(), c.colpoi.data(),
                 c.coltet.data(), &meopt, leopt.data(), &s.npobk, &s.nfabk, &s.nelbk,
                 s.coobk.data(), s.bfabk.data(), s.fsubk.data(), s.intbk.data(), s.esubk.data(),
                 s.metbk.data(), s.gerbk.data(), s.tmrbk.data(), &s.marbk, &e.qmax, &e.qavg,
                 &e.qmin, &e.ierro);
  });
  return e;
}

void mark_all_tagged(Lattice& l) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  mrkoptimdomn(&k.nelem, &k.npoin, k.intmat.data(), c.tmark.data(), c.pmark.data(), &c.mark,
               &l.o.s.ndomn, c.coltet.data(), l.o.s.tagvol.data());
}

Estimate estimate_call(Lattice& l) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  SurfacePassMesh& s = l.o.s;
  Estimate e;
  e.out = capture_stdout([&] {
    estimate_maxqual(&k.npoin, &k.nelem, k.intmat.data(), k.coord.data(), c.met.data(),
                     c.velem.data(), c.qelem.data(), c.helem.data(), c.tmark.data(), &c.mark,
                     c.d.lpoib.data(), &k.nface, k.bface.data(), &s.npobk, &s.nfabk, &s.nelbk,
                     s.coobk.data(), s.bfabk.data(), s.fsubk.data(), s.intbk.data(), s.esubk.data(),
                     s.metbk.data(), s.gerbk.data(), s.tmrbk.data(), &s.marbk, &e.qmax, &e.qavg,
                     &e.qmin, &e.ierro);
  });
  return e;
}

Estimate joint_estimate_call(Lattice& l, int meopt) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  SurfacePassMesh& s = l.o.s;
  const int me = std::max(meopt, 1), mp = c.mpoin, nwork = 200000;
  std::vector<int> leopt(me), lpopt(mp), opmat(4 * me), gb2lin(2 * mp);
  std::vector<double> x2lin(6 * mp), me2lin(12 * mp), qu2lin(2 * me), vo2lin(2 * me), hop(me),
      gopt(3 * mp), weigh(me), work(nwork);
  Estimate e;
  e.ierro = 0;
  e.out = capture_stdout([&] {
    estimate_maxqual2(&k.npoin, &k.nelem, k.intmat.data(), k.coord.data(), c.met.data(),
                      c.velem.data(), c.qelem.data(), c.helem.data(), c.tmark.data(),
                      c.pmark.data(), &c.mark, c.d.lpoib.data(), &k.nface, k.bface.data(), &meopt,
                      &mp, leopt.data(), lpopt.data(), opmat.data(), x2lin.data(), me2lin.data(),
                      qu2lin.data(), vo2lin.data(), gb2lin.data(), hop.data(), gopt.data(),
                      weigh.data(), &nwork, work.data(), &s.npobk, &s.nfabk, &s.nelbk,
                      s.coobk.data(), s.bfabk.data(), s.fsubk.data(), s.intbk.data(),
                      s.esubk.data(), s.metbk.data(), s.gerbk.data(), s.tmrbk.data(), &s.marbk,
                      &e.qmax, &e.qavg, &e.qmin, &e.ierro);
  });
  return e;
}

// The worst normalised quality of the tetrahedra that own a boundary face with an interior
// free vertex.
double worst_boundary_owner(Lattice& l) {
  double q = 0;
  for (int f = 1; f <= l.k().nface; ++f) {
    const int ie = l.k().face(4, f);
    for (int j = 1; j <= 4; ++j) {
      const int p = l.k().tet(j, ie);
      if (!l.on_boundary(p)) q = std::max(q, l.c().qelem[ie - 1] / kRegularTet);
    }
  }
  return q;
}

TEST(ConstrainedMove, LeavesASoundMeshAndCountsWhatItBroke) {
  for (int room : {0, 1}) {
    SCOPED_TRACE(room);
    // Rough enough for a constrained tetrahedron that a new vertex improves.
    Lattice l(4);
    for (unsigned seed : {5u, 9u, 13u}) l.o.jitter_volume(0.45, seed);
    l.two_domains(0.5, {1, 0});
    const int npoin = l.k().npoin, before = static_cast<int>(l.constrained().size());
    const double volume = l.volume();
    const auto boundary = l.o.boundary_triangles();
    // room 0: no vertex can be added.
    const MoveRun r = swapmovcst_call(l, room == 0 ? npoin : l.c().mpoin);
    const int after = static_cast<int>(l.constrained().size());
    EXPECT_EQ(r.necst, after);
    EXPECT_EQ(r.nuncs, before - after);
    EXPECT_NE(r.out.find(std::to_string(before) + " ---> " + std::to_string(after) +
                         " constrained tetrahedra.\n"),
              std::string::npos)
        << r.out;
    if (room == 0) {
      // A move was found but there is no room for its vertex: nothing changes.
      EXPECT_EQ(r.ierro, 2);
      EXPECT_EQ(l.k().npoin, npoin);
      EXPECT_EQ(after, before);
    } else {
      EXPECT_GT(r.nuncs, 0);
      EXPECT_EQ(l.k().npoin, npoin + r.nuncs);
    }
    EXPECT_EQ(l.c().check(), "");
    EXPECT_GT(l.o.smallest_volume(), 0.0);
    EXPECT_NEAR(l.volume(), volume, 1e-12);
    EXPECT_EQ(l.o.boundary_triangles(), boundary);
  }
}

TEST(Reinsertion, LeavesTheVertexWhereItIsAndStopsWhenTheRoomIsFull) {
  for (int room : {0, 1}) {
    SCOPED_TRACE(room);
    Lattice l(3);
    l.o.jitter_volume(0.45, 3);
    const int npoin = l.k().npoin;
    const std::vector<double> coord = l.k().coord;
    const double volume = l.volume();
    const auto boundary = l.o.boundary_triangles();
    const Estimate e = reinsert_call(l, room == 0 ? npoin : l.c().mpoin);
    // The vertices there were have not moved: only new ones were inserted.
    EXPECT_TRUE(std::equal(coord.begin(), coord.begin() + 3 * npoin, l.k().coord.begin()));
    if (room == 0) {
      EXPECT_EQ(e.ierro, 2);
      EXPECT_EQ(l.k().npoin, npoin);
    } else {
      EXPECT_EQ(e.ierro, 0);
      EXPECT_GE(e.qmin, 1.0);
      EXPECT_NE(e.out.find(" qmin,  avg,  max"), std::string::npos);
    }
    EXPECT_EQ(l.c().check(), "");
    EXPECT_GT(l.o.smallest_volume(), 0.0);
    EXPECT_NEAR(l.volume(), volume, 1e-12);
    EXPECT_EQ(l.o.boundary_triangles(), boundary);
  }
}

TEST(BoundaryQualityEstimate, WithoutAMarkedBoundaryTetReportsItsStartingValues) {
  Lattice l(2);
  l.c().mark += 5;  // nothing marked
  const Estimate e = estimate_call(l);
  EXPECT_EQ(e.qmax, 1.0);
  EXPECT_EQ(e.qmin, 1e30);
  EXPECT_EQ(e.qavg, 0.0);
  EXPECT_EQ(e.ierro, 0);
  EXPECT_EQ(e.out, "");
}

TEST(BoundaryQualityEstimate, EachAloneAndJointlyWithoutMovingTheMesh) {
  for (bool joint : {false, true}) {
    SCOPED_TRACE(joint);
    Lattice l(3);
    mark_all_tagged(l);
    const std::vector<double> coord = l.k().coord, met = l.c().met, qelem = l.c().qelem;
    const double worst = worst_boundary_owner(l);
    const Estimate e = joint ? joint_estimate_call(l, l.c().melem) : estimate_call(l);
    EXPECT_EQ(e.ierro, 0);
    EXPECT_GE(e.qmin, 1.0);
    EXPECT_LE(e.qmin, e.qavg);
    EXPECT_LE(e.qavg, e.qmax);
    if (!joint) {
      EXPECT_LE(e.qmax, worst + 1e-9);
    }
    EXPECT_EQ(l.k().coord, coord);
    EXPECT_EQ(l.c().met, met);
    EXPECT_EQ(l.c().qelem, qelem);
  }
}

TEST(BoundaryQualityEstimate, AJointListTooShortIsAnError) {
  Lattice l(3);
  mark_all_tagged(l);
  const Estimate e = joint_estimate_call(l, 2);
  EXPECT_NE(e.out.find(" INCREASE MEOPT"), std::string::npos);
  EXPECT_EQ(e.ierro, 1);
}

}  // namespace
}  // namespace dravik::test

namespace dravik::test {
namespace {

TEST(BoundaryQualityReport, OneLinePerBoundaryTriangleAndTheMeshUnmoved) {
  Lattice l(2);
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  SurfacePassMesh& s = l.o.s;
  int nopt = 500, nconi = 6, nconr = 5, medge = s.medge, ierro = 0;
  std::vector<int> lefre(medge), fxsurf(std::max(s.nsurf, 1), 1);
  const std::vector<double> coord = k.coord, qelem = c.qelem;
  const std::string out = capture_stdout([&] {
    kr_optsurfmaxqua(
        c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &c.mpoin, &c.melem, &c.mface, &c.mboun,
        &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(),
        k.bface.data(), k.lfasu.data(), k.fsufa.data(), &nconi, &nconr, c.d.bconi.data(),
        c.bconr.data(), &s.nsurf, s.bsurf.data(), fxsurf.data(), &s.ndomn, s.tagvol.data(),
        c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
        c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
        c.aface.data(), c.qface.data(), c.colpoi.data(), c.coltet.data(), &medge, lefre.data(),
        s.ledge.data(), s.ledg1.data(), s.ledg2.data(), &s.npobk, &s.nfabk, &s.nelbk,
        s.coobk.data(), s.bfabk.data(), s.fsubk.data(), s.intbk.data(), s.esubk.data(),
        s.metbk.data(), s.gerbk.data(), s.tmrbk.data(), &s.marbk, &ierro);
  });
  EXPECT_EQ(occurrences(out, " quality obtained, previous"), k.nface) << out;
  EXPECT_EQ(out.find("NEIGHBOURING TABLE BUG"), std::string::npos);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(k.coord, coord);
  EXPECT_EQ(c.qelem, qelem);
}

}  // namespace
}  // namespace dravik::test
