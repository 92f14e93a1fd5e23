#include "core/kit_layer/layer_kit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "core/kit_layer/layer_kit_hooks.h"

using dravik::detail::KitCall;

namespace {

// A mesh as the exchange record hands it over: 1-based rows, slot 0 unused.
struct KitInput {
  std::vector<std::array<double, 3>> x{{0, 0, 0}};
  std::vector<std::array<double, 3>> xb_new;
  std::vector<std::array<int, 3>> tri{{0, 0, 0}};
  std::vector<int> flag{0}, tri_ref{0};
  std::vector<std::array<int, 4>> tet{{0, 0, 0, 0}};
  std::vector<int> tet_ref{0};
  int* flag_ptr = nullptr;
  double (*xb_ptr)[3] = nullptr;
  double* ds = nullptr;
  double* del = nullptr;

  int vertex(double a, double b, double c) {
    x.push_back({a, b, c});
    return static_cast<int>(x.size()) - 1;
  }
  void face(int a, int b, int c, int f, int ref) {
    tri.push_back({a, b, c});
    flag.push_back(f);
    tri_ref.push_back(ref);
  }
  void element(int a, int b, int c, int d, int ref) {
    tet.push_back({a, b, c, d});
    tet_ref.push_back(ref);
  }
  int nface() const { return static_cast<int>(tri.size()) - 1; }
  int nelem() const { return static_cast<int>(tet.size()) - 1; }
  int npoin() const { return static_cast<int>(x.size()) - 1; }

  int hand_over() {
    xb_new.assign(x.size(), {0, 0, 0});
    flag_ptr = flag.data();
    xb_ptr = reinterpret_cast<double(*)[3]>(xb_new.data());
    return bloom3_set_mesh_data(nface(), 0, nelem(), 0, 0, 0, npoin(), 1, &flag_ptr,
                                tri_ref.data(), nullptr, reinterpret_cast<int(*)[3]>(tri.data()),
                                nullptr, tet_ref.data(), reinterpret_cast<int(*)[4]>(tet.data()),
                                nullptr, nullptr, nullptr, &ds, &del,
                                reinterpret_cast<double(*)[3]>(x.data()), &xb_ptr, nullptr);
  }
};

void set_params(std::initializer_list<std::pair<const char*, double>> reals,
                std::initializer_list<std::pair<const char*, int>> ints) {
  bloom3_set_mode(1);
  ug_set_prog_param_function2(bloom3_initialize_param);
  bloom3_set_param(1, nullptr, 2);
  for (const auto& [n, v] : reals) bloom3_set_double_param(n, v);
  for (const auto& [n, v] : ints) bloom3_set_int_param(n, v);
}

// The corner tetrahedron standing on a wall triangle at z = 0 (Tfr order points up, into it).
KitInput corner_tet() {
  KitInput in;
  const int a = in.vertex(0, 0, 0), b = in.vertex(1, 0, 0), c = in.vertex(0, 1, 0),
            d = in.vertex(0, 0, 1);
  in.face(a, b, c, -1, 5);
  in.face(a, d, b, 1, 6);  // y = 0
  in.face(a, c, d, 1, 7);  // x = 0
  in.face(b, d, c, 1, 8);  // slanted face
  in.element(a, b, c, d, 3);
  return in;
}

// One layer as the run drives it, the caller placing every proposal except at `stuck`.
int one_layer(KitInput& in, int stuck = 0) {
  if (int r = bloom3_grow_bl(1)) return r;
  bloom3_xb_new(1);
  for (int v = 1; v <= in.npoin(); ++v)
    if (v != stuck && v < static_cast<int>(in.xb_new.size())) in.x[v] = in.xb_new[v];
  bloom3_reset_bl(1);
  return bloom3_set_bl();
}

double volume6(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

struct Merged {
  int nbface, nquad, nnodeb, ntet, npyr, npri, nhex, nnode, order;
  int *flag = nullptr, *tri_ref = nullptr, *iq = nullptr, *tet_ref = nullptr;
  int (*tri)[3] = nullptr;
  int (*quad)[4] = nullptr;
  int (*tet)[4] = nullptr;
  int (*pyr)[5] = nullptr;
  int (*pri)[6] = nullptr;
  int (*hex)[8] = nullptr;
  double *ds = nullptr, *del = nullptr, *met = nullptr;
  double (*x)[3] = nullptr;
  double (*xb)[3] = nullptr;
};

// The mesh handed over again with its counts, as the caller does after a layer.
int refresh(KitInput& in) {
  return bloom3_update_mesh_data(in.nface(), 0, in.nelem(), 0, 0, 0, in.npoin(), 1,
                                 in.flag.data(), in.tri_ref.data(), nullptr,
                                 reinterpret_cast<int(*)[3]>(in.tri.data()), nullptr,
                                 in.tet_ref.data(), reinterpret_cast<int(*)[4]>(in.tet.data()),
                                 nullptr, nullptr, nullptr, nullptr, nullptr,
                                 reinterpret_cast<double(*)[3]>(in.x.data()), in.xb_ptr, nullptr);
}

Merged merge(KitInput& in) {
  EXPECT_EQ(refresh(in), 0);
  EXPECT_EQ(bloom3_merge_bl(), 0);
  Merged m;
  EXPECT_EQ(bloom3_get_mesh_data(&m.nbface, &m.nquad, &m.nnodeb, &m.ntet, &m.npyr, &m.npri,
                                 &m.nhex, &m.nnode, &m.order, &m.flag, &m.tri_ref, &m.iq, &m.tri,
                                 &m.quad, &m.tet_ref, &m.tet, &m.pyr, &m.pri, &m.hex, &m.ds,
                                 &m.del, &m.x, &m.xb, &m.met),
            0);
  return m;
}

// Every element face lies on exactly two elements, or on one and on exactly one boundary face;
// and every element has positive volume (a prism as three tetrahedra, a pyramid as the four
// tetrahedra of its two base diagonals; a pyramid row is the prism row without its sixth vertex,
// which the third repeats).
void expect_valid(const Merged& m, double expected_volume) {
  std::map<std::vector<int>, int> seen;
  auto key = [](std::vector<int> f) {
    std::sort(f.begin(), f.end());
    return f;
  };
  double total = 0.0;
  for (int e = 1; e <= m.ntet; ++e) {
    const int* t = m.tet[e];
    const double v = volume6(m.x[t[0]], m.x[t[1]], m.x[t[2]], m.x[t[3]]);
    EXPECT_GT(v, 1e-14) << "tetrahedron " << e;
    total += v / 6.0;
    for (int j = 0; j < 4; ++j) {
      std::vector<int> f;
      for (int i = 0; i < 4; ++i)
        if (i != j) f.push_back(t[i]);
      seen[key(f)] += 1;
    }
  }
  for (int p = 1; p <= m.npri; ++p) {
    const int* q = m.pri[p];
    const double v = volume6(m.x[q[0]], m.x[q[1]], m.x[q[2]], m.x[q[3]]) +
                     volume6(m.x[q[1]], m.x[q[2]], m.x[q[3]], m.x[q[4]]) +
                     volume6(m.x[q[2]], m.x[q[3]], m.x[q[4]], m.x[q[5]]);
    EXPECT_GT(volume6(m.x[q[0]], m.x[q[1]], m.x[q[2]], m.x[q[3]]), 1e-14) << "prism " << p;
    total += v / 6.0;
    seen[key({q[0], q[1], q[2]})] += 1;
    seen[key({q[3], q[4], q[5]})] += 1;
    seen[key({q[0], q[1], q[4], q[3]})] += 1;
    seen[key({q[1], q[2], q[5], q[4]})] += 1;
    seen[key({q[2], q[0], q[3], q[5]})] += 1;
  }
  for (int p = 1; p <= m.npyr; ++p) {
    const int* q = m.pyr[p];
    const double* x[5] = {m.x[q[0]], m.x[q[1]], m.x[q[2]], m.x[q[3]], m.x[q[4]]};
    for (const auto& c : {std::array<int, 4>{0, 4, 1, 2}, {0, 3, 4, 2}, {0, 3, 1, 2}, {1, 3, 4, 2}})
      EXPECT_GT(volume6(x[c[0]], x[c[1]], x[c[2]], x[c[3]]), 1e-14) << "pyramid " << p;
    total += (volume6(x[0], x[4], x[1], x[2]) + volume6(x[0], x[3], x[4], x[2])) / 6.0;
    seen[key({q[0], q[1], q[4], q[3]})] += 1;
    seen[key({q[0], q[1], q[2]})] += 1;
    seen[key({q[3], q[4], q[2]})] += 1;
    seen[key({q[1], q[4], q[2]})] += 1;
    seen[key({q[0], q[3], q[2]})] += 1;
  }
  for (int f = 1; f <= m.nbface; ++f) seen[key({m.tri[f][0], m.tri[f][1], m.tri[f][2]})] += 10;
  for (int q = 1; q <= m.nquad; ++q)
    seen[key({m.quad[q][0], m.quad[q][1], m.quad[q][2], m.quad[q][3]})] += 10;
  for (const auto& [f, n] : seen) EXPECT_TRUE(n == 2 || n == 11) << "face count " << n;
  // The enclosed volume from the boundary alone: triangles run inward, quadrilaterals outward.
  const double o[3] = {0, 0, 0};
  double enclosed = 0.0;
  for (int f = 1; f <= m.nbface; ++f)
    enclosed -= volume6(o, m.x[m.tri[f][0]], m.x[m.tri[f][1]], m.x[m.tri[f][2]]) / 6.0;
  for (int q = 1; q <= m.nquad; ++q) {
    const int* w = m.quad[q];
    enclosed += (volume6(o, m.x[w[0]], m.x[w[1]], m.x[w[2]]) +
                 volume6(o, m.x[w[0]], m.x[w[2]], m.x[w[3]])) / 6.0;
  }
  EXPECT_NEAR(total, enclosed, 1e-12);
  if (expected_volume > 0) {
    EXPECT_NEAR(total, expected_volume, 1e-12);
  }
}

class LayerKit : public ::testing::Test {
 protected:
  void TearDown() override {
    bloom3_cleanup();
    dravik::detail::kit_fail_at(KitCall::grow_bl, 0, 0);
  }
};

TEST_F(LayerKit, ParametersStartFromTheKeptDefaultsAndListsAreCopied) {
  set_params({{"dsdef", 0.5}}, {{"nbl", 7}});
  int v = 0;
  double d = 0;
  ASSERT_TRUE(dravik::detail::kit_int_param("mmsg", &v));
  EXPECT_EQ(v, 2);  // bloom3_set_param's mmsg over the default
  ASSERT_TRUE(dravik::detail::kit_int_param("nbl", &v));
  EXPECT_EQ(v, 7);
  ASSERT_TRUE(dravik::detail::kit_double_param("dsdef", &d));
  EXPECT_EQ(d, 0.5);
  std::vector<int> ids{5, 9};
  EXPECT_EQ(bloom3_set_int_param_vector("Int_IDs", 2, ids.data()), 0);
  ids[0] = 77;
  std::vector<int> kept;
  ASSERT_TRUE(dravik::detail::kit_vector_param("Int_IDs", &kept));
  EXPECT_EQ(kept, (std::vector<int>{5, 9}));
  EXPECT_NE(bloom3_set_int_param_vector("BL_IDs", -1, ids.data()), 0);
  EXPECT_FALSE(dravik::detail::kit_vector_param("BL_IDs", &kept));
  // Without the kept function bloom3_set_param writes no default.
  bloom3_set_mode(1);
  bloom3_cleanup();
  bloom3_set_param(1, nullptr, 2);
  EXPECT_FALSE(dravik::detail::kit_int_param("nbl", &v));
}

TEST_F(LayerKit, CheckParamNeedsLayersSpacingAndRate) {
  struct Case {
    int nbl;
    double dsdef, cdfrbl;
    bool ok;
  } cases[] = {{0, 0.1, 1.0, true},   {5, 0.1, 1.3, true},  {-1, 0.1, 1.3, false},
               {5, 0.0, 1.3, false},  {5, -1.0, 1.3, false}, {5, 0.1, 0.99, false}};
  for (const Case& c : cases) {
    set_params({{"dsdef", c.dsdef}, {"cdfrbl", c.cdfrbl}}, {{"nbl", c.nbl}});
    EXPECT_EQ(bloom3_check_param() == 0, c.ok) << c.nbl << " " << c.dsdef << " " << c.cdfrbl;
  }
}

TEST_F(LayerKit, MeshDataRefusesNegativeCountsAndVerticesOutOfRange) {
  set_params({{"dsdef", 0.1}}, {});
  KitInput in = corner_tet();
  EXPECT_EQ(in.hand_over(), 0);
  in.tet[1][3] = 5;  // names a vertex beyond npoin
  EXPECT_NE(in.hand_over(), 0);
  in = corner_tet();
  in.tri[2][1] = 9;
  EXPECT_NE(in.hand_over(), 0);
  in = corner_tet();
  in.xb_new.assign(in.x.size(), {0, 0, 0});
  in.flag_ptr = in.flag.data();
  in.xb_ptr = reinterpret_cast<double(*)[3]>(in.xb_new.data());
  EXPECT_NE(bloom3_set_mesh_data(-1, 0, 1, 0, 0, 0, 4, 1, &in.flag_ptr, in.tri_ref.data(), nullptr,
                                 reinterpret_cast<int(*)[3]>(in.tri.data()), nullptr,
                                 in.tet_ref.data(), reinterpret_cast<int(*)[4]>(in.tet.data()),
                                 nullptr, nullptr, nullptr, &in.ds, &in.del,
                                 reinterpret_cast<double(*)[3]>(in.x.data()), &in.xb_ptr, nullptr),
            0);
}

TEST_F(LayerKit, WallSurfaceCheckFindsEdgesOnThreeFacesOrRunTwiceOneWay) {
  // Faces around the edge (1, 2); the flags say which of them are walls.
  struct Case {
    std::vector<std::array<int, 5>> faces;  // a, b, c, flag
    bool admissible;
  } cases[] = {
      {{{1, 2, 3, -1}, {2, 1, 4, -1}}, true},                   // opposite directions
      {{{1, 2, 3, -1}, {1, 2, 4, -1}}, false},                  // the same direction twice
      {{{1, 2, 3, -1}, {2, 1, 4, -1}, {2, 1, 5, -1}}, false},   // three wall faces
      {{{1, 2, 3, -1}, {2, 1, 4, -1}, {2, 1, 5, 1}}, true},     // the third is no wall
      {{{1, 2, 3, -1}, {1, 2, 4, 2}}, true},                    // a symmetry face does not count
  };
  for (const Case& c : cases) {
    set_params({{"dsdef", 0.1}}, {});
    KitInput in;
    for (int i = 0; i < 5; ++i) in.vertex(i, i * i, 0.5 * i);
    for (const auto& f : c.faces) in.face(f[0], f[1], f[2], f[3], 1);
    ASSERT_EQ(in.hand_over(), 0);
    EXPECT_EQ(bloom3_check_bsurf() == 0, c.admissible) << c.faces.size();
  }
}

TEST_F(LayerKit, ProposalsFollowWallNormalsKeptInSymmetryPlanes) {
  set_params({{"dsdef", 0.1}}, {{"nbl", 3}});
  KitInput in;
  const int a = in.vertex(0, 0, 0), b = in.vertex(1, 0, 0), c = in.vertex(0, 1, 1),
            d = in.vertex(0, 0, -1), e = in.vertex(3, 3, 3);
  in.face(a, b, c, -1, 5);  // normal (0, -1, 1) / sqrt 2
  in.face(a, d, b, 2, 6);   // symmetry face in y = 0 through a and b
  in.element(a, b, c, e, 1);
  ASSERT_EQ(in.hand_over(), 0);
  ASSERT_EQ(bloom3_grow_bl(1), 0);
  ASSERT_EQ(bloom3_xb_new(1), 0);
  // a and b, kept in y = 0, lean 45 degrees on the wall face: their step is 1.41 times the
  // height (capped short of the square root of 2), so that they stand that height above it.
  const double h = 0.1, s = h / std::sqrt(2.0), lean = 1.41 * h;
  const std::array<double, 3> want[] = {
      {0, 0, lean}, {1, 0, lean}, {0, 1 - s, 1 + s}, {0, 0, -1}};
  for (int v = 1; v <= 4; ++v)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(in.xb_new[v][k], want[v - 1][k], 1e-15) << v << k;
  int nblis = 0, *faces = nullptr, ibl = 0, nblnodeb = 0, *map = nullptr;
  ASSERT_EQ(bloom3_get_iblisibf(&nblis, &faces), 0);
  EXPECT_EQ(nblis, 1);
  EXPECT_EQ(faces[1], 1);
  ASSERT_EQ(bloom3_get_bl_map_data(&ibl, &nblnodeb, &map, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(nblnodeb, 3);
  EXPECT_EQ(map[3], 3);
}

TEST_F(LayerKit, LayerHeightsFollowTheGrowthLaw) {
  // Worked heights: first height 1e-4, two constant layers, rate 1.2 accelerated by 1.1 up to 1.5.
  set_params({{"dsdef", 1e-4}, {"cdfrbl", 1.2}, {"dcdfrbl", 1.1}, {"cdfrblm", 1.5}},
             {{"nbl", 6}, {"iblri", 2}});
  KitInput in = corner_tet();
  ASSERT_EQ(in.hand_over(), 0);
  // Vertex 1 climbs the corner's vertical edge; its neighbours slide up the slanted face, their
  // steps capped 0.3 % short, so the wall face tilts a little and vertex 1 leans on it by
  // less than 1e-9.
  const double want[] = {1e-4, 1e-4, 1.2e-4, 1.584e-4, 2.299968e-4, 3.449952e-4};
  for (int k = 0; k < 6; ++k) {
    const double z0 = in.x[1][2];
    EXPECT_EQ(one_layer(in), k == 5 ? -1 : 0) << "layer " << k + 1;
    EXPECT_NEAR(in.x[1][2] - z0, want[k], 1e-9 * want[k]) << "layer " << k + 1;
  }
  EXPECT_EQ(dravik::detail::kit_layers_grown(), 6);
}

TEST_F(LayerKit, HookMakesALayerCallFailAtItsLayer) {
  struct Case {
    KitCall call;
    int layer;
  } cases[] = {{KitCall::grow_bl, 2}, {KitCall::set_bl, 1}, {KitCall::set_bl, 3}};
  for (const Case& c : cases) {
    set_params({{"dsdef", 0.01}}, {{"nbl", 10}});
    dravik::detail::kit_fail_at(c.call, c.layer, 42);
    KitInput in = corner_tet();
    ASSERT_EQ(in.hand_over(), 0);
    for (int k = 1; k < c.layer; ++k) ASSERT_EQ(one_layer(in), 0) << k;
    EXPECT_EQ(one_layer(in), 42);
    bloom3_cleanup();
  }
}

TEST_F(LayerKit, MergeBuildsPrismsOrTetrahedraBetweenTheKeptPositions) {
  for (int mblelc : {0, 1}) {
    set_params({{"dsdef", 0.1}, {"cdfrbl", 1.0}}, {{"nbl", 2}, {"mblelc", mblelc}});
    KitInput in = corner_tet();
    ASSERT_EQ(in.hand_over(), 0);
    ASSERT_EQ(one_layer(in), 0);
    ASSERT_EQ(one_layer(in), -1);
    const Merged m = merge(in);
    EXPECT_EQ(m.nnode, 4 + 3 * 2);
    EXPECT_EQ(m.npri, mblelc == 1 ? 2 : 0);
    EXPECT_EQ(m.ntet, mblelc == 1 ? 1 : 7);
    // Two stacked layers under the shrunk tetrahedron, which fill the corner tetrahedron: the
    // vertices on the slanted face slide in it, so the boundary keeps its place.
    expect_valid(m, 1.0 / 6.0);
    for (int v = 1; v <= m.nnode; ++v)
      EXPECT_LE(m.x[v][0] + m.x[v][1] + m.x[v][2], 1.0 + 1e-15) << v;
    // The wall face is back at z = 0 with its reference; each side quad takes its face's.
    EXPECT_EQ(m.flag[1], -1);
    EXPECT_EQ(m.tri_ref[1], 5);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.x[m.tri[1][j]][2], 0.0);
    std::map<int, int> sides;
    for (int q = 1; q <= m.nquad; ++q) sides[m.tri_ref[m.nbface + q]] += 1;
    for (int f = 5; f <= m.nbface; ++f) sides[m.tri_ref[f]] += 1;
    const int per_side = mblelc == 1 ? 2 : 4;
    EXPECT_EQ(sides, (std::map<int, int>{{6, per_side}, {7, per_side}, {8, per_side}}));
    for (int e = 1; e <= m.ntet + m.npri; ++e) EXPECT_EQ(m.tet_ref[e], 3);
    bloom3_cleanup();
  }
}

// One kit per process: a run ended by bloom3_cleanup, even one that failed halfway with other
// parameters and a taller stack, leaves nothing to the next, which gives what it gives alone.
TEST_F(LayerKit, CleanupLeavesTheKitAsAFreshProcessHasIt) {
  auto prism_run = [] {
    set_params({{"dsdef", 0.1}, {"cdfrbl", 1.0}}, {{"nbl", 2}, {"mblelc", 1}});
    KitInput in = corner_tet();
    EXPECT_EQ(in.hand_over(), 0);
    EXPECT_EQ(one_layer(in), 0);
    EXPECT_EQ(one_layer(in), -1);
    const Merged m = merge(in);
    std::vector<double> mesh = {double(m.nnode), double(m.npri), double(m.ntet)};
    for (int v = 1; v <= m.nnode; ++v) mesh.insert(mesh.end(), m.x[v], m.x[v] + 3);
    for (int e = 1; e <= m.npri; ++e) mesh.insert(mesh.end(), m.pri[e], m.pri[e] + 6);
    bloom3_cleanup();
    return mesh;
  };
  const std::vector<double> alone = prism_run();

  set_params({{"dsdef", 0.3}, {"cdfrbl", 1.5}}, {{"nbl", 6}, {"iblri", 2}});
  bloom3_set_int_param_vector("extra", 3, std::array<int, 3>{4, 5, 6}.data());
  dravik::detail::kit_fail_at(KitCall::set_bl, 3, 9);
  KitInput other = corner_tet();
  other.vertex(2, 2, 2);
  ASSERT_EQ(other.hand_over(), 0);
  ASSERT_EQ(one_layer(other), 0);
  ASSERT_EQ(one_layer(other), 0);
  ASSERT_EQ(one_layer(other), 9);
  dravik::detail::kit_fail_at(KitCall::set_bl, 0, 0);
  bloom3_cleanup();
  int n = 0;
  std::vector<int> list;
  EXPECT_FALSE(dravik::detail::kit_int_param("nbl", &n));
  EXPECT_FALSE(dravik::detail::kit_vector_param("extra", &list));
  EXPECT_EQ(dravik::detail::kit_layers_grown(), 0);
  // Without a mesh handed over, the kit grows nothing.
  EXPECT_NE(bloom3_grow_bl(1), 0);
  EXPECT_NE(bloom3_xb_new(1), 0);

  EXPECT_EQ(prism_run(), alone);
}

// The caller's remeshing deletes a wall face and makes it again in another slot.
TEST_F(LayerKit, WallFacesAreFoundWhereverTheRemeshingPutsThem) {
  set_params({{"dsdef", 0.1}, {"cdfrbl", 1.0}}, {{"nbl", 2}, {"mblelc", 1}});
  KitInput in = corner_tet();
  in.tri.reserve(8), in.flag.reserve(8), in.tri_ref.reserve(8);
  ASSERT_EQ(in.hand_over(), 0);
  ASSERT_EQ(one_layer(in), 0);
  in.face(in.tri[1][0], in.tri[1][1], in.tri[1][2], -1, 5);
  in.tri[1][0] = 0;
  in.flag[1] = 0;
  ASSERT_EQ(refresh(in), 0);
  ASSERT_EQ(one_layer(in), -1);
  // Two layers of 0.1 up the corner's vertical edge (the wall face tilts by the 0.3 % its
  // neighbours' capped steps fall short).
  EXPECT_NEAR(in.x[1][2], 0.2, 1e-7);
  const Merged m = merge(in);
  EXPECT_EQ(m.npri, 2);
  EXPECT_EQ(m.flag[5], -1);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(m.x[m.tri[5][j]][2], 0.0);
}

TEST_F(LayerKit, AVertexLeftShortStopsGrowingAndTheMergeStaysConforming) {
  set_params({{"dsdef", 0.1}, {"cdfrbl", 1.0}}, {{"nbl", 3}, {"mblelc", 1}});
  KitInput in = corner_tet();
  ASSERT_EQ(in.hand_over(), 0);
  ASSERT_EQ(one_layer(in), 0);
  ASSERT_EQ(one_layer(in, 2), 0);  // vertex 2 stays at its first-layer height
  ASSERT_EQ(one_layer(in, 2), -1);
  // Where it stopped: one step along the line where y = 0 meets the slanted face, 1.41 times
  // the height as it leans 45 degrees on the wall face.
  const double step = 1.41 * 0.1 / std::sqrt(2.0);
  EXPECT_NEAR(in.x[2][0], 1.0 - step, 1e-15);
  EXPECT_NEAR(in.x[2][2], step, 1e-15);
  const Merged m = merge(in);
  EXPECT_EQ(m.nnode, 4 + 3 + 1 + 3);
  EXPECT_EQ(m.npri, 1);
  EXPECT_EQ(m.npyr, 2);
  EXPECT_EQ(m.ntet, 1);
  expect_valid(m, -1.0);
}

// The unit cube in six tetrahedra round its diagonal from (0,0,0) to (1,1,1), its floor z = 0
// the wall: two triangles sharing the diagonal from (0,0,0) to (1,1,0). Every boundary triangle
// runs inward; the side faces carry x = 0: 1, x = 1: 2, y = 0: 3, y = 1: 4, z = 1: 6.
KitInput cube_floor() {
  KitInput in;
  for (int b = 0; b < 8; ++b) in.vertex(b & 1, (b >> 1) & 1, (b >> 2) & 1);
  static const int kTets[6][4] = {{0, 1, 3, 7}, {0, 1, 7, 5}, {0, 5, 7, 4},
                                  {0, 3, 2, 7}, {0, 2, 6, 7}, {0, 6, 4, 7}};
  std::map<std::vector<int>, std::vector<int>> open;  // sorted vertices -> face turned inward
  for (const auto& t : kTets) {
    in.element(t[0] + 1, t[1] + 1, t[2] + 1, t[3] + 1, 1);
    for (int j = 0; j < 4; ++j) {
      std::vector<int> f;
      for (int i = 0; i < 4; ++i)
        if (i != j) f.push_back(t[i] + 1);
      if (volume6(in.x[f[0]].data(), in.x[f[1]].data(), in.x[f[2]].data(), in.x[t[j] + 1].data()) <
          0)
        std::swap(f[1], f[2]);
      std::vector<int> k = f;
      std::sort(k.begin(), k.end());
      if (!open.erase(k)) open[k] = f;
    }
  }
  for (const auto& [k, f] : open) {
    const auto& a = in.x[f[0]];
    const auto& b = in.x[f[1]];
    const auto& c = in.x[f[2]];
    int ref = 0;
    for (int d = 0; d < 3 && ref == 0; ++d)
      if (a[d] == b[d] && b[d] == c[d]) ref = 2 * d + 1 + (a[d] == 1.0);
    in.face(f[0], f[1], f[2], ref == 5 ? -1 : 1, ref);
  }
  return in;
}

// Beside a face whose three vertices rise, a face with one vertex that stays grows a pyramid
// whose base is the prism's quadrilateral side: every face is matched, no quadrilateral meets
// two triangles, and the boundary quadrilaterals and triangles of the side walls follow.
TEST_F(LayerKit, AVertexThatStaysTurnsItsPrismsIntoPyramidsThatMatchTheNeighbours) {
  set_params({{"dsdef", 0.1}, {"cdfrbl", 1.0}}, {{"nbl", 3}, {"mblelc", 1}});
  KitInput in = cube_floor();
  ASSERT_EQ(in.nface(), 12);
  ASSERT_EQ(in.hand_over(), 0);
  const int stays = 3;  // (0, 1, 0): only the floor triangle beyond the diagonal holds it
  ASSERT_EQ(one_layer(in), 0);
  ASSERT_EQ(one_layer(in, stays), 0);
  ASSERT_EQ(one_layer(in, stays), -1);
  const Merged m = merge(in);
  EXPECT_EQ(m.npri, 2 + 1 + 1);
  EXPECT_EQ(m.npyr, 2);
  expect_valid(m, 1.0);
  for (int p = 1; p <= m.npyr; ++p) EXPECT_EQ(m.pyr[p][2], stays) << "apex of pyramid " << p;
}

}  // namespace
