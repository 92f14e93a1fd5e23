#include "core/foundation/fork_locks.h"

#include <pthread.h>

#include <new>

namespace dravik::detail {

namespace {

struct ForkLock {
  void* lock;
  void (*take)(void*);
  void (*give)(void*);
  void (*give_in_child)(void*);
};

struct ForkLocks {
  static constexpr int kRoom = 32;
  // Taken first by the fork, so that no lock joins the table while it forks.
  std::mutex table;
  ForkLock locks[kRoom];
  int count = 0;
  bool installed = false;
};

// Never destroyed: a fork may come after the static destructors.
ForkLocks& fork_locks() {
  alignas(ForkLocks) static unsigned char room[sizeof(ForkLocks)];
  static ForkLocks* const t = new (room) ForkLocks;
  return *t;
}

void take_all() {
  ForkLocks& t = fork_locks();
  t.table.lock();
  for (int i = 0; i < t.count; ++i) t.locks[i].take(t.locks[i].lock);
}

void give_all() {
  ForkLocks& t = fork_locks();
  for (int i = t.count - 1; i >= 0; --i) t.locks[i].give(t.locks[i].lock);
  t.table.unlock();
}

void give_all_in_child() {
  ForkLocks& t = fork_locks();
  for (int i = t.count - 1; i >= 0; --i) t.locks[i].give_in_child(t.locks[i].lock);
  t.table.unlock();
}

template <class Lock>
void take(void* l) {
  static_cast<Lock*>(l)->lock();
}
template <class Lock>
void give(void* l) {
  static_cast<Lock*>(l)->unlock();
}
// A writer's unlock checks the thread number, which is new in the child: the child's lock is
// made anew instead (the fork held it, so nothing is half-written behind it).
void renew_shared(void* l) { new (l) std::shared_mutex; }

void add(const ForkLock& lock) {
  ForkLocks& t = fork_locks();
  std::lock_guard<std::mutex> hold(t.table);
  if (!t.installed) t.installed = pthread_atfork(take_all, give_all, give_all_in_child) == 0;
  if (!t.installed || t.count == ForkLocks::kRoom) return;
  t.locks[t.count++] = lock;
}

}  // namespace

void free_in_forked_child(std::mutex& lock) {
  add({&lock, take<std::mutex>, give<std::mutex>, give<std::mutex>});
}
void free_in_forked_child(std::shared_mutex& lock) {
  add({&lock, take<std::shared_mutex>, give<std::shared_mutex>, renew_shared});
}

}  // namespace dravik::detail
