// The sizing of the work-memory forms of the cavity operator and the sizing aid of the main
// one, against figures computed by hand.
#include "core/kernel/volume/cavity/work_sizes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "capture.h"
#include "host_jump.h"

namespace dravik::test {
namespace {

struct Sizing {
  int multsize, mhash_in;
  int wksiz, mcsrf, mcnew, mchsh, mhash;
};

TEST(WorkSizes, DeflocwksizeFromOneMultiplier) {
  const Sizing cases[] = {
      {1, 0, 268, 320, 352, 320, 32},
      // A given head count stays, power of two or not.
      {1, 100, 268, 320, 352, 100 + 288, 100},
      {3, 0, 772, 960, 1056, 128 + 864, 128},
      {200000, 0, 50400016, 64000000, 70400000, 65988608, 8388608},
  };
  for (const Sizing& s : cases) {
    SCOPED_TRACE(s.multsize);
    int wksiz = -1, mcsrf = -1, mcnew = -1, mchsh = -1, mhash = s.mhash_in;
    std::array<int, 16> sizes{};
    deflocwksize(&wksiz, &mcsrf, &mcnew, &mchsh, &mhash, &s.multsize, sizes.data());
    EXPECT_EQ(wksiz, s.wksiz);
    EXPECT_EQ(mcsrf, s.mcsrf);
    EXPECT_EQ(mcnew, s.mcnew);
    EXPECT_EQ(mchsh, s.mchsh);
    EXPECT_EQ(mhash, s.mhash);
    const int n = s.multsize;
    EXPECT_EQ(sizes,
              (std::array<int, 16>{32 * n, 32 * n, 4 * n, 4 * n, 4 * n, 16 * n, 16 * n, 16 * n,
                                   16 * n, 16 * n, 32 * n, 4 * n, 4 * n, 4 * n, 4 * n, 4 * n}));
    // The limits the operator on local work memory leaves to its caller (m = mfacel): step 1
    // 16 + 2 mneg, step 3 16 + 2m + mfvoi + 3 mednm + 3 mfanm + 2 mfsul + mfvoi, and the
    // local-surface and new-face lists 10m and 11m.
    const int m = sizes[0];
    EXPECT_LE(16 + 2 * sizes[1], wksiz);
    EXPECT_LE(16 + 2 * m + sizes[2] + 3 * sizes[3] + 3 * sizes[4] + 2 * sizes[5] + sizes[2], wksiz);
    EXPECT_GE(mcsrf, 10 * m);
    EXPECT_GE(mcnew, 11 * m);
    EXPECT_GE(mchsh, mhash + 9);
  }
}

TEST(WorkSizes, OutOfRangeMultipliersEndTheRun) {
  int wksiz = 0, mcsrf = 0, mcnew = 0, mchsh = 0, mhash = 0;
  std::array<int, 16> sizes{};
  for (int n : {0, 10000000}) {
    int code = 0;
    capture_stdout([&] {
      code = host_jump(
          [&] { deflocwksize(&wksiz, &mcsrf, &mcnew, &mchsh, &mhash, &n, sizes.data()); });
    });
    EXPECT_EQ(code, n == 0 ? 15 : 2);
  }
}

TEST(WorkSizes, SizingAidPrintsMegabytesAndEntries) {
  struct Case {
    int m;
    const char *mb, *entries;
  };
  // 8 (42m + m/2 + 1) / 2^20 Mb and 42m + m/2 entries.
  for (const Case& c : {Case{65536, "21.25000762939453", "2785280"},
                        Case{1, "3.2806396484375000E-04", "42"}, Case{3, "", "127"}}) {
    const std::string out = capture_stdout([&] { insmetgenwork(&c.m); });
    EXPECT_NE(out.find(" local memory needed for cavity operator "), std::string::npos) << out;
    EXPECT_NE(out.find(c.mb), std::string::npos) << out;
    EXPECT_NE(out.find(" size of integer array "), std::string::npos) << out;
    EXPECT_NE(out.find(std::string(" ") + c.entries + "\n"), std::string::npos) << out;
  }
  const std::string out = capture_stdout([] { insmetgentest(); });
  EXPECT_NE(out.find("21.25000762939453"), std::string::npos) << out;
  EXPECT_NE(out.find("2785280"), std::string::npos) << out;
}

}  // namespace
}  // namespace dravik::test
