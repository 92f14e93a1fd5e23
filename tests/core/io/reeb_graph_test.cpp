// The Reeb-graph text file read into its vertex and arc lists, and the graph written on its
// surface as corners and numbered edges.
#include "core/io/reeb_graph.h"

#include "section_reader.h"
#include "writer_fixture.h"

namespace {

using section_test::read_sections;
using section_test::Rows;
using writer_test::exists;
using writer_test::len_of;
using writer_test::tmp;

struct Graph {
  int npoin = -9, nedge = -9;
  std::vector<int> lpoin = std::vector<int>(2 * 4, 77);
  std::vector<int> edge = std::vector<int>(2 * 3, 77);
  std::string out;
};

Graph read_graph(const std::string& path, int mpoin = 4, int medge = 3) {
  Graph g;
  g.out = dravik::test::capture_stdout([&] {
    read_reebgraph(path.c_str(), &mpoin, &g.npoin, &medge, &g.nedge, g.lpoin.data(),
                   g.edge.data(), len_of(path));
  });
  return g;
}

std::string graph_file(const std::string& leaf, const std::string& text) {
  const std::string path = tmp(leaf);
  trellio_test::write_text(path, text);
  return path;
}

TEST(ReebGraphReader, ReadsVerticesKindsAndArcs) {
  const std::string path =
      graph_file("reeb_ok.txt", "4\n17 Max\n40 Min\n  3 s 9\tr\n3\n1 2\n2 3 4\n1\n");
  const Graph g = read_graph(path);
  EXPECT_EQ(g.npoin, 4);
  EXPECT_EQ(g.nedge, 3);
  EXPECT_EQ(g.lpoin, (std::vector<int>{17, 2, 40, 0, 3, 1, 9, -1}));
  EXPECT_EQ(g.edge, (std::vector<int>{1, 2, 2, 3, 4, 1}));
  EXPECT_EQ(g.out, "  % " + path + " OPENED \n");
}

TEST(ReebGraphReader, OddCasesLeaveTheCountsAsTheyShould) {
  struct Case {
    const char* what;
    std::string text;
    int npoin, nedge;
    std::vector<int> lpoin;  // empty: not checked
    const char* line;        // expected after the OPENED line
  };
  const std::vector<int> untouched(8, 77);
  const std::vector<Case> cases = {
      {"empty graph", "0\n0\n", 0, 0, untouched, ""},
      {"unknown word keeps the code", "2\n17 max\n40 Min\n1\n1 2\n", 2, 1,
       {17, 77, 40, 0, 77, 77, 77, 77}, ""},
      {"a word longer than any kind", "1\n5 " + std::string(80, 'M') + "\n0\n", 1, 0,
       {5, 77, 77, 77, 77, 77, 77, 77}, ""},
      {"too many vertices", "5\n1 r\n2 r\n3 r\n4 r\n5 r\n0\n", 0, 0, untouched,
       "  ## WARNING: READ_REEBGRAPH: TOO MANY VERTICES ==> INCREASE LOCAL MEMORY \n"},
      {"too many arcs keeps the vertices", "2\n1 r\n2 s\n4\n1 2\n1 2\n1 2\n1 2\n", 2, 0,
       {1, -1, 2, 1, 77, 77, 77, 77},
       "  ## WARNING: READ_REEBGRAPH: TOO MANY EDGES ==> INCREASE LOCAL MEMORY \n"},
      {"truncated vertices", "3\n1 r\n2\n", 0, 0, {},
       "  ## ERROR: READ_REEBGRAPH: INCOMPLETE VERTEX DATA \n"},
      {"no count", "", 0, 0, {}, "  ## ERROR: READ_REEBGRAPH: INCOMPLETE VERTEX DATA \n"},
      {"negative vertex count", "-2\n0\n", 0, 0, {},
       "  ## ERROR: READ_REEBGRAPH: INCOMPLETE VERTEX DATA \n"},
      {"truncated arcs", "2\n1 r\n2 s\n2\n1 2\n2\n", 0, 0, {},
       "  ## ERROR: READ_REEBGRAPH: INCOMPLETE EDGE DATA \n"},
      {"missing arc count", "2\n1 r\n2 s\n", 0, 0, {},
       "  ## ERROR: READ_REEBGRAPH: INCOMPLETE EDGE DATA \n"},
      {"arc end beyond the list", "2\n1 r\n2 s\n1\n1 3\n", 0, 0, {},
       "  ## ERROR: READ_REEBGRAPH: INCOMPLETE EDGE DATA \n"},
      {"arc end 0", "2\n1 r\n2 s\n1\n0 1\n", 0, 0, {},
       "  ## ERROR: READ_REEBGRAPH: INCOMPLETE EDGE DATA \n"},
      {"not a number", "2\n1 r\nx s\n0\n", 0, 0, {},
       "  ## ERROR: READ_REEBGRAPH: INCOMPLETE VERTEX DATA \n"}};
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = graph_file("reeb_" + std::to_string(k++) + ".txt", c.text);
    const Graph g = read_graph(path);
    EXPECT_EQ(g.npoin, c.npoin);
    EXPECT_EQ(g.nedge, c.nedge);
    if (!c.lpoin.empty()) {
      EXPECT_EQ(g.lpoin, c.lpoin);
    }
    EXPECT_EQ(g.out, "  % " + path + " OPENED \n" + c.line);
  }
}

TEST(ReebGraphReader, AMissingFileGivesEmptyListsSilently) {
  const Graph g = read_graph(tmp("no_such_reeb.txt"));
  EXPECT_EQ(g.npoin, 0);
  EXPECT_EQ(g.nedge, 0);
  EXPECT_EQ(g.out, "");
}

// The same read tells its caller what stopped the file being a graph, the row and the line (a
// row spreads over lines as its items do), and a kind word it did not know though it read on.
TEST(ReebGraphReader, TellsWhereTheFileStopsBeingAGraph) {
  using R = dravik::detail::ReebGraphRead;
  const struct {
    const char* text;
    R::Kind kind;
    int row, rows, line;
  } cases[] = {
      {"2\n17 Max\n40 Min\n1\n1 2\n", R::kWhole, 0, 0, 0},
      {"", R::kNoVertexCount, 0, 0, 1},
      {"2\n1 r\n\n\nx s\n0\n", R::kBadVertex, 2, 2, 5},
      {"2\n1 r\n2 max\n0\n", R::kUnknownKind, 2, 2, 3},
      {"2\n1 r\n2 s\n", R::kNoArcCount, 0, 0, 4},
      {"2\n1 r\n2 s\n2\n1 2\n2\n3\n", R::kBadArc, 2, 2, 7},
      {"5\n1 r\n2 r\n3 r\n4 r\n5 r\n0\n", R::kTooManyVertices, 0, 5, 1},
      {"2\n1 r\n2 s\n4\n1 2\n", R::kTooManyArcs, 0, 4, 4},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = graph_file("reeb_how_" + std::to_string(k++) + ".txt", c.text);
    int npoin = -1, nedge = -1;
    std::vector<int> lpoin(8), edge(6);
    R how;
    dravik::test::capture_stdout([&] {
      how = dravik::detail::read_reeb_graph(path.c_str(), 4, &npoin, 3, &nedge, lpoin.data(),
                                            edge.data());
    });
    EXPECT_EQ(how.kind, c.kind);
    EXPECT_EQ(how.row, c.row);
    EXPECT_EQ(how.rows, c.rows);
    if (c.kind != R::kWhole) {
      EXPECT_EQ(how.line, c.line);
    }
  }
}

// A square of two triangles on 50 vertices, with the graph read above written on it.
struct ReebMesh {
  int ndimn = 3, mpoin = 50, mface = 2, nrpoi = 2, nredg = 1;
  std::vector<double> coord = std::vector<double>(3 * 50);
  std::vector<int> bface = {1, 2, 17, 9, 2, 40, 17, 9};
  std::vector<int> lfasu = {5, 6};
  std::vector<int> rpoin = {17, 2, 40, 0};
  std::vector<int> redge = {1, 2};
  ReebMesh() {
    for (std::size_t i = 0; i < coord.size(); ++i) coord[i] = i / 3.0;
  }
  int write(const std::string& name) {
    return zmfwrtmshreeb(name.c_str(), &ndimn, &mpoin, &mface, coord.data(), bface.data(),
                         lfasu.data(), &nrpoi, &nredg, rpoin.data(), redge.data(), len_of(name));
  }
};

TEST(ReebGraphWriter, GraphRoundTripsThroughItsFileOntoTheMesh) {
  const std::string path = graph_file("reeb_round.txt", "2\n17 Max\n40 Min\n1\n1 2\n");
  int mp = 4, me = 3;
  ReebMesh m;
  m.rpoin.assign(8, 0);
  m.redge.assign(6, 0);
  dravik::test::capture_stdout([&] {
    read_reebgraph(path.c_str(), &mp, &m.nrpoi, &me, &m.nredg, m.rpoin.data(), m.redge.data(),
                   len_of(path));
  });
  for (int ndimn : {3, 2}) {
    SCOPED_TRACE(ndimn);
    m.ndimn = ndimn;
    const std::string name = tmp("reeb" + std::to_string(ndimn) + ".meshb");
    int r = -1;
    const std::string out = dravik::test::capture_stdout([&] { r = m.write(name); });
    EXPECT_EQ(r, DRAVIK_WRITE_OK);
    EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=" + std::to_string(ndimn) +
                       ", mpoin=50,  mface=2  \n");
    const auto b = read_sections(name);
    ASSERT_TRUE(b.opened);
    EXPECT_EQ(b.dim, ndimn);
    EXPECT_EQ(b.order, (std::vector<int>{ZmfVertices, ZmfTriangles, ZmfCorners, ZmfEdges}));
    ASSERT_EQ(b.of(ZmfVertices).size(), 50u);
    EXPECT_EQ(b.of(ZmfVertices)[16][ndimn - 1], m.coord[3 * 16 + ndimn - 1]);
    EXPECT_EQ(b.of(ZmfTriangles), (Rows{{1, 2, 17, 0}, {2, 40, 17, 0}}));
    EXPECT_EQ(b.of(ZmfCorners), (Rows{{17}, {40}}));
    EXPECT_EQ(b.of(ZmfEdges), (Rows{{17, 40, 1}}));
  }
}

TEST(ReebGraphWriter, AnArcEndOutsideTheGraphIsRefused) {
  ReebMesh m;
  m.redge = {1, 3};
  const std::string name = tmp("reeb_bad.meshb");
  std::remove(name.c_str());
  int r = -1;
  const std::string out = dravik::test::capture_stdout([&] { r = m.write(name); });
  EXPECT_EQ(r, DRAVIK_WRITE_FAILED);
  EXPECT_NE(out.find("  ## ERROR: CANNOT WRITE FILE " + name), std::string::npos) << out;
  EXPECT_FALSE(exists(name));
}

TEST(ReebGraphWriter, FailuresAreReported) {
  ReebMesh m;
  writer_test::expect_failures_reported("reeb.meshb", [&](const char* name, int len) {
    return m.write(std::string(name, static_cast<std::size_t>(len)));
  });
}

}  // namespace
