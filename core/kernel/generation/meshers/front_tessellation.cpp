#include "core/kernel/generation/meshers/front_tessellation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/generation/meshers/generation_forms.h"
#include "core/kernel/generation/meshers/plane_edge_swaps.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/surface/operators/steiner_points.h"
#include "core/kernel/surface/operators/surface_cavity.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/operators/tessellation_passes.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace {

using dravik::detail::Candidate;
using dravik::detail::say;

constexpr int kFrontCavityFaces = 5096, kFrontCavityTets = 50000, kFrontStats = 10;
constexpr int kFrontNoStartFace = 73;

// A point this far from a side (relative to its length) lies on it; a face this thin (its
// height against its longest side) is flat.
constexpr double kOnSide = 1e-9;
// The flat faces a split may swap away around one point.
constexpr int kSplitFaces = 32;

}  // namespace

namespace dravik::detail {

void insert_front_points(const Options& opt, const CavityOptions& cav, const VolumeMesh& mesh,
                         const Boundary& bnd, const LinesSurfaces& lines, const Metric& metric,
                         const Measures& meas, const Stamps& stamps,
                         const ReadOnly<BackgroundSurface>& back,
                         const ReadOnly<BackgroundMesh>& bkm, const PointFilter& filter,
                         const FrontPoints& pts, const FrontTally& tally) {
  *tally.icomp = *tally.nop = *tally.nins = *tally.nrej = 0;
  *back.iback = *pts.icrit = 1;
  const bool verbose = opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] > 0;
  if (verbose) (say(" point to be inserted ") << *pts.npins).write();
  double targeo = opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  int oncad = 0;
  kr_getsrfoncad(&opt.nopt, opt.iopt, opt.dopt, &oncad);
  const int npoin0 = *mesh.npoin, nn = mesh.nnode, nr = mesh.nconr;
  auto refuse = [&](int code) {
    if (code >= 1 && code <= *tally.merror) ++tally.inser[code - 1];
  };

  dravik::run_entry([&] {
    // Per call on the heap: the CAD face mesher runs this on worker threads.
    const int mfsup = kFrontCavityFaces, mesup = kFrontCavityTets, nstat = kFrontStats;
    std::vector<int> fasup(mfsup), ifsup(mfsup), gefac(mfsup), elsup(mesup);
    int istat[kFrontStats];
    double rstat[kFrontStats];

    bool split_only = false;
    // The cavity that splits the face holding x (and the face beyond a side x lies on). Flat
    // faces there (a vertex on their longest side, left by cocircular grids) are first swapped
    // away, or x joined to their sides would make flat triangles.
    auto at = [&](int g, int k) {
      return mesh.coord + static_cast<long>(mesh.ndimn) * (bnd.bface[nn * (g - 1) + k] - 1);
    };
    auto twice_area = [](const double* a, const double* b, const double* c) {
      return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    };
    auto length2 = [](const double* a, const double* b) {
      return (b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]);
    };
    // The longest side of g (0 to 2, opposite that vertex) when g is flat, else -1.
    auto flat_side = [&](int g) {
      int e = 0;
      double longest = 0;
      for (int k = 0; k < 3; ++k) {
        const double l = length2(at(g, (k + 1) % 3), at(g, (k + 2) % 3));
        if (l > longest) longest = l, e = k;
      }
      return std::abs(twice_area(at(g, 0), at(g, 1), at(g, 2))) <= kOnSide * longest ? e : -1;
    };
    auto holds = [&](int g, const double* x) {
      const double turn = twice_area(at(g, 0), at(g, 1), at(g, 2)) < 0 ? -1 : 1;
      for (int k = 0; k < 3; ++k) {
        const double *a = at(g, (k + 1) % 3), *b = at(g, (k + 2) % 3);
        if (turn * twice_area(a, b, x) < -kOnSide * length2(a, b)) return false;
      }
      return true;
    };
    auto split_cavity = [&](const double* x, int* cavity) {
      for (int round = 0; round < kSplitFaces; ++round) {
        int f = 0;
        for (int g = 1; g <= *mesh.nface && f == 0; ++g)
          if (bnd.bface[nn * (g - 1)] > 0 && flat_side(g) < 0 && holds(g, x)) f = g;
        if (f == 0) return 0;
        int n = 0;
        cavity[n++] = f;
        for (int e = 0; e < 3; ++e) {
          const double *a = at(f, (e + 1) % 3), *b = at(f, (e + 2) % 3);
          const int beyond = bnd.fsufa[nn * (f - 1) + e];
          if (beyond > 0 && std::abs(twice_area(a, b, x)) <= kOnSide * length2(a, b))
            cavity[n++] = beyond;
        }
        int flat = 0;
        for (int i = 0; i < n && flat == 0; ++i)
          if (flat_side(cavity[i]) >= 0) flat = cavity[i];
        if (flat == 0) return n;
        if (!dravik::detail::swap_plane_side(opt.izor, mesh, bnd, metric, meas, stamps, flat,
                                             flat_side(flat) + 1))
          return n;
      }
      return 0;
    };

    auto insert = [&](int ip) -> Candidate {
      int ifac = 0, ierro = 0;
      double* x = mesh.coord + static_cast<long>(mesh.ndimn) * (ip - 1);
      findbaseoct(&mesh.ndimn, &mesh.nnode, &filter.npoci, &filter.npocr, filter.nocta, mesh.npoin,
                  mesh.nface, mesh.coord, stamps.base, bnd.bface, x, &ifac, filter.locta,
                  filter.rocta, &ierro);
      if (ierro != 0 || ifac < 1) {
        refuse(kFrontNoStartFace);
        return Candidate::refused;
      }
      int ib = bnd.lpoib[ip - 1];
      double* nor = bnd.bconr + static_cast<long>(nr) * (ib - 1) + 2;
      nor[0] = nor[1] = 0;
      nor[2] = 1;
      int ifclo = 0;
      const int iprt = 0;
      double ifbar[3] = {0, 0, 0}, coon[3], ifdst = 0;
      ierro = dravik::detail::locate_candidate(mesh, bnd, stamps, x, ip, nor, pts.isurf, ifac,
                                               &ifclo, ifbar, coon, &ifdst);
      if (ierro != 0 || ifclo < 1) {
        ierro = 0;
        ifclo = 0;
        kr_surloc1q0(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nface, mesh.coord, bnd.bface,
                     bnd.lfasu, bnd.fsufa, stamps.mark, stamps.fmark, x, &ip, nor, pts.isurf, &ifac,
                     &ifclo, ifbar, coon, &ifdst, &iprt, &ierro);
        if (ierro != 0 || ifclo < 1) {
          refuse(ierro);
          return Candidate::refused;
        }
      }
      // The elements beside the start triangle: none on a surface without volume.
      int nesup = 0;
      auto initial = [&] {
        fasup[0] = ifclo;
        nesup = 0;
        for (int e : {bnd.bface[nn * (ifclo - 1) + 3], bnd.fsufa[nn * (ifclo - 1) + 3]})
          if (e > 0) elsup[static_cast<std::size_t>(nesup++)] = e;
        return 1;
      };
      int nfsup = initial();
      if (split_only) {
        nfsup = split_cavity(x, fasup.data());
        if (nfsup <= 0) return Candidate::refused;
      } else {
        ierro = dravik::detail::surface_cavity(
            opt.izor, oncad, targeo,
            {mesh.ndimn, mesh.nnode, *mesh.npoin, mesh.coord, bnd.bface, bnd.fsufa, bnd.lfasu,
             metric.met},
            {mesh.nconi, mesh.nconr, bnd.lpoib, bnd.bconi, bnd.bconr},
            dravik::detail::back_surface(mesh, back), *mesh.nboun, *mesh.nelem, *mesh.nface,
            mesh.intmat, mesh.esuel, meas.colpoi, ip, stamps.pmark, stamps.fmark, stamps.tmark,
            stamps.mark, mfsup, &nfsup, fasup.data(), ifsup.data(), mesup, &nesup, elsup.data());
        if (nfsup <= 0) return Candidate::passed_over;
        if (ierro != 0) nfsup = initial();
      }
      if (*pts.htar2 > 0 && nesup > 0) {
        double hloc2 = meas.helem[elsup[0] - 1];
        for (int i = 1; i < nesup; ++i) hloc2 = std::min(hloc2, meas.helem[elsup[i] - 1]);
        hloc2 = std::min({hloc2, *pts.htar2, methtar2(metric.met + 6L * (ip - 1))});
        inssethtar2(cav.niopt, cav.iiopt, cav.diopt, &hloc2);
      }
      const int nfac0 = *mesh.nface, ngefa = nfsup;
      std::copy(fasup.begin(), fasup.begin() + nfsup, gefac.begin());
      ierro = 0;
      dravik::detail::insert_point(
          dravik::detail::cavity_mesh(opt.izor, cav.niopt, cav.iiopt, cav.diopt, mesh, bnd, metric,
                                      meas, stamps,
                                      {.ipoi1 = ip,
                                       .ngefa = ngefa,
                                       .gefac = gefac.data(),
                                       .nsurf = lines.nsurf,
                                       .blref = lines.fxsurf,
                                       .colpoi = meas.colpoi,
                                       .colfac = meas.coltet}),
          {.mfsup = mfsup,
           .nfsup = &nfsup,
           .fasup = fasup.data(),
           .mesup = mesup,
           .nesup = &nesup,
           .elsup = elsup.data(),
           .imem = tally.imem,
           .nstat = nstat,
           .istat = istat,
           .rstat = rstat,
           .ierro = &ierro});
      if (*tally.imem == 1) return Candidate::short_of_faces;
      if (ierro != 0 && *mesh.nelem > 0) {
        int iblsf = 1;
        ierro = dravik::detail::insert_steiner_below(
            dravik::detail::steiner_mesh(opt, mesh, bnd, metric, meas, stamps, lines.nsurf,
                                         lines.fxsurf),
            cav.iiopt, cav.diopt,
            {.ipins = ip,
             .htar2 = *pts.htar2,
             .ngefa = ngefa,
             .gefac = gefac.data(),
             .mfsup = mfsup,
             .nfsup = &nfsup,
             .fasup = fasup.data(),
             .mesup = mesup,
             .nesup = &nesup,
             .elsup = elsup.data()},
            dravik::detail::back_volume(bkm), &iblsf, tally.imem);
        if (*tally.imem == 1) return Candidate::short_of_faces;
      }
      if (ierro != 0) {
        refuse(ierro);
        return Candidate::refused;
      }
      stamps.lpoin[ip - 1] = ip;
      stamps.pmark[ip - 1] = 0;
      meas.colpoi[ip - 1] = 1;
      ++*tally.nop;
      for (int i = 0; i < nfsup; ++i) {
        const int f = fasup[static_cast<std::size_t>(i)];
        // Each slot is freed once (new faces go behind the last), so mface entries suffice.
        if (f >= 1 && bnd.bface[nn * (f - 1)] <= 0 && *pts.nfree < mesh.mface)
          pts.lfree[(*pts.nfree)++] = f;
      }
      for (int f = nfac0 + 1; f <= *mesh.nface; ++f)
        for (int k = 0; k < 3; ++k) stamps.base[bnd.bface[nn * (f - 1) + k] - 1] = f;
      // Later points then start their walk beside it rather than from a box corner, whose ball
      // grows with the front. A full filter only costs longer walks.
      int ferr = 0;
      inspoifilter(&mesh.ndimn, &filter.npoci, &filter.npocr, &filter.mocta, filter.nocta,
                   mesh.npoin, &ip, mesh.coord, filter.locta, filter.rocta, &ferr);
      if (stamps.base[ip - 1] == 0) {
        (say(" ierro  ") << 0).write();
        (say("  point ") << ip << " inserted with null base !!! " << ip << 0).write();
      }
      return Candidate::inserted;
    };

    int done = 0;
    auto counted = [&](int ip) {
      const Candidate r = insert(ip);
      done += r == Candidate::inserted;
      return r;
    };
    auto compact = [&]() {
      if (*pts.nfree == 0) return false;
      *tally.icomp = 1;
      int nfac00 = 0, nfac0 = *mesh.nface, nefro = 0, lefro[1] = {0};
      cmpresfacfast(opt.izor, &mesh.ndimn, &mesh.nnode, mesh.npoin, &nfac00, &nfac0, mesh.nelem,
                    mesh.nface, mesh.coord, mesh.intmat, mesh.esuel, bnd.bface, bnd.fsufa,
                    bnd.lfasu, stamps.mark, stamps.tmark, stamps.fmark, meas.coltet, stamps.base,
                    meas.velem, meas.qelem, meas.helem, meas.aface, meas.qface, pts.nfree,
                    pts.lfree, &nefro, lefro, tally.memspa);
      dravik::detail::say_compacted(done, *pts.npoi0, *mesh.nface);
      *tally.icomp = 0;
      return true;
    };
    *tally.nins = dravik::detail::tessellation_passes(verbose, *pts.npins, pts.lorder, bnd.lpoib,
                                                      stamps.base, tally.imem, counted, compact);
    // A plane point whose Delaunay cavity the operator refuses (it would take a point already
    // in, on a grid of cocircular points) splits the triangle, or the two, holding it: the
    // forcing then recovers the lines the split left out.
    const bool refused = std::any_of(pts.lorder, pts.lorder + *pts.npins, [&](int ip) {
      return ip > 0 && bnd.lpoib[ip - 1] > 0 && stamps.base[ip - 1] == 0;
    });
    bool plane = true;
    for (int ip = 2; ip <= npoin0 && plane && mesh.ndimn == 3; ++ip)
      plane = mesh.coord[3L * (ip - 1) + 2] == mesh.coord[2];
    if (refused && plane && *mesh.nelem == 0 && *tally.imem == 0) {
      split_only = true;
      *tally.nins += dravik::detail::tessellation_passes(verbose, *pts.npins, pts.lorder, bnd.lpoib,
                                                         stamps.base, tally.imem, counted, compact);
    }
  });
  dravik::detail::tessellation_report(verbose, *pts.npoi0, npoin0, *mesh.npoin, stamps.base,
                                      tally.nrej);
}

}  // namespace dravik::detail

extern "C" {

void gensrftess(int* nopt, int* iopt, double* dopt, int64_t* izor, int* niopt, int* iiopt,
                double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                int* melem, int* mface, int* mboun, int* npoi0, int* npoin, int* nelem,
                int* /*nfa00*/, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
                int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* metsrf, double* velem, double* qelem, double* helem, double* aface,
                double* qface, int* nsurf, int* fxsurf, int* isurf, int* icrit, double* htar2,
                int* /*iblmet*/, int* colpoi, int* coltet, int* npins, int* lorder, int* nfree,
                int* lfree, int* iback, int* npobk, int* nbobk, int* nelbk, int* nfabk,
                double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk,
                int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
                int* marbk, int* tmrbk, int* fmrbk, int* npoib, int* nboub, int* nfacb, int* nedgb,
                double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb,
                int* ledgb, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
                int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb,
                int* npoci, int* npocr, int* mocta, int* nocta, int* locta, double* rocta,
                int* nins, int* nop, int* nrej, int* merror, int* inser, int* memspa, int* icomp,
                int* imem) {
  const dravik::detail::VolumeMesh mesh{.ndimn = *ndimn,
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
                                        .esuel = esuel};
  const dravik::detail::BackgroundSurface back{.iback = iback,
                                               .npoib = npoib,
                                               .nboub = nboub,
                                               .nfacb = nfacb,
                                               .nedgb = nedgb,
                                               .coorb = coorb,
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
  const dravik::detail::BackgroundMesh bkm{.npobk = npobk,
                                           .nbobk = nbobk,
                                           .nelbk = nelbk,
                                           .nfabk = nfabk,
                                           .coobk = coobk,
                                           .lpbbk = lpbbk,
                                           .bcibk = bcibk,
                                           .bcrbk = bcrbk,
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
  dravik::detail::insert_front_points(
      {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      {.niopt = niopt, .iiopt = iiopt, .diopt = diopt}, mesh,
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nsurf = nsurf, .fxsurf = fxsurf}, {.met = met, .metsrf = metsrf},
      {.velem = velem,
       .qelem = qelem,
       .helem = helem,
       .aface = aface,
       .qface = qface,
       .colpoi = colpoi,
       .coltet = coltet},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      back, bkm,
      {.npoci = *npoci,
       .npocr = *npocr,
       .mocta = *mocta,
       .nocta = nocta,
       .locta = locta,
       .rocta = rocta},
      {.npoi0 = npoi0,
       .isurf = isurf,
       .icrit = icrit,
       .htar2 = htar2,
       .npins = npins,
       .lorder = lorder,
       .nfree = nfree,
       .lfree = lfree},
      {.nins = nins,
       .nop = nop,
       .nrej = nrej,
       .merror = merror,
       .inser = inser,
       .memspa = memspa,
       .icomp = icomp,
       .imem = imem});
}

}  // extern "C"
