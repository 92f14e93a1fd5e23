// Layer building on cube.mesh after the column drivers: every first point the builder inserts
// sits at the target height on its normal, and the mesh and columns stay sound. The edge cuts
// before the layers on a small cube whose first vertex is unused, so that the compaction
// renumbers everything: an edge to a constrained point ends in three equal parts, and the
// columns, links and per-point fields follow their points.
#include "core/kernel/layers/layer_forcing/layer_building.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "capture.h"
#include "layer_rig.h"

namespace dravik::test {
namespace {

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(LayerBuilding, FirstPointsSettleAtTheTargetHeight) {
  Layer l;
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(temp_dir());
  FedStdin in;
  capture_stdout([&] {
    l.drive(false);
    l.drive(true);
  });
  const int npoin = l.k().npoin;
  const std::string out = capture_stdout([&] { l.run(dolayernew); });
  int points = 0;
  EXPECT_EQ(l.faults(points), "") << out;
  EXPECT_EQ(occurrences(out, " MERGED "), 4u) << out;
  int inserted = 0;
  for (int iv = 1; iv <= l.nplay; ++iv) {
    const int w = l.bldat[l.mldat * (iv - 1)], f = l.bldat[l.mldat * (iv - 1) + 3];
    EXPECT_EQ(l.ledg2[w - 1], f);
    if (f <= npoin) continue;
    ++inserted;
    EXPECT_EQ(l.c.colpoi[f - 1], 2);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(l.k().xyz(f)[i], l.k().xyz(w)[i] + 0.05 * l.inward[i], 1e-12) << f;
    EXPECT_EQ(l.c.met[6 * (f - 1)], l.c.met[6 * (w - 1)]);
  }
  EXPECT_GT(inserted, 0) << out;
  EXPECT_EQ(in.rest(), "x\n");
  EXPECT_FALSE(std::filesystem::exists("dolayer.meshb"));
  std::filesystem::current_path(cwd);
}

TEST(LayerBuilding, NoLayerPointPrintsZeroCounts) {
  Layer l(false);
  const std::vector<int> intmat = l.k().intmat;
  const std::string out = capture_stdout([&] { l.run(dolayernew); });
  EXPECT_EQ(occurrences(out, " ERROR(S) ON BL-LINKS"), 1u) << out;
  EXPECT_EQ(occurrences(out, " MERGED "), 4u) << out;
  EXPECT_EQ(occurrences(out, "  -- Cuttin constrained edges"), 1u) << out;
  EXPECT_EQ(occurrences(out, " INSERTED IN BL-PREPROCESSING"), 1u) << out;
  EXPECT_EQ(l.k().intmat, intmat);
}

// make_cube(2) behind an unused vertex 1.
KernelMesh shifted_cube() {
  KernelMesh m = make_cube(2);
  m.coord.insert(m.coord.begin(), {9, 9, 9});
  ++m.npoin;
  for (int& v : m.intmat) ++v;
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) ++m.face(j, f);
  topo::build_topology(m);
  return m;
}

double linear(const double* x) { return 1 + 2 * x[0] - x[1] + 3 * x[2]; }

TEST(LayerBuilding, PreparationCutsConstrainedEdgesInThreeAndRenumbersTheColumns) {
  Layer l(false, shifted_cube());
  KernelMesh& m = l.k();
  auto at = [&](double x, double y, double z) {
    for (int p = 1; p <= m.npoin; ++p)
      if (std::hypot(m.xyz(p)[0] - x, m.xyz(p)[1] - y, m.xyz(p)[2] - z) < 1e-12) return p;
    return 0;
  };
  // The centre is the layer point; its neighbour `is` constrained, `up` its column's first
  // point, every other neighbour neither free nor constrained.
  const int ip = at(0.5, 0.5, 0.5), is = at(0.5, 0.5, 0), up = at(0.5, 0.5, 1);
  ASSERT_GT(ip * is * up, 0);
  for (int q = 1; q <= m.npoin; ++q) l.c.colpoi[q - 1] = 3;
  l.c.colpoi[ip - 1] = 0;
  l.c.colpoi[is - 1] = 1;
  l.nplay = 1;
  l.bldat = {ip, 1, 1, up, 0, 0, 0, 0, 0};
  l.blprv[ip - 1] = -1;
  l.blprv[up - 1] = ip;
  for (int q = 1; q <= m.npoin; ++q) {
    l.field[q - 1] = l.dispw[q - 1] = linear(m.xyz(q));
    l.c.met[6 * (q - 1)] = 2 + m.xyz(q)[0];
    l.grapw[3 * (q - 1)] = m.xyz(q)[1];
  }
  const std::string out = capture_stdout([&] { l.run(blprep); });
  const int nip = at(0.5, 0.5, 0.5), nis = at(0.5, 0.5, 0), nup = at(0.5, 0.5, 1);
  const int a = at(0.5, 0.5, 1.0 / 3), b = at(0.5, 0.5, 1.0 / 6);
  ASSERT_GT(a, 0) << out;
  ASSERT_GT(b, 0) << out;
  EXPECT_TRUE(l.joined(nip, a));
  EXPECT_TRUE(l.joined(a, b));
  EXPECT_TRUE(l.joined(b, nis));
  EXPECT_FALSE(l.joined(nip, nis));
  EXPECT_EQ(nip, ip - 1) << "the unused vertex is gone";
  EXPECT_EQ(l.bldat[0], nip);
  EXPECT_EQ(l.bldat[3], nup);
  EXPECT_EQ(l.blprv[nip - 1], -1);
  EXPECT_EQ(l.blprv[nup - 1], nip);
  for (int q = 1; q <= m.npoin; ++q) {
    if (q == a || q == b) continue;
    EXPECT_DOUBLE_EQ(l.field[q - 1], linear(m.xyz(q))) << q;
    EXPECT_DOUBLE_EQ(l.dispw[q - 1], linear(m.xyz(q))) << q;
    EXPECT_DOUBLE_EQ(l.c.met[6 * (q - 1)], 2 + m.xyz(q)[0]) << q;
    EXPECT_DOUBLE_EQ(l.grapw[3 * (q - 1)], m.xyz(q)[1]) << q;
  }
  int points = 0;
  EXPECT_EQ(l.faults(points), "");
}

TEST(LayerBuilding, BestEdgeRecordShiftsToSecond) {
  const int z = 0, is = 7, ie = 2, eledg[3] = {11, 12, 13};
  const double r = 0, dot = 0.25, nrm = 1.5, edg[3] = {0, 0, 0};
  int ismin = 3, iedmin = 1, iemin = 11, ismin0 = 0, iedmin0 = 0, iemin0 = 0;
  double nrmmin = 2, lmin = 0.5, nrmmin0 = 0, lmin0 = 1e30;
  blminedg(&z, &z, &z, &z, &z, &z, &z, &z, &z, &z, &z, &z, &z, &r, &z, &z, &z, &z, &z, &z, &r, &z,
           &z, &z, &z, &z, &z, &z, &z, &z, &r, &r, &r, &is, &ie, &dot, &nrm, edg, &z, &z, &z, eledg,
           &ismin, &iedmin, &nrmmin, &lmin, &iemin, &ismin0, &iedmin0, &nrmmin0, &lmin0, &iemin0);
  EXPECT_EQ(ismin0, 3);
  EXPECT_EQ(iedmin0, 1);
  EXPECT_EQ(nrmmin0, 2);
  EXPECT_EQ(lmin0, 0.5);
  EXPECT_EQ(iemin0, 11);
  EXPECT_EQ(ismin, 7);
  EXPECT_EQ(iedmin, 2);
  EXPECT_EQ(nrmmin, 1.5);
  EXPECT_EQ(lmin, 0.25);
  EXPECT_EQ(iemin, 12);
}

}  // namespace
}  // namespace dravik::test
