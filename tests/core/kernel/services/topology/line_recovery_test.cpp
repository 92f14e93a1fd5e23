// Lines between surfaces recovered from face references: checked against a brute-force
// reading of the references around each point (which references meet where).
#include "core/kernel/services/topology/line_recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"
#include "mesh_fixtures.h"

namespace dravik::test {
namespace {

struct Recovered {
  int nline = -1, nlin2 = -1, ierro = -1, code = 0;
  std::vector<int> dlin1, dlin2;
  std::string out;
  std::vector<int> points(int l) const {
    return std::vector<int>(dlin2.begin() + dlin1[4 * (l - 1)] - 1,
                            dlin2.begin() + dlin1[4 * (l - 1) + 1]);
  }
  std::pair<int, int> pair(int l) const { return {dlin1[4 * l - 2], dlin1[4 * l - 1]}; }
};

struct LineSurface {
  KernelMesh m;
  std::vector<int> pmark, fmark;
  int mark = 0;

  explicit LineSurface(const char* file) {
    EXPECT_EQ(read_mesh(data_path(file), m), "");
    link_faces();
    pmark.assign(m.npoin, 0);
    fmark.assign(m.nface, 0);
  }

  Recovered lincad(int mline = 100, int mboun = 0) {
    Recovered r;
    int ndimn = 3, nnode = 4, medge = 0;
    if (mboun == 0) mboun = m.npoin;
    r.dlin1.assign(4 * mline, 0);
    r.dlin2.assign(mboun, 0);
    std::vector<int> ledge(m.npoin, 0);
    r.out = capture_stdout([&] {
      r.code = host_jump([&] {
        kr_lincad(&ndimn, &nnode, &m.npoin, &m.nface, m.coord.data(), m.bface.data(),
                  m.fsufa.data(), m.lfasu.data(), &mark, pmark.data(), fmark.data(), &mboun, &mline,
                  &r.nline, &r.nlin2, r.dlin1.data(), r.dlin2.data(), &medge, ledge.data(),
                  &r.ierro);
      });
    });
    return r;
  }

  // fsufa(k, f): the face across the edge opposite vertex k of f (0 on an open edge).
  void link_faces() {
    std::map<std::pair<int, int>, std::vector<int>> faces_of;
    auto edge = [&](int k, int f) {
      const int a = m.face(k == 1 ? 2 : 1, f), b = m.face(k == 3 ? 2 : 3, f);
      return std::make_pair(std::min(a, b), std::max(a, b));
    };
    for (int f = 1; f <= m.nface; ++f)
      for (int k = 1; k <= 3; ++k) faces_of[edge(k, f)].push_back(f);
    m.fsufa.assign(4 * m.nface, 0);
    for (int f = 1; f <= m.nface; ++f)
      for (int k = 1; k <= 3; ++k)
        for (int g : faces_of[edge(k, f)])
          if (g != f) m.link(k, f) = g;
  }

  // Brute force: the references of the faces holding each point.
  std::vector<std::set<int>> refs_at() const {
    std::vector<std::set<int>> refs(m.npoin + 1);
    for (int f = 1; f <= m.nface; ++f)
      for (int j = 1; j <= 3; ++j) refs[m.face(j, f)].insert(m.lfasu[f - 1]);
    return refs;
  }
  bool is_edge(int a, int b) const {
    for (int f = 1; f <= m.nface; ++f) {
      int hit = 0;
      for (int j = 1; j <= 3; ++j) hit += m.face(j, f) == a || m.face(j, f) == b;
      if (hit == 2) return true;
    }
    return false;
  }
  int face_of(int p, int ref) const {
    for (int f = 1; f <= m.nface; ++f)
      if (m.lfasu[f - 1] == ref)
        for (int j = 1; j <= 3; ++j)
          if (m.face(j, f) == p) return f;
    return 0;
  }
};

// Every line: a chain of boundary edges between its two references, from a point where three
// references or more meet to another, through points where exactly its two meet.
void expect_lines_between_corners(const LineSurface& s, const Recovered& r) {
  const auto refs = s.refs_at();
  std::set<std::pair<int, int>> pairs;
  for (int l = 1; l <= r.nline; ++l) {
    const auto [r1, r2] = r.pair(l);
    EXPECT_LT(r1, r2);
    EXPECT_TRUE(pairs.insert({r1, r2}).second) << "pair listed twice";
    const std::vector<int> pts = r.points(l);
    ASSERT_GE(pts.size(), 2u);
    EXPECT_NE(pts.front(), pts.back());
    EXPECT_GE(refs[pts.front()].size(), 3u);
    EXPECT_GE(refs[pts.back()].size(), 3u);
    for (size_t k = 0; k < pts.size(); ++k) {
      EXPECT_TRUE(refs[pts[k]].count(r1) && refs[pts[k]].count(r2)) << "line " << l;
      if (k > 0 && k + 1 < pts.size()) {
        EXPECT_EQ(refs[pts[k]].size(), 2u) << "line " << l;
      }
      if (k > 0) {
        EXPECT_TRUE(s.is_edge(pts[k - 1], pts[k])) << "line " << l;
      }
    }
  }
}

TEST(LineRecovery, CubeHasTwelveLinesCornerToCorner) {
  LineSurface s("cube.mesh");
  const Recovered r = s.lincad();
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.nline, 12);
  EXPECT_EQ(r.nlin2, 60);
  for (int l = 1; l <= r.nline; ++l) EXPECT_EQ(r.points(l).size(), 5u) << "line " << l;
  expect_lines_between_corners(s, r);
  // One line per pair of adjacent faces of the cube: opposite faces (1-2, 3-4, 5-6 as the
  // planes go) never meet.
  const auto refs = s.refs_at();
  std::set<std::pair<int, int>> adjacent;
  for (int p = 1; p <= s.m.npoin; ++p)
    for (int a : refs[p])
      for (int b : refs[p])
        if (a < b) adjacent.insert({a, b});
  std::set<std::pair<int, int>> found;
  for (int l = 1; l <= r.nline; ++l) found.insert(r.pair(l));
  EXPECT_EQ(found, adjacent);
  EXPECT_NE(r.out.find("  kr_lincad: "), std::string::npos);
}

TEST(LineRecovery, PartHasTheBoxEdgesButNotTheHoleCircles) {
  LineSurface s("part.mesh");
  const Recovered r = s.lincad();
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.nline, 12);
  expect_lines_between_corners(s, r);
  // The hole's reference meets two box faces along closed curves that no third reference
  // touches: no line of it.
  const auto refs = s.refs_at();
  std::map<int, int> hole_points;
  for (int p = 1; p <= s.m.npoin; ++p)
    if (refs[p].count(7) && refs[p].size() > 1) {
      EXPECT_EQ(refs[p].size(), 2u);
      ++hole_points[*refs[p].begin()];
    }
  EXPECT_EQ(hole_points.size(), 2u);
  for (int l = 1; l <= r.nline; ++l) EXPECT_NE(r.pair(l).second, 7);
}

TEST(LineRecovery, OneReferenceHasNoLine) {
  LineSurface s("sphere.mesh");
  const Recovered r = s.lincad();
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.nline, 0);
  EXPECT_EQ(r.nlin2, 0);
}

// A walk started inside a line warns and returns the part from the start to one end.
TEST(LineRecovery, WalkFromInsideALineGivesThePartToOneEnd) {
  LineSurface s("cube.mesh");
  const Recovered r = s.lincad();
  ASSERT_EQ(r.nline, 12);
  const std::vector<int> line = r.points(1);
  const auto [r1, r2] = r.pair(1);
  const int start = line[2], face = s.face_of(start, r1);
  ASSERT_GT(face, 0);
  int nnode = 4, mline = 10, n = 0, ierro = -1;
  std::vector<int> got(mline, 0);
  const std::string out = capture_stdout([&] {
    getlinesurf(&nnode, &s.m.npoin, &s.m.nface, s.m.bface.data(), s.m.fsufa.data(),
                s.m.lfasu.data(), s.pmark.data(), s.fmark.data(), &s.mark, &start, &face, &r1, &r2,
                &mline, &n, got.data(), &ierro);
  });
  EXPECT_EQ(ierro, 0);
  EXPECT_NE(out.find("  ## WARNING : GETLINE: PARTIAL LINE RECOVERED "), std::string::npos) << out;
  got.resize(n);
  const std::vector<int> to_end(line.begin() + 2, line.end());
  const std::vector<int> to_start = {line[2], line[1], line[0]};
  EXPECT_TRUE(got == to_end || got == to_start);
}

// Lists that cannot hold the lines end the run with the buffer code, naming the capacity.
TEST(LineRecovery, FullListsEndTheRun) {
  struct Case {
    int mline, mboun;
    const char* message;
  };
  const Case cases[] = {
      {11, 0, "  ## ERROR: KR_DCAD: INCREASE MLINE "},
      {12, 55, "  ## ERROR: KR_DCAD: INCREASE MBOUN "},
      {12, 58, "  ## ERROR: GETLINE: INCREASE MLINE "},
  };
  for (const Case& c : cases) {
    LineSurface s("cube.mesh");
    const Recovered r = s.lincad(c.mline, c.mboun);
    EXPECT_EQ(r.code, DRAVIK_EXIT_BUFFER) << c.message;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

// A point whose pairs cannot be listed (its ball meets a deleted face) fails the recovery
// instead of being passed over as a point with no pair.
TEST(LineRecovery, FailedPairListingFailsTheRecovery) {
  LineSurface s("cube.mesh");
  // A face inside one side of the cube, touching no line.
  const auto refs = s.refs_at();
  int gone = 0;
  for (int f = 1; f <= s.m.nface && gone == 0; ++f) {
    bool inner = true;
    for (int j = 1; j <= 3; ++j) inner = inner && refs[s.m.face(j, f)].size() == 1;
    if (inner) gone = f;
  }
  ASSERT_GT(gone, 0);
  s.m.face(1, gone) = -s.m.face(1, gone);
  const Recovered r = s.lincad();
  EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY) << r.out;
  EXPECT_NE(r.out.find("  ## ERROR: DEPLINE: BALLFR FAILS "), std::string::npos);
  EXPECT_NE(r.out.find("  ## ERROR: KR_DCAD: DEPLINE FAILS "), std::string::npos) << r.out;
}

}  // namespace
}  // namespace dravik::test
