#include "core/io/writer_frame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/foundation/table.h"
#include "core/mesh/hash_ridges.h"
#include "trellio/record.h"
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
  if (len >= kCap) {
    fits_ = false;
    len = kCap - 1;
  }
  for (int i = 0; i < len && name[i] != '\0'; ++i) buf_[i] = name[i];
}

int WriterName::size() const { return static_cast<int>(std::strlen(buf_)); }

bool WriterName::contains(const char* text) const { return std::strstr(buf_, text) != nullptr; }

bool WriterName::cut_at(const char* text) {
  char* at = std::strstr(buf_, text);
  if (at == nullptr) return false;
  std::memset(at, 0, static_cast<std::size_t>(buf_ + kCap - at));
  return true;
}

bool WriterName::cut_suffix(const char* text) {
  const std::size_t have = std::strlen(buf_), cut = std::strlen(text);
  if (cut > have || std::strcmp(buf_ + have - cut, text) != 0) return false;
  std::memset(buf_ + have - cut, 0, cut);
  return true;
}

void WriterName::append(const char* text) {
  const std::size_t have = std::strlen(buf_), add = std::strlen(text);
  if (have + add >= static_cast<std::size_t>(kCap)) {
    fits_ = false;
    return;
  }
  std::memcpy(buf_ + have, text, add + 1);
}

void WriterName::append_number(int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", n);
  append(digits);
}

void say(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
  std::fflush(stdout);
}

namespace {
thread_local bool quiet_progress = false;
}  // namespace

void say_progress(const char* fmt, ...) {
  if (quiet_progress) return;
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
  std::fflush(stdout);
}

QuietFileProgress::QuietFileProgress(bool quiet) : was_(quiet_progress) {
  quiet_progress = was_ || quiet;
}

QuietFileProgress::~QuietFileProgress() { quiet_progress = was_; }

void cannot_create() { say("  ## ERROR: CANNOT CREATE FILE \n"); }

namespace {

const char* msh_name(int64_t h) { return reinterpret_cast<const ZmfMshSct*>(h)->FilNam; }

// Per thread and small: the name's storage is only taken when a write fails.
std::string& failed_name() {
  static thread_local std::string name;
  return name;
}

void note_failure(const char* name) {
  try {
    failed_name() = name;
  } catch (const std::bad_alloc&) {
    failed_name().clear();
  }
}

}  // namespace

int unwritten(const char* name) {
  note_failure(name);
  say("  ## ERROR: CANNOT WRITE FILE %s \n", name);
  return DRAVIK_WRITE_FAILED;
}

const char* failed_output_name() { return failed_name().c_str(); }

int64_t open_quietly(const WriterName& name, int version, int dim) {
  const int64_t h = name.fits() ? ZmfOpenMesh(name.c_str(), ZmfWrite, version, dim) : 0;
  if (h <= 0) note_failure(name.c_str());
  return h > 0 ? h : 0;
}

int64_t open_for_writing(const WriterName& name, int version, int dim) {
  const int64_t h = open_quietly(name, version, dim);
  if (h == 0) cannot_create();
  return h;
}

int close_written(int64_t handle) {
  char name[ZmfNamSiz];
  std::snprintf(name, sizeof name, "%s", msh_name(handle));
  if (ZmfCloseMesh(handle) != 1) return unwritten(name);
  return DRAVIK_WRITE_OK;
}

int OutFile::finish() {
  if (h_ == 0) return DRAVIK_WRITE_NOT_CREATED;
  const int64_t h = h_;
  h_ = 0;
  if (!ok_) {
    char name[ZmfNamSiz];
    std::snprintf(name, sizeof name, "%s", msh_name(h));
    ZmfAbortMesh(h);
    return unwritten(name);
  }
  return close_written(h);
}

void out_of_memory(const char* label) {
  say("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", label, nullptr);
  raise_exit(DRAVIK_EXIT_MEMORY);
}

namespace {

const int kZero = 0;

// Position of the last of n entries `stride` apart (the first when n < 2).
template <class T>
const T* last(const T* p, int n, std::ptrdiff_t stride) {
  return n > 1 ? p + stride * (n - 1) : p;
}

}  // namespace

void put_vertices(OutFile& f, int np, const double* coord, int dim, const int* ref) {
  f.keyword(ZmfVertices, np);
  if (np <= 0) return;
  const int* r = ref != nullptr ? ref : &kZero;
  const std::ptrdiff_t rs = ref != nullptr ? 1 : 0;
  f.block(ZmfVertices, np, ZmfDoubleVec, dim, addr(coord), addr(last(coord, np, 3)), ZmfInt,
          addr(r), addr(last(r, np, rs)));
}

void put_elements(OutFile& f, int kwd, int n, const int* rows, int width, int nv, const int* ref,
                  int ref_stride) {
  f.keyword(kwd, n);
  if (n <= 0) return;
  const int* r = ref != nullptr ? ref : &kZero;
  const std::ptrdiff_t rs = ref != nullptr ? ref_stride : 0;
  f.block(kwd, n, ZmfIntVec, nv, addr(rows), addr(last(rows, n, width)), ZmfInt, addr(r),
          addr(last(r, n, rs)));
}

void put_vertex_list(OutFile& f, int kwd, int n, const int* list) {
  f.keyword(kwd, n);
  if (n > 0) f.block(kwd, n, ZmfInt, addr(list), addr(last(list, n, 1)));
}

void put_line_edges(OutFile& f, int nl, const int* line) {
  const int ne = nl > 1 ? nl - 1 : 0;
  f.keyword(ZmfEdges, ne);
  if (ne > 0)
    f.block(ZmfEdges, ne, ZmfInt, addr(line), addr(line + (ne - 1)), ZmfInt, addr(line + 1),
            addr(line + ne), ZmfInt, addr(&kZero), addr(&kZero));
}

void put_hash_edges(OutFile& f, int64_t* ifea, const int* renumber, int np) {
  DravikMesh* msh = dravik_zor2Mesh(ifea);
  if (msh == nullptr) return;
  int n = 0;
  std::unique_ptr<kro_int3, decltype(&std::free)> rows(dravik_efrHash3Table(msh->hshefr, &n),
                                                       &std::free);
  if (renumber != nullptr) {
    int kept = 0;
    for (int e = 0; e < n; ++e) {
      kro_int3& r = rows.get()[e];
      const int a = r[0] >= 1 && r[0] <= np ? renumber[r[0]] : 0;
      const int b = r[1] >= 1 && r[1] <= np ? renumber[r[1]] : 0;
      if (a == 0 || b == 0) continue;
      kro_int3& to = rows.get()[kept++];
      to[0] = a, to[1] = b, to[2] = r[2];
    }
    n = kept;
  }
  f.keyword(ZmfEdges, n);
  if (n > 0) {
    const int* r = rows.get()[0];
    f.block(ZmfEdges, n, ZmfIntVec, 3, addr(r), addr(last(r, n, 3)));
  }
}

namespace {

bool is_kind(int kind, BoundaryKind which) {
  switch (which) {
    case BoundaryKind::kCorner:
      return kind == 0 || kind == -2;
    case BoundaryKind::kRequired:
      return kind == -1 || kind == -2;
    case BoundaryKind::kPlainCorner:
      return kind == 0;
  }
  return false;
}

}  // namespace

int count_boundary(int nboun, const int* bconi, BoundaryKind which) {
  auto bc = dravik::table<6>(bconi);
  int n = 0;
  for (int ib = 1; ib <= nboun; ++ib) n += is_kind(bc(4, ib), which);
  return n;
}

void put_boundary(OutFile& f, int kwd, int nboun, const int* bconi, BoundaryKind which) {
  const int n = count_boundary(nboun, bconi, which);
  Scratch<int> list(static_cast<std::size_t>(n), "boundary vertices");
  auto bc = dravik::table<6>(bconi);
  int k = 0;
  for (int ib = 1; ib <= nboun; ++ib)
    if (is_kind(bc(4, ib), which)) list[k++] = bc(1, ib);
  put_vertex_list(f, kwd, n, list.data());
}

void put_corners_and_required(OutFile& f, int nboun, const int* bconi) {
  say(" Corners %d Required %d \n", count_boundary(nboun, bconi, BoundaryKind::kCorner),
      count_boundary(nboun, bconi, BoundaryKind::kRequired));
  put_boundary(f, ZmfCorners, nboun, bconi, BoundaryKind::kCorner);
  put_boundary(f, ZmfRequiredVertices, nboun, bconi, BoundaryKind::kRequired);
}

void put_solution(OutFile& f, int kwd, int n, int nfld, const int* kinds, const double* values,
                  int per_line) {
  f.sol_keyword(kwd, n, nfld, kinds);
  if (n > 0) f.block(kwd, n, ZmfDoubleVec, per_line, addr(values), addr(last(values, n, per_line)));
}

void put_metric(OutFile& f, int n, const double* met, int dim) {
  const int kind = ZmfSymMat;
  f.sol_keyword(ZmfSolAtVertices, n, 1, &kind);
  if (n <= 0) return;
  // Kernel slots 3 and 4 change places: the file lists the lower triangle row by row.
  if (dim == 2)
    f.block(ZmfSolAtVertices, n, ZmfDoubleVec, 2, addr(met), addr(last(met, n, 6)), ZmfDouble,
            addr(met + 3), addr(last(met + 3, n, 6)));
  else
    f.block(ZmfSolAtVertices, n, ZmfDoubleVec, 2, addr(met), addr(last(met, n, 6)), ZmfDouble,
            addr(met + 3), addr(last(met + 3, n, 6)), ZmfDouble, addr(met + 2),
            addr(last(met + 2, n, 6)), ZmfDoubleVec, 2, addr(met + 4), addr(last(met + 4, n, 6)));
}

void put_iteration_and_time(OutFile& f, int itime, double time) {
  f.keyword(ZmfIterations, 1);
  f.line(ZmfIterations, itime);
  f.keyword(ZmfTime, 1);
  f.line(ZmfTime, time);
}

}  // namespace dravik::detail
