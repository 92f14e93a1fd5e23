#include "core/input/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The splitter's copy is never released; words kept in static storage keep it reachable.

TEST(CommandLine, SplitsAtBlanks) {
  static char* argv[8];
  ASSERT_EQ(dravik_cmdLine2Arguments("  dravik -in  cube\t1 -v 2 ", 8, argv), 5);
  EXPECT_STREQ(argv[0], "dravik");
  EXPECT_STREQ(argv[1], "-in");
  EXPECT_STREQ(argv[2], "cube\t1");  // a tab belongs to the word
  EXPECT_STREQ(argv[3], "-v");
  EXPECT_STREQ(argv[4], "2");
}

TEST(CommandLine, StopsAtTheCapacity) {
  static char* argv[3] = {nullptr, nullptr, nullptr};
  ASSERT_EQ(dravik_cmdLine2Arguments("a b c d e", 2, argv), 2);
  EXPECT_STREQ(argv[0], "a");
  EXPECT_STREQ(argv[1], "b");
  EXPECT_EQ(argv[2], nullptr);
}

TEST(CommandLine, NothingToSplit) {
  static char* argv[2];
  EXPECT_EQ(dravik_cmdLine2Arguments("    ", 2, argv), 0);
  EXPECT_EQ(dravik_cmdLine2Arguments("", 2, argv), 0);
  EXPECT_EQ(dravik_cmdLine2Arguments(nullptr, 2, argv), 0);
  EXPECT_EQ(dravik_cmdLine2Arguments("a b", 0, argv), 0);
}

}  // namespace
