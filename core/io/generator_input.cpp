#include "core/io/generator_input.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/list_reader.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/flow_solver_files.h"
#include "core/kernel/base/common/array_operations.h"

namespace dravik::detail {

namespace ggen {

constexpr int kGgenChannel = 40;
// The largest number of points on a line, or of lines on a surface, the sizing pass takes.
constexpr int kMppli = 25001;

using ffmt::E;
using ffmt::F;
using ffmt::I;

struct InputChannel {
  FILE* file = nullptr;
  std::string name;
};
// The thread's generator input, hung from its work slots: static thread-local storage stays
// small.
InputChannel& ggen_input() { return thread_record<InputChannel>(); }

// A list-directed line that opens with the text as given.
ffmt::List say(const char* text) {
  ffmt::List line;
  line << text;
  return line;
}

void close_input() {
  if (ggen_input().file != nullptr) std::fclose(ggen_input().file);
  ggen_input().file = nullptr;
}

void put(const std::string& s) {
  std::fputs(s.c_str(), stdout);
  std::fputc('\n', stdout);
}

[[noreturn]] void stop(int code) {
  std::fflush(stdout);
  raise_exit(code);
}

const std::string kStars52 = " " + std::string(52, '*');
const std::string kStars43 = " " + std::string(43, '*');

// Reads the records of the file and ends the run, naming the file, when a mandatory one fails.
class GgenReader {
 public:
  explicit GgenReader(FILE* f) : in_(f) {}
  ffmt::ListReader& list() { return in_; }
  void title() { check(in_.title()); }
  template <class... T>
  void record(T&... v) {
    in_.begin();
    (check(in_.get(v)), ...);
  }
  void begin() { in_.begin(); }
  template <class T>
  void value(T& v) {
    check(in_.get(v));
  }
  // A count of a mandatory section: below 0 names nothing a file can hold.
  int count(const char* what) {
    int n = 0;
    record(n);
    if (n < 0) {
      (say(("  ## ERROR: NEGATIVE COUNT OF " + std::string(what) + "IN " + ggen_input().name)
               .c_str())
       << n)
          .write();
      stop(DRAVIK_EXIT_IO);
    }
    return n;
  }
  void check(bool ok) {
    if (ok) return;
    (say(("  ## ERROR: CANNOT READ " + ggen_input().name + " AT LINE").c_str())
     << in_.line_number())
        .write();
    stop(DRAVIK_EXIT_IO);
  }
  // n records of a leading number, not used, and m values each, into the columns of a(m, n).
  template <class T>
  void numbered(int n, int m, T* a) {
    int jp = 0;
    for (int k = 0; k < n; ++k) {
      in_.begin();
      value(jp);
      for (int j = 0; j < m; ++j) value(a[static_cast<size_t>(m) * k + j]);
    }
  }
  // Skips n records of `ints` integers then `reals` reals.
  void skip(int n, int ints, int reals) {
    int iv = 0;
    double rv = 0;
    for (int k = 0; k < n; ++k) {
      in_.begin();
      for (int j = 0; j < ints; ++j) value(iv);
      for (int j = 0; j < reals; ++j) value(rv);
    }
  }

 private:
  ffmt::ListReader in_;
};

FILE* input_channel() {
  if (ggen_input().file == nullptr) {
    put("  ## ERROR: THE GRID GENERATION INPUT FILE IS NOT OPEN ON CHANNEL 40 ");
    stop(DRAVIK_EXIT_IO);
  }
  return ggen_input().file;
}

// ---- The reader ----

void capacity(const char* first, long needed, int w1, const char* second, int current,
              const char* advice) {
  put(first + I(needed, w1));
  put(second + I(current, 8));
  put(advice);
}
constexpr const char* kCur8 = "                                current:";
constexpr const char* kEdit = " edit ggen.inp.para or dravik.inp.para and rerun";
constexpr const char* kRecompile = " change ggn_param and recompile";

void capacity_edit(const char* name, long needed, int cap) {
  const std::string first = std::string(" please increase ") + name + ", needed at least:";
  capacity(first.c_str(), needed, 8, kCur8, cap, kEdit);
}

void help_and_stop() {
  const int six = 6;
  wrt_ggenparaform(&six);
  stop(DRAVIK_EXIT_BUFFER);
}

void index_error(const char* id, int k, const char* spec, long p, const char* range) {
  (say(id) << k).write();
  (say(spec) << static_cast<int>(p)).write();
  put(range);
  put(" ==> stopped");
  stop(DRAVIK_EXIT_IO);
}

// Sections 7 to 10: the entities ilo..ihi of each record take its size.
void read_sizes(GgenReader& r, const char* announce, const char* id, const char* spec,
                const char* range, int top, double* dis) {
  r.title();
  const int n = r.count("SIZE RECORDS ");
  if (n == 0) return;
  put(announce);
  r.title();
  for (int k = 1; k <= n; ++k) {
    int lo = 0, hi = 0;
    double dista = 0;
    r.record(lo, hi, dista);
    for (long p = lo; p <= hi; ++p) {
      if (p < 1 || p > top) index_error(id, k, spec, p, range);
      dis[p - 1] = dista;
    }
  }
}

// The texts of an option code; false when the code has none.
struct OptionText {
  int code;
  const char* text;
};
template <size_t N>
const char* option_text(const OptionText (&table)[N], int code) {
  for (const OptionText& o : table)
    if (o.code == code) return o.text;
  return nullptr;
}

constexpr OptionText kOutput[] = {{-1, "   no        output desired"},
                                  {0, "   formatted dravik output"},
                                  {1, " unformatted dravik output"},
                                  {2, "   formatted quarnet output"},
                                  {21, " unformatted quarnet output"},
                                  {3, "   formatted pellvor output"},
                                  {4, "   formatted ensight output"},
                                  {5, "   formatted brundal output"},
                                  {6, "   output surf and stop"},
                                  {7, "   formatted output for dravik/bricks"},
                                  {8, "   formatted surface output and stop"},
                                  {9, "   OpenFOAM output"}};
constexpr OptionText kAsking[] = {{0, " no interactive asking/no graphics desired"},
                                  {1, "    interactive asking/no graphics desired"},
                                  {2, "    interactive asking/   graphics desired"}};
constexpr OptionText kCartesian[] = {{0, " no cartesian core     desired"},
                                     {1, "    cartesian core (6) desired"},
                                     {5, "    cartesian core (5) desired"},
                                     {6, "    cartesian core (6) desired"},
                                     {7, " regular tetrahedral core desired"},
                                     {8, " regular BCC tetrahedral core desired"},
                                     {9, " cartesian point distribution"},
                                     {10, " optimal space filling tet point distribution"},
                                     {11, " optimal space filling tet point from BCC core"},
                                     {51, " uniform cartesian box  (5) desired"},
                                     {52, " bounded cartesian box  (5) desired"},
                                     {61, " uniform cartesian box  (6) desired"},
                                     {62, " bounded cartesian box  (6) desired"},
                                     {91, " cartesian point distribution + cart boundary"}};

void undefined_option(const char* label, int v, const char* tail) {
  put(" error in inbound:");
  (say(label) << v).write();
  put(tail);
  stop(DRAVIK_EXIT_IO);
}

void check_factor(const char* label, double v) {
  put(" error in input:");
  (say(label) << v).write();
  put(" ==> please check input file");
  put(" ==> stopped");
  stop(DRAVIK_EXIT_IO);
}

// Items 1 to 7 of the tail; false at its first end of file or unreadable value.
bool read_tail(ffmt::ListReader& in, const GgenShapes&, const GgenTables& t, GgenCounts& c,
               GgenTail& s, bool echo) {
  auto rec = [&in](auto&... v) {
    in.begin();
    return (in.get(v) && ...);
  };
  if (!in.title() ||
      !rec(s.nhref, s.cfacl, s.cincr, s.nimpp, s.nblow, s.cfblw, s.ntblw, s.ncrsu, s.ncrsv))
    return false;
  if (!in.title() || !rec(s.toscc, s.tolo5, s.tolo6, s.tolo7, s.tolo10, s.nblmn)) return false;
  if (echo) {
    if (s.nblmn == 0) {
      put(" no multiple normals desired");
    } else if (s.nblmn == 1) {
      put("    multiple normals desired");
    } else {
      (say(" multiple normals indicator= ") << s.nblmn).write();
      put(" undefined ==> stopped");
      stop(DRAVIK_EXIT_IO);
    }
    put(kStars52);
    put(" nr. of h-refinements                 : " + I(s.nhref, 8));
    put(" global increase factor               : " + F(s.cfacl, 8, 2));
    put(" max. increase factor between elements: " + F(s.cincr, 8, 2));
    put(" nr. of post-gener. improvement passes: " + I(s.nimpp, 8));
    put(" surface blow option                  : " + I(s.nblow, 8));
    put(" surface blow factor                  : " + F(s.cfblw, 8, 2));
    put(" surface blow type                    : " + I(s.ntblw, 8));
    put(" surface side-crossing option         : " + I(s.ncrsu, 8));
    put(" volume  face-crossing option         : " + I(s.ncrsv, 8));
    put(kStars52);
    if (s.cfacl < 1e-4) check_factor(" magnification factor cfacl= ", s.cfacl);
    if (s.cincr < 1.0) check_factor(" increase factor cincr= ", s.cincr);
  }
  if (!in.title() || !rec(s.nforo)) return false;
  if (echo) {
    put(kStars43);
    put(" output option specified:");
    const char* text = option_text(kOutput, s.nforo);
    if (text == nullptr) {
      (say(" output format parameter= ") << s.nforo).write();
      put(" undefined ==> stopped");
      stop(DRAVIK_EXIT_IO);
    }
    put(text);
    put(kStars43);
  }
  // Periodicity definitions, then surfaces of revolution: counts are stored plus one.
  int npdef = 0;
  if (!in.title() || !rec(npdef)) return false;
  if (echo && npdef >= t.mpdef) {
    capacity(" please increase mpdef, needed at least:", npdef, 5, kCur8, t.mpdef, kRecompile);
    stop(DRAVIK_EXIT_BUFFER);
  }
  npdef = std::max(npdef, 0);
  if (npdef > 0 && !in.title()) return false;
  Table<double, 9> rpdef(t.rpdef);
  for (int i = 1; i <= npdef; ++i) {
    int jpdef = 0, dummy_type = 0;
    double dummy[7];
    int& lp = echo ? t.lpdef[i - 1] : dummy_type;
    double* rp = echo ? &rpdef(1, i) : dummy;
    in.begin();
    if (!in.get(jpdef) || !in.get(lp)) return false;
    for (int j = 0; j < 7; ++j)
      if (!in.get(rp[j])) return false;
    if (!echo) continue;
    if (lp < 1 || lp > 3) {
      (say(" input error : periodicity type= ") << lp).write();
      put(" not valid ==> stopped");
      stop(DRAVIK_EXIT_IO);
    }
    if (lp == 2) {
      const double r = std::sqrt(rp[3] * rp[3] + rp[4] * rp[4] + rp[5] * rp[5]);
      if (r < 1e-8) {
        put(" input error : the axis of rotation is null");
        (say(" for periodicity definition # ") << i).write();
        put(" ==> stopped");
        stop(DRAVIK_EXIT_IO);
      }
      for (int j = 3; j < 6; ++j) rp[j] /= r;
      // The decimal pi the files were written with, not the full-precision one.
      const double pi180 = 3.141592654 / 180.0, a = rp[6] * pi180;
      rp[7] = std::cos(a);
      rp[8] = std::sin(a);
    }
    c.npdef = i + 1;
  }
  int nsrev = 0;
  if (!in.title() || !rec(nsrev)) return false;
  if (echo && nsrev >= t.msrev) {
    capacity(" please increase msrev, needed at least:", nsrev, 5, kCur8, t.msrev, kRecompile);
    stop(DRAVIK_EXIT_BUFFER);
  }
  nsrev = std::max(nsrev, 0);
  if (nsrev > 0 && !in.title()) return false;
  for (int i = 1; i <= nsrev; ++i) {
    int idummy[3];
    double rdummy[7];
    int* ls = echo ? t.lsrev + 3 * (i - 1) : idummy;
    double* rs = echo ? t.rsrev + 7 * (i - 1) : rdummy;
    in.begin();
    for (int j = 0; j < 3; ++j)
      if (!in.get(ls[j])) return false;
    for (int j = 0; j < 7; ++j)
      if (!in.get(rs[j])) return false;
    c.nsrev = i + 1;
  }
  if (!in.title() || !rec(s.nmxre, s.anref, s.dmibg, s.dmabg, s.cinbg, s.nedbg, s.ardbg1, s.drdbg1,
                          s.ardbg2, s.drdbg2))
    return false;
  if (echo) {
    put(kStars52);
    put(" background grid refinement indicators:");
    put(" maximum nr. of refinement levels: " + I(s.nmxre, 8));
    put(" angle tolerance                 : " + F(s.anref, 8, 2));
    put(" minimum distance                : " + E(s.dmibg, 12, 4));
    put(" maximum distance                : " + E(s.dmabg, 12, 4));
    put(" increase factor for b.grid      : " + F(s.cinbg, 8, 4));
    put(" nr. of elements in tube regions : " + I(s.nedbg, 8));
    put(" ridge angle 1                   : " + E(s.ardbg1, 12, 4));
    put(" ridge element size 1            : " + E(s.drdbg1, 12, 4));
    put(" ridge angle 2                   : " + E(s.ardbg2, 12, 4));
    put(" ridge element size 2            : " + E(s.drdbg2, 12, 4));
    put(kStars52);
  }
  if (!in.title() || !rec(s.niask, s.ncart, s.dcart, s.navce, s.nemsh)) return false;
  if (!echo) return true;
  put(kStars52);
  put(" interactive asking option: " + I(s.niask, 5));
  put(" cartesian core     option: " + I(s.ncart, 5));
  put(" cartesian core min unit  : " + E(s.dcart, 12, 4));
  put(" navce                    : " + I(s.navce, 5));
  put(" nemsh                    : " + I(s.nemsh, 10));
  put(kStars52);
  if (const char* text = option_text(kAsking, s.niask))
    put(text);
  else
    undefined_option(" interactive asking option: ", s.niask, " undefined ==> stopped");
  if (const char* text = option_text(kCartesian, s.ncart))
    put(text);
  else
    undefined_option(" cartesian core option: ", s.ncart, " undefined ==> stopped");
  if (s.navce == 0) {
    put(" avoidance of constrained surf els inactive");
  } else if (s.navce == 1) {
    put(" avoidance of constrained surf els   active");
    put(" (as required, self-determined by ggen)");
  } else if (s.navce == 2) {
    put(" avoidance of constrained surf els enforced");
  } else {
    put(" error in inbound:");
    put(" avoidance of constrained surf els");
    (say(" option: ") << s.navce).write();
    put(" undefined ==> stopped");
    stop(DRAVIK_EXIT_IO);
  }
  if (s.nemsh == 0) {
    put(" nr. of elements not set ==> from b.g., ...");
  } else if (s.nemsh > 0) {
    (say(" nr. of elements desired: ") << s.nemsh).write();
  } else {
    put(" error in inbound:");
    (say(" nr. of elements desired: ") << s.nemsh).write();
    put(" wrong/undefined ==> stopped");
    stop(DRAVIK_EXIT_IO);
  }
  return true;
}

void header(GgenReader& r, GgenCounts& c, bool echo) {
  std::string first;
  r.check(r.list().title(&first));
  if (echo) {
    first.resize(80, ' ');
    put(first);
  }
  r.title();
  int kdimn = 0;
  r.record(kdimn, c.npoli, c.nline, c.nsurf);
  put(" reading in a surface definition file with:");
  (say(" npoli= ") << c.npoli).write();
  (say(" nline= ") << c.nline).write();
  (say(" nsurf= ") << c.nsurf).write();
  if (c.npoli < 0 || c.nline < 0 || c.nsurf < 0) {
    put("  ## ERROR: NEGATIVE COUNT OF POINTS, LINES OR SURFACES ");
    stop(DRAVIK_EXIT_IO);
  }
}

// The entries of a packed line or surface record and their range (signed: either sign).
struct PackedKind {
  const char *id, *count, *negative, *entry, *outside;
  int top;
  bool signed_entries;
};

// One packed record: itype, n, then the n entries, checked; a record past the capacity is read
// and checked, not kept. The position after it.
long pack_record(GgenReader& r, int i, long next, int cap, int* l1, const PackedKind& kind) {
  int jnum = 0, itype = 0, n = 0;
  r.record(jnum, itype, n);
  if (n < 0) index_error(kind.id, i, kind.count, n, kind.negative);
  const bool keep = next + 2 + n - 1 <= cap;
  if (keep) l1[next - 1] = itype, l1[next] = n;
  for (int k = 0; k < n; ++k) {
    int e = 0;
    r.value(e);
    const long a = kind.signed_entries ? std::abs(static_cast<long>(e)) : e;
    if (a < 1 || a > kind.top) index_error(kind.id, i, kind.entry, e, kind.outside);
    if (keep) l1[next + 1 + k] = e;
  }
  return next + 2 + n;
}

// Reads the whole file from channel 40 into the tables; the caller closes the channel.
void read_generator_input(const GgenShapes& sh, const GgenTables& t, GgenCounts& c, GgenTail& s) {
  if (sh.ndimn < 1 || sh.nnode < 1 || sh.nremi < 0 || sh.nungg < 0 || sh.nusou < 14) {
    put("  ## ERROR: INBOUND: RECORD SHAPES TOO SMALL FOR THE FILE ");
    stop(DRAVIK_EXIT_USAGE);
  }
  GgenReader r(input_channel());
  header(r, c, true);
  bool over = false;
  if (c.npoli > t.mpoli) over = true, capacity_edit("mpoli", c.npoli, t.mpoli);
  if (c.nline > t.mline) over = true, capacity_edit("mline", c.nline, t.mline);
  if (c.nsurf > t.msurf) over = true, capacity_edit("msurf", c.nsurf, t.msurf);
  if (over) help_and_stop();

  (say(" reading coordinates") << sh.ndimn).write();
  r.title();
  r.numbered(c.npoli, sh.ndimn, t.cooli);

  // Lines, packed: itype, nppli, the points. Past the capacity the rest is counted, not kept.
  put(" reading lines");
  r.title();
  long next = 1;
  const PackedKind line_kind{" input error for iline=",
                             " specified nppli=",
                             " is a negative number of points !",
                             " specified ipoli=",
                             " is outside the range of points !",
                             c.npoli,
                             false};
  for (int i = 1; i <= c.nline; ++i) {
    next = pack_record(r, i, next, t.mstol, t.llin1, line_kind);
    t.llin2[i - 1] = static_cast<int>(std::min<long>(next, t.mstol + 1));
  }
  if (next - 1 > t.mstol) {
    capacity_edit("mstol", next, t.mstol);
    help_and_stop();
  }
  c.nstol = c.nline > 0 ? static_cast<int>(next) : 1;

  if (c.nsurf != 0) {
    put(" reading surfaces");
    r.title();
    Table<int, 4> bsurf(t.bsurf);
    int ndomx = 0;
    next = 1;
    const PackedKind surface_kind{" input error for isurf=",
                                  " specified nlssu=",
                                  " is a negative number of lines !",
                                  " specified iline=",
                                  " is outside the range of lines !",
                                  c.nline,
                                  true};
    for (int i = 1; i <= c.nsurf; ++i) {
      next = pack_record(r, i, next, t.mstos, t.lsur1, surface_kind);
      t.lsur2[i - 1] = static_cast<int>(std::min<long>(next, t.mstos + 1));
      for (int j = 1; j <= 3; ++j) r.value(bsurf(j, i));
      r.value(t.bsubl[2 * i - 2]);
      r.value(t.bsubl[2 * i - 1]);
      r.value(t.rsubl[i - 1]);
      r.value(t.bsudo[2 * i - 2]);
      r.value(t.bsudo[2 * i - 1]);
      for (int j = 0; j < 2; ++j)
        ndomx = std::max(ndomx, static_cast<int>(std::min<long>(
                                    std::abs(static_cast<long>(t.bsudo[2 * i - 2 + j])), INT_MAX)));
    }
    if (next - 1 > t.mstos) {
      capacity_edit("mstos", next, t.mstos);
      help_and_stop();
    }
    c.nstos = static_cast<int>(next);
    if (ndomx > t.mdomn) {
      capacity_edit("mdomn", ndomx, t.mdomn);
      stop(DRAVIK_EXIT_BUFFER);
    }
  }

  // Lines and points with special conditions: one column per record, as many as the lines and
  // points the tables were made for.
  std::fill_n(t.blibe, c.nline, 0);
  std::fill_n(t.rlibe, 5 * static_cast<size_t>(c.nline), 0.0);
  r.title();
  const int nbcol = r.count("LINES WITH SPECIAL B.C. ");
  (say(" reading ") << nbcol << " lines with special b.c.").write();
  if (nbcol > t.mline)
    index_error(" input error for nbcol=", nbcol, " columns of bline=", t.mline,
                " are fewer than the records !");
  if (nbcol != 0) {
    r.title();
    for (int k = 1; k <= nbcol; ++k) {
      int* bl = t.bline + 4 * (k - 1);
      r.record(bl[0], bl[1], bl[2], bl[3]);
      const int L = bl[0];
      if (L < 1 || L > c.nline)
        index_error(" input error for ibcol=", k, " specified iline=", L,
                    " is outside the range of lines !");
      r.value(t.blibe[L - 1]);
      for (int j = 0; j < 5; ++j) r.value(t.rlibe[5 * (L - 1) + j]);
    }
  }
  c.nbcol = nbcol + 1;
  r.title();
  const int nbcop = r.count("POINTS WITH SPECIAL B.C. ");
  (say(" reading ") << nbcop << " points with special b.c.").write();
  if (nbcop > t.mpoli)
    index_error(" input error for nbcop=", nbcop, " columns of bendp=", t.mpoli,
                " are fewer than the records !");
  if (nbcop != 0) {
    r.title();
    for (int k = 1; k <= nbcop; ++k) {
      int* bp = t.bendp + 4 * (k - 1);
      r.record(bp[0], bp[1], bp[2], bp[3]);
    }
  }
  c.nbcop = nbcop + 1;

  const double unset = 1e12;
  rfilvc_s(&c.npoli, t.displ, &unset);
  read_sizes(r, " reading point element-size parameters",
             " input error for idspo=", " specified ipoli=", " is outside the range of points !",
             c.npoli, t.displ);
  rfilvc_s(&c.nline, t.disli, &unset);
  read_sizes(r, " reading line element-size parameters",
             " input error for idsli=", " specified iline=", " is outside the range of lines !",
             c.nline, t.disli);
  if (c.nsurf != 0) {
    rfilvc_s(&c.nsurf, t.dissu, &unset);
    read_sizes(r, " reading surface element-size parameters", " input error for idssu=",
               " specified isurf=", " is outside the range of surfaces !", c.nsurf, t.dissu);
  }
  rfilvc_s(&t.mdomn, t.disdo, &unset);
  if (c.nsurf != 0)
    read_sizes(r, " reading domain element-size parameters",
               " input error for idsdo=", " specified idomn=", " is outside the range of domains !",
               t.mdomn, t.disdo);

  int nfdsc = 0;
  if (c.nsurf != 0) {
    r.title();
    r.record(nfdsc);
    if (nfdsc > t.mfdsc) {
      capacity_edit("mfdsc", nfdsc, t.mfdsc);
      help_and_stop();
    }
    if (nfdsc > 0) {
      (say(" reading ") << nfdsc << " discrete surface faces").write();
      r.title();
      for (int k = 0; k < nfdsc; ++k) {
        int jfdsc = 0;
        int* bf = t.bfdsc + 4 * k;
        r.record(jfdsc, bf[0], bf[1], bf[2], bf[3]);
      }
    }
  }
  c.nfdsc = std::max(nfdsc, 0) + 1;

  r.title();
  r.title();
  r.record(c.neleb, c.npoib);
  put(" reading in a background grid file with:");
  (say(" neleb=") << c.neleb).write();
  (say(" npoib=") << c.npoib).write();
  if (c.neleb < 0 || c.npoib < 0) {
    put("  ## ERROR: NEGATIVE COUNT OF BACKGROUND ELEMENTS OR POINTS ");
    stop(DRAVIK_EXIT_IO);
  }
  const char* kCur14 = "                                      current:";
  over = false;
  if (c.neleb > t.meleb)
    over = true, capacity(" please increase meleb/melbg, needed at least:", c.neleb, 8, kCur14,
                          t.meleb, kRecompile);
  if (c.npoib > t.mpoib)
    over = true, capacity(" please increase mpoib/mpobg, needed at least:", c.npoib, 8, kCur14,
                          t.mpoib, kRecompile);
  if (over) stop(DRAVIK_EXIT_BUFFER);
  std::fill_n(t.inremb, static_cast<size_t>(sh.nremi) * t.meleb, 0);
  r.title();
  put(" reading intmab");
  r.numbered(c.neleb, sh.nnode, t.intmab);
  put(" reading coorb");
  r.title();
  r.numbered(c.npoib, sh.ndimn, t.coorb);
  put(" reading unknb");
  r.title();
  r.numbered(c.npoib, sh.nungg, t.unknb);

  r.title();
  const int nsoub = r.count("BACKGROUND SOURCES ");
  put(" reading in a background source file with:");
  (say(" nsoub=") << nsoub).write();
  if (nsoub > t.msoub) {
    capacity(" please increase msoub/msobg, needed at least:", nsoub, 8, kCur14, t.msoub,
             kRecompile);
    stop(DRAVIK_EXIT_BUFFER);
  }
  if (nsoub != 0) {
    put(" reading sourb");
    r.title();
    for (int k = 0; k < nsoub; ++k) {
      int js = 0;
      r.begin();
      r.value(js);
      for (int j = 0; j < 14; ++j) r.value(t.sourb[static_cast<size_t>(sh.nusou) * k + j]);
      r.value(t.lsoub[2 * k]);
      r.value(t.lsoub[2 * k + 1]);
    }
  }
  c.nsoub = nsoub + 1;

  s = GgenTail{};
  read_tail(r.list(), sh, t, c, s, true);
}

// The counts the sizing pass derives capacities from.
struct GgenSizes {
  int npoli = 0, nline = 0, nsurf = 0, maxpl = 0, nfdsc = 1, npoib = 0, nsoub = 1, irans = 0;
  int nemsh = 0;
};

void too_long(const char* what, int index, int n) {
  (say(what) << index).write();
  (say(" please increase mppli, needed: ") << n).write();
  (say("                       current: ") << kMppli).write();
  put(" ==> stopped");
  stop(DRAVIK_EXIT_BUFFER);
}

void skip_size_section(GgenReader& r, const char* announce) {
  r.title();
  const int n = r.count("SIZE RECORDS ");
  if (n == 0) return;
  put(announce);
  r.title();
  r.skip(n, 2, 1);
}

void size_generator_input(GgenSizes& z) {
  GgenReader r(input_channel());
  GgenCounts c;
  header(r, c, false);
  z.npoli = c.npoli, z.nline = c.nline, z.nsurf = c.nsurf;
  put(" reading coordinates");
  r.title();
  r.skip(c.npoli, 1, 3);
  put(" reading lines");
  r.title();
  int iv = 0;
  for (int i = 1; i <= c.nline; ++i) {
    int jline = 0, itype = 0, nppli = 0;
    r.record(jline, itype, nppli);
    if (nppli > kMppli) too_long(" error in arr_sizeggen: for iline= ", i, nppli);
    for (int k = 0; k < nppli; ++k) r.value(iv);
    z.maxpl = std::max(z.maxpl, nppli);
  }
  if (c.nsurf != 0) {
    put(" reading surfaces");
    r.title();
    for (int i = 1; i <= c.nsurf; ++i) {
      int jsurf = 0, itype = 0, nlssu = 0, b1 = 0, b2 = 0;
      double rsubl = 0;
      r.record(jsurf, itype, nlssu);
      if (nlssu > kMppli) too_long(" error in arr_sizeggen: for isurf= ", i, nlssu);
      for (int k = 0; k < nlssu + 3; ++k) r.value(iv);
      r.value(b1);
      r.value(b2);
      r.value(rsubl);
      r.value(iv);
      r.value(iv);
      if (b1 > 0 && b2 > 0 && rsubl >= 1.0) z.irans = 1;
    }
  }
  // Section 5 records are taken as their first four integers; the rest of their line goes.
  r.title();
  const int nbcol = r.count("LINES WITH SPECIAL B.C. ");
  (say(" reading ") << nbcol << " lines with special b.c.").write();
  if (nbcol != 0) r.title(), r.skip(nbcol, 4, 0);
  r.title();
  const int nbcop = r.count("POINTS WITH SPECIAL B.C. ");
  (say(" reading ") << nbcop << " points with special b.c.").write();
  if (nbcop != 0) r.title(), r.skip(nbcop, 4, 0);
  skip_size_section(r, " reading point element-size parameters");
  skip_size_section(r, " reading line element-size parameters");
  if (c.nsurf != 0) {
    skip_size_section(r, " reading surface element-size parameters");
    skip_size_section(r, " reading domain element-size parameters");
    r.title();
    int nfdsc = 0;
    r.record(nfdsc);
    if (nfdsc > 0) {
      (say(" reading ") << nfdsc << " discrete surface faces").write();
      r.title();
      r.skip(nfdsc, 5, 0);
    }
    z.nfdsc = std::max(nfdsc, 0) + 1;
  }
  r.title();
  r.title();
  int neleb = 0;
  r.record(neleb, z.npoib);
  put(" reading in a background grid file with:");
  (say(" neleb=") << neleb).write();
  (say(" npoib=") << z.npoib).write();
  r.title();
  r.skip(neleb, 5, 0);
  put(" reading coorb");
  r.title();
  r.skip(z.npoib, 1, 3);
  put(" reading unknb");
  r.title();
  r.skip(z.npoib, 1, 13);
  r.title();
  const int nsoub = r.count("BACKGROUND SOURCES ");
  put(" reading in a background source file with:");
  (say(" nsoub=") << nsoub).write();
  if (nsoub != 0) {
    put(" reading sourb");
    r.title();
    r.skip(nsoub, 3, 14);
  }
  z.nsoub = nsoub + 1;
  // The tail is walked with scratch tables: only the desired number of elements is kept.
  GgenTail s;
  GgenTables none{};
  if (read_tail(r.list(), GgenShapes{}, none, c, s, false)) z.nemsh = s.nemsh;
}

// Reads the whole file open on channel 40 into the caller's tables, then closes it.
void read_generator_file(const GgenShapes& sh, const GgenTables& t, GgenCounts& c, GgenTail& s) {
  dravik::run_entry(
      [&] {
        read_generator_input(sh, t, c, s);
        close_input();
        put(kStars43);
        put(" finished reading grid generation input file");
        put(kStars43);
        if (c.npoli >= 1) {
          const int rows = std::min(sh.ndimn, 3);
          double bb[6];
          getbb(&sh.ndimn, &c.npoli, t.cooli, bb);
          put(" extent of dravik.inp.ggen coordinates read in:");
          const char* labels[] = {" xmin,xmax= ", " ymin,ymax= ", " zmin,zmax= "};
          for (int j = 0; j < rows; ++j)
            put(labels[j] + dravik::ffmt::E(bb[2 * j], 15, 5) +
                dravik::ffmt::E(bb[2 * j + 1], 15, 5));
        }
      },
      [] { close_input(); });
}

}  // namespace ggen

bool generator_input_open() { return ggen::ggen_input().file != nullptr; }

}  // namespace dravik::detail

extern "C" {

void rfilvc_s(const int* n, double* rva, const double* rc) { rfilvc(n, rva, rc); }

void wrt_ggenparaform(const int* ichan) {
  FILE* out = *ichan == 6 ? stdout : dravik::detail::flow_channel(*ichan);
  if (out == nullptr) return;
  const char* stars = " ***************************************************";
  for (const char* line :
       {" ", stars, " format for file: ggen.inp.para", stars, " ", " CARD 1: title line",
        " CARD 2: mpoli,mline,msurf,mtrsf,mfdsc   (5*integer)", " CARD 3: title line",
        " CARD 4: mboun,mpoin                     (2*integer)", " CARD 5: title line",
        " CARD 6: irans,ihref,icart,iquad,ibrik   (5*integer)", " CARD 7: title line",
        " CARD 8: mpoib,msoub                     (2*integer)", " ", stars}) {
    std::fputs(line, out);
    std::fputc('\n', out);
  }
}

void arr_sizeggen(const int* nfrun, int* mpoli, int* mline, int* msurf, int* mtrsf, int* mfdsc,
                  int* irans, int* nemsh, const int* iopen, int* mpoib, int* msoub) {
  using namespace dravik::detail::ggen;
  *irans = 0;
  dravik::run_entry(
      [&] {
        if (*iopen != 0) {
          close_input();
          char base[80], name[81];
          std::memset(base, ' ', 80);
          std::memcpy(base, "dravik.inp.ggen", 15);
          const int one = 1;
          formfname(name, base, &one, &one, nfrun);
          int len = 0;
          nameleng(name, &len);
          ggen_input().name.assign(name, static_cast<size_t>(len));
          ggen_input().file = std::fopen(ggen_input().name.c_str(), "rb");
          if (ggen_input().file == nullptr) {
            put(" could not find grid generation input file");
            put(" in dravik.inp.ggen");
            if (*nfrun > 0) (say(" for instantiation/run: ") << *nfrun).write();
            put(" please specify file dravik.inp.ggen");
            put(" ==> stopped");
            stop(DRAVIK_EXIT_IO);
          }
        }
        std::rewind(input_channel());
        GgenSizes z;
        size_generator_input(z);
        std::rewind(ggen_input().file);
        *mpoli = z.npoli + 1000;
        *mline = z.nline + 200;
        *msurf = z.nsurf + 100;
        *mtrsf = 4 * z.maxpl;
        *mfdsc = z.nfdsc + 100;
        *irans = z.irans;
        *mpoib = z.npoib + 10;
        *msoub = z.nsoub + 10;
        *nemsh = z.nemsh;
        (say(" exiting arr_sizeggen: mpoli= ") << *mpoli).write();
        const char* pad = "                       ";
        const std::pair<const char*, int> rows[] = {
            {"mline= ", *mline}, {"msurf= ", *msurf}, {"mtrsf= ", *mtrsf}, {"mfdsc= ", *mfdsc},
            {"irans= ", *irans}, {"mpoib= ", *mpoib}, {"msoub= ", *msoub}, {"nemsh= ", *nemsh}};
        for (const auto& [label, v] : rows) (say((pad + std::string(label)).c_str()) << v).write();
      },
      [] { close_input(); });
}

}  // extern "C"

extern "C" void inbound(
    const int* ndimn, const int* nnode, const int* nremi, const int* nungg, const int* nusou,
    const int* mpoli, const int* mline, const int* mstol, int* npoli, int* nline, int* nstol,
    int* nbcop, int* nbcol, int* llin1, int* llin2, int* bendp, int* bline, int* blibe,
    double* cooli, double* rlibe, const int* msurf, const int* mstos, int* nsurf, int* nstos,
    const int* mdomn, int* bsurf, int* lsur1, int* lsur2, int* bsubl, int* bsudo, double* rsubl,
    const int* mfdsc, int* nfdsc, int* bfdsc, const int* meleb, const int* mpoib, const int* msoub,
    int* neleb, int* npoib, int* nsoub, int* intmab, int* inremb, double* coorb, double* unknb,
    int* lsoub, double* sourb, double* displ, double* disli, double* dissu, double* disdo,
    double* cincr, double* cfacl, int* nhref, int* nimpp, int* nblow, double* cfblw, int* ntblw,
    int* ncrsu, int* ncrsv, double* toscc, double* tolo5, double* tolo6, double* tolo7,
    double* tolo10, int* nblmn, int* nforo, const int* mpdef, int* npdef, int* lpdef, double* rpdef,
    const int* msrev, int* nsrev, int* lsrev, double* rsrev, int* nmxre, double* anref,
    double* dmibg, double* dmabg, double* cinbg, int* nedbg, double* ardbg1, double* drdbg1,
    double* ardbg2, double* drdbg2, int* niask, int* ncart, double* dcart, int* navce, int* nemsh) {
  using namespace dravik::detail::ggen;
  const GgenShapes sh{
      .ndimn = *ndimn, .nnode = *nnode, .nremi = *nremi, .nungg = *nungg, .nusou = *nusou};
  const GgenTables t{.mpoli = *mpoli,
                     .mline = *mline,
                     .mstol = *mstol,
                     .msurf = *msurf,
                     .mstos = *mstos,
                     .mdomn = *mdomn,
                     .mfdsc = *mfdsc,
                     .meleb = *meleb,
                     .mpoib = *mpoib,
                     .msoub = *msoub,
                     .mpdef = *mpdef,
                     .msrev = *msrev,
                     .llin1 = llin1,
                     .llin2 = llin2,
                     .bendp = bendp,
                     .bline = bline,
                     .blibe = blibe,
                     .bsurf = bsurf,
                     .lsur1 = lsur1,
                     .lsur2 = lsur2,
                     .bsubl = bsubl,
                     .bsudo = bsudo,
                     .bfdsc = bfdsc,
                     .intmab = intmab,
                     .inremb = inremb,
                     .lsoub = lsoub,
                     .lpdef = lpdef,
                     .lsrev = lsrev,
                     .cooli = cooli,
                     .rlibe = rlibe,
                     .rsubl = rsubl,
                     .coorb = coorb,
                     .unknb = unknb,
                     .sourb = sourb,
                     .displ = displ,
                     .disli = disli,
                     .dissu = dissu,
                     .disdo = disdo,
                     .rpdef = rpdef,
                     .rsrev = rsrev};
  GgenCounts c;
  GgenTail s;
  read_generator_file(sh, t, c, s);
  *npoli = c.npoli, *nline = c.nline, *nstol = c.nstol, *nbcop = c.nbcop, *nbcol = c.nbcol;
  *nsurf = c.nsurf, *nstos = c.nstos, *nfdsc = c.nfdsc, *neleb = c.neleb, *npoib = c.npoib;
  *nsoub = c.nsoub, *npdef = c.npdef, *nsrev = c.nsrev;
  *nhref = s.nhref, *cfacl = s.cfacl, *cincr = s.cincr, *nimpp = s.nimpp, *nblow = s.nblow;
  *cfblw = s.cfblw, *ntblw = s.ntblw, *ncrsu = s.ncrsu, *ncrsv = s.ncrsv, *toscc = s.toscc;
  *tolo5 = s.tolo5, *tolo6 = s.tolo6, *tolo7 = s.tolo7, *tolo10 = s.tolo10, *nblmn = s.nblmn;
  *nforo = s.nforo, *nmxre = s.nmxre, *anref = s.anref, *dmibg = s.dmibg, *dmabg = s.dmabg;
  *cinbg = s.cinbg, *nedbg = s.nedbg, *ardbg1 = s.ardbg1, *drdbg1 = s.drdbg1;
  *ardbg2 = s.ardbg2, *drdbg2 = s.drdbg2, *niask = s.niask, *ncart = s.ncart, *dcart = s.dcart;
  *navce = s.navce, *nemsh = s.nemsh;
}
