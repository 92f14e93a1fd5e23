#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/metric/measures.h"
#include "core/kernel/quality/tet_kernels.h"
#include "core/kernel/quality/tet_quality.h"
#include "core/kernel/volume_services/cavity_faces.h"
#include "core/kernel/volume_services/volume_cavity.h"

namespace {

struct Options {
  double qemax;
  int remsliver;
  double angsliver;
  int norempts;
  int noremconspts;
  double remhtar;
};

// Four dihedral angles of cosine above angsliver and two below -angsliver (with the inward
// normals: four normal products below -angsliver, two above).
bool is_sliver(const int* tet, int npoin, const double* coord, double angsliver) {
  double ledge[18], lnorm[12];
  gettetedg(ledge, tet, &npoin, coord);
  gettetnrmunit(lnorm, ledge);
  int nneg = 0, npos = 0;
  for (int e = 0; e < 6; ++e) {
    const double* a = lnorm + 3 * (dravik::kernel::ed2fa[e][0] - 1);
    const double* b = lnorm + 3 * (dravik::kernel::ed2fa[e][1] - 1);
    const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    nneg += d < -angsliver;
    npos += d > angsliver;
  }
  return nneg == 4 && npos == 2;
}

// Whether the tetrahedron built on a face of K is unacceptable.
bool bad_joined_tet(const Options& o, int ndimn, int nnode, int npoin, const int* tet,
                    const double* coord, const double* met, double qk, double htar2) {
  double v6 = 0, h2 = -1;
  int flag = 0;
  if (o.qemax > 0) {
    const int icrit = 1;
    double q = 0;
    qualtet0(&ndimn, &nnode, &npoin, tet, coord, met, &v6, &q, &h2, &flag, &icrit, &htar2);
    // Worse than the tetrahedron it replaces and than the bound: both, not either.
    if (q > qk && q > o.qemax) return true;
  } else {
    const dravik::detail::JoinedTet t =
        dravik::detail::joined_tet_volume(ndimn, nnode, npoin, tet, coord, htar2);
    v6 = t.v6;
    flag = t.iroff;
    h2 = t.h2;
  }
  if (o.remhtar > 0 && h2 < o.remhtar) flag = 1;
  if (v6 > 0 && flag == 0 && o.remsliver == 1 && is_sliver(tet, npoin, coord, o.angsliver))
    return true;
  return v6 <= 0 || flag != 0;
}

}  // namespace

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
  const Options o{insgetqemax(niopt, iiopt, diopt),        insgetremsliver(niopt, iiopt, diopt),
                  insgetangsliver(niopt, iiopt, diopt),    insgetnorempts(niopt, iiopt, diopt),
                  insgetnoremconspts(niopt, iiopt, diopt), insgetremhtar(niopt, iiopt, diopt)};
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
            return !bad_joined_tet(o, *ndimn, *nnode, *npoin, tet, coord, met, qk, *htar2);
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
