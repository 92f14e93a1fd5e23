#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_operators/point_creation.h"
#include "core/kernel/volume/volume_operators/remesh_reports.h"
#include "core/kernel/volume/volume_operators/volume_operators.h"
#include "core/kernel/volume/volume_operators/volume_operators_view.h"
#include "core/kernel/volume/volume_services/point_acceptance.h"
#include "core/kernel/volume/volume_services/point_filter.h"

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

void generate_cartesian(int icart, const OperatorSettings& set, const OperatorMesh& m,
                        const PointStore& pts, const ReadOnly<LinesSurfaces>& lines,
                        const Stamps& stamps, const CartesianWork& w, const ChangeLists& ch,
                        const FilterOctree& filter, int* iback, const ReadOnly<BackgroundMesh>& bkm,
                        const OperatorTally& tally) {
  const int verbose = set.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  if (verbose >= 1) (say(" icart = ") << icart).write();
  if (icart < 1) return;
  auto im = dravik::table<4>(m.intmat);
  auto es = dravik::table<4>(m.esuel);
  auto co = dravik::table<3>(pts.coord);
  auto mt = dravik::table<6>(pts.met);
  auto live = [&](int e) { return e >= 1 && e <= *m.nelem && im(1, e) > 0; };

  // The front: each vertex of a face on the boundary or between two colours, once.
  *stamps.mark += 2;
  const int stamp = *stamps.mark;
  *w.npfro = 0;
  for (int e = 1; e <= *m.nelem; ++e) w.conel[e - 1] = 0;
  for (int e = 1; e <= *m.nelem; ++e) {
    const int c = m.coltet[e - 1];
    if (im(1, e) <= 0 || c < 1 || c > *lines.ndomn || lines.tagvol[c - 1] == 0) continue;
    for (int i = 0; i < 4; ++i) {
      const int n = es(i + 1, e);
      if (n >= 1 && m.coltet[n - 1] == m.coltet[e - 1]) continue;
      for (int k : kFace[i]) {
        const int v = im(k, e);
        if (stamps.pmark[v - 1] == stamp) continue;
        stamps.pmark[v - 1] = stamp;
        w.conpo[v - 1] = 1;
        w.lpfro[(*w.npfro)++] = v;
      }
    }
  }
  (say(" std-point in front ") << *w.npfro).write();
  for (int ip = 1; ip <= *pts.npoin; ++ip)
    if (pts.lpoib[ip - 1] == 0 && pts.colpoi[ip - 1] == 0) w.conpo[ip - 1] = 0;
  for (int ip = 1; ip <= *pts.npoin; ++ip) stamps.base[ip - 1] = w.lgerm[ip - 1] = 0;
  setbase(&m.nnode, pts.npoin, m.nelem, m.intmat, stamps.base);

  const int on = 1, grow = 4;
  const double geoapp = -1;
  inssetopt(set.niopt, set.iiopt, set.diopt);
  inssetiblsrf(set.niopt, set.iiopt, set.diopt, &on);
  insseticol(set.niopt, set.iiopt, set.diopt, &on);
  inssetngwstp(set.niopt, set.iiopt, set.diopt, &grow);
  inssetivolonly(set.niopt, set.iiopt, set.diopt, &on);
  inssetnoremconspts(set.niopt, set.iiopt, set.diopt, &on);
  inssethtar2(set.niopt, set.iiopt, set.diopt, set.htar2);
  inssetgeoapp(set.niopt, set.iiopt, set.diopt, &geoapp);

  // The heap over the long-edge work arrays: lhdir in lelon, rhdir(4, .) in velon.
  const int mhdir = w.medge / 4;
  int npoi0 = *pts.npoin;
  const FrontAdvance front{.izor = set.izor,
                           .mesh = read_only_mesh(m),
                           .coord = pts.coord,
                           .met = pts.met,
                           .bnd = read_only_boundary(m),
                           .stamps = stamps,
                           .coltet = m.coltet,
                           .lgerm = w.lgerm,
                           .octree = filter_cells(filter),
                           .bkm = bkm};
  advance_front(front, icart, set.iopt,
                {.mpoin = pts.mpoin,
                 .npoin = pts.npoin,
                 .lpoib = pts.lpoib,
                 .pmark = stamps.pmark,
                 .colpoi = pts.colpoi,
                 .conpo = w.conpo,
                 .lfasu = m.lfasu,
                 .npfro = *w.npfro,
                 .lpfro = w.lpfro},
                lines, filter, {.mhdir = mhdir, .lhdir = w.lelon, .rhdir = w.velon}, tally.imem);

  // The grown points into the mesh, the filter kept to the points of the mesh.
  int nele0 = *m.nelem, icomp = 0, memspa[8];
  inimemspace(m.nboun, pts.npoin, m.nelem, m.nface, memspa);
  *tally.ndone = *tally.nop = *tally.nrej = 0;
  *ch.nefro = 0;
  insert_volume_points(
      set, m, lines, {.met = pts.met}, stamps, iback,
      {.npoi0 = &npoi0, .nel00 = &nele0, .colpoi = w.conpo, .lgerm = w.lgerm, .conel = w.conel}, ch,
      {.ndone = tally.ndone,
       .nop = tally.nop,
       .nrej = tally.nrej,
       .merror = tally.merror,
       .errors = tally.errors,
       .memspa = memspa,
       .icomp = &icomp,
       .imem = tally.imem});
  if (verbose > 0) {
    (say(" nins, nrej, nfree ") << *tally.ndone << *tally.nrej << *ch.nfree).write();
    (say(" nefro ") << *ch.nefro).write();
  }
  int nrem = 0;
  cmppoifilter(&m.nnode, &filter.npoci, filter.nocta, pts.npoin, m.nelem, filter.locta, stamps.mark,
               stamps.pmark, m.intmat, &nrem);
  if (verbose > 0) {
    (say(" compression point filter nrem   = ") << nrem).write();
    (say(" total number of points inserted = ") << *tally.ndone).write();
  }

  dravik::run_entry([&] {
    dravik::WorkLease<RemovalErrors> mgerr(*tally.merror);
    for (int j = 0; j < *tally.merror; ++j) mgerr[j] = 0;
    // The initial interior points now too close to a kept point go; the others stay.
    int nprem = 0;
    for (int ip = 1; ip <= *pts.npoin; ++ip) {
      if (w.conpo[ip - 1] != 0 || pts.lpoib[ip - 1] != 0 || !live(stamps.base[ip - 1])) continue;
      int ikeep = 0, ierro = 0;
      keeppoint(&m.ndimn, &filter.npoci, &filter.npocr, &filter.mocta, filter.nocta, pts.npoin,
                pts.coord, pts.met, co.col(ip), mt.col(ip), filter.locta, filter.rocta, &ikeep,
                &ierro);
      if (ikeep == 0)
        w.lpfro[nprem++] = ip;
      else
        w.conpo[ip - 1] = 1;
    }
    (say(" remaining ") << nprem << " initial points un-removed ").write();
    const int chklen = 1;
    int nremoved = 0, nopr = 0, nrejr = 0;
    remove_volume_points(set, m, lines, {.met = pts.met}, stamps,
                         {.chklen = chklen, .nprem = &nprem, .lprem = w.lpfro, .colpoi = w.conpo},
                         ch,
                         {.ndone = &nremoved,
                          .nop = &nopr,
                          .nrej = &nrejr,
                          .merror = tally.merror,
                          .errors = mgerr.data(),
                          .memspa = memspa,
                          .icomp = &icomp,
                          .imem = tally.imem});
    int left = 0;
    for (int ip = 1; ip <= *pts.npoin; ++ip)
      left += w.conpo[ip - 1] == 0 && live(stamps.base[ip - 1]);
    (say(" remaining ") << left << " initial points un-removed ").write();
    dravik::detail::print_error_table("  --- collaspe error ", *tally.merror, mgerr.data());
  });

  if (verbose >= kDumpVerbosity) {
    const char mesh[] = "cart3d.meshb", sol[] = "cart3d.solb";
    zmfwrtmshgeo3(set.izor, mesh, &m.ndimn, pts.npoin, m.nelem, m.nface, pts.coord, m.intmat,
                  m.coltet, m.bface, m.lfasu, sizeof mesh - 1);
    zmfwrtmet(sol, &m.ndimn, pts.npoin, pts.met, sizeof sol - 1);
  }
  dravik::detail::print_error_table("  --- insertion error ", *tally.merror, tally.errors);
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
