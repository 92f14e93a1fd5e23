#include "core/kernel/volume/volume_services/sliver_flags.h"

#include "core/foundation/table.h"
#include "core/kernel/services/metric_algebra/measures.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/quality/tet_kernels.h"
#include "core/kernel/volume/cavity/cavity_options.h"

extern "C" {

void kr_flagsliver(const int* niopt, const int* iiopt, const double* diopt, const int*,
                   const int* nnode, const int* npoin, const int*, const double* coord,
                   const int* intmat, int* lslvr, int* nsl33, int* nsl42, const int* iele0,
                   const int* iele1) {
  const double epsang = insgetangsliver(niopt, iiopt, diopt);
  *nsl33 = 0;
  *nsl42 = 0;
  const auto tet = dravik::table(intmat, *nnode);
  // Face pairs (4,3), (4,2), (3,2), (4,1), (3,1), (2,1).
  static constexpr int kPairs[6][2] = {{3, 2}, {3, 1}, {2, 1}, {3, 0}, {2, 0}, {1, 0}};
  for (int ie = *iele0; ie <= *iele1; ++ie) {
    lslvr[ie - 1] = 0;
    if (tet(1, ie) <= 0) continue;
    double ledge[18], lnorm[12];
    gettetedg(ledge, tet.col(ie), npoin, coord);
    gettetnrmunit(lnorm, ledge);
    int npos = 0, nneg = 0;
    for (const auto& pr : kPairs) {
      const double d = dravik::detail::dot3(lnorm + 3 * pr[0], lnorm + 3 * pr[1]);
      npos += d > epsang;
      nneg += d < -epsang;
    }
    if (nneg == 3 && npos == 3) {
      lslvr[ie - 1] = 1;
      ++*nsl33;
    } else if (nneg == 4 && npos == 2) {
      lslvr[ie - 1] = 1;
      ++*nsl42;
    }
  }
}

}  // extern "C"
