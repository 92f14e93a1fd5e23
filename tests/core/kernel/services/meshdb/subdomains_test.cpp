// Sub-domain numbering: volume pieces cut by boundary and internal faces, surface patches cut
// by typed edges and reference changes, and the removal of internal faces inside one piece.
#include "core/kernel/services/meshdb/subdomains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/numbering.h"
#include "core/mesh/hash_ridges.h"
#include "mesh_fixtures.h"
#include "surface_fixture.h"

namespace {

using dravik::kernel::lnofa;
using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::LinkedMesh;
using dravik::test::make_cube;
using dravik::test::occurrences;

struct Pieces {
  int ncomp = -1, ierro = -1, mark = 0;
  std::vector<int> dom, ccomp;
  std::string out;
};

Pieces volume_pieces(KernelMesh& m, int mcomp, int mstack = -1) {
  Pieces p;
  int ndimn = 3, nnode = 4, ms = mstack < 0 ? m.nelem : mstack;
  std::vector<int> stack(std::max(ms, 1)), tmark(m.nelem, 0);
  p.dom.assign(m.nelem, -7);
  p.ccomp.assign(2 * std::max(mcomp, 1), -7);
  p.out = capture_stdout([&] {
    subdomvol(&ndimn, &nnode, &m.nelem, m.intmat.data(), m.esuel.data(), &ms, stack.data(), &p.mark,
              tmark.data(), &mcomp, &p.ncomp, p.ccomp.data(), p.dom.data(), &p.ierro);
  });
  return p;
}

// subdomsrf on the record of lm, or hshdomsrf on ihsh when it is given.
Pieces surface_pieces(LinkedMesh& lm, int mcomp, int64_t* ihsh = nullptr, int mstack = -1) {
  Pieces p;
  KernelMesh& m = lm.m;
  int ndimn = 3, nnode = 4, ms = mstack < 0 ? m.nface : mstack;
  std::vector<int> stack(std::max(ms, 1)), fmark(m.nface, 0);
  p.dom.assign(m.nface, -7);
  p.ccomp.assign(2 * std::max(mcomp, 1), -7);
  p.out = capture_stdout([&] {
    if (ihsh)
      hshdomsrf(ihsh, &ndimn, &nnode, &m.nface, m.bface.data(), m.fsufa.data(), m.lfasu.data(), &ms,
                stack.data(), &p.mark, fmark.data(), &mcomp, &p.ncomp, p.ccomp.data(), p.dom.data(),
                &p.ierro);
    else
      subdomsrf(lm.izor(), &ndimn, &nnode, &m.nface, m.bface.data(), m.fsufa.data(), m.lfasu.data(),
                &ms, stack.data(), &p.mark, fmark.data(), &mcomp, &p.ncomp, p.ccomp.data(),
                p.dom.data(), &p.ierro);
  });
  return p;
}

KernelMesh built(KernelMesh m) {
  dravik::test::build_with_hash(m);
  return m;
}

KernelMesh two_cubes() {
  const KernelMesh c = make_cube(2);
  return built(dravik::test::join_disjoint(c, c, 3, 0, 0));
}

// make_cube(2) with the triangles of the plane x = 0.5 added as internal faces of reference 7.
KernelMesh cube_with_wall() {
  KernelMesh m = make_cube(2);
  std::set<std::array<int, 3>> seen;
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 0; k < 4; ++k) {
      std::array<int, 3> v;
      for (int s = 0; s < 3; ++s) v[s] = m.tet(lnofa[k][s], ie);
      if (m.xyz(v[0])[0] != 0.5 || m.xyz(v[1])[0] != 0.5 || m.xyz(v[2])[0] != 0.5) continue;
      std::array<int, 3> key = v;
      std::sort(key.begin(), key.end());
      if (!seen.insert(key).second) continue;
      m.bface.insert(m.bface.end(), {v[0], v[2], v[1], 0});
      m.lfasu.push_back(7);
      ++m.nface;
    }
  m.reset_links();
  return built(m);
}

double centroid_x(const KernelMesh& m, int ie) {
  double x = 0;
  for (int j = 1; j <= 4; ++j) x += m.xyz(m.intmat[4 * (ie - 1) + j - 1])[0];
  return x / 4;
}

// Brute force: faces joined across shared edges that keep(f, g, a, b) allows, by union-find.
template <class Keep>
std::vector<int> brute_patches(const KernelMesh& m, Keep keep) {
  std::vector<int> up(m.nface + 1);
  std::iota(up.begin(), up.end(), 0);
  auto root = [&](int f) {
    while (up[f] != f) f = up[f] = up[up[f]];
    return f;
  };
  std::map<std::pair<int, int>, std::vector<int>> by_edge;
  for (int f = 1; f <= m.nface; ++f)
    for (int k = 0; k < 3; ++k) {
      int a = m.bface[4 * (f - 1) + k], b = m.bface[4 * (f - 1) + (k + 1) % 3];
      by_edge[{std::min(a, b), std::max(a, b)}].push_back(f);
    }
  for (const auto& [e, fs] : by_edge)
    if (fs.size() == 2 && keep(fs[0], fs[1], e.first, e.second)) up[root(fs[0])] = root(fs[1]);
  std::vector<int> r(m.nface + 1);
  for (int f = 1; f <= m.nface; ++f) r[f] = root(f);
  return r;
}

// Same partition: faces f and g share a patch exactly when they share a brute-force root.
void expect_same_partition(const std::vector<int>& dom, const std::vector<int>& roots) {
  std::map<int, int> root_of_dom, dom_of_root;
  for (size_t f = 1; f < roots.size(); ++f) {
    const int d = dom[f - 1], r = roots[f];
    ASSERT_GT(d, 0) << "face " << f;
    auto [i, fresh_d] = root_of_dom.emplace(d, r);
    auto [j, fresh_r] = dom_of_root.emplace(r, d);
    ASSERT_EQ(i->second, r) << "face " << f;
    ASSERT_EQ(j->second, d) << "face " << f;
  }
}

TEST(SubdomVol, TwoSeparatedCubesGiveTwoDomainsInOrderOfTheirFirstTetrahedron) {
  KernelMesh m = two_cubes();
  const int half = m.nelem / 2;
  Pieces p = volume_pieces(m, 5);
  EXPECT_EQ(p.ierro, 0);
  EXPECT_EQ(p.ncomp, 2);
  EXPECT_EQ(p.mark, 1);
  for (int ie = 1; ie <= m.nelem; ++ie) ASSERT_EQ(p.dom[ie - 1], ie <= half ? 1 : 2) << ie;
  EXPECT_EQ(p.ccomp[0], 1);
  EXPECT_EQ(p.ccomp[1], 1);
  EXPECT_EQ(p.ccomp[2], 2);
  EXPECT_EQ(p.ccomp[3], half + 1);
  EXPECT_EQ(p.out, "");
}

TEST(SubdomVol, InternalFacesCutTheVolumeAndAGivenNumberingIsKept) {
  KernelMesh m = cube_with_wall();
  Pieces p = volume_pieces(m, 2);
  ASSERT_EQ(p.ierro, 0);
  ASSERT_EQ(p.ncomp, 2);
  // Each piece is one side of the wall.
  const int first = p.dom[0];
  for (int ie = 1; ie <= m.nelem; ++ie)
    EXPECT_EQ(p.dom[ie - 1] == first, (centroid_x(m, ie) < 0.5) == (centroid_x(m, 1) < 0.5));
}

TEST(SubdomVol, WithoutComponentTableNothingIsRecordedOrReported) {
  KernelMesh m = two_cubes();
  Pieces p = volume_pieces(m, 0);
  EXPECT_EQ(p.ierro, 0);
  EXPECT_EQ(p.ncomp, 2);
  EXPECT_EQ(p.ccomp, std::vector<int>(2, -7));
  EXPECT_EQ(p.out, "");
}

TEST(SubdomVol, TooManyComponentsAreReportedEachAndTheNumberingGoesOn) {
  const KernelMesh c = make_cube(1);
  KernelMesh m =
      built(dravik::test::join_disjoint(dravik::test::join_disjoint(c, c, 2, 0, 0), c, 4, 0, 0));
  Pieces p = volume_pieces(m, 1);
  EXPECT_EQ(p.ierro, 2);
  EXPECT_EQ(p.ncomp, 3);
  EXPECT_EQ(p.ccomp[0], 1);
  EXPECT_EQ(p.ccomp[1], 1);
  EXPECT_EQ(p.dom[m.nelem - 1], 3);
  const std::string lines =
      "  ## ERROR: SUBDOMVOL: INCREASE MCOMP            1\n"
      "  RE-COMPILATION NEEDED \n";
  EXPECT_EQ(p.out, lines + lines);
}

TEST(SubdomVol, FullStackStopsAtOnceWithTheEntriesSetSoFar) {
  KernelMesh m = make_cube(1);
  m = built(m);
  Pieces p = volume_pieces(m, 2, 1);
  EXPECT_EQ(p.ierro, 1);
  EXPECT_EQ(p.ncomp, 1);
  // The germ and the first neighbour it could push: the second push fails.
  EXPECT_EQ(std::count(p.dom.begin(), p.dom.end(), 1), 2);
  EXPECT_EQ(std::count(p.dom.begin(), p.dom.end(), 0), m.nelem - 2);
  Pieces none = volume_pieces(m, 2, 0);
  EXPECT_EQ(none.ierro, 1);
  EXPECT_EQ(std::count(none.dom.begin(), none.dom.end(), 0), m.nelem);
}

TEST(SubdomVol, DeletedTetrahedraKeepZeroAndStartNothing) {
  KernelMesh m = built(make_cube(2));
  // Delete every tetrahedron of the first cell: the rest stays connected.
  for (int ie = 1; ie <= 6; ++ie) m.tet(1, ie) = -m.tet(1, ie);
  Pieces p = volume_pieces(m, 3);
  EXPECT_EQ(p.ierro, 0);
  EXPECT_EQ(p.ncomp, 1);
  for (int ie = 1; ie <= m.nelem; ++ie) EXPECT_EQ(p.dom[ie - 1], ie <= 6 ? 0 : 1) << ie;
  EXPECT_EQ(p.ccomp[1], 7);
}

TEST(SubdomVol, RealMeshIsOneDomain) {
  KernelMesh m;
  ASSERT_EQ(dravik::test::read_mesh(dravik::test::data_path("part.mesh"), m), "");
  m = built(m);
  Pieces p = volume_pieces(m, 4);
  EXPECT_EQ(p.ierro, 0);
  EXPECT_EQ(p.ncomp, 1);
  EXPECT_EQ(std::count(p.dom.begin(), p.dom.end(), 1), m.nelem);
}

// remintfac prints one line per internal face, with the running count of removed ones.
std::string removal_lines(const std::vector<int>& counts) {
  std::string s;
  for (int n : counts) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " number of removed internal faces %12d\n", n);
    s += buf;
  }
  return s;
}

TEST(RemIntFac, FacesBetweenTwoPiecesStay) {
  KernelMesh m = cube_with_wall();
  Pieces p = volume_pieces(m, 2);
  const std::vector<int> bface0 = m.bface, esuel0 = m.esuel;
  int ndimn = 3, nnode = 4, ierro = -1;
  std::string out = capture_stdout([&] {
    remintfac(nullptr, &ndimn, &nnode, &m.nface, &m.nelem, m.bface.data(), m.fsufa.data(),
              m.intmat.data(), m.esuel.data(), p.dom.data(), &ierro);
  });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(m.bface, bface0);
  EXPECT_EQ(m.esuel, esuel0);
  int nint = 0;
  for (int f = 1; f <= m.nface; ++f) nint += m.link(4, f) > 0;
  EXPECT_EQ(nint, 8);  // two triangles in each of the four cells of the wall
  EXPECT_EQ(out, removal_lines(std::vector<int>(nint, 0)));
}

TEST(RemIntFac, FacesInsideOnePieceGoAndTheirTetrahedraMeet) {
  KernelMesh m = cube_with_wall();
  std::vector<int> one(m.nelem, 1);
  std::vector<int> wall;
  for (int f = 1; f <= m.nface; ++f)
    if (m.link(4, f) > 0) wall.push_back(f);
  int ndimn = 3, nnode = 4, ierro = -1;
  std::string out = capture_stdout([&] {
    remintfac(nullptr, &ndimn, &nnode, &m.nface, &m.nelem, m.bface.data(), m.fsufa.data(),
              m.intmat.data(), m.esuel.data(), one.data(), &ierro);
  });
  EXPECT_EQ(ierro, 0);
  std::vector<int> counts(wall.size());
  std::iota(counts.begin(), counts.end(), 1);
  EXPECT_EQ(out, removal_lines(counts));
  for (int f : wall) {
    EXPECT_EQ(m.face(1, f), 0);
    const int t1 = m.face(4, f), t2 = m.link(4, f);
    EXPECT_EQ(std::count(&m.esuel[4 * (t1 - 1)], &m.esuel[4 * t1], t2), 1);
    EXPECT_EQ(std::count(&m.esuel[4 * (t2 - 1)], &m.esuel[4 * t2], t1), 1);
  }
  // No tetrahedron names a removed face any more, and the volume is one piece again.
  for (int v : m.esuel)
    for (int f : wall) ASSERT_NE(v, -f);
  Pieces p = volume_pieces(m, 2);
  EXPECT_EQ(p.ncomp, 1);
}

TEST(RemIntFac, AFaceItsTetrahedronDoesNotNameIsAnInvalidBase) {
  KernelMesh m = cube_with_wall();
  std::vector<int> one(m.nelem, 1);
  int f = 1;
  while (m.link(4, f) <= 0) ++f;
  const int t1 = m.face(4, f);
  for (int k = 0; k < 4; ++k)
    if (m.esuel[4 * (t1 - 1) + k] == -f) m.esuel[4 * (t1 - 1) + k] = 0;
  int ndimn = 3, nnode = 4, ierro = -1;
  std::string out = capture_stdout([&] {
    remintfac(nullptr, &ndimn, &nnode, &m.nface, &m.nelem, m.bface.data(), m.fsufa.data(),
              m.intmat.data(), m.esuel.data(), one.data(), &ierro);
  });
  EXPECT_EQ(ierro, 1);
  char line[80];
  std::snprintf(line, sizeof line, "  ## ERROR: REMINTFAC: INVALID DATA BASE %12d\n", f);
  EXPECT_EQ(out, line);
  EXPECT_EQ(m.face(1, f), 0);
}

TEST(RemIntFac, NoTetrahedraOrNoFacesDoNothing) {
  KernelMesh m = cube_with_wall();
  const std::vector<int> bface0 = m.bface;
  std::vector<int> one(m.nelem, 1);
  int ndimn = 3, nnode = 4, zero = 0, ierro = -1;
  std::string out = capture_stdout([&] {
    remintfac(nullptr, &ndimn, &nnode, &m.nface, &zero, m.bface.data(), m.fsufa.data(),
              m.intmat.data(), m.esuel.data(), one.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    ierro = -1;
    remintfac(nullptr, &ndimn, &nnode, &zero, &m.nelem, m.bface.data(), m.fsufa.data(),
              m.intmat.data(), m.esuel.data(), one.data(), &ierro);
  });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(m.bface, bface0);
}

// The surface edges with both ends at height z, smaller vertex first.
std::vector<std::pair<int, int>> belt_edges(const KernelMesh& m, double z) {
  std::set<std::pair<int, int>> e;
  for (int f = 1; f <= m.nface; ++f)
    for (int k = 0; k < 3; ++k) {
      const int a = m.bface[4 * (f - 1) + k], b = m.bface[4 * (f - 1) + (k + 1) % 3];
      if (m.xyz(a)[2] == z && m.xyz(b)[2] == z) e.insert({std::min(a, b), std::max(a, b)});
    }
  return {e.begin(), e.end()};
}

KernelMesh one_reference(KernelMesh m) {
  std::fill(m.lfasu.begin(), m.lfasu.end(), 1);
  return m;
}

TEST(SubdomSrf, TwoSeparatedSurfacesGiveTwoPatches) {
  const KernelMesh c = make_cube(2);
  LinkedMesh lm(one_reference(dravik::test::join_disjoint(c, c, 3, 0, 0)));
  Pieces p = surface_pieces(lm, 4);
  EXPECT_EQ(p.ierro, 0);
  EXPECT_EQ(p.ncomp, 2);
  const int half = lm.m.nface / 2;
  for (int f = 1; f <= lm.m.nface; ++f) ASSERT_EQ(p.dom[f - 1], f <= half ? 1 : 2) << f;
  EXPECT_EQ(p.ccomp, (std::vector<int>{1, 1, 2, half + 1, -7, -7, -7, -7}));
}

TEST(SubdomSrf, ReferencesAndRidgesCutPatches) {
  // Six references: the typed edges between them and the reference test both cut.
  LinkedMesh lm(make_cube(2));
  Pieces p = surface_pieces(lm, 6);
  EXPECT_EQ(p.ierro, 0);
  EXPECT_EQ(p.ncomp, 6);
  for (int f = 1; f <= lm.m.nface; ++f)
    for (int g = 1; g <= lm.m.nface; ++g)
      ASSERT_EQ(p.dom[f - 1] == p.dom[g - 1], lm.m.lfasu[f - 1] == lm.m.lfasu[g - 1]);
}

TEST(SubdomSrf, AnEdgeTypedOneCutsAndTypedZeroJoins) {
  LinkedMesh lm(one_reference(make_cube(2)));
  ASSERT_EQ(surface_pieces(lm, 2).ncomp, 1);
  // Type 1 on the belt z = 0.5 parts the lower half from the upper half.
  for (auto [a, b] : belt_edges(lm.m, 0.5)) {
    int fnd = 0, typ = 1, ref = 1;
    glovupdhashefr(lm.izor(), &a, &b, &fnd, &typ, &ref);
    ASSERT_EQ(fnd, 1);
  }
  Pieces p = surface_pieces(lm, 2);
  EXPECT_EQ(p.ierro, 0);
  EXPECT_EQ(p.ncomp, 2);
  auto low = [&](int f) {
    double z = 0;
    for (int s = 1; s <= 3; ++s) z += lm.m.xyz(lm.m.face(s, f))[2];
    return z / 3 < 0.5;
  };
  for (int f = 1; f <= lm.m.nface; ++f) EXPECT_EQ(p.dom[f - 1] == p.dom[0], low(f) == low(1)) << f;
  // Back to type 0: one patch again.
  for (auto [a, b] : belt_edges(lm.m, 0.5)) {
    int fnd = 0, typ = 0, ref = 0;
    glovupdhashefr(lm.izor(), &a, &b, &fnd, &typ, &ref);
  }
  EXPECT_EQ(surface_pieces(lm, 2).ncomp, 1);
}

TEST(SubdomSrf, AFaceRingedByTypedEdgesIsAPatchOfItsOwn) {
  LinkedMesh lm(one_reference(make_cube(2)));
  const int f = 5;
  for (int k = 1; k <= 3; ++k) {
    int a = lm.m.face(k, f), b = lm.m.face(k % 3 + 1, f), fnd = 0, typ = 1, ref = 1;
    if (a > b) std::swap(a, b);
    glovupdhashefr(lm.izor(), &a, &b, &fnd, &typ, &ref);
  }
  Pieces p = surface_pieces(lm, 3);
  EXPECT_EQ(p.ncomp, 2);
  EXPECT_EQ(p.dom[f - 1], 2);
  EXPECT_EQ(std::count(p.dom.begin(), p.dom.end(), 2), 1);
  EXPECT_EQ(p.ccomp[3], f);
}

TEST(SubdomSrf, DeletedFacesKeepZeroAndOverflowIsReportedUnderItsName) {
  LinkedMesh lm(make_cube(2));
  lm.m.face(1, 1) = 0;
  Pieces p = surface_pieces(lm, 5);
  EXPECT_EQ(p.dom[0], 0);
  EXPECT_EQ(p.ncomp, 6);
  EXPECT_EQ(p.ierro, 2);
  EXPECT_EQ(p.ccomp[1], 2);
  EXPECT_EQ(occurrences(p.out, "  ## ERROR: SUBDOMSRF: INCREASE MCOMP            5\n"), 1);
  EXPECT_EQ(occurrences(p.out, "  RE-COMPILATION NEEDED \n"), 1);
}

TEST(SubdomSrf, RealMeshMatchesTheBruteForcePartition) {
  KernelMesh m;
  ASSERT_EQ(dravik::test::read_mesh(dravik::test::data_path("part.mesh"), m), "");
  LinkedMesh lm(m);
  Pieces p = surface_pieces(lm, 0);
  EXPECT_EQ(p.ierro, 0);
  EXPECT_GE(p.ncomp, 7);
  const auto roots = brute_patches(lm.m, [&](int f, int g, int a, int b) {
    return lm.m.lfasu[f - 1] == lm.m.lfasu[g - 1] && lm.type_of(a, b) == 0;
  });
  expect_same_partition(p.dom, roots);
}

TEST(HshDomSrf, AnyEdgeOfTheGivenHashCutsAndReferencesDoNot) {
  LinkedMesh lm(make_cube(2));
  int64_t ihsh = 0;
  int size = 64, nbobj = 64;
  uti_inihashefr(&ihsh, &size, &nbobj);
  // An empty hash: the six references do not cut.
  Pieces whole = surface_pieces(lm, 2, &ihsh);
  EXPECT_EQ(whole.ierro, 0);
  EXPECT_EQ(whole.ncomp, 1);
  // The belt stored with type 0 cuts all the same.
  for (auto [a, b] : belt_edges(lm.m, 0.5)) {
    int typ = 0, ierro = 0;
    uti_addhashefr(&ihsh, &a, &b, &typ, &ierro);
  }
  Pieces p = surface_pieces(lm, 2, &ihsh);
  EXPECT_EQ(p.ncomp, 2);
  const auto roots = brute_patches(lm.m, [&](int, int, int a, int b) {
    int fnd = 0, typ = 0;
    uti_fndhashefr(&ihsh, &a, &b, &fnd, &typ);
    return fnd == 0;
  });
  expect_same_partition(p.dom, roots);
  uti_freehashefr(&ihsh);
}

TEST(RdgDomSrf, ChangesNothing) {
  LinkedMesh lm(make_cube(1));
  KernelMesh& m = lm.m;
  int ndimn = 3, nnode = 4, ms = 4, mark = 3, mcomp = 1, ncomp = -5, ierro = -5;
  std::vector<int> stack(4, -1), fmark(m.nface, -1), ccomp(2, -1), lfdom(m.nface, -1);
  const std::vector<int> bface0 = m.bface;
  rdgdomsrf(lm.izor(), &ndimn, &nnode, &m.nface, m.bface.data(), m.fsufa.data(), m.lfasu.data(),
            &ms, stack.data(), &mark, fmark.data(), &mcomp, &ncomp, ccomp.data(), lfdom.data(),
            &ierro);
  EXPECT_EQ(mark, 3);
  EXPECT_EQ(ncomp, -5);
  EXPECT_EQ(ierro, -5);
  EXPECT_EQ(lfdom, std::vector<int>(m.nface, -1));
  EXPECT_EQ(m.bface, bface0);
}

}  // namespace
