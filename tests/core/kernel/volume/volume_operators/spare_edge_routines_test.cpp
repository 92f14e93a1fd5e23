// The spare edge and face routines: the mean metric, the triangle against a metric ball
// (against a dense sampling of the quadratic), the one-point polyline subdivision, the long-edge
// lister without background, and the edge removal by shell reconnection (a boundary edge is
// refused without a file, a record past nelem is skipped, the mesh stays sound).
#include "core/kernel/volume/volume_operators/spare_edge_routines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/mesh/hash_ridges.h"
#include "remesh_fixture.h"
#include "tests/core/io/work_dir.h"

namespace {

using dravik::test::CavityMesh;
using dravik::test::KernelMesh;
using dravik::test::RemeshCube;

const int ndimn_ = 3, nnode_ = 4;
constexpr int kEdge[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};

TEST(MeanMet4, EqualMetricsGiveTheMetric) {
  const double m[6] = {4.0, 0.5, -0.25, 3.0, 0.125, 2.0};
  double out[6];
  meanmet4(m, m, m, m, out);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(out[k], m[k]);
  const double a[6] = {1, 0, 0, 1, 0, 1}, b[6] = {3, 1, 0, 3, 0, 3}, c[6] = {5, 0, 2, 5, 0, 5},
               d[6] = {7, 3, 2, 7, 4, 7};
  meanmet4(a, b, c, d, out);
  const double want[6] = {4, 1, 1, 4, 1, 4};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(out[k], want[k]);
}

TEST(RefineMinMax1d, ExtremumInsideLowersTheMinimum) {
  double fmin = 0.0, fmax = 1.0;
  const double l = 1, m = 0, r = 0;
  refineminmax1d(&fmin, &fmax, &l, &m, &r);
  EXPECT_DOUBLE_EQ(fmin, -0.125);
  EXPECT_EQ(fmax, 1.0);
  // A straight line has no extremum; one outside [-1, 1] is not taken.
  const double l2 = 1, m2 = 2, r2 = 3, l3 = 0, m3 = 1, r3 = 3;
  double a = 5, b = 6;
  refineminmax1d(&a, &b, &l2, &m2, &r2);
  refineminmax1d(&a, &b, &l3, &m3, &r3);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
}

int inserted(const double* c, const std::array<double, 9>& t, const double* met, double iso) {
  const int ndimn = 3;
  int insert = -1;
  inserfac(&ndimn, c, &t[0], &t[3], &t[6], met, &iso, &insert);
  return insert;
}

TEST(Inserfac, TheEdgeCasesOfTheBall) {
  const std::array<double, 9> t = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const double id[6] = {1, 0, 0, 1, 0, 1};
  const double at_vertex[3] = {0, 0, 0}, far[3] = {5, 5, 5}, over_mid[3] = {0.5, 0, 1};
  EXPECT_EQ(inserted(at_vertex, t, id, 0.01), 1);
  EXPECT_EQ(inserted(far, t, id, 1.0), 0);
  // The unit ball above the middle of edge 1-2 touches it there only.
  EXPECT_EQ(inserted(over_mid, t, id, 1.0), 0);
  EXPECT_EQ(inserted(over_mid, t, id, 1.0 + 1e-9), 1);
  // Over the middle of the face, reaching it with no vertex or edge inside.
  const double over_face[3] = {0.25, 0.25, 0.5};
  EXPECT_EQ(inserted(over_face, t, id, 0.25 + 1e-9), 1);
  EXPECT_EQ(inserted(over_face, t, id, 0.25 - 1e-9), 0);
  // Corner 2 exactly on the unit sphere round the origin, corners 1 and 3 strictly inside.
  const std::array<double, 9> reach = {0.5, 0, 0, 1, 0, 0, 0, 0.5, 0};
  EXPECT_EQ(inserted(at_vertex, reach, id, 1.0), 1);
  // Every corner on the sphere: the face between them lies inside.
  const std::array<double, 9> chord = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(inserted(at_vertex, chord, id, 1.0), 1);
}

// Random triangles and anisotropic balls: inserted exactly when the quadratic's minimum over a
// dense sampling of the triangle is negative (cases within 1e-3 of touching left out).
TEST(Inserfac, AgreesWithSampledMinimum) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  int checked = 0, inside = 0;
  for (int trial = 0; trial < 400; ++trial) {
    std::array<double, 9> t;
    for (double& x : t) x = u(rng);
    const double c[3] = {u(rng), u(rng), u(rng)};
    const double a = 1.0 + 3.0 * std::fabs(u(rng)), b = 0.5 * u(rng);
    const double met[6] = {a, b, 0.0, 2.0, 0.0, 1.5};
    const double iso = 0.3 * std::fabs(u(rng));
    double qmin = 1e300;
    const int n = 200;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; i + j <= n; ++j) {
        const double s = double(i) / n, r = double(j) / n;
        double d[3];
        for (int k = 0; k < 3; ++k)
          d[k] = t[k] + s * (t[3 + k] - t[k]) + r * (t[6 + k] - t[k]) - c[k];
        const double q = met[0] * d[0] * d[0] + met[3] * d[1] * d[1] + met[5] * d[2] * d[2] +
                         2 * (met[1] * d[0] * d[1] + met[2] * d[0] * d[2] + met[4] * d[1] * d[2]);
        qmin = std::min(qmin, q - iso);
      }
    if (std::fabs(qmin) < 1e-3) continue;
    ++checked;
    inside += qmin < 0;
    EXPECT_EQ(inserted(c, t, met, iso), qmin < 0 ? 1 : 0) << trial;
  }
  EXPECT_GT(checked, 300);
  EXPECT_GT(inside, 20);
}

// ---- one point on a polyline -----------------------------------------------------------------

struct Line {
  int mpoin = 8, npoin = 0, nlina = -1, ierro = -1;
  std::vector<double> coord = std::vector<double>(3 * 8, 0.0), met = std::vector<double>(6 * 8);
  std::vector<int> linea = std::vector<int>(8, -1);
  int add(double x, double lambda) {
    ++npoin;
    coord[3 * (npoin - 1)] = x;
    double* m = &met[6 * (npoin - 1)];
    m[0] = m[3] = m[5] = lambda;
    m[1] = m[2] = m[4] = 0;
    return npoin;
  }
  std::string run(int& nnewp, const std::vector<int>& linep, double lenlin, int iclos = 0,
                  int mlinp = 8) {
    const int ndimn = 3, nlinp = static_cast<int>(linep.size());
    return dravik::test::capture_stdout([&] {
      kr_subline0(&ndimn, &mpoin, &npoin, coord.data(), met.data(), &nnewp, &nlinp, linep.data(),
                  &iclos, &lenlin, &mlinp, &nlina, linea.data(), &ierro);
    });
  }
};

TEST(KrSubline0, OpenLineOfLengthTwoPointFourGetsOnePointAtOnePointTwo) {
  for (double lambda : {1.0, 4.0}) {
    Line l;
    const double h = 1.0 / std::sqrt(lambda);
    l.add(0.0, lambda);
    l.add(2.4 * h, lambda);
    int nnewp = 0;
    l.run(nnewp, {1, 2}, 2.4);
    EXPECT_EQ(l.ierro, 0);
    EXPECT_EQ(nnewp, 1);
    ASSERT_EQ(l.npoin, 3);
    EXPECT_EQ(l.nlina, 2);
    EXPECT_EQ(l.linea[0], 1);
    EXPECT_EQ(l.linea[1], 3);
    // Metric distance 1.2 from the start under the constant metric.
    EXPECT_NEAR(l.coord[6] * std::sqrt(lambda), 1.2, 1e-3);
    EXPECT_NEAR(l.met[12], lambda, 1e-9);
  }
}

TEST(KrSubline0, VertexOnTheMarkIsTakenAndFullListsRefuse) {
  Line l;
  l.add(0.0, 1.0);
  l.add(1.2, 1.0);
  l.add(2.4, 1.0);
  int nnewp = 0;
  l.run(nnewp, {1, 2, 3}, 2.4);
  EXPECT_EQ(l.ierro, 0);
  EXPECT_EQ(l.npoin, 3);  // no new point: the marks fall on vertices
  ASSERT_GE(l.nlina, 2);
  EXPECT_EQ(l.linea[1], 2);
  // No room for a new point.
  Line f;
  f.mpoin = 2;
  f.add(0.0, 1.0);
  f.add(2.4, 1.0);
  nnewp = 0;
  const std::string out = f.run(nnewp, {1, 2}, 2.4);
  EXPECT_EQ(f.ierro, 1);
  EXPECT_EQ(f.npoin, 2);
  EXPECT_NE(out.find("  ## ERROR: KR_SUBLINE0: INCREASE MPOIN "), std::string::npos);
  // No room in linea for the new point.
  Line g;
  g.add(0.0, 1.0);
  g.add(2.4, 1.0);
  nnewp = 0;
  const std::string out2 = g.run(nnewp, {1, 2}, 2.4, 0, 1);
  EXPECT_EQ(g.ierro, 1);
  EXPECT_EQ(g.nlina, 1);
  EXPECT_NE(out2.find("  ## ERROR: KR_SUBLINE0: INCREASE MLINP "), std::string::npos);
}

// ---- long edges without background -------------------------------------------------------------

// cube.mesh under h^-2 I with h set so that a chosen edge measures 1.5 or 1.4: listed exactly
// when above 1.41, each interior-faced edge once.
TEST(Londge3ElNbk, ListsFifteenNotFourteen) {
  for (double target : {1.5, 1.4}) {
    RemeshCube r(0, 1.0);
    KernelMesh& k = r.m();
    // Scale the metric so that the longest edge of the mesh measures `target`.
    double longest = 0;
    for (int e = 1; e <= k.nelem; ++e)
      for (auto& s : kEdge) {
        const double* a = k.xyz(k.tet(s[0], e));
        const double* b = k.xyz(k.tet(s[1], e));
        longest = std::max(longest, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
      }
    const double lambda = (target / longest) * (target / longest);
    for (int ip = 0; ip < k.npoin; ++ip) {
      double* m = &r.c.met[6 * ip];
      m[0] = m[3] = m[5] = lambda;
      m[1] = m[2] = m[4] = 0;
    }
    std::vector<int> lefro;
    for (int e = 1; e <= k.nelem; ++e) lefro.push_back(e);
    const int ndimn = 3, nnode = 4, nefro = k.nelem, medge = 6 * k.nelem;
    int nedge = 0, nelon = -1, ierro = -1;
    std::vector<int> inpoed(2 * medge), lelon(2 * medge), lhelp(k.npoin, 0);
    std::vector<double> velon(medge);
    londge3_el_nbk(r.c.izor(), &ndimn, &nnode, &k.npoin, &k.nelem, k.coord.data(),
                   r.c.d.lpoib.data(), r.c.met.data(), k.intmat.data(), k.esuel.data(), &r.c.mark,
                   r.c.pmark.data(), &nefro, lefro.data(), &medge, &nedge, inpoed.data(), &nelon,
                   lelon.data(), velon.data(), lhelp.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < nelon; ++i) {
      const int e = lelon[2 * i], s = lelon[2 * i + 1];
      int a = k.tet(kEdge[s - 1][0], e), b = k.tet(kEdge[s - 1][1], e);
      if (a > b) std::swap(a, b);
      EXPECT_TRUE(seen.emplace(a, b).second);
      const double* pa = k.xyz(a);
      const double* pb = k.xyz(b);
      const double len =
          std::sqrt(lambda) * std::hypot(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]);
      EXPECT_NEAR(velon[i], len, 1e-12);
      EXPECT_GT(len, 1.41);
    }
    if (target == 1.4)
      EXPECT_EQ(nelon, 0);
    else
      EXPECT_GT(nelon, 0);
    // The table overflows: capacity message, ierro 1.
    if (target == 1.5) {
      const int small = 2;
      const std::string out = dravik::test::capture_stdout([&] {
        londge3_el_nbk(r.c.izor(), &ndimn, &nnode, &k.npoin, &k.nelem, k.coord.data(),
                       r.c.d.lpoib.data(), r.c.met.data(), k.intmat.data(), k.esuel.data(),
                       &r.c.mark, r.c.pmark.data(), &nefro, lefro.data(), &small, &nedge,
                       inpoed.data(), &nelon, lelon.data(), velon.data(), lhelp.data(), &ierro);
      });
      EXPECT_EQ(ierro, 1);
      EXPECT_LE(nedge, small);
      EXPECT_NE(out.find("  ## ERROR: SHODGE3_EL_NBK: INCREASE MEDGE "), std::string::npos);
    }
  }
}

// ---- edge removal by shell reconnection ------------------------------------------------------

struct ShellRun {
  CavityMesh& c;
  int nins = -1, nop = -1, nrej = -1, icomp = -1, iback = 0, imem = 0, verbose = 0;
  std::string run(const std::vector<int>& edlon) {
    KernelMesh& k = c.m();
    std::vector<int> iopt(500, 0);
    iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbose;
    const int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, icrit = 1,
              nelon = static_cast<int>(edlon.size()) / 2, iblmet = 0, merror = 1024, zero = 0;
    const double dopt = 0, htar2 = -1, zr = 0;
    std::vector<int> inser(1024, 0), memspa(8, 0), base(c.mpoin, 0);
    int npoi0 = k.npoin;
    return dravik::test::capture_stdout([&] {
      swpvoledge0(c.izor(), &nopt, iopt.data(), &dopt, &ndimn, &nnode, &nconi, &c.nconr, &c.mpoin,
                  &c.melem, &c.mface, &c.mboun, &npoi0, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
                  k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
                  k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), base.data(),
                  c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
                  c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
                  c.qface.data(), &c.nsurf, &zero, &icrit, &htar2, &nelon, edlon.data(), &iblmet,
                  c.colpoi.data(), c.coltet.data(), &iback, &zero, &zero, &zr, &zr, &zero, &zero,
                  &zero, &zero, &zero, &nins, &nop, &nrej, &merror, inser.data(), memspa.data(),
                  &icomp, &imem);
    });
  }
};

// The edge (tetrahedron, local edge) whose two vertices satisfy `want`.
std::pair<int, int> find_edge(CavityMesh& c, bool boundary) {
  KernelMesh& k = c.m();
  for (int e = 1; e <= k.nelem; ++e)
    for (int s = 0; s < 6; ++s) {
      const int a = k.tet(kEdge[s][0], e), b = k.tet(kEdge[s][1], e);
      const bool on = c.d.lpoib[a - 1] != 0 && c.d.lpoib[b - 1] != 0;
      const bool inner = c.d.lpoib[a - 1] == 0 && c.d.lpoib[b - 1] == 0;
      if (boundary ? on : inner) {
        // A boundary edge: one of its faces on the surface.
        bool surface = false;
        for (int f = 1; f <= k.nface && boundary; ++f) {
          int hits = 0;
          for (int j = 1; j <= 3; ++j) hits += k.face(j, f) == a || k.face(j, f) == b;
          surface = surface || hits == 2;
        }
        if (!boundary || surface) return {e, s + 1};
      }
    }
  return {0, 0};
}

bool edge_alive(const KernelMesh& k, int a, int b) {
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    int hits = 0;
    for (int j = 1; j <= 4; ++j) hits += k.tet(j, e) == a || k.tet(j, e) == b;
    if (hits == 2) return true;
  }
  return false;
}

TEST(SwpVolEdge0, BoundaryEdgeRefusedWithoutFileAndPastNelemSkipped) {
  dravik::test::WorkDir dir;
  CavityMesh c(3, 10);
  const auto bnd = find_edge(c, true);
  ASSERT_GT(bnd.first, 0);
  // A stale copy of a tetrahedron with an interior edge in the slot past nelem: its record
  // names no tetrahedron of the mesh and must not be worked on.
  const auto inner = find_edge(c, false);
  ASSERT_GT(inner.first, 0);
  KernelMesh& k = c.m();
  const int past = k.nelem + 1;
  for (int j = 1; j <= 4; ++j) {
    k.tet(j, past) = k.tet(j, inner.first);
    k.vois(j, past) = k.vois(j, inner.first);
  }
  ShellRun r{c};
  const std::string out = r.run({past, inner.second, bnd.first, bnd.second});
  EXPECT_NE(out.find("  ## ERROR: ISWPVOLEDGE "), std::string::npos) << out;
  EXPECT_NE(out.find("  IS A VOLUME EDGE "), std::string::npos) << out;
  EXPECT_EQ(r.nins, 0);
  EXPECT_EQ(r.nrej, 1);
  EXPECT_EQ(r.icomp, 0);
  EXPECT_EQ(r.iback, 1);
  EXPECT_FALSE(std::filesystem::exists("surf-inssrf.meshb"));
  EXPECT_EQ(c.check(), "");
  EXPECT_NEAR(c.volume(), 1.0, 1e-12);
  // Asked for, the file is written.
  r.verbose = 2;
  r.run({bnd.first, bnd.second});
  EXPECT_TRUE(std::filesystem::exists("surf-inssrf.meshb"));
}

// Interior edges of a cube with a flattened vertex: every edge removed is gone from the mesh,
// those kept are there, and the mesh stays sound with its volume.
TEST(SwpVolEdge0, RemovedEdgesAreGoneAndTheMeshStaysSound) {
  CavityMesh c(3, 10);
  KernelMesh& k = c.m();
  // Push an interior vertex towards a neighbour so that its shells hold poor tetrahedra.
  for (int ip = 1; ip <= k.npoin; ++ip) {
    if (c.d.lpoib[ip - 1] != 0) continue;
    k.coord[3 * (ip - 1)] += 0.22;
    k.coord[3 * (ip - 1) + 1] += 0.2;
    break;
  }
  const int nnmet = 6, one = 1, icrit = 1;
  const double htar2 = -1;
  int iroff = 0;
  qualtet(&ndimn_, &nnode_, &nnmet, &k.npoin, &k.nelem, &one, &k.nelem, k.intmat.data(),
          k.coord.data(), c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff,
          &icrit, &htar2);
  ASSERT_EQ(c.check(), "");
  int removed = 0, tried = 0;
  for (int round = 0; round < 40; ++round) {
    const auto in = find_edge(c, false);
    if (in.first == 0) break;
    // Walk the interior edges in order until the list runs out.
    std::vector<std::pair<int, int>> edges;
    for (int e = 1; e <= k.nelem; ++e) {
      if (k.tet(1, e) <= 0) continue;
      for (int s = 0; s < 6; ++s) {
        const int a = k.tet(kEdge[s][0], e), b = k.tet(kEdge[s][1], e);
        if (c.d.lpoib[a - 1] == 0 && c.d.lpoib[b - 1] == 0) edges.emplace_back(e, s + 1);
      }
    }
    if (round >= static_cast<int>(edges.size())) break;
    const auto [e, s] = edges[round];
    const int a = k.tet(kEdge[s - 1][0], e), b = k.tet(kEdge[s - 1][1], e);
    ShellRun r{c};
    r.run({e, s});
    ++tried;
    EXPECT_EQ(r.nins + r.nrej, 1);
    EXPECT_EQ(r.nop, r.nins);
    EXPECT_EQ(edge_alive(k, a, b), r.nins == 0) << a << " " << b;
    removed += r.nins;
    ASSERT_EQ(c.check(), "");
    ASSERT_NEAR(c.volume(), 1.0, 1e-12);
  }
  EXPECT_GT(tried, 0);
  EXPECT_GT(removed, 0);
}

}  // namespace

namespace {

// A new point takes its metric from the frozen background: inside it, the background's metric
// and a background tetrahedron holding it; far outside, the failure message and ierro 1.
TEST(EdgNewPVol0, MetricFromTheBackground) {
  RemeshCube r(4, 9.0);
  r.freeze_background();
  KernelMesh& k = r.m();
  const double inside[3] = {0.31, 0.47, 0.62}, outside[3] = {7.0, 7.0, 7.0};
  const int ndimn = 3, nnode = 4, ipoi1 = 1, ipoi2 = 2, zero = 0;
  for (const double* x : {inside, outside}) {
    const int ipnew = r.c.add_point(x);
    r.c.d.lpoib[ipnew - 1] = 5;
    int ierro = -1;
    const std::string out = dravik::test::capture_stdout([&] {
      edgnewpvol0(&ndimn, &nnode, &r.c.mpoin, k.coord.data(), r.c.d.lpoib.data(), &zero,
                  r.c.met.data(), &ipoi1, &ipoi2, &ipnew, &zero, &r.npobk, &r.nelbk, r.coobk.data(),
                  r.metbk.data(), r.intbk.data(), r.esubk.data(), &r.marbk, r.tmrbk.data(),
                  r.gerbk.data(), &ierro);
    });
    EXPECT_EQ(r.c.d.lpoib[ipnew - 1], 0);
    if (x == inside) {
      EXPECT_EQ(ierro, 0) << out;
      const double want[6] = {9, 0, 0, 9, 0, 9};
      for (int c = 0; c < 6; ++c) EXPECT_NEAR(r.c.met[6 * (ipnew - 1) + c], want[c], 1e-9);
      EXPECT_EQ(r.gerbk[ipnew - 1], r.c.locate(x));
    } else {
      EXPECT_EQ(ierro, 1);
      EXPECT_NE(out.find("  ## internal: volume interpolation failed "), std::string::npos);
    }
  }
}

}  // namespace
