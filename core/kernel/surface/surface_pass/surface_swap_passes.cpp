#include "core/kernel/surface/surface_pass/surface_swap_passes.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/face_swaps.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/smoothing/optim_detail.h"
#include "core/kernel/volume/swap/boundary_edge_swap.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;

constexpr int kSwapStats = 100;

// The edge shells of kr_swapsurf and the statistics record of its edge swap.
constexpr int kShell = 8192, kEdgeSwapStats = 10;
struct SwapSurfShellUse : dravik::WorkUse<int> {
  static constexpr char name[] = "SWAPSURF SHELL";
};
struct SwapSurfShellEdgesUse : dravik::WorkUse<int> {
  static constexpr char name[] = "SWAPSURF SHELL EDGES";
};

}  // namespace

namespace dravik::detail {

void swap_surface_faces(MeshView& v, const ReadOnly<LinesSurfaces>& lines, const int* fxsurf,
                        int* nefro, int nstat_swap, int* stat_swap) {
  dravik::detail::zero_counters(nstat_swap, stat_swap);
  int doswa = 0, oncad = 0;
  kr_getsrfswap(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &doswa);
  if (*v.mesh.nface < 1 || doswa < 1) return;
  double t = 0;
  kr_getsrfswapqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &t);
  const double htar2 = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &oncad);
  const int verbosity = v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];

  // The cavity-operator record of a face swap.
  const int niopt = dravik::detail::kOptionSlots, one = 1, steps = 5;
  const double off = -1.0;
  int iiopt[dravik::detail::kOptionSlots];
  double diopt[dravik::detail::kOptionSlots];
  inssetopt(&niopt, iiopt, diopt);
  inssethtar2(&niopt, iiopt, diopt, &htar2);
  inssetiblsrf(&niopt, iiopt, diopt, &one);
  insseticol(&niopt, iiopt, diopt, &one);
  inssetgeoapp(&niopt, iiopt, diopt, &off);
  inssetnorempts(&niopt, iiopt, diopt, &one);
  inssetiblkfa(&niopt, iiopt, diopt, &one);
  inssetngwstp(&niopt, iiopt, diopt, &steps);
  int memspa[8];
  inimemspace(v.mesh.nboun, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, memspa);
  const int stamp = ++*v.stamps.mark;
  const double qlim = (t >= 1.0 ? t : 2.0) / dravik::detail::kTriQualityScale;
  const double qmxsw = -1.0;

  const auto bf = dravik::table(v.bnd.bface, v.mesh.nnode);
  auto candidate = [&](int f) {
    const int s = v.bnd.lfasu[f - 1];
    const bool fixed = s >= 1 && s <= *lines.nsurf && fxsurf[s - 1] == 1;
    return f >= 1 && f <= *v.mesh.nface && bf(1, f) > 0 && !fixed && v.meas.qface[f - 1] >= qlim;
  };
  double gqmax = 0;
  *nefro = 0;
  for (int f = 1; f <= *v.mesh.nface; ++f) {
    if (!candidate(f) || *nefro >= v.edges.medge) continue;
    v.edges.ledge[*nefro] = f;
    v.edges.vedge[(*nefro)++] = v.meas.qface[f - 1];
    v.stamps.fmark[f - 1] = stamp;
    gqmax = std::max(gqmax, v.meas.qface[f - 1]);
  }
  if (verbosity > 0) (say(" gqmax ") << gqmax << " nefro " << *nefro).write();

  const int nstat = kSwapStats;
  int istat[kSwapStats] = {};
  double rstat[kSwapStats] = {};
  double tolqua = 0.99;
  while (*nefro > 0) {
    qsortri(nefro, v.edges.vedge, v.edges.ledge);
    int nswp = 0, nrej = 0, nnew = 0;
    for (int k = 0; k < *nefro; ++k) {
      const int ifa = v.edges.ledge[k];
      if (ifa < 1 || ifa > *v.mesh.nface || bf(1, ifa) <= 0) continue;
      int tsted[3] = {0, 0, 0}, ipins[6] = {}, nswap = 0, swidx[3] = {0, 0, 0};
      double q0max[3] = {}, q1max[3] = {}, g0app[3] = {}, g1app[3] = {}, dotfo[3] = {},
             dotfn[3] = {};
      tryfacswp0(v.opt.izor, &oncad, &v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr,
                 v.mesh.npoin, v.mesh.nboun, v.mesh.nface, lines.nsurf, fxsurf, v.mesh.coord,
                 v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr, v.metric.met, v.bnd.bface, v.bnd.fsufa,
                 v.bnd.lfasu, v.meas.aface, v.meas.qface, &ifa, tsted, q0max, q1max, g0app, g1app,
                 dotfo, dotfn, ipins);
      srtfacswp0(tsted, q0max, q1max, g0app, g1app, dotfo, dotfn, ipins, &nswap, swidx, &tolqua);
      for (int j = 0; j < nswap; ++j) {
        const int e = swidx[j];
        int nele0 = *v.mesh.nelem, nfac0 = *v.mesh.nface, imem = 0, ierro = 0;
        ierro = dravik::detail::swap_boundary_edge(
            dravik::detail::face_swap_mesh(v.opt, v.mesh, v.bnd, v.metric, v.meas, v.stamps, lines,
                                           fxsurf),
            &niopt, iiopt, diopt,
            {.iface = ifa, .ipins = ipins[2 * (e - 1)], .ie = e, .q0max = qmxsw, .htar2 = htar2},
            &nele0, &nfac0, nstat, istat, rstat, &imem, memspa);
        if (ierro != 0) {
          ++nrej;
          continue;
        }
        // The faces created carry their normals, which the smoothing reads.
        for (int f = nfac0 + 1; f <= *v.mesh.nface; ++f) {
          gnorfa(v.mesh.npoin, v.mesh.coord, &bf(1, f), v.bnd.rface + 3 * (f - 1));
          dravik::detail::append_bounded(v.edges.medge, nnew, v.edges.ledg2, f);
        }
        ++nswp;
        break;
      }
    }
    if (verbosity > 0)
      (say(" ") << *nefro << " nswp " << nswp << " tolqua " << tolqua << " gqmax " << gqmax)
          .write();
    if (nstat_swap >= 1) stat_swap[0] += nswp;
    if (nstat_swap >= 2) stat_swap[1] += nrej;

    // The next list: the faces created that are still bad.
    gqmax = 0;
    *nefro = 0;
    for (int k = 0; k < nnew; ++k) {
      const int f = v.edges.ledg2[k];
      if (!candidate(f)) continue;
      v.edges.ledge[*nefro] = f;
      v.edges.vedge[(*nefro)++] = v.meas.qface[f - 1];
      gqmax = std::max(gqmax, v.meas.qface[f - 1]);
    }
    if (tolqua > 1.0) tolqua *= 0.95;
    if (nswp == 0) break;
  }
}

}  // namespace dravik::detail

extern "C" {

void kr_swpsrf(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int* /*mpoin*/,
               const int* melem, const int* mface, const int* /*mboun*/, int* npoin, int* nelem,
               int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
               int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
               const int* /*bsurf*/, const int* fxsurf, const int* ndomn, const int* tagvol,
               int* lpoib, int* /*base*/, int* pmark, int* tmark, int* fmark, int* mark,
               double* met, double* velem, double* qelem, double* helem, double* aface,
               double* qface, double* rface, const int* /*iblmet*/, int* colpoi, int* coltet,
               const int* /*npobk*/, const int* /*nbobk*/, const int* /*nelbk*/,
               const int* /*nfabk*/, const double* /*coobk*/, const int* /*lpbbk*/,
               const int* /*bcibk*/, const double* /*bcrbk*/, const double* /*metbk*/,
               int* /*gerbk*/, const int* /*intbk*/, const int* /*esubk*/, const int* /*bfabk*/,
               const int* /*fsubk*/, const int* /*lfabk*/, const double* /*rfabk*/, int* /*marbk*/,
               int* /*tmrbk*/, int* /*fmrbk*/, const int* medge, int* /*inpoed*/, int* ledge,
               int* /*ledg1*/, int* ledg2, double* vedge, double* /*vedg1*/, int* lpoin,
               const int* /*ifro*/, const int* /*mefro*/, int* nefro, int* /*lefro*/,
               const int* nstat_swap, int* stat_swap) {
  dravik::detail::MeshView v{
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
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = {.lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      .edges = {.medge = *medge, .ledge = ledge, .ledg2 = ledg2, .vedge = vedge}};
  dravik::detail::swap_surface_faces(v, {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol}, fxsurf,
                                     nefro, *nstat_swap, stat_swap);
}

void kr_swapsurf(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                 const int* nnode, const int*, const int*, const int* mpoin, const int* melem,
                 const int* mface, const int* mboun, const int* npoin, int* nelem, const int* nface,
                 const int*, const double* coord, int* intmat, int* esuel, int* bface,
                 const int* lfasu, int* fsufa, const int*, const double*, const int*, const int*,
                 const int*, const int*, const int* nsurf, const int*, const int*, const int*,
                 const int*, const int*, const int* tagsrf, int* fxsurf, const int*, int*, int*,
                 int*, int* tmark, int*, int* mark, const double*, const double* met, double* velem,
                 double* qelem, double* helem, double* aface, double* qface, double*, double*,
                 double*, double*, double*, double*, double*, double*, double*, double*, const int*,
                 int*, int* coltet, const int* medge, int*, int* ledge, int*, int*, int*,
                 int* memspa, int* imem) {
  int isurf = 0;
  kr_getadapsurf(nopt, iopt, dopt, &isurf);
  if (isurf < 1 && isurf != -7) {
    say("  Surface Mesh swap skipped ").write();
    return;
  }
  for (int i = 0; i < *nsurf; ++i) fxsurf[i] = tagsrf[i] == 0 ? 1 : 0;
  const double htar2 = dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  const int icrit = 1;
  say("  Surface Mesh swap optimization ").write();
  // The edge swap writes the flags of every slot it fills.
  if (*medge < *melem) {
    (say("  ## ERROR: KR_SWAPSURF: SWAP FLAGS SHORTER THAN MELEM ") << *medge << *melem).write();
    say("  RE-COMPILATION NEEDED ").write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  std::fill(ledge, ledge + *nelem, 0);

  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  auto fixed = [&](int s) { return s >= 1 && s <= *nsurf && fxsurf[s - 1] == 1; };
  dravik::run_entry([&] {
    dravik::WorkLease<SwapSurfShellUse> elsue(kShell);
    dravik::WorkLease<SwapSurfShellEdgesUse> ilsue(kShell);
    const int mesue = kShell, nstat = kEdgeSwapStats, idiag = 0;
    int stat[kEdgeSwapStats] = {};
    for (int ifa = 1; ifa <= *nface; ++ifa) {
      const int s = lfasu[ifa - 1];
      if (bf(1, ifa) <= 0 || s <= 0 || fixed(s)) continue;
      for (int k = 1; k <= 3; ++k) {
        const int ifo = fs(k, ifa);
        if (ifo < 1 || ifo > *nface) continue;
        const int so = lfasu[ifo - 1];
        if (so > 0 && (fixed(so) || so != s)) continue;
        const int a = bf(dravik::kernel::tri_lnoed[k - 1][0], ifa);
        const int b = bf(dravik::kernel::tri_lnoed[k - 1][1], ifa);
        int is1 = std::min(a, b), is2 = std::max(a, b), fnd = 0, typ = 0;
        glofndhashefr(izor, &is1, &is2, &fnd, &typ);
        if (fnd == 0 || typ != 0) continue;

        // The shell: its size is what the swap frees, its smallest height the swap's bound.
        int nesue = 0;
        double hloc2 = -1.0;
        const int owner = bf(4, ifa);
        if (owner > 0) {
          int err = 0, iopen = 0, optet[2] = {0, 0}, opfac[2] = {0, 0};
          shell3(nnode, npoin, nelem, intmat, esuel, tmark, mark, &is1, &is2, &owner, &mesue,
                 &nesue, elsue.data(), ilsue.data(), &err, &idiag, &iopen, optet, opfac);
          if (err != 0) {
            (say("  ## ERROR: KR_SWAPSURF: SHELL3 FAILS ") << err).write();
            (say("  EDGE ") << is1 << is2).write();
          } else if (htar2 > 0.0) {
            for (int i = 0; i < nesue; ++i) {
              const double h = helem[elsue[i] - 1];
              hloc2 = i == 0 ? h : std::min(hloc2, h);
            }
          }
        }

        const int nele0 = *nelem;
        int ierro = 0;
        swapfrq(izor, ndimn, nnode, melem, mface, mpoin, mboun, &is1, &is2, &ifa, &ifo, npoin,
                nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu, tmark, met, velem, qelem,
                helem, aface, qface, ledge, &icrit, &hloc2, imem, &nstat, stat, &ierro);
        (say(" ierro ") << ierro).write();
        if (*imem == 1) {
          // memspa(2, 4): row 1 the freed counts, column 3 tetrahedra, 4 faces.
          if (memspa[4] < stat[4] || memspa[6] < stat[5]) {
            say("  ## ERROR: KR_SWAPSURF: NO MORE AVAILABLE SPACE").write();
            dravik::detail::note_short_of_room();
          }
          return;
        }
        if (ierro != 0) continue;
        for (int ie = nele0 + 1; ie <= *nelem; ++ie) {
          coltet[ie - 1] = 0;
          ledge[ie - 1] = 0;
        }
        memspa[4] += nesue;
        break;
      }
    }
  });
}

}  // extern "C"
