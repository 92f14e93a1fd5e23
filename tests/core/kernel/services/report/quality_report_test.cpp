// The mesh quality report: a regular tetrahedron prints its ideal values, the report follows
// the mesh (no volume lines without tetrahedra), the verbosity, the once-only warning, and the
// extremes that skip constrained boundary-layer elements.
#include "core/kernel/services/report/quality_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"

namespace {

// A small kernel mesh with every array the report reads or fills.
struct Mesh {
  int npoin = 0, nelem = 0, nface = 0, nboun = 0;
  std::vector<double> coord, met, bconr;
  std::vector<int> intmat, bface, lpoib, bconi, coltet;
  std::vector<double> velem, qelem, helem, aface, qface, rface;
  std::vector<int> iopt = std::vector<int>(200, 0);
  int iblmet = 0;
  double vmin, vmax, qemin, qemax, amin, amax, qfmin, qfmax;

  // The regular tetrahedron of unit edges (scaled by s, vertex 2 and 3 swapped when
  // `inverted`), with its four faces.
  static Mesh regular(double s = 1.0, bool inverted = false) {
    Mesh m;
    const double s3 = std::sqrt(3.0);
    m.coord = {0, 0, 0, s, 0, 0, s / 2, s * s3 / 2, 0, s / 2, s * s3 / 6, s * std::sqrt(2.0 / 3)};
    m.npoin = 4;
    m.intmat = inverted ? std::vector<int>{1, 3, 2, 4} : std::vector<int>{1, 2, 3, 4};
    m.nelem = 1;
    m.bface = {3, 2, 4, 1, 1, 3, 4, 1, 2, 1, 4, 1, 1, 2, 3, 1};
    m.nface = 4;
    m.finish(1.0 / (s * s));
    return m;
  }

  void finish(double w) {
    for (int p = 0; p < npoin; ++p) met.insert(met.end(), {w, 0, 0, w, 0, w});
    lpoib.assign(npoin, 0);
    bconi.assign(5, 0);
    bconr.assign(5, 0);
    coltet.assign(std::max(nelem, 1), 0);
    velem.assign(std::max(nelem, 1), -5);
    qelem = helem = velem;
    aface.assign(nface, -5);
    qface = aface;
    rface.assign(3 * nface, 0);
    iopt[DRAVIK_IOPT_VERBOSITY - 1] = 1;
  }

  std::string report(int icrit = 1) {
    const int nopt = iopt.size(), ndimn = 3, nnode = 4, nconi = 5, nconr = 5, nlayer = 0;
    return dravik::test::capture_stdout([&] {
      kr_quality(&nopt, iopt.data(), &icrit, &ndimn, &nnode, &nconi, &nconr, &npoin, &nelem, &nface,
                 &nboun, &npoin, &nelem, &nface, &nboun, coord.data(), intmat.data(), nullptr,
                 bface.data(), nullptr, nullptr, lpoib.data(), bconi.data(), bconr.data(), &nlayer,
                 &iblmet, nullptr, coltet.data(), met.data(), velem.data(), qelem.data(),
                 helem.data(), &vmin, &vmax, &qemin, &qemax, aface.data(), qface.data(),
                 rface.data(), &amin, &amax, &qfmin, &qfmax);
    });
  }
};

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The numbers after `label` on a report line.
std::vector<double> values(const std::string& line, const std::string& label) {
  EXPECT_EQ(line.rfind(label, 0), 0u) << line;
  std::istringstream in(line.substr(label.size()));
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

void expect_values(const std::string& line, const std::string& label,
                   const std::vector<double>& want) {
  const auto v = values(line, label);
  ASSERT_EQ(v.size(), want.size()) << line;
  for (size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], want[k], 1e-12) << line;
  if (label.back() == '[') {
    EXPECT_EQ(line.back(), ']') << line;
  }
}

TEST(QualityReport, RegularTetrahedronPrintsTheIdealValues) {
  Mesh m = Mesh::regular();
  const auto l = lines(m.report());
  const double v6 = 1 / std::sqrt(2.0), area = std::sqrt(3.0) / 4;
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], " -- Input mesh quality ");
  expect_values(l[1], " Volume  quality [", {1, 1});
  expect_values(l[2], " Surface quality [", {1, 1});
  expect_values(l[3], "         Volume  [", {v6, v6});
  expect_values(l[4], "         Aera    [", {area, area});
  expect_values(l[5], "         Height ", {std::sqrt(2.0 / 3)});
  EXPECT_EQ(l[6], "");
  EXPECT_NEAR(m.qemin, 12 * std::sqrt(3.0), 1e-12);
  EXPECT_EQ(m.qfmax, 3.464101615137755);
  EXPECT_NEAR(m.helem[0], 2.0 / 3, 1e-12);
  for (int f = 0; f < 4; ++f) {
    const double* r = &m.rface[3 * f];
    EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 1.0, 1e-14);
  }
  // The same element in other units prints the same qualities.
  Mesh big = Mesh::regular(40.0);
  const auto lb = lines(big.report());
  ASSERT_EQ(lb.size(), 7u);
  expect_values(lb[1], " Volume  quality [", {1, 1});
  expect_values(lb[2], " Surface quality [", {1, 1});
}

TEST(QualityReport, SurfaceMeshPrintsOnlySurfaceLines) {
  Mesh m = Mesh::regular();
  m.nelem = 0;
  const auto l = lines(m.report());
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], " -- Input mesh quality ");
  expect_values(l[1], " Surface quality [", {1, 1});
  EXPECT_EQ(l[2].rfind("         Aera    [", 0), 0u);
  EXPECT_EQ(m.vmin, 1e30);
  EXPECT_EQ(m.vmax, -1);
  const auto l2 = lines(m.report(2));
  ASSERT_EQ(l2.size(), 4u);
  EXPECT_EQ(l2[0], "  Mesh quality ");
  EXPECT_EQ(l2[1].rfind("  Surface quality [", 0), 0u);
  EXPECT_EQ(l2[2].rfind("          aera    [", 0), 0u);
}

TEST(QualityReport, QuietRunFillsTheArraysAndPrintsNothing) {
  Mesh m = Mesh::regular();
  m.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 0;
  EXPECT_EQ(m.report(), "");
  EXPECT_NEAR(m.velem[0], 1 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(m.qface[3], 2 * std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(m.amax, std::sqrt(3.0) / 4, 1e-15);
}

TEST(QualityReport, InvertedElementsWarnOnce) {
  Mesh m = Mesh::regular(1.0, true);
  m.intmat.insert(m.intmat.end(), {1, 3, 2, 4});
  m.nelem = 2;
  m.finish(1.0);
  const std::string out = m.report();
  const std::string warn = "  ## WARNING: KR_QUALITY: MESH COMES WITH NON-UNIQUE VOLUME ELEMENT ";
  EXPECT_EQ(out.rfind(warn, 0), 0u) << out;
  EXPECT_EQ(out.find(warn, 1), std::string::npos) << out;
  EXPECT_NE(out.find("  MESH DATA BASE MAY BE FALSE ! \n"), std::string::npos);
  EXPECT_EQ(m.qemax, 1e30);
  EXPECT_LT(m.vmax, 0);
}

struct Extremes {
  double vmin, vmax, qemin, qemax, hemin, amin, amax, qfmin, qfmax;
  int iemin = 0;
};

Extremes prtqua(Mesh& m) {
  Extremes e;
  const int three = 3, four = 4, five = 5;
  kr_prtqua(&three, &four, &five, &five, &m.npoin, &m.nelem, &m.nface, &m.nboun, &m.npoin, &m.nelem,
            &m.nface, &m.nboun, m.coord.data(), m.intmat.data(), nullptr, m.bface.data(), nullptr,
            nullptr, m.bconi.data(), m.bconr.data(), &m.iblmet, nullptr, m.coltet.data(),
            m.met.data(), m.velem.data(), m.qelem.data(), m.helem.data(), &e.vmin, &e.vmax,
            &e.qemin, &e.qemax, &e.hemin, m.aface.data(), m.qface.data(), &e.amin, &e.amax,
            &e.qfmin, &e.qfmax);
  return e;
}

// kr_prtvol on the stored results; what it printed.
std::string prtvol(Mesh& m, Extremes& e) {
  const int three = 3, four = 4, five = 5;
  return dravik::test::capture_stdout([&] {
    kr_prtvol(&three, &four, &five, &five, &m.npoin, &m.nelem, &m.nface, &m.nboun, &m.npoin,
              &m.nelem, &m.nface, &m.nboun, m.coord.data(), m.intmat.data(), nullptr,
              m.bface.data(), nullptr, nullptr, m.bconi.data(), m.bconr.data(), &m.iblmet, nullptr,
              m.coltet.data(), m.velem.data(), &e.vmin, &e.vmax, &e.iemin, m.aface.data(), &e.amin,
              &e.amax);
  });
}

TEST(QualityReport, StoredExtremesSkipConstrainedElements) {
  Mesh m = Mesh::regular();
  m.report();
  m.qface[1] = 5.0;
  Extremes e = prtqua(m);
  EXPECT_NEAR(e.qemin, 12 * std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(e.hemin, 2.0 / 3, 1e-12);
  EXPECT_EQ(e.qfmax, 5.0);
  // The tetrahedron belongs to a frozen layer: neither it nor its faces count.
  m.iblmet = 1;
  m.coltet[0] = 3;
  e = prtqua(m);
  EXPECT_EQ(e.qemin, 1e30);
  EXPECT_EQ(e.vmax, -1);
  EXPECT_EQ(e.qfmin, 3.464101615137755);
  EXPECT_EQ(e.qfmax, 3.464101615137755);
  EXPECT_EQ(e.amin, 1e30);

  const std::string out = prtvol(m, e);
  const auto l = lines(out);
  ASSERT_EQ(l.size(), 6u) << out;
  EXPECT_EQ(l[0], "  Mesh quality ");
  EXPECT_NE(l[1].find(" 1  Constrained Tets.  "), std::string::npos) << l[1];
  expect_values(l[2], "          volume  [", {1e30, -1});
  EXPECT_EQ(l[4].rfind(" Minmal Volume for Tet = ", 0), 0u);
  EXPECT_EQ(e.iemin, 1);
}

TEST(QualityReport, SmallestVolumeTetrahedronIsNamed) {
  Mesh m = Mesh::regular();
  m.intmat.insert(m.intmat.end(), {1, 2, 3, 4, 1, 2, 3, 4});
  m.nelem = 3;
  m.finish(1.0);
  m.report();
  m.velem[1] = 0.1;
  m.velem[2] = 0.1;
  Extremes e;
  const std::string out = prtvol(m, e);
  EXPECT_EQ(e.iemin, 2) << "the first to reach the smallest volume";
  EXPECT_EQ(e.vmin, 0.1);
  const auto l = lines(out);
  ASSERT_EQ(l.size(), 5u) << out;
  expect_values(l[3], " Minmal Volume for Tet = ", {2});
  expect_values(l[4], " Points = ", {1, 2, 3, 4});
}

TEST(QualityReport, VertexRecord) {
  const double coord[6] = {0, 0, 0, 1, 2, 3};
  const int bconi[10] = {1, 0, 0, 1, 7, 2, 0, 0, 2, 9};
  const double bconr[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const int lpoib[2] = {1, 2}, three = 3, np = 2, nb = 2, five = 5;
  auto info = [&](int ip) {
    return lines(dravik::test::capture_stdout(
        [&] { prtvinfo(&three, &np, &nb, &five, &five, coord, bconi, bconr, lpoib, &ip); }));
  };
  const auto line_point = info(1);
  ASSERT_EQ(line_point.size(), 5u);
  expect_values(line_point[1], "   COOR  ", {0, 0, 0});
  EXPECT_EQ(line_point[2].rfind("   BCONI(4) ", 0), 0u);
  EXPECT_NE(line_point[2].find("(0=end-point, 1=line, 2=surf pt, 3=inter. proc.)"),
            std::string::npos);
  expect_values(line_point[4], "   TANGENT ", {1, 0, 0});
  const auto surface_point = info(2);
  ASSERT_EQ(surface_point.size(), 5u);
  expect_values(surface_point[4], "   NORMAL ", {0, 0, 1});
  EXPECT_TRUE(info(3).empty()) << "no such vertex";
}

}  // namespace
