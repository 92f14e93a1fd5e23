// The background volume copied from the working mesh: germs of the highest-numbered live
// elements, normals of live faces only, the logarithm of every metric, a background of other
// counts switched off, and an invalid metric refused.
#include "core/kernel/volume/background_volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace {

using dravik::test::KernelMesh;

// The working mesh and the background arrays, sized for its counts.
struct Set {
  KernelMesh m = dravik::test::topo::cube_mesh(2);
  std::vector<int> bconi, gerbk, lpbbk, bcibk, intbk, esubk, bfabk, fsubk, lfabk, tmrbk, fmrbk;
  std::vector<double> bconr, met, coobk, bcrbk, metbk, rfabk, dirbk;
  int npobk, nbobk, nelbk, nfabk, marbk = 7, ierro = -1;
  Set() {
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
    int expect = 0;
    for (int ie = 1; ie <= s.m.nelem; ++ie)
      for (int j = 1; j <= 4; ++j)
        if (s.m.tet(1, ie) > 0 && s.m.tet(j, ie) == ip) expect = ie;
    EXPECT_EQ(s.gerbk[ip - 1], expect) << ip;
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
    int expect = 0;
    for (int f = 1; f <= s.m.nface; ++f)
      for (int j = 1; j <= 3; ++j)
        if (s.m.face(1, f) > 0 && s.m.lpoib[s.m.face(j, f) - 1] == ib) expect = f;
    EXPECT_EQ(s.bconi[6 * (ib - 1) + 5], expect) << ib;
    EXPECT_EQ(s.bcibk[6 * (ib - 1) + 5], 0) << ib;  // taken before the germs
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
