// Parts spread from a partial assignment into the rest of the volume.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "fixture.h"
#include "host_jump.h"
#include "pintaro/pintaro.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using pintaro_test::Mesh;

int propagate(Mesh& m, std::vector<int>& ref, int npar) {
  int code = 0;
  capture_stderr([&] {
    capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        Pnt_PropagatePartitionsInsideTheVolume(0, npar, m.dim, m.nnod, 0, nullptr, m.nelt,
                                               m.elt.data(), m.voi.data(), ref.data(), m.nelt,
                                               nullptr);
      });
    });
  });
  return code;
}

TEST(PintaroPropagation, PartsFillAChainFromBothEndsAndMeetInTheMiddle) {
  Mesh m = pintaro_test::chain(10);
  std::vector<int> ref(11, 0);
  ref[1] = 1, ref[10] = 2;
  ASSERT_EQ(propagate(m, ref, 2), 0);
  EXPECT_EQ(ref, (std::vector<int>{0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
}

TEST(PintaroPropagation, BetweenTwoPartsTheLaterWriterWins) {
  Mesh m = pintaro_test::chain(3);
  std::vector<int> ref{0, 1, 0, 2};
  ASSERT_EQ(propagate(m, ref, 2), 0);
  EXPECT_EQ(ref[2], 2);
}

TEST(PintaroPropagation, TetrahedraOutOfReachEndWithTheErrorCodeInsteadOfLoopingForever) {
  Mesh m = pintaro_test::chain(4);
  m.v(2)[1] = 0, m.v(3)[0] = 0;  // {3, 4} cut off from {1, 2}
  std::vector<int> ref{0, 1, 0, 0, 0};
  EXPECT_EQ(propagate(m, ref, 1), DRAVIK_EXIT_ERROR);
  EXPECT_EQ(ref[2], 1);
}

TEST(PintaroPropagation, TrianglesAndPartsOutOfRangeAreRefused) {
  Mesh t = pintaro_test::chain(3);
  t.nnod = 3;
  std::vector<int> ref{0, 1, 0, 0};
  EXPECT_EQ(propagate(t, ref, 1), DRAVIK_EXIT_USAGE);
  Mesh m = pintaro_test::chain(3);
  std::vector<int> bad{0, 3, 0, 0};
  EXPECT_EQ(propagate(m, bad, 2), DRAVIK_EXIT_USAGE);
}

}  // namespace
