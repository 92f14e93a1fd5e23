#include "core/kernel/generation/meshers/insertion_list.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/foundation/bounding_box.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace {

using dravik::detail::say;

constexpr int kLevelBins = 128;
// Squared distances are compared with this fraction of a length: the test is scale-dependent
// on purpose, as the generators have always filtered.
constexpr double kTwinFactor = 1e-14;

}  // namespace

namespace dravik::detail {

int sort_insert(const int* iopt, const int* ndimn, const int* npoin, const double* coord,
                const int* lpoib, int* base, int* mark, int* pmark, const int* npoci,
                const int* npocr, const int* mocta, int* nocta, int* locta, double* rocta,
                int* npins, int* lplvl, int* lpins) {
  const int np = *npoin;
  const bool talk = iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 1;
  double bb[6];
  getbb(ndimn, npoin, coord, bb);
  int ierro = 0;
  emptypoifilter(ndimn, npoci, npocr, mocta, nocta, locta, rocta, bb, &ierro);
  const double epsd = kTwinFactor * std::max({std::abs(bb[1] - bb[0]), std::abs(bb[3] - bb[2]),
                                              std::abs(bb[5] - bb[4])});
  std::array<int, kLevelBins> histo{};
  const int s = ++*mark;
  *npins = 0;
  int nfil = 0, nrem = 0, nfull = 0;

  for (int ip = 1; ip <= np; ++ip) {
    if (pmark[ip - 1] == s) continue;
    const double* p = coord + static_cast<long>(ip - 1) * *ndimn;
    int ipclo = 0;
    double dmin = 0;
    keepcloser(ndimn, npoci, npocr, mocta, nocta, npoin, coord, p, locta, rocta, &ipclo, &dmin,
               &ierro);
    if (ipclo > 0 && dmin <= epsd) {
      (say("  ## ERROR: SORTINSERT: POINTS  ")
       << ip << ipclo << " ARE IDENTICAL DISTANCE " << std::sqrt(dmin))
          .write();
      if (base[ip - 1] == 0) {
        ++nfil;
        base[ip - 1] = -ipclo;
        pmark[ip - 1] = s;
        continue;
      }
    }
    int level = 0;
    ierro = 0;
    inspoifilterlev(ndimn, npoci, npocr, mocta, nocta, npoin, &ip, coord, locta, rocta, &level,
                    &ierro);
    nfull += ierro != 0;
    if (base[ip - 1] == 0) {
      const int lvl = level + 1;
      lplvl[*npins] = lvl;
      if (lvl >= 1 && lvl <= kLevelBins) ++histo[lvl - 1];
      lpins[(*npins)++] = ip;
      pmark[ip - 1] = s;
    } else if (lpoib[ip - 1] == 0) {
      ++nrem;
    }
  }
  if (talk)
    for (int n : histo)
      if (n != 0) (say(" level ") << n).write();

  for (int ip = 1; ip <= np; ++ip) {
    if (pmark[ip - 1] == s) continue;
    lpins[(*npins)++] = ip;
    pmark[ip - 1] = s;
  }
  int ntoins = 0;
  for (int i = 0; i < *npins; ++i) ntoins += base[lpins[i] - 1] == 0;
  if (talk) {
    (say("") << nfil << " filtered points ").write();
    (say("") << ntoins << " points to insert ").write();
    (say("") << nrem << " volume points to removed").write();
  }
  return nfull;
}

}  // namespace dravik::detail

extern "C" {

void kr_sortinsert(const int* /*nopt*/, const int* iopt, const int* ndimn, const int* /*nnode*/,
                   const int* npoin, const int* /*nelem*/, const double* coord,
                   const double* /*met*/, const int* lpoib, int* base, const int* /*intmat*/,
                   int* mark, int* pmark, const int* npoci, const int* npocr, const int* mocta,
                   int* nocta, int* locta, double* rocta, int* npins, int* lplvl, int* lpins) {
  dravik::detail::sort_insert(iopt, ndimn, npoin, coord, lpoib, base, mark, pmark, npoci, npocr,
                              mocta, nocta, locta, rocta, npins, lplvl, lpins);
}

}  // extern "C"
