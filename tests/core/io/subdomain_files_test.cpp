#include "core/io/subdomain_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "host_jump.h"
#include "mesh_fixtures.h"
#include "mesh_readback.h"
#include "subdomain_pieces.h"
#include "trellio/trellio.h"
#include "work_dir.h"

namespace {

using dravik::test::gather;
using dravik::test::KernelMesh;
using dravik::test::MeshFile;
using dravik::test::Split;
using dravik::test::two_tets;
using Xyz = std::array<double, 3>;

double volume(const MeshFile& f) {
  double v = 0;
  for (const auto& t : f.tet) {
    const auto& a = f.ver[t[0] - 1];
    double e[3][3];
    for (int k = 0; k < 3; ++k)
      for (int d = 0; d < 3; ++d) e[k][d] = f.ver[t[k + 1] - 1][d] - a[d];
    v += (e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
          e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
          e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0])) /
         6.0;
  }
  return v;
}

Xyz normal(const MeshFile& f, const std::array<int, 3>& t) {
  const auto &a = f.ver[t[0] - 1], &b = f.ver[t[1] - 1], &c = f.ver[t[2] - 1];
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}

std::multiset<std::pair<std::array<Xyz, 3>, int>> triangles(const MeshFile& f) {
  std::multiset<std::pair<std::array<Xyz, 3>, int>> s;
  for (size_t i = 0; i < f.tri.size(); ++i) {
    std::array<Xyz, 3> c;
    for (int k = 0; k < 3; ++k) c[k] = f.ver[f.tri[i][k] - 1];
    std::sort(c.begin(), c.end());
    s.insert({c, f.triref[i]});
  }
  return s;
}

// Four colours by quadrant of the centroid in x and y; the gather of 1..4 must give the mesh
// back, every tetrahedron carrying its colour less one.
void round_trip(KernelMesh mesh) {
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  Split s(std::move(mesh));
  const int itfref = 7;
  std::map<Xyz, int> colour_at;
  for (int e = 1; e <= s.m.nelem; ++e) {
    const Xyz c = s.centroid(e);
    s.coltet[e - 1] = 1 + (c[0] > 0.5) + 2 * (c[1] > 0.5);
    colour_at[c] = s.coltet[e - 1];
  }
  ASSERT_EQ(s.write(itfref), 0);
  EXPECT_GT(s.gidmax, 0);
  ASSERT_EQ(gather({1, 2, 3, 4}, itfref), 0);

  const MeshFile g = dravik::test::read_mesh_file("gath.meshb");
  ASSERT_TRUE(g.ok);
  ASSERT_EQ(static_cast<int>(g.ver.size()), s.m.npoin);
  EXPECT_EQ(static_cast<int>(g.tet.size()), s.m.nelem);
  EXPECT_EQ(static_cast<int>(g.tri.size()), s.m.nface);
  std::set<Xyz> in, out(g.ver.begin(), g.ver.end());
  for (int v = 1; v <= s.m.npoin; ++v) in.insert({s.m.xyz(v)[0], s.m.xyz(v)[1], s.m.xyz(v)[2]});
  EXPECT_EQ(in, out);
  EXPECT_TRUE(std::all_of(g.verref.begin(), g.verref.end(), [](int r) { return r == 0; }));
  EXPECT_TRUE(std::all_of(g.triref.begin(), g.triref.end(), [&](int r) { return r < itfref; }));
  double v0 = 0;
  for (int e = 1; e <= s.m.nelem; ++e) v0 += dravik::test::tet_volume6(s.m, e) / 6.0;
  EXPECT_NEAR(volume(g), v0, 1e-12);

  // Boundary triangles with their references, and every tetrahedron's piece.
  MeshFile in_mesh;
  for (int v = 1; v <= s.m.npoin; ++v)
    in_mesh.ver.push_back({s.m.xyz(v)[0], s.m.xyz(v)[1], s.m.xyz(v)[2]});
  for (int f = 1; f <= s.m.nface; ++f) {
    in_mesh.tri.push_back({s.m.face(1, f), s.m.face(2, f), s.m.face(3, f)});
    in_mesh.triref.push_back(s.m.lfasu[f - 1]);
  }
  EXPECT_EQ(triangles(g), triangles(in_mesh));
  for (size_t i = 0; i < g.tet.size(); ++i) {
    Xyz c{0, 0, 0};
    for (int k = 0; k < 4; ++k)
      for (int d = 0; d < 3; ++d) c[d] += 0.25 * g.ver[g.tet[i][k] - 1][d];
    const auto at = colour_at.find(c);
    ASSERT_NE(at, colour_at.end());
    EXPECT_EQ(g.tetref[i], at->second - 1);
  }

  // The metric follows its vertex, in file order m11 m12 m22 m13 m23 m33.
  const auto met = dravik::test::read_metric_file("gath.solb");
  ASSERT_EQ(met.size(), g.ver.size());
  for (size_t i = 0; i < g.ver.size(); ++i) {
    const Xyz& x = g.ver[i];
    const std::array<double, 6> want{10 + x[0],  0.1 * x[1], 20 + x[1],
                                     0.2 * x[2], 0.3 * x[0], 30 + x[2]};
    EXPECT_EQ(met[i], want) << "vertex " << i + 1;
  }
}

TEST(SubdomainFiles, FourColoursGatherBackToTheGeneratedCube) {
  round_trip(dravik::test::make_cube(4));
}

TEST(SubdomainFiles, FourColoursGatherBackToTheCubeFile) {
  KernelMesh m;
  ASSERT_EQ(dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m), "");
  round_trip(std::move(m));
}

TEST(SubdomainFiles, TwoColoursHoldTheSharedFaceInOppositeSensesWithOneNumbering) {
  dravik::test::WorkDir dir;
  Split s(two_tets());
  s.coltet = {1, 2};
  const int itfref = 9;
  ASSERT_EQ(s.write(itfref), 0);
  EXPECT_EQ(s.gidmax, 3);
  std::array<std::map<int, Xyz>, 2> by_gid;
  std::array<Xyz, 2> n;
  for (int p = 0; p < 2; ++p) {
    const MeshFile f = dravik::test::read_mesh_file("split." + std::to_string(p + 1) + ".meshb");
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.ver.size(), 4u);
    ASSERT_EQ(f.tri.size(), 4u);
    int nitf = 0;
    for (size_t v = 0; v < f.ver.size(); ++v)
      if (f.verref[v] > 0) by_gid[p][f.verref[v]] = f.ver[v];
    EXPECT_EQ(by_gid[p].size(), 3u);
    for (size_t t = 0; t < f.tri.size(); ++t) {
      // Every triangle of a piece points out of it, away from the vertex it does not hold.
      int off = 0;
      while (std::count(f.tri[t].begin(), f.tri[t].end(), off + 1)) ++off;
      const Xyz nt = normal(f, f.tri[t]);
      const auto& a = f.ver[f.tri[t][0] - 1];
      double dot = 0;
      for (int d = 0; d < 3; ++d) dot += nt[d] * (f.ver[off][d] - a[d]);
      EXPECT_LT(dot, 0) << "piece " << p + 1 << " triangle " << t + 1;
      if (f.triref[t] == itfref) {
        ++nitf;
        n[p] = nt;
      } else {
        EXPECT_EQ(f.triref[t], 4);
      }
    }
    EXPECT_EQ(nitf, 1);
    EXPECT_EQ(f.tetref, std::vector<int>{p + 1});
  }
  EXPECT_EQ(by_gid[0], by_gid[1]);
  for (int d = 0; d < 3; ++d) EXPECT_DOUBLE_EQ(n[0][d], -n[1][d]);

  // Both pieces: the shared face disappears and its vertices lose their numbers.
  ASSERT_EQ(gather({1, 2}, itfref), 0);
  const MeshFile g = dravik::test::read_mesh_file("gath.meshb");
  EXPECT_EQ(g.ver.size(), 5u);
  EXPECT_EQ(g.tri.size(), 6u);
  EXPECT_EQ(g.tetref, (std::vector<int>{0, 1}));
  EXPECT_EQ(std::count(g.verref.begin(), g.verref.end(), 0), 5);
  EXPECT_EQ(std::count(g.triref.begin(), g.triref.end(), itfref), 0);

  // One piece alone: its interface triangle stays, and its vertices keep their numbers.
  ASSERT_EQ(gather({2}, itfref), 0);
  const MeshFile h = dravik::test::read_mesh_file("gath.meshb");
  EXPECT_EQ(std::count(h.triref.begin(), h.triref.end(), itfref), 1);
  std::set<int> refs(h.verref.begin(), h.verref.end());
  EXPECT_EQ(refs, (std::set<int>{0, 1, 2, 3}));
}

TEST(SubdomainFiles, OneColourHasNoInterfaceAndNoGlobalNumber) {
  dravik::test::WorkDir dir;
  Split s(dravik::test::make_cube(2));
  ASSERT_EQ(s.write(7), 0);
  EXPECT_EQ(s.gidmax, 0);
  EXPECT_TRUE(std::all_of(s.colpoi.begin(), s.colpoi.end(), [](int g) { return g == 0; }));
  const MeshFile f = dravik::test::read_mesh_file("split.1.meshb");
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(static_cast<int>(f.tri.size()), s.m.nface);
  EXPECT_TRUE(std::all_of(f.verref.begin(), f.verref.end(), [](int r) { return r == 0; }));
  EXPECT_TRUE(std::all_of(f.triref.begin(), f.triref.end(), [](int r) { return r < 7; }));
  EXPECT_FALSE(std::ifstream("split.2.meshb").good());
}

TEST(SubdomainFiles, EmptyPieceIsSkippedByTheGather) {
  dravik::test::WorkDir dir;
  Split s(dravik::test::make_cube(2));
  ASSERT_EQ(s.write(7), 0);
  ASSERT_EQ(dravik::test::host_jump([] { zmfresetdom("split", 5, 5); }), 0);
  ASSERT_EQ(gather({5, 1}, 7), 0);
  const MeshFile g = dravik::test::read_mesh_file("gath.meshb");
  EXPECT_EQ(static_cast<int>(g.tet.size()), s.m.nelem);
  // Positions count the empty piece: the cube is the second of the list.
  EXPECT_TRUE(std::all_of(g.tetref.begin(), g.tetref.end(), [](int r) { return r == 1; }));
}

// A gather that cannot deliver the whole mesh ends with code 14 instead of leaving a partial
// result behind as if it were complete.
TEST(SubdomainFiles, GatherOfMissingOrBadPiecesEndsWithCode14) {
  dravik::test::WorkDir dir;
  Split s(two_tets());
  s.coltet = {1, 2};
  ASSERT_EQ(s.write(9), 0);
  std::string out;
  const std::string missing = dravik::test::capture_stderr([&] {
    out = dravik::test::capture_stdout([&] { EXPECT_EQ(gather({1, 2, 3}, 9), 14); });
  });
  EXPECT_NE(out.find(" file : split.3.meshb not found, ignored for merge"), std::string::npos)
      << out;
  // Where errors go, the piece the gather could not open.
  EXPECT_NE(missing.find("  ## ERROR: ZMFWRTMSHGATHER: THE PIECE split.3.meshb CANNOT BE OPENED"),
            std::string::npos)
      << missing;
  EXPECT_FALSE(std::ifstream("gath.meshb").good());

  // A piece whose metric is a scalar field: refused before anything is written.
  ASSERT_TRUE(dravik::test::write_scalar_metric("split.2.solb", 4));
  const std::string err = dravik::test::capture_stderr([&] { EXPECT_EQ(gather({1, 2}, 9), 14); });
  EXPECT_NE(err.find("WRONG NUMBER OF SOLUTION FIELDS 1 (MUST BE 1) FILE split.2.solb"),
            std::string::npos)
      << err;
  EXPECT_FALSE(std::ifstream("gath.meshb").good());
  EXPECT_FALSE(std::ifstream("gath.solb").good());
}

// An inner boundary (a triangle between two tetrahedra, as the reader links it) that the cut
// follows: each piece holds it as a surface of its own, with no global number, so the pieces
// touch without sharing a vertex. The gather refuses them; a cut that crosses no such surface
// still joins.
TEST(SubdomainFiles, PiecesMeetingAtVerticesTheyDoNotShareEndWithCode13) {
  dravik::test::WorkDir dir;
  for (const bool inner : {false, true}) {
    KernelMesh m = two_tets();
    if (inner) m.add_face(1, 2, 3, 2);
    Split s(std::move(m));
    if (inner)
      for (int e = 1; e <= 2; ++e)
        for (int k = 1; k <= 4; ++k)
          if (s.m.vois(k, e) > 0) s.m.vois(k, e) = -s.m.nface;
    s.coltet = {1, 2};
    ASSERT_EQ(s.write(9), 0);
    std::remove("gath.meshb");
    int code = -1;
    const std::string err = dravik::test::capture_stderr([&] {
      dravik::test::capture_stdout([&] { code = gather({1, 2}, 9); });
    });
    if (!inner) {
      EXPECT_EQ(code, 0) << err;
      continue;
    }
    EXPECT_EQ(code, 13) << err;
    EXPECT_NE(err.find("PIECES split.1.meshb AND split.2.meshb MEET AT 3 VERTICES"),
              std::string::npos)
        << err;
    EXPECT_FALSE(std::ifstream("gath.meshb").good());
  }
}

// Two tetrahedra of two domains, the face between them a triangle of reference 2 on which
// both stop, as the reader links an inner boundary.
Split two_domains() {
  KernelMesh m = two_tets();
  m.add_face(1, 2, 3, 2);
  Split s(std::move(m));
  for (int e = 1; e <= 2; ++e)
    for (int k = 1; k <= 4; ++k)
      if (s.m.vois(k, e) > 0) s.m.vois(k, e) = -s.m.nface;
  return s;
}

int count_ref(const MeshFile& f, int ref) {
  return static_cast<int>(std::count(f.triref.begin(), f.triref.end(), ref));
}

TEST(SubdomainFiles, InnerFaceHeldByOnePieceIsWrittenOnce) {
  dravik::test::WorkDir dir;
  Split s = two_domains();
  ASSERT_EQ(s.write(9), 0);
  const MeshFile f = dravik::test::read_mesh_file("split.1.meshb");
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(static_cast<int>(f.tri.size()), s.m.nface);
  EXPECT_EQ(count_ref(f, 2), 1);
  EXPECT_EQ(static_cast<int>(f.tet.size()), 2);
}

// Numbered before the cut, the face between the domains joins the two pieces again: one copy
// of it, its three vertices merged; a gather of pieces to be cut again keeps their numbers.
TEST(SubdomainFiles, NumberedInnerFaceJoinsItsTwoPiecesOnce) {
  dravik::test::WorkDir dir;
  Split s = two_domains();
  DravikMesh d;
  std::memset(static_cast<void*>(&d), 0, sizeof d);
  d.nelem = s.m.nelem;
  d.nface = s.m.nface;
  d.npoin = s.m.npoin;
  d.intmat = reinterpret_cast<kro_int4*>(s.m.im());
  d.esuel = reinterpret_cast<kro_int4*>(s.m.ev());
  d.bface = reinterpret_cast<kro_int4*>(s.m.bf());
  d.lfasu = s.m.lfasu.data();
  d.colpoi = s.colpoi.data();
  EXPECT_EQ(dravik::detail::number_inner_faces(d, &s.gidmax), std::vector<int>{2});
  EXPECT_EQ(s.gidmax, 3);
  EXPECT_EQ(s.colpoi, (std::vector<int>{1, 2, 3, 0, 0}));
  s.coltet = {1, 2};
  ASSERT_EQ(s.write(9), 0);
  EXPECT_EQ(s.gidmax, 3);
  ASSERT_EQ(gather({1, 2}, 9), 0);
  const MeshFile g = dravik::test::read_mesh_file("gath.meshb");
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(static_cast<int>(g.ver.size()), 5);
  EXPECT_EQ(static_cast<int>(g.tri.size()), s.m.nface);
  EXPECT_EQ(count_ref(g, 2), 1);
  EXPECT_EQ(count_ref(g, 4), 6);
  EXPECT_TRUE(std::all_of(g.verref.begin(), g.verref.end(), [](int r) { return r == 0; }));
  double v0 = 0;
  for (int e = 1; e <= s.m.nelem; ++e) v0 += dravik::test::tet_volume6(s.m, e) / 6.0;
  EXPECT_NEAR(volume(g), v0, 1e-12);

  for (const bool keep : {false, true}) {
    ASSERT_EQ(dravik::test::host_jump([&] {
                const int one = 1;
                dravik::test::capture_stdout([&] {
                  dravik::detail::gather_pieces("split", "part", 1, &one, 9, true, nullptr, keep);
                });
              }),
              0);
    const MeshFile p = dravik::test::read_mesh_file("part.meshb");
    ASSERT_TRUE(p.ok);
    const std::multiset<int> refs(p.verref.begin(), p.verref.end());
    const std::multiset<int> want =
        keep ? std::multiset<int>{0, 1, 2, 3} : std::multiset<int>{0, 0, 0, 0};
    EXPECT_EQ(refs, want) << keep;
  }
}

TEST(SubdomainFiles, InterfaceFaceHashMatchesAnyOrderAndGrows) {
  int maxitf = 2, nbritf = 0;
  int* heads = static_cast<int*>(std::calloc(8388608, sizeof(int)));
  ASSERT_NE(heads, nullptr);
  int* head = heads;
  int* itf = static_cast<int*>(std::calloc(5 * maxitf, sizeof(int)));
  const int faces[4][3] = {{1, 2, 3}, {4, 5, 6}, {2, 3, 4}, {3, 1, 2}};
  for (const auto& f : faces) add_itf(&maxitf, &nbritf, head, &itf, f);
  EXPECT_EQ(nbritf, 3);
  EXPECT_GE(maxitf, 4);
  // (3,1,2) met (1,2,3); the others are held once.
  EXPECT_EQ(itf[5 * 1 + 3], 1);
  EXPECT_EQ(itf[5 * 2 + 3], 0);
  EXPECT_EQ(itf[5 * 3 + 3], 0);
  // A same-sum face that is another face is not a match.
  const int other[3] = {1, 1, 4};
  add_itf(&maxitf, &nbritf, head, &itf, other);
  EXPECT_EQ(nbritf, 4);
  // A chain that runs past the count is a broken table.
  head[(7 + 8 + 9) & 8388607] = 40;
  const int g[3] = {7, 8, 9};
  std::string err;
  int code = 0;
  err = dravik::test::capture_stderr(
      [&] { code = dravik::test::host_jump([&] { add_itf(&maxitf, &nbritf, head, &itf, g); }); });
  EXPECT_EQ(code, 4);
  EXPECT_NE(err.find("HAS TAB IS INCONSISTENT IDX=40 > NBRITF=4"), std::string::npos) << err;
  std::free(itf);
  std::free(heads);
}

// The table dump lists entries 1 to nbrgid - 1 (entry 0 is unused) with the global number,
// the coordinates and the kept flag, in the working folder.
TEST(SubdomainFiles, TheGlobalNumberDumpListsEveryEntryButTheFirst) {
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  const double coord[] = {9, 9, 9, 0.5, 1, 2, -1, 0, 0.25};
  const int gidid[] = {9, 9, 9, 9, 17, 1, 3, 0, 40, 0, 4, 0};
  ASSERT_EQ(dump_gid(3, coord, gidid), 1);
  std::ifstream in("gid.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "id=1 gid=17 x=0.5 y=1 z=2 mark=1\nid=2 gid=40 x=-1 y=0 z=0.25 mark=0\n");
  ASSERT_EQ(dump_gid(1, coord, gidid), 1);
  std::ifstream again("gid.txt");
  EXPECT_EQ(again.peek(), std::ifstream::traits_type::eof());
}

}  // namespace
