// The check of a curved cavity before its star is built: its face list, the validity of its
// faces, where a new point lies, the line edges handed with it and the points inside their
// chains; and the stamps it leaves for the star.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/hash_kernel.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/curved/curved_surface/bisection.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/curved/curved_surface/node_relocation.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "curved_square.h"
#include "tests/core/io/section_reader.h"
#include "tests/core/io/work_dir.h"

namespace cavity_check_test {

using dravik::test::capture_stdout;
using dravik::test::CurvedSquare;
using dravik::test::load_curved_square;

constexpr int kNconi = 4;

// Built once: every case starts from its own copy.
CurvedSquare square() {
  static const CurvedSquare base = load_curved_square();
  return base;
}

// The curved square with a boundary record per point: corners kind 0, points on the sides 1,
// the others 2; room for one more point.
struct Cavity {
  CurvedSquare m = square();
  int nboun = 0;
  std::vector<int> lpoib, bconi, pmark, fasup, linep, lineh, lpdel = std::vector<int>(8);
  std::vector<int> iwork = std::vector<int>(256);
  int nfsup = 0, nline = 0, mline = 0, npdel = -1, ierro = -1, imem = -1, ngrow = 0, iprt = 0;

  Cavity() {
    m.coord.resize(3 * (m.npoin + 1));
    nboun = m.npoin;
    lpoib.resize(m.npoin + 1);
    bconi.assign(kNconi * (m.npoin + 1), 0);
    pmark.assign(m.npoin + 1, 0);
    for (int p = 1; p <= m.npoin; ++p) {
      lpoib[p - 1] = p;
      bconi[kNconi * (p - 1)] = p;
      const double x = m.p(p)[0], y = m.p(p)[1];
      const int sides = (x == 0 || x == 1) + (y == 0 || y == 1);
      bconi[kNconi * (p - 1) + 3] = sides == 2 ? 0 : sides == 1 ? 1 : 2;
    }
  }
  int kind(int p) const { return bconi[kNconi * (p - 1) + 3]; }
  std::vector<int> ball(int p) const {
    std::vector<int> b;
    for (int f = 1; f <= m.nface; ++f)
      if (m.v(1, f) == p || m.v(2, f) == p || m.v(3, f) == p) b.push_back(f);
    return b;
  }
  // A point of face f (inside the curved face), stored as point npoin + 1.
  int new_point_in(int f) {
    const auto x = m.at(f, 0.3, 0.3);
    m.coord[3 * m.npoin] = x[0];
    m.coord[3 * m.npoin + 1] = x[1];
    return m.npoin + 1;
  }
  void lines(const std::vector<std::pair<int, int>>& edges) {
    linep.clear();
    for (auto [a, b] : edges) linep.insert(linep.end(), {a, b});
    nline = mline = static_cast<int>(edges.size());
    lineh.assign(nline + 1, 0);
    for (int i = 0; i < nline; ++i) lineh[i] = 1000 + i;
  }
  int run(int ipins, std::vector<int> faces) {
    fasup = faces;
    nfsup = static_cast<int>(faces.size());
    fasup.resize(64);
    const int mfsup = 64, mpdel = static_cast<int>(lpdel.size()),
              mwork = static_cast<int>(iwork.size()), np = m.npoin + 1;
    const double jmin = 1e-12;
    if (linep.empty()) linep.resize(2);
    if (lineh.empty()) lineh.resize(1);
    aux_verifcav(&m.ndimn, &m.nnode, &m.nnodh, &kNconi, &np, &nboun, lpoib.data(), bconi.data(),
                 &m.nface, m.bface.data(), m.bfaho.data(), m.fsufa.data(), m.lfasu.data(),
                 m.coord.data(), &m.mark, m.fmark.data(), pmark.data(), &ipins, &mfsup, &nfsup,
                 fasup.data(), &mline, &nline, linep.data(), lineh.data(), &mpdel, &npdel,
                 lpdel.data(), &mwork, iwork.data(), &jmin, &iprt, &ngrow, &ierro, &imem);
    return ierro;
  }
};

// A point on the side y = 0, not a corner, with its two neighbours on that side.
struct SidePoint {
  int a, p, b;
};
SidePoint side_point(const Cavity& c) {
  std::vector<std::pair<double, int>> side;
  for (int p = 1; p <= c.m.npoin && p <= 145; ++p)
    if (c.m.p(p)[1] == 0) side.push_back({c.m.p(p)[0], p});
  std::sort(side.begin(), side.end());
  const std::size_t k = side.size() / 2;
  return {side[k - 1].second, side[k].second, side[k + 1].second};
}

// Any interior face and one of its neighbours across an edge.
std::pair<int, int> two_neighbours(const Cavity& c) {
  for (int f = 1; f <= c.m.nface; ++f)
    for (int e = 0; e < 3; ++e)
      if (c.m.fsufa[3 * (f - 1) + e] > 0) return {f, c.m.fsufa[3 * (f - 1) + e]};
  return {0, 0};
}

TEST(CurvedCavityCheck, FaceListFaults) {
  Cavity c;
  const auto [f, g] = two_neighbours(c);
  EXPECT_EQ(c.run(c.m.v(1, f), {f, g, f}), 25);
  EXPECT_EQ(c.run(c.m.v(1, f), {f, c.m.nface + 1}), 23);
  EXPECT_EQ(c.run(c.m.v(1, f), {f, 0}), 23);
  c.m.bface[3 * (g - 1)] = -c.m.bface[3 * (g - 1)];
  EXPECT_EQ(c.run(c.m.v(1, f), {f, g}), 24);
}

TEST(CurvedCavityCheck, InvalidFaceIsRefusedWithoutEndingTheRun) {
  Cavity c;
  const auto [f, g] = two_neighbours(c);
  // Fold face f: its node of edge (1, 2) goes beyond vertex 3.
  const int node = c.m.node(1, f), v3 = c.m.v(3, f);
  for (int x = 0; x < 2; ++x)
    c.m.coord[3 * (node - 1) + x] = 3 * c.m.p(v3)[x] - 2 * c.m.coord[3 * (node - 1) + x];
  const std::string out = capture_stdout([&] { c.run(c.m.v(1, g), {g, f}); });
  EXPECT_EQ(c.ierro, 8);
  EXPECT_NE(out.find(" ## aux_verifcav CAUGHT INVALID P2 FACE !!!"), std::string::npos);
}

TEST(CurvedCavityCheck, NewPointMustLieInTheCavityUnlessItMayGrow) {
  struct Case {
    int ngrow, ierro;
    bool appended;
  } cases[] = {{0, 8, false}, {1, 0, true}};
  for (const Case& k : cases) {
    Cavity c;
    const auto [f, g] = two_neighbours(c);
    const int ip = c.new_point_in(g);
    c.ngrow = k.ngrow;
    EXPECT_EQ(c.run(ip, {f}), k.ierro) << k.ngrow;
    const bool has_g =
        std::find(c.fasup.begin(), c.fasup.begin() + c.nfsup, g) != c.fasup.begin() + c.nfsup;
    EXPECT_EQ(has_g, k.appended) << k.ngrow;
  }
}

TEST(CurvedCavityCheck, PointInsideItsFaceIsAccepted) {
  Cavity c;
  const auto [f, g] = two_neighbours(c);
  EXPECT_EQ(c.run(c.new_point_in(f), {f, g}), 0);
  EXPECT_EQ(c.npdel, 0);
  EXPECT_EQ(c.nfsup, 2);
}

TEST(CurvedCavityCheck, RemovingALinePointListsItOrRefusesACorner) {
  struct Case {
    int kind_of_p, ierro, npdel;
  } cases[] = {{1, 0, 1}, {0, 6, 0}};
  for (const Case& k : cases) {
    Cavity c;
    const SidePoint s = side_point(c);
    c.bconi[kNconi * (s.p - 1) + 3] = k.kind_of_p;
    c.lines({{s.a, s.p}, {s.p, s.b}});
    EXPECT_EQ(c.run(s.a, c.ball(s.p)), k.ierro) << k.kind_of_p;
    ASSERT_EQ(c.npdel, k.npdel);
    if (k.npdel == 1) {
      EXPECT_EQ(c.lpdel[0], s.p);
    }
    EXPECT_EQ(c.imem, 0);
  }
}

TEST(CurvedCavityCheck, DuplicateLineEdgeIsDroppedWithAWarning) {
  Cavity c;
  const SidePoint s = side_point(c);
  c.lines({{s.a, s.p}, {s.p, s.a}, {s.p, s.b}});
  c.iprt = 1;
  const std::string out = capture_stdout([&] { c.run(s.a, c.ball(s.p)); });
  EXPECT_EQ(c.ierro, 0);
  EXPECT_EQ(c.nline, 2);
  EXPECT_NE(out.find(" ## aux_verifcav WARNING duplicate lines were given"), std::string::npos);
  std::set<std::pair<int, int>> kept;
  for (int i = 0; i < c.nline; ++i)
    kept.insert({std::min(c.linep[2 * i], c.linep[2 * i + 1]),
                 std::max(c.linep[2 * i], c.linep[2 * i + 1])});
  EXPECT_EQ(kept, (std::set<std::pair<int, int>>{{std::min(s.a, s.p), std::max(s.a, s.p)},
                                                 {std::min(s.p, s.b), std::max(s.p, s.b)}}));
}

TEST(CurvedCavityCheck, LineEdgeInsideOrOffTheCavity) {
  Cavity c;
  const auto [f, g] = two_neighbours(c);
  // The edge shared by f and g.
  std::vector<int> shared;
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= 3; ++k)
      if (c.m.v(j, f) == c.m.v(k, g)) shared.push_back(c.m.v(j, f));
  ASSERT_EQ(shared.size(), 2u);
  c.lines({{shared[0], shared[1]}});
  EXPECT_EQ(c.run(shared[0], {f, g}), 22);
  const SidePoint s = side_point(c);
  c.lines({{s.a, s.p}});
  EXPECT_EQ(c.run(shared[0], {f, g}), 26);
}

TEST(CurvedCavityCheck, AcceptedCavityLeavesItsStamps) {
  Cavity c;
  const int centre = 60;  // an interior point
  ASSERT_EQ(c.kind(centre), 2);
  const std::vector<int> ball = c.ball(centre);
  ASSERT_EQ(c.run(c.m.v(1, ball[0]), ball), 0);
  std::set<int> in(ball.begin(), ball.end()), ends;
  for (int f : ball) {
    EXPECT_EQ(c.m.fmark[f - 1], c.m.mark);
    for (int e = 1; e <= 3; ++e)
      if (!in.count(c.m.fsufa[3 * (f - 1) + e - 1]))
        for (int j = 1; j <= 3; ++j)
          if (j != e) ends.insert(c.m.v(j, f));
  }
  ASSERT_FALSE(ends.empty());
  EXPECT_FALSE(ends.count(centre));
  for (int p : ends) EXPECT_EQ(c.pmark[p - 1], c.m.mark) << p;
  EXPECT_NE(c.pmark[centre - 1], c.m.mark);
}

TEST(CurvedCavityCheck, LineEdgeLookupInEitherOrder) {
  const int linep[] = {4, 7, 7, 9, 9, 4};
  const int n = 3;
  struct Case {
    int a, b, pos;
  } cases[] = {{4, 7, 1}, {7, 4, 1}, {9, 7, 2}, {4, 9, 3}, {4, 4, 0}, {1, 2, 0}};
  for (const Case& k : cases) EXPECT_EQ(aux_edinlines(&k.a, &k.b, &n, linep), k.pos);
}

// The star of a point over a cavity of the curved square, with the straight square as the
// background mesh.
struct StarRun : Cavity {
  static constexpr int kRoom = 1024;
  int nvert = m.npoin, mpoin = m.npoin + 1 + kRoom, npoin = m.npoin + 1, ipoh0 = m.npoin + 2;
  std::vector<double> coobk, metbk, bary = std::vector<double>(4 * kRoom);
  std::vector<int> bfabk, fsubk, lfabk, marbk, fmrbk,
      bfacl = std::vector<int>(3 * kRoom), bfahl = std::vector<int>(3 * kRoom),
      fsufl = std::vector<int>(3 * kRoom), ifclbk = std::vector<int>(kRoom),
      lpext = std::vector<int>(4 * kRoom), lwipo = std::vector<int>(4),
      head = std::vector<int>(128), list = std::vector<int>(6 * kRoom), lgerh;
  int marp = -1, nfopt = -1, npopt = -1, nwipo = -1, nlist = 0, mfopt = kRoom;

  StarRun() {
    const int nvb = 145;
    coobk.assign(m.coord.begin(), m.coord.begin() + 3 * nvb);
    metbk.assign(6 * nvb, 0);
    for (int f = 1; f <= m.nface; ++f) {
      for (int j = 1; j <= 3; ++j) {
        bfabk.push_back(m.v(j, f));
        fsubk.push_back(m.fsufa[3 * (f - 1) + j - 1]);
      }
      bfabk.push_back(0);
      fsubk.push_back(0);
    }
    lfabk.assign(m.nface, 1);
    marbk.assign(nvb, 0);
    fmrbk.assign(m.nface, 0);
    m.coord.resize(3 * mpoin);
    pmark.resize(mpoin);
    lpoib.resize(mpoin);
    int nh = 128;
    kr_inihshefr(&nh, &nlist, head.data());
  }
  int star(int ipins, std::vector<int> faces) {
    fasup = faces;
    nfsup = static_cast<int>(faces.size());
    fasup.resize(64);
    const int mfsup = 64, mpdel = static_cast<int>(lpdel.size()),
              mwork = static_cast<int>(iwork.size()), nb = 145, mpopt = kRoom, one = 1,
              ngerh = static_cast<int>(lgerh.size() / 3);
    int nhash = 128, mlist = kRoom;
    const double jmin = 1e-12;
    if (linep.empty()) linep.resize(2);
    if (lineh.empty()) lineh.resize(1);
    if (lgerh.empty()) lgerh.resize(3);
    proto_p2etoil2d(&m.ndimn, &m.nnode, &m.nnodh, &kNconi, &mpoin, &npoin, &nboun, lpoib.data(),
                    bconi.data(), &m.nface, &m.nface, m.bface.data(), m.bfaho.data(),
                    m.fsufa.data(), m.lfasu.data(), m.coord.data(), nullptr, &m.mark,
                    m.fmark.data(), pmark.data(), &marp, &nb, &m.nface, bfabk.data(), lfabk.data(),
                    fsubk.data(), marbk.data(), fmrbk.data(), coobk.data(), metbk.data(), &mfsup,
                    &nfsup, fasup.data(), &ngerh, lgerh.data(), &mline, linep.data(), lineh.data(),
                    &ipins, &ipoh0, &mfopt, &nfopt, bfacl.data(), bfahl.data(), fsufl.data(),
                    &mpopt, &npopt, bary.data(), ifclbk.data(), lpext.data(), &nwipo, lwipo.data(),
                    &mpdel, &npdel, lpdel.data(), &nhash, &mlist, &nlist, head.data(), list.data(),
                    &mwork, iwork.data(), &iprt, &one, &jmin, &ngrow, &ierro, &imem);
    return ierro;
  }
  int fv(int j, int f) const { return bfacl[3 * (f - 1) + j - 1]; }
  int fn(int j, int f) const { return bfahl[3 * (f - 1) + j - 1]; }
  int fl(int j, int f) const { return fsufl[3 * (f - 1) + j - 1]; }
  const double* x(int p) const { return &m.coord[3 * (p - 1)]; }
  double area(int f) const {
    const double *a = x(fv(1, f)), *b = x(fv(2, f)), *c = x(fv(3, f));
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  }
  // Element of the operation's hash record of edge {a, b}; 0 when absent.
  int hashed(int a, int b) {
    int p1 = std::min(a, b), p2 = std::max(a, b), nh = 128, icnt = 0, code = 0;
    kr_findhshefr(&p1, &p2, &nh, &nlist, head.data(), list.data(), &icnt, &code);
    return icnt >= 1 ? list[6 * (icnt - 1) + 4] : 0;
  }
  // Every new face is counter-clockwise, its vertices are ipins and a boundary edge of the
  // cavity, and slot j holds a node of edge (j, j + 1): the straight midpoint when the node is
  // new.
  void expect_sound_faces(int ipins) {
    for (int f = 1; f <= nfopt; ++f) {
      EXPECT_GT(area(f), 0) << f;
      EXPECT_TRUE(fv(1, f) == ipins || fv(2, f) == ipins || fv(3, f) == ipins) << f;
      for (int j = 1; j <= 3; ++j) {
        const int n = fn(j, f), a = fv(j, f), b = fv(j % 3 + 1, f);
        ASSERT_GT(n, 0);
        if (n > nvert + 1) {
          for (int k = 0; k < 2; ++k) EXPECT_DOUBLE_EQ(x(n)[k], 0.5 * (x(a)[k] + x(b)[k]));
        }
        if (a != ipins && b != ipins) {
          // A base edge keeps the node the mesh gave it.
          bool kept = false;
          for (int g = 1; g <= m.nface; ++g)
            for (int k = 1; k <= 3; ++k)
              kept |= m.node(k, g) == n && ((m.v(k, g) == a && m.v(k % 3 + 1, g) == b) ||
                                            (m.v(k, g) == b && m.v(k % 3 + 1, g) == a));
          EXPECT_TRUE(kept) << f << " " << j;
        }
      }
    }
  }
  // Across each edge [ipins, p] the two new faces name each other.
  void expect_linked() {
    for (int f = 1; f <= nfopt; ++f)
      for (int k = 1; k <= 3; ++k) {
        const int g = fl(k, f);
        if (g == 0) continue;
        int back = 0;
        for (int l = 1; l <= 3; ++l) back += fl(l, g) == f;
        EXPECT_EQ(back, 1) << f << " " << g;
      }
  }
};

// The vertex of face a not on face b.
int opposite(const Cavity& c, int a, int b) {
  for (int j = 1; j <= 3; ++j) {
    const int v = c.m.v(j, a);
    if (v != c.m.v(1, b) && v != c.m.v(2, b) && v != c.m.v(3, b)) return v;
  }
  return 0;
}

TEST(CurvedStar, PointInsideOneFaceGivesThreeLinkedFaces) {
  StarRun s;
  const auto [f, g] = two_neighbours(s);
  (void)g;
  const int ip = s.new_point_in(f);
  ASSERT_EQ(s.star(ip, {f}), 0);
  EXPECT_EQ(s.nfopt, 3);
  EXPECT_EQ(s.npopt, 3);
  EXPECT_EQ(s.nwipo, 0);
  EXPECT_EQ(s.ipoh0, s.nvert + 5);  // three new nodes
  s.expect_sound_faces(ip);
  for (int nf = 1; nf <= 3; ++nf) {
    std::set<int> others;
    for (int k = 1; k <= 3; ++k)
      if (s.fl(k, nf) != 0) others.insert(s.fl(k, nf));
    EXPECT_EQ(others.size(), 2u) << nf;
    EXPECT_FALSE(others.count(nf));
  }
  s.expect_linked();
  // Every record's stamp has been handed out below mark.
  for (int r = 1; r <= s.npopt; ++r) EXPECT_LE(s.pmark[s.lpext[4 * (r - 1)] - 1], s.m.mark);
}

TEST(CurvedStar, SwapOfTwoFacesWithAGerm) {
  StarRun s;
  const auto [f, g] = two_neighbours(s);
  const int ipins = opposite(s, g, f), germ = opposite(s, f, g);
  s.lgerh = {1, germ, germ};
  ASSERT_EQ(s.star(ipins, {f, g}), 0);
  EXPECT_EQ(s.nwipo, 2);
  EXPECT_EQ(s.nfopt, 2);
  EXPECT_EQ(s.ipoh0, s.nvert + 3);  // one node, on the new diagonal
  s.expect_sound_faces(ipins);
  s.expect_linked();
  EXPECT_EQ(s.lpext[0], germ);
  EXPECT_GE(s.lpext[2], 1);  // the germ's first face
  EXPECT_GE(s.lpext[3], 1);
  EXPECT_NE(s.lpext[2], s.lpext[3]);
}

TEST(CurvedStar, LineEdgesReplacedInTheOperationHash) {
  // Insertion on a side edge (a, b): faces on (a, ip), (b, ip) only; both are line edges.
  {
    StarRun s;
    const SidePoint sp = side_point(s);
    const std::vector<int> fab = [&] {
      std::vector<int> r;
      for (int f : s.ball(sp.a))
        for (int j = 1; j <= 3; ++j)
          if (s.m.v(j, f) == sp.p) r.push_back(f);
      return r;
    }();
    ASSERT_EQ(fab.size(), 1u);
    const int ip = s.nvert + 1;
    for (int k = 0; k < 2; ++k) s.m.coord[3 * (ip - 1) + k] = 0.5 * (s.x(sp.a)[k] + s.x(sp.p)[k]);
    s.lines({{sp.a, sp.p}});
    ASSERT_EQ(s.star(ip, fab), 0);
    EXPECT_EQ(s.nfopt, 2);
    s.expect_sound_faces(ip);
    EXPECT_EQ(s.hashed(sp.a, ip), -1);
    EXPECT_EQ(s.hashed(sp.p, ip), -1);
    EXPECT_EQ(s.nlist, 2);
  }
  // Removal of a side point p towards a: the chain a-p-b leaves the one edge (a, b).
  {
    StarRun s;
    const SidePoint sp = side_point(s);
    s.lines({{sp.a, sp.p}, {sp.b, sp.p}});
    const std::vector<int> ball = s.ball(sp.p);
    ASSERT_EQ(s.star(sp.a, ball), 0);
    EXPECT_EQ(static_cast<std::size_t>(s.nfopt), ball.size() - 1);
    EXPECT_EQ(s.hashed(sp.a, sp.b), -1);
    EXPECT_EQ(s.nlist, 1);
    ASSERT_EQ(s.npdel, 1);
    EXPECT_EQ(s.lpdel[0], sp.p);
    s.expect_sound_faces(sp.a);
    s.expect_linked();
  }
}

TEST(CurvedStar, FullFaceListStopsWithImem2) {
  StarRun s;
  const auto [f, g] = two_neighbours(s);
  (void)g;
  s.mfopt = 2;
  EXPECT_EQ(s.star(s.new_point_in(f), {f}), 0);
  EXPECT_EQ(s.imem, 2);
  EXPECT_EQ(s.nfopt, 2);
}

// A star appended to the mesh as the cavity insertion does it, the links and the mesh edge hash
// brought up to date, checked against neighbours and edges found by brute force over the faces
// that remain (the cavity's are about to go).
struct Upkeep : StarRun {
  DravikMesh rec{};
  int nfac0 = m.nface;
  Upkeep() {
    dravik_NullifyMesh(&rec);
    int size = 1024, blk = 4 * m.nface;
    gloinihashefr(&rec.imsh, &size, &blk);
    for (const auto& [e, side] : edges(all_faces())) {
      int a = e.first, b = e.second, typ = side ? 1 : 0, code = 0;
      gloaddhashefr(&rec.imsh, &a, &b, &typ, &code);
    }
  }
  ~Upkeep() { dravik_FreeMesh(&rec); }
  std::vector<int> all_faces() const {
    std::vector<int> r;
    for (int f = 1; f <= m.nface; ++f)
      if (m.v(1, f) > 0 &&
          std::find(fasup.begin(), fasup.begin() + nfsup, f) == fasup.begin() + nfsup)
        r.push_back(f);
    return r;
  }
  // Edges (lo, hi) of the faces, with "on a side of the square".
  std::map<std::pair<int, int>, bool> edges(const std::vector<int>& faces) const {
    std::map<std::pair<int, int>, bool> r;
    for (int f : faces)
      for (int j = 1; j <= 3; ++j) {
        const int a = m.v(j, f), b = m.v(j % 3 + 1, f);
        const double *x = m.p(a), *y = m.p(b);
        const bool side = (x[0] == y[0] && (x[0] == 0 || x[0] == 1)) ||
                          (x[1] == y[1] && (x[1] == 0 || x[1] == 1));
        r[{std::min(a, b), std::max(a, b)}] = side;
      }
    return r;
  }
  void append_and_update(int ipins) {
    for (int f = 1; f <= nfopt; ++f)
      for (int j = 1; j <= 3; ++j) {
        m.bface.push_back(fv(j, f));
        m.bfaho.push_back(fn(j, f));
        m.fsufa.push_back(-9);
      }
    m.nface += nfopt;
    m.fmark.resize(m.nface, 0);
    m.lfasu.resize(m.nface, 1);
    int nhash = 128, mlist = kRoom, three = 3, code = -1;
    kr_inihshefr(&nhash, &nlist, head.data());
    aux_makeneighs(&three, &nfac0, &m.nface, &nfopt, fsufl.data(), m.bface.data(), m.fsufa.data(),
                   &m.mark, m.fmark.data(), &nfsup, fasup.data(), &nline, linep.data(), &nhash,
                   &mlist, &nlist, head.data(), list.data(), &iprt, &code);
    ASSERT_EQ(code, 0);
    code = -1;
    aux_updatehshedg(&rec.imsh, &three, &three, &m.nface, &nfac0, &npoin, m.bface.data(),
                     m.bfaho.data(), m.fsufa.data(), &m.mark, m.fmark.data(), &marp, pmark.data(),
                     &npopt, lpext.data(), ifclbk.data(), &nfsup, fasup.data(), &ipins, &nhash,
                     &mlist, &nlist, head.data(), list.data(), &iprt, &code);
    ASSERT_EQ(code, 0);
  }
  void expect_links_and_edges() {
    const std::vector<int> live = all_faces();
    // Brute-force neighbours across the edge opposite each vertex.
    for (int f : live)
      for (int k = 1; k <= 3; ++k) {
        const int a = m.v(k % 3 + 1, f), b = m.v((k + 1) % 3 + 1, f);
        int across = 0;
        for (int g : live)
          if (g != f) {
            int hits = 0;
            for (int j = 1; j <= 3; ++j) hits += m.v(j, g) == a || m.v(j, g) == b;
            if (hits == 2) across = g;
          }
        EXPECT_EQ(m.fsufa[3 * (f - 1) + k - 1], across) << f << " " << k;
      }
    int count = 0;
    glosizhashefr(&rec.imsh, &count);
    const auto want = edges(live);
    EXPECT_EQ(count, static_cast<int>(want.size()));
    for (const auto& [e, side] : want) {
      int a = e.first, b = e.second, fnd = 0, typ = -1;
      glofndhashefr(&rec.imsh, &a, &b, &fnd, &typ);
      EXPECT_TRUE(fnd) << a << " " << b;
      EXPECT_EQ(fnd ? typ : -1, side ? 1 : 0) << a << " " << b;
    }
  }
};

TEST(CurvedStarUpkeep, PointInsideOneFace) {
  Upkeep u;
  const auto [f, g] = two_neighbours(u);
  (void)g;
  const int ip = u.new_point_in(f);
  ASSERT_EQ(u.star(ip, {f}), 0);
  u.append_and_update(ip);
  u.expect_links_and_edges();
}

TEST(CurvedStarUpkeep, SwapReplacesTheDiagonal) {
  Upkeep u;
  const auto [f, g] = two_neighbours(u);
  const int ipins = opposite(u, g, f), germ = opposite(u, f, g);
  u.lgerh = {1, germ, germ};
  ASSERT_EQ(u.star(ipins, {f, g}), 0);
  u.append_and_update(ipins);
  u.expect_links_and_edges();
  int a = std::min(ipins, germ), b = std::max(ipins, germ), fnd = 0, typ = -1;
  glofndhashefr(&u.rec.imsh, &a, &b, &fnd, &typ);
  EXPECT_TRUE(fnd);
  EXPECT_EQ(typ, 0);
}

// The nodes of a star placed after it is built.
struct Relocate : StarRun {
  std::vector<double> met = std::vector<double>(6 * static_cast<std::size_t>(mpoin), 0.0);
  int maxit = 10000;
  double jmin = 1e-12;
  Relocate() {
    for (int p = 0; p < mpoin; ++p) met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = 1.0;
  }
  int relocate() {
    const double rquaf[3] = {1, 1, 1};
    const int three = 3, iquaf = 2, zero = 0;
    int code = -1, imem = 0;
    proto_movehonodes(&m.ndimn, &three, &three, &mpoin, &npoin, &zero, &zero, nullptr, nullptr,
                      nullptr, nullptr, m.coord.data(), met.data(), nullptr, nullptr, pmark.data(),
                      &marp, &nvert, &m.nface, bfabk.data(), lfabk.data(), fsubk.data(),
                      marbk.data(), fmrbk.data(), coobk.data(), metbk.data(), nullptr, nullptr,
                      nullptr, &ipins_, nullptr, nullptr, &nfopt, bfacl.data(), bfahl.data(),
                      nullptr, nullptr, &npopt, nullptr, ifclbk.data(), lpext.data(), &nwipo,
                      lwipo.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, &iprt, &jmin, &maxit, &iquaf, rquaf, &code, &imem);
    return code;
  }
  int ipins_ = 0;
  std::vector<double> node_coords() {
    std::vector<double> r;
    for (int k = 1; k <= npopt; ++k) {
      const int n = lpext[4 * (k - 1) + 1];
      r.insert(r.end(), {x(n)[0], x(n)[1]});
    }
    return r;
  }
  bool face_valid(int f) {
    const int one = 1, three = 3;
    double vjacl[6];
    p2_jacob_coefs2d(&m.ndimn, &three, &three, &npoin, &one, m.coord.data(), &bfacl[3 * (f - 1)],
                     &bfahl[3 * (f - 1)], &one, &one, vjacl);
    return std::all_of(vjacl, vjacl + 6, [](double v) { return v > 0; });
  }
};

// A new point inside a face with a neighbour, and its star built.
void star_inside_a_face(Relocate& r) {
  const auto [f, g] = two_neighbours(r);
  (void)g;
  r.ipins_ = r.new_point_in(f);
  ASSERT_EQ(r.star(r.ipins_, {f}), 0);
}

TEST(CurvedNodePlacement, InteriorStarKeepsValidFacesAndStraightEdges) {
  Relocate r;
  ASSERT_NO_FATAL_FAILURE(star_inside_a_face(r));
  const int npoin = r.npoin;
  ASSERT_EQ(r.relocate(), 0);
  EXPECT_EQ(r.npoin, npoin);
  EXPECT_EQ(r.maxit, 100);
  for (int nf = 1; nf <= r.nfopt; ++nf) EXPECT_TRUE(r.face_valid(nf)) << nf;
  // In the unit metric the shortest edge is straight: each node on its segment, inside it.
  for (int k = 1; k <= r.npopt; ++k) {
    const double *a = r.x(r.lpext[4 * (k - 1)]), *b = r.x(r.ipins_),
                 *n = r.x(r.lpext[4 * (k - 1) + 1]);
    const double tx = b[0] - a[0], ty = b[1] - a[1], len2 = tx * tx + ty * ty;
    const double t = ((n[0] - a[0]) * tx + (n[1] - a[1]) * ty) / len2;
    EXPECT_NEAR(std::abs((n[0] - a[0]) * ty - (n[1] - a[1]) * tx) / std::sqrt(len2), 0, 1e-9);
    EXPECT_GT(t, 0);
    EXPECT_LT(t, 1);
  }
}

TEST(CurvedNodePlacement, OneFaceEdgeKeepsItsStraightMidpoint) {
  Relocate r;
  const SidePoint sp = side_point(r);
  std::vector<int> fab;
  for (int f : r.ball(sp.a))
    for (int j = 1; j <= 3; ++j)
      if (r.m.v(j, f) == sp.p) fab.push_back(f);
  ASSERT_EQ(fab.size(), 1u);
  r.ipins_ = r.nvert + 1;
  for (int k = 0; k < 2; ++k) r.m.coord[3 * r.nvert + k] = 0.5 * (r.x(sp.a)[k] + r.x(sp.p)[k]);
  r.lines({{sp.a, sp.p}});
  ASSERT_EQ(r.star(r.ipins_, fab), 0);
  ASSERT_EQ(r.relocate(), 0);
  int one_face = 0;
  for (int k = 1; k <= r.npopt; ++k) {
    if (r.lpext[4 * (k - 1) + 3] != 0) continue;
    ++one_face;
    const double *a = r.x(r.lpext[4 * (k - 1)]), *b = r.x(r.ipins_),
                 *n = r.x(r.lpext[4 * (k - 1) + 1]);
    for (int c = 0; c < 2; ++c) EXPECT_DOUBLE_EQ(n[c], 0.5 * (a[c] + b[c]));
  }
  EXPECT_EQ(one_face, 2);
}

TEST(CurvedNodePlacement, RefusalsMoveNothing) {
  struct Case {
    double jmin;
    int room, code;
  } cases[] = {{1e30, 2, 7}, {1e-12, 1, 2}};
  for (const Case& k : cases) {
    Relocate r;
    ASSERT_NO_FATAL_FAILURE(star_inside_a_face(r));
    r.jmin = k.jmin;
    r.mpoin = r.npoin + k.room;
    const std::vector<double> before = r.node_coords();
    EXPECT_EQ(r.relocate(), k.code) << k.jmin;
    EXPECT_EQ(r.node_coords(), before);
  }
}

// A background with no face in use is a broken invariant: the run ends with code 4 on an error
// line naming the operator, not on a bare stop.
TEST(CurvedNodePlacement, EmptyBackgroundEndsOnAnErrorLine) {
  Relocate r;
  ASSERT_NO_FATAL_FAILURE(star_inside_a_face(r));
  for (std::size_t k = 0; k < r.bfabk.size(); k += 4) r.bfabk[k] = 0;
  int code = 0;
  const std::string out = capture_stdout([&] { code = dravik::catch_exit([&] { r.relocate(); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
  EXPECT_NE(out.find("  ## ERROR: PROTO_MOVEHONODES: NO BACKGROUND FACE IN USE"), std::string::npos)
      << out;
}

TEST(CurvedNodePlacement, ConfigurationCosts) {
  const double r1[3] = {1, 1, 1}, r2[3] = {2, 0.5, 3};
  struct Case {
    int iquaf;
    const double* rquaf;
    double q, l1, l2, cost;
  } cases[] = {{2, r1, 0, 1.2, 0.8, 1.2 - 1.25e-6},
               {2, r1, 0, 1, 1, 1 - 1e-6},
               {1, r1, 0.7, 5, 5, 0.7},
               {3, r2, 0.7, 1.2, 0.8, 0.5 * 0.7 + 3 * (1.2 - 1.25e-6)},
               {4, r2, 0.7, 1.2, 0.8, 1.44 + 0.64},
               {5, r2, 0.7, 1.2, 0.8, 0.35 + 3 * (1.44 + 0.64)}};
  for (const Case& c : cases)
    EXPECT_NEAR(dravik::detail::configuration_cost(c.iquaf, c.rquaf, c.q, c.l1, c.l2), c.cost,
                1e-14)
        << c.iquaf;
}

TEST(CurvedNodePlacement, RankOfAnEdgeInItsFace) {
  struct Case {
    int face[3], ipoin, ipins, rank;
  } cases[] = {{{5, 6, 7}, 5, 7, 1}, {{5, 6, 7}, 6, 5, 1}, {{5, 6, 7}, 6, 7, 2},
               {{5, 6, 7}, 7, 5, 2}, {{5, 6, 7}, 5, 6, 1}, {{5, 6, 7}, 7, 6, 2}};
  for (const Case& c : cases) {
    int iran[2] = {0, 0};
    const int one = 1;
    aux_get_movehonode_rank(&one, c.face, c.face, &c.ipoin, &c.ipins, iran);
    EXPECT_EQ(iran[0], c.rank) << c.ipoin << " " << c.ipins;
  }
}

// The operator on the curved square, with room for its new faces and the face records.
struct Operator : Upkeep {
  int mface = m.nface + kRoom;
  std::vector<double> met = std::vector<double>(6 * static_cast<std::size_t>(mpoin), 0.0),
                      aface = std::vector<double>(mface, 0.0),
                      qface = std::vector<double>(mface, 0.0);
  std::vector<int> fbase = std::vector<int>(mpoin, 0);
  int iqchk = 0, doopt = 0;
  double q0max = 0, q0tol = 0;
  Operator() {
    for (int p = 0; p < mpoin; ++p) met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = 1.0;
    m.bface.resize(3 * mface);
    m.bfaho.resize(3 * mface);
    m.fsufa.resize(3 * mface);
    m.fmark.resize(mface);
    m.lfasu.resize(mface, 1);
  }
  int insert(int ipins, std::vector<int> faces) {
    fasup = faces;
    nfsup = static_cast<int>(faces.size());
    fasup.resize(64);
    if (linep.empty()) linep.resize(2);
    if (lineh.empty()) lineh.resize(1);
    const int three = 3, mfsup = 64, ngerh = 0, mwork = static_cast<int>(iwork.size());
    int nhash = 128, mlist = kRoom;
    proto_p2inser2d(&rec.imsh, &m.ndimn, &three, &three, &kNconi, &mpoin, &npoin, &nboun,
                    lpoib.data(), bconi.data(), fbase.data(), &mface, &m.nface, m.bface.data(),
                    m.bfaho.data(), m.fsufa.data(), m.lfasu.data(), aface.data(), qface.data(),
                    m.coord.data(), met.data(), &m.mark, m.fmark.data(), pmark.data(), &nvert,
                    &nfac0, bfabk.data(), lfabk.data(), fsubk.data(), marbk.data(), fmrbk.data(),
                    coobk.data(), metbk.data(), &nhash, &mlist, head.data(), list.data(), &ipins,
                    &mfsup, &nfsup, fasup.data(), &ngerh, lgerh.data(), &nline, linep.data(),
                    lineh.data(), &mwork, iwork.data(), &doopt, &iprt, &q0max, &q0tol, &iqchk,
                    &ngrow, &ierro);
    return ierro;
  }
  double curved_area(int f) {
    const int three = 3;
    return std::abs(p2_triarea(&m.ndimn, &three, &three, &npoin, &m.nface, m.coord.data(),
                               m.bface.data(), m.bfaho.data(), &f));
  }
  int hash_count() {
    int count = 0;
    glosizhashefr(&rec.imsh, &count);
    return count;
  }
};

TEST(CurvedCavityInsertion, PointInsideTheCavityReplacesIt) {
  // The point lies in g next to the cavity {f}, which its localisation grows to {f, g}.
  Operator o;
  const auto [f, g] = two_neighbours(o);
  o.m.lfasu[f - 1] = 3;  // new faces carry the reference of the face they replace
  o.m.lfasu[g - 1] = 2;
  o.ngrow = 1;
  // Close to the shared edge, so that the two faces are a star around it.
  const int k = [&] {
    for (int j = 1; j <= 3; ++j)
      if (o.m.v(j, g) == opposite(o, g, f)) return j;
    return 0;
  }();
  const auto xy = o.m.at(g, k == 1 ? 0.1 : 0.45, k == 2 ? 0.1 : 0.45);
  const int ip = o.nvert + 1, nface0 = o.m.nface, npoin0 = o.npoin;
  o.m.coord[3 * o.nvert] = xy[0];
  o.m.coord[3 * o.nvert + 1] = xy[1];
  const double area = o.curved_area(f) + o.curved_area(g);
  ASSERT_EQ(o.insert(ip, {f}), 0);
  EXPECT_EQ(o.m.nface, nface0 + 4);
  EXPECT_EQ(o.npoin, npoin0 + 4);
  for (int c : {f, g}) {
    EXPECT_LE(o.m.bface[3 * (c - 1)], 0);
    EXPECT_EQ(o.qface[c - 1], -1.0);
  }
  double sum = 0;
  std::set<int> refs;
  for (int nf = nface0 + 1; nf <= o.m.nface; ++nf) {
    refs.insert(o.m.lfasu[nf - 1]);
    EXPECT_NEAR(o.aface[nf - 1], o.curved_area(nf), 1e-15);
    EXPECT_GT(o.qface[nf - 1], 0);
    sum += o.aface[nf - 1];
    for (int j = 1; j <= 3; ++j) {
      const int v = o.m.v(j, nf), b = o.fbase[v - 1];
      EXPECT_TRUE(b > nface0 && (o.m.v(1, b) == v || o.m.v(2, b) == v || o.m.v(3, b) == v));
    }
  }
  EXPECT_EQ(refs, (std::set<int>{2, 3}));
  EXPECT_NEAR(sum, area, 1e-12);
  o.nfsup = 0;
  o.expect_links_and_edges();
  // No stamp above the counter is left behind.
  EXPECT_LE(*std::max_element(o.m.fmark.begin(), o.m.fmark.end()), o.m.mark);
  EXPECT_LE(*std::max_element(o.pmark.begin(), o.pmark.end()), o.m.mark);
}

TEST(CurvedCavityInsertion, LinePointsEnterAndLeave) {
  // A point on the side edge (a, p): (a, ip) and (ip, p) become line edges, (a, p) goes.
  {
    Operator o;
    const SidePoint sp = side_point(o);
    std::vector<int> fab;
    for (int f : o.ball(sp.a))
      for (int j = 1; j <= 3; ++j)
        if (o.m.v(j, f) == sp.p) fab.push_back(f);
    ASSERT_EQ(fab.size(), 1u);
    const int ip = o.nvert + 1;
    for (int k = 0; k < 2; ++k) o.m.coord[3 * o.nvert + k] = 0.5 * (o.x(sp.a)[k] + o.x(sp.p)[k]);
    o.lines({{sp.a, sp.p}});
    ASSERT_EQ(o.insert(ip, fab), 0);
    o.nfsup = 0;
    o.expect_links_and_edges();
  }
  // Removal of the side point p towards a: (a, b) is the line edge left.
  struct Case {
    int kind_of_p, ierro;
  } cases[] = {{1, 0}, {0, 6}};
  for (const Case& k : cases) {
    Operator o;
    const SidePoint sp = side_point(o);
    o.bconi[kNconi * (sp.p - 1) + 3] = k.kind_of_p;
    o.lines({{sp.a, sp.p}, {sp.p, sp.b}});
    const std::vector<int> ball = o.ball(sp.p);
    const int nface0 = o.m.nface;
    ASSERT_EQ(o.insert(sp.a, ball), k.ierro);
    if (k.ierro != 0) {
      EXPECT_EQ(o.m.nface, nface0);
      continue;
    }
    EXPECT_EQ(o.fbase[sp.p - 1], 0);
    o.nfsup = 0;
    o.expect_links_and_edges();
  }
}

TEST(CurvedCavityInsertion, RefusedQualityLeavesTheMeshAsItWas) {
  Operator o;
  const auto [f, g] = two_neighbours(o);
  (void)g;
  const int ip = o.new_point_in(f), nface0 = o.m.nface, npoin0 = o.npoin;
  const std::vector<int> links = o.m.fsufa;
  const int edges = o.hash_count();
  o.iqchk = 1;
  o.q0max = 1e-3;
  o.q0tol = 1;
  ASSERT_EQ(o.insert(ip, {f}), 96);
  EXPECT_EQ(o.m.nface, nface0);
  EXPECT_EQ(o.npoin, npoin0);
  EXPECT_EQ(o.m.fsufa, links);
  EXPECT_EQ(o.hash_count(), edges);
  EXPECT_GT(o.m.bface[3 * (f - 1)], 0);
}

// Random insertions and removals on the curved square whose right half has reference 2: after
// each change (or refusal) every live face is valid, links are mutual across the same edge and
// node, the edge hash holds exactly the live edges with their types, and the area is 1.
TEST(CurvedCavityInsertion, RandomChangesKeepTheMeshSound) {
  Operator o;
  for (int f = 1; f <= o.m.nface; ++f) {
    const double cx = (o.x(o.m.v(1, f))[0] + o.x(o.m.v(2, f))[0] + o.x(o.m.v(3, f))[0]) / 3;
    o.m.lfasu[f - 1] = cx > 0.5 ? 2 : 1;
  }
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> uni(0.1, 0.8);
  auto live = [&] {
    std::vector<int> r;
    for (int f = 1; f <= o.m.nface; ++f)
      if (o.m.v(1, f) > 0) r.push_back(f);
    return r;
  };
  int done = 0;
  for (int step = 0; step < 60 && o.npoin + 8 < o.mpoin; ++step) {
    const std::vector<int> faces = live();
    const int f = faces[gen() % faces.size()];
    const int nface0 = o.m.nface;
    if (step % 3 != 2) {
      double u = uni(gen), v = uni(gen);
      if (u + v > 0.9) u = 0.9 - v;
      const auto xy = o.m.at(f, u, v);
      const int ip = ++o.npoin;
      o.m.coord[3 * (ip - 1)] = xy[0];
      o.m.coord[3 * (ip - 1) + 1] = xy[1];
      const int ref = o.m.lfasu[f - 1];
      o.ngrow = 0;
      if (o.insert(ip, {f}) == 0) {
        ++done;
        for (int nf = nface0 + 1; nf <= o.m.nface; ++nf) EXPECT_EQ(o.m.lfasu[nf - 1], ref);
      } else {
        --o.npoin;
      }
    } else {
      int p = 0;
      for (int j = 1; j <= 3 && p == 0; ++j) {
        const double* x = o.x(o.m.v(j, f));
        if (x[0] > 0 && x[0] < 1 && x[1] > 0 && x[1] < 1) p = o.m.v(j, f);
      }
      if (p == 0) continue;
      std::vector<int> ball;
      std::set<int> refs;
      for (int g : faces)
        if (o.m.v(1, g) == p || o.m.v(2, g) == p || o.m.v(3, g) == p) {
          ball.push_back(g);
          refs.insert(o.m.lfasu[g - 1]);
        }
      const int a = o.m.v(1, f) == p ? o.m.v(2, f) : o.m.v(1, f);
      o.lines({});
      o.nline = 0;
      if (o.insert(a, ball) == 0) {
        ++done;
        for (int nf = nface0 + 1; nf <= o.m.nface; ++nf) EXPECT_TRUE(refs.count(o.m.lfasu[nf - 1]));
      }
    }
    // The invariants, checked by brute force over the live faces.
    const std::vector<int> now = live();
    double area = 0;
    std::map<std::pair<int, int>, bool> want;
    for (int g : now) {
      area += o.curved_area(g);
      const int three = 3, lag = 1;
      double vjacl[6];
      p2_jacob_coefs2d(&o.m.ndimn, &three, &three, &o.npoin, &o.m.nface, o.m.coord.data(),
                       o.m.bface.data(), o.m.bfaho.data(), &g, &lag, vjacl);
      const double *x1 = o.x(o.m.v(1, g)), *x2 = o.x(o.m.v(2, g)), *x3 = o.x(o.m.v(3, g));
      const double d =
          std::abs((x2[0] - x1[0]) * (x3[1] - x1[1]) - (x2[1] - x1[1]) * (x3[0] - x1[0]));
      for (double c : vjacl) EXPECT_GT(c, 1e-12 * d) << "step " << step << " face " << g;
      for (int e = 1; e <= 3; ++e) {
        const int a = o.m.v(e % 3 + 1, g), b = o.m.v((e + 1) % 3 + 1, g);
        const double *xa = o.x(a), *xb = o.x(b);
        const bool side = (xa[0] == xb[0] && (xa[0] == 0 || xa[0] == 1)) ||
                          (xa[1] == xb[1] && (xa[1] == 0 || xa[1] == 1));
        want[{std::min(a, b), std::max(a, b)}] = side;
        const int n = o.m.fsufa[3 * (g - 1) + e - 1];
        if (n == 0) {
          EXPECT_TRUE(side) << "step " << step;
          continue;
        }
        ASSERT_GT(o.m.v(1, n), 0) << "step " << step;
        int back = 0;
        for (int l = 1; l <= 3; ++l)
          if (o.m.fsufa[3 * (n - 1) + l - 1] == g) back = l;
        ASSERT_GT(back, 0) << "step " << step;
        const int c = o.m.v(back % 3 + 1, n), dd = o.m.v((back + 1) % 3 + 1, n);
        EXPECT_TRUE((a == c && b == dd) || (a == dd && b == c));
        EXPECT_EQ(o.m.node(e % 3 + 1, g), o.m.node(back % 3 + 1, n));
      }
    }
    EXPECT_NEAR(area, 1.0, 1e-12) << "step " << step;
    EXPECT_EQ(o.hash_count(), static_cast<int>(want.size())) << "step " << step;
    for (const auto& [e, side] : want) {
      int a = e.first, b = e.second, fnd = 0, typ = -1;
      glofndhashefr(&o.rec.imsh, &a, &b, &fnd, &typ);
      EXPECT_EQ(fnd ? typ : -1, side ? 1 : 0) << "step " << step;
    }
    if (HasFailure()) break;
  }
  EXPECT_GE(done, 30);
}

// Bisector directions at a point between two nodes, on the curved square as mesh and background.
struct Bisection : StarRun {
  std::vector<int> stack = std::vector<int>(256);
  int dobis = -1;
  double dir[2] = {-7, -7};
  // Two extra points at p + da and p + db stand for the nodes of the two halves.
  int call(int p, const double* da, const double* db, int nw = 2) {
    for (int k = 0; k < 2; ++k) {
      m.coord[3 * nvert + k] = x(p)[k] + da[k];
      m.coord[3 * (nvert + 1) + k] = x(p)[k] + db[k];
    }
    lwipo = {p, nvert + 1, p, nvert + 2};
    std::vector<int> faces = ball(p);
    const int nf = static_cast<int>(faces.size()), nb = 145, mstac = 256;
    const int np = nvert + 2;
    aux_getbissecipins(&m.ndimn, &m.nnode, &m.nnodh, &m.nface, &np, m.bface.data(), m.bfaho.data(),
                       m.fsufa.data(), m.lfasu.data(), m.coord.data(), &m.mark, m.fmark.data(), &nb,
                       &m.nface, bfabk.data(), lfabk.data(), fsubk.data(), marbk.data(),
                       fmrbk.data(), coobk.data(), metbk.data(), &nf, faces.data(), &nw,
                       lwipo.data(), &p, &mstac, stack.data(), &iprt, &dobis, dir, &ierro);
    return ierro;
  }
  // A vertex with x strictly inside (0, 1) on the side y = 0, or an interior vertex.
  int vertex(bool on_side) const {
    for (int p = 1; p <= 145; ++p) {
      const double* q = x(p);
      const bool inside_x = q[0] > 0.2 && q[0] < 0.8;
      if (on_side ? (inside_x && q[1] == 0) : (inside_x && q[1] > 0.2 && q[1] < 0.8)) return p;
    }
    return 0;
  }
};

TEST(CurvedBisection, BisectorOfTwoNodes) {
  const double s = std::sqrt(0.5);
  struct Case {
    bool on_side;
    double da[2], db[2], want[2];
    int ierro, dobis;
  } cases[] = {
      // A right angle: 45 degrees from both sides, whatever their lengths.
      {false, {0.01, 0}, {0, 0.03}, {s, s}, 0, 1},
      {false, {-0.02, 0}, {0, -0.01}, {-s, -s}, 0, 1},
      // Opposite nodes at a side point: only the perpendicular into the square stays in it.
      {true, {0.01, 0}, {-0.02, 0}, {0, 1}, 0, 1},
      // The same with the outside probe second: its localisation's code is handed back.
      {true, {-0.01, 0}, {0.02, 0}, {0, 1}, -1, 1},
  };
  for (const Case& c : cases) {
    Bisection b;
    const int p = b.vertex(c.on_side);
    ASSERT_GT(p, 0);
    const int ierro = b.call(p, c.da, c.db);
    if (c.ierro < 0)
      EXPECT_GT(ierro, 0);
    else
      EXPECT_EQ(ierro, c.ierro);
    EXPECT_EQ(b.dobis, c.dobis);
    EXPECT_NEAR(b.dir[0], c.want[0], 1e-12);
    EXPECT_NEAR(b.dir[1], c.want[1], 1e-12);
  }
}

// Opposite nodes at an inner point: both perpendicular probes stay in the mesh, which the
// bisector cannot choose between. The run ends with the operator code; the whole curved mesh is
// written only under the kernel debug flag.
TEST(CurvedBisection, TwoInsideProbesEndTheRunWritingTheMeshOnlyWhenAsked) {
  const double da[2] = {0.01, 0}, db[2] = {-0.02, 0};
  for (int debug : {0, 1}) {
    SCOPED_TRACE(debug);
    Bisection b;
    const int p = b.vertex(false);
    ASSERT_GT(p, 0);
    dravik::test::WorkDir dir;
    ASSERT_TRUE(dir.entered());
    const int keep = dbugf;
    dbugf = debug;
    int code = -1;
    const std::string out =
        capture_stdout([&] { code = dravik::catch_exit([&] { b.call(p, da, db); }); });
    dbugf = keep;
    EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
    EXPECT_NE(out.find(" ##### !!!! THIS SHOULD NOT HAPPEN -> CHECK aux_getbissecipins (1)"),
              std::string::npos)
        << out;
    EXPECT_EQ(std::filesystem::exists("dbgbissec.meshb"), debug == 1);
    if (debug == 0) continue;
    // Every face as a P2 triangle: its three vertices, its three nodes and its surface.
    const section_test::Sections back = section_test::read_sections("dbgbissec.meshb");
    ASSERT_TRUE(back.opened);
    const section_test::Rows& tri = back.of(ZmfTrianglesP2);
    ASSERT_EQ(tri.size(), static_cast<std::size_t>(b.m.nface));
    for (int f = 1; f <= b.m.nface; ++f) {
      const section_test::Row want = {double(b.m.v(1, f)),     double(b.m.v(2, f)),
                                      double(b.m.v(3, f)),     double(b.m.node(1, f)),
                                      double(b.m.node(2, f)),  double(b.m.node(3, f)),
                                      double(b.m.lfasu[f - 1])};
      EXPECT_EQ(tri[f - 1], want) << f;
    }
  }
}

TEST(CurvedBisection, KeptEdgeCountsOutsideTheContract) {
  const double da[2] = {0.01, 0}, db[2] = {0, 0.01};
  Bisection none;
  EXPECT_EQ(none.call(none.vertex(false), da, db, 0), 0);
  EXPECT_EQ(none.dobis, 0);
  EXPECT_EQ(none.dir[0], -7);  // untouched
  Bisection one;
  EXPECT_EQ(one.call(one.vertex(false), da, db, 1), 9);
  EXPECT_EQ(one.dobis, 1);
}

// With both displacements 0 the quality is that of the face where it stands, the metrics of the
// two outer vertices read again from the background (here the identity); the coordinates stay.
TEST(CurvedBisection, FaceQualityAlongTheBisectorsAtRest) {
  StarRun r;
  const int f = 1, nb = 145, one = 1, zero = 0, two = 2, three = 3;
  std::vector<int> bfacl(r.m.bface.begin(), r.m.bface.begin() + 3),
      bfahl(r.m.bfaho.begin(), r.m.bfaho.begin() + 3);
  std::vector<int> lpext = {bfacl[1], 0, 1, 0, bfacl[2], 0, 1, 0};
  std::vector<int> ifclbk = {1, 1};
  std::vector<double> met(6 * static_cast<std::size_t>(r.mpoin), 0.0);
  for (int p = 0; p < r.mpoin; ++p) met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = 1.0;
  // The outer vertices start with another metric, which the background replaces.
  for (int k : {bfacl[1], bfacl[2]}) met[6 * (k - 1)] = 4.0;
  const double bissec[4] = {1, 0, 0, 1}, xopt[2] = {0, 0};
  const int ipops[2] = {1, 2}, npopt = 2, nfopt = 1;
  const std::vector<double> coord = r.m.coord;
  int ierro = -1;
  const double q = opt_bissecqual(
      &r.m.ndimn, &three, &three, &r.npoin, &npopt, &nfopt, r.m.coord.data(), met.data(),
      bfacl.data(), bfahl.data(), lpext.data(), ifclbk.data(), bissec, &nb, &r.m.nface,
      r.bfabk.data(), r.lfabk.data(), r.fsubk.data(), r.marbk.data(), r.fmrbk.data(),
      r.coobk.data(), r.metbk.data(), &f, ipops, xopt, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(r.m.coord, coord);
  std::vector<double> ident(met.size(), 0.0);
  for (int p = 0; p < r.mpoin; ++p) ident[6 * p] = ident[6 * p + 3] = ident[6 * p + 5] = 1.0;
  for (int k : {bfacl[1], bfacl[2]})
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(met[6 * (k - 1) + c], ident[c], 1e-12);
  const double want =
      p2_triqualaniso(&r.m.ndimn, &three, &three, &r.npoin, &nfopt, bfacl.data(), bfahl.data(),
                      r.m.coord.data(), ident.data(), &f, &one, &zero, &zero, &zero, &two);
  EXPECT_NEAR(q, want, 1e-12 * want);
}

}  // namespace cavity_check_test
