#include "core/kernel/surface/operators/tessellation_insertion.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/surface/operators/boundary_filters.h"
#include "core/kernel/surface/operators/surface_cavity.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/operators/tessellation_passes.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace {

using dravik::detail::say;

constexpr int kCavityFaces = 5096, kCavityTets = 5, kStats = 10;
constexpr int kNoStartFace = 73;

// The fixed lists of the insertions of one call (about 62 KB): per-thread storage, not the
// stack of the worker threads the CAD mesher runs them on.
struct Lists {
  std::array<int, kCavityFaces> fasup, ifsup, gefac;
  std::array<int, kCavityTets> elsup, ilsup;
  std::array<int, kStats> istat;
  std::array<double, kStats> rstat;
};
struct TessellationLists : dravik::WorkUse<Lists> {
  static constexpr char name[] = "TESSELLATION CAVITY LISTS";
};

}  // namespace

namespace dravik::detail {

void insert_tessellation_points(const Options& opt, const int* niopt, int* iiopt, double* diopt,
                                const VolumeMesh& mesh, const Boundary& bnd, const Metric& metric,
                                const Measures& meas, const Stamps& stamps, const int* nsurf,
                                const int* fxsurf, int isurf, const TessellationBatch& batch,
                                const BackgroundOctree& oct, const TessellationTally& tally) {
  *tally.icrit = 1;
  *tally.nins = *tally.nop = *tally.nrej = *tally.icomp = 0;
  const bool verbose = opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 1;
  if (verbose) (say(" point to be inserted ") << batch.npins).write();
  const int npoin0 = *mesh.npoin, nn = mesh.nnode, nr = mesh.nconr;
  const dravik::detail::BoundaryRecords w{mesh.nconi, mesh.nconr, bnd.lpoib, bnd.bconi, bnd.bconr};
  auto refuse = [&](int code) {
    if (code >= 1 && code <= tally.merror) ++tally.inser[code - 1];
  };
  dravik::WorkLease<TessellationLists> lease(1);
  Lists& l = lease[0];
  const int mfsup = kCavityFaces, mesup = kCavityTets, nstat = kStats;
  int colfac[1] = {0};

  using dravik::detail::Candidate;
  // A candidate whose base is 0: found, its cavity grown and handed to the cavity operator.
  auto insert = [&](int ipins) -> Candidate {
    int ifac = 0, ierro = 0;
    const double* x = mesh.coord + 3 * (ipins - 1);
    findbaseoct(&mesh.ndimn, &mesh.nnode, oct.npoci, oct.npocr, oct.nocta, mesh.npoin, mesh.nface,
                mesh.coord, stamps.base, bnd.bface, x, &ifac, oct.locta, oct.rocta, &ierro);
    if (ierro != 0 || ifac < 1) {
      refuse(kNoStartFace);
      return Candidate::refused;
    }
    const int ibins = bnd.lpoib[ipins - 1];
    double* nor = bnd.bconr + nr * (ibins - 1) + 2;
    nor[0] = nor[1] = 0;
    nor[2] = 1;
    int ifclo = 0;
    double ifbar[3] = {0, 0, 0}, coon[3], ifdst = 0;
    ierro = dravik::detail::locate_candidate(mesh, bnd, stamps, x, ipins, nor, &isurf, ifac, &ifclo,
                                             ifbar, coon, &ifdst);
    if (ierro != 0 || ifclo < 1) {
      refuse(ierro);
      return Candidate::refused;
    }
    int keep = 1;
    testonedbdry(opt.izor, &mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nface, mesh.coord, metric.met,
                 bnd.bface, bnd.fsufa, &ipins, &ifclo, ifbar, &keep);
    if (keep == 0) return Candidate::passed_over;
    int nfsup = 1, nesup = 0;
    l.fasup[0] = ifclo;
    const dravik::detail::WorkSurface ws{mesh.ndimn, mesh.nnode, *mesh.npoin, mesh.coord,
                                         bnd.bface,  bnd.fsufa,  bnd.lfasu,   metric.met};
    ierro = dravik::detail::plane_cavity(opt.izor, ws, w, *mesh.nboun, meas.colpoi, ipins,
                                         stamps.pmark, stamps.fmark, stamps.mark, mfsup, &nfsup,
                                         l.fasup.data(), l.ifsup.data());
    if (nfsup <= 0) return Candidate::passed_over;
    if (ierro != 0) {
      l.fasup[0] = ifclo;
      nfsup = 1;
    }
    std::copy(l.fasup.begin(), l.fasup.begin() + nfsup, l.gefac.begin());
    const int ngefa = nfsup, nfac0 = *mesh.nface;
    nesup = 0;
    ierro = 0;
    dravik::detail::insert_point(
        dravik::detail::cavity_mesh(opt.izor, niopt, iiopt, diopt, mesh, bnd, metric, meas, stamps,
                                    {.ipoi1 = ipins,
                                     .ngefa = ngefa,
                                     .gefac = l.gefac.data(),
                                     .nsurf = nsurf,
                                     .blref = fxsurf,
                                     .colpoi = meas.colpoi,
                                     .colfac = colfac}),
        {.mfsup = mfsup,
         .nfsup = &nfsup,
         .fasup = l.fasup.data(),
         .mesup = mesup,
         .nesup = &nesup,
         .elsup = l.elsup.data(),
         .imem = tally.imem,
         .nstat = nstat,
         .istat = l.istat.data(),
         .rstat = l.rstat.data(),
         .ierro = &ierro});
    if (*tally.imem == 1) return Candidate::short_of_faces;
    DRAVIK_PASS_IERRO_AS(ierro, Candidate::refused, refuse(ierro));
    stamps.lpoin[ipins - 1] = ipins;
    stamps.pmark[ipins - 1] = 0;
    ++*tally.nop;
    for (int i = 0; i < nfsup; ++i) {
      const int f = l.fasup[i];
      if (f < 1 || bnd.bface[nn * (f - 1)] > 0) continue;
      // Freed faces are distinct until a compaction: a list of mface holds them all.
      if (*batch.nfree >= mesh.mface) {
        (say("  ## ERROR: FREED FACE LIST FULL ") << *batch.nfree).write();
        say("  RE-COMPILATION NEEDED ").write();
        std::fflush(stdout);
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      batch.lfree[(*batch.nfree)++] = f;
    }
    for (int f = nfac0 + 1; f <= *mesh.nface; ++f)
      for (int k = 0; k < 3; ++k) stamps.base[bnd.bface[nn * (f - 1) + k] - 1] = f;
    if (stamps.base[ipins - 1] == 0) {
      (say(" ierro  ") << 0).write();
      (say("  point ") << ipins << " inserted with null base !!! " << ipins << 0).write();
    }
    return Candidate::inserted;
  };

  int done = 0;
  auto compact = [&]() {
    if (*batch.nfree == 0) return false;
    *tally.icomp = 1;
    int nfac00 = *mesh.nface, nfac0 = *mesh.nface, nefro = 0, lefro[1] = {0};
    cmpresfacfast(opt.izor, &mesh.ndimn, &mesh.nnode, mesh.npoin, &nfac00, &nfac0, mesh.nelem,
                  mesh.nface, mesh.coord, mesh.intmat, mesh.esuel, bnd.bface, bnd.fsufa, bnd.lfasu,
                  stamps.mark, stamps.tmark, stamps.fmark, meas.coltet, stamps.base, meas.velem,
                  meas.qelem, meas.helem, meas.aface, meas.qface, batch.nfree, batch.lfree, &nefro,
                  lefro, tally.memspa);
    dravik::detail::say_compacted(done, batch.npoi0, *mesh.nface);
    *tally.icomp = 0;
    return true;
  };
  auto counted = [&](int ip) {
    const Candidate r = insert(ip);
    done += r == Candidate::inserted;
    return r;
  };

  *tally.nins = dravik::detail::tessellation_passes(verbose, batch.npins, batch.lorder, bnd.lpoib,
                                                    stamps.base, tally.imem, counted, compact);
  dravik::detail::tessellation_report(verbose, batch.npoi0, npoin0, *mesh.npoin, stamps.base,
                                      tally.nrej);
}

}  // namespace dravik::detail

extern "C" {

void kr_inssrftess(int* nopt, int* iopt, double* dopt, int64_t* izor, int* niopt, int* iiopt,
                   double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                   int* melem, int* mface, int* mboun, int* npoi0, int* npoin, int* nelem,
                   int* /*nfa00*/, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                   int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
                   int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                   double* met, double* velem, double* qelem, double* helem, double* aface,
                   double* qface, int* nsurf, int* fxsurf, int* isurf, int* icrit,
                   double* /*htar2*/, int* /*iblmet*/, int* colpoi, int* coltet, int* npins,
                   int* lorder, int* nfree, int* lfree, int* npoci, int* npocr, int* /*mocta*/,
                   int* nocta, int* locta, double* rocta, int* nins, int* nop, int* nrej,
                   int* merror, int* inser, int* memspa, int* icomp, int* imem) {
  dravik::run_entry([&] {
    dravik::detail::insert_tessellation_points(
        {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt}, niopt, iiopt, diopt,
        {.ndimn = *ndimn,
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
        {.bface = bface,
         .lfasu = lfasu,
         .fsufa = fsufa,
         .bconi = bconi,
         .bconr = bconr,
         .lpoib = lpoib},
        {.met = met},
        {.velem = velem,
         .qelem = qelem,
         .helem = helem,
         .aface = aface,
         .qface = qface,
         .colpoi = colpoi,
         .coltet = coltet},
        {.base = base,
         .lpoin = lpoin,
         .pmark = pmark,
         .tmark = tmark,
         .fmark = fmark,
         .mark = mark},
        nsurf, fxsurf, *isurf,
        {.npoi0 = *npoi0, .npins = *npins, .lorder = lorder, .nfree = nfree, .lfree = lfree},
        {.npoci = npoci, .npocr = npocr, .nocta = nocta, .locta = locta, .rocta = rocta},
        {.icrit = icrit,
         .nins = nins,
         .nop = nop,
         .nrej = nrej,
         .merror = *merror,
         .inser = inser,
         .memspa = memspa,
         .icomp = icomp,
         .imem = imem});
  });
}

}  // extern "C"
