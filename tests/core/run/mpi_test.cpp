#include "core/run/mpi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "capture.h"
#include "core/mesh/options.h"
#include "text_fields.h"

namespace {

TEST(MessagePassing, OneProcessAndTheGivenLogName) {
  EXPECT_EQ(dvp_nbrmpi(), 1);
  EXPECT_EQ(dvp_mpiinit(nullptr, nullptr), 0);
  EXPECT_EQ(dvp_mpilogfile(nullptr), nullptr);
  const char* name = "run.log";
  char* copy = dvp_mpilogfile(name);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, name);
  EXPECT_STREQ(copy, name);
  free(copy);
  dvp_release();
  dvp_mpiend();
}

TEST(MessagePassing, RunIsRefused) {
  DravikParser par{};
  const std::string err = dravik::test::capture_stderr([&] { dvp_mpirun(0, nullptr, par); });
  EXPECT_EQ(err, "  ## ERROR: DRAVIK IS NOT COMPILED WITH MPI-SUPPORT \n");
}

TEST(ThreadConvention, BarCallsTheBodyOnThreadOneOverElementsOneToTen) {
  int npoin = 0, nelem = 0, simp = 0;
  const std::string out =
      dravik::test::capture_stdout([&] { bar(&npoin, &nelem, nullptr, &simp, foo); });
  EXPECT_TRUE(
      dravik::test::match_fields(out, "~launching thread~1~function foo from~1~10\n"))
      << out;
}

}  // namespace
