// Edge-list builders and the neighbour tables built from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "capture.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/services/topology/topology.h"
#include "topology_fixture.h"

namespace dravik::test::topo {
namespace {

using Edges = std::vector<std::array<int, 2>>;
using EdgeSet = std::set<std::array<int, 2>>;

// Every builder run the same way on one mesh: its edges as (a, b) pairs in list order.
struct Builders {
  KernelMesh& m;
  int ndimn = 3, nnode = 4, nedge = 0, ierro = -1;
  std::vector<int> inpoed, ledge, lhelp, lhel2, coltet;

  explicit Builders(KernelMesh& mesh) : m(mesh) {
    const int medge = 8 * m.npoin + 100;
    inpoed.assign(2 * medge, 0);
    ledge.assign(medge, 0);
    lhelp.assign(m.npoin, 0);
    lhel2.assign(m.npoin, 0);
    coltet.assign(m.nelem, 0);
  }
  Edges result() const {
    Edges e;
    for (int n = 0; n < nedge; ++n) e.push_back({inpoed[2 * n], inpoed[2 * n + 1]});
    return e;
  }
  Edges run(const std::string& name, int medge) {
    int* in = inpoed.data();
    if (name == "getedgfr_fa")
      getedgfr_fa(&ndimn, &nnode, &m.npoin, &m.nface, &medge, &nedge, m.bf(), in, lhelp.data(),
                  &ierro);
    else if (name == "getedge3_el")
      getedge3_el(&ndimn, &nnode, &m.npoin, &m.nface, &m.nelem, &medge, &nedge, m.bf(), m.im(), in,
                  lhelp.data(), lhel2.data(), &ierro);
    else if (name == "getedge3_elf")
      getedge3_elf(&ndimn, &nnode, &m.npoin, &m.nface, &m.nelem, &medge, &nedge, m.bf(), m.im(), in,
                   ledge.data(), lhelp.data(), &ierro);
    else if (name == "getedge3_elvo")
      getedge3_elvo(&ndimn, &nnode, &m.npoin, &m.nelem, &medge, &nedge, m.lpoib.data(), m.im(),
                    m.ev(), m.tmark.data(), &m.mark, in, lhelp.data(), &ierro);
    else if (name == "getedge3_elvonobl")
      getedge3_elvonobl(&ndimn, &nnode, &m.npoin, &m.nelem, &medge, &nedge, m.lpoib.data(), m.im(),
                        m.ev(), coltet.data(), m.tmark.data(), &m.mark, in, lhelp.data(), &ierro);
    else if (name == "getedg3")
      getedg3(&ndimn, &nnode, &m.npoin, &m.nelem, &medge, &nedge, m.im(), m.ev(), m.base.data(),
              m.pmark.data(), m.tmark.data(), &m.mark, in, &ierro);
    else if (name == "getedg3nobl")
      getedg3nobl(&ndimn, &nnode, &m.npoin, &m.nelem, &medge, &nedge, m.im(), m.ev(), coltet.data(),
                  m.base.data(), m.pmark.data(), m.tmark.data(), &m.mark, in, &ierro);
    else if (name == "getedg32")
      getedg32(&ndimn, &nnode, &m.npoin, &m.nelem, &medge, &nedge, m.im(), m.ev(), m.base.data(),
               m.pmark.data(), m.tmark.data(), &m.mark, in, ledge.data(), &ierro);
    else if (name == "getedgfr")
      getedgfr(&ndimn, &nnode, &m.npoin, &m.nelem, &medge, &nedge, m.im(), m.ev(), m.lpoib.data(),
               m.base.data(), m.pmark.data(), m.tmark.data(), &m.mark, in, &ierro);
    else if (name == "getedgfr2") {
      std::vector<int> lpoin(m.npoin);
      for (int i = 0; i < m.npoin; ++i) lpoin[i] = i + 1;
      getedgfr2(&ndimn, &nnode, &m.npoin, &m.nelem, &medge, &nedge, m.im(), m.ev(), m.lpoib.data(),
                lpoin.data(), m.base.data(), m.pmark.data(), m.tmark.data(), &m.mark, in,
                ledge.data(), &ierro);
    } else
      ADD_FAILURE() << name;
    return result();
  }
};

Edges sorted_pairs(Edges e) {
  for (auto& p : e)
    if (p[0] > p[1]) std::swap(p[0], p[1]);
  std::sort(e.begin(), e.end());
  return e;
}

// Which edges each builder lists: all, those of the boundary surface, or the interior ones.
// `closed_in_tet`: the edges that some tetrahedron holds between two faces with neighbours
// (boundary edges included, when their shell has three tetrahedra or more).
enum class Kind { all, surface, interior, closed_in_tet };
struct BuilderCase {
  const char* name;
  Kind kind;
  bool smaller_first;
};
const BuilderCase kBuilders[] = {
    {"getedgfr_fa", Kind::surface, true},
    {"getedge3_el", Kind::all, false},
    {"getedge3_elf", Kind::all, true},
    {"getedge3_elvo", Kind::interior, true},
    {"getedge3_elvonobl", Kind::closed_in_tet, true},
    {"getedg3", Kind::all, true},
    {"getedg3nobl", Kind::all, true},
    {"getedg32", Kind::all, true},
    {"getedgfr", Kind::surface, true},
    {"getedgfr2", Kind::surface, true},
};

// The Kuhn cube of n^3 cells: axis edges 3n(n+1)^2, one diagonal per square 3n^2(n+1),
// one per cell n^3; the surface has 12n^2 triangles, hence 18n^2 edges.
TEST(EdgeLists, EachEdgeOnceWithTheAnalyticCountOnTheCube) {
  for (int n : {1, 4}) {
    KernelMesh m = cube_mesh(n);
    Brute brute(m);
    const int all = 3 * n * (n + 1) * (n + 1) + 3 * n * n * (n + 1) + n * n * n;
    const int surface = 18 * n * n;
    ASSERT_EQ(static_cast<int>(brute.edges(m).size()), all);
    Edges surface_edges, interior_edges;
    for (const auto& e : brute.edges(m))
      (brute.boundary_edge(m, e[0], e[1]) ? surface_edges : interior_edges).push_back(e);
    ASSERT_EQ(static_cast<int>(surface_edges.size()), surface);
    EdgeSet closed;
    static constexpr int off[6][4] = {{1, 2, 3, 4}, {1, 3, 2, 4}, {1, 4, 2, 3},
                                      {2, 3, 1, 4}, {2, 4, 1, 3}, {3, 4, 1, 2}};
    for (int ie = 1; ie <= m.nelem; ++ie)
      for (const auto& o : off)
        if (m.nb(o[2], ie) > 0 && m.nb(o[3], ie) > 0)
          closed.insert({std::min(m.tet(o[0], ie), m.tet(o[1], ie)),
                         std::max(m.tet(o[0], ie), m.tet(o[1], ie))});
    if (n > 1) {
      EXPECT_GT(closed.size(), interior_edges.size());
    }
    for (const auto& c : kBuilders) {
      Builders b(m);
      const Edges got = b.run(c.name, 8 * m.npoin + 100);
      EXPECT_EQ(b.ierro, 0) << c.name;
      const Edges expected = c.kind == Kind::all        ? brute.edges(m)
                             : c.kind == Kind::surface  ? surface_edges
                             : c.kind == Kind::interior ? interior_edges
                                                        : Edges(closed.begin(), closed.end());
      EXPECT_EQ(sorted_pairs(got), expected) << c.name << " n=" << n;
      if (std::string(c.name) == "getedge3_el") {
        // The end with fewer elements first (equal counts: the smaller vertex).
        std::vector<int> count(m.npoin + 1, 0);
        for (int ie = 1; ie <= m.nelem; ++ie)
          for (int j = 1; j <= 4; ++j) ++count[m.tet(j, ie)];
        for (int f = 1; f <= m.nface; ++f)
          for (int j = 1; j <= 3; ++j) ++count[m.face(j, f)];
        for (const auto& p : got)
          EXPECT_TRUE(count[p[0]] < count[p[1]] || (count[p[0]] == count[p[1]] && p[0] < p[1]));
      }
      if (c.smaller_first) {
        for (const auto& p : got) EXPECT_LT(p[0], p[1]) << c.name;
      }
    }
  }
}

TEST(EdgeLists, EachEdgeOnceOnPartMesh) {
  KernelMesh m;
  ASSERT_TRUE(read_mesh(data_path("part.mesh").c_str(), m));
  Brute brute(m);
  for (const char* name : {"getedge3_el", "getedge3_elf", "getedg3", "getedg32"}) {
    Builders b(m);
    EXPECT_EQ(sorted_pairs(b.run(name, 8 * m.npoin)), brute.edges(m)) << name;
    EXPECT_EQ(b.ierro, 0);
  }
}

TEST(EdgeLists, ElementPerEdge) {
  KernelMesh m = cube_mesh(2);
  Brute brute(m);
  Builders b(m);
  const Edges got = b.run("getedge3_elf", 1000);
  for (int n = 0; n < b.nedge; ++n) {
    const int a = got[n][0], c = got[n][1];
    const int l = b.ledge[n];
    if (brute.boundary_edge(m, a, c)) {
      ASSERT_LT(l, 0);
      const std::set<int> fv{m.face(1, -l), m.face(2, -l), m.face(3, -l)};
      EXPECT_TRUE(fv.count(a) && fv.count(c));
    } else {
      ASSERT_GT(l, 0);
      const auto s = brute.shell(m, a, c);
      EXPECT_EQ(s.front(), l);  // the first tetrahedron that holds it
    }
  }
  for (const char* name : {"getedg32", "getedgfr2"}) {
    const Edges e = b.run(name, 1000);
    for (int n = 0; n < b.nedge; ++n) {
      const auto s = brute.shell(m, e[n][0], e[n][1]);
      EXPECT_TRUE(std::find(s.begin(), s.end(), b.ledge[n]) != s.end()) << name;
    }
  }
}

TEST(EdgeLists, SingleTetAndTwoTets) {
  KernelMesh one = unit_tet();
  Builders b1(one);
  EXPECT_EQ(b1.run("getedge3_elf", 20).size(), 6u);
  for (int n = 0; n < 6; ++n) EXPECT_LT(b1.ledge[n], 0);
  EXPECT_EQ(sorted_pairs(b1.run("getedgfr_fa", 20)), sorted_pairs(b1.run("getedge3_elf", 20)));

  KernelMesh two = one;
  two.bface.clear();
  two.lfasu.clear();
  two.nface = 0;
  two.add_point(1, 1, 1);
  two.add_tet(2, 3, 4, 5);
  add_hull_faces(two, [](const double*) { return 1; });
  Builders b2(two);
  EXPECT_EQ(b2.run("getedge3_elvo", 20).size(), 0u);
  const Edges e = b2.run("getedg3", 20);
  EXPECT_EQ(e.size(), 9u);
  const Edges s = sorted_pairs(e);
  EXPECT_EQ(EdgeSet(s.begin(), s.end()).size(), 9u);
}

// A list one short: every builder reports it through ierro with nedge = medge and the
// pairs it holds are real, distinct edges.
TEST(EdgeLists, FullListIsReportedWithTheCapacity) {
  KernelMesh m = cube_mesh(2);
  Brute brute(m);
  for (const auto& c : kBuilders) {
    Builders b(m);
    const int total = static_cast<int>(b.run(c.name, 1000).size());
    std::string out = capture_stdout([&] { b.run(c.name, total - 1); });
    EXPECT_EQ(b.ierro, 1) << c.name;
    EXPECT_EQ(b.nedge, total - 1) << c.name;
    EXPECT_NE(out.find("INCREASE MEDGE"), std::string::npos) << c.name;
    const Edges got = sorted_pairs(b.result());
    const Edges all = brute.edges(m);
    EXPECT_EQ(EdgeSet(got.begin(), got.end()).size(), got.size());
    for (const auto& p : got) EXPECT_TRUE(std::binary_search(all.begin(), all.end(), p)) << c.name;
    b.run(c.name, total);
    EXPECT_EQ(b.ierro, 0) << c.name;
  }
}

TEST(EdgeLists, MarkedFacesAndTetrahedra) {
  KernelMesh m = cube_mesh(2);
  int ndimn = 3, nnode = 4, medge = 1000, nedge = -1, ierro = -1;
  std::vector<int> inpoed(2000), lhelp(m.npoin);
  ++m.mark;
  getedgfr_famrk(&ndimn, &nnode, &m.npoin, &m.nface, &medge, &nedge, m.bf(), &m.mark,
                 m.fmark.data(), inpoed.data(), lhelp.data(), &ierro);
  EXPECT_EQ(nedge, 0);
  m.fmark[0] = m.mark;
  getedgfr_famrk(&ndimn, &nnode, &m.npoin, &m.nface, &medge, &nedge, m.bf(), &m.mark,
                 m.fmark.data(), inpoed.data(), lhelp.data(), &ierro);
  EXPECT_EQ(nedge, 3);
  m.tmark[0] = m.mark;
  getedge3_elvomrk(&ndimn, &nnode, &m.npoin, &m.nelem, &medge, &nedge, m.lpoib.data(), m.im(),
                   m.ev(), m.tmark.data(), &m.mark, inpoed.data(), lhelp.data(), &ierro);
  EXPECT_EQ(nedge, 6);
}

TEST(EdgeLists, KeptBoundaryVerticesOnly) {
  KernelMesh m = cube_mesh(2);
  Builders b(m);
  const Edges all = b.run("getedgfr", 1000);
  std::vector<int> lpoin(m.npoin);
  for (int i = 0; i < m.npoin; ++i) lpoin[i] = i + 1;
  lpoin[0] = 2;  // vertex 1 is not kept: its edges to larger vertices vanish
  int ndimn = 3, nnode = 4, medge = 1000;
  getedgfr2(&ndimn, &nnode, &m.npoin, &m.nelem, &medge, &b.nedge, m.im(), m.ev(), m.lpoib.data(),
            lpoin.data(), m.base.data(), m.pmark.data(), m.tmark.data(), &m.mark, b.inpoed.data(),
            b.ledge.data(), &b.ierro);
  int from1 = 0;
  for (const auto& p : all) from1 += p[0] == 1;
  EXPECT_EQ(b.nedge, static_cast<int>(all.size()) - from1);
}

TEST(NeighbourTables, SymmetricRowsFromAnEdgeList) {
  KernelMesh m = cube_mesh(3);
  Builders b(m);
  const Edges e = b.run("getedge3_el", 2000);
  int nnode = 2, npoi1 = m.npoin + 1, nedge = b.nedge, mpsup = 2 * nedge + 1, npsup = -1;
  int ierro = -1;
  std::vector<int> lhead(npoi1), lpsup(mpsup), lhelp(m.npoin);
  kr_psupoin(&nnode, &npoi1, &m.npoin, &nedge, &mpsup, &npsup, b.inpoed.data(), lhead.data(),
             lpsup.data(), lhelp.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(npsup, 2 * nedge + 1);
  std::set<std::pair<int, int>> rows;
  for (int ip = 1; ip <= m.npoin; ++ip)
    for (int k = lhead[ip - 1]; k < lhead[ip]; ++k) rows.insert({ip, lpsup[k - 1]});
  EXPECT_EQ(static_cast<int>(rows.size()), 2 * nedge);
  for (const auto& [a, c] : rows) EXPECT_TRUE(rows.count({c, a}));
  for (const auto& p : e) EXPECT_TRUE(rows.count({p[0], p[1]}));

  mpsup = 2 * nedge;
  kr_psupoin(&nnode, &npoi1, &m.npoin, &nedge, &mpsup, &npsup, b.inpoed.data(), lhead.data(),
             lpsup.data(), lhelp.data(), &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(npsup, 0);

  int zero = 0, one = 1;
  kr_psupoin(&nnode, &npoi1, &m.npoin, &zero, &one, &npsup, b.inpoed.data(), lhead.data(),
             lpsup.data(), lhelp.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(npsup, 1);
  for (int v : lhead) EXPECT_EQ(v, 1);
}

TEST(NeighbourTables, SeedsStayOutOfTheRows) {
  int nnode = 2, npoin = 4, npoi1 = 5, nedge = 6, mpsup = 13, npsup = 0, ierro = -1;
  std::vector<int> inpoed = {1, 2, 1, 3, 1, 4, 2, 3, 2, 4, 3, 4}, lhead(5), lpsup(13), lhelp(4);
  std::vector<int> seed = {0, 1, 0, 0};
  kr_psupoin_unsym(&nnode, &npoi1, &npoin, &nedge, &mpsup, &npsup, inpoed.data(), lhead.data(),
                   lpsup.data(), lhelp.data(), seed.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  for (int ip = 1; ip <= 4; ++ip) {
    EXPECT_EQ(lhead[ip] - lhead[ip - 1], ip == 2 ? 3 : 2) << ip;
    for (int k = lhead[ip - 1]; k < lhead[ip]; ++k) EXPECT_NE(lpsup[k - 1], 2);
  }
}

TEST(NeighbourTables, SurfaceReferencesPerBoundaryVertex) {
  KernelMesh m = cube_mesh(2);
  int nnode = 4, nnodp = 3, mpsrf = 1000, npsrf = 0, ierro = -1;
  std::vector<int> lhead(m.nboun), lpsrf(mpsrf), lpnxt(mpsrf);
  kr_psurfpoin(&nnode, &nnodp, &m.npoin, &m.nboun, &m.nface, m.lpoib.data(), m.bf(), m.lfasu.data(),
               lhead.data(), &mpsrf, &npsrf, lpsrf.data(), lpnxt.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  auto refs = [&](int ip) {
    std::vector<int> r;
    for (int q = lhead[m.lpoib[ip - 1] - 1]; q; q = lpnxt[q - 1]) r.push_back(lpsrf[q - 1]);
    return r;
  };
  EXPECT_EQ(refs(1).size(), 3u);              // a corner of the cube
  EXPECT_EQ(refs(2).size(), 2u);              // on the edge y = z = 0
  EXPECT_EQ(refs(1 + 1 + 3 * 1).size(), 1u);  // inside the face z = 0
  mpsrf = 5;
  kr_psurfpoin(&nnode, &nnodp, &m.npoin, &m.nboun, &m.nface, m.lpoib.data(), m.bf(), m.lfasu.data(),
               lhead.data(), &mpsrf, &npsrf, lpsrf.data(), lpnxt.data(), &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(npsrf, 5);
}

TEST(NeighbourTables, OpenSurfaceReport) {
  KernelMesh closed = cube_mesh(2);
  int ndimn = 3, nnode = 4, mface = closed.nface;
  EXPECT_EQ(capture_stdout([&] {
              kr_closesurf(&ndimn, &nnode, &closed.npoin, &mface, &closed.nface,
                           closed.coord.data(), closed.bf(), closed.fs(), closed.lfasu.data());
            }),
            "");
  KernelMesh t = t_surface(2);
  mface = t.nface;
  const std::string out = capture_stdout([&] {
    kr_closesurf(&ndimn, &nnode, &t.npoin, &mface, &t.nface, t.coord.data(), t.bf(), t.fs(),
                 t.lfasu.data());
  });
  // The free border: 2 sheets of 2x1 plus a 1x1 sheet: (2+2+1+1)*2 + ... counted directly.
  int free_edges = 0;
  for (int f = 1; f <= t.nface; ++f)
    for (int j = 1; j <= 3; ++j) free_edges += t.link(j, f) == 0;
  EXPECT_EQ(static_cast<int>(std::count(out.begin(), out.end(), '\n')), free_edges);
  EXPECT_EQ(out.rfind(" opened here ", 0), 0u);
  EXPECT_NE(out.find("ref "), std::string::npos);
}

// A vertex number outside 1..npoin in a live element would chain an edge through lhelp (and
// lhel2) past their npoin entries: the chained builders report it and fail instead. A deleted
// element keeps whatever it holds and changes nothing.
TEST(EdgeLists, ChainedBuildersRefuseVertexNumbersOutsideTheMesh) {
  struct Case {
    const char* builder;
    bool face;  // corrupt a boundary face, else a tetrahedron
    int slot;
    int past;  // the bad number: npoin + past when past > 0, else past itself
    const char* who;
  };
  const Case cases[] = {
      {"getedge3_el", false, 3, 1, "GETEDGE3_EL"},
      {"getedge3_el", true, 2, 0, "GETEDGE3_EL"},
      {"getedge3_elf", false, 4, 9000, "GETEDGE3_EL"},
      {"getedge3_elf", true, 3, -2, "GETEDGE3_EL"},
      {"getedgfr_fa", true, 1, 1, "GETEDGFR_FA"},
      {"getedge3_elvo", false, 2, 0, "GETEDGE3_ELVO"},
      {"getedge3_elvonobl", false, 1, 5, "GETEDGE3_ELVO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.builder) + (c.face ? " face" : " tet") + " slot " +
                 std::to_string(c.slot));
    KernelMesh m = cube_mesh(2);
    // The first tetrahedron: getedge3_elvo walks shells from the ones before it.
    const int at = c.face ? m.nface - 3 : 1;
    const int bad = c.past > 0 ? m.npoin + c.past : c.past;
    (c.face ? m.bface : m.intmat)[4 * (at - 1) + c.slot - 1] = bad;
    Builders b(m);
    b.lhelp.shrink_to_fit();
    b.lhel2.shrink_to_fit();
    const std::string out = capture_stdout([&] { b.run(c.builder, 8 * m.npoin + 100); });
    EXPECT_EQ(b.ierro, 1);
    EXPECT_EQ(out, "  ## ERROR: " + std::string(c.who) + ": INVALID VERTEX NUMBER" +
                       dravik::ffmt::I(bad, 12) + " IN " + (c.face ? "FACE" : "ELEMENT") +
                       dravik::ffmt::I(at, 12) + " SLOT" + dravik::ffmt::I(c.slot, 12) + " NPOIN" +
                       dravik::ffmt::I(m.npoin, 12) + "\n");
  }
  // Deleted slots with stale numbers are passed over.
  for (const char* builder : {"getedge3_el", "getedge3_elf", "getedgfr_fa", "getedge3_elvo"}) {
    KernelMesh m = cube_mesh(2);
    Builders clean(m);
    const Edges expected = sorted_pairs(clean.run(builder, 8 * m.npoin + 100));
    m.add_tet(1, 2, 3, 4);
    m.intmat[4 * (m.nelem - 1)] = -1;
    m.intmat[4 * (m.nelem - 1) + 1] = m.npoin + 40;
    m.esuel.resize(4 * m.nelem, 0);
    m.tmark.resize(m.nelem, 0);
    m.add_face(1, 2, 3, 1);
    m.bface[4 * (m.nface - 1)] = 0;
    m.bface[4 * (m.nface - 1) + 2] = -77;
    m.fsufa.resize(4 * m.nface, 0);
    Builders b(m);
    EXPECT_EQ(sorted_pairs(b.run(builder, 8 * m.npoin + 100)), expected) << builder;
    EXPECT_EQ(b.ierro, 0) << builder;
  }
}
}  // namespace
}  // namespace dravik::test::topo
