#include "core/kernel/services/metric_algebra/anisotropy_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

constexpr int kClasses = 12;
// Upper bounds of the classes but the last; a value falls in the first class whose bound
// exceeds it.
constexpr double kBound[kClasses - 1] = {2, 3, 4, 5, 10, 50, 100, 1e3, 1e4, 1e5, 1e6};
constexpr const char kFile[] = "ratio.tex";

struct Stats {
  double min = 1e300, max = 0.0, sum = 0.0;
  int count[kClasses] = {};
  void add(double x) {
    min = std::min(min, x);
    max = std::max(max, x);
    sum += x;
    int c = 0;
    while (c < kClasses - 1 && !(kBound[c] > x)) ++c;
    ++count[c];
  }
};

// Row formats of one table: the first class (upper bound, count, percentage), the ten middle
// ones (lower bound, upper bound, count, percentage), the last (count, percentage).
struct Rows {
  const char* first;
  const char* mid[kClasses - 2];
  const char* last;
};

#define CONSOLE_ROWS(W, LAST)                                 \
  Rows {                                                      \
    "      1.00 < " W " <   %4.2f  %8d   %5.2f %%  \n",       \
        {"      %4.2f < " W " <   %4.2f  %8d   %5.2f %%  \n", \
         "      %4.2f < " W " <   %4.2f  %8d   %5.2f %%  \n", \
         "      %4.2f < " W " <   %4.2f  %8d   %5.2f %%  \n", \
         "      %4.2f < " W " <  %4.2f  %8d   %5.2f %%  \n",  \
         "     %4.2f < " W " <  %4.2f  %8d   %5.2f %%  \n",   \
         "     %4.2f < " W " <  %3.0e  %8d   %5.2f %%  \n",   \
         "     %3.0e < " W " <  %3.0e  %8d   %5.2f %%  \n",   \
         "     %3.0e < " W " <  %3.0e  %8d   %5.2f %%  \n",   \
         "     %3.0e < " W " <  %3.0e  %8d   %5.2f %%  \n",   \
         "     %3.0e < " W " <  %3.0e  %8d   %5.2f %%  \n"},  \
        LAST                                                  \
  }

const Rows kRatioConsole = CONSOLE_ROWS("rat", "     1e+06 < rat         %8d   %5.2f %%  \n");
const Rows kQuotientConsole = CONSOLE_ROWS("quo", "     1e+06 < quo         %10d   %5.2f %%  \n");
#undef CONSOLE_ROWS

const Rows kRatioTex = {"      1 & $<$ rat $<$ &   %4.0f &  %8d  & %5.2f  \\%% \\\\  \n",
                        {"      %4.0f & $<$ rat $<$  &  %4.0f &  %8d &  %5.2f   \\%% \\\\  \n",
                         "      %4.0f & $<$ rat $<$  &  %4.0f &  %8d &  %5.2f   \\%% \\\\  \n",
                         "      %4.0f & $<$ rat $<$  &  %4.0f &  %8d &  %5.2f   \\%% \\\\  \n",
                         "      %4.0f  & $<$ rat $<$ & %4.0f &  %8d  & %5.2f  \\%% \\\\  \n",
                         "     %4.0f  & $<$ rat $<$ & %4.0f & %8d &  %5.2f \\%% \\\\  \n",
                         "     %4.0f & $<$ rat $<$ & %3.0e & %8d  & %5.2f \\%%  \\\\ \n",
                         "     %3.0e & $<$ rat $<$ & %3.0e & %8d &  %5.2f \\%% \\\\ \n",
                         "     %3.0e & $<$ rat $<$ & %3.0e & %8d &  %5.2f \\%% \\\\ \n",
                         "     %3.0e & $<$ rat $<$ & %3.0e & %8d &  %5.2f \\%% \\\\ \n",
                         "     %3.0e & $<$ rat $<$ & %3.0e & %8d &  %5.2f \\%% \\\\ \n"},
                        "     1e+06 &  $<$ rat  &   &    %8d  & %5.2f \\%% \\\\ \n"};

const Rows kQuotientTex = {"      1 & $<$ quo $<$ &   %4.0f & %8d  & %5.2f \\%% \\\\ \n",
                           {"      %4.0f & $<$ quo $<$ &   %4.0f & %8d  & %5.2f \\%% \\\\ \n",
                            "      %4.0f & $<$ quo $<$ &   %4.0f & %8d  & %5.2f \\%% \\\\ \n",
                            "      %4.0f & $<$ quo $<$ &   %4.0f & %8d  & %5.2f \\%% \\\\ \n",
                            "      %4.0f & $<$ quo $<$ &  %4.0f & %8d &  %5.2f \\%% \\\\ \n",
                            "     %4.0f & $<$ quo $<$ &  %4.0f & %8d  & %5.2f \\%% \\\\ \n",
                            "     %4.0f & $<$ quo $<$ &  %3.0e & %8d &  %5.2f \\%% \\\\ \n",
                            "     %3.0e & $<$ quo  $<$ & %3.0e & %8d &  %5.2f \\%% \\\\ \n",
                            "     %3.0e & $<$ quo  $<$ & %3.0e & %8d &  %5.2f \\%% \\\\ \n",
                            "     %3.0e & $<$ quo  $<$ & %3.0e & %8d &  %5.2f \\%% \\\\ \n",
                            "     %3.0e & $<$ quo  $<$ & %3.0e & %8d &  %5.2f \\%% \\\\ \n"},
                           "     1e+06 & $<$ quo  & &         %10d &  %5.2f \\%% \\\\ \n"};

// The first class always, a middle class when its lower bound is below the largest value, the
// last when it holds anything.
void print_rows(FILE* out, const Rows& r, const Stats& s, int n) {
  auto pct = [&](int c) { return n > 0 ? 100.0 * s.count[c] / n : 0.0; };
  std::fprintf(out, r.first, kBound[0], s.count[0], pct(0));
  for (int c = 1; c < kClasses - 1; ++c)
    if (kBound[c - 1] < s.max)
      std::fprintf(out, r.mid[c - 1], kBound[c - 1], kBound[c], s.count[c], pct(c));
  if (s.count[kClasses - 1] != 0)
    std::fprintf(out, r.last, s.count[kClasses - 1], pct(kClasses - 1));
}

// Minimum, maximum and average lines; word is "ratio   " or "quotient" (the column stays put).
void print_range(FILE* out, const char* word, const Stats& s, int n) {
  std::fprintf(out, "     Minimum %s        %12.4f\n", word, s.min);
  std::fprintf(out, "     Maximum %s        %12.4f\n", word, s.max);
  std::fprintf(out, "     Average %s        %12.4f\n", word, n > 0 ? s.sum / n : 0.0);
}

void print_table(FILE* out, const Rows& r, const Stats& s, int n) {
  std::fputs("\\begin{tabular}{|lll||r|r|}\n", out);
  std::fputs("\\hline\n", out);
  print_rows(out, r, s, n);
  std::fputs("\\hline\n", out);
  std::fputs("\\end{tabular}\n", out);
}

// The report of one measure on standard output, with its histogram when v > 4.
void print_block(const char* title, const char* word, const Rows& rows, const Stats& s, int n,
                 int v) {
  std::printf("\n  -- RESULTING TETRAHEDRON ANISOTROPIC %s \n", title);
  print_range(stdout, word, s, n);
  if (v > 4) {
    std::printf("\n     HISTOGRAMM\n");
    print_rows(stdout, rows, s, n);
    std::printf("\n");
  }
}

// The tables as "ratio.tex"; false (reported) when the file cannot be created or written.
bool write_tables(const Stats& rat, const Stats& quo, int n) {
  FILE* out = std::fopen(kFile, "w");
  if (out == nullptr) {
    std::printf("  ## ERROR: METRICRATIO: CANNOT CREATE %s \n", kFile);
    return false;
  }
  std::printf("  %% %s CREATED\n", kFile);
  std::fprintf(out, "NbrEnt %d \n", n);
  print_range(out, "ratio   ", rat, n);
  print_table(out, kRatioTex, rat, n);
  std::fputs("\n", out);
  print_range(out, "quotient", quo, n);
  print_table(out, kQuotientTex, quo, n);
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) {
    std::printf("  ## ERROR: METRICRATIO: CANNOT WRITE %s \n", kFile);
    return false;
  }
  return true;
}

}  // namespace

extern "C" int dravik_metricratio(int v, int save, int nbrEnt, const double* metEnt) {
  Stats rat, quo;
  for (int i = 0; i < nbrEnt; ++i) {
    double val[3], vec[9];
    eigen3(metEnt + 6L * i, val, vec);
    if (!(val[0] > 0.0) || !(val[1] > 0.0) || !(val[2] > 0.0)) {
      std::printf("  ## ERROR: INVALID METRIC AT TET %d \n", i + 1);
      std::printf("     EIGVAL = %12.8e  %12.8e  %12.8e\n", val[0], val[1], val[2]);
      std::fflush(stdout);
      dravik_invalidmetric();
    }
    std::sort(val, val + 3);
    rat.add(std::sqrt(val[2] / val[0]));
    quo.add(val[2] / std::sqrt(val[0] * val[1]));
  }
  print_block("RATIO", "ratio   ", kRatioConsole, rat, nbrEnt, v);
  print_block("QUOTIENT", "quotient", kQuotientConsole, quo, nbrEnt, v);
  std::fflush(stdout);
  if (save >= 1 && !write_tables(rat, quo, nbrEnt)) return -1;
  return 0;
}
