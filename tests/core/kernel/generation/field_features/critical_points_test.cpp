// Critical points of a vertex field: a tilted plane on the unit square (one maximum, at a
// corner), the neighbour rings that make a vertex an extremum, a saddle or neither, the border
// flags against the coordinates, and a list that runs out of room.
#include "core/kernel/generation/field_features/critical_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/host_jump.h"
#include "tests/support/mesh_fixtures.h"

namespace {

using namespace dravik::test;

struct FieldRun {
  KernelMesh m;
  std::vector<double> field;
  std::vector<int> lpxmx, ltxmx;
  int npxmx = -1, mpxmx = 0;
  std::string out;

  explicit FieldRun(KernelMesh mesh) : m(std::move(mesh)) {
    m.reset_links();
    brute_face_links(m);
    m.base.assign(m.npoin, -7);
    m.pmark.assign(m.npoin, 0);
    m.fmark.assign(m.nface, 0);
    field.assign(m.npoin, 0);
    set_room(m.npoin);
  }
  void set_room(int n) {
    mpxmx = n;
    lpxmx.assign(n + 1, 0);
    ltxmx.assign(n + 1, 0);
  }
  int run(double isomn = -1e30, double isomx = 1e30) {
    int code = 0, z = 0, ndimn = 2;
    double dz = 0;
    out = capture_stdout([&] {
      code = host_jump([&] {
        kro_xtremapoints(&z, &z, &dz, &ndimn, &m.nnode, &m.npoin, &m.nface, m.coord.data(), m.bf(),
                         m.fs(), m.lfasu.data(), &m.mark, m.base.data(), m.pmark.data(),
                         m.fmark.data(), field.data(), &isomn, &isomx, &mpxmx, &npxmx, lpxmx.data(),
                         ltxmx.data());
      });
    });
    return code;
  }
};

FieldRun square(double (*f)(const double*)) {
  KernelMesh m;
  EXPECT_EQ(read_mesh(data_path("square.mesh"), m), "");
  FieldRun r(std::move(m));
  for (int p = 1; p <= r.m.npoin; ++p) r.field[p - 1] = f(r.m.xyz(p));
  return r;
}

TEST(CriticalPoints, TiltedPlaneHasOneMaximumAtTheHighCorner) {
  FieldRun r = square([](const double* x) { return x[0] + 0.3 * x[1]; });
  ASSERT_EQ(r.run(), 0) << r.out;
  ASSERT_EQ(r.npxmx, 1) << r.out;
  const int top = r.lpxmx[0];
  EXPECT_EQ(r.ltxmx[0], 0);
  EXPECT_DOUBLE_EQ(r.m.xyz(top)[0], 1.0);
  EXPECT_DOUBLE_EQ(r.m.xyz(top)[1], 1.0);
  // The low corner is on the border: never a minimum; a plane has no saddle.
  const std::string head = "  Critical max    point found " +
                           std::string(10 - std::to_string(top).size(), ' ') + std::to_string(top) +
                           " iso-value ";
  const auto at = r.out.find(head);
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string value = r.out.substr(at + head.size(), 12);
  EXPECT_NEAR(std::strtod(value.c_str(), nullptr), 1.3, 1e-5) << value;
  EXPECT_EQ(r.out.find("Critical min"), std::string::npos);
  EXPECT_EQ(r.out.find("Critical saddle"), std::string::npos);
  EXPECT_EQ(r.out.find("Morse"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
  // base: the last live triangle holding each vertex.
  for (int p = 1; p <= r.m.npoin; ++p) {
    int last = 0;
    for (int f = 1; f <= r.m.nface; ++f)
      for (int j = 1; j <= 3; ++j)
        if (r.m.face(j, f) == p) last = f;
    EXPECT_EQ(r.m.base[p - 1], last) << p;
  }
}

TEST(CriticalPoints, BorderFlagsAreTheVerticesOnTheSidesOfTheSquare) {
  FieldRun r = square([](const double*) { return 0.0; });
  std::vector<int> bmark(r.m.npoin, 0);
  int z = 0;
  double dz = 0;
  get_bordernodes(&z, &z, &dz, &z, &r.m.nnode, &r.m.npoin, &r.m.nface, r.m.bf(), r.m.fs(),
                  r.m.lfasu.data(), &r.m.mark, r.m.base.data(), bmark.data(), r.m.fmark.data());
  int flagged = 0;
  for (int p = 1; p <= r.m.npoin; ++p) {
    const double* x = r.m.xyz(p);
    const bool side = x[0] == 0 || x[0] == 1 || x[1] == 0 || x[1] == 1;
    EXPECT_EQ(bmark[p - 1], side ? 1 : 0) << p;
    flagged += bmark[p - 1];
  }
  EXPECT_EQ(flagged, 40);
}

// A vertex (1, value 0) amid a ring of n vertices with the given values; `open` leaves the last
// triangle out, so that the vertex is on the border.
FieldRun fan(const std::vector<double>& ring, bool open = false) {
  KernelMesh m;
  m.add_point(0, 0, 0);
  const int n = static_cast<int>(ring.size());
  for (int i = 0; i < n; ++i)
    m.add_point(std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0);
  for (int i = 0; i < n - (open ? 1 : 0); ++i) m.add_face(1, 2 + i, 2 + (i + 1) % n, 1);
  FieldRun r(std::move(m));
  for (int i = 0; i < n; ++i) r.field[1 + i] = ring[i];
  return r;
}

TEST(CriticalPoints, TheRingAroundAVertexDecidesItsKind) {
  struct Case {
    const char* what;
    std::vector<double> ring;
    bool open;
    double isomn, isomx;  // the ring values of +-1 are left out of the range
    int kind;             // of vertex 1; -1 none
    const char* says;     // a line that must appear ("" none)
  };
  const Case cases[] = {
      {"all lower: maximum", {-1, -1, -1, -1, -1}, false, -0.5, 0.5, 0, ""},
      {"all higher: minimum", {1, 2, 1, 3, 1}, false, -0.5, 0.5, 2, ""},
      {"one equal neighbour: no maximum", {-1, -1, 0, -1, -1}, false, -0.5, 0.5, -1, ""},
      {"border, all higher: no minimum", {1, 1, 1, 1, 1}, true, -0.5, 0.5, -1, ""},
      {"border, all lower: maximum", {-1, -1, -1, -1, -1}, true, -0.5, 0.5, 0, ""},
      {"value above the range", {-1, -1, -1, -1, -1}, false, 0.1, 0.5, -1, ""},
      {"value below the range", {1, 1, 1, 1, 1}, false, -0.5, -0.1, -1, ""},
      {"+ - + -: saddle", {1, -1, 1, -1}, false, -0.5, 0.5, 1, ""},
      {"+ - + - + -: six crossings",
       {1, -1, 1, -1, 1, -1},
       false,
       -0.5,
       0.5,
       -1,
       " ## WARNING:  KRO_XTREMAPOINTS:  N-ISOLINE =            6  POINT            1"},
      // Three strict crossings and a neighbour on the level: four.
      {"a neighbour on the level", {1, -1, 1, -1, 0}, false, -0.5, 0.5, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FieldRun r = fan(c.ring, c.open);
    ASSERT_EQ(r.run(c.isomn, c.isomx), 0) << r.out;
    int kind = -1;
    for (int k = 0; k < r.npxmx; ++k)
      if (r.lpxmx[k] == 1) kind = r.ltxmx[k];
    EXPECT_EQ(kind, c.kind) << r.out;
    EXPECT_EQ(r.npxmx, c.kind < 0 ? 0 : 1) << r.out;
    if (*c.says) {
      EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
  }
}

TEST(CriticalPoints, ASecondCallReplacesTheList) {
  FieldRun r = fan({1, -1, 1, -1});
  ASSERT_EQ(r.run(-0.5, 0.5), 0);
  const int mark = r.m.mark;
  ASSERT_EQ(r.run(-0.5, 0.5), 0);
  EXPECT_EQ(r.npxmx, 1);
  EXPECT_EQ(r.m.mark, mark + 2);  // one vertex examined per call
  EXPECT_NE(r.out.find(" nb Max =           0  nb Min =           0  nb saddle =           1"),
            std::string::npos)
      << r.out;
}

// One maximum and one minimum inside a disk with nothing else break the Morse sum.
TEST(CriticalPoints, MorseSumIsCheckedOnTheCounts) {
  FieldRun r = square([](const double* x) {
    return std::exp(-40 * ((x[0] - 0.3) * (x[0] - 0.3) + (x[1] - 0.5) * (x[1] - 0.5))) -
           std::exp(-40 * ((x[0] - 0.7) * (x[0] - 0.7) + (x[1] - 0.5) * (x[1] - 0.5)));
  });
  ASSERT_EQ(r.run(), 0) << r.out;
  int count[3] = {};
  for (int k = 0; k < r.npxmx; ++k) ++count[r.ltxmx[k]];
  const int sum = count[0] - count[1] + count[2] + 1;
  EXPECT_GE(count[0], 1);
  EXPECT_GE(count[2], 1);
  EXPECT_EQ(r.out.find("The Morse equality is KO") != std::string::npos, sum != 2) << r.out;
}

TEST(CriticalPoints, AFullListEndsTheRunWithCode2) {
  FieldRun r = fan({1, -1, 1, -1});
  r.set_room(0);
  EXPECT_EQ(r.run(-0.5, 0.5), 2);
  EXPECT_NE(r.out.find("  ## ERROR: KRO_XTREMAPOINTS: INCREASE MPXMX "), std::string::npos)
      << r.out;
}

}  // namespace
