// The insertion order of the generators on small point sets: coincident points are dropped with
// a pointer to their kept twin, points already in the mesh come last, and the twin test scales
// with the size of the point set.
#include "core/kernel/generation/meshers/insertion_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

struct Order {
  std::vector<int> lpins, lplvl, base, pmark;
  int mark = 0;
  std::string out;
};

// coord: 3 per point; base and lpoib per point.
Order sort_points(const std::vector<double>& coord, std::vector<int> base,
                  std::vector<int> lpoib = {}, int verbosity = 0) {
  const int ndimn = 3, nnode = 4, nopt = 300, npoci = 11, npocr = 6, nelem = 0;
  const int npoin = static_cast<int>(coord.size() / 3);
  if (lpoib.empty()) lpoib.assign(static_cast<std::size_t>(npoin), 0);
  const int mocta = npoin + 8;
  std::vector<int> iopt(300, 0), locta(11 * static_cast<std::size_t>(mocta)), intmat(4);
  std::vector<double> rocta(6 * static_cast<std::size_t>(mocta)), met(6);
  iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbosity;
  Order o;
  o.base = std::move(base);
  o.pmark.assign(static_cast<std::size_t>(npoin) + 1, 0);
  o.lpins.assign(static_cast<std::size_t>(npoin) + 1, 0);
  o.lplvl.assign(static_cast<std::size_t>(npoin) + 1, 0);
  o.mark = 7;
  int nocta = 0, npins = -1;
  o.out = capture_stdout([&] {
    kr_sortinsert(&nopt, iopt.data(), &ndimn, &nnode, &npoin, &nelem, coord.data(), met.data(),
                  lpoib.data(), o.base.data(), intmat.data(), &o.mark, o.pmark.data(), &npoci,
                  &npocr, &mocta, &nocta, locta.data(), rocta.data(), &npins, o.lplvl.data(),
                  o.lpins.data());
  });
  o.lpins.resize(static_cast<std::size_t>(npins));
  o.pmark.resize(static_cast<std::size_t>(npoin));
  return o;
}

TEST(SortInsert, CoincidentPointsWithoutBaseKeepTheFirst) {
  // Points 2, 4 and 5 coincide; 1 and 3 are apart.
  const std::vector<double> c = {0, 0, 0, 0.5, 0.5, 0, 1, 1, 1, 0.5, 0.5, 0, 0.5, 0.5, 0};
  const Order o = sort_points(c, {0, 0, 0, 0, 0});
  EXPECT_EQ(o.lpins, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(o.base, (std::vector<int>{0, 0, 0, -2, -2}));
  EXPECT_EQ(occurrences(o.out, "  ## ERROR: SORTINSERT: POINTS  "), 2);
  EXPECT_EQ(o.mark, 8);
  for (int m : o.pmark) EXPECT_EQ(m, 8);
  for (int k = 0; k < 3; ++k) EXPECT_GE(o.lplvl[static_cast<std::size_t>(k)], 1);
}

TEST(SortInsert, TwinsAreTheSquaredDistanceBelowAFractionOfTheBoxSide) {
  // In a unit box the test drops points closer than 1e-7.
  const struct {
    double gap;
    bool twin;
  } cases[] = {{1e-8, true}, {5e-8, true}, {1e-6, false}, {1e-3, false}};
  for (const auto& k : cases) {
    const std::vector<double> c = {0, 0, 0, 1, 1, 1, 0.3, 0.3, 0.3, 0.3 + k.gap, 0.3, 0.3};
    const Order o = sort_points(c, {0, 0, 0, 0});
    EXPECT_EQ(o.base[3], k.twin ? -3 : 0) << k.gap;
    EXPECT_EQ(o.lpins.size(), k.twin ? 3u : 4u) << k.gap;
    EXPECT_EQ(occurrences(o.out, "SORTINSERT"), k.twin ? 1 : 0) << k.gap;
  }
  // The same gap in a box a thousand times larger is a twin.
  const std::vector<double> big = {0, 0, 0, 1000, 1000, 1000, 300, 300, 300, 300 + 1e-6, 300, 300};
  EXPECT_EQ(sort_points(big, {0, 0, 0, 0}).base[3], -3);
}

TEST(SortInsert, MeshVerticesComeLastAndAreKeptEvenWhenTwins) {
  // Points 1 and 4 are mesh vertices (base 9) at one position; 2, 3 and 5 are to insert.
  const std::vector<double> c = {0, 0, 0, 0.25, 0.5, 0, 1, 1, 0, 0, 0, 0, 0.75, 0.5, 0};
  const Order o = sort_points(c, {9, 0, 0, 9, 0}, {1, 0, 0, 0, 0}, 1);
  EXPECT_EQ(o.lpins, (std::vector<int>{2, 3, 5, 1, 4}));
  EXPECT_EQ(o.base, (std::vector<int>{9, 0, 0, 9, 0}));
  EXPECT_EQ(occurrences(o.out, "  ## ERROR: SORTINSERT: POINTS  "), 1);
  // Point 4 is interior (lpoib 0): one volume point; three to insert, none filtered.
  EXPECT_NE(o.out.find("           0  filtered points \n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("           3  points to insert \n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("           1  volume points to removed\n"), std::string::npos) << o.out;
}

TEST(SortInsert, NoPointListsNothing) {
  const Order quiet = sort_points({}, {});
  EXPECT_TRUE(quiet.lpins.empty());
  EXPECT_EQ(quiet.out, "");
  const Order told = sort_points({}, {}, {}, 1);
  EXPECT_TRUE(told.lpins.empty());
  EXPECT_EQ(told.out,
            "           0  filtered points \n           0  points to insert \n"
            "           0  volume points to removed\n");
}

}  // namespace
}  // namespace dravik::test
