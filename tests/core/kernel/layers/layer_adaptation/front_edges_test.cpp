// Measuring the edges of a front: the surface of a cube with a metric a I, every edge found
// and measured here by brute force over the faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_adaptation/layer_adaptation.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

struct Front {
  KernelMesh m = topo::cube_mesh(2);
  std::vector<double> met;
  explicit Front(double a) {
    for (int p = 0; p < m.npoin; ++p) met.insert(met.end(), {a, 0, 0, a, 0, a});
    // The bottom faces carry no reference.
    for (int f = 1; f <= m.nface; ++f) {
      double z = 0;
      for (int s = 1; s <= 3; ++s) z += m.xyz(m.face(s, f))[2];
      if (z < 1e-12) m.lfasu[f - 1] = -1;
    }
  }
  struct Out {
    int nedge = 0, nelon = 0, nesho = 0, imem = -1;
    std::vector<int> ielon, iesho, istat = std::vector<int>(4, -1);
    std::vector<double> velon, vesho, rstat = std::vector<double>(4, -1);
    std::string text;
  };
  Out measure(int medge) {
    Out o;
    o.ielon.assign(2 * medge, 0);
    o.iesho.assign(2 * medge, 0);
    o.velon.assign(medge, 0);
    o.vesho.assign(medge, 0);
    const int nd = 3, nn = 4, nnmet = 6, nsurf = 0;
    const double up = 2.0, down = 0.5;
    o.text = capture_stdout([&] {
      bllonedgfr(&nd, &nn, &nnmet, &nsurf, &m.npoin, &m.nface, m.coord.data(), met.data(), nullptr,
                 m.bface.data(), m.fsufa.data(), m.lfasu.data(), nullptr, o.istat.data(),
                 o.rstat.data(), nullptr, nullptr, &up, &down, &medge, &o.nedge, &o.nelon,
                 o.ielon.data(), o.velon.data(), &o.nesho, o.iesho.data(), o.vesho.data(), &o.imem);
    });
    return o;
  }
  // The edge (smaller vertex, larger) of local edge j of face f: (2,3), (3,1), (1,2).
  std::pair<int, int> edge(int f, int j) const {
    const int k[3][2] = {{2, 3}, {3, 1}, {1, 2}};
    const int a = m.face(k[j - 1][0], f), b = m.face(k[j - 1][1], f);
    return {std::min(a, b), std::max(a, b)};
  }
};

// Every surface edge with the times it must be measured: once per face of no reference that
// holds it, once when none of its faces is without reference.
std::map<std::pair<int, int>, int> expected_counts(const Front& x) {
  std::map<std::pair<int, int>, std::pair<int, int>> faces;  // (unreferenced, all)
  for (int f = 1; f <= x.m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      auto& c = faces[x.edge(f, j)];
      c.first += x.m.lfasu[f - 1] == -1;
      ++c.second;
    }
  std::map<std::pair<int, int>, int> out;
  for (auto& [e, c] : faces) out[e] = c.first > 0 ? c.first : 1;
  return out;
}

double euclid(const Front& x, std::pair<int, int> e) {
  const double* a = x.m.xyz(e.first);
  const double* b = x.m.xyz(e.second);
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(FrontEdges, ListsAndStatisticsMatchBruteForce) {
  // Cube edges 0.5 and face diagonals 0.5 sqrt 2, scaled by sqrt(a).
  for (double a : {1.0, 16.0, 4.0}) {
    Front x(a);
    const auto counts = expected_counts(x);
    std::multiset<std::pair<std::pair<int, int>, long>> want_long, want_short;
    int measured = 0, mid = 0;
    double lmax = 0, lmin = 1e30;
    for (auto& [e, n] : counts) {
      const double l = euclid(x, e) * std::sqrt(a);
      measured += n;
      lmax = std::max(lmax, l);
      lmin = std::min(lmin, l);
      for (int i = 0; i < n; ++i) {
        if (l > 0.71 && l < 1.41) ++mid;
        if (l >= 2.0 - 1e-12) want_long.insert({e, std::lround(l * 1e6)});
        if (l <= 0.5 + 1e-12) want_short.insert({e, std::lround(l * 1e6)});
      }
    }
    const auto o = x.measure(200);
    EXPECT_EQ(o.imem, 0) << a;
    EXPECT_EQ(o.nedge, measured) << a;
    EXPECT_EQ(o.istat[0], measured) << a;
    EXPECT_EQ(o.istat[1], static_cast<int>(want_long.size())) << a;
    EXPECT_EQ(o.istat[2], static_cast<int>(want_short.size())) << a;
    EXPECT_EQ(o.istat[3], mid) << a;
    EXPECT_NEAR(o.rstat[0], lmax, 1e-12) << a;
    EXPECT_NEAR(o.rstat[1], lmin, 1e-12) << a;
    EXPECT_EQ(o.rstat[2], 0.0);
    EXPECT_EQ(o.rstat[3], 0.0);
    std::multiset<std::pair<std::pair<int, int>, long>> got_long, got_short;
    for (int k = 0; k < o.nelon; ++k) {
      got_long.insert({x.edge(o.ielon[2 * k], o.ielon[2 * k + 1]), std::lround(o.velon[k] * 1e6)});
      if (k > 0) {
        EXPECT_GE(o.velon[k - 1], o.velon[k]) << a;
      }
    }
    for (int k = 0; k < o.nesho; ++k) {
      got_short.insert({x.edge(o.iesho[2 * k], o.iesho[2 * k + 1]), std::lround(o.vesho[k] * 1e6)});
      if (k > 0) {
        EXPECT_LE(o.vesho[k - 1], o.vesho[k]) << a;
      }
    }
    EXPECT_EQ(got_long, want_long) << a;
    EXPECT_EQ(got_short, want_short) << a;
    // The bottom's edges are measured twice; an edge between bottom and side once, from the
    // bottom face.
    for (int k = 0; k < o.nelon; ++k) {
      const int f = o.ielon[2 * k];
      const int g = x.m.link(o.ielon[2 * k + 1], f);
      if (g > 0 && (x.m.lfasu[f - 1] == -1) != (x.m.lfasu[g - 1] == -1)) {
        EXPECT_EQ(x.m.lfasu[f - 1], -1) << "face " << f;
      }
    }
    // The counts are the caller's to report, at tracing verbosity.
    EXPECT_EQ(o.text.find("### nelon, nesho"), std::string::npos);
  }
}

TEST(FrontEdges, FullListStopsTheScanWithPartialSortedLists) {
  Front x(16.0);  // every edge long
  const int cap = 5;
  const auto o = x.measure(cap);
  EXPECT_EQ(o.imem, 1);
  EXPECT_EQ(o.nelon, cap);
  EXPECT_EQ(o.istat[1], cap + 1);
  EXPECT_EQ(o.istat[0], cap + 1);
  for (int k = 1; k < o.nelon; ++k) EXPECT_GE(o.velon[k - 1], o.velon[k]);
  EXPECT_NE(o.text.find("  ## ERROR: LONEDGFR: INCREASE MEDGE "), std::string::npos) << o.text;
}

}  // namespace
}  // namespace dravik::test
