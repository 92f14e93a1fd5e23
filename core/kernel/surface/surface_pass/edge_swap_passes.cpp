#include "core/kernel/surface/surface_pass/edge_swap_passes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/foundation/dump_names.h"
#include "core/foundation/room_notes.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/services/report/surface_histograms.h"
#include "core/kernel/services/search/heaps.h"
#include "core/kernel/surface/operators/face_swaps.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/protected_domains.h"
#include "core/kernel/surface/surface_pass/surface_pass_detail.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace {

using dravik::detail::count_failure;
using dravik::detail::kFaceQualityScale;
using dravik::detail::say;

constexpr int kNiopt = 500;
constexpr int kQualityCapRefused = 30;

// The swap evaluation of one face.
struct Candidates {
  int tsted[3], ipins[6], swidx[3], nswap = 0;
  double q0max[3], q1max[3], g0app[3], g1app[3], dotfo[3], dotfn[3];
};

// The two passes' calls of tryfacswp and dofaceswp over the swap records, and their own option
// record.
struct Swapper {
  const dravik::detail::SwapRecords &r;
  int *memspa;
  int *imem;
  int oncad = 0;
  double targeo = 0.01;
  int niopt = kNiopt;
  std::vector<int> iiopt = std::vector<int>(kNiopt, 0);
  std::vector<double> diopt = std::vector<double>(kNiopt, 0.0);
  int istat[10] = {};
  double rstat[10] = {};

  // Evaluates iface and selects its candidates with srtfacswp.
  void evaluate(int iface, Candidates &c) {
    c.nswap = 0;
    dravik::detail::evaluate_face_swaps(oncad, r.opt.izor, r.mesh, r.bnd, r.metric.met,
                                        r.lines.fxsurf, *r.back, iface,
                                        {.tsted = c.tsted,
                                         .q0max = c.q0max,
                                         .q1max = c.q1max,
                                         .g0app = c.g0app,
                                         .g1app = c.g1app,
                                         .dotfo = c.dotfo,
                                         .dotfn = c.dotfn,
                                         .ipins = c.ipins});
    srtfacswp(&targeo, c.tsted, c.q0max, c.q1max, c.g0app, c.g1app, c.dotfo, c.dotfn, c.ipins,
              &c.nswap, c.swidx);
  }

  // One swap attempt; the new faces are nfac0+1..nface on success.
  int swap(int iface, int ipins, int ie, double qmxsw, double htar2, int *nfac0) {
    const int nstat = 10;
    int nele0 = 0;
    return dravik::detail::swap_boundary_edge(
        swap_mesh(), &niopt, iiopt.data(), diopt.data(),
        {.iface = iface, .ipins = ipins, .ie = ie, .q0max = qmxsw, .htar2 = htar2}, &nele0, nfac0,
        nstat, istat, rstat, imem, memspa);
  }

  // The swap operator's record: what the swaps rewrite comes from `swapped`.
  dravik::detail::FaceSwapMesh swap_mesh() const {
    return {.izor = r.opt.izor,
            .ndimn = r.mesh.ndimn,
            .nnode = r.mesh.nnode,
            .nconi = r.mesh.nconi,
            .nconr = r.mesh.nconr,
            .melem = r.mesh.melem,
            .mface = r.mesh.mface,
            .npoin = r.mesh.npoin,
            .nboun = r.mesh.nboun,
            .nelem = r.swapped.nelem,
            .nface = r.swapped.nface,
            .coord = r.mesh.coord,
            .lpoin = r.lpoin,
            .lpoib = r.bnd.lpoib,
            .bconi = r.bnd.bconi,
            .bconr = r.bnd.bconr,
            .met = r.metric.met,
            .bface = r.swapped.bface,
            .fsufa = r.swapped.fsufa,
            .lfasu = r.swapped.lfasu,
            .intmat = r.swapped.intmat,
            .esuel = r.swapped.esuel,
            .aface = r.swapped.aface,
            .qface = r.swapped.qface,
            .velem = r.swapped.velem,
            .helem = r.swapped.helem,
            .qelem = r.swapped.qelem,
            .colpoi = r.meas.colpoi,
            .coltet = r.swapped.coltet,
            .nsurf = r.lines.nsurf,
            .fxsurf = r.lines.fxsurf,
            .ndomn = r.lines.ndomn,
            .tagvol = r.lines.tagvol,
            .mark = r.stamps.mark,
            .pmark = r.stamps.pmark,
            .fmark = r.stamps.fmark,
            .tmark = r.stamps.tmark};
  }

  // The faces the swaps deleted packed out of the table, when that wins back room enough; the
  // fronts and the face bases follow.
  bool pack(dravik::detail::FollowedFaces front, dravik::detail::FollowedFaces work) const {
    return dravik::detail::pack_deleted_faces({.izor = r.opt.izor,
                                               .nnode = r.mesh.nnode,
                                               .nelem = r.swapped.nelem,
                                               .nface = r.swapped.nface,
                                               .esuel = r.swapped.esuel,
                                               .bface = r.swapped.bface,
                                               .fsufa = r.swapped.fsufa,
                                               .lfasu = r.swapped.lfasu,
                                               .fmark = r.stamps.fmark,
                                               .base = r.stamps.base,
                                               .aface = r.swapped.aface,
                                               .qface = r.swapped.qface,
                                               .memspa = memspa},
                                              dravik::detail::least_packing_gain(r.mesh.mface),
                                              {front, work});
  }

  bool live(int f) const { return r.bnd.bface[r.mesh.nnode * (f - 1)] > 0; }
  int owner(int f) const { return r.bnd.bface[r.mesh.nnode * (f - 1) + 3]; }
  int across(int f) const { return r.bnd.fsufa[r.mesh.nnode * (f - 1) + 3]; }
};

}  // namespace

namespace dravik::detail {

SwapRecords swap_records(MeshView &v) {
  return {.opt = v.opt,
          .mesh = v.mesh,
          .bnd = v.bnd,
          .lines = v.lines,
          .metric = v.metric,
          .meas = v.meas,
          .lpoin = v.stamps.lpoin,
          .swapped = {.nelem = v.mesh.nelem,
                      .nface = v.mesh.nface,
                      .intmat = v.mesh.intmat,
                      .esuel = v.mesh.esuel,
                      .bface = v.bnd.bface,
                      .lfasu = v.bnd.lfasu,
                      .fsufa = v.bnd.fsufa,
                      .velem = v.meas.velem,
                      .qelem = v.meas.qelem,
                      .helem = v.meas.helem,
                      .aface = v.meas.aface,
                      .qface = v.meas.qface,
                      .coltet = v.meas.coltet},
          .stamps = v.stamps,
          .back = v.back,
          .iback = v.back != nullptr ? v.back->iback : nullptr};
}

void swap_surface_edges(const SwapRecords &r, int *icrit, const double *htar2, int *nswa, int *nrej,
                        const int *merror, int *swper, const int *ufro, int *nffro, int *lffro,
                        int *nfwrk, int *lfwrk, int *memspa, int *imem) {
  *icrit = 1;
  Swapper s{.r = r, .memspa = memspa, .imem = imem};
  inssetopt(&s.niopt, s.iiopt.data(), s.diopt.data());
  const double off = -1.0;
  const int one = 1;
  inssetgeoapp(&s.niopt, s.iiopt.data(), s.diopt.data(), &off);
  inssetiblkfa(&s.niopt, s.iiopt.data(), s.diopt.data(), &one);
  s.targeo = r.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  kr_getsrfoncad(&r.opt.nopt, r.opt.iopt, r.opt.dopt, &s.oncad);
  const bool front = *ufro > 0;
  Candidates c;
  for (int sweep = 1; sweep <= 101; ++sweep) {
    int nswp = 0;
    bool packed = false;
    const int last = front ? *nffro : *r.mesh.nface;
    for (int k = 1; k <= last && !packed; ++k) {
      const int iface = front ? lffro[k - 1] : k;
      if (iface <= 0) continue;
      if (iface > *r.mesh.nface) {
        (say(" ########## INTERNAL ERROR: SWPSRFEDGE ! INVALID SURFACE ID ")
         << iface << " NFACE " << *r.mesh.nface)
            .write();
        (say(" PLEASE DEBUG ! ") << *nffro).write();
        auto line = say(" face ") << iface << " bface ";
        if (iface <= r.mesh.mface)
          for (int j = 0; j < 3; ++j) line << r.bnd.bface[r.mesh.nnode * (iface - 1) + j];
        line.write();
        continue;
      }
      if (!s.live(iface) || r.lines.fxsurf[r.bnd.lfasu[iface - 1] - 1] == 1) continue;
      if (!dravik::kernel::remeshable_tet(*r.lines.ndomn, r.lines.tagvol, r.meas.coltet,
                                          s.owner(iface)) ||
          !dravik::kernel::remeshable_tet(*r.lines.ndomn, r.lines.tagvol, r.meas.coltet,
                                          s.across(iface)))
        continue;
      s.evaluate(iface, c);
      for (int i = 0; i < c.nswap; ++i) {
        const int ie = c.swidx[i];
        int nfac0 = *r.mesh.nface;
        const bool had_room = *imem == 0;
        // Every swap appends its faces: one refused for room is met by packing out the faces
        // the swaps deleted, and the sweep starts again; only a table that packing cannot
        // relieve leaves the surface short of room.
        dravik::detail::HeldRoomNotes held;
        const int ierro =
            s.swap(iface, c.ipins[2 * (ie - 1)], ie, 1.05 * c.q1max[ie - 1], *htar2, &nfac0);
        if (ierro != 0 && had_room && *imem == 1 && s.pack({nffro, lffro}, {nfwrk, lfwrk})) {
          held.forget();
          *imem = 0;
          packed = true;
          break;
        }
        if (ierro == 0) {
          const bool front1 =
              dravik::detail::append_to_front(r.mesh.nnode, *r.mesh.nface, r.mesh.mface,
                                              r.bnd.bface, nfac0 + 1, *r.mesh.nface, nffro, lffro);
          const bool front2 =
              dravik::detail::append_to_front(r.mesh.nnode, *r.mesh.nface, r.mesh.mface,
                                              r.bnd.bface, nfac0 + 1, *r.mesh.nface, nfwrk, lfwrk);
          ++nswp;
          ++*nswa;
          // A front that cannot take the new faces would lose them: out of room, as the other
          // operators say it.
          if (!front1 || !front2) {
            *imem = 1;
            return;
          }
          break;
        }
        if (front) lffro[k - 1] = 0;
        count_failure(*merror, swper, ierro);
        ++*nrej;
      }
    }
    if (nswp == 0 && !packed) break;
  }
  if (r.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] > 5) {
    (say("  swaps  done  ") << *nswa).write();
    dravik::detail::print_failures(*merror, swper);
  }
}

void optimise_surface_edges(const SwapRecords &r, int *lheel, int *lhelp, double *rheel,
                            const double *qunck0, int *memspa, int *imem) {
  Swapper s{.r = r, .memspa = memspa, .imem = imem};
  s.targeo = r.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  const double qnewf = *qunck0 / kFaceQualityScale;
  inssetopt(&s.niopt, s.iiopt.data(), s.diopt.data());
  const double geoapp = 0.5, zero = 0.0;
  const int one = 1;
  inssetgeoapp(&s.niopt, s.iiopt.data(), s.diopt.data(), &geoapp);
  inssethtar2(&s.niopt, s.iiopt.data(), s.diopt.data(), &zero);
  inssetiblsrf(&s.niopt, s.iiopt.data(), s.diopt.data(), &one);
  insseticol(&s.niopt, s.iiopt.data(), s.diopt.data(), &one);
  inssetnorempts(&s.niopt, s.iiopt.data(), s.diopt.data(), &one);
  kr_getsrfoncad(&r.opt.nopt, r.opt.iopt, r.opt.dopt, &s.oncad);
  const bool verbose = r.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] > 0;
  Candidates c;
  // Tries one re-connection vertex, raising the cap while the operator reaches well below the
  // worst present quality.
  auto attempt = [&](int f, int ipins, int ie) {
    double qmxsw = 1.05 * c.q1max[ie - 1];
    for (;;) {
      int nfac0 = *r.mesh.nface;
      const int ierro = s.swap(f, ipins, ie, qmxsw, 0.0, &nfac0);
      const double reached = s.rstat[1];
      if (ierro != kQualityCapRefused || !(reached < 0.5 * c.q0max[ie - 1]) || reached <= qmxsw)
        return ierro;
      qmxsw = 1.05 * reached;
    }
  };
  for (int pass = 1; pass <= 11; ++pass) {
    for (int i = 1; i <= *r.mesh.nface; ++i)
      lheel[i - 1] = r.bnd.bface[r.mesh.nnode * (i - 1)] != 0 && r.meas.qface[i - 1] >= qnewf &&
                     r.lines.fxsurf[r.bnd.lfasu[i - 1] - 1] != 1;
    int nfhed = 0, nprol = 1;
    const int ioptn = 1, ic = 1;
    icmpresp(r.mesh.nface, lhelp, lheel, &ioptn, &ic, &nfhed, &nprol);
    if (verbose) {
      (say("  ## info: number of faces ") << nfhed).write();
      (say("     quality target ") << *qunck0).write();
    }
    int nhefa = 0;
    for (int k = 0; k < nfhed; ++k) {
      const int f = lhelp[k];
      const double key = -r.meas.qface[f - 1];
      if (nhefa == 0) {
        lheel[0] = f;
        rheel[0] = key;
        nhefa = 1;
      } else {
        adhefa(&r.mesh.mface, &nhefa, &f, &key, lheel, rheel);
      }
    }
    int nswp = 0;
    while (nhefa > 0) {
      const int f = lheel[0], top = 1;
      rehefa(&r.mesh.mface, &nhefa, &top, lheel, rheel);
      if (!s.live(f)) continue;
      s.evaluate(f, c);
      for (int i = 0; i < c.nswap; ++i) {
        const int ie = c.swidx[i];
        int ierro = attempt(f, c.ipins[2 * (ie - 1)], ie);
        if (ierro != 0) ierro = attempt(f, c.ipins[2 * (ie - 1) + 1], ie);
        if (ierro == 0) ++nswp;
      }
    }
    if (verbose) (say("") << 0 << " reinsinterd " << nswp << " swapped ").write();
    if (nswp == 0) break;
  }
  if (verbose)
    histfacquafx(r.mesh.npoin, r.mesh.nface, r.mesh.coord, r.meas.qface, r.bnd.bface, r.bnd.lfasu,
                 r.lines.nsurf, r.lines.fxsurf);
  if (r.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 3) {
    if (const std::string dump = dravik::detail::dump_name("surf2.solb"); !dump.empty())
      zmfwrtmet(dump.c_str(), &r.mesh.ndimn, r.mesh.npoin, r.metric.met,
                static_cast<int>(dump.size()));
    if (const std::string dump = dravik::detail::dump_name("surf2.meshb"); !dump.empty())
      zmfwrtmshgeo(r.opt.izor, dump.c_str(), &r.mesh.ndimn, r.mesh.npoin, r.mesh.nelem,
                   r.mesh.nface, r.mesh.coord, r.mesh.intmat, r.mesh.esuel, r.bnd.bface,
                   r.bnd.fsufa, r.bnd.lfasu, r.mesh.nboun, r.bnd.bconi, r.bnd.bconr,
                   static_cast<int>(dump.size()));
  }
}

}  // namespace dravik::detail

extern "C" {

void swpsrfedge(int64_t *izor, int *nopt, int *iopt, double *dopt, const int *ndimn,
                const int *nnode, const int *nconi, const int *nconr, const int * /*mpoin*/,
                const int *melem, const int *mface, const int * /*mboun*/, const int *npoin,
                int *nelem, int *nface, const int *nboun, const double *coord, int *intmat,
                int *esuel, int *bface, int *lfasu, int *fsufa, const int *bconi,
                const double *bconr, const int *lpoib, int *base, const int *lpoin, int *pmark,
                int *tmark, int *fmark, int *mark, const double *met, double *velem, double *qelem,
                double *helem, double *aface, double *qface, const int *nsurf, const int *fxsurf,
                const int * /*blref*/, const int *ndomn, const int *tagvol, int *icrit,
                const double * /*dosiz*/, const double * /*upsiz*/, const double *htar2,
                const double * /*tolqua*/, const double * /*gqmax*/, const double * /*solqua*/,
                const double * /*sqmax*/, const int *iblmet, const int *colpoi, int *coltet,
                const int *iback, const int *npoib, const int *nboub, const int *nfacb,
                const int *nedgb, const double *coorb, const double *metbb, const int *bfacb,
                const int *lfasb, const int *fsufb, const double *rfacb, const int *inpoeb,
                const int *ledgb, const int *lpobb, const int *bboni, const double *bbonr,
                int *markb, int *pmarb, int *fmarb, int *emarb, const int *fbasb, const int *nnodh,
                const int *nnoeh, const int *inpohb, const int *bhacb, int * /*gerbk*/, int *nswa,
                int * /*nop*/, int *nrej, const int *merror, int *swper, const int *ufro,
                int *nffro, int *lffro, int *nfwrk, int *lfwrk, int *memspa, int *imem) {
  const auto back_ = dravik::detail::background_surface(
      nullptr, npoib, nboub, nfacb, nedgb, nullptr, coorb, metbb, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, nullptr, nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
      nnodh, nnoeh, inpohb, bhacb);
  const dravik::detail::SwapRecords r{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = {.ndimn = *ndimn,
               .nnode = *nnode,
               .nconi = *nconi,
               .nconr = *nconr,
               .melem = *melem,
               .mface = *mface,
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
      .lines = {.nsurf = nsurf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met, .iblmet = iblmet},
      .meas = {.velem = velem,
               .qelem = qelem,
               .helem = helem,
               .aface = aface,
               .qface = qface,
               .colpoi = colpoi,
               .coltet = coltet},
      .lpoin = lpoin,
      .swapped = {.nelem = nelem,
                  .nface = nface,
                  .intmat = intmat,
                  .esuel = esuel,
                  .bface = bface,
                  .lfasu = lfasu,
                  .fsufa = fsufa,
                  .velem = velem,
                  .qelem = qelem,
                  .helem = helem,
                  .aface = aface,
                  .qface = qface,
                  .coltet = coltet},
      .stamps = {.base = base, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      .back = &back_,
      .iback = iback};
  dravik::detail::swap_surface_edges(r, icrit, htar2, nswa, nrej, merror, swper, ufro, nffro, lffro,
                                     nfwrk, lfwrk, memspa, imem);
}

void optsrfedge(int64_t *izor, int *nopt, int *iopt, double *dopt, const int *ndimn,
                const int *nnode, const int *nconi, const int *nconr, const int * /*mpoin*/,
                const int *melem, const int *mface, const int * /*mboun*/, const int *npoin,
                int *nelem, int *nface, const int *nboun, const double *coord, int *intmat,
                int *esuel, int *bface, int *lfasu, int *fsufa, const int *bconi,
                const double *bconr, const int *lpoib, int * /*base*/, const int *lpoin, int *pmark,
                int *tmark, int *fmark, int *mark, const double *met, double *velem, double *qelem,
                double *helem, double *aface, double *qface, const int *nsurf, const int *fxsurf,
                const int * /*blref*/, const int *ndomn, const int *tagvol, const int *iblmet,
                const int *colpoi, int *coltet, const int *iback, const int *npoib,
                const int *nboub, const int *nfacb, const int *nedgb, const double *coorb,
                const double *metbb, const int *bfacb, const int *lfasb, const int *fsufb,
                const double *rfacb, const int *inpoeb, const int *ledgb, const int *lpobb,
                const int *bboni, const double *bbonr, int *markb, int *pmarb, int *fmarb,
                int *emarb, const int *fbasb, const int *nnodh, const int *nnoeh, const int *inpohb,
                const int *bhacb, int * /*gerbk*/, int * /*nrem*/, int * /*nop*/, int * /*nrej*/,
                int *lheel, int *lhelp, double *rheel, const double *qunck0, int *memspa,
                int *imem) {
  const auto back_ = dravik::detail::background_surface(
      nullptr, npoib, nboub, nfacb, nedgb, nullptr, coorb, metbb, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, nullptr, nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
      nnodh, nnoeh, inpohb, bhacb);
  const dravik::detail::SwapRecords r{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = {.ndimn = *ndimn,
               .nnode = *nnode,
               .nconi = *nconi,
               .nconr = *nconr,
               .melem = *melem,
               .mface = *mface,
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
      .lines = {.nsurf = nsurf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met, .iblmet = iblmet},
      .meas = {.velem = velem,
               .qelem = qelem,
               .helem = helem,
               .aface = aface,
               .qface = qface,
               .colpoi = colpoi,
               .coltet = coltet},
      .lpoin = lpoin,
      .swapped = {.nelem = nelem,
                  .nface = nface,
                  .intmat = intmat,
                  .esuel = esuel,
                  .bface = bface,
                  .lfasu = lfasu,
                  .fsufa = fsufa,
                  .velem = velem,
                  .qelem = qelem,
                  .helem = helem,
                  .aface = aface,
                  .qface = qface,
                  .coltet = coltet},
      .stamps = {.pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      .back = &back_,
      .iback = iback};
  dravik::detail::optimise_surface_edges(r, lheel, lhelp, rheel, qunck0, memspa, imem);
}
}  // extern "C"
