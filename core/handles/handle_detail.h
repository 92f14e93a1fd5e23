// Helpers the handle calls share.
#pragma once

#include <utility>

#include "core/foundation/exit.h"
#include "core/handles/handles.h"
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

// A word of par naming a file that `call` would take and drop (every one but `read`, or null),
// or asking for the generator or a mode that writes files beside an output and adapts nothing
// (-reeb, -pkgeom), ends the call with code 15, naming the word and the call that does its work;
// a user CAD library named and not opened, with code 14.
void refuse_unread_files(const DravikParser& par, const char* call, const char* read);

// A handle kroi_new made and kroi_free has not released: calls on any other address touch
// nothing.
bool live_handle(const kroi_api_t* code);

// Runs body holding the engine and gives the exit code it ended with, 0 when it returned (an
// early normal end too): a handle call never jumps to the host, whose jump buffer another of
// its threads may have set since. A call on a thread that is running the engine already (from
// a signal handler) is refused with code 13 before it touches anything; entry names the call.
template <class Body>
int handle_call(Body&& body, const char* entry = __builtin_FUNCTION()) {
  if (nested_entry(entry)) return DRAVIK_EXIT_INTERNAL;
  const int code = dravik::catch_exit(std::forward<Body>(body));
  return code == DRAVIK_EXIT_NORMAL ? 0 : code;
}

// handle_call of a body that gives the call's own code (an int): that code when it returned.
template <class Body>
int handle_result(Body&& body, const char* entry = __builtin_FUNCTION()) {
  int result = 0;
  const int exit = handle_call([&] { result = std::forward<Body>(body)(); }, entry);
  return exit != 0 ? exit : result;
}

}  // namespace dravik::detail
