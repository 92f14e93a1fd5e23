// Handing a failed call's status up with DRAVIK_PASS_IERRO and DRAVIK_PASS_IERRO_AS.
#include "core/kernel/base/common/status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void callee(int fail, int* ierro) { *ierro = fail; }

// A caller in the kernel's manner: its own line and a reset output on failure, then return.
void caller(int fail, int* ierro, int* degfr, std::string* trace) {
  *degfr = 5;
  callee(fail, ierro);
  DRAVIK_PASS_IERRO(*ierro, *trace += "caller;", *degfr = -1);
  *trace += "went on;";
}

void bare_caller(int fail, int* ierro, std::string* trace) {
  callee(fail, ierro);
  DRAVIK_PASS_IERRO(*ierro);
  *trace += "went on;";
}

TEST(PassIerro, ReturnsWithTheCallsStatusAfterItsStatements) {
  struct Case {
    int fail;
    int degfr;
    const char* trace;
  };
  const Case cases[] = {{0, 5, "went on;"}, {1, -1, "caller;"}, {2, -1, "caller;"}};
  for (const Case& c : cases) {
    int ierro = -9, degfr = 0;
    std::string trace;
    caller(c.fail, &ierro, &degfr, &trace);
    EXPECT_EQ(ierro, c.fail);
    EXPECT_EQ(degfr, c.degfr);
    EXPECT_EQ(trace, c.trace);
    std::string bare;
    bare_caller(c.fail, &ierro, &bare);
    EXPECT_EQ(bare, c.fail == 0 ? "went on;" : "");
  }
}

// A routine with a result: the statements run in order before the given result is returned,
// and the status expression is read once.
int counted(int fail, int* reads, std::string* trace) {
  auto status = [&] {
    ++*reads;
    return fail;
  };
  DRAVIK_PASS_IERRO_AS(status(), -fail, *trace += "first;", *trace += "second;");
  *trace += "went on;";
  return 7;
}

TEST(PassIerroAs, ReturnsTheGivenResultAfterItsStatements) {
  struct Case {
    int fail;
    int result;
    const char* trace;
  };
  const Case cases[] = {{0, 7, "went on;"}, {1, -1, "first;second;"}, {-3, 3, "first;second;"}};
  for (const Case& c : cases) {
    int reads = 0;
    std::string trace;
    EXPECT_EQ(counted(c.fail, &reads, &trace), c.result);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(reads, 1);
  }
}

}  // namespace
