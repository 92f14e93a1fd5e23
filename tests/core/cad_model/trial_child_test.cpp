// The trial child that reads a CAD file before the run trusts it: it is waited for whatever the
// host did with SIGCHLD (and the host's disposition comes back), its end is known when a
// handler of the host's takes its status, it ends with a host that a signal ends, it leaves no
// core when its reader crashes, and its pipe does not leak into programs the host starts.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/cad_model/model.h"
#include "tests/support/capture.h"
#include "tests/support/reaping_host.h"

namespace {

std::string whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<int> open_descriptors() {
  std::set<int> fds;
  if (DIR* d = opendir("/proc/self/fd")) {
    for (dirent* e; (e = readdir(d)) != nullptr;)
      if (e->d_name[0] != '.') fds.insert(std::atoi(e->d_name));
    closedir(d);
  }
  return fds;
}

// SIGCHLD set to sa for the life of the object, then back to what it was.
class Disposition {
 public:
  explicit Disposition(void (*handler)(int), int flags = 0) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGCHLD, &sa, &saved_);
  }
  ~Disposition() { sigaction(SIGCHLD, &saved_, nullptr); }

 private:
  struct sigaction saved_ {};
};

void quiet(int) {}

// Whether process pid is gone (or only waits to be reaped), looked at for up to `seconds`.
bool gone_within(pid_t pid, double seconds) {
  const timespec tick = {0, 10000000L};
  for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string self, name, state;
    if (!(stat >> self >> name >> state) || state == "Z") return true;
    nanosleep(&tick, nullptr);
  }
  return false;
}

}  // namespace

// A host that lets the system reap its children, by ignoring SIGCHLD or with SA_NOCLDWAIT, or
// whose own handler waits for any child: a sound file reads, a failed reader says why, and the
// host keeps its disposition.
TEST(CadTrialChild, WaitedForWhateverTheHostDoesWithSigchld) {
  const std::string whole = whole_file(dravik::test::data_path("box.brep"));
  ASSERT_GT(whole.size(), 1000u);
  const struct {
    void (*handler)(int);
    int flags;
  } hosts[] = {{SIG_IGN, 0},
               {SIG_DFL, SA_NOCLDWAIT},
               {quiet, SA_NOCLDWAIT},
               {reaping_host_handler, SA_RESTART | SA_NOCLDSTOP}};
  for (const auto& h : hosts) {
    const Disposition host(h.handler, h.flags);
    EXPECT_EQ(dravik::detail::cad_brep_trial_read(whole.data(), whole.size(), 30.0), CAD_SUCCESS)
        << h.flags;
    std::string why;
    EXPECT_EQ(dravik::detail::cad_trial_read(
                  [](std::string& w) {
                    w = "NO";
                    return CAD_READERR;
                  },
                  30.0, why),
              CAD_READERR);
    EXPECT_EQ(why, "NO");
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGCHLD, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, h.handler);
    EXPECT_EQ(now.sa_flags & SA_NOCLDWAIT, h.flags & SA_NOCLDWAIT);
  }
}

// A host whose handler waits for any child takes the trial child's status: a reader ended by
// a signal is still refused as such.
TEST(CadTrialChild, ItsEndIsKnownWhenTheHostTakesItsStatus) {
  const Disposition host(reaping_host_handler, SA_RESTART | SA_NOCLDSTOP);
  std::string why;
  EXPECT_EQ(dravik::detail::cad_trial_read(
                [](std::string&) {
                  raise(SIGKILL);
                  return CAD_SUCCESS;
                },
                30.0, why),
            CAD_READERR);
  EXPECT_NE(why.find("ITS READER ENDED ON "), std::string::npos) << why;
}

// A host that keeps the default SIGTERM and is ended by it while its trial child reads: the
// child ends with it rather than read on alone.
TEST(CadTrialChild, EndsWithAHostEndedByASignal) {
  int told[2];
  ASSERT_EQ(pipe(told), 0);
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    signal(SIGTERM, SIG_DFL);
    close(told[0]);
    std::string why;
    dravik::detail::cad_trial_read(
        [&](std::string&) {
          const pid_t self = getpid();
          if (write(told[1], &self, sizeof self) != sizeof self) _exit(1);
          sleep(30);
          return CAD_SUCCESS;
        },
        60.0, why);
    _exit(0);
  }
  close(told[1]);
  pid_t reader = 0;
  const bool heard = read(told[0], &reader, sizeof reader) == sizeof reader;
  close(told[0]);
  kill(host, SIGTERM);
  int st = 0;
  waitpid(host, &st, 0);
  ASSERT_TRUE(heard);
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM) << st;
  const bool gone = gone_within(reader, 2.0);
  if (!gone) kill(reader, SIGKILL);
  EXPECT_TRUE(gone) << "the trial child outlived its host";
}

// In the child: no core may be written, and the descriptors the trial opened (its pipe) close
// on exec. The child reports what it finds as its reason.
TEST(CadTrialChild, ChildWritesNoCoreAndItsPipeClosesOnExec) {
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &before), 0);
  // A host that asks for cores (ulimit -c unlimited), as far as this process may.
  const rlimit asked{before.rlim_max, before.rlim_max};
  setrlimit(RLIMIT_CORE, before.rlim_max == RLIM_INFINITY ? &unlimited : &asked);
  const std::set<int> parent = open_descriptors();
  std::string why;
  const int st = dravik::detail::cad_trial_read(
      [&parent](std::string& w) {
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        w = "core " + std::to_string(static_cast<long long>(core.rlim_cur));
        for (int fd : open_descriptors())
          if (parent.count(fd) == 0 && fd > 2 && (fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0)
            w += " inherited " + std::to_string(fd);
        return CAD_READERR;
      },
      30.0, why);
  setrlimit(RLIMIT_CORE, &before);
  EXPECT_EQ(st, CAD_READERR);
  EXPECT_EQ(why, "core 0");
}
