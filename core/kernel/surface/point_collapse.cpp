#include "core/kernel/surface/point_collapse.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/cavity/cavity_records.h"
#include "core/kernel/cavity/insmetgen.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/mesh_view.h"
#include "core/kernel/meshdb/list_filters.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/surface/edge_collapse.h"
#include "core/kernel/surface/edge_operators.h"
#include "core/kernel/surface/geometric_approximation.h"
#include "core/kernel/surface/steiner_points.h"
#include "core/kernel/surface/surface_detail.h"
#include "core/kernel/surface_cavities/protected_domains.h"
#include "core/kernel/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kNiopt = 500;
constexpr int kBall = 50000;
constexpr int kLines = 128;
constexpr int kStat = 10;

struct RemovalTets : dravik::WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN1 TETRAHEDRA";
};
struct RemovalTetSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN1 TETRAHEDRON SLOTS";
};
struct RemovalFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN1 FACES";
};
struct RemovalFaceSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN1 FACE SLOTS";
};
struct RemovalFaceCopy : dravik::WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN1 FACE COPY";
};

struct RemovalReport {
  int ipbst, iprem, nconi;
  const int* con;
};

void report_broken_hash(const void* ctx) {
  const RemovalReport& r = *static_cast<const RemovalReport*>(ctx);
  (say("  ** internal: remsrfedge: re-inserting ipins succedded ") << r.ipbst).write();
  (say("  removing iprem  ") << r.iprem).write();
  dravik::ffmt::List line = say("  bconi ");
  for (int k = 0; k < r.nconi; ++k) line << r.con[k];
  line.write();
}

}  // namespace

extern "C" {

void remsrfpoin1(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
    int* base, const int* conpo, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
    double* met, double* velem, double* qelem, double* helem, double* aface, double* qface,
    const int* nsurf, const int* fxsurf, const int* ndomn, const int* tagvol, int* icrit,
    const double* htar2, const int* /*iblmet*/, int* colpoi, int* coltet, const int* nprem,
    const int* lprem, const int* /*iback*/, const int* npoib, const int* nboub, const int* nfacb,
    const int* nedgb, const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
    const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni,
    const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb,
    const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb, int* nrem, int* nop,
    int* nrej, const int* merror, int* mrger, int* nffro, int* lffro, const int* npobk,
    const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
    const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk, const int* intbk,
    const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
    int* marbk, int* tmrbk, int* fmrbk, int* imem) {
  int oncad = 0;
  kr_getsrfoncad(nopt, iopt, dopt, &oncad);
  *icrit = 1;
  int iiopt[kNiopt] = {};
  double diopt[kNiopt] = {};
  const int one = 1, zero = 0, ngwstp = 10;
  const double nogeo = -1.0;
  inssetopt(&kNiopt, iiopt, diopt);
  insseticol(&kNiopt, iiopt, diopt, &one);
  inssetiblsrf(&kNiopt, iiopt, diopt, &one);
  inssetngwstp(&kNiopt, iiopt, diopt, &ngwstp);
  inssetiblkfa(&kNiopt, iiopt, diopt, &one);
  inssetgeoapp(&kNiopt, iiopt, diopt, &nogeo);
  inssetnoremconspts(&kNiopt, iiopt, diopt, &one);
  inssetdebug(&kNiopt, iiopt, diopt, &zero);
  if (*nprem < 1) return;

  const double targeo = dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  const dravik::detail::BackSurface bs = dravik::detail::back_surface_arguments(
      *ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb, nedgb, coorb, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb,
      bhacb);
  const dravik::detail::BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  const auto bf = dravik::table(bface, *nnode);
  // The record of the shared step helpers; this removal has no edge lists and one front.
  const dravik::detail::StepMesh m{.opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
                                   .mesh = {.ndimn = *ndimn,
                                            .nnode = *nnode,
                                            .nconi = *nconi,
                                            .nconr = *nconr,
                                            .mpoin = *mpoin,
                                            .melem = *melem,
                                            .mface = *mface,
                                            .mboun = *mboun,
                                            .npoin = npoin,
                                            .nelem = nelem,
                                            .nface = nface,
                                            .nboun = nboun,
                                            .coord = coord,
                                            .intmat = intmat,
                                            .esuel = esuel},
                                   .bnd = {.bface = bface,
                                           .lfasu = lfasu,
                                           .fsufa = fsufa,
                                           .bconi = bconi,
                                           .bconr = bconr,
                                           .lpoib = lpoib},
                                   .stamps = {.base = base,
                                              .lpoin = lpoin,
                                              .pmark = pmark,
                                              .tmark = tmark,
                                              .fmark = fmark,
                                              .mark = mark},
                                   .metric = {.met = met},
                                   .meas = {.velem = velem,
                                            .qelem = qelem,
                                            .helem = helem,
                                            .aface = aface,
                                            .qface = qface,
                                            .colpoi = colpoi,
                                            .coltet = coltet},
                                   .gerbk = gerbk,
                                   .lists = {.nffro = nffro, .lffro = lffro}};

  const dravik::detail::SteinerMesh steiner =
      dravik::detail::steiner_mesh(m.opt, m.mesh, m.bnd, m.metric, m.meas, m.stamps, nsurf, fxsurf);
  const dravik::detail::BackVolume bkv =
      dravik::detail::back_volume(dravik::detail::background_mesh(
          npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
          fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr));

  dravik::run_entry([&] {
    // Under the removal's own names, apart from the edge steps' lists.
    dravik::detail::ShellLists<RemovalTets, RemovalTetSlots, RemovalFaces, RemovalFaceSlots,
                               RemovalFaceCopy>
        shell(kBall);
    auto& [elsup, ilsup, fasup, ifsup, gefac] = shell;
    const int mcav = kBall, mline = kLines, nstat = kStat, mni = 0, colfac = 0;
    int linep[2 * kLines] = {};
    for (int k = 0; k < *nprem; ++k) {
      const int ip = lprem[k];
      if (ip < 1 || ip > *npoin || base[ip - 1] <= 0) continue;
      const int f = base[ip - 1];
      if (f > *nface || bf(1, f) < 1) {
        base[ip - 1] = 0;
        continue;
      }
      if (lpoib[ip - 1] < 1 || w.kind_of(ip) <= 1 || conpo[ip - 1] != 0) continue;

      int nesup = 0, nfsup = 0, ierro = 0;
      const int ielge = bf(4, f);
      ball3mc(nnode, npoin, nface, nelem, bface, fsufa, intmat, esuel, fmark, tmark, mark, &ip, &f,
              &ielge, &mcav, &nesup, elsup.data(), ilsup.data(), &mcav, &nfsup, fasup.data(),
              ifsup.data(), &ierro);
      // A ball that cannot be walked is no cavity to hand on.
      if (ierro != 0) continue;
      if (rejectbl(ndomn, tagvol, nnode, nelem, &nesup, elsup.data(), coltet) == -1) continue;
      bool fixed = false;
      for (int i = 0; i < nfsup && !fixed; ++i) {
        const int ref = lfasu[fasup[i] - 1];
        fixed = ref >= 1 && ref <= *nsurf && fxsurf[ref - 1] != 0;
      }
      if (fixed) continue;

      const dravik::detail::WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, met};
      const double geoap0 = dravik::detail::geoapp_of_faces(s, w, bs, oncad, nfsup, fasup.data());
      int ipbst = 0, iconi = 0, nline = 0;
      double geobst = 0, gqbst = 0;
      ipbst = dravik::detail::best_collapse(izor, oncad, s, w, bs, mark, pmark, fmark, ip, &iconi,
                                            nfsup, fasup.data(), nline, linep, geoap0, targeo,
                                            &geobst, &gqbst, &ierro);
      if (ipbst == 0) {
        ++*nrej;
        continue;
      }
      // The Steiner point that may stand in for a refused collapse gets the same target.
      double hloc2 = *htar2;
      if (*htar2 > 0 && nesup > 0) {
        hloc2 = dravik::detail::collapse_height_target(m, *htar2, ipbst, ip, nesup, elsup.data());
        inssethtar2(&kNiopt, iiopt, diopt, &hloc2);
      }

      const int nface0 = *nface, nfsu0 = nfsup, ngefa = 0;
      std::copy(fasup.data(), fasup.data() + nfsup, gefac.data());
      int istat[kStat] = {};
      double rstat[kStat] = {};
      dravik::detail::insert_in_cavity(
          dravik::detail::cavity_mesh(izor, &kNiopt, iiopt, diopt, ndimn, nnode, nconi, nconr,
                                      melem, mface, npoin, nboun, nelem, nface, coord, intmat,
                                      esuel, bface, fsufa, lfasu, lpoib, bconi, bconr, met, velem,
                                      helem, qelem, aface, qface, pmark, fmark, tmark, mark, coltet,
                                      {.ipoi1 = ipbst,
                                       .ngefa = ngefa,
                                       .gefac = gefac.data(),
                                       .nsurf = nsurf,
                                       .blref = fxsurf,
                                       .colpoi = conpo,
                                       .colfac = &colfac}),
          {.mni = mni, .mline = mline, .nline = nline, .linep = linep},
          {.mfsup = mcav,
           .nfsup = &nfsup,
           .fasup = fasup.data(),
           .mesup = mcav,
           .nesup = &nesup,
           .elsup = elsup.data(),
           .imem = imem,
           .nstat = nstat,
           .istat = istat,
           .rstat = rstat,
           .ierro = &ierro});
      // Out of memory: the caller makes room and calls again.
      if (*imem == 1) return;
      if (ierro != 0 && *nelem > 0) {
        int iblsf = 1;
        ierro = dravik::detail::insert_steiner_below(steiner, iiopt, diopt,
                                                     {.ipins = ipbst,
                                                      .htar2 = hloc2,
                                                      .ngefa = nfsu0,
                                                      .gefac = gefac.data(),
                                                      .mfsup = mcav,
                                                      .nfsup = &nfsup,
                                                      .fasup = fasup.data(),
                                                      .mesup = mcav,
                                                      .nesup = &nesup,
                                                      .elsup = elsup.data()},
                                                     bkv, &iblsf, imem);
        if (*imem == 1) return;
      }
      if (ierro != 0) {
        ++*nrej;
        if (ierro >= 1 && ierro <= *merror) ++mrger[ierro - 1];
        (say(" ierro ") << ierro).write();
        continue;
      }

      lpoin[ipbst - 1] = ipbst;
      const int nnew = *nface - nface0;
      if (*mface < nnew + *nffro) cmparray(nnode, nface, nffro, bface, lffro);
      const bool room = *nffro + nnew <= *mface;
      for (int g = nface0 + 1; g <= *nface; ++g) {
        if (room) lffro[(*nffro)++] = g;
        if (bf(1, g) > 0)
          for (int j = 1; j <= 3; ++j) base[bf(j, g) - 1] = g;
      }
      ++*nrem;
      ++*nop;
      const RemovalReport rep{ipbst, ip, *nconi, bconi + *nconi * (lpoib[ipbst - 1] - 1)};
      dravik::detail::check_hash_after(m, ipbst, nface0, "surf-remsrf", report_broken_hash, &rep);
      // The front cannot take the new faces: the caller must make room first.
      if (!room) {
        *imem = 1;
        return;
      }
    }
  });
}

}  // extern "C"
