#include "core/kernel/layers/layer_body/metric_source_driver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/layers/layer_body/body_state.h"
#include "core/kernel/layers/layer_body/layer_body.h"
#include "core/kernel/layers/layer_body/metric_sources.h"
#include "core/kernel/layers/layer_body/wall_body_sources.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

using dravik::detail::say;
using dravik::detail::sized_or_exit;

// The wall metric metsrf is a log-metric laid flat, its normal on z with a null logarithm.
// As a metric it keeps its sizes along the wall and says nothing across it: the tangential
// eigenvalues are exponentiated, the one nearest z becomes 0.
void srcinit_flat_metric(const double* logmet, double* met) {
  double val[3], vec[9];
  eigen3(logmet, val, vec);
  int across = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(vec[3 * k + 2]) > std::fabs(vec[3 * across + 2])) across = k;
  for (int k = 0; k < 3; ++k) val[k] = k == across ? 0.0 : std::exp(val[k]);
  getmet3(val, vec, met);
}

// Body faces the wall body will copy: live boundary faces of surfaces with blref 1.
int srcinit_wall_faces(int nnode, int nface, const int* bface, const int* lfasu, int nsurf,
                       const int* blref) {
  const auto bf = dravik::table(bface, nnode);
  int n = 0;
  for (int f = 1; f <= nface; ++f) {
    const int r = lfasu[f - 1];
    if (bf(1, f) > 0 && r >= 1 && r <= nsurf && blref[r - 1] == dravik::layer::kLayerSurface) ++n;
  }
  return n;
}

}  // namespace

void dravik::detail::wall_body_sources(const WallBodySources& b) {
  (say(" kr_blfrontbdy mlnor ") << *b.body.mlnor).write();
  // The wall body copies its faces into bfabo without a capacity of its own to test.
  const int nwall = srcinit_wall_faces(b.mesh.nnode, *b.mesh.nface, b.bnd.bface, b.bnd.lfasu,
                                       *b.lines.nsurf, b.layer.blref);
  if (nwall > *b.mfabo) {
    (say("  ## ERROR: KR_BLSRCINIT: INCREASE MFABO ") << *b.mfabo).write();
    (say("  NEEDED ") << nwall).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  dravik::run_entry([&] {
    int medge = 3 * *b.mfabo, ilayer = 1, nedge = 0, nnmet = 6;
    int ndimn = b.mesh.ndimn, nnode = b.mesh.nnode;
    const std::size_t np = *b.mesh.npoin > 0 ? *b.mesh.npoin : 0,
                      nb = *b.mesh.nboun > 0 ? *b.mesh.nboun : 0;
    const std::size_t ne = medge > 0 ? medge : 1;
    // The wall body numbers its faces through ledg1 by boundary face.
    const std::size_t nl = std::max<std::size_t>(ne, *b.mesh.nface > 0 ? *b.mesh.nface : 0);
    std::vector<int> base, fbase, inpoed, esubo, ledge, ledg1, ledg2, ledg3, lopen, lclose, colfac;
    std::vector<double> vedge, metsrf, bldno, vpobk, grabk;
    const std::size_t nbk = *b.bkm.npobk > 0 ? *b.bkm.npobk : 0;
    sized_or_exit(base, np, "kr_blsrcinit base");
    sized_or_exit(fbase, nb + 1, "kr_blsrcinit fbase");
    sized_or_exit(inpoed, 2 * ne, "kr_blsrcinit inpoed");
    sized_or_exit(esubo, static_cast<std::size_t>(nnode) * ne, "kr_blsrcinit esubo");
    sized_or_exit(vedge, ne, "kr_blsrcinit vedge");
    for (auto* v : {&ledge, &ledg1, &ledg2, &ledg3}) sized_or_exit(*v, nl, "kr_blsrcinit ledge");
    sized_or_exit(metsrf, 6 * np, "kr_blsrcinit metsrf");
    sized_or_exit(vpobk, nbk + 1, "kr_blsrcinit vpobk");
    sized_or_exit(grabk, 3 * nbk + 3, "kr_blsrcinit grabk");
    // What the body routines take beyond this routine's arguments: directions per vertex, the
    // ridge counts per body point, face colours, and an option block of defaults (the first
    // layer reads none of it).
    sized_or_exit(bldno, 3 * np, "kr_blsrcinit bldno");
    sized_or_exit(lopen, static_cast<std::size_t>(*b.body.mplay > 0 ? *b.body.mplay : 0) + 1,
                  "kr_blsrcinit");
    sized_or_exit(lclose, lopen.size(), "kr_blsrcinit lclose");
    sized_or_exit(colfac, static_cast<std::size_t>(*b.mfabo > 0 ? *b.mfabo : 0) + 1,
                  "kr_blsrcinit");
    std::vector<int> iopt;
    std::vector<double> dopt;
    sized_or_exit(iopt, DRAVIK_NOPT, "kr_blsrcinit iopt");
    sized_or_exit(dopt, DRAVIK_NOPT, "kr_blsrcinit dopt");
    int nopt = DRAVIK_NOPT;
    *b.body.nplay = 0;

    // Capacities are the counts: the wall body adds no point, boundary point or element.
    dravik::detail::VolumeMesh room = b.mesh;
    room.mpoin = *b.mesh.npoin;
    room.melem = *b.mesh.nelem;
    room.mface = *b.mfabo;
    room.mboun = *b.mesh.nboun;
    dravik::detail::MeshView v{
        .opt = {.izor = b.izor, .nopt = nopt, .iopt = iopt.data(), .dopt = dopt.data()},
        .mesh = room,
        .bnd = {.bface = b.bnd.bface,
                .lfasu = b.bnd.lfasu,
                .fsufa = b.bnd.fsufa,
                .bconi = b.bnd.bconi,
                .bconr = b.bnd.bconr,
                .lpoib = b.bnd.lpoib},
        .lines = {.nsurf = b.lines.nsurf, .ndomn = b.lines.ndomn, .tagvol = b.lines.tagvol},
        .meas = {.colpoi = b.meas.colpoi, .coltet = b.meas.coltet},
        .stamps = {.base = base.data(),
                   .pmark = b.stamps.pmark,
                   .tmark = b.stamps.tmark,
                   .fmark = b.stamps.fmark,
                   .mark = b.stamps.mark},
        .edges = {.medge = medge,
                  .inpoed = inpoed.data(),
                  .ledge = ledge.data(),
                  .ledg1 = ledg1.data(),
                  .ledg2 = ledg2.data(),
                  .ledg3 = ledg3.data(),
                  .vedge = vedge.data()},
        .layer = b.layer,
        .sol = {.gradf = bldno.data()}};
    dravik::detail::BodyRecords records = b.body;
    records.esubo = esubo.data();
    records.colfac = colfac.data();
    records.fbase = fbase.data();
    records.lopen = lopen.data();
    records.lclose = lclose.data();
    dravik::layer::LayerArrays a = dravik::detail::layer_arrays_of(records);
    const dravik::detail::LayerStep step{&nedge, *b.nlayer, b.sizlay, ilayer, b.layer.blref};
    dravik::detail::prepare_layer_body(v, a, step);
    if (*b.layer.nfabo < 1) return;
    const auto bo = dravik::table(b.layer.bfabo, nnode);
    for (int f = 1; f <= *b.layer.nfabo; ++f)
      for (int j = 1; j <= 3; ++j) b.meas.colpoi[bo(j, f) - 1] = 1;
    dravik::detail::build_body_normals(v, a, step);
    (say(" nfabo,nedge,nlnor  ") << *b.layer.nfabo << nedge << *b.body.nlnor).write();
    say(" blsrcmetsurf ").write();
    kr_blsrcmetsurf(&ndimn, &nnode, &nnmet, b.mesh.npoin, b.layer.nfabo, b.mesh.coord,
                    b.layer.bfabo, b.stamps.mark, b.stamps.pmark, metsrf.data());

    const auto dat = dravik::table(b.body.bldat, *b.body.mldat);
    for (int i = 1; i <= *b.body.nplay; ++i) {
      const int ip = dat(dravik::layer::kPointVertex, i);
      const int inor = dat(dravik::layer::kPointFirstNormal, i);
      if (inor < 1) continue;  // a point the normal builder left without a normal
      const double* nor = b.body.blnor + 3L * (inor - 1);
      double flat[6], metfa[6];
      srcinit_flat_metric(&metsrf[6 * (ip - 1)], flat);
      kr_alignsurfmet(nor, flat, metfa);
      double* pm = b.metric.met + 6L * (ip - 1);
      int iinc = 0;
      intermet3(pm, metfa, pm, &iinc);
      metnorcor(pm, &b.body.blsiz[inor - 1], nor);
    }
    if (dbugf != 0) {
      static constexpr char kSol[] = "surf.solb", kMesh[] = "surf.meshb";
      zmfwrtmet(kSol, &ndimn, b.mesh.npoin, b.metric.met, static_cast<int>(sizeof kSol - 1));
      int64_t no_hash = 0;
      const int no_corner = 0;
      zmfwrtmshgeo(&no_hash, kMesh, &ndimn, b.mesh.npoin, b.mesh.nelem, b.layer.nfabo, b.mesh.coord,
                   b.mesh.intmat, nullptr, b.layer.bfabo, nullptr, b.body.lfabo, &no_corner,
                   nullptr, nullptr, static_cast<int>(sizeof kMesh - 1));
    }

    int npbk1 = *b.bkm.npobk + 1, mesup = 40 * *b.bkm.npobk;
    std::vector<double> dispw, fshwp, rhefa;
    std::vector<int> facwp, lhefa, esup1, esup2;
    sized_or_exit(dispw, nbk + 1, "kr_blsrcinit dispw");
    sized_or_exit(facwp, nbk + 1, "kr_blsrcinit facwp");
    sized_or_exit(fshwp, 3 * nbk + 3, "kr_blsrcinit fshwp");
    sized_or_exit(lhefa, nbk + 1, "kr_blsrcinit lhefa");
    sized_or_exit(rhefa, nbk + 1, "kr_blsrcinit rhefa");
    sized_or_exit(esup2, nbk + 2, "kr_blsrcinit esup2");
    sized_or_exit(esup1, static_cast<std::size_t>(mesup > 0 ? mesup : 0) + 1, "kr_blsrcinit esup1");
    for (int f = 1; f <= *b.layer.nfabo; ++f)
      for (int i = 0; i < 3; ++i) b.body.rfabo[3L * (f - 1) + i] = -b.body.rfabo[3L * (f - 1) + i];
    getexpmet(&nnmet, b.bkm.npobk, b.bkm.metbk);
    say(" calling impdissrf ").write();
    impdistsrf(&ndimn, &nnode, b.bkm.npobk, b.bkm.nelbk, b.bkm.nfabk, &npbk1, &mesup, b.bkm.coobk,
               b.bkm.intbk, b.bkm.esubk, b.bkm.bfabk, b.bkm.fsubk, b.bkm.lfabk, b.mesh.npoin,
               b.layer.nfabo, b.mesh.coord, b.bkm.gerbk, b.layer.bfabo, b.layer.fsubo, b.body.rfabo,
               b.stamps.mark, b.stamps.pmark, b.stamps.fmark, dispw.data(), fshwp.data(),
               facwp.data(), esup1.data(), esup2.data(), lhefa.data(), rhefa.data());
    (say(" sizlay(1) =  ") << b.sizlay[0]).write();
    const double growth = 1.2;
    int ierro = 0;
    kr_hnormetbak(&ndimn, &nnode, &nnmet, b.bkm.npobk, b.bkm.nfabk, b.bkm.nelbk, b.bkm.coobk,
                  b.bkm.bfabk, b.bkm.intbk, dispw.data(), b.bkm.metbk, grabk.data(), &b.sizlay[0],
                  &growth, b.mesh.npoin, b.layer.nfabo, b.layer.bfabo, metsrf.data(), fshwp.data(),
                  facwp.data(), vpobk.data(), &ierro);
    getlogmet(&nnmet, b.bkm.npobk, b.bkm.metbk);
  });
}

extern "C" {

void kr_blsrcinit(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* npoin,
                  int* nboun, int* nface, int* nelem, double* coord, int* lpoib, int* bconi,
                  double* bconr, double* met, int* bface, int* fsufa, int* lfasu, int* intmat,
                  int* esuel, int* nsurf, int* blref, int* ndomn, int* tagvol, int* mark,
                  int* pmark, int* tmark, int* fmark, int* colpoi, int* coltet, int* nlayer,
                  double* sizlay, int* mfabo, int* nfabo, int* bfabo, int* fsubo, int* lfabo,
                  int* bfnor, double* rfabo, int* mldat, int* mplay, int* mlnor, int* nlcob,
                  int* nplay, int* nlnor, int* bldat, int* bllnk, int* blprv, int* blnxt,
                  double* blnor, double* blsiz, double* blfac, int* blcob, int* /*iback*/,
                  int* npobk, int* nelbk, int* nfabk, double* coobk, double* metbk, int* gerbk,
                  int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* /*rfabk*/,
                  int* /*marbk*/, int* /*tmrbk*/, int* /*fmrbk*/) {
  using namespace dravik::detail;
  wall_body_sources({.izor = izor,
                     .mesh = {.ndimn = *ndimn,
                              .nnode = *nnode,
                              .nconi = *nconi,
                              .nconr = *nconr,
                              .mpoin = *npoin,
                              .melem = *nelem,
                              .mface = *mfabo,
                              .mboun = *nboun,
                              .npoin = npoin,
                              .nelem = nelem,
                              .nface = nface,
                              .nboun = nboun,
                              .coord = coord,
                              .intmat = intmat,
                              .esuel = esuel},
                     .bnd = argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
                     .lines = {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol},
                     .metric = {.met = met},
                     .meas = {.colpoi = colpoi, .coltet = coltet},
                     .stamps = {.pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
                     .layer = {.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo},
                     .mfabo = mfabo,
                     .nlayer = nlayer,
                     .sizlay = sizlay,
                     .body = {.mldat = mldat,
                              .mplay = mplay,
                              .nlcob = nlcob,
                              .mlnor = mlnor,
                              .nplay = nplay,
                              .nlnor = nlnor,
                              .bldat = bldat,
                              .bllnk = bllnk,
                              .blprv = blprv,
                              .blnxt = blnxt,
                              .blnor = blnor,
                              .blsiz = blsiz,
                              .blfac = blfac,
                              .blcob = blcob,
                              .rfabo = rfabo,
                              .bfnor = bfnor,
                              .lfabo = lfabo},
                     .bkm = {.npobk = npobk,
                             .nelbk = nelbk,
                             .nfabk = nfabk,
                             .coobk = coobk,
                             .metbk = metbk,
                             .gerbk = gerbk,
                             .intbk = intbk,
                             .esubk = esubk,
                             .bfabk = bfabk,
                             .fsubk = fsubk,
                             .lfabk = lfabk}});
}

}  // extern "C"
