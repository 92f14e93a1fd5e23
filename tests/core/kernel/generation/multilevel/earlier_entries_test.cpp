// The plane cut against brute force over the edges of cube.mesh, the frontal candidate points
// against the regular tetrahedron's height, the shell helpers against brute-force shells, the
// hybrid conversion check at its capacity boundary and the import entry that does nothing.
#include "core/kernel/generation/multilevel/earlier_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace earlier_entries_test {
namespace {

using dravik::test::KernelMesh;

KernelMesh cube() {
  KernelMesh k;
  EXPECT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), k));
  return k;
}

// ------------------------------------------------------------------ plane cut

struct Cut {
  std::vector<int> lecro, lesid, inpoed, lhelp;
  std::vector<double> powpo;
  int nedge = -1;
  std::string out;
  Cut(KernelMesh& k, const std::array<double, 4>& plane, int medge) {
    lecro.assign(k.nelem, -1);
    lesid.assign(6 * k.nelem, 0);
    inpoed.assign(2 * medge, 0);
    lhelp.assign(k.npoin, 0);
    powpo.assign(k.npoin, 0.0);
    const int ndimn = 3, nnode = 4, mpoin = k.npoin, mface = k.nface;
    int nppla = 0, nfpla = 0, bfpla = 0;
    double copla = 0;
    out = dravik::test::capture_stdout([&] {
      capplan(&ndimn, &nnode, &k.npoin, &k.nface, &k.nelem, k.coord.data(), k.bface.data(),
              k.lfasu.data(), k.intmat.data(), lecro.data(), lesid.data(), powpo.data(),
              plane.data(), &medge, &nedge, inpoed.data(), lhelp.data(), &mpoin, &mface, &nppla,
              &nfpla, &copla, &bfpla);
    });
  }
  std::set<std::pair<int, int>> edges() const {
    std::set<std::pair<int, int>> s;
    for (int e = 0; e < nedge; ++e) s.insert({inpoed[2 * e], inpoed[2 * e + 1]});
    return s;
  }
};

double f(const KernelMesh& k, const std::array<double, 4>& p, int ip) {
  const double* x = k.xyz(ip);
  return p[0] * x[0] + p[1] * x[1] + p[2] * x[2] + p[3];
}

// Brute force: the edges of the live tetrahedra whose ends have f of opposite signs.
std::set<std::pair<int, int>> brute_cut(const KernelMesh& k, const std::array<double, 4>& p) {
  std::set<std::pair<int, int>> s;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) == 0) continue;
    for (int a = 1; a <= 4; ++a)
      for (int b = a + 1; b <= 4; ++b) {
        const int i = k.tet(a, e), j = k.tet(b, e);
        if (f(k, p, i) * f(k, p, j) < 0) s.insert({std::min(i, j), std::max(i, j)});
      }
  }
  return s;
}

TEST(PlaneCut, ListsEachCutEdgeOnceLowerVertexFirst) {
  KernelMesh k = cube();
  const std::array<double, 4> plane = {0, 0, 1, -0.37};
  Cut c(k, plane, 4000);
  const auto expected = brute_cut(k, plane);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(c.nedge, static_cast<int>(expected.size()));  // no edge twice
  EXPECT_EQ(c.edges(), expected);
  for (int e = 0; e < c.nedge; ++e) EXPECT_LT(c.inpoed[2 * e], c.inpoed[2 * e + 1]);
  for (int e = 1; e <= k.nelem; ++e) {
    int above = 0, below = 0;
    for (int j = 1; j <= 4; ++j) (f(k, plane, k.tet(j, e)) > 0 ? above : below)++;
    EXPECT_EQ(c.lecro[e - 1], above > 0 && below > 0 ? 1 : 0);
  }
}

TEST(PlaneCut, EdgeCases) {
  KernelMesh k = cube();
  {
    // Through the vertex 1: its edges are never cut.
    const double* x = k.xyz(1);
    const std::array<double, 4> plane = {0.3, 0.5, 0.8, -(0.3 * x[0] + 0.5 * x[1] + 0.8 * x[2])};
    Cut c(k, plane, 4000);
    EXPECT_EQ(c.edges(), brute_cut(k, plane));
    for (const auto& [a, b] : c.edges()) EXPECT_TRUE(a != 1 && b != 1);
  }
  {
    const std::array<double, 4> plane = {0, 0, 1, -5};  // misses the cube
    Cut c(k, plane, 4000);
    EXPECT_EQ(c.nedge, 0);
    EXPECT_EQ(*std::max_element(c.lecro.begin(), c.lecro.end()), 0);
  }
  {
    // A deleted tetrahedron is skipped, its vertex slot zero.
    KernelMesh d = cube();
    const std::array<double, 4> plane = {0, 0, 1, -0.37};
    int gone = 0;
    for (int e = 1; e <= d.nelem && gone == 0; ++e) {
      int above = 0;
      for (int j = 1; j <= 4; ++j) above += f(d, plane, d.tet(j, e)) > 0;
      if (above > 0 && above < 4) gone = e;
    }
    d.tet(1, gone) = 0;
    Cut c(d, plane, 4000);
    EXPECT_EQ(c.lecro[gone - 1], 0);
    EXPECT_EQ(c.edges(), brute_cut(d, plane));
  }
  {
    // Short of edges: the message, and the edges found so far as edges.
    const std::array<double, 4> plane = {0, 0, 1, -0.37};
    Cut c(k, plane, 5);
    EXPECT_NE(c.out.find("  ## ERROR: GETEDGE3_EL: INCREASE MEDGE "), std::string::npos);
    EXPECT_EQ(c.nedge, 5);
    const auto all = brute_cut(k, plane);
    for (const auto& e : c.edges()) EXPECT_TRUE(all.count(e)) << e.first << " " << e.second;
  }
}

// ------------------------------------------------------------------ frontal points

TEST(FrontalPoints, TheApexStandsAtTheRegularHeightOnTheInnerSide) {
  const std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0.5, std::sqrt(3.0) / 2, 0};
  const int bface[3] = {1, 2, 3}, ndimn = 3, nnmet = 6, npoin = 3;
  const double hgrad = 1;
  for (const double scale : {1.0, 4.0}) {
    std::vector<double> met;
    for (int ip = 0; ip < 3; ++ip) met.insert(met.end(), {scale, 0, 0, scale, 0, scale});
    double coop[3], imet[6];
    int ierro = 0;
    faoptpoi0(&ndimn, &nnmet, &npoin, coord.data(), bface, &hgrad, met.data(), coop, imet, &ierro);
    const double h = 0.81649658092772 / std::sqrt(scale);
    EXPECT_NEAR(coop[0], 0.5, 1e-14);
    EXPECT_NEAR(coop[1], std::sqrt(3.0) / 6, 1e-14);
    // (P2 - P1) x (P3 - P1) points to +z, the outer side.
    EXPECT_NEAR(coop[2], -h, 1e-14);
    EXPECT_NEAR(imet[0], scale, 1e-12);
    EXPECT_NEAR(imet[1], 0, 1e-12);
  }
}

struct Front {
  KernelMesh k = cube();
  int mpoin, mark = 1, imem = -1;
  std::vector<double> met, scratch;
  std::vector<int> ledg1, ledg2, coltet, pmark, ints;
  explicit Front(int room) {
    mpoin = k.npoin + room;
    k.coord.resize(3 * mpoin, -7.0);
    k.lpoib.resize(mpoin, 5);
    k.base.resize(mpoin, 0);
    met.assign(6 * mpoin, 0.0);
    for (int ip = 0; ip < mpoin; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 1;
    ledg1.assign(mpoin, 0);
    ledg2.assign(mpoin, 0);
    coltet.assign(k.nelem, 0);
    pmark.assign(mpoin, 0);
    scratch.assign(k.nelem + k.nface, 0.0);
    ints.assign(64, 0);
  }
  int run(std::string& out) {
    int code = -1;
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, melem = k.nelem, mface = k.nface;
    const int mboun = k.nboun, nsurf = 6, medge = 1;
    int nopt = 0;
    double dopt = 0;
    out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        kr_frontvol(&nopt, ints.data(), &dopt, &ndimn, &nnode, &nconi, &nconr, &mpoin, &melem,
                    &mface, &mboun, &k.npoin, &k.nelem, &k.nface, &k.nboun, k.coord.data(),
                    k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
                    ints.data(), scratch.data(), &nsurf, ints.data(), k.lpoib.data(), k.base.data(),
                    ints.data(), pmark.data(), k.tmark.data(), k.fmark.data(), &mark, met.data(),
                    scratch.data(), scratch.data(), scratch.data(), scratch.data(), scratch.data(),
                    ints.data(), ints.data(), coltet.data(), &medge, ints.data(), ints.data(),
                    ledg1.data(), ledg2.data(), &imem);
      });
    });
    return code;
  }
};

TEST(FrontalPoints, NoRoomForTheCandidatesChangesNothing) {
  Front t(10);
  const std::vector<double> coord = t.k.coord;
  std::string out;
  EXPECT_EQ(t.run(out), 0);
  EXPECT_EQ(t.imem, 1);
  EXPECT_NE(out.find("  ## ERROR: KR_FRONTAL: NOT ENOUGH MEMORY "), std::string::npos) << out;
  EXPECT_EQ(t.k.coord, coord);
}

TEST(FrontalPoints, TheCandidatesAreStoredThenTheRoadEnds) {
  Front t(cube().nface);
  const int np = t.k.npoin;
  std::string out;
  EXPECT_EQ(t.run(out), 3);
  EXPECT_NE(out.find(" replace insgeogen bt insmetgen "), std::string::npos);
  EXPECT_EQ(t.k.npoin, np);
  for (int j = 1; j <= t.k.nface; ++j) {
    const double* a = t.k.xyz(t.k.face(1, j));
    const double* b = t.k.xyz(t.k.face(2, j));
    const double* c = t.k.xyz(t.k.face(3, j));
    const double* p = t.k.xyz(np + j);
    double g[3], d[3];
    for (int q = 0; q < 3; ++q) g[q] = (a[q] + b[q] + c[q]) / 3, d[q] = p[q] - g[q];
    // Perpendicular to the triangle, at the regular height, on the side of its tetrahedron.
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    EXPECT_NEAR(u[0] * d[0] + u[1] * d[1] + u[2] * d[2], 0, 1e-12);
    EXPECT_NEAR(v[0] * d[0] + v[1] * d[1] + v[2] * d[2], 0, 1e-12);
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.81649658092772, 1e-12);
    EXPECT_LT(n[0] * d[0] + n[1] * d[1] + n[2] * d[2], 0);
    EXPECT_EQ(t.k.lpoib[np + j - 1], 0);
  }
}

// ------------------------------------------------------------------ shell helpers

// Brute force: the tetrahedra holding both a and b.
std::set<int> brute_shell(const KernelMesh& k, int a, int b) {
  std::set<int> s;
  for (int e = 1; e <= k.nelem; ++e) {
    bool ha = false, hb = false;
    for (int j = 1; j <= 4; ++j) ha |= k.tet(j, e) == a, hb |= k.tet(j, e) == b;
    if (ha && hb) s.insert(e);
  }
  return s;
}

TEST(ShellHelpers, AddShellColListsFreeTetrahedraOnceAndMarkShellColColoursTheShell) {
  KernelMesh k = cube();
  // An interior edge: its shell is closed.
  int a = 0, b = 0, iele0 = 0;
  for (int e = 1; e <= k.nelem && iele0 == 0; ++e)
    if (k.lpoib[k.tet(1, e) - 1] == 0) a = k.tet(1, e), b = k.tet(2, e), iele0 = e;
  ASSERT_GT(iele0, 0);
  const std::set<int> shell = brute_shell(k, a, b);
  ASSERT_GE(shell.size(), 3u);
  std::vector<int> coltet(k.nelem, 0);
  const int coloured = *std::next(shell.begin());
  coltet[coloured - 1] = 2;
  const int nnode = 4, mesul = 100;
  int mark = 1, nesul = 1, ierro = -1;
  std::vector<int> elsul(mesul, 0);
  elsul[0] = iele0;  // already listed
  addshellcol(&a, &b, &iele0, &nnode, &k.nelem, k.intmat.data(), k.esuel.data(), coltet.data(),
              &mark, k.tmark.data(), &mesul, &nesul, elsul.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  std::set<int> listed(elsul.begin(), elsul.begin() + nesul);
  EXPECT_EQ(static_cast<int>(listed.size()), nesul);  // never twice
  std::set<int> expected = shell;
  expected.erase(coloured);
  EXPECT_EQ(listed, expected);
  // Again: nothing new.
  addshellcol(&a, &b, &iele0, &nnode, &k.nelem, k.intmat.data(), k.esuel.data(), coltet.data(),
              &mark, k.tmark.data(), &mesul, &nesul, elsul.data(), &ierro);
  EXPECT_EQ(nesul, static_cast<int>(expected.size()));
  // A list without room: the capacity code.
  const int small = 1;
  int one = 1;
  std::vector<int> tiny = {iele0 == *shell.begin() ? *shell.rbegin() : *shell.begin()};
  std::fill(coltet.begin(), coltet.end(), 0);
  int code = -1;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      addshellcol(&a, &b, &iele0, &nnode, &k.nelem, k.intmat.data(), k.esuel.data(), coltet.data(),
                  &mark, k.tmark.data(), &small, &one, tiny.data(), &ierro);
    });
  });
  EXPECT_EQ(code, 2);
  EXPECT_NE(out.find("  ## ERROR: ADDSHELL: INCREASE MESUL "), std::string::npos);
  EXPECT_EQ(one, 1);

  std::fill(coltet.begin(), coltet.end(), 0);
  coltet[coloured - 1] = 5;
  markshellcol(&a, &b, &iele0, &nnode, &k.nelem, k.intmat.data(), k.esuel.data(), coltet.data(),
               &mark, k.tmark.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  for (int e = 1; e <= k.nelem; ++e) EXPECT_EQ(coltet[e - 1], shell.count(e) ? 1 : 0) << e;
}

// ------------------------------------------------------------------ hybrid check, import

TEST(HybridConversion, FaceCapacityBoundary) {
  struct Case {
    int nquad, ierro;
    bool message;
  };
  for (const Case t : {Case{5, 0, false}, Case{6, 1, true}}) {
    const int mface = 20, nface = 10, zero = 0, nnode = 4, ndimn = 3;
    int ierro = -1;
    const std::string out = dravik::test::capture_stdout([&] {
      kr_hybdrid(&ndimn, &nnode, &zero, &mface, &zero, &nface, &t.nquad, &zero, &zero, &zero,
                 nullptr, nullptr, nullptr, nullptr, nullptr, &ierro);
    });
    EXPECT_EQ(ierro, t.ierro);
    if (t.message) {
      EXPECT_EQ(out,
                "  ## ERROR: KR_HYBRID: CANNOT CONVERT HYBRID MESH \n"
                "  MFACE TO SMALL           20\n"
                "  NEEDED           22\n"
                "  RE-RUN WITH -mem OPTION \n");
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

TEST(ImportEntry, ChangesNothing) {
  std::vector<int> i(100);
  std::vector<double> d(100);
  for (int q = 0; q < 100; ++q) i[q] = 3 * q + 1, d[q] = 0.5 * q;
  const auto i0 = i;
  const auto d0 = d;
  int64_t izor = 42;
  int* p = i.data();
  double* r = d.data();
  kr_impmsh(&izor, p, p + 1, r, p + 2, p + 3, p + 4, p + 5, p + 6, p + 7, p + 8, p + 9, p + 10,
            p + 11, p + 12, p + 13, r + 1, p + 14, p + 15, p + 16, p + 17, p + 18, p + 19, r + 2,
            p + 20, p + 21, p + 22, p + 23, p + 24, p + 25, p + 26, r + 3, r + 4, r + 5, r + 6,
            r + 7, r + 8, p + 27, p + 28, p + 29, p + 30, p + 31, p + 32, p + 33, r + 9, p + 34,
            p + 35, p + 36, p + 37, r + 10, p + 38, p + 39, p + 40, r + 11, p + 41, p + 42, r + 12,
            p + 43, p + 44, p + 45, p + 46, p + 47, p + 48, p + 49, r + 13, r + 14, p + 50, p + 51,
            p + 52, p + 53, p + 54, p + 55, r + 15, p + 56, p + 57, p + 58, p + 59);
  EXPECT_EQ(i, i0);
  EXPECT_EQ(d, d0);
  EXPECT_EQ(izor, 42);
}

}  // namespace
}  // namespace earlier_entries_test
