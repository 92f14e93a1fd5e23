// Entity type codes: node counts against lattice enumeration, the per-code tables and their
// refusals with messages, solution kinds, and the node orderings, row by row as published for
// degrees 1 to 4 and by their structure up to degree 10.
#include "utils/nub_interface/entity_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/kernel/base/highorder/solid_orderings.h"
#include "published_orderings.h"

namespace {

enum Shape { kEdge, kTriangle, kQuadrilateral, kTetrahedron, kHexahedron, kPyramid, kPrism };

// Lattice points of the shape at degree k, counted one by one.
int count_lattice(Shape s, int k) {
  int n = 0;
  for (int a = 0; a <= k; ++a)
    for (int b = 0; b <= k; ++b)
      for (int c = 0; c <= k; ++c) switch (s) {
          case kEdge:
            n += b == 0 && c == 0;
            break;
          case kTriangle:
            n += c == 0 && a + b <= k;
            break;
          case kQuadrilateral:
            n += c == 0;
            break;
          case kTetrahedron:
            n += a + b + c <= k;
            break;
          case kHexahedron:
            n += 1;
            break;
          case kPyramid:
            n += a <= k - c && b <= k - c;
            break;
          case kPrism:
            n += a + b <= k;
            break;  // c is the height
        }
  return n;
}

TEST(EntityTypes, NodeAndVertexCounts) {
  NubIntStatus st;
  const int vertices[7] = {2, 3, 4, 4, 8, 5, 6};
  struct Linear {
    int code;
    Shape s;
  } linear[] = {{3, kEdge},    {4, kTriangle}, {6, kQuadrilateral}, {7, kTetrahedron},
                {8, kPyramid}, {9, kPrism},    {10, kHexahedron}};
  for (const Linear& l : linear) {
    EXPECT_EQ(nub_Typ2Siz(l.code, &st), count_lattice(l.s, 1)) << l.code;
    EXPECT_EQ(nub_Typ2SizElt(l.code, &st), vertices[l.s]);
    EXPECT_EQ(nub_Typ2Deg(l.code), 1);
  }
  int seen = 7;
  for (int k = 2; k <= 10; ++k)
    for (int s = 0; s < 7; ++s) {
      const int code = (k <= 5 ? 11 : 12) + 7 * (k - 2) + s;
      EXPECT_EQ(nub_Typ2Siz(code, &st), count_lattice(Shape(s), k)) << code;
      EXPECT_EQ(nub_Typ2SizElt(code, &st), vertices[s]) << code;
      EXPECT_EQ(nub_Typ2Deg(code), k <= 4 ? k : 0) << code;
      ++seen;
    }
  EXPECT_EQ(seen, 70);  // every code 3 to 74 but 5 and 39
  for (int code : {-1, 0, 1, 2, 5, 39, 75, 100}) {
    std::snprintf(st.ErrMsg, sizeof st.ErrMsg, "untouched");
    EXPECT_EQ(nub_Typ2Siz(code, &st), 0);
    EXPECT_EQ(std::string(st.ErrMsg),
              " nub_Typ2Siz is undefined for Typ " + std::to_string(code) + " !\n");
    EXPECT_EQ(nub_Typ2SizElt(code, &st), 0);
    EXPECT_EQ(std::string(st.ErrMsg),
              " nub_Typ2SizElt is undefined for Typ " + std::to_string(code) + " !\n");
  }
  EXPECT_EQ(nub_Typ2Siz(1, nullptr), 0);  // no record: silent
  EXPECT_EQ(nub_Typ2Deg(32), 0);
  EXPECT_EQ(nub_Typ2Siz(38, &st), count_lattice(kPrism, 5));
  EXPECT_EQ(nub_Typ2Siz(40, &st), 7);  // degree-6 edge
}

TEST(EntityTypes, LabelsGettersAndKinds) {
  EXPECT_EQ(nub_GetNumberOfTypes(), 39);
  EXPECT_STREQ(nub_GetTypeString(0), " Any       type   ");
  EXPECT_STREQ(nub_GetTypeString(15), " Q2 Hexahedra     ");
  EXPECT_STREQ(nub_GetTypeString(39), " Reference        ");
  for (int code : {2, 5, 32, 38, 40, -3}) EXPECT_STREQ(nub_GetTypeString(code), "unknown type");
  for (int code = 0; code <= 39; ++code) {
    const std::string l = nub_GetTypeString(code);
    if (l != "unknown type") {
      EXPECT_EQ(l.size(), 18u);
      EXPECT_EQ(l[0], ' ');
    }
  }
  const int getters[] = {nub_GetAnyType(),
                         nub_GetVertexType(),
                         nub_GetEdgeType(),
                         nub_GetTriangleType(),
                         nub_GetQuadrilateralType(),
                         nub_GetTetrahedronType(),
                         nub_GetPyramidType(),
                         nub_GetPrismType(),
                         nub_GetHexahedronType(),
                         nub_GetP2EdgeType(),
                         nub_GetP2TriangleType(),
                         nub_GetQ2QuadrilateralType(),
                         nub_GetP2TetrahedronType(),
                         nub_GetQ2HexahedronType(),
                         nub_GetP2PyramidType(),
                         nub_GetP2PrismType(),
                         nub_GetP3EdgeType(),
                         nub_GetP3TriangleType(),
                         nub_GetQ3QuadrilateralType(),
                         nub_GetP3TetrahedronType(),
                         nub_GetQ3HexahedronType(),
                         nub_GetP3PyramidType(),
                         nub_GetP3PrismType(),
                         nub_GetP4EdgeType(),
                         nub_GetP4TriangleType(),
                         nub_GetQ4QuadrilateralType(),
                         nub_GetP4TetrahedronType(),
                         nub_GetQ4HexahedronType(),
                         nub_GetP4PyramidType(),
                         nub_GetP4PrismType(),
                         nub_GeRefType()};
  const int want[] = {0,  1,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                      18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 39};
  for (int i = 0; i < 31; ++i) EXPECT_EQ(getters[i], want[i]) << i;

  NubIntStatus st;
  const int sol[][2] = {{3, 100},  {4, 101},  {6, 102},  {7, 103},  {8, 104},  {9, 105},
                        {10, 106}, {11, 107}, {12, 108}, {13, 109}, {14, 110}, {15, 113},
                        {16, 111}, {17, 112}, {18, 114}, {19, 115}, {20, 116}, {21, 117},
                        {22, 120}, {23, 118}, {24, 119}, {25, 121}, {26, 122}, {27, 123},
                        {28, 124}, {29, 127}, {30, 125}, {31, 126}};
  for (const auto& p : sol) {
    EXPECT_EQ(nub_EntTyp2SolTyp(p[0], &st), p[1]) << p[0];
    // Back at the kind's own degree.
    EXPECT_EQ(nub_SolTyp2EntTyp(p[1], nub_Typ2Deg(p[0])), p[0]);
    EXPECT_EQ(nub_SolTyp2NbrNod(p[1], nub_Typ2Deg(p[0])), nub_Typ2Siz(p[0], &st));
  }
  EXPECT_EQ(nub_EntTyp2SolTyp(32, &st), 0);
  EXPECT_STREQ(st.ErrMsg, " nub_EntTyp2SolTyp is undefined for Typ 32 !\n");
  EXPECT_EQ(nub_SolTyp2EntTyp(101, 3), 19);
  EXPECT_EQ(nub_SolTyp2EntTyp(104, 10), 73);
  EXPECT_EQ(nub_SolTyp2EntTyp(127, 5), 36);
  EXPECT_EQ(nub_SolTyp2EntTyp(101, 0), 0);
  EXPECT_EQ(nub_SolTyp2EntTyp(101, 11), 0);
  EXPECT_EQ(nub_SolTyp2EntTyp(99, 2), 0);
  EXPECT_EQ(nub_SolTyp2NbrNod(103, 0), 1);
  EXPECT_EQ(nub_SolTyp2NbrNod(128, 2), 0);
  const int bez[][2] = {{3, 2},  {6, 2},  {11, 2}, {20, 2}, {4, 3},  {8, 3}, {10, 3},
                        {22, 3}, {30, 3}, {7, 4},  {9, 4},  {24, 4}, {31, 4}};
  for (const auto& p : bez) EXPECT_EQ(nub_Typ2NbrBezCoe(p[0], &st), p[1]) << p[0];
  EXPECT_EQ(nub_Typ2NbrBezCoe(32, &st), 0);
  EXPECT_STREQ(st.ErrMsg, " nub_Typ2NbrBezCoe is undefined for Typ 32 !\n");
}

TEST(EntityTypes, OrderingsAsPublished) {
  NubIntStatus st;
  for (const auto& t : nub_test::published_orderings()) {
    const int* rows = nub_Typ2Ordering(t.code, &st);
    ASSERT_NE(rows, nullptr) << t.name;
    ASSERT_EQ(nub_Typ2Siz(t.code, &st), t.nodes) << t.name;
    for (size_t i = 0; i < t.rows.size(); ++i) EXPECT_EQ(rows[i], t.rows[i]) << t.name << " " << i;
  }
  EXPECT_EQ(nub_test::published_orderings().size(), 28u);
  EXPECT_EQ(nub_Typ2Ordering(12, nullptr), nullptr);
  EXPECT_EQ(nub_Typ2Ordering(32, &st), nullptr);
  EXPECT_STREQ(st.ErrMsg, " nub_Typ2Ordering is undefined for Typ 32 !\n");
  EXPECT_EQ(nub_Typ2Ordering(5, &st), nullptr);
}

// Up to degree 10: every lattice point exactly once, the element's vertices first, the interior
// layers of the prism from both ends inwards.
TEST(EntityTypes, OrderingsUpToDegreeTen) {
  namespace ho = dravik::highorder;
  for (int k = 1; k <= 10; ++k) {
    const auto& q = ho::kQuadrilateralOrderings[k];
    const auto& h = ho::kHexahedronOrderings[k];
    const auto& p = ho::kPyramidOrderings[k];
    const auto& r = ho::kPrismOrderings[k];
    ASSERT_EQ(q.nodes, count_lattice(kQuadrilateral, k));
    ASSERT_EQ(h.nodes, count_lattice(kHexahedron, k));
    ASSERT_EQ(p.nodes, count_lattice(kPyramid, k));
    ASSERT_EQ(r.nodes, count_lattice(kPrism, k));
    std::set<std::vector<int>> sq, sh, sp, sr;
    for (int n = 0; n < q.nodes; ++n) sq.insert({q.index[n].begin(), q.index[n].end()});
    for (int n = 0; n < h.nodes; ++n) {
      sh.insert({h.index[n].begin(), h.index[n].end()});
      for (int c : h.index[n]) ASSERT_TRUE(c >= 0 && c <= k);
    }
    for (int n = 0; n < p.nodes; ++n) {
      const auto& v = p.index[n];
      ASSERT_TRUE(v[2] >= 0 && v[0] >= 0 && v[1] >= 0 && v[0] <= k - v[2] && v[1] <= k - v[2]);
      sp.insert({v.begin(), v.end()});
    }
    for (int n = 0; n < r.nodes; ++n) {
      const auto& v = r.index[n];
      ASSERT_EQ(v[0] + v[1] + v[2], k);
      sr.insert({v.begin(), v.end()});
    }
    EXPECT_EQ(int(sq.size()), q.nodes) << k;
    EXPECT_EQ(int(sh.size()), h.nodes) << k;
    EXPECT_EQ(int(sp.size()), p.nodes) << k;
    EXPECT_EQ(int(sr.size()), r.nodes) << k;
    EXPECT_EQ(h.index[6], (std::array<int, 3>{k, k, k}));
    EXPECT_EQ(p.index[4], (std::array<int, 3>{0, 0, k}));
    EXPECT_EQ(r.index[5], (std::array<int, 4>{0, 0, k, k}));
  }
  // Degree 6 prism: interior layers at heights 1, 5, 2, 4, 3 (three nodes each, T(3) + 1 has 10).
  const auto& r6 = ho::kPrismOrderings[6];
  std::vector<int> heights;
  for (int n = r6.nodes - 50; n < r6.nodes; n += 10) heights.push_back(r6.index[n][3]);
  EXPECT_EQ(heights, (std::vector<int>{1, 5, 2, 4, 3}));
}

}  // namespace
