// The line remeshing on the cube prepared for the surface stage (background = the input) in
// the metric 100 I: every cube edge ends with its points at every tenth, the mesh stays valid
// with its edge hash; switched off it does nothing; a full edge table inserts nothing.
#include "core/kernel/surface/lines/line_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/mesh/mesh_record.h"
#include "host_jump.h"
#include "surface_pass_mesh.h"

namespace dravik::test {
namespace {

struct CubeLines {
  SurfacePassMesh s;
  std::vector<double> metsrf, metlin;
  explicit CubeLines(const char* file = "cube.mesh", int points = 3000) : s(file, 0.1, points) {
    metsrf = s.c.met;
    metlin.assign(s.c.met.size(), 0.0);
    s.io(DRAVIK_IOPT_VERBOSITY) = 0;
    // The fixture's record holds no periodic condition: say so, as mesh input does.
    dravik_zor2Mesh(s.c.izor())->nplin = 0;
  }

  // kr_fradapline with line edge room medge: the exit code (0 when it returned).
  int run(int medge, std::string* out) {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
    int nopt = 500, mdomn = s.ndomn, code = 0;
    KernelMesh& k = s.m();
    CavityMesh& c = s.c;
    DravikBackMesh& b = s.bak;
    *out = capture_stdout([&] {
      code = host_jump([&] {
        kr_fradapline(
            c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr, &c.mpoin,
            &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
            k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
            c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), s.base.data(), c.lpoin.data(),
            c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), metsrf.data(),
            metlin.data(), c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
            c.qface.data(), &s.nsurf, s.tagsrf.data(), s.fxsurf.data(), &s.nline, s.taglin.data(),
            &mdomn, &s.ndomn, s.tagvol.data(), &s.iblmet, c.colpoi.data(), c.coltet.data(),
            &s.iback, &b.npoib, &b.nboub, &b.nfacb, &b.nedgb, &b.np2ed, b.coorb[0], b.bfacb[0],
            b.lfasb, b.fsufb[0], b.rface[0], b.inpoeb[0], b.ledgb, b.hp2ed, b.lp2ed, b.lpobb,
            b.bboni[0], b.bbonr[0], &b.mark, b.pmark, b.fmark, b.emark, b.base, &b.nnodh, &b.nnoeh,
            b.inpohb[0], b.bhacb, &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk, s.coobk.data(),
            s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(), s.gerbk.data(),
            s.intbk.data(), s.esubk.data(), s.bfabk.data(), s.fsubk.data(), s.lfabk.data(),
            s.rfabk.data(), &s.marbk, s.tmrbk.data(), s.fmrbk.data(), &medge, s.inpoed.data(),
            s.ledge.data(), s.ledg1.data(), s.ledg2.data(), &s.imem);
      });
    });
    return code;
  }

  // The positions of the tetrahedra's points along each cube edge.
  std::map<std::array<int, 3>, std::vector<double>> cube_edges() {
    KernelMesh& k = s.m();
    std::set<int> used;
    for (int e = 0; e < k.nelem; ++e)
      if (k.intmat[4 * e] > 0)
        for (int j = 0; j < 4; ++j) used.insert(k.intmat[4 * e + j]);
    std::map<std::array<int, 3>, std::vector<double>> edges;
    auto on = [](double v) { return v == 0.0 || v == 1.0; };
    for (int ip : used) {
      const double* x = &k.coord[3 * (ip - 1)];
      for (int free = 0; free < 3; ++free) {
        const int a = (free + 1) % 3, b = (free + 2) % 3;
        if (on(x[a]) && on(x[b]))
          edges[{free, static_cast<int>(x[a]), static_cast<int>(x[b])}].push_back(x[free]);
      }
    }
    for (auto& [key, xs] : edges) std::sort(xs.begin(), xs.end());
    return edges;
  }

  double volume() {
    KernelMesh& k = s.m();
    double v = 0;
    for (int e = 0; e < k.nelem; ++e) {
      const int* t = &k.intmat[4 * e];
      if (t[0] <= 0) continue;
      const double* p[4];
      for (int j = 0; j < 4; ++j) p[j] = &k.coord[3 * (t[j] - 1)];
      double u[3][3];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) u[r][c] = p[r + 1][c] - p[0][c];
      v += (u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
            u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
            u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0])) /
           6.0;
    }
    return v;
  }
};

TEST(Fradapline, CubeEdgesEndAtEveryTenth) {
  CubeLines q;
  q.s.io(DRAVIK_IOPT_ADAPT_LINE) = 1;
  std::string out;
  ASSERT_EQ(q.run(q.s.medge / 2, &out), 0) << out;
  EXPECT_NE(out.find("  Line Mesh Adaptation "), std::string::npos);
  EXPECT_EQ(out.find(" ## ERROR: WRONG END LINE "), std::string::npos);
  EXPECT_EQ(q.s.c.check(), "");
  EXPECT_NEAR(q.volume(), 1.0, 1e-12);
  const auto edges = q.cube_edges();
  ASSERT_EQ(edges.size(), 12u);
  for (const auto& [key, xs] : edges) {
    ASSERT_EQ(xs.size(), 11u) << key[0] << " " << key[1] << " " << key[2];
    // Corners kept, every tenth reached, unit length in the metric 100 I.
    for (int k = 0; k <= 10; ++k) EXPECT_NEAR(xs[k], 0.1 * k, 1e-12);
    for (int k = 1; k <= 10; ++k) EXPECT_NEAR(10 * (xs[k] - xs[k - 1]), 1.0, 1e-3);
    EXPECT_EQ(xs.front(), 0.0);
    EXPECT_EQ(xs.back(), 1.0);
  }
  KernelMesh& k = q.s.m();
  const int icall = 0, ip = 0, nnode = 4, nfac0 = 1;
  int ierro = -1;
  checkhashefr(q.s.c.izor(), &icall, &ip, &nnode, &nfac0, &k.nface, k.bface.data(), k.fsufa.data(),
               k.lfasu.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  ierro = -1;
  checkhashefr2(q.s.c.izor(), &icall, &ip, &nnode, &nfac0, &k.nface, k.bface.data(), k.fsufa.data(),
                k.lfasu.data(), &ierro);
  EXPECT_EQ(ierro, 0);
}

TEST(Fradapline, SwitchedOffOrShortOfEdgesItChangesNoLine) {
  // Line adaptation off: nothing printed, nothing changed. An edge table with room for the 48
  // line edges of the cube and no more: every insertion is refused before its point goes in.
  struct Case {
    int adapt, medge;
    bool prints;
  };
  for (const Case c : {Case{0, 0, false}, Case{-1, 0, false}, Case{1, 49, true}}) {
    CubeLines q;
    q.s.io(DRAVIK_IOPT_ADAPT_LINE) = c.adapt;
    const int npoin = q.s.m().npoin;
    const std::vector<double> coord = q.s.m().coord;
    std::string out;
    ASSERT_EQ(q.run(c.medge > 0 ? c.medge : q.s.medge / 2, &out), 0) << out;
    EXPECT_EQ(!out.empty(), c.prints) << out;
    for (const auto& [key, xs] : q.cube_edges()) EXPECT_EQ(xs.size(), 5u) << c.adapt;
    EXPECT_EQ(q.s.c.check(), "");
    if (!c.prints) {
      EXPECT_EQ(q.s.m().npoin, npoin);
      EXPECT_EQ(q.s.m().coord, coord);
    } else {
      EXPECT_NE(out.find("  ## ERROR: INCREASE MEDGE "), std::string::npos);
    }
  }
}

// part.mesh: the rims of its hole (radius 0.3 about x = 1, y = 0.5) are closed lines that start
// and end at one corner. In the metric 100 I each rim ends with its points on the circle at
// gaps near 0.1 all round, the first ones after the corner included.
TEST(Fradapline, ClosedRimsAreCutEvenlyAllRound) {
  CubeLines q("part.mesh", 6000);
  q.s.io(DRAVIK_IOPT_ADAPT_LINE) = 1;
  // Each rim meets the hole's seam line at (1.3, 0.5): a corner, as the mesh input marks it.
  int corners = 0;
  for (int ip = 1; ip <= q.s.m().npoin; ++ip) {
    const double* x = &q.s.m().coord[3 * (ip - 1)];
    if (x[0] == 1.3 && x[1] == 0.5 && (x[2] == 0 || x[2] == 1) && q.s.kind(ip) == 1) {
      q.s.con(4, ip) = q.s.con(5, ip) = 0;
      ++corners;
    }
  }
  ASSERT_EQ(corners, 2);
  const double volume0 = q.volume();
  std::string out;
  ASSERT_EQ(q.run(q.s.medge / 2, &out), 0) << out;
  EXPECT_EQ(q.s.c.check(), "");
  KernelMesh& k = q.s.m();
  for (const double z : {0.0, 1.0}) {
    std::set<double> angles;
    for (int f = 0; f < k.nface; ++f) {
      if (k.bface[4 * f] <= 0) continue;
      for (int j = 0; j < 3; ++j) {
        const double* x = &k.coord[3 * (k.bface[4 * f + j] - 1)];
        const double r = std::hypot(x[0] - 1.0, x[1] - 0.5);
        // On the rim: within a tenth of the size of the circle (a chord's sag at gap 0.3 is 0.04).
        if (std::abs(x[2] - z) < 1e-9 && std::abs(r - 0.3) < 0.01)
          angles.insert(std::atan2(x[1] - 0.5, x[0] - 1.0));
      }
    }
    ASSERT_GE(angles.size(), 16u) << z;
    // The widest chord between neighbours on the circle, the closing one included.
    double widest = 2 * M_PI - (*angles.rbegin() - *angles.begin());
    for (auto a = angles.begin(), b = std::next(a); b != angles.end(); ++a, ++b)
      widest = std::max(widest, *b - *a);
    EXPECT_LT(2 * 0.3 * std::sin(widest / 2), 0.13) << "rim z = " << z;
  }
  // The cut rims keep the hole: the volume moves by what the finer polygons take, far below 1 %.
  EXPECT_NEAR(q.volume(), volume0, 0.002 * volume0);
}

// The cube edges y = 0, z = 0 (master) and y = 1, z = 0 (slave) tied by the translation
// (0, 1, 0), set in the mesh record for the time of a test.
struct PeriodicCube : CubeLines {
  DravikMesh* rec;
  int master = 0, slave = 0;
  kro_int3 ci[1] = {};
  kro_double6 cr[1] = {};
  std::vector<int> rows;  // bline(4, nline)
  int nline0, nplin0;
  kro_int3* plini0;
  kro_double6* plinr0;
  kro_int4* bline0;
  PeriodicCube() : rec(dravik_zor2Mesh(s.c.izor())) {
    master = line_ref_at(0.5, 0, 0);
    slave = line_ref_at(0.5, 1, 0);
    rows.assign(4 * static_cast<size_t>(s.nline), 0);
    rows[4 * (master - 1)] = rows[4 * (slave - 1)] = 1;
    ci[0][0] = master, ci[0][1] = slave, ci[0][2] = 1;
    cr[0][1] = 1;
    nline0 = rec->nline, nplin0 = rec->nplin, plini0 = rec->plini, plinr0 = rec->plinr;
    bline0 = rec->bline;
    rec->nline = s.nline, rec->nplin = 1, rec->plini = ci, rec->plinr = cr;
    rec->bline = reinterpret_cast<kro_int4*>(rows.data());
  }
  ~PeriodicCube() {
    rec->nline = nline0, rec->nplin = nplin0, rec->plini = plini0, rec->plinr = plinr0;
    rec->bline = bline0;
  }
  int line_ref_at(double x, double y, double z) {
    KernelMesh& k = s.m();
    for (int ip = 1; ip <= k.npoin; ++ip)
      if (k.coord[3 * ip - 3] == x && k.coord[3 * ip - 2] == y && k.coord[3 * ip - 1] == z)
        return s.con(5, ip);
    return 0;
  }
};

TEST(Fradapline, PeriodicSlaveTakesItsMastersImagesOrIsRemeshedAlone) {
  for (bool frozen : {false, true}) {
    PeriodicCube q;
    ASSERT_GT(q.master, 0);
    ASSERT_GT(q.slave, 0);
    q.s.io(DRAVIK_IOPT_ADAPT_LINE) = 1;
    if (frozen) q.s.taglin[q.master - 1] = 0;
    std::string out;
    ASSERT_EQ(q.run(q.s.medge / 2, &out), 0) << out;
    EXPECT_EQ(out.find("  --- remeshing periodic line ") != std::string::npos, !frozen);
    EXPECT_EQ(q.s.c.check(), "");
    const auto edges = q.cube_edges();
    // Master (x free, y = 0, z = 0) and slave (y = 1): the slave's points are the master's
    // moved by (0, 1, 0); a frozen master keeps its five points and the slave gets its own cut.
    const auto& m = edges.at({0, 0, 0});
    const auto& sl = edges.at({0, 1, 0});
    EXPECT_EQ(m.size(), frozen ? 5u : 11u);
    ASSERT_EQ(sl.size(), 11u);
    for (int k = 0; k <= 10; ++k) EXPECT_NEAR(sl[k], 0.1 * k, 1e-12);
    if (!frozen) {
      EXPECT_EQ(m, sl);
    }
  }
}

}  // namespace
}  // namespace dravik::test
