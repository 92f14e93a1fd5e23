#include "core/kernel/services/search/closest_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/search/adjacency.h"
#include "host_jump.h"
#include "mesh_fixtures.h"

namespace closest_face_test {

namespace {

using P = std::array<double, 3>;

// Restores the shared chunk count after a test changes it.
struct ChunkCount {
  explicit ChunkCount(int n) : saved(mpp_info.nprol) { mpp_info.nprol = n; }
  ~ChunkCount() { mpp_info.nprol = saved; }
  int saved;
};

// A triangulated surface as the searches take it: bface(4, nface), fsufa(3, nface).
struct Surf {
  int npoin = 0, nface = 0;
  std::vector<double> coord;
  std::vector<int> bface, lftyp, fsufa, lpzon;

  P point(int ip) const { return {coord[3 * ip - 3], coord[3 * ip - 2], coord[3 * ip - 1]}; }
  int v(int k, int f) const { return bface[4 * (f - 1) + k - 1]; }
  int add_point(const P& p) {
    coord.insert(coord.end(), p.begin(), p.end());
    lpzon.push_back(1);
    return ++npoin;
  }
  void add_face(int a, int b, int c) {
    bface.insert(bface.end(), {a, b, c, 0});
    lftyp.push_back(0);
    ++nface;
  }
  // Neighbours through fiese2b, from the triangles around each vertex.
  void link() {
    int nnode = 3, nnod1 = 4, npoi1 = npoin + 1, mesup = 3 * nface, nesup = 0;
    std::vector<int> esup1(mesup), esup2(npoi1), lppas(npoin), lpoin(npoin);
    fielsup1(&nnode, &nnod1, &nface, &npoin, &npoi1, &mesup, bface.data(), esup1.data(),
             esup2.data(), &nesup);
    fsufa.assign(3 * nface, -9);
    fiese2b(&nnod1, &nnode, &nface, &npoin, &npoi1, &nesup, bface.data(), esup1.data(),
            esup2.data(), fsufa.data(), lppas.data(), lpoin.data());
  }
  int link_of(int k, int f) const { return fsufa[3 * (f - 1) + k - 1]; }
};

Surf from_mesh(const char* file) {
  dravik::test::KernelMesh m;
  EXPECT_EQ(dravik::test::read_mesh(dravik::test::data_path(file), m), "");
  Surf s;
  s.npoin = m.npoin;
  s.nface = m.nface;
  s.coord = m.coord;
  s.bface = m.bface;
  s.lftyp.assign(m.nface, 0);
  s.lpzon.assign(m.npoin, 1);
  s.link();
  return s;
}

// A strip of squares along x between the rails y = 0 and y = 1; column k of vertices at
// (x_k, z_k). Square k is cut into faces 2k-1 = (a_{k-1}, a_k, b_{k-1}) and
// 2k = (a_k, b_k, b_{k-1}); every normal points to +z on a flat strip.
Surf strip(const std::vector<std::array<double, 2>>& xz) {
  Surf s;
  for (const auto& c : xz) {
    s.add_point({c[0], 0, c[1]});
    s.add_point({c[0], 1, c[1]});
  }
  for (int k = 1; k < static_cast<int>(xz.size()); ++k) {
    const int a0 = 2 * k - 1, b0 = 2 * k, a1 = 2 * k + 1, b1 = 2 * k + 2;
    s.add_face(a0, a1, b0);
    s.add_face(a1, b1, b0);
  }
  s.link();
  return s;
}

Surf flat_strip(int squares) {
  std::vector<std::array<double, 2>> xz;
  for (int k = 0; k <= squares; ++k) xz.push_back({double(k), 0});
  return strip(xz);
}

// Three flat squares, then a wall going up at x = 3 (faces 7 to 10, normals towards -x).
Surf wall_strip() { return strip({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}); }

struct WalkResult {
  std::vector<int> lfend, lface;
  std::vector<double> fshap, dista;
  std::string out;
};

WalkResult walk(const Surf& s, const std::vector<P>& pts, const std::vector<int>& start, int ksign,
                int mtryf) {
  int nd = 3, nnofa = 3, nbfai = 4, np = static_cast<int>(pts.size());
  WalkResult r;
  r.lfend.assign(np, -1);
  r.lface.assign(np, -1);
  r.fshap.assign(3 * np, -1);
  r.dista.assign(np, -1);
  std::vector<int> lpoil(np), lfbef(np), lfold(np);
  std::vector<double> cpoin, dfold(np);
  for (const auto& p : pts) cpoin.insert(cpoin.end(), p.begin(), p.end());
  r.out = dravik::test::capture_stdout([&] {
    ficrf3v(&nd, &nnofa, &nbfai, &mtryf, &ksign, &s.npoin, &s.nface, &np, lpoil.data(),
            s.bface.data(), s.lftyp.data(), s.fsufa.data(), s.coord.data(), start.data(),
            r.lfend.data(), lfbef.data(), r.lface.data(), lfold.data(), cpoin.data(),
            r.fshap.data(), r.dista.data(), dfold.data());
  });
  return r;
}

struct Single {
  int iface = -1;
  double fshap[3] = {-1, -1, -1}, dista = -7;
  std::string out;
  int code = 0;
};

Single single(const Surf& s, const P& p, int ifsta) {
  int nd = 3, nnofa = 3, nbfai = 4;
  Single r;
  r.out = dravik::test::capture_stdout([&] {
    r.code = dravik::test::host_jump([&] {
      ficrf3(&nd, &nnofa, &nbfai, &s.npoin, &s.nface, s.bface.data(), s.lftyp.data(),
             s.fsufa.data(), &ifsta, &r.iface, s.coord.data(), p.data(), r.fshap, &r.dista);
    });
  });
  return r;
}

Single brute(const Surf& s, const P& p, int izone, int ifsta) {
  int nd = 3, nnofa = 3, nbfai = 4;
  Single r;
  ficrf3bf(&nd, &nnofa, &nbfai, &s.npoin, &s.nface, &izone, s.bface.data(), s.lftyp.data(), &ifsta,
           &r.iface, s.lpzon.data(), s.coord.data(), p.data(), r.fshap, &r.dista);
  return r;
}

void expect_shape(const double* got, double a, double b, double c, const std::string& what,
                  double tol = 1e-14) {
  EXPECT_NEAR(got[0], a, tol) << what;
  EXPECT_NEAR(got[1], b, tol) << what;
  EXPECT_NEAR(got[2], c, tol) << what;
}

TEST(TriangleNeighbours, MatchEveryEdgeSharedByTwoFaces) {
  for (Surf s : {flat_strip(5), wall_strip(), from_mesh("sphere.mesh"), from_mesh("part.mesh")}) {
    for (int f = 1; f <= s.nface; ++f)
      for (int k = 1; k <= 3; ++k) {
        const int a = s.v(k % 3 + 1, f), b = s.v((k + 1) % 3 + 1, f);
        int want = 0;
        for (int g = 1; g <= s.nface && want == 0; ++g) {
          if (g == f) continue;
          int hit = 0;
          for (int j = 1; j <= 3; ++j) hit += s.v(j, g) == a || s.v(j, g) == b;
          if (hit == 2) want = g;
        }
        EXPECT_EQ(s.link_of(k, f), want) << "face " << f << " edge " << k;
      }
  }
}

TEST(TriangleNeighbours, TwoTrianglesSharingOneEdge) {
  Surf s;
  for (const P& p : {P{0, 0, 0}, P{1, 0, 0}, P{0, 1, 0}, P{1, 1, 0}}) s.add_point(p);
  s.add_face(1, 2, 3);
  s.add_face(2, 4, 3);
  s.link();
  EXPECT_EQ(s.fsufa, (std::vector<int>{2, 0, 0, 0, 1, 0}));
}

TEST(Walks, OneStepCases) {
  const Surf s = flat_strip(6);
  // Under the centre of face 1; under the centre of its neighbour across edge 1; beyond the
  // free edge of face 1. Behind the faces is below them with ksign = -1.
  const std::vector<P> pts = {
      {1.0 / 3, 1.0 / 3, -0.2}, {2.0 / 3, 2.0 / 3, -0.2}, {0.5, -0.5, -0.2}};
  const WalkResult r = walk(s, pts, {1, 1, 1}, -1, 20);
  EXPECT_EQ(r.lface, (std::vector<int>{1, 1, 3}));
  EXPECT_EQ(r.lfend, (std::vector<int>{1, s.link_of(1, 1), 1}));
  EXPECT_EQ(s.link_of(1, 1), 2);
  expect_shape(&r.fshap[0], 1.0 / 3, 1.0 / 3, 1.0 / 3, "centre");
  expect_shape(&r.fshap[3], 1.0 / 3, 1.0 / 3, 1.0 / 3, "neighbour");
  expect_shape(&r.fshap[6], 0.5, 0.5, 0, "free edge");
  EXPECT_NEAR(r.dista[0], 0.2, 1e-15);
  EXPECT_NEAR(r.dista[1], 0.2, 1e-15);
  EXPECT_NEAR(r.dista[2], std::sqrt(0.29), 1e-15);
  EXPECT_EQ(r.out, "");
}

TEST(Walks, WobbleWrongSideAndBruteForceStatuses) {
  const Surf w = wall_strip();
  // Oscillating between face 6 and the wall; walking into the wall from its wrong side after
  // face 6 had the point on its right side.
  WalkResult r = walk(w, {{4, 0.3, -1}}, {6}, -1, 20);
  EXPECT_EQ(r.lface[0], 2);
  EXPECT_EQ(r.lfend[0], 6);
  EXPECT_NEAR(r.dista[0], std::sqrt(2.0), 1e-15);
  expect_shape(&r.fshap[0], 0.7, 0.3, 0, "wobble");
  r = walk(w, {{3.5, 0.5, 0.5}}, {1}, 1, 20);
  EXPECT_EQ(r.lface[0], 4);
  EXPECT_EQ(r.lfend[0], 6);
  EXPECT_NEAR(r.dista[0], std::sqrt(0.5), 1e-15);
  expect_shape(&r.fshap[0], 0.5, 0.5, 0, "wrong side");
  // Wrong side of every face from the start: settled in the fourth sweep for brute force.
  const Surf s = flat_strip(6);
  r = walk(s, {{3.4, 0.5, -1}}, {1}, 1, 20);
  EXPECT_EQ(r.lface[0], 5);
  EXPECT_EQ(r.dista[0], -1) << "no result for status 5";
  ChunkCount one(1);
  const Single b = brute(s, {3.4, 0.5, -1}, 0, 0);
  EXPECT_EQ(b.iface, 7);
  EXPECT_NEAR(b.dista, 1, 1e-15);
  // With ksign = 0 the side never stops a walk: it ends inside face 7 with a negative D.
  r = walk(s, {{3.4, 0.5, -1}}, {1}, 0, 20);
  EXPECT_NE(r.lface[0], 1);
  EXPECT_EQ(r.lface[0], 2);
}

TEST(Walks, SweepsRunningOut) {
  const Surf s = flat_strip(6);
  const WalkResult r = walk(s, {{5.5, 0.5, -0.2}, {0.5, -0.5, -0.2}}, {1, 1}, -1, 1);
  EXPECT_EQ(r.lface, (std::vector<int>{0, 5}));
  EXPECT_EQ(r.out, " warning in sub ficrf3, ifend=0 !\n");
}

TEST(Walks, ManyPointsInLockstepGiveTheirOwnAnswers) {
  const Surf s = flat_strip(6);
  std::vector<P> pts;
  std::vector<int> start;
  for (int i = 0; i < 50; ++i) {
    pts.push_back({0.1 + 0.1 * i, 0.05 + 0.015 * i, -0.1 - 0.01 * i});
    start.push_back(1 + (7 * i) % s.nface);
  }
  const WalkResult all = walk(s, pts, start, -1, 40);
  for (int i = 0; i < 50; ++i) {
    const WalkResult one = walk(s, {pts[i]}, {start[i]}, -1, 40);
    EXPECT_EQ(all.lface[i], one.lface[0]);
    EXPECT_EQ(all.lfend[i], one.lfend[0]);
    EXPECT_EQ(all.dista[i], one.dista[0]);
    EXPECT_EQ(all.lface[i], 1);
    EXPECT_NEAR(all.dista[i], 0.1 + 0.01 * i, 1e-14);
  }
}

TEST(SingleWalk, Cases) {
  const Surf s = flat_strip(25);
  Single r = single(s, {1.0 / 3, 1.0 / 3, -0.2}, 1);
  EXPECT_EQ(r.iface, 1);
  EXPECT_NEAR(r.dista, 0.2, 1e-15);
  expect_shape(r.fshap, 1.0 / 3, 1.0 / 3, 1.0 / 3, "centre");
  r = single(s, {2.0 / 3, 2.0 / 3, -0.2}, 1);
  EXPECT_EQ(r.iface, 2);
  // In front of the start face: a negative distance asks for brute force.
  r = single(s, {0.2, 0.2, 0.3}, 1);
  EXPECT_EQ(r.iface, 1);
  EXPECT_NEAR(r.dista, -0.3, 1e-15);
  EXPECT_EQ(r.out, " brute force due to dista < 0\n");
  // Too far for 40 steps: the face reached at step 41 and its nearest vertex, a_21.
  r = single(s, {24.3, 0.5, -0.2}, 1);
  EXPECT_EQ(r.out, " exited due to ntry > mtry\n");
  EXPECT_EQ(r.iface, 41);
  EXPECT_NEAR(r.dista, std::sqrt(3.3 * 3.3 + 0.29), 1e-13);
  expect_shape(r.fshap, 0, 1, 0, "vertex");
  // Off a free edge: the last face and its nearest vertex.
  r = single(s, {0.3, -0.5, -0.2}, 1);
  EXPECT_EQ(r.iface, 1);
  EXPECT_NEAR(r.dista, std::sqrt(0.09 + 0.25 + 0.04), 1e-15);
  expect_shape(r.fshap, 1, 0, 0, "free edge");
  // Between face 6 and the wall, both with the point behind them.
  const Surf w = wall_strip();
  r = single(w, {4, 0.3, -1}, 6);
  EXPECT_EQ(r.out, " exited due to wobble\n");
  EXPECT_EQ(r.iface, 6);
  EXPECT_NEAR(r.dista, std::sqrt(2.09), 1e-15);
  expect_shape(r.fshap, 1, 0, 0, "wobble");
}

TEST(SingleWalk, UndefinedFacesEndTheRunAsAFailedOperator) {
  Surf s = flat_strip(3);
  s.lftyp[0] = 2;
  Single r = single(s, {0.3, 0.3, -0.2}, 1);
  EXPECT_EQ(r.code, DRAVIK_EXIT_ERROR);
  EXPECT_EQ(r.out,
            " error in sub ficrf3, iftyp=            2\n undefined for iface=            1\n"
            " ==> stopped\n");
  r = single(s, {0.3, 0.3, -0.2}, 0);
  EXPECT_EQ(r.code, DRAVIK_EXIT_ERROR);
  EXPECT_EQ(r.out, " exited due to wobble\n error in sub ficrf3, iface=0 !\n");
}

TEST(BruteForce, TiesChunksZonesAndFlatFaces) {
  // Faces 3 and 4 lie at distance 1 above and below the point, each with the point behind it;
  // faces 1 and 2 face away.
  Surf s;
  auto quad = [&](double z, bool up) {
    const int a = s.add_point({-1, -1, z}), b = s.add_point({2, -1, z}),
              c = s.add_point({-1, 2, z});
    if (up)
      s.add_face(a, b, c);
    else
      s.add_face(a, c, b);
  };
  quad(3, false);
  quad(-3, true);
  quad(1, true);
  quad(-1, false);
  const P p{0, 0, 0};
  {
    ChunkCount one(1);
    const Single r = brute(s, p, 0, 0);
    EXPECT_EQ(r.iface, 4) << "the later face of one chunk";
    EXPECT_EQ(r.dista, 1);
  }
  {
    ChunkCount two(2);  // chunks 1..3 and 4..4
    EXPECT_EQ(brute(s, p, 0, 0).iface, 3) << "the earlier chunk";
  }
  {
    ChunkCount many(600);  // more chunks than faces, and more than the 512 once allowed
    EXPECT_EQ(brute(s, p, 0, 0).iface, 1 + 2) << "one face per chunk";
  }
  {
    ChunkCount none(0);
    const Single r = brute(s, p, 0, 0);
    EXPECT_EQ(r.iface, 0);
    EXPECT_EQ(r.dista, 1e12);
    expect_shape(r.fshap, 1, 0, 0, "none");
  }
  ChunkCount one(1);
  // Zones: face 3's vertices in zone 2.
  for (int k = 1; k <= 3; ++k) s.lpzon[s.v(k, 3) - 1] = 2;
  EXPECT_EQ(brute(s, p, 1, 0).iface, 4);
  EXPECT_EQ(brute(s, p, 2, 0).iface, 3);
  // The search box of a start face: h = 4 x the distance from the point to its nearest vertex.
  // Face 5 sits by the point (in its plane, so it does not qualify itself) and keeps the box
  // too small to reach faces 3 and 4.
  Surf t = s;
  for (const P& q : {P{0.01, 0, 0}, P{0.02, 0, 0}, P{0.01, 0.01, 0}}) t.add_point(q);
  t.add_face(t.npoin - 2, t.npoin - 1, t.npoin);
  EXPECT_EQ(brute(t, p, 0, 0).iface, 4);
  const Single boxed = brute(t, p, 0, 5);
  EXPECT_EQ(boxed.iface, 0);
  EXPECT_EQ(boxed.dista, 1e12);
  EXPECT_EQ(brute(t, p, 0, 3).iface, 4) << "a far start face gives a box holding everything";
  // A flat face lies in y = its largest y; only x and z shape it.
  Surf f;
  f.add_point({0, 0, 0});
  f.add_point({0, 0.1, 1});
  f.add_point({1, 0.2, 0});
  f.add_face(1, 3, 2);
  f.lftyp[0] = 1;
  Single r = brute(f, {0.2, 0.5, 0.2}, 0, 0);
  EXPECT_EQ(r.iface, 1);
  EXPECT_NEAR(r.dista, 0.3, 1e-15);
  expect_shape(r.fshap, 0.6, 0.2, 0.2, "flat inside");
  r = brute(f, {5, 0.5, 5}, 0, 0);
  EXPECT_NEAR(r.dista, 0.3, 1e-15);
  expect_shape(r.fshap, 0, 1, 0, "flat vertex");
}

// The rules of the closest-face search, from scratch: faces with the point strictly behind
// them; the normal distance when the foot of the point lies in the face (area coordinates),
// else the distance to its nearest vertex; the later face on equal distances within a chunk,
// the earlier chunk across chunks. ambiguous: some face's foot lies within 1e-9 of an edge.
struct Oracle {
  int face = 0;
  double dist = 1e12;
  bool inside = false, ambiguous = false;
};

P sub(const P& a, const P& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const P& a, const P& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
P cross(const P& a, const P& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// What face f offers the point: nothing (face 0) unless the point is strictly behind it.
Oracle oracle_face(const Surf& s, const P& pa, int f) {
  const P q[3] = {s.point(s.v(1, f)), s.point(s.v(2, f)), s.point(s.v(3, f))};
  const P n = cross(sub(q[1], q[0]), sub(q[2], q[0]));
  const double d = -1.0 * dot(n, sub(pa, q[0]));
  Oracle o;
  if (!(d > 0)) return o;
  const double nn = dot(n, n);
  const double t = dot(n, sub(pa, q[0])) / nn;
  const P foot{pa[0] - t * n[0], pa[1] - t * n[1], pa[2] - t * n[2]};
  double wmin = 1;
  for (int k = 0; k < 3; ++k)
    wmin = std::min(wmin, dot(cross(sub(q[(k + 1) % 3], foot), sub(q[(k + 2) % 3], foot)), n) / nn);
  o.face = f;
  o.ambiguous = std::fabs(wmin) < 1e-9;
  o.inside = wmin >= 0;
  if (o.inside) {
    o.dist = d / std::max(1e-15, std::sqrt(nn));
  } else {
    double dv[3];
    for (int k = 0; k < 3; ++k) dv[k] = std::sqrt(dot(sub(pa, q[k]), sub(pa, q[k])));
    const int k = dv[0] < dv[1] && dv[0] < dv[2] ? 0 : dv[1] < dv[0] && dv[1] < dv[2] ? 1 : 2;
    o.dist = dv[k];
  }
  return o;
}

Oracle oracle(const Surf& s, const P& pa, int izone, int ifsta, int nprol) {
  double lo[3] = {-1e12, -1e12, -1e12}, hi[3] = {1e12, 1e12, 1e12};
  if (ifsta > 0) {
    double d2 = 1e300;
    for (int k = 1; k <= 3; ++k) {
      const P r = sub(pa, s.point(s.v(k, ifsta)));
      d2 = std::min(d2, dot(r, r));
    }
    const double h = 4.0 * std::sqrt(d2);
    for (int a = 0; a < 3; ++a) lo[a] = pa[a] - h, hi[a] = pa[a] + h;
  }
  Oracle best;
  const int size = s.nface / nprol + 1;
  for (int c = 1; c <= nprol; ++c) {
    Oracle chunk;
    for (int f = (c - 1) * size + 1; f <= std::min(s.nface, c * size); ++f) {
      if (izone >= 1 && (s.lpzon[s.v(1, f) - 1] != izone || s.lpzon[s.v(2, f) - 1] != izone ||
                         s.lpzon[s.v(3, f) - 1] != izone))
        continue;
      bool in_box = true;
      for (int a = 0; a < 3; ++a) {
        double vlo = 1e300, vhi = -1e300;
        for (int k = 1; k <= 3; ++k) {
          vlo = std::min(vlo, s.point(s.v(k, f))[a]);
          vhi = std::max(vhi, s.point(s.v(k, f))[a]);
        }
        in_box &= vhi >= lo[a] && vlo <= hi[a];
      }
      if (!in_box) continue;
      const Oracle o = oracle_face(s, pa, f);
      if (o.face == 0) continue;
      best.ambiguous |= o.ambiguous;
      if (o.dist <= chunk.dist) chunk = o;
    }
    if (chunk.face != 0 && chunk.dist < best.dist) {
      best.face = chunk.face;
      best.dist = chunk.dist;
      best.inside = chunk.inside;
    }
  }
  return best;
}

// Points inside and around a surface: the volume mesh's inner vertices and random points.
std::vector<P> probe_points(const Surf& s, int nrandom, unsigned seed) {
  std::vector<char> on_surface(s.npoin + 1, 0);
  for (int f = 1; f <= s.nface; ++f)
    for (int k = 1; k <= 3; ++k) on_surface[s.v(k, f)] = 1;
  std::vector<P> pts;
  P lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
  for (int ip = 1; ip <= s.npoin; ++ip) {
    const P p = s.point(ip);
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    if (!on_surface[ip]) pts.push_back(p);
  }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-0.1, 1.1);
  for (int i = 0; i < nrandom; ++i)
    pts.push_back({lo[0] + u(rng) * (hi[0] - lo[0]), lo[1] + u(rng) * (hi[1] - lo[1]),
                   lo[2] + u(rng) * (hi[2] - lo[2])});
  return pts;
}

TEST(ClosestFaceOnMeshes, BruteForceFollowsTheRules) {
  for (const char* file : {"sphere.mesh", "part.mesh"}) {
    Surf s = from_mesh(file);
    for (int ip = 1; ip <= s.npoin; ++ip) s.lpzon[ip - 1] = s.point(ip)[0] < 0.3 ? 1 : 2;
    const std::vector<P> pts = probe_points(s, 300, 17);
    int checked = 0, skipped = 0, inside = 0;
    for (int nprol : {1, 3, 7, 600}) {
      ChunkCount chunks(nprol);
      for (size_t i = 0; i < pts.size(); ++i) {
        const int izone = i % 5 == 0 ? 1 + static_cast<int>(i / 5) % 2 : 0;
        const int ifsta = i % 3 == 0 ? 0 : 1 + static_cast<int>(i * 37) % s.nface;
        const Oracle want = oracle(s, pts[i], izone, ifsta, nprol);
        if (want.ambiguous) {
          ++skipped;
          continue;
        }
        const Single got = brute(s, pts[i], izone, ifsta);
        ++checked;
        inside += want.inside;
        ASSERT_EQ(got.iface, want.face) << file << " point " << i << " nprol " << nprol;
        if (want.inside)
          EXPECT_NEAR(got.dista, want.dist, 1e-12) << file << " point " << i;
        else
          EXPECT_EQ(got.dista, want.dist) << file << " point " << i;
      }
    }
    EXPECT_LT(skipped, checked / 50) << file;
    EXPECT_GT(inside, checked / 4) << file;
  }
}

TEST(ClosestFaceOnMeshes, WalksFromANeighbourFindTheFaceJustAbove) {
  for (const char* file : {"sphere.mesh", "part.mesh"}) {
    const Surf s = from_mesh(file);
    std::vector<P> pts;
    std::vector<int> start;
    std::vector<double> depth;
    for (int f = 1; f <= s.nface; ++f) {
      const P q1 = s.point(s.v(1, f)), q2 = s.point(s.v(2, f)), q3 = s.point(s.v(3, f));
      const P g1{q2[0] - q1[0], q2[1] - q1[1], q2[2] - q1[2]};
      const P g2{q3[0] - q1[0], q3[1] - q1[1], q3[2] - q1[2]};
      const P n{g1[1] * g2[2] - g1[2] * g2[1], g1[2] * g2[0] - g1[0] * g2[2],
                g1[0] * g2[1] - g1[1] * g2[0]};
      const double nlen = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      const double h = 1e-3 * std::sqrt(nlen);
      P p;
      for (int a = 0; a < 3; ++a) p[a] = (q1[a] + q2[a] + q3[a]) / 3 - h * n[a] / nlen;
      pts.push_back(p);
      start.push_back(s.link_of(1 + f % 3, f));
      depth.push_back(h);
    }
    const WalkResult r = walk(s, pts, start, -1, 60);
    int same = 0;
    for (int f = 1; f <= s.nface; ++f) {
      const int i = f - 1;
      ASSERT_EQ(r.lface[i], 1) << file << " face " << f;
      const int g = r.lfend[i];
      if (g != f) {
        // Another face with the point behind it and its foot inside, at its own distance.
        const Oracle other = oracle_face(s, pts[i], g);
        EXPECT_TRUE(other.inside) << file << " face " << f << " ends in " << g;
        EXPECT_NEAR(r.dista[i], other.dist, 1e-12) << file << " face " << f;
        continue;
      }
      ++same;
      EXPECT_NEAR(r.dista[i], depth[i], 1e-12) << file << " face " << f;
      expect_shape(&r.fshap[3 * i], 1.0 / 3, 1.0 / 3, 1.0 / 3, "centroid", 1e-9);
    }
    if (std::string(file) == "sphere.mesh")
      EXPECT_EQ(same, s.nface);
    else
      EXPECT_GT(same, s.nface * 9 / 10);
  }
}

}  // namespace
}  // namespace closest_face_test
