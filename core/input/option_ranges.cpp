#include "core/input/option_ranges.h"

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "core/input/input_checks.h"
#include "core/input/output_checks.h"
#include "core/input/parser.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"
#include "trellio/file_names.h"

namespace {

using P = DravikParser;

// Sizes are lengths of the mesh's units: below 1e-30 the metric 1/h^2 and its products leave
// the doubles. From 1e30 up a size is the record's own "none".
constexpr double kMinSize = 1e-30;
constexpr double kMaxSize = DBL_MAX;
// Past this a layer's height multiplies by more than ten per layer: no layer is left to grow.
constexpr double kMaxGrowth = 10.0;

struct Range {
  const char* word;
  double lo;
  bool lo_open;  // lo itself is refused
  double hi;
  bool zero_is_none;  // 0 is taken too: the option's "none"
  const char* accepted;
  double P::*dfield = nullptr;  // the record field it fills (null for an alias)
  int P::*ifield = nullptr;
  bool hi_open = false;             // hi itself is refused
  bool (*among)(double) = nullptr;  // the values taken, where they are no one interval
  double* P::*dlist = nullptr;      // a per-field list: each of its values, counted by count
  int* P::*ilist = nullptr;
  int P::*count = nullptr;
};

#define SIZES "A FINITE SIZE >= 1e-30"
#define GROWTH "A GROWTH FACTOR IN [1, 10]"
#define QUALITY "A QUALITY >= 1"
#define RIDGE "A RIDGE ANGLE IN DEGREES IN [0, 180]"

// The analytic metrics (1 to 6) and the analytic fields (10 to 15) -fun names.
bool analytic_function(double v) { return (v >= 1.0 && v <= 6.0) || (v >= 10.0 && v <= 15.0); }

// A value a record's default leaves out of its range (-1 for "none") is the option not given:
// only a value given, or changed from the default, is judged.
const Range kRanges[] = {
    {"-hmin", kMinSize, false, kMaxSize, true, "0 (NONE) OR " SIZES, &P::hmin},
    {"-hmax", kMinSize, false, kMaxSize, false, SIZES, &P::hmax},
    {"-htar", kMinSize, false, kMaxSize, false, SIZES, &P::htarVal},
    // The rules -hnor-min, -hnor-max and -hnor-mean fill the same field with -1, -2 and -3.
    {"-hnor", kMinSize, false, kMaxSize, false, SIZES},
    {"-hgrad", 1.0, false, DBL_MAX, false, "A GRADATION >= 1", &P::hgra},
    {"-blgrad", 1.0, false, DBL_MAX, false, "A GRADATION >= 1", &P::blHgra},
    {"-c", 0.0, true, DBL_MAX, false, "A COMPLEXITY > 0", &P::cmp},
    {"-cmax", 0.0, true, DBL_MAX, false, "A COMPLEXITY > 0", &P::cmpMax},
    {"-err", 0.0, true, DBL_MAX, false, "AN ERROR LEVEL > 0", &P::err},
    {"-p", 1.0, false, DBL_MAX, false, "A NORM EXPONENT >= 1", &P::nrm},
    {"-rmax", 1.0, false, DBL_MAX, false, "A RATIO >= 1", &P::rmax},
    // The per-field lists: each of their values.
    {"-rmax-fields", 1.0, false, DBL_MAX, false, "A RATIO >= 1 FOR EACH FIELD", nullptr, nullptr,
     false, nullptr, &P::RmaxSol, nullptr, &P::NbrRmaxSol},
    {"-hmax-fields", kMinSize, false, kMaxSize, false, SIZES " FOR EACH FIELD", nullptr, nullptr,
     false, nullptr, &P::HmaxSol, nullptr, &P::NbrHmaxSol},
    {"-hmin-fields", kMinSize, false, kMaxSize, false, SIZES " FOR EACH FIELD", nullptr, nullptr,
     false, nullptr, &P::HminSol, nullptr, &P::NbrHminSol},
    {"-complexity-fields", 0.0, true, DBL_MAX, false, "A COMPLEXITY > 0 FOR EACH FIELD", nullptr,
     nullptr, false, nullptr, &P::CmpSol, nullptr, &P::NbrCmpSol},
    {"-error-fields", 0.0, true, DBL_MAX, false, "AN ERROR LEVEL > 0 FOR EACH FIELD", nullptr,
     nullptr, false, nullptr, &P::ErrSol, nullptr, &P::NbrErrSol},
    {"-lp-fields", 1.0, false, DBL_MAX, false, "A NORM EXPONENT >= 1 FOR EACH FIELD", nullptr,
     nullptr, false, nullptr, &P::LpSol, nullptr, &P::NbrLpSol},
    {"-normalize-fields", 0.0, true, DBL_MAX, false, "A FACTOR > 0 FOR EACH FIELD", nullptr,
     nullptr, false, nullptr, &P::NrmSol, nullptr, &P::NbrNrmSol},
    {"-active-fields", 0.0, false, 1.0, false, "0 (OFF) OR 1 (ON) FOR EACH FIELD", nullptr, nullptr,
     false, nullptr, nullptr, &P::ActSol, &P::NbrActSol},
    {"-cfac", 0.0, true, DBL_MAX, false, "A FACTOR > 0", &P::cfac},
    {"-cfacaniso", 0.0, true, DBL_MAX, false, "A FACTOR > 0", &P::cfacaniso},
    // The smallest cosine between a surface triangle and the geometry: 0 or less is a fold.
    {"-geoapp", 0.0, true, 1.0, false, "A COSINE IN (0, 1]", &P::GeoApp},
    {"-geotol", 1e-4, false, 0.05, false, "A TOLERANCE IN [0.0001, 0.05]", &P::GeoTol},
    {"-geodev", 0.0, true, 180.0, false, "AN ANGLE IN DEGREES IN (0, 180)", &P::GeoDev, nullptr,
     true},
    {"-tunit", 0.0, false, 1.0, false, "A VALUE IN [0, 1]", &P::tunit},
    {"-nunit", 1.0, false, INT_MAX, false, "AN ITERATION COUNT >= 1", nullptr, &P::nunit},
    {"-surf", 1.0, false, 3.0, false, "A SURFACE METRIC MODE 1, 2 OR 3", nullptr, &P::SurfTyp},
    {"-rdg-tol", 0.0, false, 180.0, false, RIDGE, &P::RdgTol},
    {"-rdgtol", 0.0, false, 180.0, false, RIDGE},
    {"-ridge-tolerance", 0.0, false, 180.0, false, RIDGE},
    {"-check-surf-eps", kMinSize, false, kMaxSize, false, SIZES, &P::CheckSrfEps},
    {"-gmem", 0.0, true, DBL_MAX, false, "A MEMORY SIZE IN GB > 0", &P::MaxGb},
    {"-imem", 1.0, false, INT_MAX, false, "A MEMORY COEFFICIENT >= 1", nullptr, &P::MemCoef},
    {"-mem", 1.0, false, INT_MAX, false, "A MEMORY COEFFICIENT >= 1"},
    {"-nproc", 0.0, false, INT_MAX, false, "A THREAD COUNT >= 0", nullptr, &P::nproc},
    {"-npart", 0.0, false, INT_MAX, false, "A PART COUNT >= 0", nullptr, &P::npart},
    // Interface references, as every surface reference a run finds, start at 1; the record's
    // -1 is "none".
    {"-itf-ref", 1.0, false, INT_MAX, false, "A SURFACE REFERENCE >= 1", nullptr, &P::itfref},
    {"-numdom", 1.0, false, INT_MAX, false, "DOMAIN NUMBERS >= 1"},
    // 0 is the record's straight default, not a degree to give; the curved road bounds it above.
    {"-pk", 1.0, false, INT_MAX, false, "A DEGREE >= 1", nullptr, &P::GenPk},
    {"-v", 0.0, false, INT_MAX, false, "A VERBOSITY >= 0", nullptr, &P::Verbose},
    {"-fun", 1.0, false, 15.0, false, "AN ANALYTIC METRIC 1 TO 6 OR AN ANALYTIC FIELD 10 TO 15",
     nullptr, &P::Fun, false, analytic_function},
    {"-dirfun", 1.0, false, 3.0, false, "AN ANALYTIC DIRECTION FIELD 1, 2 OR 3", nullptr,
     &P::DirFun},
    // The kernel's Steiner points: 0 none, 1 from a cavity vertex, 2 also from a point below.
    {"-steiner", 0.0, false, 2.0, false, "A STEINER MODE 0, 1 OR 2", nullptr, &P::Steiner},
    // The run number is a file name's suffix digit; 0 is the record's "none".
    {"-nrun", 1.0, false, INT_MAX, false, "A RUN NUMBER >= 1", nullptr, &P::DravikRun},
    {"-qunchk-vol-smoothing", 1.0, false, DBL_MAX, false, QUALITY, &P::VolCritSmo},
    {"-quality-uncheck-vol-smoothing", 1.0, false, DBL_MAX, false, QUALITY},
    {"-qunchk-surf-smoothing", 1.0, false, DBL_MAX, false, QUALITY, &P::SrfCritSmo},
    {"-quality-uncheck-surf-smoothing", 1.0, false, DBL_MAX, false, QUALITY},
    {"-qunchk-swap", 1.0, false, DBL_MAX, false, QUALITY, &P::VolCritSwa},
    {"-quality-uncheck-swap", 1.0, false, DBL_MAX, false, QUALITY},
    {"-qunchk-surf-swap", 1.0, false, DBL_MAX, false, QUALITY, &P::SrfCritSwa},
    {"-quality-uncheck-surf-swap", 1.0, false, DBL_MAX, false, QUALITY},
    {"-qtolqua-smoothing", 0.0, true, DBL_MAX, false, "A QUALITY TOLERANCE > 0", &P::VolTolSmo},
    {"-quality-tolqua-smoothing", 0.0, true, DBL_MAX, false, "A QUALITY TOLERANCE > 0"},
    {"-bl-initial-spacing", kMinSize, false, kMaxSize, false, SIZES, &P::blSiz},
    {"-bl-grow-factor", 1.0, false, kMaxGrowth, false, GROWTH, &P::blFac},
    {"-bl-acc-factor", 1.0, false, kMaxGrowth, false, GROWTH, &P::blAccFac},
    {"-bl-max-factor", 1.0, false, kMaxGrowth, false, GROWTH, &P::blMaxFac},
    // 0 is the record's "not given", which grows up to the kernel's largest count: a 0 given
    // would not mean no layer.
    {"-bl-max-layer", 1.0, false, INT_MAX, false, "A LAYER COUNT >= 1", nullptr, &P::blNbrLay},
    {"-bl-fixed-layer", 0.0, false, INT_MAX, false, "A LAYER COUNT >= 0", nullptr, &P::blNbrFixLay},
    {"-bl-prepro", 0.0, false, INT_MAX, false, "A LAYER COUNT >= 0", nullptr, &P::BLPrepo},
    {"-blprepro", 0.0, false, INT_MAX, false, "A LAYER COUNT >= 0"},
    {"-bl-freeze", 0.0, false, INT_MAX, false, "A LAYER COUNT >= 0", nullptr, &P::BLFreeze},
    {"-bl-met-freeze", 0.0, false, INT_MAX, false, "A LAYER COUNT >= 0", nullptr, &P::BLMetFreeze},
    {"-blcut", kMinSize, false, kMaxSize, false, SIZES, &P::cutOff},
    {"-yplus", kMinSize, false, kMaxSize, false, SIZES, &P::Yplus},
    // The depth of the wall band, in heights of y+ = 1.
    {"-discard-hessian-yplus", 0.0, true, DBL_MAX, false, "A DEPTH IN HEIGHTS OF y+ = 1 > 0",
     &P::DisHessYplus},
};

#undef SIZES
#undef GROWTH
#undef QUALITY
#undef RIDGE

bool inside(const Range& r, double v) {
  if (r.zero_is_none && v == 0.0) return true;
  if (r.among != nullptr) return r.among(v);
  const bool above = r.lo_open ? v > r.lo : v >= r.lo;
  const bool below = r.hi_open ? v < r.hi : v <= r.hi;
  return above && below;  // false for a NaN
}

bool accepted(const Range& r, double v) {
  if (inside(r, v)) return true;
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: %s TAKES %s, NOT %g \n", r.word, r.accepted, v);
  return false;
}

// Every value of the per-field list of r that par holds within r's range.
template <class T>
bool list_accepted(const Range& r, const T* list, int n) {
  for (int k = 0; list != nullptr && k < n; ++k)
    if (!accepted(r, static_cast<double>(list[k]))) return false;
  return true;
}

}  // namespace

namespace dravik::detail {

bool option_value_accepted(const char* word, double v) {
  for (const Range& r : kRanges)
    if (std::strcmp(word, r.word) == 0) return accepted(r, v);
  return true;
}

bool option_value_in_range(const char* word, double v) {
  for (const Range& r : kRanges)
    if (std::strcmp(word, r.word) == 0) return inside(r, v);
  return true;
}

bool option_sizes_ordered(double hmin, double hmax) {
  if (!(hmin > 0.0 && hmin > hmax)) return true;
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: -hmin %g IS ABOVE -hmax %g \n", hmin, hmax);
  return false;
}

int option_record_refusal(const DravikParser& par) {
  if (par.RefusedWord[0] != '\0') {
    // The word check itself says why, in the host's words.
    char word[DRAVIK_REFUSED_WORD_SIZE], value[DRAVIK_REFUSED_WORD_SIZE];
    std::memcpy(word, par.RefusedWord, sizeof word);
    std::memcpy(value, par.RefusedValue, sizeof value);
    word[sizeof word - 1] = value[sizeof value - 1] = '\0';
    char* words[] = {word, value};
    std::fflush(stdout);
    if (dravik_checkOptions(0, 2, words) == 0)
      std::fprintf(stderr, "  ## ERROR: DRAVIK: %s: THE VALUE %s IS REFUSED \n", word, value);
    return DRAVIK_EXIT_USAGE;
  }
  // A count without its list would be read past a null pointer.
  if (const char* word = list_without_values(par)) {
    std::fflush(stdout);
    std::fprintf(
        stderr,
        "  ## ERROR: DRAVIK: THE OPTION RECORD COUNTS VALUES OF %s AND HOLDS NO LIST OF THEM \n",
        word);
    return DRAVIK_EXIT_USAGE;
  }
  DravikParser fresh;
  dravik_IniParser(&fresh);
  int code = 0;
  for (const Range& r : kRanges) {
    // A value left at its default is the option not given.
    if (r.dfield != nullptr && !(par.*r.dfield == fresh.*r.dfield) && !accepted(r, par.*r.dfield))
      code = DRAVIK_EXIT_USAGE;
    if (r.ifield != nullptr && par.*r.ifield != fresh.*r.ifield && !accepted(r, par.*r.ifield))
      code = DRAVIK_EXIT_USAGE;
    if (code != 0) break;
  }
  dravik_FreeParser(&fresh);
  if (code != 0) return code;
  for (const Range& r : kRanges) {
    if (r.count == nullptr) continue;
    const bool taken = r.dlist != nullptr ? list_accepted(r, par.*r.dlist, par.*r.count)
                                          : list_accepted(r, par.*r.ilist, par.*r.count);
    if (!taken) return DRAVIK_EXIT_USAGE;
  }
  if (!option_sizes_ordered(par.hmin, par.hmax)) return DRAVIK_EXIT_USAGE;
  // The layers of fixed height are among those grown: more of them were taken as all.
  const int layers = par.blNbrLay > 0 ? std::min(par.blNbrLay, dravik::layer::kMaxLayers)
                                      : dravik::layer::kMaxLayers;
  if (par.blNbrFixLay > layers) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: -bl-fixed-layer TAKES A LAYER COUNT FROM 0 TO %d (%s), NOT "
                 "%d \n",
                 layers,
                 par.blNbrLay > 0 && par.blNbrLay <= dravik::layer::kMaxLayers
                     ? "THE LAYERS -bl-max-layer ASKS"
                     : "THE MOST LAYERS A RUN GROWS",
                 par.blNbrFixLay);
    return DRAVIK_EXIT_USAGE;
  }
  // Layers grow from a wall; a symmetry plane is what their columns slide along.
  for (int i = 0; par.BlSurfId != nullptr && par.BlSymId != nullptr && i < par.NbrBlSurf; ++i)
    for (int j = 0; j < par.NbrBlSym; ++j) {
      if (par.BlSurfId[i] != par.BlSymId[j]) continue;
      std::fflush(stdout);
      std::fprintf(stderr,
                   "  ## ERROR: DRAVIK: SURFACE %d IS NAMED BOTH A WALL (-bl-surf-ids) AND A "
                   "SYMMETRY PLANE (-bl-sym-ids): NAME IT IN ONE OF THEM \n",
                   par.BlSurfId[i]);
      return DRAVIK_EXIT_USAGE;
    }
  if (const int code = user_cad_refusal(par)) return code;
  if (const int code = log_refusal(par)) return code;
  if (par.BLDataFileName[0] != '\0') {
    // Known a file before it is opened: opening a pipe with no writer blocks.
    if (const char* why = unusable_file(par.BLDataFileName); why[0] != '\0') {
      std::fflush(stdout);
      std::fprintf(stderr, "  ## ERROR: DRAVIK: -bl-data %s %s \n", par.BLDataFileName, why);
      return DRAVIK_EXIT_IO;
    }
    FILE* f = std::fopen(par.BLDataFileName, "r");
    if (f == nullptr) {
      std::fflush(stdout);
      std::fprintf(stderr, "  ## ERROR: DRAVIK: CANNOT OPEN THE -bl-data FILE %s \n",
                   par.BLDataFileName);
      return DRAVIK_EXIT_IO;
    }
    std::fclose(f);
  }
  return 0;
}

bool output_name_accepted(const char* name) {
  if (name == nullptr) return true;
  const char* what = nullptr;
  if (name[0] == '\0') {
    std::fflush(stdout);
    std::fprintf(stderr, "  ## ERROR: DRAVIK: THE OUTPUT NAME IS EMPTY: -out TAKES A FILE NAME \n");
    return false;
  }
  if (names_folder(name))
    what = "NAMES A FOLDER";
  else if (output_place(name) == OutputPlace::kNotAFile)
    what = "IS NO PLAIN FILE (A DEVICE, A PIPE, ...)";
  if (what == nullptr) return true;
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: THE OUTPUT NAME %s %s: -out TAKES A FILE NAME \n", name,
               what);
  return false;
}

void refuse_option_record(const DravikParser& par) {
  if (const int code = option_record_refusal(par)) dravik::raise_exit(code);
}

int user_cad_refusal(const DravikParser& par) {
  if (par.UcadNam == nullptr || par.ucad == 1) return 0;
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: CANNOT OPEN THE USER CAD LIBRARY %s (-ucad) \n",
               par.UcadNam);
  return DRAVIK_EXIT_IO;
}

void refuse_unopened_user_cad(const DravikParser& par) {
  if (const int code = user_cad_refusal(par)) dravik::raise_exit(code);
}

}  // namespace dravik::detail
