// The lines and corners the gather hands on: a piece's run sees its cut as surface, and finds
// lines and corners along it that the whole mesh does not have. Two tetrahedra cut apart across
// their shared face; each piece is given the line along the cut's rim edge (1,2) and a corner at
// its vertex 1, as its run would report them; the gathered mesh keeps what its whole surface
// makes a line or a corner.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/io/subdomain_files.h"
#include "mesh_fixtures.h"
#include "subdomain_pieces.h"
#include "trellio/trellio.h"
#include "work_dir.h"

namespace {

using Xyz = std::array<double, 3>;

struct PieceFile {
  int ver = 0;
  std::vector<Xyz> x;
  std::vector<int> ref;
  std::vector<std::array<int, 4>> tri;
  std::vector<std::array<int, 5>> tet;
};

PieceFile read_piece(const std::string& name) {
  PieceFile p;
  int dim = 0;
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, &p.ver, &dim);
  EXPECT_NE(h, 0) << name;
  if (h == 0) return p;
  EXPECT_LT(p.ver, 4);
  const int64_t nv = ZmfStatKwd(h, ZmfVertices), nt = ZmfStatKwd(h, ZmfTriangles),
                ne = ZmfStatKwd(h, ZmfTetrahedra);
  ZmfGotoKwd(h, ZmfVertices);
  for (int64_t i = 0; i < nv; ++i) {
    Xyz c{};
    int r = 0;
    ZmfGetLin(h, ZmfVertices, &c[0], &c[1], &c[2], &r);
    p.x.push_back(c);
    p.ref.push_back(r);
  }
  ZmfGotoKwd(h, ZmfTriangles);
  for (int64_t i = 0; i < nt; ++i) {
    std::array<int, 4> t{};
    ZmfGetLin(h, ZmfTriangles, &t[0], &t[1], &t[2], &t[3]);
    p.tri.push_back(t);
  }
  ZmfGotoKwd(h, ZmfTetrahedra);
  for (int64_t i = 0; i < ne; ++i) {
    std::array<int, 5> t{};
    ZmfGetLin(h, ZmfTetrahedra, &t[0], &t[1], &t[2], &t[3], &t[4]);
    p.tet.push_back(t);
  }
  ZmfCloseMesh(h);
  return p;
}

int local(const PieceFile& p, const Xyz& at) {
  for (size_t i = 0; i < p.x.size(); ++i)
    if (p.x[i] == at) return static_cast<int>(i) + 1;
  return 0;
}

// The piece written again with a line between a and b (reference ref) and a corner at a.
void add_line_and_corner(const std::string& name, const Xyz& a, const Xyz& b, int ref) {
  const PieceFile p = read_piece(name);
  const int ia = local(p, a), ib = local(p, b);
  ASSERT_GT(ia, 0);
  ASSERT_GT(ib, 0);
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfWrite, p.ver, 3);
  ASSERT_NE(h, 0);
  ZmfSetKwd(h, ZmfVertices, static_cast<int64_t>(p.x.size()));
  for (size_t i = 0; i < p.x.size(); ++i)
    ZmfSetLin(h, ZmfVertices, p.x[i][0], p.x[i][1], p.x[i][2], p.ref[i]);
  ZmfSetKwd(h, ZmfTriangles, static_cast<int64_t>(p.tri.size()));
  for (const auto& t : p.tri) ZmfSetLin(h, ZmfTriangles, t[0], t[1], t[2], t[3]);
  ZmfSetKwd(h, ZmfTetrahedra, static_cast<int64_t>(p.tet.size()));
  for (const auto& t : p.tet) ZmfSetLin(h, ZmfTetrahedra, t[0], t[1], t[2], t[3], t[4]);
  ZmfSetKwd(h, ZmfEdges, int64_t{1});
  ZmfSetLin(h, ZmfEdges, ia, ib, ref);
  ZmfSetKwd(h, ZmfCorners, int64_t{1});
  ZmfSetLin(h, ZmfCorners, ia);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
}

struct Gathered {
  std::vector<std::array<Xyz, 2>> lines;
  std::vector<int> refs;
  std::vector<Xyz> corners;
};

Gathered read_lines(const char* name) {
  Gathered g;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(name, ZmfRead, &ver, &dim);
  EXPECT_NE(h, 0);
  if (h == 0) return g;
  const int64_t nv = ZmfStatKwd(h, ZmfVertices), ne = ZmfStatKwd(h, ZmfEdges),
                nc = ZmfStatKwd(h, ZmfCorners);
  std::vector<Xyz> x(static_cast<size_t>(nv));
  ZmfGotoKwd(h, ZmfVertices);
  for (auto& c : x) {
    int64_t r = 0;
    int ri = 0;
    if (ver >= 4)
      ZmfGetLin(h, ZmfVertices, &c[0], &c[1], &c[2], &r);
    else
      ZmfGetLin(h, ZmfVertices, &c[0], &c[1], &c[2], &ri);
  }
  auto get = [&](int kwd, int n, int64_t* w) {
    int u[3] = {0, 0, 0};
    if (ver >= 4)
      n == 1 ? ZmfGetLin(h, kwd, &w[0]) : ZmfGetLin(h, kwd, &w[0], &w[1], &w[2]);
    else
      n == 1 ? ZmfGetLin(h, kwd, &u[0]) : ZmfGetLin(h, kwd, &u[0], &u[1], &u[2]);
    if (ver < 4)
      for (int k = 0; k < 3; ++k) w[k] = u[k];
  };
  if (ne > 0) ZmfGotoKwd(h, ZmfEdges);
  for (int64_t i = 0; i < ne; ++i) {
    int64_t w[3] = {0, 0, 0};
    get(ZmfEdges, 3, w);
    g.lines.push_back({x[static_cast<size_t>(w[0] - 1)], x[static_cast<size_t>(w[1] - 1)]});
    g.refs.push_back(static_cast<int>(w[2]));
  }
  if (nc > 0) ZmfGotoKwd(h, ZmfCorners);
  for (int64_t i = 0; i < nc; ++i) {
    int64_t w[3] = {0, 0, 0};
    get(ZmfCorners, 1, w);
    g.corners.push_back(x[static_cast<size_t>(w[0] - 1)]);
  }
  ZmfCloseMesh(h);
  return g;
}

TEST(SubdomainLines, TheGatherKeepsWhatTheWholeSurfaceMakesALine) {
  const Xyz a{0, 0, 0}, b{1, 0, 0};  // vertices 1 and 2 of the fixture: the rim edge of the cut
  const struct {
    const char* what;
    int line_ref;       // the line's reference in both pieces
    int other_side;     // the reference of the surface triangle (1,2,5), beside (1,2,4) of 4
    bool line, corner;  // kept in the gathered mesh
  } cases[] = {
      {"a line the cut made: one surface on both sides", 0, 4, false, false},
      {"a change of surface reference", 0, 5, true, true},
      {"a given line, numbered", 7, 4, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dravik::test::WorkDir dir;
    dravik::test::Split s(dravik::test::two_tets());
    s.coltet = {1, 2};
    for (int f = 1; f <= s.m.nface; ++f) {
      std::set<int> v{s.m.face(1, f), s.m.face(2, f), s.m.face(3, f)};
      if (v == std::set<int>{1, 2, 5}) s.m.lfasu[f - 1] = c.other_side;
    }
    ASSERT_EQ(s.write(10), 0);
    for (const char* piece : {"split.1.meshb", "split.2.meshb"})
      add_line_and_corner(piece, a, b, c.line_ref);
    ASSERT_EQ(dravik::test::gather({1, 2}, 10), 0);
    const Gathered g = read_lines("gath.meshb");
    ASSERT_EQ(g.lines.size(), c.line ? 1u : 0u);
    if (c.line) {
      const std::set<Xyz> ends{g.lines[0][0], g.lines[0][1]};
      EXPECT_EQ(ends, (std::set<Xyz>{a, b}));
      EXPECT_EQ(g.refs[0], c.line_ref);
    }
    // The corner lies on the cut: it stays where the gathered line ends.
    EXPECT_EQ(g.corners, c.corner ? std::vector<Xyz>{a} : std::vector<Xyz>{});
  }
}

}  // namespace
