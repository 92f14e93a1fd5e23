// Constrained tetrahedra on the jittered lattice: the list against a recount from coordinates
// and domains, its bounded room, and the swap on the list with its counts and the mesh it
// leaves.
#include "core/kernel/volume/optim/constrained_tets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "lattice_fixture.h"

namespace dravik::test {
namespace {

struct ListResult {
  std::vector<int> list;
  int necst = -1, ierro = 0;
};

ListResult frocst_call(Lattice& l, int mecst, int ierro0 = 0) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  ListResult r;
  r.ierro = ierro0;
  r.list.assign(static_cast<size_t>(mecst) + 4, -7);
  frocst(&k.npoin, &k.nelem, k.intmat.data(), c.d.lpoib.data(), c.pmark.data(), c.tmark.data(),
         &c.mark, &l.o.s.ndomn, c.coltet.data(), l.o.s.tagvol.data(), &mecst, &r.necst,
         r.list.data(), &r.ierro);
  return r;
}

struct SwapResult {
  std::string out;
  std::vector<int> lecst;
  int necst = 0, nuncs = -99, ierro = -99;
};

SwapResult swapcst_call(Lattice& l, double qmax = -1) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  SurfacePassMesh& s = l.o.s;
  int nopt = 500, nconi = 6, nconr = 5, medge = s.medge, mecst = s.medge;
  std::vector<int> lefre(medge), fxsurf(std::max(s.nsurf, 1), 1);
  SwapResult r;
  r.lecst.assign(mecst, 0);
  r.out = capture_stdout([&] {
    swapcst(c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &c.mpoin, &c.melem, &c.mface, &c.mboun,
            &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(),
            k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(), &nconi, &nconr,
            c.d.bconi.data(), c.bconr.data(), &s.nsurf, s.bsurf.data(), fxsurf.data(), &s.ndomn,
            s.tagvol.data(), c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(),
            c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(),
            c.helem.data(), c.aface.data(), c.qface.data(), c.colpoi.data(), c.coltet.data(),
            &medge, lefre.data(), s.ledge.data(), s.ledg1.data(), s.ledg2.data(), &mecst, &r.necst,
            r.lecst.data(), &qmax, &r.nuncs, &r.ierro);
  });
  r.lecst.resize(std::max(r.necst, 0));
  return r;
}

TEST(ConstrainedList, MatchesARecountFromCoordinatesAndDomains) {
  struct Case {
    const char* name;
    bool split;
    std::vector<int> tags;
  };
  for (const Case& t :
       {Case{"one domain tagged", false, {1}}, Case{"left half tagged", true, {1, 0}},
        Case{"right half tagged", true, {0, 1}}, Case{"nothing tagged", true, {0, 0}}}) {
    SCOPED_TRACE(t.name);
    Lattice l(3);
    if (t.split) l.two_domains(0.5, t.tags);
    const std::vector<int> want = l.constrained();
    const ListResult r = frocst_call(l, l.k().nelem);
    EXPECT_EQ(r.ierro, 0);
    ASSERT_EQ(r.necst, static_cast<int>(want.size()));
    EXPECT_EQ(std::vector<int>(r.list.begin(), r.list.begin() + r.necst), want);
    if (std::string(t.name) == "nothing tagged") {
      EXPECT_TRUE(want.empty());
    }
    if (std::string(t.name) == "left half tagged") {
      EXPECT_GT(want.size(), 0u);
    }
  }
}

TEST(ConstrainedList, KeepsATetWithFourBoundaryVerticesAmongTaggedNeighbours) {
  Lattice l(3);
  const std::vector<int> listed = frocst_call(l, l.k().nelem).list;
  int found = 0;
  for (int ie = 1; ie <= l.k().nelem; ++ie) {
    bool all_boundary = true, neighbours_tagged = true;
    for (int j = 1; j <= 4; ++j) {
      all_boundary = all_boundary && l.on_boundary(l.k().tet(j, ie));
      const int nb = l.k().vois(j, ie);
      if (nb > 0) neighbours_tagged = neighbours_tagged && l.tagged_tet(nb);
    }
    if (!all_boundary || !neighbours_tagged) continue;
    ++found;
    EXPECT_NE(std::find(listed.begin(), listed.end(), ie), listed.end()) << ie;
  }
  EXPECT_GT(found, 0);
}

TEST(ConstrainedList, AFullListStopsAtItsRoomWithCodeOne) {
  Lattice l(3);
  const std::vector<int> want = l.constrained();
  ASSERT_GT(want.size(), 3u);
  const int room = static_cast<int>(want.size()) - 2;
  const ListResult r = frocst_call(l, room);
  EXPECT_EQ(r.ierro, 1);
  EXPECT_EQ(r.necst, room);
  EXPECT_EQ(std::vector<int>(r.list.begin(), r.list.begin() + room),
            std::vector<int>(want.begin(), want.begin() + room));
  for (size_t i = room; i < r.list.size(); ++i) EXPECT_EQ(r.list[i], -7) << i;
  // A code the caller already holds survives a list that fits.
  EXPECT_EQ(frocst_call(l, l.k().nelem, 5).ierro, 5);
}

TEST(ConstrainedSwap, WithoutATaggedDomainSkipsWithMinusOne) {
  Lattice l(3);
  l.two_domains(0.5, {0, 0});
  const SwapResult r = swapcst_call(l);
  EXPECT_EQ(r.ierro, -1);
  EXPECT_EQ(r.nuncs, 0);
  EXPECT_EQ(r.necst, 0);
  EXPECT_EQ(r.out, " Skipped constrained removal for lack of bad cst. elements.\n");
}

TEST(ConstrainedSwap, CountsWhatTheSwapsRemoveAndLeavesASoundMesh) {
  struct Case {
    int swaps;
  };
  for (const Case& t : {Case{0}, Case{1}}) {
    SCOPED_TRACE(t.swaps);
    Lattice l(3);
    l.two_domains(0.5, {1, 0});
    l.o.io(DRAVIK_IOPT_VOL_SWAP) = t.swaps;
    const double volume = l.volume();
    const auto boundary = l.o.boundary_triangles();
    const int before = static_cast<int>(l.constrained().size());
    ASSERT_GT(before, 0);
    const SwapResult r = swapcst_call(l);
    const std::vector<int> after = l.constrained();
    EXPECT_EQ(r.ierro, 0);
    EXPECT_EQ(r.lecst, after);
    EXPECT_EQ(r.nuncs, before - static_cast<int>(after.size()));
    if (t.swaps == 0) {
      EXPECT_EQ(r.nuncs, 0);
    }
    const std::string line = "  " + std::to_string(before) + " ---> " +
                             std::to_string(after.size()) + " constrained tetrahedra.\n";
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    EXPECT_EQ(l.c().check(), "");
    EXPECT_NEAR(l.volume(), volume, 1e-12);
    EXPECT_EQ(l.o.boundary_triangles(), boundary);
  }
}

}  // namespace
}  // namespace dravik::test
