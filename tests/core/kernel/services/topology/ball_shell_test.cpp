// Vertex balls and edge shells against brute-force answers on a generated cube and on a
// real mesh, and their failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/services/topology/topology.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

std::vector<int> sorted(const int* p, int n) {
  std::vector<int> v(p, p + n);
  std::sort(v.begin(), v.end());
  return v;
}

// Every query of the kernel on one mesh, with its work lists.
struct Queries {
  KernelMesh& m;
  int nnode = 4, cap = 400;
  std::vector<int> el, il, hash, hashfr, hashel, bedge, belem;
  explicit Queries(KernelMesh& mesh)
      : m(mesh), el(cap), il(cap), hash(cap), hashfr(cap), hashel(cap), bedge(cap), belem(cap) {}

  int ball(int ip, int germ, int mesup, int& n) {
    int ierro = -7;
    ball3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &ip, &germ, &mesup,
          &n, el.data(), il.data(), &ierro);
    return ierro;
  }
  int shell(int a, int b, int germ, int mesue, int& n, int& iopen, int optet[2], int opfac[2],
            int idiag = 0) {
    int ierro = -7;
    shell3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &a, &b, &germ,
           &mesue, &n, el.data(), il.data(), &ierro, &idiag, &iopen, optet, opfac);
    return ierro;
  }
};

// Every edge of the mesh with one tetrahedron that holds it.
std::vector<std::array<int, 3>> edges_with_germ(const KernelMesh& m) {
  static constexpr int ends[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  std::set<std::pair<int, int>> seen;
  std::vector<std::array<int, 3>> out;
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (const auto& p : ends) {
      int a = m.tet(p[0], ie), b = m.tet(p[1], ie);
      if (seen.insert({std::min(a, b), std::max(a, b)}).second) out.push_back({a, b, ie});
    }
  return out;
}

void check_every_ball(KernelMesh& m) {
  Brute brute(m);
  Queries q(m);
  for (int ip = 1; ip <= m.npoin; ++ip) {
    // Start from the last tetrahedron of the vertex, not only from base.
    const int germ = brute.tets_of[ip].back();
    int n = 0;
    const int before = m.mark;
    ASSERT_EQ(q.ball(ip, germ, q.cap, n), 0);
    EXPECT_EQ(m.mark, before + 1);
    EXPECT_EQ(q.el[0], germ);
    EXPECT_EQ(sorted(q.el.data(), n), brute.tets_of[ip]) << "vertex " << ip;
    for (int k = 0; k < n; ++k) ASSERT_EQ(m.tet(q.il[k], q.el[k]), ip);

    // Boundary edges at the vertex: exact in degre3, listed once each by edgefr.
    const int nbd = brute.boundary_edges_at(m, ip);
    int degre = 0, degfr = 0, ierro = -7, mesup = q.cap, ielem = germ;
    degre3(&q.nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &ip, &ielem,
           &mesup, &n, q.el.data(), q.il.data(), &degre, &degfr, &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_EQ(degfr, nbd) << "vertex " << ip;
    int nbedg = 0, mbedg = q.cap;
    edgefr(&q.nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.pmark.data(), m.tmark.data(), &m.mark,
           &ip, &ielem, &mesup, &n, q.el.data(), q.il.data(), &degfr, &mbedg, &nbedg,
           q.bedge.data(), q.belem.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_EQ(nbedg, nbd) << "vertex " << ip;
    EXPECT_EQ(degfr, nbedg);
    std::set<int> ends(q.bedge.begin(), q.bedge.begin() + nbedg);
    EXPECT_EQ(static_cast<int>(ends.size()), nbedg);
    for (int k = 0; k < nbedg; ++k) EXPECT_TRUE(brute.boundary_edge(m, ip, q.bedge[k]));

    // edge3: every neighbour once; degre3 agrees on the count.
    int nhash = 0, mhash = q.cap, degre2 = 0, degfr2 = 0;
    edge3(&q.nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.pmark.data(), m.tmark.data(), &m.mark,
          &ip, &ielem, &mesup, &n, q.el.data(), q.il.data(), &degre2, &degfr2, &mhash, &nhash,
          q.hash.data(), q.hashfr.data(), q.hashel.data(), &ierro);
    ASSERT_EQ(ierro, 0);
    EXPECT_EQ(nhash, degre);
    EXPECT_EQ(degre2, degre);
    EXPECT_LE(degfr2, degfr);
    std::set<int> nb(q.hash.begin(), q.hash.begin() + nhash);
    EXPECT_EQ(static_cast<int>(nb.size()), nhash);
  }
}

void check_every_shell(KernelMesh& m) {
  Brute brute(m);
  Queries q(m);
  for (const auto& [a, b, any] : edges_with_germ(m)) {
    const auto expected = brute.shell(m, a, b);
    const bool boundary = brute.boundary_edge(m, a, b);
    // From the first and from the last tetrahedron of the shell: an end and the middle.
    for (int germ : {expected.front(), expected.back(), any}) {
      int n = 0, iopen = -1, optet[2] = {-1, -1}, opfac[2] = {-1, -1};
      ASSERT_EQ(q.shell(a, b, germ, q.cap, n, iopen, optet, opfac), 0);
      EXPECT_EQ(q.el[0], germ);
      ASSERT_EQ(sorted(q.el.data(), n), expected) << a << "-" << b;
      for (int k = 0; k < n; ++k) {
        const int e = q.il[k], t = q.el[k];
        static constexpr int ends[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
        const std::set<int> got{m.tet(ends[e - 1][0], t), m.tet(ends[e - 1][1], t)};
        ASSERT_EQ(got, (std::set<int>{a, b}));
      }
      EXPECT_EQ(iopen, boundary ? 1 : 0) << a << "-" << b;
      for (int k = 0; k < 2; ++k) {
        if (!boundary) {
          EXPECT_EQ(optet[k], 0);
          EXPECT_EQ(opfac[k], 0);
          continue;
        }
        const int f = -m.nb(opfac[k], optet[k]);
        ASSERT_GT(f, 0);
        EXPECT_TRUE(brute.boundary_edge(m, a, b));
        const std::set<int> fv{m.face(1, f), m.face(2, f), m.face(3, f)};
        EXPECT_TRUE(fv.count(a) && fv.count(b));
      }
      int iopen2 = -1, iface = -1, ierro = -1;
      int aa = a, bb = b;
      isbdryed(&q.nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &aa, &bb,
               &germ, &iopen2, &iface, &ierro);
      ASSERT_EQ(ierro, 0);
      EXPECT_EQ(iopen2, boundary ? 1 : 0);
      if (boundary) {
        ASSERT_GT(iface, 0);
        const std::set<int> fv{m.face(1, iface), m.face(2, iface), m.face(3, iface)};
        EXPECT_TRUE(fv.count(a) && fv.count(b));
      }
    }
  }
}

TEST(BallShell, EveryBallOfCubeMatchesBruteForce) {
  KernelMesh m = cube_mesh(10);
  check_every_ball(m);
}

TEST(BallShell, EveryShellOfCubeMatchesBruteForce) {
  KernelMesh m = cube_mesh(10);
  check_every_shell(m);
}

TEST(BallShell, EveryBallAndShellOfPartMeshMatchesBruteForce) {
  KernelMesh m;
  ASSERT_TRUE(read_mesh(data_path("part.mesh").c_str(), m));
  check_every_ball(m);
  check_every_shell(m);
}

TEST(BallShell, EdgeInOneBoundaryTetHasBothOpenEndsThere) {
  KernelMesh m = unit_tet();
  Queries q(m);
  int n = 0, iopen = 0, optet[2], opfac[2];
  ASSERT_EQ(q.shell(1, 2, 1, 10, n, iopen, optet, opfac), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(iopen, 1);
  EXPECT_EQ(optet[0], 1);
  EXPECT_EQ(optet[1], 1);
  EXPECT_EQ(std::set<int>({opfac[0], opfac[1]}), std::set<int>({3, 4}));
}

TEST(BallShell, BadGermsFailWithoutAdvancingMark) {
  KernelMesh m = cube_mesh(2);
  Queries q(m);
  const int ip = m.tet(1, 1);
  int far = 0;  // a tetrahedron without ip
  for (int ie = 1; ie <= m.nelem && !far; ++ie)
    if (m.tet(1, ie) != ip && m.tet(2, ie) != ip && m.tet(3, ie) != ip && m.tet(4, ie) != ip)
      far = ie;
  const int before = m.mark;
  int n = 5;
  EXPECT_EQ(q.ball(ip, 0, q.cap, n), 1);
  EXPECT_EQ(n, 0);
  std::string out = capture_stdout([&] { EXPECT_EQ(q.ball(ip, far, q.cap, n), 1); });
  EXPECT_EQ(n, 0);
  EXPECT_NE(out.find("  ## ERROR: BALL3: ELEMENT "), std::string::npos);
  EXPECT_NE(out.find(" DOES NOT CONTAIN POINT "), std::string::npos);
  EXPECT_NE(out.find(" TEMPORARY STOP BUT MAY CONTINUE BALL3 (KR_TOPO)"), std::string::npos);

  int iopen, optet[2], opfac[2];
  const int a = m.tet(1, 1), b = m.tet(2, 1);
  out = capture_stdout([&] { EXPECT_EQ(q.shell(a, b, far, q.cap, n, iopen, optet, opfac), 1); });
  EXPECT_EQ(n, 0);
  EXPECT_EQ(out.rfind("  ## ERROR: SHELL3: EDGE=[", 0), 0u);
  EXPECT_EQ(q.shell(a, b, 0, q.cap, n, iopen, optet, opfac), 1);
  EXPECT_EQ(m.mark, before);
}

// A list one short of the answer is reported full, with the count at the capacity.
TEST(BallShell, FullListsReportTheCapacityNotOneMore) {
  KernelMesh m = cube_mesh(3);
  Queries q(m);
  Brute brute(m);
  const int ip = 1 + 1 + 4 * (1 + 4 * 1);  // an interior vertex
  const int size = static_cast<int>(brute.tets_of[ip].size());
  int n = 0;
  EXPECT_EQ(q.ball(ip, m.base[ip - 1], size - 1, n), 1);
  EXPECT_EQ(n, size - 1);
  EXPECT_EQ(q.ball(ip, m.base[ip - 1], size, n), 0);
  EXPECT_EQ(n, size);

  const int a = ip, b = ip + 1;
  const int ssize = static_cast<int>(brute.shell(m, a, b).size());
  int iopen, optet[2], opfac[2];
  std::string out = capture_stdout([&] {
    EXPECT_EQ(q.shell(a, b, brute.shell(m, a, b)[0], ssize - 1, n, iopen, optet, opfac), 1);
  });
  EXPECT_EQ(n, ssize - 1);
  EXPECT_EQ(out, "");
  out = capture_stdout([&] {
    EXPECT_EQ(q.shell(a, b, brute.shell(m, a, b)[0], ssize - 1, n, iopen, optet, opfac, 1), 1);
  });
  EXPECT_NE(out.find("  Increase mesue, Current value "), std::string::npos);
  EXPECT_EQ(q.shell(a, b, brute.shell(m, a, b)[0], ssize, n, iopen, optet, opfac), 0);
  EXPECT_EQ(n, ssize);
}

TEST(BallShell, NeighbourListsAtCapacity) {
  KernelMesh m = cube_mesh(2);
  Queries q(m);
  Brute brute(m);
  const int ip = 1;  // a cube corner: three boundary edges on its faces and more
  int ielem = m.base[ip - 1], mesup = q.cap, n = 0, degfr = 0, nbedg = 0, ierro = 0;
  const int nbd = brute.boundary_edges_at(m, ip);
  auto run_edgefr = [&](int mbedg) {
    edgefr(&q.nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.pmark.data(), m.tmark.data(), &m.mark,
           const_cast<int*>(&ip), &ielem, &mesup, &n, q.el.data(), q.il.data(), &degfr, &mbedg,
           &nbedg, q.bedge.data(), q.belem.data(), &ierro);
  };
  std::string out = capture_stdout([&] { run_edgefr(nbd - 1); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nbedg, nbd - 1);
  EXPECT_NE(out.find("  ## ERROR: EDGE3: INCREASE MBEDG"), std::string::npos);
  EXPECT_NE(out.find("  RE-COMPILATION NEEDED"), std::string::npos);
  run_edgefr(nbd);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nbedg, nbd);

  int degre = 0, nhash = 0, ifull = -1;
  int ipp = ip;
  auto run_edge3 = [&](int mhash, bool incomplete) {
    if (incomplete)
      edge3incomplete(&q.nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.pmark.data(), m.tmark.data(),
                      &m.mark, &ipp, &ielem, &mesup, &n, q.el.data(), q.il.data(), &degre, &degfr,
                      &mhash, &nhash, q.hash.data(), q.hashfr.data(), q.hashel.data(), &ifull,
                      &ierro);
    else
      edge3(&q.nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.pmark.data(), m.tmark.data(), &m.mark,
            &ipp, &ielem, &mesup, &n, q.el.data(), q.il.data(), &degre, &degfr, &mhash, &nhash,
            q.hash.data(), q.hashfr.data(), q.hashel.data(), &ierro);
  };
  run_edge3(q.cap, false);
  const int all = nhash;
  out = capture_stdout([&] { run_edge3(all - 1, false); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nhash, all - 1);
  EXPECT_NE(out.find("  ## ERROR: EDGE3: INCREASE MHASH "), std::string::npos);
  out = capture_stdout([&] { run_edge3(all - 1, true); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(ifull, 1);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nhash, all - 1);
  EXPECT_EQ(degre, all - 1);
  run_edge3(all, true);
  EXPECT_EQ(ifull, 0);
  EXPECT_EQ(nhash, all);

  // A partial ball: edge3 still lists its neighbours with ierro = 1; edge3incomplete gives up.
  mesup = 2;
  run_edge3(q.cap, false);
  EXPECT_EQ(ierro, 1);
  EXPECT_GT(nhash, 0);
  run_edge3(q.cap, true);
  EXPECT_EQ(degre, -1);
  EXPECT_EQ(degfr, -1);
}

TEST(BallShell, TwoGroupsTouchingAtAVertexGiveTheGermsGroup) {
  KernelMesh m;
  m.add_point(0, 0, 0);
  m.add_point(1, 0, 0);
  m.add_point(0, 1, 0);
  m.add_point(0, 0, 1);
  m.add_point(-1, 0, 0);
  m.add_point(0, -1, 0);
  m.add_point(0, 0, -1);
  m.add_tet(1, 2, 3, 4);
  m.add_tet(1, 5, 6, 7);
  add_hull_faces(m, [](const double*) { return 1; });
  Queries q(m);
  int n = 0;
  ASSERT_EQ(q.ball(1, 2, q.cap, n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(q.el[0], 2);
}

// Every shell walk meets the same corrupt neighbour around an interior edge.
TEST(BallShell, EveryShellWalkEndsTheRunOnACorruptNeighbour) {
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"shell3", " ## ERROR: SHELL3: FATAL: WRONG MESH DATA BASE "},
      {"shell3nmmc", " ## ERROR: SHELL3: FATAL: WRONG MESH DATA BASE "},
      {"isbdryed", " ## ERROR: SHELL3: FATAL: WRONG MESH DATA BASE "},
      {"shell3mc", " ## ERROR: SHELL3MC: FATAL: WRONG MESH DATA BASE "},
  };
  for (const Case& c : cases) {
    KernelMesh m = cube_mesh(2);
    Brute brute(m);
    int a = 1 + 1 + 3 * (1 + 3 * 1);  // the centre vertex
    int t = m.base[a - 1];
    int b = m.tet(m.tet(1, t) == a ? 2 : 1, t);
    const auto ring = brute.shell(m, a, b);
    int far = 0;
    for (int ie = 1; ie <= m.nelem && !far; ++ie)
      if (std::find(ring.begin(), ring.end(), ie) == ring.end()) far = ie;
    // The first face of t at the edge now points at a tetrahedron without the edge.
    int pa = 0, pb = 0;
    for (int j = 1; j <= 4; ++j) {
      if (m.tet(j, t) == a) pa = j;
      if (m.tet(j, t) == b) pb = j;
    }
    int face = 0;
    for (int j = 1; j <= 4 && !face; ++j)
      if (j != pa && j != pb) face = j;
    m.esuel[4 * (t - 1) + face - 1] = far;
    int nnode = 4, cap = 100, n = 0, ierro = 0, idiag = 0, iopen = 0, optet[2], opfac[2];
    int nopen = 0, iface = 0, nf = 0, zero = 0;
    std::vector<int> el(cap), il(cap), fa(cap);
    int code = 0;
    std::string out = capture_stdout([&] {
      code = catch_exit([&] {
        const std::string name = c.name;
        if (name == "shell3")
          shell3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &a, &b, &t,
                 &cap, &n, el.data(), il.data(), &ierro, &idiag, &iopen, optet, opfac);
        else if (name == "shell3nmmc")
          shell3nmmc(&nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), m.tmark.data(),
                     &m.mark, &a, &b, &t, &cap, &n, el.data(), il.data(), &ierro, &idiag, &nopen);
        else if (name == "isbdryed")
          isbdryed(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &a, &b, &t,
                   &iopen, &iface, &ierro);
        else
          shell3mc(&nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), m.fmark.data(),
                   m.tmark.data(), &m.mark, &a, &b, &zero, &t, &cap, &n, el.data(), il.data(), &cap,
                   &nf, fa.data(), &ierro, &idiag, &iopen);
      });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY) << c.name;
    EXPECT_EQ(out.rfind(c.message, 0), 0u) << c.name << "\n" << out;
    EXPECT_NE(out.find(" DOES NOT CONTAIN EDGE "), std::string::npos) << c.name;
  }
}

// A neighbour across a face at the edge that lacks the edge means a corrupt database:
// the fatal topology exit, not the end of the process.
TEST(BallShell, CorruptNeighboursEndTheRunWithTopologyCode) {
  KernelMesh m = cube_mesh(2);
  Queries q(m);
  const int a = m.tet(1, 1), b = m.tet(2, 1);
  // Point a face at the edge to a tetrahedron far away.
  const int face = 3;  // faces 3 and 4 hold edge (1,2)
  int far = 0;
  for (int ie = 2; ie <= m.nelem && !far; ++ie) {
    bool has = false;
    for (int j = 1; j <= 4; ++j) has |= m.tet(j, ie) == a || m.tet(j, ie) == b;
    if (!has) far = ie;
  }
  m.esuel[4 * 0 + face - 1] = far;
  int n, iopen, optet[2], opfac[2];
  std::string out;
  int code = 0;
  out = capture_stdout(
      [&] { code = catch_exit([&] { q.shell(a, b, 1, q.cap, n, iopen, optet, opfac); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find(" ## ERROR: SHELL3: FATAL: WRONG MESH DATA BASE "), std::string::npos);
  EXPECT_NE(out.find(" DOES NOT CONTAIN EDGE "), std::string::npos);

  // One side of an interior face forgets its neighbour: the ring around an edge of that face
  // then has exactly one open end.
  KernelMesh c = cube_mesh(2);
  Queries qc(c);
  const int ip = 1 + 1 + 3 * (1 + 3 * 1);  // the centre vertex: every edge at it is interior
  const int t = c.base[ip - 1];
  int i = 1;
  while (c.tet(i, t) == ip) ++i;  // a face of t that holds ip
  const int nbr = c.nb(i, t);
  ASSERT_GT(nbr, 0);
  for (int k = 1; k <= 4; ++k)
    if (c.nb(k, nbr) == t) c.esuel[4 * (nbr - 1) + k - 1] = 0;
  int other = 0;
  for (int j = 1; j <= 4; ++j)
    if (j != i && c.tet(j, t) != ip) other = c.tet(j, t);
  out = capture_stdout([&] {
    code = catch_exit([&] { qc.shell(ip, other, nbr, qc.cap, n, iopen, optet, opfac); });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR: SHELL3: WRONG MESH DATA BASE NOPEN "), std::string::npos);
  EXPECT_NE(out.find("  BOUDARY EDGE WITH ONLY ONE BOUNDARY FACE "), std::string::npos);
}

// A neighbour number past nelem names no tetrahedron: the walks stop on it with the topology
// code before reading its vertices or its stamp (the arrays hold exactly nelem columns).
TEST(BallShell, ANeighbourBeyondTheTetrahedraEndsTheRunWithTopologyCode) {
  struct Case {
    const char* walk;
    int past;  // how far past nelem the corrupt entry points
  };
  const Case cases[] = {{"shell3", 1},      {"shell3", 100000}, {"shell3nmmc", 1},
                        {"shell3nmmc", 57}, {"isbdryed", 1},    {"isbdryed", 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.walk) + " +" + std::to_string(c.past));
    KernelMesh m = cube_mesh(2);
    m.intmat.shrink_to_fit();
    m.esuel.shrink_to_fit();
    m.tmark.assign(m.nelem, 0);
    m.tmark.shrink_to_fit();
    // An interior edge at the centre vertex; the germ's first face at the edge is corrupted,
    // so the walk meets the bad number on its first step.
    int a = 1 + 1 + 3 * (1 + 3 * 1);
    int t = m.base[a - 1];
    int b = m.tet(m.tet(1, t) == a ? 2 : 1, t);
    int face = 0;
    for (int j = 1; j <= 4 && !face; ++j)
      if (m.tet(j, t) != a && m.tet(j, t) != b) face = j;
    const int beyond = m.nelem + c.past;
    m.esuel[4 * (t - 1) + face - 1] = beyond;
    int nnode = 4, cap = 100, n = 0, ierro = 0, idiag = 0, iopen = 0, optet[2], opfac[2];
    int nopen = 0, iface = 0;
    std::vector<int> el(cap), il(cap);
    int code = 0;
    const std::string walk = c.walk;
    std::string out = capture_stdout([&] {
      code = catch_exit([&] {
        if (walk == "shell3")
          shell3(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &a, &b, &t,
                 &cap, &n, el.data(), il.data(), &ierro, &idiag, &iopen, optet, opfac);
        else if (walk == "shell3nmmc")
          shell3nmmc(&nnode, &m.nface, &m.nelem, m.bf(), m.fs(), m.im(), m.ev(), m.tmark.data(),
                     &m.mark, &a, &b, &t, &cap, &n, el.data(), il.data(), &ierro, &idiag, &nopen);
        else
          isbdryed(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &a, &b, &t,
                   &iopen, &iface, &ierro);
      });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
    EXPECT_EQ(out.rfind(" ## ERROR: SHELL3: FATAL: WRONG MESH DATA BASE \n TET  = [", 0), 0u)
        << out;
    const std::string tail = " NEIG. " + dravik::ffmt::I(beyond, 12) + " BEYOND NELEM" +
                             dravik::ffmt::I(m.nelem, 12) + "\n";
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), tail.size())), tail) << out;
  }
}

// A germ past nelem holds nothing to read: the shell walks report a failed call.
TEST(BallShell, AGermBeyondTheTetrahedraIsAFailedCall) {
  KernelMesh m = cube_mesh(1);
  Queries q(m);
  int n = -3, iopen = -3, optet[2] = {-3, -3}, opfac[2] = {-3, -3};
  const int mark = m.mark;
  EXPECT_EQ(q.shell(1, 2, m.nelem + 1, q.cap, n, iopen, optet, opfac), 1);
  EXPECT_EQ(iopen, 0);
  EXPECT_EQ(m.mark, mark);
  int a = 1, b = 2, germ = m.nelem + 1, nnode = 4, ierro = 0, iface = -3;
  isbdryed(&nnode, &m.npoin, &m.nelem, m.im(), m.ev(), m.tmark.data(), &m.mark, &a, &b, &germ,
           &iopen, &iface, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(iface, 0);
  EXPECT_EQ(m.mark, mark);
}

}  // namespace
}  // namespace dravik::test::topo
