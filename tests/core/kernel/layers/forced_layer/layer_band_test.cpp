// Layer-band membership on one prism: base triangle 1 2 3 (colour 1), its top 4 5 6 (colour 2,
// ledg2(1) = 4, ledg2(2) = 5, ledg2(3) = 6). Its three tetrahedra are in the band whichever
// rule (three, two or one base vertices) decides; inconsistent colours and a broken base end
// the run.
#include "core/kernel/layers/forced_layer/layer_band.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"

namespace {

struct Prism {
  std::vector<double> coord = std::vector<double>(18, 0.0);
  // Face 1 is the base; face 2 a neighbour across edge 1-2 holding the vertex 7.
  std::vector<int> bface = {1, 2, 3, 0, 2, 1, 7, 0};
  std::vector<int> fsufa = {0, 0, 2, 0, 0, 0, 1, 0};
  std::vector<int> fmark = std::vector<int>(2, 0);
  std::vector<int> basefr = {1, 1, 1, 0, 0, 0, 2};
  std::vector<int> colpoi = {1, 1, 1, 2, 2, 2, 1};
  std::vector<int> ledg2 = {4, 5, 6, 0, 0, 0, 0};
  int mark = 0;

  int in_band(std::vector<int> tet) {
    const int three = 3, four = 4, np = 7, ne = 1, nf = 2, l1 = 1, l2 = 2;
    int ans = -1;
    isinbl(&three, &four, &np, &ne, &nf, coord.data(), tet.data(), bface.data(), fsufa.data(),
           fmark.data(), &mark, basefr.data(), colpoi.data(), ledg2.data(), &l1, &l2, &ans);
    return ans;
  }
};

TEST(LayerBand, TheThreeTetrahedraOfAPrismAndTheirNeighbours) {
  Prism p;
  const struct {
    std::vector<int> tet;
    int ans;
  } cases[] = {
      {{1, 2, 3, 6}, 1},  // three base vertices, 6 above 3
      {{1, 2, 6, 5}, 1},  // two base vertices: face 1 links 2->5, 3->6, one off the edge
      {{1, 4, 5, 6}, 1},  // one base vertex: the whole top over face 1
      {{3, 4, 5, 6}, 1},  // ... from any base vertex
      {{1, 2, 5, 4}, 0},  // both links on the base edge: not a prism tetrahedron
      {{1, 2, 3, 7}, 0},  // four base vertices
      {{1, 2, 7, 4}, 1},  // three base vertices (7 too): 4 is above 1
      {{2, 3, 7, 4}, 0},  // three base vertices, 4 above none of them
      {{0, 2, 3, 4}, 0},  // a removed vertex
  };
  for (const auto& c : cases)
    EXPECT_EQ(p.in_band(c.tet), c.ans) << c.tet[0] << c.tet[1] << c.tet[2] << c.tet[3];
  // Colour 0 anywhere: out at once.
  p.colpoi[5] = 0;
  EXPECT_EQ(p.in_band({1, 2, 3, 6}), 0);
  // Four vertices of the upper layer: above the band, not in it.
  Prism q;
  q.colpoi[6] = 2;
  EXPECT_EQ(q.in_band({4, 5, 6, 7}), 0);
}

TEST(LayerBand, TwoBaseVerticesLookAcrossTheirEdge) {
  // Face 2 is (2, 1, 7), across edge 1-2 from face 1; 8 above 7. For the tetrahedron 1 2 8 4,
  // face 1 (the first face around 1 holding 2) has one link only (1->4): face 2 decides.
  Prism p;
  p.coord.resize(24, 0.0);
  p.colpoi.push_back(2);
  p.ledg2[6] = 8;
  p.ledg2.push_back(0);
  p.basefr.push_back(0);
  const int three = 3, four = 4, np = 8, ne = 1, nf = 2, l1 = 1, l2 = 2;
  std::vector<int> tet = {1, 2, 8, 4};
  int ans = -1;
  isinbl(&three, &four, &np, &ne, &nf, p.coord.data(), tet.data(), p.bface.data(), p.fsufa.data(),
         p.fmark.data(), &p.mark, p.basefr.data(), p.colpoi.data(), p.ledg2.data(), &l1, &l2, &ans);
  EXPECT_EQ(ans, 1);
}

TEST(LayerBand, RangeMarksTheBandElements) {
  Prism p;
  const std::vector<int> tets = {1, 2, 3, 6, 0, 0, 0, 0, 1, 2, 5, 4, 1, 4, 5, 6};
  std::vector<int> coltet = {0, 7, 0, 0};
  std::vector<double> qelem(4, -5);
  const int three = 3, four = 4, six = 6, np = 7, ne = 4, nf = 2, one = 1, l1 = 1, l2 = 2;
  int ncol = -1;
  quabl(&three, &four, &six, &np, &ne, &nf, &one, &ne, tets.data(), p.coord.data(), p.bface.data(),
        p.fsufa.data(), p.fmark.data(), &p.mark, p.basefr.data(), p.colpoi.data(), coltet.data(),
        p.ledg2.data(), &l1, &l2, qelem.data(), &ncol, nullptr);
  EXPECT_EQ(ncol, 2);
  EXPECT_EQ(qelem, (std::vector<double>{1, -5, 0, 1}));
  EXPECT_EQ(coltet, (std::vector<int>{1, 7, 0, 1}));
}

TEST(LayerBand, InconsistentDataEndsTheRun) {
  Prism p;
  const std::vector<int> top = {4, 5, 6, 7};  // no base vertex, not all on top: 7 is base...
  p.colpoi[6] = 3;                            // ...so give 7 a third colour
  const int three = 3, four = 4, np = 7, ne = 1, nf = 2, l1 = 1, l2 = 2;
  int ans = -1, code = 0;
  std::string out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      isinbl(&three, &four, &np, &ne, &nf, p.coord.data(), top.data(), p.bface.data(),
             p.fsufa.data(), p.fmark.data(), &p.mark, p.basefr.data(), p.colpoi.data(),
             p.ledg2.data(), &l1, &l2, &ans);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_ERROR);
  EXPECT_EQ(out.rfind("  ## ERROR: THIS CASE SHOULD NOT EXIT \n", 0), 0u) << out;
  EXPECT_NE(out.find(" ntyp2 "), std::string::npos);

  // A base vertex without a base face: its ball cannot be taken.
  p.basefr[0] = 0;
  const std::vector<int> one_base = {1, 4, 5, 6};
  out = dravik::test::capture_stdout([&] {
    code = dravik::test::host_jump([&] {
      isinbl(&three, &four, &np, &ne, &nf, p.coord.data(), one_base.data(), p.bface.data(),
             p.fsufa.data(), p.fmark.data(), &p.mark, p.basefr.data(), p.colpoi.data(),
             p.ledg2.data(), &l1, &l2, &ans);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find("  ## ERROR: ISINBL: CANNOT GET BALLFR OF POINT "), std::string::npos) << out;
}

}  // namespace
