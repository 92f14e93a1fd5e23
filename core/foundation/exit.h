// Fatal exits: the engine ends a run by handing an exit code to its host.
//
// The host owns `ex_buf__` and calls setjmp on it before entering the engine. Inside a
// run entry point (an EntryScope is alive on this thread) or on a worker thread, an exit
// is a C++ exception carrying the code, so that frames which own memory unwind; the entry
// point catches it, releases what it owns and performs the single longjmp the host waits
// for. Outside any entry point the exit routines longjmp directly.
#pragma once

#include <setjmp.h>

#ifdef __cplusplus
extern "C" {
#endif

extern jmp_buf ex_buf__;

/* Exit codes understood by the hosts. */
enum {
  DRAVIK_EXIT_BUFFER = 2,
  DRAVIK_EXIT_NORMAL = 3,
  DRAVIK_EXIT_ERROR = 4,
  DRAVIK_EXIT_MEMORY = 5,
  DRAVIK_EXIT_REFERENCE = 7,
  DRAVIK_EXIT_TOPOLOGY = 8,
  DRAVIK_EXIT_INTERNAL_FACES = 9,
  DRAVIK_EXIT_NONMANIFOLD = 10,
  DRAVIK_EXIT_METRIC = 11,
  DRAVIK_EXIT_INTERSECTION = 12,
  DRAVIK_EXIT_INTERNAL = 13,
  DRAVIK_EXIT_IO = 14,
  DRAVIK_EXIT_USAGE = 15,
  DRAVIK_EXIT_BUILD = 16
};

void dravik_normalexit(void);
void dravik_errorexit(void);
void dravik_memoryexit(void);
void dravik_invalidtopo(void);
void dravik_invalidtopoexit(void);
void dravik_invalidmetric(void);
void dravik_ioerror(void);
void dravik_invalidusage(void);

/* What an exit code means, in a few words ("normal end" for 0 and 1, "unknown code" for a
   code no table knows). */
const char* dravik_exitMeaning(int code);
/* 1 when the last run this thread started ended refusing an input file that was read and holds
   invalid data (code 14, not a missing file), else 0. */
int dravik_invalidInput(void);

#ifdef __cplusplus
}

// The library's own C routines, left out of the installed header: the kernel's full-buffer stop.
extern "C" void dravik_f77throw(void);

#include <atomic>
#include <new>
#include <utility>

namespace dravik {

// The exception that carries an exit code through C++ frames.
struct FatalExit {
  int code;
};

// Ends the run with `code`: throws inside an entry point or on a worker, longjmps otherwise.
[[noreturn]] void raise_exit(int code);

// Ends the run with code 14 for the output `name` that could not be written, so that the
// closing message names that file instead of blaming an input.
[[noreturn]] void raise_write_failure(const char* name);
// The file of this thread's last raise_write_failure ("" when none), until cleared.
const char* write_failure();
void clear_write_failure();

// Ends the run with code 14 for an input file that was opened and holds what the run cannot
// use, after the line that said what: the closing line then says the file holds invalid data,
// instead of calling it missing.
[[noreturn]] void raise_invalid_input();
// True once the last run this thread started (the current one, or the one that just ended)
// ended through raise_invalid_input.
bool invalid_input();

namespace detail {
// Entries this thread is in (a few at most: short, as the static TLS every thread pays for).
short& entry_depth();
bool& on_worker();
// Counts this thread's jumps to the host: a jump abandons every engine frame of the thread, so
// whatever those frames had taken (work storage leases) is no longer held.
unsigned& jump_epoch();
void enter_engine();
void leave_engine();
// Counts the outermost entries of the host threads: a run's number. State that must start
// afresh with every run (the tie-breaking draws) compares it with the number it last saw.
unsigned run_serial();
// True on the thread that entered the engine: the thread of the outermost entry scope that
// is alive (not a worker's), or the process's main thread while there is none. Only that
// thread may jump to ex_buf__. Async-signal-safe.
bool on_host_thread();
// The end of a signal handler: on the host thread, the caught signal is unblocked and the run
// jumps back to the host with code 13; on any other thread the process ends with status 13,
// since that thread has no jump point of its own. Async-signal-safe.
[[noreturn]] void signal_exit(int sig);
// An operator gave up work for want of room in the mesh arrays (the capacities -imem and -gmem
// set): the run goes on, and its end reports the memory code. Any thread of the run may call
// it; the mark carries the run's number, so it never reaches a later run.
void note_short_of_room();
// True once an operator of the current run has called note_short_of_room.
bool short_of_room();
// An operator failed and left part of the mesh it was to work on untouched: the run goes on,
// and its end reports the operator code. Marked with the run's number, as the room notes.
void note_operator_failure();
// True once an operator of the current run has called note_operator_failure.
bool operator_failed();

// A point that this thread's run goes back to on a fatal exit or a caught signal, in place of
// ex_buf__ as it stands then: the host's point as the thread's outermost entry found it, or one
// of the engine's own (the launch's). The innermost set point of the thread is the one taken.
struct JumpPoint {
  jmp_buf buf;
  int depth = 0;  // the thread's entry depth there
  JumpPoint* outer = nullptr;
  bool host = false;  // the host's point, kept by a HostArrival
};
// Sets p (at the thread's entry depth now) as the thread's point: the caller then fills p.buf
// with setjmp in the frame that stays alive while p is set, and pops it before that frame ends,
// also after a jump there.
void push_jump_point(JumpPoint& p);
void pop_jump_point(JumpPoint& p);

// At the start of a thread's outermost entry (no worker, no point set): keeps ex_buf__ as the
// host set it before the call, so that the run goes back to its own caller even when another
// thread sets ex_buf__ meanwhile. Gives the point up at the end of its scope. The copy lives in
// the entry's frame, not in thread-local storage, which every thread's stack pays for.
class HostArrival {
 public:
  HostArrival();
  ~HostArrival();
  HostArrival(const HostArrival&) = delete;
  HostArrival& operator=(const HostArrival&) = delete;

 private:
  bool kept_;
  JumpPoint point_;
};

// At the door of an entry a host calls to start a run (the run entries, the launch, the handle
// calls): true when this thread is inside the engine already, having said so on standard error,
// naming entry. Such a call comes from a signal handler that interrupted the engine, or from a
// hook the engine called: running it would change the run it interrupted. Async-signal-safe.
bool nested_entry(const char* entry);
// The end of a refused nested call of an entry that reports through the host's jump point: the
// jump with code 13 to ex_buf__ (where the caller set it for this call), leaving the run it
// interrupted as it was.
[[noreturn]] void jump_from_nested_entry();

// Set by dravik_interrupt. A safe point is a place where the run may end by an exit anyway
// (a lease whose allocation may fail): there, a request ends the run, once.
extern std::atomic<int> interrupt_request;
void take_interrupt();
// Set when a caught fault has written its line straight to standard error: the end of the run
// then gives no second reason.
extern std::atomic<int> fault_reported;
inline void check_interrupt() {
  if (interrupt_request.load(std::memory_order_relaxed) != 0) take_interrupt();
}
}  // namespace detail

// Marks this thread as inside a run entry point for the scope's lifetime. The outermost scope
// of a thread that is no worker holds the engine, whose state is the process's: it waits while
// another thread holds it.
class EntryScope {
 public:
  EntryScope() { detail::enter_engine(); }
  ~EntryScope() { detail::leave_engine(); }
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;
};

// Marks this thread as a worker: exits raised here are thrown, never jumped, and the pool
// hands them to the thread that launched the work.
class WorkerScope {
 public:
  WorkerScope() : prev_(detail::on_worker()) { detail::on_worker() = true; }
  ~WorkerScope() { detail::on_worker() = prev_; }
  WorkerScope(const WorkerScope&) = delete;
  WorkerScope& operator=(const WorkerScope&) = delete;

 private:
  bool prev_;
};

// Runs body inside an entry scope and returns 0, or the exit code it raised (5 for a failed
// C++ allocation, 13 for any other exception: none may cross the C interface).
template <class Body>
int catch_exit(Body&& body) {
  int code = 0;
  {
    EntryScope scope;
    try {
      std::forward<Body>(body)();
    } catch (const FatalExit& e) {
      code = e.code;
    } catch (const std::bad_alloc&) {
      // A container that cannot grow must not escape through the C interface.
      code = DRAVIK_EXIT_MEMORY;
    } catch (...) {
      code = DRAVIK_EXIT_INTERNAL;
    }
  }
  return code;
}

// The guard of an exported entry point: runs body; on an exit, calls release() and then
// hands the code on to the host (longjmp to the point the call found, or rethrow when an outer
// entry is active).
template <class Body, class Release>
void run_entry(Body&& body, Release&& release) {
  const detail::HostArrival arrival;
  int code = catch_exit(std::forward<Body>(body));
  if (code != 0) {
    std::forward<Release>(release)();
    raise_exit(code);
  }
}

template <class Body>
void run_entry(Body&& body) {
  run_entry(std::forward<Body>(body), [] {});
}

}  // namespace dravik
#endif
