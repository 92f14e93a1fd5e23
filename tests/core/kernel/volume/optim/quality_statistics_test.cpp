// The quality statistics of an optimised region on the jittered lattice: the four classes
// against a recount from coordinates and domains, the bins' ends, empty classes, short tables,
// and the report of the constrained tetrahedra.
#include "core/kernel/volume/optim/quality_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "capture.h"
#include "core/kernel/volume/optim/constrained_tets.h"
#include "lattice_fixture.h"

namespace dravik::test {
namespace {

struct Stats {
  std::vector<double> r = std::vector<double>(100, -5.0);
  std::vector<int> i = std::vector<int>(100, -5);
};

void mark_optimised(Lattice& l) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  mrkoptimdomn(&k.nelem, &k.npoin, k.intmat.data(), c.tmark.data(), c.pmark.data(), &c.mark,
               &l.o.s.ndomn, c.coltet.data(), l.o.s.tagvol.data());
}

Stats class_stats(Lattice& l, double htar, int nstat = 93) {
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  Stats s;
  opt_qualstatsmrk(&k.npoin, &k.nelem, k.intmat.data(), c.d.lpoib.data(), c.tmark.data(),
                   c.pmark.data(), &c.mark, c.qelem.data(), c.helem.data(), &htar, &nstat,
                   s.r.data(), s.i.data());
  return s;
}

// Class of each live tetrahedron from coordinates and domains (0 for a dead slot).
std::vector<int> classes_of(Lattice& l) {
  const auto fixed = l.fixed_vertices();
  std::vector<int> cls(l.k().nelem + 1, 0);
  for (int ie = 1; ie <= l.k().nelem; ++ie) {
    if (!l.live(ie)) continue;
    int nb = 0, nf = 0;
    for (int j = 1; j <= 4; ++j) {
      nb += l.on_boundary(l.k().tet(j, ie));
      nf += fixed[l.k().tet(j, ie)];
    }
    cls[ie] = !l.tagged_tet(ie) ? 4 : nb == 4 ? 2 : nf == 4 ? 3 : 1;
  }
  return cls;
}

int bin_of(double q) {
  const double tops[19] = {2,   3,   4,   5,   6,   7,   8,   9,    10,  100,
                           1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e20};
  double low = 1;
  for (int b = 0; b < 19; ++b) {
    if (q > low && q <= tops[b]) return b;
    low = tops[b];
  }
  return -1;
}

TEST(QualityClasses, CountsAndFiguresMatchARecount) {
  Lattice l(4);
  l.two_domains(0.5, {1, 0});
  // Spread the qualities over several bins, with the bins' ends and an inverted tetrahedron.
  const double spread[] = {kRegularTet,        1e30,
                           2.0 * kRegularTet,  2.0000001 * kRegularTet,
                           55.0 * kRegularTet, 3e5 * kRegularTet};
  for (int ie = 1, s = 0; ie <= l.k().nelem; ie += 7, ++s) l.c().qelem[ie - 1] = spread[s % 6];
  mark_optimised(l);
  const double htar = 0.2;
  const Stats s = class_stats(l, htar);
  const auto cls = classes_of(l);
  int count[5] = {}, small[5] = {}, hist[5][19] = {};
  double qmin[5], qmax[5], qsum[5] = {}, hmin[5];
  std::fill(qmin, qmin + 5, 1e300);
  std::fill(qmax, qmax + 5, -1e300);
  std::fill(hmin, hmin + 5, 1e300);
  for (int ie = 1; ie <= l.k().nelem; ++ie) {
    const int c = cls[ie];
    if (c == 0) continue;
    const double q = l.c().qelem[ie - 1] / kRegularTet;
    // The height of the tetrahedron from its own geometry, in the metric I/s^2.
    const double h = std::sqrt(l.c().helem[ie - 1]);
    ++count[c];
    if (h < htar) ++small[c];
    if (bin_of(q) >= 0) ++hist[c][bin_of(q)];
    qmin[c] = std::min(qmin[c], q);
    qmax[c] = std::max(qmax[c], q);
    qsum[c] += q;
    hmin[c] = std::min(hmin[c], h);
  }
  ASSERT_GT(count[1], 0);
  ASSERT_GT(count[2], 0);
  ASSERT_GT(count[3], 0);
  ASSERT_GT(count[4], 0);
  const int count_slot[5] = {0, 1, 4, 5, 6};
  for (int c = 1; c <= 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.i[count_slot[c] - 1], count[c]);
    EXPECT_EQ(s.i[8 + c - 2], small[c]);
    EXPECT_DOUBLE_EQ(s.r[3 * (c - 1)], qmin[c]);
    EXPECT_NEAR(s.r[3 * (c - 1) + 1], qsum[c] / count[c], 1e-9 * qsum[c] / count[c]);
    EXPECT_DOUBLE_EQ(s.r[3 * (c - 1) + 2], qmax[c]);
    EXPECT_DOUBLE_EQ(s.r[13 + c - 2], hmin[c]);
    int binned = 0;
    for (int b = 0; b < 19; ++b) {
      EXPECT_EQ(s.i[17 + 19 * (c - 1) + b], hist[c][b]) << b;
      EXPECT_NEAR(s.r[17 + 19 * (c - 1) + b], 100.0 * hist[c][b] / count[c], 1e-12) << b;
      binned += hist[c][b];
    }
    EXPECT_LE(binned, count[c]);
  }
  EXPECT_EQ(s.i[6], l.k().nelem);
  EXPECT_EQ(s.r[16], htar);
  // Regular and inverted tetrahedra are in no bin: the bins hold fewer than the live ones.
  int all_binned = 0, regular_or_inverted = 0;
  for (int c = 1; c <= 4; ++c)
    for (int b = 0; b < 19; ++b) all_binned += s.i[17 + 19 * (c - 1) + b];
  for (int ie = 1; ie <= l.k().nelem; ++ie)
    regular_or_inverted += l.c().qelem[ie - 1] == kRegularTet || l.c().qelem[ie - 1] == 1e30;
  ASSERT_GT(regular_or_inverted, 0);
  EXPECT_EQ(all_binned, l.k().nelem - regular_or_inverted);
  // Slots 2 and 3: the tetrahedra worse than the worst of classes 2 and 3, when class 1 has one.
  int worse2 = 0, worse3 = 0;
  const bool counted = qmax[1] > qmax[2] || qmax[1] > qmax[3];
  for (int ie = 1; ie <= l.k().nelem; ++ie) {
    const double q = l.c().qelem[ie - 1] / kRegularTet;
    worse2 += counted && q > qmax[2];
    worse3 += counted && q > qmax[3];
  }
  EXPECT_EQ(s.i[1], worse2);
  EXPECT_EQ(s.i[2], worse3);
}

TEST(QualityClasses, EmptyClassesReportZeros) {
  struct Case {
    const char* name;
    bool split, mark;
    int empty;  // the class expected empty
  };
  for (const Case& t : {Case{"one domain: no class 3", false, true, 3},
                        Case{"nothing marked: no class 1", false, false, 1}}) {
    SCOPED_TRACE(t.name);
    Lattice l(3);
    if (t.mark)
      mark_optimised(l);
    else
      l.c().mark += 5;
    const Stats s = class_stats(l, 0.1);
    const int count_slot[5] = {0, 1, 4, 5, 6};
    EXPECT_EQ(s.i[count_slot[t.empty] - 1], 0);
    const int c = t.empty - 1;
    for (int k : {3 * c, 3 * c + 1, 3 * c + 2, 12 + c}) EXPECT_EQ(s.r[k], 0.0) << k + 1;
    for (int b = 0; b < 19; ++b) EXPECT_EQ(s.r[17 + 19 * c + b], 0.0) << 18 + 19 * c + b;
  }
}

TEST(QualityClasses, ShortTablesAreNotWritten) {
  Lattice l(2);
  mark_optimised(l);
  const Stats s = class_stats(l, 0.1, 92);
  for (int k = 0; k < 100; ++k) {
    EXPECT_EQ(s.r[k], -5.0);
    EXPECT_EQ(s.i[k], -5);
  }
}

TEST(ConstrainedReport, ReportsExactlyTheConstrainedTets) {
  Lattice l(3);
  l.two_domains(0.5, {1, 0});
  mark_optimised(l);
  const std::vector<int> want = l.constrained();
  ASSERT_GT(want.size(), 0u);
  KernelMesh& k = l.k();
  CavityMesh& c = l.c();
  int nstat = 5;
  std::vector<double> rstat(5, 0.0);
  capture_stdout([&] {
    consthistelmqua(&k.npoin, &k.nelem, k.intmat.data(), c.coltet.data(), k.esuel.data(),
                    c.d.lpoib.data(), &c.mark, c.pmark.data(), c.tmark.data(), k.coord.data(),
                    c.velem.data(), c.qelem.data(), c.helem.data(), &nstat, rstat.data());
  });
  std::vector<int> stamped;
  double qmax = 0, qsum = 0;
  for (int ie = 1; ie <= k.nelem; ++ie)
    if (c.tmark[ie - 1] == c.mark) stamped.push_back(ie);
  for (int ie : want) {
    qmax = std::max(qmax, c.qelem[ie - 1] / kRegularTet);
    qsum += c.qelem[ie - 1] / kRegularTet;
  }
  EXPECT_EQ(stamped, want);
  EXPECT_NEAR(rstat[0], qsum / want.size(), 1e-9);
  EXPECT_NEAR(rstat[1], qmax, 1e-9);
}

}  // namespace
}  // namespace dravik::test
