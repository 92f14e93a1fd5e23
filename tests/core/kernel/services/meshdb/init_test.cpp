// Building the neighbour database when a mesh enters the kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

struct Named {
  const char* name;
  std::function<KernelMesh()> make;
  int flipped = 0;
};

KernelMesh flipped_cube(int n, bool first) {
  KernelMesh m = dravik::test::make_cube(n);
  dravik::test::flip_half_faces(m, first);
  return m;
}

KernelMesh real_mesh(const char* file) {
  KernelMesh m;
  std::string err = dravik::test::read_mesh(dravik::test::data_path(file), m);
  EXPECT_EQ(err, "");
  // Positive tetrahedra first: the database conventions rest on them.
  std::vector<double> velem(m.nelem);
  int ndimn = 3, nnode = 4, doori = 1, norie = 0, nneg = 0;
  chktetori(&ndimn, &nnode, &m.npoin, &m.nelem, m.coord.data(), m.intmat.data(), velem.data(),
            &doori, &norie, &nneg);
  return m;
}

KernelMesh real_flipped(const char* file) {
  KernelMesh m = real_mesh(file);
  dravik::test::flip_half_faces(m, false);
  return m;
}

std::vector<Named> meshes() {
  return {{"cube2", [] { return dravik::test::make_cube(2); }},
          {"cube3 half inward", [] { return flipped_cube(3, true); }},
          {"box 2x1x5 half inward",
           [] {
             KernelMesh m = dravik::test::make_cube(2, 2, 1, 5);
             dravik::test::flip_half_faces(m, false);
             return m;
           }},
          {"two cubes",
           [] {
             return dravik::test::join_disjoint(flipped_cube(2, true), flipped_cube(1, false), 3, 0,
                                                0);
           }},
          {"cube.mesh", [] { return real_mesh("cube.mesh"); }},
          {"sphere.mesh", [] { return real_mesh("sphere.mesh"); }},
          {"part.mesh", [] { return real_mesh("part.mesh"); }},
          {"part.mesh half inward", [] { return real_flipped("part.mesh"); }}};
}

// Face-to-face links must be symmetric and join faces that share the linked edge.
std::string check_face_links(KernelMesh& m) {
  constexpr int edge[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  for (int f = 1; f <= m.nface; ++f)
    for (int i = 1; i <= 3; ++i) {
      const int g = m.link(i, f);
      if (g <= 0) return "free edge on a closed surface";
      const std::set<int> e{m.face(edge[i - 1][0], f), m.face(edge[i - 1][1], f)};
      int back = 0;
      for (int j = 1; j <= 3; ++j)
        if (m.link(j, g) == f &&
            std::set<int>{m.face(edge[j - 1][0], g), m.face(edge[j - 1][1], g)} == e)
          ++back;
      if (back != 1) return "face link not symmetric";
    }
  return "";
}

std::string run_chkitface(KernelMesh& m, int& ierro) {
  int ndimn = 3, nnode = 4, one = 1;
  return dravik::test::capture_stdout([&] {
    chkitface(&ndimn, &nnode, &one, &m.nface, m.bface.data(), m.fsufa.data(), m.lfasu.data(),
              &m.nelem, m.intmat.data(), m.esuel.data(), &ierro);
  });
}

TEST(HashBuilders, GiveAnOutwardSymmetricDatabaseOnEveryMesh) {
  for (const auto& c : meshes()) {
    KernelMesh m = c.make();
    // Count the faces that point into their tetrahedron before the build.
    KernelMesh ref = m;
    std::array<int, 5> counts{};
    std::string out =
        dravik::test::capture_stdout([&] { counts = dravik::test::build_with_hash(m); });
    EXPECT_EQ(out, "") << c.name;
    EXPECT_EQ(counts[0], m.nface) << c.name << ": faces without neighbour";
    EXPECT_EQ(counts[1], 0) << c.name;
    EXPECT_EQ(counts[3], 0) << c.name;
    EXPECT_EQ(counts[4], 0) << c.name;
    int changed = 0;
    for (int f = 1; f <= m.nface; ++f)
      if (m.face(2, f) != ref.face(2, f)) ++changed;
    EXPECT_EQ(counts[2], changed) << c.name;
    EXPECT_EQ(dravik::test::check_database(m), "") << c.name;
    int ierro = -1;
    EXPECT_EQ(run_chkitface(m, ierro), "") << c.name;
    EXPECT_EQ(ierro, 0) << c.name;

    int nnode = 4, npoi2 = 2 * m.npoin, nfac3 = 3 * m.nface, nridg = -1;
    std::vector<int> head(npoi2), link(nfac3);
    invoif(&nnode, &npoi2, &nfac3, &m.nface, m.bface.data(), m.fsufa.data(), head.data(),
           link.data(), &nridg);
    EXPECT_EQ(nridg, 0) << c.name;
    EXPECT_EQ(check_face_links(m), "") << c.name;
  }
}

TEST(Invois3, GivesTheSameDatabaseAsTheHashBuilders) {
  for (const auto& c : meshes()) {
    KernelMesh m = c.make();
    KernelMesh h = m;
    dravik::test::build_with_hash(h);
    int nnode = 4, mpoin = m.npoin + 2, melem = m.nelem, mesup = 4 * m.nelem, mfsup = 3 * m.nface,
        icor = -1;
    std::vector<int> esup1(mesup), esup2(m.npoin + 1), fsup1(mfsup), lface(m.nface);
    m.fsufa.assign(4 * m.nface, 0);
    std::string out = dravik::test::capture_stdout([&] {
      invois3(&nnode, &mpoin, &m.npoin, &melem, &m.nelem, &m.nface, &mesup, &mfsup, m.intmat.data(),
              m.esuel.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), esup1.data(),
              esup2.data(), fsup1.data(), lface.data(), &icor);
    });
    EXPECT_EQ(icor, 0) << c.name;
    EXPECT_EQ(m.esuel, h.esuel) << c.name;
    for (int f = 1; f <= m.nface; ++f) ASSERT_EQ(m.face(4, f), h.face(4, f)) << c.name;
    EXPECT_EQ(dravik::test::check_database(m), "") << c.name;
    EXPECT_EQ(check_face_links(m), "") << c.name;
    int ierro = -1;
    EXPECT_EQ(run_chkitface(m, ierro), "") << c.name;
    EXPECT_EQ(ierro, 0);
    // The tail of the report, and the re-orientation count when faces were turned.
    EXPECT_NE(out.find("\n  neigh. data struct.\n"), std::string::npos) << out;
    int changed = 0;
    KernelMesh orig = c.make();
    for (int f = 1; f <= m.nface; ++f)
      if (m.face(2, f) != orig.face(2, f) || m.face(1, f) != orig.face(1, f)) ++changed;
    if (changed > 0)
      EXPECT_NE(out.find("  ## INFO: INVOIS3: "), std::string::npos) << c.name;
    else
      EXPECT_EQ(out.find("RE-ORIENTED"), std::string::npos) << c.name;
  }
}

// The face between tetrahedra ie and je (face k of ie), in ie's local order when `own`.
void add_internal_face(KernelMesh& m, int ie, int k, bool own) {
  int v[3];
  for (int s = 0; s < 3; ++s) v[s] = m.tet(dravik::kernel::lnofa[k - 1][s], ie);
  if (!own) std::swap(v[1], v[2]);
  m.bface.insert(m.bface.end(), {v[0], v[1], v[2], 0});
  m.lfasu.push_back(9);
  ++m.nface;
  m.reset_links();
}

// A face of tetrahedron 1 that has a neighbour, and that neighbour.
std::pair<int, int> shared_face(const KernelMesh& m) {
  const auto nb = dravik::test::brute_neighbours(m);
  for (int k = 1; k <= 4; ++k)
    if (nb[k - 1] > 0) return {k, nb[k - 1]};
  return {0, 0};
}

TEST(HashBuilders, InternalFaceIsNamedByBothTetrahedra) {
  for (bool own : {true, false}) {
    KernelMesh m = dravik::test::make_cube(1);
    const auto [k, je] = shared_face(m);
    add_internal_face(m, 1, k, own);
    const int f = m.nface;
    std::array<int, 5> c{};
    dravik::test::capture_stdout([&] { c = dravik::test::build_with_hash(m); });
    EXPECT_EQ(c[3], 1);
    EXPECT_EQ(c[4], 0);
    EXPECT_EQ(m.vois(k, 1), -f);
    EXPECT_EQ(std::count(m.esuel.begin(), m.esuel.end(), -f), 2);
    EXPECT_EQ(std::set<int>({m.face(4, f), m.link(4, f)}), std::set<int>({1, je}));
    // The check leaves a correct internal face alone and repairs swapped tetrahedra.
    int ierro = -1;
    std::string out = run_chkitface(m, ierro);
    EXPECT_EQ(ierro, 0);
    if (own) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_NE(out.find("  ## WARNING : CHKITFACE: RE-ASSIGNING TET FOR INTERNAL SURFACE "),
                std::string::npos);
      EXPECT_EQ(m.face(4, f), 1);
    }
    out = run_chkitface(m, ierro);
    EXPECT_EQ(out, "");
  }
}

TEST(HashBuilders, MissingAndUnattachedFacesAreCountedAndRemoved) {
  KernelMesh m = dravik::test::make_cube(2);
  // Drop the last face; put a face of no tetrahedron first.
  m.bface.resize(4 * (m.nface - 1));
  m.lfasu.pop_back();
  m.bface.insert(m.bface.begin(), {1, 2, m.npoin, 0});
  m.lfasu.insert(m.lfasu.begin(), 7);
  m.reset_links();
  std::array<int, 5> c{};
  std::string out = dravik::test::capture_stdout([&] { c = dravik::test::build_with_hash(m); });
  EXPECT_EQ(c[1], 1);
  EXPECT_EQ(c[4], 1);
  EXPECT_NE(out.find("  ## ERROR : TETRAHEDRON  "), std::string::npos);
  EXPECT_NE(out.find(" IS MISSING "), std::string::npos);
  int nnode = 4, nface = m.nface;
  std::vector<int> lface(m.nface);
  const int second = m.face(1, 2);
  cmpdisface(&nnode, &nface, &m.nelem, m.bface.data(), m.fsufa.data(), m.lfasu.data(), lface.data(),
             m.esuel.data());
  EXPECT_EQ(nface, m.nface - 1);
  EXPECT_EQ(lface[0], 0);
  EXPECT_EQ(lface[1], 1);
  EXPECT_EQ(m.face(1, 1), second);
  // Every named face still holds the vertices of the tetrahedron face that names it.
  m.nface = nface;
  m.bface.resize(4 * nface);
  m.lfasu.resize(nface);
  std::string err = dravik::test::check_database(m);
  EXPECT_NE(err.find("has no neighbour and no boundary face"), std::string::npos);
  EXPECT_EQ(err.find("is not face"), std::string::npos) << err;
}

TEST(HashBuilders, NeighbourThatDoesNotNameBackIsReportedAndLeft) {
  KernelMesh m = dravik::test::make_cube(1);
  const auto [k, je] = shared_face(m);
  add_internal_face(m, 1, k, true);
  int nnode = 4, npoi3 = 3 * m.npoin, nele4 = 4 * m.nelem, nfac = 0;
  std::vector<int> head(npoi3), link(nele4);
  invois(&nnode, &npoi3, &m.nelem, &nele4, m.intmat.data(), m.esuel.data(), head.data(),
         link.data(), &nfac);
  for (int l = 1; l <= 4; ++l)
    if (m.vois(l, je) == 1) m.vois(l, je) = 0;
  int nmiss, nreor, nintf, ndisc;
  std::string out = dravik::test::capture_stdout([&] {
    tetofa(&nnode, &npoi3, &m.nelem, &m.nface, m.intmat.data(), m.esuel.data(), m.bface.data(),
           m.fsufa.data(), head.data(), link.data(), &nmiss, &nreor, &nintf, &ndisc);
  });
  EXPECT_NE(out.find("  ## ERRO: INVOIS(INTERNAL): INVALID TOPO (1) "), std::string::npos);
  EXPECT_EQ(m.vois(k, 1), je);        // untouched
  EXPECT_EQ(m.face(4, m.nface), je);  // later attached from je's side as a plain face

  // A neighbour beyond the tetrahedra names nothing back: the same report, nothing read.
  m.reset_links();
  invois(&nnode, &npoi3, &m.nelem, &nele4, m.intmat.data(), m.esuel.data(), head.data(),
         link.data(), &nfac);
  m.vois(k, 1) = m.nelem + 1000;
  out = dravik::test::capture_stdout([&] {
    tetofa(&nnode, &npoi3, &m.nelem, &m.nface, m.intmat.data(), m.esuel.data(), m.bface.data(),
           m.fsufa.data(), head.data(), link.data(), &nmiss, &nreor, &nintf, &ndisc);
  });
  EXPECT_NE(out.find("  ## ERRO: INVOIS(INTERNAL): INVALID TOPO (1) "), std::string::npos);
  EXPECT_EQ(m.vois(k, 1), m.nelem + 1000);
}

// A cone whose apex has `nring` surface edges to a ring of vertices.
KernelMesh cone(int nring) {
  KernelMesh m;
  m.npoin = nring + 2;
  m.coord = {0, 0, 1, 0, 0, 0};  // apex 1, centre 2
  for (int i = 0; i < nring; ++i) {
    const double a = 2 * M_PI * i / nring;
    m.coord.insert(m.coord.end(), {std::cos(a), std::sin(a), 0});
  }
  for (int i = 0; i < nring; ++i) {
    m.intmat.insert(m.intmat.end(), {1, 2, 3 + i, 3 + (i + 1) % nring});
    ++m.nelem;
    if (dravik::test::tet_volume6(m, m.nelem) < 0) std::swap(m.tet(3, m.nelem), m.tet(4, m.nelem));
  }
  dravik::test::add_boundary_faces(m, 1);
  return m;
}

// Two tetrahedra that share only the edge (1,2).
KernelMesh bowtie() {
  KernelMesh m;
  m.npoin = 6;
  m.coord = {0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, -1, 0, 0, -1, -1, 0};
  m.intmat = {1, 2, 3, 4, 1, 2, 5, 6};
  m.nelem = 2;
  for (int ie = 1; ie <= 2; ++ie)
    if (dravik::test::tet_volume6(m, ie) < 0) std::swap(m.tet(3, ie), m.tet(4, ie));
  dravik::test::add_boundary_faces(m, 1);
  return m;
}

int run_invois3(KernelMesh& m, std::string& out, int& icor) {
  int nnode = 4, mpoin = m.npoin + 2, mesup = 4 * m.nelem, mfsup = 3 * m.nface;
  std::vector<int> esup1(mesup), esup2(m.npoin + 1), fsup1(mfsup), lface(m.nface);
  int code = 0;
  out = dravik::test::capture_stdout([&] {
    code = dravik::catch_exit([&] {
      invois3(&nnode, &mpoin, &m.npoin, &m.nelem, &m.nelem, &m.nface, &mesup, &mfsup,
              m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(),
              esup1.data(), esup2.data(), fsup1.data(), lface.data(), &icor);
    });
  });
  return code;
}

TEST(Invois3, BadInputEndsTheRunThroughTheFatalExit) {
  struct Case {
    const char* name;
    std::function<KernelMesh()> make;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {"missing face",
       [] {
         KernelMesh m = dravik::test::make_cube(1);
         m.bface.resize(4 * --m.nface);
         m.lfasu.pop_back();
         m.reset_links();
         return m;
       },
       DRAVIK_EXIT_TOPOLOGY, "  ## ERROR: INVOIS3: A BOUNDARY FACE NOT FOUND "},
      {"non-manifold edge", bowtie, DRAVIK_EXIT_TOPOLOGY,
       "  ## WARNING: IVOIS3: NON MANIFOLD SURFACE "},
      {"2001 edges at a vertex", [] { return cone(2001); }, DRAVIK_EXIT_BUFFER,
       "  ## ERROR: IVOIS3: INCREASE MHASH         2000\n  RE-COMPILATION REQUIRED "},
      {"2000 edges at a vertex", [] { return cone(2000); }, 0, "  neigh. data struct."},
  };
  for (const auto& c : cases) {
    KernelMesh m = c.make();
    std::string out;
    int icor = -1;
    EXPECT_EQ(run_invois3(m, out, icor), c.code) << c.name;
    EXPECT_NE(out.find(c.text), std::string::npos) << c.name << "\n" << out;
  }
}

TEST(Invois3, ReferenceConflictsAndFloatingEdgesAreReportedAndAccepted) {
  KernelMesh m = dravik::test::make_cube(1);
  m.lfasu[0] = 0;
  // A triangle of three new vertices: no tetrahedron, three free edges.
  m.coord.insert(m.coord.end(), {5, 5, 5, 6, 5, 5, 5, 6, 5});
  m.npoin += 3;
  m.bface.insert(m.bface.end(), {m.npoin - 2, m.npoin - 1, m.npoin, 0});
  m.lfasu.push_back(3);
  ++m.nface;
  m.reset_links();
  std::string out;
  int icor = -1;
  EXPECT_EQ(run_invois3(m, out, icor), 0);
  EXPECT_EQ(icor, 1);
  EXPECT_NE(out.find("  ## ERROR: INVOIS3: WRONG FACE REFERENCE "), std::string::npos) << out;
  EXPECT_NE(out.find("  ## ERROR: INVOIS3: A FACE WITH NO TET "), std::string::npos);
  EXPECT_NE(out.find("  ## WARNING: IVOIS3: SOME FLOATING EDGES \n  NUNBER OF EDGES            3"),
            std::string::npos)
      << out;
  EXPECT_EQ(m.face(4, m.nface), 0);

  // The same lone triangle carrying a stale owner beyond the tetrahedra: it has no owner.
  m.face(4, m.nface) = m.nelem + 1000;
  EXPECT_EQ(run_invois3(m, out, icor), 0);
  EXPECT_NE(out.find("  ## ERROR: INVOIS3: A FACE WITH NO TET "), std::string::npos) << out;
  EXPECT_EQ(out.find("WRONG FACE-TET POINTER"), std::string::npos) << out;
  EXPECT_EQ(m.face(4, m.nface), 0);
}

struct EntryArrays {
  std::vector<int> base, lpoin, pmark, lelem, lface, bconi;
  int mark = 7;
};

int run_inimsh(KernelMesh& m, int mpoin, EntryArrays& a, std::string& out) {
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, zero = 0, nboun = 2;
  a.base.assign(m.npoin, 0);
  a.lpoin.assign(m.npoin, 0);
  a.pmark.assign(m.npoin, 9);
  a.lelem.assign(m.nelem, 9);
  a.lface.assign(m.nface, 9);
  int code = 0;
  out = dravik::test::capture_stdout([&] {
    code = dravik::catch_exit([&] {
      kr_inimsh(&ndimn, &nnode, &nconi, &nconr, &mpoin, &m.nelem, &m.nface, &nboun, &zero, &zero,
                &m.npoin, &m.nelem, &m.nface, &nboun, m.coord.data(), m.intmat.data(),
                m.esuel.data(), m.bface.data(), m.lfasu.data(), m.fsufa.data(), a.bconi.data(),
                nullptr, &zero, &zero, &zero, &zero, &zero, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, a.base.data(), a.lpoin.data(), a.pmark.data(), a.lelem.data(),
                a.lface.data(), &a.mark, nullptr, nullptr, nullptr);
    });
  });
  return code;
}

TEST(KernelEntry, NeedsTwoFreeVertexSlotsAndRepairsBoundaryKinds) {
  KernelMesh m = dravik::test::make_cube(1);
  EntryArrays a;
  a.bconi = {1, 0, 0, 5, 0, 0, 2, 0, 0, -2, 0, 0};
  std::string out;
  EXPECT_EQ(run_inimsh(m, m.npoin + 1, a, out), DRAVIK_EXIT_MEMORY);
  EXPECT_EQ(out, "  ## ERROR: KR_INIMSH: NOT ENOUGH MEMORY\n  INCREASE MPOIN            9\n");
  EXPECT_EQ(run_inimsh(m, m.npoin + 2, a, out), 0);
  EXPECT_NE(out.find("  ## ERROR: KR_INIMSH: BOUNDARY POINT CDT INVALID \n  BCONI "),
            std::string::npos);
  EXPECT_EQ(a.bconi[3], 2);
  EXPECT_EQ(a.bconi[9], -2);
  EXPECT_EQ(a.mark, 1);
  for (int i = 0; i < m.npoin; ++i) EXPECT_EQ(a.lpoin[i], i + 1);
  EXPECT_EQ(std::count(a.pmark.begin(), a.pmark.end(), 0), m.npoin);
  EXPECT_EQ(std::count(a.lelem.begin(), a.lelem.end(), 0), m.nelem);
  EXPECT_EQ(std::count(a.lface.begin(), a.lface.end(), 0), m.nface);
  // Every vertex has a tetrahedron that holds it.
  for (int ip = 1; ip <= m.npoin; ++ip) {
    const int ie = a.base[ip - 1];
    ASSERT_GE(ie, 1);
    EXPECT_NE(std::find(&m.tet(1, ie), &m.tet(1, ie) + 4, ip), &m.tet(1, ie) + 4);
  }
}

// One number in the arrays that points outside them is refused at the door, before any of
// them is followed or base is written (every kind of number is checked in the common tests).
TEST(KernelEntry, RefusesNumbersOutsideTheArraysBeforeFollowingAny) {
  using dravik::ffmt::I;
  // Each case corrupts the mesh and returns the report it expects after "INVALID ".
  const std::vector<std::function<std::string(KernelMesh&)>> cases = {
      [](KernelMesh& m) {
        m.tet(2, 3) = m.npoin + 1;
        return "VERTEX NUMBER" + I(m.npoin + 1, 12) + " IN ELEMENT" + I(3, 12) + " SLOT" +
               I(2, 12) + " NPOIN" + I(m.npoin, 12);
      },
      [](KernelMesh& m) {
        m.vois(3, 5) = -m.nface - 9;
        return "NEIGHBOUR" + I(-m.nface - 9, 12) + " IN ELEMENT" + I(5, 12) + " SLOT" + I(3, 12) +
               " NFACE" + I(m.nface, 12);
      },
      [](KernelMesh& m) {
        m.link(4, 8) = -1;
        return "SECOND ELEMENT" + I(-1, 12) + " IN FACE" + I(8, 12) + " SLOT" + I(4, 12) +
               " NELEM" + I(m.nelem, 12);
      },
  };
  for (const auto& corrupt : cases) {
    KernelMesh m = dravik::test::make_cube(1);
    dravik::test::build_with_hash(m);
    const std::string report = corrupt(m);
    EntryArrays a;
    a.bconi = {1, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0};
    std::string out;
    EXPECT_EQ(run_inimsh(m, m.npoin + 2, a, out), DRAVIK_EXIT_TOPOLOGY) << report;
    EXPECT_EQ(out, "  ## ERROR: KR_INIMSH: INVALID " + report + "\n");
    EXPECT_EQ(std::count(a.base.begin(), a.base.end(), 0), m.npoin) << report;
    EXPECT_EQ(std::count(a.lpoin.begin(), a.lpoin.end(), 0), m.npoin) << report;
  }

  // Stale numbers in deleted slots are no error.
  KernelMesh m = dravik::test::make_cube(1);
  dravik::test::build_with_hash(m);
  m.tet(1, 4) = -4;
  m.tet(3, 4) = m.npoin + 100;
  m.vois(2, 4) = m.nelem + 100;
  m.face(1, 9) = 0;
  m.face(2, 9) = -1;
  m.face(4, 9) = m.nelem + 3;
  m.link(3, 9) = m.nface + 3;
  EntryArrays a;
  a.bconi = {1, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0};
  std::string out;
  EXPECT_EQ(run_inimsh(m, m.npoin + 2, a, out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(a.mark, 1);
}

TEST(TriangleComparison, CmpfacFaminAndDeclink) {
  std::vector<int> intmat{1, 2, 3, 4, 3, 2, 1, 5};
  int nnode = 4, nelem = 2, f1 = 4, e1 = 1, f2 = 4, e2 = 2, f3 = 1;
  EXPECT_EQ(cmpfac(&nnode, &nelem, intmat.data(), &f1, &e1, &f2, &e2), 1);
  EXPECT_EQ(cmpfac(&nnode, &nelem, intmat.data(), &f3, &e1, &f2, &e2), 0);
  int t[4] = {2, 7, 5, 9}, one = 1, two = 2;
  EXPECT_EQ(famin(&one, t), 5);
  EXPECT_EQ(famin(&two, t), 2);
  std::vector<int> esuel(8), head(15), link(8);
  int npoi3 = 15, nele4 = 8, nfac = 0, key = 6;
  invois(&nnode, &npoi3, &nelem, &nele4, intmat.data(), esuel.data(), head.data(), link.data(),
         &nfac);
  EXPECT_EQ(nfac, 6);
  std::string out = dravik::test::capture_stdout([&] {
    declink(&nnode, &nelem, intmat.data(), esuel.data(), &key, &npoi3, &nele4, head.data(),
            link.data());
  });
  EXPECT_NE(
      out.find(" *** ie,ifa            2           4  face            3           2           1"),
      std::string::npos)
      << out;
}

}  // namespace
