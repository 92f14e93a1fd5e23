#include "core/kernel/surface/edge_operators.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/common/height_rules.h"
#include "core/kernel/common/kernel_state.h"
#include "core/kernel/meshdb/fast_compaction.h"
#include "core/kernel/meshdb/list_filters.h"
#include "core/kernel/metric/edge_length.h"
#include "core/kernel/metric/refinement_height.h"
#include "core/kernel/metric/spectral.h"
#include "core/kernel/ridge/hash_checks.h"

namespace dravik::detail {

StepMesh step_mesh(const MeshView& v, int* nelon, int* edlon, const double* velon, int* nesho,
                   int* edsho, const double* vesho, int* nffro, int* lffro, int* nfwrk, int* lfwrk,
                   int* memspa) {
  StepMesh m{};
  DRAVIK_VIEW_SET(m, nelon, edlon, velon, nesho, edsho, vesho, nffro, lffro, nfwrk, lfwrk, memspa);
  m.izor = v.opt.izor;
  m.nopt = &v.opt.nopt;
  m.iopt = v.opt.iopt;
  m.dopt = v.opt.dopt;
  m.ndimn = &v.mesh.ndimn;
  m.nnode = &v.mesh.nnode;
  m.nconi = &v.mesh.nconi;
  m.nconr = &v.mesh.nconr;
  m.mpoin = &v.mesh.mpoin;
  m.melem = &v.mesh.melem;
  m.mface = &v.mesh.mface;
  m.mboun = &v.mesh.mboun;
  m.npoin = v.mesh.npoin;
  m.nelem = v.mesh.nelem;
  m.nface = v.mesh.nface;
  m.nboun = v.mesh.nboun;
  m.coord = v.mesh.coord;
  m.intmat = v.mesh.intmat;
  m.esuel = v.mesh.esuel;
  m.bface = v.bnd.bface;
  m.lfasu = v.bnd.lfasu;
  m.fsufa = v.bnd.fsufa;
  m.bconi = v.bnd.bconi;
  m.bconr = v.bnd.bconr;
  m.lpoib = v.bnd.lpoib;
  m.base = v.stamps.base;
  m.lpoin = v.stamps.lpoin;
  m.pmark = v.stamps.pmark;
  m.tmark = v.stamps.tmark;
  m.fmark = v.stamps.fmark;
  m.mark = v.stamps.mark;
  m.met = v.metric.met;
  m.velem = v.meas.velem;
  m.qelem = v.meas.qelem;
  m.helem = v.meas.helem;
  m.aface = v.meas.aface;
  m.qface = v.meas.qface;
  m.colpoi = v.meas.colpoi;
  m.coltet = v.meas.coltet;
  m.gerbk = v.bkm->gerbk;
  return m;
}

BackSurface back_surface(const MeshView& v) {
  return BackSurface{.ndimn = v.mesh.ndimn,
                     .nnode = v.mesh.nnode,
                     .nconi = v.mesh.nconi,
                     .nconr = v.mesh.nconr,
                     .npoib = *v.back->npoib,
                     .nboub = *v.back->nboub,
                     .nfacb = *v.back->nfacb,
                     .nedgb = *v.back->nedgb,
                     .coorb = v.back->coorb,
                     .bfacb = v.back->bfacb,
                     .lfasb = v.back->lfasb,
                     .fsufb = v.back->fsufb,
                     .rfacb = v.back->rfacb,
                     .inpoeb = v.back->inpoeb,
                     .ledgb = v.back->ledgb,
                     .lpobb = v.back->lpobb,
                     .bboni = v.back->bboni,
                     .bbonr = v.back->bbonr,
                     .markb = v.back->markb,
                     .pmarb = v.back->pmarb,
                     .fmarb = v.back->fmarb,
                     .emarb = v.back->emarb,
                     .fbasb = v.back->fbasb,
                     .nnodh = *v.back->nnodh,
                     .nnoeh = *v.back->nnoeh,
                     .inpohb = v.back->inpohb,
                     .bhacb = v.back->bhacb};
}

void step_options(int ngwstp, int* iiopt, double* diopt) {
  const int niopt = 500, one = 1;
  const double nogeo = -1.0;
  inssetopt(&niopt, iiopt, diopt);
  inssetiblsrf(&niopt, iiopt, diopt, &one);
  insseticol(&niopt, iiopt, diopt, &one);
  inssetngwstp(&niopt, iiopt, diopt, &ngwstp);
  inssetiblkfa(&niopt, iiopt, diopt, &one);
  inssetgeoapp(&niopt, iiopt, diopt, &nogeo);
}

void compact_step_mesh(const StepMesh& m) {
  const int imsh = 1;
  fastmsh5(m.izor, &imsh, m.ndimn, m.nnode, m.mpoin, m.melem, m.mface, m.npoin, m.nboun, m.nelem,
           m.nface, m.nconi, m.nconr, m.coord, m.intmat, m.esuel, m.bface, m.fsufa, m.lfasu,
           m.lpoib, m.bconi, m.bconr, m.lpoin, m.pmark, m.tmark, m.fmark, m.mark, m.base, m.colpoi,
           m.coltet, m.met, m.velem, m.qelem, m.helem, m.aface, m.qface, m.gerbk, m.nelon, m.edlon,
           m.velon, m.nesho, m.edsho, m.vesho, m.nffro, m.lffro, m.nfwrk, m.lfwrk, m.memspa);
}

bool append_new_faces(const StepMesh& m, int nfac0) {
  const int nnew = *m.nface - nfac0;
  bool all = true;
  for (auto [count, list] : {std::pair{m.nffro, m.lffro}, std::pair{m.nfwrk, m.lfwrk}}) {
    if (*count + nnew > *m.mface) cmparray(m.nnode, m.nface, count, m.bface, list);
    // A list that still cannot hold them takes none: it never grows past mface.
    if (*count + nnew > *m.mface) {
      all = false;
      continue;
    }
    for (int f = nfac0 + 1; f <= *m.nface; ++f) list[(*count)++] = f;
  }
  return all;
}

void check_hash_after(const StepMesh& m, int ip, int nfac0, const char* dump,
                      void (*report)(const void*), const void* ctx) {
  const int icall = 1;
  int ierro = 0;
  checkhashefr2(m.izor, &icall, &ip, m.nnode, &nfac0, m.nface, m.bface, m.fsufa, m.lfasu, &ierro);
  if (ierro == 0) return;
  report(ctx);
  if (dbugf >= 1) {
    const std::string sol = std::string(dump) + ".solb", msh = std::string(dump) + ".meshb";
    zmfwrtmet(sol.c_str(), m.ndimn, m.npoin, m.met, static_cast<int>(sol.size()));
    zmfwrtmshgeo3(m.izor, msh.c_str(), m.ndimn, m.npoin, m.nelem, m.nface, m.coord, m.intmat,
                  m.coltet, m.bface, m.lfasu, static_cast<int>(msh.size()));
  }
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

double step_height_target(const StepMesh& m, double htar2, int ip, int nesup, const int* elsup) {
  if (!(htar2 > 0) || nesup < 1) return -1;
  double h = std::min(htar2, methtar2(m.met + 6 * (ip - 1)));
  for (int i = 0; i < nesup; ++i) h = std::min(h, m.helem[elsup[i] - 1]);
  return h;
}

double refinement_height_target(const StepMesh& m, double htar2, int ip, int nesup,
                                const int* elsup) {
  if (!(htar2 > 0) || nesup < 1) return -1;
  return insertion_height2(std::min(htar2, methtar2(m.met + 6 * (ip - 1))), *m.nnode, m.coord,
                           m.met, m.intmat, m.helem, ip, nesup, elsup);
}

double collapse_height_target(const StepMesh& m, double htar2, int ipins, int iprem, int nesup,
                              const int* elsup) {
  const int rule = 1;
  const double length = getlenedg3(m.coord + 3 * (ipins - 1), m.met + 6 * (ipins - 1),
                                   m.coord + 3 * (iprem - 1), m.met + 6 * (iprem - 1), &rule);
  return collapse_height2(step_height_target(m, htar2, ipins, nesup, elsup), htar2, length);
}

}  // namespace dravik::detail
