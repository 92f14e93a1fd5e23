#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/volume_services/reduction_rules.h"
#include "core/kernel/volume/volume_services/volume_cavity.h"

extern "C" {

void kr_vredcav(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                const int* nnode, const int* npoin, const int* /*nface*/, const int* /*nelem*/,
                const double* coord, const double* met, const int* /*lpoib*/, const int* conpo,
                const int* intmat, const int* esuel, const int* /*bface*/, const int* /*fsufa*/,
                const int* /*lfasu*/, const double* /*velem*/, const double* qelem,
                const double* /*helem*/, int* mark, int* pmark, int* /*fmark*/, int* tmark,
                const int* ipnew, const double* htar2, const int* /*mfsup*/, int* /*nfsup*/,
                int* /*fasup*/, const int* /*mesup*/, const int* nemin, int* nesup, int* elsup,
                int* lesup, int* ierro) {
  *ierro = 0;
  const dravik::detail::ReductionOptions o = dravik::detail::reduction_options(niopt, iiopt, diopt);
  *mark += 1;
  const int stamp = *mark;
  auto el = dravik::vec(elsup);
  auto tm = dravik::vec(tmark);
  auto pm = dravik::vec(pmark);
  auto im = dravik::table<4>(intmat);
  auto es = dravik::table<4>(esuel);
  dravik::detail::stamp_cavity(*nesup, elsup, tmark, stamp);
  if (*nesup == 0) return;
  const int ip = *ipnew;

  // Phase 1: a vertex on no open face would disappear with the cavity.
  if (o.norempts > 0 || o.noremconspts > 0) {
    for (int i = 1; i <= *nesup; ++i)
      for (int j = 1; j <= 4 && el(i) > 0; ++j) {
        const int n = es(j, el(i));
        if (n > 0 && tm(n) == stamp) continue;
        for (int k = 0; k < 3; ++k) pm(im(dravik::kernel::lnofa[j - 1][k], el(i))) = stamp;
      }
    pm(ip) = stamp;
    for (int i = *nesup; i >= 1 && *ierro == 0; --i) {
      const int e = el(i);
      for (int k = 1; k <= 4 && e > 0; ++k) {
        const int v = im(k, e);
        if (pm(v) == stamp) continue;
        pm(v) = stamp;
        if (o.norempts == 1 || (o.noremconspts == 1 && conpo[v - 1] != 0)) {
          // The vertex now lies on a face of the expelled tetrahedron, on the boundary.
          tm(e) = 0;
          el(i) = 0;
          if (i <= *nemin) *ierro = 1;
          break;
        }
      }
    }
  }

  // Phase 2: every tetrahedron joining ipnew to an open face must be acceptable.
  if (*ierro == 0) {
    int i = *nesup;
    while (i >= 1) {
      const int e = el(i);
      if (e <= 0 || tm(e) != stamp) {
        --i;
        continue;
      }
      const double qk = qelem[e - 1];
      const bool good = dravik::detail::for_each_open_face(
          intmat, esuel, tmark, stamp, e, ip, [&](int, const int* tet) {
            return !dravik::detail::bad_joined_tet(o, *ndimn, *nnode, *npoin, tet, coord, met, qk,
                                                   *htar2);
          });
      if (good) {
        --i;
        continue;
      }
      if (i <= *nemin) {
        *ierro = 1;
        break;
      }
      tm(e) = 0;
      el(i) = el(*nesup);
      *nesup -= 1;
      if (*nesup == 0) return;
      i = *nesup;
    }
  }

  // Drop the holes of phase 1, keeping the order.
  int n = 0;
  for (int i = 1; i <= *nesup; ++i)
    if (el(i) > 0) lesup[n++] = el(i);
  for (int i = 1; i <= n; ++i) el(i) = lesup[i - 1];
  *nesup = n;
}

}  // extern "C"
