#include "core/foundation/exit.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "core/foundation/fork_locks.h"
#include "core/foundation/logio.h"
#include "core/foundation/process_stops.h"
#include "core/foundation/room_notes.h"
#include "trellio/trellio.h"

// The host's jump buffer, when it defines one: a host that calls only the launch and the
// handles, which keep points of their own, defines none and still links.
#pragma weak ex_buf__

namespace dravik {

namespace {

// The thread of the outermost live entry scope; 0 while there is none. A pthread_t names a
// thread record, never 0, and after a fork the surviving thread keeps its value. The engine's
// state is the process's, so this is also the one thread that may run it: another host thread
// that enters waits until it is 0.
std::atomic<std::uintptr_t> host_thread{0};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free, "read in signal handlers");
// Counts the times the engine was let go; a waiting thread sleeps on it (a futex word, so that
// a signal handler may let go too).
std::atomic<int> engine_releases{0};

std::uintptr_t self() { return static_cast<std::uintptr_t>(pthread_self()); }

// A child forked while another thread held the engine has no such thread: the hold, and the
// interruption asked of that thread's run, are let go there. The run's own records stay where
// its frames left them, unreachable; the state runs share is per run or behind locks that the
// fork takes (fork_locks.h).
void forked_child() {
  const std::uintptr_t holder = host_thread.load(std::memory_order_relaxed);
  if (holder == 0 || holder == self()) return;
  host_thread.store(0, std::memory_order_relaxed);
  detail::interrupt_request.store(0, std::memory_order_relaxed);
}

void hold_engine() {
  static const bool watched = pthread_atfork(nullptr, nullptr, forked_child) == 0;
  (void)watched;
  const std::uintptr_t me = self();
  for (;;) {
    const int seen = engine_releases.load(std::memory_order_acquire);
    std::uintptr_t holder = 0;
    if (host_thread.compare_exchange_strong(holder, me) || holder == me) return;
    engine_releases.wait(seen, std::memory_order_acquire);
  }
}

void let_go_engine() {
  std::uintptr_t me = self();
  if (!host_thread.compare_exchange_strong(me, 0)) return;
  engine_releases.fetch_add(1, std::memory_order_release);
  engine_releases.notify_all();
}

// What the engine keeps per thread, in one block: each thread's stack pays for static TLS.
struct ThreadEntry {
  detail::JumpPoint* point = nullptr;  // the innermost jump point (null: ex_buf__ as it stands)
  detail::HeldRoomNotes* holder = nullptr;  // the innermost holder of room notes
  unsigned epoch = 0;                       // jumps the thread took
  short depth = 0;                          // entries the thread is in
  bool worker = false;                      // a worker of a run
  // The thread's last run refused an input file as invalid. Kept per thread, not per process:
  // once a run has let the engine go, another thread's run may start and end before this one
  // closes with its line.
  bool invalid_input = false;
};
thread_local ThreadEntry thread_entry;

// A run that must go back to the host's ex_buf__ in a host that defines none has nowhere to go:
// the process ends with the run's code, after a line that says so. Async-signal-safe.
[[noreturn]] void no_host_point(int code) {
  static const char line[] =
      "  ## ERROR: DRAVIK: A RUN ENDED BY AN EXIT OR A SIGNAL OUTSIDE THE LAUNCH AND THE "
      "HANDLES, AND THE HOST DEFINES NO JUMP POINT (ex_buf__): THE PROCESS ENDS \n";
  ssize_t r = write(detail::run_stream_descriptor(2), line, sizeof line - 1);
  (void)r;
  _exit(code);
}

// The frames between here and the point the run goes back to are left behind by the jump, with
// the entries they were in, and the engine when the point is outside it. The point's buffer.
jmp_buf& abandon_frames(int code) {
  detail::JumpPoint* const p = thread_entry.point;
  if (p == nullptr && &ex_buf__ == nullptr) no_host_point(code);
  const int depth = p != nullptr ? p->depth : 0;
  if (detail::entry_depth() > depth) {
    detail::entry_depth() = depth;
    if (depth == 0) let_go_engine();
  }
  ++detail::jump_epoch();
  if (p == nullptr) return ex_buf__;
  // Back in the host, its kept point is spent; the engine's own points are popped by their frames.
  if (p->host) thread_entry.point = nullptr;
  return p->buf;
}

}  // namespace

namespace detail {
short& entry_depth() { return thread_entry.depth; }
bool& on_worker() { return thread_entry.worker; }
unsigned& jump_epoch() { return thread_entry.epoch; }

namespace {
std::atomic<unsigned> runs{0};
}

unsigned run_serial() { return runs.load(std::memory_order_acquire); }

namespace {
// One more than the number of the last run that ran short of room; 0 for none.
std::atomic<unsigned> short_run{0};
// The shortages that counted.
std::atomic<unsigned long> shortages{0};
}  // namespace

void note_short_of_room() {
  if (thread_entry.holder != nullptr) {
    thread_entry.holder->noted_ = true;
    return;
  }
  short_run.store(run_serial() + 1, std::memory_order_relaxed);
  shortages.fetch_add(1, std::memory_order_relaxed);
}

unsigned long room_shortages() { return shortages.load(std::memory_order_relaxed); }

namespace {
// The first lines of the shortages said in the run `run`, with the number of times each was.
struct SaidRoomLines {
  SaidRoomLines() { free_in_forked_child(lock); }
  std::mutex lock;
  unsigned run = 0;
  std::map<std::string, long> times;
};
SaidRoomLines& said_room_lines() {
  static SaidRoomLines said;
  return said;
}

// The lines of a shortage on standard output, unless the run said them before: a pass that
// meets the same full array at every point would print them as often.
void say_room_lines(const std::string& lines) {
  SaidRoomLines& said = said_room_lines();
  {
    std::lock_guard<std::mutex> hold(said.lock);
    if (said.run != run_serial()) {
      said.times.clear();
      said.run = run_serial();
    }
    if (++said.times[lines.substr(0, lines.find('\n'))] > 1) return;
  }
  std::fputs(lines.c_str(), stdout);
}
}  // namespace

void note_short_of_room(const std::string& lines) {
  if (thread_entry.holder != nullptr)
    thread_entry.holder->lines_.push_back(lines);
  else
    say_room_lines(lines);
  note_short_of_room();
}

namespace {
struct RunCause {
  RunCause() { free_in_forked_child(lock); }
  std::mutex lock;
  unsigned run = 0;
  std::string line;
};
RunCause& run_cause_record() {
  static RunCause cause;
  return cause;
}
}  // namespace

void note_run_cause(const std::string& line) {
  RunCause& c = run_cause_record();
  std::lock_guard<std::mutex> hold(c.lock);
  if (c.run == run_serial() && !c.line.empty()) return;
  c.run = run_serial();
  c.line = line;
}

std::string run_cause() {
  RunCause& c = run_cause_record();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.run == run_serial() ? c.line : std::string();
}

std::string repeated_room_lines() {
  SaidRoomLines& said = said_room_lines();
  std::lock_guard<std::mutex> hold(said.lock);
  if (said.run != run_serial()) return {};
  std::string out;
  for (const auto& [line, times] : said.times) {
    if (times < 2) continue;
    out += line.substr(0, line.find_last_not_of(' ') + 1) + " (" + std::to_string(times) +
           " TIMES IN THIS RUN) \n";
  }
  return out;
}

HeldRoomNotes::HeldRoomNotes() : outer_(thread_entry.holder) { thread_entry.holder = this; }

HeldRoomNotes::~HeldRoomNotes() {
  thread_entry.holder = outer_;
  if (!noted_) return;
  if (outer_ != nullptr) {
    outer_->noted_ = true;
    outer_->lines_.insert(outer_->lines_.end(), lines_.begin(), lines_.end());
  } else {
    for (const std::string& lines : lines_) say_room_lines(lines);
    note_short_of_room();
  }
}

void HeldRoomNotes::forget() {
  noted_ = false;
  lines_.clear();
}

bool short_of_room() { return short_run.load(std::memory_order_relaxed) == run_serial() + 1; }

namespace {
// One more than the number of the last run in which an operator failed; 0 for none.
std::atomic<unsigned> failed_run{0};
}  // namespace

void note_operator_failure() { failed_run.store(run_serial() + 1, std::memory_order_relaxed); }

bool operator_failed() { return failed_run.load(std::memory_order_relaxed) == run_serial() + 1; }

void enter_engine() {
  if (entry_depth() == 0 && !on_worker()) {
    hold_engine();
    runs.fetch_add(1, std::memory_order_acq_rel);
    thread_entry.invalid_input = false;
  }
  ++entry_depth();
}

void leave_engine() {
  if (--entry_depth() > 0) return;
  let_go_engine();
}

bool on_host_thread() {
  const std::uintptr_t h = host_thread.load();
  if (h != 0) return h == self();
  return syscall(SYS_gettid) == getpid();
}

void push_jump_point(JumpPoint& p) {
  p.depth = entry_depth();
  p.outer = thread_entry.point;
  thread_entry.point = &p;
}

void pop_jump_point(JumpPoint& p) {
  if (thread_entry.point == &p) thread_entry.point = p.outer;
}

HostArrival::HostArrival() : kept_(false) {
  if (entry_depth() != 0 || on_worker() || thread_entry.point != nullptr || &ex_buf__ == nullptr)
    return;
  std::memcpy(point_.buf, ex_buf__, sizeof(jmp_buf));
  point_.depth = 0;
  point_.outer = nullptr;
  point_.host = true;
  thread_entry.point = &point_;
  kept_ = true;
}

HostArrival::~HostArrival() {
  if (kept_ && thread_entry.point == &point_) thread_entry.point = nullptr;
}

bool nested_entry(const char* entry) {
  if (entry_depth() == 0) return false;
  // Composed by hand: a signal handler may be the caller.
  char line[256];
  size_t n = 0;
  for (const char* part : {"  ## ERROR: DRAVIK: ", entry != nullptr ? entry : "AN ENTRY",
                           " REFUSED: THIS THREAD IS ALREADY RUNNING THE ENGINE (NESTED CALL) \n"})
    for (; *part != '\0' && n < sizeof line; ++part) line[n++] = *part;
  ssize_t r = write(run_stream_descriptor(2), line, n);
  (void)r;
  return true;
}

void jump_from_nested_entry() {
  if (&ex_buf__ == nullptr) no_host_point(DRAVIK_EXIT_INTERNAL);
  longjmp(ex_buf__, DRAVIK_EXIT_INTERNAL);
}

void signal_exit(int sig) {
  // The run ends here: the outputs and work folders it had not finished go with it.
  ZmfDropPendingFiles();
  if (!on_host_thread()) _exit(DRAVIK_EXIT_INTERNAL);
  // The host saved its point without the signal mask: unblock the caught signal so that a
  // second fault is caught again instead of killing the process.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  longjmp(abandon_frames(DRAVIK_EXIT_INTERNAL), DRAVIK_EXIT_INTERNAL);
}
}  // namespace detail

namespace {
// Per thread and small: the name's storage is only taken when a write fails.
std::string& failed_output() {
  static thread_local std::string name;
  return name;
}
}  // namespace

void raise_write_failure(const char* name) {
  try {
    failed_output() = name ? name : "";
  } catch (const std::bad_alloc&) {
    failed_output().clear();
  }
  raise_exit(DRAVIK_EXIT_IO);
}

const char* write_failure() { return failed_output().c_str(); }

void clear_write_failure() { failed_output().clear(); }

void raise_invalid_input() {
  // On a worker the mark stays there and the run closes with the file code's generic line:
  // the readers that refuse run on the host thread.
  thread_entry.invalid_input = true;
  raise_exit(DRAVIK_EXIT_IO);
}

bool invalid_input() { return thread_entry.invalid_input; }

void raise_exit(int code) {
  if (detail::entry_depth() > 0 || detail::on_worker()) throw FatalExit{code};
  longjmp(abandon_frames(code), code);
}

}  // namespace dravik

extern "C" {
void dravik_f77throw(void) { dravik::raise_exit(DRAVIK_EXIT_BUFFER); }
void dravik_normalexit(void) { dravik::raise_exit(DRAVIK_EXIT_NORMAL); }
void dravik_errorexit(void) { dravik::raise_exit(DRAVIK_EXIT_ERROR); }
void dravik_memoryexit(void) { dravik::raise_exit(DRAVIK_EXIT_MEMORY); }
void dravik_invalidtopo(void) { dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY); }
void dravik_invalidtopoexit(void) { dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY); }
void dravik_invalidmetric(void) { dravik::raise_exit(DRAVIK_EXIT_METRIC); }
void dravik_ioerror(void) { dravik::raise_exit(DRAVIK_EXIT_IO); }
void dravik_invalidusage(void) { dravik::raise_exit(DRAVIK_EXIT_USAGE); }
void stop_gen(const int* /*ierro*/) {
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}
void stop_vik(void) { stop_gen(nullptr); }

int dravik_invalidInput(void) { return dravik::invalid_input() ? 1 : 0; }

const char* dravik_exitMeaning(int code) {
  switch (code) {
    case 0:
    case 1:
      return "normal end";
    case DRAVIK_EXIT_BUFFER:
      return "a fixed-size buffer is too small";
    case DRAVIK_EXIT_NORMAL:
      return "early normal end";
    case DRAVIK_EXIT_ERROR:
      return "a kernel operator failed";
    case DRAVIK_EXIT_MEMORY:
      return "not enough memory";
    case DRAVIK_EXIT_REFERENCE:
      return "invalid references in the input mesh";
    case DRAVIK_EXIT_TOPOLOGY:
      return "invalid or inconsistent topology";
    case DRAVIK_EXIT_INTERNAL_FACES:
      return "internal faces in the input mesh";
    case DRAVIK_EXIT_NONMANIFOLD:
      return "multi-connected edges in the input mesh";
    case DRAVIK_EXIT_METRIC:
      return "invalid metric";
    case DRAVIK_EXIT_INTERSECTION:
      return "self-intersection in the input mesh";
    case DRAVIK_EXIT_INTERNAL:
      return "internal error";
    case DRAVIK_EXIT_IO:
      return "an input file is missing or invalid, or an output cannot be written";
    case DRAVIK_EXIT_USAGE:
      return "invalid usage";
    case DRAVIK_EXIT_BUILD:
      return "the engine was built with inconsistent sizes";
    default:
      return "unknown code";
  }
}
}
