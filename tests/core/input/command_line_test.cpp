#include "core/input/command_line.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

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

// A path with blanks or shell characters is named by quoting it; the quotes are not kept.
TEST(CommandLine, QuotesKeepBlanksInAWord) {
  struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"-in \"my dir/c u;be.mesh\" -v 2", {"-in", "my dir/c u;be.mesh", "-v", "2"}},
      {"-out 'it''s here' x", {"-out", "its here", "x"}},
      {"-out 'say \"hi\"'", {"-out", "say \"hi\""}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"\" x", {"", "x"}},
      {"-in 'open ended", {"-in", "open ended"}},
  };
  static char* kept[std::size(cases)][8];  // one row per case keeps each copy reachable
  for (size_t k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    SCOPED_TRACE(c.line);
    char** argv = kept[k];
    const int n = dravik_cmdLine2Arguments(c.line, 8, argv);
    ASSERT_EQ(n, static_cast<int>(c.words.size()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(argv[i], c.words[static_cast<size_t>(i)]);
  }
}

TEST(CommandLine, TheVectorFormTakesEveryWord) {
  std::string line;
  for (int k = 0; k < 300; ++k) line += "w" + std::to_string(k) + " ";
  const std::vector<char*> words = dravik::detail::split_words(line.data());
  ASSERT_EQ(words.size(), 300u);
  EXPECT_STREQ(words[0], "w0");
  EXPECT_STREQ(words[299], "w299");
}

TEST(CommandLine, NothingToSplit) {
  static char* argv[2];
  EXPECT_EQ(dravik_cmdLine2Arguments("    ", 2, argv), 0);
  EXPECT_EQ(dravik_cmdLine2Arguments("", 2, argv), 0);
  EXPECT_EQ(dravik_cmdLine2Arguments(nullptr, 2, argv), 0);
  EXPECT_EQ(dravik_cmdLine2Arguments("a b", 0, argv), 0);
}

}  // namespace
