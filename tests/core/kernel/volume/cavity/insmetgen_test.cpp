// The cavity operator end to end on a generated cube: interior, face and ridge insertions,
// vertex removal by re-filling a ball, and refusals that must leave the mesh as it was.
#include "core/kernel/volume/cavity/insmetgen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/surface/surface_cavities/surface_to_volume.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/reconnection.h"
#include "core/kernel/volume/cavity/surface_checks.h"
#include "core/mesh/hash_ridges.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

using namespace dravik::cavity;
using kernel::tri_lnoed;

// The kernel's whole-mesh check.
int mesh_check(CavityMesh& c) {
  KernelMesh& k = c.m();
  const int ndimn = 3, nnode = 4, ip = 0;
  int ierro = 0;
  chkmshfull(&ip, c.izor(), &ndimn, &nnode, &k.npoin, &k.nface, &k.nelem, k.coord.data(),
             k.bface.data(), k.fsufa.data(), k.lfasu.data(), k.intmat.data(), k.esuel.data(),
             &ierro);
  return ierro;
}

void set_cavity(CavityMesh& c, std::vector<int> tets, std::vector<int> faces,
                std::vector<int> germs = {}) {
  c.nesup = static_cast<int>(tets.size());
  std::copy(tets.begin(), tets.end(), c.elsup.begin());
  c.nfsup = static_cast<int>(faces.size());
  std::copy(faces.begin(), faces.end(), c.fasup.begin());
  c.ngefa = static_cast<int>(germs.size());
  std::copy(germs.begin(), germs.end(), c.gefac.begin());
}

// A point of tetrahedron e (or triangle f) with random barycentric weights kept off the sides.
std::array<double, 3> inside(const KernelMesh& k, const std::vector<int>& vertices,
                             std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0.05, 1.0);
  std::vector<double> w(vertices.size());
  double sum = 0;
  for (double& x : w) sum += x = u(rng);
  std::array<double, 3> p = {0, 0, 0};
  for (size_t i = 0; i < vertices.size(); ++i)
    for (int c = 0; c < 3; ++c) p[c] += w[i] / sum * k.xyz(vertices[i])[c];
  return p;
}

int random_live_tet(const KernelMesh& k, std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(1, k.nelem);
  for (;;)
    if (const int e = pick(rng); k.tet(1, e) > 0) return e;
}

std::vector<int> tet_vertices(const KernelMesh& k, int e) {
  return {k.tet(1, e), k.tet(2, e), k.tet(3, e), k.tet(4, e)};
}

// Faces holding edge (a, b).
std::vector<int> faces_of_edge(const KernelMesh& k, int a, int b) {
  std::vector<int> out;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    int hits = 0;
    for (int s = 1; s <= 3; ++s) hits += k.face(s, f) == a || k.face(s, f) == b;
    if (hits == 2) out.push_back(f);
  }
  return out;
}

int opposite(const KernelMesh& k, int f, int a, int b) {
  for (int s = 1; s <= 3; ++s)
    if (k.face(s, f) != a && k.face(s, f) != b) return k.face(s, f);
  return 0;
}

std::array<double, 3> outward_normal(const KernelMesh& k, int f) {
  const double* p1 = k.xyz(k.face(1, f));
  const double* p2 = k.xyz(k.face(2, f));
  const double* p3 = k.xyz(k.face(3, f));
  const double u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double v[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& x : n) x /= l;
  return n;
}

// Places a surface point inside face f and sets the cavity of a face insertion.
int face_point(CavityMesh& c, int f, std::mt19937& rng) {
  const KernelMesh& k = c.m();
  const auto x = inside(k, {k.face(1, f), k.face(2, f), k.face(3, f)}, rng);
  const auto n = outward_normal(k, f);
  const int ip = c.add_point(x.data(), 2, k.lfasu[f - 1], n.data());
  set_cavity(c, {k.face(4, f)}, {f}, {f});
  return ip;
}

struct Ridge {
  int a, b, f1, f2;
};

// Ridge edges (a, b) with their two faces; `inner`: both ends line points and both faces'
// third vertices surface points, else at least one end a corner.
std::vector<Ridge> ridges(CavityMesh& c, bool inner) {
  std::vector<Ridge> out;
  const KernelMesh& k = c.m();
  for (const auto& [a, b] : c.ridges) {
    const auto fs = faces_of_edge(k, a, b);
    if (fs.size() != 2) continue;
    const bool line = c.kind(a) == 1 && c.kind(b) == 1 && c.kind(opposite(k, fs[0], a, b)) == 2 &&
                      c.kind(opposite(k, fs[1], a, b)) == 2;
    const bool corner = c.kind(a) == 0 || c.kind(b) == 0;
    if (inner ? line : corner) out.push_back({a, b, fs[0], fs[1]});
  }
  return out;
}

// Places a line point at the middle of ridge r and sets the shell of the edge as the cavity.
int ridge_point(CavityMesh& c, const Ridge& r) {
  KernelMesh& k = c.m();
  const double x[3] = {(k.xyz(r.a)[0] + k.xyz(r.b)[0]) / 2, (k.xyz(r.a)[1] + k.xyz(r.b)[1]) / 2,
                       (k.xyz(r.a)[2] + k.xyz(r.b)[2]) / 2};
  const int ip = c.add_point(x, 1, 1);
  std::vector<int> shell(64);
  int nesul = 0, ierro = 0, mesul = 64, nnode = 4;
  const int owner = k.face(4, r.f1);
  addshell(&r.a, &r.b, &owner, &nnode, &k.nface, &k.nelem, k.bface.data(), k.fsufa.data(),
           k.intmat.data(), k.esuel.data(), &c.mark, c.fmark.data(), c.tmark.data(), &mesul, &nesul,
           shell.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  shell.resize(nesul);
  set_cavity(c, shell, {r.f1, r.f2}, {r.f1, r.f2});
  return ip;
}

int hash_type(CavityMesh& c, int a, int b) { return c.d.type_of(a, b); }
int hash_ref(CavityMesh& c, int a, int b) {
  int lo = std::min(a, b), hi = std::max(a, b), fnd = 0, ref = -1;
  glofndrefefr(c.izor(), &lo, &hi, &fnd, &ref);
  return fnd ? ref : -1;
}

TEST(InsmetgenInterior, ThousandRandomInsertionsKeepTheMeshSound) {
  CavityMesh c(3, 1000);
  std::mt19937 rng(20);
  KernelMesh& k = c.m();
  for (int i = 0; i < 1000; ++i) {
    const int e = random_live_tet(k, rng);
    const auto x = inside(k, tet_vertices(k, e), rng);
    const int ip = c.add_point(x.data());
    set_cavity(c, {e}, {});
    const int nele0 = k.nelem;
    ASSERT_EQ(c.insert(ip), 0) << "insertion " << i;
    ASSERT_GT(k.nelem, nele0);
    for (int t = nele0 + 1; t <= k.nelem; ++t) ASSERT_GT(c.velem[t - 1], 0) << "tet " << t;
    ASSERT_EQ(c.istat[2], c.nesup);
    ASSERT_EQ(mesh_check(c), 0) << "insertion " << i;
    ASSERT_NEAR(c.volume(), 1.0, 1e-12) << "insertion " << i;
    if (i % 100 == 99) {
      ASSERT_EQ(c.check(), "") << "insertion " << i;
    }
  }
}

TEST(InsmetgenInterior, InitialCavityNeedNotBeStarShaped) {
  // The containing tetrahedron with its neighbours: step 1 grows what the point cannot see.
  CavityMesh c(3, 200);
  std::mt19937 rng(7);
  KernelMesh& k = c.m();
  int grown = 0;
  for (int i = 0; i < 200; ++i) {
    const int e = random_live_tet(k, rng);
    const auto x = inside(k, tet_vertices(k, e), rng);
    const int ip = c.add_point(x.data());
    std::vector<int> tets = {e};
    for (int j = 1; j <= 4; ++j)
      if (k.vois(j, e) > 0) tets.push_back(k.vois(j, e));
    const int given = static_cast<int>(tets.size());
    set_cavity(c, tets, {});
    ASSERT_EQ(c.insert(ip), 0) << "insertion " << i;
    grown += c.nesup > given;
    ASSERT_NEAR(c.volume(), 1.0, 1e-12);
  }
  EXPECT_GT(grown, 0);
  EXPECT_EQ(c.check(), "");
}

TEST(InsmetgenBoundary, FaceInsertionsAddTheSpokesAsSurfaceEdges) {
  CavityMesh c(3, 60);
  std::mt19937 rng(3);
  KernelMesh& k = c.m();
  std::uniform_int_distribution<int> pick(1, k.nface);
  for (int i = 0; i < 60; ++i) {
    int f = pick(rng);
    while (k.face(1, f) <= 0) f = pick(rng);
    const int corners[3] = {k.face(1, f), k.face(2, f), k.face(3, f)};
    const int nfac0 = k.nface;
    const int ip = face_point(c, f, rng);
    ASSERT_EQ(c.insert(ip), 0) << "insertion " << i;
    EXPECT_EQ(k.nface, nfac0 + 3);
    EXPECT_EQ(k.face(1, f), 0);
    for (int v : corners) EXPECT_EQ(hash_type(c, v, ip), 0) << v << " " << ip;
    ASSERT_NEAR(c.volume(), 1.0, 1e-12);
    ASSERT_EQ(c.check(), "") << "insertion " << i;
  }
}

TEST(InsmetgenBoundary, RidgeInsertionSplitsTheRidgeWithItsReference) {
  CavityMesh c(4, 40);
  KernelMesh& k = c.m();
  const auto todo = ridges(c, true);
  ASSERT_GE(todo.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    const Ridge r = todo[i * todo.size() / 12];
    const int ref = hash_ref(c, r.a, r.b);
    ASSERT_GT(ref, 0);
    const int c1 = opposite(k, r.f1, r.a, r.b), c2 = opposite(k, r.f2, r.a, r.b);
    const int ip = ridge_point(c, r);
    ASSERT_EQ(c.insert(ip), 0) << "ridge " << r.a << " " << r.b;
    EXPECT_EQ(hash_type(c, r.a, r.b), -1);
    for (int v : {r.a, r.b}) {
      EXPECT_EQ(hash_type(c, v, ip), 1);
      EXPECT_EQ(hash_ref(c, v, ip), ref);
    }
    EXPECT_EQ(hash_type(c, c1, ip), 0);
    EXPECT_EQ(hash_type(c, c2, ip), 0);
    EXPECT_EQ(c.istat[3], 2);  // the two faces of the ridge
    ASSERT_NEAR(c.volume(), 1.0, 1e-12);
    ASSERT_EQ(c.check(), "") << "ridge " << r.a << " " << r.b;
  }
}

TEST(InsmetgenBoundary, RidgeNextToACornerIsRefusedUnchanged) {
  CavityMesh c(3, 40);
  const auto todo = ridges(c, false);
  ASSERT_FALSE(todo.empty());
  int refused = 0;
  for (const Ridge& r : todo) {
    const int ip = ridge_point(c, r);
    const MeshSnapshot before(c);
    const int code = c.insert(ip);
    if (code != kInsNoSurfaceVertex) continue;
    ++refused;
    EXPECT_TRUE(MeshSnapshot(c) == before) << "ridge " << r.a << " " << r.b;
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(c.check(), "");
}

TEST(InsmetgenSurface, ASurfaceWithoutTetrahedraIsRemeshedAlone) {
  // The cube's surface alone: a face cavity and no tetrahedron run steps 2 and 3 only.
  CavityMesh c(3, 20);
  KernelMesh& k = c.m();
  k.nelem = 0;
  for (int f = 1; f <= k.nface; ++f) k.face(4, f) = 0;
  std::mt19937 rng(9);
  for (int i = 0; i < 20; ++i) {
    int f = 1 + 7 * i % k.nface;
    while (k.face(1, f) <= 0) f = f % k.nface + 1;
    const int nfac0 = k.nface;
    const int ip = face_point(c, f, rng);
    set_cavity(c, {}, {f}, {f});
    ASSERT_EQ(c.insert(ip), 0) << "insertion " << i;
    EXPECT_EQ(k.nelem, 0);
    EXPECT_EQ(k.nface, nfac0 + 3);
    for (int g = nfac0 + 1; g <= k.nface; ++g) EXPECT_EQ(k.face(4, g), 0);
    ASSERT_EQ(c.check(), "") << "insertion " << i;
  }
}

TEST(InsmetgenWall, InsertionsBesideAndOnAnInternalWall) {
  // [0,2]x[0,1]x[0,1] split by the wall x = 1 (faces between two tetrahedra), whose border
  // edges are non-manifold: the wall's faces keep both tetrahedra, its edges their cycles, also
  // when a point on the wall replaces a face on its border.
  CavityMesh c(topo::walled_box_mesh(2), 40);
  KernelMesh& k = c.m();
  ASSERT_EQ(c.check(), "");
  std::mt19937 rng(13);
  std::vector<int> wall;
  for (int f = 1; f <= k.nface; ++f)
    if (k.link(4, f) != 0) wall.push_back(f);
  ASSERT_FALSE(wall.empty());
  for (int i = 0; i < 20; ++i) {
    // A point in a tetrahedron beside the wall.
    const int f = wall[i % wall.size()];
    const int e = i % 2 == 0 ? k.face(4, f) : k.link(4, f);
    if (k.tet(1, e) <= 0) continue;
    const int ip = c.add_point(inside(k, tet_vertices(k, e), rng).data());
    set_cavity(c, {e}, {});
    ASSERT_EQ(c.insert(ip), 0) << "insertion " << i;
    ASSERT_NEAR(c.volume(), 2.0, 1e-12);
    ASSERT_EQ(c.check(), "") << "insertion " << i;
  }
  int on_wall = 0;
  for (int f : wall) {
    if (k.face(1, f) <= 0 || on_wall == 8) continue;
    const int owner = k.face(4, f), other = k.link(4, f);
    const int nfac0 = k.nface;
    const int ip = face_point(c, f, rng);
    set_cavity(c, {owner, other}, {f}, {f});
    ASSERT_EQ(c.insert(ip), 0) << "wall face " << f;
    EXPECT_EQ(k.face(1, f), 0);
    for (int g = nfac0 + 1; g <= k.nface; ++g) EXPECT_NE(k.link(4, g), 0) << "face " << g;
    ASSERT_NEAR(c.volume(), 2.0, 1e-12);
    ASSERT_EQ(c.check(), "") << "wall face " << f;
    ++on_wall;
  }
  EXPECT_EQ(on_wall, 8);
}

TEST(InsmetgenRemoval, RefillingABallFromAHullVertexRemovesTheCentre) {
  for (int n : {3, 4}) {
    CavityMesh c(n, 1);
    KernelMesh& k = c.m();
    const Brute brute(k);
    int done = 0;
    for (int v = 1; v <= k.npoin && done < 4; ++v) {
      if (c.d.lpoib[v - 1] != 0) continue;
      const auto& ball = brute.tets_of[v];
      // A ball an earlier removal has touched is no ball any more.
      bool live = !ball.empty();
      for (int e : ball) live = live && k.tet(1, e) > 0;
      if (!live) continue;
      int w = 0;
      for (int e : ball)
        for (int j = 1; j <= 4; ++j)
          if (k.tet(j, e) != v && c.d.lpoib[k.tet(j, e) - 1] == 0) w = k.tet(j, e);
      if (w == 0) continue;
      set_cavity(c, ball, {});
      ASSERT_EQ(c.insert(w), 0) << "n " << n << " vertex " << v;
      EXPECT_EQ(c.istat[1], 1);
      for (int e = 1; e <= k.nelem; ++e) {
        if (k.tet(1, e) <= 0) continue;
        for (int j = 1; j <= 4; ++j) {
          ASSERT_NE(k.tet(j, e), v);
        }
      }
      ASSERT_NEAR(c.volume(), 1.0, 1e-12);
      ASSERT_EQ(c.check(), "") << "n " << n << " vertex " << v;
      ++done;
    }
    EXPECT_GE(done, n == 3 ? 1 : 4);
  }
}

TEST(Optquacav, ScoresTheBallThePointWouldMake) {
  CavityMesh c(2, 1);
  KernelMesh& k = c.m();
  const double x[3] = {0.3, 0.2, 0.1};
  const int ip = c.add_point(x);
  const int e = c.locate(x);
  const int ndimn = 3, nnode = 4, nconi = 6, zero = 0;
  auto run = [&](std::vector<int> tets, double& q0max) {
    set_cavity(c, tets, {});
    int ierro = -1;
    optquacav(c.izor(), &kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &nconi,
              &c.nconr, &c.melem, &c.mpoin, &c.mboun, &c.mface, &k.npoin, &c.d.nboun, &k.nelem,
              &k.nface, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
              k.fsufa.data(), k.lfasu.data(), c.d.lpoib.data(), c.lpoin.data(), c.d.bconi.data(),
              c.bconr.data(), &ip, c.met.data(), &zero, c.gefac.data(), c.velem.data(),
              c.helem.data(), c.qelem.data(), c.aface.data(), c.qface.data(), c.pmark.data(),
              c.fmark.data(), c.tmark.data(), &c.mark, &c.nsurf, c.blref.data(), c.colpoi.data(),
              c.coltet.data(), c.colfac.data(), &c.mfsup, &c.nfsup, c.fasup.data(), &c.mesup,
              &c.nesup, c.elsup.data(), &q0max, &ierro);
    return ierro;
  };
  double q0max = -1;
  EXPECT_EQ(run({}, q0max), kInsEmptyCavity);
  ASSERT_EQ(run({e}, q0max), 0);
  // The worst of the four tetrahedra joining the point to the faces of its tetrahedron.
  double worst = 0;
  for (int j = 1; j <= 4; ++j) {
    const int* f = kernel::lnofa[j - 1];
    const int tet[4] = {k.tet(f[0], e), k.tet(f[1], e), k.tet(f[2], e), ip}, icrit = 1;
    const double htar2 = 0;
    double v = 0, q = 0, h = 0;
    int iroff = 0;
    qualtet0(&ndimn, &nnode, &k.npoin, tet, k.coord.data(), c.met.data(), &v, &q, &h, &iroff,
             &icrit, &htar2);
    worst = std::max(worst, q);
  }
  EXPECT_DOUBLE_EQ(q0max, worst);
}

TEST(InsmetgenRefusals, LeaveTheMeshAsItWas) {
  enum Setup {
    kVolumeQuality,
    kFaceQuality,
    kTetCapacity,
    kFaceCapacity,
    kNoRemoval,
    kSpokeInHash
  };
  struct Case {
    Setup setup;
    int code;
  };
  const Case cases[] = {{kVolumeQuality, kInsVolumeQuality}, {kFaceQuality, kInsSurfaceQuality},
                        {kTetCapacity, kInsMeshCapacity},    {kFaceCapacity, kInsMeshCapacity},
                        {kNoRemoval, kInsRemovesPoint},      {kSpokeInHash, kInsEdgeInHash}};
  for (const Case& t : cases) {
    CavityMesh c(3, 4);
    KernelMesh& k = c.m();
    std::mt19937 rng(11);
    int ip = 0;
    const int f = 7;
    switch (t.setup) {
      case kVolumeQuality: {
        const double q = 1.0;  // below every tetrahedron's quality
        inssetqemax(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &q);
        const int e = 5;
        ip = c.add_point(inside(k, tet_vertices(k, e), rng).data());
        set_cavity(c, {e}, {});
        break;
      }
      case kFaceQuality: {
        const double q = 1.0;
        inssetqfmax(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &q);
        ip = face_point(c, f, rng);
        break;
      }
      case kTetCapacity: {
        const int e = 5;
        ip = c.add_point(inside(k, tet_vertices(k, e), rng).data());
        set_cavity(c, {e}, {});
        c.melem = k.nelem + 3;
        break;
      }
      case kFaceCapacity:
        ip = face_point(c, f, rng);
        c.mface = k.nface + 2;
        break;
      case kNoRemoval: {
        const int one = 1;
        inssetnorempts(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &one);
        const Brute brute(k);
        int v = 1;
        while (c.d.lpoib[v - 1] != 0) ++v;
        const auto& ball = brute.tets_of[v];
        for (int e : ball)
          for (int j = 1; j <= 4; ++j)
            if (k.tet(j, e) != v && c.d.lpoib[k.tet(j, e) - 1] == 0) ip = k.tet(j, e);
        set_cavity(c, ball, {});
        break;
      }
      case kSpokeInHash: {
        ip = face_point(c, f, rng);
        int edge[4] = {k.face(2, f), ip, 0, 0}, ierro = 0;
        glovaddhashefr(c.izor(), edge, &ierro);
        break;
      }
    }
    const MeshSnapshot before(c);
    int code = -1;
    capture_stdout([&] { code = c.insert(ip); });
    EXPECT_EQ(code, t.code) << "case " << t.setup;
    EXPECT_TRUE(MeshSnapshot(c) == before) << "case " << t.setup;
    if (t.setup == kTetCapacity || t.setup == kFaceCapacity) {
      EXPECT_EQ(c.imem, 1);
      EXPECT_EQ(c.istat[t.setup == kTetCapacity ? 4 : 5], t.setup == kTetCapacity ? 4 : 3);
    }
  }
}

TEST(InsmetgenRefusals, ConstrainedFaceTurnedPastDotmEndsTheStep) {
  // A surface vertex re-inserted at its own place with its side constrained: its faces stay,
  // and with an impossible dotm the first of them refuses the operation (code 8, not success).
  for (const double dotm : {-1.0, 1.5}) {
    CavityMesh c(3, 1);
    KernelMesh& k = c.m();
    const Brute brute(k);
    int s = 1;
    while (c.d.lpoib[s - 1] == 0 || c.kind(s) != 2) ++s;
    const std::vector<int> faces = brute.faces_of[s];
    c.nsurf = 6;
    c.blref.assign(6, 0);
    c.blref[k.lfasu[faces[0] - 1] - 1] = 1;
    inssetqdotm(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &dotm);
    set_cavity(c, brute.tets_of[s], faces, faces);
    const MeshSnapshot before(c);
    const int code = c.insert(s);
    if (dotm > 1) {
      EXPECT_EQ(code, kInsFlippedFace);
      EXPECT_TRUE(MeshSnapshot(c) == before);
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(c.check(), "");
      EXPECT_NEAR(c.volume(), 1.0, 1e-12);
    }
  }
}

TEST(InsmetgenEntry, AnEmptyCavityIsRefused) {
  CavityMesh c(2, 2);
  KernelMesh& k = c.m();
  const double x[3] = {0.3, 0.3, 0.3};
  const int ip = c.add_point(x);
  set_cavity(c, {}, {});
  const MeshSnapshot before(c);
  EXPECT_EQ(c.insert(ip), kInsEmptyCavity);
  EXPECT_TRUE(MeshSnapshot(c) == before);
  // A face list with tetrahedra in the mesh but none in the cavity is no cavity either.
  set_cavity(c, {}, {1});
  EXPECT_EQ(c.insert0(ip, 0, {}), kInsEmptyCavity);
  EXPECT_EQ(k.nelem, before.nelem);
}

TEST(InsmetgenBoundary, BadRimTrianglesGrowTheSurfacePartAndRestart) {
  // A point next to an edge of its face: with angm = 150 the flat triangle on that edge is
  // refused, the face across joins and steps 1 and 2 run again; mrestart = 0 forbids it.
  for (const int mrestart : {10, 0}) {
    CavityMesh c(3, 1);
    KernelMesh& k = c.m();
    const double angm = 150;
    inssetangm(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &angm);
    inssetmrestart(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &mrestart);
    int f = 1;
    while (c.kind(k.face(1, f)) != 2 && c.kind(k.face(2, f)) != 2) ++f;
    const int a = k.face(1, f), b = k.face(2, f), o = k.face(3, f);
    double x[3];
    for (int i = 0; i < 3; ++i) x[i] = 0.49 * k.xyz(a)[i] + 0.49 * k.xyz(b)[i] + 0.02 * k.xyz(o)[i];
    const auto n = outward_normal(k, f);
    const int ip = c.add_point(x, 2, k.lfasu[f - 1], n.data());
    set_cavity(c, {k.face(4, f)}, {f}, {f});
    const MeshSnapshot before(c);
    const int code = c.insert(ip);
    if (mrestart == 0) {
      EXPECT_EQ(code, kInsTooManyRestarts);
      EXPECT_TRUE(MeshSnapshot(c) == before);
      continue;
    }
    ASSERT_EQ(code, 0);
    EXPECT_EQ(c.istat[3], 2);  // the face and the one across the edge
    EXPECT_EQ(hash_type(c, a, b), -1);
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
    EXPECT_EQ(c.check(), "");
  }
}

TEST(InsmetgenEntry, StampsAreResetNearTheIntegerLimit) {
  CavityMesh c(2, 1);
  KernelMesh& k = c.m();
  c.mark = std::numeric_limits<int>::max() - k.nelem;
  std::fill(c.tmark.begin(), c.tmark.end(), c.mark);
  const double x[3] = {0.3, 0.2, 0.1};
  const int ip = c.add_point(x);
  set_cavity(c, {c.locate(x)}, {});
  int code = -1;
  const std::string out = capture_stdout([&] { code = c.insert(ip); });
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find(" ## INFO : RESETTING MARK OF POINTS/ELEMENTS/FACES "), std::string::npos);
  EXPECT_LT(c.mark, 100);
  EXPECT_EQ(c.check(), "");
}

// A ridge edge (a, b) shared by two boundary faces of one tetrahedron, and the faces.
struct TwoFaceTet {
  int a = 0, b = 0, f = 0, g = 0;
};
TwoFaceTet two_face_tet(CavityMesh& c) {
  const KernelMesh& k = c.m();
  for (const auto& [a, b] : c.ridges) {
    const auto fs = faces_of_edge(k, a, b);
    if (fs.size() == 2 && k.face(4, fs[0]) == k.face(4, fs[1]) && c.kind(a) == 1 && c.kind(b) == 1)
      return {a, b, fs[0], fs[1]};
  }
  return {};
}

TEST(InsmetgenFatal, AReconnectionThatFailsEndsTheRunAndWritesNothing) {
  // The ridge between two faces of one tetrahedron is missing from the hash: nothing before
  // the reconnection looks at it, and the reconnection cannot link the faces across it.
  CavityMesh c(3, 1);
  const TwoFaceTet t = two_face_tet(c);
  ASSERT_NE(t.f, 0);
  int lo = std::min(t.a, t.b), hi = std::max(t.a, t.b), old[4], ierro = 0;
  gloremhashefr(c.izor(), &lo, &hi, old, &ierro);
  std::mt19937 rng(5);
  const int ip = face_point(c, t.f, rng);
  const std::string dir = temp_dir();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  int code = 0;
  const std::string out = capture_stdout([&] { code = host_jump([&] { c.insert(ip); }); });
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
  EXPECT_NE(out.find("  ## ERROR: INSCAVITY: FOR POINT IP "), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(InsmetgenFatal, IblsrfZeroIsAUsageError) {
  CavityMesh c(2, 1);
  const int zero = 0;
  inssetiblsrf(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &zero);
  const double x[3] = {0.3, 0.2, 0.1};
  const int ip = c.add_point(x);
  set_cavity(c, {c.locate(x)}, {});
  const MeshSnapshot before(c);
  int code = 0;
  const std::string out = capture_stdout([&] { code = host_jump([&] { c.insert(ip); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  EXPECT_NE(out.find(" iblsrf "), std::string::npos);
  EXPECT_TRUE(MeshSnapshot(c) == before);
}

TEST(InsmetgenDebug, WritesItsDumpsOnlyWhenAsked) {
  for (const int debug : {0, 1}) {
    CavityMesh c(2, 1);
    inssetdebug(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &debug);
    const double x[3] = {0.3, 0.2, 0.1};
    const int ip = c.add_point(x);
    set_cavity(c, {c.locate(x)}, {});
    const std::string dir = temp_dir();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    int code = -1;
    const std::string out = capture_stdout([&] { code = c.insert(ip); });
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::filesystem::exists(dir + "/input.ins.meshb"), debug == 1);
    EXPECT_EQ(std::filesystem::exists(dir + "/output.ins.meshb"), debug == 1);
    EXPECT_EQ(out.find(" ****** entering kr_genins, ipoi1 ") != std::string::npos, debug == 1);
  }
}

}  // namespace
}  // namespace dravik::test
