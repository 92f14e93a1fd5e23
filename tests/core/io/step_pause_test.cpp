// The step-by-step pauses never wait: standard input is neither read nor consumed, and nothing
// is printed, whether or not the chosen iteration is reached.
#include "core/io/step_pause.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "capture.h"

namespace {

TEST(StepPause, NeitherReadsInputNorPrints) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "abc\n", 4), 4);
  close(fds[1]);
  const int saved = dup(0);
  ASSERT_EQ(dup2(fds[0], 0), 0);
  close(fds[0]);
  const std::string out = dravik::test::capture_stdout([] {
    const int three = 3, four = 4;
    bystep();
    bystepcpt(&three, &four);
    bystepcpt(&four, &four);
  });
  char left[8] = {};
  const ssize_t n = read(0, left, sizeof left);
  dup2(saved, 0);
  close(saved);
  EXPECT_EQ(out, "");
  EXPECT_EQ(std::string(left, n > 0 ? n : 0), "abc\n");
}

}  // namespace
