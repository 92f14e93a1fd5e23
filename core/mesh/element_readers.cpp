#include "core/mesh/element_readers.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/references.h"
#include "trellio/trellio.h"

namespace {

using dravik::detail::KeywordLines;

constexpr int kMaxMessages = 15;
constexpr int kListedReferences = 10;

// The error lines and the duplicate warning of one reader share one counter.
class Messages {
 public:
  explicit Messages(const char* closing) : closing_(closing) {}

  // Written while fewer than 15 messages were; the 15th is followed by the closing line.
  __attribute__((format(printf, 2, 3))) void error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    verror(fmt, ap);
    va_end(ap);
  }
  void verror(const char* fmt, va_list ap) {
    if (count_ < kMaxMessages) std::vfprintf(stderr, fmt, ap);
    if (++count_ == kMaxMessages) std::fputs(closing_, stderr);
  }

  // A warning takes a place only while there is one left.
  bool warning() {
    if (count_ >= kMaxMessages) return false;
    ++count_;
    return true;
  }

 private:
  const char* closing_;
  long long count_ = 0;
};

[[noreturn]] void not_enough_memory(const DravikMesh* msh, long long ntri, const char* last,
                                    long long n) {
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: NOT ENOUGH MEMORY TO READ MESH \n");
  std::fprintf(stderr, "  USE -mem TO INCREASE MEMORY\n");
  std::fprintf(stderr, "  %10d Vertex \n", msh->npoin);
  std::fprintf(stderr, "  %10d Tetrahedra   \n", msh->nelem);
  std::fprintf(stderr, "  %10lld Triangles\n", ntri);
  if (last != nullptr) std::fprintf(stderr, last, n);
  dravik::raise_exit(DRAVIK_EXIT_MEMORY);
}

// Rows the record can take; an array not allocated holds none.
int face_room(const DravikMesh* msh) { return msh->bface != nullptr ? msh->mface : 0; }
int element_room(const DravikMesh* msh) { return msh->intmat != nullptr ? msh->melem : 0; }

bool out_of_range(const int* v, int nv, int npoin) {
  for (int k = 0; k < nv; ++k)
    if (v[k] < 1 || v[k] > npoin) return true;
  return false;
}

bool repeated(const int* t) { return t[0] == t[1] || t[0] == t[2] || t[1] == t[2]; }

// File number to internal number; without a map the numbering is the file's.
int renum(const DravikMesh* msh, int v) { return msh->lpoin != nullptr ? msh->lpoin[v - 1] : v; }

// A reference below 1 made positive: -r, or 1 when -r is not positive.
int positive_reference(int r) {
  if (r >= 0) return 1;
  return r == INT_MIN ? INT_MAX : -r;
}

// Boundary triangles being stored into bface: references, duplicates and the listing of the
// invalid references shared by the triangle and quadrilateral readers.
class FaceStore {
 public:
  FaceStore(DravikParser* par, DravikMesh* msh, DravikHashTable* dup, const char* closing,
            bool plane = false)
      : msg(closing), par_(par), msh_(msh), dup_(dup), plane_(plane), first_(msh->nface + 1) {}

  Messages msg;
  long long rejected = 0, missing = 0;

  // An item skipped with its error line.
  __attribute__((format(printf, 2, 3))) void reject(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    msg.verror(fmt, ap);
    va_end(ap);
    ++rejected;
  }

  // Stores the triangle t (internal numbers) with the reference read, unless DupFac holds it.
  void add(const int* t, int ref, bool ignore_negative) {
    int c[3];
    dravik::detail::rotate_triangle(t, c);
    int r = par_->NoRef == 1 ? 1 : ref;
    if (ignore_negative && ref < 1 && par_->IgnoreNegRef == 1) {
      // Checked as read: -2^31 has no positive counterpart to name.
      dravik::detail::refuse_large_reference("SURFACE", ref);
      r = positive_reference(r);
      negative_ignored_ = true;
    }
    const int row = msh_->nface + 1;
    if (par_->NoRef != 1) ++(ref == 0 ? nzero_ : nother_);
    if (r < 1 && par_->NoRef != 1) {
      if (nbad_ < kListedReferences) bad_[nbad_] = {row, c[0], c[1], c[2], r};
      ++nbad_;
    }
    if (dravik_HashTabFindTetVoi(dup_, c[0], c[1], c[2]) != nullptr) {
      if (msg.warning())
        std::printf("  ## WARNING: REMOVING DUPLICATED FACE %d %d %d REF %d \n", c[0], c[1], c[2],
                    r);
      ++rejected;
      return;
    }
    if (row < 1 || row > face_room(msh_)) not_enough_memory(msh_, row, nullptr, 0);
    int* f = msh_->bface[row - 1];
    f[0] = c[0];
    f[1] = c[1];
    f[2] = c[2];
    f[3] = r;
    // A full table has said so; the face is kept all the same.
    dravik_AddHashTabTetVoi(dup_, row, c[0], c[1], c[2], 0);
    msh_->nface = row;
  }

  // After the last line: the listing of invalid references and exit code 7, or the warning
  // that negative references were turned positive.
  void finish() {
    // Only the zeros, and only on a plane: elsewhere 0 may be a surface left unnamed.
    if (nbad_ > 0 && plane_ && nother_ == 0 && nbad_ == nzero_) {
      dravik::detail::read_zero_references_as_one_domain(msh_, first_);
      nbad_ = 0;
    }
    if (nbad_ > 0) {
      std::fflush(stdout);
      std::fprintf(stderr, "\n  ## ERROR: DRAVIK: INVALID SURFACE REFERENCE \n");
      for (long long k = 0; k < std::min<long long>(nbad_, kListedReferences); ++k) {
        const Bad& b = bad_[k];
        std::fprintf(stderr, "  FACE %d = [%d %d %d] REFERENCE %d \n", b.row, b.v0, b.v1, b.v2,
                     b.ref);
      }
      if (nbad_ > kListedReferences) std::fprintf(stderr, "  --- NO MORE ERRORS PRINTED \n");
      dravik::detail::name_the_word_reading_references();
      dravik::raise_exit(DRAVIK_EXIT_REFERENCE);
    }
    if (negative_ignored_)
      std::fprintf(stderr,
                   "\n  ## WARNING: DRAVIK: NEGATIVE INVALID SURFACE REFERENCES HAVE BEEN "
                   "IGNORED !\n");
  }

 private:
  // Copies of what was read, since a listed row may be taken by a later triangle.
  struct Bad {
    int row, v0, v1, v2, ref;
  };
  DravikParser* par_;
  DravikMesh* msh_;
  DravikHashTable* dup_;
  Bad bad_[kListedReferences] = {};
  long long nbad_ = 0, nzero_ = 0, nother_ = 0;
  bool negative_ignored_ = false;
  bool plane_;
  int first_;
};

// What differs between the three volume readers.
struct VolumeKind {
  int kwd, nv, reserve;
  const char* mem_line;
  const char* error;  // line number, then the nv vertex numbers
  const char* plural;
  int (*split)(const int* v, int (*tets)[4]);
};

int read_volume(int64_t InpMsh, DravikParser* par, DravikMesh* msh, const VolumeKind& kind) {
  if (par == nullptr || msh == nullptr) return 0;
  int result = 0;
  dravik::run_entry([&] {
    KeywordLines lines(InpMsh, kind.kwd, kind.nv + 1);
    const int64_t n = lines.count();
    if (n < 1) return;
    if (msh->nelem < 0 || msh->nelem + kind.reserve * n > element_room(msh))
      not_enough_memory(msh, msh->nface, kind.mem_line, n);
    auto intmat = dravik::table<4>(&msh->intmat[0][0], msh->melem);
    Messages msg("  --- NO MORE ERRORS PRINTED \n");
    long long rejected = 0;
    for (int64_t i = 1; i <= n; ++i) {
      int v[9] = {};
      std::copy_n(lines.line(i), kind.nv + 1, v);
      if (out_of_range(v, kind.nv, msh->npoin)) {
        msg.error(kind.error, static_cast<int>(i), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        ++rejected;
        continue;
      }
      int tets[6][4];
      const int nt = kind.split(v, tets);
      for (int t = 0; t < nt; ++t) {
        int idx[4];
        for (int k = 0; k < 4; ++k) idx[k] = renum(msh, v[tets[t][k]]);
        const int ie = ++msh->nelem;
        switchTetIdx(idx, intmat.col(ie));
        if (msh->coltet != nullptr) msh->coltet[ie - 1] = par->TetRef == 1 ? v[kind.nv] : 0;
      }
    }
    dravik::detail::refuse_missing_vertices(kind.plural, rejected, msh->npoin);
    result = 1;
  });
  return result;
}

// Position of the smallest of the n numbers, the earliest on equal numbers.
int smallest_at(const int* v, int n) { return static_cast<int>(std::min_element(v, v + n) - v); }

}  // namespace

namespace dravik::detail {

void rotate_triangle(const int* in, int* out) {
  const int t[3] = {in[0], in[1], in[2]};
  const int k = smallest_at(t, 3);
  for (int j = 0; j < 3; ++j) out[j] = t[(k + j) % 3];
}

int split_pyramid(const int* v, int (*tets)[4]) {
  const int k = smallest_at(v, 4);
  const int w[5] = {k, (k + 1) % 4, (k + 2) % 4, (k + 3) % 4, 4};
  const int d = std::min(v[w[0]], v[w[2]]) < std::min(v[w[1]], v[w[3]]) ? 0 : 1;
  for (int t = 0; t < 2; ++t)
    for (int j = 0; j < 4; ++j) tets[t][j] = w[pyr2Tet[d][t][j]];
  return 2;
}

int split_prism(const int* v, int (*tets)[4]) {
  const int* w = priPerm[smallest_at(v, 6)];
  const int c = std::min(v[w[1]], v[w[5]]) < std::min(v[w[2]], v[w[4]]) ? 0 : 1;
  for (int t = 0; t < 3; ++t)
    for (int j = 0; j < 4; ++j) tets[t][j] = w[pri2Tet[c][t][j]];
  return 3;
}

int split_hexahedron(const int* v, int (*tets)[4]) {
  const int* w = hexPerm[smallest_at(v, 8)];
  auto at = [&](int i) { return v[w[i]]; };
  // Which of the three faces opposite W0 have their diagonal through W6.
  const bool t1 = std::min(at(1), at(6)) < std::min(at(2), at(5));
  const bool t2 = std::min(at(3), at(6)) < std::min(at(2), at(7));
  const bool t3 = std::min(at(4), at(6)) < std::min(at(5), at(7));
  const int m = t1 + t2 + t3;
  int p[8];
  for (int i = 0; i < 8; ++i) p[i] = w[i];
  const int* turn = nullptr;
  if ((m == 1 && t3) || (m == 2 && !t3))
    turn = hexTurn[0];
  else if ((m == 1 && t2) || (m == 2 && !t2))
    turn = hexTurn[1];
  if (turn != nullptr)
    for (int i = 0; i < 8; ++i) p[i] = w[turn[i]];
  for (int t = 0; t < hexConf[m]; ++t)
    for (int j = 0; j < 4; ++j) tets[t][j] = p[hex2Tet[m][t][j]];
  return hexConf[m];
}

KeywordLines::KeywordLines(int64_t InpMsh, int kwd, int nval, int64_t block)
    : h_(InpMsh),
      n_(std::max<int64_t>(0, ZmfStatKwd(InpMsh, kwd))),
      block_(std::max<int64_t>(1, block)),
      kwd_(kwd),
      nval_(nval) {}

KeywordLines::~KeywordLines() { std::free(buf_); }

const int* KeywordLines::line(int64_t i) {
  if (i < first_ || i > last_) {
    const int64_t cap = std::min(n_, block_);
    if (buf_ == nullptr) {
      buf_ = static_cast<int*>(std::malloc(static_cast<size_t>(cap * nval_) * sizeof(int)));
      dravik_checkAlloc(ZmfKwdFmt[kwd_][0], buf_);
    }
    first_ = i;
    last_ = std::min(n_, i + cap - 1);
    int* end = buf_ + (last_ - first_) * nval_;
    if (ZmfGetBlock(h_, kwd_, first_, last_, 0, nullptr, nullptr, ZmfIntVec, nval_, buf_, end) !=
        1) {
      std::fflush(stdout);
      if (const int64_t row = unreadable_line(h_))
        std::fprintf(stderr,
                     "  ## ERROR: DRAVIK: CANNOT READ %s FROM THE MESH FILE: ROW %lld HOLDS A "
                     "VALUE THAT IS NO NUMBER \n",
                     ZmfKwdFmt[kwd_][0], static_cast<long long>(row));
      else
        std::fprintf(stderr, "  ## ERROR: DRAVIK: CANNOT READ %s FROM THE MESH FILE \n",
                     ZmfKwdFmt[kwd_][0]);
      raise_invalid_input();
    }
  }
  return buf_ + (i - first_) * nval_;
}

void refuse_missing_vertices(const char* elements, long long n, int npoin) {
  if (n < 1) return;
  std::fflush(stdout);
  std::fprintf(
      stderr,
      "  ## ERROR: DRAVIK: %lld %s NAME A VERTEX THE MESH DOES NOT HAVE (IT HAS VERTICES 1 "
      "TO %d) \n",
      n, elements, npoin);
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace dravik::detail

namespace {

// Pyramids, prisms, hexahedra.
constexpr VolumeKind kVolumeKinds[3] = {
    {ZmfPyramids, 5, 3, "  %10lld Pyramids \n",
     "  ## ERROR: DRAVIK: PYRAMID %d = [%d %d %d %d %d] \n", "PYRAMID(S)",
     dravik::detail::split_pyramid},
    {ZmfPrisms, 6, 3, "  %10lld Prisms\n",
     "  ## ERROR: DRAVIK: PRISM      %d = [%d %d %d  ] \n"
     "                                     [%d %d %d ]\tHAS OUT OF BOUND VERTICES \n",
     "PRISM(S)", dravik::detail::split_prism},
    {ZmfHexahedra, 8, 6, "  %10lld Hexahedra\n",
     "  ## ERROR: DRAVIK: HEXAHEDRON %d = [%d %d %d %d ] \n"
     "                                     [%d %d %d %d ]\tHAS OUT OF BOUND VERTICES \n",
     "HEXAHEDRA", dravik::detail::split_hexahedron}};

}  // namespace

extern "C" {

void switchTetIdx(int* idx, int* swi) {
  const int v[4] = {idx[0], idx[1], idx[2], idx[3]};
  const int lo = smallest_at(v, 4);
  int hi = lo == 0 ? 1 : 0;
  for (int k = 0; k < 4; ++k)
    if (k != lo && v[k] > v[hi]) hi = k;
  int p[4] = {lo, -1, -1, hi};
  for (int k = 0, j = 1; k < 4; ++k)
    if (k != lo && k != hi) p[j++] = k;
  int inversions = 0;
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) inversions += p[a] > p[b];
  if (inversions % 2 != 0) std::swap(p[1], p[2]);
  for (int k = 0; k < 4; ++k) swi[k] = v[p[k]];
}

}  // extern "C"

namespace dravik::detail {

void read_triangles(int64_t InpMsh, DravikParser* par, DravikMesh* msh, DravikHashTable* DupFac,
                    bool plane) {
  if (par == nullptr || msh == nullptr) return;
  dravik::run_entry([&] {
    msh->nface = 0;
    KeywordLines lines(InpMsh, ZmfTriangles, 4);
    const int64_t n = lines.count();
    if (n > face_room(msh)) not_enough_memory(msh, n, nullptr, 0);
    FaceStore store(par, msh, DupFac, "  --- NO MORE ERROR PRINTED \n", plane);
    for (int64_t i = 1; i <= n; ++i) {
      const int* l = lines.line(i);
      const int line = static_cast<int>(i);
      if (out_of_range(l, 3, msh->npoin)) {
        store.reject("  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] HAS OUT OF BOUND VERTICES \n",
                     line, l[0], l[1], l[2]);
        ++store.missing;
        continue;
      }
      if (repeated(l)) {
        store.reject("  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] IS INVALID \n", line, l[0],
                     l[1], l[2]);
        continue;
      }
      const int t[3] = {renum(msh, l[0]), renum(msh, l[1]), renum(msh, l[2])};
      if (repeated(t)) {
        store.reject("  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] IS INVALID (AFTER RENUM.) \n",
                     line, t[0], t[1], t[2]);
        continue;
      }
      store.add(t, l[3], true);
    }
    dravik::detail::refuse_missing_vertices("TRIANGLE(S)", store.missing, msh->npoin);
    if (store.rejected > 0)
      std::fprintf(stderr, "  ## %lld TRIANGLE(S) DISCARDED \n", store.rejected);
    store.finish();
  });
}

}  // namespace dravik::detail

extern "C" {

void dravik_readtri(int64_t InpMsh, DravikParser* par, DravikMesh* msh, DravikHashTable* DupFac) {
  dravik::detail::read_triangles(InpMsh, par, msh, DupFac, false);
}

void dravik_readqua(int64_t InpMsh, DravikParser* par, DravikMesh* msh, DravikHashTable* DupFac) {
  if (par == nullptr || msh == nullptr) return;
  dravik::run_entry([&] {
    KeywordLines lines(InpMsh, ZmfQuadrilaterals, 5);
    const int64_t n = lines.count();
    if (msh->nface + 2 * n > face_room(msh))
      not_enough_memory(msh, msh->nface, "  %10lld Quads \n", n);
    FaceStore store(par, msh, DupFac, "  --- NO MORE ERROR PRINTED \n");
    for (int64_t i = 1; i <= n; ++i) {
      const int* l = lines.line(i);
      const int line = static_cast<int>(i);
      if (out_of_range(l, 4, msh->npoin)) {
        store.reject("  ## ERROR: DRAVIK: QUAD %d = [%d %d %d %d] HAS OUT OF BOUND VERTICES \n",
                     line, l[0], l[1], l[2], l[3]);
        ++store.missing;
        continue;
      }
      if (repeated(l)) {
        store.reject("  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] IS INVALID \n", line, l[0],
                     l[1], l[2]);
        continue;
      }
      const int d = std::min(l[0], l[2]) < std::min(l[1], l[3]) ? 0 : 1;
      for (const auto& sub : dravik::detail::qua2tri[d]) {
        const int t[3] = {renum(msh, l[sub[0]]), renum(msh, l[sub[1]]), renum(msh, l[sub[2]])};
        if (repeated(t)) {
          store.reject(
              "  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] IS INVALID (AFTER RENUM./DECOMP.) \n",
              line, t[0], t[1], t[2]);
          continue;
        }
        store.add(t, l[4], false);
      }
    }
    dravik::detail::refuse_missing_vertices("QUAD(S)", store.missing, msh->npoin);
    if (store.rejected > 0) std::fprintf(stderr, "  ## %lld QUAD(S) DISCARDED \n", store.rejected);
    store.finish();
  });
}

void dravik_readp3tri(int64_t InpMsh, DravikParser* par, DravikMesh* msh, DravikHashTable* DupFac) {
  if (par == nullptr || msh == nullptr) return;
  dravik::run_entry([&] {
    KeywordLines lines(InpMsh, ZmfTrianglesP3, 11);
    const int64_t n = lines.count();
    if (n < 1) return;
    if (msh->nface + 9 * n > face_room(msh))
      not_enough_memory(msh, msh->nface, "  %10lld Curved triangles \n", n);
    // Room for every face the input stores: those read so far, the nine flat triangles of
    // each curved one, and the two of each quadrilateral still to come.
    const int64_t nquad = par->SplitHybrid == 1 ? ZmfStatKwd(InpMsh, ZmfQuadrilaterals) : 0;
    const int64_t nfaces = msh->nface + 9 * n + 2 * std::max<int64_t>(0, nquad);
    std::free(msh->bfaho);
    msh->bfaho = static_cast<int*>(std::calloc(static_cast<size_t>(7 * nfaces), sizeof(int)));
    dravik_checkAlloc("msh->bfaho", msh->bfaho);
    msh->nnodh = 7;
    Messages msg("  --- NO MORE ERRORS PRINTED \n");
    long long missing = 0;
    for (int64_t itri = 0; itri < n; ++itri) {
      const int* l = lines.line(itri + 1);
      if (out_of_range(l, 10, msh->npoin)) {
        msg.error("  ## ERROR: DRAVIK: CURVED TRIANGLE %lld HAS OUT OF BOUND VERTICES \n",
                  static_cast<long long>(itri + 1));
        ++missing;
        continue;
      }
      for (const auto& sub : dravik::detail::p3_p1fac) {
        int buf[4] = {l[sub[0]], l[sub[1]], l[sub[2]], l[10]};
        dravik_addsubtri(msh->npoin, static_cast<int>(itri), par, msh, DupFac, buf);
      }
    }
    dravik::detail::refuse_missing_vertices("CURVED TRIANGLE(S)", missing, msh->npoin);
  });
}

void dravik_addsubtri(int nbv, int itri, DravikParser* par, DravikMesh* msh,
                      DravikHashTable* /*DupFa*/, int* bufFac) {
  if (par == nullptr || msh == nullptr || bufFac == nullptr) return;
  if (out_of_range(bufFac, 3, std::min(nbv, msh->npoin))) return;
  if (repeated(bufFac)) {
    std::fprintf(stderr, "  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] IS INVALID \n", itri + 1,
                 bufFac[0], bufFac[1], bufFac[2]);
    return;
  }
  const int t[3] = {renum(msh, bufFac[0]), renum(msh, bufFac[1]), renum(msh, bufFac[2])};
  if (repeated(t)) {
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] IS INVALID (AFTER RENUM.) \n",
                 itri + 1, t[0], t[1], t[2]);
    return;
  }
  if (msh->nface < 0 || msh->nface >= face_room(msh))
    not_enough_memory(msh, msh->nface + 1LL, nullptr, 0);
  int* f = msh->bface[msh->nface];
  dravik::detail::rotate_triangle(t, f);
  f[3] = par->NoRef == 1 ? 1 : bufFac[3];
  ++msh->nface;
}

int dravik_readpyr(int64_t InpMsh, DravikParser* par, DravikMesh* msh) {
  return read_volume(InpMsh, par, msh, kVolumeKinds[0]);
}

int dravik_readpri(int64_t InpMsh, DravikParser* par, DravikMesh* msh) {
  return read_volume(InpMsh, par, msh, kVolumeKinds[1]);
}

int dravik_readhex(int64_t InpMsh, DravikParser* par, DravikMesh* msh) {
  return read_volume(InpMsh, par, msh, kVolumeKinds[2]);
}

}  // extern "C"
