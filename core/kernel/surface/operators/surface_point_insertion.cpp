#include "core/kernel/surface/operators/surface_point_insertion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/surface/operators/boundary_filters.h"
#include "core/kernel/surface/operators/point_insertion_detail.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"

namespace {

using dravik::detail::say;

constexpr int kPointInsertStats = 10;
constexpr int kPointInsertStrides[] = {73, 37, 13, 7, 2, 1};

// A list the caller sized for every face it can hold is full: the mesh and its lists disagree.
[[noreturn]] void point_list_full(const char* what, int n) {
  (say("  ## ERROR: ") << what << " LIST FULL " << n).write();
  say("  RE-COMPILATION NEEDED ").write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

}  // namespace

namespace dravik::detail {

SurfacePointInserter::SurfacePointInserter(const Options& opt, const int* niopt, int* iiopt,
                                           double* diopt, const VolumeMesh& mesh,
                                           const Boundary& bnd, const Metric& metric,
                                           const Measures& meas, const Stamps& stamps,
                                           const int* nsurf, const int* fxsurf, double htar2,
                                           const SurfacePointBatch& batch, const BackSurface& bs,
                                           const BackVolume& bv, const TessellationTally& tally)
    : opt_(opt),
      niopt_(niopt),
      iiopt_(iiopt),
      diopt_(diopt),
      mesh_(mesh),
      bnd_(bnd),
      metric_(metric),
      meas_(meas),
      stamps_(stamps),
      nsurf_(nsurf),
      fxsurf_(fxsurf),
      htar2_(htar2),
      targeo_(opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1]),
      batch_(batch),
      bs_(bs),
      bv_(bv),
      tally_(tally),
      faces_(3 * kFaces),
      tets_(2 * kTets) {
  kr_getsrfoncad(&opt.nopt, opt.iopt, opt.dopt, &oncad_);
  // Freed faces wait for a batch compaction; the list never holds more than mface of them, and
  // one cavity frees at most kFaces.
  const int n = std::max(*mesh.npoin - batch.npoi0, 1);
  free_limit_ = std::min(std::max(4 * n, 600000), std::max(mesh.mface - kFaces, 0));
}

void SurfacePointInserter::refuse(int code) const {
  if (code >= 1 && code <= tally_.merror) ++tally_.inser[code - 1];
}

// The face a localisation of ipins starts from (see the germ rules of the insertion).
int SurfacePointInserter::start_face(int ipins, bool* found) {
  *found = true;
  const int ipger = batch_.lgerm[ipins - 1];
  if (ipger <= 0) return last_face_;
  const int b = stamps_.base[ipger - 1];
  if (b > 0) return last_face_ = b;
  int last = b;
  // A chain longer than the points would be a loop.
  for (int g = batch_.lgerm[ipger - 1], steps = 0; g > 0 && steps < *mesh_.npoin;
       g = batch_.lgerm[g - 1], ++steps) {
    last = stamps_.base[g - 1];
    if (last > 0 && bnd_.bface[mesh_.nnode * (last - 1)] > 0) return last_face_ = last;
  }
  (say(" invalid curent germ ! => reject ") << last).write();
  *found = false;
  return 0;
}

Candidate SurfacePointInserter::treat(int ipins) {
  const int nn = mesh_.nnode;
  const int ibins = bnd_.lpoib[ipins - 1];
  if (ibins <= 0) {
    (say("  ## invalid lpoib for ipins ") << ipins).write();
    return Candidate::refused;
  }
  if (bnd_.bconi[mesh_.nconi * (ibins - 1) + 3] != 2) {
    say("  ## trying a insert line/corner points ").write();
    return Candidate::refused;
  }
  bool found = false;
  const int iface = start_face(ipins, &found);
  if (!found) return Candidate::refused;

  const double* x = mesh_.coord + 3 * (ipins - 1);
  const double* nor = bnd_.bconr + mesh_.nconr * (ibins - 1) + 2;
  const int iprt = 0;
  int ifclo = 0, ierro = 0;
  double ifbar[3] = {0, 0, 0}, coon[3], ifdst = 0;
  kr_surloc1(&mesh_.ndimn, &nn, mesh_.npoin, mesh_.nface, mesh_.coord, bnd_.bface, bnd_.lfasu,
             bnd_.fsufa, stamps_.mark, stamps_.fmark, x, &ipins, nor, &batch_.isurf, &iface, &ifclo,
             ifbar, coon, &ifdst, &iprt, &ierro);
  if (ierro != 0 || ifclo <= 0) {
    ierro = 0;
    ifclo = 0;
    kr_surloc1q0(&mesh_.ndimn, &nn, mesh_.npoin, mesh_.nface, mesh_.coord, bnd_.bface, bnd_.lfasu,
                 bnd_.fsufa, stamps_.mark, stamps_.fmark, x, &ipins, nor, &batch_.isurf, &iface,
                 &ifclo, ifbar, coon, &ifdst, &iprt, &ierro);
    if (ierro != 0 || ifclo <= 0) {
      refuse(ierro);
      return Candidate::refused;
    }
  }
  int keep = 1;
  testonedbdry(opt_.izor, &mesh_.ndimn, &nn, mesh_.npoin, mesh_.nface, mesh_.coord, metric_.met,
               bnd_.bface, bnd_.fsufa, &ipins, &ifclo, ifbar, &keep);
  if (keep == 0) {
    stamps_.base[ipins - 1] = -1;
    return Candidate::passed_over;
  }

  int* fasup = faces_.data();
  int* ifsup = fasup + kFaces;
  int* gefac = ifsup + kFaces;
  int* elsup = tets_.data();
  int nfsup = 1, nesup = 0;
  auto initial = [&] {
    fasup[0] = ifclo;
    nfsup = 1;
    nesup = 0;
    for (const int e : {bnd_.bface[nn * (ifclo - 1) + 3], bnd_.fsufa[nn * (ifclo - 1) + 3]})
      if (e > 0) elsup[nesup++] = e;
  };
  initial();
  const WorkSurface ws{mesh_.ndimn, nn,         *mesh_.npoin, mesh_.coord,
                       bnd_.bface,  bnd_.fsufa, bnd_.lfasu,   metric_.met};
  const BoundaryRecords w{mesh_.nconi, mesh_.nconr, bnd_.lpoib, bnd_.bconi, bnd_.bconr};
  ierro = surface_cavity(opt_.izor, oncad_, targeo_, ws, w, bs_, *mesh_.nboun, *mesh_.nelem,
                         *mesh_.nface, mesh_.intmat, mesh_.esuel, meas_.colpoi, ipins,
                         stamps_.pmark, stamps_.fmark, stamps_.tmark, stamps_.mark, kFaces, &nfsup,
                         fasup, ifsup, kTets, &nesup, elsup);
  if (nfsup <= 0) return Candidate::passed_over;
  if (ierro != 0) initial();
  if (htar2_ > 0 && nesup >= 1) {
    double hloc2 = std::min(htar2_, methtar2(metric_.met + 6 * (ipins - 1)));
    for (int i = 0; i < nesup; ++i) hloc2 = std::min(hloc2, meas_.helem[elsup[i] - 1]);
    inssethtar2(niopt_, iiopt_, diopt_, &hloc2);
  }
  const int nfac0 = *mesh_.nface, ngefa = nfsup;
  std::copy(fasup, fasup + nfsup, gefac);
  int istat[kPointInsertStats] = {}, colfac[1] = {0};
  double rstat[kPointInsertStats] = {};
  ierro = 0;
  const InsertionLists lists{.mfsup = kFaces,
                             .nfsup = &nfsup,
                             .fasup = fasup,
                             .mesup = kTets,
                             .nesup = &nesup,
                             .elsup = elsup,
                             .imem = tally_.imem,
                             .nstat = kPointInsertStats,
                             .istat = istat,
                             .rstat = rstat,
                             .ierro = &ierro};
  insert_point(cavity_mesh(opt_.izor, niopt_, iiopt_, diopt_, mesh_, bnd_, metric_, meas_, stamps_,
                           {.ipoi1 = ipins,
                            .ngefa = ngefa,
                            .gefac = gefac,
                            .nsurf = nsurf_,
                            .blref = fxsurf_,
                            .colpoi = meas_.colpoi,
                            .colfac = colfac}),
               lists);
  if (*tally_.imem == 1) return Candidate::short_of_faces;
  if (ierro != 0 && *mesh_.nelem > 0) {
    int iblsf = 1;
    ierro = insert_steiner_below(
        steiner_mesh(opt_, mesh_, bnd_, metric_, meas_, stamps_, nsurf_, fxsurf_), iiopt_, diopt_,
        {.ipins = ipins,
         .htar2 = htar2_,
         .ngefa = ngefa,
         .gefac = gefac,
         .mfsup = kFaces,
         .nfsup = &nfsup,
         .fasup = fasup,
         .mesup = kTets,
         .nesup = &nesup,
         .elsup = elsup},
        bv_, &iblsf, tally_.imem);
    if (*tally_.imem == 1) return Candidate::short_of_faces;
  }
  if (ierro != 0) {
    refuse(ierro);
    return Candidate::refused;
  }
  record_insertion(ipins, nfsup, nfac0);
  return Candidate::inserted;
}

void SurfacePointInserter::record_insertion(int ipins, int nfsup, int nfac0) {
  const int nn = mesh_.nnode;
  auto live = [&](int f) { return bnd_.bface[nn * (f - 1)] > 0; };
  stamps_.lpoin[ipins - 1] = ipins;
  stamps_.pmark[ipins - 1] = 0;
  meas_.colpoi[ipins - 1] = 1;
  ++*tally_.nop;
  const int* fasup = faces_.data();
  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i];
    if (f < 1 || live(f)) continue;
    if (*batch_.nfree >= mesh_.mface) point_list_full("FREED FACE", *batch_.nfree);
    batch_.lfree[(*batch_.nfree)++] = f;
  }
  if (*mesh_.nface - nfac0 + *batch_.nefro > mesh_.mface)
    cmparray(&nn, mesh_.nface, batch_.nefro, bnd_.bface, batch_.lefro);
  for (int f = nfac0 + 1; f <= *mesh_.nface; ++f) {
    if (bnd_.lfasu[f - 1] != batch_.isurf || !live(f)) continue;
    if (*batch_.nefro >= mesh_.mface) point_list_full("FACE FRONT", *batch_.nefro);
    batch_.lefro[(*batch_.nefro)++] = f;
    for (int k = 0; k < 3; ++k) stamps_.base[bnd_.bface[nn * (f - 1) + k] - 1] = f;
  }
  if (stamps_.base[ipins - 1] == 0)
    (say("  point ") << ipins << " inserted with null base !!! " << ipins << 0).write();
}

void pack_freed_faces(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                      const Measures& meas, const Stamps& stamps, const SurfacePointBatch& batch,
                      int* memspa) {
  int nfac00 = *mesh.nface, nfac0 = *mesh.nface;
  cmpresfacfast(opt.izor, &mesh.ndimn, &mesh.nnode, mesh.npoin, &nfac00, &nfac0, mesh.nelem,
                mesh.nface, mesh.coord, mesh.intmat, mesh.esuel, bnd.bface, bnd.fsufa, bnd.lfasu,
                stamps.mark, stamps.tmark, stamps.fmark, meas.coltet, stamps.base, meas.velem,
                meas.qelem, meas.helem, meas.aface, meas.qface, batch.nfree, batch.lfree,
                batch.nefro, batch.lefro, memspa);
}

void SurfacePointInserter::compact(int inserted) {
  *tally_.icomp = 1;
  pack_freed_faces(opt_, mesh_, bnd_, meas_, stamps_, batch_, tally_.memspa);
  say_compacted(inserted, batch_.npoi0, *mesh_.nface);
  *tally_.icomp = 0;
}

void report_surface_batch(int npoi0, int npoin0, int npoin, const int* base, int* nrej) {
  (say(" delaunay     ") << 0).write();
  (say(" quality      ") << 0).write();
  (say(" brute cavity ") << 0).write();
  int filtered = 0;
  *nrej = 0;
  for (int ip = npoi0 + 1; ip <= npoin0; ++ip) {
    if (base[ip - 1] == 0) {
      ++*nrej;
      (say("") << ip << " rejected ").write();
    }
    if (base[ip - 1] < 0) ++filtered;
  }
  (say("") << filtered << " filtered ").write();
  (say("") << *nrej << " rejected ").write();
  (say("") << npoin - npoin0 << " steiner point(s) inserted ").write();
}

void insert_surface_points(const Options& opt, const int* niopt, int* iiopt, double* diopt,
                           const VolumeMesh& mesh, const Boundary& bnd, const Metric& metric,
                           const Measures& meas, const Stamps& stamps, const int* nsurf,
                           const int* fxsurf, double htar2, const SurfacePointBatch& batch,
                           const int* lorder, const BackSurface& bs, const BackVolume& bv,
                           const TessellationTally& tally) {
  *tally.icomp = *tally.nop = *tally.nins = *tally.nrej = 0;
  *tally.icrit = 1;
  const int npoin0 = *mesh.npoin, n = npoin0 - batch.npoi0;
  const int verbosity = opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  if (verbosity >= 1) (say(" point to be inserted ") << n).write();
  for (int ip = batch.npoi0 + 1; ip <= npoin0; ++ip) stamps.base[ip - 1] = 0;

  SurfacePointInserter ins(opt, niopt, iiopt, diopt, mesh, bnd, metric, meas, stamps, nsurf, fxsurf,
                           htar2, batch, bs, bv, tally);
  int done = 0;
  bool stopped = false;
  // A shortage that a compaction relieves is no shortage: only the insertion ending short
  // leaves the run short of room.
  HeldRoomNotes held;
  for (int pass = 0; !stopped; ++pass) {
    const int stride = pass < 6 ? kPointInsertStrides[pass] : 1;
    int pins = 0, prej = 0;
    bool retried = false;
    for (int k = 1; k <= n; k += stride) {
      const int ipins = lorder[k - 1];
      if (ipins < 1 || stamps.base[ipins - 1] != 0) continue;
      const Candidate r = ins.treat(ipins);
      if (r == Candidate::short_of_faces) {
        // Room once more after a compaction; a second shortage for the same point ends the call.
        if (retried) {
          stopped = true;
          break;
        }
        retried = true;
        *tally.imem = 0;
        ins.compact(done);
        k -= stride;
        continue;
      }
      retried = false;
      pins += r == Candidate::inserted;
      prej += r == Candidate::refused;
      done += r == Candidate::inserted;
      if (ins.compaction_due()) ins.compact(done);
    }
    (say(" nrej ") << prej).write();
    (say(" nins ") << pins).write();
    *tally.nins += pins;
    if (stride == 1 && (prej == 0 || pins == 0)) break;
  }
  if (stopped)
    *tally.imem = 1;
  else
    held.forget();

  report_surface_batch(batch.npoi0, npoin0, *mesh.npoin, stamps.base, tally.nrej);
  // A diagnostic, written only when asked for.
  if (verbosity >= 2) {
    if (const std::string dump = dravik::detail::dump_name("surf-insert.meshb"); !dump.empty())
      zmfwrtmshgeo(opt.izor, dump.c_str(), &mesh.ndimn, mesh.npoin, mesh.nelem, mesh.nface,
                   mesh.coord, mesh.intmat, mesh.esuel, bnd.bface, bnd.fsufa, bnd.lfasu, mesh.nboun,
                   bnd.bconi, bnd.bconr, static_cast<int>(dump.size()));
    if (const std::string dump = dravik::detail::dump_name("surf-insert.solb"); !dump.empty())
      zmfwrtmet(dump.c_str(), &mesh.ndimn, mesh.npoin, metric.met, static_cast<int>(dump.size()));
  }
}

}  // namespace dravik::detail

extern "C" {

void inssrfpoin0(int* nopt, int* iopt, double* dopt, int64_t* izor, int* niopt, int* iiopt,
                 double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                 int* melem, int* mface, int* mboun, int* npoi0, int* npoin, int* nelem,
                 int* /*nfa00*/, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                 int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
                 int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* metsrf, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, int* nsurf, int* fxsurf, int* isurf, int* icrit, double* htar2,
                 int* /*iblmet*/, int* colpoi, int* coltet, int* lgerm, int* lorder, int* /*npfro*/,
                 int* /*lpfro*/, int* nefro, int* lefro, int* nfree, int* lfree, int* iback,
                 int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk,
                 int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk,
                 int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk,
                 int* fmrbk, int* npoib, int* nboub, int* nfacb, int* nedgb, double* coorb,
                 int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
                 int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb,
                 int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* nins,
                 int* nop, int* nrej, int* merror, int* inser, int* memspa, int* icomp, int* imem) {
  *iback = 1;
  dravik::run_entry([&] {
    dravik::detail::insert_surface_points(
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
        {.nnmet = 6, .met = met, .metsrf = metsrf},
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
        nsurf, fxsurf, *htar2,
        {.npoi0 = *npoi0,
         .isurf = *isurf,
         .lgerm = lgerm,
         .nefro = nefro,
         .lefro = lefro,
         .nfree = nfree,
         .lfree = lfree},
        lorder,
        dravik::detail::back_surface_arguments(*ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb,
                                               nedgb, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb,
                                               ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb,
                                               emarb, fbasb, nnodh, nnoeh, inpohb, bhacb),
        dravik::detail::back_volume(dravik::detail::background_mesh(
            npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk,
            bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr)),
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
