// A run's lines reach Python's streams. For the length of a call the C streams stdout and stderr,
// which the engine prints on, are stand-ins: what the call's thread (and the engine's workers)
// print there is the run's, and goes where Python's sys.stdout and sys.stderr go; what any other
// thread of the process prints passes on to the stream stood in for, as if no call ran. The
// process's descriptors 1 and 2 are left alone, so that other threads' writes never land in a
// call's text. The run's bytes go straight on when Python's stream is the process's descriptor
// 1 or 2 (so a terminal shows the run as it goes); they are held, and written to the Python
// object once the call gives the streams back, when it is anything else (io.StringIO, a
// notebook, a capture), since a Python object may be written only under the interpreter lock,
// which the run does not hold. A log file (descriptors 1 and 2) takes everything as it comes.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/logio.h"
#include "pykro.h"

namespace {

// Where the run's lines of a stream go besides descriptors 1 and 2 (route >= 0).
constexpr int kHold = -1;  // kept for the Python object
constexpr int kDrop = -2;  // sys.stdout (sys.stderr) is None

// This thread's call takes the run's lines.
thread_local bool tee_here = false;

// The call whose lines the stand-ins take, and its thread; guarded by `taking`, which also
// serialises the bytes of the call's thread and of the workers.
pthread_mutex_t taking = PTHREAD_MUTEX_INITIALIZER;
EngineOutput* capture = nullptr;
pthread_t capturer;

void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // the destination is gone: the bytes are lost as they were before
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// A finished line of stream k: kept, without the blanks around it, when it is an error line of
// the engine that follows no other.
void end_line(EngineOutput* t, int k) {
  char* s = t->partial[k];
  s[t->plen[k]] = '\0';
  t->plen[k] = 0;
  if (k == 1 && (std::strstr(s, "ERROR") != nullptr || std::strstr(s, "** error") != nullptr))
    t->error_seen = 1;
  const bool error = std::strstr(s, "## ERROR") != nullptr;
  const bool follows = t->in_errors[k] != 0;
  t->in_errors[k] = error ? 1 : 0;
  if (!error || follows) return;
  while (*s == ' ') ++s;
  size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\r')) --n;
  n = std::min(n, sizeof t->last - 1);
  std::memcpy(t->last, s, n);
  t->last[n] = '\0';
}

void scan(EngineOutput* t, int k, const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == '\n') {
      end_line(t, k);
    } else if (t->plen[k] < sizeof t->partial[k] - 1) {
      t->partial[k][t->plen[k]++] = p[i];
    }
  }
}

// Keeps n bytes of stream k for its Python object; what memory cannot hold is counted.
void hold(EngineOutput* t, int k, const char* p, size_t n) {
  if (t->nheld[k] + n > t->room[k]) {
    const size_t room = std::max(t->nheld[k] + n, std::max<size_t>(2 * t->room[k], 65536));
    char* grown = static_cast<char*>(std::realloc(t->held[k], room));
    if (grown == nullptr) {
      t->lost[k] += n;
      return;
    }
    t->held[k] = grown;
    t->room[k] = room;
  }
  std::memcpy(t->held[k] + t->nheld[k], p, n);
  t->nheld[k] += n;
}

// n bytes of the run on stream k.
void take(EngineOutput* t, int k, const char* p, size_t n) {
  if (t->route[k] >= 0) {
    write_all(t->route[k] + 1, p, n);
  } else if (t->route[k] == kHold) {
    hold(t, k, p, n);
  }
  scan(t, k, p, n);
}

// Writes n bytes to the stream a stand-in stands for: straight to its descriptor, so that
// nothing waits in a second buffer; a stream without one takes them whole.
ssize_t pass_to(FILE* saved, const char* p, size_t n) {
  const int fd = fileno(saved);
  if (fd < 0)
    return std::fwrite(p, 1, n, saved) == n && std::fflush(saved) == 0 ? static_cast<ssize_t>(n)
                                                                       : -1;
  write_all(fd, p, n);
  return static_cast<ssize_t>(n);
}

// A stand-in for stream k (0 stdout, 1 stderr) in front of `saved`. A thread may have read the
// global stream while a call had it replaced and write to it later: a stand-in is never closed,
// lives as long as the process, and serves every later call in front of the same stream.
struct StandIn {
  FILE* saved;
  int k;
  FILE* stream;
};

ssize_t stand_in_write(void* cookie, const char* p, size_t n) {
  const StandIn* s = static_cast<const StandIn*>(cookie);
  pthread_mutex_lock(&taking);
  EngineOutput* t = capture;
  if (t != nullptr && (pthread_equal(pthread_self(), capturer) != 0 || dravik_onworker() != 0)) {
    take(t, s->k, p, n);
    pthread_mutex_unlock(&taking);
    return static_cast<ssize_t>(n);
  }
  pthread_mutex_unlock(&taking);
  return pass_to(s->saved, p, n);
}

constexpr int kStandIns = 16;
StandIn stand_ins[kStandIns];
std::atomic<int> nstand{0};
pthread_mutex_t making = PTHREAD_MUTEX_INITIALIZER;

// A child forked while a call runs on another thread has no such call: its lines pass on, and
// the locks, which a thread it does not have may have held, start free.
void forked_child() {
  taking = PTHREAD_MUTEX_INITIALIZER;
  making = PTHREAD_MUTEX_INITIALIZER;
  capture = nullptr;
}

// The stand-in of stream k in front of `stream`, made at its first use; `stream` itself when it
// is a stand-in already; null when none can be made.
FILE* stand_in(FILE* stream, int k) {
  pthread_mutex_lock(&making);
  static bool fork_handled = false;
  if (!fork_handled) fork_handled = pthread_atfork(nullptr, nullptr, forked_child) == 0;
  FILE* found = nullptr;
  const int n = nstand.load();
  for (int i = 0; i < n && found == nullptr; ++i) {
    const StandIn& s = stand_ins[i];
    if (s.stream == stream && s.k == k) found = stream;
    if (s.saved == stream && s.k == k) found = s.stream;
  }
  if (found == nullptr && n < kStandIns) {
    StandIn& s = stand_ins[n];
    s.saved = stream;
    s.k = k;
    const cookie_io_functions_t io{nullptr, &stand_in_write, nullptr, nullptr};
    s.stream = fopencookie(&s, "w", io);
    if (s.stream != nullptr) {
      // Unbuffered: the thread that prints is the one whose bytes the stand-in sees.
      std::setvbuf(s.stream, nullptr, _IONBF, 0);
      nstand.store(n + 1);
      found = s.stream;
    }
  }
  pthread_mutex_unlock(&making);
  return found;
}

PyObject* python_stream(int k) { return PySys_GetObject(k == 0 ? "stdout" : "stderr"); }

// Where stream k goes: descriptor 1 or 2 (route 0 or 1) when Python's stream writes to the
// process's descriptor 1 or 2, else held for it (dropped for None). Python's stream is flushed
// first, so that what Python printed before the run comes first.
int python_route(int k) {
  PyObject* stream = python_stream(k);
  if (stream == nullptr || stream == Py_None) return kDrop;
  Py_XDECREF(PyObject_CallMethod(stream, "flush", nullptr));
  PyObject* no = PyObject_CallMethod(stream, "fileno", nullptr);
  const long fd = no != nullptr ? PyLong_AsLong(no) : -1;
  Py_XDECREF(no);
  PyErr_Clear();
  return fd == 1 || fd == 2 ? static_cast<int>(fd - 1) : kHold;
}

// Writes n bytes of text to Python's stream k and flushes it. The exception pending before
// stays; one the stream raises is dropped (the run's text is not worth the run's result).
void to_python(int k, const char* p, size_t n) {
  PyObject *type, *value, *trace;
  PyErr_Fetch(&type, &value, &trace);
  PyObject* stream = python_stream(k);
  if (stream != nullptr && stream != Py_None) {
    PyObject* text = PyUnicode_DecodeUTF8(p, static_cast<Py_ssize_t>(n), "replace");
    if (text != nullptr) {
      Py_XDECREF(PyObject_CallMethod(stream, "write", "O", text));
      Py_DECREF(text);
      Py_XDECREF(PyObject_CallMethod(stream, "flush", nullptr));
    }
    PyErr_Clear();
  }
  PyErr_Restore(type, value, trace);
}

// Hands the held text of both streams to Python and frees it.
void give_held(EngineOutput* t) {
  for (int k = 0; k < 2; ++k) {
    if (t->nheld[k] > 0) to_python(k, t->held[k], t->nheld[k]);
    if (t->lost[k] > 0) {
      char note[160];
      const int n = std::snprintf(note, sizeof note,
                                  "  ** warning : pykro: %zu bytes of the run's output were lost "
                                  "(no memory to hold them) \n",
                                  t->lost[k]);
      to_python(k, note, static_cast<size_t>(n));
    }
    std::free(t->held[k]);
    t->held[k] = nullptr;
    t->nheld[k] = t->room[k] = t->lost[k] = 0;
  }
}

// A line of the module on stream k: among the run's lines while this thread's call takes them,
// else on Python's stream.
void say_on(int k, const char* fmt, va_list ap) {
  // Callers report errno after the line; Python's printing may change it.
  const int reason = errno;
  char line[1024];
  const int n = std::vsnprintf(line, sizeof line, fmt, ap);
  if (n < 0) return;
  if (tee_here) {
    FILE* stream = k == 0 ? stdout : stderr;
    std::fflush(stdout);
    std::fputs(line, stream);
    std::fflush(stream);
  } else {
    to_python(k, line, std::min(static_cast<size_t>(n), sizeof line - 1));
  }
  errno = reason;
}

}  // namespace

void pykro::say(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  say_on(0, fmt, ap);
  va_end(ap);
}

void pykro::say_error(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  say_on(1, fmt, ap);
  va_end(ap);
}

void pykro_TeeStart(EngineOutput* t, int for_python) {
  t->running = 0;
  t->plen[0] = t->plen[1] = 0;
  PyObject *type, *value, *trace;
  PyErr_Fetch(&type, &value, &trace);
  for (int k = 0; k < 2; ++k) t->route[k] = for_python ? python_route(k) : k;
  PyErr_Restore(type, value, trace);
  std::fflush(stdout);
  std::fflush(stderr);
  FILE* const now[2] = {stdout, stderr};
  for (int k = 0; k < 2; ++k) {
    t->saved[k] = now[k];
    t->stand[k] = stand_in(now[k], k);
    // Without a stand-in the run's lines go on untouched, without the error line.
    if (t->stand[k] == nullptr) return;
  }
  pthread_mutex_lock(&taking);
  capture = t;
  capturer = pthread_self();
  pthread_mutex_unlock(&taking);
  stdout = t->stand[0];
  stderr = t->stand[1];
  t->running = 1;
  tee_here = true;
}

void pykro_TeeStop(EngineOutput* t) {
  if (!t->running) return;
  std::fflush(stdout);
  std::fflush(stderr);
  // A stream that another caller replaced meanwhile stays theirs.
  if (stdout == t->stand[0]) stdout = t->saved[0];
  if (stderr == t->stand[1]) stderr = t->saved[1];
  pthread_mutex_lock(&taking);
  capture = nullptr;
  pthread_mutex_unlock(&taking);
  for (int k = 0; k < 2; ++k)
    if (t->plen[k] > 0) end_line(t, k);
  t->running = 0;
  tee_here = false;
  give_held(t);
}
