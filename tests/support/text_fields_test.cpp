#include "text_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dravik::test::count_lines;
using dravik::test::find_fields;
using dravik::test::match_fields;

struct Case {
  const char* text;
  const char* pattern;
  bool whole;                       // match_fields
  bool found;                       // find_fields
  std::vector<std::string> fields;  // of find_fields when found
};

TEST(TextFields, BlanksAndFixedWidthFields) {
  const Case cases[] = {
      {"  ierro    3", " ~ierro~3", true, true, {}},
      {" ierro 3", " ierro~{1}", true, true, {"3"}},
      {" ierro3", " ierro~3", false, false, {}},  // '~' needs a blank
      {"         12 swap", "{11} swap", true, true, {"12"}},
      {"        1 2 swap", "{10} swap", false, false, {}},  // a blank inside the value
      {"           swap", "{10} swap", false, false, {}},  // no value at all
      {"  7 swap", "{10} swap", false, false, {}},          // too short for the width
      {"x  42.50%   q", "{6}%~q", false, true, {"42.50"}},
      {"a  1 b  22 c", "{3} b{4}", false, true, {"1", "22"}},
      {" 2 elements checked \n", " 2~elements checked \n", true, true, {}},
      {" 12 elements checked \n", " 2~elements checked \n", false, false, {}},
      {"  height  0.1250E+01", "height{12}", false, true, {"0.1250E+01"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields = {"stale"};
    EXPECT_EQ(match_fields(c.text, c.pattern), c.whole) << c.text << " | " << c.pattern;
    ASSERT_EQ(find_fields(c.text, c.pattern, &fields), c.found) << c.text << " | " << c.pattern;
    if (c.found) {
      EXPECT_EQ(fields, c.fields) << c.text;
    }
  }
}

TEST(TextFields, FindGivesTheFieldsOfTheFirstMatch) {
  std::vector<std::string> f;
  ASSERT_TRUE(find_fields("it {4}\nit    1 a\nit    2 b\n", "it{5} b", &f));
  EXPECT_EQ(f, std::vector<std::string>{"2"});
  ASSERT_TRUE(find_fields("n   5, n   6", "n{4}", &f));
  EXPECT_EQ(f, std::vector<std::string>{"5"});
}

TEST(TextFields, CountsWholeLinesOnly) {
  const std::string out = " ierro 0\n ierro    0\n ierro 0 more\n  ierro 0\n ierro 10\n ierro 0";
  EXPECT_EQ(count_lines(out, " ierro~0"), 3);
  EXPECT_EQ(count_lines(out, " ierro~10"), 1);
  EXPECT_EQ(count_lines("", " ierro~0"), 0);
}

}  // namespace
