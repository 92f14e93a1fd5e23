#include "core/input/parser_to_kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/options/option_block.h"
#include "core/mesh/mesh_record.h"
#include "parse_helper.h"

namespace {

using dravik::test::parse;

// The block of a unit-cube mesh after the kernel defaults and the run options of `words`.
struct KernelRun {
  int nopt = DRAVIK_NOPT;
  std::vector<int> iopt = std::vector<int>(DRAVIK_NOPT, -999);
  std::vector<double> dopt = std::vector<double>(DRAVIK_NOPT, -999.0);
  int i(int slot) const { return iopt[slot - 1]; }
  double d(int slot) const { return dopt[slot - 1]; }

  explicit KernelRun(const std::vector<std::string>& words, bool kernel_defaults = true,
                     int nuref = 0) {
    double coord[6] = {0, 0, 0, 1, 1, 1};
    int ndimn = 3, npoin = 2, isrf = 0;
    if (kernel_defaults) kr_setopt(&ndimn, &npoin, coord, &nopt, iopt.data(), dopt.data(), &isrf);
    auto r = parse(words);
    DravikMesh msh;
    dravik_NullifyMesh(&msh);
    msh.nuref = nuref;
    dravik_Parser2Opt(&r->p, &msh, nopt, iopt.data(), dopt.data());
  }
};

TEST(ParserToKernel, FreshRecord) {
  KernelRun run({});
  const std::pair<int, int> ints[] = {
      {84, 0},  {53, 1},  {90, 1},  {95, 1},  {88, 0},  {70, 0},  {81, 2},  {201, 2},
      {210, 1}, {200, 1}, {225, 0}, {230, 0}, {220, 0}, {56, 1},  {71, 1},  {82, 3},
      {85, 2},  {86, 1},  {91, 1},  {25, -1}, {26, 0},  {31, 1},  {35, 1},  {36, 0},
      {37, 0},  {96, 0},  {97, 0},  {111, 0}, {120, 0}, {300, 1}, {301, 1}, {302, 0},
      {303, 1}, {304, 0}, {305, 1}, {306, 0}, {307, 0}, {10, 0},  {40, 0},  {2, 0},
  };
  for (auto [slot, value] : ints) EXPECT_EQ(run.i(slot), value) << "iopt(" << slot << ")";
  EXPECT_EQ(run.d(1), -1.0);
  EXPECT_EQ(run.d(84), 0.8);
  EXPECT_EQ(run.d(52), 0.94);
  EXPECT_EQ(run.d(80), -1.0);
  EXPECT_EQ(run.d(83), -1.0);
  // hmax 1e30 and no -hnor: the kernel keeps its own maximal sizes (the box extent).
  EXPECT_EQ(run.d(20), 1.0);
  EXPECT_EQ(run.d(81), 1.0);
  EXPECT_EQ(run.d(210), -2.0);
  EXPECT_EQ(run.d(22), -1.0);
  EXPECT_EQ(run.i(89), -999);
  EXPECT_EQ(run.d(27), -999.0);
}

TEST(ParserToKernel, SlotsWrittenOnEveryCall) {
  KernelRun run({}, /*kernel_defaults=*/false);
  for (int slot :
       {25, 26,  31,  35,  36,  37,  53,  70,  78,  81,  84,  85,  86,  88,  90,  91,  95, 96,
        97, 111, 120, 200, 201, 210, 220, 225, 230, 300, 301, 302, 303, 304, 305, 306, 307})
    EXPECT_NE(run.i(slot), -999) << "iopt(" << slot << ")";
  for (int slot : {52, 80, 83, 84}) EXPECT_NE(run.d(slot), -999.0) << "dopt(" << slot << ")";
}

TEST(ParserToKernel, RunOptionsReachTheirSlots) {
  {
    KernelRun run({"-htar", "0.2"});
    EXPECT_EQ(run.i(56), 2);
    EXPECT_DOUBLE_EQ(run.d(1), 0.04);
  }
  {
    KernelRun run({"-nohtar"});
    EXPECT_EQ(run.i(56), 0);  // kernel default kept
    EXPECT_EQ(run.d(1), -1.0);
  }
  {
    KernelRun run({"-hgrad", "1.3", "-hgrad-map"});
    EXPECT_EQ(run.i(20), 50);
    EXPECT_EQ(run.i(21), 3);
    EXPECT_EQ(run.d(22), 1.3);
    EXPECT_EQ(run.d(23), 0.05);
    EXPECT_EQ(run.i(22), 1);
  }
  {
    KernelRun run({"-bl-initial-spacing", "1e-5", "-yplus", "2e-6", "-bl-grow-factor", "1.2",
                   "-bl-max-layer", "30", "-blgrad", "1.4"});
    EXPECT_EQ(run.d(62), 1e-5);
    EXPECT_EQ(run.d(64), 2e-6);
    EXPECT_EQ(run.d(41), 1.2);
    EXPECT_EQ(run.i(40), 3);
    EXPECT_EQ(run.i(66), 1);
    EXPECT_EQ(run.i(41), 30);
  }
  {
    KernelRun run(
        {"-qunchk-vol-smoothing", "0.5", "-qunchk-swap", "3", "-qtolqua-smoothing", "0.5"});
    EXPECT_EQ(run.d(210), -2.0);  // below 1: not passed on
    EXPECT_EQ(run.d(200), 3.0);
    EXPECT_EQ(run.d(211), 0.5);
  }
  {
    KernelRun run({"-hmin", "0.01", "-rmax",  "50", "-c",       "5000", "-p", "2",
                   "-err",  "0.1",  "-cmax",  "9",  "-cfac",    "2",    "-v", "3",
                   "-surf", "1",    "-nproc", "6",  "-itf-ref", "4"});
    EXPECT_EQ(run.d(21), 0.01);
    EXPECT_EQ(run.d(82), 0.01);
    EXPECT_EQ(run.d(27), 50.0);
    EXPECT_EQ(run.d(11), 5000.0);
    EXPECT_EQ(run.d(10), 2.0);
    EXPECT_EQ(run.d(12), 0.1);
    EXPECT_EQ(run.d(14), 9.0);
    EXPECT_EQ(run.d(85), 2.0);
    EXPECT_EQ(run.i(71), 3);
    EXPECT_EQ(run.i(82), 1);
    EXPECT_EQ(run.i(26), 6);
    EXPECT_EQ(run.i(25), 4);
  }
  {
    KernelRun run({"-nosurf", "-noline", "-q-vol-optim", "-nosmoothing", "-iso", "-novol",
                   "-noswap", "-gen2d", "-pk", "2", "-exit-source", "-bl-freeze", "4",
                   "-qreinsert"});
    EXPECT_EQ(run.i(80), -1);
    EXPECT_EQ(run.i(87), -1);
    EXPECT_EQ(run.i(84), 1);
    EXPECT_EQ(run.i(53), 0);
    EXPECT_EQ(run.i(11), 0);
    EXPECT_EQ(run.i(90), -1);
    EXPECT_EQ(run.i(98), -1);
    EXPECT_EQ(run.i(94), 2);
    EXPECT_EQ(run.i(70), 2);
    EXPECT_EQ(run.i(2), 1);
    EXPECT_EQ(run.i(302), 4);
    EXPECT_EQ(run.i(225), 1);
  }
  {
    KernelRun run({"-line-only", "-q-surf-optim"});
    EXPECT_EQ(run.i(89), 1);
    EXPECT_EQ(run.i(87), 1);
    EXPECT_EQ(run.i(84), 0);
  }
}

TEST(ParserToKernel, SolutionFieldsNeedReferences) {
  EXPECT_EQ(KernelRun({"-sol", "s.solb"}, true, 0).i(10), 0);
  EXPECT_EQ(KernelRun({"-sol", "s.solb"}, true, 2).i(10), 1);
  EXPECT_EQ(KernelRun({"-fun", "3"}, true, 1).i(10), 1);
  EXPECT_EQ(KernelRun({"-fun", "3"}, true, 1).i(32), 3);
  EXPECT_EQ(KernelRun({}, true, 2).i(10), 0);
}

TEST(ParserToKernel, SurfaceMaximalSize) {
  struct Case {
    std::vector<std::string> words;
    double d20, d81;
  };
  const Case cases[] = {
      {{}, 1.0, 1.0},                              // kernel default kept
      {{"-hmax", "3"}, 3.0, 3.0},                  // the maximal size reaches both slots
      {{"-hnor", "0.5"}, 1.0, 0.5},                // a normal size: surface slot only
      {{"-hmax", "3", "-hnor", "0.5"}, 3.0, 0.5},  // the normal size wins
      {{"-hnor-min"}, 1.0, -1.0},                  // a rule asked for, though equal to the default
      {{"-hmax", "3", "-hnor-mean"}, 3.0, -3.0},
      {{"-hmax", "1e30"}, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    KernelRun run(c.words);
    EXPECT_EQ(run.d(20), c.d20) << c.words.size();
    EXPECT_EQ(run.d(81), c.d81) << c.words.size();
  }
  // A host that fills the record by hand and sets a normal size gets it through.
  double coord[6] = {0, 0, 0, 1, 1, 1};
  int ndimn = 3, npoin = 2, isrf = 0, nopt = DRAVIK_NOPT;
  std::vector<int> iopt(DRAVIK_NOPT, -999);
  std::vector<double> dopt(DRAVIK_NOPT, -999.0);
  kr_setopt(&ndimn, &npoin, coord, &nopt, iopt.data(), dopt.data(), &isrf);
  dravik::test::Record r;
  r.p.hnor = 0.75;
  dravik_Parser2Opt(&r.p, nullptr, nopt, iopt.data(), dopt.data());
  EXPECT_EQ(dopt[80], 0.75);
}

TEST(ParserToKernel, ShortBlockIsRefused) {
  dravik::test::Record r;
  std::vector<int> iopt(100);
  std::vector<double> dopt(100);
  EXPECT_EQ(
      dravik::catch_exit([&] { dravik_Parser2Opt(&r.p, nullptr, 100, iopt.data(), dopt.data()); }),
      DRAVIK_EXIT_BUFFER);
}

}  // namespace
