// Periodic maps (translations, rotations about coordinate and oblique axes, their inverses),
// the orientation of a line condition and slave lines rebuilt from their masters' points.
#include "core/kernel/surface/lines/periodic_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "lines_test_support.h"

namespace {

using namespace dravik::test::lines;

struct Map {
  int ierro = -1;
  P3 y{};
  std::string out;
};

Map image(const std::array<int, 3>& ci, const std::array<double, 6>& cr, int side, const P3& x) {
  Map m;
  const int ni = 3, nr = 6;
  int code = 0;
  m.out = dravik::test::capture_stdout([&] {
    code = dravik::catch_exit(
        [&] { periocrd(&ni, &nr, ci.data(), cr.data(), &side, x.data(), m.y.data(), &m.ierro); });
  });
  EXPECT_EQ(code, 0);
  return m;
}

TEST(Periocrd, TranslationsAndAxisRotations) {
  const double q = M_PI / 2;
  struct Case {
    const char* name;
    std::array<int, 3> ci;
    std::array<double, 6> cr;
    int side;
    P3 x, y;
  };
  const Case cases[] = {
      {"translation first side", {4, 9, 1}, {1, 2, 3, 0, 0, 0}, 4, {1, 1, 1}, {2, 3, 4}},
      {"translation second side", {4, 9, 1}, {1, 2, 3, 0, 0, 0}, 9, {1, 1, 1}, {0, -1, -2}},
      {"z first side", {4, 9, 2}, {0, 0, 0, 0, 0, q}, 4, {1, 0, 0}, {0, -1, 0}},
      {"z second side", {4, 9, 2}, {0, 0, 0, 0, 0, q}, 9, {1, 0, 0}, {0, 1, 0}},
      // About x by minus the angle, about y by plus the angle (right-hand rule).
      {"x first side", {4, 9, 2}, {0, 0, 0, q, 0, 0}, 4, {0, 1, 0}, {0, 0, -1}},
      {"y first side", {4, 9, 2}, {0, 0, 0, 0, q, 0}, 4, {1, 0, 0}, {0, 0, -1}},
      {"z about a centre", {4, 9, 2}, {1, 1, 5, 0, 0, q}, 4, {2, 1, 5}, {1, 0, 5}},
  };
  for (const Case& c : cases) {
    const Map m = image(c.ci, c.cr, c.side, c.x);
    EXPECT_EQ(m.ierro, 0) << c.name;
    EXPECT_LT(dist(m.y, c.y), 1e-15) << c.name;
  }
}

TEST(Periocrd, ObliqueAxisTurnsAboutThatAxisAndBack) {
  // Axis through c along (1, -1, 1) as stored (its direction of turn is (1, 1, 1)/sqrt3),
  // angle 0.7: an image keeps its place along the axis and its distance from it, turned by 0.7.
  const double a = 0.7 / std::sqrt(3.0);
  const std::array<double, 6> cr = {0.5, -1, 2, a, -a, a};
  const std::array<int, 3> ci = {4, 9, 2};
  const double u[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
  for (const P3& x : {P3{1, 0, 0}, P3{-2, 3, 0.5}, P3{0.5, -1, 7}}) {
    const Map m = image(ci, cr, 4, x);
    ASSERT_EQ(m.ierro, 0);
    double d[3], e[3], ax = 0, ay = 0;
    for (int k = 0; k < 3; ++k) {
      d[k] = x[k] - cr[k];
      e[k] = m.y[k] - cr[k];
      ax += d[k] * u[k];
      ay += e[k] * u[k];
    }
    EXPECT_NEAR(ax, ay, 1e-13);
    double rd[3], re[3], nd = 0, ne = 0, dot = 0;
    for (int k = 0; k < 3; ++k) {
      rd[k] = d[k] - ax * u[k];
      re[k] = e[k] - ay * u[k];
      nd += rd[k] * rd[k];
      ne += re[k] * re[k];
      dot += rd[k] * re[k];
    }
    EXPECT_NEAR(std::sqrt(nd), std::sqrt(ne), 1e-13);
    if (nd > 1e-20) {
      EXPECT_NEAR(dot / nd, std::cos(0.7), 1e-13);
    }
    // The second side maps back exactly.
    const Map back = image(ci, cr, 9, m.y);
    EXPECT_LT(dist(back.y, x), 1e-14);
  }
}

TEST(Periocrd, WrongSideOrTypeReturnsAnErrorWithoutEndingTheRun) {
  const Map side = image({4, 9, 1}, {1, 0, 0, 0, 0, 0}, 5, {0, 0, 0});
  EXPECT_EQ(side.ierro, 1);
  EXPECT_NE(side.out.find("  ## ERROR: PERIOCRD: INVALID SURFACE/LINE "), std::string::npos);
  const Map type = image({4, 9, 3}, {1, 0, 0, 0, 0, 0}, 4, {0, 0, 0});
  EXPECT_EQ(type.ierro, 1);
  EXPECT_NE(type.out.find("  ## ERROR: PERIOCRD: INVALID PERIODICITY TYPE "), std::string::npos);
}

// A slave line (the mesh line, edges joined in order) and a master line of points added after
// it; the slave's line edges in inpoed.
struct PeriodicPair {
  MeshLine m;
  std::vector<int> linpp, inpoed, emark;
  int mark = 0;
  PeriodicPair(const std::vector<P3>& slave, bool closed, const std::vector<P3>& master)
      : m(slave, 64, 0.1) {
    const int n = static_cast<int>(slave.size());
    if (closed) m.linep.push_back(1);
    const int ne = static_cast<int>(m.linep.size()) - 1;
    for (int e = 1; e <= ne; ++e) {
      const int prev = e > 1 ? e - 1 : (closed ? ne : 0), next = e < ne ? e + 1 : (closed ? 1 : 0);
      inpoed.insert(inpoed.end(), {m.linep[e - 1], m.linep[e], prev, next});
    }
    for (int ip = 1; ip <= n; ++ip) m.lgerm[ip - 1] = std::min(ip, ne);
    emark.assign(ne, 0);
    for (const P3& x : master) linpp.push_back(m.add_point(x, 0.1));
    if (closed) linpp.push_back(linpp.front());
  }
};

struct PerResult {
  int ierro = -1, nlina = 0, code = 0;
  std::vector<int> linea;
  std::array<int, 3> plini{};
  std::string out;
};

PerResult sublineper(PeriodicPair& p, std::array<int, 3> plini, const std::array<double, 6>& plinr,
                     int mlinp = 64) {
  PerResult r;
  MeshLine& m = p.m;
  const int nd = 3, nnode = 4, nconi = MeshLine::kNconi, nconr = MeshLine::kNconr, nface = 0;
  const int nedge = static_cast<int>(p.emark.size()), nlinp = static_cast<int>(m.linep.size());
  const int iclos = m.linep.front() == m.linep.back() ? 1 : 0, ref = 2, ispli = 0;
  const int npoli = static_cast<int>(m.splin.size() / kNp), zero = 0, nref = 1, lref[1] = {3};
  const int ilgerm = plini[0] == 2 ? plini[1] : plini[0], iegerm = 0, ni = 3, nr = 6;
  const int nlipp = static_cast<int>(p.linpp.size());
  const double lenlin = 1;
  int iback = 0, nnewp = 0;
  std::vector<int> linea(mlinp + 1, 0), lposp(mlinp + 1, 0);
  r.out = dravik::test::capture_stdout([&] {
    r.code = dravik::catch_exit([&] {
      kr_sublineper(&nd, &nnode, &nconi, &nconr, &m.mpoin, &m.mboun, &m.npoin, &m.nboun, &nface,
                    &nedge, m.coord.data(), m.base.data(), m.lgerm.data(), m.lpoib.data(),
                    m.bconi.data(), m.bconr.data(), m.met.data(), m.metsrf.data(), m.metlin.data(),
                    m.colpoi.data(), m.gerbk.data(), p.inpoed.data(), &p.mark, m.pmark.data(),
                    p.emark.data(), &nnewp, &nlinp, m.linep.data(), &iclos, &lenlin, &ref, &mlinp,
                    &r.nlina, linea.data(), lposp.data(), &ispli, &kNp, &npoli, m.splin.data(),
                    &iback, &zero, &zero, &zero, &zero, &zero, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, &zero, &zero, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, &nref, lref, &ilgerm, &iegerm, &ni, &nr,
                    plini.data(), plinr.data(), &nlipp, p.linpp.data(), &r.ierro);
    });
  });
  r.linea.assign(linea.begin(), linea.begin() + std::max(0, std::min(r.nlina, mlinp + 1)));
  r.plini = plini;
  return r;
}

std::vector<P3> along_x(const std::vector<double>& xs, double y) {
  std::vector<P3> p;
  for (double x : xs) p.push_back({x, y, 0});
  return p;
}

TEST(Orienperio, SwapsWhenTheStoredMapPointsAway) {
  // Master on y = 0, slave on y = -1 while t = (0, 1, 0): applied as stored the image misses.
  for (double ys : {-1.0, 1.0}) {
    PeriodicPair p(along_x({0, 0.5, 1}, ys), false, along_x({0, 1}, 0));
    std::array<int, 3> plini = {1, 2, 1};
    const std::array<double, 6> plinr = {0, 1, 0, 0, 0, 0};
    const int ni = 3, nr = 6, iline = 1, nlinp = 3, nlipp = 2, nd = 3;
    int ierro = -1;
    kr_orienperio(&nd, &p.m.npoin, p.m.coord.data(), &iline, &nlinp, p.m.linep.data(), &nlipp,
                  p.linpp.data(), &ni, &nr, plini.data(), plinr.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(plini, (ys < 0 ? std::array<int, 3>{2, 1, 1} : std::array<int, 3>{1, 2, 1}));
  }
}

TEST(Sublineper, SlavePointsAreTheImagesOfTheMasterPoints) {
  const std::array<double, 6> t = {0, -1, 0, 0, 0, 0};  // stored so that it must be swapped
  struct Case {
    const char* name;
    std::vector<P3> slave, master;
    bool closed;
  };
  const std::vector<double> xs = {0, 0.25, 0.5, 0.75, 1};
  const Case cases[] = {
      {"open", along_x(xs, 1), along_x({0, 0.13, 0.25, 0.55, 0.8, 1}, 0), false},
      {"two points", along_x(xs, 1), along_x({0, 1}, 0), false},
      {"closed",
       {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
       {{0, 0, 0}, {0.4, 0, 0}, {1, 0, 0}, {1, 0, 0.7}, {1, 0, 1}, {0.2, 0, 1}, {0, 0, 1}},
       true},
  };
  for (const Case& c : cases) {
    PeriodicPair p(c.slave, c.closed, c.master);
    const int n0 = p.m.npoin;
    const PerResult r = sublineper(p, {1, 2, 1}, t);
    EXPECT_EQ(r.code, 0) << c.name;
    EXPECT_EQ(r.ierro, 0) << c.name;
    ASSERT_EQ(r.nlina, static_cast<int>(p.linpp.size())) << c.name;
    for (int k = 0; k < r.nlina; ++k) {
      const P3 mx = p.m.x(p.linpp[k]);
      EXPECT_LT(dist(p.m.x(r.linea[k]), {mx[0], mx[1] + 1, mx[2]}), 1e-12) << c.name << k;
    }
    // Ends are the slave's own ends; images on old slave points reuse them.
    EXPECT_EQ(r.linea.front(), p.m.linep.front()) << c.name;
    EXPECT_EQ(r.linea.back(), c.closed ? r.linea.front() : p.m.linep.back()) << c.name;
    int created = 0;
    for (int ip : r.linea) created += ip > n0;
    const int expect[3] = {3, 0, 3};
    EXPECT_EQ(created, expect[&c - cases]) << c.name;
    EXPECT_EQ(p.m.npoin - n0, created) << c.name;
  }
}

TEST(Sublineper, FailuresReturnTheirStatus) {
  // A full list at a reused point, and a map of an unknown type: status 1, the run goes on.
  PeriodicPair a(along_x({0, 0.5, 1}, 1), false, along_x({0, 1}, 0));
  const PerResult full = sublineper(a, {1, 2, 1}, {0, 1, 0, 0, 0, 0}, 1);
  EXPECT_EQ(full.code, 0);
  EXPECT_EQ(full.ierro, 1);
  EXPECT_LE(full.nlina, 1);
  PeriodicPair b(along_x({0, 0.5, 1}, 1), false, along_x({0, 0.3, 1}, 0));
  const PerResult type = sublineper(b, {1, 2, 7}, {0, 1, 0, 0, 0, 0});
  EXPECT_EQ(type.code, 0);
  EXPECT_EQ(type.ierro, 1);
  EXPECT_NE(type.out.find("  ## ERROR: PERIOCRD: INVALID PERIODICITY TYPE "), std::string::npos);
}

}  // namespace
