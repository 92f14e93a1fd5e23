#include "core/kernel/volume/volume_services/filter_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "capture.h"

namespace {

TEST(FilterRecord, NewAndFreeSetUpAndReleaseTheArrays) {
  EXPECT_EQ(dravik_newoctree(nullptr), 1);
  EXPECT_EQ(dravik_freeoctree(nullptr), 1);
  DravikOctree oct{};
  oct.lclop = nullptr;
  ASSERT_EQ(dravik_newoctree(&oct), 0);
  EXPECT_EQ(oct.nocta, 0);
  EXPECT_EQ(oct.ndimn, 3);
  EXPECT_EQ(oct.npocr, 6);
  EXPECT_EQ(oct.mclop, 60001);
  EXPECT_EQ(oct.mocta, 3000002);
  EXPECT_EQ(oct.npoci, 11);
  EXPECT_NE(oct.locta, nullptr);
  EXPECT_NE(oct.rocta, nullptr);
  EXPECT_EQ(oct.lclop, nullptr);
  EXPECT_EQ(oct.lclo1, nullptr);
  EXPECT_EQ(oct.loctp, nullptr);
  // The far ends of both arrays are there.
  oct.locta[11 * 3000002 - 1] = 1;
  oct.rocta[6 * 3000002 - 1] = 1.0;
  EXPECT_EQ(dravik_freeoctree(&oct), 0);
  EXPECT_EQ(oct.locta, nullptr);
  EXPECT_EQ(oct.rocta, nullptr);
  EXPECT_EQ(dravik_freeoctree(&oct), 0);
}

TEST(FilterRecord, TheFilterCallsWorkThroughTheRecord) {
  DravikOctree oct{};
  ASSERT_EQ(dravik_newoctree(&oct), 0);
  const double bb[6] = {0, 10, 0, 10, 0, 10};
  ASSERT_EQ(dravik_emptypoifilter(&oct, bb), 0);
  EXPECT_EQ(oct.nocta, 1);
  std::vector<double> coord;
  for (int i = 0; i < 30; ++i) coord.insert(coord.end(), {0.3 * i, 9.0 - 0.3 * i, 5.0});
  for (int ip = 1; ip <= 30; ++ip) ASSERT_EQ(dravik_inspoifilter(&oct, 30, coord.data(), ip), 0);
  EXPECT_GT(oct.nocta, 1);
  int ikeep = 0, iclos = 0;
  double dmin = 0;
  EXPECT_EQ(dravik_keeppoint(&oct, 30, coord.data(), &coord[3 * 12], &ikeep), 0);
  EXPECT_EQ(ikeep, -13);
  const double near13[3] = {coord[36] + 0.01, coord[37], coord[38]};
  EXPECT_EQ(dravik_keeppoint(&oct, 30, coord.data(), near13, &ikeep), 0);
  EXPECT_EQ(ikeep, 1);
  EXPECT_EQ(dravik_keepcloser(&oct, 30, coord.data(), near13, &iclos, &dmin), 0);
  EXPECT_EQ(iclos, 13);
  EXPECT_NEAR(dmin, 1e-4, 1e-12);
  // Starting over keeps the arrays.
  int* locta = oct.locta;
  ASSERT_EQ(dravik_emptypoifilter(&oct, bb), 0);
  EXPECT_EQ(oct.locta, locta);
  EXPECT_EQ(dravik_keepcloser(&oct, 30, coord.data(), near13, &iclos, &dmin), 0);
  EXPECT_EQ(iclos, 0);
  EXPECT_EQ(dmin, 1e30);
  EXPECT_EQ(dravik_freeoctree(&oct), 0);
}

TEST(FilterRecord, ARecordWithoutArraysIsRefused) {
  DravikOctree oct{};
  const double bb[6] = {0, 1, 0, 1, 0, 1}, p[3] = {0, 0, 0};
  int ikeep = 7, iclos = 7;
  double dmin = 7;
  for (DravikOctree* o : {static_cast<DravikOctree*>(nullptr), &oct}) {
    EXPECT_EQ(dravik_emptypoifilter(o, bb), 1);
    EXPECT_EQ(dravik_inspoifilter(o, 1, p, 1), 1);
    EXPECT_EQ(dravik_keeppoint(o, 1, p, p, &ikeep), 1);
    EXPECT_EQ(dravik_keepcloser(o, 1, p, p, &iclos, &dmin), 1);
  }
}

}  // namespace
