#include "core/kernel/surface/surface_measures/surface_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/element_metric.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace {

using dravik::test::topo::KernelMesh;

TEST(DualAreas, TrianglesAndQuadrilaterals) {
  int ndimn = 3, nnode = 4, nnod1 = 3, npoin = 5, nface = 2;
  const double crd[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 9, 9, 9};
  int tri[8] = {1, 2, 3, 0, -1, 5, 4, 0};  // the second face is deleted
  std::vector<double> d0dep(5, 3.0);
  kr_fvaircell(&ndimn, &nnode, &nnod1, &npoin, &nface, crd, tri, d0dep.data());
  for (int ip = 0; ip < 3; ++ip) EXPECT_DOUBLE_EQ(d0dep[ip], 1.0 / 6.0);
  EXPECT_EQ(d0dep[3], 0.0);
  EXPECT_EQ(d0dep[4], 0.0);
  // The unit square as one quadrilateral.
  int quad[4] = {1, 2, 4, 3};
  nnod1 = 4;
  nface = 1;
  kr_fvaircell(&ndimn, &nnode, &nnod1, &npoin, &nface, crd, quad, d0dep.data());
  for (int ip : {0, 1, 2, 3}) EXPECT_DOUBLE_EQ(d0dep[ip], 0.25);
}

// The surface efficiency index of m in met; its output in out.
double efficiency(KernelMesh& m, const std::vector<double>& met, std::string* out,
                  const std::vector<int>* lpoin = nullptr) {
  std::vector<int> own(m.npoin);
  std::iota(own.begin(), own.end(), 1);
  if (lpoin == nullptr) lpoin = &own;
  int ndimn = 3, ierro = -1;
  double efidx = -1;
  std::vector<int> base(m.npoin);
  *out = dravik::test::capture_stdout([&] {
    geteffidxs(&ndimn, &m.nnode, &m.nelem, &m.npoin, &m.nboun, &m.nface, &m.npoin, &m.nelem,
               &m.nface, m.coord.data(), m.im(), m.ev(), m.bf(), m.fs(), m.lfasu.data(), &m.nboun,
               nullptr, nullptr, nullptr, nullptr, m.lpoib.data(), met.data(), lpoin->data(),
               m.pmark.data(), m.fmark.data(), m.tmark.data(), &m.mark, base.data(), &ierro,
               &efidx);
  });
  EXPECT_EQ(ierro, 0);
  return efidx;
}

TEST(EfficiencyIndex, RegularTetrahedronInTheIdentity) {
  KernelMesh m = dravik::test::topo::unit_tet();
  const double s3 = std::sqrt(3.0);
  m.coord = {0, 0, 0, 1, 0, 0, 0.5, s3 / 2, 0, 0.5, s3 / 6, std::sqrt(2.0 / 3.0)};
  std::vector<double> id = {1, 0, 0, 1, 0, 1};
  for (int k = 0; k < 3; ++k) id.insert(id.end(), {1, 0, 0, 1, 0, 1});
  std::string out;
  EXPECT_EQ(efficiency(m, id, &out), 1.0);
  EXPECT_EQ(out,
            "  ---------------------- \n"
            "   Current surface efficiency index        1.0000\n"
            "  ---------------------- \n");
  // Twice as long in the metric: no unit edge.
  for (double& v : id) v *= 4.0;
  EXPECT_EQ(efficiency(m, id, &out), 0.0);
  // Vertices that are not their own representative are left out: only vertex 1's edges.
  const std::vector<int> lpoin = {1, 1, 1, 1};
  for (double& v : id) v /= 4.0;
  EXPECT_EQ(efficiency(m, id, &out, &lpoin), 1.0);
}

TEST(EfficiencyIndex, SphereInItsOwnMetric) {
  KernelMesh m;
  ASSERT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("sphere.mesh").c_str(), m));
  int ndimn = 3, nnode = 4, nnmet = 6, ierro = 0;
  double lbdmin = 1e-4;
  std::vector<double> met(6 * m.npoin), vpoin(m.npoin);
  kr_tetmet0(&ndimn, &nnode, &nnmet, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(),
             met.data(), &lbdmin, vpoin.data(), &ierro);
  std::string out;
  EXPECT_GT(efficiency(m, met, &out), 0.9) << out;
}

TEST(EfficiencyIndex, EdgesThatCannotBeBuiltEndTheRun) {
  KernelMesh m = dravik::test::topo::cube_mesh(2);
  // Every boundary face claims a tetrahedron that lacks vertex 1.
  int other = 0;
  for (int ie = 1; ie <= m.nelem && other == 0; ++ie) {
    bool has = false;
    for (int j = 1; j <= 4; ++j) has = has || m.tet(j, ie) == 1;
    if (!has) other = ie;
  }
  ASSERT_NE(other, 0);
  for (int f = 1; f <= m.nface; ++f) m.face(4, f) = other;
  std::vector<double> met(6 * m.npoin, 0.0);
  std::vector<int> lpoin(m.npoin), base(m.npoin);
  std::iota(lpoin.begin(), lpoin.end(), 1);
  int ndimn = 3, ierro = 0, code = 0;
  double efidx = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      geteffidxs(&ndimn, &m.nnode, &m.nelem, &m.npoin, &m.nboun, &m.nface, &m.npoin, &m.nelem,
                 &m.nface, m.coord.data(), m.im(), m.ev(), m.bf(), m.fs(), m.lfasu.data(), &m.nboun,
                 nullptr, nullptr, nullptr, nullptr, m.lpoib.data(), met.data(), lpoin.data(),
                 m.pmark.data(), m.fmark.data(), m.tmark.data(), &m.mark, base.data(), &ierro,
                 &efidx);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR: GETEFFIDX: CANNOT CREATE EDGES \n"
                     "            SURROUNDING POINT\n"
                     "  POINT ID IS            1\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(dravik::detail::entry_depth(), 0);
}

}  // namespace
