// Fixed-format report lines read back by the tests, without std::regex (whose templates cost
// a test unit several times its own compile time).
//
// A pattern is literal text with two marks: '~' stands for one or more blanks (it takes all the
// blanks there are, so what follows it starts with something else), and "{N}" for a field of
// exactly N characters, blanks then a value without blanks, as a right-justified fixed format
// writes it. The fields' values are handed back in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravik::test {

// True when all of `text` matches `pattern`.
bool match_fields(std::string_view text, std::string_view pattern,
                  std::vector<std::string>* fields = nullptr);

// True when some part of `text` matches `pattern`; the fields are those of the first match.
bool find_fields(std::string_view text, std::string_view pattern,
                 std::vector<std::string>* fields = nullptr);

// The number of lines of `text` that match `pattern` entirely.
int count_lines(std::string_view text, std::string_view pattern);

}  // namespace dravik::test
