#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/background/background_reader.h"
#include "core/background/background_record.h"
#include "core/background/boundary_localisation.h"
#include "core/cad_model/model.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/driver/driver_detail.h"
#include "core/kernel/generation/cad_meshing/face_metrics.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/element_metric.h"
#include "core/kernel/services/metric_algebra/gradation_variants.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/run/cad_surface_mesher.h"
#include "core/run/kernel_view.h"
#include "core/run/run_entries.h"

namespace dravik::detail::cadface {

// Cross product of the first derivatives of a face evaluation (18 reals).
void derivative_normal(const double* ev, double* n) {
  const double* du = ev + 3;
  const double* dv = ev + 6;
  n[0] = du[1] * dv[2] - du[2] * dv[1];
  n[1] = du[2] * dv[0] - du[0] * dv[2];
  n[2] = du[0] * dv[1] - du[1] * dv[0];
}

double norm2(const double* n) { return n[0] * n[0] + n[1] * n[1] + n[2] * n[2]; }

// The passes of a face mesh need a view; the face's own records stand behind it. Swaps and
// quality reads take no background.
void on_face_view(DravikParser& par, DravikMesh& tes, const KernelViewUse& use) {
  DravikBackMesh bak;
  DravikOctree oct;
  std::memset(static_cast<void*>(&bak), 0, sizeof bak);
  std::memset(static_cast<void*>(&oct), 0, sizeof oct);
  with_kernel_view(par, tes, bak, oct, use);
}

void quality_and_swaps(DravikParser& par, DravikMesh& tes) {
  on_face_view(par, tes, [&](MeshView& v, const LinesSurfaces& lines, const BackgroundMesh&) {
    measure_quality(v.opt, 1, v.mesh, v.bnd, v.metric, v.meas, v.bnd.rface);
    int nefro = 0, stat[6] = {0, 0, 0, 0, 0, 0};
    swap_surface_faces(v, lines, lines.fxsurf, &nefro, 6, stat);
  });
}

}  // namespace dravik::detail::cadface

namespace dravik::detail {

void map_face_to_space(ego face, double* uvlim, DravikMesh& tes, int first, int last) {
  using cadface::derivative_normal;
  using cadface::norm2;
  int nbad = 0;
  if (last < 1) last = tes.npoin;
  for (int ip = first; ip <= last; ++ip) {
    double* x = tes.coord[ip - 1];
    double uv[2] = {x[0], x[1]}, ev[18], n[3];
    EG_evaluate(face, uv, ev);
    const int ib = tes.lpoib[ip - 1];
    double* br = ib > 0 ? tes.bconr[ib - 1] : nullptr;
    if (br != nullptr) br[0] = uv[0], br[1] = uv[1];
    x[0] = ev[0], x[1] = ev[1], x[2] = ev[2];
    derivative_normal(ev, n);
    double n2 = norm2(n);
    bool unit = n2 > 1e-15;
    if (!unit) {
      dravik_correctCADDiff(face, uv, uvlim, 0.001, 1e-5, ev);
      derivative_normal(ev, n);
      n2 = norm2(n);
      unit = n2 > 1e-12;
      if (!unit && ++nbad <= 4)
        std::printf(
            "  ## warning : vertex %d  probably invalid normals or wrong orientation (nrm %lg)! "
            "==> discrete normal used (todo) \n",
            ip, n2);
    }
    if (unit) {
      const double s = 1.0 / std::sqrt(n2);
      n[0] *= s, n[1] *= s, n[2] *= s;
    }
    if (br != nullptr) br[2] = n[0], br[3] = n[1], br[4] = n[2];
  }
  if (nbad > 5) std::printf(" -- %5d INVALID NORMAL COMPUTATIONS \n", nbad);
}

}  // namespace dravik::detail

namespace dravik::detail::cadface {

// usrmet2 at both ends of a line segment shorter than half a unit in it takes the line-size
// metric usrmet3 in: the boundary is finer there than the curvature asks.
void correct_along_lines(DravikMesh& tes, double hmax) {
  int ndimn = tes.ndimn, nnmet = 6, npoin = tes.npoin, medge = tes.medge / 4, nedge = 0;
  int ierro = 0;
  const double lbdmin = 1.0 / (hmax * hmax);
  int* edges = &tes.inpoed[0][0];
  kr_edgmet0(&tes.imsh, &ndimn, &nnmet, &npoin, &medge, &nedge, &tes.coord[0][0], edges,
             &tes.usrmet3[0][0], &lbdmin, tes.vpoin, tes.ledge, &ierro);
  if (ierro != 0) return;
  const int rule = 1;
  for (int k = 0; k < nedge; ++k) {
    const int a = edges[4 * k], b = edges[4 * k + 1];
    if (getlenedg3(tes.coord[a - 1], tes.usrmet2[a - 1], tes.coord[b - 1], tes.usrmet2[b - 1],
                   &rule) >= 0.5)
      continue;
    for (int p : {a, b}) {
      int ie = 0;
      double m[6];
      dravik_intermet(tes.usrmet2[p - 1], tes.usrmet3[p - 1], m, &ie);
      if (ie == 0) std::memcpy(tes.usrmet2[p - 1], m, sizeof m);
      if (ie != 0) std::printf(" ## ERROR :  intermet met fails edge/surf metric 1 \n");
    }
  }
}

void grade(DravikMesh& tes, int verbosity) {
  int ndimn = tes.ndimn, nnode = tes.nnode, npoin = tes.npoin, nface = tes.nface, nelem = 0;
  int medge = tes.medge, nedge = 0, ierro = 0;
  int* edges = &tes.inpoed[0][0];
  getedge3_elf(&ndimn, &nnode, &npoin, &nface, &nelem, &medge, &nedge, &tes.bface[0][0], nullptr,
               edges, tes.ledge, tes.pmark, &ierro);
  if (ierro != 0) return;
  const int imap = 0, ilaw = 1;
  int niter = 100;
  const double sizgra = 1.2, facgra = 0.05;
  int nboun = tes.nboun;
  kro_gradation3_p(&verbosity, &imap, &ndimn, &npoin, &nboun, &nedge, &sizgra, &ilaw, &niter,
                   &facgra, &tes.coord[0][0], edges, &tes.usrmet2[0][0], tes.lpoin, nullptr);
  // The stamps lent to the edge list start again from zero for the passes.
  std::memset(tes.pmark, 0, sizeof(int) * static_cast<size_t>(tes.npoin));
}

}  // namespace dravik::detail::cadface

using namespace dravik::detail::cadface;

extern "C" int dravik_correctCADDiff(ego face, double* uv, double* uvlimit, double eps,
                                     double /*nrm_eps*/, double* eval) {
  double h = eps, old[3] = {0, 0, 0};
  bool have_old = false;
  for (int step = 0; step < 20; ++step, h *= 0.5) {
    int su = 0, sv = 0;
    if (uv[0] - h > uvlimit[0])
      su = -1;
    else if (uv[0] + h < uvlimit[1])
      su = 1;
    if (uv[1] - h > uvlimit[2])
      sv = -1;
    else if (uv[1] + h < uvlimit[3])
      sv = 1;
    if (su == 0 || sv == 0) continue;
    const double at[2] = {uv[0] + su * h, uv[1] + sv * h};
    if (EG_evaluate(face, at, eval) != CAD_SUCCESS) continue;
    const double* duu = eval + 9;
    const double* duv = eval + 12;
    const double* dvv = eval + 15;
    for (int k = 0; k < 3; ++k) {
      eval[3 + k] -= (duu[k] * su + duv[k] * sv) * h;
      eval[6 + k] -= (duv[k] * su + dvv[k] * sv) * h;
    }
    double n[3];
    derivative_normal(eval, n);
    if (have_old) {
      const double d[3] = {n[0] - old[0], n[1] - old[1], n[2] - old[2]};
      if (norm2(d) < 1e-12) return 0;
    }
    old[0] = n[0], old[1] = n[1], old[2] = n[2];
    have_old = true;
  }
  return 1;
}

extern "C" int dravik_adapSurfMesh(DravikParser* optPar, ego /*face*/, DravikMesh* msh) {
  if (msh == nullptr || optPar == nullptr) return 0;
  int off = -1;
  kr_setadapline(&msh->nopt, msh->iopt, msh->dopt, &off);
  DravikBackMesh bak;
  DravikOctree oct;
  std::memset(static_cast<void*>(&bak), 0, sizeof bak);
  std::memset(static_cast<void*>(&oct), 0, sizeof oct);
  dravik_IniBackMsh(&bak);
  dravik_ReadBackMsh(optPar, &bak, msh);
  dravik_locateBak(0, optPar, &oct, msh, &bak);
  dravik_iniBakVol(optPar, msh, nullptr);
  dravik_setBakVol(optPar, msh, nullptr);
  int imem = 0;
  // The passes may end the run: the work list and the background go first.
  dravik::run_entry(
      [&] {
        dravik::detail::with_kernel_view(
            *optPar, *msh, bak, oct,
            [&](const dravik::detail::MeshView& v, const dravik::detail::LinesSurfaces&,
                const dravik::detail::BackgroundMesh&) {
              // What the kernel entry lends the passes: the layer-metric switch (off) and the
              // per-vertex work of the surface passes.
              dravik::detail::MeshView w = v;
              int iblmet = 0;
              std::vector<int> facwp(static_cast<size_t>(msh->mpoin) + 1, 0);
              w.metric.iblmet = &iblmet;
              w.work.facwp = facwp.data();
              dravik::detail::measure_quality(w.opt, 1, w.mesh, w.bnd, w.metric, w.meas,
                                              w.bnd.rface);
              int nunit = 1;
              dravik::detail::run_sequence(w, &nunit, 1, &imem);
            });
      },
      [&] {
        dravik_FreeBackMsh(&bak);
        dravik_FreeOctree(&oct);
      });
  dravik_compressMesh(msh);
  dravik_FreeBackMsh(&bak);
  dravik_FreeOctree(&oct);
  return 1;
}

extern "C" int dravik_swapSurfMesh(Dravik_GenCadFaceOptions* cadFacOpt,
                                   Dravik_GenCadFaceMesh* cadFacMsh) {
  const Dravik_GenCadFaceOptions& o = *cadFacOpt;
  Dravik_GenCadFaceMesh& f = *cadFacMsh;
  DravikMesh& tes = *f.facMsh->tes;
  DravikParser& run = *o.optPar;
  int verb = 0, on = 1, off = 0;
  double qunchk = 1.0;
  kr_getverbosity(&tes.nopt, tes.iopt, tes.dopt, &verb);
  kr_setsrfswap(&tes.nopt, tes.iopt, tes.dopt, &on);
  kr_setsrfswapqunchk(&tes.nopt, tes.iopt, tes.dopt, &qunchk);
  kr_setsrfoncad(&tes.nopt, tes.iopt, tes.dopt, &on);
  if (run.Verbose >= 1) std::printf(" number of surf %d \n", tes.nsurf);

  for (int s = 1; s <= tes.nsurf; ++s) {
    if (tes.tagsrf != nullptr) tes.tagsrf[s] = 1;
    if (tes.fxsurf != nullptr) tes.fxsurf[s] = 0;
  }
  std::free(tes.cadsrf);
  std::free(tes.cadori);
  tes.cadsrf = static_cast<ego*>(std::malloc(sizeof(ego)));
  tes.cadori = static_cast<int*>(std::malloc(sizeof(int)));
  if (tes.cadsrf == nullptr || tes.cadori == nullptr) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  tes.cadsrf[0] = f.face;
  tes.cadori[0] = 1;
  tes.ncadsrf = 1;
  for (int k = 0; k < tes.nface; ++k) tes.lfasu[k] = 1;

  quality_and_swaps(run, tes);
  dravik::detail::map_face_to_space(f.face, f.uvlim, tes);
  quality_and_swaps(run, tes);
  kr_setsrfprecadproj(&tes.nopt, tes.iopt, tes.dopt, &off);

  const double tol = dravik::detail::cad_face_tolerance(o, f);
  for (int r = 0; r < 3; ++r) {
    if (run.Verbose >= 1) std::printf(" -- adapting patch iteration  %d \n", r);
    cad_setgeommet(o.typ, o.deg, tol, o.geoDev, o.hmin, o.hmax, 1, o.rmax, f.face, f.uvlim, &tes,
                   &tes.usrmet2[0][0]);
    correct_along_lines(tes, o.hmax);
    grade(tes, verb);
    for (int ip = 0; ip < tes.npoin; ++ip) {
      if (r < 2) {
        std::memcpy(tes.usrmet1[ip], tes.usrmet2[ip], sizeof(double) * 6);
        continue;
      }
      int ie = 0;
      double m[6];
      dravik_intermet(tes.usrmet1[ip], tes.usrmet2[ip], m, &ie);
      if (ie == 0) std::memcpy(tes.usrmet1[ip], m, sizeof m);
      if (ie != 0)
        std::printf(" ## ERROR :  intermet met fails edge/surf metric at point %d  \n", ip);
    }
    int grad = r == 0 ? 1 : 0;
    kr_setsrfinsgrad(&tes.nopt, tes.iopt, tes.dopt, &grad);
    // Released however the pass ends: a face whose pass fails is left out, the run goes on.
    struct OwnParser {
      DravikParser p;
      OwnParser() { dravik_IniParser(&p); }
      ~OwnParser() { dravik_FreeParser(&p); }
    } local;
    local.p.SurfTyp = 0;
    local.p.SurfMet = 0;
    local.p.P3Proj = 0;
    local.p.Verbose = f.debug != 0 ? 1 : verb;
    dravik_adapSurfMesh(&local.p, f.face, &tes);
  }
  return 1;
}
