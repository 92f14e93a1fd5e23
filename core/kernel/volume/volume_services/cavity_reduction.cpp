#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/volume_services/cavity_forms.h"
#include "core/kernel/volume/volume_services/reduction_rules.h"
#include "core/kernel/volume/volume_services/volume_cavity.h"

namespace dravik::detail {

int reduce_cavity(const CavityOptionRecord& opts, const ReadOnly<VolumeMesh>& mesh,
                  const ReadOnly<Metric>& metric, const ReadOnly<Measures>& meas,
                  const Stamps& stamps, int ipnew, double htar2, int nemin, int* nesup, int* elsup,
                  int* lesup) {
  int ierro = 0;
  const ReductionOptions o = reduction_options(opts.niopt, opts.iiopt, opts.diopt);
  const int stamp = ++*stamps.mark;
  auto el = vec(elsup);
  auto tm = vec(stamps.tmark);
  auto pm = vec(stamps.pmark);
  auto im = table<4>(mesh.intmat);
  auto es = table<4>(mesh.esuel);
  stamp_cavity(*nesup, elsup, stamps.tmark, stamp);
  if (*nesup == 0) return ierro;

  // Phase 1: a vertex on no open face would disappear with the cavity.
  if (o.norempts > 0 || o.noremconspts > 0) {
    for (int i = 1; i <= *nesup; ++i)
      for (int j = 1; j <= 4 && el(i) > 0; ++j) {
        const int n = es(j, el(i));
        if (n > 0 && tm(n) == stamp) continue;
        for (int k = 0; k < 3; ++k) pm(im(kernel::lnofa[j - 1][k], el(i))) = stamp;
      }
    pm(ipnew) = stamp;
    for (int i = *nesup; i >= 1 && ierro == 0; --i) {
      const int e = el(i);
      for (int k = 1; k <= 4 && e > 0; ++k) {
        const int v = im(k, e);
        if (pm(v) == stamp) continue;
        pm(v) = stamp;
        if (o.norempts == 1 || (o.noremconspts == 1 && meas.colpoi[v - 1] != 0)) {
          // The vertex now lies on a face of the expelled tetrahedron, on the boundary.
          tm(e) = 0;
          el(i) = 0;
          if (i <= nemin) ierro = 1;
          break;
        }
      }
    }
  }

  // Phase 2: every tetrahedron joining ipnew to an open face must be acceptable.
  if (ierro == 0) {
    int i = *nesup;
    while (i >= 1) {
      const int e = el(i);
      if (e <= 0 || tm(e) != stamp) {
        --i;
        continue;
      }
      const double qk = meas.qelem[e - 1];
      const bool good = for_each_open_face(
          mesh.intmat, mesh.esuel, stamps.tmark, stamp, e, ipnew, [&](int, const int* tet) {
            return !bad_joined_tet(o, mesh.ndimn, mesh.nnode, *mesh.npoin, tet, mesh.coord,
                                   metric.met, qk, htar2);
          });
      if (good) {
        --i;
        continue;
      }
      if (i <= nemin) {
        ierro = 1;
        break;
      }
      tm(e) = 0;
      el(i) = el(*nesup);
      *nesup -= 1;
      if (*nesup == 0) return ierro;
      i = *nesup;
    }
  }

  // Drop the holes of phase 1, keeping the order.
  int n = 0;
  for (int i = 1; i <= *nesup; ++i)
    if (el(i) > 0) lesup[n++] = el(i);
  for (int i = 1; i <= n; ++i) el(i) = lesup[i - 1];
  *nesup = n;
  return ierro;
}

}  // namespace dravik::detail

extern "C" {

void kr_vredcav(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                const int* nnode, const int* npoin, const int* nface, const int* nelem,
                const double* coord, const double* met, const int* /*lpoib*/, const int* conpo,
                const int* intmat, const int* esuel, const int* /*bface*/, const int* /*fsufa*/,
                const int* /*lfasu*/, const double* /*velem*/, const double* qelem,
                const double* /*helem*/, int* mark, int* pmark, int* /*fmark*/, int* tmark,
                const int* ipnew, const double* htar2, const int* /*mfsup*/, int* /*nfsup*/,
                int* /*fasup*/, const int* /*mesup*/, const int* nemin, int* nesup, int* elsup,
                int* lesup, int* ierro) {
  namespace dd = dravik::detail;
  *ierro = dd::reduce_cavity(
      {.niopt = niopt, .iiopt = iiopt, .diopt = diopt},
      dd::tet_mesh_of(ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel), {.met = met},
      {.qelem = qelem, .colpoi = conpo}, {.pmark = pmark, .tmark = tmark, .mark = mark}, *ipnew,
      *htar2, *nemin, nesup, elsup, lesup);
}

}  // extern "C"
