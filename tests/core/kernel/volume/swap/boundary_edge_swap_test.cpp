// The boundary-edge swaps: an accepted swap of a diagonal of the cube's top keeps the whole
// database sound (checked by brute force), the volume, the references and the hash in step; a
// refused one leaves the mesh and the edge hash as they were.
#include "core/kernel/volume/swap/boundary_edge_swap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/mesh/hash_ridges.h"
#include "kernel_rows.h"

namespace dravik::test {
namespace {

using dravik::test::ndimn, dravik::test::nnode;

int swap_edge(CavityMesh& c, int p, int q, int f1, int f2, std::string* out) {
  KernelMesh& k = c.m();
  int ierro = -1, imem = -1, nstat = 10, icrit = 1;
  std::vector<int> stat(nstat, 5), leswp(c.melem, 0);
  const double htar2 = -1.0;
  *out = capture_stdout([&] {
    swapfrq(c.izor(), &ndimn, &nnode, &c.melem, &c.mface, &c.mpoin, &c.mboun, &p, &q, &f1, &f2,
            &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(), k.esuel.data(),
            k.bface.data(), k.fsufa.data(), k.lfasu.data(), c.tmark.data(), c.met.data(),
            c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
            leswp.data(), &icrit, &htar2, &imem, &nstat, stat.data(), &ierro);
  });
  EXPECT_EQ(imem, 0);
  for (int s = 0; s < nstat; ++s) EXPECT_EQ(stat[s], s == 4 ? 10 : 0) << s;
  return ierro;
}

TEST(Swapfrq, RefusesWithoutChangingAnything) {
  CavityMesh c(3, 0);
  KernelMesh& k = c.m();
  // A plain edge between two triangles of one side: edge 1 (vertices 2, 3) of the first face
  // whose neighbour there has the same reference and whose edge is not a ridge.
  int f1 = 0, f2 = 0;
  for (int f = 1; f <= k.nface && f1 == 0; ++f) {
    const int g = k.fsufa[4 * (f - 1)];
    const int lo = std::min(k.face(2, f), k.face(3, f)), hi = std::max(k.face(2, f), k.face(3, f));
    if (g > 0 && k.lfasu[g - 1] == k.lfasu[f - 1] && !c.ridges.count({lo, hi})) {
      f1 = f;
      f2 = g;
    }
  }
  ASSERT_GT(f1, 0);
  const int p = k.face(2, f1), q = k.face(3, f1), a = k.face(1, f1);
  int b = 0;
  for (int j = 1; j <= 3; ++j)
    if (k.face(j, f2) != p && k.face(j, f2) != q) b = k.face(j, f2);
  ASSERT_EQ(c.check(), "");

  // The new diagonal already an edge: refused before anything is touched.
  int edge[4] = {std::min(a, b), std::max(a, b), 0, 0}, e = 0;
  glovaddhashefr(c.izor(), edge, &e);
  ASSERT_EQ(e, 0);
  {
    const MeshSnapshot before(c);
    std::string out;
    EXPECT_EQ(swap_edge(c, p, q, f1, f2, &out), 4);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(MeshSnapshot(c) == before);
  }
  int lo = edge[0], hi = edge[1], old[4];
  gloremhashefr(c.izor(), &lo, &hi, old, &e);

  // An edge the owner of the first triangle does not hold: the first triangle's other edge
  // (p, a) read as if it were on a triangle that does not have it.
  int other = 0;
  for (int f = 1; f <= k.nface && other == 0; ++f) {
    bool holds = false;
    for (int j = 1; j <= 4; ++j) holds |= k.tet(j, k.face(4, f)) == p;
    if (!holds) other = f;
  }
  ASSERT_GT(other, 0);
  const MeshSnapshot before(c);
  std::string out;
  EXPECT_EQ(swap_edge(c, p, q, other, f2, &out), 1);
  EXPECT_EQ(out.rfind("  ## ERROR: SWAPFRQ: EDGE ", 0), 0u) << out;
  EXPECT_NE(out.find(" NOT FOUND IN TET "), std::string::npos) << out;
  EXPECT_TRUE(MeshSnapshot(c) == before);
  EXPECT_EQ(c.check(), "");
}

enum class Kind { kHashed, kNormals, kPlain };

// One call of the routine of `kind` on the edge (p, q) of triangles f1, f2.
// out null: the caller captures the output (around an exit that leaves no way back here).
int call_swap(Kind kind, CavityMesh& c, int p, int q, int f1, int f2, int icrit, std::string* out) {
  KernelMesh& k = c.m();
  int ierro = -1, imem = -1, nstat = 10;
  std::vector<int> stat(nstat, 5), leswp(c.melem, 0);
  const double htar2 = -1.0;
  auto run = [&] {
    switch (kind) {
      case Kind::kHashed:
        swapfrq(c.izor(), &ndimn, &nnode, &c.melem, &c.mface, &c.mpoin, &c.mboun, &p, &q, &f1, &f2,
                &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(), k.esuel.data(),
                k.bface.data(), k.fsufa.data(), k.lfasu.data(), c.tmark.data(), c.met.data(),
                c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
                leswp.data(), &icrit, &htar2, &imem, &nstat, stat.data(), &ierro);
        break;
      case Kind::kNormals:
        swapfrqnew(c.izor(), &ndimn, &nnode, &c.nconr, &c.melem, &c.mface, &c.mpoin, &c.mboun, &p,
                   &q, &f1, &f2, &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
                   k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), c.d.lpoib.data(),
                   c.bconr.data(), c.tmark.data(), c.met.data(), c.velem.data(), c.qelem.data(),
                   c.helem.data(), c.aface.data(), c.qface.data(), leswp.data(), &icrit, &htar2,
                   &imem, &ierro);
        break;
      case Kind::kPlain:
        swapfr(&ndimn, &nnode, &c.melem, &c.mface, &c.mpoin, &c.mboun, &p, &q, &f1, &k.npoin,
               &k.nelem, &k.nface, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
               k.fsufa.data(), k.lfasu.data(), c.tmark.data(), c.velem.data(), c.qelem.data(),
               c.helem.data(), leswp.data(), &icrit, &htar2, &imem, &ierro);
        EXPECT_EQ(icrit, 0);
        break;
    }
  };
  if (out != nullptr)
    *out = capture_stdout(run);
  else
    run();
  EXPECT_EQ(imem, 0);
  return ierro;
}

// A diagonal of a square of the cube's top (z = 1): its ends, its two triangles and the two
// vertices opposite it.
struct TopDiagonal {
  int p, q, f1, f2, a, b;
};

std::vector<TopDiagonal> top_diagonals(const KernelMesh& k) {
  std::vector<TopDiagonal> out;
  for (int f = 1; f <= k.nface; ++f) {
    bool top = true;
    for (int j = 1; j <= 3; ++j) top &= std::abs(k.xyz(k.face(j, f))[2] - 1.0) < 1e-12;
    if (!top) continue;
    for (int j = 1; j <= 3; ++j) {
      const int p = k.face(j % 3 + 1, f), q = k.face((j + 1) % 3 + 1, f);
      const double* x = k.xyz(p);
      const double* y = k.xyz(q);
      if (std::abs(x[0] - y[0]) < 1e-12 || std::abs(x[1] - y[1]) < 1e-12) continue;
      const int g = k.link(j, f);
      if (g < f) continue;  // each diagonal once
      int b = 0;
      for (int i = 1; i <= 3; ++i)
        if (k.face(i, g) != p && k.face(i, g) != q) b = k.face(i, g);
      out.push_back({p, q, f, g, k.face(j, f), b});
    }
  }
  return out;
}

bool holds(const KernelMesh& k, int f, int v) {
  return k.face(1, f) == v || k.face(2, f) == v || k.face(3, f) == v;
}

TEST(BoundaryEdgeSwap, EverySwapOfATopDiagonalKeepsTheDatabaseSound) {
  struct Case {
    Kind kind;
    int icrit;
  };
  for (const Case cs : {Case{Kind::kHashed, 0}, Case{Kind::kNormals, 0}, Case{Kind::kPlain, 0},
                        Case{Kind::kNormals, 3}}) {
    CavityMesh c(3, 0);
    KernelMesh& k = c.m();
    const std::vector<TopDiagonal> diags = top_diagonals(k);
    ASSERT_EQ(diags.size(), 9u);
    int swapped = 0;
    for (const TopDiagonal& d : diags) {
      const int ref = k.lfasu[d.f1 - 1], nele0 = k.nelem;
      std::string out;
      const int ierro = call_swap(cs.kind, c, d.p, d.q, d.f1, d.f2, cs.icrit, &out);
      if (ierro != 0) continue;
      ++swapped;
      SCOPED_TRACE(testing::Message()
                   << "kind " << int(cs.kind) << " diagonal " << d.p << "-" << d.q);
      // Same numbers, same references, the new diagonal in both, each old end in one.
      for (const int f : {d.f1, d.f2}) {
        EXPECT_EQ(k.lfasu[f - 1], ref);
        EXPECT_TRUE(holds(k, f, d.a) && holds(k, f, d.b));
        EXPECT_GT(k.face(4, f), nele0);  // owned by a new tetrahedron
      }
      EXPECT_NE(holds(k, d.f1, d.p), holds(k, d.f2, d.p));
      EXPECT_NE(holds(k, d.f1, d.q), holds(k, d.f2, d.q));
      EXPECT_EQ(k.link(1, d.f1) == d.f2 || k.link(2, d.f1) == d.f2 || k.link(3, d.f1) == d.f2,
                true);
      EXPECT_NEAR(c.volume(), 1.0, 1e-12);
      // Every new tetrahedron starts unstamped.
      for (int ie = nele0 + 1; ie <= k.nelem; ++ie) EXPECT_EQ(c.tmark[ie - 1], 0);
      if (cs.kind != Kind::kPlain) {
        // The stored face qualities are those qualfa gives, whatever criterion.
        for (const int f : {d.f1, d.f2}) {
          double a = 0, qf = 0;
          const int one = 1;
          qualfa0(&ndimn, &nnode, &k.npoin, &k.bface[4 * (f - 1)], k.coord.data(), c.met.data(), &a,
                  &qf, &one);
          EXPECT_DOUBLE_EQ(c.qface[f - 1], qf);
          EXPECT_NEAR(c.aface[f - 1], 1.0 / 18.0, 1e-15);
        }
      } else {
        // swapfr keeps no face measures: the area the check reads is the caller's to set.
        for (const int f : {d.f1, d.f2}) c.aface[f - 1] = 1.0 / 18.0;
      }
      if (cs.kind == Kind::kHashed) {
        // The hash holds the new edge; check() compares it with the surface edges.
        int lo = std::min(d.a, d.b), hi = std::max(d.a, d.b), fnd = 0, typ = 0;
        glofndhashefr(c.izor(), &lo, &hi, &fnd, &typ);
        EXPECT_NE(fnd, 0);
        lo = std::min(d.p, d.q);
        hi = std::max(d.p, d.q);
        glofndhashefr(c.izor(), &lo, &hi, &fnd, &typ);
        EXPECT_EQ(fnd, 0);
      } else {
        // Without a hash the caller keeps it: put the new edge in so that check() can read it.
        int lo = std::min(d.p, d.q), hi = std::max(d.p, d.q), old[4], e = 0;
        gloremhashefr(c.izor(), &lo, &hi, old, &e);
        int edge[4] = {std::min(d.a, d.b), std::max(d.a, d.b), 0, 0};
        glovaddhashefr(c.izor(), edge, &e);
      }
      ASSERT_EQ(c.check(), "");
    }
    EXPECT_GT(swapped, 0) << "kind " << int(cs.kind);
  }
}

TEST(BoundaryEdgeSwap, MetricCriterionSwapsWhereTheShellImproves) {
  // A metric twice as long along (1, 1, 0), the direction of every top diagonal: the shells and
  // triangles on the other diagonal are better, and the face test lets them by.
  int swapped = 0;
  {
    CavityMesh c(3, 0);
    KernelMesh& k = c.m();
    for (int ip = 0; ip < c.mpoin; ++ip) {
      const double m[6] = {2.5, 1.5, 0.0, 2.5, 0.0, 1.0};  // I + 3 u u^T, u = (1, 1, 0) / sqrt 2
      std::copy(m, m + 6, &c.met[6 * ip]);
    }
    const int nnmet = 6, one = 1, icrit = 1;
    const double htar2 = -1;
    int iroff = 0;
    qualtet(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, &one, &k.nelem, k.intmat.data(),
            k.coord.data(), c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff,
            &icrit, &htar2);
    qualfa(&ndimn, &nnode, &nnmet, &k.npoin, &k.nface, &one, &k.nface, k.bface.data(),
           k.coord.data(), c.met.data(), c.aface.data(), c.qface.data(), &icrit);
    for (const TopDiagonal& d : top_diagonals(k)) {
      double worst_old = 0;
      std::set<int> shell;
      for (int ie = 1; ie <= k.nelem; ++ie) {
        int n = 0;
        for (int j = 1; j <= 4; ++j) n += k.tet(j, ie) == d.p || k.tet(j, ie) == d.q;
        if (k.tet(1, ie) > 0 && n == 2) {
          shell.insert(ie);
          worst_old = std::max(worst_old, c.qelem[ie - 1]);
        }
      }
      const int nele0 = k.nelem;
      std::string out;
      const int ierro = call_swap(Kind::kHashed, c, d.p, d.q, d.f1, d.f2, 1, &out);
      ASSERT_EQ(ierro, 0) << out;
      ++swapped;
      double worst_new = 0;
      for (int ie = nele0 + 1; ie <= k.nelem; ++ie)
        worst_new = std::max(worst_new, c.qelem[ie - 1]);
      EXPECT_LT(worst_new, worst_old);
      for (const int e : shell) EXPECT_EQ(k.tet(1, e), 0);
      for (const int f : {d.f1, d.f2}) {
        EXPECT_TRUE(holds(k, f, d.a) && holds(k, f, d.b));
        EXPECT_GT(k.face(4, f), nele0);
      }
      EXPECT_NEAR(c.volume(), 1.0, 1e-12);
      ASSERT_EQ(c.check(), "");
    }
  }
  EXPECT_GT(swapped, 0);
}

TEST(BoundaryEdgeSwap, SurfaceTestsRefuseWithoutChangingAnything) {
  CavityMesh c(3, 0);
  KernelMesh& k = c.m();
  const TopDiagonal d = top_diagonals(k).front();
  std::string out;
  // Different references: the two routines that test them refuse with 1.
  for (const Kind kind : {Kind::kNormals, Kind::kPlain}) {
    const int ref = k.lfasu[d.f2 - 1];
    k.lfasu[d.f2 - 1] = ref + 7;
    const MeshSnapshot before(c);
    EXPECT_EQ(call_swap(kind, c, d.p, d.q, d.f1, d.f2, 0, &out), 1);
    EXPECT_TRUE(MeshSnapshot(c) == before);
    k.lfasu[d.f2 - 1] = ref;
  }
  // A fold: the surface normal at one vertex of the new diagonal turned away from the top
  // (dot product 0.05 with the new triangles' normal (0, 0, 1)) refuses with 13.
  {
    const int ib = c.d.lpoib[d.a - 1];
    ASSERT_GT(ib, 0);
    double* n = &c.bconr[c.nconr * (ib - 1) + 2];
    const double saved[3] = {n[0], n[1], n[2]};
    n[0] = std::sqrt(1.0 - 0.05 * 0.05);
    n[1] = 0.0;
    n[2] = 0.05;
    const MeshSnapshot before(c);
    EXPECT_EQ(call_swap(Kind::kNormals, c, d.p, d.q, d.f1, d.f2, 0, &out), 13);
    EXPECT_TRUE(MeshSnapshot(c) == before);
    // At 0.1 itself the vertex passes.
    n[0] = std::sqrt(1.0 - 0.01);
    n[2] = 0.1;
    EXPECT_NE(call_swap(Kind::kNormals, c, d.p, d.q, d.f1, d.f2, 0, &out), 13);
    std::copy(saved, saved + 3, n);
  }
}

TEST(BoundaryEdgeSwap, FaceQualityTestJudgesTheWorseNewTriangle) {
  // Worse new triangles: stored old qualities below anything a triangle can reach refuse
  // (2 for swapfrq, 10 for the first new triangle of swapfrqnew); the equal value passes the
  // face test (whatever the shell then does, it is not refused as 2, 10 or 11).
  CavityMesh c(3, 0);
  KernelMesh& k = c.m();
  const TopDiagonal d = top_diagonals(k).front();
  std::string out;
  const double q1 = c.qface[d.f1 - 1], q2 = c.qface[d.f2 - 1];
  c.qface[d.f1 - 1] = 1.0;
  {
    const MeshSnapshot before(c);
    EXPECT_EQ(call_swap(Kind::kHashed, c, d.p, d.q, d.f1, d.f2, 1, &out), 2);
    EXPECT_EQ(call_swap(Kind::kNormals, c, d.p, d.q, d.f1, d.f2, 1, &out), 10);
    EXPECT_NE(out.find(" new q-face "), std::string::npos) << out;
    EXPECT_TRUE(MeshSnapshot(c) == before);
  }
  // The new right triangles of a square have the quality of the old ones (up to the rounding
  // of their vertex order): equal passes, for every diagonal of the top.
  c.qface[d.f1 - 1] = q1;
  EXPECT_NEAR(q1, q2, 1e-14);
  for (const Kind kind : {Kind::kHashed, Kind::kNormals}) {
    CavityMesh fresh(3, 0);
    for (const TopDiagonal& t : top_diagonals(fresh.m())) {
      const int e = call_swap(kind, fresh, t.p, t.q, t.f1, t.f2, 1, &out);
      // Not refused by the face test; a shell not swapped reads 3, or 1 without the hash.
      EXPECT_TRUE(e == 0 || e == (kind == Kind::kHashed ? 3 : 1))
          << e << " diagonal " << t.p << "-" << t.q;
    }
  }
}

TEST(BoundaryEdgeSwap, InconsistentInputEndsTheRunWithTheTopologyCode) {
  struct Case {
    const char* what;
    Kind kind;
    const char* first_line;
  };
  for (const Case cs :
       {Case{"second triangle not the one across the edge", Kind::kHashed,
             "  ## ERROR: SWAPFRQ: WRONG FACE FOUND IFACE2 "},
        Case{"owner of the first triangle blank", Kind::kPlain, "  ## ERROR: SWAPFR: EDGE "},
        Case{"edge not in the owner", Kind::kPlain, "  ## ERROR: SWAPFR: EDGE "}}) {
    SCOPED_TRACE(cs.what);
    CavityMesh c(3, 0);
    KernelMesh& k = c.m();
    const TopDiagonal d = top_diagonals(k).front();
    int f1 = d.f1, f2 = d.f2;
    const std::string what = cs.what;
    if (what.rfind("second", 0) == 0) f2 = d.f1 == 1 ? 2 : 1;
    if (what.rfind("owner", 0) == 0) k.face(4, d.f1) = 0;
    if (what.rfind("edge", 0) == 0) {
      // A face whose owner does not hold p, handed in as the first triangle.
      for (int f = 1; f <= k.nface && f1 == d.f1; ++f) {
        bool has = false;
        for (int j = 1; j <= 4; ++j) has |= k.tet(j, k.face(4, f)) == d.p;
        if (!has) f1 = f;
      }
    }
    int code = 0;
    const std::string out = capture_stdout([&] {
      code = dravik::catch_exit([&] { call_swap(cs.kind, c, d.p, d.q, f1, f2, 0, nullptr); });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
    EXPECT_EQ(out.rfind(cs.first_line, 0), 0u) << out;
  }
}

}  // namespace
}  // namespace dravik::test
