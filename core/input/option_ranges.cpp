#include "core/input/option_ranges.h"

#include <sys/stat.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "core/input/parser.h"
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
};

#define SIZES "A FINITE SIZE >= 1e-30"
#define GROWTH "A GROWTH FACTOR IN [1, 10]"

const Range kRanges[] = {
    {"-hmin", kMinSize, false, kMaxSize, true, "0 (NONE) OR " SIZES, &P::hmin},
    {"-hmax", kMinSize, false, kMaxSize, false, SIZES, &P::hmax},
    {"-htar", kMinSize, false, kMaxSize, false, SIZES, &P::htarVal},
    {"-hgrad", 1.0, false, DBL_MAX, false, "A GRADATION >= 1", &P::hgra},
    {"-blgrad", 1.0, false, DBL_MAX, false, "A GRADATION >= 1", &P::blHgra},
    {"-c", 0.0, true, DBL_MAX, false, "A COMPLEXITY > 0", &P::cmp},
    {"-cmax", 0.0, true, DBL_MAX, false, "A COMPLEXITY > 0", &P::cmpMax},
    {"-err", 0.0, true, DBL_MAX, false, "AN ERROR LEVEL > 0", &P::err},
    {"-p", 1.0, false, DBL_MAX, false, "A NORM EXPONENT >= 1", &P::nrm},
    {"-rmax", 1.0, false, DBL_MAX, false, "A RATIO >= 1", &P::rmax},
    // A list: each of its values.
    {"-rmax-fields", 1.0, false, DBL_MAX, false, "A RATIO >= 1 FOR EACH FIELD"},
    {"-cfac", 0.0, true, DBL_MAX, false, "A FACTOR > 0", &P::cfac},
    {"-cfacaniso", 0.0, true, DBL_MAX, false, "A FACTOR > 0", &P::cfacaniso},
    {"-geotol", 1e-4, false, 0.05, false, "A TOLERANCE IN [0.0001, 0.05]", &P::GeoTol},
    {"-tunit", 0.0, false, 1.0, false, "A VALUE IN [0, 1]", &P::tunit},
    {"-surf", 1.0, false, 3.0, false, "A SURFACE METRIC MODE 1, 2 OR 3", nullptr, &P::SurfTyp},
    {"-check-surf-eps", kMinSize, false, kMaxSize, false, SIZES, &P::CheckSrfEps},
    {"-gmem", 0.0, true, DBL_MAX, false, "A MEMORY SIZE IN GB > 0", &P::MaxGb},
    {"-imem", 1.0, false, INT_MAX, false, "A MEMORY COEFFICIENT >= 1", nullptr, &P::MemCoef},
    {"-mem", 1.0, false, INT_MAX, false, "A MEMORY COEFFICIENT >= 1"},
    {"-nproc", 0.0, false, INT_MAX, false, "A THREAD COUNT >= 0", nullptr, &P::nproc},
    {"-npart", 0.0, false, INT_MAX, false, "A PART COUNT >= 0", nullptr, &P::npart},
    // 0 is the record's straight default, not a degree to give; the curved road bounds it above.
    {"-pk", 1.0, false, INT_MAX, false, "A DEGREE >= 1", nullptr, &P::GenPk},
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
    {"-blcut", kMinSize, false, kMaxSize, false, SIZES, &P::cutOff},
    {"-yplus", kMinSize, false, kMaxSize, false, SIZES, &P::Yplus},
};

#undef SIZES
#undef GROWTH

bool inside(const Range& r, double v) {
  if (r.zero_is_none && v == 0.0) return true;
  const bool above = r.lo_open ? v > r.lo : v >= r.lo;
  return above && v <= r.hi;  // false for a NaN
}

bool accepted(const Range& r, double v) {
  if (inside(r, v)) return true;
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: %s TAKES %s, NOT %g \n", r.word, r.accepted, v);
  return false;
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
  for (int k = 0; par.RmaxSol != nullptr && k < par.NbrRmaxSol; ++k)
    if (!option_value_accepted("-rmax-fields", par.RmaxSol[k])) return DRAVIK_EXIT_USAGE;
  if (!option_sizes_ordered(par.hmin, par.hmax)) return DRAVIK_EXIT_USAGE;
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
  if (par.BLDataFileName[0] != '\0') {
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
