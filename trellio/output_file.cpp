#include "trellio/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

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

void remember_written(const ZmfOutSct* out) {
  std::lock_guard<std::mutex> hold(written_lock);
  try {
    written().push_back({out->TgtNam, out->NmbVer, out->NmbTet});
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

extern "C" void ZmfDropPendingFiles(void) {
  const int saved = errno;
  for (PendingSlot& p : pending)
    if (p.state.load() == 2) unlink(p.name);
  errno = saved;
}

namespace dravik::detail {

FILE* open_output(ZmfOutSct* out, const char* name, const char* mode) {
  out->slot = -1;
  out->TmpNam[0] = '\0';
  out->NmbVer = out->NmbTet = -1;
  if (!name || !copy_name(out->TgtNam, name)) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  struct stat st;
  const bool exists = ::stat(name, &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return std::fopen(name, mode);
  // A link to a file is kept: the file it leads to is the one replaced.
  struct stat lst;
  if (exists && ::lstat(name, &lst) == 0 && S_ISLNK(lst.st_mode) && !realpath(name, out->TgtNam))
    return nullptr;

  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    if (!temporary_name(out->TmpNam, out->TgtNam)) {
      errno = ENAMETOOLONG;
      break;
    }
    // Published before it exists, so that no moment leaves it out of a handler's reach.
    out->slot = publish(out->slot, out->TmpNam);
    fd = ::open(out->TmpNam, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
  if (std::fclose(f) != 0) ok = false;
  if (out->TmpNam[0] == '\0') {
    if (ok) remember_written(out);
    return ok;
  }
  int err = errno;
  if (ok && std::rename(out->TmpNam, out->TgtNam) != 0) {
    ok = false;
    err = errno;
  }
  if (ok) remember_written(out);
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

}  // namespace dravik::detail
