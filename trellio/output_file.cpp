#include "trellio/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "trellio/trellio.h"

namespace {

static_assert(ZmfPthSiz >= PATH_MAX, "realpath fills a buffer of PATH_MAX bytes");

// Temporary files being written, for the signal handler of a host. A slot is 0 when free, 1
// while its name changes and 2 once the name may be removed. The table is only walked
// through lock-free atomics and unlink, both safe in a signal handler.
constexpr int kSlots = 64;
struct PendingSlot {
  std::atomic<int> state{0};
  char name[ZmfPthSiz];
};
PendingSlot pending[kSlots];
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<unsigned> serial{0};

// The outputs completed, for the host's report; writers may run on several threads. A deque
// keeps the names it hands out in place as it grows.
struct Written {
  std::string name;
  int64_t vertices, tetrahedra;
};
std::mutex written_lock;
std::deque<Written>& written() {
  static std::deque<Written> files;
  return files;
}

void remember_written(const char* name, int64_t vertices, int64_t tetrahedra) {
  std::lock_guard<std::mutex> hold(written_lock);
  try {
    written().push_back({name, vertices, tetrahedra});
  } catch (...) {
    // Only the report misses the name; the file itself is complete.
  }
}

// Publishes `name` in slot `s` (claimed when -1); the slot, or -1 when the table is full,
// in which case the file is only missed by a signal handler.
int publish(int s, const char* name) {
  if (s < 0) {
    for (int i = 0; i < kSlots && s < 0; ++i) {
      int free_slot = 0;
      if (pending[i].state.compare_exchange_strong(free_slot, 1)) s = i;
    }
    if (s < 0) return -1;
  } else {
    pending[s].state.store(1);
  }
  std::strcpy(pending[s].name, name);
  pending[s].state.store(2);
  return s;
}

void release(int s) {
  if (s >= 0) pending[s].state.store(0);
}

bool copy_name(char* dst, const char* src) {
  const size_t n = strnlen(src, ZmfPthSiz);
  if (n == 0 || n >= ZmfPthSiz) return false;
  std::memcpy(dst, src, n + 1);
  return true;
}

// ".<leaf>.<pid>.<serial>.tmp" in the folder of `target`; false when it would not fit.
bool temporary_name(char* tmp, const char* target) {
  const char* slash = std::strrchr(target, '/');
  const int dir = slash ? static_cast<int>(slash - target + 1) : 0;
  // Room for the suffix within a file name's 255 bytes.
  const int leaf = static_cast<int>(strnlen(target + dir, 200));
  const int n = std::snprintf(tmp, ZmfPthSiz, "%.*s.%.*s.%ld.%u.tmp", dir, target, leaf,
                              target + dir, static_cast<long>(getpid()), serial.fetch_add(1));
  return n > 0 && n < ZmfPthSiz;
}

// Whether `name` is a temporary file this writer made for the output whose last path part is
// `leaf` (cut as temporary_name cuts it), in a process other than this one: its number then.
long temporary_of(const char* name, const char* leaf, int leaf_len) {
  if (name[0] != '.' || std::strncmp(name + 1, leaf, leaf_len) != 0 || name[1 + leaf_len] != '.')
    return -1;
  const char* at = name + 2 + leaf_len;
  long pid = 0;
  int digits = 0;
  for (; *at >= '0' && *at <= '9' && digits < 10; ++at, ++digits) pid = 10 * pid + (*at - '0');
  if (digits == 0 || *at++ != '.') return -1;
  for (digits = 0; *at >= '0' && *at <= '9' && digits < 10; ++at) ++digits;
  if (digits == 0 || std::strcmp(at, ".tmp") != 0 || pid <= 0 || pid == getpid()) return -1;
  return pid;
}

// A process ended without its handlers (SIGKILL, a power cut) leaves the temporary files of the
// outputs it was writing. Writing the same output again removes those of target whose process
// is gone: files of this user, named as this writer names them for that very output, and
// whose process number no live process holds.
void remove_orphaned_temporaries(const char* target) {
  const char* slash = std::strrchr(target, '/');
  const int dir_len = slash ? static_cast<int>(slash - target) : -1;
  const char* leaf = target + dir_len + 1;
  const int leaf_len = static_cast<int>(strnlen(leaf, 200));
  if (leaf_len == 0) return;
  char dir[ZmfPthSiz];
  if (dir_len < 0)
    std::strcpy(dir, ".");
  else
    std::snprintf(dir, sizeof dir, "%.*s", dir_len == 0 ? 1 : dir_len, target);
  const int saved = errno;
  const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (d == nullptr) {
    if (fd >= 0) ::close(fd);
    errno = saved;
    return;
  }
  while (const dirent* e = readdir(d)) {
    const long pid = temporary_of(e->d_name, leaf, leaf_len);
    if (pid < 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      ::unlinkat(fd, e->d_name, 0);
  }
  closedir(d);
  errno = saved;
}

// The descriptor of a standard stream is free only when the host closed that stream: a file
// given it would receive what the engine prints. It takes a higher one, and the stream stays
// closed. The descriptor to write, or -1 (errno set, `name` removed).
int above_standard_streams(int fd, const char* name) {
  if (fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int err = errno;
  ::close(fd);
  if (moved < 0) unlink(name);
  errno = err;
  return moved;
}

// A file of an output set, complete under its temporary name.
struct SetMember {
  int slot;
  char tmp[ZmfPthSiz];
  char target[ZmfPthSiz];
  // The file it replaces, linked under a spare name while the set is put in place.
  enum { none, kept, unknown } previous;
  char backup[ZmfPthSiz];
  int64_t vertices, tetrahedra;
};

struct SetState {
  dravik::detail::OutputSet* owner = nullptr;
  std::vector<SetMember> members;
};

SetState& open_set() {
  static thread_local SetState set;
  return set;
}

void drop_members(SetState& set) {
  const int saved = errno;
  for (SetMember& m : set.members) {
    unlink(m.tmp);
    release(m.slot);
  }
  set.members.clear();
  errno = saved;
}

// Links the file m replaces under a spare name, so that it can be put back.
void keep_previous(SetMember& m) {
  struct stat st;
  if (::lstat(m.target, &st) != 0) {
    m.previous = errno == ENOENT ? SetMember::none : SetMember::unknown;
    return;
  }
  m.previous = SetMember::unknown;
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (!temporary_name(m.backup, m.target)) return;
    if (::link(m.target, m.backup) == 0) {
      m.previous = SetMember::kept;
      return;
    }
    if (errno != EEXIST) return;
  }
}

// After the renames of members before `failed`: their names lead to what they led to before.
void put_back(SetMember& m) {
  if (m.previous == SetMember::kept)
    std::rename(m.backup, m.target);
  else if (m.previous == SetMember::none)
    unlink(m.target);
  // unknown: the file replaced could not be kept (no hard links there); the new one stays.
}

}  // namespace

extern "C" int ZmfWrittenCount(void) {
  std::lock_guard<std::mutex> hold(written_lock);
  return static_cast<int>(written().size());
}

extern "C" const char* ZmfWrittenName(int i) {
  std::lock_guard<std::mutex> hold(written_lock);
  if (i < 0 || static_cast<size_t>(i) >= written().size()) return nullptr;
  return written()[static_cast<size_t>(i)].name.c_str();
}

extern "C" int ZmfWrittenMesh(int i, int64_t* NmbVer, int64_t* NmbTet) {
  std::lock_guard<std::mutex> hold(written_lock);
  if (i < 0 || static_cast<size_t>(i) >= written().size()) return 0;
  const Written& w = written()[static_cast<size_t>(i)];
  if (w.vertices < 0) return 0;
  if (NmbVer) *NmbVer = w.vertices;
  if (NmbTet) *NmbTet = w.tetrahedra;
  return 1;
}

extern "C" void ZmfForgetWritten(void) {
  std::lock_guard<std::mutex> hold(written_lock);
  written().clear();
}

namespace {

void empty_folder(const char* dir);

// Removes the files folder `dir` holds, then the folder, with system calls alone (signal
// context): the folders published are flat.
void drop_folder(const char* dir) {
  // The run's children may still add a file while it is emptied: a few rounds.
  for (int round = 0; round < 4 && ::rmdir(dir) != 0 && errno == ENOTEMPTY; ++round)
    empty_folder(dir);
}

void empty_folder(const char* dir) {
  const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  alignas(8) char buf[4096];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      struct Entry {
        uint64_t ino;
        int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const auto* e = reinterpret_cast<const Entry*>(buf + at);
      const char* name = buf + at + offsetof(Entry, name);
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(fd, name, 0);
      at += e->reclen;
    }
  }
  ::close(fd);
}

// Work folders of runs under way, for the same handlers.
PendingSlot pending_folders[8];

}  // namespace

extern "C" void ZmfDropPendingFiles(void) {
  const int saved = errno;
  for (PendingSlot& p : pending)
    if (p.state.load() == 2) unlink(p.name);
  for (PendingSlot& p : pending_folders)
    if (p.state.load() == 2) drop_folder(p.name);
  errno = saved;
}

namespace dravik::detail {

int publish_work_folder(const char* dir) {
  if (dir == nullptr || strnlen(dir, ZmfPthSiz) >= ZmfPthSiz) return -1;
  for (int i = 0; i < static_cast<int>(std::size(pending_folders)); ++i) {
    int free_slot = 0;
    if (!pending_folders[i].state.compare_exchange_strong(free_slot, 1)) continue;
    std::strcpy(pending_folders[i].name, dir);
    pending_folders[i].state.store(2);
    return i;
  }
  return -1;
}

void release_work_folder(int slot) {
  if (slot >= 0 && slot < static_cast<int>(std::size(pending_folders)))
    pending_folders[slot].state.store(0);
}

FILE* open_output(ZmfOutSct* out, const char* name, const char* mode) {
  out->slot = -1;
  out->TmpNam[0] = '\0';
  out->NmbVer = out->NmbTet = -1;
  if (!name || !copy_name(out->TgtNam, name)) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  struct stat st, lst;
  const bool link = ::lstat(name, &lst) == 0 && S_ISLNK(lst.st_mode);
  // A link replaced is not followed: the rename puts the file in its place.
  const OutputSet* set = open_set().owner;
  const bool exists = !(link && set != nullptr && set->replaces_links()) && ::stat(name, &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return std::fopen(name, mode);
  // A link to a file is kept: the file it leads to is the one replaced.
  if (exists && link && !realpath(name, out->TgtNam)) return nullptr;

  remove_orphaned_temporaries(out->TgtNam);
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    if (!temporary_name(out->TmpNam, out->TgtNam)) {
      errno = ENAMETOOLONG;
      break;
    }
    // Published before it exists, so that no moment leaves it out of a handler's reach.
    out->slot = publish(out->slot, out->TmpNam);
    fd = ::open(out->TmpNam, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) fd = above_standard_streams(fd, out->TmpNam);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int saved = errno;
    release(out->slot);
    out->slot = -1;
    out->TmpNam[0] = '\0';
    errno = saved;
    return nullptr;
  }
  // The replacement keeps the permissions of the file it replaces.
  if (exists) (void)fchmod(fd, st.st_mode & 07777);
  FILE* f = fdopen(fd, mode);
  if (!f) {
    const int saved = errno;
    ::close(fd);
    unlink(out->TmpNam);
    release(out->slot);
    out->slot = -1;
    errno = saved;
  }
  return f;
}

bool commit_output(ZmfOutSct* out, FILE* f, bool ok) {
  if (std::fflush(f) != 0 || std::ferror(f)) ok = false;
  // On the disk before its name: a power cut after the rename must not leave the name over
  // an empty file.
  if (ok && out->TmpNam[0] != '\0' && ::fsync(fileno(f)) != 0) ok = false;
  if (std::fclose(f) != 0) ok = false;
  if (out->TmpNam[0] == '\0') {
    if (ok) remember_written(out->TgtNam, out->NmbVer, out->NmbTet);
    return ok;
  }
  int err = errno;
  SetState& set = open_set();
  if (ok && set.owner != nullptr) {
    try {
      set.members.push_back(SetMember{});
      SetMember& m = set.members.back();
      m.slot = out->slot;
      std::memcpy(m.tmp, out->TmpNam, sizeof m.tmp);
      std::memcpy(m.target, out->TgtNam, sizeof m.target);
      m.vertices = out->NmbVer;
      m.tetrahedra = out->NmbTet;
      out->slot = -1;
      out->TmpNam[0] = '\0';
      return true;
    } catch (const std::bad_alloc&) {
      ok = false;
      err = ENOMEM;
    }
  }
  if (ok && std::rename(out->TmpNam, out->TgtNam) != 0) {
    ok = false;
    err = errno;
  }
  if (ok) remember_written(out->TgtNam, out->NmbVer, out->NmbTet);
  if (!ok) unlink(out->TmpNam);
  // Released after the rename: a signal in between only misses a name that is gone.
  release(out->slot);
  out->slot = -1;
  out->TmpNam[0] = '\0';
  if (!ok) errno = err;
  return ok;
}

void abort_output(ZmfOutSct* out, FILE* f) {
  const int saved = errno;
  std::fclose(f);
  if (out->TmpNam[0] != '\0') unlink(out->TmpNam);
  release(out->slot);
  out->slot = -1;
  out->TmpNam[0] = '\0';
  errno = saved;
}

OutputSet::OutputSet() {
  SetState& set = open_set();
  drop_members(set);
  set.owner = this;
}

OutputSet::~OutputSet() {
  SetState& set = open_set();
  if (set.owner != this) return;
  drop_members(set);
  set.owner = nullptr;
}

const char* OutputSet::pending(const char* name) const {
  const SetState& set = open_set();
  if (set.owner != this || name == nullptr) return nullptr;
  // A link is written as the file it leads to.
  char real[ZmfPthSiz];
  const bool resolved = realpath(name, real) != nullptr;
  for (const SetMember& m : set.members)
    if (std::strcmp(m.target, name) == 0 || (resolved && std::strcmp(m.target, real) == 0))
      return m.tmp;
  return nullptr;
}

bool OutputSet::commit() {
  failed_[0] = '\0';
  SetState& set = open_set();
  if (set.owner != this) {
    errno = ECANCELED;
    return false;
  }
  set.owner = nullptr;
  // The renames are not one step: a signal that ends the process waits until they are all done
  // or all undone, so that it never finds the set half in place. Only the faults the renames
  // themselves would raise are left unblocked.
  sigset_t block, old;
  sigfillset(&block);
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS}) sigdelset(&block, sig);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  const size_t n = set.members.size();
  size_t done = 0;
  int err = 0;
  for (; done < n; ++done) {
    SetMember& m = set.members[done];
    keep_previous(m);
    if (std::rename(m.tmp, m.target) != 0) {
      err = errno;
      break;
    }
  }
  const bool ok = done == n;
  if (!ok) copy_name(failed_, set.members[done].target);
  for (size_t i = 0; i < n; ++i) {
    SetMember& m = set.members[i];
    if (ok) remember_written(m.target, m.vertices, m.tetrahedra);
    if (!ok && i < done) put_back(m);
    if (i >= done) unlink(m.tmp);
    if (m.previous == SetMember::kept && (ok || i >= done)) unlink(m.backup);
    release(m.slot);
  }
  set.members.clear();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return ok;
}

}  // namespace dravik::detail

namespace {

// The set of the C interface on this thread; kept after its commit for ZmfSetFailure. On the
// heap: a set holds a path, and every thread of the engine would carry it in its static TLS.
std::unique_ptr<dravik::detail::OutputSet>& c_set() {
  static thread_local std::unique_ptr<dravik::detail::OutputSet> set;
  return set;
}

}  // namespace

extern "C" int ZmfReplaceLinks(int on) {
  dravik::detail::OutputSet* set = open_set().owner;
  return set == nullptr ? -1 : set->replace_links(on != 0) ? 1 : 0;
}

extern "C" int ZmfOpenSet(void) {
  try {
    c_set().reset();
    c_set() = std::make_unique<dravik::detail::OutputSet>();
    return 1;
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return 0;
  }
}

extern "C" int ZmfCloseSet(int commit) {
  std::unique_ptr<dravik::detail::OutputSet>& set = c_set();
  if (!set) {
    errno = ECANCELED;
    return 0;
  }
  if (commit) return set->commit() ? 1 : 0;
  set.reset();
  return 0;
}

extern "C" const char* ZmfSetFailure(void) {
  return c_set() && c_set()->failed()[0] != '\0' ? c_set()->failed() : nullptr;
}
