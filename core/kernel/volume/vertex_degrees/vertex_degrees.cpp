#include "core/kernel/volume/vertex_degrees/vertex_degrees.h"

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

extern "C" {

void kr_optdeg(const int*, const int* nnode, const int*, const int*, const int* mpoin, const int*,
               const int*, const int*, const int* npoin, const int* nelem, const int*, const int*,
               const double*, const int* intmat, const int* esuel, const int*, const int*,
               const int*, const int*, const double*, const int* lpoib, int* base, const int* mesup,
               int* elsup, int* ilsup, const int*, const int*, int* tmark, int*, int* mark) {
  using dravik::detail::print_line;
  const int zero = 0;
  ifilvc(npoin, base, &zero);
  setbase(nnode, npoin, nelem, intmat, base);
  int vmin = *mpoin, vmax = 0, smin = *mpoin, smax = 0, ndeg = 0, nerror = 0;
  for (int p = 1; p <= *npoin; ++p) {
    if (base[p - 1] == 0) continue;
    int nesup = 0, degre = 0, degfr = 0, ierro = 0;
    degre3(nnode, npoin, nelem, intmat, esuel, tmark, mark, &p, &base[p - 1], mesup, &nesup, elsup,
           ilsup, &degre, &degfr, &ierro);
    if (ierro != 0) {
      ++nerror;
      continue;
    }
    ++ndeg;
    if (lpoib[p - 1] != 0) {
      smin = std::min(smin, degfr);
      smax = std::max(smax, degfr);
    } else {
      vmin = std::min(vmin, degre);
      vmax = std::max(vmax, degre);
    }
  }
  print_line(" ");
  print_line("  degree computations ");
  if (ndeg > 0) {
    print_line("  volume degree ", vmin, vmax);
    print_line("  surface degre ", smin, smax);
  }
  print_line("  nerror        ", nerror);
  const int six = 6;
  myflush(&six);
}

void kr_optdegfr(const int*, const int* nnode, const int*, const int*, const int*, const int*,
                 const int*, const int*, const int* npoin, const int* nelem, const int*, const int*,
                 const double*, const int* intmat, const int* esuel, const int*, const int*,
                 const int*, const int*, const double*, const int* lpoib, int* base,
                 const int* mesup, int* elsup, int* ilsup, const int*, const int* lpoin, int* tmark,
                 int*, int* mark, int* ledge) {
  setbase(nnode, npoin, nelem, intmat, base);
  for (int p = 1; p <= *npoin; ++p) {
    if (lpoin[p - 1] != p || lpoib[p - 1] == 0) continue;
    // A germ left over from an earlier numbering is not followed.
    const int g = base[p - 1];
    if (g < 1 || g > *nelem) {
      ledge[p - 1] = -1;
      continue;
    }
    int nesup = 0, degre = 0, degfr = 0, ierro = 0;
    degre3(nnode, npoin, nelem, intmat, esuel, tmark, mark, &p, &g, mesup, &nesup, elsup, ilsup,
           &degre, &degfr, &ierro);
    ledge[p - 1] = degfr;
  }
}

void kr_votopolen(const int*, const int* nconi, const int* npoin, const int* nboun, const double*,
                  const int* bconi_, const int*, const int*, const int* lhead, const int* lpsup,
                  int* npfro, int* lhelp, int* lfron) {
  const auto bconi = dravik::table(bconi_, *nconi);
  std::fill(lhelp, lhelp + std::max(*npoin, 0), 0);
  int n = 0;
  for (int ib = 1; ib <= *nboun; ++ib) {
    const int p = bconi(1, ib);
    // A point named by two records is listed once: lfron holds npoin entries.
    if (p < 1 || p > *npoin || lhelp[p - 1] != 0) continue;
    lhelp[p - 1] = 1;
    lfron[n++] = p;
  }
  // Each point is appended once and visited once, in the order reached: level by level.
  for (int k = 0; k < n; ++k) {
    const int p = lfron[k];
    for (int j = lhead[p - 1]; j < lhead[p]; ++j) {
      const int q = lpsup[j - 1];
      if (lhelp[q - 1] != 0) continue;
      lhelp[q - 1] = lhelp[p - 1] + 1;
      lfron[n++] = q;
    }
  }
  *npfro = n;
}

}  // extern "C"
