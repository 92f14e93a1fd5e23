// The whole-mesh topology check and the numbering of the lines of the ridge edges.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/mesh/hash_ridges.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

struct Result {
  int ierro;
  std::string out;
};

Result checktopo(LinkedMesh& d) {
  KernelMesh& m = d.m;
  Result r{-1, ""};
  r.out = capture_stdout([&] {
    ::checktopo(d.izor(), &d.ndimn, &d.nnode, &m.npoin, &m.nface, &m.nelem, m.coord.data(),
                d.lpoib.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), m.intmat.data(),
                m.esuel.data(), &r.ierro);
  });
  return r;
}

TEST(Checktopo, SoundMeshesPass) {
  for (const char* name : {"cube", "cube.mesh", "part.mesh"}) {
    KernelMesh km = make_cube(3);
    if (std::string(name) != "cube") {
      ASSERT_EQ(read_mesh(data_path(name), km), "");
    }
    LinkedMesh d(std::move(km));
    const Result r = checktopo(d);
    EXPECT_EQ(r.ierro, 0) << name << "\n" << r.out;
    EXPECT_EQ(r.out, "") << name;
  }
}

struct Case {
  const char* what;
  std::function<void(LinkedMesh&)> corrupt;
  std::vector<std::string> says;
};

TEST(Checktopo, BrokenDatabasesAreReported) {
  const std::vector<Case> cases = {
      {"neighbours not symmetric (faces sound)",
       [](LinkedMesh& d) {
         for (int ie : {5, 9}) {  // two broken tetrahedra: the check stops at the first
           int k = 1;
           while (d.m.vois(k, ie) <= 0) ++k;
           const int je = d.m.vois(k, ie);
           for (int l = 1; l <= 4; ++l)
             if (d.m.vois(l, je) == ie) d.m.vois(l, je) = je == 1 ? 2 : 1;
         }
       },
       {"  ## ERROR: CHKVOI: UN-SYMMETRIC VOIS DATA BASE ",
        "  ## ERROR CATCHED BY CHKVOI (BLOCKING) CHKTOPO\n"}},
      {"wrong owner of a boundary face",
       [](LinkedMesh& d) {
         const int f = 7, owner = d.m.face(4, f);
         d.m.face(4, f) = owner == 1 ? 2 : 1;
       },
       {"  ## ERROR: CHKVOI: WRONG FACE/TET POINTER FOR TET/FACE "}},
      {"ridge edge missing from the hash",
       [](LinkedMesh& d) {
         auto [a, b] = *d.typed_edges().begin();
         int old[4], ierro = 0;
         gloremhashefr(d.izor(), &a, &b, old, &ierro);
       },
       {"  ## ERROR: CHECKHASHEFR: MISSING EDGE "}},
      {"face vertex that is no boundary vertex",
       [](LinkedMesh& d) { d.lpoib[d.m.face(3, 4) - 1] = 0; },
       {"INVALID SURFACE POINT ", "  NO VALID BOUNDARY STRUCTURE "}},
  };
  for (const Case& c : cases) {
    LinkedMesh d(make_cube(3));
    c.corrupt(d);
    const Result r = checktopo(d);
    EXPECT_EQ(r.ierro, 1) << c.what << "\n" << r.out;
    for (const auto& s : c.says)
      EXPECT_NE(r.out.find(s), std::string::npos) << c.what << ": no [" << s << "]\n" << r.out;
    EXPECT_LE(occurrences(r.out, "CATCHED BY CHKVOI"), 1) << c.what;
  }
}

// Ridge edges of the record with their corners marked as at mesh input, then numbered.
struct Numbered {
  int nedge = 0, lines = 0;
  std::string out;
  std::map<int, std::vector<std::pair<int, int>>> by_ref;  // reference -> edges
};

Numbered number_lines(LinkedMesh& d, bool corners) {
  int medge = 4 * d.m.nface, nedge = 0, ierro = 0;
  std::vector<int> inpoed(4 * medge), ledge(medge), ledg1(medge), ledg2(medge);
  if (corners) {
    glogetdlines(d.izor(), &d.m.npoin, &medge, &nedge, inpoed.data(), ledg1.data(), ledg2.data(),
                 &ierro);
    std::vector<int> lhelp(d.nboun);
    int ncorn = 0;
    kr_addcorner(&d.ndimn, &d.nconi, &d.nboun, &d.m.npoin, &nedge, d.m.coord.data(), d.lpoib.data(),
                 d.bconi.data(), inpoed.data(), nullptr, nullptr, lhelp.data(), &ncorn);
  }
  Numbered n;
  n.out = capture_stdout([&] {
    kro_setrefline(d.izor(), &d.nconi, &d.m.npoin, &d.nboun, &medge, &n.nedge, d.bconi.data(),
                   d.lpoib.data(), inpoed.data(), ledge.data(), ledg1.data(), ledg2.data());
  });
  for (auto [a, b] : d.typed_edges()) {
    int fnd = 0, ref = -1;
    glofndrefefr(d.izor(), &a, &b, &fnd, &ref);
    n.by_ref[ref].push_back({a, b});
  }
  n.lines = static_cast<int>(n.by_ref.size());
  return n;
}

// Each reference's edges form one line: a path between two corners with line points inside,
// or a loop of line points. Returns "" or what is wrong.
std::string check_lines(LinkedMesh& d, const Numbered& n) {
  std::string err;
  for (const auto& [ref, edges] : n.by_ref) {
    if (ref < 1) err += "edge without reference\n";
    std::map<int, int> degree;
    for (auto [a, b] : edges) ++degree[a], ++degree[b];
    int ends = 0;
    for (auto [v, k] : degree) {
      if (k == 1) {
        ++ends;
        if (d.kind(v) != 0) err += "line " + std::to_string(ref) + " ends at a line point\n";
      } else if (k == 2) {
        if (d.kind(v) == 0) err += "line " + std::to_string(ref) + " runs through a corner\n";
      } else {
        err += "line " + std::to_string(ref) + " branches\n";
      }
    }
    if (ends != 0 && ends != 2) err += "line " + std::to_string(ref) + " is not one chain\n";
    // One chain: edges = vertices - 1 (path) or vertices (loop).
    if (static_cast<int>(edges.size()) != static_cast<int>(degree.size()) - (ends == 2 ? 1 : 0))
      err += "line " + std::to_string(ref) + " is not connected\n";
  }
  return err;
}

TEST(SetRefLine, CubeRidgesGiveTwelveLinesCornerToCorner) {
  LinkedMesh d(make_cube(3));
  const Numbered n = number_lines(d, true);
  EXPECT_EQ(n.nedge, 36);
  EXPECT_EQ(n.lines, 12);
  EXPECT_EQ(n.out,
            "  --- GENERATION OF REFERENCES OF LINES FROM EDGES  \n          12  LINES CREATED \n");
  EXPECT_EQ(check_lines(d, n), "");
  EXPECT_EQ(n.by_ref.begin()->first, 1);
  EXPECT_EQ(n.by_ref.rbegin()->first, 12);
}

TEST(SetRefLine, PartGetsLinesFromCornerToCornerAndLoops) {
  KernelMesh km;
  ASSERT_EQ(read_mesh(data_path("part.mesh"), km), "");
  LinkedMesh d(std::move(km));
  const Numbered n = number_lines(d, true);
  EXPECT_EQ(check_lines(d, n), "");
  // The box's twelve edges and the two circles where the hole meets the box.
  EXPECT_EQ(n.lines, 14);
  int loops = 0;
  for (const auto& [ref, edges] : n.by_ref) {
    std::set<int> v;
    for (auto [a, b] : edges) v.insert(a), v.insert(b);
    if (v.size() == edges.size()) ++loops;
  }
  EXPECT_EQ(loops, 2);
  EXPECT_NE(n.out.find("          14  LINES CREATED \n"), std::string::npos) << n.out;
}

TEST(SetRefLine, ClosedLoopWithoutCornersIsOneLine) {
  // Two references: the top of the box against the rest. Its border is a square loop.
  KernelMesh km = make_cube(2);
  for (int& r : km.lfasu) r = r == 6 ? 2 : 1;
  LinkedMesh d(std::move(km));
  Numbered n = number_lines(d, false);  // no corner marked: one closed line
  EXPECT_EQ(n.lines, 1);
  EXPECT_NE(n.out.find("           1  LINES CREATED \n"), std::string::npos) << n.out;
  EXPECT_EQ(check_lines(d, n), "");
  LinkedMesh g([] {
    KernelMesh k = make_cube(2);
    for (int& r : k.lfasu) r = r == 6 ? 2 : 1;
    return k;
  }());
  n = number_lines(g, true);  // right-angle turns at the four corners
  EXPECT_EQ(n.lines, 4);
  EXPECT_EQ(check_lines(g, n), "");
}

TEST(SetRefLine, EdgeListTooSmallIsACapacityOverflow) {
  LinkedMesh d(make_cube(2));
  int medge = 10, nedge = 0;
  std::vector<int> inpoed(4 * medge), ledge(medge), ledg1(medge), ledg2(medge);
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = catch_exit([&] {
      kro_setrefline(d.izor(), &d.nconi, &d.m.npoin, &d.nboun, &medge, &nedge, d.bconi.data(),
                     d.lpoib.data(), inpoed.data(), ledge.data(), ledg1.data(), ledg2.data());
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(out.find("  RE-COMPILATION NEEDED \n"), std::string::npos) << out;
}

}  // namespace
}  // namespace dravik::test
