// Layer heights from the first height, the constant layers and the growth law.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_body/layer_body.h"

namespace {

struct Law {
  double ds, g0, acc, gmax;
  int c, n;
};

std::vector<double> heights(const Law& l, std::string* text = nullptr) {
  std::vector<int> iopt(400, 0);
  std::vector<double> dopt(400, 0.0);
  iopt[DRAVIK_IOPT_BL_LAYERS - 1] = l.n;
  iopt[DRAVIK_IOPT_BL_FIXED_LAYERS - 1] = l.c;
  // The parameters are printed from verbosity 2 on.
  iopt[DRAVIK_IOPT_VERBOSITY - 1] = text != nullptr ? 2 : 1;
  dopt[DRAVIK_DOPT_BL_FIRST_HEIGHT - 1] = l.ds;
  dopt[DRAVIK_DOPT_BL_GROWTH - 1] = l.g0;
  dopt[DRAVIK_DOPT_BL_ACCELERATION - 1] = l.acc;
  dopt[DRAVIK_DOPT_BL_MAX_GROWTH - 1] = l.gmax;
  std::vector<double> siz(100, -7.0);
  const int nopt = 400, nlay = l.n;
  const std::string out = dravik::test::capture_stdout(
      [&] { getlaysiz(&nopt, iopt.data(), dopt.data(), &nlay, siz.data()); });
  if (text) *text = out;
  return siz;
}

TEST(LayerHeights, GrowthLawTable) {
  struct Case {
    const char* what;
    Law law;
    std::vector<double> want;  // hand values
  };
  const std::vector<Case> cases = {
      {"accelerated up to the cap",
       {1e-4, 1.2, 1.1, 1.5, 2, 6},
       {1e-4, 1e-4, 1.2e-4, 1.584e-4, 2.299968e-4, 3.449952e-4}},
      {"acceleration 1 counts as unset (1.05)",
       {1.0, 2.0, 1.0, 10.0, 1, 4},
       {1.0, 2.0, 4.2, 4.2 * 2.205}},
      {"acceleration 1.0001 is used", {1.0, 2.0, 1.0001, 10.0, 1, 3}, {1.0, 2.0, 4.0004}},
      {"constant layers cover all", {0.5, 1.3, 1.1, 2.0, 9, 4}, {0.5, 0.5, 0.5, 0.5}},
      {"no constant layer still keeps the first",
       {1.0, 1.5, -1, -1, 0, 4},
       {1.0, 1.5, 2.25, 3.375}},
      {"cap below g0 keeps g0", {1.0, 1.5, 1.2, 1.1, 1, 3}, {1.0, 1.5, 2.25}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = heights(c.law);
    for (size_t k = 0; k < c.want.size(); ++k)
      EXPECT_NEAR(got[k], c.want[k], 1e-12 * c.want[k]) << c.what << " layer " << k + 1;
    EXPECT_EQ(got[c.want.size()], -7.0) << c.what << ": entries beyond n are left";
  }
}

TEST(LayerHeights, PrintsTheSettingsAndTheTotal) {
  std::string text;
  heights({1e-4, 1.2, -1, -1, 2, 6}, &text);
  EXPECT_NE(text.find("--- (V) Boundary layer parameters : "), std::string::npos) << text;
  EXPECT_NE(text.find("        Growth acc.          "), std::string::npos) << text;
  EXPECT_NE(text.find("1.05"), std::string::npos) << text;
  std::string t2;
  heights({1e-4, 1.2, 1.1, 1.5, 2, 6}, &t2);
  const size_t at = t2.find("        Total height         ");
  ASSERT_NE(at, std::string::npos) << t2;
  EXPECT_NEAR(std::stod(t2.substr(at + 29)), 1.053392e-3, 1e-12) << t2;
}

}  // namespace
