// A parsed option record for the tests: initialised on creation, released on destruction.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/input/parser.h"
#include "core/mesh/options.h"

namespace dravik::test {

struct Record {
  DravikParser p;
  Record() { dravik_IniParser(&p); }
  ~Record() { dravik_FreeParser(&p); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  std::string warnings() const { return p.ErrStr != nullptr ? p.ErrStr : ""; }
};

// Parses the words (from index 0) into a fresh record.
inline std::unique_ptr<Record> parse(const std::vector<std::string>& words) {
  auto r = std::make_unique<Record>();
  std::vector<char*> argv;
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  dravik_Parser0(0, static_cast<int>(argv.size()), argv.data(), &r->p);
  return r;
}

}  // namespace dravik::test
