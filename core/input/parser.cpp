#include "core/input/parser.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/cad/user_cad.h"
#include "core/foundation/exit.h"
#include "core/foundation/processes.h"
#include "core/input/command_line.h"
#include "core/input/messages.h"
#include "core/input/option_ranges.h"
#include "core/input/output_checks.h"
#include "kovala/kovala.h"
#include "trellio/file_names.h"
#include "utils/tuple_list.h"

namespace {

using P = DravikParser;

// ---------------------------------------------------------------------------------------------
// Value readers. Numbers are read from the start of the word; a word without one gives 0.

int read_int(const char* w) {
  errno = 0;
  long v = strtol(w, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int read_abs_int(const char* w) {
  long long v = strtoll(w, nullptr, 10);
  if (v < 0) v = v == LLONG_MIN ? LLONG_MAX : -v;
  return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

double read_real(const char* w) {
  double v = strtod(w, nullptr);
  return std::isnan(v) ? 0.0 : v;  // "nan" is no number a size or factor can take
}

// A real truncated toward zero to an int, saturated instead of overflowing.
int truncate_to_int(double v) {
  if (!(v < static_cast<double>(INT_MAX))) return INT_MAX;
  if (!(v > static_cast<double>(INT_MIN))) return INT_MIN;
  return static_cast<int>(v);
}

// ---------------------------------------------------------------------------------------------
// The option table.

struct Cursor {
  P& o;
  int i;
  int argc;
  char** argv;
  bool has_next() const { return i + 1 < argc; }
  const char* next() const { return argv[i + 1]; }
};

// What a handler did with the words: how many it consumed, or one of these.
constexpr int kStop = -1;     // parsing ends here
constexpr int kNotTaken = 0;  // the entry's guard refused the word

enum class Value {
  none,             // a switch or a row with its own rules
  name,             // a file name, duplicated into the record
  integer,          // leading integer
  abs_int,          // |integer|
  real,             // leading real
  abs_real,         // |real|
  gradation,        // |real| raised to at least 1
  unit,             // real limited to [0, 1]
  int_of_real,      // the real truncated to an integer
  abs_int_as_real,  // |integer| stored as a real
  int_list,
  real_list,
};

struct Entry;
using Handler = int (*)(Cursor&, const Entry&);

struct Entry {
  const char* word;
  Value value;
  const char* missing;  // buffered when the value is missing (null: stop silently)
  Handler rule;         // rows with their own rules (null: the value reader does it all)
  char* P::*name = nullptr;
  char* P::*guard = nullptr;  // a name option is taken only while this field is null
  int P::*ifield = nullptr;
  double P::*dfield = nullptr;
  int ivalue = 0;
  double dvalue = 0.0;
  int* P::*ilist = nullptr;
  double* P::*dlist = nullptr;
  const char* alt = nullptr;  // second message of the rows that have one
  // What a row with its own rules reads after its word, for the check of a word list: taken
  // values of kind taken_kind, the last `optional` of them only when the next word can be one.
  Value taken_kind = Value::none;
  int taken = 0;
  bool optional = false;
};

// Table builders.
Entry name_opt(const char* w, char* P::*f, const char* missing, char* P::*guard) {
  Entry e{w, Value::name, missing, nullptr};
  e.name = f;
  e.guard = guard;
  return e;
}
Entry name_opt(const char* w, char* P::*f, const char* missing) {
  return name_opt(w, f, missing, f);
}
Entry set_int(const char* w, int P::*f, int v) {
  Entry e{w, Value::none, nullptr, nullptr};
  e.ifield = f;
  e.ivalue = v;
  return e;
}
Entry set_real(const char* w, double P::*f, double v) {
  Entry e{w, Value::none, nullptr, nullptr};
  e.dfield = f;
  e.dvalue = v;
  return e;
}
Entry int_opt(const char* w, Value kind, int P::*f, const char* missing = nullptr) {
  Entry e{w, kind, missing, nullptr};
  e.ifield = f;
  return e;
}
Entry real_opt(const char* w, Value kind, double P::*f, const char* missing = nullptr) {
  Entry e{w, kind, missing, nullptr};
  e.dfield = f;
  return e;
}
Entry int_list(const char* w, int* P::*l, int P::*n, const char* missing = nullptr) {
  Entry e{w, Value::int_list, missing, nullptr};
  e.ilist = l;
  e.ifield = n;
  return e;
}
Entry real_list(const char* w, double* P::*l, int P::*n, const char* missing) {
  Entry e{w, Value::real_list, missing, nullptr};
  e.dlist = l;
  e.ifield = n;
  return e;
}
Entry rule(const char* w, Handler h, const char* missing = nullptr, Value v = Value::none) {
  return Entry{w, v, missing, h};
}
// A rule row that reads `count` values of one kind, the last only when it can be one.
Entry rule_taking(const char* w, Handler h, Value kind, int count, bool optional) {
  Entry e{w, Value::none, nullptr, h};
  e.taken_kind = kind;
  e.taken = count;
  e.optional = optional;
  return e;
}

void replace_name(char*& field, const char* word) {
  char* copy = strdup(word);
  if (copy == nullptr) return;
  free(field);
  field = copy;
}

// ---------------------------------------------------------------------------------------------
// List values such as "1,3-5 150" or "0.5,2". A list is taken whole or refused whole, since
// per-field lists match values to fields by position; a refused one leaves the earlier list.

void report_refused_list(P& o, const Entry& e, const dravik::detail::ListRefusal& why) {
  if (why.token != nullptr) {
    dravik_pprintf(&o, "  ## ERROR: DRAVIK: PARSER: %s VALUE %.*s CANNOT BE READ, IGNORED \n",
                   e.word, static_cast<int>(why.length), why.token);
  } else {
    dravik_pprintf(&o,
                   "  ## ERROR: DRAVIK: PARSER: %s LIST TOO LONG (%lld VALUES, AT MOST %lld), "
                   "IGNORED \n",
                   e.word, why.total, static_cast<long long>(UTI_MAX_LIST_VALUES));
  }
}

void store_int_list(P& o, const Entry& e, const char* w) {
  int* list = nullptr;
  int n = 0;
  dravik::detail::ListRefusal why;
  if (!dravik::detail::read_int_list(w, &list, &n, &why)) return report_refused_list(o, e, why);
  free(o.*e.ilist);  // a repeated option replaces the earlier list
  o.*e.ilist = list;
  o.*e.ifield = n;
}

void store_real_list(P& o, const Entry& e, const char* w) {
  double* list = nullptr;
  int n = 0;
  dravik::detail::ListRefusal why;
  if (!dravik::detail::read_real_list(w, &list, &n, &why)) return report_refused_list(o, e, why);
  free(o.*e.dlist);
  o.*e.dlist = list;
  o.*e.ifield = n;
}

// Stores the value word of a value option (its presence is checked by the caller).
void store_value(P& o, const Entry& e, const char* w) {
  switch (e.value) {
    case Value::name:
      replace_name(o.*e.name, w);
      break;
    case Value::integer:
      o.*e.ifield = read_int(w);
      break;
    case Value::abs_int:
      o.*e.ifield = read_abs_int(w);
      break;
    case Value::real:
      o.*e.dfield = read_real(w);
      break;
    case Value::abs_real:
      o.*e.dfield = std::fabs(read_real(w));
      break;
    case Value::gradation:
      o.*e.dfield = std::fmax(std::fabs(read_real(w)), 1.0);
      break;
    case Value::unit:
      o.*e.dfield = std::fmin(std::fmax(read_real(w), 0.0), 1.0);
      break;
    case Value::int_of_real:
      o.*e.ifield = truncate_to_int(read_real(w));
      break;
    case Value::abs_int_as_real:
      o.*e.dfield = read_abs_int(w);
      break;
    case Value::int_list:
      store_int_list(o, e, w);
      break;
    case Value::real_list:
      store_real_list(o, e, w);
      break;
    case Value::none:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Rows with their own rules.

int rule_input(Cursor& c, const Entry& e) {
  if (c.o.*e.name != nullptr) return kNotTaken;
  if (!c.has_next()) {
    dravik_pprintf(&c.o, "%s", e.alt);
    return kStop;
  }
  if (!isParameter(c.next())) {
    dravik_pprintf(&c.o, "%s", e.missing);
    return 1;
  }
  replace_name(c.o.*e.name, c.next());
  return 2;
}

Entry input_opt(const char* w, char* P::*f, const char* next_is_option, const char* last_word) {
  Entry e{w, Value::none, next_is_option, rule_input};
  e.name = f;
  e.alt = last_word;
  // The parse drops the word without a name after it: the check asks for one.
  e.taken_kind = Value::name;
  e.taken = 1;
  return e;
}

int rule_htar(Cursor& c, const Entry&) {
  c.o.htar = 1;
  if (!c.has_next()) return kStop;
  if (isParameter(c.next())) {
    const double v = read_real(c.next());
    if (v > 0.0) {
      c.o.htar = 2;
      c.o.htarVal = v;
      return 2;
    }
  }
  return 1;
}

// -bl-freeze and -bl-met-freeze: 1, or the count that follows.
int rule_freeze(Cursor& c, const Entry& e) {
  c.o.*e.ifield = 1;
  if (!c.has_next()) return kStop;
  if (!isParameter(c.next())) return 1;
  c.o.*e.ifield = read_int(c.next());
  return 2;
}

Entry freeze_opt(const char* w, int P::*f) {
  Entry e{w, Value::none, nullptr, rule_freeze};
  e.ifield = f;
  e.taken_kind = Value::integer;
  e.taken = 1;
  e.optional = true;
  return e;
}

int rule_grow_factor(Cursor& c, const Entry&) {
  const double v = read_real(c.next());
  if (v < 1.0) {
    dravik_pprintf(&c.o,
                   "  ## WARNING: DRAVIK: PARSER: INVALID LAYER GROWING RATIO PROVIDED, SHOULD BE "
                   ">= 1 AND IS %lg \n",
                   v);
    c.o.blFac = 1.0;
  } else {
    c.o.blFac = v;
  }
  return 2;
}

int rule_numdom(Cursor& c, const Entry&) {
  if (c.i + 2 >= c.argc) return 1;
  const int a = read_int(c.argv[c.i + 1]);
  const int b = read_int(c.argv[c.i + 2]);
  c.o.NumDom[0] = a < b ? a : b;
  c.o.NumDom[1] = a < b ? b : a;
  return 3;
}

// The partitioning methods -split-with names: the mode each sets, and whether it keeps the
// input order.
struct SplitMethod {
  const char* name;
  int mode;
  bool natural;
};
constexpr SplitMethod kSplitMethods[] = {{"hilbert", 1, false},
                                         {"natural", 1, true},
                                         {"bfs", 2, false},
                                         {"bfs-restart", 3, false},
                                         {"tet-ref", 4, false}};
#define SPLIT_METHODS "hilbert, natural, bfs, bfs-restart OR tet-ref"

const SplitMethod* split_method(const char* m) {
  for (const SplitMethod& k : kSplitMethods)
    if (strcmp(m, k.name) == 0) return &k;
  return nullptr;
}

int rule_split_with(Cursor& c, const Entry&) {
  const char* m = c.next();
  if (const SplitMethod* k = split_method(m)) {
    c.o.SmpMod = k->mode;
    if (k->natural) c.o.NoSort = 1;
  } else {
    dravik_pprintf(&c.o, "  ## WARNING: DRAVIK: PARSER: UNKNOWN PARTITIONNING METHOD %s\n", m);
  }
  return 2;
}

int rule_allprocs(Cursor& c, const Entry&) {
  c.o.nproc = GetNumberOfCores();
  return 1;
}

int rule_wucad(Cursor&, const Entry&) {
  // The run was asked for the file: without it, it ends as a failed write.
  dravik::raise_exit(dravik_writeUCad() == 1 ? DRAVIK_EXIT_NORMAL : DRAVIK_EXIT_IO);
}

int rule_ucad(Cursor& c, const Entry&) {
  if (c.o.ucad != 0) return kNotTaken;
  if (!c.has_next()) {
    dravik_pprintf(&c.o,
                   "  ## WARNING: DRAVIK: PARSER: NO USER-FUNCTION GIVEN FOR -ucad option \n");
    return kStop;
  }
  // The name is kept either way: a run refuses a library it was named and could not open.
  replace_name(c.o.UcadNam, c.next());
  if (dravik_openUCad(c.next()) == 1) {
    c.o.ucad = 1;
  } else {
    dravik_pprintf(&c.o, "  ## WARNING: DRAVIK: CANNOT OPEN/LOCATE USER CAD LIBRARY %s \n\n",
                   c.next());
  }
  return 2;
}

// The record keeps the boundary-layer data file name in a fixed field: a longer name is
// refused rather than cut, since a cut name would silently name another file.
int rule_bl_data(Cursor& c, const Entry&) {
  const char* w = c.next();
  const size_t len = strlen(w);
  if (len >= DRAVIK_BLDATA_SIZE) {
    dravik_pprintf(&c.o,
                   "  ## ERROR: DRAVIK: PARSER: -bl-data FILE NAME TOO LONG (%zu CHARACTERS, AT "
                   "MOST %d), IGNORED \n",
                   len, DRAVIK_BLDATA_SIZE - 1);
    return 2;
  }
  memcpy(c.o.BLDataFileName, w, len + 1);
  return 2;
}

int rule_hnor(Cursor& c, const Entry& e) {
  if (e.value == Value::real) {
    c.o.hnor = read_real(c.next());
    c.o.HnorSet = 1;
    return 2;
  }
  c.o.hnor = e.dvalue;
  c.o.HnorSet = 1;
  return 1;
}

Entry hnor_rule(const char* w, double v) {
  Entry e{w, Value::none, nullptr, rule_hnor};
  e.dvalue = v;
  return e;
}

int rule_no_ridges(Cursor& c, const Entry&) {
  c.o.RdgLin = 0;
  c.o.RdgSrf = 0;
  return 1;
}

int rule_module(Cursor& c, const Entry& e) {
  c.o.Module = e.ivalue;
  if (e.ivalue != 2) {
    c.o.nrm = 1.0;
    c.o.cmp = 100.0;
  }
  return 1;
}

Entry module_opt(const char* w, int module) {
  Entry e{w, Value::none, nullptr, rule_module};
  e.ivalue = module;
  return e;
}

int rule_optim(Cursor& c, const Entry& e) {
  c.o.Optim |= e.ivalue;  // a repeated word asks for the same part again
  return 1;
}

Entry optim_opt(const char* w, int add) {
  Entry e{w, Value::none, nullptr, rule_optim};
  e.ivalue = add;
  return e;
}

// ---------------------------------------------------------------------------------------------

#define W "  ## WARNING: DRAVIK: PARSER: "

const char* const kNoFileName = W "NO FILE NAME GIVEN \n";
const char* const kNoFileNameLast = "  ## WARNING : DRAVIK: PARSER: NO FILE NAME GIVEN \n";
const char* const kNoInsertName = W "NO FILE NAME GIVEN FOR INSERTION\n";
const char* const kNoInsertNameLast =
    "  ## WARNING : DRAVIK: PARSER: NO FILE NAME GIVEN FOR INSERTION\n";
const char* const kNoMetric = W "NO METRIC SOLUTION FILE NAME GIVEN \n";
const char* const kNoPerLine = W "NO LINE PERIODIC FILE PARAMETER GIVEN \n";
const char* const kNoMaxSize = W "NO MAXIMAL SIZE GIVEN \n";
const char* const kNoCoef = W "NO COEFFICIENT FACTOR GIVEN \n";
const char* const kNoLayers = W "NO NUMBER OF LAYERS PROVIDED \n";
// -hgrad reports its missing value at once on standard output, not in the buffer.
const char* const kNoGradation = "  ## WARNING: DRAVIK: PARSER: NO GRADATION FACTOR GIVEN ";

const Entry* option_table(size_t* count) {
  static const Entry table[] = {
      // Files.
      input_opt("-in", &P::InpNam, kNoFileName, kNoFileNameLast),
      input_opt("-insert", &P::InsNam, kNoInsertName, kNoInsertNameLast),
      name_opt("-out", &P::OutNam, W "NO OUTPUT FILE NAME GIVEN \n"),
      name_opt("-periodic-surf", &P::PerSrf, W "NO SURFACE PERIODIC FILE PARAMETER GIVEN \n"),
      name_opt("-periodic-line", &P::PerLin, kNoPerLine),
      name_opt("-periodic-lines", &P::PerLin, kNoPerLine),
      name_opt("-met", &P::MetNam, kNoMetric),
      name_opt("-dir", &P::DirNam, W "NO DIRECTION SOLUTION FILE NAME GIVEN \n"),
      name_opt("-met-from", &P::MetFromNam, kNoMetric, &P::MetNam),
      name_opt("-sol", &P::SolNam, W "NO SOLUTION FILE NAME GIVEN \n"),
      name_opt("-back", &P::BakNam, W "NO BACKGROUND MESH FILE NAME GIVEN \n"),
      name_opt("-cad", &P::CadNam, W "NO CAD MODEL FILE NAME GIVEN \n"),
      name_opt("-dist", &P::DstNam, W "NO DISTANCE FILE NAME GIVEN \n", &P::CadNam),
      name_opt("-logfile", &P::logFile, W "NO LOG  FILE NAME GIVEN \n"),
      name_opt("-itp", &P::ItpNam, W "NO INTERPOLATION FILE NAME GIVEN \n"),
      name_opt("-source", &P::SrcNam, W "NO SOURCE FILE NAME GIVEN \n"),
      rule("-bl-data", rule_bl_data, nullptr, Value::name),

      // Memory and input handling.
      int_opt("-imem", Value::integer, &P::MemCoef),
      int_opt("-mem", Value::integer, &P::MemCoef),
      real_opt("-gmem", Value::real, &P::MaxGb),
      set_int("-fit-memory", &P::FitMem, 1),
      set_int("-noref", &P::NoRef, 1),
      set_int("-no-ref", &P::NoRef, 1),
      set_int("-ignore-surf-ids", &P::NoRef, 1),
      set_int("-ignore-negative-surf", &P::IgnoreNegRef, 1),
      set_int("-noedg", &P::NoEdg, 1),
      set_int("-no-edg", &P::NoEdg, 1),
      set_int("-ignore-edges", &P::NoEdg, 1),
      set_int("-nocor", &P::NoCor, 1),
      set_int("-ignore-corners", &P::NoCor, 1),
      set_int("-nosort", &P::NoSort, 1),
      set_int("-no-sort", &P::NoSort, 1),
      rule("-nordg", rule_no_ridges),
      rule("-no-rdg", rule_no_ridges),
      rule("-no-ridge-detection", rule_no_ridges),
      set_int("-no-line-ridge-detection", &P::RdgLin, 0),
      set_int("-nolinrdg", &P::RdgLin, 0),
      set_int("-nolineridge", &P::RdgLin, 0),
      set_int("-no-surf-ridge-detection", &P::RdgSrf, 0),
      set_int("-nosrfrdg", &P::RdgSrf, 0),
      set_int("-nosurfridge", &P::RdgSrf, 0),
      real_opt("-rdg-tol", Value::abs_int_as_real, &P::RdgTol),
      real_opt("-rdgtol", Value::abs_int_as_real, &P::RdgTol),
      real_opt("-ridge-tolerance", Value::abs_int_as_real, &P::RdgTol),
      int_opt("-surf", Value::integer, &P::SurfTyp),
      set_int("-bl", &P::BlTyp, 1),
      set_int("-prepro", &P::Prepo, 1),
      int_opt("-blprepro", Value::int_of_real, &P::BLPrepo, kNoLayers),
      int_opt("-bl-prepro", Value::int_of_real, &P::BLPrepo, kNoLayers),
      set_int("-vol", &P::Vol, 1),
      set_int("-novol", &P::Vol, -1),
      set_int("-no-vol", &P::Vol, -1),
      set_int("-noswap", &P::Swap, -1),
      set_int("-no-swap", &P::Swap, -1),
      int_opt("-nunit", Value::abs_int, &P::nunit),
      real_opt("-tunit", Value::unit, &P::tunit),
      set_int("-nosurf", &P::SkipSrf, 1),
      set_int("-no-surf", &P::SkipSrf, 1),
      set_int("-noline", &P::SkipLin, 1),
      set_int("-no-line", &P::SkipLin, 1),
      set_int("-line-only", &P::SkipLin, 2),
      set_int("-check-surf", &P::CheckSrf, 1),
      real_opt("-check-surf-eps", Value::real, &P::CheckSrfEps,
               W "NO MINIMAL SIZE GIVEN FOR SURFACE CHECKING \n"),
      set_int("-orient-vol", &P::OriVol, 1),
      set_int("-ignore-vol", &P::IgnoreVol, 1),
      set_int("-inv-back", &P::InvBack, 1),
      set_int("-ignore-tref", &P::TetRef, 0),
      set_int("-ignore-domn-ids", &P::TetRef, 0),
      set_int("-split-hybrid-domn", &P::SplitHybrid, 1),

      // Sizes and metric.
      real_opt("-hmin", Value::real, &P::hmin, W "NO MINIMAL SIZE GIVEN \n"),
      real_opt("-hmax", Value::real, &P::hmax, kNoMaxSize),
      real_opt("-rmax", Value::real, &P::rmax, W "NO MAXIMAL RATIO GIVEN \n"),
      rule("-hnor", rule_hnor, kNoMaxSize, Value::real),
      hnor_rule("-hnor-min", -1.0),
      hnor_rule("-hnor-max", -2.0),
      hnor_rule("-hnor-mean", -3.0),
      set_int("-hmsh", &P::hmsh, 1),
      set_int("-hmsh-surf", &P::hmsh, 2),
      set_int("-hmsh-line", &P::hmsh, 3),
      set_int("-nohopt", &P::nohopt, 1),
      set_int("-no-hopt", &P::nohopt, 1),
      set_int("-nohtar", &P::htar, -1),
      set_int("-no-htar", &P::htar, -1),
      rule_taking("-htar", rule_htar, Value::real, 1, true),
      real_opt("-hgrad", Value::gradation, &P::hgra, kNoGradation),
      real_opt("-blgrad", Value::gradation, &P::blHgra, W "NO BL-GRADATION FACTOR GIVEN \n"),
      set_int("-hgrad-map", &P::hgraMap, 1),
      real_opt("-c", Value::abs_real, &P::cmp, W "NO COMPLEXITY GIVEN \n"),
      real_opt("-err", Value::abs_real, &P::err, W "NO ERROR GIVEN \n"),
      real_opt("-cmax", Value::abs_real, &P::cmpMax, W "NO MAX COMPLEXITY GIVEN \n"),
      real_opt("-p", Value::abs_real, &P::nrm),
      real_opt("-cfac", Value::abs_real, &P::cfac, kNoCoef),
      real_opt("-cfacaniso", Value::abs_real, &P::cfacaniso, kNoCoef),
      set_int("-l2proj", &P::HesTyp, 1),
      set_int("-green", &P::HesTyp, 2),
      set_int("-lsq", &P::HesTyp, 3),
      set_int("-zz", &P::HesTyp, 4),
      set_int("-no-bdryhess", &P::bdryHes, 0),
      set_int("-bdryhess-map", &P::bdryHesMap, 1),
      set_int("-hess-map", &P::HesMap, 1),
      set_int("-iso", &P::Aniso, 0),
      real_opt("-geoapp", Value::real, &P::GeoApp),
      real_opt("-geotol", Value::real, &P::GeoTol),
      real_opt("-geodev", Value::real, &P::GeoDev),
      int_opt("-fun", Value::integer, &P::Fun),
      int_opt("-dirfun", Value::integer, &P::DirFun),
      set_int("-exact-grad", &P::ExactGra, 1),
      set_int("-exact-hess", &P::ExactHes, 1),
      int_opt("-v", Value::integer, &P::Verbose),
      set_int("-no-surf-met", &P::SurfMet, 0),
      set_int("-propagate-surf-metric", &P::SrfMetVol, 1),

      // Quality operators.
      optim_opt("-q-surf-optim", 1),
      optim_opt("-q-vol-optim", 2),
      set_int("-nosmoothing", &P::Smoo, 0),
      set_int("-no-smoothing", &P::Smoo, 0),
      set_int("-q-vol-smoothing", &P::VolSmo, 1),
      set_int("-volume-smoothing", &P::VolSmo, 1),
      set_int("-qno-smoothing", &P::VolSmo, 0),
      set_int("-no-quality-smoothing", &P::VolSmo, 0),
      set_int("-qno-vol-smoothing", &P::VolSmo, 0),
      set_int("-q-vol-swap", &P::VolSwp, 1),
      set_int("-volume-swap", &P::VolSwp, 1),
      set_int("-qno-vol-swap", &P::VolSwp, 0),
      set_int("-no-volume-spwap", &P::VolSwp, 0),
      set_int("-q-surf-smoothing", &P::SrfSmo, 1),
      set_int("-surface-smoothing", &P::SrfSmo, 1),
      set_int("-qno-surf-smoothing", &P::SrfSmo, 0),
      set_int("-no-surface-smoothing", &P::SrfSmo, 0),
      set_int("-q-surf-swap", &P::SrfSwp, 1),
      set_int("-surface-swap", &P::SrfSwp, 1),
      set_int("-qno-surf-swap", &P::SrfSwp, 0),
      set_int("-no-surface-swap", &P::SrfSwp, 0),
      set_int("-qreinsert", &P::VolReinsert, 1),
      set_int("-qstandard-swap", &P::VolSwpCav, 0),
      set_int("-qcavity-swap", &P::VolSwpCav, 1),
      set_int("-qcavity-swap-remove", &P::VolSwpCav, 2),
      real_opt("-qunchk-vol-smoothing", Value::abs_real, &P::VolCritSmo),
      real_opt("-quality-uncheck-vol-smoothing", Value::abs_real, &P::VolCritSmo),
      real_opt("-qunchk-surf-smoothing", Value::abs_real, &P::SrfCritSmo),
      real_opt("-quality-uncheck-surf-smoothing", Value::abs_real, &P::SrfCritSmo),
      real_opt("-qunchk-swap", Value::abs_real, &P::VolCritSwa),
      real_opt("-quality-uncheck-swap", Value::abs_real, &P::VolCritSwa),
      real_opt("-qtolqua-smoothing", Value::abs_real, &P::VolTolSmo),
      real_opt("-quality-tolqua-smoothing", Value::abs_real, &P::VolTolSmo),
      real_opt("-qunchk-surf-swap", Value::abs_real, &P::SrfCritSwa),
      real_opt("-quality-uncheck-surf-swap", Value::abs_real, &P::SrfCritSwa),

      // Boundary layer.
      real_opt("-bl-initial-spacing", Value::real, &P::blSiz,
               W "NO BOUNDARY LAYER SPACING GIVEN \n"),
      real_opt("-bl-acc-factor", Value::real, &P::blAccFac,
               W "NO BOUNDARY LAYER ACCELERATING GROWING FACTOR PROVIDED \n"),
      real_opt("-bl-max-factor", Value::real, &P::blMaxFac,
               W "NO BOUNDARY LAYER MAXIMAL GROWING FACTOR PROVIDED \n"),
      real_opt("-blcut", Value::real, &P::cutOff, W "NO CUT OFF SIZE GIVEN \n"),
      real_opt("-discard-hessian-yplus", Value::real, &P::DisHessYplus,
               W "NO FACTOR OR Y+ PROVIDED TO DISCARD HESSIAN \n"),
      real_opt("-yplus", Value::real, &P::Yplus, W "NO Y+=1 VALUE PROVIDED  \n"),
      rule("-bl-grow-factor", rule_grow_factor, W "NO BOUNDARY LAYER GROWING RATIO PROVIDED \n",
           Value::real),
      int_opt("-bl-fixed-layer", Value::integer, &P::blNbrFixLay,
              W "NO BOUNDARY A FIXED-SIZE BOUNDARY LAYER PROVIDED \n"),
      int_opt("-bl-max-layer", Value::integer, &P::blNbrLay,
              W "NO MAXIMAL NUMBER OF BOUNDARY LAYERS PROVIDED \n"),
      set_int("-bl-hybrid", &P::blHybrid, 1),
      set_real("-bl-hessian-correction", &P::BlHessCor, 4.0),
      // The help's names; the shorter ones are kept for scripts that use them.
      set_int("-bl-no-optbllay", &P::BLOptbllay, 0),
      set_int("-bl-no-optim", &P::BLOptbllay, 0),
      set_int("-bl-no-swapbllay", &P::BLSwapbllay, 0),
      set_int("-bl-no-swap", &P::BLSwapbllay, 0),
      set_int("-bl-no-freeze", &P::BLFreeze, 0),
      set_int("-bl-no-met-freeze", &P::BLMetFreeze, 0),
      set_int("-bl-update-normal", &P::BLUpdateNormal, 1),
      set_int("-bl-no-update-normal", &P::BLUpdateNormal, 0),
      set_int("-bl-report", &P::BLReport, 1),
      set_int("-bl-normal-smoothing", &P::BLNorSmo, 1),
      set_int("-bl-no-normal-smoothing", &P::BLNorSmo, 0),
      set_int("-bl-angle-freeze", &P::BLAngFreeze, 1),
      freeze_opt("-bl-freeze", &P::BLFreeze),
      freeze_opt("-bl-met-freeze", &P::BLMetFreeze),

      // Reference and per-field lists.
      int_list("-adap-domn-ids", &P::AdapDomnId, &P::NbrAdapDomn),
      int_list("-hybrid-domn-ids", &P::HybridDomnId, &P::NbrHybridDomn),
      int_list("-adap-line-ids", &P::AdapLineId, &P::NbrAdapLine),
      int_list("-adap-surf-ids", &P::AdapSurfId, &P::NbrAdapSurf),
      int_list("-recover-surf-ids", &P::RecMetSurfId, &P::NbrRecMetSurf),
      int_list("-geoapp-surf-ids", &P::GeoMetSurfId, &P::NbrGeoMetSurf),
      int_list("-keep-domn-ids", &P::KeepDomnId, &P::NbrKeepDomn),
      int_list("-keep-line-ids", &P::KeepLineId, &P::NbrKeepLine),
      int_list("-keep-surf-ids", &P::KeepSurfId, &P::NbrKeepSurf),
      int_list("-bl-surf-ids", &P::BlSurfId, &P::NbrBlSurf),
      int_list("-bl-line-ids", &P::BlLineId, &P::NbrBlLine),
      int_list("-bl-sym-ids", &P::BlSymId, &P::NbrBlSym),
      int_list("-discard-hessian-domn-ids", &P::DisHesDomnId, &P::NbrDisHesDomn),
      int_list("-blend-domn-ids", &P::BlendDomnId, &P::NbrBlendDomn),
      int_list("-active-fields", &P::ActSol, &P::NbrActSol,
               W "NO ACTIVE VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"),
      real_list("-normalize-fields", &P::NrmSol, &P::NbrNrmSol,
                W "NO NORMALIZTION VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"),
      real_list("-complexity-fields", &P::CmpSol, &P::NbrCmpSol,
                W "NO COMPLEXITY VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"),
      real_list("-hmax-fields", &P::HmaxSol, &P::NbrHmaxSol,
                W "NO HMAX VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"),
      real_list("-hmin-fields", &P::HminSol, &P::NbrHminSol,
                W "NO HMIN VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"),
      real_list("-rmax-fields", &P::RmaxSol, &P::NbrRmaxSol,
                W "NO RMAX VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"),
      real_list("-lp-fields", &P::LpSol, &P::NbrLpSol,
                W "NO LP NORM VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"),
      real_list("-error-fields", &P::ErrSol, &P::NbrErrSol,
                W "NO ERROR VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"),
      set_int("-recover-allsurf-ids", &P::AllRecMetSurf, 1),
      set_int("-geoapp-allsurf-ids", &P::AllGeoMetSurf, 1),
      set_int("-no-geoapp-surf", &P::AllGeoMetSurf, -1),

      // Run modes, generation, CAD and parallelism.
      set_int("-domn", &P::DravikFile, 1),
      int_opt("-nrun", Value::integer, &P::DravikRun),
      set_int("-exit-source", &P::ExitSrc, 1),
      set_int("-reeb", &P::Reeb, 1),
      set_int("-sd", &P::Sd, 1),
      set_int("-set-ref-line", &P::SetRefLin, 1),
      set_int("-repatch", &P::Repatch, 1),
      set_int("-empty", &P::EmptyMesh, 1),
      set_int("-signal", &P::Signal, 1),
      set_int("-cart3d-only", &P::Cart3d, 1),
      set_int("-cart3d", &P::Cart3d, 2),
      set_int("-frontal", &P::Cart3d, 3),
      set_int("-gen3d", &P::GenVol, 1),
      set_int("-gen2d", &P::GenVol, 2),
      int_opt("-pk", Value::integer, &P::GenPk, W "NO DEGREE VALUE PROVIDED TO -pk option  \n"),
      set_int("-fullpk", &P::FullPk, 1),
      set_int("-pkgeom", &P::PkGeom, 1),
      set_int("-linear-projection", &P::P3Proj, 0),
      set_int("-cubic-projection", &P::P3Proj, 1),
      int_opt("-steiner", Value::integer, &P::Steiner),
      set_int("-hstrict", &P::hStrict, 1),
      set_int("-nohstrict", &P::hStrict, 0),
      set_int("-vold", &P::VolNew, 0),
      set_int("-snew", &P::SrfNew, 1),
      set_int("-no-snew", &P::SrfNew, 0),
      set_int("-nosnew", &P::SrfNew, 0),
      module_opt("-err-sphere", 1),
      module_opt("-err-sphere-diff", 2),
      module_opt("-err-cube", 3),
      set_int("-egads", &P::Egads, 1),
      set_int("-onebody", &P::OneBody, 1),
      rule_taking("-ucad", rule_ucad, Value::name, 1, false),
      rule("-wucad", rule_wucad),
      int_opt("-nproc", Value::abs_int, &P::nproc),
      rule("-allprocs", rule_allprocs),
      rule("-allproc", rule_allprocs),
      set_int("-mpi", &P::mpi, 1),
      set_int("-parallel", &P::autop, 1),
      set_int("-pthread", &P::UseFork, 0),
      int_opt("-npart", Value::integer, &P::npart),
      set_int("-nosplit", &P::split, 0),
      set_int("-nogather", &P::gather, 0),
      set_int("-restart-gid", &P::ResGid, 1),
      int_opt("-itf-ref", Value::integer, &P::itfref),
      rule_taking("-numdom", rule_numdom, Value::integer, 2, false),
      rule("-split-with", rule_split_with, nullptr, Value::name),
  };
  *count = sizeof table / sizeof table[0];
  return table;
}

#undef W

// Runs one taken-or-not entry on the word at c.i.
int apply(Cursor& c, const Entry& e) {
  if (e.value == Value::name && e.guard != nullptr && c.o.*e.guard != nullptr) return kNotTaken;
  if (e.value != Value::none && !c.has_next()) {
    if (e.missing == kNoGradation) {
      puts(e.missing);
    } else if (e.missing != nullptr) {
      dravik_pprintf(&c.o, "%s", e.missing);
    }
    return kStop;
  }
  if (e.rule != nullptr) return e.rule(c, e);
  if (e.value == Value::none) {
    if (e.ifield != nullptr) c.o.*e.ifield = e.ivalue;
    if (e.dfield != nullptr) c.o.*e.dfield = e.dvalue;
    return 1;
  }
  store_value(c.o, e, c.next());
  return 2;
}

// ---------------------------------------------------------------------------------------------
// The check of a word list, before any work: what the parser would ignore or read partly.

// The values a row reads after its word: count of kind, the last one only when it can be one.
struct Shape {
  Value kind = Value::none;
  int count = 0;
  bool optional = false;
};

Shape shape_of(const Entry& e) {
  if (e.taken > 0) return Shape{e.taken_kind, e.taken, e.optional};
  if (e.value != Value::none) return Shape{e.value, 1, false};
  return Shape{};
}

bool whole_int(const char* w) {
  char* end = nullptr;
  errno = 0;
  (void)strtoll(w, &end, 10);
  return end != w && *end == '\0';
}

bool whole_real(const char* w) {
  char* end = nullptr;
  const double v = strtod(w, &end);
  return end != w && *end == '\0' && !std::isnan(v);
}

// True when w reads whole as a value of kind.
bool reads_as(Value kind, const char* w) {
  dravik::detail::ListRefusal why;
  switch (kind) {
    case Value::integer:
    case Value::abs_int:
    case Value::abs_int_as_real:
      return whole_int(w);
    case Value::real:
    case Value::abs_real:
    case Value::gradation:
    case Value::unit:
    case Value::int_of_real:
      return whole_real(w);
    case Value::int_list: {
      int* list = nullptr;
      int n = 0;
      const bool ok = dravik::detail::read_int_list(w, &list, &n, &why);
      free(list);
      return ok;
    }
    case Value::real_list: {
      double* list = nullptr;
      int n = 0;
      const bool ok = dravik::detail::read_real_list(w, &list, &n, &why);
      free(list);
      return ok;
    }
    case Value::name:
    case Value::none:
      break;
  }
  return w[0] != '\0';
}

const char* kind_name(Value kind) {
  switch (kind) {
    case Value::integer:
    case Value::abs_int:
    case Value::abs_int_as_real:
      return "AN INTEGER";
    case Value::int_list:
      return "A LIST OF INTEGERS";
    case Value::real_list:
      return "A LIST OF REALS";
    case Value::name:
    case Value::none:
      return "A NAME";
    default:
      return "A REAL";
  }
}

// Edit distance of a and b, or limit + 1 when it is beyond limit.
int edit_distance(const char* a, const char* b, int limit) {
  constexpr int kRoom = 64;
  const int la = static_cast<int>(strlen(a)), lb = static_cast<int>(strlen(b));
  if (la >= kRoom || lb >= kRoom || std::abs(la - lb) > limit) return limit + 1;
  int row[kRoom], prev[kRoom];
  for (int j = 0; j <= lb; ++j) prev[j] = j;
  for (int i = 1; i <= la; ++i) {
    row[0] = i;
    for (int j = 1; j <= lb; ++j) {
      const int sub = prev[j - 1] + (a[i - 1] != b[j - 1]);
      row[j] = std::min({sub, prev[j] + 1, row[j - 1] + 1});
    }
    memcpy(prev, row, sizeof(int) * static_cast<size_t>(lb + 1));
  }
  return prev[lb];
}

// The option word nearest to w within two edits (the first in table order on a tie), or null.
const char* nearest_option(const char* w, const Entry* table, size_t n) {
  constexpr int kClose = 2;
  const char* best = nullptr;
  int best_d = kClose + 1;
  for (size_t j = 0; j < n; ++j) {
    const int d = edit_distance(w, table[j].word, kClose);
    if (d < best_d) {
      best_d = d;
      best = table[j].word;
    }
  }
  return best;
}

// An output name whose extension is a format the mesh writers do not write (another tool's
// mesh format, or a solution file): the run would write name.mesh[b] beside what was asked.
bool foreign_output(const char* name) {
  const char* slash = strrchr(name, '/');
  const char* dot = strrchr(slash != nullptr ? slash : name, '.');
  if (dot == nullptr) return false;
  static const char* const kForeign[] = {
      ".sol", ".solb", ".vtk",  ".vtu",   ".vtp", ".pvtu", ".msh",  ".stl", ".obj",
      ".ply", ".off",  ".xdmf", ".xmf",   ".h5",  ".hdf5", ".cgns", ".unv", ".su2",
      ".inp", ".nas",  ".bdf",  ".ugrid", ".med", ".exo",  ".gmf"};
  for (const char* ext : kForeign)
    if (strcasecmp(dot, ext) == 0) return true;
  return false;
}

// The sizes a word list sets, the last of each as the parse keeps it (the record's defaults
// when none is given).
struct Sizes {
  double hmin = 0.0;
  double hmax = 1e30;
};

// Every value that value word w of row e (read whole as its kind) gives lies within the range of
// its option, each judged by check: each number of a list, each word of a row of several
// values. Rows without a range take any.
bool values_in_range(const Entry& e, const Shape& s, const char* w,
                     bool (*check)(const char*, double)) {
  dravik::detail::ListRefusal why;
  int n = 0;
  bool in = true;
  switch (s.kind) {
    case Value::real_list: {
      double* list = nullptr;
      if (!dravik::detail::read_real_list(w, &list, &n, &why)) return true;  // refused as unread
      for (int k = 0; k < n && in; ++k) in = check(e.word, list[k]);
      free(list);
      return in;
    }
    case Value::int_list: {
      int* list = nullptr;
      if (!dravik::detail::read_int_list(w, &list, &n, &why)) return true;
      for (int k = 0; k < n && in; ++k) in = check(e.word, list[k]);
      free(list);
      return in;
    }
    case Value::name:
    case Value::none:
      return true;
    default:
      return check(e.word, strtod(w, nullptr));
  }
}

// The value word w of row e (read whole as its kind) within its option's range; the sizes are
// noted for the check of their order.
bool value_in_range(const Entry& e, const Shape& s, const char* w, Sizes* sizes) {
  if (!values_in_range(e, s, w, dravik::detail::option_value_accepted)) return false;
  if (strcmp(e.word, "-hmin") == 0) sizes->hmin = strtod(w, nullptr);
  if (strcmp(e.word, "-hmax") == 0) sizes->hmax = strtod(w, nullptr);
  return true;
}

// A value that names none of the row's choices (the partitioning method).
bool names_no_choice(const Entry& e, const char* w) {
  return strcmp(e.word, "-split-with") == 0 && split_method(w) == nullptr;
}

// A list of no value ("", ",") where the run would take it for the option not given: the
// domains to keep as they are.
bool names_nothing(const Entry& e, const char* w) {
  if (strcmp(e.word, "-hybrid-domn-ids") != 0) return false;
  int* list = nullptr;
  int n = 0;
  dravik::detail::ListRefusal why;
  const bool read = dravik::detail::read_int_list(w, &list, &n, &why);
  free(list);
  return read && n == 0;
}

// True when the word check refuses value word w of row e (read whole as its kind, within its
// option's range), without a message.
bool value_refused(const Entry& e, const Shape& s, const char* w) {
  if (!reads_as(s.kind, w) || names_nothing(e, w) || names_no_choice(e, w)) return true;
  return !values_in_range(e, s, w, dravik::detail::option_value_in_range);
}

// The first value word the parse takes though the word check refuses it is noted in the record,
// for the run's door. A value longer than the room is cut and marked, so that it stays refused.
void note_refused_values(P& o, const Entry& e, char** values, int used) {
  if (o.RefusedWord[0] != '\0') return;
  const Shape s = shape_of(e);
  for (int k = 0; k < std::min(used, s.count); ++k) {
    if (!value_refused(e, s, values[k])) continue;
    snprintf(o.RefusedWord, sizeof o.RefusedWord, "%s", e.word);
    const size_t room = sizeof o.RefusedValue;
    if (snprintf(o.RefusedValue, room, "%s", values[k]) >= static_cast<int>(room))
      memcpy(o.RefusedValue + room - 4, "...", 4);
    return;
  }
}

const Entry* find_option(const char* w, const Entry* table, size_t n) {
  for (size_t j = 0; j < n; ++j)
    if (strcmp(w, table[j].word) == 0) return &table[j];
  return nullptr;
}

}  // namespace

namespace dravik::detail {

// Every option word the parser knows, in table order (for tests and help tools).
int parser_words(const char** words, int capacity) {
  size_t n = 0;
  const Entry* table = option_table(&n);
  int k = 0;
  for (size_t j = 0; j < n && k < capacity; ++j) words[k++] = table[j].word;
  return static_cast<int>(n);
}

const char* list_without_values(const DravikParser& par) {
  size_t n = 0;
  const Entry* table = option_table(&n);
  for (size_t j = 0; j < n; ++j) {
    const Entry& e = table[j];
    const bool missing = (e.value == Value::int_list && par.*e.ilist == nullptr) ||
                         (e.value == Value::real_list && par.*e.dlist == nullptr);
    if (missing && par.*e.ifield > 0) return e.word;
  }
  return nullptr;
}

void parse_file_names(int icur, int argc, char** argv, DravikParser* names) {
  size_t n = 0;
  const Entry* table = option_table(&n);
  P& o = *names;
  for (int i = icur < 0 ? 0 : icur; i < argc && argv[i] != nullptr;) {
    const Entry* e = find_option(argv[i], table, n);
    ++i;
    if (e == nullptr) continue;
    const Shape s = shape_of(*e);
    const bool given = s.count > 0 && i < argc && argv[i] != nullptr;
    if (given && s.kind == Value::name) {
      const char* w = argv[i];
      if (e->name != nullptr && (e->rule != rule_input || isParameter(w))) {
        char* P::*guard = e->guard != nullptr ? e->guard : e->name;
        if (o.*guard == nullptr) replace_name(o.*e->name, w);
      } else if (e->rule == rule_ucad && o.UcadNam == nullptr) {
        replace_name(o.UcadNam, w);
      } else if (e->rule == rule_bl_data && strlen(w) < DRAVIK_BLDATA_SIZE) {
        memcpy(o.BLDataFileName, w, strlen(w) + 1);
      }
    }
    if (e->ifield == &P::Reeb) o.Reeb = 1;
    for (int k = 0; k < s.count && i < argc && argv[i] != nullptr; ++k, ++i)
      if (s.optional && k == s.count - 1 && !isParameter(argv[i])) break;
  }
  complete_output_name(names);
}

void complete_output_name(DravikParser* par) {
  if (par->InpNam == nullptr || par->OutNam != nullptr) return;
  // The name keeps its extension, so that mesh input opens exactly the file named.
  const std::string out = std::string(file_stem(par->InpNam)) + ".o";
  par->OutNam = strdup(out.c_str());
}

int log_file_refusal(int icur, int argc, char** argv, const char* log) {
  bool named = log != nullptr;
  for (int i = icur < 0 ? 0 : icur; !named && i < argc && argv[i] != nullptr; ++i)
    named = strcmp(argv[i], "-logfile") == 0;
  if (!named) return 0;
  DravikParser names;
  dravik_IniParser(&names);
  int code = 0;
  const int ended = dravik::catch_exit([&] {
    parse_file_names(icur, argc, argv, &names);
    code = log_refusal(names, log);
  });
  dravik_FreeParser(&names);
  return ended != 0 ? ended : code;
}

}  // namespace dravik::detail

extern "C" int dravik_checkOptions(int icur, int argc, char** argv) {
  if (argv == nullptr) return 0;
  size_t n = 0;
  const Entry* table = option_table(&n);
  Sizes sizes;
  for (int i = icur < 0 ? 0 : icur; i < argc && argv[i] != nullptr;) {
    const char* w = argv[i];
    const Entry* e = find_option(w, table, n);
    if (e == nullptr) {
      // Here the request comes within a run's words (a library entry, or after the host's own
      // answer was not asked for): the nearest option would be no hint.
      char* asked[] = {const_cast<char*>(w)};
      if (const int what = dravik_helpRequest(0, 1, asked); what != 0) {
        fprintf(stderr,
                "  ## ERROR: DRAVIK: %s ASKS FOR THE %s, WHICH A RUN DOES NOT PRINT: dravik %s "
                "PRINTS IT \n",
                w, what == 1 ? "HELP" : "VERSION", what == 1 ? "-h" : "--version");
        return DRAVIK_EXIT_USAGE;
      }
      if (const char* near = nearest_option(w, table, n)) {
        fprintf(stderr, "  ## ERROR: DRAVIK: UNKNOWN OPTION %s (DID YOU MEAN %s ?) \n", w, near);
      } else {
        fprintf(stderr, "  ## ERROR: DRAVIK: UNKNOWN OPTION %s \n", w);
      }
      return DRAVIK_EXIT_USAGE;
    }
    // The record takes it, and no run reads it: it would change nothing.
    if (strcmp(e->word, "-parallel") == 0) {
      fprintf(stderr,
              "  ## ERROR: DRAVIK: -parallel IS READ BY NO RUN; THE PROCESS-PARALLEL RUN IS THE "
              "LIBRARY ENTRY dravik_runpara \n");
      return DRAVIK_EXIT_USAGE;
    }
    const Shape s = shape_of(*e);
    ++i;
    for (int k = 0; k < s.count; ++k, ++i) {
      const bool present = i < argc && argv[i] != nullptr;
      if (s.optional && k == s.count - 1 && !(present && isParameter(argv[i]))) break;
      if (!present) {
        fprintf(stderr, "  ## ERROR: DRAVIK: NO VALUE GIVEN FOR %s (%s) \n", e->word,
                kind_name(s.kind));
        return DRAVIK_EXIT_USAGE;
      }
      if (!reads_as(s.kind, argv[i])) {
        fprintf(stderr, "  ## ERROR: DRAVIK: %s TAKES %s, NOT %s \n", e->word, kind_name(s.kind),
                argv[i][0] != '\0' ? argv[i] : "AN EMPTY WORD");
        return DRAVIK_EXIT_USAGE;
      }
      if (names_nothing(*e, argv[i])) {
        fprintf(stderr,
                "  ## ERROR: DRAVIK: %s \"%s\" NAMES NO DOMAIN: GIVE THE REFERENCES OF THE "
                "DOMAINS TO KEEP AS THEY ARE \n",
                e->word, argv[i]);
        return DRAVIK_EXIT_USAGE;
      }
      if (names_no_choice(*e, argv[i])) {
        fprintf(stderr,
                "  ## ERROR: DRAVIK: %s TAKES A PARTITIONING METHOD " SPLIT_METHODS ", NOT %s \n",
                e->word, argv[i]);
        return DRAVIK_EXIT_USAGE;
      }
      // The parse takes no option word for an input's name: the word would be dropped.
      if (e->rule == rule_input && !isParameter(argv[i])) {
        fprintf(stderr, "  ## ERROR: DRAVIK: %s TAKES A FILE NAME, NOT %s \n", e->word,
                argv[i][0] != '\0' ? argv[i] : "AN EMPTY WORD");
        return DRAVIK_EXIT_USAGE;
      }
      if (!value_in_range(*e, s, argv[i], &sizes)) return DRAVIK_EXIT_USAGE;
      if (strcmp(e->word, "-out") == 0 && foreign_output(argv[i])) {
        fprintf(stderr, "  ## ERROR: DRAVIK: -out WRITES .mesh OR .meshb FILES, NOT %s \n",
                argv[i]);
        return DRAVIK_EXIT_USAGE;
      }
      // An option word as the last word would name the output after it.
      if (strcmp(e->word, "-out") == 0 && find_option(argv[i], table, n) != nullptr) {
        fprintf(stderr, "  ## ERROR: DRAVIK: -out TAKES A FILE NAME, NOT THE OPTION %s \n",
                argv[i]);
        return DRAVIK_EXIT_USAGE;
      }
      if (strcmp(e->word, "-out") == 0 && !dravik::detail::output_name_accepted(argv[i]))
        return DRAVIK_EXIT_USAGE;
    }
  }
  if (!dravik::detail::option_sizes_ordered(sizes.hmin, sizes.hmax)) return DRAVIK_EXIT_USAGE;
  return dravik::detail::log_file_refusal(icur, argc, argv, nullptr);
}

extern "C" int dravik_helpRequest(int icur, int argc, char** argv) {
  if (argv == nullptr) return 0;
  for (int i = icur < 0 ? 0 : icur; i < argc && argv[i] != nullptr; ++i) {
    // The one-dash spellings are taken too: no option is spelt so.
    if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0 ||
        strcmp(argv[i], "-help") == 0)
      return 1;
    if (strcmp(argv[i], "--version") == 0 || strcmp(argv[i], "-version") == 0) return 2;
  }
  return 0;
}

extern "C" int isParameter(const char* str) { return str != nullptr && str[0] != '-' ? 1 : 0; }

extern "C" void dravik_pprintf(DravikParser* par, const char* fmt, ...) {
  if (par == nullptr || par->ErrStr == nullptr) return;
  char msg[DRAVIK_ERRSTR_SIZE];
  va_list ap;
  va_start(ap, fmt);
  const int full = vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  if (full < 0) return;
  if (static_cast<size_t>(full) >= sizeof msg) {
    // Longer than one message may be: keep its head, mark the cut and end the line.
    static const char kCut[] = " [...] \n";
    memcpy(msg + sizeof msg - sizeof kCut, kCut, sizeof kCut);
  }
  if (par->ErrStrSiz <= 0) {
    par->ErrSkip++;
    return;
  }
  const size_t len = strlen(msg);
  const size_t used = strnlen(par->ErrStr, static_cast<size_t>(par->ErrStrSiz));
  if (len + used < static_cast<size_t>(par->ErrStrSiz)) {
    memcpy(par->ErrStr + used, msg, len + 1);
  } else {
    par->ErrSkip++;
  }
}

extern "C" void dravik_errorParser(DravikParser* par) {
  if (par == nullptr || par->ErrStr == nullptr) return;
  printf("\n%s", par->ErrStr);
  if (par->ErrSkip > 0)
    printf("  ## WARNING: DRAVIK: %d MORE ERROR(S) DETECTED IN COMMAND LINE BUT NOT PRINTED \n",
           par->ErrSkip);
}

extern "C" void dravik_Parser0(int icur, int argc, char** argv, DravikParser* Opt) {
  if (Opt == nullptr || argv == nullptr) return;
  const int first = icur < 0 ? 0 : icur;
  // A null word ends the vector, as it ends the one main receives: what a count claims past
  // it is not known to be there, and every option can then rely on its value word.
  int end = first;
  while (end < argc && argv[end] != nullptr) ++end;
  dravik::run_entry([&] {
    size_t n = 0;
    const Entry* table = option_table(&n);
    Cursor c{*Opt, first, end, argv};
    while (c.i < c.argc) {
      const char* w = argv[c.i];
      int used = kNotTaken;
      for (size_t j = 0; j < n; ++j) {
        if (strcmp(w, table[j].word) != 0) continue;
        used = apply(c, table[j]);
        if (used >= 2) note_refused_values(*Opt, table[j], argv + c.i + 1, used - 1);
        if (used != kNotTaken) break;
      }
      if (used == kStop) return;
      if (used == kNotTaken) {
        dravik_pprintf(Opt, "  ## WARNING: Ignoring command line argument: %s \n", w);
        used = 1;
      }
      c.i += used;
    }
  });
}

namespace dravik::detail {

void parse_command(int argc, char** argv, DravikParser* Opt, void (*usage)(void)) {
  if (Opt == nullptr) return;
  dravik::run_entry([&] {
    dravik_IniParser(Opt);
    dravik_Parser0(1, argc, argv, Opt);
    dravik::detail::complete_output_name(Opt);
  });
  // Outside the guard: the host's usage routine may leave by its own jump.
  if (Opt->InpNam == nullptr && Opt->CadNam == nullptr) {
    if (usage != nullptr) {
      usage();
    } else {
      dravik_help();
    }
    // Nothing to adapt was named: the command cannot be run, which a script must see.
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  if (Opt->Prepo == 1 || Opt->BLPrepo > 0) Opt->NoSort = 1;
  Opt->mpi = dvp_nbrmpi() - 1;
}

}  // namespace dravik::detail

extern "C" void dravik_Parser(int argc, char** argv, DravikParser* Opt, void (*usage)(void)) {
  if (Opt == nullptr) return;
  dravik::run_entry([&] {
    // As the string form: a word the parse would ignore, or read in part, ends the run before
    // it starts, the record initialised and holding nothing.
    if (argv != nullptr && dravik_checkOptions(1, argc, argv) != 0) {
      dravik_IniParser(Opt);
      dravik_FreeParser(Opt);
      dravik_invalidusage();
    }
  });
  dravik::detail::parse_command(argc, argv, Opt, usage);
}

extern "C" void dravik_ParseString(DravikParser* par, const char* cmdLine) {
  if (par == nullptr) return;
  dravik::run_entry([&] {
    // The words are parsed, then dropped: the record keeps copies of what it needs.
    std::string copy = cmdLine != nullptr ? cmdLine : "";
    std::vector<char*> words = dravik::detail::split_words(copy.data());
    const int n = static_cast<int>(words.size());
    dravik_IniParser(par);
    // A word the parse would ignore, or read in part, ends the run before it starts. The record
    // holds nothing then, so that a caller who frees it anyway (or one whose frame the exit
    // leaves) loses nothing.
    if (!dravik::detail::quotes_closed(cmdLine) || dravik_checkOptions(0, n, words.data()) != 0) {
      dravik_FreeParser(par);
      dravik_invalidusage();
    }
    dravik_Parser0(0, n, words.data(), par);
  });
}
