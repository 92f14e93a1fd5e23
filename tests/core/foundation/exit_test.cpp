#include "core/foundation/exit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/foundation/process_stops.h"
#include "core/foundation/room_notes.h"
#include "core/input/messages.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;

struct Owned {
  int* released;
  ~Owned() { ++*released; }
};

TEST(FatalExit, InsideEntryUnwindsReleasesAndJumpsOnce) {
  int destroyed = 0, released = 0, jumps = 0;
  volatile int code = setjmp(ex_buf__);
  if (code == 0) {
    dravik::run_entry(
        [&] {
          Owned o{&destroyed};
          dravik_invalidmetric();
        },
        [&] { ++released; });
    FAIL() << "the entry returned after an exit";
  }
  ++jumps;
  EXPECT_EQ(code, 11);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(jumps, 1);
  EXPECT_EQ(dravik::detail::entry_depth(), 0);
}

// The process stops of the flow-solver files end the run, not the process: the host regains
// control with code 4, whatever the argument, inside or outside an entry point.
TEST(FatalExit, ProcessStopsEndTheRunWithCodeFour) {
  static const int minus_one = -1, zero = 0;
  const std::vector<void (*)()> stops = {[] { stop_gen(&minus_one); }, [] { stop_gen(&zero); },
                                         [] { stop_vik(); }};
  for (size_t k = 0; k < stops.size(); ++k) {
    EXPECT_EQ(dravik::catch_exit(stops[k]), 4) << k;
    volatile int code = setjmp(ex_buf__);
    if (code == 0) {
      stops[k]();
      FAIL() << "stop " << k << " returned";
    }
    EXPECT_EQ(code, 4) << k;
  }
}

TEST(FatalExit, NestedEntriesHandTheCodeOutward) {
  int inner = 0, outer = 0;
  int code = dravik::catch_exit([&] {
    dravik::run_entry([&] { dravik::run_entry([] { dravik_memoryexit(); }, [&] { ++inner; }); },
                      [&] { ++outer; });
  });
  EXPECT_EQ(code, 5);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(outer, 1);
}

// Whatever escapes the body ends the run with a code: nothing reaches std::terminate.
TEST(FatalExit, EveryExceptionBecomesACode) {
  struct Case {
    void (*raise)();
    int code;
  };
  const Case cases[] = {
      {[] { dravik_invalidtopo(); }, 8},
      {[] { throw std::bad_alloc(); }, 5},
      {[] { throw std::runtime_error("stray"); }, 13},
      {[] { throw 42; }, 13},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dravik::catch_exit(c.raise), c.code);
    EXPECT_EQ(dravik::detail::entry_depth(), 0);
  }
}

// Every outermost entry is a new run; a nested entry belongs to the run around it.
TEST(FatalExit, OutermostEntriesNumberTheRuns) {
  unsigned inner = 0, outer = 0;
  const unsigned before = dravik::detail::run_serial();
  dravik::catch_exit([&] {
    outer = dravik::detail::run_serial();
    dravik::catch_exit([&] { inner = dravik::detail::run_serial(); });
  });
  EXPECT_NE(outer, before);
  EXPECT_EQ(inner, outer);
  dravik::catch_exit([] {});
  EXPECT_NE(dravik::detail::run_serial(), outer);
}

// A lack of room reported on a worker of a run, or in an entry nested in it, marks that run
// only: the next run starts unmarked.
TEST(FatalExit, ShortOfRoomMarksItsOwnRunOnly) {
  bool seen_outer = false, seen_before = true, seen_next = true;
  dravik::catch_exit([&] {
    seen_before = dravik::detail::short_of_room();
    std::thread worker([] {
      dravik::WorkerScope scope;
      dravik::catch_exit([] { dravik::detail::note_short_of_room(); });
    });
    worker.join();
    seen_outer = dravik::detail::short_of_room();
  });
  dravik::catch_exit([&] { seen_next = dravik::detail::short_of_room(); });
  EXPECT_FALSE(seen_before);
  EXPECT_TRUE(seen_outer);
  EXPECT_FALSE(seen_next);
}

// A refusal for room that the caller answers by compacting and trying again marks nothing; a
// retry refused again, a caller that gives up, or a note outside any such attempt marks the run.
TEST(FatalExit, ARefusalTheCallerRetriesIsNoShortage) {
  struct Case {
    const char* name;
    void (*attempt)();
    bool short_of_room;
  } cases[] = {
      {"retried and then done",
       [] {
         dravik::detail::HeldRoomNotes held;
         dravik::detail::note_short_of_room();
         held.forget();
       },
       false},
      {"retried and refused again",
       [] {
         {
           dravik::detail::HeldRoomNotes held;
           dravik::detail::note_short_of_room();
           held.forget();
         }
         dravik::detail::HeldRoomNotes held;
         dravik::detail::note_short_of_room();
       },
       true},
      {"given up",
       [] {
         dravik::detail::HeldRoomNotes held;
         dravik::detail::note_short_of_room();
       },
       true},
      {"a retry inside an attempt that gives up",
       [] {
         dravik::detail::HeldRoomNotes outer;
         dravik::detail::note_short_of_room();
         dravik::detail::HeldRoomNotes inner;
         dravik::detail::note_short_of_room();
         inner.forget();
       },
       true},
      {"an exit raised while held",
       [] {
         dravik::detail::HeldRoomNotes held;
         dravik::detail::note_short_of_room();
         dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
       },
       true},
  };
  for (const Case& c : cases) {
    bool seen = false;
    // The count of shortages a pass compares before and after its work moves with them.
    const unsigned long before = dravik::detail::room_shortages();
    dravik::catch_exit([&] {
      (void)dravik::catch_exit(c.attempt);
      seen = dravik::detail::short_of_room();
    });
    EXPECT_EQ(seen, c.short_of_room) << c.name;
    EXPECT_EQ(dravik::detail::room_shortages() > before, c.short_of_room) << c.name;
  }
}

// The lines that say what ran short go to the log only when the note counts: a run that
// compacts and succeeds on the retry prints no error.
TEST(FatalExit, ShortageLinesArePrintedOnlyWhenTheNoteCounts) {
  using dravik::detail::HeldRoomNotes;
  using dravik::detail::note_short_of_room;
  struct Case {
    const char* name;
    void (*attempt)();
    const char* printed;
  } cases[] = {
      {"outside any attempt", [] { note_short_of_room(std::string("  A\n")); }, "  A\n"},
      {"retried and then done",
       [] {
         HeldRoomNotes held;
         note_short_of_room(std::string("  A\n"));
         held.forget();
       },
       ""},
      {"given up",
       [] {
         HeldRoomNotes held;
         note_short_of_room(std::string("  A\n"));
       },
       "  A\n"},
      {"a retry inside an attempt that gives up",
       [] {
         HeldRoomNotes outer;
         note_short_of_room(std::string("  A\n"));
         HeldRoomNotes inner;
         note_short_of_room(std::string("  B\n"));
         inner.forget();
       },
       "  A\n"},
      {"an inner refusal that the outer attempt retries",
       [] {
         HeldRoomNotes outer;
         {
           HeldRoomNotes inner;
           note_short_of_room(std::string("  B\n"));
         }
         outer.forget();
       },
       ""},
      {"an exit raised while held",
       [] {
         HeldRoomNotes held;
         note_short_of_room(std::string("  A\n"));
         dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
       },
       "  A\n"},
  };
  for (const Case& c : cases) {
    const std::string out = dravik::test::capture_stdout([&] {
      dravik::catch_exit([&] { (void)dravik::catch_exit(c.attempt); });
      std::fflush(stdout);
    });
    EXPECT_EQ(out, c.printed) << c.name;
  }
}

TEST(FatalExit, CompletedEntryReturnsZero) {
  int code = dravik::catch_exit([] {});
  EXPECT_EQ(code, 0);
}

TEST(FatalExit, WorkerThreadExitIsCarriedNotJumped) {
  int code = 0;
  std::thread t([&] {
    dravik::WorkerScope w;
    try {
      dravik_ioerror();
    } catch (const dravik::FatalExit& e) {
      code = e.code;
    }
  });
  t.join();
  EXPECT_EQ(code, 14);
}

struct BannerCase {
  int code;
  dravik::BannerHost host;
  const char* text;
};

TEST(HostBanner, EveryCodeByteExact) {
  using dravik::BannerHost;
  const std::vector<BannerCase> cases = {
      {2, BannerHost::launch,
       "\n  ## FATAL ERROR: DRAVIK: MEMORY EXCEPTION => RESIZE BUFFER \n    RE-COMPILATION NEEDED "
       "\n"},
      {5, BannerHost::launch,
       "\n  ## FATAL ERROR: DRAVIK: NOT ENOUGH MEMORY EXCEPTION \n"
       "  USE -imem OR -gmem OPTION TO INCREASE INITIAL MEMORY \n"},
      {5, BannerHost::scripting,
       "\n  ## FATAL ERROR: DRAVIK: NOT ENOUGH MEMORY OR ALLOCATION FAILURE EXCEPTIONS \n"
       "  USE -imem OR -gmem OPTION TO INCREASE INITIAL MEMORY \n"},
      {7, BannerHost::launch,
       "\n  ## FATAL ERROR: DRAVIK: INITIAL MESH CONTAINS INVALID TRIANGLE REFERENCES \n"
       "    TRIANGLE REFERENCES MUST BE >= 1 \n"},
      {8, BannerHost::launch,
       "\n  ## FATAL ERROR: DRAVIK: INITIAL MESH HAS AN INCONSISTANT TOPOLOGY \n"},
      {8, BannerHost::scripting,
       "\n  ## FATAL ERROR: DRAVIK: INITIAL OR CURRENT MESH HAS AN INCONSISTANT TOPOLOGY \n"},
      {9, BannerHost::launch,
       "\n  ## FATAL ERROR: DRAVIK: INTERNAL FACES ARE IN THE INPUT MESH \n    NOT CURRENTLY "
       "HANDLE IN DRAVIK\n"},
      {10, BannerHost::launch,
       "\n  ## FATAL ERROR: DRAVIK: MULTI-CONNECTED EDGES IN THE INPUT MESH \n"
       "    NOT CURRENTLY HANDLE IN DRAVIK\n"},
      {11, BannerHost::launch, "\n  ## FATAL ERROR: DRAVIK: INVALID METRIC FILE \n"},
      {12, BannerHost::launch,
       "\n  ## FATAL ERROR: DRAVIK: AUTOINTERSECTION DETECTED IN INPUT MESH\n"},
      {13, BannerHost::launch, "\n  ## FATAL ERROR: DRAVIK: INTERNAL ERROR \n"},
      {14, BannerHost::launch,
       "\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"
       "                            OR CONTAINS INVALID DATA \n"},
      {15, BannerHost::launch, "\n  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK, SEE HELP \n"},
      {16, BannerHost::launch, "\n  ## FATAL ERROR: DRAVIK IS NOT COMPILED CORRECTLY \n"},
      {3, BannerHost::launch, ""},
      {4, BannerHost::launch, ""},
      {1, BannerHost::launch, ""},
      {17, BannerHost::scripting, ""},
  };
  for (const auto& c : cases) {
    bool printed = false;
    // An error: where errors go.
    std::string out = capture_stderr([&] { printed = dravik::print_exit_banner(c.code, c.host); });
    EXPECT_EQ(out, c.text) << "code " << c.code;
    EXPECT_EQ(printed, out.size() > 0) << "code " << c.code;
  }
  EXPECT_EQ(capture_stdout([] { dravik::print_closing_line(); }),
            "\n  Thank you for using dravik \n\n");
}

TEST(HostBanner, CodeNamesAreFixedWidth) {
  EXPECT_STREQ(dravik_error(1), "DRAVIK SUCCESS       ");
  EXPECT_STREQ(dravik_error(14), "DRAVIK IO                ERROR");
  for (int code : {0, 3, 4, 6, 13, 16, 99})
    EXPECT_STREQ(dravik_error(code), "DRAVIK UNKNOWN  RETURN CODE   ");
  for (int code = 2; code <= 16; ++code) EXPECT_EQ(std::string(dravik_error(code)).size(), 30u);
}

TEST(HostBanner, WelcomeFrame) {
  std::string out = capture_stdout([] { dravik_welcome(); });
  const std::string stars(50, '*');
  EXPECT_EQ(out.rfind(stars + "\n  \n  \n  \n", 0), 0u);
  EXPECT_NE(out.find("\n               D  R  A  V  I  K          \n"), std::string::npos);
  EXPECT_NE(out.find("\n                64-bits version                        \n"),
            std::string::npos);
  EXPECT_NE(out.find("\n                32-bits integer                        \n"),
            std::string::npos);
  const std::string tail = "\n\n" + std::string(42, ' ') + "\n \n" + stars + "\n";
  ASSERT_GT(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

}  // namespace
