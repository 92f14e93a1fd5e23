// The edge hash following the cavity's surface: removals, ridge continuations through the
// point, the undo of all three lists, and the edge types counted in the new faces' hash.
#include "core/kernel/volume/cavity/edge_hash_bookkeeping.h"

#include <gtest/gtest.h>

#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/foundation/hash_kernel.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::test {
namespace {

using namespace dravik::cavity;

int add(lint* izor, int a, int b, int typ, int ref) {
  int edge[4] = {a, b, typ, ref}, ierro = 0;
  glovaddhashefr(izor, edge, &ierro);
  return ierro;
}

TEST(Rescavedge, PutsBackRemovedAddedAndRetypedEdgesWhole) {
  CavityMesh c(1, 0);
  lint* izor = c.izor();
  const auto before = c.hash_edges();
  // One removed edge, one added edge, one retyped edge whose reference changed too.
  const auto removed = *before.begin();
  int a = removed[0], b = removed[1], old[4] = {}, ierro = 0;
  gloremhashefr(izor, &a, &b, old, &ierro);
  ASSERT_EQ(ierro, 0);
  ASSERT_EQ(add(izor, 90, 91, 0, 0), 0);
  std::array<int, 4> plain{};
  for (const auto& e : before)
    if (e[2] == 0) plain = e;
  ASSERT_NE(plain[0], 0);
  int p = plain[0], q = plain[1], fnd = 0, one = 1, ref = 9;
  glotyphashefr(izor, &p, &q, &fnd, &one);
  glosetrefefr(izor, &p, &q, &fnd, &ref);
  const std::vector<int> remedg(old, old + 4), addedg = {90, 91, 0, 0};
  const std::vector<int> typedg = {plain[0], plain[1], plain[2], plain[3]};
  const int ip = 1, n1 = 1;
  rescavedge(izor, &ip, &n1, remedg.data(), &n1, typedg.data(), &n1, addedg.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(c.hash_edges(), before);
}

// Two local faces (1, 2, 3) and (2, 4, 3) sharing edge (2, 3), both starred.
struct TwoStarred {
  std::vector<int> bfacel = {1, 2, 3, 0, 2, 4, 3, 0};
  std::vector<int> fsufal = {2, 0, 0, 0, 0, 0, 1, 0};
  std::vector<int> fmarkl = {1, 1}, cmpco = {1};
  int nnode = 4, ncomp = 1, nfacel = 2, nline = 0;
  std::vector<int> linep = {0, 0};
};

TEST(Remcavedge, NonManifoldInnerEdgeNeedsTheMultiConnectedCase) {
  CavityMesh c(1, 0);
  TwoStarred s;
  ASSERT_EQ(add(c.izor(), 2, 3, 2, 0), 0);
  const auto before = c.hash_edges();
  std::vector<int> remedg(4 * 8);
  const int mremed = 8;
  int nremed = -1, ierro = -1;
  for (const int nmi : {0, 1}) {
    capture_stdout([&] {
      remcavedge(c.izor(), &nmi, &s.nnode, &s.ncomp, &s.nfacel, s.bfacel.data(), s.fsufal.data(),
                 s.fmarkl.data(), s.cmpco.data(), &s.nline, s.linep.data(), &mremed, &nremed,
                 remedg.data(), &ierro);
    });
    if (nmi == 0) {
      EXPECT_EQ(ierro, kInsNonManifoldRemoved);
      EXPECT_EQ(c.hash_edges(), before);
    } else {
      EXPECT_EQ(ierro, 0);
      ASSERT_EQ(nremed, 1);
      EXPECT_EQ(std::vector<int>(remedg.begin(), remedg.begin() + 4),
                (std::vector<int>{2, 3, 2, 0}));
      EXPECT_EQ(c.d.type_of(2, 3), -1);
    }
  }
}

TEST(Remcavedge, MissingLineEdgePutsBackWhatWasRemoved) {
  CavityMesh c(1, 0);
  TwoStarred s;
  const auto before = c.hash_edges();
  const auto first = *before.begin();
  const std::vector<int> linep = {first[0], first[1], 97, 98};
  const int nline = 2, mremed = 8, nmi = 0;
  std::vector<int> remedg(4 * 8);
  int nremed = 0, ierro = 0;
  capture_stdout([&] {
    remcavedge(c.izor(), &nmi, &s.nnode, &s.ncomp, &s.nfacel, s.bfacel.data(), s.fsufal.data(),
               s.fmarkl.data(), s.cmpco.data(), &nline, linep.data(), &mremed, &nremed,
               remedg.data(), &ierro);
  });
  EXPECT_EQ(ierro, kInsSameNeighbour);
  EXPECT_EQ(c.hash_edges(), before);
}

TEST(Newcavedge, ContinuesARemovedRidgeThroughThePointOrUndoesAll) {
  for (const bool clash : {false, true}) {
    CavityMesh c(1, 0);
    lint* izor = c.izor();
    const int a = 20, b = 21, ip = 22;
    ASSERT_EQ(add(izor, a, b, 1, 7), 0);
    if (clash) {
      ASSERT_EQ(add(izor, a, ip, 0, 0), 0);
    }
    const auto before = c.hash_edges();
    int lo = a, hi = b, old[4], ierro = 0;
    gloremhashefr(izor, &lo, &hi, old, &ierro);
    const std::vector<int> remedg(old, old + 4);
    std::vector<int> pmark(30, 0), addedg(4 * 8), head(1, 0), list(6), lifa(3);
    std::vector<int> lpoib(30, 0), bconi(6), fanew(4), fsnew(4), lfnew(1), fmarkl(1);
    const int nnode = 4, nconi = 6, zero = 0, nremed = 1, madded = 8, mark = 5, nhash = 1;
    int nadded = 0;
    newcavedge(izor, &ip, &nnode, &nconi, &zero, &zero, &zero, &zero, lpoib.data(), bconi.data(),
               fanew.data(), fsnew.data(), lfnew.data(), &zero, nullptr, nullptr, fmarkl.data(),
               &zero, nullptr, &mark, pmark.data(), &nhash, &zero, &zero, head.data(), list.data(),
               lifa.data(), &nremed, remedg.data(), &zero, nullptr, &madded, &nadded, addedg.data(),
               &ierro);
    EXPECT_EQ(pmark[a - 1], mark);
    EXPECT_EQ(pmark[b - 1], mark);
    if (clash) {
      EXPECT_EQ(ierro, kInsRidgeClash);
      EXPECT_EQ(c.hash_edges(), before);
    } else {
      EXPECT_EQ(ierro, 0);
      EXPECT_EQ(nadded, 2);
      for (const int v : {a, b}) {
        int p = std::min(v, ip), q = std::max(v, ip), fnd = 0, ref = 0;
        glofndrefefr(izor, &p, &q, &fnd, &ref);
        EXPECT_EQ(c.d.type_of(v, ip), 1);
        EXPECT_EQ(ref, 7);
      }
    }
  }
}

TEST(KrCavedgtyp, TypeFromTheNewSurfaceFacesOnTheEdge) {
  // Surface faces 1..4, volume faces beyond.
  int nhash = 4, mlist = 32, nlist = 0, nlifa = 0;
  std::vector<int> head(4), list(6 * 32), lifa(3 * 32);
  kr_inihshefr2(&nhash, &nlist, &nlifa, head.data());
  const int entries[][3] = {{1, 2, 1}, {1, 2, 2}, {1, 2, 6}, {2, 3, 1},
                            {3, 4, 1}, {3, 4, 2}, {3, 4, 3}, {5, 6, 7}};
  for (const auto& e : entries) {
    int a = e[0], b = e[1], f = e[2], ie = 1, typ = 0, icnt = 0, ierro = 0;
    kr_addhshefr2(&a, &b, &f, &ie, &typ, &nhash, &mlist, &nlist, &nlifa, head.data(), list.data(),
                  lifa.data(), &icnt, &ierro);
    ASSERT_EQ(ierro, 0);
  }
  const int nfnews = 4;
  const int cases[][4] = {{2, 1, 0, 0}, {2, 3, 1, 0}, {4, 3, 2, 0}, {5, 6, 0, 1}, {7, 8, 0, 1}};
  for (const auto& t : cases) {
    int typ = -1, ierro = -1;
    kr_cavedgtyp(t, &nfnews, &nhash, &nlist, &nlifa, head.data(), list.data(), lifa.data(), &typ,
                 &ierro);
    EXPECT_EQ(typ, t[2]) << t[0] << " " << t[1];
    EXPECT_EQ(ierro, t[3]) << t[0] << " " << t[1];
  }
}

TEST(Adapline, EachLineEndKeepsItsSide) {
  const std::vector<int> linep = {10, 11, 11, 12};
  const int ip = 20, nline = 2, mark = 3;
  std::vector<int> pmark(30, 0), lnewp(2 * 8);
  int nlnew = 0, ierro = 0;
  for (const int mlnew : {8, 3}) {
    capture_stdout([&] {
      adapline(&ip, &ip, &nline, linep.data(), &mark, pmark.data(), &mlnew, &nlnew, lnewp.data(),
               &ierro);
    });
    for (int v : linep) EXPECT_EQ(pmark[v - 1], mark);
    if (mlnew == 8) {
      EXPECT_EQ(ierro, 0);
      EXPECT_EQ(std::vector<int>(lnewp.begin(), lnewp.begin() + 2 * nlnew),
                (std::vector<int>{10, 20, 20, 11, 11, 20, 20, 12}));
    } else {
      EXPECT_EQ(ierro, 118);
      EXPECT_EQ(nlnew, 3);
    }
  }
}

}  // namespace
}  // namespace dravik::test
