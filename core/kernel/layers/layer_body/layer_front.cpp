#include "core/kernel/layers/layer_body/layer_front.h"

#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_body/layer_body.h"
#include "core/kernel/layers/layer_body/metric_source_driver.h"
#include "core/kernel/layers/layer_body/wall_body_sources.h"
#include "core/kernel/layers/layer_prisms/layer_flags.h"

namespace {

using dravik::detail::say;

// The layer heights the set-up holds.
constexpr int kMaxLayers = 1024;
// Layer point records: point, unused, normal count, then at most six normal indices.
constexpr int kRecordRows = 9, kRecordHead = 3;
// Links a layer normal keeps to its neighbours.
constexpr int kNormalLinks = 6;

}  // namespace

namespace dravik::detail {

// What the front set-up hands the body: the layers, the surfaces that carry one, and where the
// front and its normals go (room mpfro entries, mlnor normals).
struct LayerFrontRoom {
  int nlayer = 0;
  double* sizlay = nullptr;
  int* blref = nullptr;
  int mpfro = 0;
  int *npfro = nullptr, *lpfro = nullptr;
  int mlnor = 0;
  int* nlnor = nullptr;
  double* blnor = nullptr;
  int* lpnor = nullptr;
};

// kr_blfrontbdy: the wall body and its normals (kr_blsrcinit), then each layer point's normals
// appended to the front in record order. False, after its message and with the front as it was,
// when the entries would pass mpfro or a record is broken.
bool front_of_layer_body(int64_t* izor, const VolumeMesh& mesh, const Boundary& bnd,
                         const LinesSurfaces& lines, const Metric& metric, const Measures& meas,
                         const Stamps& stamps, const BackgroundMesh& bkm, int* /*iback*/,
                         const LayerFrontRoom& room) {
  (say(" kr_blfrontbdy ") << *room.npfro << " npoin = " << *mesh.npoin).write();
  int mfabo = *mesh.nface, nfabo = 0, mldat = kRecordRows, mplay = *mesh.nboun,
      nlcob = kNormalLinks;
  int mlnor = room.mlnor, nplay = 0;
  const size_t faces = static_cast<size_t>(mfabo), normals = static_cast<size_t>(mlnor);
  std::vector<int> bfabo(mesh.nnode * faces), fsubo(mesh.nnode * faces), lfabo(faces),
      bfnor(3 * faces);
  std::vector<double> rfabo(mesh.ndimn * faces), blfac(normals), blsiz(normals);
  std::vector<int> bldat(static_cast<size_t>(mldat) * mplay), blcob(nlcob * normals);
  std::vector<int> blnxt(*mesh.npoin), blprv(*mesh.npoin), bllnk(*mesh.npoin);
  int nlayer = room.nlayer;
  wall_body_sources({.izor = izor,
                     .mesh = mesh,
                     .bnd = bnd,
                     .lines = lines,
                     .metric = metric,
                     .meas = meas,
                     .stamps = stamps,
                     .layer = {.blref = room.blref,
                               .nfabo = &nfabo,
                               .bfabo = bfabo.data(),
                               .fsubo = fsubo.data()},
                     .mfabo = &mfabo,
                     .nlayer = &nlayer,
                     .sizlay = room.sizlay,
                     .body = {.mldat = &mldat,
                              .mplay = &mplay,
                              .nlcob = &nlcob,
                              .mlnor = &mlnor,
                              .nplay = &nplay,
                              .nlnor = room.nlnor,
                              .bldat = bldat.data(),
                              .bllnk = bllnk.data(),
                              .blprv = blprv.data(),
                              .blnxt = blnxt.data(),
                              .blnor = room.blnor,
                              .blsiz = blsiz.data(),
                              .blfac = blfac.data(),
                              .blcob = blcob.data(),
                              .rfabo = rfabo.data(),
                              .bfnor = bfnor.data(),
                              .lfabo = lfabo.data()},
                     .bkm = bkm});
  auto rec = dravik::table<kRecordRows>(bldat.data());
  // Every entry is counted before one is appended: a front that cannot take them all takes none.
  long needed = *room.npfro;
  for (int i = 1; i <= nplay; ++i) {
    const int k = rec(3, i);
    if (k > kRecordRows - kRecordHead) {
      (say("  ## ERROR: KR_BLFRONTBDY: NORMALS OF A LAYER POINT ") << k).write();
      return false;
    }
    if (k > 0) needed += k;
  }
  if (needed > room.mpfro) {
    (say("  ## ERROR: KR_BLFRONTBDY: INCREASE MPFRO ") << room.mpfro << " NEEDED " << needed)
        .write();
    return false;
  }
  for (int i = 1; i <= nplay; ++i) {
    for (int j = 1; j <= rec(3, i); ++j) {
      room.lpfro[*room.npfro] = rec(1, i);
      room.lpnor[*room.npfro] = rec(kRecordHead + j, i);
      ++*room.npfro;
    }
  }
  (say(" kr_blfrontbdy ") << *room.npfro << " npoin = " << *mesh.npoin).write();
  return true;
}

// kr_cart3dbl: the front of the wall surfaces that carry a layer, in npfro and lpfro; the
// normals are dropped on return. imem = 1 after a message when the layer count or the front
// does not fit.
void layer_front(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                 const LinesSurfaces& lines, const Metric& metric, const Measures& meas,
                 const Stamps& stamps, const BackgroundMesh& bkm, int* iback, int* npfro,
                 int* lpfro, int* imem) {
  int nlay = opt.iopt[DRAVIK_IOPT_BL_LAYERS - 1];
  if (nlay < 1 || nlay > kMaxLayers) {
    (say("  ## ERROR: KR_CART3DBL: NUMBER OF LAYERS OUT OF 1 TO ") << kMaxLayers << nlay).write();
    *imem = 1;
    return;
  }
  *npfro = 0;
  *stamps.mark += 1;
  const int mlnor = 2 * *mesh.npoin;
  int nlnor = 0;
  dravik::run_entry([&] {
    std::vector<int> blref(*lines.nsurf), lpnor(mesh.mpoin);
    std::vector<double> blnor(3 * static_cast<size_t>(mlnor)), sizlay(kMaxLayers);
    (say(" nlay ") << nlay).write();
    getlaysiz(&opt.nopt, opt.iopt, opt.dopt, &nlay, sizlay.data());
    kr_setblref(lines.nsurf, lines.bsurf, blref.data());
    say(" blfrontbody ").write();
    if (!front_of_layer_body(opt.izor, mesh, bnd, lines, metric, meas, stamps, bkm, iback,
                             {.nlayer = nlay,
                              .sizlay = sizlay.data(),
                              .blref = blref.data(),
                              .mpfro = mesh.mpoin,
                              .npfro = npfro,
                              .lpfro = lpfro,
                              .mlnor = mlnor,
                              .nlnor = &nlnor,
                              .blnor = blnor.data(),
                              .lpnor = lpnor.data()}))
      *imem = 1;
  });
}

}  // namespace dravik::detail

namespace {

// The background mesh the wall body's metric is imposed on, from an argument list.
dravik::detail::BackgroundMesh layer_background(int* npobk, int* nelbk, int* nfabk, double* coobk,
                                                double* metbk, int* gerbk, int* intbk, int* esubk,
                                                int* bfabk, int* fsubk, int* lfabk, double* rfabk,
                                                int* marbk, int* tmrbk, int* fmrbk) {
  return {.npobk = npobk,
          .nelbk = nelbk,
          .nfabk = nfabk,
          .coobk = coobk,
          .metbk = metbk,
          .gerbk = gerbk,
          .intbk = intbk,
          .esubk = esubk,
          .bfabk = bfabk,
          .fsubk = fsubk,
          .lfabk = lfabk,
          .rfabk = rfabk,
          .marbk = marbk,
          .tmrbk = tmrbk,
          .fmrbk = fmrbk};
}

}  // namespace

extern "C" {

void kr_blfrontbdy(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* npoin,
                   int* nboun, int* nface, int* nelem, double* coord, int* bconi, double* bconr,
                   double* met, int* bface, int* fsufa, int* lfasu, const double* /*rface*/,
                   int* intmat, int* esuel, int* nsurf, int* blref, int* ndomn, int* tagvol,
                   int* lpoib, int* colpoi, int* coltet, int* mark, int* pmark, int* tmark,
                   int* fmark, const int* nlayer, double* sizlay, const int* mpfro, int* npfro,
                   int* lpfro, const int* /*conpo*/, const int* mlnor, int* nlnor, double* blnor,
                   int* lpnor, int* iback, int* npobk, int* nelbk, int* nfabk, double* coobk,
                   double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                   int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk) {
  namespace dd = dravik::detail;
  dravik::run_entry([&] {
    dd::front_of_layer_body(izor,
                            {.ndimn = *ndimn,
                             .nnode = *nnode,
                             .nconi = *nconi,
                             .nconr = *nconr,
                             .npoin = npoin,
                             .nelem = nelem,
                             .nface = nface,
                             .nboun = nboun,
                             .coord = coord,
                             .intmat = intmat,
                             .esuel = esuel},
                            {.bface = bface,
                             .lfasu = lfasu,
                             .fsufa = fsufa,
                             .bconi = bconi,
                             .bconr = bconr,
                             .lpoib = lpoib},
                            {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol}, {.met = met},
                            {.colpoi = colpoi, .coltet = coltet},
                            {.pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
                            layer_background(npobk, nelbk, nfabk, coobk, metbk, gerbk, intbk, esubk,
                                             bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk),
                            iback,
                            {.nlayer = *nlayer,
                             .sizlay = sizlay,
                             .blref = blref,
                             .mpfro = *mpfro,
                             .npfro = npfro,
                             .lpfro = lpfro,
                             .mlnor = *mlnor,
                             .nlnor = nlnor,
                             .blnor = blnor,
                             .lpnor = lpnor});
  });
}

void kr_cart3dbl(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* /*niopt*/,
                 int* /*iiopt*/, double* /*diopt*/, const int* /*isopt*/, const double* /*dsopt*/,
                 const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* mpoin, const int* /*melem*/, const int* /*mface*/, const int* /*mboun*/,
                 int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
                 int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
                 int* lpoib, int* /*base*/, int* /*lpoin*/, int* pmark, int* tmark, int* fmark,
                 int* mark, double* met, double* /*velem*/, double* /*qelem*/, double* /*helem*/,
                 double* /*aface*/, double* /*qface*/, int* nsurf, int* bsurf,
                 const int* /*fxsurf*/, int* ndomn, int* tagvol, int* /*icrit*/,
                 const double* /*htar2*/, const int* /*iblmet*/, int* colpoi, int* coltet,
                 int* /*conel*/, int* /*lgerm*/, int* /*conpo*/, int* npfro, int* lpfro,
                 int* /*nefro*/, int* /*lefro*/, int* /*nfree*/, int* /*lfree*/,
                 const int* /*medge*/, int* /*inpoed*/, int* /*lelon*/, double* /*velon*/,
                 int* /*lhelp*/, const int* /*npoci*/, const int* /*npocr*/, const int* /*mocta*/,
                 int* /*nocta*/, int* /*locta*/, double* /*rocta*/, int* iback, int* npobk,
                 int* nelbk, int* nfabk, double* coobk, double* metbk, int* gerbk, int* intbk,
                 int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
                 int* tmrbk, int* fmrbk, int* /*nins*/, int* /*nop*/, int* /*nrej*/,
                 const int* /*merror*/, int* /*inser*/, int* imem) {
  dravik::detail::layer_front(
      {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nsurf = nsurf, .bsurf = bsurf, .ndomn = ndomn, .tagvol = tagvol}, {.met = met},
      {.colpoi = colpoi, .coltet = coltet},
      {.pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      layer_background(npobk, nelbk, nfabk, coobk, metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk,
                       rfabk, marbk, tmrbk, fmrbk),
      iback, npfro, lpfro, imem);
}

}  // extern "C"
