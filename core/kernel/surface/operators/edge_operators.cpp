#include "core/kernel/surface/operators/edge_operators.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/height_rules.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/meshdb/fast_compaction.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/refinement_height.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace dravik::detail {

StepMesh step_mesh(const EdgePassMesh& v, int* nelon, int* edlon, const double* velon, int* nesho,
                   int* edsho, const double* vesho, int* nffro, int* lffro, int* nfwrk, int* lfwrk,
                   int* memspa) {
  return StepMesh{.opt = v.opt,
                  .mesh = v.mesh,
                  .bnd = v.bnd,
                  .stamps = v.stamps,
                  .metric = v.metric,
                  .meas = v.meas,
                  .gerbk = v.bkm->gerbk,
                  .lists = {.nelon = nelon,
                            .edlon = edlon,
                            .velon = velon,
                            .nesho = nesho,
                            .edsho = edsho,
                            .vesho = vesho,
                            .nffro = nffro,
                            .lffro = lffro,
                            .nfwrk = nfwrk,
                            .lfwrk = lfwrk,
                            .memspa = memspa}};
}

BackSurface back_surface(const EdgePassMesh& v) { return back_surface(v.mesh, *v.back); }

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
  const EdgeStepLists& l = m.lists;
  compact_edge_step(m.opt.izor, true, m.mesh, m.bnd, m.stamps, m.metric, m.meas, m.gerbk,
                    {.nelon = l.nelon,
                     .edlon = l.edlon,
                     .nesho = l.nesho,
                     .edsho = l.edsho,
                     .nefro = l.nffro,
                     .lefro = l.lffro,
                     .nefr1 = l.nfwrk,
                     .lefr1 = l.lfwrk},
                    l.memspa);
}

bool append_new_faces(const StepMesh& m, int nfac0) {
  const int nnew = *m.mesh.nface - nfac0;
  bool all = true;
  for (auto [count, list] :
       {std::pair{m.lists.nffro, m.lists.lffro}, std::pair{m.lists.nfwrk, m.lists.lfwrk}}) {
    if (*count + nnew > m.mesh.mface)
      cmparray(&m.mesh.nnode, m.mesh.nface, count, m.bnd.bface, list);
    // A list that still cannot hold them takes none: it never grows past mface.
    if (*count + nnew > m.mesh.mface) {
      all = false;
      continue;
    }
    for (int f = nfac0 + 1; f <= *m.mesh.nface; ++f) list[(*count)++] = f;
  }
  return all;
}

void check_hash_after(const StepMesh& m, int ip, int nfac0, const char* dump,
                      void (*report)(const void*), const void* ctx) {
  const int icall = 1;
  int ierro = 0;
  const VolumeMesh& g = m.mesh;
  checkhashefr2(m.opt.izor, &icall, &ip, &g.nnode, &nfac0, g.nface, m.bnd.bface, m.bnd.fsufa,
                m.bnd.lfasu, &ierro);
  if (ierro == 0) return;
  report(ctx);
  dump_broken_hash(m.opt.izor, dump, g.ndimn, g.npoin, g.nelem, g.nface, g.coord, g.intmat,
                   m.meas.coltet, m.bnd.bface, m.bnd.lfasu, m.metric.met);
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

void dump_broken_hash(int64_t* izor, const char* dump, int ndimn, const int* npoin,
                      const int* nelem, const int* nface, const double* coord, const int* intmat,
                      const int* coltet, const int* bface, const int* lfasu, const double* met) {
  if (dbugf < 1) return;
  const std::string sol = std::string(dump) + ".solb", msh = std::string(dump) + ".meshb";
  zmfwrtmet(sol.c_str(), &ndimn, npoin, met, static_cast<int>(sol.size()));
  zmfwrtmshgeo3(izor, msh.c_str(), &ndimn, npoin, nelem, nface, coord, intmat, coltet, bface, lfasu,
                static_cast<int>(msh.size()));
}

double step_height_target(const StepMesh& m, double htar2, int ip, int nesup, const int* elsup) {
  if (!(htar2 > 0) || nesup < 1) return -1;
  double h = std::min(htar2, methtar2(m.metric.met + 6 * (ip - 1)));
  for (int i = 0; i < nesup; ++i) h = std::min(h, m.meas.helem[elsup[i] - 1]);
  return h;
}

double refinement_height_target(const StepMesh& m, double htar2, int ip, int nesup,
                                const int* elsup) {
  if (!(htar2 > 0) || nesup < 1) return -1;
  const double* met = m.metric.met;
  return insertion_height2(std::min(htar2, methtar2(met + 6 * (ip - 1))), m.mesh.nnode,
                           m.mesh.coord, met, m.mesh.intmat, m.meas.helem, ip, nesup, elsup);
}

double collapse_height_target(const StepMesh& m, double htar2, int ipins, int iprem, int nesup,
                              const int* elsup) {
  const int rule = 1;
  const double *coord = m.mesh.coord, *met = m.metric.met;
  const double length = getlenedg3(coord + 3 * (ipins - 1), met + 6 * (ipins - 1),
                                   coord + 3 * (iprem - 1), met + 6 * (iprem - 1), &rule);
  return collapse_height2(step_height_target(m, htar2, ipins, nesup, elsup), htar2, length);
}

}  // namespace dravik::detail
