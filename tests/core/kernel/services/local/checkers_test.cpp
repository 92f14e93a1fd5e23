// The neighbour-database checkers of one tetrahedron, on sound meshes and on a table of
// broken databases.
#include "core/kernel/services/local/checkers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/kernel_state.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

struct Result {
  int ierro;
  std::string out;
};

Result check(LinkedMesh& d, int ie, bool strict, const std::string& sub = "CHKTEST") {
  Result r{-1, ""};
  KernelMesh& m = d.m;
  r.out = capture_stdout([&] {
    auto fn = strict ? chkvoi2 : chkvoi;
    fn(sub.data(), &d.ndimn, &d.nnode, &m.npoin, &m.nelem, &m.nface, m.coord.data(),
       m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), &ie,
       &r.ierro, static_cast<int>(sub.size()));
  });
  return r;
}

// A tetrahedron with exactly one boundary face, its local face number and the face.
struct Site {
  int ie, k, f;
};
Site one_boundary_face(KernelMesh& m) {
  for (int ie = 1; ie <= m.nelem; ++ie) {
    int nb = 0, k0 = 0;
    for (int k = 1; k <= 4; ++k)
      if (m.vois(k, ie) < 0) ++nb, k0 = k;
    if (nb == 1) return {ie, k0, -m.vois(k0, ie)};
  }
  return {0, 0, 0};
}
// The first interior face of ie: its local number and the neighbour.
std::pair<int, int> interior_face(KernelMesh& m, int ie) {
  for (int k = 1; k <= 4; ++k)
    if (m.vois(k, ie) > 0) return {k, m.vois(k, ie)};
  return {0, 0};
}
int slot_of(KernelMesh& m, int je, int ie) {
  for (int l = 1; l <= 4; ++l)
    if (m.vois(l, je) == ie) return l;
  return 0;
}
int link_slot(KernelMesh& m, int g, int f) {
  for (int l = 1; l <= 3; ++l)
    if (m.link(l, g) == f) return l;
  return 0;
}
// Moves g's link to f into another of g's slots.
void misplace_back_link(KernelMesh& m, int f, int edge) {
  const int g = m.link(edge, f), l = link_slot(m, g, f);
  std::swap(m.link(l, g), m.link(l % 3 + 1, g));
}

TEST(Chkvoi, SoundMeshesAreSilent) {
  for (const char* name : {"cube", "part.mesh"}) {
    KernelMesh km = make_cube(2);
    if (std::string(name) != "cube") {
      ASSERT_EQ(read_mesh(data_path(name), km), "");
    }
    LinkedMesh d(std::move(km));
    ASSERT_EQ(check_database(d.m), "");
    for (bool strict : {false, true})
      for (int ie = 1; ie <= d.m.nelem; ++ie) {
        const Result r = check(d, ie, strict);
        ASSERT_EQ(r.ierro, 0) << name << " tet " << ie << "\n" << r.out;
        ASSERT_EQ(r.out, "");
      }
  }
}

TEST(Chkvoi, OutOfRangeOrDeletedTetIsNotExamined) {
  LinkedMesh d(make_cube(1));
  const int ie = 2;
  for (int k = 1; k <= 4; ++k) d.m.vois(k, ie) = 0;  // would be report 6 if looked at
  for (int itet : {0, -3, d.m.nelem + 1})
    for (bool strict : {false, true}) {
      const Result r = check(d, itet, strict);
      EXPECT_EQ(r.ierro, 0);
      EXPECT_EQ(r.out, "");
    }
  d.m.tet(1, ie) = 0;
  for (bool strict : {false, true}) {
    const Result r = check(d, ie, strict);
    EXPECT_EQ(r.ierro, 0);
    EXPECT_EQ(r.out, "");
  }
}

// A broken database, the tetrahedron to check and what each routine must and must not say.
struct Case {
  const char* what;
  std::function<int(KernelMesh&)> corrupt;  // returns the tetrahedron to check
  int ierro, ierro2;                        // chkvoi, chkvoi2
  std::vector<std::string> says, says2, never;
};

TEST(Chkvoi, BrokenDatabasesAreReported) {
  const std::vector<Case> cases = {
      {"neighbour does not name the tet back",
       [](KernelMesh& m) {
         auto [k, je] = interior_face(m, 1);
         m.vois(slot_of(m, je, 1), je) = 0;
         return 1;
       },
       1,
       1,
       {"  ## ERROR: CHKVOI: UN-SYMMETRIC VOIS DATA BASE \n", "  Tet  = ["},
       {"  ## ERROR: CHKVOI2: UN-SYMMETRIC VOIS DATA BASE \n"},
       {"NOT IN RIGHT PLACE"}},
      {"neighbour names the tet through another face",
       [](KernelMesh& m) {
         auto [k, je] = interior_face(m, 1);
         const int l = slot_of(m, je, 1);
         std::swap(m.vois(l, je), m.vois(l % 4 + 1, je));
         return 1;
       },
       1,
       1,
       {"  ## ERROR: CHKVOI: A NEIG. FOUND BUT NOT IN RIGHT PLACE ",
        "  ## ERROR: CHKVOI: UN-SYMMETRIC VOIS DATA BASE "},
       {"  ## ERROR: CHKVOI2: A NEIG. FOUND BUT NOT IN RIGHT PLACE ",
        "  ## ERROR: CHKVOI2: UN-SYMMETRIC VOIS DATA BASE "},
       {}},
      {"no neighbour on the first face",
       [](KernelMesh& m) {
         for (int k = 1; k <= 4; ++k) m.vois(k, 1) = 0;
         return 1;
       },
       1,
       1,
       {"  ## ERROR: WRONG FACE POINTER OR VOIS "},
       {"  ## ERROR: CHKVOI2: WRONG FACE POINTER OR VOIS "},
       {}},
      {"boundary face with other vertices",
       [](KernelMesh& m) {
         const Site s = one_boundary_face(m);
         m.face(1, s.f) = m.tet(s.k, s.ie);
         return s.ie;
       },
       0,
       1,
       {},
       {"  ## ERROR: CHKVOI2: WRONG FACE/TET POINTER FOR TET/FACE "},
       {}},
      {"free edge",
       [](KernelMesh& m) {
         const Site s = one_boundary_face(m);
         const int g = m.link(1, s.f);
         m.link(link_slot(m, g, s.f), g) = 0;
         m.link(1, s.f) = 0;
         return s.ie;
       },
       0,
       1,
       {},
       {"  ## ERROR: CHKVOI2: INVALID NEIGBOR \n", "  Face = ["},
       {}},
      {"two neighbours link back through other edges",
       [](KernelMesh& m) {
         const Site s = one_boundary_face(m);
         misplace_back_link(m, s.f, 1);
         misplace_back_link(m, s.f, 3);
         return s.ie;
       },
       1,
       1,
       {"  ## ERROR: CHKVOI: A NEIG. FOUND BUT NOT IN RIGHT PLACE ",
        "  ## ERROR: CHKVOI: UN-SYMMETRIC DATA BASE FOR FACE\n"},
       {"  ## ERROR: CHKVOI2: UN-SYMMETRIC DATA BASE FOR FACE\n"},
       {}},
      {"face owned by another tet, edge links still examined",
       [](KernelMesh& m) {
         const Site s = one_boundary_face(m);
         m.face(4, s.f) = interior_face(m, s.ie).second;
         misplace_back_link(m, s.f, 2);
         return s.ie;
       },
       1,
       1,
       {"  ## ERROR: CHKVOI: WRONG FACE/TET POINTER FOR TET/FACE ",
        "  ## ERROR: CHKVOI: UN-SYMMETRIC DATA BASE FOR FACE"},
       {"  ## ERROR: CHKVOI2: WRONG FACE/TET POINTER FOR TET/FACE ",
        "  ## ERROR: CHKVOI2: UN-SYMMETRIC DATA BASE FOR FACE"},
       {}},
      {"named face deleted",
       [](KernelMesh& m) {
         const Site s = one_boundary_face(m);
         m.face(1, s.f) = 0;
         return s.ie;
       },
       1,
       1,
       {"  ## ERROR: FACE POINTER TO A DELETED FACE "},
       {"  ## ERROR: CHKVOI2: WRONG FACE/TET POINTER FOR TET/FACE "},
       {}},
      {"second tet of the face deleted",
       [](KernelMesh& m) {
         const Site s = one_boundary_face(m);
         int other = m.nelem;  // neither the tet nor one of its neighbours
         while (other == s.ie || slot_of(m, s.ie, other) != 0) --other;
         m.link(4, s.f) = other;
         m.tet(1, other) = 0;
         return s.ie;
       },
       1,
       0,
       {"  ## ERROR: FACE POINTER TO A DELETED TET "},
       {},
       {}},
      {"edge link to a deleted face",
       [](KernelMesh& m) {
         const Site s = one_boundary_face(m);
         m.face(1, m.link(2, s.f)) = 0;
         return s.ie;
       },
       1,
       1,
       {"  ## ERROR: CHKVOI: INVALID POINTER TO FACE, POINTER TO A DELETED FACE "},
       {"  ## ERROR: CHKVOI2: INVALID POINTER TO FACE, POINTER TO A DELETED FACE "},
       {}},
      {"edge link to the face itself",
       [](KernelMesh& m) {
         const Site s = one_boundary_face(m);
         m.link(2, s.f) = s.f;
         return s.ie;
       },
       0,
       1,
       {},
       {"  ## ERROR: CHKVOI2: INVALID NEIGBOR SAME NUMBER "},
       {}},
      {"interior neighbour beyond the tet count",
       [](KernelMesh& m) {
         m.vois(interior_face(m, 1).first, 1) = m.nelem + 7;
         return 1;
       },
       1,
       1,
       {"  ## ERROR: CHKVOI: UN-SYMMETRIC VOIS DATA BASE "},
       {},
       {}},
      {"boundary face beyond the face count",
       [](KernelMesh& m) {
         const Site s = one_boundary_face(m);
         m.vois(s.k, s.ie) = -(m.nface + 3);
         return s.ie;
       },
       1,
       1,
       {"  ## ERROR: WRONG FACE POINTER OR VOIS "},
       {"  ## ERROR: CHKVOI2: WRONG FACE POINTER OR VOIS "},
       {}},
      {"edge link and owner beyond the counts",
       [](KernelMesh& m) {
         const Site s = one_boundary_face(m);
         m.link(1, s.f) = m.nface + 2;
         m.face(4, s.f) = m.nelem + 9;
         return s.ie;
       },
       1,
       1,
       {"  ## ERROR: CHKVOI: WRONG FACE/TET POINTER FOR TET/FACE ",
        "  ## ERROR: CHKVOI: INVALID NEIGBOR OUT OF BOUND "},
       {"  ## ERROR: CHKVOI2: INVALID NEIGBOR OUT OF BOUND "},
       {}},
  };
  for (const Case& c : cases)
    for (bool strict : {false, true}) {
      LinkedMesh d(make_cube(2));
      const int ie = c.corrupt(d.m);
      ASSERT_GE(ie, 1) << c.what;
      const Result r = check(d, ie, strict);
      const int want = strict ? c.ierro2 : c.ierro;
      EXPECT_EQ(r.ierro, want) << c.what << (strict ? " (chkvoi2)\n" : " (chkvoi)\n") << r.out;
      for (const auto& s : strict ? c.says2 : c.says)
        EXPECT_NE(r.out.find(s), std::string::npos) << c.what << ": no [" << s << "]\n" << r.out;
      for (const auto& s : c.never) EXPECT_EQ(r.out.find(s), std::string::npos) << c.what;
      const std::string closing = strict ? "  ## ERROR CATHED BY CHKVOI2 (NONE BLOCKING) CHKTEST\n"
                                         : "  ## ERROR CATCHED BY CHKVOI (BLOCKING) CHKTEST\n";
      EXPECT_EQ(occurrences(r.out, closing), want) << c.what << "\n" << r.out;
      if (want == 0) {
        EXPECT_EQ(r.out, "") << c.what;
      }
    }
}

TEST(Chkvoi, OrderOfReportsAndOneClosingLine) {
  LinkedMesh d(make_cube(2));
  KernelMesh& m = d.m;
  const Site s = one_boundary_face(m);
  auto [k, je] = interior_face(m, s.ie);
  const int l = slot_of(m, je, s.ie);
  std::swap(m.vois(l, je), m.vois(l % 4 + 1, je));  // report 1 then 2
  misplace_back_link(m, s.f, 1);                    // report 8 then 9
  const Result r = check(d, s.ie, false, "INSCAVITY");
  EXPECT_EQ(r.ierro, 1);
  const size_t r1 = r.out.find("A NEIG. FOUND BUT NOT IN RIGHT PLACE");
  const size_t r2 = r.out.find("UN-SYMMETRIC VOIS DATA BASE");
  const size_t r9 = r.out.find("UN-SYMMETRIC DATA BASE FOR FACE");
  ASSERT_NE(r1, std::string::npos);
  EXPECT_LT(r1, r2);
  EXPECT_NE(r9, std::string::npos);
  EXPECT_EQ(occurrences(r.out, "CATCHED BY CHKVOI"), 1);
  // The closing line is the last line and carries the caller's label.
  const std::string tail = "  ## ERROR CATCHED BY CHKVOI (BLOCKING) INSCAVITY\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

TEST(Chkvoi, DebugMeshOnlyWhenDebugging) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string dir = temp_dir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::remove("debug.meshb");
  LinkedMesh d(make_cube(2));
  for (int k = 1; k <= 4; ++k) d.m.vois(k, 3) = 0;
  EXPECT_EQ(check(d, 3, false).ierro, 1);
  EXPECT_EQ(access("debug.meshb", F_OK), -1) << "dumped on a default run";
  const int saved = dbugf;
  dbugf = 1;
  const Result r = check(d, 3, true);
  dbugf = saved;
  EXPECT_EQ(r.ierro, 1);
  EXPECT_NE(r.out.find("  % Output debug.meshb Mesh  ndimn=3, mpoin=27, melem=48, mface=48 \n"),
            std::string::npos)
      << r.out;
  KernelMesh back;
  EXPECT_EQ(read_mesh("debug.meshb", back), "");
  EXPECT_EQ(back.npoin, d.m.npoin);
  EXPECT_EQ(back.nelem, d.m.nelem);
  EXPECT_EQ(back.nface, d.m.nface);
  EXPECT_EQ(back.intmat, d.m.intmat);
  EXPECT_EQ(back.lfasu, d.m.lfasu);
  std::remove("debug.meshb");
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
}  // namespace dravik::test
