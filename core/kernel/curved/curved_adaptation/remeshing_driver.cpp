#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/timer.h"
#include "core/io/high_order_writers.h"
#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/curved/curved_adaptation/curved_adaptation.h"
#include "core/kernel/curved/curved_adaptation/curved_adaptation_detail.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/localisation/surface_metric_interpolation.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"
#include "core/kernel/services/report/statistics.h"

namespace dravik::detail {

void remesh_curved_surface(MeshView& v, const BackgroundMesh& bkm, const CurvedNodes& c, int* istra,
                           int iprt, int& imem) {
  using ffmt::List;
  auto io = [&](int k) -> int& { return v.opt.iopt[k - 1]; };
  imem = 0;
  std::vector<double> srfbk(6 * static_cast<std::size_t>(*bkm.npobk) + 6, 0.0);
  if (iprt >= 1) (List() << " ---------- p2_unitmsh2d SCALING METRIC").write();
  kr_doscalesrfmetric(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr, v.mesh.npoin,
                      v.mesh.nboun, v.mesh.coord, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr,
                      v.metric.met, bkm.npobk, bkm.nbobk, bkm.nfabk, bkm.coobk, bkm.lpbbk,
                      bkm.bcibk, bkm.bcrbk, bkm.metbk, srfbk.data(), bkm.bfabk, bkm.fsubk,
                      bkm.lfabk, bkm.rfabk, bkm.fmrbk, bkm.marbk);
  HandleTimer timer;
  timer.start();
  if (io(DRAVIK_IOPT_SURFACE_METHOD) != 0) {
    // The linear passes neither read nor keep the mid-edge nodes: the curved road cannot
    // follow them.
    (List() << "  ## ERROR: P2_UNITMSH2D: THE CURVED ROAD HAS NO GLOBAL SURFACE METHOD ").write();
    raise_exit(DRAVIK_EXIT_USAGE);
  }
  if (io(DRAVIK_IOPT_ADAPT_SURFACE) >= 1) {
    double qtol = 2.5, gqmax = 1e6 / (std::sqrt(3.0) / 36.0);
    const int one = 1, zero = 0, two = 2;
    for (int k = 1; k <= 5; ++k) {
      double qfmax = 0;
      for (int f = 1; f <= *v.mesh.nface; ++f) {
        if (v.bnd.bface[v.mesh.nnode * (f - 1)] <= 0) continue;
        v.meas.qface[f - 1] = p2_triqualaniso(&v.mesh.ndimn, &v.mesh.nnode, &c.nnodh, v.mesh.npoin,
                                              v.mesh.nface, v.bnd.bface, c.bfaho, v.mesh.coord,
                                              v.metric.met, &f, &one, &zero, &zero, &zero, &two);
        qfmax = std::max(qfmax, v.meas.qface[f - 1]);
      }
      adapt_curved_surface(v, bkm, c, qtol, qfmax, gqmax, iprt, imem);
      if (iprt >= 1) {
        char name[32];
        std::snprintf(name, sizeof name, "p2_adap%d.meshb", k);
        const int dim = 2, deg = 2, nline = 0, none = 0;
        zmfwrtmshho(name, &dim, &deg, v.mesh.npoin, &nline, v.mesh.nface, v.mesh.coord, &none,
                    &none, &none, v.bnd.bface, c.bfaho, v.bnd.lfasu,
                    static_cast<int>(std::strlen(name)));
      }
      int ierro = 0, ncor = 0;
      dravik_applysurfsrc(v.opt.izor, &ierro, &ncor);
      if (io(DRAVIK_IOPT_VERBOSITY) >= 1) (List() << " number of correction(s) " << ncor).write();
      if (ncor < 1) break;
      if (io(DRAVIK_IOPT_HEIGHT_CONTROL) == 1) {
        double hmin = 0, htar = 0, hmsf = 0, htsf = 0;
        const int nnmet = 6;
        statmetric2(&v.mesh.ndimn, &nnmet, v.mesh.npoin, v.stamps.lpoin, v.bnd.lpoib, v.metric.met,
                    &hmin, &htar, &hmsf, &htsf);
        v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1] = htar * htar;
        if (io(DRAVIK_IOPT_VERBOSITY) >= 1) (List() << "  correction of htar " << htar).write();
      }
    }
  }
  if (dravik_reports_progress(v.opt.iopt)) timer.report("   surface remeshing cpu time ");
  kr_unscalesrfmetric(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr, v.mesh.npoin,
                      v.mesh.nboun, v.mesh.coord, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr,
                      v.metric.met, bkm.npobk, bkm.nbobk, bkm.nfabk, bkm.coobk, bkm.lpbbk,
                      bkm.bcibk, bkm.bcrbk, bkm.metbk, srfbk.data(), bkm.bfabk, bkm.fsubk,
                      bkm.lfabk, bkm.rfabk, bkm.fmrbk, bkm.marbk);
  if (imem != 1) {
    if (iprt >= 1) (List() << " DEBUG ISTRA SET TO 1 (REMOVE VOLUME ADAPTATION)").write();
    *istra = 1;
  }
}

}  // namespace dravik::detail
