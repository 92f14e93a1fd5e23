// Blob construction on a cube lattice against brute-force balls: layered growth, seeds, the
// threshold list, capacity codes and the removal of tetrahedra.
#include <gtest/gtest.h>

#include <map>

#include "blob_fixture.h"
#include "capture.h"

namespace {

using namespace dravik::test;
using namespace dravik::test::blob;

// A tetrahedron of cube_mesh(n) with exactly one interior vertex, the lowest numbered such.
int tet_with_interior(const BlobCase& b, int want) {
  for (int ie = 1; ie <= b.m.nelem; ++ie) {
    int n = 0;
    for (int j = 1; j <= 4; ++j) n += b.interior(b.m.tet(j, ie)) ? 1 : 0;
    if (n == want) return ie;
  }
  return 0;
}

TEST(BlobGrowth, TwoLayersAddTheBallsOfTheSeedThenOfTheNewTetrahedra) {
  BlobCase b(topo::cube_mesh(4), 400, 100);
  const int seed = tet_with_interior(b, 1);
  ASSERT_GT(seed, 0);
  b.seed(seed);
  const int mark0 = b.m.mark;
  int nnew = -1;
  ASSERT_EQ(b.grow(2, &nnew), 0);
  const std::set<int> v1 = b.interior_of({seed});
  const std::set<int> t1 = b.balls(v1);
  std::set<int> v2 = b.interior_of(t1);
  const std::set<int> t2 = b.balls(v2);
  EXPECT_EQ(b.verts(), v2);
  EXPECT_EQ(b.tets(), t2);
  EXPECT_EQ(b.neopt, int(t2.size())) << "a tetrahedron listed twice";
  EXPECT_EQ(nnew, int(t2.size() - t1.size()));
  // The seed's interior vertex moves first, and the seed stays first.
  EXPECT_EQ(b.lpopt[0], *v1.begin());
  EXPECT_EQ(b.leopt[0], seed);
  // Tetrahedra reached from several new vertices carry every number.
  EXPECT_EQ(opmat_faults(b), 0);
  int multi = 0;
  for (int k = 0; k < b.neopt; ++k) {
    int n = 0;
    for (int j = 0; j < 4; ++j) n += b.opmat[4 * k + j] >= 1 ? 1 : 0;
    multi += n >= 2 ? 1 : 0;
  }
  EXPECT_GT(multi, 0);
  // Every stamp lies below the next base.
  EXPECT_GT(b.m.mark, mark0);
  for (int ie = 1; ie <= b.m.nelem; ++ie) {
    EXPECT_LE(b.elgllc[ie - 1], b.m.mark);
    EXPECT_LE(b.m.tmark[ie - 1], b.m.mark);
  }
  for (int ip = 1; ip <= b.m.npoin; ++ip) EXPECT_LE(b.m.pmark[ip - 1], b.m.mark);
}

TEST(BlobGrowth, CapacitiesAndLayerCountGiveTheirCodes) {
  struct Case {
    const char* name;
    int meopt, mpopt, nbext, code;
    const char* says;
  };
  const Case cases[] = {
      {"meopt full", 5, 100, 2, 1, "extend meopt in extblobvolball"},
      {"mpopt full", 400, 3, 2, 2, "increase mpopt in extblobvolball"},
      {"no layer", 400, 100, 0, 1, ""},
  };
  for (const Case& c : cases) {
    BlobCase b(topo::cube_mesh(4), c.meopt, c.mpopt);
    b.seed(tet_with_interior(b, 1));
    int nnew = 0, code = -1;
    const std::string out = capture_stdout([&] { code = b.grow(c.nbext, &nnew); });
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ": " << out;
    EXPECT_LE(b.neopt, c.meopt) << c.name;
    EXPECT_LE(b.npopt, c.mpopt) << c.name;
  }
}

TEST(BlobGrowth, WorstSeedSkipsTetrahedraWithoutInteriorVertex) {
  BlobCase b(topo::cube_mesh(3), 400, 100);
  std::vector<double> qelem(b.m.nelem, 30.0);
  const int all_boundary = tet_with_interior(b, 0);
  const int one_interior = tet_with_interior(b, 1);
  ASSERT_GT(all_boundary, 0);
  qelem[all_boundary - 1] = 900.0;
  qelem[one_interior - 1] = 500.0;
  // The element map is a work array of other passes: whatever it holds above the stamp.
  for (int ie = 1; ie <= b.m.nelem; ++ie) b.elgllc[ie - 1] = b.m.mark + 3 + (ie * 7919) % 50;
  int ierro = -1, nbext = 1;
  const std::string out = capture_stdout([&] {
    blobworst(&b.m.npoin, &b.m.nelem, &b.m.nnode, b.m.im(), b.m.ev(), qelem.data(),
              b.m.pmark.data(), b.m.tmark.data(), &b.m.mark, b.m.lpoib.data(), b.m.base.data(),
              &b.meopt, &b.mpopt, &b.neopt, &b.npopt, b.leopt.data(), b.lpopt.data(),
              b.opmat.data(), b.elgllc.data(), &nbext, &ierro);
  });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(b.leopt[0], one_interior);
  EXPECT_EQ(b.tets(), b.balls(b.interior_of({one_interior})));
  EXPECT_EQ(opmat_faults(b), 0);
  EXPECT_NE(out.find("Element"), std::string::npos);

  // A lattice of one cell has no interior vertex at all.
  BlobCase c(topo::cube_mesh(1), 40, 10);
  std::vector<double> q1(c.m.nelem, 30.0);
  const std::string none = capture_stdout([&] {
    blobworst(&c.m.npoin, &c.m.nelem, &c.m.nnode, c.m.im(), c.m.ev(), q1.data(), c.m.pmark.data(),
              c.m.tmark.data(), &c.m.mark, c.m.lpoib.data(), c.m.base.data(), &c.meopt, &c.mpopt,
              &c.neopt, &c.npopt, c.leopt.data(), c.lpopt.data(), c.opmat.data(), c.elgllc.data(),
              &nbext, &ierro);
  });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(c.leopt[0], 0);
  EXPECT_EQ(none, " COULD NOT FIND TET WITH INTERIOR VERTICES TO OPTIMIZE \n");
}

TEST(BlobGrowth, ThresholdListKeepsOneSlotFree) {
  const int nelem = 200;
  std::vector<double> qelem(nelem, 20.0);
  std::vector<int> over;
  for (int ie = 1; ie <= nelem; ++ie)
    if (ie % 4 != 0) {  // 150 over the threshold
      qelem[ie - 1] = 20.784609690826528 * 3.0;
      over.push_back(ie);
    }
  ASSERT_EQ(over.size(), 150u);
  const double thres = 2.0;
  int mbdel = 100, nbdel = -1;
  std::vector<int> lbdel(100, 0);
  qualsoverx(&nelem, qelem.data(), &thres, &mbdel, &nbdel, lbdel.data());
  EXPECT_EQ(nbdel, 99);
  EXPECT_EQ(std::vector<int>(lbdel.begin(), lbdel.begin() + 99),
            std::vector<int>(over.begin(), over.begin() + 99));
  EXPECT_EQ(lbdel[99], 0);
  mbdel = 0;
  nbdel = 7;
  qualsoverx(&nelem, qelem.data(), &thres, &mbdel, &nbdel, lbdel.data());
  EXPECT_EQ(nbdel, 7);
}

TEST(BlobGrowth, RemovalLeavesADenseBlobWithMatchingColumns) {
  BlobCase b(topo::cube_mesh(4), 400, 100);
  b.seed(tet_with_interior(b, 1));
  int nnew = 0;
  ASSERT_EQ(b.grow(2, &nnew), 0);
  const int neop0 = b.neopt, npop0 = b.npopt;
  // Drop two tetrahedra of the outer layer: one early in the list (a hole the tail fills)
  // and one near its end.
  std::vector<int> lkeep(neop0, 1);
  std::set<int> dropped;
  const int ne1 = neop0 - nnew;  // the first layer
  for (int k : {ne1 + 1, neop0 - 2}) {
    lkeep[k - 1] = 0;
    dropped.insert(b.leopt[k - 1]);
  }
  // Brute force: a vertex of a dropped tetrahedron stops moving; a tetrahedron stays when it
  // is kept and still holds a moving vertex.
  std::set<int> moving = b.verts();
  for (int t : dropped)
    for (int j = 1; j <= 4; ++j) moving.erase(b.m.tet(j, t));
  std::set<int> stay;
  for (int k = 1; k <= neop0; ++k) {
    const int t = b.leopt[k - 1];
    if (dropped.count(t)) continue;
    for (int j = 1; j <= 4; ++j)
      if (moving.count(b.m.tet(j, t))) stay.insert(t);
  }
  ASSERT_FALSE(stay.empty());
  ASSERT_LT(stay.size(), size_t(neop0));
  std::vector<int> lfree(neop0, 0);
  int ierro = -1;
  capture_stdout([&] {
    blobelim(&neop0, &npop0, &b.neopt, &b.npopt, b.leopt.data(), b.lpopt.data(), b.opmat.data(),
             &b.meopt, lkeep.data(), lfree.data(), &ierro);
  });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(b.neopt, int(stay.size()));
  EXPECT_EQ(b.tets(), stay) << "leopt must hold mesh numbers of the kept tetrahedra";
  EXPECT_EQ(b.verts(), moving);
  EXPECT_EQ(b.npopt, int(moving.size()));
  EXPECT_EQ(opmat_faults(b), 0);
  // Numbers in order of first use.
  int next = 1;
  for (int k = 0; k < b.neopt; ++k)
    for (int j = 0; j < 4; ++j) {
      const int g = b.opmat[4 * k + j];
      if (g < 1) continue;
      EXPECT_LE(g, next);
      if (g == next) ++next;
    }
  // Each freed local number once.
  std::set<int> freed(lfree.begin(), lfree.begin() + (neop0 - b.neopt));
  EXPECT_EQ(freed.size(), size_t(neop0 - b.neopt));
}

}  // namespace
