// The earlier point-generation routines: midpoint candidates on the long edges of a front
// against a brute-force interior-edge list of cube.mesh, the metric filter of close
// candidates over a hand-built one-leaf octree, the centroid size test at unit distance, and
// the smoothing of one point without a key pause.
#include "core/kernel/volume/volume_operators/earlier_point_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "folded_cube.h"
#include "remesh_fixture.h"
#include "topology_fixture.h"

namespace earlier_point_generation_test {

using dravik::test::KernelMesh;

KernelMesh cube() {
  KernelMesh m;
  EXPECT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), m));
  return m;
}

std::pair<int, int> key(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

// Interior edges of the mesh (not on a boundary face).
std::set<std::pair<int, int>> interior_edges(const KernelMesh& m) {
  std::set<std::pair<int, int>> all, boundary;
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int a = 1; a <= 4; ++a)
      for (int b = a + 1; b <= 4; ++b) all.insert(key(m.tet(a, ie), m.tet(b, ie)));
  for (int f = 1; f <= m.nface; ++f)
    for (int a = 1; a <= 3; ++a) boundary.insert(key(m.face(a, f), m.face(a % 3 + 1, f)));
  std::set<std::pair<int, int>> in;
  for (const auto& e : all)
    if (!boundary.count(e)) in.insert(e);
  return in;
}

double dist(const double* x, const double* y) {
  return std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                   (x[2] - y[2]) * (x[2] - y[2]));
}

struct Generated {
  int npoi0 = -1, npoin = 0, nelon = -1, nesho = -1, imem = -1, mark = 3;
  std::vector<double> coord;
  std::vector<int> istat, lelon;
  std::string out;
};

// genpoedg over every tetrahedron of cube.mesh in the metric s I.
Generated generate(KernelMesh& m, double s, int extra) {
  Generated g;
  const int mpoin = m.npoin + extra, nelem = m.nelem;
  g.npoin = m.npoin;
  g.coord = m.coord;
  g.coord.resize(3 * mpoin, 0);
  std::vector<double> met(6 * mpoin, 0);
  for (int i = 0; i < mpoin; ++i) met[6 * i] = met[6 * i + 3] = met[6 * i + 5] = s;
  std::vector<int> tmark(nelem, 0), lefro(nelem), lesho(2 * 4000), coltet(nelem, 0);
  for (int ie = 0; ie < nelem; ++ie) lefro[ie] = ie + 1;
  g.istat.assign(4, -7), g.lelon.assign(2 * 4000, 0);
  std::vector<double> rstat(4), vesho(4000);
  const int ndimn = 3, nnode = 4, nnmet = 6, melon = 4000, mesho = 4000;
  const double upsiz = 1.41, dosiz = 0.7;
  g.out = dravik::test::capture_stdout([&] {
    genpoedg(&ndimn, &nnode, &nnmet, &mpoin, &g.npoi0, &g.npoin, &nelem, g.coord.data(), met.data(),
             m.intmat.data(), m.esuel.data(), coltet.data(), g.istat.data(), rstat.data(), &g.mark,
             tmark.data(), &upsiz, &dosiz, &nelem, lefro.data(), &melon, &g.nelon, g.lelon.data(),
             &mesho, &g.nesho, lesho.data(), vesho.data(), &g.imem);
  });
  return g;
}

TEST(EdgeCandidates, FrontWithoutLongEdgesCreatesNoPoint) {
  KernelMesh m = cube();
  const auto in = interior_edges(m);
  // Metric I/4: every interior edge is below upsiz.
  for (const auto& e : in) ASSERT_LE(0.5 * dist(m.xyz(e.first), m.xyz(e.second)), 1.41);
  Generated g = generate(m, 0.25, 10);
  EXPECT_EQ(g.npoi0, m.npoin);
  EXPECT_EQ(g.npoin, m.npoin);
  EXPECT_EQ(g.nelon, 0);
  EXPECT_EQ(g.istat[1], 0);
  EXPECT_EQ(g.imem, 0);
  EXPECT_EQ(g.mark, 4);
  EXPECT_EQ(g.istat[0] + g.istat[3], static_cast<int>(in.size()));
  const auto at = g.out.find(" number of created points ");
  ASSERT_NE(at, std::string::npos) << g.out;
  EXPECT_EQ(std::stoi(g.out.substr(at + 26)), 0) << g.out;
}

TEST(EdgeCandidates, LongEdgesGetTheirMidpointsOnce) {
  KernelMesh m = cube();
  const auto in = interior_edges(m);
  Generated g = generate(m, 100, 1000);  // every edge is long
  ASSERT_EQ(g.nelon, static_cast<int>(in.size()));
  EXPECT_EQ(g.npoin, m.npoin + g.nelon);
  EXPECT_EQ(g.istat[1], g.nelon);
  EXPECT_EQ(g.istat[0], g.nelon);
  std::set<std::pair<int, int>> seen;
  for (int k = 0; k < g.nelon; ++k) {
    const int ie = g.lelon[2 * k], j = g.lelon[2 * k + 1];
    static const int ends[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    const int a = m.tet(ends[j - 1][0], ie), b = m.tet(ends[j - 1][1], ie);
    EXPECT_TRUE(in.count(key(a, b)));
    EXPECT_TRUE(seen.insert(key(a, b)).second);
    const double* p = &g.coord[3 * (m.npoin + k)];
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(p[c], 0.5 * (m.xyz(a)[c] + m.xyz(b)[c]));
  }
}

TEST(EdgeCandidates, FullPointSpaceDropsEdgesWithoutOverflow) {
  KernelMesh m = cube();
  Generated g = generate(m, 100, 5);
  EXPECT_EQ(g.npoin, m.npoin + 5);
  EXPECT_EQ(g.nelon, 5);
  EXPECT_EQ(g.imem, 0);
  EXPECT_GT(g.istat[1], 5);
}

TEST(CandidateFilter, KeepsTheLaterOfTwoCloseCandidates) {
  // Points 1, 2 of the mesh, candidates 3 and 4 at distance 0.1 (metric length 0.2 in 4 I).
  std::vector<double> coord = {0.1, 0.1, 0.1, 0.9, 0.9, 0.9, 0.5, 0.5, 0.5, 0.5, 0.5, 0.6};
  std::vector<double> met(24, 0);
  for (int i = 0; i < 4; ++i) met[6 * i] = met[6 * i + 3] = met[6 * i + 5] = 4;
  // One leaf, the unit box, holding the four points.
  const int npoci = 11, npocr = 6, nocta = 1;
  std::vector<int> locta(npoci, 0);
  locta[0] = 1, locta[1] = 2, locta[2] = 3, locta[3] = 4, locta[npoci - 1] = 4;
  std::vector<double> rocta = {0, 1, 0, 1, 0, 1};
  const double comin[3] = {0, 0, 0}, icosca = 1, ocbox[3] = {1, 1, 1};
  std::vector<int> lpoib = {5, 5, 5, 5}, lelon = {7, 1, 8, 2}, lkeep(4, -1);
  int ndimn = 3, nnode = 4, npoi0 = 2, npoin = 4, nboun = 0, nelon = 2, ierro = -1;
  const std::string out = dravik::test::capture_stdout([&] {
    filpoin(&ndimn, &nnode, &npoi0, &npoin, &nboun, coord.data(), met.data(), lpoib.data(), &npoci,
            &npocr, &nocta, locta.data(), rocta.data(), comin, &icosca, ocbox, &nelon, lelon.data(),
            lkeep.data(), &ierro);
  });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(lkeep, (std::vector<int>{1, 1, 0, 1}));
  EXPECT_EQ(npoin, 3);
  EXPECT_EQ(nelon, 1);
  EXPECT_EQ(lelon[0], 8);
  EXPECT_EQ(lelon[1], 2);
  EXPECT_EQ(coord[6], 0.5);
  EXPECT_EQ(coord[8], 0.6);
  EXPECT_EQ(lpoib[2], 0);
  EXPECT_EQ(lpoib[0], 5);
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

TEST(CandidateFilter, FarCandidatesAllSurvive) {
  std::vector<double> coord = {0.1, 0.1, 0.1, 0.9, 0.1, 0.1, 0.1, 0.9, 0.9};
  std::vector<double> met(18, 0);
  for (int i = 0; i < 3; ++i) met[6 * i] = met[6 * i + 3] = met[6 * i + 5] = 4;
  const int npoci = 11, npocr = 6, nocta = 1;
  std::vector<int> locta(npoci, 0);
  locta[0] = 1, locta[1] = 2, locta[2] = 3, locta[npoci - 1] = 3;
  std::vector<double> rocta = {0, 1, 0, 1, 0, 1};
  const double comin[3] = {0, 0, 0}, icosca = 1, ocbox[3] = {1, 1, 1};
  std::vector<int> lpoib = {5, 5, 5}, lelon = {3, 1, 4, 2}, lkeep(3, -1);
  int ndimn = 3, nnode = 4, npoi0 = 1, npoin = 3, nboun = 0, nelon = 2, ierro = -1;
  dravik::test::capture_stdout([&] {
    filpoin(&ndimn, &nnode, &npoi0, &npoin, &nboun, coord.data(), met.data(), lpoib.data(), &npoci,
            &npocr, &nocta, locta.data(), rocta.data(), comin, &icosca, ocbox, &nelon, lelon.data(),
            lkeep.data(), &ierro);
  });
  EXPECT_EQ(lkeep, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(npoin, 3);
  EXPECT_EQ(nelon, 2);
  EXPECT_EQ(lelon, (std::vector<int>{3, 1, 4, 2}));
}

TEST(SizeCriterion, UnitDistanceIsOutside) {
  const std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int quad[4] = {1, 2, 3, 4};
  const double eye[6] = {1, 0, 0, 1, 0, 1}, four[6] = {4, 0, 0, 4, 0, 4};
  int ndimn = 3, nnode = 4, npoin = 4, insert = -1;
  // Centroid (1/4, 1/4, 1/4).
  const double at1[3] = {0.25, 0.25, -0.75}, inside[3] = {0.25, 0.25, -0.74};
  const double half[3] = {0.25, 0.25, -0.25};
  sizecrit(&ndimn, &nnode, &npoin, coord.data(), quad, at1, eye, &insert);
  EXPECT_EQ(insert, 0);
  sizecrit(&ndimn, &nnode, &npoin, coord.data(), quad, inside, eye, &insert);
  EXPECT_EQ(insert, 1);
  sizecrit(&ndimn, &nnode, &npoin, coord.data(), quad, half, four, &insert);
  EXPECT_EQ(insert, 0);
  sizecrit(&ndimn, &nnode, &npoin, coord.data(), quad, half, eye, &insert);
  EXPECT_EQ(insert, 1);
}

TEST(PointSmoothing, NoNeighbourGivesZerosAndLeavesThePoint) {
  std::vector<double> coord = {0.3, 0.2, 0.1};
  const std::vector<double> met = {1, 0, 0, 1, 0, 1};
  double xnew[3] = {7, 7, 7};
  int ndimn = 3, npoin = 1, ipoin = 1, nevoi = 0;
  smopoin(&ndimn, &npoin, coord.data(), met.data(), &ipoin, &nevoi, nullptr, xnew);
  EXPECT_EQ(xnew[0], 0);
  EXPECT_EQ(xnew[1], 0);
  EXPECT_EQ(xnew[2], 0);
  EXPECT_EQ(coord, (std::vector<double>{0.3, 0.2, 0.1}));
}

TEST(PointSmoothing, MovesTowardsTheSymmetricCentreWithoutPausing) {
  // Point 1 off the centre of six neighbours at distance 2 on the axes.
  std::vector<double> coord = {0.3, 0.2, -0.1, 2, 0, 0, -2, 0, 0, 0, 2,
                               0,   0,   -2,   0, 0, 0, 2,  0, 0, -2};
  std::vector<double> met(42, 0);
  for (int i = 0; i < 7; ++i) met[6 * i] = met[6 * i + 3] = met[6 * i + 5] = 1;
  const int levoi[6] = {2, 3, 4, 5, 6, 7};
  double xnew[3] = {7, 7, 7};
  int ndimn = 3, npoin = 7, ipoin = 1, nevoi = 6;
  const double before = std::sqrt(0.09 + 0.04 + 0.01);
  const std::string out = dravik::test::capture_stdout(
      [&] { smopoin(&ndimn, &npoin, coord.data(), met.data(), &ipoin, &nevoi, levoi, xnew); });
  EXPECT_EQ(xnew[0], coord[0]);
  EXPECT_EQ(xnew[1], coord[1]);
  EXPECT_EQ(xnew[2], coord[2]);
  const double after = std::sqrt(coord[0] * coord[0] + coord[1] * coord[1] + coord[2] * coord[2]);
  EXPECT_LT(after, before);
  EXPECT_NE(out.find(" lennew "), std::string::npos);
  EXPECT_EQ(out.find("Enter"), std::string::npos);
  EXPECT_EQ(coord[3], 2);  // neighbours stay
}

TEST(CountColouredTets, HasNoEffect) {
  std::vector<int> intmat = {1, 2, 3, 4}, coltet = {1000};
  int nnode = 4, nelem = 1;
  kr_countcoltet(&nnode, &nelem, intmat.data(), coltet.data());
  EXPECT_EQ(intmat, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(coltet, (std::vector<int>{1000}));
}

// emptymesh0 on a mesh: its free list, tallies and what it printed. The option records, the
// criterion, the metric flag and the background germs are not read.
struct EmptyingCall {
  std::vector<int> lfree, mrger;
  std::vector<int> memspa = {0, 1 << 30, 0, 1 << 30, 0, 1 << 30, 0, 1 << 30};
  int nfree = 0, nrem = -1, nop = 0, nrej = -1, merror = 1003, icomp = -1, imem = 0;
  double htar2 = -1;
  std::string out;

  void run(dravik::test::CavityMesh& c) {
    auto& k = c.m();
    lfree.resize(c.melem * 8, 0), mrger.resize(merror, 0);
    const int nopt = 1, iopt = 0, nconi = 6, nsurf = 0, fxsurf = 0, iblmet = 0, gerbk = 0;
    const double dopt = 0;
    int ndimn = 3, nnode = 4, mboun = c.mboun, zi = 0;
    out = dravik::test::capture_stdout([&] {
      emptymesh0(c.izor(), &nopt, &iopt, &dopt, &ndimn, &nnode, &nconi, &c.nconr, &c.mpoin,
                 &c.melem, &c.mface, &mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
                 k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
                 k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), k.base.data(),
                 c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
                 c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
                 c.qface.data(), &nsurf, &fxsurf, &zi, &htar2, &iblmet, c.colpoi.data(),
                 c.coltet.data(), &nfree, lfree.data(), &nrem, &nop, &nrej, &merror, mrger.data(),
                 &gerbk, memspa.data(), &icomp, &imem);
    });
  }
};

// emptymesh0 on cube.mesh, one colour.
struct Emptying : EmptyingCall {
  dravik::test::RemeshCube r{3000, 1.0};

  Emptying() {
    std::fill(r.c.coltet.begin(), r.c.coltet.end(), 0);
    std::fill(r.c.colpoi.begin(), r.c.colpoi.end(), 0);
  }
  void run() { EmptyingCall::run(r.c); }
};

int last_int(const std::string& out, const std::string& label, int which) {
  const auto at = out.rfind(label);
  EXPECT_NE(at, std::string::npos) << out;
  if (at == std::string::npos) return -99;
  std::istringstream in(out.substr(at + label.size()));
  int v = -99;
  for (int i = 0; i <= which; ++i) in >> v;
  return v;
}

TEST(MeshEmptying, CubeStaysValidWithUnitVolumeAndCountsPrinted) {
  Emptying t;
  auto& k = t.r.m();
  const int interior =
      static_cast<int>(std::count(t.r.c.d.lpoib.begin(), t.r.c.d.lpoib.begin() + k.npoin, 0));
  ASSERT_GT(interior, 0);
  t.run();
  EXPECT_EQ(t.imem, 0) << t.out;
  EXPECT_EQ(t.icomp, 0);
  EXPECT_EQ(t.r.faults(), "");
  EXPECT_NEAR(t.r.c.volume(), 1.0, 1e-12);
  EXPECT_GT(t.nop, 0) << t.out;
  EXPECT_EQ(last_int(t.out, " nrem ,nrej ", 0), t.nrem);
  EXPECT_EQ(last_int(t.out, " nrem ,nrej ", 1), t.nrej);
  // Every failure is counted in its table; the free list holds dead tetrahedra only.
  int counted = 0;
  for (int v : t.mrger) counted += v;
  EXPECT_LE(counted, t.nrej);
  for (int i = 0; i < t.nfree; ++i) EXPECT_LE(k.tet(1, t.lfree[i]), 0);
  // The interior vertices left in live tetrahedra are fewer than before.
  std::set<int> live;
  for (int ie = 1; ie <= k.nelem; ++ie)
    if (k.tet(1, ie) > 0)
      for (int j = 1; j <= 4; ++j)
        if (t.r.c.d.lpoib[k.tet(j, ie) - 1] == 0) live.insert(k.tet(j, ie));
  EXPECT_LT(static_cast<int>(live.size()), interior);
}

// The collapses leave no flat tetrahedron: each live one keeps six times its volume above 1e-9
// of the cube of its longest edge, by determinant.
TEST(MeshEmptying, NoFlatTetrahedraAreLeft) {
  Emptying t;
  t.run();
  auto& k = t.r.m();
  EXPECT_GT(t.nop, 0) << t.out;
  EXPECT_EQ(t.r.faults(), "");
  EXPECT_NEAR(t.r.c.volume(), 1.0, 1e-12);
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    const double* x[4] = {k.xyz(k.tet(1, e)), k.xyz(k.tet(2, e)), k.xyz(k.tet(3, e)),
                          k.xyz(k.tet(4, e))};
    double u[3][3], lmax = 0;
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) u[i][c] = x[i + 1][c] - x[0][c];
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        lmax = std::max(lmax, std::hypot(x[i][0] - x[j][0], x[i][1] - x[j][1], x[i][2] - x[j][2]));
    const double v6 = u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
                      u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
                      u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0]);
    EXPECT_GE(v6, 1e-9 * lmax * lmax * lmax) << "tetrahedron " << e;
  }
}

// The codes of the tries emptymesh0 printed, in order.
std::vector<int> try_codes(const std::string& out) {
  std::vector<int> codes;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(" ierro ", 0) == 0) codes.push_back(std::stoi(line.substr(7)));
  return codes;
}

// The centre of a ball that every hull corner re-fills with a sliver is not collapsed onto the
// first corner that tries: the worst tetrahedron, measured by brute force, keeps below the
// removal's ceiling.
TEST(MeshEmptying, SliverRefillIsRefused) {
  dravik::test::CavityMesh c(dravik::test::folded_cube_ball(), 50);
  auto& k = c.m();
  const int centre = 17;
  ASSERT_EQ(k.npoin, centre);
  for (int p = 1; p <= 8; ++p) {
    const double q = dravik::test::refilled_worst_shape(k, centre, p);
    ASSERT_GT(q, 1e6) << p;
    ASSERT_LT(q, 1e30) << p;  // every corner sees the whole hull
  }
  ASSERT_LT(dravik::test::worst_shape(k), 100.0);
  const double volume = c.volume();
  EmptyingCall t;
  t.run(c);
  EXPECT_EQ(t.imem, 0) << t.out;
  // Corner 1 tries the centre first, and is refused for the quality of the re-filled ball.
  const std::vector<int> codes = try_codes(t.out);
  ASSERT_FALSE(codes.empty()) << t.out;
  EXPECT_EQ(codes[0], dravik::cavity::kInsVolumeQuality) << t.out;
  EXPECT_EQ(c.check(), "");
  EXPECT_NEAR(c.volume(), volume, 1e-12);
  EXPECT_LT(dravik::test::worst_shape(k), dravik::cavity::kRemovalQualityCeiling) << t.out;
}

TEST(MeshEmptying, WithoutInteriorPointsNothingChanges) {
  Emptying t;
  auto& k = t.r.m();
  // Every vertex taken for a boundary one: no candidate anywhere.
  for (int ip = 0; ip < k.npoin; ++ip)
    if (t.r.c.d.lpoib[ip] == 0) t.r.c.d.lpoib[ip] = -5;
  const dravik::test::MeshSnapshot before(t.r.c);
  t.run();
  EXPECT_TRUE(dravik::test::MeshSnapshot(t.r.c) == before);
  EXPECT_EQ(t.nop, 0);
  EXPECT_EQ(t.nrem, 0);
  EXPECT_EQ(t.nrej, 0);
  EXPECT_EQ(t.nfree, 0);
  EXPECT_EQ(t.imem, 0);
  EXPECT_EQ(last_int(t.out, " nrem ,nrej ", 0), 0);
  EXPECT_EQ(last_int(t.out, " nrem ,nrej ", 1), 0);
}

}  // namespace earlier_point_generation_test
