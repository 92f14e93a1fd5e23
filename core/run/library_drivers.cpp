#include "core/run/library_drivers.h"

#include <cstring>
#include <vector>

#include "core/foundation/exit.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/parser_to_kernel.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/driver/sequencer.h"
#include "core/kernel/optim/volume_optimisation.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/options/option_slots.h"
#include "core/kernel/report/quality_report.h"
#include "core/kernel/report/statistics.h"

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

  int nunit = 1, istra = 0, ibladp = 0, iback = 1, imem = 0;
  std::vector<int> facwp(static_cast<size_t>(m.mpoin) + 1, 0);
  kr_unitmsh(&m.imsh, &nunit, &istra, &ibladp, &m.nopt, m.iopt, m.dopt, &m.ndimn, &m.nnode,
             &m.nconi, &m.nconr, &m.mpoin, &m.melem, &m.mface, &m.mboun, &m.npoin, &m.nelem,
             &m.nface, &m.nboun, flat(m.coord), flat(m.intmat), flat(m.esuel), flat(m.bface),
             m.lfasu, flat(m.fsufa), flat(m.bconi), flat(m.bconr), &m.nline, &m.nsurf,
             flat(m.bsurf), per_reference(m.tagsrf), per_reference(m.blref),
             per_reference(m.fxsurf), per_reference(m.taglin), &m.mdomn, &m.ndomn, m.tagvol,
             m.lpoib, m.base, m.lpoin, m.pmark, m.tmark, m.fmark, &m.mark, flat(m.usrmet1),
             flat(m.usrmet2), flat(m.usrmet3), m.velem, m.vele1, m.helem, m.aface, m.qface,
             flat(m.rface), &iblmet, m.colpoi, m.coltet, m.dispw, facwp.data(), &m.medge,
             flat(m.inpoed), m.ledge, m.ledg1, m.ledg2, m.ledg3, m.vedge, m.vedg1, &iback, &b.npoib,
             &b.nboub, &b.nfacb, &b.nedgb, &b.np2ed, flat(b.coorb), flat(b.met), flat(b.bfacb),
             b.lfasb, flat(b.fsufb), flat(b.rface), flat(b.inpoeb), b.ledgb, b.hp2ed, b.lp2ed,
             b.lpobb, flat(b.bboni), flat(b.bbonr), &b.mark, b.pmark, b.fmark, b.emark, b.base,
             &b.nnodh, &b.nnoeh, flat(b.inpohb), b.bhacb, &m.npobk, &m.nbobk, &m.nelbk, &m.nfabk,
             flat(m.coobk), m.lpbbk, flat(m.bcibk), flat(m.bcrbk), flat(m.metbk), m.gerbk,
             flat(m.intbk), flat(m.esubk), flat(m.bfabk), flat(m.fsubk), m.lfabk, flat(m.rfabk),
             &m.marbk, m.tmrbk, m.fmrbk, flat(m.dirbk), &imem);

  const int nstat = 20;
  double stat_qua[nstat] = {}, stat_len[nstat] = {};
  kr_optimvol(&m.imsh, &m.nopt, m.iopt, m.dopt, &m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.mpoin,
              &m.melem, &m.mface, &m.mboun, &m.npoin, &m.nelem, &m.nface, &m.nboun, flat(m.coord),
              flat(m.intmat), flat(m.esuel), flat(m.bface), m.lfasu, flat(m.fsufa), flat(m.bconi),
              flat(m.bconr), &m.nsurf, flat(m.bsurf), &m.ndomn, m.tagvol, m.lpoib, m.base, m.pmark,
              m.tmark, m.fmark, &m.mark, flat(m.usrmet1), m.velem, m.vele1, m.helem, m.aface,
              m.qface, flat(m.rface), &iblmet, m.colpoi, m.coltet, &m.npobk, &m.nbobk, &m.nelbk,
              &m.nfabk, flat(m.coobk), m.lpbbk, flat(m.bcibk), flat(m.bcrbk), flat(m.metbk),
              m.gerbk, flat(m.intbk), flat(m.esubk), flat(m.bfabk), flat(m.fsubk), m.lfabk,
              flat(m.rfabk), &m.marbk, m.tmrbk, m.fmrbk, &m.medge, flat(m.inpoed), m.ledge,
              m.ledg1, m.ledg2, m.ledg3, m.vedge, m.vedg1, m.lpoin, &nstat, stat_qua, &nstat,
              stat_len);
}

}  // namespace

extern "C" int kro_adap(DravikParser* par, DravikMesh* msh, DravikBackMesh* bak) {
  if (par == nullptr || msh == nullptr || bak == nullptr) return 0;
  dravik::run_entry([&] { adapt(*par, *msh, *bak); });
  return 1;
}
