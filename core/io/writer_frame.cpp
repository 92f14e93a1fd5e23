#include "core/io/writer_frame.h"

#include <cstdio>
#include <cstring>

#include "trellio/trellio.h"

namespace {

int version_for(double bytes) {
  // The limit is inclusive: exactly 1.5 GiB still fits 4-byte positions.
  return bytes / 1073741824.0 <= 1.5 ? 2 : 3;
}

}  // namespace

extern "C" {

int GetFilVer(int npoin, int nelem, int nface) {
  return version_for(28.0 * npoin + 20.0 * nelem + 16.0 * nface);
}

int GetFilVerSol(int npoin, int sizsol) { return version_for(8.0 * npoin * sizsol); }

}  // extern "C"

namespace dravik::detail {

WriterName::WriterName(const char* name, int len) {
  std::memset(buf_, 0, sizeof buf_);
  if (len < 0) len = 0;
  if (len >= static_cast<int>(sizeof buf_)) {
    fits_ = false;
    len = sizeof buf_ - 1;
  }
  for (int i = 0; i < len && name[i] != '\0'; ++i) buf_[i] = name[i];
}

int64_t open_for_writing(const WriterName& name, int version, int dim) {
  int64_t h = name.fits() ? ZmfOpenMesh(name.c_str(), ZmfWrite, version, dim) : 0;
  if (h <= 0) {
    std::printf("  ## ERROR: CANNOT CREATE FILE \n");
    std::fflush(stdout);
    return 0;
  }
  return h;
}

void close_written(int64_t handle) {
  if (ZmfCloseMesh(handle) != 1) {
    std::printf("  ## ERROR: CANNOT WRITE FILE \n");
    std::fflush(stdout);
  }
}

}  // namespace dravik::detail
