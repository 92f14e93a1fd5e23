// What a run says when it runs short of room: a shortage that a pass meets at every point is
// said once in its run and counted, and the cause a pass gave for the end is kept for the run
// that gave it.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"

namespace {

using dravik::detail::note_run_cause;
using dravik::detail::note_short_of_room;
using dravik::detail::repeated_room_lines;
using dravik::detail::run_cause;

const std::string kMelem = "  ## ERROR: INSCAVITY: INCREASE MELEM       550000 \n";
const std::string kMface = "  ## ERROR: INSCAVITY: INCREASE MFACE       900 \n";

TEST(RoomLines, ASameShortageIsSaidOnceARunWithItsCount) {
  std::string repeated, next;
  const std::string out = dravik::test::capture_stdout([&] {
    dravik::catch_exit([&] {
      for (int ip = 1; ip <= 1000; ++ip)
        note_short_of_room(kMelem + "  POINT " + std::to_string(ip) + "\n");
      // Held and given up, then on a worker: the same line, counted the same.
      {
        dravik::detail::HeldRoomNotes held;
        note_short_of_room(kMelem + "  POINT 7\n");
      }
      std::thread worker([] {
        dravik::WorkerScope scope;
        dravik::catch_exit([] { note_short_of_room(kMelem + "  POINT 8\n"); });
      });
      worker.join();
      note_short_of_room(kMface);
      repeated = repeated_room_lines();
    });
    // A later run says it afresh and has nothing repeated.
    dravik::catch_exit([&] {
      note_short_of_room(kMelem + "  POINT 2\n");
      next = repeated_room_lines();
    });
  });
  EXPECT_EQ(out, kMelem + "  POINT 1\n" + kMface + kMelem + "  POINT 2\n");
  EXPECT_EQ(repeated,
            "  ## ERROR: INSCAVITY: INCREASE MELEM       550000 (1002 TIMES IN THIS RUN) \n");
  EXPECT_EQ(next, "");
}

TEST(RoomLines, TheFirstCauseOfARunIsItsOwn) {
  std::string first, later;
  dravik::catch_exit([&] {
    note_run_cause("  ## ERROR: ONE");
    note_run_cause("  ## ERROR: TWO");
    first = run_cause();
  });
  dravik::catch_exit([&] { later = run_cause(); });
  EXPECT_EQ(first, "  ## ERROR: ONE");
  EXPECT_EQ(later, "");
}

}  // namespace
