// Points near the background of cube.mesh projected through dravik_locateBak's point octree:
// the face found is the nearest by brute force and the vertex returned one of its corners; no
// vertex turned away from the point's normal is taken; without a walk the nearest admissible
// vertex itself comes back.
#include "core/kernel/services/mesh_walks/surface_projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cube_background.h"
#include "in_folder.h"
#include "point_distances.h"

namespace {

using dravik::test::Back;
using dravik::test::capture_stdout;
using dravik::test::Work;

using dravik::test::dot;
using dravik::test::segment_distance;
using dravik::test::triangle_distance;

struct Projected {
  int ifclo = -1, ipclo = -1, ierro = -1;
  double coon[3], ipdst = -1, ifdst = -1, ifbar[3];
};

struct Projector {
  Work w;
  Back b;
  Projector() {
    const std::string out = b.locate(w.m);
    (void)out;
  }
  DravikBackMesh& k() { return b.bak; }
  const double* x(int p) { return k().coorb[p - 1]; }

  Projected run(const double* coop, const double* conor, int iconi, int isurf, bool both = false,
                std::string* printed = nullptr) {
    Projected r;
    DravikBackMesh& g = k();
    DravikOctree& o = b.oct;
    const double icosca = 1.0 / o.cosca;
    const int ipoin = 1;
    auto call = both ? kr_prjsurf0 : kr_prjsurf;
    const std::string out = capture_stdout([&] {
      call(&g.ndimn, &g.nnode, &g.nconi, &g.nconr, &g.npoib, &g.nboub, &g.nfacb, g.coorb[0],
           g.bbonr[0], g.lpobb, g.bboni[0], g.base, g.bfacb[0], g.fsufb[0], g.lfasb, g.rface[0],
           &g.mark, g.pmark, g.fmark, &o.npoci, &o.npocr, &o.nocta, o.locta, o.rocta, o.comin,
           &icosca, o.ocbox, &ipoin, &iconi, &isurf, coop, conor, &r.ifclo, &r.ipclo, r.coon,
           &r.ipdst, &r.ifdst, r.ifbar, conor, &r.ierro);
    });
    if (printed != nullptr) {
      *printed = out;
    } else {
      EXPECT_EQ(r.ierro, 0) << out;
    }
    return r;
  }

  double least_distance(const double* p) {
    double d = 1e30;
    for (int f = 0; f < k().nfacb; ++f) {
      const int* t = k().bfacb[f];
      d = std::min(d, triangle_distance(p, x(t[0]), x(t[1]), x(t[2])));
    }
    return d;
  }
  // The nearest vertex with a germ face, a boundary row and a normal towards conor.
  double nearest_admissible(const double* p, const double* conor) {
    double best = 1e30;
    for (int q = 1; q <= k().npoib; ++q) {
      const int b = k().lpobb[q - 1];
      if (b == 0 || k().base[q - 1] == 0 || !(dot(conor, k().bbonr[b - 1] + 2) > 0)) continue;
      double d2 = 0;
      for (int i = 0; i < 3; ++i) d2 += (x(q)[i] - p[i]) * (x(q)[i] - p[i]);
      best = std::min(best, d2);
    }
    return best;
  }
};

// A random point at most 0.05 outside a random face, and that face's normal.
void near_face(Projector& pr, std::mt19937& gen, double* p, double* n) {
  std::uniform_int_distribution<int> face(1, pr.k().nfacb);
  std::uniform_real_distribution<double> u(0.0, 1.0), off(1e-4, 0.05);
  const int f = face(gen);
  const int* t = pr.k().bfacb[f - 1];
  double a = u(gen), c = u(gen);
  if (a + c > 1) a = 1 - a, c = 1 - c;
  const double h = off(gen);
  for (int i = 0; i < 3; ++i) {
    n[i] = pr.k().rface[f - 1][i];
    p[i] = (1 - a - c) * pr.x(t[0])[i] + a * pr.x(t[1])[i] + c * pr.x(t[2])[i] + h * n[i];
  }
}

TEST(PrjSurf, NearestFaceOfRandomPointsOutside) {
  Projector pr;
  std::mt19937 gen(31);
  for (bool both : {false, true}) {
    SCOPED_TRACE(both ? "kr_prjsurf0" : "kr_prjsurf");
    for (int k = 0; k < 200; ++k) {
      double p[3], n[3];
      near_face(pr, gen, p, n);
      const Projected r = pr.run(p, n, 1, 0, both);
      ASSERT_GE(r.ifclo, 1) << k;
      EXPECT_NEAR(r.ifdst, pr.least_distance(p), 1e-12) << k;
      const int* t = pr.k().bfacb[r.ifclo - 1];
      EXPECT_TRUE(r.ipclo == t[0] || r.ipclo == t[1] || r.ipclo == t[2]) << k;
    }
  }
}

TEST(PrjSurf, WithoutAWalkTheNearestAdmissibleVertex) {
  Projector pr;
  std::mt19937 gen(5);
  std::normal_distribution<double> g(0.0, 1.0);
  int turned = 0;
  for (int k = 0; k < 300; ++k) {
    double p[3], n[3];
    near_face(pr, gen, p, n);
    // Any direction: vertices whose normal faces away from it are not admissible.
    double c[3] = {g(gen), g(gen), g(gen)};
    const double len = std::sqrt(dot(c, c));
    for (double& v : c) v /= len;
    const Projected r = pr.run(p, c, 0, 0);
    ASSERT_GE(r.ipclo, 1) << k;
    EXPECT_EQ(r.ifclo, 0);
    const int b = pr.k().lpobb[r.ipclo - 1];
    ASSERT_GE(b, 1);
    EXPECT_GT(dot(c, pr.k().bbonr[b - 1] + 2), 0) << k;
    EXPECT_DOUBLE_EQ(r.ipdst, pr.nearest_admissible(p, c)) << k;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.coon[i], pr.x(r.ipclo)[i]);
    turned += dot(c, n) < 0;
  }
  EXPECT_GT(turned, 50);
}

TEST(PrjSurf0, NoWalkSucceedsReportsWithoutEndingOrWriting) {
  Projector pr;
  const std::string dir = dravik::test::temp_dir() + "/prjsurf0-fails";
  std::filesystem::create_directories(dir);
  dravik::test::InFolder here(dir);
  const double p[3] = {0.5, 0.5, 1.02}, n[3] = {0, 0, 1};
  std::string out;
  Projected r;
  const int code = dravik::test::host_jump([&] { r = pr.run(p, n, 1, 99, true, &out); });
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(r.ierro, 1);
  EXPECT_EQ(r.ifclo, 0);
  EXPECT_NE(out.find(" kr_surloc: fails "), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir + "/germ.meshb"));
}

}  // namespace
