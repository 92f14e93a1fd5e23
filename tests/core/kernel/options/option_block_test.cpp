#include "core/kernel/options/option_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/foundation/exit.h"

namespace {

// A block as the mesh record holds it after sizing: every slot -999.
struct Block {
  int nopt = DRAVIK_NOPT;
  std::vector<int> iopt = std::vector<int>(DRAVIK_NOPT, -999);
  std::vector<double> dopt = std::vector<double>(DRAVIK_NOPT, -999.0);
  int& i(int slot) { return iopt[slot - 1]; }
  double& d(int slot) { return dopt[slot - 1]; }
  void setopt(std::vector<double> coord, int isrf = 0) {
    int ndimn = 3, npoin = static_cast<int>(coord.size() / 3);
    kr_setopt(&ndimn, &npoin, coord.data(), &nopt, iopt.data(), dopt.data(), &isrf);
  }
};

TEST(KernelOptions, DefaultsOfTheKernel) {
  Block b;
  b.setopt({0, 0, 0, 2, 1, 5, 1, -1, 0}, 1);
  const std::pair<int, int> ints[] = {
      {1, 1},   {2, 0},   {10, 0},  {11, 1},  {20, 100}, {21, 3},  {22, 0},  {25, -1},
      {30, 1},  {31, 1},  {35, 1},  {40, 0},  {46, 0},   {50, 1},  {53, 1},  {54, 4},
      {56, 0},  {57, 1},  {58, 1},  {60, 1},  {62, 1},   {63, 1},  {67, 0},  {71, 0},
      {75, 0},  {77, 0},  {78, 0},  {80, 1},  {81, 1},   {82, 0},  {83, 50}, {84, 2},
      {85, 1},  {86, 1},  {87, 1},  {90, 1},  {91, 5},   {94, 0},  {95, 0},  {98, 1},
      {100, 6}, {101, 0}, {110, 0}, {120, 0}, {200, 1},  {201, 2}, {210, 1}, {211, 2},
      {220, 0}, {221, 1}, {222, 0}, {223, 0}, {224, 1},  {230, 0}, {231, 1},
  };
  for (auto [slot, value] : ints) EXPECT_EQ(b.i(slot), value) << "iopt(" << slot << ")";
  const std::pair<int, double> reals[] = {
      {1, -1.0},   {10, 2.0},    {11, -1000.0}, {12, -0.01},  {13, -1.0}, {14, -1.0},  {20, 5.0},
      {21, 0.0},   {22, -1.0},   {23, 0.0},     {40, 0.0001}, {41, 1.2},  {42, -1.0},  {43, -1.0},
      {50, 1.9},   {51, 1000.0}, {52, 0.95},    {60, 1.1},    {61, -1.0}, {64, -1.0},  {66, -1.0},
      {80, 0.01},  {81, 5.0},    {82, 1e-6},    {83, 1.5},    {84, 0.01}, {200, -2.0}, {210, -2.0},
      {211, 0.99}, {220, -2.0},  {230, -2.0},
  };
  for (auto [slot, value] : reals) EXPECT_EQ(b.d(slot), value) << "dopt(" << slot << ")";

  // Slots the kernel leaves to the run options.
  for (int slot : {26,  37,  88,  89,  96,  97,  111, 115, 116, 225,
                   300, 301, 302, 303, 304, 305, 306, 307, 499, 500})
    EXPECT_EQ(b.i(slot), -999) << "iopt(" << slot << ")";
  for (int slot : {27, 85, 86, 500}) EXPECT_EQ(b.d(slot), -999.0) << "dopt(" << slot << ")";
}

TEST(KernelOptions, SizeOfTheBoundingBox) {
  Block one;
  one.setopt({3, 4, 5});
  EXPECT_EQ(one.d(20), -1.0);
  EXPECT_EQ(one.d(81), -1.0);

  Block none;
  none.setopt({});
  EXPECT_EQ(none.d(20), -1.0);

  Block flat;  // the largest extent wins, whatever the axis
  flat.setopt({-4, 0, 0, 3, 0.5, 0, 0, 0, 0.25});
  EXPECT_EQ(flat.d(20), 7.0);
  EXPECT_EQ(flat.d(81), 7.0);
}

TEST(KernelOptions, ShortBlockIsRefused) {
  std::vector<int> iopt(300, -999);
  std::vector<double> dopt(300, -999.0);
  int ndimn = 3, npoin = 0, nopt = 300, isrf = 0;
  double coord[3] = {0, 0, 0};
  int code = dravik::catch_exit(
      [&] { kr_setopt(&ndimn, &npoin, coord, &nopt, iopt.data(), dopt.data(), &isrf); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
}

TEST(KernelOptions, SettersAndGettersAddressTheirSlot) {
  using IntAccess = void (*)(int*, int*, double*, int*);
  struct IntSlot {
    IntAccess set, get;
    int slot;
  };
  const IntSlot ints[] = {
      {kr_setverbosity, kr_getverbosity, 71},      {kr_setadapline, kr_getadapline, 87},
      {kr_setadapsurf, kr_getadapsurf, 80},        {kr_setpropasrfmet, kr_getpropasrfmet, 78},
      {kr_setvolreinsert, kr_getvolreinsert, 225}, {kr_setvolswap, kr_getvolswap, 200},
      {kr_setvolswapstra, kr_getvolswapstra, 201}, {kr_setvolsmoo, kr_getvolsmoo, 210},
      {kr_setvolsmoostra, kr_getvolsmoostra, 211}, {kr_setsrfswap, kr_getsrfswap, 220},
      {kr_setsrfswapstra, kr_getsrfswapstra, 221}, {kr_setsrfoncad, kr_getsrfoncad, 222},
      {kr_setsrfinsgrad, kr_getsrfinsgrad, 223},   {kr_setsrfprecadproj, kr_getsrfprecadproj, 224},
      {kr_setsrfsmoo, kr_getsrfsmoo, 230},         {kr_setsrfsmoostra, kr_getsrfsmoostra, 231},
  };
  for (const auto& s : ints) {
    Block b;
    int v = 1000 + s.slot;
    s.set(&b.nopt, b.iopt.data(), b.dopt.data(), &v);
    for (int k = 1; k <= DRAVIK_NOPT; ++k) EXPECT_EQ(b.i(k), k == s.slot ? v : -999) << s.slot;
    int got = 0;
    s.get(&b.nopt, b.iopt.data(), b.dopt.data(), &got);
    EXPECT_EQ(got, v);
  }

  using RealAccess = void (*)(int*, int*, double*, double*);
  struct RealSlot {
    RealAccess set, get;
    int slot;
  };
  const RealSlot reals[] = {
      {kr_setvolswapqunchk, kr_getvolswapqunchk, 200},
      {kr_setvolsmooqunchk, kr_getvolsmooqunchk, 210},
      {kr_setvolsmootolqua, kr_getvolsmootolqua, 211},
      {kr_setsrfswapqunchk, kr_getsrfswapqunchk, 220},
      {kr_setsrfsmooqunchk, kr_getsrfsmooqunchk, 230},
  };
  for (const auto& s : reals) {
    Block b;
    double v = 0.5 + s.slot;
    s.set(&b.nopt, b.iopt.data(), b.dopt.data(), &v);
    for (int k = 1; k <= DRAVIK_NOPT; ++k) EXPECT_EQ(b.d(k), k == s.slot ? v : -999.0) << s.slot;
    double got = 0;
    s.get(&b.nopt, b.iopt.data(), b.dopt.data(), &got);
    EXPECT_EQ(got, v);
  }
}

TEST(KernelOptions, SizeBoundSetter) {
  struct Case {
    double hmin, hmax;
    double d20, d81, d21, d82;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0.1, 2.0, 2.0, 2.0, 0.1, 0.1},       {0.0, 2e30, -999, -999, -999, -999},
      {-1.0, 1e30, 1e30, 1e30, -999, -999}, {nan, nan, -999, -999, -999, -999},
      {1e-3, -5.0, -999, -999, 1e-3, 1e-3},
  };
  for (const auto& c : cases) {
    Block b;
    double hmin = c.hmin, hmax = c.hmax;
    kr_setpar(&hmin, &hmax, &b.nopt, b.iopt.data(), b.dopt.data());
    EXPECT_EQ(b.d(20), c.d20) << c.hmin << " " << c.hmax;
    EXPECT_EQ(b.d(81), c.d81);
    EXPECT_EQ(b.d(21), c.d21);
    EXPECT_EQ(b.d(82), c.d82);
  }
}

TEST(KernelOptions, IntegerKind) {
  char c = ' ';
  kr_chkkindint(&c);
  EXPECT_EQ(c, '4');
}

}  // namespace
