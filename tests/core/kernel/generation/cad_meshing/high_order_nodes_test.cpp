// High-order nodes of a CAD face's triangulation: one set of nodes per edge shared by both of
// its triangles in their own directions, interior nodes by their multi-index, boundary records
// copied through lpoib, nothing made without room, the same result on any thread. The faces of
// a box are planes, so every node lies where the linear map of its triangle puts it.
#include "core/kernel/generation/cad_meshing/high_order_nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/cad/cad_services.h"
#include "core/kernel/base/common/numbering.h"
#include "core/mesh/hash_ridges.h"
#include "face_patch.h"
#include "tests/core/cad/cad_record_fixture.h"
#include "tests/core/kernel/surface/surrogate/surrogate_fixture.h"

namespace {

using dravik::test::CadRecord;
using dravik::test::FacePatch;

class BoxPatches : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cad = new CadRecord("box 0 0 0 1 1 1"); }
  static void TearDownTestSuite() {
    delete cad;
    cad = nullptr;
  }
  static CadRecord* cad;
};
CadRecord* BoxPatches::cad = nullptr;

TEST_F(BoxPatches, DegreeTwoPutsOneSharedNodeAtEachEdgeMiddle) {
  ASSERT_TRUE(cad->open());
  FacePatch p(*cad, 1, 2);
  const int np0 = p.npoin, nb0 = p.nboun, nedge = 33;  // 3 x 3 squares: 24 + 9 edges
  const std::string out = p.curve(*cad);
  ASSERT_EQ(p.ierro, 0) << out;
  EXPECT_EQ(out, "  Creating HO nodes on the patch\n");
  EXPECT_EQ(p.npoin, np0 + nedge);
  EXPECT_EQ(p.nboun, nb0 + nedge);
  std::map<std::pair<int, int>, int> node_of;
  for (int f = 1; f <= p.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int a = p.v(j, f), b = p.v(j % 3 + 1, f), h = p.slot(j, f);
      ASSERT_GT(h, np0);
      for (int c = 0; c < 2; ++c) EXPECT_NEAR(p.x(h)[c], 0.5 * (p.x(a)[c] + p.x(b)[c]), 1e-12);
      const auto k = std::make_pair(std::min(a, b), std::max(a, b));
      const auto [it, fresh] = node_of.insert({k, h});
      if (!fresh) {
        EXPECT_EQ(it->second, h);
      }
      // Its record: the one of the edge's first (smaller) end, through lpoib, with the kind of
      // the edge; the point and its record linked both ways.
      EXPECT_EQ(p.record(h, 1), h);
      EXPECT_EQ(p.record(h, 5), 10 * k.first);
      EXPECT_EQ(p.bconr[5 * (p.lpoib[h - 1] - 1) + 1], 0.5 * k.first);
      const bool border = p.fsufa[4 * (f - 1) + (j + 1) % 3] == 0;
      EXPECT_EQ(p.record(h, 4), border ? 1 : 2) << a << " " << b;
    }
  EXPECT_EQ(static_cast<int>(node_of.size()), nedge);
}

TEST_F(BoxPatches, DegreeFourNodesByMultiIndexAndDirection) {
  FacePatch p(*cad, 3, 4);
  const int np0 = p.npoin;
  p.curve(*cad);
  ASSERT_EQ(p.ierro, 0);
  EXPECT_EQ(p.npoin, np0 + 3 * 33 + 3 * p.nface);
  for (int f = 1; f <= p.nface; ++f) {
    // Slots 10, 11, 12: (2,1,1), (1,2,1), (1,1,2): inside, nearest their own vertex.
    for (int s = 10; s <= 12; ++s) {
      const auto w = p.weights(f, p.x(p.slot(s, f)));
      for (double wi : w) EXPECT_GT(wi, 0.1) << f << " " << s;
      EXPECT_EQ(std::max_element(w.begin(), w.end()) - w.begin(), s - 10) << f << " " << s;
    }
    // Edge j's three nodes run from its first vertex to its second.
    for (int j = 1; j <= 3; ++j) {
      double last = 0;
      for (int m = 1; m <= 3; ++m) {
        const auto w = p.weights(f, p.x(p.slot(3 * (j - 1) + m, f)));
        const double along = w[j % 3];  // the weight of the edge's second vertex
        EXPECT_NEAR(w[(j + 1) % 3], 0.0, 1e-12);
        EXPECT_GT(along, last);
        last = along;
      }
    }
  }
  // Faces 1 and 2 share the diagonal, run (1 -> 3) in face 1 as edge (3,1) and (1 -> 3) in face
  // 2 as edge (1,2): the other way round in the slots, the same points.
  const std::vector<int> in1 = {p.slot(9, 1), p.slot(8, 1), p.slot(7, 1)};
  const std::vector<int> in2 = {p.slot(1, 2), p.slot(2, 2), p.slot(3, 2)};
  EXPECT_EQ(in1, in2);
}

TEST_F(BoxPatches, OnePointShortCreatesNothing) {
  for (const bool points : {true, false}) {
    FacePatch p(*cad, 2, 3);
    const int np0 = p.npoin, nb0 = p.nboun;
    const int need = 2 * 33 + p.nface;
    if (points)
      p.mpoin -= 1;
    else
      p.mboun -= 1;
    const std::vector<int> bfaho = p.bfaho;
    const std::string out = p.curve(*cad);
    EXPECT_EQ(p.ierro, 1);
    EXPECT_EQ(p.npoin, np0);
    EXPECT_EQ(p.nboun, nb0);
    EXPECT_EQ(p.bfaho, bfaho);
    const std::string what = points ? "MPOIN " : "MBOUN ";
    EXPECT_NE(out.find("  ## ERROR: KR_CURVETRIPK: NOT ENOUGH POINTS " + what), std::string::npos)
        << out;
    EXPECT_NE(out.find(std::to_string((points ? np0 : nb0) + need)), std::string::npos) << out;
  }
}

TEST_F(BoxPatches, SixFacesOnSixThreadsAsOnOne) {
  std::vector<std::unique_ptr<FacePatch>> alone, together;
  for (int f = 1; f <= 6; ++f) {
    alone.push_back(std::make_unique<FacePatch>(*cad, f, 4));
    together.push_back(std::make_unique<FacePatch>(*cad, f, 4));
  }
  for (auto& p : alone) p->curve(*cad);
  {
    std::vector<std::thread> threads;
    for (auto& p : together)
      threads.emplace_back([&cad = *cad, q = p.get()] {
        kr_curvetripk(&q->rec.imsh, cad.izor(), &q->deg, &q->ndimn, &q->nnode, &q->nnodh, &q->nnoeh,
                      &q->nconi, &q->nconr, &q->mpoin, &q->mboun, &q->mface, &q->npoin, &q->nboun,
                      &q->nface, q->coord.data(), q->met.data(), q->lpoib.data(), q->bconi.data(),
                      q->bconr.data(), q->bface.data(), q->fsufa.data(), q->lfasu.data(),
                      q->bfaho.data(), &q->isurf, &q->mark, q->pmark.data(), q->fmark.data(),
                      &q->medge, q->inpoed.data(), q->ledge.data(), q->ledg1.data(),
                      q->ledg2.data(), &q->ierro);
      });
    for (auto& t : threads) t.join();
  }
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(alone[f]->ierro, 0);
    EXPECT_EQ(together[f]->ierro, 0);
    EXPECT_EQ(alone[f]->coord, together[f]->coord) << f;
    EXPECT_EQ(alone[f]->bfaho, together[f]->bfaho) << f;
    EXPECT_EQ(alone[f]->bconi, together[f]->bconi) << f;
  }
}

}  // namespace

// ---- line nodes of an assembled mesh ----

namespace {

using dravik::test::SurrogateBoundary;

// An assembled boundary ready for kr_setmeshpk: lines linked, every face slot set except those
// of line edges (0), room for the line nodes, each line edge on the CAD edge of the record
// (ledg1) and each line point's parameter on it in bconr(1).
struct AssembledMesh {
  SurrogateBoundary s;
  int deg, nnodh, nnoeh, mline, mface, ierro = -1;
  std::vector<int> emark, ledg1;
  std::vector<double> rface;

  AssembledMesh(CadRecord* cad, const char* file, int k)
      : s(SurrogateBoundary::from_file(file, true)), deg(k) {
    nnodh = (k + 1) * (k + 2) / 2 - 3;
    nnoeh = k - 1;
    s.nnodh = nnodh;
    s.nnoeh = nnoeh;
    mline = s.nline;
    mface = s.nface;
    s.mpoin = s.npoin + nnoeh * s.nline;
    s.mboun = s.nboun + nnoeh * s.nline;
    s.coord.resize(3 * s.mpoin, 0.0);
    s.lpoib.resize(s.mpoin, 0);
    s.pmark.assign(s.mpoin, 0);
    s.bconi.resize(6 * s.mboun, 0);
    s.bconr.resize(5 * s.mboun, 0.0);
    s.bliho.assign(nnoeh * (s.nline + 1), 0);
    s.medge = 3 * s.nface + s.nline;
    s.inpoed.assign(2 * s.medge, 0);
    s.ledge.assign(s.mpoin + s.medge, 0);
    s.ledg2.assign(s.medge + 1, 0);
    s.fmark.assign(s.nface + 1, 0);
    emark.assign(s.nline + 1, 0);
    rface.assign(3 * (s.nface + 1), 0.0);
    ledg1.assign(s.nline + 1, 0);
    // Slots of edge j of a face: (j - 1)(k - 1) + 1 .. j (k - 1); those of line edges start 0.
    s.bfaho.assign(nnodh * s.nface, 1);
    std::set<std::pair<int, int>> lines;
    for (int e = 1; e <= s.nline; ++e)
      lines.insert({std::min(s.line(1, e), s.line(2, e)), std::max(s.line(1, e), s.line(2, e))});
    for (int f = 1; f <= s.nface; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int a = s.face(j, f), b = s.face(j % 3 + 1, f);
        if (!lines.count({std::min(a, b), std::max(a, b)})) continue;
        for (int m = 1; m <= nnoeh; ++m) s.bfaho[nnodh * (f - 1) + (j - 1) * nnoeh + m - 1] = 0;
      }
    if (cad == nullptr) return;
    // The CAD edge of each line edge: the one both ends project onto.
    const int nedges = cad->msh.ncadedg;
    for (int e = 1; e <= s.nline; ++e)
      for (int c = 1; c <= nedges && ledg1[e - 1] == 0; ++c) {
        bool on = true;
        double u[2];
        for (int j = 0; j < 2; ++j) {
          const int ip = s.line(j + 1, e);
          double rec[5] = {0, 0, 0, 0, 0}, x[3] = {s.x(ip)[0], s.x(ip)[1], s.x(ip)[2]};
          int err = 0;
          cad_projline(cad->izor(), &c, rec, x, &err);
          on = on && err == 0 &&
               std::hypot(x[0] - s.x(ip)[0], x[1] - s.x(ip)[1], x[2] - s.x(ip)[2]) < 1e-9;
          u[j] = rec[0];
        }
        if (!on) continue;
        ledg1[e - 1] = c;
        for (int j = 0; j < 2; ++j) s.bconr[5 * (s.lpoib[s.line(j + 1, e) - 1] - 1)] = u[j];
      }
  }
  std::string run(lint* izor) {
    return dravik::test::capture_stdout([&] {
      kr_setmeshpk(izor, &deg, &s.ndimn, &s.nnode, &nnodh, &nnoeh, &s.nconi, &s.nconr, &s.mpoin,
                   &s.mboun, &mface, &mline, &s.npoin, &s.nboun, &s.nface, &s.nline, s.coord.data(),
                   s.lpoib.data(), s.bconi.data(), s.bconr.data(), s.bface.data(), s.fsufa.data(),
                   s.lfasu.data(), rface.data(), s.bfaho.data(), s.bline.data(), s.bliho.data(),
                   &s.mark, s.pmark.data(), s.fmark.data(), emark.data(), &s.medge, s.inpoed.data(),
                   s.ledge.data(), ledg1.data(), s.ledg2.data(), &ierro);
    });
  }
  int node(int m, int e) const { return s.bliho[nnoeh * (e - 1) + m - 1]; }
};

// Distance of p from the straight line through a and b, and its position along a -> b.
std::pair<double, double> off_and_along(const double* p, const double* a, const double* b) {
  double d[3], q[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = b[i] - a[i];
    q[i] = p[i] - a[i];
  }
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const double t = (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / dd;
  double r = 0;
  for (int i = 0; i < 3; ++i) r += (q[i] - t * d[i]) * (q[i] - t * d[i]);
  return {std::sqrt(r), t};
}

TEST_F(BoxPatches, LineNodesLieOnTheBoxEdgesAndReachEveryFace) {
  for (int k : {2, 3}) {
    SCOPED_TRACE(k);
    AssembledMesh a(cad, "cube.mesh", k);
    ASSERT_EQ(a.s.nline, 48);
    for (int e = 1; e <= a.s.nline; ++e) ASSERT_GT(a.ledg1[e - 1], 0) << e;
    const int np0 = a.s.npoin;
    const std::string out = a.run(cad->izor());
    ASSERT_EQ(a.ierro, 0) << out;
    EXPECT_EQ(a.s.npoin, np0 + (k - 1) * 48);
    EXPECT_EQ(out.find("ho-face not set"), std::string::npos) << out;
    for (int e = 1; e <= a.s.nline; ++e) {
      const double *p0 = a.s.x(a.s.line(1, e)), *p3 = a.s.x(a.s.line(2, e));
      double last = 0;
      for (int m = 1; m < k; ++m) {
        const int h = a.node(m, e);
        ASSERT_GT(h, np0);
        const auto [off, along] = off_and_along(a.s.x(h), p0, p3);
        EXPECT_LT(off, 1e-10) << e;
        EXPECT_GT(along, last) << e;  // from bline(1, e) to bline(2, e)
        last = along;
        if (k == 2) {
          EXPECT_NEAR(along, 0.5, 1e-10) << e;
        }
        EXPECT_EQ(a.s.bconi[6 * (a.s.lpoib[h - 1] - 1) + 3], 1);
      }
      EXPECT_LT(last, 1.0);
    }
    // Each face runs a line edge's nodes from its own first vertex to its second.
    for (int f = 1; f <= a.s.nface; ++f)
      for (int j = 1; j <= 3; ++j) {
        const double *va = a.s.x(a.s.face(j, f)), *vb = a.s.x(a.s.face(j % 3 + 1, f));
        double last = 0;
        for (int m = 1; m < k; ++m) {
          const int h = a.s.bfaho[a.nnodh * (f - 1) + (j - 1) * (k - 1) + m - 1];
          if (h <= np0) break;  // not a line edge
          const auto [off, along] = off_and_along(a.s.x(h), va, vb);
          EXPECT_LT(off, 1e-10);
          EXPECT_GT(along, last) << f << " " << j;
          last = along;
        }
      }
  }
}

TEST_F(BoxPatches, ALineOfTwoPointsGetsStraightNodes) {
  CadRecord none("");
  AssembledMesh a(nullptr, "cube.mesh", 4);
  // One line edge alone, no face.
  a.s.nline = 1;
  a.s.nface = 0;
  const int p = a.s.line(1, 1), q = a.s.line(2, 1);
  a.s.bline = {p, q, 0, 0};
  a.s.bconr[5 * (a.s.lpoib[p - 1] - 1)] = 0.25;
  a.s.bconr[5 * (a.s.lpoib[q - 1] - 1)] = 0.75;
  a.run(none.izor());
  ASSERT_EQ(a.ierro, 0);
  double last = 0;
  for (int m = 1; m <= 3; ++m) {
    const int h = a.node(m, 1);
    const auto [off, along] = off_and_along(a.s.x(h), a.s.x(p), a.s.x(q));
    EXPECT_LT(off, 1e-15);
    EXPECT_GT(along, last);
    last = along;
    // Its parameter is where it lies between the two ends'.
    EXPECT_NEAR(a.s.bconr[5 * (a.s.lpoib[h - 1] - 1)], 0.25 + 0.5 * along, 1e-14);
  }
}

TEST_F(BoxPatches, LineNodesWithoutRoomCreateNothing) {
  AssembledMesh a(cad, "cube.mesh", 2);
  a.s.mboun -= 1;
  const int np0 = a.s.npoin;
  const std::string out = a.run(cad->izor());
  EXPECT_EQ(a.ierro, 1);
  EXPECT_EQ(a.s.npoin, np0);
  EXPECT_NE(out.find("NOT ENOUGH POINTS MBOUN"), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(HighOrderGeometry, EdgeNodeListsOfTheCurvedTriangle) {
  double ge[2 * 11], gt[3 * 66];
  int t[3 * 11];
  const int two = 2;
  kr_inithogeom(&two, ge, gt, t);
  EXPECT_EQ(std::vector<int>(t, t + 9), (std::vector<int>{1, 2, 4, 2, 3, 5, 3, 1, 6}));
  // Degree 4: three inner nodes an edge, numbered on after the vertices edge by edge.
  const int four = 4;
  kr_inithogeom(&four, ge, gt, t);
  EXPECT_EQ(std::vector<int>(t, t + 15),
            (std::vector<int>{1, 2, 4, 5, 6, 2, 3, 7, 8, 9, 3, 1, 10, 11, 12}));
  // The inner nodes of an edge of degree 4 lie at its quarters, from the first end.
  for (int m = 1; m <= 3; ++m) EXPECT_NEAR(ge[2 * (m + 1) + 1], 0.25 * m, 1e-15) << m;
}

}  // namespace
