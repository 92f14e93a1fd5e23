// Growth of the volume cavity: on generated cubes against a brute-force visibility test, and on
// a chain of tetrahedra whose growth needs a known number of levels for the limits and colours.
#include "core/kernel/volume/cavity/cavity_growth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

using kernel::lnofa;
using namespace dravik::cavity;

struct Options {
  int niopt = 500;
  std::vector<int> iopt = std::vector<int>(500, 0);
  std::vector<double> dopt = std::vector<double>(500, 0.0);
  Options() { inssetopt(&niopt, iopt.data(), dopt.data()); }
  Options& set(void (*fn)(const int*, int*, double*, const int*), int v) {
    fn(&niopt, iopt.data(), dopt.data(), &v);
    return *this;
  }
  Options& set(void (*fn)(const int*, int*, double*, const double*), double v) {
    fn(&niopt, iopt.data(), dopt.data(), &v);
    return *this;
  }
};

struct Cavity {
  int ipoi1 = 0, ibou1 = 0;
  std::vector<int> elsup, fasup;
  int mesup = 1000, mfsup = 1000;
};

struct Result {
  int ierro = -1;
  std::vector<int> elsup, fasup;
  int mark_before = 0, mark_after = 0;
  std::string out;
};

// One call of inccavvol on m, its arrays held here; colours coltet (all 0 when empty).
struct Growth {
  KernelMesh& m;
  const Cavity& c;
  const Options& o;
  std::vector<int> coltet, colpoi, colfac, blref, elsup, fasup;
  int nesup, nfsup, ndimn = 3, nsurf = 1, ierro = -1;

  Growth(KernelMesh& mesh, const Cavity& cav, const Options& opt, std::vector<int> col)
      : m(mesh), c(cav), o(opt), coltet(std::move(col)), elsup(cav.elsup), fasup(cav.fasup) {
    if (coltet.empty()) coltet.assign(m.nelem, 0);
    colpoi.assign(m.npoin, 0);
    colfac.assign(m.nface, 0);
    blref.assign(8, 0);
    m.tmark.resize(m.nelem, 0);
    m.fmark.resize(m.nface, 0);
    nesup = static_cast<int>(elsup.size());
    nfsup = static_cast<int>(fasup.size());
    elsup.resize(std::max<size_t>(c.mesup, elsup.size() + 1));
    fasup.resize(std::max<size_t>(c.mfsup, fasup.size() + 1));
  }
  void call() {
    inccavvol(&o.niopt, o.iopt.data(), o.dopt.data(), &ndimn, &m.nnode, &m.npoin, &c.ipoi1,
              &c.ibou1, m.coord.data(), &nsurf, blref.data(), &m.nface, &m.nelem, m.bf(), m.fs(),
              m.lfasu.data(), m.im(), m.ev(), &m.mark, m.fmark.data(), m.tmark.data(),
              colpoi.data(), coltet.data(), colfac.data(), &c.mfsup, &nfsup, fasup.data(), &c.mesup,
              &nesup, elsup.data(), &ierro);
  }
};

Result grow(KernelMesh& m, const Cavity& c, const Options& o, std::vector<int> coltet = {}) {
  Growth g(m, c, o, std::move(coltet));
  Result r;
  r.mark_before = m.mark;
  r.out = capture_stdout([&] { g.call(); });
  r.ierro = g.ierro;
  r.mark_after = m.mark;
  r.elsup.assign(g.elsup.begin(), g.elsup.begin() + g.nesup);
  r.fasup.assign(g.fasup.begin(), g.fasup.begin() + g.nfsup);
  return r;
}

double orient(const double* a, const double* b, const double* c, const double* d) {
  double u[3], v[3], w[3];
  for (int i = 0; i < 3; ++i) u[i] = b[i] - a[i], v[i] = c[i] - a[i], w[i] = d[i] - a[i];
  return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
         (u[0] * v[1] - u[1] * v[0]) * w[2];
}

// Face i of tetrahedron ie joined to point p, in the operator's vertex order.
double face_orient(const KernelMesh& m, int ie, int i, int p) {
  return orient(m.xyz(m.tet(lnofa[i - 1][0], ie)), m.xyz(m.tet(lnofa[i - 1][1], ie)),
                m.xyz(m.tet(lnofa[i - 1][2], ie)), m.xyz(p));
}

bool face_holds(const KernelMesh& m, int ie, int i, int p) {
  for (int v = 0; v < 3; ++v)
    if (m.tet(lnofa[i - 1][v], ie) == p) return true;
  return false;
}

int containing_tet(const KernelMesh& m, int p) {
  for (int ie = 1; ie <= m.nelem; ++ie) {
    bool in = true;
    for (int i = 1; i <= 4 && in; ++i) in = face_orient(m, ie, i, p) > 0;
    if (in) return ie;
  }
  return 0;
}

int add_centroid(KernelMesh& m, int ie) {
  double c[3] = {0, 0, 0};
  for (int j = 1; j <= 4; ++j)
    for (int a = 0; a < 3; ++a) c[a] += m.xyz(m.tet(j, ie))[a] / 4;
  return m.add_point(c[0], c[1], c[2]);
}

// What a successful growth must leave: the initial lists first, every tetrahedron and face
// once, all stamped, every hull face seen by the point (brute orientation), and fasup made of
// the initial faces and the boundary faces of the cavity's tetrahedra.
std::string check_grown(const KernelMesh& m, const Cavity& c, const Result& r, bool see_bdry) {
  std::string bad;
  if (r.mark_after != r.mark_before + 1) bad += "mark not one higher\n";
  if (!std::equal(c.elsup.begin(), c.elsup.end(), r.elsup.begin())) bad += "elsup reordered\n";
  if (!std::equal(c.fasup.begin(), c.fasup.end(), r.fasup.begin())) bad += "fasup reordered\n";
  const std::set<int> in(r.elsup.begin(), r.elsup.end());
  const std::set<int> faces(r.fasup.begin(), r.fasup.end());
  if (in.size() != r.elsup.size()) bad += "a tetrahedron twice\n";
  if (faces.size() != r.fasup.size()) bad += "a face twice\n";
  for (int e : in)
    if (m.tmark[e - 1] != r.mark_after) bad += "unstamped tet " + std::to_string(e) + "\n";
  for (int f : faces)
    if (m.fmark[f - 1] != r.mark_after) bad += "unstamped face " + std::to_string(f) + "\n";
  std::set<int> want(c.fasup.begin(), c.fasup.end());
  for (int e : in) {
    if (m.tet(1, e) <= 0) continue;
    for (int i = 1; i <= 4; ++i) {
      const int k = m.vois(i, e);
      if (k < 0) want.insert(-k);
      if ((k > 0 && in.count(k)) || (k < 0 && !see_bdry) || face_holds(m, e, i, c.ipoi1)) continue;
      if (!(face_orient(m, e, i, c.ipoi1) > 0))
        bad += "hidden face " + std::to_string(i) + " of " + std::to_string(e) + "\n";
    }
  }
  if (want != faces) bad += "fasup is not the boundary of the cavity\n";
  return bad;
}

// The tetrahedra (p_k, p_k+1, p_k+2, p_k+3), k = 0..ntet-1, on the moment curve
// p_t = (t, t^2, t^3): consecutive ones share a face, on opposite sides of it, and every
// other face is a boundary face. With the point inside tetrahedron m and the cavity {1}, the
// shared faces 1|2, ..., (m-1)|m are hidden in turn: the growth needs m - 1 levels.
KernelMesh chain(int ntet) {
  KernelMesh m;
  for (int t = 0; t < ntet + 3; ++t) m.add_point(t, t * t, t * t * t);
  for (int k = 1; k <= ntet; ++k) m.add_tet(k, k + 1, k + 2, k + 3);
  add_hull_faces(m, [](const double*) { return 1; });
  return m;
}

TEST(Inccavvol, StarShapedCavitiesStayAsTheyAre) {
  KernelMesh m = cube_mesh(2);
  const KernelMesh before = m;
  // An interior tetrahedron (no boundary face) and one with boundary faces.
  int inner = 0, outer = 0;
  for (int ie = 1; ie <= m.nelem; ++ie) {
    int nb = 0;
    for (int i = 1; i <= 4; ++i) nb += m.vois(i, ie) < 0;
    if (nb == 0 && inner == 0) inner = ie;
    if (nb > 0 && outer == 0) outer = ie;
  }
  ASSERT_TRUE(inner && outer);
  for (int ie : {inner, outer}) {
    Cavity c;
    c.ipoi1 = add_centroid(m, ie);
    c.elsup = {ie};
    const Result r = grow(m, c, Options());
    ASSERT_EQ(r.ierro, 0) << r.out;
    EXPECT_EQ(r.elsup, c.elsup);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(check_grown(m, c, r, true), "");
    EXPECT_EQ(r.fasup.empty(), ie == inner);
  }
  // Nothing of the mesh changed.
  EXPECT_EQ(m.intmat, before.intmat);
  EXPECT_EQ(m.esuel, before.esuel);
  EXPECT_EQ(m.bface, before.bface);
  EXPECT_EQ(m.fsufa, before.fsufa);
}

TEST(Inccavvol, FacesHoldingThePointAreNeverTested) {
  // Reinsertion of a vertex: its faces joined to it are flat, yet not negative.
  KernelMesh m = cube_mesh(2);
  const int v = 1 + 1 + 3 * (1 + 3 * 1);  // the centre
  int ie = 0;
  for (int e = 1; e <= m.nelem && ie == 0; ++e)
    for (int j = 1; j <= 4; ++j)
      if (m.tet(j, e) == v) ie = e;
  Cavity c;
  c.ipoi1 = v;
  c.elsup = {ie};
  const Result r = grow(m, c, Options());
  EXPECT_EQ(r.ierro, 0);
  EXPECT_EQ(r.elsup, c.elsup);
}

TEST(Inccavvol, HiddenFacesGrowUntilThePointSeesTheHull) {
  KernelMesh m = cube_mesh(3);
  std::mt19937 rng(19);
  std::uniform_real_distribution<double> u(0.05, 0.95);
  for (int trial = 0; trial < 60; ++trial) {
    const int p = m.add_point(u(rng), u(rng), u(rng));
    const int home = containing_tet(m, p);
    ASSERT_GT(home, 0);
    // Start from a tetrahedron that does not hold the point, one or two cells away.
    std::vector<std::pair<double, int>> near;
    for (int ie = 1; ie <= m.nelem; ++ie) {
      if (ie == home) continue;
      double d = 0;
      for (int a = 0; a < 3; ++a) {
        double c = 0;
        for (int j = 1; j <= 4; ++j) c += m.xyz(m.tet(j, ie))[a] / 4;
        d += (c - m.xyz(p)[a]) * (c - m.xyz(p)[a]);
      }
      near.push_back({d, ie});
    }
    std::sort(near.begin(), near.end());
    Cavity c;
    c.ipoi1 = p;
    c.elsup = {near[trial % 12].second};
    const Result r = grow(m, c, Options());
    ASSERT_EQ(r.ierro, 0) << trial;
    EXPECT_GT(r.elsup.size(), 1u);
    EXPECT_EQ(check_grown(m, c, r, true), "") << trial;
    EXPECT_NE(std::find(r.elsup.begin(), r.elsup.end(), home), r.elsup.end()) << trial;
  }
}

TEST(Inccavvol, HeightTargetMakesAFlatFaceNegative) {
  KernelMesh m = cube_mesh(2);
  int ie = 0, k = 0;
  for (int e = 1; e <= m.nelem && ie == 0; ++e)
    for (int i = 1; i <= 4; ++i)
      if (m.vois(i, e) > 0 && ie == 0) ie = e, k = i;
  // The point just inside ie, 1e-3 off its face k.
  double c[3] = {0, 0, 0};
  for (int j = 0; j < 3; ++j)
    for (int a = 0; a < 3; ++a) c[a] += m.xyz(m.tet(lnofa[k - 1][j], ie))[a] / 3;
  const double* opp = m.xyz(m.tet(k, ie));
  Cavity cav;
  cav.ipoi1 = m.add_point(c[0] + 2e-3 * (opp[0] - c[0]), c[1] + 2e-3 * (opp[1] - c[1]),
                          c[2] + 2e-3 * (opp[2] - c[2]));
  cav.elsup = {ie};
  Result r = grow(m, cav, Options());
  ASSERT_EQ(r.ierro, 0);
  EXPECT_EQ(r.elsup, cav.elsup);
  r = grow(m, cav, Options().set(inssethtar2, 1e-4));
  ASSERT_EQ(r.ierro, 0);
  EXPECT_NE(std::find(r.elsup.begin(), r.elsup.end(), m.vois(k, ie)), r.elsup.end());
}

TEST(Inccavvol, LevelsCapacitiesAndColoursOnAChain) {
  struct Case {
    const char* what;
    int ntet, home;            // chain length; tetrahedron holding the point
    std::vector<int> initial;  // initial cavity
    int ibou1;
    Options opt;
    std::vector<int> coltet;  // empty: all 0
    int mesup, mfsup;
    int ierro;
    std::vector<int> elsup;  // on success
  };
  const std::vector<Case> cases = {
      {"two levels, ngwstp 1",
       5,
       3,
       {1},
       1,
       Options().set(inssetngwstp, 1),
       {},
       100,
       100,
       0,
       {1, 2, 3}},
      {"three levels, ngwstp 1",
       5,
       4,
       {1},
       1,
       Options().set(inssetngwstp, 1),
       {},
       100,
       100,
       kInsTooManyLevels,
       {}},
      {"three levels, ngwstp 2",
       5,
       4,
       {1},
       1,
       Options().set(inssetngwstp, 2),
       {},
       100,
       100,
       0,
       {1, 2, 3, 4}},
      {"growth forbidden by ngwstp",
       5,
       3,
       {1},
       1,
       Options().set(inssetngwstp, 0),
       {},
       100,
       100,
       kInsGrowthForbidden,
       {}},
      {"growth blocked",
       5,
       3,
       {1},
       1,
       Options().set(inssetiblkel, 1),
       {},
       100,
       100,
       kInsGrowthForbidden,
       {}},
      {"blocked but star-shaped",
       5,
       3,
       {3},
       1,
       Options().set(inssetiblkel, 1),
       {},
       100,
       100,
       0,
       {3}},
      {"hidden boundary face, boundary point", 5, 3, {1}, 1, Options(), {}, 100, 100, 0, {1, 2, 3}},
      {"hidden boundary face, ivolonly",
       5,
       3,
       {1},
       1,
       Options().set(inssetivolonly, 1),
       {},
       100,
       100,
       kInsHiddenBoundary,
       {}},
      {"hidden boundary face, interior point",
       5,
       3,
       {1},
       0,
       Options().set(inssetmdomn, 1),
       {},
       100,
       100,
       kInsHiddenBoundary,
       {}},
      {"initial cavity above mesup",
       5,
       3,
       {1, 2},
       1,
       Options(),
       {},
       1,
       100,
       kInsCavityTooLarge,
       {}},
      {"fasup full with the initial faces",
       5,
       3,
       {1},
       1,
       Options(),
       {},
       100,
       2,
       kInsInitialFacesFull,
       {}},
      {"fasup full while growing", 5, 3, {1}, 1, Options(), {}, 100, 3, kInsGrowthFacesFull, {}},
      {"elsup full while growing", 5, 3, {1}, 1, Options(), {}, 1, 100, kInsGrowthTetsFull, {}},
      {"colours across an initial face, icol 2",
       5,
       3,
       {1},
       1,
       Options().set(insseticol, 2),
       {1, 2, 2, 2, 2},
       100,
       100,
       kInsInitialColour,
       {}},
      {"colours across an initial face, icol 0",
       5,
       3,
       {1},
       1,
       Options().set(insseticol, 0),
       {1, 2, 2, 2, 2},
       100,
       100,
       0,
       {1, 2, 3}},
      {"colours across an added face, icol 1",
       5,
       3,
       {1},
       1,
       Options(),
       {1, 1, 2, 2, 2},
       100,
       100,
       kInsGrowthColour,
       {}},
      {"colours across an added face, icol 2",
       5,
       3,
       {1},
       1,
       Options().set(insseticol, 2),
       {1, 1, 2, 2, 2},
       100,
       100,
       0,
       {1, 2, 3}},
  };
  for (const Case& t : cases) {
    KernelMesh m = chain(t.ntet);
    Cavity c;
    c.ipoi1 = add_centroid(m, t.home);
    c.ibou1 = t.ibou1;
    c.elsup = t.initial;
    c.mesup = t.mesup;
    c.mfsup = t.mfsup;
    const Result r = grow(m, c, t.opt, t.coltet);
    EXPECT_EQ(r.ierro, t.ierro) << t.what;
    if (t.ierro != 0 || r.ierro != 0) continue;
    EXPECT_EQ(r.elsup, t.elsup) << t.what;
    EXPECT_EQ(check_grown(m, c, r, t.ibou1 == 0), "") << t.what;
  }
}

TEST(Inccavvol, SingleDomainForAnInteriorPoint) {
  KernelMesh m = cube_mesh(2);
  Cavity c;
  c.ipoi1 = add_centroid(m, 1);
  c.elsup = {1, m.vois(1, 1) > 0 ? m.vois(1, 1) : m.vois(2, 1)};
  std::vector<int> coltet(m.nelem, 1);
  coltet[c.elsup[1] - 1] = 2;
  const Options one = Options().set(insseticol, 0);
  EXPECT_EQ(grow(m, c, one, coltet).ierro, kInsMixedDomains);
  const Result r = grow(m, c, Options(one).set(inssetmdomn, 1), coltet);
  EXPECT_EQ(r.ierro, 0);
  EXPECT_EQ(check_grown(m, c, r, true), "");
  c.ibou1 = 1;  // a boundary point is not held to one domain
  EXPECT_EQ(grow(m, c, one, coltet).ierro, 0);
}

TEST(Inccavvol, TraceOnlyInDebugModeAndNoPause) {
  KernelMesh m = chain(4);
  Cavity c;
  c.ipoi1 = add_centroid(m, 2);
  c.ibou1 = 1;
  c.elsup = {1};
  Result r = grow(m, c, Options());
  EXPECT_EQ(r.ierro, 0);
  EXPECT_EQ(r.out, "");
  r = grow(m, c, Options().set(inssetdebug, 1));
  EXPECT_EQ(r.ierro, 0);
  EXPECT_EQ(r.out.rfind(" ** addface0 ielem ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" testing face "), std::string::npos);
  EXPECT_NE(r.out.find(" nesup "), std::string::npos);
  EXPECT_EQ(r.out.find("Press enter"), std::string::npos);
}

TEST(Inccavvol, ZeroNeighbourEndsTheRunWithTheTopologyCode) {
  KernelMesh m = cube_mesh(2);
  Cavity c;
  c.ipoi1 = add_centroid(m, 5);
  c.elsup = {5};
  m.vois(3, 5) = 0;
  const Options o;
  Growth g(m, c, o, {});
  int code = 0;
  const std::string out = capture_stdout([&] { code = host_jump([&] { g.call(); }); });
  EXPECT_EQ(code, 8);
  EXPECT_EQ(out.rfind("  ## ERROR: ADDFACE: INVALID DATA BASE \n  TET ", 0), 0u) << out;
  EXPECT_NE(out.find("  VOI "), std::string::npos);
  // The negative-face list was given back: the next call leases it again.
  m = cube_mesh(2);
  c.ipoi1 = add_centroid(m, 5);
  EXPECT_EQ(grow(m, c, Options()).ierro, 0);
}

TEST(Inccavvol, RunsOnSeveralThreadsAtOnce) {
  // The negative-face list is per thread: two growths on two meshes do not meet.
  auto work = [](unsigned seed, std::vector<std::vector<int>>& out) {
    KernelMesh m = cube_mesh(3);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.05, 0.95);
    std::uniform_int_distribution<int> pick(1, m.nelem);
    for (int k = 0; k < 30; ++k) {
      Cavity c;
      c.ipoi1 = m.add_point(u(rng), u(rng), u(rng));
      c.elsup = {pick(rng)};
      const Options o;
      Growth g(m, c, o, {});
      g.call();
      std::vector<int> got(g.elsup.begin(), g.elsup.begin() + g.nesup);
      got.push_back(-g.ierro);
      out.push_back(got);
    }
  };
  std::vector<std::vector<int>> alone1, alone2, par1, par2;
  work(1, alone1);
  work(2, alone2);
  std::thread t1(work, 1, std::ref(par1)), t2(work, 2, std::ref(par2));
  t1.join();
  t2.join();
  EXPECT_EQ(par1, alone1);
  EXPECT_EQ(par2, alone2);
}

TEST(Chkitfielem, TheCavitySideOfAFace) {
  const int mark = 7, nelem = 4;
  const std::vector<int> tmark = {7, 7, 3, 0};  // 1 and 2 in the cavity
  const int cases[][3] = {
      {1, 0, 1}, {3, 0, 3}, {0, 2, 2}, {3, 1, 1}, {3, 4, 4}, {1, 2, 0}, {2, 3, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chkitfielem(&nelem, &mark, tmark.data(), &c[0], &c[1]), c[2]) << c[0] << " " << c[1];
}

}  // namespace
}  // namespace dravik::test::topo
