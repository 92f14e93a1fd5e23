#include "core/io/option_files.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/foundation/exit.h"
#include "core/io/text_files.h"
#include "core/kernel/base/options/option_slots.h"

namespace {

using dravik::detail::Fields;
using dravik::detail::TextIn;

// One value of an option line: iopt(k) or dopt(k).
struct Slot {
  bool real;
  int k;
};

constexpr Slot I(int k) { return {false, k}; }
constexpr Slot R(int k) { return {true, k}; }

// A line of the option file: its number, and for a value line the format it is written with
// (one %d or %lf for each slot, in order) and its slots.
struct OptionLine {
  int line;
  const char* text;
  Slot slots[10];
  int n;
};

const OptionLine kLines[] = {
    {1, "------------------------------------------------", {}, 0},
    {2, "    DRAVIK ANISOTROPIC ADAPTATION PARAMETER      ", {}, 0},
    {3, "------------------------------------------------", {}, 0},
    {4, "   lpmet    norm       complexity      error    compsurf", {}, 0},
    {5, "     %d   %lf    %lf      %lf      %lf", {I(10), R(10), R(11), R(12), R(13)}, 5},
    {6, "   hmax          hmin       gradation  nitegrad    lawgrad  facgrad ", {}, 0},
    {7,
     "    %lf   %lf    %lf     %d          %d          %lf",
     {R(20), R(21), R(22), I(20), I(21), R(23)},
     6},
    {8, "   bdyhess imet  ", {}, 0},
    {9, "     %d     %d ", {I(30), I(31)}, 2},
    {10, "   blmet   blsize      blcoef      nlayer maxcol blins    blextra   bl45 blfixed", {}, 0},
    {11,
     "     %d   %lf    %lf    %d    %d       %d         %d       %d   %d",
     {I(40), R(40), R(41), I(41), I(42), I(43), I(44), I(45), I(46)},
     9},
    {12,
     "   lpins lprem lpswap lpsmooth lpnstep   lptolqua    lpmaxqua        lpcrit       lptarget",
     {},
     0},
    {13,
     "     %d    %d     %d     %d           %d      %lf      %lf      %d     %lf    %d",
     {I(50), I(51), I(52), I(53), I(54), R(50), R(51), I(55), R(52), I(56)},
     10},
    {14, "   body_only use_mnor  force_hmax  blchk     blgra     connex     idist  ", {}, 0},
    {15,
     "     %d        %d       %d          %d         %lf        %d      %d",
     {I(60), I(61), I(62), I(63), R(60), I(64), I(65)},
     7},
    {16, "   bystep    output    backup    inputfile    backmet     preprocessing ", {}, 0},
    {17,
     "     %d        %d         %d        %d           %d           %d",
     {I(70), I(71), I(72), I(73), I(74), I(75)},
     6},
    {18, "   --- Surface remeshing parameters ", {}, 0},
    {19,
     "   isurf  ityp   tolerance    hmax       hmin       angle      mode        extra   targeo",
     {},
     0},
    {20,
     "     %d     %d      %lf     %lf   %lf    %lf     %d          %d          %lf",
     {I(80), I(81), R(80), R(81), R(82), R(83), I(82), I(83), R(84)},
     9},
};

const char* const kHelp[] = {
    "------------------------------------------------",
    "----Volume gradation ---------------------------",
    "------------------------------------------------",
    " gradation  : must be > 1 to be activated  ",
    " niter grad : maximal number of gradation iteration ",
    " lawgrad    : 1 isotropic-growth, 2 anisotropic-growth ",
    " facgrad    : added values of the gradation must > 0 (speed-up gradation cpu time)",
    "------------------------------------------------",
    "----Gradiant/Hessian recoveries ----------------",
    "------------------------------------------------",
    " bdyhess values {0,1} :      if     1 correction of the derivatives on the boundary",
    "                             if     0 no corrections",
    " imet values {1,2}:          if     1 use L2 projection (smooth recovery)",
    "                             if     2 use Green formula (sharp recovery)",
    "------------------------------------------------",
    "----Boundary-layer module ----------------------",
    "------------------------------------------------",
    " blmet  values {<=0,1,2,3} : if <=  0 ignore boundary layer module ",
    "                             if     1 keep an existing BL layers => need coltet and colpoi",
    "                             if >=  2 generate and adap boundary layers ",
    "                             if     3 do not adapt surface fisrt ",
    "------------------------------------------------",
    "----Surface module -----------------------------",
    "------------------------------------------------",
    " isurf {-7,-1 0,>0} :        if    -7 skip surface module but adap the surface ",
    "                             if    -1 do not adap the surface mesh",
    "                             if     0 only read sources and adapt the surface",
    "                             if  >  0 compute a surface metric and adapt the surface",
    "  ",
};

// The caller's option block: ni integer and nd real slots.
struct Block {
  int ni, nd;
  int* iopt;
  double* dopt;
  int i(int k) const { return k <= ni ? iopt[k - 1] : 0; }
  double r(int k) const { return k <= nd ? dopt[k - 1] : 0.0; }
  // Takes the next value of `f` into slot s; false when it does not parse.
  bool take(Fields& f, Slot s) const {
    if (s.real) {
      double v;
      if (!f.real(v)) return false;
      if (s.k <= nd) dopt[s.k - 1] = v;
    } else {
      int v;
      if (!f.integer(v)) return false;
      if (s.k <= ni) iopt[s.k - 1] = v;
    }
    return true;
  }
};

// The text of a value line: its format with each conversion replaced by the slot's value.
std::string value_line(const OptionLine& l, const Block& b) {
  std::string out;
  int s = 0;
  char num[64];
  for (const char* c = l.text; *c; ++c) {
    if (*c != '%') {
      out += *c;
      continue;
    }
    const Slot slot = l.slots[s++];
    if (slot.real) {
      std::snprintf(num, sizeof num, "%lf", b.r(slot.k));
      c += 2;  // "%lf"
    } else {
      std::snprintf(num, sizeof num, "%d", b.i(slot.k));
      c += 1;  // "%d"
    }
    out += num;
  }
  return out;
}

// The integer slots of the block exceed what the option files were laid out for.
bool too_many(int ni, const char* who) {
  if (ni <= 100) return false;
  std::printf("  ## ERROR: %s: INCREASE IOPT SIZE IN KR_INOUT TO %d\nRE-COMPILATION NEEDED \n", who,
              ni);
  std::fflush(stdout);
  return true;
}

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

void write_options(const Block& b) {
  File out(std::fopen("dravik.out.adap", "w"), std::fclose);
  if (!out) {
    std::printf("  ## WARNING: UNABLE TO WRITE dravik.out.adap ! \n");
    return;
  }
  std::printf("  %% dravik.out.adap created \n");
  if (too_many(b.ni, "WRITEADAPOPT")) dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  bool ok = true;
  for (const OptionLine& l : kLines) {
    const std::string text = l.n ? value_line(l, b) : l.text;
    ok = ok && std::fprintf(out.get(), "%s\n", text.c_str()) >= 0;
  }
  ok = ok && std::fputs("\n\n", out.get()) >= 0;
  for (const char* h : kHelp) ok = ok && std::fprintf(out.get(), "%s\n", h) >= 0;
  ok = std::fclose(out.release()) == 0 && ok;
  if (!ok) std::printf("  ## WARNING: UNABLE TO WRITE dravik.out.adap ! \n");
  std::fflush(stdout);
}

void read_options(const std::string& name, const Block& b) {
  std::string opened = name + ".adap";
  auto in = std::make_unique<TextIn>(opened);
  if (!in->is_open()) {
    opened = "DEFAULT.adap";
    in = std::make_unique<TextIn>(opened);
    if (!in->is_open()) return;
  }
  std::printf("  %% %s opened \n", opened.c_str());
  std::fflush(stdout);
  if (too_many(b.ni, "READADAPOPT")) dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  std::string text;
  for (int at = 1; in->line(text); ++at) {
    for (const OptionLine& l : kLines) {
      if (l.line != at || l.n == 0) continue;
      Fields f(text);
      for (int s = 0; s < l.n && b.take(f, l.slots[s]); ++s) {
      }
    }
  }
  in.reset();
  TextIn complexity("complexity.dat");
  std::string first;
  double c;
  // The value may stand anywhere in the file: the first word that is not blank.
  while (complexity.line(first)) {
    if (first.find_first_not_of(" \t") == std::string::npos) continue;
    Fields f(first);
    if (f.real(c) && c > 0.0 && b.nd >= 11) b.dopt[DRAVIK_DOPT_COMPLEXITY - 1] = c;
    break;
  }
}

void read_bl_options(const char* name, int len, const Block& b) {
  std::string base;
  if (!dravik::detail::mesh_base(name, len, base)) return;
  const std::string file = base + ".bl";
  TextIn in(file);
  if (!in.is_open()) return;
  std::printf("  %% %s OPENED \n", file.c_str());
  const Slot slots[11] = {R(40), R(41), I(40), I(41), I(42), I(43),
                          I(44), I(45), I(46), R(42), R(43)};
  std::string line;
  int read = 0;
  if (in.line(line) && in.line(line)) {
    Fields f(line);
    while (read < 11 && b.take(f, slots[read])) ++read;
  }
  std::printf("  reading %s done , %d values read \n", file.c_str(), read);
  std::fflush(stdout);
}

}  // namespace

extern "C" {

void writeadapopt(int* ni, int* m_iopt, int* nd, double* dopt) {
  const Block b{*ni, *nd, m_iopt, dopt};
  dravik::run_entry([&] { write_options(b); });
}

void readadapopt(const char* name, int* ni, int* m_iopt, int* nd, double* dopt) {
  const Block b{*ni, *nd, m_iopt, dopt};
  dravik::run_entry([&] { read_options(name ? name : "", b); });
}

void readblopt(const char* name, int* ni, int* iopt, int* nd, double* dopt, int len) {
  const Block b{*ni, *nd, iopt, dopt};
  dravik::run_entry([&] { read_bl_options(name, len, b); });
}

}  // extern "C"
