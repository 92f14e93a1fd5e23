// Hilbert keys of points in a box and the insertion orders built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/bounding_box.h"
#include "core/foundation/hilbert.h"

namespace {

using dravik::detail::hilbert_cell;
using dravik::detail::hilbert_weights;

struct Curve {
  double cub[24];
  int64_t power[16];
  explicit Curve(const double* bb) {
    hilbert_cell(bb, cub);
    hilbert_weights(power);
  }
  int64_t key(const double* p, int depth = 15) const { return Hilbert3d(p, cub, 0, depth, power); }
};

const double UnitBox[6] = {0, 1, 0, 1, 0, 1};

TEST(HilbertKeys, CellAndWeights) {
  const double bb[6] = {1, 2, 3, 4, 5, 6};
  Curve c(bb);
  const double want[24] = {1, 3, 5, 1, 3, 6, 2, 3, 6, 2, 3, 5, 2, 4, 5, 2, 4, 6, 1, 4, 6, 1, 4, 5};
  for (int i = 0; i < 24; i++) EXPECT_EQ(c.cub[i], want[i]) << i;
  EXPECT_EQ(c.power[0], 1);
  EXPECT_EQ(c.power[15], int64_t{1} << 45);
}

TEST(HilbertKeys, CentreOfTheUnitBox) {
  Curve c(UnitBox);
  const double centre[3] = {0.5, 0.5, 0.5};
  const int64_t p14 = c.power[14];
  EXPECT_EQ(c.key(centre), 5 * p14 - 1);
  // Child 4 first, then child 7 at every level.
  EXPECT_EQ(c.key(centre, 1), 4);
  EXPECT_EQ(c.key(centre, 2), 4 * 8 + 7);
  int64_t code = 3, none = 0;
  int prof = 0;
  EXPECT_EQ(f_hilbert3d(centre, c.cub, &code, &prof, c.power), 3);
  prof = 15;
  EXPECT_EQ(f_hilbert3d(centre, c.cub, &none, &prof, c.power), 5 * p14 - 1);
  // Deeper than the weights table: the levels it has, never a read past it.
  EXPECT_EQ(c.key(centre, 40), c.key(centre, 16));
}

TEST(HilbertKeys, DepthThreeCellsFollowOneAnother) {
  Curve c(UnitBox);
  std::vector<std::pair<int64_t, std::array<int, 3>>> cells;
  for (int i = 0; i < 8; i++)
    for (int j = 0; j < 8; j++)
      for (int k = 0; k < 8; k++) {
        const double p[3] = {(i + 0.5) / 8, (j + 0.5) / 8, (k + 0.5) / 8};
        cells.push_back({c.key(p, 3), {i, j, k}});
      }
  std::sort(cells.begin(), cells.end());
  for (int n = 0; n < 512; n++) ASSERT_EQ(cells[n].first, n);
  EXPECT_EQ(cells[0].second, (std::array<int, 3>{0, 0, 0}));
  for (int n = 1; n < 512; n++) {
    const auto &a = cells[n - 1].second, &b = cells[n].second;
    ASSERT_EQ(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]), 1) << n;
  }
}

TEST(HilbertKeys, FlatBoxStillOrders) {
  const double flat[6] = {0, 1, 0, 1, 0.5, 0.5};
  Curve c(flat);
  std::set<int64_t> keys;
  for (int i = 0; i < 16; i++)
    for (int j = 0; j < 16; j++) {
      const double p[3] = {(i + 0.5) / 16, (j + 0.5) / 16, 0.5};
      keys.insert(c.key(p));
    }
  EXPECT_EQ(keys.size(), 256u);
  const double p[3] = {0.3, 0.7, 0.5}, q[3] = {0.3, 0.7, 0.5};
  EXPECT_EQ(c.key(p), c.key(q));
}

std::vector<double> random_points(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-2.0, 3.0);
  std::vector<double> crd(3 * n);
  for (auto& x : crd) x = u(rng);
  return crd;
}

// Keys of points (1-based numbers) in the box of the first nbox points.
std::vector<int64_t> keys_of(const std::vector<double>& crd, int nbox) {
  const int three = 3;
  double bb[6];
  getbb(&three, &nbox, crd.data(), bb);
  Curve c(bb);
  std::vector<int64_t> k(crd.size() / 3 + 1, 0);
  for (std::size_t i = 1; i < k.size(); i++) k[i] = c.key(&crd[3 * (i - 1)]);
  return k;
}

TEST(HilbertKeys, InsertOrder) {
  const int n = 1000, npoi0 = 250;
  auto crd = random_points(n, 1);
  auto key = keys_of(crd, n);
  std::vector<int> lorder(n, 0);
  kro_insertorder(&n, &npoi0, crd.data(), lorder.data());
  std::vector<int> sorted(lorder);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < n; i++) ASSERT_EQ(sorted[i], npoi0 + i + 1);
  for (int i = 1; i < n; i++) ASSERT_LE(key[lorder[i - 1] - npoi0], key[lorder[i] - npoi0]);

  const int zero = 0;
  std::vector<int> untouched(3, -9);
  kro_insertorder(&zero, &npoi0, crd.data(), untouched.data());
  EXPECT_EQ(untouched, std::vector<int>(3, -9));
}

TEST(HilbertKeys, InsertOrderOfAFront) {
  const int npoin = 500;
  auto crd = random_points(npoin, 2);
  auto key = keys_of(crd, npoin);
  std::vector<int> front = {17, 3, 500, 250, 99, 1, 42, 318};
  const int npfro = static_cast<int>(front.size());
  int ierro = -7;  // a stale value: success writes 0
  std::vector<int> lorder(front);
  kro_insertorderfro(&npoin, &npfro, crd.data(), lorder.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_TRUE(std::is_permutation(lorder.begin(), lorder.end(), front.begin()));
  for (int i = 1; i < npfro; i++) EXPECT_LE(key[lorder[i - 1]], key[lorder[i]]);

  for (int bad : {0, npoin + 1}) {
    std::vector<int> l(front);
    l[5] = bad;
    std::vector<int> before(l);
    ierro = 0;
    kro_insertorderfro(&npoin, &npfro, crd.data(), l.data(), &ierro);
    EXPECT_EQ(l, before);
    EXPECT_EQ(ierro, 1);
    // The next good call clears the failure it left.
    l = front;
    kro_insertorderfro(&npoin, &npfro, crd.data(), l.data(), &ierro);
    EXPECT_EQ(ierro, 0);
  }
  for (int none : {0, -3}) {
    std::vector<int> before(lorder);
    ierro = 1;
    kro_insertorderfro(&npoin, &none, crd.data(), lorder.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(lorder, before);
  }
}

TEST(HilbertKeys, InsertOrderHoldingPointsBack) {
  const int n = 200, npoi0 = 1000;
  auto crd = random_points(n, 3);
  auto key = keys_of(crd, n);
  struct Case {
    const char* name;
    std::vector<int> held;  // new points (1-based) held back
  } cases[] = {
      {"none held back", {}}, {"some held back", {5, 77, 78, 150, 200}}, {"all held back", {}}};
  for (int c = 0; c < 3; c++) {
    SCOPED_TRACE(cases[c].name);
    std::vector<int> base(npoi0 + n, 1);
    if (c == 2)
      for (int i = 1; i <= n; i++) base[npoi0 + i - 1] = -1;
    for (int i : cases[c].held) base[npoi0 + i - 1] = -1;
    std::vector<int> lorder(n, 0);
    std::string out = dravik::test::capture_stdout(
        [&] { kro_insertorder_base(&n, &npoi0, crd.data(), lorder.data(), base.data()); });
    std::vector<int> sorted(lorder);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; i++) ASSERT_EQ(sorted[i], npoi0 + i + 1);
    if (c == 0) {
      EXPECT_EQ(out, "");
      std::vector<int> plain(n);
      kro_insertorder(&n, &npoi0, crd.data(), plain.data());
      EXPECT_EQ(lorder, plain);
      for (int i = 1; i < n; i++) EXPECT_LE(key[lorder[i - 1] - npoi0], key[lorder[i] - npoi0]);
    } else if (c == 1) {
      EXPECT_EQ(out, "nnegbs 5 \n\n");
      // A held-back point sorts with the key of the last kept point (199) plus one.
      auto eff = [&](int p) {
        int i = p - npoi0;
        return base[p - 1] < 0 ? key[199] + 1 : key[i];
      };
      for (int i = 1; i < n; i++) EXPECT_LE(eff(lorder[i - 1]), eff(lorder[i]));
    } else {
      EXPECT_EQ(out, "nnegbs 200 \n\n");
      for (int i = 0; i < n; i++) EXPECT_EQ(lorder[i], npoi0 + i + 1);
    }
  }
  for (int bad : {0, -1}) {
    std::vector<int> lorder(3, -9), base(npoi0 + n, 1);
    std::string out = dravik::test::capture_stdout(
        [&] { kro_insertorder_base(&bad, &npoi0, crd.data(), lorder.data(), base.data()); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(lorder, std::vector<int>(3, -9));
  }
}

TEST(BoundingBox, GetBB) {
  const double crd[9] = {1, -2, 3, 0, 5, -1, 2, 2, 2};
  double bb[6];
  const int three = 3, two = 2, n = 3, zero = 0;
  getbb(&three, &n, crd, bb);
  EXPECT_EQ(std::vector<double>(bb, bb + 6), (std::vector<double>{0, 2, -2, 5, -1, 3}));
  getbb(&three, &zero, crd, bb);
  EXPECT_EQ(std::vector<double>(bb, bb + 6), std::vector<double>(6, 0.0));
  // Two rows a point: the box of x and y, never a read past the last point.
  const double c2[6] = {1, 4, -1, 2, 3, 0};
  getbb(&two, &n, c2, bb);
  EXPECT_EQ(std::vector<double>(bb, bb + 6), (std::vector<double>{-1, 3, 0, 4, 0, 0}));
}

}  // namespace
