// The minimiser's option record: standard values, the refusal and replacement rules of the
// setters, and the bounded copy.
#include <gtest/gtest.h>

#include <vector>

#include "core/kernel/volume/blobs/blobs.h"

namespace {

struct Record {
  int nopt = 30;
  std::vector<int> iopt = std::vector<int>(30, -99);
  std::vector<double> dopt = std::vector<double>(30, 42.5);
};

TEST(LbfgsOptions, StandardValuesLeaveTheRefusedSlotsAsTheCallerHadThem) {
  Record r;
  lbfgsopset_std(&r.nopt, r.iopt.data(), r.dopt.data());
  const std::vector<int> want_i = {100, 1, 0, 0, 7, 1, 1};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(r.iopt[k], want_i[k]) << "iopt slot " << k + 1;
  const std::vector<double> want_d = {0.01, 1e-12, 1.0, 42.5, 42.5, 0.001};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r.dopt[k], want_d[k]) << "dopt slot " << k + 1;
  for (int k = 7; k < 30; ++k) EXPECT_EQ(r.iopt[k], -99);
  // The getters read the same slots.
  int i = 0;
  double d = 0;
  lbfgsopget_mhess(&r.nopt, r.iopt.data(), r.dopt.data(), &i);
  EXPECT_EQ(i, 7);
  lbfgsopget_maxit(&r.nopt, r.iopt.data(), r.dopt.data(), &i);
  EXPECT_EQ(i, 100);
  lbfgsopget_ytol(&r.nopt, r.iopt.data(), r.dopt.data(), &d);
  EXPECT_EQ(d, 0.001);
  lbfgsopget_htar2(&r.nopt, r.iopt.data(), r.dopt.data(), &d);
  EXPECT_EQ(d, 42.5);
}

using IntSet = void (*)(const int*, int*, double*, const int*);
using IntGet = void (*)(const int*, const int*, const double*, int*);
using RealSet = void (*)(const int*, int*, double*, const double*);
using RealGet = void (*)(const int*, const int*, const double*, double*);

TEST(LbfgsOptions, IntegerSettersRefuseOrReplace) {
  struct Case {
    const char* name;
    IntSet set;
    IntGet get;
    int val, want;  // from the standard record
  };
  const Case cases[] = {
      {"mhess 0", lbfgsopset_mhess, lbfgsopget_mhess, 0, 7},
      {"mhess -3", lbfgsopset_mhess, lbfgsopget_mhess, -3, 7},
      {"mhess 12", lbfgsopset_mhess, lbfgsopget_mhess, 12, 12},
      {"iverb -2", lbfgsopset_iverb, lbfgsopget_iverb, -2, 0},
      {"iverb 3", lbfgsopset_iverb, lbfgsopget_iverb, 3, 3},
      {"power 0", lbfgsopset_power, lbfgsopget_power, 0, 1},
      {"power -2", lbfgsopset_power, lbfgsopget_power, -2, -2},
      {"maxit 0", lbfgsopset_maxit, lbfgsopget_maxit, 0, 100},
      {"maxit 5", lbfgsopset_maxit, lbfgsopget_maxit, 5, 5},
      {"doinv -1", lbfgsopset_doinv, lbfgsopget_doinv, -1, 1},
      {"doinv 0", lbfgsopset_doinv, lbfgsopget_doinv, 0, 0},
      {"dostd 2", lbfgsopset_dostd, lbfgsopget_dostd, 2, 2},
      {"doupdt -4", lbfgsopset_doupdt, lbfgsopget_doupdt, -4, -4},
  };
  for (const Case& c : cases) {
    Record r;
    lbfgsopset_std(&r.nopt, r.iopt.data(), r.dopt.data());
    c.set(&r.nopt, r.iopt.data(), r.dopt.data(), &c.val);
    int got = -1;
    c.get(&r.nopt, r.iopt.data(), r.dopt.data(), &got);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(LbfgsOptions, RealSettersKeepThePreviousValueOnZeroOrBelow) {
  struct Case {
    const char* name;
    RealSet set;
    RealGet get;
    double val, want;
  };
  const Case cases[] = {
      {"gtol 0", lbfgsopset_gtol, lbfgsopget_gtol, 0.0, 0.01},
      {"gtol -1", lbfgsopset_gtol, lbfgsopget_gtol, -1.0, 0.01},
      {"gtol 0.5", lbfgsopset_gtol, lbfgsopget_gtol, 0.5, 0.5},
      {"ftol 0", lbfgsopset_ftol, lbfgsopget_ftol, 0.0, 1e-12},
      {"ftol 1e-8", lbfgsopset_ftol, lbfgsopget_ftol, 1e-8, 1e-8},
      {"ytol -0.1", lbfgsopset_ytol, lbfgsopget_ytol, -0.1, 0.001},
      {"ytol 0.2", lbfgsopset_ytol, lbfgsopget_ytol, 0.2, 0.2},
      {"asum 0", lbfgsopset_asum, lbfgsopget_asum, 0.0, 1.0},
      {"bstdv 3", lbfgsopset_bstdv, lbfgsopget_bstdv, 3.0, 3.0},
      {"htar2 -1", lbfgsopset_htar2, lbfgsopget_htar2, -1.0, 42.5},
  };
  for (const Case& c : cases) {
    Record r;
    lbfgsopset_std(&r.nopt, r.iopt.data(), r.dopt.data());
    c.set(&r.nopt, r.iopt.data(), r.dopt.data(), &c.val);
    double got = -1;
    c.get(&r.nopt, r.iopt.data(), r.dopt.data(), &got);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(LbfgsOptions, CopyStopsAtTheShorterRecord) {
  const int nsrc = 40, ndst = 30;
  std::vector<int> is(nsrc);
  std::vector<double> ds(nsrc);
  for (int k = 0; k < nsrc; ++k) {
    is[k] = k + 1;
    ds[k] = 0.5 * (k + 1);
  }
  // Room beyond the destination's length, to see that nothing is written past it.
  std::vector<int> id(ndst + 5, -1);
  std::vector<double> dd(ndst + 5, -1.0);
  lbfgsopcpy(&nsrc, &ndst, is.data(), ds.data(), id.data(), dd.data());
  for (int k = 0; k < ndst; ++k) {
    EXPECT_EQ(id[k], k + 1);
    EXPECT_EQ(dd[k], 0.5 * (k + 1));
  }
  for (int k = ndst; k < ndst + 5; ++k) {
    EXPECT_EQ(id[k], -1);
    EXPECT_EQ(dd[k], -1.0);
  }
  const int zero = 0;
  lbfgsopcpy(&zero, &ndst, is.data(), ds.data(), id.data() + 5, dd.data() + 5);
  EXPECT_EQ(id[5], 6);  // n <= 0 copies nothing
}

}  // namespace
