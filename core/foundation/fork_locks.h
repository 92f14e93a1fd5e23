// Locks that a forked child finds free.
//
// A child has only the thread that forked: a lock another thread held at the fork would stay
// held in the child for ever, and the data behind it half-written. For the process's short-held
// locks, the fork waits until no other thread holds them, and both sides let them go again.
#pragma once

#include <mutex>
#include <shared_mutex>

namespace dravik::detail {

// From now on, every fork of the process takes `lock` first and lets it go on both sides. For
// locks held briefly and never by a thread that forks, nor while another such lock is taken
// (the fork takes them in the order they were given here). A lock given beyond the table's room
// (a few dozen) is left as it is.
void free_in_forked_child(std::mutex& lock);
void free_in_forked_child(std::shared_mutex& lock);

}  // namespace dravik::detail
