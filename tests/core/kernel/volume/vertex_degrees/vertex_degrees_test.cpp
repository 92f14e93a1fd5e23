// Degree statistics on structured cubes, against brute-force counts.
#include "core/kernel/volume/vertex_degrees/vertex_degrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "capture.h"
#include "mesh_fixtures.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

struct Degrees {
  KernelMesh m;
  int mpoin, mesup = 2000, ndimn = 3, nconi = 6, nconr = 5, iface = 0;
  std::vector<int> elsup = std::vector<int>(2000), ilsup = elsup, lpoin, bconi;
  std::vector<double> bconr = std::vector<double>(1);
  explicit Degrees(KernelMesh mesh) : m(std::move(mesh)), mpoin(m.npoin) {
    for (int ip = 1; ip <= m.npoin; ++ip) lpoin.push_back(ip);
    bconi.assign(6 * static_cast<size_t>(std::max(m.nboun, 1)), 0);
    for (int ip = 1; ip <= m.npoin; ++ip)
      if (m.lpoib[ip - 1] > 0) bconi[6 * (m.lpoib[ip - 1] - 1)] = ip;
  }
  std::string optdeg() {
    return capture_stdout([&] {
      kr_optdeg(&ndimn, &m.nnode, &nconi, &nconr, &mpoin, &m.nelem, &m.nface, &m.nboun, &m.npoin,
                &m.nelem, &m.nface, &m.nboun, m.coord.data(), m.im(), m.ev(), m.bf(),
                m.lfasu.data(), m.fs(), bconi.data(), bconr.data(), m.lpoib.data(), m.base.data(),
                &mesup, elsup.data(), ilsup.data(), &iface, lpoin.data(), m.tmark.data(),
                m.fmark.data(), &m.mark);
    });
  }
};

// The numbers printed after a label.
std::vector<int> numbers_after(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  if (at == std::string::npos) return {};
  std::istringstream line(out.substr(at + label.size(), out.find('\n', at) - at - label.size()));
  std::vector<int> v;
  for (int x; line >> x;) v.push_back(x);
  return v;
}

TEST(KrOptdeg, StructuredCubeDegreeRange) {
  Degrees d(topo::cube_mesh(3));
  const Brute b(d.m);
  // Brute force: distinct neighbours of interior points, surface neighbours of boundary ones.
  std::vector<std::vector<int>> nbrs(d.m.npoin + 1);
  for (const auto& [p, q] : b.edges(d.m)) {
    nbrs[p].push_back(q);
    nbrs[q].push_back(p);
  }
  int vmin = 1 << 30, vmax = 0, smin = 1 << 30, smax = 0;
  for (int p = 1; p <= d.m.npoin; ++p) {
    if (d.m.lpoib[p - 1] == 0) {
      vmin = std::min(vmin, static_cast<int>(nbrs[p].size()));
      vmax = std::max(vmax, static_cast<int>(nbrs[p].size()));
    } else {
      smin = std::min(smin, b.boundary_edges_at(d.m, p));
      smax = std::max(smax, b.boundary_edges_at(d.m, p));
    }
  }
  // The six-tetrahedra split: every interior vertex has 14 edges; a surface vertex 4 (the
  // corners off the main diagonal: three sides and one face diagonal) to 6.
  EXPECT_EQ(vmin, 14);
  EXPECT_EQ(vmax, 14);
  EXPECT_EQ(smin, 4);
  EXPECT_EQ(smax, 6);
  const std::string out = d.optdeg();
  EXPECT_EQ(out.rfind(" \n  degree computations \n", 0), 0u) << out;
  EXPECT_EQ(numbers_after(out, "  volume degree "), (std::vector<int>{vmin, vmax}));
  EXPECT_EQ(numbers_after(out, "  surface degre "), (std::vector<int>{smin, smax}));
  EXPECT_EQ(numbers_after(out, "  nerror        "), std::vector<int>{0});
}

TEST(KrOptdeg, AllBoundaryPointsAndUnusedPoints) {
  // make_cube(1): every point on the boundary; one more point in no tetrahedron.
  KernelMesh m = topo::cube_mesh(1);
  m.coord.insert(m.coord.end(), {5, 5, 5});
  ++m.npoin;
  m.lpoib.push_back(0);
  m.pmark.push_back(0);
  m.base.push_back(0);
  Degrees d(std::move(m));
  const std::string out = d.optdeg();
  EXPECT_EQ(numbers_after(out, "  volume degree "), (std::vector<int>{d.mpoin, 0}));
  EXPECT_EQ(numbers_after(out, "  nerror        "), std::vector<int>{0});
}

TEST(KrOptdegfr, SurfaceDegreeOfLiveBoundaryPoints) {
  Degrees d(topo::cube_mesh(2));
  const Brute b(d.m);
  std::vector<int> ledge(d.m.npoin, -7);
  const int merged = 1;
  d.lpoin[merged - 1] = 2;  // merged away: not measured
  kr_optdegfr(&d.ndimn, &d.m.nnode, &d.nconi, &d.nconr, &d.mpoin, &d.m.nelem, &d.m.nface,
              &d.m.nboun, &d.m.npoin, &d.m.nelem, &d.m.nface, &d.m.nboun, d.m.coord.data(),
              d.m.im(), d.m.ev(), d.m.bf(), d.m.lfasu.data(), d.m.fs(), d.bconi.data(),
              d.bconr.data(), d.m.lpoib.data(), d.m.base.data(), &d.mesup, d.elsup.data(),
              d.ilsup.data(), &d.iface, d.lpoin.data(), d.m.tmark.data(), d.m.fmark.data(),
              &d.m.mark, ledge.data());
  for (int p = 1; p <= d.m.npoin; ++p) {
    if (p == merged || d.m.lpoib[p - 1] == 0)
      EXPECT_EQ(ledge[p - 1], -7) << p;
    else
      EXPECT_EQ(ledge[p - 1], b.boundary_edges_at(d.m, p)) << p;
  }
}

TEST(KrVotopolen, LevelsFromTheBoundary) {
  KernelMesh m = topo::cube_mesh(4);
  const Brute b(m);
  // The point graph in compressed rows, and one isolated point after the mesh.
  const int np = m.npoin + 1;
  std::vector<std::vector<int>> nbrs(np + 1);
  for (const auto& [p, q] : b.edges(m)) {
    nbrs[p].push_back(q);
    nbrs[q].push_back(p);
  }
  std::vector<int> lhead = {1}, lpsup;
  for (int p = 1; p <= np; ++p) {
    lpsup.insert(lpsup.end(), nbrs[p].begin(), nbrs[p].end());
    lhead.push_back(static_cast<int>(lpsup.size()) + 1);
  }
  std::vector<int> bconi;
  int nboun = 0;
  for (int p = 1; p <= m.npoin; ++p)
    if (m.lpoib[p - 1] > 0) {
      bconi.insert(bconi.end(), {p, 0, 0, 2, 1, 0});
      ++nboun;
    }
  const int ndimn = 3, nconi = 6, npsup = static_cast<int>(lpsup.size());
  int npfro = -1;
  std::vector<int> lhelp(np, -1), lfron(np, 0);
  kr_votopolen(&ndimn, &nconi, &np, &nboun, m.coord.data(), bconi.data(), &np, &npsup, lhead.data(),
               lpsup.data(), &npfro, lhelp.data(), lfron.data());
  // Brute force: graph distance from the boundary, plus one.
  std::vector<int> level(np + 1, 0);
  std::vector<int> queue;
  for (int p = 1; p <= m.npoin; ++p)
    if (m.lpoib[p - 1] > 0) level[p] = 1, queue.push_back(p);
  for (size_t k = 0; k < queue.size(); ++k)
    for (int q : nbrs[queue[k]])
      if (level[q] == 0) level[q] = level[queue[k]] + 1, queue.push_back(q);
  for (int p = 1; p <= np; ++p) EXPECT_EQ(lhelp[p - 1], level[p]) << p;
  EXPECT_EQ(npfro, m.npoin);  // all but the isolated point
  EXPECT_EQ(*std::max_element(lhelp.begin(), lhelp.end()), 3);
  // Levels never decrease along lfron.
  for (int k = 1; k < npfro; ++k) EXPECT_LE(lhelp[lfron[k - 1] - 1], lhelp[lfron[k] - 1]);
  // No boundary point: nothing reached.
  nboun = 0;
  kr_votopolen(&ndimn, &nconi, &np, &nboun, m.coord.data(), bconi.data(), &np, &npsup, lhead.data(),
               lpsup.data(), &npfro, lhelp.data(), lfron.data());
  EXPECT_EQ(npfro, 0);
  EXPECT_EQ(std::count(lhelp.begin(), lhelp.end(), 0), np);
}

}  // namespace
}  // namespace dravik::test
