// The background volume copied from the working mesh: germs of the highest-numbered live
// elements, normals of live faces only, the logarithm of every metric, a background of other
// counts switched off, and an invalid metric refused.
#include "core/kernel/volume/volume_services/background_volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace {

using dravik::test::KernelMesh;

// The working mesh and the background arrays, sized for its counts.
struct Set {
  KernelMesh m;
  std::vector<int> bconi, gerbk, lpbbk, bcibk, intbk, esubk, bfabk, fsubk, lfabk, tmrbk, fmrbk;
  std::vector<double> bconr, met, coobk, bcrbk, metbk, rfabk, dirbk;
  int npobk, nbobk, nelbk, nfabk, marbk = 7, ierro = -1;
  explicit Set(KernelMesh mesh = dravik::test::topo::cube_mesh(2)) : m(std::move(mesh)) {
    bconi.assign(6 * m.nboun, 0);
    bconr.assign(5 * m.nboun, 0);
    met.assign(6 * m.npoin, 0);
    for (int ip = 0; ip < m.npoin; ++ip) met[6 * ip] = 4, met[6 * ip + 3] = 1, met[6 * ip + 5] = 1;
    npobk = m.npoin, nbobk = m.nboun, nelbk = m.nelem, nfabk = m.nface;
    gerbk.assign(m.npoin, -1);
    lpbbk.assign(m.npoin, 0);
    bcibk.assign(6 * m.nboun, 0);
    intbk.assign(4 * m.nelem, 0);
    esubk = intbk;
    tmrbk.assign(m.nelem, 9);
    bfabk.assign(4 * m.nface, 0);
    fsubk = bfabk;
    lfabk.assign(m.nface, 0);
    fmrbk.assign(m.nface, 9);
    coobk.assign(3 * m.npoin, 0);
    bcrbk.assign(5 * m.nboun, 0);
    metbk.assign(6 * m.npoin, 0);
    rfabk.assign(3 * m.nface, 9);
    dirbk.assign(6 * m.npoin, 0);
  }
  void run() {
    int64_t izor = 0;
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
    kr_inibak(&izor, &ndimn, &nnode, &nconi, &nconr, &m.npoin, &m.nboun, &m.nelem, &m.nface,
              m.coord.data(), m.lpoib.data(), bconi.data(), bconr.data(), met.data(),
              m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(),
              &npobk, &nbobk, &nelbk, &nfabk, coobk.data(), lpbbk.data(), bcibk.data(),
              bcrbk.data(), metbk.data(), gerbk.data(), intbk.data(), esubk.data(), bfabk.data(),
              fsubk.data(), lfabk.data(), rfabk.data(), &marbk, tmrbk.data(), fmrbk.data(),
              dirbk.data(), &ierro);
  }
};

// Brute force: the highest-numbered live tetrahedron holding vertex ip, and the
// highest-numbered live face holding boundary vertex ib; 0 when there is none.
int last_tet_of(const KernelMesh& m, int ip) {
  int last = 0;
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int j = 1; j <= 4; ++j)
      if (m.tet(1, ie) > 0 && m.tet(j, ie) == ip) last = ie;
  return last;
}
int last_face_of(const KernelMesh& m, int ib) {
  int last = 0;
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j)
      if (m.face(1, f) > 0 && m.lpoib[m.face(j, f) - 1] == ib) last = f;
  return last;
}

TEST(KrIniBak, CopyGermsNormalsAndLogMetric) {
  Set s;
  s.m.tet(1, s.m.nelem) = 0;         // a removed tetrahedron: copied, no germ
  s.m.face(1, 3) = -s.m.face(1, 3);  // a removed face: copied, zero normal, no germ
  s.run();
  EXPECT_EQ(s.marbk, 0);
  EXPECT_EQ(s.tmrbk[0], 0);
  EXPECT_EQ(s.fmrbk[0], 0);
  EXPECT_EQ(s.intbk, s.m.intmat);
  EXPECT_EQ(s.coobk, s.m.coord);
  for (int ip = 1; ip <= s.m.npoin; ++ip) {
    EXPECT_EQ(s.gerbk[ip - 1], last_tet_of(s.m, ip)) << ip;
    EXPECT_NEAR(s.metbk[6 * (ip - 1)], std::log(4.0), 1e-12);
    EXPECT_NEAR(s.metbk[6 * (ip - 1) + 3], 0, 1e-12);
    EXPECT_NEAR(s.metbk[6 * (ip - 1) + 1], 0, 1e-12);
  }
  for (int f = 1; f <= s.m.nface; ++f) {
    const double* n = &s.rfabk[3 * (f - 1)];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    EXPECT_NEAR(len, f == 3 ? 0 : 1, 1e-12) << f;
  }
  for (int ib = 1; ib <= s.m.nboun; ++ib) {
    EXPECT_EQ(s.bconi[6 * (ib - 1) + 5], last_face_of(s.m, ib)) << ib;
    EXPECT_EQ(s.bcibk[6 * (ib - 1) + 5], 0) << ib;  // taken before the germs
  }
}

// cube.mesh under met = 4 I, with one vertex that no tetrahedron uses and stale germs: the log
// metric, outward unit normals, germs cleared where there is none, and a good status without
// sizing sources.
TEST(KrIniBak, CubeMeshFourIdentity) {
  KernelMesh mesh;
  ASSERT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), mesh));
  const int lone = mesh.add_point(0.5, 0.5, 0.5);
  mesh.lpoib.push_back(0);
  Set s(std::move(mesh));
  for (int ip = 0; ip < s.m.npoin; ++ip) {
    double* m = &s.met[6 * ip];
    m[0] = m[3] = m[5] = 4;
    m[1] = m[2] = m[4] = 0;
  }
  for (int ib = 0; ib < s.m.nboun; ++ib) s.bconi[6 * ib + 5] = 99999;
  s.run();
  EXPECT_EQ(s.ierro, 0);
  EXPECT_EQ(s.gerbk[lone - 1], 0);
  const double l4 = std::log(4.0);
  for (int ip = 0; ip < s.m.npoin; ++ip) {
    const double want[6] = {l4, 0, 0, l4, 0, l4};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(s.metbk[6 * ip + k], want[k], 1e-12) << ip;
  }
  for (int ip = 1; ip < lone; ++ip) EXPECT_EQ(s.gerbk[ip - 1], last_tet_of(s.m, ip)) << ip;
  for (int ib = 1; ib <= s.m.nboun; ++ib)
    EXPECT_EQ(s.bconi[6 * (ib - 1) + 5], last_face_of(s.m, ib)) << ib;
  for (int f = 1; f <= s.m.nface; ++f) {
    const double* n = &s.rfabk[3 * (f - 1)];
    double c[3] = {0, 0, 0};
    for (int j = 1; j <= 3; ++j)
      for (int a = 0; a < 3; ++a) c[a] += s.m.xyz(s.m.face(j, f))[a] / 3 - 0.5 / 3;
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-12) << f;
    // Out of the cube: along the centroid's largest offset from the centre.
    EXPECT_NEAR(n[0] * c[0] + n[1] * c[1] + n[2] * c[2], 0.5, 1e-12) << f;
  }
}

TEST(KrIniBak, OtherCountsSwitchTheBackgroundOff) {
  Set s;
  s.npobk = s.m.npoin - 1;
  const std::vector<double> met = s.met;
  const std::string out = dravik::test::capture_stdout([&] { s.run(); });
  EXPECT_NE(out.find("  ## WARNING: KR_INIBAK: BACKGROUND VOLUME DEACTIVATED "), std::string::npos);
  EXPECT_EQ(s.ierro, 1);
  EXPECT_EQ(s.npobk + s.nbobk + s.nelbk + s.nfabk, 0);
  for (int g : s.gerbk) EXPECT_EQ(g, 0);
  EXPECT_EQ(s.met, met);
}

TEST(KrIniBak, InvalidMetricEndsTheRunWithCode11) {
  Set s;
  s.met[6 * 4 + 3] = -1;
  int code = 0;
  const std::string out =
      dravik::test::capture_stdout([&] { code = dravik::test::host_jump([&] { s.run(); }); });
  EXPECT_EQ(code, 11);
  EXPECT_NE(out.find(" ## ERROR: KR_INIBAK: INVALID METRIC "), std::string::npos);
  EXPECT_NE(out.find("           POINT =            5"), std::string::npos) << out;
}

}  // namespace
