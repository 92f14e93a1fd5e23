// What every kernel-callable file writer shares: the file version chosen from the size of
// what it writes, and the opening of the file under the caller's name.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Version 2 up to an estimated 1.5 GiB of data, 3 (8-byte positions) beyond. */
int GetFilVer(int npoin, int nelem, int nface);
int GetFilVerSol(int npoin, int sizsol);

#ifdef __cplusplus
}

namespace dravik::detail {

// The name argument of a writer: its first `len` characters, stopped at a NUL. Holds at most
// 2055 characters; a longer name is refused (fits() is false) rather than cut to another file.
class WriterName {
 public:
  WriterName(const char* name, int len);
  bool fits() const { return fits_; }
  const char* c_str() const { return buf_; }

 private:
  char buf_[2056];
  bool fits_ = true;
};

// Opens `name` for writing; prints "  ## ERROR: CANNOT CREATE FILE " and returns 0 on failure.
int64_t open_for_writing(const WriterName& name, int version, int dim);

// Closes the file; a file that cannot be completed on disk is reported, not passed over.
void close_written(int64_t handle);

}  // namespace dravik::detail
#endif
