#include "core/kernel/cavity/cavity_options.h"

#include "core/kernel/common/list_line.h"

namespace {

using dravik::detail::say;

// Integer fields: slot, getter, setter, default.
#define DRAVIK_INS_INT_FIELDS(X)                      \
  X(1, insgeticrit, inssetnicrit, 1)                  \
  X(2, insgetiblsrf, inssetiblsrf, 1)                 \
  X(3, insgeticol, insseticol, 1)                     \
  X(4, insgetngwstp, inssetngwstp, 1000)              \
  X(5, insgetisym, inssetisym, 0)                     \
  X(6, insgetipsym, inssetipsym, 0)                   \
  X(7, insgetmrestart, inssetmrestart, 10)            \
  X(8, insgetiblkfa, inssetiblkfa, 0)                 \
  X(9, insgetiblkel, inssetiblkel, 0)                 \
  X(10, insgetnorempts, inssetnorempts, 0)            \
  X(11, insgetnoremconspts, inssetnoremconspts, 0)    \
  X(12, insgetivolonly, inssetivolonly, 0)            \
  X(13, insgetcheck, inssetcheck, 0)                  \
  X(14, insgetisrfonly, inssetisrfonly, 0)            \
  X(15, insgetdebug, inssetdebug, 0)                  \
  X(16, insgeticart, insseticart, 0)                  \
  X(17, insgetaddsliver, inssetaddsliver, 0)          \
  X(18, insgetremsliver, inssetremsliver, 0)          \
  X(19, insgetnoremline, inssetnoremline, 0)          \
  X(20, blinsgetivol, blinssetivol, 0)                \
  X(21, blinsgetdebug, blinssetdebug, 0)              \
  X(23, insgetmdomn, inssetmdomn, 0)

// Real fields: slot, getter, setter, default.
#define DRAVIK_INS_REAL_FIELDS(X)                 \
  X(1, insgethtar2, inssethtar2, -1.0)            \
  X(2, insgetangm, inssetangm, 180.0)             \
  X(3, insgetdotm, inssetqdotm, -1.0)             \
  X(4, insgetqfmax, inssetqfmax, -1.0)            \
  X(5, insgetqemax, inssetqemax, -1.0)            \
  X(6, insgetgeoapp, inssetgeoapp, 0.8)           \
  X(7, insgetangsliver, inssetangsliver, 180.0)   \
  X(8, insgetremhtar, inssetremhtar, -1.0)

constexpr int kEvalnorSlot = 22;

}  // namespace

extern "C" {

#define DRAVIK_INS_INT(slot, get, set, dflt)                                        \
  int get(const int*, const int* iiopt, const double*) { return iiopt[(slot)-1]; } \
  void set(const int*, int* iiopt, double*, const int* val) { iiopt[(slot)-1] = *val; }
DRAVIK_INS_INT_FIELDS(DRAVIK_INS_INT)
#undef DRAVIK_INS_INT

#define DRAVIK_INS_REAL(slot, get, set, dflt)                                          \
  double get(const int*, const int*, const double* diopt) { return diopt[(slot)-1]; } \
  void set(const int*, int*, double* diopt, const double* val) { diopt[(slot)-1] = *val; }
DRAVIK_INS_REAL_FIELDS(DRAVIK_INS_REAL)
#undef DRAVIK_INS_REAL

double blinsgetevalnor(const int*, const int* iiopt, const double*) {
  return iiopt[kEvalnorSlot - 1];
}
void blinssetevalnor(const int*, int* iiopt, double*, const int* val) {
  iiopt[kEvalnorSlot - 1] = *val;
}

void inssetopt(const int*, int* iiopt, double* diopt) {
#define DRAVIK_INS_INT(slot, get, set, dflt) iiopt[(slot)-1] = (dflt);
  DRAVIK_INS_INT_FIELDS(DRAVIK_INS_INT)
#undef DRAVIK_INS_INT
  iiopt[kEvalnorSlot - 1] = 0;
#define DRAVIK_INS_REAL(slot, get, set, dflt) diopt[(slot)-1] = (dflt);
  DRAVIK_INS_REAL_FIELDS(DRAVIK_INS_REAL)
#undef DRAVIK_INS_REAL
}

void insprtopt(const int* niopt, const int* iiopt, const double* diopt) {
  say("  --- Cavity-inserter options ").write();
  // Integer fields print as integers, real ones as reals.
  const struct {
    const char* label;
    bool integer;
    double value;
  } fields[] = {
      {"  Criteria           ", true, double(insgeticrit(niopt, iiopt, diopt))},
      {"  Constrained Surfs. ", true, double(insgeticol(niopt, iiopt, diopt))},
      {"  Constrained Tets.  ", true, double(insgetiblsrf(niopt, iiopt, diopt))},
      {"  Growing steps      ", true, double(insgetngwstp(niopt, iiopt, diopt))},
      {"  Symmetry           ", true, double(insgetisym(niopt, iiopt, diopt))},
      {"  Volume restart     ", true, double(insgetmrestart(niopt, iiopt, diopt))},
      {"  Blocking fasup0    ", true, double(insgetiblkfa(niopt, iiopt, diopt))},
      {"  Blocking elsup0    ", true, double(insgetiblkel(niopt, iiopt, diopt))},
      {"  Height control     ", false, insgethtar2(niopt, iiopt, diopt)},
      {"  Angle control      ", false, insgetangm(niopt, iiopt, diopt)},
      {"  Face  control      ", false, insgetdotm(niopt, iiopt, diopt)},
      {"  Max. Face Q.       ", false, insgetqfmax(niopt, iiopt, diopt)},
      {"  Max  Tet  Q.       ", false, insgetqemax(niopt, iiopt, diopt)},
      {"  Geometric app      ", false, insgetgeoapp(niopt, iiopt, diopt)},
  };
  for (const auto& f : fields) {
    auto line = say(f.label);
    if (f.integer)
      line << static_cast<int>(f.value);
    else
      line << f.value;
    line.write();
  }
}

void insgenerr(const int* ierr) {
  using namespace dravik::cavity;
  const char* text = nullptr;
  bool constrained = false;
  switch (*ierr) {
    case kInsBoundaryNegFace:
      text = "  ## ERROR: INSGEOGEN: A BDRY FACE ADDED IN NEGATIVE FACE ";
      break;
    case kInsTooManyRestarts:
      text = "  ## ERROR: INSGEOGEN: INFINITE CYCLE IN INCCAVITY ";
      break;
    case kInsSurfaceQuality:
      text = "  ## ERROR: INSGEOGEN: MAXIMAL QUALITY REACH FOR SURFACE  ";
      break;
    case kInsVolumeQuality:
      text = "  ## ERROR: INSGEOGEN: MAXIMAL QUALITY REACH FOR VOLUME   ";
      break;
    case kInsCavityTooLarge:
      text = "  ## ERROR: INSGEOGEN: CAVITY TOO LARGE ";
      break;
    case kInsLocalHashFull:
      text = "  ## ERROR: INSGEOGEN: LOCAL HASH TABLE FULL ";
      break;
    case kInsEmptyCavity:
      text = "  ## ERROR: INSGEOGEN: INITIAL CAVITY IS EMPTY ";
      break;
    case kInsGrowthColour:
      text = "  ## ERROR: INSGEOGEN: ADDFACE(0): ADDING A FACE TO THE CAVITY ";
      constrained = true;
      break;
    case kInsShellColour:
      text = "  ## ERROR: INSGEOGEN: ADDEDGE: ADDING A SHELL TO THE CAVITY  ";
      constrained = true;
      break;
    default:
      return;
  }
  say(text).write();
  if (constrained) say("  LEADS TO A CONSTRAINED TET ").write();
}

}  // extern "C"
