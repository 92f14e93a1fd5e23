#include "core/kernel/layers/layer_insertion_mono/column_colours.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_insertion_mono/interface_faces.h"
#include "prism_column.h"

namespace dravik::test {
namespace {

TEST(ColumnColoursNext, MiddleAndTopOfAColumn) {
  struct Case {
    const char* what;
    std::function<void(PrismColumn&)> change;
    std::vector<int> want;  // colours of base, middle, top
  };
  const std::vector<Case> cases = {
      {"whole column", [](PrismColumn&) {}, {0, 1, 1}},
      {"three base points under one apex",
       [](PrismColumn& c) { c.blnxt = {6, 6, 6, 0, 0, 0, 0}; },
       {0, 0, 0}},
      {"a top at a third level", [](PrismColumn& c) { c.colpoi[5 - 1] = 3; }, {0, 0, 0}},
      {"three lower points in the middle", [](PrismColumn& c) { c.colpoi[5 - 1] = 1; }, {0, 0, 0}},
      {"a top outside the column", [](PrismColumn& c) { c.blnxt[0] = 7; }, {0, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PrismColumn c;
    k.change(c);
    const int ilayer = 1, ie = 1, ivoy = c.local(1, 6), idiag = 0;
    blcolortetnxt(&c.nnode, &ilayer, &c.npoin, &c.nelem, c.blprv.data(), c.blnxt.data(),
                  c.colpoi.data(), c.intmat.data(), c.esuel.data(), c.coltet.data(), &ie, &ivoy,
                  &idiag);
    EXPECT_EQ(c.coltet, k.want);
  }
}

TEST(ColumnColoursNext, DeletedNeighbourIsReported) {
  PrismColumn c;
  c.intmat[4 * 2] = -c.intmat[4 * 2];  // the top tetrahedron deleted
  const int ilayer = 1, ie = 1, ivoy = c.local(1, 6), idiag = 0;
  const std::string out = capture_stdout([&] {
    blcolortetnxt(&c.nnode, &ilayer, &c.npoin, &c.nelem, c.blprv.data(), c.blnxt.data(),
                  c.colpoi.data(), c.intmat.data(), c.esuel.data(), c.coltet.data(), &ie, &ivoy,
                  &idiag);
  });
  EXPECT_EQ(c.coltet, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(out, "  ## ERROR: BLCOLORTET: WRONG DATA BASE            3\n  INVALID NEIGBHOR \n");
}

}  // namespace
}  // namespace dravik::test

namespace dravik::test {
namespace {

TEST(UpdateBaseMono, ColumnsStandingOnTheFrontPoint) {
  struct Case {
    const char* what;
    std::vector<int> blnxt, blprv, want;
  };
  const std::vector<Case> cases = {
      {"linked column", {4, 5, 6, 0, 0, 0, 0}, {0, 0, 0, 1, 2, 3, 0}, {1, 1, 1}},
      {"apex linked to nothing: its base tetrahedron only",
       {4, 5, 0, 0, 0, 0, 0},
       {0, 0, 0, 1, 2, 0, 0},
       {1, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PrismColumn c;
    c.blnxt = k.blnxt;
    c.blprv = k.blprv;
    std::vector<int> base = {1, 1, 1, 3, 2, 1, 0}, fbase(7, 0), lpoib(7, 0), bface(4, 0);
    std::vector<int> tmark(3, 0), pmark(7, 0), colfac(1, 0), elsup(100), ilsup(100);
    int ilayer = 1, iblnd = 0, nboun = 0, nface = 0, ip = 1, mnor = 0, mark = 1, mesup = 100;
    int nesup = 0;
    updatebasemono(&ilayer, &iblnd, &c.nnode, &c.npoin, &nboun, &c.nelem, &c.nelem, &nface, &nface,
                   &ip, &mnor, c.colpoi.data(), c.blprv.data(), c.blnxt.data(), lpoib.data(),
                   base.data(), fbase.data(), c.intmat.data(), c.esuel.data(), c.coltet.data(),
                   bface.data(), colfac.data(), &mark, pmark.data(), tmark.data(), &mesup, &nesup,
                   elsup.data(), ilsup.data());
    EXPECT_EQ(c.coltet, k.want);
    // Links only: nothing coloured.
    PrismColumn d;
    iblnd = 1;
    updatebasemono(&ilayer, &iblnd, &d.nnode, &d.npoin, &nboun, &d.nelem, &d.nelem, &nface, &nface,
                   &ip, &mnor, d.colpoi.data(), d.blprv.data(), d.blnxt.data(), lpoib.data(),
                   base.data(), fbase.data(), d.intmat.data(), d.esuel.data(), d.coltet.data(),
                   bface.data(), colfac.data(), &mark, pmark.data(), tmark.data(), &mesup, &nesup,
                   elsup.data(), ilsup.data());
    EXPECT_EQ(d.coltet, (std::vector<int>{0, 0, 0}));
  }
}

}  // namespace
}  // namespace dravik::test

namespace dravik::test {
namespace {

TEST(EdgeColours, TetrahedronStandingOnAFrontEdge) {
  // The middle tetrahedron (a, b, c', b') of the column on the front edge (a, b).
  struct Case {
    const char* what;
    std::function<void(PrismColumn&)> change;
    std::vector<int> edge;
    int want;
  };
  const std::vector<Case> cases = {
      {"c' stands over c, off the edge", [](PrismColumn&) {}, {1, 2}, 0},
      {"both tops over the edge", [](PrismColumn& c) { c.blprv[6 - 1] = 1; }, {1, 2}, 1},
      {"a vertex of no layer",
       [](PrismColumn& c) { c.blprv[6 - 1] = 1, c.colpoi[6 - 1] = 0; },
       {1, 2},
       0},
      {"a layer point off the edge", [](PrismColumn& c) { c.blprv[6 - 1] = 1; }, {1, 3}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PrismColumn c;
    k.change(c);
    const int ilayer = 1, ie = 2, npd = 2, idiag = 0;
    blcoloredgtet2(&c.nnode, &ilayer, &c.npoin, &c.nelem, c.blprv.data(), c.blnxt.data(),
                   c.colpoi.data(), c.intmat.data(), c.esuel.data(), c.coltet.data(), &ie, &npd,
                   k.edge.data(), &idiag);
    EXPECT_EQ(c.coltet, (std::vector<int>{0, k.want, 0}));
    if (k.edge[1] != 2) continue;  // the trace routine knows no edge
    PrismColumn d;
    k.change(d);
    const std::string out = capture_stdout([&] {
      blcoloredgtet(&d.nnode, &ilayer, &d.npoin, &d.nelem, d.blprv.data(), d.blnxt.data(),
                    d.colpoi.data(), d.intmat.data(), d.esuel.data(), d.coltet.data(), &ie, &idiag);
    });
    EXPECT_EQ(d.coltet, (std::vector<int>{0, k.want, 0}));
    const bool two_and_two = d.colpoi[6 - 1] != 0;
    int heres = 0;
    for (size_t at = out.find(" here \n"); at != std::string::npos;
         at = out.find(" here \n", at + 1))
      ++heres;
    EXPECT_EQ(heres, two_and_two ? 1 + k.want : 0);
  }
}

}  // namespace
}  // namespace dravik::test
