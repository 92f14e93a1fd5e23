#include "core/kernel/volume/cavity/cavity_options.h"

#include <algorithm>
#include <iterator>

#include "core/kernel/base/common/list_line.h"

namespace {

using dravik::detail::say;

// The defaults of the integer slots 1..23 (22: evalnor) and of the real slots 1..8.
constexpr int kIntDefaults[23] = {1, 1, 1, 1000, 0, 0, 10, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0,    0, 0, 0,  0, 0, 0, 0};
constexpr double kRealDefaults[8] = {-1.0, 180.0, -1.0, -1.0, -1.0, 0.8, 180.0, -1.0};

constexpr int kEvalnorSlot = 22;

}  // namespace

extern "C" {

int insgeticrit(const int*, const int* iiopt, const double*) { return iiopt[0]; }
void inssetnicrit(const int*, int* iiopt, double*, const int* val) { iiopt[0] = *val; }
int insgetiblsrf(const int*, const int* iiopt, const double*) { return iiopt[1]; }
void inssetiblsrf(const int*, int* iiopt, double*, const int* val) { iiopt[1] = *val; }
int insgeticol(const int*, const int* iiopt, const double*) { return iiopt[2]; }
void insseticol(const int*, int* iiopt, double*, const int* val) { iiopt[2] = *val; }
int insgetngwstp(const int*, const int* iiopt, const double*) { return iiopt[3]; }
void inssetngwstp(const int*, int* iiopt, double*, const int* val) { iiopt[3] = *val; }
int insgetisym(const int*, const int* iiopt, const double*) { return iiopt[4]; }
void inssetisym(const int*, int* iiopt, double*, const int* val) { iiopt[4] = *val; }
int insgetipsym(const int*, const int* iiopt, const double*) { return iiopt[5]; }
void inssetipsym(const int*, int* iiopt, double*, const int* val) { iiopt[5] = *val; }
int insgetmrestart(const int*, const int* iiopt, const double*) { return iiopt[6]; }
void inssetmrestart(const int*, int* iiopt, double*, const int* val) { iiopt[6] = *val; }
int insgetiblkfa(const int*, const int* iiopt, const double*) { return iiopt[7]; }
void inssetiblkfa(const int*, int* iiopt, double*, const int* val) { iiopt[7] = *val; }
int insgetiblkel(const int*, const int* iiopt, const double*) { return iiopt[8]; }
void inssetiblkel(const int*, int* iiopt, double*, const int* val) { iiopt[8] = *val; }
int insgetnorempts(const int*, const int* iiopt, const double*) { return iiopt[9]; }
void inssetnorempts(const int*, int* iiopt, double*, const int* val) { iiopt[9] = *val; }
int insgetnoremconspts(const int*, const int* iiopt, const double*) { return iiopt[10]; }
void inssetnoremconspts(const int*, int* iiopt, double*, const int* val) { iiopt[10] = *val; }
int insgetivolonly(const int*, const int* iiopt, const double*) { return iiopt[11]; }
void inssetivolonly(const int*, int* iiopt, double*, const int* val) { iiopt[11] = *val; }
int insgetcheck(const int*, const int* iiopt, const double*) { return iiopt[12]; }
void inssetcheck(const int*, int* iiopt, double*, const int* val) { iiopt[12] = *val; }
int insgetisrfonly(const int*, const int* iiopt, const double*) { return iiopt[13]; }
void inssetisrfonly(const int*, int* iiopt, double*, const int* val) { iiopt[13] = *val; }
int insgetdebug(const int*, const int* iiopt, const double*) { return iiopt[14]; }
void inssetdebug(const int*, int* iiopt, double*, const int* val) { iiopt[14] = *val; }
int insgeticart(const int*, const int* iiopt, const double*) { return iiopt[15]; }
void insseticart(const int*, int* iiopt, double*, const int* val) { iiopt[15] = *val; }
int insgetaddsliver(const int*, const int* iiopt, const double*) { return iiopt[16]; }
void inssetaddsliver(const int*, int* iiopt, double*, const int* val) { iiopt[16] = *val; }
int insgetremsliver(const int*, const int* iiopt, const double*) { return iiopt[17]; }
void inssetremsliver(const int*, int* iiopt, double*, const int* val) { iiopt[17] = *val; }
int insgetnoremline(const int*, const int* iiopt, const double*) { return iiopt[18]; }
void inssetnoremline(const int*, int* iiopt, double*, const int* val) { iiopt[18] = *val; }
int blinsgetivol(const int*, const int* iiopt, const double*) { return iiopt[19]; }
void blinssetivol(const int*, int* iiopt, double*, const int* val) { iiopt[19] = *val; }
int blinsgetdebug(const int*, const int* iiopt, const double*) { return iiopt[20]; }
void blinssetdebug(const int*, int* iiopt, double*, const int* val) { iiopt[20] = *val; }
int insgetmdomn(const int*, const int* iiopt, const double*) { return iiopt[22]; }
void inssetmdomn(const int*, int* iiopt, double*, const int* val) { iiopt[22] = *val; }
double insgethtar2(const int*, const int*, const double* diopt) { return diopt[0]; }
void inssethtar2(const int*, int*, double* diopt, const double* val) { diopt[0] = *val; }
double insgetangm(const int*, const int*, const double* diopt) { return diopt[1]; }
void inssetangm(const int*, int*, double* diopt, const double* val) { diopt[1] = *val; }
double insgetdotm(const int*, const int*, const double* diopt) { return diopt[2]; }
void inssetqdotm(const int*, int*, double* diopt, const double* val) { diopt[2] = *val; }
double insgetqfmax(const int*, const int*, const double* diopt) { return diopt[3]; }
void inssetqfmax(const int*, int*, double* diopt, const double* val) { diopt[3] = *val; }
double insgetqemax(const int*, const int*, const double* diopt) { return diopt[4]; }
void inssetqemax(const int*, int*, double* diopt, const double* val) { diopt[4] = *val; }
double insgetgeoapp(const int*, const int*, const double* diopt) { return diopt[5]; }
void inssetgeoapp(const int*, int*, double* diopt, const double* val) { diopt[5] = *val; }
double insgetangsliver(const int*, const int*, const double* diopt) { return diopt[6]; }
void inssetangsliver(const int*, int*, double* diopt, const double* val) { diopt[6] = *val; }
double insgetremhtar(const int*, const int*, const double* diopt) { return diopt[7]; }
void inssetremhtar(const int*, int*, double* diopt, const double* val) { diopt[7] = *val; }

double blinsgetevalnor(const int*, const int* iiopt, const double*) {
  return iiopt[kEvalnorSlot - 1];
}
void blinssetevalnor(const int*, int* iiopt, double*, const int* val) {
  iiopt[kEvalnorSlot - 1] = *val;
}

void inssetopt(const int*, int* iiopt, double* diopt) {
  std::copy(std::begin(kIntDefaults), std::end(kIntDefaults), iiopt);
  std::copy(std::begin(kRealDefaults), std::end(kRealDefaults), diopt);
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
