// The standard streams during a run pass through pipes: a thread hands every byte on and
// keeps the "## ERROR" line that opened the last run of them, so that the exception of a failed
// run can say what the engine said. The bytes go where Python's sys.stdout and sys.stderr go:
// straight on when those are the process's own descriptors 1 and 2 (so a terminal shows the run as
// it goes); held, and written to the Python objects once the streams are given back, when they are
// anything else (io.StringIO, a notebook, a capture), since a Python object may be written
// only under the interpreter lock, which the run does not hold. A log file takes everything
// as it comes.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pykro.h"

namespace {

// Where the thread sends a stream besides the saved descriptors 0 and 1 (route >= 0).
constexpr int kHold = -1;  // kept for the Python object
constexpr int kDrop = -2;  // sys.stdout (sys.stderr) is None

// This thread's call has the process's streams in the pipes.
thread_local bool tee_here = false;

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

// Passes on what stream k holds: the bytes read, 0 at its end, -1 when none could be read.
ssize_t pass_on(EngineOutput* t, int k) {
  char buf[65536];
  const ssize_t r = read(t->read_end[k], buf, sizeof buf);
  if (r > 0) {
    const size_t n = static_cast<size_t>(r);
    if (t->route[k] >= 0) {
      write_all(t->saved[t->route[k]], buf, n);
    } else if (t->route[k] == kHold) {
      hold(t, k, buf, n);
    }
    scan(t, k, buf, n);
  }
  return r;
}

void* tee_thread(void* arg) {
  auto* t = static_cast<EngineOutput*>(arg);
  bool open[2] = {true, true};
  while (open[0] || open[1]) {
    pollfd fds[3] = {
        {t->read_end[0], POLLIN, 0}, {t->read_end[1], POLLIN, 0}, {t->stop[0], POLLIN, 0}};
    for (int k = 0; k < 2; ++k)
      if (!open[k]) fds[k].fd = -1;
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (!open[k] || (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t r = pass_on(t, k);
      open[k] = r > 0 || (r < 0 && errno == EINTR);
    }
    if (fds[2].revents != 0) {
      // The streams went back: what the pipes still hold are the run's last words.
      for (int k = 0; k < 2; ++k) {
        if (!open[k]) continue;
        fcntl(t->read_end[k], F_SETFL, fcntl(t->read_end[k], F_GETFL) | O_NONBLOCK);
        while (pass_on(t, k) > 0) {
        }
      }
      break;
    }
  }
  for (int k = 0; k < 2; ++k)
    if (t->plen[k] > 0) end_line(t, k);
  return nullptr;
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

PyObject* python_stream(int k) { return PySys_GetObject(k == 0 ? "stdout" : "stderr"); }

// Where stream k goes: the saved descriptor 0 or 1 when Python's stream writes to the
// process's descriptor 1 or 2, else held for it (dropped for None). Python's stream is
// flushed first, so that what Python printed before the run comes first.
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

}  // namespace

void pykro::say(const char* fmt, ...) {
  // Callers report errno after the line; Python's printing may change it.
  const int reason = errno;
  char line[1024];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (tee_here) {
    std::fputs(line, stdout);
    std::fflush(stdout);
  } else {
    to_python(0, line, std::min(static_cast<size_t>(n), sizeof line - 1));
  }
  errno = reason;
}

void pykro_TeeStart(EngineOutput* t, int for_python) {
  t->running = 0;
  t->plen[0] = t->plen[1] = 0;
  PyObject *type, *value, *trace;
  PyErr_Fetch(&type, &value, &trace);
  for (int k = 0; k < 2; ++k) t->route[k] = for_python ? python_route(k) : k;
  PyErr_Restore(type, value, trace);
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  t->saved[0] = t->saved[1] = t->read_end[0] = t->read_end[1] = t->stop[0] = t->stop[1] = -1;
  std::fflush(stdout);
  std::fflush(stderr);
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(t->stop, O_CLOEXEC) != 0 ||
      (t->saved[0] = fcntl(1, F_DUPFD_CLOEXEC, 3)) < 0 ||
      (t->saved[1] = fcntl(2, F_DUPFD_CLOEXEC, 3)) < 0) {
    for (int fd : {out[0], out[1], err[0], err[1]})
      if (fd >= 0) close(fd);
    close_fd(t->saved[0]), close_fd(t->saved[1]), close_fd(t->stop[0]), close_fd(t->stop[1]);
    return;  // output goes on untouched, without the error line
  }
  t->read_end[0] = out[0];
  t->read_end[1] = err[0];
  // The thread takes no signal: an interruption belongs to the run's thread.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  const bool started = pthread_create(&t->thread, nullptr, tee_thread, t) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!started) {
    close(out[1]), close(err[1]);
    close_fd(t->read_end[0]), close_fd(t->read_end[1]), close_fd(t->saved[0]),
        close_fd(t->saved[1]), close_fd(t->stop[0]), close_fd(t->stop[1]);
    return;
  }
  dup2(out[1], 1);
  dup2(err[1], 2);
  close(out[1]);
  close(err[1]);
  t->running = 1;
  tee_here = true;
}

void pykro_TeeStop(EngineOutput* t) {
  if (!t->running) return;
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(t->saved[0], 1);
  dup2(t->saved[1], 2);
  const char go = 1;
  while (write(t->stop[1], &go, 1) < 0 && errno == EINTR) {
  }
  pthread_join(t->thread, nullptr);
  close_fd(t->saved[0]), close_fd(t->saved[1]), close_fd(t->read_end[0]), close_fd(t->read_end[1]),
      close_fd(t->stop[0]), close_fd(t->stop[1]);
  t->running = 0;
  tee_here = false;
  give_held(t);
}
