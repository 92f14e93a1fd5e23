#include "core/io/selection_files.h"

#include <cstdio>
#include <string>

#include "core/foundation/table.h"
#include "core/io/text_files.h"

namespace {

using dravik::detail::Fields;
using dravik::detail::TextIn;

// The first of the name-based file (when a name is given and `ext` is set) and `fixed` that
// opens; `opened` receives its name.
bool open_list(TextIn*& in, TextIn& by_name, TextIn& by_fixed, const std::string& named,
               const char* fixed, std::string& opened) {
  if (!named.empty() && by_name.is_open()) {
    in = &by_name;
    opened = named;
    return true;
  }
  if (by_fixed.is_open()) {
    in = &by_fixed;
    opened = fixed;
    return true;
  }
  return false;
}

// The name-based file of a list: base + ext, or empty when no name is given or it is too long.
std::string named_file(const char* name, int len, const char* ext) {
  std::string base;
  if (!ext || !name || len <= 0 || name[0] == '\0') return {};
  if (!dravik::detail::mesh_base(name, len, base)) return {};
  return base + ext;
}

// Walks the entries of a list file: calls take(number, fields) for every line that starts with
// a number, until the first line that is neither a comment nor such an entry.
template <class Take>
void for_each_entry(TextIn& in, Take&& take) {
  std::string line;
  while (in.line(line)) {
    if (!line.empty() && line[0] == '#') continue;
    Fields f(line);
    int number;
    if (!f.integer(number)) break;
    take(number, f);
  }
}

// What a selection list accepts on a line besides its number.
enum class Extra { kNone, kPositiveReal, kBodyReal };

struct Selection {
  const char* ext = nullptr;    // extension of the name-based file, or none
  const char* fixed = nullptr;  // the fixed file name
  bool say_opened = false;      // prints the name of the file read
  const char* counted = "";     // the count message
  const char* absent = "";      // the message when no file opens, with nsurf
  int shift = 0;                // added to the count in both messages
  Extra extra = Extra::kNone;
};

void select(const Selection& s, const char* name, int len, int nsurf, int* tagsurf, double* rsurf) {
  const std::string named = named_file(name, len, s.ext);
  TextIn by_name(named.empty() ? std::string() : named);
  TextIn by_fixed(s.fixed);
  TextIn* in = nullptr;
  std::string opened;
  if (!open_list(in, by_name, by_fixed, named, s.fixed, opened)) {
    for (int i = 0; i < nsurf; ++i) tagsurf[i] = 1;
    std::printf(s.absent, nsurf + s.shift);
    std::printf("\n");
    std::fflush(stdout);
    return;
  }
  if (s.say_opened) std::printf("  %% %s OPENED \n", opened.c_str());
  for (int i = 0; i < nsurf; ++i) tagsurf[i] = 0;
  int count = 0;
  for_each_entry(*in, [&](int number, Fields& f) {
    if (number < 1 || number > nsurf) return;
    if (s.extra == Extra::kPositiveReal) {
      double v;
      if (!f.real(v) || !(v > 0.0)) return;
    }
    if (s.extra == Extra::kBodyReal) {
      int unused;
      double v;
      if (f.integer(unused) && f.real(v) && v > 0.0) rsurf[number - 1] = v;
    }
    tagsurf[number - 1] = 1;
    ++count;
  });
  std::printf(s.counted, count + s.shift);
  std::printf("\n");
  std::fflush(stdout);
}

const char* const kAdaptSurfaces = "   %d surface patch(es) selectionned for adaptation ";
const char* const kBodySurfaces = "   %d surface patch(es) selectionned for body definition ";

const Selection kSurfaces{.ext = ".surf",
                          .fixed = "adap.surf",
                          .say_opened = true,
                          .counted = kAdaptSurfaces,
                          .absent = kAdaptSurfaces};
const Selection kVolumes{.ext = ".vol",
                         .fixed = "adap.vol",
                         .say_opened = true,
                         .counted = "   %d volume domain(s) selectionned for adaptation ",
                         .absent = "   %d volume domains(s) selectionned for adaptation ",
                         .shift = 1};
const Selection kLines{.ext = ".line",
                       .fixed = "adap.line",
                       .say_opened = true,
                       .counted = "   %d line patch(es) selectionned for adaptation ",
                       .absent = "   %d line patch(es) selectionned for adaptation "};
const Selection kBody{
    .ext = ".body", .fixed = "body.surf", .counted = kBodySurfaces, .absent = kBodySurfaces};
const Selection kBodySizes{.ext = ".body",
                           .fixed = "body.surf",
                           .counted = kBodySurfaces,
                           .absent = kBodySurfaces,
                           .extra = Extra::kBodyReal};
const Selection kAdaptSurf{
    .fixed = "adap.surf", .counted = kAdaptSurfaces, .absent = kAdaptSurfaces};
const Selection kMetricSurf{
    .fixed = "adap.metsurf",
    .counted = kAdaptSurfaces,
    .absent = "   %d surface patch(es) selectionned for metric-size prescription ",
    .extra = Extra::kPositiveReal};

// Body tags "number value" into bsurf(3, number).
void body_tags(const char* name, int len, bool say_opened, int nsurf, int* bsurf, int* ntag) {
  *ntag = 0;
  const std::string named = named_file(name, len, ".body");
  TextIn by_name(named);
  TextIn by_fixed("body.surf");
  TextIn* in = nullptr;
  std::string opened;
  if (!open_list(in, by_name, by_fixed, named, "body.surf", opened)) return;
  if (say_opened) std::printf("  %% %s OPENED \n", opened.c_str());
  auto rows = dravik::table<4>(bsurf, nsurf);
  for_each_entry(*in, [&](int number, Fields& f) {
    int value;
    if (!f.integer(value) || number < 1 || number > nsurf) return;
    rows(3, number) = value;
    ++*ntag;
  });
  std::printf("\n   %d surface patch(es) selectionned for body definition \n", *ntag);
  std::fflush(stdout);
}

// Reads "line.source"; false when the file ends before the sources it announces.
struct LineSources {
  int msource;
  int* srctp;
  int* srcref;
  int* srclin;
  double* src;

  // Skips one line and reads the next; false at the end of the file.
  static bool after_one(TextIn& in, std::string& line) { return in.line(line) && in.line(line); }

  bool one(TextIn& in, int i, int& numbers) {
    auto lin = dravik::table<20>(srclin, msource);
    auto val = dravik::table<6>(src, msource);
    std::string line;
    if (!after_one(in, line)) return false;
    Fields t(line);
    int type = 0;
    if (!t.integer(type)) return false;
    double r[6] = {0, 0, 0, 0, 0, 0};
    for (double& x : r)
      if (!t.real(x)) break;
    srctp[i - 1] = type;
    if (type == 1) {
      val(1, i) = r[0];
      for (int k = 2; k <= 6; ++k) val(k, i) = 0.0;
    } else if (type == 2) {
      for (int k = 1; k <= 6; ++k) val(k, i) = r[k - 1];
    }
    if (!after_one(in, line)) return false;
    Fields l(line);
    int n = 0;
    l.integer(n);
    if (n > 20) {
      std::printf("  ## WARNING: READLNSOURCE: TOO MUCH LINES, SPLIT THE SOURCE MAX = 20 \n");
      n = 20;
    }
    for (int k = 1; k <= 20; ++k) {
      int v;
      if (!l.integer(v)) break;
      lin(k, i) = v;
      ++numbers;
    }
    srcref[i - 1] = n;
    return true;
  }
};

}  // namespace

extern "C" {

void readsurfname(const char* name, int* msurf, int* nsurf, int* tagsurf, int len) {
  (void)msurf;
  dravik::run_entry([&] { select(kSurfaces, name, len, *nsurf, tagsurf, nullptr); });
}

void readvolname(const char* name, int* msurf, int* nsurf, int* tagsurf, int len) {
  (void)msurf;
  dravik::run_entry([&] { select(kVolumes, name, len, *nsurf, tagsurf, nullptr); });
}

void readlinename(const char* name, int* msurf, int* nsurf, int* tagsurf, int len) {
  (void)msurf;
  dravik::run_entry([&] { select(kLines, name, len, *nsurf, tagsurf, nullptr); });
}

void readbodysurf2(const char* name, int* msurf, int* nsurf, int* tagsurf, int len) {
  (void)msurf;
  dravik::run_entry([&] { select(kBody, name, len, *nsurf, tagsurf, nullptr); });
}

void readbodysurf3(const char* name, int* msurf, int* nsurf, int* tagsurf, double* rsurf, int len) {
  (void)msurf;
  dravik::run_entry([&] { select(kBodySizes, name, len, *nsurf, tagsurf, rsurf); });
}

void readsurf(int* msurf, int* nsurf, int* tagsurf) {
  (void)msurf;
  dravik::run_entry([&] { select(kAdaptSurf, nullptr, 0, *nsurf, tagsurf, nullptr); });
}

void readmetsurf(int* msurf, int* nsurf, int* tagsurf) {
  (void)msurf;
  dravik::run_entry([&] { select(kMetricSurf, nullptr, 0, *nsurf, tagsurf, nullptr); });
}

void readbodysurfname(const char* name, int* nsurf, int* bsurf, int* ntag, int len) {
  dravik::run_entry([&] { body_tags(name, len, true, *nsurf, bsurf, ntag); });
}

void readbodysurf(int* nsurf, int* bsurf, int* ntag) {
  dravik::run_entry([&] { body_tags(nullptr, 0, false, *nsurf, bsurf, ntag); });
}

void readblsize(int* nsurf, double* blsrf) {
  dravik::run_entry([&] {
    TextIn in("bl.size");
    if (!in.is_open()) return;
    for_each_entry(in, [&](int number, Fields& f) {
      double v;
      if (f.real(v) && number >= 1 && number <= *nsurf) blsrf[number - 1] = v;
    });
  });
}

void readsurfsource(int* msurf, int* nsurf, double* size) {
  (void)msurf;
  for (int i = 0; i < *nsurf; ++i) size[i] = -1.0;
  dravik::run_entry([&] {
    TextIn in("adap.surf");
    if (!in.is_open()) return;
    std::printf("  %% adap.surf OPENED \n");
    int count = 0;
    for_each_entry(in, [&](int number, Fields& f) {
      double v;
      if (!f.real(v) || number < 1 || number > *nsurf) return;
      size[number - 1] = v;
      ++count;
    });
    std::printf("   %d surface sources read \n", count);
    std::fflush(stdout);
  });
}

void writesurfsource(int* msurf, int* nsurf, double* size) {
  (void)msurf;
  FILE* out = std::fopen("adap.surf", "w");
  if (!out) {
    std::printf("  ## ERROR: CANNOT CREATE FILE \n");
    std::fflush(stdout);
    return;
  }
  std::printf("  %% adap.surf CREATED \n");
  int count = 0;
  bool ok = true;
  for (int i = 1; i <= *nsurf; ++i) {
    if (!(size[i - 1] > 0.0)) continue;
    ok = ok && std::fprintf(out, "%d %lg \n", i, size[i - 1]) > 0;
    ++count;
  }
  ok = (std::fclose(out) == 0) && ok;
  if (!ok) std::printf("  ## ERROR: CANNOT WRITE FILE \n");
  std::printf("   %d surface sources written \n", count);
  std::fflush(stdout);
}

void readlnsource(int* msource, int* nsource, int* srctp, int* srcref, int* srclin, double* src) {
  *nsource = 0;
  dravik::run_entry([&] {
    TextIn in("line.source");
    if (!in.is_open()) {
      std::printf("   ## INFO: READLNSOURCE: NO LINE SOURCE DEFINED ! \n");
      std::fflush(stdout);
      return;
    }
    std::string line;
    int n = 0;
    if (in.line(line) && in.line(line) && in.line(line)) Fields(line).integer(n);
    std::printf("  reading line.source ");
    if (n <= 0) {
      std::printf("  no sources defined\n");
      std::fflush(stdout);
      return;
    }
    if (n > *msource) {
      std::printf("  ## WARNING: READLNSOURCE: TOO MUCH SOURCES DEFINED MAX = 50 \n");
      n = *msource > 0 ? *msource : 0;
    }
    LineSources ls{*msource, srctp, srcref, srclin, src};
    int numbers = 0;
    // A file that ends early keeps the sources it holds whole.
    while (*nsource < n && ls.one(in, *nsource + 1, numbers)) ++*nsource;
    std::printf("  %d sources defined, %d line numbers read\n", *nsource, numbers);
    std::fflush(stdout);
  });
}

}  // extern "C"
