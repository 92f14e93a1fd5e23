// The standard streams during a run pass through pipes: a thread hands every byte on to where
// the stream went before (terminal, log file, capture) and keeps the last "## ERROR" line, so
// that the exception of a failed run can say what the engine said.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pykro.h"

namespace {

void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // the destination is gone: the bytes are lost as they were before
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// A finished line of stream k: kept when it is an error line of the engine, without the
// blanks around it.
void end_line(EngineOutput* t, int k) {
  char* s = t->partial[k];
  s[t->plen[k]] = '\0';
  t->plen[k] = 0;
  if (std::strstr(s, "## ERROR") == nullptr) return;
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

// Passes on what stream k holds: the bytes read, 0 at its end, -1 when none could be read.
ssize_t pass_on(EngineOutput* t, int k) {
  char buf[65536];
  const ssize_t r = read(t->read_end[k], buf, sizeof buf);
  if (r > 0) {
    write_all(t->saved[k], buf, static_cast<size_t>(r));
    scan(t, k, buf, static_cast<size_t>(r));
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

}  // namespace

void pykro_TeeStart(EngineOutput* t) {
  t->running = 0;
  t->plen[0] = t->plen[1] = 0;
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
}
