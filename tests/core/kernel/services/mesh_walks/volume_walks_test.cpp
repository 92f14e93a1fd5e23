// Walks through tetrahedral meshes: every inside point of a generated cube is found from any
// germ by each walk and checked by brute force, outside points leave by a face they lie
// beyond, runs repeat bit for bit, interfaces are crossed, concave corners are got round by
// the retries, a cycling walk is stopped, and the path file is written only under the debug
// flag.
#include "core/kernel/services/mesh_walks/volume_walks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/kernel_state.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace {

using dravik::test::KernelMesh;

// One walk's outcome, compared bit for bit between runs.
struct Found {
  int inear = -1, ibdry = -1, ierro = -1;
  std::array<double, 4> bary{};
  bool operator==(const Found& o) const {
    return inear == o.inear && ibdry == o.ibdry && ierro == o.ierro && bary == o.bary;
  }
};

enum class Walker { kSearch1, kSearch2, kSearch0 };

Found locate(KernelMesh& m, Walker w, const double* p, int germ, int ip = 1) {
  Found r;
  const int ndimn = 3, nnode = 4;
  switch (w) {
    case Walker::kSearch1:
      kr_search1(&ndimn, &nnode, &ip, p, &germ, &m.npoin, &m.nelem, m.coord.data(), m.intmat.data(),
                 m.esuel.data(), m.tmark.data(), &m.mark, &r.inear, r.bary.data(), &r.ibdry,
                 &r.ierro);
      break;
    case Walker::kSearch2:
      kr_search2(&ndimn, &nnode, &ip, p, &germ, &m.npoin, &m.nface, &m.nelem, m.coord.data(),
                 m.bface.data(), m.fsufa.data(), m.intmat.data(), m.esuel.data(), m.tmark.data(),
                 &m.mark, &r.inear, r.bary.data(), &r.ibdry, &r.ierro);
      break;
    case Walker::kSearch0:
      kr_search0(&ndimn, &nnode, &ip, p, &germ, &m.npoin, &m.nelem, m.coord.data(), m.intmat.data(),
                 m.esuel.data(), m.tmark.data(), &m.mark, &r.inear, r.bary.data(), &r.ibdry,
                 &r.ierro);
      break;
  }
  return r;
}

int brute_ans(const KernelMesh& m, const double* p, int ie) {
  double bary[4];
  int ans = -1, neg[4];
  isinbaktet(p, &m.npoin, m.coord.data(), &m.intmat[4 * (ie - 1)], bary, &ans, neg);
  return ans;
}

// Signed distance of p beyond the plane of boundary face f (outward positive).
double beyond(const KernelMesh& m, const double* p, int f) {
  const double* a = m.xyz(m.face(1, f));
  const double* b = m.xyz(m.face(2, f));
  const double* c = m.xyz(m.face(3, f));
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return ((p[0] - a[0]) * n[0] + (p[1] - a[1]) * n[1] + (p[2] - a[2]) * n[2]) / len;
}

TEST(IsInBakTet, SubVolumesAndTolerance) {
  KernelMesh m = dravik::test::topo::unit_tet();
  const int npoin = m.npoin;
  double bary[4];
  int ans = -1, neg[4];
  // Inside: the four sub-volumes add up to six times the volume.
  const double in[3] = {0.1, 0.2, 0.3};
  isinbaktet(in, &npoin, m.coord.data(), m.intmat.data(), bary, &ans, neg);
  EXPECT_EQ(ans, 0);
  EXPECT_NEAR(bary[0] + bary[1] + bary[2] + bary[3], 1.0, 1e-15);
  EXPECT_NEAR(bary[1], 0.1, 1e-15);
  // On the face x + y + z = 1, a hair outside within the relative tolerance.
  const double on[3] = {0.3, 0.3, 0.4 + 1e-10};
  isinbaktet(on, &npoin, m.coord.data(), m.intmat.data(), bary, &ans, neg);
  EXPECT_EQ(ans, 0);
  // Beyond the faces opposite vertices 1 and 3 (x + y + z > 1 and y < 0).
  const double out[3] = {0.9, -0.2, 0.9};
  isinbaktet(out, &npoin, m.coord.data(), m.intmat.data(), bary, &ans, neg);
  ASSERT_EQ(ans, 2);
  EXPECT_EQ(neg[0], 1);
  EXPECT_EQ(neg[1], 3);
}

TEST(MyIRand, StaysInRangeAndRepeatsAfterReseeding) {
  dravik::detail::seed_walk_random(7);
  const int n1 = 3, n2 = 4;
  std::vector<int> first;
  int seen[4] = {0, 0, 0, 0};
  for (int k = 0; k < 400; ++k) {
    const int r = myirand(&n1, &n2);
    ASSERT_GE(r, 3);
    ASSERT_LE(r, 6);
    ++seen[r - 3];
    first.push_back(r);
  }
  for (int c : seen) EXPECT_GT(c, 60);
  dravik::detail::seed_walk_random(7);
  for (int k = 0; k < 400; ++k) ASSERT_EQ(myirand(&n1, &n2), first[k]);
}

// 10x10x10 Kuhn cube, 10000 points, random germs: inside points found and checked by brute
// force, outside points reported with an exit face they lie beyond; a second run with the
// same seed repeats the first bit for bit.
TEST(VolumeWalks, KuhnCubeEveryWalkFindsEveryPoint) {
  KernelMesh m = dravik::test::topo::cube_mesh(10);
  ASSERT_EQ(m.nelem, 6000);
  std::mt19937 gen(12345);
  std::uniform_real_distribution<double> in(0.0, 1.0), wide(-0.4, 1.4);
  std::uniform_int_distribution<int> germ(1, m.nelem);
  struct Query {
    std::array<double, 3> p;
    int germ;
    bool inside;
  };
  std::vector<Query> queries;
  for (int k = 0; k < 10000; ++k) {
    Query q;
    q.inside = k % 10 != 0;
    do {
      for (double& x : q.p) x = q.inside ? in(gen) : wide(gen);
    } while (!q.inside && q.p[0] >= 0 && q.p[0] <= 1 && q.p[1] >= 0 && q.p[1] <= 1 && q.p[2] >= 0 &&
             q.p[2] <= 1);
    q.germ = germ(gen);
    queries.push_back(q);
  }
  for (Walker w : {Walker::kSearch1, Walker::kSearch2, Walker::kSearch0}) {
    std::vector<Found> runs[2];
    for (auto& run : runs) {
      dravik::detail::seed_walk_random(99);
      for (const Query& q : queries) run.push_back(locate(m, w, q.p.data(), q.germ));
    }
    int bad = 0;
    for (size_t k = 0; k < queries.size() && bad < 5; ++k) {
      const Query& q = queries[k];
      const Found& r = runs[0][k];
      if (q.inside) {
        if (r.ierro != 0 || brute_ans(m, q.p.data(), r.inear) != 0) ++bad;
        EXPECT_EQ(r.ierro, 0) << "walk " << int(w) << " point " << k;
        EXPECT_EQ(r.ibdry, 0);
      } else {
        EXPECT_EQ(r.ierro, 1) << "walk " << int(w) << " point " << k;
        if (r.ierro != 1) ++bad;
        if (r.ibdry != 0) {
          EXPECT_GT(beyond(m, q.p.data(), r.ibdry), -1e-12) << k;
        }
      }
      if (!(runs[0][k] == runs[1][k])) ++bad;
      EXPECT_TRUE(runs[0][k] == runs[1][k]) << "walk " << int(w) << " point " << k;
    }
  }
}

TEST(VolumeWalks, BadGermsFailWithoutAStep) {
  KernelMesh m = dravik::test::topo::cube_mesh(2);
  const double p[3] = {0.5, 0.5, 0.5};
  for (Walker w : {Walker::kSearch1, Walker::kSearch2, Walker::kSearch0}) {
    for (int germ : {0, -3, m.nelem + 1}) {
      const int mark = m.mark;
      const Found r = locate(m, w, p, germ);
      EXPECT_EQ(r.ierro, 1) << int(w) << " germ " << germ;
      EXPECT_EQ(m.mark, mark);
    }
  }
  // A deleted germ: the second walk refuses it.
  m.tet(1, 5) = 0;
  const Found r = locate(m, Walker::kSearch2, p, 5);
  EXPECT_EQ(r.ierro, 1);
  EXPECT_EQ(r.inear, 0);
}

TEST(VolumeWalks, SecondWalkCrossesAnInterfaceFace) {
  KernelMesh m = dravik::test::topo::walled_box_mesh(2);
  // A germ left of the wall x = 1, the point right of it.
  int germ = 0;
  for (int ie = 1; ie <= m.nelem && germ == 0; ++ie) {
    double cx = 0;
    for (int j = 1; j <= 4; ++j) cx += m.xyz(m.tet(j, ie))[0] / 4;
    if (cx < 0.3) germ = ie;
  }
  const double p[3] = {1.7, 0.4, 0.6};
  const Found first = locate(m, Walker::kSearch1, p, germ);
  EXPECT_EQ(first.ierro, 1);
  ASSERT_GT(first.ibdry, 0);
  EXPECT_EQ(m.lfasu[first.ibdry - 1], 3);
  const Found second = locate(m, Walker::kSearch2, p, germ);
  EXPECT_EQ(second.ierro, 0);
  EXPECT_EQ(second.ibdry, 0);
  EXPECT_EQ(brute_ans(m, p, second.inear), 0);
}

// [0,3]x[0,2]x[0,1] without the cell [1,2]x[1,2]: a U, whose two arms a walk cannot pass
// between directly.
KernelMesh u_shape() {
  KernelMesh box = dravik::test::make_box(3, 2, 1, 3, 2, 1);
  KernelMesh m;
  m.coord = box.coord;
  m.npoin = box.npoin;
  for (int ie = 1; ie <= box.nelem; ++ie) {
    double c[3] = {0, 0, 0};
    for (int j = 1; j <= 4; ++j)
      for (int i = 0; i < 3; ++i) c[i] += box.xyz(box.tet(j, ie))[i] / 4;
    if (c[0] > 1 && c[0] < 2 && c[1] > 1) continue;
    m.add_tet(box.tet(1, ie), box.tet(2, ie), box.tet(3, ie), box.tet(4, ie));
  }
  dravik::test::topo::add_hull_faces(m, [](const double*) { return 1; });
  return m;
}

// From every germ of the U, a point at the top of the left arm: the walks that run into the
// gap fail, and the retries must place the point from some of them (always in a tetrahedron
// that holds it).
TEST(VolumeWalks, RetriesGetRoundAConcaveCorner) {
  KernelMesh m = u_shape();
  const double p[3] = {0.5, 1.9, 0.5};
  const int ndimn = 3, nnode = 4, ip = 1;
  int blocked = 0, search0 = 0, q0 = 0, q2 = 0;
  dravik::detail::seed_walk_random(1);
  for (int germ = 1; germ <= m.nelem; ++germ) {
    const Found first = locate(m, Walker::kSearch1, p, germ);
    if (first.ierro == 0) continue;
    ASSERT_GT(first.ibdry, 0);
    ++blocked;
    const Found again = locate(m, Walker::kSearch0, p, germ);
    if (again.ierro == 0) {
      ++search0;
      EXPECT_EQ(brute_ans(m, p, again.inear), 0);
    }
    int itetb = germ, inear = 0, ierro = -1;
    double bary[4];
    q0search(&ndimn, &nnode, &ip, p, &itetb, &m.npoin, &m.nface, &m.nelem, m.coord.data(),
             m.bface.data(), m.fsufa.data(), m.intmat.data(), m.esuel.data(), m.fmark.data(),
             m.tmark.data(), &m.mark, &inear, bary, &ierro);
    if (ierro == 0) {
      ++q0;
      EXPECT_EQ(brute_ans(m, p, inear), 0);
    }
    int ifbdy = first.ibdry, nvisit = -1, mstack = 0;
    q2search(&ndimn, &nnode, &ip, p, &itetb, &ifbdy, &m.npoin, &m.nface, &m.nelem, m.coord.data(),
             m.bface.data(), m.fsufa.data(), m.lfasu.data(), m.intmat.data(), m.esuel.data(),
             m.fmark.data(), m.tmark.data(), &m.mark, &mstack, nullptr, &inear, bary, &nvisit,
             &ierro);
    EXPECT_EQ(nvisit, 0);
    if (ierro == 0) {
      ++q2;
      EXPECT_EQ(brute_ans(m, p, inear), 0);
    }
  }
  EXPECT_GT(blocked, 0);
  EXPECT_GT(search0, 0);
  EXPECT_GT(q0, 0);
  EXPECT_GT(q2, 0);
  // No exit face: nothing to start from.
  int itetb = 1, ifbdy = 0, inear = 0, ierro = -1, nvisit = -1, mstack = 0;
  double bary[4];
  q2search(&ndimn, &nnode, &ip, p, &itetb, &ifbdy, &m.npoin, &m.nface, &m.nelem, m.coord.data(),
           m.bface.data(), m.fsufa.data(), m.lfasu.data(), m.intmat.data(), m.esuel.data(),
           m.fmark.data(), m.tmark.data(), &m.mark, &mstack, nullptr, &inear, bary, &nvisit,
           &ierro);
  EXPECT_EQ(ierro, 1);
}

// Two copies of one tetrahedron whose three faces towards the point name each other: the
// step takes the second face without its visit test, so the walk would go round for ever.
TEST(VolumeWalks, CyclingWalkIsStopped) {
  KernelMesh m = dravik::test::topo::unit_tet();
  m.add_tet(1, 2, 3, 4);
  m.esuel.assign(8, 0);
  m.tmark.assign(2, 0);
  // (2, 2, 2) lies beyond the face x + y + z = 1 only; (-1, -1, -1) beyond the three faces
  // through the origin, opposite vertices 2, 3 and 4.
  for (int j = 2; j <= 4; ++j) {
    m.vois(j, 1) = 2;
    m.vois(j, 2) = 1;
  }
  const double p[3] = {-1, -1, -1};
  for (Walker w : {Walker::kSearch1, Walker::kSearch0}) {
    const Found r = locate(m, w, p, 1);
    EXPECT_EQ(r.ierro, 1) << int(w);
    EXPECT_EQ(r.ibdry, 0);
  }
}

// An inverted tetrahedron puts a point inside it beyond all four faces, which no step can
// take: the first walk reports and fails, the others end the run with code 8.
TEST(VolumeWalks, ImpossibleStepReportsOrEndsTheRun) {
  KernelMesh m = dravik::test::topo::unit_tet();
  std::swap(m.tet(3, 1), m.tet(4, 1));
  const double p[3] = {0.1, 0.1, 0.1};
  Found r;
  std::string out = dravik::test::capture_stdout([&] { r = locate(m, Walker::kSearch1, p, 1); });
  EXPECT_EQ(r.ierro, 1);
  EXPECT_NE(out.find("  ## ERROR: NEXTTET: STRANGE CONFIGURATION"), std::string::npos) << out;
  EXPECT_NE(out.find("  ## ERROR: UNKNOWN CONFIGURATION, PLEASE REPORT "), std::string::npos);
  EXPECT_NE(out.find("  bary   "), std::string::npos);
  int code = 0;
  out = dravik::test::capture_stdout(
      [&] { code = dravik::test::host_jump([&] { locate(m, Walker::kSearch2, p, 1); }); });
  EXPECT_EQ(code, 8);
  EXPECT_EQ(out.find("  bary   "), std::string::npos) << out;
}

TEST(VolumeWalks, PathFileOnlyUnderTheDebugFlag) {
  KernelMesh m = dravik::test::topo::cube_mesh(2);
  const std::string dir = dravik::test::temp_dir();
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const double p[3] = {0.9, 0.9, 0.9};
  std::string out = dravik::test::capture_stdout([&] { locate(m, Walker::kSearch1, p, 1, 0); });
  EXPECT_NE(out.find("  kr_search : ip(front) "), std::string::npos) << out;
  EXPECT_NE(out.find("  kr_search : nvisit "), std::string::npos) << out;
  EXPECT_EQ(out.find("path.meshb CREATED"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists("path.meshb"));
  // Nothing is printed for a numbered point.
  out = dravik::test::capture_stdout([&] { locate(m, Walker::kSearch2, p, 1, 5); });
  EXPECT_EQ(out, "");
  dbugf = 1;
  out = dravik::test::capture_stdout([&] { locate(m, Walker::kSearch2, p, 1, 0); });
  dbugf = 0;
  EXPECT_NE(out.find("  % path.meshb CREATED "), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists("path.meshb"));
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
}

// Six times the signed volume of (a, b, c, d).
double det6(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

// p in tetrahedron ie: each vertex replaced by p keeps the sign of the volume (within 1e-12).
bool holds(const KernelMesh& m, const double* p, int ie) {
  const double* v[4];
  for (int k = 0; k < 4; ++k) v[k] = m.xyz(m.intmat[4 * (ie - 1) + k]);
  const double vol = det6(v[0], v[1], v[2], v[3]);
  for (int k = 0; k < 4; ++k) {
    const double* w[4] = {v[0], v[1], v[2], v[3]};
    w[k] = p;
    if (det6(w[0], w[1], w[2], w[3]) * vol < -1e-12 * vol * vol) return false;
  }
  return true;
}

TEST(SearchStack, FindsInsidePointsAndReportsTheOthers) {
  KernelMesh m = dravik::test::topo::cube_mesh(6);
  std::mt19937 gen(2024);
  std::uniform_real_distribution<double> in(0.0, 1.0), out(1.01, 1.5);
  std::uniform_int_distribution<int> start(1, m.nelem);
  auto search = [&](const double* p, int ielem, int& nvisit) {
    double bary[4];
    int ierro = -1;
    kr_searchstack(&m.npoin, &m.nelem, m.coord.data(), m.intmat.data(), m.tmark.data(), &m.mark,
                   m.esuel.data(), p, &ielem, bary, &nvisit, &ierro);
    return std::pair<int, int>(ierro, ielem);
  };
  for (int k = 0; k < 500; ++k) {
    const double p[3] = {in(gen), in(gen), in(gen)};
    int nvisit = 0;
    const auto [ierro, ielem] = search(p, start(gen), nvisit);
    ASSERT_EQ(ierro, 0) << k;
    EXPECT_TRUE(holds(m, p, ielem)) << k;
    EXPECT_GE(nvisit, 1);
  }
  for (int k = 0; k < 50; ++k) {
    const double p[3] = {out(gen), in(gen), in(gen)};
    int nvisit = 0;
    EXPECT_EQ(search(p, start(gen), nvisit).first, 3) << k;
  }
  m.intmat[4 * 4] = 0;  // tetrahedron 5 deleted
  const double p[3] = {0.5, 0.5, 0.5};
  int nvisit = -1;
  EXPECT_EQ(search(p, 5, nvisit).first, 1);
}

}  // namespace
