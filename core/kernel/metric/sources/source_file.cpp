// The size-source file: one source a line, its parameters introduced by keywords, read into
// the records of the mesh record.
#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "ocrel/ocrel.h"

namespace {

// Keywords in the order of their slots in the index array.
enum Keyword { kVolume, kSurface, kLayer, kBox, kSize, kDistfun, kLibrary, kFun, kKeywords };
constexpr const char* kNames[kKeywords] = {"volume", "surface", "boundarylayer", "boundingbox",
                                           "h",      "distfun", "library",       "fun"};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v'; }

// Length of the line without its line end.
int content_length(const char* buf) {
  int n = static_cast<int>(std::strlen(buf));
  while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) --n;
  return n;
}

// The first whitespace-delimited word of [b, e).
std::string first_word(const char* b, const char* e) {
  while (b < e && blank(*b)) ++b;
  const char* w = b;
  while (w < e && !blank(*w)) ++w;
  return std::string(b, w);
}

// The argument [start, end) of keyword k, or an empty range when it is absent.
bool argument(const char* buf, const int* idx, int k, const char** b, const char** e) {
  if (idx[3 * k + 1] < 0) return false;
  *b = buf + idx[3 * k + 1];
  *e = buf + idx[3 * k + 2];
  return true;
}

// Reads reals from [b, e) until a token is not a number, at most `most` of them; `rest`
// tells whether only blanks follow what was read.
int read_reals(const char* b, const char* e, int most, double* out, bool* rest_blank) {
  const std::string arg(b, e);
  const char* p = arg.c_str();
  int n = 0;
  while (n < most) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(p, &end);
    if (end == p || (*end != '\0' && !blank(*end))) break;
    out[n++] = v;
    p = end;
  }
  while (*p != '\0' && blank(*p)) ++p;
  *rest_blank = *p == '\0';
  return n;
}

// Walks the reference list of [b, e): calls take(v) for each reference it stands for.
template <class Take>
void walk_list(const char* b, const char* e, Take&& take) {
  const std::string arg(b, e);
  const char* p = arg.c_str();
  long prev = 0;
  for (;;) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || (*end != '\0' && !blank(*end))) return;
    p = end;
    if (v >= 0) {
      take(static_cast<int>(v));
      prev = v;
      continue;
    }
    // -b after a stands for a+1 .. b; a range that runs downwards stands for nothing.
    const long to = -v;
    for (long r = prev + 1; r <= to; ++r) take(static_cast<int>(r));
    prev = to;
  }
}

// Fills the reference list of src from the argument of keyword k (none when absent).
void read_references(const char* buf, const int* idx, int k, DravikSource* src) {
  const char *b, *e;
  std::free(src->lref);
  src->lref = nullptr;
  src->nref = 0;
  if (!argument(buf, idx, k, &b, &e)) return;
  const int n = dravik_parsenlist(b, e);
  if (n <= 0) return;
  src->lref = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(n)));
  if (src->lref == nullptr) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  dravik_parselist(b, e, n, &src->nref, src->lref);
}

void report_sizes(const char* rest) {
  std::printf(" ## ERROR: DRAVIK_READSOURCE: INVALID SIZE(S) FOR SOURCE : %s \n", rest);
}

// Region and sizes of a volume or surface source. A source whose sizes are never set would
// impose an infinite metric: it is reported and gives no metric (its sizes stay 0).
void read_region(const char* buf, const int* idx, DravikSource* src) {
  const char *b, *e;
  if (argument(buf, idx, kBox, &b, &e)) dravik_parsebb(b, e, &src->bbtyp, src->bb);
  if (argument(buf, idx, kSize, &b, &e))
    dravik_parseh(b, e, src->h);
  else
    report_sizes(std::string(buf, static_cast<size_t>(content_length(buf))).c_str());
}

// A surface or volume line: the references after "surface" (after the kind word itself on a
// surface line), the region and the sizes.
void parse_region_source(const char* buf, int type, DravikSource* src) {
  int idx[3 * kKeywords];
  dravik_splitkw(buf, idx);
  src->type = type;
  src->active = 1;
  read_references(buf, idx, kSurface, src);
  read_region(buf, idx, src);
}

// A library named without a directory is taken from the working directory, never from the
// loader's search path.
std::string library_path(const std::string& name) {
  return name.find('/') == std::string::npos ? "./" + name : name;
}

template <class F>
F lookup(void* handle, const std::string& name) {
  return reinterpret_cast<F>(dlsym(handle, name.c_str()));
}

// The kind named by the first word of a line: 0..3 for volume, surface, boundarylayer,
// library; -1 for a comment or an empty line; -2 for anything else.
int kind_of(const std::string& word) {
  if (word.empty() || word[0] == '#') return -1;
  static constexpr const char* kKinds[4] = {"volume", "surface", "boundarylayer", "library"};
  for (int k = 0; k < 4; ++k)
    if (word == kKinds[k]) return k;
  return -2;
}

// Reads every line of f, the last one too when it has no line end; calls line(text).
template <class Line>
void for_each_line(FILE* f, Line&& line) {
  struct Buffer {
    char* text = nullptr;
    size_t cap = 0;
    ~Buffer() { std::free(text); }
  } b;
  while (getline(&b.text, &b.cap, f) >= 0) line(b.text);
}

void release_records(DravikMesh* msh) {
  if (msh->src == nullptr) return;
  for (int k = 0; k < msh->nsrc; ++k) dravik_freesource(&msh->src[k]);
  std::free(msh->src);
  msh->src = nullptr;
}

}  // namespace

namespace dravik::detail {

void release_mesh_sources(DravikMesh* msh) {
  for (int k = 0; k < msh->nsrc; ++k) dravik_freesource(&msh->src[k]);
}

}  // namespace dravik::detail

extern "C" {

int dravik_nxtkw(int siz, int nkey, int ikey, const int* idx) {
  int end = siz;
  const int from = idx[3 * ikey + 1];
  for (int k = 0; k < nkey; ++k) {
    const int s = idx[3 * k];
    if (k != ikey && s > from && s < end) end = s;
  }
  return end;
}

int dravik_splitkw(const char* buf, int* idx) {
  const int siz = content_length(buf);
  for (int k = 0; k < 3 * kKeywords; ++k) idx[k] = -1;
  // Whole words only: a keyword inside a name or a path is no keyword, and the word that
  // follows library, distfun or fun is a name whatever it spells.
  bool name_next = false;
  int p = 0;
  while (p < siz) {
    while (p < siz && blank(buf[p])) ++p;
    const int start = p;
    while (p < siz && !blank(buf[p])) ++p;
    if (p == start) break;
    if (name_next) {
      name_next = false;
      continue;
    }
    const int len = p - start;
    for (int k = 0; k < kKeywords; ++k) {
      if (static_cast<int>(std::strlen(kNames[k])) != len ||
          std::strncmp(buf + start, kNames[k], static_cast<size_t>(len)) != 0)
        continue;
      if (idx[3 * k] < 0) {
        idx[3 * k] = start;
        idx[3 * k + 1] = start + len;
      }
      name_next = k == kLibrary || k == kDistfun || k == kFun;
      break;
    }
  }
  for (int k = 0; k < kKeywords; ++k)
    if (idx[3 * k + 1] >= 0) idx[3 * k + 2] = dravik_nxtkw(siz, kKeywords, k, idx);
  return siz;
}

int dravik_parsenlist(const char* buf, const char* endb) {
  int n = 0;
  walk_list(buf, endb, [&](int) { ++n; });
  return n;
}

void dravik_parselist(const char* buf, const char* endb, int mlist, int* nlist, int* list) {
  int n = 0;
  walk_list(buf, endb, [&](int v) {
    if (n < mlist) list[n++] = v;
  });
  *nlist = n;
}

void dravik_parsebb(const char* buf, const char* endb, int* typ, double* bb) {
  *typ = 0;
  double v[6];
  bool rest_blank = false;
  const int n = read_reals(buf, endb, 6, v, &rest_blank);
  if (n == 6) {
    *typ = 1;
    // Each axis as its two bounds in either order: the box is never empty for the order they
    // were written in.
    for (int k = 0; k < 6; k += 2) {
      bb[k] = std::fmin(v[k], v[k + 1]);
      bb[k + 1] = std::fmax(v[k], v[k + 1]);
    }
  } else if (n == 4) {
    *typ = 2;
    for (int k = 0; k < 3; ++k) bb[k] = v[k];
    bb[3] = v[3] * v[3];
  } else if (!(n == 0 && rest_blank)) {
    const std::string rest(buf, content_length(buf));
    std::printf(" ## ERROR: DRAVIK_READSOURCE: INVALID BOUNDING BOX FOR SOURCE : %s \n",
                rest.c_str());
  }
}

void dravik_parseh(const char* buf, const char* endb, double* h) {
  double v[3];
  bool rest_blank = false;
  const int n = read_reals(buf, endb, 3, v, &rest_blank);
  // A size must be positive: 0 or less would ask for an infinite metric.
  bool valid = n == 1 || n == 3;
  for (int k = 0; k < n; ++k) valid = valid && v[k] > 0.0;
  if (!valid) {
    const std::string rest(buf, content_length(buf));
    report_sizes(rest.c_str());
    return;
  }
  for (int k = 0; k < 3; ++k) h[k] = v[n == 1 ? 0 : k];
}

void dravik_parsesurface(const char* buf, DravikSource* src) {
  parse_region_source(buf, DRAVIK_SRC_SURFACE, src);
}

void dravik_parsevolume(const char* buf, DravikSource* src) {
  parse_region_source(buf, DRAVIK_SRC_VOLUME, src);
}

void dravik_parseboundarylayer(const char*, DravikSource* src) {
  src->type = DRAVIK_SRC_LAYER;
  src->active = 1;
}

void dravik_parselibrary(const char* buf, DravikSource* src) {
  // The names are strings and the references may end the run: they go first.
  dravik::run_entry([&] {
    int idx[3 * kKeywords];
    dravik_splitkw(buf, idx);
    src->type = DRAVIK_SRC_LIBRARY;
    src->active = 1;
    const char *b, *e;
    const std::string name = argument(buf, idx, kLibrary, &b, &e) ? first_word(b, e) : "";
    std::printf(" library  name %s \n", name.c_str());
    // An empty name would hand the loader a null path, which opens the program itself.
    void* handle = name.empty() ? nullptr : dlopen(library_path(name).c_str(), RTLD_LAZY);
    if (handle == nullptr) {
      const char* why = name.empty() ? "no library named" : dlerror();
      std::fflush(stdout);
      std::fprintf(stderr, "  ## ERROR: LIBRARY SOURCE : %s  \n", why != nullptr ? why : "");
      return;
    }
    src->handle = handle;
    if (argument(buf, idx, kDistfun, &b, &e)) {
      src->type = DRAVIK_SRC_DISTANCE;
      const std::string fn = first_word(b, e);
      std::printf(" function name %s \n", fn.c_str());
      src->dfun = lookup<dstfun>(handle, fn);
      if (idx[3 * kSurface] >= 0) {
        read_references(buf, idx, kSurface, src);
        std::printf(" number of references %d \n", src->nref);
      }
    }
    if (argument(buf, idx, kFun, &b, &e)) {
      const std::string fn = first_word(b, e);
      std::printf(" function name %s \n", fn.c_str());
      src->fun = lookup<funmet>(handle, fn);
    }
    std::printf(" source type %d \n", src->type);
  });
}

void dravik_inisource(DravikSource* src) { std::memset(src, 0, sizeof *src); }

void dravik_freesource(DravikSource* src) {
  std::free(src->lref);
  src->lref = nullptr;
  src->nref = 0;
  std::free(src->dispw);
  std::free(src->grapw);
  src->dispw = src->grapw = nullptr;
  std::free(src->inpoed);
  std::free(src->blsiz);
  std::free(src->hedge);
  src->inpoed = nullptr;
  src->blsiz = src->hedge = nullptr;
  src->nedge = 0;
  if (src->OctIdx != 0) QtlFreeOctree(src->OctIdx);
  src->OctIdx = 0;
}

void dravik_readsource(const char* srcNam, DravikMesh* msh) {
  if (srcNam == nullptr || msh == nullptr) return;
  std::printf(" %%%%%% reading source %s \n", srcNam);
  std::printf("\n reading sizes sources ");
  // Read only: the file is never written, so one the user may not write is still read.
  FILE* f = std::fopen(srcNam, "r");
  if (f == nullptr) {
    std::printf("\n  ## ERROR: DRAVIK_READSOURCE: CANNOT OPEN SOURCE FILE %s \n", srcNam);
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  std::printf("  %% %s OPENED \n", srcNam);

  int count = 0;
  dravik::run_entry(
      [&] {
        for_each_line(f, [&](const char* line) {
          const std::string word = first_word(line, line + content_length(line));
          const int kind = kind_of(word);
          if (kind >= 0)
            ++count;
          else if (kind == -2)
            std::printf(" ## ERROR: DRAVIK_READSOURCE: UNKNOWN SOURCE TYPE : %s \n", word.c_str());
        });
        std::printf("  %d source(s) defined \n", count);
        release_records(msh);
        msh->nsrc = 0;
        // One record at least, so that an empty file still leaves an (empty) array.
        msh->src = static_cast<DravikSource*>(
            std::calloc(static_cast<size_t>(count > 0 ? count : 1), sizeof(DravikSource)));
        if (msh->src == nullptr) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
        msh->nsrc = count;
        for (int k = 0; k < count; ++k) dravik_inisource(&msh->src[k]);

        std::rewind(f);
        int next = 0;
        for_each_line(f, [&](const char* line) {
          const int kind = kind_of(first_word(line, line + content_length(line)));
          if (next >= count) return;
          DravikSource* src = &msh->src[next];
          if (kind == 0)
            dravik_parsevolume(line, src);
          else if (kind == 1)
            dravik_parsesurface(line, src);
          else if (kind == 3)
            dravik_parselibrary(line, src);
          else
            return;  // boundary-layer lines keep their empty records at the end
          ++next;
        });
      },
      [&] { std::fclose(f); });
  std::fclose(f);
}

void readvolsource(const int* msource, int* nsource, int* typsrc, double* source) {
  *nsource = 0;
  FILE* f = std::fopen("adap.vol", "r");
  if (f == nullptr) return;
  std::printf("  %% adap.vol OPENED \n");
  dravik::run_entry(
      [&] {
        bool stop = false;
        for_each_line(f, [&](const char* line) {
          if (stop || line[0] == '#') return;
          double v[10];
          bool rest_blank = false;
          const int n = read_reals(line, line + content_length(line), 10, v, &rest_blank);
          if (n == 0) {
            stop = true;  // a line without numbers ends the sources
            return;
          }
          if ((n != 7 && n != 9) || *nsource >= *msource) return;
          double* s = source + 9 * *nsource;
          if (n == 7) {
            const double sphere[9] = {v[0], v[1], v[2], v[6], 0, 0, v[3], v[4], v[5]};
            std::memcpy(s, sphere, sizeof sphere);
            typsrc[*nsource] = 1;
          } else {
            std::memcpy(s, v, 9 * sizeof(double));
            typsrc[*nsource] = 2;
          }
          ++*nsource;
        });
      },
      [&] { std::fclose(f); });
  std::fclose(f);
  std::printf("   %d sources read \n", *nsource);
}

void applysource(const int* ndimn, const int* nnmet, const int* npoin, const double* coord,
                 double* met) {
  using dravik::ffmt::List;
  // The lists are released by unwinding when a bad size ends the run.
  dravik::run_entry([&] {
    constexpr int kCapacity = 1000;
    std::vector<double> source(9 * kCapacity);
    std::vector<int> typsrc(kCapacity);
    int nsource = 0;
    readvolsource(&kCapacity, &nsource, typsrc.data(), source.data());
    if (nsource == 0) return;
    (List() << " nsources" << nsource).write();
    for (int s = 0; s < nsource; ++s) {
      double* src = &source[9 * s];
      for (int k = 6; k < 9; ++k) {
        if (!(src[k] > 0.0)) {
          (List() << "  ## ERROR: INVALID SOURCE SIZE " << src[k]).write();
          (List() << "  FORMAT IS x y x hx hy hz r").write();
          std::fflush(stdout);
          dravik::raise_invalid_input();
        }
        src[k] = 1.0 / (src[k] * src[k]);
      }
      if (typsrc[s] == 1) src[3] *= src[3];
    }
    int ncor = 0;
    for (int ip = 0; ip < *npoin; ++ip) {
      const double* x = coord + static_cast<size_t>(*ndimn) * ip;
      double* m = met + static_cast<size_t>(*nnmet) * ip;
      for (int s = 0; s < nsource; ++s) {
        const double* src = &source[9 * s];
        bool inside;
        if (typsrc[s] == 1) {
          const double d[3] = {x[0] - src[0], x[1] - src[1], x[2] - src[2]};
          inside = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= src[3];
        } else {
          inside = src[0] <= x[0] && x[0] <= src[3] && src[1] <= x[1] && x[1] <= src[4] &&
                   src[2] <= x[2] && x[2] <= src[5];
        }
        if (!inside) continue;
        const double ms[6] = {src[6], 0, 0, src[7], 0, src[8]};
        int iinc = 0;
        intermet3(m, ms, m, &iinc);
        ++ncor;
      }
    }
    (List() << ncor << " points corrected (volume source) ").write();
  });
}

}  // extern "C"
