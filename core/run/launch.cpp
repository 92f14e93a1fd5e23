#include "core/run/launch.h"

#include <pthread.h>
#include <setjmp.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/background/background_record.h"
#include "core/foundation/exit.h"
#include "core/foundation/fork_locks.h"
#include "core/foundation/logio.h"
#include "core/input/command_line.h"
#include "core/input/final_output.h"
#include "core/input/input_checks.h"
#include "core/input/mesh_input.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/messages.h"
#include "core/input/option_ranges.h"
#include "core/input/output_checks.h"
#include "core/input/parser.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/kernel/services/topology/topology.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/options.h"
#include "core/partition/interface_zone.h"
#include "core/run/cad_surface_mesher.h"
#include "core/run/idle_options.h"
#include "core/run/launch_state.h"
#include "core/run/run_entries.h"
#include "core/run/startup.h"

namespace {

using dravik::detail::flat;

// Every live run state, the most recent first, under its lock: hosts make and free interface
// objects on any thread.
DravikCode* DravikList = nullptr;
std::mutex& interfaces_lock() {
  alignas(std::mutex) static unsigned char room[sizeof(std::mutex)];
  static std::mutex* const lock = [] {
    auto* m = new (room) std::mutex;
    dravik::detail::free_in_forked_child(*m);
    return m;
  }();
  return *lock;
}

// The words of a launch, the first standing for the program name, ended by a null word.
struct Words {
  std::string copy;  // the command string the words point into, when there is one
  std::vector<char*> list;
  int argc = 0;
  char** argv = nullptr;
};

void seal(Words& w) {
  w.argc = static_cast<int>(w.list.size());
  w.list.push_back(nullptr);
  w.argv = w.list.data();
}

void split_command(const char* cmdLine, Words& w) {
  w.copy = cmdLine != nullptr ? cmdLine : "";
  w.list = dravik::detail::split_words(w.copy.data());
  seal(w);
}

// The caller's words as they are: a path may hold blanks or any other character.
void take_arguments(int argc, char** argv, Words& w) {
  for (int i = 0; argv != nullptr && i < argc && argv[i] != nullptr; ++i) w.list.push_back(argv[i]);
  seal(w);
}

// The log named by -logfile, as the parser takes it (the first with a name), or null.
const char* logfile_option(const Words& w) {
  for (int i = 1; i + 1 < w.argc; ++i)
    if (std::strcmp(w.argv[i], "-logfile") == 0 && isParameter(w.argv[i + 1])) return w.argv[i + 1];
  return nullptr;
}

template <class Row>
Row* one_row_before(Row* rows) {
  return rows != nullptr ? rows - 1 : nullptr;
}

void clear_interface(DravikInterface& f) {
  void* code = f.code;
  std::memset(static_cast<void*>(&f), 0, sizeof f);
  f.code = code;
}

// Back to the empty state of a new run state: what a launch left is released.
void release_records(DravikCode& c) {
  dravik_FreeParser(&c.par);
  std::memset(static_cast<void*>(&c.par), 0, sizeof c.par);
  dravik_FreeCad(&c.msh);
  dravik_FreeMesh(&c.msh);
  dravik_NullifyMesh(&c.msh);
  dravik_FreeBackMsh(&c.bak);
  std::memset(static_cast<void*>(&c.bak), 0, sizeof c.bak);
  dravik_FreeOctree(&c.oct);
  std::memset(static_cast<void*>(&c.oct), 0, sizeof c.oct);
  if (c.ifp != nullptr) clear_interface(*c.ifp);
}

void print_interface_surfaces(int NbrIntSrf, const int* IntSrf) {
  std::printf("\n  interface surface(s) : ");
  for (int k = 0; IntSrf != nullptr && k < NbrIntSrf; ++k) std::printf("  %d ", IntSrf[k]);
  std::printf("\n");
}

// The run itself: 1 after a normal end, 0 when there is no mesh to adapt.
int run_launch(DravikCode& c, Words& w, int NbrIntSrf, int* IntSrf) {
  release_records(c);
  dravik::clear_write_failure();
  dravik_checkcompil();
  // The options first: at verbosity 0 the banner and the command line are not printed.
  dravik_Parser(w.argc, w.argv, &c.par, nullptr);
  if (c.par.Verbose >= 1) {
    dravik_welcome();
    std::printf("\n dravik_parallel version  15th July 2013 \n");
    dravik_commandLine(w.argc, w.argv);
  }
  dravik_errorParser(&c.par);
  if (c.par.InpNam == nullptr && c.par.CadNam == nullptr) return 0;
  dravik_warnSerialRun(w.argc - 1, w.argv + 1);
  dravik::detail::refuse_option_record(c.par);
  // A model without a mesh is meshed, not adapted: the adaptation's refusals do not apply.
  if (c.par.InpNam == nullptr) {
    dravik::detail::refuse_missing_inputs(&c.par);
    dravik_IniMesh(&c.par, &c.msh);
    dravik::detail::run_cad_meshing(c.par, c.msh);
  }
  dravik::detail::refuse_unbuilt_modes(c.par);
  dravik::detail::refuse_unusable_layer_request(c.par);
  dravik::detail::refuse_missing_inputs(&c.par);
  dravik_IniMesh(&c.par, &c.msh);
  dravik_ReadMesh(&c.par, &c.msh, NbrIntSrf, IntSrf);
  dravik::detail::refuse_unknown_layer_surfaces(c.par, c.msh);
  dravik::detail::refuse_idle_options(c.par, c.msh);
  dravik::detail::check_outputs(c.par);
  if (c.par.Verbose >= 1) print_interface_surfaces(NbrIntSrf, IntSrf);
  dravik::detail::build_background(c.par, c.msh, c.bak, c.oct);
  std::fflush(stdout);
  dravik::detail::run_kernel(c.par, c.msh, c.bak, c.oct);
  dravik_iopost(c.par.OutNam, c.par.ItpNam, &c.msh);
  dravik::detail::end_if_short_of_room(c.par.OutNam);
  return 1;
}

// The code a launch ends with: the run's result, or the exit it raised.
int guarded_launch(DravikCode& c, Words& w, int NbrIntSrf, int* IntSrf) {
  int result = -1;
  const int code = dravik::catch_exit([&] { result = run_launch(c, w, NbrIntSrf, IntSrf); });
  if (result >= 0) return result;
  return code != 0 ? code : DRAVIK_EXIT_INTERNAL;
}

// The run under the launch's own jump point, where a fatal signal lands; its exit code. The
// host's ex_buf__ is left alone: another of its threads may be counting on it.
int under_jump_point(DravikCode& c, Words& w, int NbrIntSrf, int* IntSrf) {
  dravik::detail::JumpPoint point;
  dravik::detail::push_jump_point(point);
  volatile int code = setjmp(point.buf);
  if (code == 0) code = guarded_launch(c, w, NbrIntSrf, IntSrf);
  dravik::detail::pop_jump_point(point);
  return code;
}

// A request for help or the version, or a word list the parser would not read whole, is
// answered before any work: the code the launch returns then, or -1 to run.
int answer_before_run(Words& w) {
  switch (dravik_helpRequest(1, w.argc, w.argv)) {
    case 1:
      dravik_help();
      return 1;
    case 2:
      std::printf("%s\n", dravik::version());
      return 1;
    default:
      break;
  }
  return dravik_checkOptions(1, w.argc, w.argv) != 0 ? DRAVIK_EXIT_USAGE : -1;
}

// Writes n bytes of buf to descriptor fd whole; n, or -1 when nothing could be written.
ssize_t write_whole(int fd, const char* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t k = ::write(fd, buf + done, n - done);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(k);
  }
  return static_cast<ssize_t>(n);
}

// Writes n bytes of buf to the stream a watch stands in for: straight to its descriptor, so
// that nothing waits in a second buffer; a stream without one (another watch) takes them whole.
ssize_t pass_to(FILE* saved, const char* buf, size_t n) {
  const int fd = fileno(saved);
  if (fd < 0)
    return std::fwrite(buf, 1, n, saved) == n && std::fflush(saved) == 0 ? static_cast<ssize_t>(n)
                                                                         : -1;
  return write_whole(fd, buf, n);
}

using dravik::detail::runs_for;

// What a launch notes of its own threads' lines: on standard output the error line of the run
// that opened the last group of them (the passes print why they stop among their progress, and
// where errors go that line is the run's reason), on standard error whether an error line of the
// run went by (a run that failed says why there, once). One launch at a time per process.
struct LaunchLines {
  static constexpr size_t kLongest = 1024;  // a longer line is kept cut there
  LaunchLines() { dravik::detail::free_in_forked_child(lock); }
  std::mutex lock;
  bool active = false;
  pthread_t launcher{};
  std::string line, reason;
  bool in_group = false;
  bool error_seen = false;
};

LaunchLines& launch_lines() {
  static LaunchLines lines;
  return lines;
}

void note_output(const char* buf, size_t n) {
  LaunchLines& l = launch_lines();
  std::lock_guard<std::mutex> hold(l.lock);
  if (!l.active || !runs_for(l.launcher)) return;
  for (size_t i = 0; i < n; ++i) {
    if (buf[i] != '\n') {
      if (l.line.size() < LaunchLines::kLongest) l.line.push_back(buf[i]);
      continue;
    }
    const bool error = l.line.find("## ERROR") != std::string::npos;
    // The lines after the first of a group tell what the failure left undone.
    if (error && !l.in_group) l.reason = l.line;
    l.in_group = error;
    l.line.clear();
  }
}

void note_error(const char* buf, size_t n) {
  LaunchLines& l = launch_lines();
  std::lock_guard<std::mutex> hold(l.lock);
  if (l.active && runs_for(l.launcher) &&
      std::string_view(buf, n).find("ERROR") != std::string_view::npos)
    l.error_seen = true;
}

// A stand-in for one of the process's streams, every byte passed on to it unbuffered (so that
// the thread that prints is the one that passes its bytes on) after its note has seen them. A
// host's thread may have read the global stream while a launch had it replaced, and still write
// to the stand-in after the launch gave the stream back: a stand-in is never closed, lives as long
// as the process, and is taken again by the next launch on the same stream.
struct Watch {
  FILE* saved;
  void (*note)(const char*, size_t);
  FILE* stream;
  int which;  // the standard stream's descriptor: 1 or 2
};

// The launch's own threads write into its log when it has one, the host's other threads to the
// stream as it was.
ssize_t pass_on(void* cookie, const char* buf, size_t n) {
  const Watch* w = static_cast<const Watch*>(cookie);
  w->note(buf, n);
  const int log = dravik::detail::run_stream_descriptor(w->which);
  return log != w->which ? write_whole(log, buf, n) : pass_to(w->saved, buf, n);
}

// The stand-in for `stream` with `note`, made at its first use; null when none can be made, or
// when `stream` is itself a stand-in.
FILE* watch_over(FILE* stream, int which, void (*note)(const char*, size_t)) {
  static std::mutex lock;
  // Never destroyed, so that the stand-ins stay reachable after the static destructors too.
  static auto* const made = [] {
    dravik::detail::free_in_forked_child(lock);
    return new std::vector<Watch*>;
  }();
  std::lock_guard<std::mutex> hold(lock);
  for (const Watch* w : *made) {
    if (w->saved == stream && w->note == note) return w->stream;
    if (w->stream == stream) return nullptr;
  }
  auto* w = new (std::nothrow) Watch{stream, note, nullptr, which};
  if (w == nullptr) return nullptr;
  const cookie_io_functions_t io{nullptr, &pass_on, nullptr, nullptr};
  w->stream = fopencookie(w, "w", io);
  try {
    if (w->stream != nullptr) made->push_back(w);
  } catch (const std::bad_alloc&) {
    std::fclose(w->stream);
    w->stream = nullptr;
  }
  if (w->stream == nullptr) {
    delete w;
    return nullptr;
  }
  std::setvbuf(w->stream, nullptr, _IONBF, 0);
  return w->stream;
}

// What the running launch has taken of the process: the streams its stand-ins replaced, its log,
// and the descriptors 1 and 2 from before its log took them (only when no stand-in could be
// made). Written by the launch that holds the engine; a child forked meanwhile by another thread
// gets them back, since the launch's thread, which would give them back, is not in the child.
struct TakenStreams {
  bool taken = false;
  pthread_t launcher{};
  int log = -1;
  int out_bak = -1, err_bak = -1;
  FILE* out = nullptr;
  FILE* err = nullptr;
};
TakenStreams taken_streams;

void give_back_in_forked_child() {
  TakenStreams& t = taken_streams;
  if (!t.taken || pthread_equal(t.launcher, pthread_self()) != 0) return;
  if (t.out != nullptr) stdout = t.out;
  if (t.err != nullptr) stderr = t.err;
  dravik::detail::set_launch_log(-1, pthread_t{});
  if (t.log >= 0) close(t.log);
  if (t.out_bak >= 0) dup2(t.out_bak, 1), close(t.out_bak);
  if (t.err_bak >= 0) dup2(t.err_bak, 2), close(t.err_bak);
  t = TakenStreams{};
  launch_lines().active = false;
}

// The process's streams stood in for the length of a launch, and given back at its end; what the
// launch's own threads print there goes into its log (when it has one), what other threads print
// passes through.
class LaunchStreams {
 public:
  explicit LaunchStreams(const char* logFile) : log_(logFile) {
    static const bool watched = pthread_atfork(nullptr, nullptr, give_back_in_forked_child) == 0;
    (void)watched;
    TakenStreams& t = taken_streams;
    t.launcher = pthread_self();
    t.taken = true;
    // What the host printed before stays on its own streams.
    std::fflush(stdout);
    std::fflush(stderr);
    // Without a stand-in the reason stays on standard output alone, or every failed run
    // repeats its reason on standard error.
    if (FILE* w = watch_over(stdout, 1, note_output)) t.out = stdout, stdout = w;
    if (FILE* w = watch_over(stderr, 2, note_error)) t.err = stderr, stderr = w;
    if (log_ == nullptr) return;
    if (t.out == nullptr || t.err == nullptr) {
      // No stand-in to tell the threads apart: the log takes the process's streams whole.
      dravik_setlogfile(log_, &t.out_bak, &t.err_bak);
      whole_ = true;
      return;
    }
    t.log = dravik::detail::open_log(log_);
    if (t.log >= 0) dravik::detail::set_launch_log(t.log, t.launcher);
  }
  ~LaunchStreams() {
    TakenStreams& t = taken_streams;
    std::fflush(stdout);
    std::fflush(stderr);
    // Forgotten first: a child forked from here on finds the log given back, never a descriptor
    // closed and reused.
    dravik::detail::set_launch_log(-1, pthread_t{});
    const int log = t.log, out = t.out_bak, err = t.err_bak;
    t.log = t.out_bak = t.err_bak = -1;
    if (log >= 0) close(log);
    if (whole_) dravik_restoreIO(log_, out, err);
    if (t.out != nullptr) stdout = t.out;
    if (t.err != nullptr) stderr = t.err;
    t.out = t.err = nullptr;
    t.taken = false;
  }
  LaunchStreams(const LaunchStreams&) = delete;
  LaunchStreams& operator=(const LaunchStreams&) = delete;

 private:
  const char* log_;
  bool whole_ = false;
};

// The notes a launch takes of its run's lines, for the length of the run.
class LaunchWatches {
 public:
  LaunchWatches() {
    std::fflush(stdout);
    std::fflush(stderr);
    LaunchLines& l = launch_lines();
    std::lock_guard<std::mutex> hold(l.lock);
    l.active = true;
    l.launcher = pthread_self();
    l.line.clear();
    l.line.reserve(LaunchLines::kLongest);
    l.reason.clear();
    l.in_group = false;
    l.error_seen = false;
  }
  ~LaunchWatches() {
    std::fflush(stdout);
    std::fflush(stderr);
    LaunchLines& l = launch_lines();
    std::lock_guard<std::mutex> hold(l.lock);
    l.active = false;
  }
  LaunchWatches(const LaunchWatches&) = delete;
  LaunchWatches& operator=(const LaunchWatches&) = delete;
  bool error_seen() const {
    LaunchLines& l = launch_lines();
    std::lock_guard<std::mutex> hold(l.lock);
    return l.error_seen;
  }
  // The reason printed so far, or "".
  std::string reason() const {
    std::fflush(stdout);
    LaunchLines& l = launch_lines();
    std::lock_guard<std::mutex> hold(l.lock);
    return l.reason;
  }
};

// Messages, closing line and publication of an ended run; the value the launch returns.
int end_launch(DravikCode& c, int code, const LaunchWatches& watches) {
  if (code == 0) return 0;
  // The parser prints the usage text when no input is named.
  const bool help_shown = c.par.InpNam == nullptr && c.par.CadNam == nullptr;
  const std::string banner = dravik::exit_banner(code, dravik::BannerHost::launch, help_shown);
  dravik::print_closing_line();
  // Only an adapted mesh is published: after a failure the record may hold the input, or a
  // mesh left half-way, which a host would take for the result.
  const int status = dravik::detail::launch_status(code);
  // The passes print their reasons among the progress: a failed run that said nothing where
  // errors go says there why; how it ended goes there in any case.
  if (status != 1)
    dravik::print_exit_reason(code, banner,
                              !watches.error_seen() && dravik::detail::fault_reported.load() == 0,
                              watches.reason());
  else
    std::fflush(stdout);
  if (status == 1) dravik_finalize(c.ifp, &c.msh);
  return status;
}

// A launch of the words w: the log opened (logFile, else the one -logfile names), the run, the
// streams given back.
int launch_held(DravikCode& c, Words& w, int NbrIntSrf, int* IntSrf, const char* logFile) {
  const char* log = logFile != nullptr ? logFile : logfile_option(w);
  // Opening the log would replace such a file before anything could refuse it, and take the
  // streams the refusal is said on.
  if (log != nullptr && dravik::detail::log_file_refusal(1, w.argc, w.argv, log) != 0)
    return DRAVIK_EXIT_USAGE;
  const LaunchStreams streams(log);
  int result = answer_before_run(w);
  if (result < 0) {
    dravik::detail::fault_reported.store(0);
    const LaunchWatches watches;
    result = end_launch(c, under_jump_point(c, w, NbrIntSrf, IntSrf), watches);
  }
  return result;
}

// The launch holds the engine from before it takes the process's streams until it has given
// them back: a launch or run of another thread waits, and each launch's log holds its own run.
int launch_words(DravikCode& c, Words& w, int NbrIntSrf, int* IntSrf, const char* logFile) {
  int result = DRAVIK_EXIT_INTERNAL;
  const int code =
      dravik::catch_exit([&] { result = launch_held(c, w, NbrIntSrf, IntSrf, logFile); });
  return code != 0 ? code : result;
}

// Whole balls of the record: grows the lists when a ball does not fit.
class BallLists {
 public:
  explicit BallLists(int room) : tets_(room), pos_(room) {}
  // The ball of ip (empty when ip has no usable germ).
  int take(DravikMesh& m, int ip) {
    const int germ = m.base[ip - 1];
    if (germ < 1 || germ > m.nelem) return 0;
    for (;;) {
      int cap = static_cast<int>(tets_.size()), n = 0, ierro = 0;
      ball3(&m.nnode, &m.npoin, &m.nelem, flat(m.intmat), flat(m.esuel), m.tmark, &m.mark, &ip,
            &germ, &cap, &n, tets_.data(), pos_.data(), &ierro);
      if (ierro == 0) return n;
      if (n < cap) return 0;  // the germ does not hold ip
      tets_.resize(2 * tets_.size());
      pos_.resize(tets_.size());
    }
  }
  const int* tets() const { return tets_.data(); }

 private:
  std::vector<int> tets_, pos_;
};

void mark_interface(DravikMesh& m, int MaxRef) {
  std::vector<int> level(static_cast<size_t>(m.npoin) + 1, 0);
  std::vector<int> first, second;
  for (int f = 1; f <= m.nface; ++f) {
    if (m.lfasu[f - 1] <= MaxRef) continue;
    for (int k = 0; k < 3; ++k) {
      const int v = m.bface[f - 1][k];
      if (v < 1 || v > m.npoin || level[v] != 0) continue;
      level[v] = 1;
      first.push_back(v);
    }
  }
  BallLists ball(1024);
  for (int v : first) {
    const int n = ball.take(m, v);
    for (int j = 0; j < n; ++j) {
      const int t = ball.tets()[j];
      m.coltet[t - 1] = 1;
      for (int k = 0; k < 4; ++k) {
        const int w = m.intmat[t - 1][k];
        if (w < 1 || w > m.npoin || level[w] != 0) continue;
        level[w] = 1;
        second.push_back(w);
      }
    }
  }
  for (int v : second) {
    const int n = ball.take(m, v);
    for (int j = 0; j < n; ++j) m.coltet[ball.tets()[j] - 1] = 1;
  }
}

bool queryable(const DravikMesh& m) {
  return m.npoin >= 1 && m.nelem >= 1 && m.npoin <= m.mpoin && m.nelem <= m.melem && m.nface >= 0 &&
         m.nface <= m.mface && m.intmat != nullptr && m.esuel != nullptr && m.coltet != nullptr &&
         m.tmark != nullptr;
}

}  // namespace

namespace dravik::detail {

int launch_status(int code) {
  // A normal end and the early normal end are the only successes: a failed kernel operator (4)
  // or a code no table knows is not one.
  return code == 1 || code == DRAVIK_EXIT_NORMAL ? 1 : code;
}

}  // namespace dravik::detail

extern "C" {

DravikInterface* dravik_NewInterface(void) {
  auto* c = static_cast<DravikCode*>(std::calloc(1, sizeof(DravikCode)));
  if (c == nullptr) return nullptr;
  auto* ifp = static_cast<DravikInterface*>(std::calloc(1, sizeof(DravikInterface)));
  if (ifp == nullptr) {
    std::free(c);
    return nullptr;
  }
  c->init = 0;
  dravik_NullifyMesh(&c->msh);
  c->ifp = ifp;
  ifp->code = c;
  std::lock_guard<std::mutex> hold(interfaces_lock());
  c->nxt = DravikList;
  DravikList = c;
  return ifp;
}

DravikCode* codeFromInterface(DravikInterface* ifp) {
  if (ifp == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(interfaces_lock());
  for (DravikCode* c = DravikList; c != nullptr; c = c->nxt)
    if (c->ifp == ifp) return c;
  return nullptr;
}

const DravikParser* dravik_launchOptions(DravikInterface* ifp) {
  const DravikCode* c = codeFromInterface(ifp);
  return c != nullptr ? &c->par : nullptr;
}

DravikInterface* dravik_FreeInterface(DravikInterface* ifp) {
  DravikCode* c = codeFromInterface(ifp);
  if (c == nullptr) return nullptr;
  (void)dravik::catch_exit([&] { release_records(*c); });
  {
    std::lock_guard<std::mutex> hold(interfaces_lock());
    for (DravikCode** at = &DravikList; *at != nullptr; at = &(*at)->nxt) {
      if (*at != c) continue;
      *at = c->nxt;
      break;
    }
  }
  std::free(c->ifp);
  std::free(c);
  return nullptr;
}

int dravik_launch(const char* cmdLine, int NbrIntSrf, int* IntSrf, const char* logFile,
                  DravikInterface* ifp) {
  if (dravik::detail::nested_entry("dravik_launch")) return DRAVIK_EXIT_INTERNAL;
  DravikCode* c = codeFromInterface(ifp);
  if (c == nullptr) return 0;
  if (!dravik::detail::quotes_closed(cmdLine)) return DRAVIK_EXIT_USAGE;
  Words w;
  try {
    split_command(cmdLine, w);
  } catch (const std::bad_alloc&) {
    return DRAVIK_EXIT_MEMORY;
  }
  return launch_words(*c, w, NbrIntSrf, IntSrf, logFile);
}

int dravik_launchArgv(int argc, char** argv, int NbrIntSrf, int* IntSrf, const char* logFile,
                      DravikInterface* ifp) {
  if (dravik::detail::nested_entry("dravik_launchArgv")) return DRAVIK_EXIT_INTERNAL;
  DravikCode* c = codeFromInterface(ifp);
  if (c == nullptr) return 0;
  Words w;
  try {
    take_arguments(argc, argv, w);
  } catch (const std::bad_alloc&) {
    return DRAVIK_EXIT_MEMORY;
  }
  return launch_words(*c, w, NbrIntSrf, IntSrf, logFile);
}

void dravik_finalize(DravikInterface* ifp, DravikMesh* msh) {
  if (ifp == nullptr || msh == nullptr) return;
  DravikMesh& m = *msh;
  if (m.base != nullptr && queryable(m)) {
    int zero = 0;
    ifilvc(&m.npoin, m.base, &zero);
    // A mesh left half-read by a failed run may not give germs: then it has none.
    if (dravik::catch_exit([&] { setbase(&m.nnode, &m.npoin, &m.nelem, flat(m.intmat), m.base); }))
      ifilvc(&m.npoin, m.base, &zero);
  }
  ifp->MaxNbrVer = m.mpoin;
  ifp->NbrVer = m.npoin;
  ifp->MaxNbrTri = m.mface;
  ifp->NbrTri = m.nface;
  ifp->MaxNbrTet = m.melem;
  ifp->NbrTet = m.nelem;
  ifp->Ver = one_row_before(m.coord);
  ifp->VerMet = one_row_before(m.usrmet1);
  ifp->VerRef = one_row_before(m.colpoi);
  ifp->Tri = one_row_before(m.bface);
  ifp->Tri2Tri = one_row_before(m.fsufa);
  ifp->TriRef = one_row_before(m.lfasu);
  ifp->Tet = one_row_before(m.intmat);
  ifp->Tet2Tet = one_row_before(m.esuel);
  ifp->TetDom = one_row_before(m.coltet);
}

int dravik_ball3(DravikInterface* ifp, int iVer, int maxLstVer, int* LstTet, int* PosVer) {
  DravikCode* c = codeFromInterface(ifp);
  if (c == nullptr || LstTet == nullptr || PosVer == nullptr || maxLstVer < 1) return 0;
  DravikMesh& m = c->msh;
  if (!queryable(m) || m.base == nullptr || iVer < 1 || iVer > m.npoin) return 0;
  int germ = m.base[iVer - 1];
  if (germ < 1 || germ > m.nelem) return 0;
  int nesup = 0, ierro = 0;
  ball3(&m.nnode, &m.npoin, &m.nelem, flat(m.intmat), flat(m.esuel), m.tmark, &m.mark, &iVer, &germ,
        &maxLstVer, &nesup, LstTet, PosVer, &ierro);
  return ierro != 0 ? -nesup : nesup;
}

int dravik_interface(DravikMesh* msh, int MaxRef) {
  if (msh == nullptr) return 0;
  DravikMesh& m = *msh;
  if (m.coltet != nullptr && m.nelem >= 1 && m.nelem <= m.melem)
    std::memset(m.coltet, 0, sizeof(int) * static_cast<size_t>(m.nelem));
  if (!queryable(m) || m.base == nullptr || m.bface == nullptr || m.lfasu == nullptr) return 1;
  const int code = dravik::catch_exit([&] { mark_interface(m, MaxRef); });
  (void)code;  // only a failed allocation: the marks stay partial
  return 1;
}

int dravik_interface0(DravikInterface* ifp, int /*MaxRef*/) {
  DravikCode* c = codeFromInterface(ifp);
  if (c == nullptr) return 0;
  DravikMesh& m = c->msh;
  if (!queryable(m) || m.bface == nullptr || m.lfasu == nullptr || m.pmark == nullptr) return 1;
  // The inner layer list needs room for every tetrahedron.
  std::vector<int> spare;
  int* ltftet = m.ledg2;
  if (ltftet == nullptr || m.medge < m.nelem) {
    if (dravik::catch_exit([&] { spare.resize(static_cast<size_t>(m.nelem)); }) != 0) return 0;
    ltftet = spare.data();
  }
  int itfref = 0, nedge = 0;
  kr_edgelenitf(&itfref, &m.ndimn, &m.nnode, &m.npoin, &m.nface, &m.nelem, flat(m.coord),
                flat(m.usrmet1), flat(m.bface), flat(m.fsufa), m.lfasu, flat(m.intmat),
                flat(m.esuel), m.coltet, ltftet, &m.mark, m.pmark, m.fmark, m.tmark, &m.medge,
                &nedge, flat(m.inpoed), m.ledge, m.ledg1);
  return 1;
}

char* dravik_reparsecmdline(const char* cmdLine) {
  const size_t len = cmdLine != nullptr ? std::strlen(cmdLine) : 0;
  // Every kept word and one blank after it: at most two more than the string.
  char* result = static_cast<char*>(std::malloc(len + 3));
  if (result == nullptr) return nullptr;
  result[0] = '\0';
  char* copy = strdup(cmdLine != nullptr ? cmdLine : "");
  if (copy == nullptr) {
    std::free(result);
    return nullptr;
  }
  std::vector<char*> words;
  try {
    words = dravik::detail::split_words(copy);
  } catch (const std::bad_alloc&) {
    std::free(copy);
    std::free(result);
    return nullptr;
  }
  char** argv = words.data();
  const int argc = static_cast<int>(words.size());
  static const char* const kProgram[] = {"dravik", "dravikpara"};
  static const char* const kWithValue[] = {"-in", "-out", "-sol",  "-met",  "-surf",
                                           "-p",  "-c",   "-cfac", "-cmax", "-hgrad"};
  auto among = [](const char* w, const char* const* list, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (std::strcmp(w, list[i]) == 0) return true;
    return false;
  };
  char* end = result;
  for (int icur = 0; icur < argc;) {
    const char* w = argv[icur];
    if (among(w, kProgram, 2)) {
      icur += 1;
    } else if (among(w, kWithValue, sizeof kWithValue / sizeof *kWithValue)) {
      icur += 2;
    } else {
      const size_t n = std::strlen(w);
      std::memcpy(end, w, n);
      end += n;
      *end++ = ' ';
      *end = '\0';
      icur += 1;
    }
  }
  std::free(copy);
  return result;
}

int dravik_gavrinoptions(int argc, char** argv, double* hmax, double* hmin, double* lp, double* cmp,
                         double* hgrad) {
  DravikParser par;
  std::memset(static_cast<void*>(&par), 0, sizeof par);
  dravik::run_entry(
      [&] {
        dravik_Parser(argc, argv, &par, nullptr);
        const double got[5] = {par.hmax, par.hmin, par.nrm, par.cmp, par.hgra};
        double* into[5] = {hmax, hmin, lp, cmp, hgrad};
        for (int k = 0; k < 5; ++k)
          if (into[k] != nullptr) *into[k] = got[k];
      },
      [&] { dravik_FreeParser(&par); });
  dravik_FreeParser(&par);
  return 1;
}

int cmp_mint(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  // The sign of y - x, without its overflow.
  return (y > x) - (y < x);
}

}  // extern "C"
