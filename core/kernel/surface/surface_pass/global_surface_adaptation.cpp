#include "core/kernel/surface/surface_pass/global_surface_adaptation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/bounding_box.h"
#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/io/periodic_conditions.h"
#include "core/io/quad_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/compaction_view.h"
#include "core/kernel/services/meshdb/fast_compaction.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/surface/operators/coarsening_lists.h"
#include "core/kernel/surface/operators/edge_operators.h"
#include "core/kernel/surface/operators/geometric_approximation.h"
#include "core/kernel/surface/operators/quad_recombination.h"
#include "core/kernel/surface/operators/regeneration_fronts.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/operators/surface_point_removal.h"
#include "core/kernel/surface/operators/surface_regeneration.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace dravik::detail {
namespace {

constexpr int kGloNiopt = 500;
constexpr int kGloErrors = 1100;
// Edges shorter than this in the metric have their surface ends collapsed.
constexpr double kShortEdge = 0.71;
// The point filter's record widths.
constexpr int kFilterInts = 11, kFilterReals = 6;

struct GloConpo : WorkUse<int> {
  static constexpr char name[] = "KR_ADAPSRFGLO CONPO";
};
struct GloPointFront : WorkUse<int> {
  static constexpr char name[] = "KR_ADAPSRFGLO LPFRO";
};
struct GloFaceFront : WorkUse<int> {
  static constexpr char name[] = "KR_ADAPSRFGLO LEFRO";
};
struct GloFreeFaces : WorkUse<int> {
  static constexpr char name[] = "KR_ADAPSRFGLO LFREE";
};
struct GloOctreeInts : WorkUse<int> {
  static constexpr char name[] = "KR_ADAPSRFGLO LOCTA";
};
struct GloOctreeReals : WorkUse<double> {
  static constexpr char name[] = "KR_ADAPSRFGLO ROCTA";
};
struct GloSurfaces : WorkUse<int> {
  static constexpr char name[] = "KR_ADAPSRFGLO BSRFP";
};
struct GloBorder : WorkUse<int> {
  static constexpr char name[] = "KR_ADAPSRFGLO LSFRO";
};
struct GloPeriodicInts : WorkUse<int> {
  static constexpr char name[] = "KR_ADAPSRFGLO PSRFI";
};
struct GloPeriodicReals : WorkUse<double> {
  static constexpr char name[] = "KR_ADAPSRFGLO PSRFR";
};

// The cavity-operator record of each stage.
void coarsening_options(int* iiopt, double* diopt) {
  const int one = 1, ngwstp = 50;
  const double nogeo = -1.0;
  inssetopt(&kGloNiopt, iiopt, diopt);
  inssetiblsrf(&kGloNiopt, iiopt, diopt, &one);
  insseticol(&kGloNiopt, iiopt, diopt, &one);
  inssetiblkfa(&kGloNiopt, iiopt, diopt, &one);
  inssetgeoapp(&kGloNiopt, iiopt, diopt, &nogeo);
  inssetisrfonly(&kGloNiopt, iiopt, diopt, &one);
  inssetngwstp(&kGloNiopt, iiopt, diopt, &ngwstp);
}
void regeneration_options(int* iiopt, double* diopt) {
  const int one = 1, ngwstp = 50, mrestart = 2;
  const double angm = 180.0;
  inssetopt(&kGloNiopt, iiopt, diopt);
  inssetiblsrf(&kGloNiopt, iiopt, diopt, &one);
  insseticol(&kGloNiopt, iiopt, diopt, &one);
  inssetiblkfa(&kGloNiopt, iiopt, diopt, &one);
  inssetngwstp(&kGloNiopt, iiopt, diopt, &ngwstp);
  inssetnoremconspts(&kGloNiopt, iiopt, diopt, &one);
  inssetmrestart(&kGloNiopt, iiopt, diopt, &mrestart);
  inssetangm(&kGloNiopt, iiopt, diopt, &angm);
}

}  // namespace

int short_front_edges(MeshView& v, int nefro, const int* lefro, int* nesho) {
  const int medg2 = v.edges.medge / 2;
  int nedge = 0, ierro = 0;
  const double lnsho = kShortEdge;
  // The pairs fill columns 1 .. medg2: the hash starts after the last of them.
  int* table = v.edges.inpoed + 2 * static_cast<std::ptrdiff_t>(medg2);
  shodge3_fa(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.mesh.coord,
             v.bnd.lpoib, v.metric.met, v.bnd.bface, v.bnd.fsufa, v.stamps.mark, v.stamps.pmark,
             &nefro, lefro, &lnsho, &medg2, &nedge, table, nesho, v.edges.inpoed, v.edges.vedge,
             v.edges.ledg1, v.stamps.lpoin, &ierro);
  return ierro;
}

void adapt_surfaces_globally(MeshView& v, int* imem) {
  *imem = 0;
  const auto io = [&](int slot) { return v.opt.iopt[slot - 1]; };
  const VolumeMesh& m = v.mesh;
  if (io(DRAVIK_IOPT_ADAPT_SURFACE) < 1 || *m.nface < 1) {
    say("  Surface Mesh adaptation skipped ").write();
    return;
  }
  say("  Surface Mesh adaptation (NEW) ").write();
  int oncad = 0;
  kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &oncad);
  const int nsurf = *v.lines.nsurf;
  int* fxsurf = v.lines.fxsurf;
  const int mocta = m.mpoin + 8;
  // From verbosity 2 the mesh after the coarsening and at the end is written with its metric and
  // its point and tetrahedron colours.
  const bool dumps = io(DRAVIK_IOPT_VERBOSITY) >= 2;
  const auto dump_state = [&](const char* sol_dump, const char* mesh_dump) {
    const std::string sol = dravik::detail::dump_name(sol_dump),
                      mesh = dravik::detail::dump_name(mesh_dump);
    if (!sol.empty())
      zmfwrtmet(sol.c_str(), &m.ndimn, m.npoin, v.metric.met, static_cast<int>(sol.size()));
    if (!mesh.empty())
      zmfwrtmshgeo2col(v.opt.izor, mesh.c_str(), &m.ndimn, m.npoin, m.nelem, m.nface, m.coord,
                       v.bnd.lpoib, m.intmat, m.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu,
                       m.nboun, v.bnd.bconi, v.bnd.bconr, v.meas.colpoi, v.meas.coltet,
                       static_cast<int>(mesh.size()));
  };

  run_entry([&] {
    // Every list is leased before any work, so that a run without the memory for them ends
    // here with the memory code, its mesh untouched.
    WorkLease<GloConpo> conpo(static_cast<std::size_t>(m.mpoin));
    WorkLease<GloPointFront> lpfro(static_cast<std::size_t>(m.mboun));
    WorkLease<GloFaceFront> lefro(static_cast<std::size_t>(m.mface));
    WorkLease<GloFreeFaces> lfree(static_cast<std::size_t>(m.mface));
    WorkLease<GloOctreeInts> locta(kFilterInts * (static_cast<std::size_t>(m.mpoin) + 8));
    WorkLease<GloOctreeReals> rocta(kFilterReals * (static_cast<std::size_t>(m.mpoin) + 8));
    WorkLease<GloSurfaces> bsrfp(4 * static_cast<std::size_t>(std::max(nsurf, 1)));
    std::vector<int> mgerr(kGloErrors, 0), inser(kGloErrors, 0);
    say(" ******* debug aligned ").write();

    int nfree = 0;
    for (int i = 0; i < nsurf; ++i)
      fxsurf[i] = v.lines.tagsrf[i] == 1 && v.layer.blref[i] != 1 ? 0 : 1;
    int memspa[8];
    inimemspace(m.nboun, m.npoin, m.nelem, m.nface, memspa);
    int icrit = io(DRAVIK_IOPT_QUALITY_CRITERION);
    const double htar2 = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
    double htar0 = htar2;
    for (int e = 0; e < *m.nelem; ++e) htar0 = std::min(htar0, v.meas.helem[e]);
    const double targeo = v.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
    const bool emptymsh = io(DRAVIK_IOPT_EMPTY_MESH) == 1;
    int iiopt[kGloNiopt] = {};
    double diopt[kGloNiopt] = {};
    coarsening_options(iiopt, diopt);

    auto free_surface = [&](int f) {
      const int r = v.bnd.lfasu[f - 1];
      return r >= 1 && r <= nsurf && fxsurf[r - 1] == 0;
    };
    int nefro = 0;
    for (int f = 1; f <= *m.nface; ++f)
      if (free_surface(f)) lefro[nefro++] = f;

    const BackSurface bs = back_surface(m, *v.back);
    StepMesh step = step_mesh(edge_pass_mesh(v), nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, &nefro, lefro.data(), nullptr, nullptr, memspa);
    const FaceSwapMesh swap =
        face_swap_mesh(v.opt, m, v.bnd, v.metric, v.meas, v.stamps, v.lines, fxsurf);
    int* lprem = v.edges.ledge;
    int total = 0, nrem = 0, icomp = 0;
    do {
      int nprem = 0;
      if (emptymsh) {
        lffro2prem(&m.nnode, &m.nconi, m.npoin, m.nboun, m.nface, &nefro, m.coord, v.metric.met,
                   v.bnd.lpoib, v.bnd.bconi, lefro.data(), v.bnd.bface, v.stamps.mark,
                   v.stamps.pmark, v.stamps.base, &nprem, lprem);
      } else {
        (say(" nefro ") << nefro).write();
        int nesho = 0;
        short_front_edges(v, nefro, lefro.data(), &nesho);
        (say(" nesho ") << nesho).write();
        qsortrii(&nesho, v.edges.vedge, v.edges.inpoed);
        edge2prem_fa(&m.nnode, &m.nconi, m.npoin, m.nboun, m.nface, &nesho, v.bnd.lpoib,
                     v.bnd.bconi, v.edges.inpoed, v.bnd.bface, v.stamps.mark, v.stamps.pmark,
                     v.stamps.base, &nprem, lprem);
      }
      (say(" number of points to collapse ") << nprem).write();
      nefro = nrem = 0;
      int nop = 0, nrej = 0;
      remove_points_by_collapse(step, &kGloNiopt, iiopt, diopt, bs,
                                {.nsurf = v.lines.nsurf,
                                 .fxsurf = fxsurf,
                                 .ndomn = v.lines.ndomn,
                                 .tagvol = v.lines.tagvol,
                                 .htar2 = htar0},
                                {.nprem = nprem, .lprem = lprem},
                                {.nrem = &nrem,
                                 .nop = &nop,
                                 .nrej = &nrej,
                                 .merror = kGloErrors,
                                 .mrger = mgerr.data(),
                                 .imem = imem});
      sweep_face_swaps(v.opt, &kGloNiopt, iiopt, diopt, swap, v.stamps.base, 1,
                       {.ityp = 3, .htar2 = htar2, .targeo = targeo}, &nefro, lefro.data(), &nop,
                       *v.back, memspa, imem);
      total += nrem;
    } while (nrem > 0);
    if (io(DRAVIK_IOPT_VERBOSITY) > 3) {
      (say("revoledge0 icomp = ") << icomp).write();
      say("  --- collaspe error ").write();
      for (int i = 1; i <= kGloErrors; ++i)
        if (mgerr[i - 1] > 0) (say("    error ") << i << ": " << mgerr[i - 1]).write();
      (ffmt::List() << total << " points removed ").write();
    }

    fastmsh3(v.opt.izor, &m.ndimn, &m.nnode, m.npoin, m.nboun, m.nelem, m.nface, &m.nconi, &m.nconr,
             m.coord, m.intmat, m.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, v.bnd.lpoib,
             v.bnd.bconi, v.bnd.bconr, v.stamps.lpoin, v.stamps.pmark, v.stamps.tmark,
             v.stamps.fmark, v.stamps.mark, v.stamps.base, v.meas.colpoi, v.meas.coltet,
             v.metric.met, v.meas.velem, v.meas.qelem, v.meas.helem, v.meas.aface, v.meas.qface,
             v.bkm->gerbk);
    if (dumps) {
      dump_state("surf-coarse.solb", "surf-coarse.meshb");
      dump_state("surf-coarse-met.solb", "surf-coarse-met.meshb");
    }
    (say(" surface points ") << *m.nboun).write();
    (say(" volume  points ") << *m.npoin - *m.nboun).write();
    say(" *** debug align goto 999 commented ").write();
    if (io(DRAVIK_IOPT_VERBOSITY) > 0) {
      report_geometric_deviation(oncad, m, v.bnd, v.lines, *v.back);
    }

    double bb[6];
    getbb(&m.ndimn, m.npoin, m.coord, bb);
    int nocta = 0, ierro = 0;
    auto empty_filter = [&] {
      emptypoifilter(&m.ndimn, &kFilterInts, &kFilterReals, &mocta, &nocta, locta.data(),
                     rocta.data(), bb, &ierro);
    };
    empty_filter();

    std::fill(bsrfp.data(), bsrfp.data() + 4 * std::max(nsurf, 1), 0);
    const int msfro = 3 * *m.nboun;
    WorkLease<GloBorder> lsfro(2 * static_cast<std::size_t>(std::max(msfro, 1)));
    int itypp = 1, npsrf = 0, nsurf_ = nsurf;
    getnumberofperiodiccdt(v.opt.izor, &itypp, &npsrf);
    if (npsrf >= 1 && nsurf >= 1) {
      (ffmt::List() << npsrf << " periodic condition(s) on surfaces ").write();
      WorkLease<GloPeriodicInts> psrfi(3 * static_cast<std::size_t>(npsrf));
      WorkLease<GloPeriodicReals> psrfr(6 * static_cast<std::size_t>(npsrf));
      getperiodiccdt(v.opt.izor, &itypp, &nsurf_, bsrfp.data(), &npsrf, psrfi.data(), psrfr.data());
    }

    int* lgerm = v.edges.ledge;
    kr_inicartsrf(&m.nnode, &nsurf_, m.npoin, m.nface, v.bnd.bface, v.bnd.lfasu, lgerm,
                  v.stamps.base, conpo.data(), fxsurf);
    int nsfro = 0;
    kr_inifropoin(v.opt.izor, &m.nnode, &m.nconi, m.npoin, m.nboun, m.nface, v.bnd.lpoib,
                  v.bnd.bconi, &nsurf_, bsrfp.data(), v.stamps.base, v.bnd.bface, v.bnd.fsufa,
                  v.bnd.lfasu, v.stamps.mark, v.stamps.fmark, &msfro, &nsfro, lsfro.data(), &ierro);
    regeneration_options(iiopt, diopt);
    std::fill(conpo.data(), conpo.data() + *m.npoin, 0);

    // The regeneration keeps its direction heap in ledg1: ledge holds the germs.
    MeshView rv = v;
    rv.edges.ledge = v.edges.ledg1;
    nfree = 0;
    for (int isurf = 1; isurf <= nsurf; ++isurf) {
      int& done = bsrfp[4 * (isurf - 1)];
      if (done == 1) continue;
      if (fxsurf[isurf - 1] != 0) {
        done = 1;
        continue;
      }
      (say(" ###### REMESHING SURFACE ") << isurf).write();
      std::fill(inser.begin(), inser.end(), 0);
      empty_filter();
      (say(" imem ") << *imem).write();
      int npfro = 0, nins = 0, nop = 0, nrej = 0;
      regenerate_surface(rv,
                         {.isurf = isurf,
                          .niopt = &kGloNiopt,
                          .iiopt = iiopt,
                          .diopt = diopt,
                          .htar2 = htar2,
                          .icrit = &icrit,
                          .lgerm = lgerm,
                          .conpo = conpo.data(),
                          .npfro = &npfro,
                          .lpfro = lpfro.data(),
                          .nefro = &nefro,
                          .lefro = lefro.data(),
                          .nfree = &nfree,
                          .lfree = lfree.data(),
                          .medg2 = v.edges.medge / 2,
                          .filter = {.npoci = kFilterInts,
                                     .npocr = kFilterReals,
                                     .mocta = mocta,
                                     .nocta = &nocta,
                                     .locta = locta.data(),
                                     .rocta = rocta.data()}},
                         {.nins = &nins,
                          .nop = &nop,
                          .nrej = &nrej,
                          .merror = kGloErrors,
                          .inser = inser.data(),
                          .mrger = mgerr.data(),
                          .imem = imem});
      done = 1;
    }
    if (dumps) dump_state("surf.solb", "surf.meshb");
  });
}

void regenerate_and_recombine(MeshView& v, int* imem) {
  const VolumeMesh& m = v.mesh;
  adapt_surfaces_globally(v, imem);
  dravik::detail::compact_volume_mesh(v.opt.izor, v.opt.iopt, m, v.bnd, v.stamps, v.metric, v.meas,
                                      {.lelem = v.stamps.tmark,
                                       .lface = v.stamps.fmark,
                                       .ledge = v.edges.ledge,
                                       .gerbk = v.bkm->gerbk});
  const int nnod4 = 4, mquad = m.mface - *m.nface - 1;
  int nquad = 0;
  const std::ptrdiff_t past = *m.nface;
  bltriquad(&m.ndimn, &m.nnode, &nnod4, &m.nconi, &v.edges.medge, &mquad, m.nface, m.npoin, m.nboun,
            &nquad, v.bnd.bface, v.bnd.lfasu, v.bnd.bface + m.nnode * past, v.bnd.lfasu + past,
            v.edges.ledge, v.bnd.fsufa, v.edges.ledg1, v.edges.ledg2, v.edges.ledg3, m.coord);
  // The recombined quadrilaterals are a diagnostic: asked for by verbosity 2 and above only.
  if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 2)
    if (const std::string dump = dravik::detail::dump_name("quad.meshb"); !dump.empty())
      zmfwrtquad(dump.c_str(), &m.ndimn, m.npoin, &nquad, m.coord, v.bnd.bface + m.nnode * past,
                 v.bnd.lfasu + past, static_cast<int>(dump.size()));
}

void finish_global_surface_road(MeshView& v, double tolqua, double gqmax, int* imem) {
  const auto io = [&](int slot) { return v.opt.iopt[slot - 1]; };
  const VolumeMesh& m = v.mesh;
  regenerate_and_recombine(v, imem);
  if (io(DRAVIK_IOPT_SMOOTH_STAGE) == 1)
    optimise_surface_front(smoothing_records(v), &tolqua, &gqmax, imem);
  if (io(DRAVIK_IOPT_SWAP_STAGE) == 1) {
    for (int r = 0; r < *v.lines.nsurf; ++r) v.lines.fxsurf[r] = v.lines.tagsrf[r] == 0 ? 1 : 0;
    int iiopt[kGloNiopt] = {};
    double diopt[kGloNiopt] = {};
    const double nogeo = -1.0;
    inssetopt(&kGloNiopt, iiopt, diopt);
    inssetgeoapp(&kGloNiopt, iiopt, diopt, &nogeo);
    int memspa[8], nefro = 0, nswp = 0, lefro = 0;
    inimemspace(m.nboun, m.npoin, m.nelem, m.nface, memspa);
    sweep_face_swaps(
        v.opt, &kGloNiopt, iiopt, diopt,
        face_swap_mesh(v.opt, m, v.bnd, v.metric, v.meas, v.stamps, v.lines, v.lines.fxsurf),
        v.stamps.base, 1,
        {.ityp = 3,
         .htar2 = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1],
         .targeo = v.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1]},
        &nefro, &lefro, &nswp, *v.back, memspa, imem);
  }
}

}  // namespace dravik::detail

extern "C" {

void kr_adapsrfglo(int64_t* izor, int* /*nunit*/, int* nopt, int* iopt, double* dopt, int* ndimn,
                   int* nnode, int* nconi, int* nconr, int* mpoin, int* melem, int* mface,
                   int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                   int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                   double* bconr, int* /*nline*/, int* nsurf, int* /*bsurf*/, int* tagsrf,
                   int* blref, int* fxsurf, int* /*mdomn*/, int* ndomn, int* tagvol, int* lpoib,
                   int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                   double* met, double* metsrf, double* velem, double* qelem, double* helem,
                   double* aface, double* qface, double* /*rface*/, double* /*tolqua*/,
                   double* /*gqmax*/, int* iblmet, int* colpoi, int* coltet, int* medge,
                   int* inpoed, int* ledge, int* ledg1, int* ledg2, double* vedge, int* iback,
                   int* npoib, int* nboub, int* nfacb, int* nedgb, double* coorb, double* metbb,
                   int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
                   int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb,
                   int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb,
                   int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk,
                   int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk,
                   int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk,
                   int* fmrbk, double* dirbk, int* imem) {
  // No point to line-edge lists reach this pass.
  int np2ed = 0;
  const auto back_ = dravik::detail::background_surface(
      iback, npoib, nboub, nfacb, nedgb, &np2ed, coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb,
      ledgb, nullptr, nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh,
      inpohb, bhacb);
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, dirbk);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines =
          {.nsurf = nsurf, .tagsrf = tagsrf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met, .metsrf = metsrf, .iblmet = iblmet},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .vedge = vedge},
      .layer = {.blref = blref},
      .back = &back_,
      .bkm = &bkm_};
  dravik::detail::adapt_surfaces_globally(v, imem);
}

}  // extern "C"
