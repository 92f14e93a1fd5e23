// Edge, line and height writers.
#include "core/io/line_writers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "writer_fixture.h"

using namespace writer_test;
using dravik::test::capture_stdout;

namespace {

// Six vertices of a hexagon-ish line in the plane z = 1.
const std::vector<double> kCoord = {0, 0, 1, 1, 0, 1, 2, 1, 1, 2, 2, 1, 1, 3, 1, 0, 2, 1};

TEST(LineWriters, EdgeListsByRowWidthAndDimension) {
  const int mpoin = 6, medge = 3;
  const std::vector<int> in4 = {1, 2, 0, 0, 2, 3, 0, 0, 5, 6, 0, 0};
  const std::vector<int> in2 = {1, 2, 2, 3, 5, 6};
  const std::vector<int> ledge = {7, 8, 9};
  struct Case {
    const char* what;
    int ndimn, dim;
    std::vector<int> edges;
  };
  const Case cases[] = {
      {"edg", 3, 3, {1, 2, 7, 2, 3, 8, 5, 6, 9}},  {"edg", 2, 2, {1, 2, 7, 2, 3, 8, 5, 6, 9}},
      {"kro_int2", 3, 3, {1, 2, 7, 2, 3, 8, 5, 6, 9}}, {"noref", 2, 2, {1, 2, 0, 2, 3, 0, 5, 6, 0}},
      {"edg3", 2, 3, {1, 2, 7, 2, 3, 8, 5, 6, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " " << c.ndimn);
    const std::string name = tmp("edges.meshb");
    const std::string w = c.what;
    int r = -1;
    const std::string out = capture_stdout([&] {
      const char* n = name.c_str();
      const int l = len_of(name);
      if (w == "edg")
        r = zmfwrtedg(n, &c.ndimn, &mpoin, &medge, kCoord.data(), in4.data(), ledge.data(), l);
      if (w == "kro_int2")
        r = zmfwrtedgint2(n, &c.ndimn, &mpoin, &medge, kCoord.data(), in2.data(), ledge.data(), l);
      if (w == "noref")
        r = zmfwrtedgnoref(n, &c.ndimn, &mpoin, &medge, kCoord.data(), in4.data(), l);
      if (w == "edg3")
        r = zmfwrtedg3(n, &c.ndimn, &mpoin, &medge, kCoord.data(), in2.data(), ledge.data(), l);
    });
    EXPECT_EQ(r, DRAVIK_WRITE_OK);
    EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=" + std::to_string(c.ndimn) +
                       ", mpoin=6, medge=3\n");
    const MeshBack b = read_mesh(name);
    EXPECT_EQ(b.dim, c.dim);
    EXPECT_EQ(b.xyz.size(), static_cast<size_t>(6 * c.dim));
    EXPECT_EQ(b.xyz[c.dim * 2 + 1], 1.0);
    EXPECT_EQ(b.vref, std::vector<int>(6, 0));
    EXPECT_EQ(b.edges, c.edges);
  }
}

TEST(LineWriters, EdgesOfSelectedReferencesRenumberTheirVertices) {
  const int ndimn = 3, mpoin = 6, medge = 4;
  const std::vector<int> inpoed = {5, 6, 0, 0, 2, 3, 0, 0, 3, 5, 0, 0, 1, 2, 0, 0};
  const std::vector<int> ledge = {4, 9, 4, 2};
  struct Case {
    std::vector<int> lref;
    std::vector<int> edges;
    size_t nver;
  };
  const Case cases[] = {
      // Vertices 3, 5, 6 become 1, 2, 3; vertex 5 is counted once.
      {{4}, {2, 3, 4, 1, 2, 4}, 3},
      {{2, 9}, {2, 3, 9, 1, 2, 2}, 3},
      {{}, {}, 0},
      {{1}, {}, 0},
  };
  std::vector<int> pmark(6, 0);
  int mark = 10;
  for (const Case& c : cases) {
    const std::string name = tmp("iref.mesh");
    const int nref = static_cast<int>(c.lref.size());
    capture_stdout([&] {
      EXPECT_EQ(
          zmfwrtedgiref(name.c_str(), &ndimn, &mpoin, &medge, kCoord.data(), &mark, pmark.data(),
                        inpoed.data(), ledge.data(), &nref, c.lref.data(), len_of(name)),
          DRAVIK_WRITE_OK);
    });
    const MeshBack b = read_mesh(name);
    EXPECT_EQ(b.xyz.size(), 3 * c.nver);
    EXPECT_EQ(b.edges, c.edges);
    const std::string text = text_of(name);
    if (c.nver == 0) {
      EXPECT_NE(text.find("Vertices\n0\n"), std::string::npos);
      EXPECT_NE(text.find("Edges\n0\n"), std::string::npos);
    }
  }
  // Each call marks afresh with a mark of its own.
  EXPECT_EQ(mark, 14);
  EXPECT_EQ(pmark, (std::vector<int>{12, 12, 12, 0, 11, 11}));
}

TEST(LineWriters, DiscreteLines) {
  const int ndimn = 3, mpoin = 6;
  const std::string one = tmp("lin.meshb");
  const std::vector<int> line = {1, 2, 3};
  const std::vector<int> single = {4};
  for (const auto& l : {line, single}) {
    const int nline = static_cast<int>(l.size());
    capture_stdout([&] {
      EXPECT_EQ(
          zmfwrtlin(one.c_str(), &ndimn, &mpoin, &nline, kCoord.data(), l.data(), len_of(one)),
          DRAVIK_WRITE_OK);
    });
    const MeshBack b = read_mesh(one);
    EXPECT_EQ(b.edges, nline == 3 ? (std::vector<int>{1, 2, 0, 2, 3, 0}) : std::vector<int>{});
    EXPECT_EQ(b.corners, l);
  }

  const std::string two = tmp("2lin.meshb");
  const std::vector<int> second = {4, 5, 6};
  const int n1 = 3, n2 = 3;
  capture_stdout([&] {
    EXPECT_EQ(zmfwrt2lin(two.c_str(), &ndimn, &mpoin, &n1, &n2, kCoord.data(), line.data(),
                         second.data(), len_of(two)),
              DRAVIK_WRITE_OK);
  });
  MeshBack b = read_mesh(two);
  EXPECT_EQ(b.edges, (std::vector<int>{1, 2, 0, 2, 3, 0, 4, 5, 1, 5, 6, 1}));
  EXPECT_EQ(b.corners, line);
  EXPECT_EQ(b.required, second);

  const std::string surf = tmp("lin2.meshb");
  const std::vector<int> bface = {1, 2, 3, 0, 3, 4, 5, 0};
  const std::vector<int> lfasu = {6, 7};
  const int nface = 2;
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtlin2(surf.c_str(), &ndimn, &mpoin, &nface, &n1, kCoord.data(), bface.data(),
                         lfasu.data(), line.data(), len_of(surf)),
              DRAVIK_WRITE_OK);
  });
  b = read_mesh(surf);
  EXPECT_EQ(b.tris, (std::vector<int>{1, 2, 3, 6, 3, 4, 5, 7}));
  EXPECT_EQ(b.edges, (std::vector<int>{1, 2, 0, 2, 3, 0}));
}

TEST(LineWriters, RidgeMeasureThreshold) {
  const int ndimn = 3, mpoin = 6, medge = 3, mface = 1;
  const std::vector<int> bface = {1, 2, 3, 0};
  const std::vector<int> lfasu = {2};
  const std::vector<int> inpoed = {1, 2, 2, 3, 3, 1};
  const std::vector<double> rdg = {280.0, 279.9, -1.0};
  const std::string name = tmp("edg2.meshb");
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtedg2(name.c_str(), &ndimn, &mpoin, &medge, &mface, bface.data(), lfasu.data(),
                         kCoord.data(), inpoed.data(), rdg.data(), len_of(name)),
              DRAVIK_WRITE_OK);
  });
  const MeshBack b = read_mesh(name);
  EXPECT_EQ(b.tris, (std::vector<int>{1, 2, 3, 2}));
  EXPECT_EQ(b.edges, (std::vector<int>{1, 2, 0, 2, 3, 1, 3, 1, 1}));
}

TEST(LineWriters, HeightPictureOfOneTetrahedron) {
  const int ndimn = 3, mpoin = 6;
  const std::vector<int> tet = {2, 3, 4, 6};
  std::vector<double> met(36);
  for (int i = 0; i < 36; ++i) met[i] = i;
  const std::vector<double> height = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2};
  const std::string base = tmp("height");
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(zmfwrtheight(base.c_str(), &ndimn, &mpoin, tet.data(), kCoord.data(), met.data(),
                           height.data(), len_of(base)),
              DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(out, "  % Output " + base + ".mesh Mesh ndimn=3, mpoin=6\n  % Output " + base +
                     ".sol Mesh ndimn=3, mpoin=6\n");
  const MeshBack b = read_mesh(base + ".mesh");
  EXPECT_EQ(b.xyz, (std::vector<double>{1, 0, 1, 2, 1, 1, 2, 2, 1, 0, 2,  1,
                                        9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2}));
  EXPECT_EQ(b.tets, (std::vector<int>{1, 2, 3, 4, 0}));
  EXPECT_EQ(b.edges, (std::vector<int>{1, 5, 0, 2, 6, 0, 3, 7, 0, 4, 8, 0}));
  EXPECT_EQ(b.corners, (std::vector<int>{5, 6, 7, 8}));
  const SolBack s = read_sol(base + ".sol");
  ASSERT_EQ(s.values.size(), 48u);
  // Vertex 2's metric (slots 6..11) in file order, for the vertex and for its target.
  const std::vector<double> v2 = {6, 7, 9, 8, 10, 11};
  EXPECT_EQ(std::vector<double>(s.values.begin(), s.values.begin() + 6), v2);
  EXPECT_EQ(std::vector<double>(s.values.begin() + 24, s.values.begin() + 30), v2);

  // Without a place for the mesh file, no solution file is tried.
  const std::string lost = tmp("no_such_folder/height");
  std::string fail;
  fail = capture_stdout([&] {
    EXPECT_EQ(zmfwrtheight(lost.c_str(), &ndimn, &mpoin, tet.data(), kCoord.data(), met.data(),
                           height.data(), len_of(lost)),
              DRAVIK_WRITE_NOT_CREATED);
  });
  EXPECT_EQ(fail, "  % Output " + lost +
                      ".mesh Mesh ndimn=3, mpoin=6\n"
                      "  ## ERROR: CANNOT CREATE FILE \n");
}

TEST(LineWriters, EveryWriterReportsAFileItCannotCreate) {
  const int ndimn = 3, mpoin = 6, medge = 1, one = 1, mark0 = 0;
  const std::vector<int> in4 = {1, 2, 0, 0}, ledge = {1}, bface = {1, 2, 3, 0}, tet = {1, 2, 3, 4};
  const std::vector<double> rdg = {0.0}, met(36, 1.0), height(12, 0.0);
  std::vector<int> pmark(6, 0);
  int mark = mark0;
  const std::vector<std::function<int(const char*, int)>> writers = {
      [&](const char* p, int l) {
        return zmfwrtedg(p, &ndimn, &mpoin, &medge, kCoord.data(), in4.data(), ledge.data(), l);
      },
      [&](const char* p, int l) {
        return zmfwrtedgint2(p, &ndimn, &mpoin, &medge, kCoord.data(), in4.data(), ledge.data(), l);
      },
      [&](const char* p, int l) {
        return zmfwrtedgnoref(p, &ndimn, &mpoin, &medge, kCoord.data(), in4.data(), l);
      },
      [&](const char* p, int l) {
        return zmfwrtedg3(p, &ndimn, &mpoin, &medge, kCoord.data(), in4.data(), ledge.data(), l);
      },
      [&](const char* p, int l) {
        return zmfwrtedgiref(p, &ndimn, &mpoin, &medge, kCoord.data(), &mark, pmark.data(),
                             in4.data(), ledge.data(), &one, ledge.data(), l);
      },
      [&](const char* p, int l) {
        return zmfwrtlin(p, &ndimn, &mpoin, &one, kCoord.data(), in4.data(), l);
      },
      [&](const char* p, int l) {
        return zmfwrt2lin(p, &ndimn, &mpoin, &one, &one, kCoord.data(), in4.data(), in4.data(), l);
      },
      [&](const char* p, int l) {
        return zmfwrtlin2(p, &ndimn, &mpoin, &one, &one, kCoord.data(), bface.data(), ledge.data(),
                          in4.data(), l);
      },
      [&](const char* p, int l) {
        return zmfwrtedg2(p, &ndimn, &mpoin, &medge, &one, bface.data(), ledge.data(),
                          kCoord.data(), in4.data(), rdg.data(), l);
      },
  };
  for (size_t w = 0; w < writers.size(); ++w) {
    SCOPED_TRACE(testing::Message() << "writer " << w);
    expect_failures_reported("e.meshb", writers[w]);
  }
}

}  // namespace
