#include "core/kernel/volume/volume_services/background_volume.h"

#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/metric_print.h"
#include "core/kernel/services/metric_algebra/spectral.h"

using dravik::ffmt::List;

namespace {

void copy(const int* from, int* to, long long n) {
  for (long long k = 0; k < n; ++k) to[k] = from[k];
}
void copy(const double* from, double* to, long long n) {
  for (long long k = 0; k < n; ++k) to[k] = from[k];
}

void switch_off(int np, int* npobk, int* nbobk, int* nelbk, int* nfabk, int* gerbk, int npoin,
                int nelem, int nface) {
  (List() << "  ## WARNING: KR_INIBAK: BACKGROUND VOLUME DEACTIVATED ").write();
  (List() << "  VERTICES " << *npobk << npoin).write();
  (List() << "  ELEMENTS " << *nelbk << nelem).write();
  (List() << "  FACES    " << *nfabk << nface).write();
  (List() << "  ").write();
  *npobk = *nbobk = *nelbk = *nfabk = 0;
  for (int ip = 0; ip < np; ++ip) gerbk[ip] = 0;
}

}  // namespace

extern "C" {

void kr_inibak(int64_t* izor, const int* /*ndimn*/, const int* /*nnode*/, const int* nconi,
               const int* nconr, const int* npoin, const int* nboun, const int* nelem,
               const int* nface, const double* coord, const int* lpoib, int* bconi,
               const double* bconr, double* met, const int* intmat, const int* esuel,
               const int* bface, const int* fsufa, const int* lfasu, int* npobk, int* nbobk,
               int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk,
               double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
               int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* /*dirbk*/,
               int* ierro) {
  *ierro = 0;
  const int np = *npoin, nb = *nboun, ne = *nelem, nf = *nface;
  if (*npobk != np || *nelbk != ne || *nfabk != nf) {
    switch_off(np, npobk, nbobk, nelbk, nfabk, gerbk, np, ne, nf);
    *ierro = 1;
    return;
  }
  copy(coord, coobk, 3LL * np);
  copy(lpoib, lpbbk, np);
  copy(bconi, bcibk, static_cast<long long>(*nconi) * nb);
  copy(bconr, bcrbk, static_cast<long long>(*nconr) * nb);
  *marbk = 0;
  copy(intmat, intbk, 4LL * ne);
  copy(esuel, esubk, 4LL * ne);
  for (int ie = 0; ie < ne; ++ie) tmrbk[ie] = 0;
  copy(lfasu, lfabk, nf);
  copy(bface, bfabk, 4LL * nf);
  copy(fsufa, fsubk, 4LL * nf);
  for (int f = 0; f < nf; ++f) {
    fmrbk[f] = 0;
    double* n = rfabk + 3 * f;
    if (bfabk[4 * f] > 0)
      gnorfa(npoin, coobk, bfabk + 4 * f, n);
    else
      n[0] = n[1] = n[2] = 0;
  }
  // Germs: later tetrahedra and faces overwrite earlier ones. A vertex on no live tetrahedron
  // or face gets 0, not a germ left from an earlier mesh.
  for (int ip = 0; ip < np; ++ip) gerbk[ip] = 0;
  for (int ib = 0; ib < nb; ++ib) bconi[*nconi * ib + 5] = 0;
  for (int ie = 0; ie < ne; ++ie)
    if (intbk[4 * ie] > 0)
      for (int k = 0; k < 4; ++k) gerbk[intbk[4 * ie + k] - 1] = ie + 1;
  for (int f = 0; f < nf; ++f)
    if (bfabk[4 * f] > 0)
      for (int k = 0; k < 3; ++k) bconi[*nconi * (lpoib[bfabk[4 * f + k] - 1] - 1) + 5] = f + 1;
  // Distance sources are set up on the background volume, then every source is intersected
  // into the metric (its germs are in place). A status 1 only says that there was no source to
  // apply: the set-up itself succeeded.
  dravik_updatesource(izor, npobk, nelbk, coobk, intbk, esubk);
  int isrc = 1;
  dravik_applymshsrc(izor, &isrc);
  for (int ip = 1; ip <= np; ++ip) {
    const double* m = met + 6 * (ip - 1);
    double val[3], vec[9];
    eigen3(m, val, vec);
    for (int k = 0; k < 3; ++k) {
      if (val[k] <= 0) {
        (List() << " ## ERROR: KR_INIBAK: INVALID METRIC ").write();
        (List() << "           NULL OR NEGATIVE EIGEN-VAL").write();
        (List() << "           POINT = " << ip).write();
        printmetric("MET ", m, 4);
        (List() << "  EIGENVALUES = [" << val[0] << val[1] << val[2] << "]").write();
        dravik_invalidmetric();
      }
      val[k] = std::log(val[k]);
    }
    getmet3(val, vec, metbk + 6 * (ip - 1));
  }
}

void kr_statbak(const int* npoin, const int* gerbk) {
  int n = 0;
  for (int ip = 0; ip < *npoin; ++ip) n += gerbk[ip] > 0;
  (List() << "  Vertices with a initial germ " << n << " over " << *npoin).write();
}

}  // extern "C"
