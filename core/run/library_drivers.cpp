#include "core/run/library_drivers.h"

#include <cstring>
#include <vector>

#include "core/foundation/exit.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/parser_to_kernel.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/driver/driver_detail.h"
#include "core/kernel/optim/optim_view.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/options/option_slots.h"
#include "core/kernel/report/quality_report.h"
#include "core/kernel/report/statistics.h"

namespace dravik::detail {

MeshView optimisation_view(DravikMesh& m, int* iblmet, ReadOnly<BackgroundMesh>& bkm) {
  MeshView v{};
  v.bkm = &bkm;
  v.opt.izor = &m.imsh, v.opt.nopt = m.nopt, v.opt.iopt = m.iopt, v.opt.dopt = m.dopt;
  v.mesh.ndimn = m.ndimn, v.mesh.nnode = m.nnode, v.mesh.nconi = m.nconi, v.mesh.nconr = m.nconr;
  v.mesh.mpoin = m.mpoin, v.mesh.melem = m.melem, v.mesh.mface = m.mface, v.mesh.mboun = m.mboun;
  v.edges.medge = m.medge, v.mesh.npoin = &m.npoin, v.mesh.nelem = &m.nelem,
  v.mesh.nface = &m.nface;
  v.mesh.nboun = &m.nboun, v.lines.nsurf = &m.nsurf, v.lines.ndomn = &m.ndomn,
  v.stamps.mark = &m.mark;
  v.mesh.coord = flat(m.coord), v.mesh.intmat = flat(m.intmat), v.mesh.esuel = flat(m.esuel);
  v.bnd.bface = flat(m.bface), v.bnd.lfasu = m.lfasu, v.bnd.fsufa = flat(m.fsufa),
  v.bnd.rface = flat(m.rface);
  v.bnd.bconi = flat(m.bconi), v.bnd.bconr = flat(m.bconr), v.lines.bsurf = flat(m.bsurf);
  v.lines.tagsrf = m.tagsrf != nullptr ? m.tagsrf + 1 : nullptr, v.lines.tagvol = m.tagvol;
  v.bnd.lpoib = m.lpoib, v.stamps.base = m.base, v.stamps.lpoin = m.lpoin;
  v.stamps.pmark = m.pmark, v.stamps.tmark = m.tmark, v.stamps.fmark = m.fmark;
  v.metric.met = flat(m.usrmet1), v.meas.velem = m.velem, v.meas.qelem = m.vele1,
  v.meas.helem = m.helem;
  v.meas.aface = m.aface, v.meas.qface = m.qface, v.metric.iblmet = iblmet;
  v.meas.colpoi = m.colpoi, v.meas.coltet = m.coltet;
  v.edges.inpoed = flat(m.inpoed), v.edges.ledge = m.ledge, v.edges.ledg1 = m.ledg1,
  v.edges.ledg2 = m.ledg2;
  v.edges.ledg3 = m.ledg3, v.edges.vedge = m.vedge, v.edges.vedg1 = m.vedg1;
  // The background mesh.
  bkm = {.npobk = &m.npobk,
         .nbobk = &m.nbobk,
         .nelbk = &m.nelbk,
         .nfabk = &m.nfabk,
         .coobk = flat(m.coobk),
         .lpbbk = m.lpbbk,
         .bcibk = flat(m.bcibk),
         .bcrbk = flat(m.bcrbk),
         .metbk = flat(m.metbk),
         .gerbk = m.gerbk,
         .intbk = flat(m.intbk),
         .esubk = flat(m.esubk),
         .bfabk = flat(m.bfabk),
         .fsubk = flat(m.fsubk),
         .lfabk = m.lfabk,
         .rfabk = flat(m.rfabk),
         .marbk = &m.marbk,
         .tmrbk = m.tmrbk,
         .fmrbk = m.fmrbk};
  return v;
}

}  // namespace dravik::detail

namespace {

using dravik::detail::flat;

int* per_reference(int* table) { return table != nullptr ? table + 1 : nullptr; }

void adapt(DravikParser& par, DravikMesh& m, DravikBackMesh& b) {
  m.imsh = reinterpret_cast<lint>(&m);
  par.ipar = reinterpret_cast<int64_t>(&par);
  kr_setopt(&m.ndimn, &m.npoin, flat(m.coord), &m.nopt, m.iopt, m.dopt, &par.Surf);
  dravik_Parser2Opt(&par, &m, m.nopt, m.iopt, m.dopt);
  if (par.Verbose >= 3) {
    const char* met = "imet.solb";
    const char* mesh = "imet.meshb";
    zmfwrtmet(met, &m.ndimn, &m.npoin, flat(m.usrmet1), static_cast<int>(std::strlen(met)));
    zmfwrtmshgeo(&m.imsh, mesh, &m.ndimn, &m.npoin, &m.nelem, &m.nface, flat(m.coord),
                 flat(m.intmat), flat(m.esuel), flat(m.bface), flat(m.fsufa), m.lfasu, &m.nboun,
                 flat(m.bconi), flat(m.bconr), static_cast<int>(std::strlen(mesh)));
  }
  dravik::detail::mesh_quality(&m, flat(m.usrmet1));
  int iblmet = 0;
  double hmin = 0, htar = 0, hmsf = 0, htsf = 0;
  statmetric2(&m.ndimn, &m.nnmet, &m.npoin, m.lpoin, m.lpoib, flat(m.usrmet1), &hmin, &htar, &hmsf,
              &htsf);
  if (m.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1] <= 0.0)
    m.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1] = htar * htar;

  int nunit = 1, istra = 0, iback = 1, imem = 0;
  std::vector<int> facwp(static_cast<size_t>(m.mpoin) + 1, 0);
  {
    // Both remeshing stages on the record and the surface background b.
    const auto back = dravik::detail::background_surface(
        &iback, &b.npoib, &b.nboub, &b.nfacb, &b.nedgb, &b.np2ed, flat(b.coorb), flat(b.met),
        flat(b.bfacb), b.lfasb, flat(b.fsufb), flat(b.rface), flat(b.inpoeb), b.ledgb, b.hp2ed,
        b.lp2ed, b.lpobb, flat(b.bboni), flat(b.bbonr), &b.mark, b.pmark, b.fmark, b.emark, b.base,
        &b.nnodh, &b.nnoeh, flat(b.inpohb), b.bhacb);
    dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm{};
    dravik::detail::MeshView v = dravik::detail::optimisation_view(m, &iblmet, bkm);
    v.lines.nline = &m.nline, v.lines.fxsurf = per_reference(m.fxsurf);
    v.lines.taglin = per_reference(m.taglin), v.lines.mdomn = m.mdomn;
    v.layer.blref = per_reference(m.blref), v.metric.metsrf = flat(m.usrmet2);
    v.work.dispw = m.dispw, v.work.facwp = facwp.data(), v.back = &back;
    dravik::detail::run_sequence(v, &nunit, istra, &imem);
  }

  const int nstat = 20;
  double stat_qua[nstat] = {}, stat_len[nstat] = {};
  dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm{};
  dravik::detail::optimise_volume(dravik::detail::optimisation_view(m, &iblmet, bkm), nstat,
                                  stat_qua, nstat, stat_len);
}

}  // namespace

extern "C" int kro_adap(DravikParser* par, DravikMesh* msh, DravikBackMesh* bak) {
  if (par == nullptr || msh == nullptr || bak == nullptr) return 0;
  dravik::run_entry([&] { adapt(*par, *msh, *bak); });
  return 1;
}
