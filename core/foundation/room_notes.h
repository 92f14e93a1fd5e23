// Shortages of room that a caller answers by compacting the mesh and trying again.
#pragma once

#include <string>

namespace dravik::detail {

// note_short_of_room with the lines that say what ran short (each ending in a line break):
// printed on standard output at once, or, inside a held attempt, kept with its note and
// printed only when the note counts, so that a retry that succeeds leaves no error in the log.
void note_short_of_room(const std::string& lines);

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
  HeldRoomNotes* outer_;  // the holder around this one, null for none
  bool noted_ = false;    // a shortage was noted while this holder was the innermost
  std::string lines_;     // and the lines that say so
};

}  // namespace dravik::detail
