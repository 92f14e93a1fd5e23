// Helpers the handle calls share.
#pragma once

#include "core/mesh/options.h"

namespace dravik::detail {

// An option record for one call: the defaults, or the words of `options` parsed as a command
// line; released at the end of the scope.
struct LocalParser {
  DravikParser p;
  explicit LocalParser(const char* options);
  ~LocalParser();
  LocalParser(const LocalParser&) = delete;
  LocalParser& operator=(const LocalParser&) = delete;
};

}  // namespace dravik::detail
