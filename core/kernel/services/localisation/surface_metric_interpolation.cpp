#include "core/kernel/services/localisation/surface_metric_interpolation.h"

#include "core/foundation/table.h"
#include "core/kernel/services/mesh_walks/field_interpolation.h"
#include "core/kernel/services/metric_algebra/mapped_surface.h"

extern "C" {

void kr_itpbksrfmet(const int* imap, const int* ndimn, const int* nnode, const int* nconi,
                    const int* nconr, const int* npoin, const int* nboun, const double* coord,
                    const int* /*lpoib*/, const int* bconi, const double* bconr, double* met,
                    const int* npobk, const int* nbobk, const int* nfabk, const double* coobk,
                    const int* lpbbk, const int* bcibk, const double* bcrbk, const int* bfabk,
                    const int* fsubk, const int* lfabk, const double* rfabk, const double* metbk,
                    int* fmrbk, int* marbk) {
  const int np = *npoin, three = 3;
  const auto rows = dravik::table(bconi, *nconi, *nboun);
  const auto normals = dravik::table(bconr, *nconr, *nboun);
  const auto faces = dravik::table<4>(bfabk, *nfabk);
  const auto out = dravik::table<6>(met, np);
  const dravik::detail::BackSurface s{.ndimn = *ndimn,
                                      .nnode = *nnode,
                                      .npoib = *npobk,
                                      .nfacb = *nfabk,
                                      .coobk = coobk,
                                      .bfabk = bfabk,
                                      .fsubk = fsubk,
                                      .lfabk = lfabk,
                                      .rfabk = rfabk,
                                      .fmrbk = fmrbk,
                                      .marbk = marbk};
  dravik::detail::InvalidGerms errors;
  dravik::detail::for_each_placed_vertex(
      s, bconi, *nconi, *nboun, coord, np, "  ## ERROR: KR_ITPBAK: INVALID BACK GERM ", errors,
      [&](int ib, int v, int face, const double* w) {
        const int* row = rows.col(ib);
        kro_interpmetlogmap(imap, nconi, nconr, npobk, nbobk, &three, faces.col(face), lpbbk, bcibk,
                            bcrbk, metbk, w, &row[3], normals.col(ib) + 2, out.col(v));
      },
      [](int) {});
}

void kr_unscalesrfmetric(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                         const int* npoin, const int* nboun, const double* coord, const int* lpoib,
                         const int* bconi, const double* bconr, double* met, const int* npobk,
                         const int* nbobk, const int* nfabk, const double* coobk, const int* lpbbk,
                         const int* bcibk, const double* bcrbk, double* metbk, const double* srfbk,
                         const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                         int* fmrbk, int* marbk) {
  const auto rows = dravik::table(bcibk, *nconi, *nbobk);
  const auto saved = dravik::table<6>(srfbk, *npobk);
  const auto logs = dravik::table<6>(metbk, *npobk);
  for (int ib = 1; ib <= *nbobk; ++ib) {
    const int ip = rows(1, ib);
    // The scaling skipped the same out-of-range rows: nothing was saved for them.
    if (ip < 1 || ip > *npobk) continue;
    for (int s = 1; s <= 6; ++s) logs(s, ip) = saved(s, ip);
  }
  const int imap = 1;
  kr_itpbksrfmet(&imap, ndimn, nnode, nconi, nconr, npoin, nboun, coord, lpoib, bconi, bconr, met,
                 npobk, nbobk, nfabk, coobk, lpbbk, bcibk, bcrbk, bfabk, fsubk, lfabk, rfabk, metbk,
                 fmrbk, marbk);
}

}  // extern "C"
