// What every kernel-callable file writer shares: the file version chosen from the size of
// what it writes, the caller's name, the opening and closing of the file with their messages,
// and the keyword sections that many writers hold in common.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result of every writer. A caller that must deliver the file ends its run with code 14 on
   anything but DRAVIK_WRITE_OK. */
enum {
  DRAVIK_WRITE_OK = 0,          /* the file is complete on disk */
  DRAVIK_WRITE_NOT_CREATED = 1, /* the file cannot be created: nothing was written */
  DRAVIK_WRITE_FAILED = 2       /* writing or completing the file failed */
};

/* Version 2 up to an estimated 1.5 GiB of data, 3 (8-byte positions) beyond. */
int GetFilVer(int npoin, int nelem, int nface);
int GetFilVerSol(int npoin, int sizsol);

#ifdef __cplusplus
}

#include <cstddef>
#include <cstdlib>
#include <utility>

#include "core/foundation/exit.h"
#include "trellio/trellio.h"

namespace dravik::detail {

// The name argument of a writer: its first `len` characters, stopped at a NUL. Holds at most
// 2055 characters; a longer name is refused (fits() is false) rather than cut to another file.
class WriterName {
 public:
  WriterName(const char* name, int len);
  bool fits() const { return fits_; }
  const char* c_str() const { return buf_; }
  int size() const;
  bool contains(const char* text) const;
  // Ends the name at the first occurrence of `text`; false (name unchanged) when absent.
  bool cut_at(const char* text);
  // Removes text when the name ends with it; false (the name unchanged) otherwise.
  bool cut_suffix(const char* text);
  // A name that would pass 2055 characters no longer fits.
  void append(const char* text);
  void append_number(int n);

 private:
  static constexpr int kCap = 2056;
  char buf_[kCap];
  bool fits_ = true;
};

// Prints a progress or report line (a printf format) on standard output and flushes it.
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The same for a progress line ("% Output ...", counts written), unless the calling thread is
// inside a QuietFileProgress scope: the file routines keep their specified arguments, so a run
// at verbosity 0 silences them for the span of its reads and writes.
void say_progress(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

class QuietFileProgress {
 public:
  explicit QuietFileProgress(bool quiet);
  ~QuietFileProgress();
  QuietFileProgress(const QuietFileProgress&) = delete;
  QuietFileProgress& operator=(const QuietFileProgress&) = delete;

 private:
  bool was_;
};

// Prints "  ## ERROR: CANNOT CREATE FILE ".
void cannot_create();

// Opens `name` for writing; prints the error line above and returns 0 on failure.
int64_t open_for_writing(const WriterName& name, int version, int dim);
// The same without the message, for writers that print it later.
int64_t open_quietly(const WriterName& name, int version, int dim);

// Closes the file: DRAVIK_WRITE_OK, or DRAVIK_WRITE_FAILED after
// "  ## ERROR: CANNOT WRITE FILE <name> " when the file cannot be completed on disk; then
// nothing is left under its name.
int close_written(int64_t handle);

// Prints "  ## ERROR: CANNOT WRITE FILE <name> " for a file that could not be completed (and
// so was not kept), remembers its name and returns DRAVIK_WRITE_FAILED.
int unwritten(const char* name);
// The file of this thread's last writer that could not create or complete its file.
const char* failed_output_name();

// The file dimension of the writers that open in 2 for a 2D mesh and in 3 otherwise.
inline int dim_of(int ndimn) { return ndimn == 2 ? 2 : 3; }

// Address of caller data as the block transfers take it (variadic, by void*).
template <class T>
void* addr(const T* p) {
  return const_cast<void*>(static_cast<const void*>(p));
}

// One open file of a writer. Every keyword and transfer is checked; finish() closes the file
// and turns the first failure into the writer's result. A file still open when an exit unwinds
// the writer is dropped on the way out: nothing incomplete takes its name.
class OutFile {
 public:
  OutFile(const WriterName& name, int version, int dim)
      : h_(open_for_writing(name, version, dim)) {}
  explicit OutFile(int64_t handle) : h_(handle) {}
  ~OutFile() {
    if (h_ != 0) ZmfAbortMesh(h_);
  }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  bool is_open() const { return h_ != 0; }
  int64_t handle() const { return h_; }
  void note(int ok) { ok_ = ok_ && ok != 0; }

  void keyword(int kwd, int64_t n) { note(ZmfSetKwd(h_, kwd, n)); }
  void sol_keyword(int kwd, int64_t n, int nfld, const int* kinds) {
    note(ZmfSetKwd(h_, kwd, n, nfld, kinds));
  }
  // Lines 1 to n of the keyword last declared, in one block transfer.
  template <class... Fields>
  void block(int kwd, int64_t n, Fields... fields) {
    if (n > 0) note(ZmfSetBlock(h_, kwd, int64_t{1}, n, 0, nullptr, nullptr, fields...));
  }
  template <class... Values>
  void line(int kwd, Values... v) {
    note(ZmfSetLin(h_, kwd, v...));
  }

  int finish();

 private:
  int64_t h_;
  bool ok_ = true;
};

// Prints the allocation error of `label` and ends the run with code 5.
[[noreturn]] void out_of_memory(const char* label);

// Scratch storage of a writer. A failed allocation ends the run, so it is taken only inside
// guarded().
template <class T>
class Scratch {
 public:
  Scratch(std::size_t n, const char* label)
      : p_(static_cast<T*>(std::malloc((n > 0 ? n : 1) * sizeof(T)))) {
    if (p_ == nullptr) out_of_memory(label);
  }
  ~Scratch() { std::free(p_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  T* data() const { return p_; }
  T& operator[](std::size_t k) const { return p_[k]; }

 private:
  T* p_;
};

// Runs a writer's body, which returns the writer's result. An exit raised inside (memory, an
// invalid metric) unwinds the body, so its file and scratch are released, and then goes on to
// the host.
template <class Body>
int guarded(Body&& body) {
  int result = DRAVIK_WRITE_FAILED;
  run_entry([&] { result = std::forward<Body>(body)(); });
  return result;
}

// The file of a writer once its progress line is out: opened, filled by body(f), closed.
template <class Body>
int write_sections(const WriterName& file, int version, int dim, Body&& body) {
  OutFile f(file, version, dim);
  if (!f.is_open()) return DRAVIK_WRITE_NOT_CREATED;
  std::forward<Body>(body)(f);
  return f.finish();
}

// ---- Sections shared by the mesh writers ----

// Vertices: the first `dim` coordinates of each row of coord(3, np) and the reference ref(i)
// (0 for a null ref).
void put_vertices(OutFile& f, int np, const double* coord, int dim, const int* ref);

// An element keyword of n lines: the first nv integers of each row of rows(width, n), then the
// reference ref[k * ref_stride] (0 for a null ref).
void put_elements(OutFile& f, int kwd, int n, const int* rows, int width, int nv, const int* ref,
                  int ref_stride);

// A keyword of n single-vertex lines (Corners, RequiredVertices).
void put_vertex_list(OutFile& f, int kwd, int n, const int* list);

// The edges (line(k), line(k+1), 0) of a line given as its nl ordered vertices.
void put_line_edges(OutFile& f, int nl, const int* line);

// Edges from the typed entries of the edge hash of the record `ifea` (when it is given and set
// up): one line (p, q, reference) each, declared with their count. With renumber (1-based, np
// vertices), each end p is written as renumber[p], and an edge with an end it maps to 0 is left
// out.
void put_hash_edges(OutFile& f, int64_t* ifea, const int* renumber = nullptr, int np = 0);

// Boundary vertices by kind (bconi(4, ib)): corners are kinds 0 and -2, required vertices
// kinds -1 and -2, plain corners kind 0 only.
enum class BoundaryKind { kCorner, kRequired, kPlainCorner };
int count_boundary(int nboun, const int* bconi, BoundaryKind which);
// The vertices bconi(1, ib) of that kind in boundary order as one keyword; declared even when
// there are none.
void put_boundary(OutFile& f, int kwd, int nboun, const int* bconi, BoundaryKind which);

// Corners and RequiredVertices, both always declared, after " Corners %d Required %d ".
void put_corners_and_required(OutFile& f, int nboun, const int* bconi);

// A solution keyword of n lines with nfld fields of the given kinds; each line takes per_line
// reals from values, one line after another.
void put_solution(OutFile& f, int kwd, int n, int nfld, const int* kinds, const double* values,
                  int per_line);

// One symmetric-tensor field at n vertices from kernel rows of 6 reals (m11 m12 m13 m22 m23
// m33), in file order: m11 m12 m22 m13 m23 m33 in 3D, m11 m12 m22 in 2D.
void put_metric(OutFile& f, int n, const double* met, int dim);

// The single-line Iterations and Time sections.
void put_iteration_and_time(OutFile& f, int itime, double time);

}  // namespace dravik::detail
#endif
