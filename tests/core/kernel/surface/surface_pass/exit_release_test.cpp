// An exit raised inside the surface passes, called from a plain host (setjmp on ex_buf__ and
// no entry of its own), releases what the passes hold. The program counts the C++ blocks that
// a call leaves allocated: the global allocation functions are replaced here, so this file is
// a test program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "core/kernel/surface/operators/edge_operators.h"
#include "surface_pass_calls.h"
#include "surface_pass_mesh.h"

namespace {

// Blocks carry a header saying whether they were made while counting, so that a block made
// before and freed during the count (or the reverse) does not skew it.
constexpr std::size_t kHeader = alignof(std::max_align_t);
std::atomic<long> live_counted{0};
thread_local bool counting = false;

void* allocate(std::size_t n) {
  void* raw = std::malloc(n + kHeader);
  if (raw == nullptr) throw std::bad_alloc();
  *static_cast<bool*>(raw) = counting;
  if (counting) ++live_counted;
  return static_cast<char*>(raw) + kHeader;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  void* raw = static_cast<char*>(p) - kHeader;
  if (*static_cast<bool*>(raw)) --live_counted;
  std::free(raw);
}

// The C++ blocks that body allocates on this thread and leaves allocated.
template <class Body>
long left_allocated(Body&& body) {
  const long before = live_counted;
  counting = true;
  body();
  counting = false;
  return live_counted - before;
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace dravik::test {
namespace {

// The collapse operator leases its work lists; a lease the host already holds makes the first
// collapse end the run with code 13 (a nested lease).
template <class Call>
int with_collapse_lists_held(Call&& call) {
  WorkLease<detail::StepTets> held(1);
  return call();
}

TEST(SurfacePassExits, AdapsurfReleasesItsTablesWhenACollapseExits) {
  SurfacePassMesh s("cube.mesh", 0.2, 400);
  auto call = [&] { return with_collapse_lists_held([&] { return run_adapsurf(s); }); };
  // The first call makes what later calls reuse (per-thread work slots, statics).
  ASSERT_EQ(call(), DRAVIK_EXIT_INTERNAL);
  int code = -1;
  const long left = left_allocated([&] { code = call(); });
  EXPECT_EQ(code, DRAVIK_EXIT_INTERNAL);
  EXPECT_EQ(left, 0);
}

TEST(SurfacePassExits, AdapsurffrontReleasesItsTablesWhenACollapseExits) {
  SurfacePassMesh s("cube.mesh", 0.2, 400);
  auto call = [&] {
    return with_collapse_lists_held([&] { return run_adapsurffront_unused(s, 0); });
  };
  ASSERT_EQ(call(), DRAVIK_EXIT_INTERNAL);
  int code = -1;
  const long left = left_allocated([&] { code = call(); });
  EXPECT_EQ(code, DRAVIK_EXIT_INTERNAL);
  EXPECT_EQ(left, 0);
}

}  // namespace
}  // namespace dravik::test
