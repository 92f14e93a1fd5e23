// The layer part of a cube whose top triangles play the created layer surface: numbering, the
// part file read back, and the layer-surface edges against a brute-force count of the
// triangles that hold each edge.
#include "core/kernel/layers/forced_layer_closing/layer_part_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/foundation/hash_pool.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_fixtures.h"
#include "mesh_readback.h"

namespace {

using dravik::test::KernelMesh;

constexpr int kIrefnew = 10, kNsurf = 20;

// make_cube(2): references 1..6 for x=0, x=1, y=0, y=1, z=0, z=1. The top (6) becomes the
// created layer surface over the wall z = 0 (irefnew + 5), the side x = 0 a created face of
// the unlayered surface 2 (irefnew + 2).
struct Part {
  KernelMesh m = dravik::test::make_cube(2);
  std::vector<int> blref = std::vector<int>(kNsurf, 0), coltet;
  int nele0 = 0, nfac0 = 0, nfabl = -1, ntebl = -1, nedbl = -1, ihshe = -1, ihshf = -1;
  int medge = 100, code = 0;
  std::vector<int> inpoed, ledge, ledg1, ledg2, ledg3;
  std::string dir;

  Part() {
    dravik::test::build_with_hash(m);
    dravik::test::brute_face_links(m);
    blref[4] = 1;
    for (int& r : m.lfasu) r = r == 6 ? kIrefnew + 5 : r == 1 ? kIrefnew + 2 : r;
    coltet.resize(m.nelem);
    for (int e = 1; e <= m.nelem; ++e) coltet[e - 1] = 100 + e;
  }
  bool layer(int f) const { return m.lfasu[f - 1] == kIrefnew + 5; }

  void run() {
    inpoed.assign(2 * medge, 0);
    ledge.assign(medge, -1);
    ledg1.assign(m.nface, -1);
    ledg2.assign(m.nelem, -1);
    ledg3.assign(m.npoin, -1);
    const int i3 = 3, z = 0, nsurf = kNsurf, irefnew = kIrefnew;
    int iz = 0, ierro = 0;
    double dz = 0;
    dir = dravik::test::temp_dir();
    dravik::test::InFolder in(dir);
    dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        transblmsh(&i3, &m.nnode, &z, &z, &z, &m.npoin, &m.nelem, &m.nface, &z, &m.npoin, &m.nelem,
                   &m.nface, &z, &z, &nele0, &nfac0, &z, m.coord.data(), m.im(), m.ev(), m.bf(),
                   m.fs(), m.lfasu.data(), &iz, &dz, &iz, coltet.data(), &dz, &nsurf, blref.data(),
                   &irefnew, &z, &nfabl, &iz, &iz, &iz, &z, &ntebl, &iz, &iz, &iz, &medge, &nedbl,
                   inpoed.data(), ledge.data(), &dz, &ihshe, &ihshf, ledg1.data(), ledg2.data(),
                   ledg3.data(), &dz, &iz, &ierro);
      });
    });
  }
  ~Part() {
    if (ihshe >= 0) freehash(&ihshe);
  }
};

TEST(LayerPartTransfer, NumbersAndWritesTheCreatedPart) {
  Part p;
  p.nele0 = p.m.nelem - 3;
  p.nfac0 = p.m.nface / 2;
  p.run();
  ASSERT_EQ(p.code, 0);
  // Brute force: kept triangles, kept tetrahedra, the points they use.
  std::vector<int> used(p.m.npoin, 0);
  int nf = 0, ne = 0;
  for (int f = 1; f <= p.m.nface; ++f) {
    const int r = p.m.lfasu[f - 1];
    const bool kept = f > p.nfac0 || r == 5;
    EXPECT_EQ(p.ledg1[f - 1], kept ? ++nf : 0) << f;
    if (kept)
      for (int k = 1; k <= 3; ++k) used[p.m.face(k, f) - 1] = 1;
  }
  for (int e = 1; e <= p.m.nelem; ++e) {
    EXPECT_EQ(p.ledg2[e - 1], e > p.nele0 ? ++ne : 0) << e;
    if (e > p.nele0)
      for (int k = 1; k <= 4; ++k) used[p.m.tet(k, e) - 1] = 1;
  }
  EXPECT_EQ(p.nfabl, nf);
  EXPECT_EQ(p.ntebl, 3);
  std::vector<int> whole;
  for (int q = 1, n = 0; q <= p.m.npoin; ++q) {
    EXPECT_EQ(p.ledg3[q - 1], used[q - 1] ? ++n : 0) << q;
    if (used[q - 1]) whole.push_back(q);
  }

  const auto file = dravik::test::read_mesh_file(p.dir + "/blmesh.part1.meshb");
  ASSERT_TRUE(file.ok);
  EXPECT_EQ(file.verref, whole);
  ASSERT_EQ(file.tetref.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(file.tetref[k], 100 + p.nele0 + 1 + k);
  ASSERT_EQ(static_cast<int>(file.triref.size()), nf);
  for (int f = 1, k = 0; f <= p.m.nface; ++f) {
    if (p.ledg1[f - 1] == 0) continue;
    const int r = p.m.lfasu[f - 1];
    // A created face of an unlayered surface goes back to that surface's reference.
    EXPECT_EQ(file.triref[k++], r == kIrefnew + 2 ? 2 : r) << f;
  }
}

TEST(LayerPartTransfer, LayerSurfaceEdgesOnceInnerOrBorder) {
  Part p;
  p.run();
  ASSERT_EQ(p.code, 0);
  std::map<std::pair<int, int>, int> holders;
  for (int f = 1; f <= p.m.nface; ++f) {
    if (!p.layer(f)) continue;
    for (int j = 0; j < 3; ++j) {
      const int a = p.m.face(j + 1, f), b = p.m.face((j + 1) % 3 + 1, f);
      ++holders[{std::min(a, b), std::max(a, b)}];
    }
  }
  ASSERT_EQ(p.nedbl, static_cast<int>(holders.size()));
  std::map<std::pair<int, int>, int> seen;
  for (int i = 0; i < p.nedbl; ++i) {
    const int a = p.inpoed[2 * i], b = p.inpoed[2 * i + 1];
    const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
    ASSERT_EQ(++seen[key], 1) << a << " " << b;
    EXPECT_EQ(p.ledge[i], holders.at(key) == 2 ? 0 : 1) << a << " " << b;
  }
  // 2 x 2 squares on the top: 8 edges inside, 8 on its border.
  EXPECT_EQ(std::count(p.ledge.begin(), p.ledge.begin() + p.nedbl, 0), 8);
  EXPECT_EQ(p.ihshf, 0);
  ASSERT_GE(p.ihshe, 0);
  for (int i = p.nedbl; i >= 1; --i) {
    int key[2] = {p.inpoed[2 * i - 1], p.inpoed[2 * i - 2]}, found = 0, two = 2, ierro = 0;
    findhash(&p.ihshe, key, &found, &two, p.inpoed.data(), &ierro);
    EXPECT_EQ(found, i);
  }
}

TEST(LayerPartTransfer, AShortListStillGetsItsHash) {
  Part p;
  // One created layer triangle: three border edges.
  for (int& r : p.m.lfasu) r = r == kIrefnew + 5 ? 6 : r;
  p.m.lfasu.back() = kIrefnew + 5;
  p.nfac0 = p.m.nface - 1;
  p.run();
  ASSERT_EQ(p.code, 0);
  EXPECT_EQ(p.nedbl, 3);
  EXPECT_EQ(std::count(p.ledge.begin(), p.ledge.begin() + 3, 1), 3);
  EXPECT_GE(p.ihshe, 0);
}

TEST(LayerPartTransfer, AFullEdgeListEndsTheRun) {
  Part p;
  p.medge = 15;
  p.run();
  EXPECT_EQ(p.code, 2);
  EXPECT_EQ(p.ihshe, -1);
}

}  // namespace
