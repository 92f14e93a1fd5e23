// Boundary edge swaps judged by the stored normals alone, on the unit cube: which edges are
// evaluated, an inverted pair, the selection and its order; and the geometry normals at given
// positions of a face's vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/surface/operators/face_swaps.h"
#include "core/kernel/surface/operators/geometry_normals.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/mesh/hash_ridges.h"
#include "kernel_rows.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

using dravik::test::ndimn, dravik::test::nnode, dravik::test::nconi, dravik::test::nconr;

struct Eval {
  int tsted[3] = {7, 7, 7}, ipins[6] = {0, 0, 0, 0, 0, 0};
  double q0[3] = {0, 0, 0}, q1[3] = {0, 0, 0}, g0[3] = {0, 0, 0}, g1[3] = {0, 0, 0};
  double dotfo[3] = {0, 0, 0}, dotfn[3] = {0, 0, 0};
  std::vector<int> chosen(double tolqua) const {
    int nswap = -1, swidx[3] = {0, 0, 0};
    srtfacswp0(tsted, q0, q1, g0, g1, dotfo, dotfn, ipins, &nswap, swidx, &tolqua);
    return std::vector<int>(swidx, swidx + nswap);
  }
};

struct Cube {
  SurfaceStage s{mesh_file("cube.mesh"), 8, 0.25};
  int ifsrf = 0;
  KernelMesh& k() { return s.m(); }
  int& kind(int ip) { return s.c.d.bconi[6 * (s.c.d.lpoib[ip - 1] - 1) + 3]; }
  Eval evaluate(int iface, std::string* out = nullptr) {
    Eval e;
    const std::string text = capture_stdout([&] {
      tryfacswp0(s.c.izor(), &ifsrf, &ndimn, &nnode, &nconi, &nconr, &k().npoin, &s.c.d.nboun,
                 &k().nface, &s.c.nsurf, s.fxsurf.data(), k().coord.data(), s.c.d.lpoib.data(),
                 s.c.d.bconi.data(), s.c.bconr.data(), s.c.met.data(), k().bface.data(),
                 k().fsufa.data(), k().lfasu.data(), s.c.aface.data(), s.c.qface.data(), &iface,
                 e.tsted, e.q0, e.q1, e.g0, e.g1, e.dotfo, e.dotfn, e.ipins);
    });
    if (out != nullptr) *out = text;
    return e;
  }
  // A face with edge j inside its surface between two surface points.
  std::pair<int, int> inner_edge() {
    for (int f = 1; f <= k().nface; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int g = k().link(j, f), a = k().face(j % 3 + 1, f), b = k().face((j + 1) % 3 + 1, f);
        if (g > 0 && k().lfasu[g - 1] == k().lfasu[f - 1] && kind(a) == 2 && kind(b) == 2)
          return {f, j};
      }
    return {0, 0};
  }
};

TEST(TryFacSwp0, FixedOrOtherSurfacesAndRidgesAreNotEvaluated) {
  Cube t;
  KernelMesh& k = t.k();
  const auto [f, j] = t.inner_edge();
  ASSERT_GT(f, 0);
  Eval e = t.evaluate(f);
  EXPECT_EQ(e.tsted[j - 1], 1);
  EXPECT_NEAR(e.g0[j - 1], 1.0, 1e-12);
  EXPECT_NEAR(e.g1[j - 1], 1.0, 1e-12);
  // The two new triangles' far vertices: the vertex opposite the edge in each face.
  const int g = k.link(j, f);
  int across = 0;
  for (int l = 1; l <= 3; ++l)
    if (k.link(l, g) == f) across = k.face(l, g);
  EXPECT_EQ(e.ipins[2 * (j - 1)], k.face(j, f));
  EXPECT_EQ(e.ipins[2 * (j - 1) + 1], across);
  // Its surface fixed: no neighbour is of a surface that may change.
  t.s.fxsurf[k.lfasu[f - 1] - 1] = 1;
  e = t.evaluate(f);
  EXPECT_EQ(std::vector<int>(e.tsted, e.tsted + 3), std::vector<int>({0, 0, 0}));
  EXPECT_TRUE(e.chosen(0.99).empty());
  t.s.fxsurf[k.lfasu[f - 1] - 1] = 0;
  // The same edge between line points: evaluated while smooth, not once typed as a ridge.
  int a = k.face(j % 3 + 1, f), b = k.face((j + 1) % 3 + 1, f), fnd = 0, typ = 1;
  t.kind(a) = t.kind(b) = 1;
  EXPECT_NE(t.evaluate(f).tsted[j - 1], 0);
  if (a > b) std::swap(a, b);
  glotyphashefr(t.s.c.izor(), &a, &b, &fnd, &typ);
  ASSERT_EQ(fnd, 1);
  EXPECT_EQ(t.evaluate(f).tsted[j - 1], 0);
  // A deleted face leaves the outputs alone.
  const int v = k.face(1, f);
  k.bface[4 * (f - 1)] = 0;
  e = t.evaluate(f);
  k.bface[4 * (f - 1)] = v;
  EXPECT_EQ(std::vector<int>(e.tsted, e.tsted + 3), std::vector<int>({7, 7, 7}));
}

TEST(TryFacSwp0, AnInvertedPairIsAlwaysAGain) {
  Cube t;
  KernelMesh& k = t.k();
  const auto [f, j] = t.inner_edge();
  // The stored normals of the face's vertices turned inwards.
  for (int l = 1; l <= 3; ++l)
    for (int c = 0; c < 3; ++c) t.s.normal(k.face(l, f))[c] *= -1;
  std::string out;
  const Eval e = t.evaluate(f, &out);
  EXPECT_NE(out.find("  ** warning : probably inverted face "), std::string::npos);
  ASSERT_EQ(e.tsted[j - 1], 1);
  EXPECT_LT(e.g0[j - 1], 0);
  EXPECT_EQ(e.q0[j - 1], 1e10);
  const std::vector<int> chosen = e.chosen(0.99);
  EXPECT_NE(std::find(chosen.begin(), chosen.end(), j), chosen.end());
}

TEST(SrtFacSwp0, SelectionAndOneExchangePass) {
  struct Case {
    const char* what;
    std::vector<int> tsted;
    std::vector<double> q0, q1, g0, g1;
    std::vector<int> want;
  };
  const std::vector<Case> cases = {
      {"ties within 0.001 to the smaller new quality",
       {1, 1, 0},
       {5, 5.0005, 9},
       {4.5, 4, 1},
       {1, 1, 1},
       {1, 1, 1},
       {2, 1}},
      {"worse present pair first, one pass only",
       {1, 1, 1},
       {5, 6, 7},
       {4, 5, 6},
       {1, 1, 1},
       {1, 1, 1},
       {2, 3, 1}},
      {"the gain is strict", {1, 1, 1}, {5, 5, 5}, {4.95, 4.9, 5.5}, {1, 1, 1}, {1, 1, 1}, {2}},
      {"approximation lost: only above 0.9",
       {1, 1, 1},
       {5, 5, 5},
       {4, 4, 4},
       {0.99, 0.99, 0.5},
       {0.95, 0.9, 0.6},
       {1, 3}},
      {"only evaluated edges", {0, -3, -5}, {9, 9, 9}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    Eval e;
    for (int j = 0; j < 3; ++j) {
      e.tsted[j] = c.tsted[j];
      e.q0[j] = c.q0[j];
      e.q1[j] = c.q1[j];
      e.g0[j] = c.g0[j];
      e.g1[j] = c.g1[j];
    }
    EXPECT_EQ(e.chosen(0.99), c.want) << c.what;
  }
}

TEST(GetFaceNormalP3Full, StoredNormalsOrTheBackgroundAtTheGivenPositions) {
  Cube t;
  KernelMesh& k = t.k();
  SurfaceStage& s = t.s;
  int f = 0;
  for (int g = 1; g <= k.nface && f == 0; ++g)
    if (t.kind(k.face(1, g)) == 2 && t.kind(k.face(2, g)) == 2 && t.kind(k.face(3, g)) == 2) f = g;
  ASSERT_GT(f, 0);
  int tri[3] = {k.face(1, f), k.face(2, f), k.face(3, f)}, ierglo = -1;
  double bfnor[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0}, norfa[3] = {0, 0, 0};
  auto run = [&](const int* face, const double* a, const double* b, const double* c,
                 bool background) {
    const int none = 0;
    capture_stdout([&] {
      getfacenormalp3full(
          &nnode, &nconi, &nconr, &ndimn, &k.lfasu[f - 1], face, a, b, c, norfa, bfnor, &k.npoin,
          &s.c.d.nboun, k.coord.data(), s.c.d.lpoib.data(), s.c.d.bconi.data(), s.c.bconr.data(),
          &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, background ? s.coorb.data() : nullptr,
          background ? s.bfacb.data() : nullptr, background ? s.lfasb.data() : nullptr,
          background ? s.fsufb.data() : nullptr, background ? s.rfacb.data() : nullptr, nullptr,
          nullptr, background ? s.lpobb.data() : nullptr, background ? s.bboni.data() : nullptr,
          background ? s.bbonr.data() : nullptr, background ? &s.markb : nullptr, nullptr,
          background ? s.fmarb.data() : nullptr, nullptr, background ? s.fbasb.data() : nullptr,
          &none, &none, nullptr, nullptr, &ierglo);
    });
  };
  for (int c = 0; c < 3; ++c) norfa[c] = s.normal(tri[0])[c];
  // Three surface points: their stored normals, no background data read.
  run(tri, k.xyz(tri[0]), k.xyz(tri[1]), k.xyz(tri[2]), false);
  EXPECT_EQ(ierglo, 0);
  for (int v = 0; v < 3; ++v)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(bfnor[3 * v + c], s.normal(tri[v])[c]);
  // A line point of the face's side: the plane's normal at the position given, whatever its
  // stored vector.
  int line_face = 0, lv = 0;
  for (int g = 1; g <= k.nface && line_face == 0; ++g)
    if (k.lfasu[g - 1] == k.lfasu[f - 1])
      for (int l = 1; l <= 3; ++l)
        if (t.kind(k.face(l, g)) == 1 && t.kind(k.face(l % 3 + 1, g)) == 2) line_face = g, lv = l;
  ASSERT_GT(line_face, 0);
  const int face[3] = {k.face(1, line_face), k.face(2, line_face), k.face(3, line_face)};
  std::fill(bfnor, bfnor + 9, 0.0);
  run(face, k.xyz(face[0]), k.xyz(face[1]), k.xyz(face[2]), true);
  EXPECT_EQ(ierglo, 0);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(bfnor[3 * (lv - 1) + c], norfa[c], 1e-12);
  // Its germ gone: the message and ierglo 1.
  s.c.d.bconi[6 * (s.c.d.lpoib[face[lv - 1] - 1] - 1) + 1] = 0;
  run(face, k.xyz(face[0]), k.xyz(face[1]), k.xyz(face[2]), true);
  EXPECT_EQ(ierglo, 1);
}

}  // namespace
