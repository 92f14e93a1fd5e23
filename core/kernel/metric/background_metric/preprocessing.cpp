#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/io/mesh_writers.h"
#include "core/io/selection_files.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/metric/background_metric/background_metric.h"
#include "core/kernel/metric/estimate/wall_layer_metric.h"
#include "core/kernel/metric/surface_metric/surface_metric_driver.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::MeshView;
using dravik::detail::sized_or_exit;
using dravik::ffmt::List;

template <class T>
T* work_rows(std::vector<T>& v, long long n, const char* label) {
  sized_or_exit(v, static_cast<std::size_t>(std::max(n, 1LL)), label);
  return v.data();
}

// A file the mode was asked for: not written is the end of the run.
void require_written(int status, const char* who, const char* name) {
  if (status == DRAVIK_WRITE_OK) return;
  (List() << "  ## ERROR: " << who << ": CANNOT WRITE " << name).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_IO);
}

// The four parameters of the layer metric, from the option block.
struct LayerParameters {
  double cutoff, blsiz, blfac, usrhmax;
  explicit LayerParameters(const double* dopt)
      : cutoff(dopt[DRAVIK_DOPT_BL_CUTOFF - 1]),
        blsiz(dopt[DRAVIK_DOPT_BL_FIRST_HEIGHT - 1]),
        blfac(dopt[DRAVIK_DOPT_SLOT_63 - 1]),  // the growth factor of the layers
        usrhmax(dopt[DRAVIK_DOPT_SURFACE_HMAX - 1]) {}
  bool valid() const { return cutoff > 0 && blfac > 1 && blsiz > 0; }
};

// The error line of invalid parameters, and I / usrhmax^2 at every vertex instead.
void skip_layer_metric(const LayerParameters& p, int npoin, double* met) {
  (List() << "  ## ERROR: INVALID METRIC PARAMETER => SKIPPED ").write();
  const double lbdmin = 1.0 / (p.usrhmax * p.usrhmax);
  for (int ip = 0; ip < npoin; ++ip) sethmax3(met + 6LL * ip, &lbdmin);
}

void layer_banner() {
  (List() << "    ").write();
  (List() << "    ").write();
  (List() << "  --- BL-METRIC BACKGROUND MESH/METRIC ").write();
  (List() << "  read body surfaces from ggen or file body.surf").write();
}

// The body faces into bfabo (nnode rows, room for nface): those of the surfaces "body.surf"
// tags, else every boundary face. lface and lfabo (nface each) are work. Returns their count.
int select_body_faces(const int* nnode, int* nface, int* bface, int* lfasu, int* nsurf, int* bsurf,
                      int* bfabo, int* lface, int* lfabo) {
  int ntag = 0, nfabo = 0;
  readbodysurf(nsurf, bsurf, &ntag);
  ovl_fifabo(nnode, nface, nface, &nfabo, bface, lfasu, bfabo, lface, lfabo, nsurf, bsurf);
  if (nfabo == 0 && *nface >= 1) {
    const auto from = dravik::table(bface, *nnode);
    const auto to = dravik::table(bfabo, *nnode);
    for (int f = 1; f <= *nface; ++f) {
      for (int j = 1; j <= 3; ++j) to(j, f) = from(j, f);
      to(4, f) = f;
    }
    nfabo = *nface;
  }
  return nfabo;
}

// dispw(npoin): the distance of every vertex to the body faces; written to "dist.solb" when
// the caller asks.
void distance_map(const int* ndimn, const int* nnode, const int* nconi, int* nboun, int* nelem,
                  int* npoin, int* bconi, int* intmat, double* coord, int nfabo, int* bfabo,
                  double* dispw, bool write_file, const char* who) {
  (List() << "  computing distance map from the bodies ").write();
  const int nnofa = 3, np = *npoin, npoi1 = np + 1;
  const long long nwall = std::max(nfabo, 1);
  const int mesup = static_cast<int>(std::max(4LL * *nelem, 3 * nwall) + 1);
  std::vector<int> lpzon, facwp, lftyp, esup1, esup2, fsufa, lpoin, lhefa;
  std::vector<double> fshwp, rhefa;
  work_rows(lpzon, np, "distance map lpzon");
  work_rows(facwp, np, "distance map facwp");
  work_rows(lftyp, nwall, "distance map lftyp");
  work_rows(esup1, mesup, "distance map esup1");
  work_rows(esup2, np + 2, "distance map esup2");
  work_rows(fsufa, 4 * nwall, "distance map fsufa");
  work_rows(lpoin, np, "distance map lpoin");
  work_rows(lhefa, np, "distance map lhefa");
  work_rows(fshwp, 3LL * np, "distance map fshwp");
  work_rows(rhefa, np, "distance map rhefa");
  blfindditw(ndimn, nnode, &nnofa, nnode, nconi, nboun, nelem, npoin, &nfabo, &npoi1, &mesup, bconi,
             intmat, lpzon.data(), bfabo, facwp.data(), lftyp.data(), esup1.data(), esup2.data(),
             fsufa.data(), lpoin.data(), lhefa.data(), coord, dispw, fshwp.data(), rhefa.data());
  if (!write_file) return;
  static constexpr char kDist[] = "dist.solb";
  const int one = 1;
  require_written(zmfwrtsol(kDist, ndimn, &one, npoin, dispw, static_cast<int>(sizeof kDist - 1)),
                  who, kDist);
}

// met: the layer metric over the distance dispw, through the mesh's edges (inpoed(2, medge),
// lhelp and lhel2 as the edge builder's work); gradf(3, npoin), vpoi1 and vpoin are work.
void layer_metric(const LayerParameters& p, const int* ndimn, const int* nnode, const int* nnmet,
                  int* npoin, int* nelem, int* nface, double* coord, int* bface, int* intmat,
                  int* base, const int* medge, int* inpoed, int* lhelp, int* lhel2,
                  const double* dispw, double* met, double* gradf, double* vpoi1, double* vpoin) {
  setbase(nnode, npoin, nelem, intmat, base);
  int nedge = 0, ierro = 0;
  getedge3_el(ndimn, nnode, npoin, nface, nelem, medge, &nedge, bface, intmat, inpoed, lhelp, lhel2,
              &ierro);
  // No edge list, no metric: a full edge table is a capacity overflow.
  if (ierro != 0) dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  // The layer routine takes no cut-off of its own: the cut-off stands as its surface size.
  kr_iblmet2(ndimn, nnode, nnmet, npoin, nface, nelem, &nedge, coord, bface, intmat, inpoed, dispw,
             met, gradf, &p.blsiz, &p.blfac, &p.usrhmax, &p.cutoff, &p.cutoff, vpoi1, vpoin,
             &ierro);
}

// The working mesh as a background mesh file.
void write_mesh(const MeshView& v, const char* name) {
  int64_t no_record = 0;
  require_written(zmfwrtmshgeo2(&no_record, name, &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem,
                                v.mesh.nface, v.mesh.coord, v.bnd.lpoib, v.mesh.intmat,
                                v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, v.mesh.nboun,
                                v.bnd.bconi, v.bnd.bconr, static_cast<int>(std::strlen(name))),
                  "KR_PREPRO", name);
}

void write_background_metric(const MeshView& v, const char* name, const double* met) {
  require_written(
      zmfwrtmet(name, &v.mesh.ndimn, v.mesh.npoin, met, static_cast<int>(std::strlen(name))),
      "KR_PREPRO", name);
}

// Mode 1: the distance to the bodies and the layer metric over it, with the mesh as background.
void layer_background(MeshView& v, const dravik::detail::LinesSurfaces& lines) {
  layer_banner();
  const LayerParameters p(v.opt.dopt);
  // Checked before any work, as for kr_preprobl: no file of this mode is written then.
  if (!p.valid()) {
    skip_layer_metric(p, *v.mesh.npoin, v.metric.met);
    return;
  }
  std::vector<int> lface, lfabo;
  work_rows(lface, *v.mesh.nface, "kr_prepro lface");
  work_rows(lfabo, *v.mesh.nface, "kr_prepro lfabo");
  *v.layer.nfabo =
      select_body_faces(&v.mesh.nnode, v.mesh.nface, v.bnd.bface, v.bnd.lfasu, lines.nsurf,
                        lines.bsurf, v.layer.bfabo, lface.data(), lfabo.data());
  distance_map(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, v.mesh.nboun, v.mesh.nelem,
               v.mesh.npoin, v.bnd.bconi, v.mesh.intmat, v.mesh.coord, *v.layer.nfabo,
               v.layer.bfabo, v.work.dispw, true, "KR_PREPRO");
  (List() << "   ").write();
  (List() << "  --> distance " << p.cutoff).write();
  for (const char* axis :
       {"  --> hmax along x-axis  ", "  --> hmax along y-axis  ", "  --> hmax along z-axis  "})
    (List() << axis << 10000.0).write();
  layer_metric(p, &v.mesh.ndimn, &v.mesh.nnode, &v.metric.nnmet, v.mesh.npoin, v.mesh.nelem,
               v.mesh.nface, v.mesh.coord, v.bnd.bface, v.mesh.intmat, v.stamps.base,
               &v.edges.medge, v.edges.inpoed, v.edges.ledge, v.edges.ledg1, v.work.dispw,
               v.metric.met, v.sol.gradf, v.work.vpoi1, v.work.vpoin);
  (List() << "  ").write();
  (List() << "  Writing mesh and metric ").write();
  write_mesh(v, "back.meshb");
  write_background_metric(v, "back.solb", v.metric.met);
  (List() << "  ").write();
  (List() << "  ## INFO: to use back.meshb/solb during adaptation set flag backmet to 1").write();
  (List() << "  in file dravik.inp.adap ").write();
}

// Mode 2: the surface metric of the mesh, with the mesh as background.
void surface_background(MeshView& v, double* fabom) {
  (List() << "  --- SURFACE BACKGROUND MESH/METRIC ").write();
  (List() << "  read body surfaces from ggen or file body.surf").write();
  *v.layer.nfabo = 0;
  v.opt.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] = 1;
  int64_t no_mesh = 0, no_options = 0;
  int ntag = 0;
  dravik::detail::Options opt = v.opt;
  opt.izor = &no_mesh;
  dravik::detail::surface_metric(opt, &no_options, v.mesh, v.bnd, v.lines, v.stamps,
                                 {.nnmet = v.metric.nnmet, .met = v.metric.mettmp}, fabom, v.edges,
                                 &ntag);
  (List() << "  ").write();
  (List() << "  Writing surface mesh and metric ").write();
  write_mesh(v, "back.surf.meshb");
  write_background_metric(v, "back.surf.solb", v.metric.mettmp);
}

}  // namespace

namespace dravik::detail {

void preprocess_background(MeshView& v, const LinesSurfaces& lines, double* fabom) {
  dravik::run_entry([&] {
    if (v.opt.iopt[DRAVIK_IOPT_PREPROCESSING - 1] != 2) layer_background(v, lines);
    surface_background(v, fabom);
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_prepro(int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi, int* nconr,
               int* nnmet, int* mpoin, int* melem, int* mface, int* mboun, int* npoin, int* nelem,
               int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
               int* lfasu, int* fsufa, double* rface, int* bconi, double* bconr, int* npoli,
               int* nstol, int* nline, int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1,
               int* lsur2, int* bsurf, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
               int* fmark, int* mark, int* nuref, int* luref, double* ruref, int* nhrbx, int* lhrbx,
               double* chrbx, int* ntype, int* neqns, int* netot, int* nttur, double* unkno,
               double* untur, double* field, double* gradf, double* hessf, double* met,
               double* surfmet, double* vpoin, double* vpoi1, int* medge, int* inpoed, int* ledge,
               int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1, int* colpoi,
               int* coltet, int* nfabo, int* bfabo, int* fsubo, double* dispw, int* facwp,
               int* mesup, int* mfsup, int* esup1, int* fsup1, int* esup2, double* mettmp,
               double* fabom) {
  const dravik::detail::LinesSurfaces lines{.npoli = npoli,
                                            .nstol = nstol,
                                            .nline = nline,
                                            .nstos = nstos,
                                            .nsurf = nsurf,
                                            .llin1 = llin1,
                                            .llin2 = llin2,
                                            .lsur1 = lsur1,
                                            .lsur2 = lsur2,
                                            .bsurf = bsurf};
  MeshView v{
      .opt = {.nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
      .lines = lines,
      .metric = {.nnmet = *nnmet, .met = met, .metsrf = surfmet, .hessf = hessf, .mettmp = mettmp},
      .meas = {.colpoi = colpoi, .coltet = coltet},
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges =
          dravik::detail::argument_edges(medge, inpoed, ledge, ledg1, ledg2, ledg3, vedge, vedg1),
      .work = dravik::detail::argument_vertex_work(vpoin, vpoi1, dispw, facwp, mesup, mfsup, esup1,
                                                   fsup1, esup2),
      .layer = {.nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo},
      .sol = dravik::detail::argument_solution(nuref, luref, ruref, nhrbx, lhrbx, chrbx, ntype,
                                               neqns, netot, nttur, unkno, untur, field, gradf)};
  dravik::detail::preprocess_background(v, lines, fabom);
}

void kr_preprobl(int* /*nopt*/, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi,
                 int* /*nconr*/, int* nnmet, int* npoin, int* nelem, int* nface, int* nboun,
                 double* coord, int* intmat, int* /*esuel*/, int* bface, int* lfasu, int* /*fsufa*/,
                 int* bconi, double* /*bconr*/, int* nsurf, int* bsurf, int* /*lpoib*/, int* base,
                 int* /*mesup*/, int* /*esup1*/, int* /*npoi1*/, int* /*esup2*/, int* medge,
                 int* inpoed, int* ledge, double* met) {
  if (mpp_info.nproc == 0) mpp_info.nproc = 1;
  if (mpp_info.nprol == 0) mpp_info.nprol = 1;
  layer_banner();
  const LayerParameters p(dopt);
  (List() << " cut-off distance  " << p.cutoff).write();
  (List() << " BL minimal size   " << p.blsiz).write();
  (List() << " BL growing factor " << p.blfac).write();
  (List() << " Maximal size      " << p.usrhmax).write();
  if (!p.valid()) {
    skip_layer_metric(p, *npoin, met);
    return;
  }
  dravik::run_entry([&] {
    const long long nf = *nface, np = *npoin;
    std::vector<int> bfabo, lface, lfabo, lpoin;
    std::vector<double> dispw, vpoin, vpoi1, gradf;
    work_rows(bfabo, static_cast<long long>(*nnode) * nf, "kr_preprobl bfabo");
    work_rows(lface, nf, "kr_preprobl lface");
    work_rows(lfabo, nf, "kr_preprobl lfabo");
    work_rows(lpoin, np, "kr_preprobl lpoin");
    work_rows(dispw, np, "kr_preprobl dispw");
    work_rows(vpoin, np, "kr_preprobl vpoin");
    work_rows(vpoi1, np, "kr_preprobl vpoi1");
    work_rows(gradf, 3 * np, "kr_preprobl gradf");
    const int nfabo = select_body_faces(nnode, nface, bface, lfasu, nsurf, bsurf, bfabo.data(),
                                        lface.data(), lfabo.data());
    // The distance is a picture of the work: a file only when the verbosity asks for it.
    distance_map(ndimn, nnode, nconi, nboun, nelem, npoin, bconi, intmat, coord, nfabo,
                 bfabo.data(), dispw.data(), iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 3, "KR_PREPROBL");
    layer_metric(p, ndimn, nnode, nnmet, npoin, nelem, nface, coord, bface, intmat, base, medge,
                 inpoed, lpoin.data(), ledge, dispw.data(), met, gradf.data(), vpoi1.data(),
                 vpoin.data());
  });
}

}  // extern "C"
