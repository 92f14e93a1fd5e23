#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_insertion/layer_detail.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "mesh_fixtures.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

// Brute force: the tetrahedra of m whose closure holds x (barycentric weights >= -tol).
std::set<int> holders(const KernelMesh& m, const double* x, double tol = 1e-12) {
  std::set<int> out;
  for (int ie = 1; ie <= m.nelem; ++ie) {
    const double* p[4];
    for (int s = 0; s < 4; ++s) p[s] = m.xyz(m.tet(s + 1, ie));
    auto vol = [](const double* a, const double* b, const double* c, const double* d) {
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
      return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
             u[2] * (v[0] * w[1] - v[1] * w[0]);
    };
    const double v6 = vol(p[0], p[1], p[2], p[3]);
    const double l[4] = {vol(x, p[1], p[2], p[3]), vol(p[0], x, p[2], p[3]),
                         vol(p[0], p[1], x, p[3]), vol(p[0], p[1], p[2], x)};
    bool in = true;
    for (double w : l) in &= w / v6 >= -tol;
    if (in) out.insert(ie);
  }
  return out;
}

TEST(Crenewpvolu, AVolumePointTakesTheBackgroundMetricAndTetrahedron) {
  KernelMesh m;
  ASSERT_TRUE(topo::read_mesh(data_path("cube.mesh").c_str(), m));
  // cube.mesh is its own background, with one constant metric (kept as its logarithm).
  const std::vector<double> metric{4, 0, 0, 9, 0, 16};
  std::vector<double> logs(6 * static_cast<size_t>(m.npoin));
  for (int p = 0; p < m.npoin; ++p) {
    const double l[6] = {std::log(4.0), 0, 0, std::log(9.0), 0, std::log(16.0)};
    for (int s = 0; s < 6; ++s) logs[6 * p + s] = l[s];
  }
  const int parent = m.tet(1, 1);
  const double y[3] = {0.31, 0.42, 0.53};
  const int ipnew = m.npoin + 1, npoin = ipnew, mpoin = ipnew;
  std::vector<double> coord(m.coord.begin(), m.coord.begin() + 3 * m.npoin);
  coord.insert(coord.end(), y, y + 3);
  std::vector<double> met(6 * static_cast<size_t>(mpoin), 0.0);
  std::vector<int> lpoib(mpoin, 0), lpoin(mpoin, 0), base(mpoin, 0), pmark(mpoin, 0),
      colpoi(mpoin, 0), blnxt(mpoin, 0), blprv(mpoin, 0), gerbk(mpoin, 0);
  for (int p = 0; p < m.npoin; ++p) lpoib[p] = m.lpoib[p];
  // Leftovers of an earlier use of the slot, which the routine must clear.
  lpoib[ipnew - 1] = 7, colpoi[ipnew - 1] = 3, blnxt[ipnew - 1] = 5, blprv[ipnew - 1] = 4;
  base[ipnew - 1] = 2, pmark[ipnew - 1] = 9;
  gerbk[parent - 1] = 1;
  std::vector<int> tmrbk(m.nelem, 0), fmrbk(m.nface, 0), fbase(m.nboun + 1, 0);
  int marbk = 1, mark = 1, nd = 3, nn = 4, nconi = 6, nconr = 5, mboun = m.nboun + 1,
      nboun = m.nboun, iucad = 0, nsurf = 6, ibnew = 0, iconi = 0, isur0 = 0, ierro = -1;
  std::vector<int> bconi(6 * static_cast<size_t>(mboun)), blref(7, 0);
  std::vector<double> bconr(5 * static_cast<size_t>(mboun));
  int64_t izor = 0;
  std::vector<double> rfabk(3 * static_cast<size_t>(m.nface), 0.0);
  const std::string out = capture_stdout([&] {
    crenewpvolu(&izor, &iucad, &nd, &nn, &nconi, &nconr, &mpoin, &mboun, &npoin, &nboun, &m.nface,
                coord.data(), lpoib.data(), lpoin.data(), bconi.data(), bconr.data(), met.data(),
                m.bface.data(), m.fsufa.data(), m.lfasu.data(), fbase.data(), base.data(), &mark,
                pmark.data(), &nsurf, blref.data(), colpoi.data(), blnxt.data(), blprv.data(),
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                &m.npoin, &m.nelem, &m.nface, m.coord.data(), logs.data(), gerbk.data(),
                m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(),
                rfabk.data(), nullptr, &marbk, tmrbk.data(), fmrbk.data(), &ipnew, &ibnew, &iconi,
                &isur0, &parent, &ierro);
  });
  EXPECT_EQ(ierro, 0) << out;
  for (int s = 0; s < 6; ++s) EXPECT_NEAR(met[6 * (ipnew - 1) + s], metric[s], 1e-12 * 16) << s;
  EXPECT_TRUE(holders(m, y).count(gerbk[ipnew - 1])) << gerbk[ipnew - 1];
  EXPECT_EQ(lpoib[ipnew - 1], 0);
  EXPECT_EQ(lpoin[ipnew - 1], ipnew);
  for (const auto* v : {&colpoi, &blnxt, &blprv, &base, &pmark}) EXPECT_EQ((*v)[ipnew - 1], 0);
}

TEST(NewPointSurfaces, FirstNonWallReferencesAroundTheParent) {
  KernelMesh m;
  ASSERT_TRUE(topo::read_mesh(data_path("cube.mesh").c_str(), m));
  // Brute force: the references of the faces around each boundary vertex.
  std::vector<std::set<int>> refs(m.npoin + 1);
  std::vector<int> some_face(m.npoin + 1, 0);
  for (int f = 1; f <= m.nface; ++f)
    for (int s = 1; s <= 3; ++s) {
      refs[m.face(s, f)].insert(m.lfasu[f - 1]);
      some_face[m.face(s, f)] = f;
    }
  int on_face = 0, on_edge = 0;
  for (int p = 1; p <= m.npoin; ++p) {
    if (refs[p].size() == 1 && on_face == 0) on_face = p;
    if (refs[p].size() == 2 && on_edge == 0) on_edge = p;
  }
  ASSERT_NE(on_face, 0);
  ASSERT_NE(on_edge, 0);
  const int a = *refs[on_edge].begin(), b = *refs[on_edge].rbegin(), r = *refs[on_face].begin();
  struct Case {
    const char* name;
    int parent;
    std::vector<int> walls;
    std::set<int> expect;  // {isur0, isur1} as a set; {0} for none
    bool same;             // isur0 = isur1
  };
  const std::vector<Case> cases = {
      {"one non-wall surface", on_face, {}, {r}, true},
      {"its only surface a wall", on_face, {r}, {0}, true},
      {"edge, one side a wall", on_edge, {a}, {b}, true},
      {"edge, both sides walls", on_edge, {a, b}, {0}, true},
      {"edge, no wall", on_edge, {}, {a, b}, false},
  };
  for (const Case& c : cases) {
    std::vector<int> blref(7, 0);
    for (int w : c.walls) blref[w - 1] = 1;
    int isur0 = -1, isur1 = -1, nn = 4;
    dravik::detail::new_point_surfaces(&nn, &m.npoin, &m.nface, m.bface.data(), m.fsufa.data(),
                                       m.lfasu.data(), blref.data(), c.parent, some_face[c.parent],
                                       &isur0, &isur1);
    EXPECT_EQ((std::set<int>{isur0, isur1}), c.expect) << c.name;
    EXPECT_EQ(isur0 == isur1, c.same) << c.name;
  }
}

}  // namespace
}  // namespace dravik::test
