#include "core/run/subdomain_gather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/mesh_record.h"
#include "host_jump.h"
#include "mesh_fixtures.h"
#include "mesh_readback.h"
#include "surface_fixture.h"
#include "tests/core/io/subdomain_pieces.h"
#include "tests/core/io/work_dir.h"
#include "trellio/trellio.h"

// A namespace of its own: the test programs are built as unity sources.
namespace subdomain_gather_test {
namespace {

using dravik::test::KernelMesh;
using dravik::test::MeshFile;
using dravik::test::occurrences;
using dravik::test::Split;
using Xyz = std::array<double, 3>;

// A record in the empty state, released with the test.
struct Record {
  DravikMesh m{};
  Record() { dravik_NullifyMesh(&m); }
  ~Record() { dravik_FreeMesh(&m); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
};

// The in-memory gather of the pieces "split.<i>" listed; the code the run ended with (0 when
// it returned) and what it returned.
struct Outcome {
  int code = 0, result = -1;
  std::string out, err;
};

Outcome gather_record(DravikMesh& m, const std::vector<int>& list, int itfref) {
  Outcome o;
  const int n = static_cast<int>(list.size()), gmax = 0;
  o.err = dravik::test::capture_stderr([&] {
    o.out = dravik::test::capture_stdout([&] {
      o.code = dravik::test::host_jump(
          [&] { o.result = dvp_gather("split", &m, &n, list.data(), &gmax, &itfref, 5); });
    });
  });
  return o;
}

// A mesh told by coordinates: what stays the same whatever the numbering.
struct Shape {
  std::map<Xyz, int> vertices;  // reference of each vertex
  std::multiset<std::pair<std::array<Xyz, 3>, int>> triangles;
  std::multiset<std::pair<std::array<Xyz, 4>, int>> tetrahedra;
  bool operator==(const Shape&) const = default;
};

template <size_t N>
std::array<Xyz, N> sorted_corners(const std::array<int, N>& v, const std::vector<Xyz>& xyz) {
  std::array<Xyz, N> c;
  for (size_t k = 0; k < N; ++k) c[k] = xyz[v[k] - 1];
  std::sort(c.begin(), c.end());
  return c;
}

Shape shape_of(const MeshFile& f) {
  Shape s;
  for (size_t i = 0; i < f.ver.size(); ++i) s.vertices[f.ver[i]] = f.verref[i];
  for (size_t i = 0; i < f.tri.size(); ++i)
    s.triangles.insert({sorted_corners(f.tri[i], f.ver), f.triref[i]});
  for (size_t i = 0; i < f.tet.size(); ++i)
    s.tetrahedra.insert({sorted_corners(f.tet[i], f.ver), f.tetref[i]});
  return s;
}

std::vector<Xyz> coordinates(const DravikMesh& m) {
  std::vector<Xyz> xyz;
  for (int v = 0; v < m.npoin; ++v) xyz.push_back({m.coord[v][0], m.coord[v][1], m.coord[v][2]});
  return xyz;
}

Shape shape_of(const DravikMesh& m) {
  Shape s;
  const std::vector<Xyz> xyz = coordinates(m);
  for (int v = 0; v < m.npoin; ++v) s.vertices[xyz[v]] = m.colpoi[v];
  for (int f = 0; f < m.nface; ++f) {
    const std::array<int, 3> t{m.bface[f][0], m.bface[f][1], m.bface[f][2]};
    s.triangles.insert({sorted_corners(t, xyz), m.lfasu[f]});
  }
  for (int e = 0; e < m.nelem; ++e) {
    const std::array<int, 4> t{m.intmat[e][0], m.intmat[e][1], m.intmat[e][2], m.intmat[e][3]};
    s.tetrahedra.insert({sorted_corners(t, xyz), m.coltet[e]});
  }
  return s;
}

double det(const Xyz& a, const Xyz& b, const Xyz& c, const Xyz& d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

std::array<int, 3> face_of(const DravikMesh& m, int e, int k) {
  std::array<int, 3> f{};
  for (int j = 0, i = 0; j < 4; ++j)
    if (j != k) f[i++] = m.intmat[e][j];
  std::sort(f.begin(), f.end());
  return f;
}

// The record as the kernel takes it, checked by brute force: capacities at the counts, positive
// tetrahedra in canonical order and sorted, esuel naming across each face the tetrahedron that
// holds the same three vertices (and back) or the boundary triangle of those vertices, every
// triangle owned by exactly one tetrahedron face and turned out of it, triangles sorted, and
// each triangle edge linked to a triangle holding it.
void expect_valid(const DravikMesh& m) {
  EXPECT_EQ(m.mpoin, m.npoin);
  EXPECT_EQ(m.melem, m.nelem);
  EXPECT_EQ(m.mface, m.nface);
  EXPECT_EQ(m.ndimn, 3);
  EXPECT_EQ(m.nnode, 4);
  const std::vector<Xyz> xyz = coordinates(m);
  std::vector<int> owned(static_cast<size_t>(m.nface), 0);
  for (int e = 0; e < m.nelem; ++e) {
    const int* t = m.intmat[e];
    EXPECT_GT(det(xyz[t[0] - 1], xyz[t[1] - 1], xyz[t[2] - 1], xyz[t[3] - 1]), 0) << e + 1;
    EXPECT_EQ(t[0], *std::min_element(t, t + 4)) << e + 1;
    if (e > 0) {
      EXPECT_LE(m.intmat[e - 1][0], t[0]) << e + 1;
    }
    for (int k = 0; k < 4; ++k) {
      const std::array<int, 3> f = face_of(m, e, k);
      const int n = m.esuel[e][k];
      if (n > 0) {
        ASSERT_LE(n, m.nelem);
        int back = 0;
        for (int j = 0; j < 4; ++j)
          if (m.esuel[n - 1][j] == e + 1 && face_of(m, n - 1, j) == f) ++back;
        EXPECT_EQ(back, 1) << "tetrahedron " << e + 1 << " face " << k + 1;
        continue;
      }
      ASSERT_TRUE(n < 0 && -n <= m.nface) << "tetrahedron " << e + 1 << " face " << k + 1;
      const int* b = m.bface[-n - 1];
      std::array<int, 3> g{b[0], b[1], b[2]};
      std::sort(g.begin(), g.end());
      EXPECT_EQ(g, f);
      EXPECT_EQ(b[3], e + 1);
      ++owned[-n - 1];
      const double out = det(xyz[b[0] - 1], xyz[b[1] - 1], xyz[b[2] - 1], xyz[t[k] - 1]);
      EXPECT_LT(out, 0) << "triangle " << -n << " turned into its tetrahedron";
    }
  }
  for (int f = 0; f < m.nface; ++f) {
    EXPECT_EQ(owned[f], 1) << "triangle " << f + 1;
    if (f > 0) {
      EXPECT_LE(m.bface[f - 1][0], m.bface[f][0]);
    }
    for (int c = 0; c < 3; ++c) {
      const int n = m.fsufa[f][c];
      ASSERT_TRUE(n >= 1 && n <= m.nface) << "triangle " << f + 1 << " edge " << c + 1;
      const int a = m.bface[f][(c + 1) % 3], b = m.bface[f][(c + 2) % 3];
      const int* o = m.bface[n - 1];
      EXPECT_TRUE(std::count(o, o + 3, a) == 1 && std::count(o, o + 3, b) == 1)
          << "triangle " << f + 1 << " edge " << c + 1 << " linked to " << n;
    }
  }
}

// A cube of four colours by quadrant of the centroid.
Split four_colours(int n) {
  Split s(dravik::test::make_cube(n));
  for (int e = 1; e <= s.m.nelem; ++e) {
    const Xyz c = s.centroid(e);
    s.coltet[e - 1] = 1 + (c[0] > 0.5) + 2 * (c[1] > 0.5);
  }
  return s;
}

std::string line(const char* fmt, long long a, long long b, long long c) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

// The same pieces gathered to files and to a record give the same mesh, vertex references and
// tetrahedron pieces included; the record is a valid kernel mesh and its metric follows its
// vertices.
TEST(SubdomainGather, RecordHoldsWhatTheFileGatherWrites) {
  struct Case {
    const char* what;
    std::vector<int> list;
  };
  const Case cases[] = {
      {"all four pieces", {1, 2, 3, 4}},
      {"pieces in another order", {4, 2, 3, 1}},
      {"two pieces: their cuts with the others stay", {2, 1}},
      {"one piece", {3}},
  };
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  Split s = four_colours(4);
  const int itfref = 7;
  ASSERT_EQ(s.write(itfref), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(dravik::test::gather(c.list, itfref), 0);
    const MeshFile g = dravik::test::read_mesh_file("gath.meshb");
    ASSERT_TRUE(g.ok);
    Record r;
    const Outcome o = gather_record(r.m, c.list, itfref);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(r.m.npoin, static_cast<int>(g.ver.size()));
    EXPECT_EQ(r.m.nface, static_cast<int>(g.tri.size()));
    EXPECT_EQ(r.m.nelem, static_cast<int>(g.tet.size()));
    EXPECT_TRUE(shape_of(r.m) == shape_of(g));
    expect_valid(r.m);
    for (int v = 0; v < r.m.npoin; ++v) {
      const double* x = r.m.coord[v];
      const double want[6] = {10 + x[0], 0.1 * x[1], 0.2 * x[2], 20 + x[1], 0.3 * x[0], 30 + x[2]};
      for (int k = 0; k < 6; ++k) ASSERT_EQ(r.m.usrmet1[v][k], want[k]) << "vertex " << v + 1;
    }
    const std::string created =
        line("  mesh created  : vertices %12lld triangles %12lld tetrahedra %12lld real ",
             r.m.npoin, r.m.nface, r.m.nelem);
    EXPECT_EQ(occurrences(o.out, created), 1) << o.out;
  }
}

// The size printed before the merge counts every vertex once and the triangles that are no
// interface; the created line then gives the merged counts.
TEST(SubdomainGather, PrintsTheSizeBeforeTheMergeAndTheCreatedMesh) {
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  Split s = four_colours(3);
  ASSERT_EQ(s.write(7), 0);
  Record r;
  const Outcome o = gather_record(r.m, {1, 2, 3, 4}, 7);
  ASSERT_EQ(o.code, 0);
  const std::string size = line(
      "  final mesh size   : vertices %12lld triangles %12lld "
      "tetrahedra %12lld \n",
      s.m.npoin, s.m.nface, s.m.nelem);
  const size_t at = o.out.find(size);
  ASSERT_NE(at, std::string::npos) << o.out;
  EXPECT_LT(at, o.out.find("  before merge: nbr. of interfaces faces"));
  EXPECT_EQ(o.out.find("  file split.4.meshb processed  :"), o.out.rfind("  file split."));
  EXPECT_LT(o.out.find("  file split.4.meshb processed  :"), at);
  const std::string created =
      line("  mesh created  : vertices %12lld triangles %12lld tetrahedra %12lld real ", s.m.npoin,
           s.m.nface, s.m.nelem);
  EXPECT_GT(o.out.find(created), o.out.find("  after merge:  number of points at interfaces"))
      << o.out;
}

TEST(SubdomainGather, NothingToGatherLeavesCapacitiesAtZero) {
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  struct Case {
    const char* what;
    std::vector<int> list;
  };
  ASSERT_EQ(dravik::test::host_jump([] { zmfresetdom("split", 5, 5); }), 0);
  for (const Case& c : {Case{"an empty list", {}}, Case{"an empty piece", {5}}}) {
    SCOPED_TRACE(c.what);
    Record r;
    const Outcome o = gather_record(r.m, c.list, 7);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(r.m.mpoin, 0);
    EXPECT_EQ(r.m.melem, 0);
    EXPECT_EQ(r.m.mface, 0);
    EXPECT_EQ(r.m.npoin + r.m.nelem + r.m.nface, 0);
    EXPECT_EQ(r.m.coord, nullptr);
    EXPECT_EQ(r.m.intmat, nullptr);
    EXPECT_NE(o.out.find(line("  final mesh size   : vertices %12lld triangles %12lld "
                              "tetrahedra %12lld \n",
                              0, 0, 0)),
              std::string::npos)
        << o.out;
  }
}

// A piece whose files are missing is named by every pass that would read the missing file (the
// four passes over the mesh files, the one over the metrics) and left out: the record is then
// the file gather of the piece that is there, its tetrahedron numbered by its place in the list.
TEST(SubdomainGather, MissingPieceIsSkippedWithItsLine) {
  struct Case {
    const char* what;
    const char* removed;
    std::vector<int> list;
    std::vector<std::pair<std::string, int>> named;  // file, times it is not found
  };
  const Case cases[] = {
      {"a piece that is not there", nullptr, {3, 2}, {{"split.3.meshb", 4}, {"split.3.solb", 1}}},
      {"a piece without its metric",
       "split.1.solb",
       {1, 2},
       {{"split.1.solb", 2}, {"split.1.meshb", 0}}},
  };
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  const int itfref = 9;
  int written = -1;
  dravik::test::two_pieces(itfref, written);
  ASSERT_EQ(written, 0);
  ASSERT_EQ(dravik::test::gather({2}, itfref), 0);
  const Shape piece2 = shape_of(dravik::test::read_mesh_file("gath.meshb"));
  ASSERT_EQ(piece2.vertices.size(), 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.removed != nullptr) {
      ASSERT_EQ(std::remove(c.removed), 0);
    }
    Record r;
    const Outcome o = gather_record(r.m, c.list, itfref);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.result, 0);
    for (const auto& [file, times] : c.named) {
      EXPECT_EQ(occurrences(o.out, " file : " + file + " not found, ignored for merge \n"), times)
          << o.out;
      EXPECT_EQ(occurrences(o.out, file), times) << o.out;
    }
    EXPECT_TRUE(shape_of(r.m).vertices == piece2.vertices);
    ASSERT_EQ(r.m.nelem, 1);
    EXPECT_EQ(r.m.coltet[0], 1);
    EXPECT_EQ(std::count(r.m.lfasu, r.m.lfasu + r.m.nface, itfref), 1);
    expect_valid(r.m);
  }
}

// A metric that is not one symmetric-matrix field stops the gather before the record is
// touched: what it held stays.
TEST(SubdomainGather, WrongMetricFieldLeavesTheRecordAsItWas) {
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  int written = -1;
  dravik::test::two_pieces(9, written);
  ASSERT_EQ(written, 0);
  Record r;
  ASSERT_EQ(gather_record(r.m, {1}, 9).result, 0);
  const double* coord = &r.m.coord[0][0];
  const Shape before = shape_of(r.m);

  ASSERT_TRUE(dravik::test::write_scalar_metric("split.2.solb", 4));
  const Outcome o = gather_record(r.m, {1, 2}, 9);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.result, 1);
  EXPECT_NE(o.err.find("  ## ERROR: ZMFWRTMSHGATHER: : WRONG NUMBER OF SOLUTION FIELDS 1 (MUST "
                       "BE 1) FILE split.2.solb\n"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.out.find("mesh created"), std::string::npos);
  EXPECT_EQ(&r.m.coord[0][0], coord);
  EXPECT_TRUE(shape_of(r.m) == before);
}

// A piece that cannot be read ends the run with code 14, and the record is released to the
// empty state rather than left half filled.
TEST(SubdomainGather, UnreadablePieceEndsWithCode14AndReleasesTheRecord) {
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  int written = -1;
  dravik::test::two_pieces(9, written);
  ASSERT_EQ(written, 0);
  // Piece 2 again, with a triangle naming a vertex it does not have.
  const int64_t h = ZmfOpenMesh("split.2.meshb", ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  ZmfSetKwd(h, ZmfVertices, 4);
  const double x[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, 0.3, -1}};
  for (const auto& p : x) ZmfSetLin(h, ZmfVertices, p[0], p[1], p[2], 0);
  ZmfSetKwd(h, ZmfTriangles, 1);
  ZmfSetLin(h, ZmfTriangles, 1, 2, 40, 4);
  ZmfSetKwd(h, ZmfTetrahedra, 1);
  ZmfSetLin(h, ZmfTetrahedra, 1, 2, 3, 4, 2);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
  Record r;
  ASSERT_EQ(gather_record(r.m, {1}, 9).result, 0);
  ASSERT_NE(r.m.coord, nullptr);
  const Outcome o = gather_record(r.m, {1, 2}, 9);
  EXPECT_EQ(o.code, 14) << o.out << o.err;
  EXPECT_EQ(r.m.coord, nullptr);
  EXPECT_EQ(r.m.mpoin, 0);
  EXPECT_EQ(r.m.npoin, 0);
}

}  // namespace
}  // namespace subdomain_gather_test
