// Metric readers on the line access of the mesh-file library.
//
// Every reader checks the file's line count against the rows the caller holds before a row is
// written, stops at a line that cannot be read, and refuses (ok = 0) a component that is not a
// finite number, so a damaged file never reaches the kernel as a metric.
#include "core/io/metric_readers.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/table.h"
#include "core/io/solution_file.h"
#include "core/io/text_files.h"
#include "core/io/writer_frame.h"
#include "trellio/file_names.h"
#include "trellio/trellio.h"

namespace {

using dravik::detail::file_candidates;
using dravik::detail::file_stem;
using dravik::detail::names_mesh_file;
using dravik::detail::names_solution_file;
using dravik::detail::say_progress;
using dravik::detail::SolFile;

// Longest file name a reader holds (its buffer has room for a terminator too).
constexpr size_t kNameCap = 2055;

// The caller's name (first len characters, stopped at a NUL) with `ext` appended; false when
// the whole does not fit.
bool name_with(const char* name, int len, const char* ext, std::string& out) {
  if (!name) return false;
  dravik::detail::WriterName n(name, len);
  n.append(ext);
  out = n.c_str();
  return n.fits();
}

// Components that are not finite numbers: nine are reported, then one closing line.
struct NonFinite {
  int count = 0;
  void check(int64_t line, const double* v, int n) {
    for (int k = 0; k < n; ++k) {
      if (std::isfinite(v[k])) continue;
      ++count;
      if (count < 10)
        std::printf("  ## ERROR: DRAVIK_READMET: INVALID METRIC AT POINT %10d %lg \n",
                    static_cast<int>(line), v[k]);
      else if (count == 10)
        std::printf("  -- NO MORE ERROR PRINTED \n");
    }
  }
};

void float_warning(const SolFile& f) {
  if (f.single()) std::printf("  ## WARNING: SOLUTION IN FLOAT, MAY LOST IN PRECISION \n");
}

void unreadable(const char* who, int64_t line) {
  std::printf("  ## ERROR: %s: CANNOT READ LINE %" PRId64 " \n", who, line);
}

// The kernel row of file line `line`: the line itself, or map(line) checked against the rows.
bool row_of(const char* who, const int* map, int64_t line, int mpoin, int& row) {
  row = map ? map[line - 1] : static_cast<int>(line);
  if (row >= 1 && row <= mpoin) return true;
  std::printf("  ## ERROR: %s: INVALID VERTEX NUMBER %d AT LINE %" PRId64 " \n", who, row, line);
  return false;
}

// Stores a file tensor into its kernel row: 3D values in slots 1-6 with slots 3 and 4
// exchanged; 2D m11 m12 m22 in slots 1, 2 and 4, the other slots untouched.
void store_tensor(const double* v, int dim, double* row) {
  if (dim == 3) {
    row[0] = v[0];
    row[1] = v[1];
    row[2] = v[3];
    row[3] = v[2];
    row[4] = v[4];
    row[5] = v[5];
  } else {
    row[0] = v[0];
    row[1] = v[1];
    row[3] = v[2];
  }
}

// Hands every line of the file to store(line, values, kernel row): line i goes to row map(i),
// or row i. False after a message on a line that cannot be read or a row out of range.
template <class Store>
bool for_each_line(SolFile& f, const char* who, int mpoin, const int* map, double* met,
                   Store&& store) {
  auto rows = dravik::table<6>(met, mpoin);
  if (f.nlin > 0 && !f.start()) {
    unreadable(who, 1);
    return false;
  }
  for (int64_t i = 1; i <= f.nlin; ++i) {
    const double* v = f.next();
    if (!v) {
      unreadable(who, i);
      return false;
    }
    int row;
    if (!row_of(who, map, i, mpoin, row)) return false;
    store(i, v, &rows(1, row));
  }
  return true;
}

// Tensor lines into kernel rows; the non-finite components are counted in `bad`.
bool read_tensors(SolFile& f, const char* who, int mpoin, const int* map, double* met,
                  NonFinite& bad) {
  return for_each_line(f, who, mpoin, map, met, [&](int64_t i, const double* v, double* row) {
    bad.check(i, v, f.tensor_size());
    store_tensor(v, f.dim, row);
  });
}

// The readers without renumbering: exactly mpoin lines, or (upto) at most mpoin.
void read_plain(const std::string& name, int ndimn, int mpoin, double* met, int* ok,
                const char* who, bool upto) {
  SolFile f(name);
  if (!f.h || !met) return;
  if (upto && f.nlin > mpoin) {
    std::printf("  ## ERROR: ZMFREADMETSURF: TOO MANY POINTS %" PRId64 " %d\n", f.nlin, mpoin);
    return;
  }
  if (!upto && f.nlin != mpoin) {
    std::printf("  ## ERROR: %s: WRONG NUMBER OF POINTS %" PRId64 " %d\n", who, f.nlin, mpoin);
    return;
  }
  if (!f.one_tensor()) {
    std::printf("  ## ERROR: %s: WRONG NUMBER OF SOLUTION FIELDS %d (MUST BE 1)\n", who, f.ntyp);
    return;
  }
  std::printf("   %% Input %s sol ndimn=%d, netot=%d, mpoin=%d\n", name.c_str(), ndimn, f.siz,
              mpoin);
  float_warning(f);
  std::fflush(stdout);
  NonFinite bad;
  if (!read_tensors(f, who, mpoin, nullptr, met, bad)) return;
  *ok = bad.count == 0;
}

// The first of the candidate names that opens, or null.
std::unique_ptr<SolFile> open_first(const std::vector<std::string>& names, std::string& opened) {
  for (const std::string& n : names) {
    auto f = std::make_unique<SolFile>(n);
    if (f->h) {
      opened = n;
      return f;
    }
  }
  return nullptr;
}

// The candidate names of a metric beside the mesh `given`: the name itself when it names a
// solution file, else its base (cut at ".mesh") with ".solb", then ".sol".
std::vector<std::string> names_beside_mesh(const std::string& given) {
  if (names_solution_file(given)) return {given};
  const std::string base(names_mesh_file(given) ? file_stem(given) : std::string_view(given));
  std::vector<std::string> names;
  for (const char* ext : {".solb", ".sol"})
    if (base.size() + std::strlen(ext) <= kNameCap) names.push_back(base + ext);
  return names;
}

// Isotropic sizes h into I / h^2; a size that is no positive finite number is counted.
bool read_sizes(SolFile& f, const char* who, int mpoin, const int* lpnew, double* met,
                int& errors) {
  return for_each_line(f, who, mpoin, lpnew, met, [&](int64_t i, const double* v, double* r) {
    const double h = v[0];
    if (!(h > 0.0 && std::isfinite(h))) {
      ++errors;
      if (errors < 15)
        std::printf("  ## WARNING: ZMFREADMET2: INVALID ISOTROPIC METRIC h = %lf AT VERTEX %lld \n",
                    h, static_cast<long long>(i));
      else if (errors == 15)
        std::printf("  NO MORE ERRORS PRINTED \n");
    }
    const double m = 1.0 / std::max(h * h, 1e-20);
    r[0] = r[3] = r[5] = m;
    r[1] = r[2] = r[4] = 0.0;
  });
}

void read_full(const char* name, int mpoin, const int* lpoin, double* met, int* ok) {
  const std::string given(name, strnlen(name, kNameCap + 1));
  std::string opened;
  std::unique_ptr<SolFile> f;
  if (given.size() <= kNameCap) f = open_first(names_beside_mesh(given), opened);
  if (!f) {
    std::fprintf(stderr, "  ## ERROR: MESH DATA FILE %s.mesh[b] NOT FOUND ! \n", given.c_str());
    return;
  }
  std::printf("  %%%% %s OPENED\n", opened.c_str());
  const char* who = "ZMFREADMET2FULL";
  if (f->nlin != mpoin) {
    std::printf("  ## ERROR: %s: WRONG NUMBER OF POINTS %" PRId64 " %d\n", who, f->nlin, mpoin);
    return;
  }
  // One size per vertex is the isotropic metric I / h^2, as the other metric readers take it.
  const bool sizes = f->ntyp == 1 && f->typ[0] == ZmfSca;
  if (!sizes && !f->one_tensor()) {
    std::printf("  ## ERROR: %s: WRONG NUMBER OF SOLUTION FIELDS %d (MUST BE 1)\n", who, f->ntyp);
    return;
  }
  if (f->dim != 3) {
    std::fprintf(stderr, "  ## ERROR: ZMFREADMET2FULL: WRONG DIMENSION NUMBER. IGNORED\n");
    return;
  }
  if (sizes) {
    int errors = 0;
    *ok = read_sizes(*f, who, mpoin, lpoin, met, errors) && errors == 0;
    return;
  }
  float_warning(*f);
  NonFinite bad;
  if (!read_tensors(*f, who, mpoin, lpoin, met, bad)) return;
  *ok = bad.count == 0;
}

void read_renumbered(const char* name, int len, int mpoin, const int* lpnew, double* met, int* ok) {
  std::string given;
  if (!name_with(name, len, "", given)) return;
  std::vector<std::string> names;
  for (std::string& n : file_candidates(given, ".sol", ".solb"))
    if (n.size() <= kNameCap) names.push_back(std::move(n));
  std::string opened;
  auto f = open_first(names, opened);
  if (!f) return;
  const char* who = "ZMFREADMET2";
  if (f->nlin != mpoin) {
    std::printf("  ## ERROR: %s: WRONG NUMBER OF POINTS %" PRId64 " %d\n", who, f->nlin, mpoin);
    return;
  }
  const int type = f->ntyp >= 1 ? f->typ[0] : 0;
  bool read = false;
  int errors = 0;
  if (type == ZmfSca || type == ZmfSymMat) {
    say_progress("  %% %s OPENED netot=%d, npoin=%d\n", opened.c_str(), f->siz, mpoin);
    if (type == ZmfSca) {
      read = read_sizes(*f, who, mpoin, lpnew, met, errors);
    } else {
      NonFinite bad;
      read = read_tensors(*f, who, mpoin, lpnew, met, bad);
      errors = bad.count;
      // A plane tensor becomes a 3D one with a unit third direction.
      auto rows = dravik::table<6>(met, mpoin);
      for (int64_t i = 1; read && f->dim == 2 && i <= f->nlin; ++i) {
        double* r = &rows(1, lpnew[i - 1]);
        r[2] = r[4] = 0.0;
        r[5] = 1.0;
      }
    }
  } else {
    std::printf("  ## ERROR: ZMFREADMET2: WRONG SOLUTION TYPE %d (MUST BE 1(iso) or 3(aniso))\n",
                type);
  }
  float_warning(*f);
  std::fflush(stdout);
  *ok = read && errors == 0;
}

}  // namespace

namespace dravik::detail {

bool redirected_name(std::string& name) {
  name.clear();
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen("dravik.inp.file", "r"), std::fclose);
  FILE* in = file.get();
  if (!in) {
    std::printf("  ## ERROR: CANNOT OPEN FILE dravik.inp.file \n");
    return false;
  }
  int c;
  while ((c = std::fgetc(in)) != EOF && std::isspace(static_cast<unsigned char>(c))) {
  }
  while (c != EOF && !std::isspace(static_cast<unsigned char>(c)) && name.size() <= kNameCap) {
    name += static_cast<char>(c);
    c = std::fgetc(in);
  }
  return name.size() <= kNameCap;
}

}  // namespace dravik::detail

extern "C" {

void zmfreadmet(const int* ndimn, int* mpoin, double* met, int* ok) {
  *ok = 0;
  dravik::run_entry([&] {
    std::string name;
    if (!dravik::detail::redirected_name(name)) return;
    read_plain(name, *ndimn, *mpoin, met, ok, "ZMFREADMET", false);
  });
}

void zmfreadmetsurf(const int* ndimn, int* mpoin, double* met, int* ok) {
  *ok = 0;
  dravik::run_entry([&] {
    std::string name;
    if (!dravik::detail::redirected_name(name)) return;
    read_plain(name, *ndimn, *mpoin, met, ok, "ZMFREADMET", true);
  });
}

void zmfreadmetname(const char* name, const int* ndimn, int* mpoin, double* met, int* ok, int len) {
  *ok = 0;
  dravik::run_entry([&] {
    std::string fil;
    if (!name_with(name, len, ".solb", fil)) return;
    read_plain(fil, *ndimn, *mpoin, met, ok, "ZMFREADMET2", false);
  });
}

void zmfreadmet2(const char* name, int* ndimn, int* mpoin, double* met, int* ok, int len) {
  *ok = 0;
  dravik::run_entry([&] {
    std::string fil;
    if (!name_with(name, len, "", fil)) return;
    read_plain(fil, *ndimn, *mpoin, met, ok, "ZMFREADMET", false);
  });
}

void zmfreadmet2full(const char* name, int* ndimn, int* mpoin, int* lpoin, double* met, int* ok,
                     int len) {
  (void)ndimn;
  (void)len;
  *ok = 0;
  if (!name || !lpoin || !met) return;
  dravik::run_entry([&] { read_full(name, *mpoin, lpoin, met, ok); });
}

void zmfreadmetname2(const char* name, int* ndimn, int* mpoin, int* lpnew, double* met, int* ok,
                     int len) {
  (void)ndimn;
  *ok = 0;
  if (!name || len <= 0 || !lpnew || !met) return;
  dravik::run_entry([&] { read_renumbered(name, len, *mpoin, lpnew, met, ok); });
}

}  // extern "C"
