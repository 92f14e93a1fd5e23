#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/meshdb/meshdb.h"
#include "core/kernel/options/option_slots.h"
#include "core/kernel/ridge/work_space.h"
#include "core/kernel/volume_operators/point_creation.h"
#include "core/kernel/volume_operators/remesh_reports.h"
#include "core/kernel/volume_operators/volume_operators.h"
#include "core/kernel/volume_operators/volume_operators_view.h"
#include "core/kernel/volume_services/point_acceptance.h"
#include "core/kernel/volume_services/point_filter.h"

namespace {

using dravik::detail::say;

// Vertices of face i of a tetrahedron (opposite vertex i), in the order the front lists them.
constexpr int kFace[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
// Verbosity from which the result is written to files.
constexpr int kDumpVerbosity = 2;

struct RemovalErrors : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_CART3D REMOVAL ERRORS";
};

}  // namespace

extern "C" {}  // extern "C"

namespace dravik::detail {

void generate_cartesian(int icart_, const OperatorSettings& set, const OperatorMesh& m,
                        const PointStore& pts, const ReadOnly<LinesSurfaces>& lines,
                        const Stamps& stamps, const CartesianWork& w, const ChangeLists& ch,
                        const FilterOctree& filter, int* iback, const ReadOnly<BackgroundMesh>& bkm,
                        const OperatorTally& tally) {
  // The generator's names for the records' members.
  int64_t* izor = set.izor;
  const int *iopt = set.iopt, *niopt = set.niopt, *ndimn = &m.ndimn, *nnode = &m.nnode,
            *nboun = m.nboun, *ndomn = lines.ndomn, *tagvol = lines.tagvol, *merror = tally.merror;
  int *iiopt = set.iiopt, *npoin = pts.npoin, *nelem = m.nelem, *nface = m.nface,
      *intmat = m.intmat, *esuel = m.esuel, *bface = m.bface, *lfasu = m.lfasu, *fsufa = m.fsufa,
      *lpoib = pts.lpoib, *colpoi = pts.colpoi, *coltet = m.coltet;
  double *diopt = set.diopt, *coord = pts.coord, *met = pts.met;
  const double* htar2 = set.htar2;
  int *base = stamps.base, *pmark = stamps.pmark, *tmark = stamps.tmark, *mark = stamps.mark;
  int *conel = w.conel, *lgerm = w.lgerm, *conpo = w.conpo, *npfro = w.npfro, *lpfro = w.lpfro;
  int *nefro = ch.nefro, *nfree = ch.nfree;
  const int *npoci = &filter.npoci, *npocr = &filter.npocr, *mocta = &filter.mocta;
  int *nocta = filter.nocta, *locta = filter.locta;
  double* rocta = filter.rocta;
  int *nins = tally.ndone, *nop = tally.nop, *nrej = tally.nrej, *inser = tally.errors,
      *imem = tally.imem;
  const int verbose = iopt[DRAVIK_IOPT_VERBOSITY - 1];
  if (verbose >= 1) (say(" icart = ") << icart_).write();
  if (icart_ < 1) return;
  auto im = dravik::table<4>(intmat);
  auto es = dravik::table<4>(esuel);
  auto co = dravik::table<3>(coord);
  auto mt = dravik::table<6>(met);
  auto live = [&](int e) { return e >= 1 && e <= *nelem && im(1, e) > 0; };

  // The front: each vertex of a face on the boundary or between two colours, once.
  *mark += 2;
  const int stamp = *mark;
  *npfro = 0;
  for (int e = 1; e <= *nelem; ++e) conel[e - 1] = 0;
  for (int e = 1; e <= *nelem; ++e) {
    const int c = coltet[e - 1];
    if (im(1, e) <= 0 || c < 1 || c > *ndomn || tagvol[c - 1] == 0) continue;
    for (int i = 0; i < 4; ++i) {
      const int n = es(i + 1, e);
      if (n >= 1 && coltet[n - 1] == coltet[e - 1]) continue;
      for (int k : kFace[i]) {
        const int v = im(k, e);
        if (pmark[v - 1] == stamp) continue;
        pmark[v - 1] = stamp;
        conpo[v - 1] = 1;
        lpfro[(*npfro)++] = v;
      }
    }
  }
  (say(" std-point in front ") << *npfro).write();
  for (int ip = 1; ip <= *npoin; ++ip)
    if (lpoib[ip - 1] == 0 && colpoi[ip - 1] == 0) conpo[ip - 1] = 0;
  for (int ip = 1; ip <= *npoin; ++ip) base[ip - 1] = lgerm[ip - 1] = 0;
  setbase(nnode, npoin, nelem, intmat, base);

  const int on = 1, grow = 4;
  const double geoapp = -1;
  inssetopt(niopt, iiopt, diopt);
  inssetiblsrf(niopt, iiopt, diopt, &on);
  insseticol(niopt, iiopt, diopt, &on);
  inssetngwstp(niopt, iiopt, diopt, &grow);
  inssetivolonly(niopt, iiopt, diopt, &on);
  inssetnoremconspts(niopt, iiopt, diopt, &on);
  inssethtar2(niopt, iiopt, diopt, htar2);
  inssetgeoapp(niopt, iiopt, diopt, &geoapp);

  // The heap over the long-edge work arrays: lhdir in lelon, rhdir(4, .) in velon.
  const int mhdir = w.medge / 4;
  int npoi0 = *npoin;
  const FrontAdvance front =
      front_advance_of(izor, ndimn, nnode, nelem, nface, coord, intmat, esuel, bface, fsufa, base,
                       tmark, mark, met, coltet, lgerm, npoci, npocr, mocta, nocta, locta, rocta,
                       bkm.npobk, bkm.nelbk, bkm.nfabk, bkm.coobk, bkm.metbk, bkm.gerbk, bkm.intbk,
                       bkm.esubk, bkm.bfabk, bkm.fsubk, bkm.marbk, bkm.tmrbk);
  advance_front(front, icart_, iopt,
                {.mpoin = pts.mpoin,
                 .npoin = npoin,
                 .lpoib = lpoib,
                 .pmark = pmark,
                 .colpoi = pts.colpoi,
                 .conpo = conpo,
                 .lfasu = lfasu,
                 .npfro = *npfro,
                 .lpfro = lpfro},
                lines, filter, {.mhdir = mhdir, .lhdir = w.lelon, .rhdir = w.velon}, imem);

  // The grown points into the mesh, the filter kept to the points of the mesh.
  int nele0 = *nelem, icomp = 0, memspa[8];
  inimemspace(nboun, npoin, nelem, nface, memspa);
  *nins = *nop = *nrej = 0;
  *nefro = 0;
  insert_volume_points(
      set, m, lines, {.met = met}, stamps, iback,
      {.npoi0 = &npoi0, .nel00 = &nele0, .colpoi = conpo, .lgerm = lgerm, .conel = conel}, ch,
      {.ndone = nins,
       .nop = nop,
       .nrej = nrej,
       .merror = merror,
       .errors = inser,
       .memspa = memspa,
       .icomp = &icomp,
       .imem = imem});
  if (verbose > 0) {
    (say(" nins, nrej, nfree ") << *nins << *nrej << *nfree).write();
    (say(" nefro ") << *nefro).write();
  }
  int nrem = 0;
  cmppoifilter(nnode, npoci, nocta, npoin, nelem, locta, mark, pmark, intmat, &nrem);
  if (verbose > 0) {
    (say(" compression point filter nrem   = ") << nrem).write();
    (say(" total number of points inserted = ") << *nins).write();
  }

  dravik::run_entry([&] {
    dravik::WorkLease<RemovalErrors> mgerr(*merror);
    for (int j = 0; j < *merror; ++j) mgerr[j] = 0;
    // The initial interior points now too close to a kept point go; the others stay.
    int nprem = 0;
    for (int ip = 1; ip <= *npoin; ++ip) {
      if (conpo[ip - 1] != 0 || lpoib[ip - 1] != 0 || !live(base[ip - 1])) continue;
      int ikeep = 0, ierro = 0;
      keeppoint(ndimn, npoci, npocr, mocta, nocta, npoin, coord, met, co.col(ip), mt.col(ip), locta,
                rocta, &ikeep, &ierro);
      if (ikeep == 0)
        lpfro[nprem++] = ip;
      else
        conpo[ip - 1] = 1;
    }
    (say(" remaining ") << nprem << " initial points un-removed ").write();
    const int chklen = 1;
    int nremoved = 0, nopr = 0, nrejr = 0;
    remove_volume_points(set, m, lines, {.met = met}, stamps,
                         {.chklen = chklen, .nprem = &nprem, .lprem = lpfro, .colpoi = conpo}, ch,
                         {.ndone = &nremoved,
                          .nop = &nopr,
                          .nrej = &nrejr,
                          .merror = merror,
                          .errors = mgerr.data(),
                          .memspa = memspa,
                          .icomp = &icomp,
                          .imem = imem});
    int left = 0;
    for (int ip = 1; ip <= *npoin; ++ip) left += conpo[ip - 1] == 0 && live(base[ip - 1]);
    (say(" remaining ") << left << " initial points un-removed ").write();
    dravik::detail::print_error_table("  --- collaspe error ", *merror, mgerr.data());
  });

  if (verbose >= kDumpVerbosity) {
    const char mesh[] = "cart3d.meshb", sol[] = "cart3d.solb";
    zmfwrtmshgeo3(izor, mesh, ndimn, npoin, nelem, nface, coord, intmat, coltet, bface, lfasu,
                  sizeof mesh - 1);
    zmfwrtmet(sol, ndimn, npoin, met, sizeof sol - 1);
  }
  dravik::detail::print_error_table("  --- insertion error ", *merror, inser);
}

}  // namespace dravik::detail

extern "C" {

void kr_cart3d(const int* icart, int64_t* izor, const int* /*nopt*/, const int* iopt,
               const double* /*dopt*/, const int* niopt, int* iiopt, double* diopt,
               const int* /*isopt*/, const double* /*dsopt*/, const int* ndimn, const int* nnode,
               const int* nconi, const int* nconr, const int* mpoin, const int* melem,
               const int* mface, const int* mboun, int* npoin, int* nelem, int* nface,
               const int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
               int* fsufa, const int* bconi, const double* bconr, int* lpoib, int* base, int* lpoin,
               int* pmark, int* tmark, int* fmark, int* mark, double* met, const double* /*metsrf*/,
               double* velem, double* qelem, double* helem, double* aface, double* qface,
               const double* /*rface*/, const int* nsurf, const int* /*bsurf*/, const int* fxsurf,
               const int* ndomn, const int* tagvol, int* icrit, const double* htar2,
               const int* /*iblmet*/, int* colpoi, int* coltet, int* conel, int* lgerm, int* conpo,
               int* npfro, int* lpfro, int* nefro, int* lefro, int* nfree, int* lfree,
               const int* medge, int* /*inpoed*/, int* lelon, double* velon, int* /*lhelp*/,
               const int* npoci, const int* npocr, const int* mocta, int* nocta, int* locta,
               double* rocta, int* iback, const int* npobk, const int* nelbk, const int* nfabk,
               const double* coobk, const double* metbk, int* gerbk, const int* intbk,
               const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
               const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* nins, int* nop,
               int* nrej, const int* merror, int* inser, int* imem) {
  namespace dd = dravik::detail;
  const dd::OperatorMesh m =
      dd::operator_mesh_of(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nboun,
                           nelem, nface, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
                           lpoib, velem, qelem, helem, aface, qface, coltet);
  const dd::ReadOnly<dd::BackgroundMesh> bkm{.npobk = npobk,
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
  dd::generate_cartesian(
      *icart,
      {.izor = izor,
       .iopt = iopt,
       .niopt = niopt,
       .iiopt = iiopt,
       .diopt = diopt,
       .icrit = icrit,
       .htar2 = htar2},
      m,
      {.mpoin = *mpoin,
       .npoin = npoin,
       .coord = coord,
       .met = met,
       .lpoib = lpoib,
       .colpoi = colpoi},
      {.nsurf = nsurf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagvol},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.conel = conel,
       .lgerm = lgerm,
       .conpo = conpo,
       .npfro = npfro,
       .lpfro = lpfro,
       .medge = *medge,
       .lelon = lelon,
       .velon = velon},
      {.nefro = nefro, .lefro = lefro, .nfree = nfree, .lfree = lfree},
      {.npoci = *npoci,
       .npocr = *npocr,
       .mocta = *mocta,
       .nocta = nocta,
       .locta = locta,
       .rocta = rocta},
      iback, bkm,
      {.ndone = nins, .nop = nop, .nrej = nrej, .merror = merror, .errors = inser, .imem = imem});
}

}  // extern "C"
