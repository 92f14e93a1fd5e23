// The printed histograms of element quality, surface quality and edge length: golden reports
// of the ideal elements, the row bounds (open below, closed above), the extremes rule, the
// selections with their returned statistics, and the edge lengths of real meshes in the metric
// their own elements imply.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/metric_algebra/element_metric.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/report/length_histograms.h"
#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/services/report/surface_histograms.h"
#include "core/kernel/services/topology/topology.h"
#include "mesh_fixtures.h"

namespace histograms_test {

namespace {

using dravik::detail::kInvTetQuality;
using dravik::detail::kInvTriQuality;
using dravik::test::capture_stdout;

const double kRoot3 = std::sqrt(3.0);
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::vector<double> kRegularTet = {0,   0,          0, 1,   0,          0,
                                         0.5, kRoot3 / 2, 0, 0.5, kRoot3 / 6, std::sqrt(2.0 / 3)};
const std::vector<double> kIdentity4 = {1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1,
                                        1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1};

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The count printed on the row that starts with `label`; -1 when the row is not printed.
int row_count(const std::string& out, const std::string& label) {
  for (const std::string& l : lines(out))
    if (l.rfind(label, 0) == 0 && l.size() == label.size() + 30)
      return std::stoi(l.substr(label.size(), 15));
  return -1;
}

// A raw value whose normalised value is exactly q (the reports multiply by the factor).
double raw_for(double q, double factor) {
  double x = q / factor;
  for (int k = 0; k < 64 && x * factor != q; ++k)
    x = std::nextafter(x, x * factor < q ? 1e300 : -1e300);
  EXPECT_EQ(x * factor, q);
  return x;
}

// One element slot per quality, all live, no neighbour data.
struct Tets {
  std::vector<int> intmat;
  std::vector<double> qelem, velem, helem;
  std::vector<int> tmark, lpoib = std::vector<int>(4, 1);
  explicit Tets(const std::vector<double>& q) : qelem(q) {
    for (size_t i = 0; i < q.size(); ++i) intmat.insert(intmat.end(), {1, 2, 3, 4});
    velem.assign(q.size(), 1.0);
    helem.assign(q.size(), 1.0);
    tmark.assign(q.size(), 7);
  }
  int n() const { return static_cast<int>(qelem.size()); }
  std::string qua() {
    const int npoin = 4, nelem = n();
    return capture_stdout(
        [&] { histelmqua(&npoin, &nelem, nullptr, qelem.data(), intmat.data()); });
  }
  std::string mrk(std::vector<double>& rstat, int mark = 7, int nstat = 5) {
    const int npoin = 4, nelem = n();
    return capture_stdout([&] {
      histelmquamrk(&npoin, &nelem, nullptr, velem.data(), qelem.data(), helem.data(),
                    intmat.data(), &mark, tmark.data(), &nstat, rstat.data());
    });
  }
  std::string interface() {
    const int npoin = 4, nelem = n();
    return capture_stdout(
        [&] { histelmquaint(&npoin, &nelem, nullptr, lpoib.data(), qelem.data(), intmat.data()); });
  }
};

// The raw quality qualtet gives the regular tetrahedron, and its squared height and volume.
struct RegularTet {
  double velem = 0, qelem = 0, helem = 0;
  RegularTet() {
    const int ndimn = 3, nnode = 4, nnmet = 6, npoin = 4, one = 1, icrit = 1, is[4] = {1, 2, 3, 4};
    const double htar2 = -1;
    int iroff = 0;
    qualtet(&ndimn, &nnode, &nnmet, &npoin, &one, &one, &one, is, kRegularTet.data(),
            kIdentity4.data(), &velem, &qelem, &helem, &iroff, &icrit, &htar2);
  }
};

TEST(ElementHistogram, RegularTetrahedronGoldenReport) {
  const RegularTet reg;
  Tets t({reg.qelem});
  const std::string want =
      "  -- Element quality\n"
      "     Minimum     1.0000000000000000       Elem.            1\n"
      "     Average     1.0000000000000000     \n"
      "  -- histogram \n"
      "         1  < Q < 2                   1       100.00 %\n";
  EXPECT_EQ(t.qua(), want);
  // Every element stamped: the same report, and its statistics returned.
  t.velem[0] = reg.velem;
  t.helem[0] = reg.helem;
  std::vector<double> rstat(5, -7);
  EXPECT_EQ(t.mrk(rstat), want);
  EXPECT_EQ(rstat[0], 1.0);
  EXPECT_EQ(rstat[1], 0.0);  // the only element took the minimum
  EXPECT_EQ(rstat[2], 100.0);
  EXPECT_NEAR(rstat[3], std::sqrt(2.0 / 3), 1e-15);
  EXPECT_EQ(rstat[4], reg.velem);
  EXPECT_EQ(t.interface(),
            "  -- Element quality on Interface Surface-Volume            1\n"
            "     Minimum     1.0000000000000000       Elem.            1\n"
            "     Average     1.0000000000000000     \n"
            "  -- histogram \n"
            "         1  < Q < 2                   1       100.00 %\n");
}

TEST(ElementHistogram, RowsAreOpenBelowAndClosedAbove) {
  const struct {
    double q;
    const char* label;
  } cases[] = {
      {2, "         1  < Q < 2     "},    {10, "         9  < Q < 10    "},
      {100, "        10  < Q < 100   "},  {2.5, "         2  < Q < 3     "},
      {5e6, "      10^6  < Q < 10^7  "},  {5e7, "      10^7  < Q < 10^8  "},
      {1e10, "      10^9  < Q < 10^10 "}, {1e15, "      10^10 < Q         "},
      {2e20, "      10^9  < Q < 10^10 "}, {-1, "      10^9  < Q < 10^10 "},
      {kNaN, "      10^9  < Q < 10^10 "},
  };
  for (const auto& c : cases) {
    // A regular element keeps row 1 printed; the value under test is the second.
    Tets t({12 * kRoot3, std::isnan(c.q) ? kNaN : raw_for(c.q, kInvTetQuality)});
    const std::string out = t.qua();
    const bool first_row = std::string(c.label) == "         1  < Q < 2     ";
    EXPECT_EQ(row_count(out, c.label), first_row ? 2 : 1) << c.q << "\n" << out;
    EXPECT_EQ(row_count(out, "         1  < Q < 2     "), first_row ? 2 : 1) << out;
  }
  // The surface report shares the table.
  const std::vector<int> bface = {1, 2, 3, 0};
  const double q = raw_for(10, kInvTriQuality);
  const int npoin = 3, nface = 1;
  const std::string out =
      capture_stdout([&] { histfacqua(&npoin, &nface, nullptr, &q, bface.data()); });
  EXPECT_EQ(row_count(out, "         9  < Q < 10    "), 1) << out;
  EXPECT_EQ(row_count(out, "         1  < Q < 2     "), 0) << out;
}

TEST(ElementHistogram, ExtremesFollowTheMinimumFirstRule) {
  const double f = 1 / kInvTetQuality;
  // Decreasing: every element lowers the minimum, none is the maximum.
  std::string out = Tets({3 * f, 2 * f, 1.5 * f}).qua();
  EXPECT_EQ(out.find("Maximum"), std::string::npos) << out;
  EXPECT_NE(out.find("     Minimum     1.5000000000000000       Elem.            3\n"),
            std::string::npos)
      << out;
  // A later element of higher value is the maximum.
  out = Tets({3 * f, 2 * f, 4 * f}).qua();
  EXPECT_NE(out.find("     Maximum     4.0000000000000000       Elem.            3\n"),
            std::string::npos)
      << out;
  // A first value at or above 1e10 cannot lower the starting minimum: it is the maximum.
  out = Tets({raw_for(1e10, kInvTetQuality), 1.5 * f}).qua();
  EXPECT_NE(out.find("Maximum     10000000000.000000       Elem.            1"), std::string::npos)
      << out;
  // An inverted element: the maximum, counted in row 18, dominating the average.
  const RegularTet reg;
  out = Tets({reg.qelem, 1e30, reg.qelem}).qua();
  EXPECT_NE(out.find("     Maximum      4.8112522432468814E+28  Elem.            2\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(row_count(out, "      10^9  < Q < 10^10 "), 1);
  EXPECT_EQ(row_count(out, "         1  < Q < 2     "), 2);
}

TEST(ElementHistogram, SelectionsSkipDeadSlotsAndEmptyOnesPrintNothing) {
  const double f = 1 / kInvTetQuality;
  Tets t({2.5 * f, 1.2 * f, 1.1 * f});
  t.intmat[4] = 0;  // slot 2 is dead
  t.tmark[2] = 3;   // slot 3 lacks the stamp
  t.helem = {0.25, 1e-6, 1e-8};
  t.velem = {2.0, -5.0, -6.0};
  std::vector<double> rstat(5, -7);
  const std::string out = t.mrk(rstat);
  EXPECT_NE(out.find("     Minimum     2.5000000000000000       Elem.            1\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(row_count(out, "         2  < Q < 3     "), 1);
  EXPECT_EQ(rstat, (std::vector<double>{2.5, 0.0, 0.0, 0.5, 2.0}));
  // Only the slots the caller declared are written.
  std::vector<double> two(5, -7);
  t.mrk(two, 7, 2);
  EXPECT_EQ(two, (std::vector<double>{2.5, 0.0, -7, -7, -7}));
  // No stamped element: silent, but the statistics say so.
  EXPECT_EQ(t.mrk(rstat, 99), "");
  EXPECT_EQ(rstat[1], 0.0);
  EXPECT_EQ(rstat[3], 1e15);
  EXPECT_EQ(rstat[4], 1e30);
  // No element at all: silent, statistics untouched.
  Tets none({});
  std::vector<double> kept(5, -7);
  EXPECT_EQ(none.mrk(kept), "");
  EXPECT_EQ(kept, std::vector<double>(5, -7));
  EXPECT_EQ(none.qua(), "");
  // Interface: a negative boundary index still marks the boundary; an interior element is out.
  Tets in({1.2 * f, 1.3 * f});
  in.intmat = {1, 2, 3, 4, 5, 6, 7, 8};
  in.lpoib = {0, 0, -3, 0, 0, 0, 0, 0};
  const std::string io = in.interface();
  EXPECT_EQ(io.rfind("  -- Element quality on Interface Surface-Volume            1\n", 0), 0u)
      << io;
  in.lpoib[2] = 0;
  EXPECT_EQ(in.interface(), "");
}

TEST(ElementHistogram, VolumeRatioToNeighbours) {
  // Three tetrahedra in a row, the last twice as large; a fourth without neighbours.
  const std::vector<int> intmat(16, 1);
  const std::vector<int> esuel = {2, 0, 0, 0, 1, 3, 0, 0, 2, 0, -1, 0, 0, -2, -3, 0};
  const std::vector<double> velem = {1, 1, 2, 1e-3};
  const int nelem = 4;
  const std::string out =
      capture_stdout([&] { histelmvol(&nelem, intmat.data(), esuel.data(), velem.data()); });
  EXPECT_EQ(out,
            "  -- Element volume ratio \n"
            "     Maximum     2.0000000000000000       Elem.            2\n"
            "     Minimum     1.0000000000000000       Elem.            1\n"
            "     Average     1.6666666666666667     \n"
            "  -- histogram \n"
            "         1  < R < 2                   3       100.00 %\n");
}

// Curved qualities are 1 for the equilateral triangle already: reported as they are.
TEST(SurfaceHistogram, CurvedQualitiesAreReportedOnTheirOwnScale) {
  const std::vector<int> bface = {1, 2, 3, 1, 1, 3, 4, 1, 2, 3, 4, 1};
  const std::vector<double> qface = {1.0, 1.5, 40.0};
  const std::string out = capture_stdout(
      [&] { dravik::detail::report_curved_face_quality(3, qface.data(), bface.data()); });
  EXPECT_NE(out.find("     Maximum     40.000000000000000       Elem.            3\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("     Minimum     1.0000000000000000       Elem.            1\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("         1  < Q < 2                   2        66.67 %\n"), std::string::npos)
      << out;
}

TEST(SurfaceHistogram, GoldenReportAndSelections) {
  // The four faces of the regular tetrahedron, one dead, one degenerate.
  std::vector<int> bface = {3, 2, 4, 1, 1, 3, 4, 1, 2, 1, 4, 1, 1, 2, 3, 1};
  const int ndimn = 3, nnode = 4, nnmet = 6, npoin = 4, nface = 4, one = 1, icrit = 1;
  std::vector<double> aface(4), qface(4);
  qualfa(&ndimn, &nnode, &nnmet, &npoin, &nface, &one, &nface, bface.data(), kRegularTet.data(),
         kIdentity4.data(), aface.data(), qface.data(), &icrit);
  const int single = 1;
  EXPECT_EQ(
      capture_stdout([&] { histfacqua(&npoin, &single, nullptr, qface.data(), bface.data()); }),
      "  -- Surface element quality\n"
      "     Minimum     1.0000000000000000       Elem.            1\n"
      "     Average     1.0000000000000000     \n"
      "  -- histogram \n"
      "         1  < Q < 2                   1       100.00 %\n");
  bface[4] = 0;
  qface[2] = 1e30;
  const std::string all =
      capture_stdout([&] { histfacqua(&npoin, &nface, nullptr, qface.data(), bface.data()); });
  EXPECT_NE(all.find("     Maximum      2.8867513459481287E+29  Elem.            3\n"),
            std::string::npos)
      << all;
  EXPECT_EQ(row_count(all, "         1  < Q < 2     "), 2);
  EXPECT_EQ(row_count(all, "      10^9  < Q < 10^10 "), 1);
  EXPECT_NE(all.find("      10^9  < Q < 10^10               1        33.33 %\n"),
            std::string::npos);

  // Stamps.
  const std::vector<int> fmark = {5, 5, 4, 5};
  const int mark = 5, none = 6;
  const std::string mk = capture_stdout([&] {
    histfacquamrk(&npoin, &nface, nullptr, qface.data(), bface.data(), &mark, fmark.data());
  });
  EXPECT_EQ(row_count(mk, "         1  < Q < 2     "), 2) << mk;
  EXPECT_EQ(row_count(mk, "      10^9  < Q < 10^10 "), -1) << mk;
  EXPECT_EQ(capture_stdout([&] {
              histfacquamrk(&npoin, &nface, nullptr, qface.data(), bface.data(), &none,
                            fmark.data());
            }),
            "");

  // Fixed surfaces: only the flag 1 excludes; a reference outside the table is not fixed.
  const std::vector<int> lfasu = {1, 2, 3, 9};
  const std::vector<int> fxsrf = {1, 2, 1};
  const int nsurf = 3;
  const std::string fx = capture_stdout([&] {
    histfacquafx(&npoin, &nface, nullptr, qface.data(), bface.data(), lfasu.data(), &nsurf,
                 fxsrf.data());
  });
  EXPECT_EQ(row_count(fx, "         1  < Q < 2     "), 1) << fx;  // face 4
  EXPECT_EQ(row_count(fx, "      10^9  < Q < 10^10 "), -1) << fx;
  const std::vector<int> all_fixed = {1, 1, 1};
  const std::vector<int> refs = {1, 2, 3, 3};
  EXPECT_EQ(capture_stdout([&] {
              histfacquafx(&npoin, &nface, nullptr, qface.data(), bface.data(), refs.data(), &nsurf,
                           all_fixed.data());
            }),
            "");
}

// Edges between given points, measured in given metrics.
struct Edges {
  std::vector<double> coord, met;
  std::vector<int> inpoed, lpoib;
  int add_point(double x, double y, double z, double lambda = 1) {
    coord.insert(coord.end(), {x, y, z});
    met.insert(met.end(), {lambda, 0, 0, lambda, 0, lambda});
    lpoib.push_back(0);
    return static_cast<int>(lpoib.size());
  }
  void add(int a, int b) { inpoed.insert(inpoed.end(), {a, b}); }
  int npoin() const { return static_cast<int>(lpoib.size()); }
  int nedge() const { return static_cast<int>(inpoed.size() / 2); }
  std::string all() {
    const int np = npoin(), ne = nedge(), law = 1;
    return capture_stdout(
        [&] { histlenedg(&np, &ne, coord.data(), met.data(), inpoed.data(), &law); });
  }
  std::string stat(std::vector<double>& rstat, int nstat = 4) {
    const int np = npoin(), ne = nedge(), law = 1;
    return capture_stdout([&] {
      histlenedgstat(&np, &ne, coord.data(), met.data(), inpoed.data(), &law, &nstat, rstat.data());
    });
  }
  std::string vol() {
    const int np = npoin(), ne = nedge(), law = 1;
    return capture_stdout([&] {
      histlenedgvol(&np, &ne, coord.data(), met.data(), inpoed.data(), lpoib.data(), &law);
    });
  }
  std::string srf() {
    const int np = npoin(), ne = nedge(), law = 1;
    return capture_stdout([&] {
      histlenedgsrf(&np, &ne, coord.data(), met.data(), inpoed.data(), lpoib.data(), &law);
    });
  }
};

TEST(LengthHistogram, SingleUnitEdgeGoldenReport) {
  Edges e;
  e.add_point(0, 0, 0, 0.25);
  e.add_point(0, 2, 0, 0.25);
  e.add(1, 2);
  const std::string want =
      "  -- Riemannian Edges length  \n"
      "     Max. R-length     1.0000000000000000       Edge            1           2\n"
      "     Average length     1.0000000000000000     \n"
      "  -- Unit length edges \n"
      "      0.71 < L < 1.41              1       100.00 %\n"
      "  -- histogram \n"
      "      0.90 < L < 1.11              1       100.00 %\n"
      "  -- Euclidean Edges length  \n"
      "     Max. E-length     2.0000000000000000       Edge            1           2\n";
  EXPECT_EQ(e.all(), want);
  std::vector<double> rstat(4, -7);
  EXPECT_EQ(e.stat(rstat), want);
  EXPECT_EQ(rstat, (std::vector<double>{1e30, 1, 100, 100}));
  std::vector<double> one(4, -7);
  e.stat(one, 1);
  EXPECT_EQ(one, (std::vector<double>{1e30, -7, -7, -7}));
  // No edge: silent, statistics untouched.
  Edges none;
  std::vector<double> kept(4, -7);
  EXPECT_EQ(none.stat(kept), "");
  EXPECT_EQ(kept, std::vector<double>(4, -7));
  EXPECT_EQ(none.all(), "");
}

TEST(LengthHistogram, RowBoundsAndTheUnitRange) {
  // Every bound exactly, each as one edge from the origin along x in the identity.
  const std::map<double, const char*> rows = {
      {0.2, "      0.00 < L < 0.20"},  {0.5, "      0.20 < L < 0.50"},
      {0.71, "      0.50 < L < 0.71"}, {0.9, "      0.71 < L < 0.90"},
      {1.11, "      0.90 < L < 1.11"}, {1.41, "      1.11 < L < 1.41"},
      {2.0, "      1.41 < L < 2.00"},  {5.0, "      2.00 < L < 5.00"},
      {7.0, "      5.   < L       "}};
  for (const auto& [len, label] : rows) {
    Edges e;
    const int a = e.add_point(0, 0, 0);
    e.add(a, e.add_point(len, 0, 0));
    const std::string out = e.all();
    EXPECT_EQ(row_count(out, label), 1) << len << "\n" << out;
    const bool unit = len > 0.71 && len <= 1.41;
    EXPECT_EQ(row_count(out, "      0.71 < L < 1.41"), unit ? 1 : 0) << len << "\n" << out;
  }
  // Increasing lengths: each edge raises the maximum, so no minimum line.
  Edges inc;
  const int o = inc.add_point(0, 0, 0);
  for (double x : {0.5, 1.0, 3.0}) inc.add(o, inc.add_point(x, 0, 0));
  const std::string out = inc.all();
  EXPECT_EQ(out.find("Min. R-length"), std::string::npos) << out;
  EXPECT_EQ(out.find("Min. E-length"), std::string::npos) << out;
  EXPECT_NE(
      out.find("     Max. R-length     3.0000000000000000       Edge            1           4"),
      std::string::npos)
      << out;
}

TEST(LengthHistogram, NullLengthIsReportedAndCounted) {
  Edges e;
  const int a = e.add_point(0, 0, 0), b = e.add_point(1, 0, 0);
  const int c = e.add_point(0, 1, 0, 0), d = e.add_point(0, 2, 0, 0);  // a null metric
  e.add(a, b);
  e.add(c, d);
  const std::string out = e.all();
  const auto l = lines(out);
  ASSERT_GE(l.size(), 10u) << out;
  EXPECT_EQ(l[0], "  ## ERROR : HISTLENEDG: WRONG DISTANCE ");
  EXPECT_EQ(l[1], "  MUSTE BE > 0");
  EXPECT_EQ(l[2].rfind("  Pt1 = [", 0), 0u) << l[2];
  EXPECT_EQ(l[3].rfind("  Pt2 = [", 0), 0u) << l[3];
  EXPECT_EQ(l[4].rfind("Met1 = [", 0), 0u) << l[4];
  EXPECT_EQ(l[7].rfind("Met2 = [", 0), 0u) << l[7];
  EXPECT_EQ(row_count(out, "      0.00 < L < 0.20"), 1) << out;
  EXPECT_NE(
      out.find("     Min. R-length    0.00000000000000000       Edge            3           4"),
      std::string::npos)
      << out;
}

TEST(LengthHistogram, VolumeAndSurfaceSelectionsAreComplementary) {
  Edges e;
  const int a = e.add_point(0, 0, 0), b = e.add_point(1, 0, 0), c = e.add_point(0, 1, 0),
            d = e.add_point(0, 0, 3);
  e.lpoib = {1, 2, -1, 0};
  e.add(a, b);  // surface
  e.add(a, c);  // volume: a negative index is off the boundary
  e.add(b, d);  // volume
  const std::string v = e.vol(), s = e.srf();
  EXPECT_EQ(row_count(v, "      0.71 < L < 1.41"), 1) << v;
  EXPECT_NE(v.find("      0.71 < L < 1.41              1        50.00 %\n"), std::string::npos);
  EXPECT_NE(s.find("      0.71 < L < 1.41              1       100.00 %\n"), std::string::npos);
  e.lpoib = {0, 0, 0, 0};
  EXPECT_EQ(e.srf(), "");
  const int np = e.npoin(), ne = e.nedge(), law = 1;
  const std::vector<int> conpo = {1, 1, 0, 1};
  const std::string con = capture_stdout([&] {
    histlenedgcon(&np, &ne, e.coord.data(), e.met.data(), e.inpoed.data(), conpo.data(), &law);
  });
  EXPECT_NE(con.find("      0.71 < L < 1.41              1        50.00 %\n"), std::string::npos)
      << con;
}

TEST(LengthHistogram, MappedReportMeasuresSurfaceEdgesAcrossTheEdge) {
  // Size 0.01 across the plane z = 0 at two surface points; the edge leaves that plane at 45
  // degrees. Turned to the edge, the metric measures it with its tangential size 1.
  Edges anis, iso;
  for (Edges* e : {&anis, &iso}) {
    e->add_point(0, 0, 0);
    e->add_point(std::sqrt(0.5), 0, std::sqrt(0.5));
    e->add(1, 2);
  }
  for (int p = 0; p < 2; ++p) anis.met[6 * p + 5] = 1e4;
  const std::vector<int> bconi = {1, 0, 0, 2, 5, 2, 0, 0, 2, 5}, lpoib = {1, 2};
  const std::vector<double> bconr = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const auto mapped = [&](int imap, int ledge) {
    const int law = 1, five = 5, np = 2, nb = 2, ne = 1;
    return capture_stdout([&] {
      kro_histlenedgmap(&law, &imap, &five, &five, &np, &nb, lpoib.data(), bconi.data(),
                        bconr.data(), &ne, anis.coord.data(), anis.met.data(), anis.inpoed.data(),
                        &ledge);
    });
  };
  EXPECT_EQ(mapped(1, -1), iso.all());
  // Unmapped, or not a surface edge: the plain report.
  EXPECT_EQ(mapped(0, -1), anis.all());
  EXPECT_EQ(mapped(1, 3), anis.all());
}

// The unique edges of a kernel mesh.
std::vector<int> edges_of(dravik::test::KernelMesh& m, int& nedge) {
  const int ndimn = 3, nnode = 4, medge = 8 * m.npoin + 100;
  std::vector<int> inpoed(2 * medge), lhelp(m.npoin), lhel2(m.npoin);
  int ierro = -1;
  getedge3_el(&ndimn, &nnode, &m.npoin, &m.nface, &m.nelem, &medge, &nedge, m.bf(), m.im(),
              inpoed.data(), lhelp.data(), lhel2.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  return inpoed;
}

TEST(LengthHistogram, CubeCellsInTheirSizeMetric) {
  // Cells of size 1/4 in the metric 16 I: axis edges have length 1, face diagonals sqrt 2,
  // body diagonals sqrt 3, all counted from the list itself.
  dravik::test::KernelMesh m = dravik::test::make_cube(4);
  int nedge = 0;
  std::vector<int> inpoed = edges_of(m, nedge);
  std::vector<double> met;
  for (int p = 0; p < m.npoin; ++p) met.insert(met.end(), {16, 0, 0, 16, 0, 16});
  int axis = 0;
  for (int i = 0; i < nedge; ++i) {
    const double* p = m.xyz(inpoed[2 * i]);
    const double* q = m.xyz(inpoed[2 * i + 1]);
    int moved = 0;
    for (int k = 0; k < 3; ++k) moved += std::fabs(p[k] - q[k]) > 1e-12;
    axis += moved == 1;
  }
  const int law = 1, nstat = 4;
  std::vector<double> rstat(4);
  const std::string out = capture_stdout([&] {
    histlenedgstat(&m.npoin, &nedge, m.coord.data(), met.data(), inpoed.data(), &law, &nstat,
                   rstat.data());
  });
  EXPECT_EQ(row_count(out, "      0.90 < L < 1.11"), axis) << out;
  EXPECT_EQ(row_count(out, "      1.41 < L < 2.00"), nedge - axis) << out;
  EXPECT_NEAR(rstat[2], axis * 100.0 / nedge, 1e-12);
  EXPECT_EQ(rstat[2], rstat[3]);
  EXPECT_NEAR(rstat[1], std::sqrt(3.0), 1e-12);
}

TEST(LengthHistogram, RealMeshesAreUnitInTheirOwnMetric) {
  for (const char* file : {"sphere.mesh", "part.mesh"}) {
    dravik::test::KernelMesh m;
    ASSERT_EQ(dravik::test::read_mesh(dravik::test::data_path(file), m), "") << file;
    const int ndimn = 3, nnode = 4, nnmet = 6;
    const double lbdmin = 1.0;
    std::vector<double> met(6 * m.npoin), vpoin(m.npoin);
    int ierro = 0;
    kr_tetmet0(&ndimn, &nnode, &nnmet, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(),
               met.data(), &lbdmin, vpoin.data(), &ierro);
    int nedge = 0;
    std::vector<int> inpoed = edges_of(m, nedge);
    const int law = 1, nstat = 4;
    std::vector<double> rstat(4);
    const std::string out = capture_stdout([&] {
      histlenedgstat(&m.npoin, &nedge, m.coord.data(), met.data(), inpoed.data(), &law, &nstat,
                     rstat.data());
    });
    EXPECT_GT(rstat[2], 90.0) << file << "\n" << out;
    EXPECT_GT(rstat[0], 0.0) << file;
  }
}

}  // namespace
}  // namespace histograms_test
