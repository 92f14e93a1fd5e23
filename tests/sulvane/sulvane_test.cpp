// The plasma-device library as an outside driver calls it, in a folder of its own: option
// scans, the mesh and field read in file order, the refusals of the two adders, the critical
// points with the border point, and the line mesh of level 1 and the border with the domain it
// bounds. No entry ends the process: every failure comes back as a code.
#include "sulvane/sulvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_sizing.h"
#include "tests/support/capture.h"
#include "tests/support/mesh_readback.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::test;

// A line mesh read back (dimension 2 or 3): vertices (x, y), edges (a, b, reference), triangles.
struct LineFile {
  bool ok = false;
  std::vector<std::array<double, 2>> ver;
  std::vector<std::array<int, 3>> edg;
  std::vector<std::array<int, 3>> tri;
};

LineFile read_line_file(const std::string& name) {
  LineFile f;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return f;
  f.ok = dim == 2 || dim == 3;
  f.ver.resize(ZmfStatKwd(h, ZmfVertices));
  f.edg.resize(ZmfStatKwd(h, ZmfEdges));
  f.tri.resize(ZmfStatKwd(h, ZmfTriangles));
  int r = 0;
  if (!f.ver.empty() && ZmfGotoKwd(h, ZmfVertices))
    for (auto& v : f.ver) {
      double z = 0;
      f.ok &= (dim == 2 ? ZmfGetLin(h, ZmfVertices, &v[0], &v[1], &r)
                        : ZmfGetLin(h, ZmfVertices, &v[0], &v[1], &z, &r)) == 1;
    }
  if (!f.edg.empty() && ZmfGotoKwd(h, ZmfEdges))
    for (auto& e : f.edg) f.ok &= ZmfGetLin(h, ZmfEdges, &e[0], &e[1], &e[2]) == 1;
  if (!f.tri.empty() && ZmfGotoKwd(h, ZmfTriangles))
    for (auto& t : f.tri) f.ok &= ZmfGetLin(h, ZmfTriangles, &t[0], &t[1], &t[2], &r) == 1;
  ZmfCloseMesh(h);
  return f;
}

class SulvaneFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    dir_ = temp_dir();
    std::filesystem::copy_file(data_path("square.mesh"), dir_ + "/square.mesh");
    std::filesystem::current_path(dir_);
    square_ = read_mesh_file("square.mesh");
    ASSERT_TRUE(square_.ok);
    ASSERT_EQ(sulvane_IniParser(&o_), 0);
  }
  void TearDown() override {
    sulvane_FreeParser(&o_);
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }

  // The field at the vertices of square.mesh, in file order, as "f.sol".
  void write_field(const std::vector<double>& val) {
    std::ofstream f("f.sol");
    f.precision(17);
    f << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << val.size() << "\n1 1\n";
    for (double v : val) f << v << "\n";
    f << "End\n";
  }
  void write_field(double (*fn)(double, double)) {
    std::vector<double> val;
    for (const auto& v : square_.ver) val.push_back(fn(v[0], v[1]));
    write_field(val);
  }

  // Parses the square and its field with the extra words; the parser's result.
  int parse(std::vector<std::string> extra) {
    std::vector<std::string> words = {"sulvane", "-in", "square.mesh", "-sol", "f.sol",
                                      "-imem",   "1"};
    words.insert(words.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    int code = -1;
    out_ = capture_stdout([&] {
      capture_stderr(
          [&] { code = sulvane_Parser(static_cast<int>(argv.size()), argv.data(), &o_, nullptr); });
    });
    return code;
  }
  int open(std::vector<std::string> extra = {}) {
    const int code = parse(extra);
    if (code != 0) return code;
    int result = -1;
    out_ = capture_stdout([&] { capture_stderr([&] { result = sulvane_OpenMeshSolution(&o_); }); });
    return result;
  }
  int run(const std::function<int()>& op) {
    int result = -1;
    out_ = capture_stdout([&] { result = op(); });
    return result;
  }
  // The vertex of square.mesh nearest (x, y), from 1.
  int nearest(double x, double y) const {
    int best = 0;
    for (size_t i = 1; i < square_.ver.size(); ++i)
      if (std::hypot(square_.ver[i][0] - x, square_.ver[i][1] - y) <
          std::hypot(square_.ver[best][0] - x, square_.ver[best][1] - y))
        best = static_cast<int>(i);
    return best + 1;
  }

  std::filesystem::path home_;
  std::string dir_;
  MeshFile square_;
  Sulvane_Options o_{};
  std::string out_;
};

// ---- Options

struct ScanCase {
  std::vector<std::string> words;
  double isomx, isomn;
  int ipBorder, flags;  // flags: doReeb + 2 doRemeshIso + 4 ExtremalPoints
};

TEST_F(SulvaneFolder, OptionScanTable) {
  const ScanCase cases[] = {
      {{"-iso-max"}, 1e20, -1e20, 0, 0},
      {{"-iso-max", "3.5", "-iso-min", "-2"}, 3.5, -2, 0, 0},
      {{"-iso-min", "-4", "-ip-border"}, 1e20, -4, 0, 0},
      {{"-ip-border", "12.9"}, 1e20, -1e20, 12, 0},
      {{"-ip-border", "1e30"}, 1e20, -1e20, 0, 0},
      {{"-compute-reeb", "-remesh-iso", "-extremal-points"}, 1e20, -1e20, 0, 7},
  };
  for (const auto& c : cases) {
    sulvane_FreeParser(&o_);
    ASSERT_EQ(sulvane_IniParser(&o_), 0);
    ASSERT_EQ(parse(c.words), 0) << c.words[0];
    EXPECT_EQ(o_.isomx, c.isomx) << c.words[0];
    EXPECT_EQ(o_.isomn, c.isomn) << c.words[0];
    EXPECT_EQ(o_.ipBorder, c.ipBorder) << c.words[0];
    EXPECT_EQ(o_.doReeb + 2 * o_.doRemeshIso + 4 * o_.ExtremalPoints, c.flags) << c.words[0];
    EXPECT_STREQ(o_.par.SolNam, "f.sol");
  }
}

int usage_calls = 0;
void count_usage() { ++usage_calls; }

TEST_F(SulvaneFolder, NoInputMeshReturnsTheUsageCode) {
  char name[] = "sulvane";
  char* argv[] = {name, nullptr};
  int code = -1;
  usage_calls = 0;
  capture_stdout(
      [&] { capture_stderr([&] { code = sulvane_Parser(1, argv, &o_, count_usage); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_USAGE);
  EXPECT_EQ(usage_calls, 1);
}

TEST(Sulvane, NullRecordsAreRefusedQuietly) {
  double xyz[3] = {0, 0, 0};
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(sulvane_IniParser(nullptr), 0);
    EXPECT_EQ(sulvane_Parser(0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(sulvane_OpenMeshSolution(nullptr), 1);
    EXPECT_EQ(sulvane_XtremalPoints(nullptr, 0, 1), 1);
    EXPECT_EQ(sulvane_getisoLines(nullptr), 1);
    EXPECT_EQ(sulvane_addmshpoint(nullptr, xyz, 1, 1), 0);
    EXPECT_EQ(sulvane_addmshedge(nullptr, 1, 2, 1), 0);
    sulvane_FreeParser(nullptr);
  });
  EXPECT_EQ(out, "");
}

// ---- Mesh and field

TEST_F(SulvaneFolder, MissingFileNamesReturnTwoWithTheirMessage) {
  EXPECT_EQ(run([&] { return sulvane_OpenMeshSolution(&o_); }), 2);
  EXPECT_EQ(out_, "  ## ERROR: SULVANE_OPENMESHSOLUTION: NO SOLUTION FILE NAME PROVIDED \n");
  o_.par.SolNam = strdup("f.sol");
  EXPECT_EQ(run([&] { return sulvane_OpenMeshSolution(&o_); }), 2);
  EXPECT_EQ(out_, "  ## ERROR: SULVANE_OPENMESHSOLUTION: NO MESH FILE NAME PROVIDED \n");
}

TEST_F(SulvaneFolder, AMissingMeshFileReturnsTheReadersCode) {
  write_field([](double x, double) { return x; });
  ASSERT_EQ(parse({}), 0);
  std::filesystem::remove("square.mesh");
  int code = 0;
  capture_stdout([&] { capture_stderr([&] { code = sulvane_OpenMeshSolution(&o_); }); });
  EXPECT_GE(code, DRAVIK_EXIT_BUFFER);
  // The operations refuse an options record without a mesh.
  EXPECT_EQ(run([&] { return sulvane_getisoLines(&o_); }), DRAVIK_EXIT_USAGE);
}

TEST_F(SulvaneFolder, TheMeshKeepsTheFileNumberingAndTheFieldItsValues) {
  write_field([](double x, double y) { return x + 0.3 * y; });
  ASSERT_EQ(parse({"-in", "other.mesh"}), 0);  // parsed again below: its names are let go
  ASSERT_EQ(open(), 0);
  EXPECT_NE(out_.find("\n  sulvane_OpenMeshSolution : mesh loaded        145 points        248 "
                      "triangles \n"),
            std::string::npos);
  const DravikMesh& m = o_.msh;
  ASSERT_EQ(m.npoin, 145);
  for (int i = 0; i < m.npoin; ++i) {
    EXPECT_EQ(m.coord[i][0], square_.ver[i][0]) << i;
    EXPECT_EQ(m.coord[i][1], square_.ver[i][1]) << i;
    EXPECT_NEAR(m.field[i], square_.ver[i][0] + 0.3 * square_.ver[i][1], 1e-15) << i;
  }
}

// ---- Adders

struct Room {
  int mpoin, mboun, accepted;
};

TEST(Sulvane, AddingAPointRefusesTheLastFreeSlot) {
  for (const Room& c : {Room{4, 10, 3}, Room{10, 3, 2}, Room{1, 1, 0}}) {
    DravikMesh m{};
    dravik_NullifyMesh(&m);
    m.mpoin = c.mpoin, m.mboun = c.mboun, m.mface = m.melem = m.medge = 1;
    capture_stdout([&] { dravik_IniMesh(nullptr, &m); });
    int accepted = 0;
    for (int k = 0; k < 12; ++k) {
      const double xyz[3] = {1.0 * k, 2.0, 0.5};
      accepted += sulvane_addmshpoint(&m, xyz, k % 2, 40 + k);
    }
    EXPECT_EQ(accepted, c.accepted) << c.mpoin << " " << c.mboun;
    EXPECT_EQ(m.npoin, c.accepted);
    EXPECT_EQ(m.nboun, c.accepted);
    if (c.accepted >= 2) {
      EXPECT_EQ(m.lpoib[1], 2);
      EXPECT_EQ(std::vector<int>(m.bconi[1], m.bconi[1] + 6),
                (std::vector<int>{2, 0, 0, 1, 41, 0}));
      EXPECT_EQ(std::vector<double>(m.coord[1], m.coord[1] + 3), (std::vector<double>{1, 2, 0.5}));
      for (double b : m.bconr[1]) EXPECT_EQ(b, 0.0);
    }
    dravik_FreeMesh(&m);
  }
}

TEST(Sulvane, AnEdgeAddedTwiceIsRefusedAsDuplicated) {
  DravikMesh m{};
  dravik_NullifyMesh(&m);
  m.mpoin = m.mboun = 8, m.mface = m.melem = m.medge = 8;
  capture_stdout([&] { dravik_IniMesh(nullptr, &m); });
  int size = 64, nbobj = 8;
  gloinihashefr(&m.imsh, &size, &nbobj);
  const double xyz[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) ASSERT_EQ(sulvane_addmshpoint(&m, xyz, 1, 1), 1);
  std::string out = capture_stdout([&] {
    EXPECT_EQ(sulvane_addmshedge(&m, 2, 1, 7), 1);
    EXPECT_EQ(sulvane_addmshedge(&m, 0, 1, 7), 0);
    EXPECT_EQ(sulvane_addmshedge(&m, 1, 4, 7), 0);
  });
  EXPECT_EQ(out, "");
  out = capture_stdout([&] { EXPECT_EQ(sulvane_addmshedge(&m, 1, 2, 9), 0); });
  EXPECT_EQ(out, " glovaddhashefr: ierro 2 (2 == duplicated) \n");
  int p = 1, q = 2, fnd = 0, ref = 0;
  glofndrefefr(&m.imsh, &p, &q, &fnd, &ref);
  EXPECT_EQ(fnd, 1);
  EXPECT_EQ(ref, 7);
  dravik_FreeMesh(&m);
}

// ---- Critical points and the border point

TEST_F(SulvaneFolder, TheBorderPointJoinsTheListOnlyWhenItIsAVertex) {
  write_field([](double x, double y) { return x + 0.3 * y; });
  const int top = nearest(1, 1), side = nearest(0.1, 0);
  struct Case {
    std::string border;
    int npxmx;
  };
  for (const Case& c : {Case{"0", 1}, Case{"146", 1}, Case{std::to_string(side), 2}}) {
    sulvane_FreeParser(&o_);
    ASSERT_EQ(sulvane_IniParser(&o_), 0);
    ASSERT_EQ(open({"-ip-border", c.border}), 0);
    const int result = run([&] { return sulvane_XtremalPoints(&o_, -1e20, 1e20); });
    ASSERT_EQ(o_.npxmx, c.npxmx) << c.border;
    EXPECT_EQ(o_.lpxmx[0], top);
    EXPECT_EQ(o_.ltxmx[0], 0);
    const LineFile iso = read_line_file("iso.meshb");
    if (c.npxmx == 1) {
      // Only the maximum: no iso-line, so no room in the line mesh and no domain.
      EXPECT_TRUE(iso.edg.empty());
      EXPECT_NE(out_.find(" ## error : sulvane_addmshpoint fails in sulvane_XtremalPoints mpoin "
                          "= 0 nedge = 0\n"),
                std::string::npos);
      EXPECT_EQ(result, DRAVIK_EXIT_ERROR) << out_;
      continue;
    }
    EXPECT_EQ(o_.lpxmx[1], side);
    EXPECT_EQ(o_.ltxmx[1], -1);
    // The iso-line x + 0.3 y = 0.1 from the border point, every edge of rank 2.
    ASSERT_FALSE(iso.edg.empty());
    for (const auto& e : iso.edg) EXPECT_EQ(e[2], 2);
    // An open line bounds no domain: the generator's refusal comes back, the line mesh stays.
    EXPECT_EQ(result, DRAVIK_EXIT_ERROR) << out_;
    EXPECT_TRUE(std::filesystem::exists("reeb-bdry.meshb"));
    EXPECT_FALSE(std::filesystem::exists("reeb-domain.meshb"));
  }
}

// Signed area of the closed polygon made by edges (each vertex in two of them), walked in turn.
double cycle_area(const LineFile& f, const std::vector<std::array<int, 3>>& edges) {
  std::map<int, std::vector<int>> next;
  for (const auto& e : edges) next[e[0]].push_back(e[1]), next[e[1]].push_back(e[0]);
  for (const auto& [v, n] : next)
    if (n.size() != 2) return 0;
  const int first = edges[0][0];
  int prev = first, cur = next[first][0];
  double twice = 0;
  size_t steps = 1;
  auto cross = [&](int a, int b) {
    return f.ver[a - 1][0] * f.ver[b - 1][1] - f.ver[b - 1][0] * f.ver[a - 1][1];
  };
  twice += cross(prev, cur);
  while (cur != first && steps <= edges.size()) {
    const int nxt = next[cur][0] == prev ? next[cur][1] : next[cur][0];
    twice += cross(cur, nxt);
    prev = cur, cur = nxt, ++steps;
  }
  return steps == edges.size() ? 0.5 * twice : 0;
}

TEST_F(SulvaneFolder, TheLevelThroughTheBorderPointBoundsTheMeshedDisk) {
  // A bowl: its minimum at the vertex nearest the centre; the corners, its maxima, lie above the
  // range and stay out.
  write_field([](double x, double y) { return (x - .5) * (x - .5) + (y - .5) * (y - .5); });
  const int c = nearest(0.5, 0.5), v = nearest(0.5, 0.75);
  ASSERT_EQ(open({"-ip-border", std::to_string(v)}), 0);
  ASSERT_EQ(run([&] { return sulvane_XtremalPoints(&o_, -1e20, 0.4); }), 1) << out_;
  ASSERT_EQ(o_.npxmx, 2);
  EXPECT_EQ(o_.lpxmx[0], c);
  EXPECT_EQ(o_.ltxmx[0], 2);
  EXPECT_EQ(o_.lpxmx[1], v);
  EXPECT_EQ(o_.ltxmx[1], -1);

  // The line mesh: the minimum alone, and one closed line of reference 2 through v.
  const LineFile bdry = read_line_file("reeb-bdry.meshb");
  ASSERT_TRUE(bdry.ok);
  ASSERT_GE(bdry.edg.size(), 3u);
  for (const auto& e : bdry.edg) EXPECT_EQ(e[2], 2);
  const std::array<double, 2> centre{square_.ver[c - 1][0], square_.ver[c - 1][1]},
      start{square_.ver[v - 1][0], square_.ver[v - 1][1]};
  EXPECT_EQ(bdry.ver.size(), bdry.edg.size() + 1);
  EXPECT_EQ(bdry.ver[0], centre);
  EXPECT_NE(std::find(bdry.ver.begin(), bdry.ver.end(), start), bdry.ver.end());
  const double inside = std::fabs(cycle_area(bdry, bdry.edg));
  ASSERT_GT(inside, 0.0);

  // The domain: the disk the line bounds, tiled, holding the minimum as a vertex.
  const LineFile dom = read_line_file("reeb-domain.meshb");
  ASSERT_TRUE(dom.ok);
  double area = 0;
  for (const auto& t : dom.tri) {
    const auto &a = dom.ver[t[0] - 1], &b = dom.ver[t[1] - 1], &d = dom.ver[t[2] - 1];
    const double s = 0.5 * ((b[0] - a[0]) * (d[1] - a[1]) - (d[0] - a[0]) * (b[1] - a[1]));
    EXPECT_GT(std::fabs(s), 1e-9);
    area += std::fabs(s);
  }
  EXPECT_NEAR(area, inside, 1e-12);
  EXPECT_NE(std::find(dom.ver.begin(), dom.ver.end(), centre), dom.ver.end());
}

// ---- Level sets and the border

TEST_F(SulvaneFolder, TheBorderAndTheLevelOneLineBoundTheDomain) {
  // 2 at the vertex nearest the centre, 1 on its ring, 0 elsewhere: the level 1 is the ring's
  // outline, made of mesh sides only.
  const int c = nearest(0.5, 0.5);
  std::vector<double> val(square_.ver.size(), 0.0);
  for (const auto& t : square_.tri)
    if (t[0] == c || t[1] == c || t[2] == c)
      for (int v : t) val[v - 1] = 1.0;
  val[c - 1] = 2.0;
  write_field(val);
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(run([&] { return sulvane_getisoLines(&o_); }), 1) << out_;

  const LineFile bdry = read_line_file("reeb-bdry.meshb");
  ASSERT_TRUE(bdry.ok);
  using Side = std::set<std::array<double, 2>>;
  auto side_of = [](const LineFile& f, const std::array<int, 3>& e) {
    return Side{f.ver[e[0] - 1], f.ver[e[1] - 1]};
  };
  std::set<Side> border, ring;
  std::map<int, int> degree;
  for (const auto& e : bdry.edg) {
    ASSERT_TRUE(e[2] == 1000 || e[2] == 1) << e[2];
    if (e[2] == 1000) {
      border.insert(side_of(bdry, e));
    } else {
      ring.insert(side_of(bdry, e));
      ++degree[e[0]], ++degree[e[1]];
    }
  }
  // The 40 sides of the square file, each once.
  std::set<Side> expected;
  for (const auto& t : square_.tri)
    for (int j = 0; j < 3; ++j) {
      const int a = t[(j + 1) % 3], b = t[(j + 2) % 3];
      int shared = 0;
      for (const auto& u : square_.tri)
        for (int i = 0; i < 3; ++i)
          shared += (u[i] == a && (u[(i + 1) % 3] == b || u[(i + 2) % 3] == b)) ? 1 : 0;
      if (shared == 1)
        expected.insert(Side{std::array<double, 2>{square_.ver[a - 1][0], square_.ver[a - 1][1]},
                             std::array<double, 2>{square_.ver[b - 1][0], square_.ver[b - 1][1]}});
    }
  EXPECT_EQ(expected.size(), 40u);
  EXPECT_EQ(border, expected);
  EXPECT_EQ(std::count_if(bdry.edg.begin(), bdry.edg.end(), [](auto& e) { return e[2] == 1000; }),
            40);
  // The ring: a closed polygon, every vertex in two of its sides, around the centre vertex.
  ASSERT_GE(ring.size(), 3u);
  for (const auto& [v, d] : degree) EXPECT_EQ(d, 2) << v;

  // The ring: the vertices around the centre, with the area of the triangles they close.
  std::set<std::array<double, 2>> around, on_ring;
  double star = 0;
  for (const auto& t : square_.tri) {
    if (t[0] != c && t[1] != c && t[2] != c) continue;
    const auto &a = square_.ver[t[0] - 1], &b = square_.ver[t[1] - 1], &d = square_.ver[t[2] - 1];
    star += 0.5 * std::fabs((b[0] - a[0]) * (d[1] - a[1]) - (d[0] - a[0]) * (b[1] - a[1]));
    for (int v : t)
      if (v != c) around.insert({square_.ver[v - 1][0], square_.ver[v - 1][1]});
  }
  for (const Side& s : ring) on_ring.insert(s.begin(), s.end());
  EXPECT_EQ(on_ring, around);
  EXPECT_EQ(ring.size(), around.size());

  // The domain: the square without the ring's inside, tiled in one orientation.
  const LineFile dom = read_line_file("reeb-domain.meshb");
  ASSERT_TRUE(dom.ok);
  ASSERT_FALSE(dom.tri.empty());
  double area = 0;
  int positive = 0;
  for (const auto& t : dom.tri) {
    const auto &a = dom.ver[t[0] - 1], &b = dom.ver[t[1] - 1], &d = dom.ver[t[2] - 1];
    const double s = 0.5 * ((b[0] - a[0]) * (d[1] - a[1]) - (d[0] - a[0]) * (b[1] - a[1]));
    EXPECT_GT(std::fabs(s), 1e-9);
    positive += s > 0 ? 1 : 0;
    area += std::fabs(s);
  }
  EXPECT_NEAR(area, 1.0 - star, 1e-12);
  EXPECT_TRUE(positive == 0 || positive == static_cast<int>(dom.tri.size()));
}

TEST_F(SulvaneFolder, NoLevelLineLeavesNoRoomAndNoDomain) {
  write_field([](double x, double y) { return 0.5 + 0.1 * x - 0.2 * y; });
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(run([&] { return sulvane_getisoLines(&o_); }), DRAVIK_EXIT_ERROR);
  // Every border vertex copy refused (no room at all), each once per side it ends.
  EXPECT_NE(out_.find(" ## error : sulvane_addmshpoint fails in sulvane_XtremalPoints mpoin = 0 "
                      "nedge = 0 \n"),
            std::string::npos);
  const LineFile bdry = read_line_file("reeb-bdry.meshb");
  EXPECT_TRUE(bdry.ok);
  EXPECT_TRUE(bdry.ver.empty() && bdry.edg.empty());
  EXPECT_FALSE(std::filesystem::exists("reeb-domain.meshb"));
}

}  // namespace
