// The surface edge operators on the unit cube: refinement of every long edge and coarsening of
// the short ones keep a valid mesh of volume 1 whose boundary stays on the cube; the switches of
// insertion; the Steiner point that unblocks a boundary insertion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/surface/operators/steiner_points.h"
#include "host_jump.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::deviation;
using dravik::test::KernelMesh;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

// How many coordinates of x lie on the planes 0 or 1.
int planes_of(const double* x) {
  int n = 0;
  for (int c = 0; c < 3; ++c) n += std::fabs(x[c]) <= 1e-12 || std::fabs(x[c] - 1) <= 1e-12;
  return n;
}

// The vertices of the live boundary faces.
std::set<int> surface_vertices(SurfaceStage& s) {
  KernelMesh& k = s.m();
  std::set<int> v;
  for (int f = 1; f <= k.nface; ++f)
    if (k.face(1, f) > 0)
      for (int j = 1; j <= 3; ++j) v.insert(k.face(j, f));
  return v;
}

// Every boundary vertex on the cube, on as many planes as its kind says, the corners all there,
// and every live face in one plane of the cube.
std::string on_the_cube(SurfaceStage& s) {
  KernelMesh& k = s.m();
  std::string out;
  int corners = 0;
  for (int ip : surface_vertices(s)) {
    const int need = s.con(4, ip) == 2 ? 1 : s.con(4, ip) == 1 ? 2 : 3;
    if (planes_of(k.xyz(ip)) < need) out += "vertex " + std::to_string(ip) + " off the cube\n";
    corners += planes_of(k.xyz(ip)) == 3 && s.con(4, ip) == 0;
  }
  if (corners != 8) out += "corners " + std::to_string(corners) + "\n";
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    bool shared = false;
    for (int c = 0; c < 3 && !shared; ++c)
      for (double plane : {0.0, 1.0}) {
        bool all = true;
        for (int j = 1; j <= 3; ++j)
          all = all && std::fabs(k.xyz(k.face(j, f))[c] - plane) <= 1e-12;
        shared = shared || all;
      }
    if (!shared) out += "face " + std::to_string(f) + " off its plane\n";
  }
  return out;
}

TEST(SurfaceEdgeOperators, RefineThenCoarsenTheCube) {
  SurfaceStage s(mesh_file("cube.mesh"), 20000, 0.125);
  const size_t before = surface_vertices(s).size();
  s.list_long_edges(1.41);
  ASSERT_GT(s.nelon, 0);
  s.inssrfedge();
  EXPECT_GT(s.nins, 0);
  EXPECT_EQ(s.nop, s.nins);
  EXPECT_EQ(s.imem, 0);
  EXPECT_EQ(s.icrit, 1);
  EXPECT_EQ(s.nffro, s.nfwrk);
  EXPECT_EQ(s.check(1.0), "");
  EXPECT_EQ(on_the_cube(s), "");
  const size_t refined = surface_vertices(s).size();
  EXPECT_EQ(refined, before + s.nins);

  s.set_size(0.5);
  s.list_short_edges(0.71);
  ASSERT_GT(s.nesho, 0);
  s.remsrfedge();
  EXPECT_GT(s.nrem, 0);
  EXPECT_EQ(s.imem, 0);
  s.compact();
  EXPECT_EQ(s.check(1.0), "");
  EXPECT_EQ(on_the_cube(s), "");
  EXPECT_LT(surface_vertices(s).size(), refined);
  const std::string report = s.report_geoapp();
  EXPECT_GE(deviation(report), 1 - 1e-12) << report;
}

// The live tetrahedra by brute force: the smallest of six times the volume over the cube of the
// longest edge (0 for a flat one, negative for an inverted one) and the total volume.
struct Volumes {
  double worst = 1e300, total = 0;
};
Volumes volumes(const KernelMesh& k) {
  Volumes v;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    const double* p[4] = {k.xyz(k.tet(1, e)), k.xyz(k.tet(2, e)), k.xyz(k.tet(3, e)),
                          k.xyz(k.tet(4, e))};
    double d[3][3], lmax = 0;
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) d[i][c] = p[i + 1][c] - p[0][c];
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) {
        double l = 0;
        for (int c = 0; c < 3; ++c) l += (p[j][c] - p[i][c]) * (p[j][c] - p[i][c]);
        lmax = std::max(lmax, std::sqrt(l));
      }
    const double v6 = d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
                      d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                      d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
    v.total += v6 / 6;
    v.worst = std::min(v.worst, v6 / (lmax * lmax * lmax));
  }
  return v;
}

// The vertices of live faces that lie on two planes of the cube: the points inside its edges.
int line_points(SurfaceStage& s) {
  int n = 0;
  for (int ip : surface_vertices(s)) n += planes_of(s.m().xyz(ip)) == 2;
  return n;
}

TEST(SurfaceEdgeOperators, RidgePointsCollapseOntoTheCorners) {
  // At size 0.9 every edge of the cube is one edge long: sweeps over the short edges take every
  // point inside the cube's edges onto the corners, as the points inside the faces go, without
  // the cavity operator refusing the ridge edges it is handed.
  struct Case {
    const char* name;
    KernelMesh mesh;
    int line_points;
  };
  std::vector<Case> cases;
  cases.push_back({"make_cube(2)", dravik::test::make_cube(2), 12});
  cases.push_back({"cube.mesh", mesh_file("cube.mesh"), 36});
  for (Case& c : cases) {
    SurfaceStage s(std::move(c.mesh), 8, 0.9);
    ASSERT_EQ(line_points(s), c.line_points) << c.name;
    std::string out;
    for (int sweep = 0, nrem = -1; sweep < 10 && s.nrem > nrem; ++sweep) {
      nrem = s.nrem;
      s.list_short_edges(0.71);
      out += capture_stdout([&] { s.remsrfedge(); });
      EXPECT_EQ(s.imem, 0);
      s.compact();
    }
    EXPECT_EQ(out.find("CANNOT REMOVE"), std::string::npos) << c.name << out;
    EXPECT_EQ(line_points(s), 0) << c.name;
    EXPECT_EQ(s.check(1.0), "") << c.name;
    EXPECT_EQ(on_the_cube(s), "") << c.name;
    const Volumes v = volumes(s.m());
    EXPECT_NEAR(v.total, 1.0, 1e-12) << c.name;
    EXPECT_GT(v.worst, 1e-3) << c.name;
  }
}

TEST(SurfaceEdgeOperators, ALinePointGoesOntoItsCornerByItself) {
  // make_cube(2), the one short edge from the middle of a cube edge to a corner.
  SurfaceStage s(dravik::test::make_cube(2), 8, 0.9);
  KernelMesh& k = s.m();
  int f = 0, j = 0, mid = 0;
  for (int g = 1; g <= k.nface && f == 0; ++g)
    for (int e = 1; e <= 3 && f == 0; ++e) {
      const int a = k.face(e % 3 + 1, g), b = k.face((e + 1) % 3 + 1, g);
      if (planes_of(k.xyz(a)) == 3 && planes_of(k.xyz(b)) == 2) f = g, j = e, mid = b;
    }
  ASSERT_GT(f, 0);
  ASSERT_EQ(s.con(4, mid), 1);
  s.nesho = 1;
  s.edsho[0] = f, s.edsho[1] = j;
  const int npoin = k.npoin;
  const std::string out = capture_stdout([&] { s.remsrfedge(); });
  EXPECT_EQ(out.find("CANNOT REMOVE"), std::string::npos) << out;
  EXPECT_EQ(s.nrem, 1);
  EXPECT_EQ(s.nrej, 0);
  EXPECT_EQ(k.npoin, npoin);  // no Steiner point
  EXPECT_EQ(surface_vertices(s).count(mid), 0u);
  EXPECT_EQ(line_points(s), 11);
  EXPECT_EQ(s.check(1.0), "");
  EXPECT_EQ(on_the_cube(s), "");
  EXPECT_GT(volumes(k).worst, 1e-3);
}

TEST(SurfaceEdgeOperators, NoRoomForTheSteinerPointIsNoRoom) {
  // make_cube(2) at size 1.2: the first short edge whose collapse takes a Steiner point.
  auto stage = [] { return SurfaceStage(dravik::test::make_cube(2), 8, 1.2); };
  SurfaceStage list = stage();
  list.list_short_edges(0.71);
  int entry = -1, need = 0;
  for (int e = 0; e < list.nesho && entry < 0; ++e) {
    SurfaceStage s = stage();
    s.nesho = 1;
    s.edsho[0] = list.edsho[2 * e], s.edsho[1] = list.edsho[2 * e + 1];
    const int npoin = s.m().npoin, nelem = s.m().nelem;
    capture_stdout([&] { s.remsrfedge(); });
    if (s.m().npoin > npoin && s.nrem == 1) entry = e, need = s.m().nelem - nelem;
  }
  ASSERT_GE(entry, 0);
  // With less room than that, the edge is collapsed after a compaction or the call ends out of
  // room; it is never counted as refused.
  for (int room = 1; room < need; ++room) {
    SurfaceStage s = stage();
    s.nesho = 1;
    s.edsho[0] = list.edsho[2 * entry], s.edsho[1] = list.edsho[2 * entry + 1];
    s.c.melem = s.m().nelem + room;
    const std::string out = capture_stdout([&] { s.remsrfedge(); });
    EXPECT_EQ(s.nrej, 0) << "room " << room;
    EXPECT_EQ(s.nrem + s.imem, 1) << "room " << room;
    EXPECT_EQ(s.imem == 1, out.find("NO MORE AVAILABLE SPACE") != std::string::npos) << out;
    EXPECT_EQ(s.check(1.0), "") << "room " << room;
  }
}

TEST(SurfaceEdgeOperators, RidgesOnlyOrSurfacesOnly) {
  for (int mode = 0; mode < 2; ++mode) {
    SurfaceStage s(mesh_file("cube.mesh"), 4000, 0.125);
    if (mode == 0)
      s.iopt[DRAVIK_IOPT_LINE_ONLY - 1] = 1;  // ridge edges only
    else
      s.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] = 0;  // no ridge edge
    const int npoin = s.m().npoin;
    s.list_long_edges(1.41);
    s.inssrfedge();
    EXPECT_GT(s.nins, 0);
    for (int ip = npoin + 1; ip <= s.m().npoin; ++ip)
      if (s.c.d.lpoib[ip - 1] > 0) {
        EXPECT_EQ(s.con(4, ip), mode == 0 ? 1 : 2) << ip;
      }
    EXPECT_EQ(s.check(1.0), "");
  }
}

TEST(SurfaceEdgeOperators, EmptyListsAndNoRoom) {
  SurfaceStage s(mesh_file("cube.mesh"), 0, 0.125);
  s.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 4;
  std::string out = capture_stdout([&] { s.inssrfedge(); });
  EXPECT_EQ(s.icrit, 1);
  EXPECT_EQ(s.nins, 0);
  EXPECT_NE(out.find("  ... insertion ... "), std::string::npos) << out;
  EXPECT_NE(out.find(" rejected during insertion "), std::string::npos);
  s.remsrfedge();
  EXPECT_EQ(s.nrem, 0);

  // No vertex left and nothing freed to reclaim: the surface cannot be adapted, and the run
  // ends with the memory code and the advice, the mesh still sound.
  s.list_long_edges(1.41);
  int code = 0;
  out = capture_stdout([&] { code = dravik::test::host_jump([&] { s.inssrfedge(); }); });
  EXPECT_EQ(code, 5);
  EXPECT_NE(out.find("  CANNOT INSERT NEW POINT "), std::string::npos) << out;
  EXPECT_NE(out.find("  USE -imem TO INCREASE MEMORY OR CORRECT THE METRIC "), std::string::npos)
      << out;
  EXPECT_EQ(s.check(1.0), "");
}

TEST(SurfaceEdgeOperators, NoRoomForTetrahedraStopsAfterOneCompaction) {
  SurfaceStage s(mesh_file("cube.mesh"), 100, 0.125);
  s.c.melem = s.m().nelem + 2;
  s.list_long_edges(1.41);
  capture_stdout([&] { s.inssrfedge(); });
  EXPECT_EQ(s.imem, 1);
  EXPECT_EQ(s.nins, 0);
  EXPECT_EQ(s.check(1.0), "");
}

struct Steiner {
  SurfaceStage s;
  int ierro = -1, iblsf = 0;
  explicit Steiner(int points, KernelMesh mesh = mesh_file("cube.mesh"), double h = 0.125)
      : s(std::move(mesh), points, h) {}
  // A new surface point at the centre of face f, with the records of the face's first vertex.
  int centroid_point(int f) {
    KernelMesh& k = s.m();
    double x[3];
    for (int c = 0; c < 3; ++c)
      x[c] = (k.xyz(k.face(1, f))[c] + k.xyz(k.face(2, f))[c] + k.xyz(k.face(3, f))[c]) / 3;
    const int a = k.face(1, f);
    const int ip = s.c.add_point(x, 2, k.lfasu[f - 1], s.normal(a));
    s.c.d.bconi[6 * (s.c.d.nboun - 1) + 1] = s.con(2, a);
    s.gerbk[ip - 1] = s.gerbk[a - 1];
    return ip;
  }
  // kr_insteiner3 for point ip over the surface cavity {f} and the tetrahedron below it.
  void run(int ip, int f) {
    KernelMesh& k = s.m();
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, niopt = 500, ngefa = 1;
    s.c.nesup = 1;
    s.c.elsup[0] = k.face(4, f);
    const int gefac[1] = {f};
    kr_insteiner3(
        s.c.izor(), &niopt, s.c.iiopt.data(), s.c.diopt.data(), &ndimn, &nnode, &nconi, &nconr,
        &s.c.mpoin, &s.c.mboun, &s.c.mface, &s.c.melem, &k.npoin, &s.c.d.nboun, &k.nface, &k.nelem,
        k.coord.data(), s.c.met.data(), s.c.d.lpoib.data(), s.c.lpoin.data(), s.base.data(),
        s.c.d.bconi.data(), s.c.bconr.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(),
        k.intmat.data(), k.esuel.data(), s.c.velem.data(), s.c.helem.data(), s.c.qelem.data(),
        s.c.aface.data(), s.c.qface.data(), s.c.pmark.data(), s.c.fmark.data(), s.c.tmark.data(),
        &s.c.mark, &iblsf, &s.c.nsurf, s.c.blref.data(), s.c.colpoi.data(), s.c.coltet.data(), &ip,
        &s.htar2, &ngefa, gefac, &s.c.mfsup, &s.c.nfsup, s.c.fasup.data(), &s.c.mesup, &s.c.nesup,
        s.c.elsup.data(), &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk, s.coobk.data(), s.lpbbk.data(),
        s.bcibk.data(), s.bcrbk.data(), s.metbk.data(), s.gerbk.data(), s.intbk.data(),
        s.esubk.data(), s.bfabk.data(), s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk,
        s.tmrbk.data(), s.fmrbk.data(), &s.imem, &ierro);
  }
};

TEST(SteinerPoint, UnblocksAPointOnTheSurface) {
  Steiner t(8);
  KernelMesh& k = t.s.m();
  const int f = t.s.plain_face();
  ASSERT_GT(f, 0);
  const int ip = t.centroid_point(f);
  const int npoin = k.npoin, nelem = k.nelem;
  t.run(ip, f);
  ASSERT_EQ(t.ierro, 0);
  EXPECT_EQ(t.iblsf, 1);
  EXPECT_EQ(k.npoin, npoin + 1);  // the Steiner point
  EXPECT_GT(k.nelem, nelem);
  EXPECT_EQ(t.s.c.d.lpoib[k.npoin - 1], 0);
  EXPECT_EQ(t.s.check(1.0), "");
}

TEST(SteinerPoint, RefusalsAndTheOneFaceVolume) {
  Steiner t(0);
  KernelMesh& k = t.s.m();
  const int f = t.s.plain_face();
  // No slot for the Steiner point.
  t.run(k.face(1, f), f);
  EXPECT_EQ(t.ierro, 100);
  Steiner u(2);
  KernelMesh& m = u.s.m();
  int inner = 0;
  for (int ip = 1; ip <= m.npoin && inner == 0; ++ip)
    if (u.s.c.d.lpoib[ip - 1] == 0) inner = ip;
  const std::string out = capture_stdout([&] { u.run(inner, f); });
  EXPECT_EQ(u.ierro, 1);
  EXPECT_NE(out.find(" steiner3 : not inserting a surface points "), std::string::npos) << out;

  // The volume below one face: its owner alone on the cube's boundary.
  const int nnode = 4, nfsup = 1, mesup = 8;
  int nesup = -1, elsup[8], ierro = -1;
  kr_shellcavvol(&nnode, &m.nface, &m.nelem, m.bface.data(), m.fsufa.data(), m.intmat.data(),
                 m.esuel.data(), &u.s.c.mark, u.s.c.fmark.data(), u.s.c.tmark.data(), &nfsup, &f,
                 &mesup, &nesup, elsup, &ierro);
  EXPECT_EQ(ierro, 0);
  ASSERT_EQ(nesup, 1);
  EXPECT_EQ(elsup[0], m.face(4, f));

  // kr_insteiner without any strategy allowed, or without tetrahedra.
  const int ntopt = 2, none[2] = {0, 1};
  const int ndimn = 3, nconi = 6, nconr = 5;
  int iblsf = 0, err = -1;
  SurfaceStage& s = u.s;
  kr_insteiner(s.c.izor(), &ntopt, none, &ndimn, &nnode, &nconi, &nconr, &s.c.mpoin, &s.c.mboun,
               &s.c.mface, &s.c.melem, &m.npoin, &s.c.d.nboun, &m.nface, &m.nelem, m.coord.data(),
               s.c.met.data(), s.c.d.lpoib.data(), s.c.lpoin.data(), s.c.d.bconi.data(),
               s.c.bconr.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), m.intmat.data(),
               m.esuel.data(), s.c.velem.data(), s.c.helem.data(), s.c.qelem.data(),
               s.c.aface.data(), s.c.qface.data(), s.c.pmark.data(), s.c.fmark.data(),
               s.c.tmark.data(), &s.c.mark, &iblsf, &s.c.nsurf, s.c.blref.data(), s.c.colpoi.data(),
               s.c.coltet.data(), &inner, &s.htar2, &s.c.mfsup, &s.c.nfsup, s.c.fasup.data(),
               &s.c.mesup, &s.c.nesup, s.c.elsup.data(), &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk,
               s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(),
               s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(), s.fsubk.data(),
               s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(), s.fmrbk.data(), &err);
  EXPECT_EQ(err, 1);
}

TEST(SteinerPoint, NoFlatTetrahedronWithoutHeightTarget) {
  // On the 3 x 3 x 3 cube at size 1/3, the point one size below the centre of a face of the
  // middle cells falls onto the far plane of the cell, a face of the owner tetrahedron.
  int placed = 0, plain = 0;
  for (int f = 1;; ++f) {
    Steiner t(8, dravik::test::make_cube(3), 1.0 / 3);
    KernelMesh& k = t.s.m();
    if (f > k.nface) break;
    bool inner = true;
    for (int j = 1; j <= 3; ++j) inner = inner && t.s.con(4, k.face(j, f)) == 2;
    if (!inner) continue;
    ++plain;
    const int ip = t.centroid_point(f);
    t.s.htar2 = -1;
    capture_stdout([&] { t.run(ip, f); });
    placed += t.ierro == 0;
    EXPECT_EQ(t.s.check(1.0), "") << "face " << f;
    const Volumes v = volumes(k);
    EXPECT_NEAR(v.total, 1.0, 1e-12) << "face " << f;
    EXPECT_GT(v.worst, 1e-6) << "face " << f << " ierro " << t.ierro;
  }
  EXPECT_EQ(plain, 12);
  EXPECT_EQ(placed, 12);
}

}  // namespace
