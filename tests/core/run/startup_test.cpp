#include "core/run/startup.h"

#include <gtest/gtest.h>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

TEST(StartupCheck, FourByteKernelIntegersPassSilently) {
  int code = -1;
  const std::string err = dravik::test::capture_stderr(
      [&] { code = dravik::catch_exit([] { dravik_checkcompil(); }); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(err, "");
}

}  // namespace
