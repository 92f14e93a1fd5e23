#include "core/kernel/surface/operators/surface_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/report/histogram_rows.h"

namespace {

using dravik::table;
using dravik::detail::say;
namespace ffmt = dravik::ffmt;

// The labels of this report, rows 15 and 16 as the surface passes have always printed them.
constexpr const char* kSurfaceLabels[dravik::detail::MeasureHistogram::kRows] = {
    "         1  < Q < 2     ", "         2  < Q < 3     ", "         3  < Q < 4     ",
    "         4  < Q < 5     ", "         5  < Q < 6     ", "         6  < Q < 7     ",
    "         7  < Q < 8     ", "         8  < Q < 9     ", "         9  < Q < 10    ",
    "        10  < Q < 100   ", "       100  < Q < 1000  ", "      1000  < Q < 10^4  ",
    "      10^4  < Q < 10^5  ", "      10^5  < Q < 10^6  ", "      10^5  < Q < 10^6  ",
    "      10^6  < Q < 10^8  ", "      10^8  < Q < 10^9  ", "      10^9  < Q < 10^10 ",
    "      10^10 < Q         "};

constexpr const char* kDisconnected =
    "  ## internal check: boundary point disconnected  from surface ";

// Stamps base(v) = f for the vertices of every live face (the last face wins).
void stamp_face_vertices(int nface, const int* bface, int* base) {
  const auto bf = table<4>(bface);
  dravik::kernel::for_each_live_face(bf, nface, [&](int f) {
    for (int j = 1; j <= 3; ++j) base[bf(j, f) - 1] = f;
  });
}

}  // namespace

extern "C" {

void histfacquaisurf(const int*, const int* nface, const double*, const double* qface,
                     const int* bface, const int* lfasu, const int* isurf, const int* nefro,
                     const int* lefro) {
  dravik::detail::MeasureHistogram h(true, kSurfaceLabels);
  const auto bf = table<4>(bface);
  auto take = [&](int f) {
    if (f >= 1 && f <= *nface && bf(1, f) > 0 && lfasu[f - 1] == *isurf)
      h.add(qface[f - 1] * dravik::detail::kInvTriQuality, f);
  };
  if (*nefro >= 1) {
    for (int i = 0; i < *nefro; ++i) take(lefro[i]);
  } else {
    for (int f = 1; f <= *nface; ++f) take(f);
  }
  h.print(say("  -- Surface element quality"));
}

void kr_chksrf(const int*, const int* nconi, const int* npoin, const int* nboun, const int* nface,
               const int* bconi, const int* bface, int* base) {
  std::fill(base, base + *npoin, 0);
  stamp_face_vertices(*nface, bface, base);
  const auto con = table(bconi, *nconi);
  for (int ib = 1; ib <= *nboun; ++ib) {
    const int ip = con(1, ib);
    if (ip < 1 || ip > *npoin || base[ip - 1] != 0) continue;
    std::puts((kDisconnected + ffmt::I(ip, 10) + " type " + ffmt::I(con(4, ib), 3)).c_str());
  }
}

void kr_chksrf2(const int* nnode, const int* nconi, const int* npoin, const int* nboun,
                const int* nface, const int* nelem, const int* bconi, const int* bface,
                const int* intmat, int* base, int* fbase) {
  std::fill(base, base + *npoin, 0);
  std::fill(fbase, fbase + *npoin, 0);
  stamp_face_vertices(*nface, bface, fbase);
  const auto tet = table(intmat, *nnode);
  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    for (int j = 1; j <= 4; ++j) base[tet(j, ie) - 1] = ie;
  });
  const auto con = table(bconi, *nconi);
  for (int ib = 1; ib <= *nboun; ++ib) {
    const int ip = con(1, ib);
    if (ip < 1 || ip > *npoin || base[ip - 1] == 0 || fbase[ip - 1] != 0) continue;
    const int ie = base[ip - 1];
    std::string line = kDisconnected + ffmt::I(ip, 10) + " type " + ffmt::I(con(4, ib), 3) +
                       " but in element " + ffmt::I(ie, 12) + " = ";
    for (int j = 1; j <= 4; ++j) line += ffmt::I(tet(j, ie), 10);
    std::puts(line.c_str());
  }
}

void kr_chkbkge(const int* nconi, const int* nboun, const int* bconi) {
  const auto con = table(bconi, *nconi);
  int nnull = 0;
  for (int ib = 1; ib <= *nboun; ++ib) nnull += con(6, ib) < 1;
  (say(" number of null germs ") << nnull).write();
}

}  // extern "C"
