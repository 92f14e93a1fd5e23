// A run that ends short of room or with a failed operator says where errors go the cause a pass
// gave (the metric's anisotropy, with what bounds it) before its own line, which tells only the
// consequence; a run without a cause says its line alone, and a cause never reaches a later run.
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/run/run_entries.h"

namespace {

const char kCause[] =
    "  ## ERROR: THE METRIC'S ANISOTROPY (SIZE RATIO 4.41e+03) IS BEYOND WHAT THE SURFACE CAN "
    "HOLD";

TEST(RunCause, TheEndOfARunSaysTheCauseBeforeItsOwnLine) {
  const struct {
    const char* name;
    bool cause;
    void (*mark)();
    int code;
    const char* own;
  } cases[] = {
      {"short of room", true, [] { dravik::detail::note_short_of_room(); }, DRAVIK_EXIT_MEMORY,
       "  ## ERROR: DRAVIK: THE MESH RAN OUT OF ROOM: o.mesh IS WRITTEN BUT NOT FULLY ADAPTED \n"},
      {"operator failed", true, [] { dravik::detail::note_operator_failure(); }, DRAVIK_EXIT_ERROR,
       "  ## ERROR: DRAVIK: AN OPERATOR FAILED: o.mesh IS WRITTEN BUT NOT FULLY ADAPTED \n"},
      {"no cause", false, [] { dravik::detail::note_short_of_room(); }, DRAVIK_EXIT_MEMORY,
       "  ## ERROR: DRAVIK: THE MESH RAN OUT OF ROOM: o.mesh IS WRITTEN BUT NOT FULLY ADAPTED \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int code = 0;
    const std::string err = dravik::test::capture_stderr([&] {
      code = dravik::catch_exit([&] {
        if (c.cause) dravik::detail::note_run_cause(kCause);
        c.mark();
        dravik::detail::end_if_short_of_room("o.mesh");
      });
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(err, (c.cause ? std::string(kCause) + "\n" : std::string()) + c.own);
  }
}

}  // namespace
