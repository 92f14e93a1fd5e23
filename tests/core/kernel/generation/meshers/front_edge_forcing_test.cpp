// Forcing a line edge into a triangulated surface: the convex quadrilateral whose line edge is
// its other diagonal, checked on the triangles themselves (brute-force edge search, orientation,
// the area kept), and the fixed-name dumps of a start-triangle failure written only when asked.
#include "core/kernel/generation/meshers/front_edge_forcing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "in_folder.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

struct Quad {
  DravikMesh rec;
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nopt = 300;
  int npoin = 4, nboun = 4, nelem = 0, nface = 2, mpoin = 16, mboun = 16, melem = 1, mface = 32;
  // a = 1, b = 2, c = 3, d = 4; triangles (a, b, c) and (a, c, d), the diagonal a-c.
  std::vector<double> coord = {0, 0, 0, 1, -1, 0, 2, 0, 0, 1, 1, 0};
  std::vector<int> bface = {1, 2, 3, 0, 1, 3, 4, 0}, fsufa = {0, 2, 0, 0, 0, 0, 1, 0};
  std::vector<int> lfasu = {1, 1}, base = {1, 1, 1, 2};
  int nins = -1, nrej = -1, nemis = -1, nop = -1;
  std::string out;

  Quad() {
    dravik_NullifyMesh(&rec);
    int size = 64, nbobj = 64, ierro = 0;
    gloinihashefr(&rec.imsh, &size, &nbobj);
    const int edges[5][3] = {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {1, 4, 1}, {1, 3, 0}};
    for (const auto& e : edges) {
      int edge[4] = {e[0], e[1], e[2], 0};
      glovaddhashefr(&rec.imsh, edge, &ierro);
    }
  }
  ~Quad() { dravik_FreeMesh(&rec); }

  // Forces the given edges (two ends each).
  void force(const std::vector<std::array<int, 2>>& lines, int verbosity = 0) {
    const auto mp = static_cast<std::size_t>(mpoin), mf = static_cast<std::size_t>(mface);
    coord.resize(3 * mp, 0.0);
    bface.resize(4 * mf, 0);
    fsufa.resize(4 * mf, 0);
    lfasu.resize(mf, 0);
    base.resize(mp, 0);
    std::vector<int> iopt(300, 0), lpoib(mp, 0), bconi(6 * mp, 0), lpoin(mp, 0), pmark(mp, 0);
    std::vector<int> conpo(mp, 1), fmark(mf, 0), tmark(mf, 0);
    std::vector<double> dopt(300, 0.0), bconr(5 * mp, 0.0), met(6 * mp, 0.0);
    iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbosity;
    for (int ip = 1; ip <= npoin; ++ip) {
      lpoib[ip - 1] = ip;
      bconi[6 * (ip - 1)] = ip;
      bconi[6 * (ip - 1) + 3] = 1;
      bconr[5 * (ip - 1) + 4] = 1.0;
      met[6 * (ip - 1)] = met[6 * (ip - 1) + 3] = met[6 * (ip - 1) + 5] = 1.0;
    }
    for (int ip = 1; ip <= npoin; ++ip) lpoin[ip - 1] = ip;
    int niopt = 500;
    std::vector<int> iiopt(500);
    std::vector<double> diopt(500), aface(mf, 0.0), qface(mf, 0.0);
    inssetopt(&niopt, iiopt.data(), diopt.data());
    // The options of the front generator.
    const int one = 1, zero = 0, ten = 10;
    const double none = -1.0, remhtar = 1e-16;
    inssetiblsrf(&niopt, iiopt.data(), diopt.data(), &one);
    inssetiblkfa(&niopt, iiopt.data(), diopt.data(), &zero);
    inssetngwstp(&niopt, iiopt.data(), diopt.data(), &ten);
    inssethtar2(&niopt, iiopt.data(), diopt.data(), &none);
    inssetgeoapp(&niopt, iiopt.data(), diopt.data(), &none);
    inssetremhtar(&niopt, iiopt.data(), diopt.data(), &remhtar);
    insseticol(&niopt, iiopt.data(), diopt.data(), &one);
    inssetivolonly(&niopt, iiopt.data(), diopt.data(), &zero);
    inssetnoremconspts(&niopt, iiopt.data(), diopt.data(), &one);
    int nedge = static_cast<int>(lines.size());
    std::vector<int> inpoed, letyp(lines.size() + 1, 1), leref(lines.size() + 1, 1),
        lemis(lines.size() + 1, 0);
    for (const auto& l : lines) inpoed.insert(inpoed.end(), {l[0], l[1], 0, 0});
    inpoed.resize(4 * lines.size() + 4, 0);
    std::vector<int> intmat(4, 0), esuel(4, 0), coltet(4, 0), lfree(mf, 0);
    std::vector<double> velem(4, 0.0), qelem(4, 0.0), helem(4, 0.0);
    int npoi0 = 0, nfa00 = 0, nsurf = 1, fxsurf[1] = {0}, isurf = 1, icrit = 0, iblmet = 0;
    int nfree = 0, iback = 0, mark = 0, merror = 1024, icomp = 0, imem = 0, z = 0;
    std::vector<int> inser(1024, 0), memspa(16, 0);
    double htar2 = -1.0;
    int idum[8] = {};
    double ddum[8] = {};
    out = capture_stdout([&] {
      forsrftess(&nopt, iopt.data(), &rec.imsh, &niopt, iiopt.data(), diopt.data(), &ndimn, &nnode,
                 &nconi, &nconr, &mpoin, &melem, &mface, &mboun, &npoi0, &npoin, &nelem, &nfa00,
                 &nface, &nboun, coord.data(), intmat.data(), esuel.data(), bface.data(),
                 lfasu.data(), fsufa.data(), bconi.data(), bconr.data(), lpoib.data(), base.data(),
                 lpoin.data(), pmark.data(), tmark.data(), fmark.data(), &mark, met.data(),
                 met.data(), velem.data(), qelem.data(), helem.data(), aface.data(), qface.data(),
                 &nsurf, fxsurf, &isurf, &icrit, &htar2, &iblmet, conpo.data(), coltet.data(),
                 &nfree, lfree.data(), &iback, &z, &z, &z, &z, ddum, idum, idum, ddum, ddum, idum,
                 idum, idum, idum, idum, idum, ddum, idum, idum, idum, &z, &z, &z, ddum, idum, idum,
                 idum, ddum, idum, idum, ddum, idum, idum, idum, idum, &nins, &nop, &nrej, &nedge,
                 inpoed.data(), letyp.data(), leref.data(), &nemis, lemis.data(), &merror,
                 inser.data(), memspa.data(), &icomp, &imem);
    });
  }
  bool has_edge(int p, int q) const {
    for (int f = 0; f < nface; ++f) {
      const int* v = &bface[4 * static_cast<std::size_t>(f)];
      if (v[0] <= 0) continue;
      if (std::count(v, v + 3, p) == 1 && std::count(v, v + 3, q) == 1) return true;
    }
    return false;
  }
  double area() const {
    double a = 0;
    for (int f = 0; f < nface; ++f) {
      const int* v = &bface[4 * static_cast<std::size_t>(f)];
      if (v[0] <= 0) continue;
      double s = 0;
      for (int j = 0; j < 3; ++j) {
        const double* p = &coord[3 * static_cast<std::size_t>(v[j] - 1)];
        const double* q = &coord[3 * static_cast<std::size_t>(v[(j + 1) % 3] - 1)];
        s += p[0] * q[1] - q[0] * p[1];
      }
      EXPECT_GT(s, 0) << f;
      a += 0.5 * s;
    }
    return a;
  }
};

TEST(ForSrfTess, TheOtherDiagonalOfAConvexQuadrilateralIsForced) {
  Quad q;
  q.force({{2, 4}, {3, 3}});
  EXPECT_EQ(q.nrej, 0) << q.out;
  EXPECT_EQ(q.nemis, 1);
  EXPECT_TRUE(q.has_edge(2, 4));
  EXPECT_FALSE(q.has_edge(1, 3));
  EXPECT_NEAR(q.area(), 2.0, 1e-14);
  // Reported, never counted.
  EXPECT_GE(occurrences(q.out, " ** invalid skipped ! "), 1);
  EXPECT_EQ(occurrences(q.out, " ** cannot enforce "), 0);
}

TEST(ForSrfTess, APresentEdgeIsNeverMissing) {
  Quad q;
  q.force({{3, 1}});
  EXPECT_EQ(q.nemis, 0);
  EXPECT_EQ(q.nrej, 0);
  EXPECT_TRUE(q.has_edge(1, 3));
}

// No point knows a triangle, so re-insertion finds no start triangle. In the plane the edge is
// still swapped in; lifted out of the plane (d at z = 0.5) it cannot be forced. Either way the
// dumps are written only when asked.
TEST(ForSrfTess, StartTriangleFailuresAreDumpedOnlyWhenAsked) {
  char dir[] = "/tmp/forsrfXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (int verbosity : {0, 3})
    for (bool lifted : {true, false}) {
      SCOPED_TRACE(lifted ? "lifted" : "plane");
      InFolder here(dir);
      Quad q;
      q.base = {0, 0, 0, 0};
      if (lifted) q.coord[11] = 0.5;
      q.force({{2, 4}}, verbosity);
      EXPECT_EQ(q.nrej, lifted ? 1 : 0);
      EXPECT_EQ(q.has_edge(2, 4), !lifted);
      EXPECT_NEAR(q.area(), 2.0, 1e-14);
      EXPECT_NE(q.out.find(" ## internal : no valid starting face found !!! "), std::string::npos);
      EXPECT_EQ(q.out.find(" ** cannot enforce ") != std::string::npos, lifted);
      EXPECT_EQ(access("surf.meshb", F_OK) == 0, verbosity == 3) << verbosity;
      EXPECT_EQ(access("surf.solb", F_OK) == 0, verbosity == 3) << verbosity;
      std::remove("surf.meshb");
      std::remove("surf.solb");
    }
  rmdir(dir);
}

}  // namespace
}  // namespace dravik::test
