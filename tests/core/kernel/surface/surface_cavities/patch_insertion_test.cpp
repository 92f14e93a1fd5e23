// The explicit-argument operator: a point on the common edge of two triangles of a cube face,
// the two triangles as patch and germs, no tetrahedra given; the cavity comes from the edge's
// shell and the point goes in.
#include "core/kernel/surface/surface_cavities/patch_insertion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace dravik::test {
namespace {

using namespace dravik::cavity;

struct Patch {
  CavityMesh c{3, 10};
  double angm = 180;  // the record's default
  int run(int ip, std::vector<int> faces) {
    KernelMesh& k = c.m();
    const int ndimn = 3, nnode = 4, nconi = 6, nstat = static_cast<int>(c.istat.size());
    // The record's defaults.
    const double qfmax = -1, qemax = -1, htar2 = -1, dotm = -1;
    const int icrit = 1, iblsf = 1, icol = 1, isym = 0, ipsym = 0;
    c.nfsup = static_cast<int>(faces.size());
    std::copy(faces.begin(), faces.end(), c.fasup.begin());
    c.ngefa = c.nfsup;
    std::copy(faces.begin(), faces.end(), c.gefac.begin());
    c.nesup = 0;
    int ierro = -1;
    insmetgens(c.izor(), &ndimn, &nnode, &nconi, &c.nconr, &c.melem, &c.mpoin, &c.mboun, &c.mface,
               &k.npoin, &c.d.nboun, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
               k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), c.d.lpoib.data(),
               c.lpoin.data(), c.d.bconi.data(), c.bconr.data(), &ip, c.met.data(), &c.ngefa,
               c.gefac.data(), c.velem.data(), c.helem.data(), c.qelem.data(), c.aface.data(),
               c.qface.data(), &qfmax, &qemax, &icrit, &htar2, &angm, &dotm, c.pmark.data(),
               c.fmark.data(), c.tmark.data(), &c.mark, &iblsf, &c.nsurf, c.blref.data(), &icol,
               c.colpoi.data(), c.coltet.data(), c.colfac.data(), &isym, &ipsym, &c.mfsup, &c.nfsup,
               c.fasup.data(), &c.mesup, &c.nesup, c.elsup.data(), &c.imem, &nstat, c.istat.data(),
               c.rstat.data(), &ierro);
    return ierro;
  }
};

// Two triangles f, g of the face z = 0 sharing an edge (a, b) both of whose ends are surface
// points.
struct TwoTriangles {
  int f = 0, g = 0, a = 0, b = 0;
};
TwoTriangles two_triangles(Patch& p) {
  KernelMesh& k = p.c.m();
  TwoTriangles t;
  for (int i = 1; i <= k.nface && !t.f; ++i) {
    if (k.lfasu[i - 1] != 5) continue;
    for (int e = 1; e <= 3 && !t.f; ++e) {
      const int j = k.link(e, i);
      const int u = k.face(e % 3 + 1, i), v = k.face((e + 1) % 3 + 1, i);
      if (j > 0 && k.lfasu[j - 1] == 5 && p.c.kind(u) == 2 && p.c.kind(v) == 2) t = {i, j, u, v};
    }
  }
  return t;
}

// The middle of edge (a, b), a surface point of z = 0.
int edge_point(Patch& p, const TwoTriangles& t) {
  KernelMesh& k = p.c.m();
  const double x[3] = {(k.xyz(t.a)[0] + k.xyz(t.b)[0]) / 2, (k.xyz(t.a)[1] + k.xyz(t.b)[1]) / 2, 0};
  const double down[3] = {0, 0, -1};
  return p.c.add_point(x, 2, 5, down);
}

TEST(PatchInsertion, TwoTrianglesOfACubeFaceGiveTheCavityOfTheirEdge) {
  Patch p;
  KernelMesh& k = p.c.m();
  const TwoTriangles t = two_triangles(p);
  ASSERT_GT(t.f, 0);
  const int f = t.f, g = t.g, a = t.a, b = t.b;
  // The tetrahedra holding the edge, by brute force.
  std::set<int> shell;
  for (int e = 1; e <= k.nelem; ++e) {
    int n = 0;
    for (int s = 1; s <= 4; ++s) n += k.tet(s, e) == a || k.tet(s, e) == b;
    if (n == 2) shell.insert(e);
  }
  const int ip = edge_point(p, t);
  const int nelem0 = k.nelem;
  ASSERT_EQ(p.run(ip, {f, g}), 0);
  // The cavity started from the shell: every shell tetrahedron is gone.
  for (int e : shell) EXPECT_LE(k.tet(1, e), 0) << e;
  EXPECT_GT(k.nelem, nelem0);
  EXPECT_EQ(p.c.lpoin[ip - 1], ip);
  EXPECT_EQ(p.c.check(), "");
  EXPECT_NEAR(p.c.volume(), 1.0, 1e-12);
  // The new point's boundary triangles lie on z = 0.
  int around = 0;
  for (int i = 1; i <= k.nface; ++i) {
    if (k.face(1, i) <= 0) continue;
    for (int s = 1; s <= 3; ++s) {
      if (k.face(s, i) != ip) continue;
      ++around;
      EXPECT_EQ(k.lfasu[i - 1], 5);
    }
  }
  EXPECT_EQ(around, 4);
}

// This form runs steps 1 and 2 once and never widens the cavity across rim edges: with every
// rim triangle "bad" (angm 1 degree) the point still goes in, where the main operator would
// grow and restart. A short mface is reported with the point and the count needed.
TEST(PatchInsertion, OnePassAndItsOwnCapacityReport) {
  struct Case {
    const char* what;
    double angm;
    int spare_faces;  // mface beyond the current nface; -1: as built
    int code;
  };
  const Case cases[] = {{"every rim triangle bad", 1, -1, 0},
                        {"one face of room", 180, 1, kInsMeshCapacity}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Patch p;
    KernelMesh& k = p.c.m();
    p.angm = cs.angm;
    if (cs.spare_faces >= 0) p.c.mface = k.nface + cs.spare_faces;
    const TwoTriangles t = two_triangles(p);
    ASSERT_GT(t.f, 0);
    const int ip = edge_point(p, t);
    const MeshSnapshot before(p.c);
    int code = -1;
    const std::string out = capture_stdout([&] { code = p.run(ip, {t.f, t.g}); });
    EXPECT_EQ(code, cs.code);
    if (cs.code == 0) {
      EXPECT_EQ(p.c.check(), "");
      EXPECT_NEAR(p.c.volume(), 1.0, 1e-12);
      continue;
    }
    EXPECT_EQ(p.c.imem, 1);
    // Four new boundary triangles replace the two.
    EXPECT_EQ(p.c.istat[5], 4);
    EXPECT_NE(out.find("  ## ERROR: INSCAVITY: INCREASE MFACE "), std::string::npos) << out;
    EXPECT_NE(out.find("  POINT "), std::string::npos) << out;
    EXPECT_NE(out.find("  NEEDED "), std::string::npos) << out;
    EXPECT_TRUE(MeshSnapshot(p.c) == before);
  }
}

TEST(PatchInsertion, AnEmptyPatchIsRefused) {
  Patch p;
  const double x[3] = {0.5, 0.5, 0};
  const int ip = p.c.add_point(x, 2, 5);
  MeshSnapshot before(p.c);
  EXPECT_EQ(p.run(ip, {}), 500);
  EXPECT_TRUE(MeshSnapshot(p.c) == before);
}

}  // namespace
}  // namespace dravik::test
