#include "core/kernel/layers/normal_links/layer_arrays.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace dravik::layer;

// Two wall vertices (3 and 5 of a 6-vertex mesh), the first with two normals, the second with one.
struct TwoPoints {
  LayerStorage store{layer_capacities(4, 3, 10), 6, 4, 10};
  LayerArrays& a = store.arrays();
  TwoPoints() {
    *a.nplay = 2;
    *a.nlnor = 3;
    a.point(kPointVertex, 1) = 3;
    a.point(kPointNormalCount, 1) = 2;
    a.point(kPointFirstNormal, 1) = 1;
    a.point(kPointFirstNormal + 1, 1) = 2;
    a.point(kPointVertex, 2) = 5;
    a.point(kPointNormalCount, 2) = -1;  // frozen
    a.point(kPointFirstNormal, 2) = 3;
    a.bllnk[3 - 1] = 1;
    a.bllnk[5 - 1] = 2;
    a.normal(kNormalBase, 1) = 3;
    a.normal(kNormalBase, 2) = 3;
    a.normal(kNormalBase, 3) = 5;
  }
};

TEST(LayerArrays, CapacitiesFollowTheBoundaryPointsLayersAndBody) {
  const Capacities c = layer_capacities(100, 4, 30);
  EXPECT_EQ(c.mldat, 9);
  EXPECT_EQ(c.nlcob, 6);
  EXPECT_EQ(c.mplay, 100);
  EXPECT_EQ(c.mlnor, 300);
  EXPECT_EQ(c.mpris, 120);
  EXPECT_EQ(max_normals(c.mldat), 5);
  EXPECT_EQ(layer_capacities(100, 4, 30, true).mldat, 8);
}

TEST(LayerArrays, ConsistentRecordsPassAndAFrozenPointKeepsItsNormals) {
  TwoPoints t;
  EXPECT_EQ(layer_arrays_fault(t.a, 6), nullptr);
  EXPECT_TRUE(t.a.frozen(2));
  EXPECT_EQ(t.a.normal_count(2), 1);
  // A dropped normal (0) is no fault.
  t.a.point(kPointFirstNormal + 1, 1) = 0;
  EXPECT_EQ(layer_arrays_fault(t.a, 6), nullptr);
}

TEST(LayerArrays, EachBrokenInvariantIsNamed) {
  struct Case {
    const char* what;
    void (*breakit)(LayerArrays&);
    const char* fault;
  };
  const Case cases[] = {
      {"link of the vertex", [](LayerArrays& a) { a.bllnk[3 - 1] = 2; }, "bllnk"},
      {"stray link", [](LayerArrays& a) { a.bllnk[6 - 1] = 1; }, "bllnk names"},
      {"normal on another vertex", [](LayerArrays& a) { a.normal(kNormalBase, 2) = 5; },
       "stand on"},
      {"too many normals", [](LayerArrays& a) { a.point(kPointNormalCount, 1) = 6; },
       "more normals"},
      {"count above capacity", [](LayerArrays& a) { *a.nplay = 5; }, "mplay"},
  };
  for (const Case& c : cases) {
    TwoPoints t;
    c.breakit(t.a);
    const char* f = layer_arrays_fault(t.a, 6);
    ASSERT_NE(f, nullptr) << c.what;
    EXPECT_NE(std::string(f).find(c.fault), std::string::npos) << c.what << ": " << f;
  }
}

}  // namespace
