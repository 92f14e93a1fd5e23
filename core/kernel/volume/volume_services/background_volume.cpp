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

// The background's counts are not the mesh's: it is switched off.
void switch_off(const dravik::detail::BackgroundMesh& bkm, int npoin, int nelem, int nface) {
  (List() << "  ## WARNING: KR_INIBAK: BACKGROUND VOLUME DEACTIVATED ").write();
  (List() << "  VERTICES " << *bkm.npobk << npoin).write();
  (List() << "  ELEMENTS " << *bkm.nelbk << nelem).write();
  (List() << "  FACES    " << *bkm.nfabk << nface).write();
  (List() << "  ").write();
  *bkm.npobk = *bkm.nbobk = *bkm.nelbk = *bkm.nfabk = 0;
  for (int ip = 0; ip < npoin; ++ip) bkm.gerbk[ip] = 0;
}

}  // namespace

int dravik::detail::freeze_background_volume(int64_t* izor, const ReadOnly<VolumeMesh>& mesh,
                                             const ReadOnly<Boundary>& bnd, int* bconi,
                                             const ReadOnly<Metric>& metric,
                                             const BackgroundMesh& bkm) {
  if (*bkm.npobk != *mesh.npoin || *bkm.nelbk != *mesh.nelem || *bkm.nfabk != *mesh.nface) {
    switch_off(bkm, *mesh.npoin, *mesh.nelem, *mesh.nface);
    return 1;
  }
  copy(mesh.coord, bkm.coobk, 3LL * *mesh.npoin);
  copy(bnd.lpoib, bkm.lpbbk, *mesh.npoin);
  copy(bnd.bconi, bkm.bcibk, static_cast<long long>(mesh.nconi) * *mesh.nboun);
  copy(bnd.bconr, bkm.bcrbk, static_cast<long long>(mesh.nconr) * *mesh.nboun);
  *bkm.marbk = 0;
  copy(mesh.intmat, bkm.intbk, 4LL * *mesh.nelem);
  copy(mesh.esuel, bkm.esubk, 4LL * *mesh.nelem);
  for (int ie = 0; ie < *mesh.nelem; ++ie) bkm.tmrbk[ie] = 0;
  copy(bnd.lfasu, bkm.lfabk, *mesh.nface);
  copy(bnd.bface, bkm.bfabk, 4LL * *mesh.nface);
  copy(bnd.fsufa, bkm.fsubk, 4LL * *mesh.nface);
  for (int f = 0; f < *mesh.nface; ++f) {
    bkm.fmrbk[f] = 0;
    double* n = bkm.rfabk + 3 * f;
    if (bkm.bfabk[4 * f] > 0)
      gnorfa(mesh.npoin, bkm.coobk, bkm.bfabk + 4 * f, n);
    else
      n[0] = n[1] = n[2] = 0;
  }
  // Germs: later tetrahedra and faces overwrite earlier ones. A vertex on no live tetrahedron
  // or face gets 0, not a germ left from an earlier mesh.
  for (int ip = 0; ip < *mesh.npoin; ++ip) bkm.gerbk[ip] = 0;
  for (int ib = 0; ib < *mesh.nboun; ++ib) bconi[mesh.nconi * ib + 5] = 0;
  for (int ie = 0; ie < *mesh.nelem; ++ie)
    if (bkm.intbk[4 * ie] > 0)
      for (int k = 0; k < 4; ++k) bkm.gerbk[bkm.intbk[4 * ie + k] - 1] = ie + 1;
  for (int f = 0; f < *mesh.nface; ++f)
    if (bkm.bfabk[4 * f] > 0)
      for (int k = 0; k < 3; ++k)
        bconi[mesh.nconi * (bnd.lpoib[bkm.bfabk[4 * f + k] - 1] - 1) + 5] = f + 1;
  // Distance sources are set up on the background volume, then every source is intersected
  // into the metric (its germs are in place). A status 1 only says that there was no source to
  // apply: the set-up itself succeeded.
  dravik_updatesource(izor, bkm.npobk, bkm.nelbk, bkm.coobk, bkm.intbk, bkm.esubk);
  int isrc = 1;
  dravik_applymshsrc(izor, &isrc);
  for (int ip = 1; ip <= *mesh.npoin; ++ip) {
    const double* m = metric.met + 6 * (ip - 1);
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
    getmet3(val, vec, bkm.metbk + 6 * (ip - 1));
  }
  return 0;
}

extern "C" {

void kr_inibak(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
               const int* nconr, const int* npoin, const int* nboun, const int* nelem,
               const int* nface, const double* coord, const int* lpoib, int* bconi,
               const double* bconr, double* met, const int* intmat, const int* esuel,
               const int* bface, const int* fsufa, const int* lfasu, int* npobk, int* nbobk,
               int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk,
               double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
               int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* dirbk,
               int* ierro) {
  namespace dd = dravik::detail;
  *ierro = dd::freeze_background_volume(izor,
                                        {.ndimn = *ndimn,
                                         .nnode = *nnode,
                                         .nconi = *nconi,
                                         .nconr = *nconr,
                                         .npoin = npoin,
                                         .nelem = nelem,
                                         .nface = nface,
                                         .nboun = nboun,
                                         .coord = coord,
                                         .intmat = intmat,
                                         .esuel = esuel},
                                        {.bface = bface,
                                         .lfasu = lfasu,
                                         .fsufa = fsufa,
                                         .bconi = bconi,
                                         .bconr = bconr,
                                         .lpoib = lpoib},
                                        bconi, {.met = met},
                                        {.npobk = npobk,
                                         .nbobk = nbobk,
                                         .nelbk = nelbk,
                                         .nfabk = nfabk,
                                         .coobk = coobk,
                                         .lpbbk = lpbbk,
                                         .bcibk = bcibk,
                                         .bcrbk = bcrbk,
                                         .metbk = metbk,
                                         .gerbk = gerbk,
                                         .intbk = intbk,
                                         .esubk = esubk,
                                         .bfabk = bfabk,
                                         .fsubk = fsubk,
                                         .lfabk = lfabk,
                                         .rfabk = rfabk,
                                         .marbk = marbk,
                                         .tmrbk = tmrbk,
                                         .fmrbk = fmrbk,
                                         .dirbk = dirbk});
}

void kr_statbak(const int* npoin, const int* gerbk) {
  int n = 0;
  for (int ip = 0; ip < *npoin; ++ip) n += gerbk[ip] > 0;
  (List() << "  Vertices with a initial germ " << n << " over " << *npoin).write();
}

}  // extern "C"
