// Solution, metric and vector writers: file layout, names and values read back.
#include "core/io/solution_writers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host_jump.h"
#include "writer_fixture.h"

using namespace writer_test;
using dravik::test::capture_stdout;

namespace {

// Kernel order m11 m12 m13 m22 m23 m33 from a file line m11 m21 m22 m31 m32 m33.
std::vector<double> to_kernel(const std::vector<double>& f) {
  std::vector<double> k;
  for (size_t i = 0; i + 5 < f.size(); i += 6)
    k.insert(k.end(), {f[i], f[i + 1], f[i + 3], f[i + 2], f[i + 4], f[i + 5]});
  return k;
}

TEST(SolutionWriters, MetricIsWrittenInFileOrderAndReadsBackIdentical) {
  // Values that keep all their bits only in a binary file.
  const std::vector<double> met = {1, 2, 3, 4, 5, 6, 1.0 / 3.0, -1e-7, 2.0 / 7.0, 10.1, 0.3, 1e300};
  for (const char* leaf : {"met.solb", "met.sol"}) {
    SCOPED_TRACE(leaf);
    const std::string name = tmp(leaf);
    const int ndimn = 3, mpoin = 2;
    std::string out = capture_stdout([&] {
      EXPECT_EQ(zmfwrtmet(name.c_str(), &ndimn, &mpoin, met.data(), len_of(name)), DRAVIK_WRITE_OK);
    });
    EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=3, netot=1, mpoin=2\n");
    const SolBack s = read_sol(name);
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(s.ver, 2);
    EXPECT_EQ(s.dim, 3);
    EXPECT_EQ(s.kinds, (std::vector<int>{ZmfSymMat}));
    ASSERT_EQ(s.values.size(), 12u);
    EXPECT_EQ(std::vector<double>(s.values.begin(), s.values.begin() + 6),
              (std::vector<double>{1, 2, 4, 3, 5, 6}));
    if (std::string(leaf).back() == 'b') {
      EXPECT_EQ(to_kernel(s.values), met);
    } else {
      for (size_t i = 0; i < met.size(); ++i)
        EXPECT_NEAR(to_kernel(s.values)[i], met[i], 1e-14 * std::fabs(met[i]));
    }
  }
}

TEST(SolutionWriters, TwoDimensionalMetricTakesSlotsOneTwoAndFour) {
  const std::string name = tmp("met2.sol");
  const double met[6] = {1, 0.5, 99, 4, 99, 99};
  const int ndimn = 2, mpoin = 1;
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtmet(name.c_str(), &ndimn, &mpoin, met, len_of(name)), DRAVIK_WRITE_OK);
  });
  const SolBack s = read_sol(name);
  EXPECT_EQ(s.dim, 2);
  EXPECT_EQ(s.values, (std::vector<double>{1, 0.5, 4}));
  EXPECT_NE(text_of(name).find("\n1 0.5 4"), std::string::npos);

  const std::string rows = tmp("met2d.solb");
  const double m3[6] = {1, 0.5, 4, 2, 0, 3};
  const int two = 2;
  const std::string out = capture_stdout(
      [&] { EXPECT_EQ(zmfwrtmet2d(rows.c_str(), &two, m3, len_of(rows)), DRAVIK_WRITE_OK); });
  EXPECT_EQ(out, "  % Output " + rows + " Mesh ndimn=2, netot=1, mpoin=2\n");
  const SolBack r = read_sol(rows);
  EXPECT_EQ(r.dim, 2);
  EXPECT_EQ(r.values, (std::vector<double>{1, 0.5, 4, 2, 0, 3}));
}

TEST(SolutionWriters, FieldsVectorsAndTime) {
  const std::vector<double> u = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Case {
    int netot;
    std::vector<int> kinds;
  };
  for (const Case& c : {Case{3, {ZmfVec}}, Case{4, {1, 1, 1, 1}}, Case{1, {1}}}) {
    SCOPED_TRACE(c.netot);
    const int ndimn = 3, mpoin = 12 / c.netot, itime = 17;
    const double time = 0.125;
    const std::string full = tmp("full.solb");
    const std::string out = capture_stdout([&] {
      EXPECT_EQ(zmfwrtsolfull(full.c_str(), &ndimn, &c.netot, &mpoin, u.data(), &itime, &time,
                              len_of(full)),
                DRAVIK_WRITE_OK);
    });
    EXPECT_EQ(out, "  % Output " + full + " Mesh ndimn=3, netot=" + std::to_string(c.netot) +
                       ", mpoin=" + std::to_string(mpoin) + "\n");
    SolBack s = read_sol(full);
    EXPECT_EQ(s.kinds, c.kinds);
    EXPECT_EQ(s.values, u);
    EXPECT_TRUE(s.has_time);
    EXPECT_EQ(s.itime, 17);
    EXPECT_EQ(s.time, 0.125);

    const std::string plain = tmp("plain.sol");
    capture_stdout([&] {
      EXPECT_EQ(zmfwrtsol(plain.c_str(), &ndimn, &c.netot, &mpoin, u.data(), len_of(plain)),
                DRAVIK_WRITE_OK);
    });
    s = read_sol(plain);
    EXPECT_EQ(s.dim, 3);
    EXPECT_EQ(s.kinds, std::vector<int>(c.netot, ZmfSca));
    EXPECT_EQ(s.values, u);
    EXPECT_FALSE(s.has_time);
  }
  const std::string vec = tmp("vec.solb");
  const int two = 2, four = 4;
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(zmfwrtvec(vec.c_str(), &two, &four, u.data(), len_of(vec)), DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(out, "  % Output " + vec + " Mesh ndimn=2,  mpoin=4\n");
  const SolBack s = read_sol(vec);
  EXPECT_EQ(s.dim, 3);
  EXPECT_EQ(s.kinds, (std::vector<int>{ZmfVec}));
  EXPECT_EQ(s.values, u);
}

TEST(SolutionWriters, SmallFilesKeepFourBytePositions) {
  // The version follows the size rule: every file here is far below 1.5 GiB.
  const std::vector<double> u(30, 1.0);
  const int ndimn = 3, netot = 3, mpoin = 10;
  const std::string sol = tmp("v.solb"), vec = tmp("w.solb");
  capture_stdout([&] {
    zmfwrtsol(sol.c_str(), &ndimn, &netot, &mpoin, u.data(), len_of(sol));
    zmfwrtvec(vec.c_str(), &ndimn, &mpoin, u.data(), len_of(vec));
  });
  EXPECT_EQ(read_sol(sol).ver, GetFilVerSol(mpoin, netot));
  EXPECT_EQ(read_sol(vec).ver, GetFilVerSol(mpoin, 3));
}

TEST(SolutionWriters, NamesBesideAMeshFile) {
  struct Case {
    int which;  // 0 sol, 1 met, 2 vec, 3 met.bl
    const char* given;
    const char* written;
  };
  const Case cases[] = {
      {0, "case.meshb", "case.solb"},     {0, "case.mesh", "case.sol"},
      {0, "case", "case.solb"},           {1, "case.meshb", "case.solb"},
      {2, "case.mesh", "case.sol"},       {3, "case.meshb", "case.bl.solb"},
      {3, "case.mesh", "case.bl.sol"},    {3, "case", "case.bl.solb"},
      {0, "a.mesh.meshb", "a.mesh.solb"},
  };
  const std::vector<double> u(6, 1.0);
  const int ite = 3, ndimn = 3, netot = 1, mpoin = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.which << " " << c.given);
    const std::string given = tmp(c.given), written = tmp(c.written);
    const int len = len_of(given);
    int r = -1;
    capture_stdout([&] {
      const char* g = given.c_str();
      if (c.which == 0) r = zmfwrtsolite(g, &ite, &ndimn, &netot, &mpoin, u.data(), len);
      if (c.which == 1) r = zmfwrtmetite(g, &ite, &ndimn, &mpoin, u.data(), len);
      if (c.which == 2) r = zmfwrtvecite(g, &ite, &ndimn, &mpoin, u.data(), len);
      if (c.which == 3) r = zmfwrtmetitebl(g, &ite, &ndimn, &mpoin, u.data(), len);
    });
    EXPECT_EQ(r, DRAVIK_WRITE_OK);
    EXPECT_TRUE(read_sol(written).opened);
    unlink(written.c_str());
  }
}

TEST(SolutionWriters, FieldFileNames) {
  struct Case {
    bool field;
    int numfld, ite;
    const char* written;  // "" when no file may be made
  };
  const Case cases[] = {
      {true, 4, 12, "flow.pres.12.solb"},
      {false, 4, 12, "flow4.12.solb"},
      {true, 1, 0, "flow.dens.0.solb"},
      {true, 10, 9999, "flow.eps.9999.solb"},
      {true, 11, 3, "flow.11.3.solb"},
      {true, 0, 3, "flow.0.3.solb"},
      {true, 4, 10000, ""},
      {false, 10000, 1, ""},
      {true, 10000, 1, ""},
  };
  const std::vector<double> u(3, 2.0);
  const int ndimn = 3, netot = 3, mpoin = 1, itime = 5;
  const double time = 1.5;
  const std::string base = tmp("flow");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.numfld << " " << c.ite);
    int r = -1;
    const std::string out = capture_stdout([&] {
      auto* f = c.field ? zmfwrtfield : zmfwrtsolitefull;
      r = f(base.c_str(), &c.numfld, &c.ite, &ndimn, &netot, &mpoin, u.data(), &itime, &time,
            len_of(base));
    });
    if (*c.written == '\0') {
      EXPECT_EQ(r, DRAVIK_WRITE_NOT_CREATED);
      EXPECT_EQ(out, "  ## ERROR: CANNOT CREATE FILE \n");
      continue;
    }
    EXPECT_EQ(r, DRAVIK_WRITE_OK);
    const SolBack s = read_sol(tmp(c.written));
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(s.kinds, (std::vector<int>{ZmfVec}));
    EXPECT_EQ(s.itime, 5);
    unlink(tmp(c.written).c_str());
  }
}

TEST(SolutionWriters, ElementAndFaceFields) {
  const std::vector<double> u = {1, 2, 3, 4, 5, 6};
  struct Case {
    bool faces;
    int ndimn, kwd;
  };
  const Case cases[] = {{false, 3, ZmfSolAtTetrahedra},
                        {false, 2, ZmfSolAtTriangles},
                        {true, 3, ZmfSolAtTriangles},
                        {true, 2, ZmfSolAtEdges}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.faces << " " << c.ndimn);
    const std::string name = tmp("el.solb");
    const int netot = 2, melem = 3;
    const std::string out = capture_stdout([&] {
      auto* f = c.faces ? zmfwrtfasol : zmfwrtelsol;
      EXPECT_EQ(f(name.c_str(), &c.ndimn, &netot, &melem, u.data(), len_of(name)), DRAVIK_WRITE_OK);
    });
    EXPECT_EQ(out, "  % Output " + name + " Mesh ndimn=" + std::to_string(c.ndimn) +
                       ", netot=2, melem=3\n");
    const SolBack s = read_sol(name);
    EXPECT_EQ(s.dim, c.ndimn);
    EXPECT_EQ(s.kwd, c.kwd);
    EXPECT_EQ(s.kinds, (std::vector<int>{1, 1}));
    EXPECT_EQ(s.values, u);
  }
  const std::string sole = tmp("sole.sol");
  const int ndimn = 2, netot = 3, mpoin = 2;
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtsole(sole.c_str(), &ndimn, &netot, &mpoin, u.data(), len_of(sole)),
              DRAVIK_WRITE_OK);
  });
  const SolBack s = read_sol(sole);
  EXPECT_EQ(s.dim, 3);
  EXPECT_EQ(s.kwd, ZmfSolAtTetrahedra);
  EXPECT_EQ(s.values, u);
}

TEST(SolutionWriters, FlowSolutionLayouts) {
  struct Case {
    int netot;
    std::vector<int> kinds;
  };
  const std::vector<double> u(12, 0.5);
  for (const Case& c : {Case{5, {1, 2, 1}}, Case{6, {1, 2, 1, 1}}, Case{4, {1, 1, 1, 1}}}) {
    SCOPED_TRACE(c.netot);
    const std::string name = tmp("cfd.solb");
    const int ndimn = 3, mpoin = 2, itime = 300;
    const double time = 2.5;
    capture_stdout([&] {
      EXPECT_EQ(zmfwrtsolcfd(name.c_str(), &ndimn, &c.netot, &mpoin, u.data(), &itime, &time,
                             len_of(name)),
                DRAVIK_WRITE_OK);
    });
    const SolBack s = read_sol(name);
    EXPECT_EQ(s.kinds, c.kinds);
    EXPECT_EQ(s.size, c.netot);
    EXPECT_EQ(s.itime, 300);
    EXPECT_EQ(s.time, 2.5);
  }
}

TEST(SolutionWriters, IntegerFieldsAsReals) {
  const std::vector<int> iv = {1, -2, 3, 2147483647, 0, 7};
  const int ndimn = 3, netot = 2, mpoin = 3;
  for (auto* f : {zmfwrtisol, zmfwrtsoli}) {
    const std::string name = tmp("ints.sol");
    capture_stdout([&] {
      EXPECT_EQ(f(name.c_str(), &ndimn, &netot, &mpoin, iv.data(), len_of(name)), DRAVIK_WRITE_OK);
    });
    const SolBack s = read_sol(name);
    EXPECT_EQ(s.kinds, (std::vector<int>{1, 1}));
    EXPECT_EQ(s.values, (std::vector<double>{1, -2, 3, 2147483647.0, 0, 7}));
  }
}

TEST(SolutionWriters, BoundaryLayerAndGeometricFields) {
  // Vertices along x, a column 1 -> 2 -> 3; vertex 4 has none.
  const std::vector<double> coord = {0, 0, 0, 3, 4, 0, 3, 4, 12, 9, 9, 9};
  const std::vector<int> blnxt = {2, 3, 0, -1};
  const int ndimn = 3, mpoin = 4;
  const std::string mov = tmp("mov.solb"), mov2 = tmp("mov2.solb");
  std::string out = capture_stdout([&] {
    EXPECT_EQ(zmfwrtsolmov(mov.c_str(), &ndimn, &mpoin, coord.data(), blnxt.data(), len_of(mov)),
              DRAVIK_WRITE_OK);
    EXPECT_EQ(zmfwrtsolmov2(mov2.c_str(), &ndimn, &mpoin, coord.data(), blnxt.data(), len_of(mov2)),
              DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(out, "  % Output " + mov + " Mesh ndimn=3, mpoin=4\n  % Output " + mov2 +
                     " Mesh ndimn=3, mpoin=4\n");
  SolBack s = read_sol(mov);
  EXPECT_EQ(s.kinds, (std::vector<int>{ZmfVec}));
  EXPECT_EQ(s.values, (std::vector<double>{3, 4, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0}));
  s = read_sol(mov2);
  EXPECT_EQ(s.values, (std::vector<double>{5, 12, 0, 0}));

  // Targets through the boundary-layer records: vertex 2 to target 2, vertex 3 to target 1.
  std::vector<int> bldata(18, 0);
  bldata[3] = 2;
  bldata[9 + 3] = 1;
  const std::vector<int> ledg1 = {0, 1, 2, 0};
  const std::vector<double> blnor = {1, 1, 1, 10, 10, 10};
  const std::string mov3 = tmp("mov3.sol");
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtsolmov3(mov3.c_str(), &ndimn, bldata.data(), &mpoin, coord.data(), ledg1.data(),
                            blnor.data(), len_of(mov3)),
              DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(read_sol(mov3).values, (std::vector<double>{0, 0, 0, 7, 6, 10, -2, -3, -11, 0, 0, 0}));

  const std::vector<int> lpoib = {0, 2, 1, 0};
  std::vector<double> bconr(10, 0.0);
  bconr[0] = 0.25;
  bconr[5] = 0.75;
  const std::string geo = tmp("geoapp.solb");
  capture_stdout([&] {
    EXPECT_EQ(zmfwrtgeoapp(geo.c_str(), &ndimn, &mpoin, lpoib.data(), bconr.data(), len_of(geo)),
              DRAVIK_WRITE_OK);
  });
  EXPECT_EQ(read_sol(geo).values, (std::vector<double>{1.0, 0.75, 0.25, 1.0}));
}

TEST(SolutionWriters, EveryWriterReportsAFileItCannotCreate) {
  const std::vector<double> u(12, 1.0);
  const std::vector<int> iv(12, 1), ledg1(4, 0), lpoib(4, 0), blnxt(4, 0), bldata(36, 0);
  const int n3 = 3, n1 = 1, np = 4, it = 1;
  const double t = 0.0;
  const std::vector<std::function<int(const char*, int)>> writers = {
      [&](const char* p, int l) { return zmfwrtmet(p, &n3, &np, u.data(), l); },
      [&](const char* p, int l) { return zmfwrtsol(p, &n3, &n1, &np, u.data(), l); },
      [&](const char* p, int l) { return zmfwrtsolfull(p, &n3, &n1, &np, u.data(), &it, &t, l); },
      [&](const char* p, int l) { return zmfwrtvec(p, &n3, &np, u.data(), l); },
      [&](const char* p, int l) { return zmfwrtelsol(p, &n3, &n1, &np, u.data(), l); },
      [&](const char* p, int l) { return zmfwrtfasol(p, &n3, &n1, &np, u.data(), l); },
      [&](const char* p, int l) { return zmfwrtsole(p, &n3, &n1, &np, u.data(), l); },
      [&](const char* p, int l) { return zmfwrtsolcfd(p, &n3, &n1, &np, u.data(), &it, &t, l); },
      [&](const char* p, int l) { return zmfwrtsoli(p, &n3, &n1, &np, iv.data(), l); },
      [&](const char* p, int l) { return zmfwrtisol(p, &n3, &n1, &np, iv.data(), l); },
      [&](const char* p, int l) { return zmfwrtgeoapp(p, &n3, &np, lpoib.data(), u.data(), l); },
      [&](const char* p, int l) { return zmfwrtsolmov(p, &n3, &np, u.data(), blnxt.data(), l); },
      [&](const char* p, int l) { return zmfwrtsolmov2(p, &n3, &np, u.data(), blnxt.data(), l); },
      [&](const char* p, int l) {
        return zmfwrtsolmov3(p, &n3, bldata.data(), &np, u.data(), ledg1.data(), u.data(), l);
      },
      [&](const char* p, int l) { return zmfwrtmet2d(p, &np, u.data(), l); },
  };
  for (size_t w = 0; w < writers.size(); ++w) {
    SCOPED_TRACE(testing::Message() << "writer " << w);
    expect_failures_reported("s.solb", writers[w]);
  }
}

}  // namespace
