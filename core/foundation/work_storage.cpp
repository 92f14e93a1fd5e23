#include "core/foundation/work_storage.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace dravik::detail {

namespace {

std::atomic<std::size_t> use_count{0};

// The slots of one thread, released when it ends.
struct ThreadSlots {
  WorkSlot** slot = nullptr;
  std::size_t count = 0;
  ~ThreadSlots() {
    for (std::size_t k = 0; k < count; ++k) delete slot[k];
    std::free(slot);
  }
};

ThreadSlots& thread_slots() {
  static thread_local ThreadSlots t;
  return t;
}

}  // namespace

std::size_t new_work_use() { return use_count.fetch_add(1); }

WorkSlot* work_slot(std::size_t id) {
  ThreadSlots& t = thread_slots();
  if (id >= t.count) {
    // Room for every use known so far: the table grows rarely.
    const std::size_t n = std::max(id + 1, use_count.load());
    auto* grown = static_cast<WorkSlot**>(std::realloc(t.slot, n * sizeof(WorkSlot*)));
    if (grown == nullptr) return nullptr;
    std::fill(grown + t.count, grown + n, nullptr);
    t.slot = grown;
    t.count = n;
  }
  if (t.slot[id] == nullptr) t.slot[id] = new (std::nothrow) WorkSlot;
  return t.slot[id];
}

void work_storage_nested(const char* name) {
  std::fprintf(stderr, "  ## ERROR: DRAVIK: WORK STORAGE %s ALREADY IN USE (NESTED CALL) \n", name);
  std::fflush(stderr);
  raise_exit(DRAVIK_EXIT_INTERNAL);
}

void work_storage_memory(const char* name) {
  std::printf("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", name, nullptr);
  std::fflush(stdout);
  raise_exit(DRAVIK_EXIT_MEMORY);
}

}  // namespace dravik::detail
