// An option record parsed from command-line words, as the host parses them.
#pragma once

#include <string>
#include <vector>

#include "core/input/parser.h"

namespace dravik::test {

// words: the options, without the program's name.
inline DravikParser command_options(std::vector<std::string> words) {
  words.insert(words.begin(), "dravik");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  DravikParser par{};
  dravik_Parser(static_cast<int>(argv.size()), argv.data(), &par, nullptr);
  return par;
}

}  // namespace dravik::test
