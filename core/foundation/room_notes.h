// Shortages of room that a caller answers by compacting the mesh and trying again.
#pragma once

#include <string>
#include <vector>

namespace dravik::detail {

// note_short_of_room with the lines that say what ran short (each ending in a line break):
// printed on standard output at once, or, inside a held attempt, kept with its note and
// printed only when the note counts, so that a retry that succeeds leaves no error in the log.
// A line said again in the same run (the first line of the lines, the same text) is not
// printed again but counted: repeated_room_lines gives the count.
void note_short_of_room(const std::string& lines);

// The first lines of the shortages said more than once in the current run, each with the number
// of times it was said ("... (233063 TIMES IN THIS RUN)"), one a line; "" when none was.
std::string repeated_room_lines();

// How many shortages have counted in the process so far (held ones that were forgotten do not):
// a pass compares the figure before and after its work to tell whether room refused any of it.
unsigned long room_shortages();

// Why the current run is likely to end short of room or with a failed operator, said by the
// pass that saw it (an error line, without its line break); the first one said counts.
// run_cause gives it, "" when none was said in this run: the run's end repeats it where errors
// go, beside its own line, which tells only the consequence.
void note_run_cause(const std::string& line);
std::string run_cause();

// An attempt whose refusal for want of room the caller may answer by compacting the mesh and
// trying again: the shortages noted (note_short_of_room) on this thread while it lives are
// held, and count when it ends unless the caller forgets them because it takes the retry. Only
// a retry that is itself refused, or a caller that gives up, then marks the run short of room.
class HeldRoomNotes {
 public:
  HeldRoomNotes();
  ~HeldRoomNotes();
  HeldRoomNotes(const HeldRoomNotes&) = delete;
  HeldRoomNotes& operator=(const HeldRoomNotes&) = delete;
  void forget();

 private:
  friend void note_short_of_room();
  friend void note_short_of_room(const std::string& lines);

  HeldRoomNotes* outer_;            // the holder around this one, null for none
  bool noted_ = false;              // a shortage was noted while this holder was the innermost
  std::vector<std::string> lines_;  // and the lines that say so, a note each
};

}  // namespace dravik::detail
