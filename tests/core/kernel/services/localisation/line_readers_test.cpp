// The kernel's full mesh reader and the export of the solution along the mesh's lines.
#include "core/kernel/services/localisation/line_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/hash_ridges.h"
#include "mesh_fixtures.h"
#include "tests/core/io/work_dir.h"
#include "trellio/trellio.h"

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::WorkDir;

namespace {

void write_kernel_mesh(const std::string& path, const KernelMesh& m, int dim = 3) {
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, dim);
  ASSERT_NE(h, 0) << path;
  ZmfSetKwd(h, ZmfVertices, m.npoin);
  for (int i = 1; i <= m.npoin; ++i) {
    const double* x = m.xyz(i);
    if (dim == 3)
      ZmfSetLin(h, ZmfVertices, x[0], x[1], x[2], 0);
    else
      ZmfSetLin(h, ZmfVertices, x[0], x[1], 0);
  }
  ZmfSetKwd(h, ZmfTetrahedra, m.nelem);
  for (int e = 1; e <= m.nelem; ++e)
    ZmfSetLin(h, ZmfTetrahedra, m.tet(1, e), m.tet(2, e), m.tet(3, e), m.tet(4, e), 0);
  ZmfSetKwd(h, ZmfTriangles, m.nface);
  for (int f = 1; f <= m.nface; ++f)
    ZmfSetLin(h, ZmfTriangles, m.face(1, f), m.face(2, f), m.face(3, f), m.lfasu[f - 1]);
  ASSERT_EQ(ZmfCloseMesh(h), 1);
}

// The kernel arrays zmfreadmeshfull fills, sized for m's counts.
struct FullRead {
  KernelMesh r;
  std::vector<int> lpoin;
  int ok = -1;
  std::string out, err;
  FullRead(const KernelMesh& m, const char* name) {
    r.npoin = m.npoin;
    r.nelem = m.nelem;
    r.nface = m.nface;
    r.coord.assign(3 * static_cast<size_t>(m.npoin), 0.0);
    r.intmat.assign(4 * static_cast<size_t>(m.nelem), 0);
    r.esuel.assign(4 * static_cast<size_t>(m.nelem), 0);
    r.bface.assign(4 * static_cast<size_t>(m.nface), 0);
    r.fsufa.assign(4 * static_cast<size_t>(m.nface), 0);
    r.lfasu.assign(static_cast<size_t>(m.nface), 0);
    lpoin.assign(static_cast<size_t>(m.npoin), 0);
    int ndimn = 3;
    err = capture_stderr([&] {
      out = capture_stdout([&] {
        zmfreadmeshfull(name, &ndimn, &r.npoin, &r.nelem, &r.nface, r.coord.data(), lpoin.data(),
                        r.intmat.data(), r.esuel.data(), r.bface.data(), r.fsufa.data(),
                        r.lfasu.data(), &ok, 0);
      });
    });
  }
};

std::array<int, 3> sorted3(int a, int b, int c) {
  std::array<int, 3> k{a, b, c};
  std::sort(k.begin(), k.end());
  return k;
}

TEST(FullMeshReader, RenumbersOrdersAndLinksTheMesh) {
  WorkDir dir;
  const KernelMesh m = dravik::test::make_cube(2);
  write_kernel_mesh("cube.meshb", m);
  FullRead fr(m, "cube");
  ASSERT_EQ(fr.ok, 1) << fr.out << fr.err;
  KernelMesh& r = fr.r;
  EXPECT_EQ(fr.out,
            "  %% cube.meshb OPENED\n reading vertex done \n Hilbert reordering done \n"
            " reading tetrahedra done \n ordering tetrahedra done \n checking orientation done \n"
            "  topology done \n");
  // lpoin is a permutation and the coordinates went with it.
  std::vector<int> seen(static_cast<size_t>(m.npoin) + 1, 0);
  for (int i = 1; i <= m.npoin; ++i) {
    const int n = fr.lpoin[i - 1];
    ASSERT_TRUE(n >= 1 && n <= m.npoin);
    EXPECT_EQ(seen[n]++, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.xyz(n)[k], m.xyz(i)[k]);
  }
  // Tetrahedra: the same ones, smallest vertex first, largest last, still positive, in order of
  // their first vertex.
  std::multiset<std::array<int, 4>> want, got;
  for (int e = 1; e <= m.nelem; ++e) {
    std::array<int, 4> k;
    for (int j = 0; j < 4; ++j) k[j] = fr.lpoin[m.tet(j + 1, e) - 1];
    std::sort(k.begin(), k.end());
    want.insert(k);
  }
  for (int e = 1; e <= r.nelem; ++e) {
    std::array<int, 4> k{r.tet(1, e), r.tet(2, e), r.tet(3, e), r.tet(4, e)};
    EXPECT_EQ(k[0], *std::min_element(k.begin(), k.end()));
    EXPECT_EQ(k[3], *std::max_element(k.begin(), k.end()));
    EXPECT_GT(dravik::test::tet_volume6(r, e), 0.0) << e;
    if (e > 1) {
      EXPECT_LE(r.tet(1, e - 1), r.tet(1, e));
    }
    std::sort(k.begin(), k.end());
    got.insert(k);
  }
  EXPECT_EQ(got, want);
  // Triangles: rotated to their smallest vertex, ordered, each with its own reference.
  std::map<std::array<int, 3>, int> ref;
  for (int f = 1; f <= m.nface; ++f) {
    auto map = [&](int j) { return fr.lpoin[m.face(j, f) - 1]; };
    ref[sorted3(map(1), map(2), map(3))] = m.lfasu[f - 1];
  }
  for (int f = 1; f <= r.nface; ++f) {
    EXPECT_LT(r.face(1, f), std::min(r.face(2, f), r.face(3, f)));
    if (f > 1) {
      EXPECT_LE(r.face(1, f - 1), r.face(1, f));
    }
    EXPECT_EQ(r.lfasu[f - 1], ref.at(sorted3(r.face(1, f), r.face(2, f), r.face(3, f))));
  }
  // Neighbours, owners (bface(4, .)) and outward faces; triangle links as the brute force has
  // them on this closed surface.
  EXPECT_EQ(dravik::test::check_database(r), "");
  KernelMesh brute = r;
  dravik::test::brute_face_links(brute);
  for (int f = 1; f <= r.nface; ++f)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(r.link(j, f), brute.link(j, f)) << f << " " << j;
}

TEST(FullMeshReader, NameRuleAndItsMessages) {
  WorkDir dir;
  const KernelMesh m = dravik::test::make_cube(1);
  write_kernel_mesh("box.mesh", m);
  {
    FullRead fr(m, "box");  // no box.meshb: box.mesh is taken
    EXPECT_EQ(fr.ok, 1);
    EXPECT_EQ(fr.out.rfind("  %% box.mesh OPENED\n", 0), 0u) << fr.out;
  }
  {
    FullRead fr(m, "none");
    EXPECT_EQ(fr.ok, 0);
    EXPECT_EQ(fr.err, "  ## ERROR: MESH DATA FILE none.mesh[b] NOT FOUND ! \n");
  }
  {
    FullRead fr(m, "none.meshb");
    EXPECT_EQ(fr.ok, 0);
    EXPECT_EQ(fr.err, "  ## ERROR: MESH DATA FILE none.meshb NOT FOUND ! \n");
  }
}

TEST(FullMeshReader, RefusesFlatMeshesAndOtherCounts) {
  WorkDir dir;
  const KernelMesh m = dravik::test::make_cube(1);
  write_kernel_mesh("flat.mesh", m, 2);
  {
    FullRead fr(m, "flat.mesh");
    EXPECT_EQ(fr.ok, 0);
    EXPECT_EQ(fr.err, "  ## ERROR: ZMFREADMESH: WRONG DIMENSION NUMBER. IGNORED\n");
  }
  KernelMesh fewer = m;
  fewer.nelem -= 1;
  write_kernel_mesh("box.mesh", m);
  FullRead fr(fewer, "box.mesh");
  EXPECT_EQ(fr.ok, 0);
  EXPECT_NE(fr.out.find("  ## ERROR: ZMFREADMESH: WRONG NUMBER OF TETRAHEDRA 6 5\n"),
            std::string::npos)
      << fr.out;
}

// A record holding line edges in its edge hash and two solution values a vertex.
struct LineRecord {
  DravikMesh msh;
  explicit LineRecord(int medge) {
    dravik_NullifyMesh(&msh);
    msh.npoin = msh.mpoin = 7;
    msh.medge = medge;
    msh.netot = 2;
    msh.coord = alloc<kro_double3>(msh.mpoin);
    msh.unkno = alloc<double>(2 * msh.mpoin);
    for (int v = 1; v <= msh.npoin; ++v) {
      msh.coord[v - 1][0] = v;
      msh.coord[v - 1][1] = 2 * v;
      msh.coord[v - 1][2] = 0.5;
      msh.unkno[2 * (v - 1)] = 10 * v;
      msh.unkno[2 * (v - 1) + 1] = -v;
    }
    msh.lpoib = alloc<int>(msh.mpoin);
    msh.bconi = alloc<kro_int6>(1);
    msh.ledge = alloc<int>(medge);
    msh.ledg1 = alloc<int>(medge);
    msh.ledg2 = alloc<int>(medge);
    // The record's own edge rows are two integers wide and must stay as they are.
    msh.inpoed = alloc<kro_int2>(medge);
    for (int e = 0; e < medge; ++e) msh.inpoed[e][0] = msh.inpoed[e][1] = -5;
    int size = 64, nbobj = 64;
    gloinihashefr(&msh.imsh, &size, &nbobj);
  }
  ~LineRecord() { dravik_FreeMesh(&msh); }
  template <class T>
  static T* alloc(int n) {
    return static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
  }
  void edge(int p, int q, int ref) {
    int e[4] = {p, q, 1, ref}, ierro = 0;
    glovaddhashefr(&msh.imsh, e, &ierro);
    ASSERT_EQ(ierro, 0);
  }
};

std::vector<std::vector<double>> rows_of(const std::string& path) {
  std::vector<std::vector<double>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::vector<double> r;
    for (double v; s >> v;) r.push_back(v);
    rows.push_back(r);
  }
  return rows;
}

std::vector<double> row_of_vertex(int v) { return {1.0 * v, 2.0 * v, 0.5, 10.0 * v, -1.0 * v}; }

TEST(EdgeSolution, OpenLinesFirstThenClosedOnesRepeatingTheirFirstPoint) {
  WorkDir dir;
  LineRecord rec(10);
  // A ring 4-5-6-7 entered first, then the open line 1-2-3.
  rec.edge(4, 5, 2);
  rec.edge(5, 6, 2);
  rec.edge(6, 7, 2);
  rec.edge(7, 4, 2);
  rec.edge(1, 2, 1);
  rec.edge(2, 3, 1);
  int res = 0;
  const std::string out = capture_stdout([&] { res = zmf_edgesol(&rec.msh); });
  EXPECT_EQ(res, 1);
  EXPECT_NE(out.find(" nedge 6 medge 10 \n"), std::string::npos);
  EXPECT_NE(out.find("  ** number of points in line 3 closed 0 initial ref 1 \n"),
            std::string::npos);
  EXPECT_NE(out.find("  ** number of points in line 4 closed 1 initial ref 2 \n"),
            std::string::npos);

  const auto open = rows_of("edgesol.0.dat");
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(open[1], row_of_vertex(2));
  EXPECT_TRUE((open[0] == row_of_vertex(1) && open[2] == row_of_vertex(3)) ||
              (open[0] == row_of_vertex(3) && open[2] == row_of_vertex(1)));
  const auto ring = rows_of("edgesol.1.dat");
  ASSERT_EQ(ring.size(), 5u);
  EXPECT_EQ(ring.front(), ring.back());
  std::vector<double> firsts;
  for (size_t i = 0; i + 1 < ring.size(); ++i) firsts.push_back(ring[i][0]);
  std::sort(firsts.begin(), firsts.end());
  EXPECT_EQ(firsts, (std::vector<double>{4, 5, 6, 7}));
  EXPECT_FALSE(std::filesystem::exists("edgesol.2.dat"));
  for (int e = 0; e < 10; ++e) EXPECT_EQ(rec.msh.inpoed[e][0] + rec.msh.inpoed[e][1], -10) << e;
}

TEST(EdgeSolution, FailuresAreReported) {
  WorkDir dir;
  {
    LineRecord rec(2);  // three line edges do not fit
    rec.edge(1, 2, 1);
    rec.edge(2, 3, 1);
    rec.edge(3, 4, 1);
    int res = 1;
    const std::string out = capture_stdout([&] { res = zmf_edgesol(&rec.msh); });
    EXPECT_EQ(res, 0);
    EXPECT_NE(out.find("  ## ERROR: ZMF_EDGESOL: MORE LINE EDGES THAN 2 \n"), std::string::npos);
  }
  {
    LineRecord rec(4);
    rec.edge(1, 2, 1);
    std::filesystem::create_directory("edgesol.0.dat");  // cannot be opened as a file
    int res = 1;
    const std::string out = capture_stdout([&] { res = zmf_edgesol(&rec.msh); });
    EXPECT_EQ(res, 0);
    EXPECT_NE(out.find("  ## ERROR: CANNOT CREATE FILE edgesol.0.dat \n"), std::string::npos);
  }
}

}  // namespace
