// Compaction of curved (P2) meshes: the mid-edge nodes of the live faces are kept and
// renumbered with the vertices and move with their faces; and the line edges of a curved
// surface rebuilt from its free and non-manifold edges. Oracles: the survivors and their
// numbers taken from the faces before the call, face links found again by brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "carved_runs.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/compaction.h"
#include "core/kernel/services/meshdb/fast_compaction.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "surface_fixture.h"

namespace {

using dravik::kernel::tri_lnoed;
using dravik::test::Outcome;
using dravik::test::run;

// The unit cube of six tetrahedra with a node at the middle of every surface edge (points 9 to
// 26), nodes of face f in bfaho(1:3, f) on its edges 1-2, 2-3, 3-1. Without `tets` the surface
// alone: no tetrahedron, no owner.
struct CurvedCube {
  dravik::test::LinkedMesh d;
  int nnodh = 3, nconr = 5, nopt = 200, mark = 5, iprt = 0;
  std::vector<int> bfaho, iopt = std::vector<int>(200, 0);
  std::vector<int> colpoi, gerbk, coltet, ledge, lpoin, pmark, lelem, lface, base;
  std::vector<double> bconr, met, velem, qelem, helem, aface, qface;

  explicit CurvedCube(bool tets) : d(dravik::test::make_cube(1)) {
    auto& m = d.m;
    std::map<std::pair<int, int>, int> node;
    for (int f = 1; f <= m.nface; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int a = m.face(j, f), b = m.face(j % 3 + 1, f);
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        if (!node.count(key)) {
          const double* pa = m.xyz(a);
          const double* pb = m.xyz(b);
          node[key] =
              m.add_point(0.5 * (pa[0] + pb[0]), 0.5 * (pa[1] + pb[1]), 0.5 * (pa[2] + pb[2]));
        }
        bfaho.push_back(node[key]);
      }
    if (!tets) {
      m.nelem = 0;
      for (int f = 1; f <= m.nface; ++f) m.face(4, f) = m.link(4, f) = 0;
    }
    size();
  }
  int add_point(double x) {
    const int ip = d.m.add_point(x, 0.25, 0.75);
    size();
    return ip;
  }
  void add_record(int ip, int kind) {
    d.bconi.insert(d.bconi.end(), {ip, 0, 0, kind, 1, 0});
    d.lpoib[ip - 1] = ++d.nboun;
    size();
  }
  // Per-entity arrays sized to the counts; the work arrays hold stale values.
  void size() {
    const auto& m = d.m;
    const std::size_t np = m.npoin, ne = m.nelem, nf = m.nface;
    d.lpoib.resize(np, 0);
    bconr.resize(5 * static_cast<std::size_t>(d.nboun), 0.0);
    met.resize(6 * np, 1.0);
    colpoi.resize(np, 0);
    gerbk.resize(np, 0);
    lpoin.assign(np, 3);
    pmark.assign(np, 7);
    base.resize(np + 1, 0);
    coltet.resize(ne + 1, 0);
    ledge.resize(ne + 1, 0);
    velem.resize(ne + 1, 1.0);
    qelem.resize(ne + 1, 1.0);
    helem.resize(ne + 1, 1.0);
    lelem.assign(ne + 1, 9);
    lface.assign(nf + 1, 9);
    aface.resize(nf + 1, 1.0);
    qface.resize(nf + 1, 1.0);
  }
  int node(int j, int f) const { return bfaho[3 * (f - 1) + j - 1]; }
  int& node(int j, int f) { return bfaho[3 * (f - 1) + j - 1]; }

  // Faces 2 and 5 deleted in place and appended again (as 13 and 14) the way the curved
  // operators leave them; the deleted copy of face 2 names a node of its own.
  int orphan = 0;
  void replace_faces_2_and_5() {
    auto& m = d.m;
    for (int f : {2, 5}) {
      const int g = ++m.nface;
      for (int j = 1; j <= 4; ++j) m.bface.push_back(m.face(j, f));
      for (int j = 1; j <= 4; ++j) m.fsufa.push_back(m.link(j, f));
      for (int j = 1; j <= 3; ++j) bfaho.push_back(node(j, f));
      m.lfasu.push_back(m.lfasu[f - 1]);
      for (int h = 1; h <= m.nface; ++h)
        for (int k = 1; k <= 3; ++k)
          if (m.link(k, h) == f) m.link(k, h) = g;
    }
    orphan = add_point(0.125);
    node(1, 2) = orphan;
    m.face(1, 2) = m.face(1, 5) = 0;
    size();
  }

  Outcome cmpmsh4_p2() {
    auto& m = d.m;
    return run([&] {
      ::cmpmsh4_p2(&nopt, iopt.data(), d.izor(), &d.ndimn, &d.nnode, &nnodh, &m.npoin, &d.nboun,
                   &m.nelem, &m.nface, &d.nconi, &nconr, m.coord.data(), m.intmat.data(),
                   m.esuel.data(), m.bface.data(), bfaho.data(), m.fsufa.data(), m.lfasu.data(),
                   d.lpoib.data(), d.bconi.data(), bconr.data(), lpoin.data(), pmark.data(),
                   lelem.data(), lface.data(), &mark, base.data(), colpoi.data(), coltet.data(),
                   met.data(), velem.data(), qelem.data(), helem.data(), aface.data(), qface.data(),
                   ledge.data(), gerbk.data(), &iprt);
    });
  }

  Outcome fastmsh5_p2(std::vector<int>& edlon) {
    auto& m = d.m;
    const int imsh = 1, mpoin = m.npoin, melem = m.nelem, mface = m.nface;
    int nelon = static_cast<int>(edlon.size() / 2), nesho = 0, nefro = 0, nefr1 = 0;
    std::vector<double> velon(nelon + 1, 1.0), vesho(1, 0.0);
    std::vector<int> edsho(2, 0), lefro(1, 0), lefr1(1, 0), memspa(8, 1);
    return run([&] {
      ::fastmsh5_p2(d.izor(), &imsh, &d.ndimn, &d.nnode, &nnodh, &mpoin, &melem, &mface, &m.npoin,
                    &d.nboun, &m.nelem, &m.nface, &d.nconi, &nconr, m.coord.data(), m.intmat.data(),
                    m.esuel.data(), m.bface.data(), bfaho.data(), m.fsufa.data(), m.lfasu.data(),
                    d.lpoib.data(), d.bconi.data(), bconr.data(), lpoin.data(), pmark.data(),
                    lelem.data(), lface.data(), &mark, base.data(), colpoi.data(), coltet.data(),
                    met.data(), velem.data(), qelem.data(), helem.data(), aface.data(),
                    qface.data(), gerbk.data(), &nelon, edlon.data(), velon.data(), &nesho,
                    edsho.data(), vesho.data(), &nefro, lefro.data(), &nefr1, lefr1.data(),
                    memspa.data());
    });
  }
};

// What a compaction must give, taken from the faces before it: the live faces in order, with
// every point they use (vertex or node) renumbered by its rank among those points.
struct Expected {
  int nface = 0;
  std::vector<int> kept;                // old numbers of the surviving points, in order
  std::vector<double> coord;            // their coordinates
  std::vector<int> faces, nodes, refs;  // 3 vertices, 3 nodes, a reference per live face
  std::map<int, int> to;                // old point number -> new

  explicit Expected(const CurvedCube& c) {
    const auto& m = c.d.m;
    std::set<int> used;
    for (int f = 1; f <= m.nface; ++f)
      if (m.face(1, f) > 0)
        for (int j = 1; j <= 3; ++j) used.insert({m.face(j, f), c.node(j, f)});
    kept.assign(used.begin(), used.end());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      to[kept[i]] = static_cast<int>(i) + 1;
      coord.insert(coord.end(), m.xyz(kept[i]), m.xyz(kept[i]) + 3);
    }
    for (int f = 1; f <= m.nface; ++f) {
      if (m.face(1, f) <= 0) continue;
      ++nface;
      for (int j = 1; j <= 3; ++j) faces.push_back(to[m.face(j, f)]);
      for (int j = 1; j <= 3; ++j) nodes.push_back(to[c.node(j, f)]);
      refs.push_back(m.lfasu[f - 1]);
    }
  }
};

// The face across each edge (opposite vertex k), found by brute force over the vertex triples.
std::vector<int> links_of(const std::vector<int>& faces) {
  const int nf = static_cast<int>(faces.size() / 3);
  std::vector<int> links(3 * nf, 0);
  for (int f = 0; f < nf; ++f)
    for (int k = 0; k < 3; ++k) {
      const int a = faces[3 * f + tri_lnoed[k][0] - 1], b = faces[3 * f + tri_lnoed[k][1] - 1];
      for (int g = 0; g < nf; ++g) {
        if (g == f) continue;
        const int* t = &faces[3 * g];
        if (std::count(t, t + 3, a) && std::count(t, t + 3, b)) links[3 * f + k] = g + 1;
      }
    }
  return links;
}

// The state every compaction leaves, against the oracle; "" when all holds.
std::string compare(CurvedCube& c, const Expected& e) {
  std::string why;
  const auto& m = c.d.m;
  if (m.npoin != static_cast<int>(e.kept.size())) return "npoin " + std::to_string(m.npoin);
  if (m.nface != e.nface) return "nface " + std::to_string(m.nface);
  if (!std::equal(e.coord.begin(), e.coord.end(), m.coord.begin())) why += " coord";
  std::vector<int> faces, nodes, links;
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      faces.push_back(m.face(j, f));
      nodes.push_back(c.node(j, f));
      links.push_back(m.link(j, f));
    }
  if (faces != e.faces) why += " bface";
  if (nodes != e.nodes) why += " bfaho";
  if (links != links_of(e.faces)) why += " fsufa";
  if (!std::equal(e.refs.begin(), e.refs.end(), m.lfasu.begin())) why += " lfasu";
  for (int ip = 1; ip <= m.npoin; ++ip)
    if (c.lpoin[ip - 1] != ip) why += " lpoin";
  if (std::count(c.pmark.begin(), c.pmark.end(), 0) != static_cast<long>(c.pmark.size()))
    why += " pmark";
  if (!std::all_of(c.lface.begin(), c.lface.end() - 1, [](int v) { return v == 0; }))
    why += " lface";
  if (!std::all_of(c.lelem.begin(), c.lelem.end() - 1, [](int v) { return v == 0; }))
    why += " lelem";
  if (c.mark != 1) why += " mark";
  // lpoib and bconi(1) stay inverse.
  for (int ib = 1; ib <= c.d.nboun; ++ib)
    if (c.d.lpoib[c.d.bconi[6 * (ib - 1)] - 1] != ib) why += " lpoib";
  const int icall = 0, ip = 0, first = 1;
  int ierro = 0;
  checkhashefr(c.d.izor(), &icall, &ip, &c.d.nnode, &first, &c.d.m.nface, c.d.m.bface.data(),
               c.d.m.fsufa.data(), c.d.m.lfasu.data(), &ierro);
  if (ierro != 0) why += " hash";
  return why;
}

TEST(CurvedCompaction, DeletedFacesGoAndEveryNodeIsRenumbered) {
  CurvedCube c(false);
  c.replace_faces_2_and_5();
  // A required point on no face, and a boundary record on one node.
  const int required = c.add_point(0.375);
  c.add_record(required, -1);
  const int noded = c.node(1, 1);
  c.add_record(noded, 2);
  const Expected e(c);
  ASSERT_EQ(e.kept.size(), 26u);  // the orphan node and the required point go
  ASSERT_EQ(e.nface, 12);
  c.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 1;
  const Outcome r = c.cmpmsh4_p2();
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(compare(c, e), "");
  EXPECT_NE(
      r.out.find("  ## ERROR: A REQUIRED VERTICES IS REMOVED " + dravik::test::field(required)),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  Compressing data base"), std::string::npos);
  // Only the vertices keep a boundary record; a node keeps its point without one.
  EXPECT_EQ(c.d.nboun, 8);
  for (int ip = 1; ip <= 8; ++ip) EXPECT_GT(c.d.lpoib[ip - 1], 0) << ip;
  EXPECT_EQ(c.d.lpoib[e.to.at(noded) - 1], 0);
}

TEST(CurvedCompaction, FastFormGivesTheSameMeshAndFollowsItsLists) {
  CurvedCube full(false), fast(false);
  for (CurvedCube* c : {&full, &fast}) {
    c->replace_faces_2_and_5();
    c->add_record(c->node(1, 1), 2);
  }
  const Expected e(fast);
  const int noded = fast.node(1, 1);
  std::vector<int> edlon = {2, 71, 13, 72, 5, 73, 14, 74, 1, 75};
  const Outcome r = fast.fastmsh5_p2(edlon);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(compare(fast, e), "");
  // Entries naming a deleted face become 0, the others follow theirs.
  EXPECT_EQ(edlon, (std::vector<int>{0, 71, 11, 72, 0, 73, 12, 74, 1, 75}));
  // The fast form keeps the record of a node.
  EXPECT_GT(fast.d.lpoib[e.to.at(noded) - 1], 0);
  EXPECT_EQ(fast.d.nboun, 9);
  ASSERT_EQ(full.cmpmsh4_p2().code, 0);
  EXPECT_EQ(full.d.m.coord, fast.d.m.coord);
  EXPECT_EQ(full.d.m.bface, fast.d.m.bface);
  EXPECT_EQ(full.d.m.fsufa, fast.d.m.fsufa);
  EXPECT_EQ(full.bfaho, fast.bfaho);
}

TEST(CurvedCompaction, NodesBesideTetrahedraAreKept) {
  CurvedCube c(true);
  const int orphan = c.add_point(0.5);
  const Expected e(c);
  ASSERT_EQ(e.kept.size(), 26u);
  const Outcome r = c.cmpmsh4_p2();
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(c.d.m.npoin, 26);
  EXPECT_EQ(c.d.m.nelem, 6);
  EXPECT_EQ(compare(c, e), "") << orphan;
  for (int ie = 1; ie <= 6; ++ie)
    for (int j = 1; j <= 4; ++j) EXPECT_LE(c.d.m.tet(j, ie), 8);
}

TEST(CurvedCompaction, AFaceOnAMissingNodeEndsTheRunBeforeAnythingMoves) {
  CurvedCube c(false);
  c.node(2, 7) = c.d.m.npoin + 4;
  const dravik::test::KernelMesh before = c.d.m;
  const Outcome r = c.cmpmsh4_p2();
  EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(r.out.find("  ## ERROR: CMPMSH4: INVALID HO NODE POINTER"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" cmpmsh4 stop at ierro \u00a0=" + dravik::test::field(1)),
            std::string::npos)
      << r.out;
  EXPECT_EQ(dravik::test::moved(c.d.m, before), "");
}

TEST(CurvedCompaction, NothingToCompactIsLeftAlone) {
  CurvedCube c(false);
  c.d.m.nface = 0;
  glofreehashefr(c.d.izor());
  int size = 8, nbobj = 8;
  gloinihashefr(c.d.izor(), &size, &nbobj);
  const dravik::test::KernelMesh before = c.d.m;
  const Outcome r = c.cmpmsh4_p2();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dravik::test::moved(c.d.m, before), "");
  EXPECT_EQ(c.mark, 5);
}

// ---- line edges of a curved surface ----

// A book of three pages on the edge 1-2 (non-manifold: links negative) and a fourth face on
// the edge 2-3 of the first page (manifold); node 10 + 3 (f - 1) + j on edge j, j + 1 of f.
struct Book {
  int nnode = 4, nnodh = 3, nnoli = 4, nnoeh = 1, nface = 4;
  std::vector<int> bface = {1, 2, 3, 0, 1, 2, 4, 0, 1, 2, 5, 0, 2, 6, 3, 0};
  // Edge k of a face lies opposite its vertex k; the pages link their spine edge in a cycle.
  std::vector<int> fsufa = {4, 0, -2, 0, 0, 0, -3, 0, 0, 0, -1, 0, 0, 1, 0, 0};
  std::vector<int> bfaho;
  Book() {
    for (int k = 0; k < 3 * nface; ++k) bfaho.push_back(11 + k);
  }
  int rebuild(int medge, int& nedge, std::vector<int>& bline, std::vector<int>& bliho,
              int nnoeh_ = 1, int nnodh_ = 3) {
    int ierro = -1;
    bline.assign(4 * static_cast<std::size_t>(std::max(medge, 1)), -1);
    bliho.assign(std::max(medge, 1), -1);
    aux_rebuildedgesho(&nnode, &nnodh_, &nnoli, &nnoeh_, &nface, bface.data(), bfaho.data(),
                       fsufa.data(), &medge, &nedge, bline.data(), bliho.data(), &ierro);
    return ierro;
  }
};

TEST(CurvedLineEdges, OneLineEdgePerFaceOnFreeAndNonManifoldEdges) {
  Book b;
  // Brute force: a face's edge is a line edge unless exactly one other face holds it.
  std::vector<std::array<int, 3>> want;
  for (int f = 0; f < b.nface; ++f)
    for (int k = 0; k < 3; ++k) {
      const int a = b.bface[4 * f + tri_lnoed[k][0] - 1], c = b.bface[4 * f + tri_lnoed[k][1] - 1];
      int holders = 0;
      for (int g = 0; g < b.nface; ++g) {
        const int* t = &b.bface[4 * g];
        holders += std::count(t, t + 3, a) && std::count(t, t + 3, c);
      }
      // The node of edge (a, c): slot j joins vertices j and j + 1.
      int node = 0;
      for (int j = 0; j < 3; ++j) {
        const int p = b.bface[4 * f + j], q = b.bface[4 * f + (j + 1) % 3];
        if ((p == a && q == c) || (p == c && q == a)) node = b.bfaho[3 * f + j];
      }
      if (holders != 2) want.push_back({a, c, node});
    }
  ASSERT_EQ(want.size(), 10u);  // three on the spine, seven free
  int nedge = 0;
  std::vector<int> bline, bliho;
  ASSERT_EQ(b.rebuild(20, nedge, bline, bliho), 0);
  ASSERT_EQ(nedge, 10);
  for (int c = 0; c < nedge; ++c) {
    EXPECT_EQ(bline[4 * c], want[c][0]) << c;
    EXPECT_EQ(bline[4 * c + 1], want[c][1]) << c;
    EXPECT_EQ(bliho[c], want[c][2]) << c;
  }
}

TEST(CurvedLineEdges, RefusalsAndOverflow) {
  struct Case {
    int medge, nnoeh, nnodh, ierro, nedge;
  };
  for (const Case t : {Case{20, 2, 3, 1, 77},  // two nodes an edge: refused, nedge untouched
                       Case{20, 1, 6, 1, 77},  // not a P2 face
                       Case{4, 1, 3, 1, 4},    // four fit out of ten
                       Case{10, 1, 3, 0, 10}}) {
    Book b;
    int nedge = 77;
    std::vector<int> bline, bliho;
    EXPECT_EQ(b.rebuild(t.medge, nedge, bline, bliho, t.nnoeh, t.nnodh), t.ierro) << t.medge;
    EXPECT_EQ(nedge, t.nedge) << t.medge;
  }
}

TEST(CurvedLineEdges, DeletedFacesAndStraightFaces) {
  Book b;
  b.bface[4 * 3] = 0;  // face 4 deleted: its free edges go, face 1's edge 2-3 stays interior
  int nedge = 0;
  std::vector<int> bline, bliho;
  ASSERT_EQ(b.rebuild(20, nedge, bline, bliho), 0);
  EXPECT_EQ(nedge, 8);
  // Straight faces: ends only, no node.
  ASSERT_EQ(b.rebuild(20, nedge, bline, bliho, 1, 0), 0);
  EXPECT_EQ(nedge, 8);
  EXPECT_EQ(std::count(bliho.begin(), bliho.begin() + nedge, 0), 8);
}

}  // namespace
