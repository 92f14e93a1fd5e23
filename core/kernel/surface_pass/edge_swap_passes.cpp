#include "core/kernel/surface_pass/edge_swap_passes.h"

#include <algorithm>
#include <vector>

#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/common/array_operations.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/report/surface_histograms.h"
#include "core/kernel/search/heaps.h"
#include "core/kernel/surface/face_swaps.h"
#include "core/kernel/surface/surface_detail.h"
#include "core/kernel/surface_cavities/protected_domains.h"
#include "core/kernel/surface_pass/surface_pass_detail.h"
#include "core/kernel/surface_pass/surface_pass_view.h"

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

// The two passes' calls of tryfacswp and dofaceswp over the view, and their own option record.
struct Swapper {
  const dravik::detail::MeshView &v;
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
    dravik::detail::evaluate_face_swaps(oncad, v.opt.izor, v.mesh, v.bnd, v.metric.met,
                                        v.meas.qface, v.lines.fxsurf, *v.back, iface,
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
        dravik::detail::face_swap_mesh(v.opt, v.mesh, v.bnd, v.metric, v.meas, v.stamps, v.lines,
                                       v.lines.fxsurf),
        &niopt, iiopt.data(), diopt.data(),
        {.iface = iface, .ipins = ipins, .ie = ie, .q0max = qmxsw, .htar2 = htar2}, &nele0, nfac0,
        nstat, istat, rstat, imem, memspa);
  }

  bool live(int f) const { return v.bnd.bface[v.mesh.nnode * (f - 1)] > 0; }
  int owner(int f) const { return v.bnd.bface[v.mesh.nnode * (f - 1) + 3]; }
  int across(int f) const { return v.bnd.fsufa[v.mesh.nnode * (f - 1) + 3]; }
};

}  // namespace

namespace dravik::detail {

void swap_surface_edges(const MeshView &v, int *icrit, const double *htar2, int *nswa, int *nrej,
                        const int *merror, int *swper, const int *ufro, int *nffro, int *lffro,
                        int *nfwrk, int *lfwrk, int *memspa, int *imem) {
  *icrit = 1;
  Swapper s{.v = v, .memspa = memspa, .imem = imem};
  inssetopt(&s.niopt, s.iiopt.data(), s.diopt.data());
  const double off = -1.0;
  const int one = 1;
  inssetgeoapp(&s.niopt, s.iiopt.data(), s.diopt.data(), &off);
  inssetiblkfa(&s.niopt, s.iiopt.data(), s.diopt.data(), &one);
  s.targeo = v.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &s.oncad);
  const bool front = *ufro > 0;
  Candidates c;
  for (int sweep = 1; sweep <= 101; ++sweep) {
    int nswp = 0;
    const int last = front ? *nffro : *v.mesh.nface;
    for (int k = 1; k <= last; ++k) {
      const int iface = front ? lffro[k - 1] : k;
      if (iface <= 0) continue;
      if (iface > *v.mesh.nface) {
        (say(" ########## INTERNAL ERROR: SWPSRFEDGE ! INVALID SURFACE ID ")
         << iface << " NFACE " << *v.mesh.nface)
            .write();
        (say(" PLEASE DEBUG ! ") << *nffro).write();
        auto line = say(" face ") << iface << " bface ";
        if (iface <= v.mesh.mface)
          for (int j = 0; j < 3; ++j) line << v.bnd.bface[v.mesh.nnode * (iface - 1) + j];
        line.write();
        continue;
      }
      if (!s.live(iface) || v.lines.fxsurf[v.bnd.lfasu[iface - 1] - 1] == 1) continue;
      if (!dravik::kernel::remeshable_tet(*v.lines.ndomn, v.lines.tagvol, v.meas.coltet,
                                          s.owner(iface)) ||
          !dravik::kernel::remeshable_tet(*v.lines.ndomn, v.lines.tagvol, v.meas.coltet,
                                          s.across(iface)))
        continue;
      s.evaluate(iface, c);
      for (int i = 0; i < c.nswap; ++i) {
        const int ie = c.swidx[i];
        int nfac0 = *v.mesh.nface;
        const int ierro =
            s.swap(iface, c.ipins[2 * (ie - 1)], ie, 1.05 * c.q1max[ie - 1], *htar2, &nfac0);
        if (ierro == 0) {
          const bool front1 =
              dravik::detail::append_to_front(v.mesh.nnode, *v.mesh.nface, v.mesh.mface,
                                              v.bnd.bface, nfac0 + 1, *v.mesh.nface, nffro, lffro);
          const bool front2 =
              dravik::detail::append_to_front(v.mesh.nnode, *v.mesh.nface, v.mesh.mface,
                                              v.bnd.bface, nfac0 + 1, *v.mesh.nface, nfwrk, lfwrk);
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
    if (nswp == 0) break;
  }
  if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] > 5) {
    (say("  swaps  done  ") << *nswa).write();
    dravik::detail::print_failures(*merror, swper);
  }
}

void optimise_surface_edges(const MeshView &v, int *lheel, int *lhelp, double *rheel,
                            const double *qunck0, int *memspa, int *imem) {
  Swapper s{.v = v, .memspa = memspa, .imem = imem};
  s.targeo = v.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  const double qnewf = *qunck0 / kFaceQualityScale;
  inssetopt(&s.niopt, s.iiopt.data(), s.diopt.data());
  const double geoapp = 0.5, zero = 0.0;
  const int one = 1;
  inssetgeoapp(&s.niopt, s.iiopt.data(), s.diopt.data(), &geoapp);
  inssethtar2(&s.niopt, s.iiopt.data(), s.diopt.data(), &zero);
  inssetiblsrf(&s.niopt, s.iiopt.data(), s.diopt.data(), &one);
  insseticol(&s.niopt, s.iiopt.data(), s.diopt.data(), &one);
  inssetnorempts(&s.niopt, s.iiopt.data(), s.diopt.data(), &one);
  kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &s.oncad);
  const bool verbose = v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] > 0;
  Candidates c;
  // Tries one re-connection vertex, raising the cap while the operator reaches well below the
  // worst present quality.
  auto attempt = [&](int f, int ipins, int ie) {
    double qmxsw = 1.05 * c.q1max[ie - 1];
    for (;;) {
      int nfac0 = *v.mesh.nface;
      const int ierro = s.swap(f, ipins, ie, qmxsw, 0.0, &nfac0);
      const double reached = s.rstat[1];
      if (ierro != kQualityCapRefused || !(reached < 0.5 * c.q0max[ie - 1]) || reached <= qmxsw)
        return ierro;
      qmxsw = 1.05 * reached;
    }
  };
  for (int pass = 1; pass <= 11; ++pass) {
    for (int i = 1; i <= *v.mesh.nface; ++i)
      lheel[i - 1] = v.bnd.bface[v.mesh.nnode * (i - 1)] != 0 && v.meas.qface[i - 1] >= qnewf &&
                     v.lines.fxsurf[v.bnd.lfasu[i - 1] - 1] != 1;
    int nfhed = 0, nprol = 1;
    const int ioptn = 1, ic = 1;
    icmpresp(v.mesh.nface, lhelp, lheel, &ioptn, &ic, &nfhed, &nprol);
    if (verbose) {
      (say("  ## info: number of faces ") << nfhed).write();
      (say("     quality target ") << *qunck0).write();
    }
    int nhefa = 0;
    for (int k = 0; k < nfhed; ++k) {
      const int f = lhelp[k];
      const double key = -v.meas.qface[f - 1];
      if (nhefa == 0) {
        lheel[0] = f;
        rheel[0] = key;
        nhefa = 1;
      } else {
        adhefa(&v.mesh.mface, &nhefa, &f, &key, lheel, rheel);
      }
    }
    int nswp = 0;
    while (nhefa > 0) {
      const int f = lheel[0], top = 1;
      rehefa(&v.mesh.mface, &nhefa, &top, lheel, rheel);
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
    histfacquafx(v.mesh.npoin, v.mesh.nface, v.mesh.coord, v.meas.qface, v.bnd.bface, v.bnd.lfasu,
                 v.lines.nsurf, v.lines.fxsurf);
  if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 3) {
    zmfwrtmet("surf2.solb", &v.mesh.ndimn, v.mesh.npoin, v.metric.met, 10);
    zmfwrtmshgeo(v.opt.izor, "surf2.meshb", &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem, v.mesh.nface,
                 v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu,
                 v.mesh.nboun, v.bnd.bconi, v.bnd.bconr, 11);
  }
}

}  // namespace dravik::detail

// The arguments of both exported passes that their view takes.

// The parameter runs of both exported passes (the lists their view does not take unnamed).

extern "C" {

void swpsrfedge(int64_t *izor, int *nopt, int *iopt, double *dopt, const int *ndimn,
                const int *nnode, const int *nconi, const int *nconr, const int * /*mpoin*/,
                const int *melem, const int *mface, const int * /*mboun*/, const int *npoin,
                int *nelem, int *nface, const int *nboun, const double *coord, int *intmat,
                int *esuel, int *bface, int *lfasu, int *fsufa, const int *bconi,
                const double *bconr, const int *lpoib, int * /*base*/, const int *lpoin, int *pmark,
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
  const dravik::detail::ReadOnly<dravik::detail::BackgroundSurface> back_{
      .iback = dravik::detail::in_view(iback),
      .npoib = npoib,
      .nboub = nboub,
      .nfacb = nfacb,
      .nedgb = nedgb,
      .coorb = coorb,
      .metbb = metbb,
      .bfacb = bfacb,
      .lfasb = lfasb,
      .fsufb = fsufb,
      .rfacb = rfacb,
      .inpoeb = inpoeb,
      .ledgb = ledgb,
      .lpobb = lpobb,
      .bboni = bboni,
      .bbonr = bbonr,
      .markb = markb,
      .pmarb = pmarb,
      .fmarb = fmarb,
      .emarb = emarb,
      .fbasb = fbasb,
      .nnodh = nnodh,
      .nnoeh = nnoeh,
      .inpohb = inpohb,
      .bhacb = bhacb};
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = {.ndimn = *ndimn,
               .nnode = *nnode,
               .nconi = *nconi,
               .nconr = *nconr,
               .melem = *melem,
               .mface = *mface,
               .npoin = dravik::detail::in_view(npoin),
               .nelem = nelem,
               .nface = nface,
               .nboun = dravik::detail::in_view(nboun),
               .coord = dravik::detail::in_view(coord),
               .intmat = intmat,
               .esuel = esuel},
      .bnd = {.bface = bface,
              .lfasu = lfasu,
              .fsufa = fsufa,
              .bconi = dravik::detail::in_view(bconi),
              .bconr = dravik::detail::in_view(bconr),
              .lpoib = dravik::detail::in_view(lpoib)},
      .lines = {.nsurf = dravik::detail::in_view(nsurf),
                .fxsurf = dravik::detail::in_view(fxsurf),
                .ndomn = dravik::detail::in_view(ndomn),
                .tagvol = dravik::detail::in_view(tagvol)},
      .metric = {.met = dravik::detail::in_view(met), .iblmet = dravik::detail::in_view(iblmet)},
      .meas = {.velem = velem,
               .qelem = qelem,
               .helem = helem,
               .aface = aface,
               .qface = qface,
               .colpoi = dravik::detail::in_view(colpoi),
               .coltet = coltet},
      .stamps = {.lpoin = dravik::detail::in_view(lpoin),
                 .pmark = pmark,
                 .tmark = tmark,
                 .fmark = fmark,
                 .mark = mark},
      .back = &back_};
  dravik::detail::swap_surface_edges(v, icrit, htar2, nswa, nrej, merror, swper, ufro, nffro, lffro,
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
  const dravik::detail::ReadOnly<dravik::detail::BackgroundSurface> back_{
      .iback = dravik::detail::in_view(iback),
      .npoib = npoib,
      .nboub = nboub,
      .nfacb = nfacb,
      .nedgb = nedgb,
      .coorb = coorb,
      .metbb = metbb,
      .bfacb = bfacb,
      .lfasb = lfasb,
      .fsufb = fsufb,
      .rfacb = rfacb,
      .inpoeb = inpoeb,
      .ledgb = ledgb,
      .lpobb = lpobb,
      .bboni = bboni,
      .bbonr = bbonr,
      .markb = markb,
      .pmarb = pmarb,
      .fmarb = fmarb,
      .emarb = emarb,
      .fbasb = fbasb,
      .nnodh = nnodh,
      .nnoeh = nnoeh,
      .inpohb = inpohb,
      .bhacb = bhacb};
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = {.ndimn = *ndimn,
               .nnode = *nnode,
               .nconi = *nconi,
               .nconr = *nconr,
               .melem = *melem,
               .mface = *mface,
               .npoin = dravik::detail::in_view(npoin),
               .nelem = nelem,
               .nface = nface,
               .nboun = dravik::detail::in_view(nboun),
               .coord = dravik::detail::in_view(coord),
               .intmat = intmat,
               .esuel = esuel},
      .bnd = {.bface = bface,
              .lfasu = lfasu,
              .fsufa = fsufa,
              .bconi = dravik::detail::in_view(bconi),
              .bconr = dravik::detail::in_view(bconr),
              .lpoib = dravik::detail::in_view(lpoib)},
      .lines = {.nsurf = dravik::detail::in_view(nsurf),
                .fxsurf = dravik::detail::in_view(fxsurf),
                .ndomn = dravik::detail::in_view(ndomn),
                .tagvol = dravik::detail::in_view(tagvol)},
      .metric = {.met = dravik::detail::in_view(met), .iblmet = dravik::detail::in_view(iblmet)},
      .meas = {.velem = velem,
               .qelem = qelem,
               .helem = helem,
               .aface = aface,
               .qface = qface,
               .colpoi = dravik::detail::in_view(colpoi),
               .coltet = coltet},
      .stamps = {.lpoin = dravik::detail::in_view(lpoin),
                 .pmark = pmark,
                 .tmark = tmark,
                 .fmark = fmark,
                 .mark = mark},
      .back = &back_};
  dravik::detail::optimise_surface_edges(v, lheel, lhelp, rheel, qunck0, memspa, imem);
}
}  // extern "C"
