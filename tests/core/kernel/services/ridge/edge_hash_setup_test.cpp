// Filling the boundary-edge hash at mesh input, alone and in the load sequence with ridge and
// corner detection on a real mesh.
#include "core/kernel/services/ridge/edge_hash_setup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "boundary_fixture.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/normals/vertex_normals.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/services/ridge/ridge_detection.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::test {
namespace {

void setglohshefr(BoundaryMesh& b) {
  kr_setglohshefr(b.izor(), &b.nnode, &b.m.nface, b.m.bface.data(), b.m.fsufa.data(),
                  b.m.lfasu.data());
}
void setglohshefrtyp1(BoundaryMesh& b) {
  kr_setglohshefrtyp1(b.izor(), &b.nnode, &b.nconi, &b.m.npoin, &b.nboun, &b.m.nface,
                      b.lpoib.data(), b.bconi.data(), b.m.bface.data(), b.m.fsufa.data(),
                      b.m.lfasu.data());
}
void enter(BoundaryMesh& b, int p, int q, int typ) {
  int edge[4] = {p, q, typ, 0}, ierro = 0;
  glovaddhashefr(b.izor(), edge, &ierro);
  ASSERT_EQ(ierro, 0);
}
// Type of every surface edge (-1 when absent), and how many of each type.
std::map<int, int> type_counts(BoundaryMesh& b) {
  std::map<int, int> n;
  for (const auto& [p, q] : b.surface_edges()) ++n[b.type_of(p, q)];
  return n;
}

TEST(EdgeHashSetup, ClosedSurfaceOfOneReferenceIsAllSmooth) {
  BoundaryMesh b(make_cube(2));
  std::fill(b.m.lfasu.begin(), b.m.lfasu.end(), 1);
  const auto before = b.bconi;
  setglohshefrtyp1(b);
  EXPECT_EQ(b.hash_size(), 0);
  setglohshefr(b);
  const int nedge = static_cast<int>(b.surface_edges().size());
  EXPECT_EQ(b.hash_size(), nedge);  // each edge once
  EXPECT_EQ(type_counts(b), (std::map<int, int>{{0, nedge}}));
  EXPECT_EQ(b.bconi, before);
}

TEST(EdgeHashSetup, BorderBetweenTwoReferencesBecomesALine) {
  BoundaryMesh b(make_cube(2));
  for (int& r : b.m.lfasu) r = r == 5 ? 1 : 2;  // the bottom against the rest
  setglohshefrtyp1(b);
  EXPECT_EQ(b.hash_size(), 8);
  for (int ip = 1; ip <= b.m.npoin; ++ip) {
    if (!b.lpoib[ip - 1]) continue;
    const double* x = b.m.xyz(ip);
    const bool border = x[2] == 0 && (x[0] == 0 || x[0] == 1 || x[1] == 0 || x[1] == 1);
    EXPECT_EQ(b.kind(ip), border ? 1 : 2) << ip;
    if (border) {
      EXPECT_EQ(b.con(2, ip), 2) << ip;
    }
  }
  const auto records = b.bconi;
  setglohshefr(b);
  EXPECT_EQ(b.bconi, records);
  const auto n = type_counts(b);
  EXPECT_EQ(n.at(1), 8);
  EXPECT_EQ(n.count(-1), 0u);
}

TEST(EdgeHashSetup, FreeEdgesAreRidgesOnlyForTheFullPass) {
  KernelMesh m;
  for (int i = 0; i < 4; ++i) m.add_point(i % 2, i / 2, 0);
  m.add_face(1, 2, 4, 1);
  m.add_face(1, 4, 3, 2);  // the diagonal separates two references
  m.reset_links();
  BoundaryMesh b(std::move(m));
  setglohshefrtyp1(b);
  EXPECT_EQ(b.type_of(1, 4), 1);
  EXPECT_EQ(b.hash_size(), 1);  // never the free edges
  b.m.lfasu = {1, 1};
  int p = 1, q = 4, fnd = 0, typ = 0;
  glotyphashefr(b.izor(), &p, &q, &fnd, &typ);  // present as smooth, now inside one surface
  setglohshefr(b);
  EXPECT_EQ(b.hash_size(), 5);
  for (const auto& e : {std::pair{1, 2}, {2, 4}, {3, 4}, {1, 3}})
    EXPECT_EQ(b.type_of(e.first, e.second), 1);
  EXPECT_EQ(b.type_of(1, 4), 0);
  b.m.lfasu = {1, 2};
  setglohshefr(b);  // a smooth entry between two references is raised
  EXPECT_EQ(b.type_of(1, 4), 1);
}

TEST(EdgeHashSetup, MultiConnectedEdgesAreLeftToMeshInput) {
  KernelMesh m;
  const int a = m.add_point(0, 0, 0), c = m.add_point(1, 0, 0);
  for (const double y : {-1.0, 1.0}) m.add_point(0.5, y, 0);
  m.add_point(0.5, 0, 1);
  m.add_face(c, a, 3, 1);
  m.add_face(a, c, 4, 2);
  m.add_face(a, c, 5, 3);
  m.reset_links();
  BoundaryMesh b(std::move(m));
  brute_face_links(b.m);
  setglohshefrtyp1(b);
  EXPECT_EQ(b.hash_size(), 0);
  setglohshefr(b);
  EXPECT_EQ(b.type_of(a, c), -1);
  EXPECT_EQ(b.hash_size(), 6);  // the free edges, as ridges
  enter(b, a, c, 2);
  setglohshefr(b);
  EXPECT_EQ(b.type_of(a, c), 2);
}

TEST(EdgeHashSetup, EndWithoutRecordKeepsNone) {
  BoundaryMesh b(make_cube(1));
  const int v = b.m.face(1, 1);
  const int ib = b.lpoib[v - 1];
  b.lpoib[v - 1] = 0;
  setglohshefrtyp1(b);
  EXPECT_EQ(b.hash_size(), 12);  // the cube edges, every one entered
  EXPECT_EQ(b.lpoib[v - 1], 0);
  EXPECT_EQ(b.bconi[b.nconi * (ib - 1) + 3], 2);  // its old record is untouched
  for (int ip = 1; ip <= b.m.npoin; ++ip)
    if (ip != v) {
      EXPECT_EQ(b.kind(ip), 0) << ip;  // three line edges: corners
    }
}

TEST(EdgeHashSetup, NothingToDoOrNowhereToPutIt) {
  BoundaryMesh b(make_cube(1));
  const int zero = 0;
  kr_setglohshefr(b.izor(), &b.nnode, &zero, b.m.bface.data(), b.m.fsufa.data(), b.m.lfasu.data());
  EXPECT_EQ(b.hash_size(), 0);
  glofreehashefr(b.izor());
  const auto records = b.bconi;
  setglohshefrtyp1(b);
  setglohshefr(b);
  EXPECT_EQ(b.bconi, records);
  EXPECT_EQ(b.type_of(1, 2), -1);
}

// The run's address space capped just above what it uses, so that the hash cannot take its
// next block of entries.
void cap_address_space() {
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t used = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE);
  const rlimit lim{used + (1 << 20), used + (1 << 20)};
  setrlimit(RLIMIT_AS, &lim);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(EdgeHashSetupDeathTest, AFullHashEndsTheRunWithTheMemoryCode) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve the address space";
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const bool typ1 : {false, true}) {
    EXPECT_EXIT(
        {
          BoundaryMesh b(make_cube(1), 3);  // room for 4 entries before the hash must grow
          int code = 0;
          const std::string out = capture_stdout([&] {
            cap_address_space();
            code = catch_exit([&] { typ1 ? setglohshefrtyp1(b) : setglohshefr(b); });
          });
          std::fputs(out.c_str(), stderr);
          std::fflush(stderr);
          _exit(code);
        },
        testing::ExitedWithCode(DRAVIK_EXIT_MEMORY),
        typ1 ? "FULL HASH TABLE.*KR_SETGLOHSHEFRTYP1: ERROR +1\n  CANNOT ADD EDGE "
             : "FULL HASH TABLE.*KR_SETGLOHSHEFR: ERROR +1\n  CANNOT ADD EDGE ");
  }
}

// The load sequence of mesh input on cube.mesh (ridge tolerance 160), with or without the
// file's edges entered first.
struct Loaded {
  BoundaryMesh b;
  int nridg = -1, ncorn = -1, nedge = 0;
  std::vector<int> inpoed;
  explicit Loaded(KernelMesh m) : b(std::move(m)) {}
};

void load_sequence(Loaded& l, bool file_edges) {
  BoundaryMesh& b = l.b;
  if (file_edges)
    for (const auto& e : read_file_edges("cube.mesh")) enter(b, e[0], e[1], 1);
  capture_stdout([&] {
    kr_cheapnor2(&b.ndimn, &b.nnode, &b.nconi, &b.nconr, &b.m.npoin, &b.m.nface, &b.nboun,
                 b.m.coord.data(), b.m.bface.data(), b.m.lfasu.data(), b.rface.data(),
                 b.bconi.data(), b.bconr.data(), &b.m.mark, b.pmark.data(), b.lpoib.data());
  });
  int nsurf = 0, tag = 0;
  const double angtol = 160;
  kr_addridge(b.izor(), &b.ndimn, &b.nnode, &b.nconi, &b.mboun, &b.nboun, &b.m.npoin, &b.m.nface,
              &nsurf, b.m.coord.data(), b.lpoib.data(), b.bconi.data(), b.m.bface.data(),
              b.m.fsufa.data(), b.m.lfasu.data(), b.rface.data(), &tag, &l.nridg, &angtol);
}

std::map<int, int> kinds(BoundaryMesh& b) {
  std::map<int, int> n;
  for (int ip = 1; ip <= b.m.npoin; ++ip)
    if (b.lpoib[ip - 1]) ++n[b.kind(ip)];
  return n;
}

void rest_of_sequence(Loaded& l) {
  BoundaryMesh& b = l.b;
  setglohshefrtyp1(b);
  int medge = 200, ierro = 0;
  l.inpoed.assign(4 * medge, 0);
  std::vector<int> lref(medge), letyp(medge), lhelp(b.nboun);
  glogetdlines(b.izor(), &b.m.npoin, &medge, &l.nedge, l.inpoed.data(), lref.data(), letyp.data(),
               &ierro);
  ASSERT_EQ(ierro, 0);
  kr_addcorner(&b.ndimn, &b.nconi, &b.nboun, &b.m.npoin, &l.nedge, b.m.coord.data(), b.lpoib.data(),
               b.bconi.data(), l.inpoed.data(), nullptr, nullptr, lhelp.data(), &l.ncorn);
  setglohshefr(b);
}

TEST(EdgeHashSetup, LoadSequenceOnTheCubeFile) {
  KernelMesh m;
  ASSERT_EQ(read_mesh(data_path("cube.mesh"), m), "");
  Loaded l(std::move(m));
  BoundaryMesh& b = l.b;
  load_sequence(l, false);
  EXPECT_EQ(l.nridg, 48);
  EXPECT_EQ(b.hash_size(), 48);
  const std::map<int, int> line_kinds{{0, 8}, {1, 36}, {2, b.nboun - 44}};
  EXPECT_EQ(kinds(b), line_kinds);
  for (int ip = 1; ip <= b.m.npoin; ++ip)
    if (b.lpoib[ip - 1] && b.kind(ip) == 1) {
      EXPECT_EQ(b.con(2, ip), 2);
    }

  rest_of_sequence(l);
  EXPECT_EQ(l.nedge, 48);
  EXPECT_EQ(l.ncorn, 0);
  EXPECT_EQ(kinds(b), line_kinds);
  EXPECT_EQ(b.hash_size(), 381);
  EXPECT_EQ(type_counts(b), (std::map<int, int>{{0, 333}, {1, 48}}));
  // Each line point has two typed edges.
  std::map<int, int> typed_at;
  for (const auto& [p, q] : b.surface_edges())
    if (b.type_of(p, q) == 1) ++typed_at[p], ++typed_at[q];
  for (int ip = 1; ip <= b.m.npoin; ++ip)
    if (b.lpoib[ip - 1] && b.kind(ip) == 1) {
      EXPECT_EQ(typed_at[ip], 2) << ip;
    }
  int ierro = 0;
  capture_stdout([&] {
    for (int f = 1; f <= b.m.nface; ++f) {
      int icall = 1, ip = 0, one = 0;
      checkhashefr0(b.izor(), &icall, &ip, &b.nnode, &f, &b.m.npoin, &b.m.nface, b.lpoib.data(),
                    b.m.bface.data(), b.m.fsufa.data(), b.m.lfasu.data(), &one);
      ierro |= one;
    }
  });
  EXPECT_EQ(ierro, 0);

  // Cut at the corners, the positive links chain the 12 cube edges of 4 segments each.
  kr_splitlin(&b.nconi, &b.m.npoin, &b.nboun, &l.nedge, b.lpoib.data(), b.bconi.data(),
              l.inpoed.data());
  auto ed = [&](int j, int e) { return l.inpoed[4 * (e - 1) + j - 1]; };
  std::vector<bool> seen(l.nedge + 1, false);
  int lines = 0;
  for (int e = 1; e <= l.nedge; ++e) {
    if (seen[e] || (ed(3, e) > 0 && ed(4, e) > 0)) continue;  // start at a cut end
    int n = 0, from = 0, w = e;
    while (w > 0 && !seen[w]) {
      seen[w] = true;
      ++n;
      const int to = ed(3, w) > 0 && ed(3, w) != from ? ed(3, w) : ed(4, w);
      from = w;
      w = to;
    }
    EXPECT_EQ(n, 4) << e;
    ++lines;
  }
  EXPECT_EQ(lines, 12);
  EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), 48);
}

TEST(EdgeHashSetup, LoadSequenceWithTheFileEdgesFirst) {
  KernelMesh m;
  ASSERT_EQ(read_mesh(data_path("cube.mesh"), m), "");
  ASSERT_EQ(read_file_edges("cube.mesh").size(), 48u);
  Loaded l(std::move(m));
  load_sequence(l, true);
  EXPECT_EQ(l.nridg, 0);
  rest_of_sequence(l);
  EXPECT_EQ(l.nedge, 48);
  EXPECT_EQ(l.b.hash_size(), 381);
  EXPECT_EQ(type_counts(l.b), (std::map<int, int>{{0, 333}, {1, 48}}));
}

}  // namespace
}  // namespace dravik::test
