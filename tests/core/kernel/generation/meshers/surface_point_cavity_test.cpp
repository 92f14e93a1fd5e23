// Point insertion into small triangulated surfaces without volume. The result is checked against
// oracles of its own: areas by the shoelace formula, orientation, neighbours found by brute
// force over all triangle pairs, the ring of a non-manifold edge walked by hand, and the
// surface left byte for byte as it was when the operator refuses.
#include "core/kernel/generation/meshers/surface_point_cavity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "host_jump.h"
#include "in_folder.h"

namespace dravik::test {
namespace {

constexpr int kNnode = 4, kNdimn = 3;

struct Surf {
  std::vector<double> coord;  // room for one more point
  std::vector<int> bface, fsufa, lfasu;
  int nface = 0, npoin = 0;
  int& v(int j, int f) { return bface[4 * static_cast<std::size_t>(f - 1) + j - 1]; }
  int& nb(int j, int f) { return fsufa[4 * static_cast<std::size_t>(f - 1) + j - 1]; }
  const double* x(int p) const { return &coord[3 * static_cast<std::size_t>(p - 1)]; }
  double signed_area(int f) {
    double s = 0;
    for (int j = 1; j <= 3; ++j) {
      const double* p = x(v(j, f));
      const double* q = x(v(j % 3 + 1, f));
      s += p[0] * q[1] - q[0] * p[1];
    }
    return 0.5 * s;
  }
  int add_point(double px, double py, double pz = 0) {
    coord.insert(coord.end(), {px, py, pz});
    return ++npoin;
  }
  void reserve(int mface) {
    if (static_cast<int>(lfasu.size()) >= mface) return;
    bface.resize(4 * static_cast<std::size_t>(mface), 0);
    fsufa.resize(4 * static_cast<std::size_t>(mface), 0);
    lfasu.resize(static_cast<std::size_t>(mface), 0);
  }
};

// The unit square cut along 1-3: T1 = (1, 2, 3), T2 = (1, 3, 4), both of reference 7.
Surf square() {
  Surf s;
  s.coord = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  s.npoin = 4;
  s.nface = 2;
  s.bface = {1, 2, 3, 0, 1, 3, 4, 0};
  s.fsufa = {0, 2, 0, 0, 0, 0, 1, 0};
  s.lfasu = {7, 7};
  return s;
}

// Brute force: for every live triangle and edge, the live triangle holding the same edge
// (there is at most one on these manifold surfaces), or 0.
void expect_neighbours_match(Surf& s) {
  for (int f = 1; f <= s.nface; ++f) {
    if (s.v(1, f) <= 0) continue;
    for (int e = 1; e <= 3; ++e) {
      const int a = s.v(e % 3 + 1, f), b = s.v((e + 1) % 3 + 1, f);
      int want = 0;
      for (int g = 1; g <= s.nface; ++g) {
        if (g == f || s.v(1, g) <= 0) continue;
        int hits = 0;
        for (int j = 1; j <= 3; ++j) hits += s.v(j, g) == a || s.v(j, g) == b;
        if (hits == 2) want = g;
      }
      EXPECT_EQ(s.nb(e, f), want) << "face " << f << " edge " << e;
    }
  }
}

struct Insert {
  int ierro = -1, imem = -1, onpoi = -1, nline = -1, nfsup = 0;
  std::array<int, 2> linep{};
  std::string out;
};

Insert insert(Surf& s, int ip, int iface, int mface) {
  s.reserve(mface);
  const int mfsup = 64, mline = 4;
  std::vector<int> fasup(mfsup), linep(2 * mline);
  std::vector<int> pmark(static_cast<std::size_t>(s.npoin), 0), fmark(mface, 0);
  int mark = 0;
  Insert r;
  r.out = capture_stdout([&] {
    inisrfcav(&kNdimn, &kNnode, &s.npoin, &s.nface, s.coord.data(), s.bface.data(), s.fsufa.data(),
              s.lfasu.data(), &ip, &iface, &mfsup, &r.nfsup, fasup.data(), &mline, &r.nline,
              linep.data(), &r.onpoi, &r.ierro);
    if (r.ierro != 0) return;
    srfcavins(&kNdimn, &kNnode, &s.npoin, &mface, &s.nface, &ip, s.coord.data(), s.bface.data(),
              s.fsufa.data(), s.lfasu.data(), &mark, pmark.data(), fmark.data(), &r.nline,
              linep.data(), &r.nfsup, fasup.data(), &r.imem, &r.ierro);
  });
  r.linep = {linep[0], linep[1]};
  return r;
}

TEST(SurfaceCavity, APointSplitsItsTriangleItsEdgeOrItsOpenEdge) {
  const struct {
    double x, y;
    int iface, cavity, created, line0, line1;
  } cases[] = {
      {0.7, 0.2, 1, 1, 3, 0, 0},  // inside T1
      {0.5, 0.5, 1, 2, 4, 0, 0},  // on the diagonal, seen from T1
      {0.5, 0.5, 2, 2, 4, 0, 0},  // the same from T2
      {0.5, 0.0, 1, 1, 2, 1, 2},  // on the open edge (1, 2) of T1
      {0.0, 0.4, 2, 1, 2, 4, 1},  // on the open edge (4, 1) of T2
  };
  for (const auto& k : cases) {
    Surf s = square();
    const int ip = s.add_point(k.x, k.y);
    const Insert r = insert(s, ip, k.iface, 16);
    ASSERT_EQ(r.ierro, 0) << k.x << "," << k.y << r.out;
    EXPECT_EQ(r.nfsup, k.cavity);
    EXPECT_EQ(r.nline, k.line0 ? 1 : 0);
    if (k.line0) {
      EXPECT_EQ(r.linep, (std::array<int, 2>{k.line0, k.line1}));
    }
    EXPECT_EQ(s.nface, 2 + k.created);
    int live = 0, at_point = 0;
    double area = 0;
    for (int f = 1; f <= s.nface; ++f) {
      if (s.v(1, f) <= 0) continue;
      ++live;
      const double a = s.signed_area(f);
      EXPECT_GT(a, 0) << "face " << f;
      area += a;
      for (int j = 1; j <= 3; ++j) at_point += s.v(j, f) == ip;
      EXPECT_EQ(s.lfasu[static_cast<std::size_t>(f - 1)], 7);
    }
    EXPECT_EQ(live, 2 - k.cavity + k.created);
    EXPECT_EQ(at_point, k.created);
    EXPECT_NEAR(area, 1.0, 1e-14);
    expect_neighbours_match(s);
    for (int f = 3; f <= s.nface; ++f) {
      int cerr = 0;
      chkfavoi(&kNnode, &s.nface, s.bface.data(), s.fsufa.data(), s.lfasu.data(), &f, &cerr);
      EXPECT_EQ(cerr, 0) << f;
    }
  }
}

TEST(SurfaceCavity, APointOnAVertexIsNotInserted) {
  for (const auto& [x, y, vertex] : {std::tuple{1e-7, 0.0, 1}, {1.0, 1.0 - 5e-7, 3}}) {
    Surf s = square();
    const Surf before = s;
    const int ip = s.add_point(x, y);
    const Insert r = insert(s, ip, 1, 16);
    EXPECT_EQ(r.ierro, 2);
    EXPECT_EQ(r.onpoi, vertex);
    EXPECT_EQ(r.nfsup, 0);
    EXPECT_EQ(s.nface, 2);
  }
}

// srfcavins on the cavity T1 alone, for points the initial cavity would not choose.
Insert rebuild(Surf& s, int ip, int mface) {
  s.reserve(std::max(mface, s.nface + 3));
  const int nfsup = 1, nline = 0;
  int fasup[1] = {1}, linep[2] = {0, 0}, mark = 0;
  std::vector<int> pmark(static_cast<std::size_t>(s.npoin), 0), fmark(s.lfasu.size(), 0);
  Insert r;
  r.out = capture_stdout([&] {
    r.ierro = host_jump([&] {
                srfcavins(&kNdimn, &kNnode, &s.npoin, &mface, &s.nface, &ip, s.coord.data(),
                          s.bface.data(), s.fsufa.data(), s.lfasu.data(), &mark, pmark.data(),
                          fmark.data(), &nline, linep, &nfsup, fasup, &r.imem, &r.ierro);
              }) * 1000 +
              r.ierro;
  });
  return r;
}

TEST(SurfaceCavity, RefusalsLeaveTheSurfaceUntouched) {
  const struct {
    double x, y;
    int mface, ierro, imem;
  } cases[] = {
      {1.5, 0.5, 16, 3, 0},   // beyond (2, 3): (p, 2, 3) folds
      {1.0, -1.0, 16, 2, 0},  // on the line of (2, 3): (p, 2, 3) is flat
      {0.7, 0.2, 4, 100, 1},  // three new triangles need five slots
  };
  for (const auto& k : cases) {
    Surf s = square();
    const int ip = s.add_point(k.x, k.y);
    s.reserve(16);
    const Surf before = s;
    const Insert r = rebuild(s, ip, k.mface);
    EXPECT_EQ(r.ierro, k.ierro) << k.x << "," << k.y;
    EXPECT_EQ(r.imem, k.imem);
    EXPECT_EQ(s.nface, before.nface);
    EXPECT_EQ(s.bface, before.bface);
    EXPECT_EQ(s.fsufa, before.fsufa);
    EXPECT_EQ(s.lfasu, before.lfasu);
  }
  // Exactly enough slots is enough.
  Surf s = square();
  const int ip = s.add_point(0.7, 0.2);
  EXPECT_EQ(rebuild(s, ip, 5).ierro, 0);
}

TEST(SurfaceCavity, ANewTriangleTakesItsPlaceInTheRingOfANonManifoldEdge) {
  // Three triangles around (1, 2), their third edges linked in the ring 1 -> 2 -> 3 -> 1.
  Surf s;
  s.coord = {0, 0, 0, 1, 0, 0, 0.5, 1, 0, 0.5, -1, 0, 0.5, 0, 1};
  s.npoin = 5;
  s.nface = 3;
  s.bface = {1, 2, 3, 0, 2, 1, 4, 0, 1, 2, 5, 0};
  s.fsufa = {0, 0, -2, 0, 0, 0, -3, 0, 0, 0, -1, 0};
  s.lfasu = {1, 2, 3};
  const int ip = s.add_point(0.5, 0.4);
  const Insert r = rebuild(s, ip, 16);
  ASSERT_EQ(r.ierro, 0) << r.out;
  ASSERT_EQ(s.nface, 6);
  EXPECT_EQ(s.v(1, 1), 0);
  // The new triangle on (1, 2) is the one whose edge 1 is that edge.
  int k = 0;
  for (int f = 4; f <= 6; ++f)
    if ((s.v(2, f) == 1 && s.v(3, f) == 2) || (s.v(2, f) == 2 && s.v(3, f) == 1)) k = f;
  ASSERT_NE(k, 0);
  EXPECT_EQ(s.nb(1, k), -2);
  EXPECT_EQ(s.nb(3, 2), -3);
  EXPECT_EQ(s.nb(3, 3), -k);
  for (int f = 4; f <= 6; ++f) {
    int cerr = 0;
    chkfavoi(&kNnode, &s.nface, s.bface.data(), s.fsufa.data(), s.lfasu.data(), &f, &cerr);
    EXPECT_EQ(cerr, 0) << f;
  }
}

TEST(SurfaceCavity, InconsistentNeighboursEndTheRunWithTheTopologyCode) {
  char dir[] = "/tmp/srfcavXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (int debug : {0, 1}) {
    InFolder here(dir);
    const int keep = dbugf;
    dbugf = debug;
    Surf s = square();
    s.nb(3, 2) = 0;  // T2 forgets T1 across the diagonal
    const int ip = s.add_point(0.7, 0.2);
    const Insert r = rebuild(s, ip, 16);
    dbugf = keep;
    EXPECT_EQ(r.ierro / 1000, 8);
    EXPECT_NE(r.out.find("  ## FATAL ERROR : SRFCAVINS : INVALID TOPOLOGY "), std::string::npos);
    EXPECT_EQ(access("srfcav-topo-error.meshb", F_OK) == 0, debug == 1) << debug;
    std::remove("srfcav-topo-error.meshb");
  }
  rmdir(dir);
}

TEST(SurfaceCavity, TheGeometricCheckIsTheWorstTurnOfTheNewTriangles) {
  for (double h : {0.0, 0.3, -0.8}) {
    Surf s = square();
    const int ip = s.add_point(0.7, 0.2, h);
    const int nnode = kNnode, nconi = 6, nconr = 5, nboun = 0, mcave = 8, nfsup = 1, nline = 0;
    int fasup[1] = {1}, linep[2] = {0, 0}, mark = 0, ncave = 0, ierro = -1;
    std::vector<int> pmark(8, 0), fmark(8, 0), caved(4 * mcave), lpoib(8, 0), bconi(6, 0);
    std::vector<double> bconr(5, 0.0), cavdv(mcave, 9.0);
    srfcavedg(&nnode, &s.npoin, &s.nface, s.bface.data(), s.fsufa.data(), &ip, &nline, linep,
              &nfsup, fasup, &mark, pmark.data(), fmark.data(), &mcave, &ncave, caved.data(),
              &ierro);
    ASSERT_EQ(ierro, 0);
    ASSERT_EQ(ncave, 3);
    double geodv = 9.0;
    srfcavgeo(&kNdimn, &nnode, &nconi, &nconr, &s.npoin, &nboun, &s.nface, s.coord.data(),
              lpoib.data(), bconi.data(), bconr.data(), s.bface.data(), s.fsufa.data(),
              s.lfasu.data(), &ip, &nfsup, &ncave, fasup, caved.data(), cavdv.data(), &geodv);
    // The old triangle lies in z = 0: each new triangle's turn is the z of its unit normal.
    double worst = 1.0;
    for (int i = 0; i < 3; ++i) {
      const double* a = s.x(caved[4 * i]);
      const double* b = s.x(caved[4 * i + 1]);
      const double* p = s.x(ip);
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
      const double z = n[2] / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      EXPECT_NEAR(cavdv[static_cast<std::size_t>(i)], std::min(1.0, z), 1e-14) << h << " " << i;
      worst = std::min(worst, z);
    }
    EXPECT_NEAR(geodv, worst, 1e-14) << h;
  }
}

TEST(SurfaceCavity, ABrokenRingEndsTheRun) {
  Surf s;
  s.bface = {1, 2, 3, 0, 2, 1, 4, 0, 1, 2, 5, 0, 6, 7, 8, 0};
  s.fsufa = {0, 0, -2, 0, 0, 0, -4, 0, 0, 0, -1, 0, 0, 0, 0, 0};
  const int nface = 4, ie = 3, ifold = 3, ifnew = 9;
  int ifst = 1, ierro = -1;
  const std::string out = capture_stdout([&] {
    ierro = host_jump([&] {
      replacesrfhe(&kNnode, &nface, s.bface.data(), s.fsufa.data(), &ifst, &ie, &ifold, &ifnew,
                   &ierro);
    });
  });
  EXPECT_EQ(ierro, 8);
  EXPECT_EQ(out, "  ## ERROR: REPLACESRFHE: INVALID TOPOLOGY \n");
  // A sound ring: the member that named 3 now names 9.
  s.nb(3, 2) = -3;
  ierro = -1;
  replacesrfhe(&kNnode, &nface, s.bface.data(), s.fsufa.data(), &ifst, &ie, &ifold, &ifnew, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(s.nb(3, 2), -9);
  // A manifold link is no ring.
  ifst = 4;
  replacesrfhe(&kNnode, &nface, s.bface.data(), s.fsufa.data(), &ifst, &ie, &ifold, &ifnew, &ierro);
  EXPECT_EQ(ierro, 1);
}

}  // namespace
}  // namespace dravik::test
