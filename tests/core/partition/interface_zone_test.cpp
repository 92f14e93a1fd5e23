#include "core/partition/interface_zone.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

struct Zone {
  std::vector<int> itftet, ltftet;
  std::string out;
};

Zone run(KernelMesh& m, int ref) {
  Zone z;
  z.itftet.assign(m.nelem, 7);
  z.ltftet.assign(m.nelem, 0);
  m.pmark.assign(m.npoin, 0);
  m.tmark.assign(m.nelem, 0);
  m.fmark.assign(m.nface, 0);
  m.esuel.assign(4 * static_cast<size_t>(m.nelem), 0);
  const int ndimn = 3, medge = 0, nedge = 0;
  int unused = 0;
  z.out = dravik::test::capture_stdout([&] {
    kr_edgelenitf(&ref, &ndimn, &m.nnode, &m.npoin, &m.nface, &m.nelem, m.coord.data(), nullptr,
                  m.bf(), nullptr, m.lfasu.data(), m.im(), m.ev(), z.itftet.data(), z.ltftet.data(),
                  &m.mark, m.pmark.data(), m.fmark.data(), m.tmark.data(), &medge, &nedge, &unused,
                  &unused, &unused);
  });
  return z;
}

// The zone from its definition: tetrahedra touching a vertex of a face of reference ref, then
// every tetrahedron sharing a vertex with one of those.
std::pair<std::vector<int>, std::vector<int>> expected(const KernelMesh& m, int ref) {
  std::set<int> itf;
  for (int f = 1; f <= m.nface; ++f)
    if (m.lfasu[f - 1] == ref)
      for (int k = 1; k <= 3; ++k) itf.insert(m.face(k, f));
  auto touches = [&](int e, const std::set<int>& v) {
    for (int k = 1; k <= 4; ++k)
      if (v.count(m.tet(k, e))) return true;
    return false;
  };
  std::vector<int> first, zone(m.nelem, 0);
  std::set<int> layer;
  for (int e = 1; e <= m.nelem; ++e)
    if (touches(e, itf)) {
      first.push_back(e);
      for (int k = 1; k <= 4; ++k) layer.insert(m.tet(k, e));
    }
  for (int e = 1; e <= m.nelem; ++e) zone[e - 1] = touches(e, layer) ? 1 : 0;
  return {first, zone};
}

TEST(InterfaceZone, TwoLayersAroundTheInterfaceFaces) {
  KernelMesh m = dravik::test::make_cube(4);
  const auto [first, zone] = expected(m, 1);
  const int mark0 = m.mark;
  Zone z = run(m, 1);
  EXPECT_EQ(z.itftet, zone);
  EXPECT_EQ(std::vector<int>(z.ltftet.begin(), z.ltftet.begin() + first.size()), first);
  int nzone = 0;
  for (int v : zone) nzone += v;
  // Both layers, neither empty nor the whole cube.
  EXPECT_GT(nzone, static_cast<int>(first.size()));
  EXPECT_LT(nzone, m.nelem);
  EXPECT_GT(m.mark, mark0);
  int nfaces = 0;
  for (int f = 1; f <= m.nface; ++f) nfaces += m.lfasu[f - 1] == 1;
  const std::string want = "number of tetrahedra in interface";
  EXPECT_NE(z.out.find(" ==> interface refs "), std::string::npos) << z.out;
  const auto at = z.out.find(want);
  ASSERT_NE(at, std::string::npos) << z.out;
  std::vector<int> numbers;
  for (size_t i = at + want.size(); i < z.out.size();) {
    size_t used = 0;
    const std::string rest = z.out.substr(i);
    if (rest.find_first_not_of(" \n") == std::string::npos) break;
    numbers.push_back(std::stoi(rest, &used));
    i += used;
  }
  EXPECT_EQ(numbers, (std::vector<int>{nfaces, nzone, m.nelem}));
}

TEST(InterfaceZone, UnknownReferenceClearsTheZone) {
  KernelMesh m = dravik::test::make_cube(2);
  Zone z = run(m, 99);
  EXPECT_EQ(z.itftet, std::vector<int>(m.nelem, 0));
}

}  // namespace
