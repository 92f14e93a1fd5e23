// The boundary layer and the remeshed rest of the domain joined back: interface vertices found
// by their references, interface triangles dropped, every count checked against the capacities.
#include "core/io/layer_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/io/layer_part_writers.h"
#include "core/io/writer_frame.h"
#include "mesh_readback.h"
#include "trellio/trellio.h"
#include "work_dir.h"

namespace {

using dravik::test::capture_stdout;
using Point = std::array<double, 3>;

struct PartFile {
  std::vector<Point> xyz;
  std::vector<int> vref;
  std::vector<std::array<int, 5>> tets;
  std::vector<std::array<int, 4>> tris;
};

bool write_part(const std::string& name, const PartFile& p) {
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfWrite, 2, 3);
  if (h == 0) return false;
  ZmfSetKwd(h, ZmfVertices, static_cast<int64_t>(p.xyz.size()));
  for (std::size_t i = 0; i < p.xyz.size(); ++i)
    ZmfSetLin(h, ZmfVertices, p.xyz[i][0], p.xyz[i][1], p.xyz[i][2], p.vref[i]);
  ZmfSetKwd(h, ZmfTetrahedra, static_cast<int64_t>(p.tets.size()));
  for (const auto& t : p.tets) ZmfSetLin(h, ZmfTetrahedra, t[0], t[1], t[2], t[3], t[4]);
  ZmfSetKwd(h, ZmfTriangles, static_cast<int64_t>(p.tris.size()));
  for (const auto& t : p.tris) ZmfSetLin(h, ZmfTriangles, t[0], t[1], t[2], t[3]);
  return ZmfCloseMesh(h) == 1;
}

// The kernel arrays of the merge at given capacities, filled with a sentinel.
struct Merged {
  int ndimn = 3, mpoin, melem, mface, npoin = -7, nelem = -7, nface = -7, ok = -1;
  std::vector<double> coord;
  std::vector<int> colpoi, intmat, coltet, bface, lfasu;
  std::string out;
  Merged(int mp, int me, int mf)
      : mpoin(mp),
        melem(me),
        mface(mf),
        coord(3 * mp, -9.0),
        colpoi(mp, -9),
        intmat(4 * me, -9),
        coltet(me, -9),
        bface(4 * mf, -9),
        lfasu(mf, -9) {}
  void go() {
    out = capture_stdout([&] {
      mergblmesh(&ndimn, &mpoin, &melem, &mface, &npoin, &nelem, &nface, coord.data(),
                 colpoi.data(), intmat.data(), coltet.data(), bface.data(), lfasu.data(), &ok);
    });
  }
  bool untouched() const {
    return npoin == -7 &&
           std::all_of(coord.begin(), coord.end(), [](double x) { return x == -9; }) &&
           std::all_of(intmat.begin(), intmat.end(), [](int v) { return v == -9; });
  }
};

// ---- the cube cut in two ----------------------------------------------------------------

template <std::size_t N>
std::array<Point, N> corners(const std::vector<Point>& xyz, const int* v) {
  std::array<Point, N> p;
  for (std::size_t k = 0; k < N; ++k) p[k] = xyz[v[k] - 1];
  std::sort(p.begin(), p.end());
  return p;
}

// cube.mesh cut at the tetrahedra of centroid x < 0.5: part 1 through its writer, part 2 as a
// remesher would hand it back, both with the shared faces of reference 10000; every vertex
// carries its number in the cube.
TEST(LayerMerge, TheCubeCutInTwoComesBackWhole) {
  const auto cube = dravik::test::read_mesh_file(dravik::test::data_path("cube.mesh"));
  ASSERT_TRUE(cube.ok);
  const int np = static_cast<int>(cube.ver.size()), ne = static_cast<int>(cube.tet.size());
  const int nb = static_cast<int>(cube.tri.size());
  ASSERT_EQ(ne, 390);
  ASSERT_EQ(nb, 254);
  std::vector<bool> first(ne);
  for (int e = 0; e < ne; ++e) {
    double x = 0;
    for (int v : cube.tet[e]) x += cube.ver[v - 1][0] / 4;
    first[e] = x < 0.5;
  }
  // Faces seen from both parts.
  std::map<std::array<int, 3>, std::vector<int>> faces;
  for (int e = 0; e < ne; ++e)
    for (int k = 0; k < 4; ++k) {
      std::array<int, 3> f;
      for (int j = 0, n = 0; j < 4; ++j)
        if (j != k) f[n++] = cube.tet[e][j];
      std::sort(f.begin(), f.end());
      faces[f].push_back(e);
    }
  std::vector<std::array<int, 3>> shared;
  for (const auto& [f, es] : faces)
    if (es.size() == 2 && first[es[0]] != first[es[1]]) shared.push_back(f);
  ASSERT_FALSE(shared.empty());

  dravik::test::WorkDir wd;
  ASSERT_TRUE(wd.entered());
  // Part 1 through the part writer: its vertices, tetrahedra and triangles in the cube's arrays.
  std::vector<int> in1(np + 1, 0), in2(np + 1, 0);
  for (int e = 0; e < ne; ++e)
    for (int v : cube.tet[e]) (first[e] ? in1 : in2)[v] = 1;
  std::vector<int> ledg1(np), colpoi(np);
  int n1 = 0;
  for (int i = 1; i <= np; ++i) {
    ledg1[i - 1] = in1[i] ? ++n1 : 0;
    colpoi[i - 1] = 3 * i + 1;
  }
  std::vector<double> coord;
  for (const auto& x : cube.ver) coord.insert(coord.end(), x.begin(), x.end());
  std::vector<int> intmat, coltet;
  for (int e = 0; e < ne; ++e) {
    for (int v : cube.tet[e]) intmat.push_back(first[e] ? v : 0);
    coltet.push_back(e + 1);
  }
  std::vector<int> bface, bfaref;
  const auto on_side = [&](const std::array<int, 3>& t, const std::vector<int>& in) {
    return in[t[0]] && in[t[1]] && in[t[2]];
  };
  // A boundary triangle goes with the part of its tetrahedron.
  const auto part_of = [&](std::array<int, 3> t) {
    std::sort(t.begin(), t.end());
    return first[faces.at(t)[0]];
  };
  for (int f = 0; f < nb; ++f)
    if (part_of(cube.tri[f])) {
      bface.insert(bface.end(), {cube.tri[f][0], cube.tri[f][1], cube.tri[f][2], 0});
      bfaref.push_back(cube.triref[f]);
    }
  for (const auto& t : shared) {
    bface.insert(bface.end(), {t[0], t[1], t[2], 0});
    bfaref.push_back(10000);
  }
  ASSERT_TRUE(std::all_of(shared.begin(), shared.end(),
                          [&](const auto& t) { return on_side(t, in1) && on_side(t, in2); }));
  int mpoin = np, npobl = n1, mface = static_cast<int>(bfaref.size()), ndimn = 3;
  std::vector<double> met(6 * np, 1.0);
  capture_stdout([&] {
    ASSERT_EQ(zmfwrtblmshpart1("blmesh.part1.meshb", &ndimn, &mpoin, &npobl, &ne, &mface,
                               coord.data(), ledg1.data(), colpoi.data(), intmat.data(), nullptr,
                               coltet.data(), bface.data(), nullptr, bfaref.data(), met.data(), 18),
              DRAVIK_WRITE_OK);
  });
  // Part 2 as the remesher gives it back: its own numbering, the cube's numbers as references.
  PartFile p2;
  std::vector<int> num2(np + 1, 0);
  for (int i = 1; i <= np; ++i)
    if (in2[i]) {
      p2.xyz.push_back(cube.ver[i - 1]);
      p2.vref.push_back(i);
      num2[i] = static_cast<int>(p2.xyz.size());
    }
  for (int e = 0; e < ne; ++e)
    if (!first[e]) {
      const auto& t = cube.tet[e];
      p2.tets.push_back({num2[t[0]], num2[t[1]], num2[t[2]], num2[t[3]], 5});
    }
  for (int f = 0; f < nb; ++f)
    if (!part_of(cube.tri[f])) {
      const auto& t = cube.tri[f];
      p2.tris.push_back({num2[t[0]], num2[t[1]], num2[t[2]], cube.triref[f]});
    }
  for (const auto& t : shared) p2.tris.push_back({num2[t[2]], num2[t[1]], num2[t[0]], 10001});
  ASSERT_TRUE(write_part("blmesh.part2.o.meshb", p2));

  std::set<int> iface;
  for (const auto& t : shared) iface.insert(t.begin(), t.end());
  const int v2 = static_cast<int>(p2.xyz.size());
  Merged m(n1 + v2, ne, mface + static_cast<int>(p2.tris.size()));
  m.go();
  ASSERT_EQ(m.ok, 1) << m.out;
  EXPECT_NE(m.out.find("  number of interface points : " + std::to_string(iface.size()) + " \n"),
            std::string::npos)
      << m.out;
  EXPECT_EQ(m.npoin, n1 + v2 - static_cast<int>(iface.size()));
  EXPECT_EQ(m.nelem, 390);
  ASSERT_EQ(m.nface, 254);
  std::vector<Point> xyz(m.npoin);
  for (int i = 0; i < m.npoin; ++i)
    xyz[i] = {m.coord[3 * i], m.coord[3 * i + 1], m.coord[3 * i + 2]};
  // The same tetrahedra and boundary triangles in space, whatever the numbering.
  std::multiset<std::array<Point, 4>> want_tets, got_tets;
  dravik::test::MeshFile merged;
  merged.ver = xyz;
  for (int e = 0; e < ne; ++e) {
    want_tets.insert(corners<4>(cube.ver, cube.tet[e].data()));
    const int* t = &m.intmat[4 * e];
    ASSERT_TRUE(std::all_of(t, t + 4, [&](int v) { return v >= 1 && v <= m.npoin; }));
    got_tets.insert(corners<4>(xyz, t));
    merged.tet.push_back({t[0], t[1], t[2], t[3]});
  }
  EXPECT_EQ(got_tets, want_tets);
  const auto fig = dravik::test::mesh_figures(merged, {}, 0.0, 1.0);
  EXPECT_GT(fig.min_volume, 0);
  EXPECT_NEAR(fig.volume, 1.0, 1e-12);
  std::multiset<std::pair<std::array<Point, 3>, int>> want_tris, got_tris;
  for (int f = 0; f < nb; ++f)
    want_tris.insert({corners<3>(cube.ver, cube.tri[f].data()), cube.triref[f]});
  for (int f = 0; f < m.nface; ++f) {
    EXPECT_LT(m.lfasu[f], 10000);
    got_tris.insert({corners<3>(xyz, &m.bface[4 * f]), m.lfasu[f]});
  }
  EXPECT_EQ(got_tris, want_tris);
  // Part 1's colours first, in its own numbering; nothing for the vertices part 2 added.
  for (int i = 1; i <= np; ++i)
    if (ledg1[i - 1] > 0) {
      EXPECT_EQ(m.colpoi[ledg1[i - 1] - 1], 3 * i + 1) << i;
    }
  for (int i = n1; i < m.npoin; ++i) EXPECT_EQ(m.colpoi[i], 0) << i;
  // Part 1's tetrahedra keep their colours, part 2's have none.
  for (int e = 0; e < ne; ++e)
    EXPECT_EQ(m.coltet[e] != 0, e < std::count(first.begin(), first.end(), true));
}

// ---- small parts -------------------------------------------------------------------------

// Part 1: vertices referenced 1..6 (two tetrahedra), an interface triangle over 4, 5, 6 and a
// boundary triangle 1, 2, 3.
PartFile part_one() {
  PartFile p;
  for (int i = 0; i < 6; ++i) {
    p.xyz.push_back({double(i), double(i * i), 0.5 * i});
    p.vref.push_back(i + 1);
  }
  p.tets = {{1, 2, 3, 4, 7}, {2, 3, 4, 5, 8}};
  p.tris = {{4, 5, 6, 10000}, {1, 2, 3, 3}};
  return p;
}

// Part 2: four vertices of the given references, one tetrahedron and one interface triangle.
PartFile part_two(std::array<int, 4> refs) {
  PartFile p;
  for (int i = 0; i < 4; ++i) {
    p.xyz.push_back({10.0 + i, 0, 1});
    p.vref.push_back(refs[i]);
  }
  p.tets = {{1, 2, 3, 4, 2}};
  p.tris = {{1, 2, 3, 10000}};
  return p;
}

struct SmallCase {
  const char* what;
  PartFile p1, p2;
  int npoin;
  std::array<int, 4> tet;  // part 2's tetrahedron in merged numbers
  int interface_points;
};

TEST(LayerMerge, PartTwoVerticesMapByInterfaceReference) {
  PartFile twice = part_one();
  twice.vref[0] = 6;  // vertex 1 also carries 6, and comes first in triangle order
  twice.tris = {{1, 2, 3, 10000}, {4, 5, 6, 10000}, {1, 2, 3, 3}};
  PartFile none = part_one();
  none.tris = {{1, 2, 3, 3}};
  const SmallCase cases[] = {
      {"shared 4, 5, 6; 9 is beyond every reference",
       part_one(),
       part_two({4, 5, 6, 9}),
       7,
       {4, 5, 6, 7},
       3},
      {"1 is on no interface triangle", part_one(), part_two({4, 5, 6, 1}), 7, {4, 5, 6, 7}, 3},
      {"the first vertex met keeps a reference", twice, part_two({4, 5, 6, 9}), 7, {4, 5, 1, 7}, 5},
      {"no interface: everything appended", none, part_two({4, 5, 6, 9}), 10, {7, 8, 9, 10}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dravik::test::WorkDir wd;
    ASSERT_TRUE(write_part("blmesh.part1.meshb", c.p1));
    ASSERT_TRUE(write_part("blmesh.part2.o.meshb", c.p2));
    Merged m(10, 3, 4);
    m.go();
    ASSERT_EQ(m.ok, 1) << m.out;
    EXPECT_EQ(m.npoin, c.npoin);
    EXPECT_EQ(m.nelem, 3);
    EXPECT_EQ(std::vector<int>(m.intmat.begin() + 8, m.intmat.begin() + 12),
              std::vector<int>(c.tet.begin(), c.tet.end()));
    // Only part 1's boundary triangle is left, unless part 1 had no interface at all.
    EXPECT_EQ(m.nface, 1);
    EXPECT_EQ(m.lfasu[0], 3);
    EXPECT_NE(m.out.find("  number of interface points : " + std::to_string(c.interface_points)),
              std::string::npos)
        << m.out;
    EXPECT_EQ(m.out.find("  ## WARNING: NO INTERFACE POINTS FOUND \n              INTERFACE "
                         "TRIANGLES ARE LET IN BETWEEN \n") != std::string::npos,
              c.interface_points == 0);
    // An appended vertex is part 2's own.
    EXPECT_EQ(m.coord[3 * (c.npoin - 1)], 13.0);
    EXPECT_EQ(m.coltet[0], 7);
    EXPECT_EQ(m.coltet[2], 0);
  }
}

// What the merge cannot take leaves the caller's arrays as they were, with ok 0 after a message.
TEST(LayerMerge, UnusablePartsAreRefused) {
  PartFile negative = part_two({4, 5, 6, -3});
  PartFile outside = part_two({4, 5, 6, 9});
  outside.tets[0][3] = 5;
  PartFile flat1 = part_one();
  const struct {
    const char* what;
    const PartFile* p1;
    const PartFile* p2;
    int mpoin;
    const char* says;
  } cases[] = {
      {"one vertex too many", &flat1, &outside, 9, "  ## ERROR: MERGBLMESH: INCREASE MPOIN 9 \n"},
      {"negative reference", &flat1, &negative, 10, "NEGATIVE REFERENCE -3"},
      {"vertex outside its part", &flat1, &outside, 10, "NAMES VERTEX 5 OUTSIDE 1..4"},
      {"no part 2", &flat1, nullptr, 10,
       "  ## ERROR: MERGBLMESH: CANNOT OPEN blmesh.part2.meshb \n"},
      {"no part 1", nullptr, &outside, 10,
       "  ## ERROR: MERGBLMESH: CANNOT OPEN blmesh.part1.meshb \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dravik::test::WorkDir wd;
    ASSERT_TRUE(!c.p1 || write_part("blmesh.part1.meshb", *c.p1));
    ASSERT_TRUE(!c.p2 || write_part("blmesh.part2.o.meshb", *c.p2));
    Merged m(c.mpoin, 3, 4);
    m.go();
    EXPECT_EQ(m.ok, 0);
    EXPECT_NE(m.out.find(c.says), std::string::npos) << m.out;
    EXPECT_TRUE(m.untouched());
  }
  // Exactly full is enough.
  dravik::test::WorkDir wd;
  ASSERT_TRUE(write_part("blmesh.part1.meshb", part_one()));
  ASSERT_TRUE(write_part("blmesh.part2.o.meshb", part_two({4, 5, 6, 9})));
  Merged full(10, 3, 4);
  full.go();
  EXPECT_EQ(full.ok, 1) << full.out;
}

}  // namespace
