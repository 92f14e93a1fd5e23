// Per-thread work storage: one heap buffer per named use and per thread, lent to one holder
// at a time. Fixed work lists of the kernel live here rather than in static storage, in a
// large thread_local (whose static TLS every thread's stack pays for) or on a worker's
// small stack. A buffer grows once and is reused by later leases of the same use.
//
// A use is a tag type giving the element type and a name for messages:
//   struct BallTets : WorkUse<int> { static constexpr char name[] = "BALL TETS"; };
//   WorkLease<BallTets> elsup(cap);   // elsup.data(), elsup[k]: at least cap ints
//
// Leasing a use that is already lent on the same thread (a nested call) ends the run with
// code 13: growing the buffer for the inner call would leave the outer holder's pointer
// dangling. A lease owns something, so a routine that may raise an exit while it holds one
// runs that part under run_entry (exit.h). A jump to the host that leaves a lease behind (a
// signal) ends the lease all the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "core/foundation/exit.h"

namespace dravik {

template <class T>
struct WorkUse {
  using value_type = T;
};

namespace detail {

// A buffer larger than this goes back to the heap when its lease ends, so that one large
// request does not stay pinned to the thread.
inline constexpr std::size_t kWorkRetainBytes = std::size_t{1} << 20;

// What a use keeps between its leases: Use::retain_bytes when it names it (a larger list that a
// hot path leases on every call), else kWorkRetainBytes.
template <class Use, class = void>
struct RetainBytes {
  static constexpr std::size_t value = kWorkRetainBytes;
};
template <class Use>
struct RetainBytes<Use, std::void_t<decltype(Use::retain_bytes)>> {
  static constexpr std::size_t value = Use::retain_bytes;
};

struct WorkSlot {
  void* data = nullptr;
  std::size_t bytes = 0;
  bool lent = false;
  unsigned epoch = 0;  // jump_epoch() when lent
  void (*destroy)(void*) = nullptr;  // a thread record's deleter; null for work buffers
  WorkSlot() = default;
  WorkSlot(const WorkSlot&) = delete;
  WorkSlot& operator=(const WorkSlot&) = delete;
  ~WorkSlot() {
    if (destroy != nullptr)
      destroy(data);
    else
      std::free(data);
  }
};

// A number for each use, given on its first lease.
std::size_t new_work_use();
// This thread's slot of use `id`, made on first request; null when memory runs out. The
// slots hang from one thread-local pointer, so that the static thread-local storage, which
// every thread's stack pays for, does not grow with the number of uses.
WorkSlot* work_slot(std::size_t id);

[[noreturn]] void work_storage_nested(const char* name);
[[noreturn]] void work_storage_memory(const char* name);

}  // namespace detail

template <class Use>
class WorkLease {
 public:
  using value_type = typename Use::value_type;
  static_assert(std::is_trivially_copyable_v<value_type> &&
                    std::is_trivially_default_constructible_v<value_type>,
                "work storage holds plain records; their content is not kept between leases");

  // At least n elements (of unspecified content); a failed allocation ends the run with code 5.
  // A lease that may end the run is also where an interrupted run ends.
  explicit WorkLease(std::size_t n) : WorkLease(n, std::nothrow) {
    if (data_ == nullptr) detail::work_storage_memory(Use::name);
    detail::check_interrupt();
  }

  // As above, but a failed allocation leaves the lease empty (false) instead.
  WorkLease(std::size_t n, const std::nothrow_t&) : slot_(detail::work_slot(id())) {
    if (slot_ == nullptr) return;
    detail::WorkSlot& s = *slot_;
    const unsigned epoch = detail::jump_epoch();
    if (s.lent && s.epoch == epoch) detail::work_storage_nested(Use::name);
    const std::size_t count = n > 0 ? n : 1;
    if (count > SIZE_MAX / sizeof(value_type)) return;
    const std::size_t bytes = count * sizeof(value_type);
    if (s.bytes < bytes) {
      std::free(s.data);
      s.data = std::malloc(bytes);
      s.bytes = s.data != nullptr ? bytes : 0;
      if (s.data == nullptr) return;
    }
    s.lent = true;
    s.epoch = epoch;
    data_ = static_cast<value_type*>(s.data);
  }

  ~WorkLease() {
    if (data_ == nullptr) return;
    detail::WorkSlot& s = *slot_;
    s.lent = false;
    if (s.bytes > detail::RetainBytes<Use>::value) {
      std::free(s.data);
      s.data = nullptr;
      s.bytes = 0;
    }
  }

  WorkLease(const WorkLease&) = delete;
  WorkLease& operator=(const WorkLease&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  value_type* data() const { return data_; }
  value_type& operator[](std::size_t k) const { return data_[k]; }

  // Bytes this thread keeps for the use between leases.
  static std::size_t retained_bytes() {
    const detail::WorkSlot* s = detail::work_slot(id());
    return s != nullptr ? s->bytes : 0;
  }

 private:
  static std::size_t id() {
    static const std::size_t use = detail::new_work_use();
    return use;
  }

  detail::WorkSlot* slot_;
  value_type* data_ = nullptr;
};

// A record kept between calls for as long as its thread lives (the state of a routine driven
// by reverse communication).
// It hangs from the thread's work slots, so it adds nothing to static thread-local storage.
template <class T>
T& thread_record() {
  static const std::size_t id = detail::new_work_use();
  detail::WorkSlot* slot = detail::work_slot(id);
  if (slot == nullptr) detail::work_storage_memory("THREAD RECORD");
  if (slot->data == nullptr) {
    slot->data = new T();
    slot->destroy = [](void* p) { delete static_cast<T*>(p); };
  }
  return *static_cast<T*>(slot->data);
}

}  // namespace dravik
