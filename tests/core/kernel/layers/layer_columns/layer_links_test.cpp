#include "core/kernel/layers/layer_columns/layer_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/hash_faces.h"
#include "host_jump.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

// Two tetrahedra on either side of the triangle (1, 2, 3) and the six triangles around them,
// all new; without_face drops the last triangle.
KernelMesh bipyramid(bool without_face = false) {
  KernelMesh m;
  m.add_point(0, 0, 0), m.add_point(1, 0, 0), m.add_point(0, 1, 0);
  m.add_point(0.3, 0.3, 1), m.add_point(0.3, 0.3, -1);
  m.add_tet(1, 2, 3, 4);
  m.add_tet(1, 3, 2, 5);
  dravik::test::add_boundary_faces(m, 1);
  if (without_face) {
    m.nface -= 1;
    m.bface.resize(4 * m.nface);
    m.lfasu.resize(m.nface);
  }
  m.esuel.assign(4 * m.nelem, 0);
  m.fsufa.assign(4 * m.nface, 0);
  return m;
}

int run_layvois(KernelMesh& m, int nele0, int nfac0, std::string* out = nullptr) {
  int size = 8, room = 64, ierro = 0, nnode = 4, code = 0;
  f77newhashtable(&size, &room, &ierro);
  const std::string said = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      layvois(&nnode, &m.nface, &nfac0, &m.nelem, &nele0, m.intmat.data(), m.esuel.data(),
              m.bface.data(), m.fsufa.data(), m.lfasu.data());
    });
  });
  if (out != nullptr) *out = said;
  f77freehashtable();
  return code;
}

TEST(LayerLinks, NewTetrahedraAndFacesFindTheirPartners) {
  for (bool without_face : {false, true}) {
    KernelMesh m = bipyramid(without_face);
    ASSERT_EQ(run_layvois(m, 0, 0), 0);
    // Brute force: the shared triangle links the two, the others stay 0 until a face is made.
    EXPECT_EQ(m.esuel, dravik::test::brute_neighbours(m));
    KernelMesh expect = m;
    dravik::test::brute_face_links(expect);
    EXPECT_EQ(m.fsufa, expect.fsufa) << without_face;
  }
}

TEST(LayerLinks, OnlyTheNewOnesAreMatched) {
  KernelMesh m = bipyramid();
  const std::vector<int> links = {9, 9, 9, 9, 0, 0, 0, 0};
  m.esuel = links;  // the first tetrahedron is old and fully linked
  ASSERT_EQ(run_layvois(m, 1, 0), 0);
  // The second tetrahedron's triangle with the first is not offered by an old tetrahedron.
  EXPECT_EQ(m.esuel, links);
  KernelMesh n = bipyramid();
  ASSERT_EQ(run_layvois(n, 0, 3), 0);
  for (int f = 4; f <= n.nface; ++f)
    for (int j = 1; j <= 3; ++j) EXPECT_TRUE(n.link(j, f) == 0 || n.link(j, f) > 3) << f;
}

TEST(LayerLinks, BrokenTableEntriesEndTheRun) {
  struct Case {
    int owner;
    const char* message;
  };
  for (const Case& k :
       {Case{0, "LAYVOIS: WRONG NEIGH."}, Case{-3, "LAYVOIS: WRONG ENTRY IN HASH TAB"}}) {
    KernelMesh m = bipyramid();
    int size = 8, room = 64, ierro = 0, nnode = 4, code = 0, zero = 0;
    f77newhashtable(&size, &room, &ierro);
    int obj[5] = {1, 2, 3, 4, k.owner};  // the shared triangle, already held by a wrong owner
    f77addhashtab(obj, &ierro);
    const std::string out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        layvois(&nnode, &m.nface, &zero, &m.nelem, &zero, m.intmat.data(), m.esuel.data(),
                m.bface.data(), m.fsufa.data(), m.lfasu.data());
      });
    });
    f77freehashtable();
    EXPECT_EQ(code, 8) << k.message;
    EXPECT_NE(out.find(k.message), std::string::npos) << out;
  }
  KernelMesh m = bipyramid();
  int nnode = 4, zero = 0, code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      layvois(&nnode, &m.nface, &zero, &m.nelem, &zero, m.intmat.data(), m.esuel.data(),
              m.bface.data(), m.fsufa.data(), m.lfasu.data());
    });
  });
  EXPECT_EQ(code, 4);
  EXPECT_NE(out.find("LAYVOIS: : CANNOT RESET HASH TAB"), std::string::npos);
}

TEST(LayerLinks, BallListCheckNamesTheCaller) {
  const std::vector<int> bface = {1, 2, 3, 0, 2, 3, 4, 0};
  // Vertex 1: face 1; vertex 2: faces 1, 2; vertex 3: faces 1, 2; vertex 4: face 1 (wrong).
  const std::vector<int> esup1 = {1, 1, 2, 1, 2, 1};
  const std::vector<int> esup2 = {1, 2, 4, 6, 7};
  int nface = 2, mesup = 6, npoin = 3, code = -1;
  chkesup2("SWEEP", &nface, &mesup, &npoin, &npoin, esup1.data(), esup2.data(), bface.data(), 5);
  npoin = 0;
  chkesup2("SWEEP", &nface, &mesup, &npoin, &npoin, esup1.data(), esup2.data(), bface.data(), 5);
  npoin = 4;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      chkesup2("SWEEP", &nface, &mesup, &npoin, &npoin, esup1.data(), esup2.data(), bface.data(),
               5);
    });
  });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find("DOES NOT CONTAIN POINT"), std::string::npos);
  EXPECT_NE(out.find("ERROR CATCHED IN SWEEP"), std::string::npos) << out;
}

}  // namespace
