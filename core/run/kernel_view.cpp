#include "core/run/kernel_view.h"

#include "core/input/mesh_input_steps.h"
#include "core/run/library_drivers.h"

namespace dravik::detail {

// The per-reference tables of the record keep entry 0 unused: the kernel counts from 1.
int* by_reference(int* table) { return table != nullptr ? table + 1 : nullptr; }

// The records of the mesh record that the run's kernel calls hand alike.
VolumeMesh volume_mesh(DravikMesh& m) {
  return {.ndimn = m.ndimn,
          .nnode = m.nnode,
          .nconi = m.nconi,
          .nconr = m.nconr,
          .mpoin = m.mpoin,
          .melem = m.melem,
          .mface = m.mface,
          .mboun = m.mboun,
          .npoin = &m.npoin,
          .nelem = &m.nelem,
          .nface = &m.nface,
          .nboun = &m.nboun,
          .coord = flat(m.coord),
          .intmat = flat(m.intmat),
          .esuel = flat(m.esuel)};
}

Stamps stamps(DravikMesh& m) {
  return {.base = m.base,
          .lpoin = m.lpoin,
          .pmark = m.pmark,
          .tmark = m.tmark,
          .fmark = m.fmark,
          .mark = &m.mark};
}

Measures measures(DravikMesh& m) {
  return {.velem = m.velem,
          .qelem = m.vele1,
          .helem = m.helem,
          .aface = m.aface,
          .qface = m.qface,
          .colpoi = m.colpoi,
          .coltet = m.coltet};
}

ReadOnly<BackgroundSurface> background_surface_of(DravikBackMesh& b, int* iback) {
  return {.iback = iback,
          .npoib = &b.npoib,
          .nboub = &b.nboub,
          .nfacb = &b.nfacb,
          .nedgb = &b.nedgb,
          .np2ed = &b.np2ed,
          .coorb = flat(b.coorb),
          .metbb = flat(b.met),
          .bfacb = flat(b.bfacb),
          .lfasb = b.lfasb,
          .fsufb = flat(b.fsufb),
          .rfacb = flat(b.rface),
          .inpoeb = flat(b.inpoeb),
          .ledgb = b.ledgb,
          .hp2ed = b.hp2ed,
          .lp2ed = b.lp2ed,
          .lpobb = b.lpobb,
          .bboni = flat(b.bboni),
          .bbonr = flat(b.bbonr),
          .markb = &b.mark,
          .pmarb = b.pmark,
          .fmarb = b.fmark,
          .emarb = b.emark,
          .fbasb = b.base,
          .nnodh = &b.nnodh,
          .nnoeh = &b.nnoeh,
          .inpohb = flat(b.inpohb),
          .bhacb = b.bhacb};
}

BackgroundMesh background_mesh_of(DravikMesh& m) {
  return {.npobk = &m.npobk,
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
          .fmrbk = m.fmrbk,
          .dirbk = flat(m.dirbk)};
}

void with_kernel_view(DravikParser& par, DravikMesh& m, DravikBackMesh& b, DravikOctree& o,
                      const KernelViewUse& use) {
  int npoli = 1, nstol = 1, nstos = 1;
  int llin1 = 0, llin2 = 0, lsur1 = 0;
  int iback = 1;
  // The kernel finds the records again through these handles.
  par.ipar = reinterpret_cast<int64_t>(&par);
  m.imsh = reinterpret_cast<lint>(&m);
  const ReadOnly<BackgroundSurface> back = background_surface_of(b, &iback);
  BackgroundOctree octree{.npoci = &o.npoci,
                          .npocr = &o.npocr,
                          .nocta = &o.nocta,
                          .locta = o.locta,
                          .rocta = o.rocta,
                          .comin = o.comin,
                          .cosca = &o.cosca,
                          .ocbox = o.ocbox};
  BackgroundMesh bkm = background_mesh_of(m);
  const ReadOnly<BackgroundMesh> bkm_read = bkm;
  LinesSurfaces lines{.npoli = &npoli,
                      .nstol = &nstol,
                      .nline = &m.nline,
                      .nstos = &nstos,
                      .nsurf = &m.nsurf,
                      .llin1 = &llin1,
                      .llin2 = &llin2,
                      .lsur1 = &lsur1,
                      .lsur2 = m.lsur2,
                      .bsurf = flat(m.bsurf),
                      .tagsrf = by_reference(m.tagsrf),
                      .fxsurf = by_reference(m.fxsurf),
                      .taglin = by_reference(m.taglin),
                      .mdomn = m.mdomn,
                      .ndomn = &m.ndomn,
                      .tagvol = m.tagvol};
  MeshView v{.opt = {.izor = &m.imsh, .nopt = m.nopt, .iopt = m.iopt, .dopt = m.dopt},
             .mesh = volume_mesh(m),
             .bnd = {.bface = flat(m.bface),
                     .lfasu = m.lfasu,
                     .fsufa = flat(m.fsufa),
                     .rface = flat(m.rface),
                     .bconi = flat(m.bconi),
                     .bconr = flat(m.bconr),
                     .lpoib = m.lpoib},
             .lines = lines,
             .metric = {.nnmet = m.nnmet,
                        .met = flat(m.usrmet1),
                        .metsrf = flat(m.usrmet2),
                        .hessf = flat(m.usrmet3)},
             .meas = measures(m),
             .stamps = stamps(m),
             .edges = {.medge = m.medge,
                       .inpoed = flat(m.inpoed),
                       .ledge = m.ledge,
                       .ledg1 = m.ledg1,
                       .ledg2 = m.ledg2,
                       .ledg3 = m.ledg3,
                       .vedge = m.vedge,
                       .vedg1 = m.vedg1},
             .work = {.vpoin = m.vpoin,
                      .vpoi1 = m.vpoi1,
                      .dispw = m.dispw,
                      .mesup = m.mesup,
                      .mfsup = m.mfsup,
                      .esup1 = m.esup1,
                      .fsup1 = m.fsup1,
                      .esup2 = m.esup2},
             .layer = {.blref = by_reference(m.blref)},
             .sol = dravik::detail::solution_of(m),
             .back = &back,
             .octree = &octree,
             .bkm = &bkm_read};
  use(v, lines, bkm);
}

}  // namespace dravik::detail
