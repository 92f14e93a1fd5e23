#include "core/run/process_pool.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/child_reaping.h"
#include "core/foundation/exit.h"
#include "core/foundation/logio.h"
#include "core/foundation/memory.h"
#include "core/foundation/timer.h"
#include "core/input/command_line.h"
#include "core/input/mesh_input.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/parser.h"
#include "core/io/subdomain_files.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/references.h"
#include "core/partition/interface_zone.h"
#include "core/run/run_entries.h"
#include "core/run/work_estimate.h"
#include "kovala/kovala.h"

static_assert(sizeof(DravikPipeBuf) == 40, "the pipe record is 40 bytes");
static_assert(offsetof(DravikPipeBuf, wkitf) == 16 && offsetof(DravikPipeBuf, newgid) == 32);

namespace {

using dravik::detail::flat;
using dravik::detail::root_det;

using dravik::detail::ChildEnd;
using dravik::detail::ChildReaping;
using dravik::detail::work_file;

std::string fifo_name(const DravikSharedMesh& r) {
  return work_file(r.dir, "domain." + std::to_string(r.IdxDom) + ".nod");
}

std::string log_name(const DravikSharedMesh& r) {
  return work_file(r.dir, "domain." + std::to_string(r.IdxDom) + ".log");
}

// Seconds a child may stay stopped (a SIGSTOP, a stop signal of its own) before the run gives
// it up: a stopped child would hold its parent without limit.
constexpr double kStoppedGrace = 5.0;
// Seconds a child that has sent its record may take to open its channel: it opens it right
// after the record, so a longer wait means it will not.
constexpr double kChannelWait = 30.0;

// A clock that no change of the system time moves.
double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whether the child pid has been stopped for longer than the grace; since holds the clock when
// it was first seen stopped (0 while it runs).
bool stopped_too_long(pid_t pid, double& since) {
  siginfo_t info;
  info.si_pid = 0;
  const bool stopped =
      ::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 &&
      info.si_pid == pid && (info.si_code == CLD_STOPPED || info.si_code == CLD_TRAPPED);
  if (!stopped) {
    since = 0.0;
    return false;
  }
  const double now = steady_seconds();
  if (since == 0.0) since = now;
  return now - since > kStoppedGrace;
}

[[noreturn]] void fail(int code, const char* what, int value) {
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: PARALLEL RUN: %s %d \n", what, value);
  dravik::raise_exit(code);
}

// A cut line would run the sub-domain with options the user did not give: it is refused.
[[noreturn]] void refuse_long_line() {
  std::fflush(stdout);
  std::fprintf(stderr,
               "  ## ERROR: DRAVIK: THE SUB-DOMAIN COMMAND LINE DOES NOT FIT IN %d CHARACTERS \n",
               DRAVIK_SHARED_CMD - 1);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

void append(char* cmd, const std::string& text) {
  const size_t used = std::strlen(cmd);
  if (used + text.size() >= DRAVIK_SHARED_CMD) refuse_long_line();
  std::memcpy(cmd + used, text.c_str(), text.size() + 1);
}

std::string printf_text(const char* fmt, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}

double tet_volume(const DravikMesh& m, int e) {
  const double* a = m.coord[m.intmat[e - 1][0] - 1];
  double u[3][3];
  for (int k = 0; k < 3; ++k)
    for (int d = 0; d < 3; ++d) u[k][d] = m.coord[m.intmat[e - 1][k + 1] - 1][d] - a[d];
  return (u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
          u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
          u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0])) /
         6.0;
}

// The interface layer along the faces of the current reference, then every element coloured
// final or interface, with the global numbers the cut between them may need.
void classify(DravikSharedMesh& sha) {
  DravikMesh& m = sha.msh;
  int itfref = sha.IntSrf[sha.NbrIntSrf - 1], nedge = 0;
  std::vector<int> ltftet(static_cast<size_t>(m.nelem) + 1);
  kr_edgelenitf(&itfref, &m.ndimn, &m.nnode, &m.npoin, &m.nface, &m.nelem, flat(m.coord),
                flat(m.usrmet1), flat(m.bface), flat(m.fsufa), m.lfasu, flat(m.intmat),
                flat(m.esuel), m.coltet, ltftet.data(), &m.mark, m.pmark, m.fmark, m.tmark,
                &m.medge, &nedge, flat(m.inpoed), m.ledge, m.ledg1);
  const int itf = sha.IdxDom + sha.NbrDom;
  const int mark = ++m.mark;
  for (int e = 1; e <= m.nelem; ++e) {
    double sd = 0.0;
    for (int k = 0; k < 4; ++k) sd += root_det(m.usrmet1[m.intmat[e - 1][k] - 1]);
    const double w = std::abs(tet_volume(m, e)) * 0.25 * sd;
    int& col = m.coltet[e - 1];
    if (col == 1) {
      col = itf;
      sha.neitf += 1;
      sha.wkitf += w;
    } else {
      col = sha.IdxDom;
      sha.nedom += 1;
      sha.wkdom += w;
    }
    for (int k = 0; k < 4; ++k) {
      const int f = m.esuel[e - 1][k];
      if (f <= 0 || m.coltet[f - 1] == col) continue;
      for (int j = 0; j < 4; ++j) {
        const int v = m.intmat[e - 1][j];
        if (j == k || m.colpoi[v - 1] != 0 || m.pmark[v - 1] == mark) continue;
        m.pmark[v - 1] = mark;
        sha.newgid += 1;
      }
    }
  }
  if (sha.neitf + sha.nedom != m.nelem) {
    std::fprintf(stderr,
                 "  ## ERROR: INTERNAL INVALID INTERFACE DECOMPOSITION NELEM=%10d NEDOM %10d NEITF "
                 "%10d \n",
                 m.nelem, sha.nedom, sha.neitf);
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
}

// Reads exactly n bytes: 1, 0 at end of file before any byte, -1 on a short or failed read.
int read_all(int fd, void* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, static_cast<char*>(buf) + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return got == 0 && r == 0 ? 0 : -1;
    got += static_cast<size_t>(r);
  }
  return 1;
}

void pause_ms(long ms) {
  struct timespec t {
    ms / 1000, (ms % 1000) * 1000000L
  };
  nanosleep(&t, nullptr);
}

// The code a child ended with: its exit status, 13 when a signal ended it (status < 0: a
// signal, its status taken elsewhere).
int child_code(int status) {
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : DRAVIK_EXIT_INTERNAL;
}

// Says how the child of domain r ended when that is a failure: the signal that killed it, or
// its code. status < 0: the child left no code and its status was taken elsewhere (a host's
// handler that waits for any child), so no more than that a signal ended it is known.
void report_end(const DravikSharedMesh& r, int status, int code) {
  std::fflush(stdout);
  if (status < 0) {
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: DOMAIN %d ENDED WITHOUT ITS CODE, BY A SIGNAL (ITS STATUS "
                 "WAS TAKEN BY ANOTHER PART OF THE PROCESS) (SEE %s) \n",
                 r.IdxDom, log_name(r).c_str());
  } else if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* abbrev = sigabbrev_np(sig);
    std::fprintf(stderr, "  ## ERROR: DRAVIK: DOMAIN %d KILLED BY SIGNAL %d (SIG%s) (SEE %s) \n",
                 r.IdxDom, sig, abbrev != nullptr ? abbrev : "?", log_name(r).c_str());
  } else {
    std::fprintf(stderr, "  ## ERROR: DRAVIK: DOMAIN %d ENDED WITH CODE %d (SEE %s) \n", r.IdxDom,
                 code, log_name(r).c_str());
  }
}

// Hands the child of record r its global-number offset. The FIFO is opened without blocking:
// a child that is gone, or whose channel is gone, never takes it, and the wait is bounded.
void serve(DravikSharedMesh& r, const DravikPipeBuf& b, int* gidmax) {
  r.neitf = b.neitf;
  r.nedom = b.nedom;
  r.wkitf = b.wkitf;
  r.wkdom = b.wkdom;
  r.newgid = b.newgid;
  // Reaped already (pid -1): no one is left to read the offset.
  if (r.pid < 0) fail(DRAVIK_EXIT_INTERNAL, "NO OFFSET COULD REACH DOMAIN", r.IdxDom);
  const std::string name = fifo_name(r);
  int fd = -1;
  double stopped = 0.0;
  const double t0 = steady_seconds();
  while ((fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
    if (errno == EINTR) continue;
    // The child makes its channel before it runs: one missing after its record was removed.
    if (errno == ENOENT) fail(DRAVIK_EXIT_INTERNAL, "THE CHANNEL IS GONE OF DOMAIN", r.IdxDom);
    if (errno != ENXIO) fail(DRAVIK_EXIT_ERROR, "CANNOT OPEN THE CHANNEL OF DOMAIN", r.IdxDom);
    siginfo_t info;
    info.si_pid = 0;
    if (r.pid > 0 &&
        (::waitid(P_PID, static_cast<id_t>(r.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid != 0))
      fail(DRAVIK_EXIT_INTERNAL, "NO OFFSET COULD REACH DOMAIN", r.IdxDom);
    if (r.pid > 0 && stopped_too_long(r.pid, stopped)) {
      ::kill(r.pid, SIGKILL);
      fail(DRAVIK_EXIT_INTERNAL, "STOPPED BY A SIGNAL, GIVEN UP: DOMAIN", r.IdxDom);
    }
    if (stopped == 0.0 && steady_seconds() - t0 > kChannelWait) {
      if (r.pid > 0) ::kill(r.pid, SIGKILL);
      fail(DRAVIK_EXIT_INTERNAL, "NO CHANNEL OPENED IN TIME BY DOMAIN", r.IdxDom);
    }
    pause_ms(1);
  }
  const int gid0 = *gidmax;
  const bool sent = ::write(fd, &gid0, sizeof gid0) == static_cast<ssize_t>(sizeof gid0);
  ::close(fd);
  if (!sent) fail(DRAVIK_EXIT_ERROR, "NO OFFSET COULD REACH DOMAIN", r.IdxDom);
  *gidmax += b.newgid;
  r.served = 1;
}

// The record of a pipe message: one of the array, not yet answered.
DravikSharedMesh& record_of(const DravikPipeBuf& b, DravikSharedMesh* sha, int NbrDom) {
  if (b.iDom < 0 || b.iDom >= NbrDom || sha[b.iDom].served != 0)
    fail(DRAVIK_EXIT_ERROR, "UNEXPECTED RECORD ON THE PIPE FOR POSITION", b.iDom);
  return sha[b.iDom];
}

// Parent side of one iteration. Records are answered in the order of the array, whatever the
// order they arrive in, so that the global numbers do not depend on timing; a child ends at
// once when its record is answered, so a finished child waits at most for the ones before it.
class ForkPool {
 public:
  ForkPool(DravikSharedMesh* sha, int n, int* gidmax, int* fd)
      : sha_(sha),
        n_(n),
        gidmax_(gidmax),
        fd_(fd),
        got_(static_cast<size_t>(n)),
        stopped_(static_cast<size_t>(n), 0.0),
        ends_(static_cast<size_t>(n)) {}

  // Forks the children, at most nproc running, and waits for every one.
  int run(int nproc) {
    const pid_t parent = ::getpid();
    for (int i = 0; i < n_ && code_ == 0; ++i) {
      while (running_ >= nproc) step();
      if (code_ != 0) break;
      std::fflush(stdout);
      std::fflush(stderr);
      ChildEnd& end = ends_[static_cast<size_t>(i)];
      const pid_t pid = end.open() ? ::fork() : -1;
      if (pid < 0) {
        end.close_both();
        std::fprintf(stderr, " ## ERROR: UNABLE TO CREATE PROCESS ! \n");
        code_ = DRAVIK_EXIT_ERROR;
        break;
      }
      if (pid == 0) {
        dravik::detail::end_with_parent(parent);
        int said = end.child_side();
        dravik_runfork(fd_, &said, &sha_[i]);
      }
      end.parent_side();
      sha_[i].pid = pid;
      ++running_;
    }
    while (running_ > 0) step();
    return code_;
  }

 private:
  // Takes what the pipe holds (waiting a little for it), answers the records now in turn and
  // reaps the children that ended.
  void step() {
    struct pollfd p {
      fd_[0], POLLIN, 0
    };
    if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN) != 0) {
      DravikPipeBuf b;
      if (read_all(fd_[0], &b, sizeof b) != 1) {
        note(DRAVIK_EXIT_ERROR);
      } else {
        const int c = dravik::catch_exit([&] { got_[record_of(b, sha_, n_).id] = b; });
        if (c == 0) sha_[b.iDom].served = -1;  // arrived, not answered
        note(c);
      }
    }
    for (int i = 0; i < n_; ++i) {
      DravikSharedMesh& r = sha_[i];
      if (r.pid <= 0) continue;
      int status = 0;
      const pid_t done = ::waitpid(r.pid, &status, WNOHANG);
      if (done < 0 && errno == ECHILD) {
        // Reaped by someone else (a handler of the host's that waits for any child): the
        // child's own record says how it ended.
        int code = 0;
        const bool said = ends_[static_cast<size_t>(i)].record(&code, sizeof code) ==
                          static_cast<ssize_t>(sizeof code);
        status = said ? W_EXITCODE(code & 0xff, 0) : -1;
      } else if (done != r.pid) {
        if (stopped_too_long(r.pid, stopped_[static_cast<size_t>(i)])) {
          std::fflush(stdout);
          std::fprintf(stderr,
                       "  ## ERROR: DRAVIK: DOMAIN %d STOPPED BY A SIGNAL FOR MORE THAN %g s: IT "
                       "IS GIVEN UP \n",
                       r.IdxDom, kStoppedGrace);
          ::kill(r.pid, SIGKILL);  // reaped on a later step, as ended by a signal
        }
        continue;
      }
      r.pid = -1;
      --running_;
      ends_[static_cast<size_t>(i)].close_both();
      ::unlink(fifo_name(r).c_str());
      int c = child_code(status);
      if (c == 0 && r.served != 1) c = DRAVIK_EXIT_ERROR;
      if (c != 0) report_end(r, status, c);
      note(c);
    }
    // In turn: a child that ended without a record no longer holds back the ones after it.
    while (next_ < n_) {
      DravikSharedMesh& r = sha_[next_];
      if (r.served == -1) {
        r.served = 0;
        note(dravik::catch_exit([&] { serve(r, got_[next_], gidmax_); }));
        if (r.served != 1) {
          r.served = 2;
          // It waits for an offset that will not come.
          if (r.pid > 0) ::kill(r.pid, SIGKILL);
        }
      } else if (r.pid == -1 && r.served == 0) {
        r.served = 2;
      } else {
        break;
      }
      ++next_;
    }
  }
  void note(int c) {
    if (code_ == 0) code_ = c;
  }

  DravikSharedMesh* sha_;
  int n_;
  int* gidmax_;
  int* fd_;
  std::vector<DravikPipeBuf> got_;
  std::vector<double> stopped_;  // when each child was first seen stopped, 0 while it runs
  std::vector<ChildEnd> ends_;
  int running_ = 0;
  int next_ = 0;
  int code_ = 0;
};

// One record read from the pipe and answered; null at end of file. The array's length is not
// known here: the record must name a forked child not yet answered.
const DravikSharedMesh* serve_next(int fd, int* gidmax, DravikSharedMesh* sha) {
  DravikPipeBuf b;
  const int got = read_all(fd, &b, sizeof b);
  if (got == 0) return nullptr;
  if (got < 0) fail(DRAVIK_EXIT_ERROR, "SHORT RECORD ON THE PIPE, ERRNO", errno);
  if (b.iDom < 0 || sha[b.iDom].pid == 0 || sha[b.iDom].served != 0)
    fail(DRAVIK_EXIT_ERROR, "UNEXPECTED RECORD ON THE PIPE FOR POSITION", b.iDom);
  serve(sha[b.iDom], b, gidmax);
  return &sha[b.iDom];
}

void add_command(char* cmd, const DravikParser& p) {
  if (p.htar < 0) append(cmd, " -nohtar ");
  if (p.htar >= 1 && p.htarVal > 0) append(cmd, printf_text(" -htar %lg ", p.htarVal));
  if (p.SkipSrf > 0) append(cmd, " -nosurf ");
  if (p.SrfNew == 1) append(cmd, " -snew ");
  if (p.Smoo <= 0) append(cmd, " -no-smoothing ");
  if (p.Swap <= 0) append(cmd, " -no-swap ");
  if (p.UcadNam != nullptr) {
    // The child cuts its line at blanks: a blank in the name would become options of its own.
    if (std::strpbrk(p.UcadNam, " \t\n\"'") != nullptr) {
      std::fflush(stdout);
      std::fprintf(stderr, "  ## ERROR: DRAVIK: -ucad NAME \"%s\" HOLDS A BLANK OR A QUOTE \n",
                   p.UcadNam);
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
    }
    append(cmd, std::string(" -ucad ") + p.UcadNam + " ");
  }
  if (p.KeepSurfId != nullptr && p.NbrKeepSurf > 0) {
    std::string words = " -keep-surf-ids ";
    for (int i = 0; i < p.NbrKeepSurf; ++i)
      words += (i == 0 ? "" : ",") + std::to_string(p.KeepSurfId[i]);
    append(cmd, words + " ");
  }
}

// The child's life up to its files; an exit raised on the way is its code.
void child_life(int* fd, DravikSharedMesh& sha) {
  const std::string name = fifo_name(sha);
  bool made = ::mkfifo(name.c_str(), 0644) == 0;
  if (!made && errno == EEXIST) {
    ::unlink(name.c_str());
    made = ::mkfifo(name.c_str(), 0644) == 0;
  }
  if (!made) {
    // Without its channel the child could never learn its offset: it stops before the work.
    std::fprintf(stderr, "  ## ERROR: CANNOT CREATE COMMUNICATOR CHANNEL %s \n", name.c_str());
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  std::fprintf(stdout, "  iter. %2d   running domain %4d  cmd = %s \n", sha.ite + 1, sha.IdxDom,
               sha.cmd);
  dravik_cmdshared(&sha, sha.cmd);
  dravik_runshared(&sha);
  ::close(fd[0]);
  DravikPipeBuf b;
  std::memset(&b, 0, sizeof b);
  b.iDom = sha.id;
  b.neitf = sha.neitf;
  b.nedom = sha.nedom;
  b.wkitf = sha.wkitf;
  b.wkdom = sha.wkdom;
  b.newgid = sha.newgid;
  const bool sent = ::write(fd[1], &b, sizeof b) == static_cast<ssize_t>(sizeof b);
  ::close(fd[1]);
  if (!sent) fail(DRAVIK_EXIT_ERROR, "CANNOT REPORT ON THE PIPE, DOMAIN", sha.IdxDom);
  int gid0 = 0;
  const int in = ::open(name.c_str(), O_RDONLY);
  const int got = in >= 0 ? read_all(in, &gid0, sizeof gid0) : -1;
  if (in >= 0) ::close(in);
  ::unlink(name.c_str());
  if (got != 1) fail(DRAVIK_EXIT_ERROR, "NO GLOBAL-NUMBER OFFSET FOR DOMAIN", sha.IdxDom);
  std::fprintf(stdout, "  gidmax for domain %d is %d \n", sha.IdxDom, gid0);
  const std::string pieces = work_file(sha.dir, "split");
  if (sha.nedom == 0) zmfresetdom(pieces.c_str(), sha.IdxDom, 5);
  if (sha.neitf == 0) zmfresetdom(pieces.c_str(), sha.IdxDom + sha.NbrDom, 5);
  DravikMesh& m = sha.msh;
  int gid = gid0;
  dravik::detail::write_pieces(false, pieces.c_str(), &gid, sha.IntSrf[sha.NbrIntSrf - 1] + 1, m,
                               flat(m.usrmet1), sha.tetref);
}

}  // namespace

extern "C" {

void dravik_inishared(DravikSharedMesh* sha, int ite, int UseFork, int id, int NbrSurf,
                      int NbrIntSrf, int* IntSrf, int IdxDom, int NbrDom, pthread_mutex_t* mutex,
                      int* gidmax, DravikParser* par) {
  if (NbrIntSrf < 1 || NbrIntSrf > DRAVIK_SHARED_INTSRF) {
    std::fprintf(stderr, "  ## ERROR: DRAVIK: %d INTERFACE REFERENCES, ROOM FOR %d \n", NbrIntSrf,
                 DRAVIK_SHARED_INTSRF);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  std::memset(static_cast<void*>(sha), 0, sizeof *sha);
  sha->id = id;
  std::memcpy(static_cast<void*>(&sha->par), par, sizeof *par);
  if (UseFork != 1) {
    sha->size = 102400000;
    sha->stack = std::malloc(sha->size);
    sha->mutex = mutex;
  }
  sha->NbrSurf = NbrSurf;
  sha->NbrDom = NbrDom;
  sha->IdxDom = IdxDom;
  sha->IdxItf = IdxDom + NbrDom;
  sha->NbrIntSrf = NbrIntSrf;
  std::memcpy(sha->IntSrf, IntSrf, sizeof(int) * static_cast<size_t>(NbrIntSrf));
  sha->ite = ite;
  sha->gidmax = gidmax;
  sha->adap = 1;
}

void dravik_addcommand(char* cmd, DravikParser* par) {
  dravik::run_entry([&] { add_command(cmd, *par); });
}

void dravik_cmdshared(DravikSharedMesh* sha, const char* cmdLine) {
  dravik::run_entry([&] {
    std::string buf = cmdLine;
    std::vector<char*> argv(2057, nullptr);
    const int argc = dravik::detail::split_words(buf.data(), 2056, argv.data());
    // The words are the driver's own, made from a record the run has checked.
    dravik::detail::parse_command(argc, argv.data(), &sha->par, nullptr);
  });
}

void dravik_runshared(void* data) {
  if (data == nullptr) return;
  DravikSharedMesh& sha = *static_cast<DravikSharedMesh*>(data);
  DravikOctree oct;
  std::memset(static_cast<void*>(&oct), 0, sizeof oct);
  int out_bak = -1, err_bak = -1;
  // No string of its own: an exit leaves this frame by a jump.
  char log[4096];
  if (std::snprintf(log, sizeof log, "%s", log_name(sha).c_str()) >= static_cast<int>(sizeof log))
    log[0] = '\0';
  if (sha.stack == nullptr) dravik_setlogfile(log, &out_bak, &err_bak);
  mytime all, io, remesh, itf;
  for (mytime* t : {&all, &io, &remesh, &itf}) initTime(t);
  chrono(1, &all);
  dravik::run_entry(
      [&] {
        chrono(1, &io);
        dravik_IniMesh(&sha.par, &sha.msh);
        dravik_ReadMesh(&sha.par, &sha.msh, sha.NbrIntSrf, sha.IntSrf);
        dravik::detail::build_background(sha.par, sha.msh, sha.bak, oct);
        chrono(2, &io);
        chrono(1, &remesh);
        std::fflush(stdout);
        dravik::detail::run_kernel(sha.par, sha.msh, sha.bak, oct);
        chrono(2, &remesh);
        chrono(1, &itf);
        // The layer marks take the place of the references, which the pieces keep.
        sha.tetref = static_cast<int*>(
            std::malloc(sizeof(int) * static_cast<size_t>(std::max(sha.msh.nelem, 1))));
        dravik_checkAlloc("element references", sha.tetref);
        dravik::detail::user_domains(sha.msh, sha.tetref);
        classify(sha);
        chrono(2, &itf);
      },
      [&] { dravik_FreeOctree(&oct); });
  dravik_FreeOctree(&oct);
  const double cur = static_cast<double>(getCurrentRSS()), peak = static_cast<double>(getPeakRSS());
  chrono(2, &all);
  if (sha.stack == nullptr) dravik_restoreIO(log, out_bak, err_bak);
  const DravikMesh& m = sha.msh;
  std::fprintf(stdout,
               " domain %4d global real %lg  IO %lg remesh %lg  itf %lg \t %10d vertices %10d "
               "triangles %10d tetrahedra  %10d at interfaces  %4.3lg Gb Used  %4.3lg Max. Gb. \n",
               sha.IdxDom, all.gDiff, io.gDiff, remesh.gDiff, itf.gDiff, m.npoin, m.nface, m.nelem,
               sha.neitf, cur / 1073741824.0, peak / 1073741824.0);
}

void dravik_runfork(int* fd, int* fd_gid, DravikSharedMesh* sha) {
  // The child must never come back to the host's code, by a jump or by a signal handler that
  // jumps: it ends here, with the code of what stopped it.
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGILL, SIGFPE, SIGBUS, SIGSEGV}) signal(s, SIG_DFL);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int code = dravik::catch_exit([&] { child_life(fd, *sha); });
  if (code == 0) code = dravik::catch_exit([&] { dravik_freeshared(sha); });
  std::fflush(stdout);
  std::fflush(stderr);
  // For a parent whose host takes the status of every child; without it the parent takes a
  // signal for the end.
  if (fd_gid != nullptr && *fd_gid >= 0) {
    const ssize_t sent = ::write(*fd_gid, &code, sizeof code);
    (void)sent;
  }
  _exit(code);
}

void dravik_father0(int* fd, int*, int* gidmax, DravikSharedMesh* sha) {
  dravik::run_entry([&] { serve_next(fd[0], gidmax, sha); });
}

void dravik_fathern(int* fd, int*, int* gidmax, DravikSharedMesh* sha) {
  dravik::run_entry([&] {
    while (const DravikSharedMesh* r = serve_next(fd[0], gidmax, sha))
      std::fprintf(stdout, " main received %d bytes values from domain %d gidnew %d \n",
                   static_cast<int>(sizeof(DravikPipeBuf)), r->IdxDom, r->newgid);
  });
}

void dravik_freeshared(DravikSharedMesh* sha) {
  if (sha == nullptr) return;
  dravik_FreeMesh(&sha->msh);
  dravik_FreeBackMsh(&sha->bak);
  std::free(sha->stack);
  sha->stack = nullptr;
  std::free(sha->tetref);
  sha->tetref = nullptr;
}

void dravik_infoshared(void*) {}

void dravik_adapshared(int64_t, int* gidmax, int ite, int NbrProc, double PhyMem, int nsurf,
                       int NbrIntSrf, int* IntSrf, int NbrDom, int* NumDom, int* NumItf,
                       double* wrk, DravikParser par) {
  dravik::run_entry([&] {
    dravik::detail::adapt_pieces({nullptr, "split"}, nullptr, gidmax, ite, NbrProc, PhyMem, nsurf,
                                 NbrIntSrf, IntSrf, NbrDom, NumDom, NumItf, wrk, par);
  });
}

void dravik_adapmpi(int64_t iLib, int* gidmax, int ite, int NbrProc, double PhyMem, int nsurf,
                    int NbrIntSrf, int* IntSrf, int NbrDom, int* NumDom, int* NumItf, double* wrk,
                    DravikParser par) {
  dravik_adapshared(iLib, gidmax, ite, NbrProc, PhyMem, nsurf, NbrIntSrf, IntSrf, NbrDom, NumDom,
                    NumItf, wrk, par);
}

}  // extern "C"

namespace dravik::detail {

std::string work_file(const char* dir, const std::string& name) {
  return dir == nullptr || *dir == '\0' ? name : std::string(dir) + "/" + name;
}

void adapt_pieces(const PieceFiles& files, std::map<int, int>* written, int* gidmax, int ite,
                  int NbrProc, double PhyMem, int nsurf, int NbrIntSrf, int* IntSrf, int NbrDom,
                  int* NumDom, int* NumItf, double* wrk, DravikParser& par) {
  for (int k = 0; k < 4; ++k) wrk[k] = 0.0;
  if (NbrDom < 1) return;
  int fd[2] = {-1, -1};
  auto release = [&] {
    if (fd[0] >= 0) ::close(fd[0]);
    if (fd[1] >= 0) ::close(fd[1]);
    fd[0] = fd[1] = -1;
  };
  dravik::run_entry(
      [&] {
        std::vector<DravikSharedMesh> sha(static_cast<size_t>(NbrDom));
        mytime pip;
        initTime(&pip);
        chrono(1, &pip);
        pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
        const double budget = PhyMem / std::min(std::max(NbrProc, 1), NbrDom);
        const std::string pieces = work_file(files.dir, "split");
        for (int i = 0; i < NbrDom; ++i) {
          const int d = NumDom[i];
          DravikSharedMesh& r = sha[static_cast<size_t>(i)];
          dravik_inishared(&r, ite, par.UseFork, i, nsurf, NbrIntSrf, IntSrf, d, NbrDom, &mutex,
                           gidmax, &par);
          r.dir = files.dir;
          const char* in = files.source.c_str();
          const int n = std::snprintf(
              r.cmd, sizeof r.cmd,
              "dravik -in %s.%d -met %s.%d -gmem %lg  -out %s.o.%d  -v %d %s -itf-ref %d ", in, d,
              in, d, budget, pieces.c_str(), d, par.Verbose, par.Cart3d != 0 ? "-cart3d" : " ",
              IntSrf[NbrIntSrf - 1]);
          if (n < 0 || n >= static_cast<int>(sizeof r.cmd)) refuse_long_line();
          dravik_addcommand(r.cmd, &par);
        }
        if (par.UseFork != 1) {
          std::printf("  THREAD-BASED TEHCNIQUE IS NOT IMPLEMENTED \n");
          dravik::raise_exit(DRAVIK_EXIT_INTERNAL);
        }
        if (::pipe(fd) != 0) {
          std::fprintf(stderr, "  ## FATAL ERROR:  CREATION OF PIPE FAILED ! ERRNO = %d \n", errno);
          dravik::raise_exit(DRAVIK_EXIT_ERROR);
        }
        const ChildReaping reaping;
        ForkPool pool(sha.data(), NbrDom, gidmax, fd);
        const int code = pool.run(std::max(NbrProc, 1));
        release();
        if (code != 0) dravik::raise_exit(code);
        for (int i = 0; i < NbrDom; ++i) {
          const DravikSharedMesh& r = sha[static_cast<size_t>(i)];
          NumItf[i] = r.IdxItf;
          if (written != nullptr) {
            (*written)[r.IdxDom] = r.nedom;
            (*written)[r.IdxItf] = r.neitf;
          }
          wrk[0] += r.wkdom;
          wrk[1] += r.wkitf;
          wrk[2] += r.nedom;
          wrk[3] += r.neitf;
        }
        chrono(2, &pip);
        std::fprintf(stdout, " real pipeline %lg \n", pip.gDiff);
      },
      release);
}

}  // namespace dravik::detail
