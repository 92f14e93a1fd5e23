// The stand-alone database check on tests/data/cube.mesh: the centroid of face 1 goes in as a
// surface point with the face's normal, the face links check clean, both meshes are written,
// and the run ends with the normal-end code instead of returning.
#include "core/kernel/volume/validation/validation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "host_jump.h"
#include "in_folder.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

TEST(Validation, InsertsTheCentroidOfFaceOneWritesBothMeshesAndEnds) {
  KernelMesh file;
  topo::read_mesh(data_path("cube.mesh").c_str(), file);
  CavityMesh c(std::move(file), 20);
  KernelMesh& k = c.m();
  const int f1[3] = {k.face(1, 1), k.face(2, 1), k.face(3, 1)};
  double centre[3], normal[3];
  {
    const double *a = k.xyz(f1[0]), *b = k.xyz(f1[1]), *d = k.xyz(f1[2]);
    double u[3], v[3];
    for (int x = 0; x < 3; ++x)
      centre[x] = (a[x] + b[x] + d[x]) / 3, u[x] = b[x] - a[x], v[x] = d[x] - a[x];
    normal[0] = u[1] * v[2] - u[2] * v[1], normal[1] = u[2] * v[0] - u[0] * v[2],
    normal[2] = u[0] * v[1] - u[1] * v[0];
    const double l =
        std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    for (double& n : normal) n /= l;
  }
  const int np = k.npoin + 1, nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nsurf = 0, iblmet = 0;
  std::vector<int> base(c.mpoin, 0), fxsurf(1, 0);
  const double htar2 = -1;
  char tmpl[] = "/tmp/krvalXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  int code = 0;
  std::string out;
  {
    InFolder in(tmpl);
    out = capture_stdout([&] {
      code = host_jump([&] {
        kr_validation(c.izor(), &nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &nconi,
                      &c.nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem,
                      &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(),
                      k.bface.data(), k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(),
                      c.bconr.data(), c.d.lpoib.data(), base.data(), c.lpoin.data(), c.pmark.data(),
                      c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), &htar2, c.velem.data(),
                      c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), &nsurf,
                      fxsurf.data(), c.blref.data(), &iblmet, c.colpoi.data(), c.coltet.data());
      });
    });
    EXPECT_EQ(access("ite1.meshb", F_OK), 0);
    EXPECT_EQ(access("ite2.meshb", F_OK), 0);
    unlink("ite1.meshb");
    unlink("ite2.meshb");
  }
  rmdir(tmpl);
  EXPECT_EQ(code, 3);
  EXPECT_NE(out.find(" %%%%%%% KR_VALIDATION %%%%%%%%%% "), std::string::npos);
  EXPECT_NE(out.find("  bface  "), std::string::npos);
  EXPECT_NE(out.find("  esuel  "), std::string::npos);
  const size_t at = out.find(" check face ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(std::atoi(out.c_str() + at + 12), 0) << out.substr(at, 40);
  EXPECT_EQ(out.find("insertion ierro"), std::string::npos)
      << out.substr(out.find("insertion"), 60);
  ASSERT_EQ(k.npoin, np);
  for (int x = 0; x < 3; ++x) EXPECT_NEAR(k.xyz(np)[x], centre[x], 1e-15);
  const int nb = c.d.lpoib[np - 1];
  ASSERT_GT(nb, 0);
  EXPECT_EQ(c.kind(np), 2);
  for (int x = 0; x < 3; ++x) EXPECT_NEAR(c.bconr[5 * (nb - 1) + 2 + x], normal[x], 1e-12);
  // The point lies in the mesh it was put into, which stays sound.
  bool used = false;
  for (int e = 1; e <= k.nelem; ++e)
    if (k.tet(1, e) > 0)
      for (int s = 1; s <= 4; ++s) used |= k.tet(s, e) == np;
  EXPECT_TRUE(used);
  EXPECT_EQ(c.check(), "");
  EXPECT_NEAR(c.volume(), 1.0, 1e-12);
}

}  // namespace
}  // namespace dravik::test
