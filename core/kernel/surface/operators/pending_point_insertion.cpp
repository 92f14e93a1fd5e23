#include "core/kernel/surface/operators/pending_point_insertion.h"

#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/surface/operators/point_insertion_detail.h"

namespace dravik::detail {

void insert_pending_points(const Options& opt, const int* niopt, int* iiopt, double* diopt,
                           const VolumeMesh& mesh, const Boundary& bnd, const Metric& metric,
                           const Measures& meas, const Stamps& stamps, const int* nsurf,
                           const int* fxsurf, double htar2, const SurfacePointBatch& batch,
                           const BackSurface& bs, const BackVolume& bv,
                           const TessellationTally& tally) {
  *tally.nins = *tally.nrej = *tally.nop = *tally.icomp = 0;
  *tally.icrit = 1;
  const int npoin0 = *mesh.npoin;
  if (opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] > 0)
    (say(" point to be inserted ") << npoin0 - batch.npoi0).write();
  for (int ip = batch.npoi0 + 1; ip <= npoin0; ++ip) stamps.base[ip - 1] = 0;

  SurfacePointInserter ins(opt, niopt, iiopt, diopt, mesh, bnd, metric, meas, stamps, nsurf, fxsurf,
                           htar2, batch, bs, bv, tally);
  // A shortage of room that a compaction did not cure, with nothing inserted since, ends the
  // insertion: sweeping again would meet it again.
  bool short_before = false;
  // A shortage that a compaction relieves is no shortage: only the insertion ending short
  // leaves the run short of room.
  HeldRoomNotes held;
  for (;;) {
    int ins_sweep = 0, rej = 0;
    bool short_now = false;
    for (int ip = batch.npoi0 + 1; ip <= npoin0; ++ip) {
      if (stamps.base[ip - 1] != 0) continue;
      const Candidate r = ins.treat(ip);
      if (r == Candidate::short_of_faces) {
        short_now = true;
        *tally.icomp = 1;
        break;
      }
      ins_sweep += r == Candidate::inserted;
      rej += r == Candidate::refused;
      if (ins.compaction_due()) {
        *tally.icomp = 1;
        break;
      }
    }
    (say(" nrej ") << rej).write();
    (say(" nins ") << ins_sweep).write();
    *tally.nins += ins_sweep;
    if (ins_sweep > 0) short_before = false;
    if (rej > 0 && ins_sweep > 0) continue;
    *tally.nrej = rej;
    if (*tally.icomp == 0) break;
    if (short_now && short_before) {
      *tally.icomp = 0;
      *tally.imem = 1;
      break;
    }
    short_before = short_now;
    *tally.imem = 0;
    ins.compact(*tally.nins);
  }
  if (*tally.imem != 1) held.forget();
  report_surface_batch(batch.npoi0, npoin0, *mesh.npoin, stamps.base, tally.nrej);
}

}  // namespace dravik::detail

extern "C" {

void inslinpoin0(int* nopt, int* iopt, double* dopt, int64_t* izor, int* niopt, int* iiopt,
                 double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                 int* melem, int* mface, int* mboun, int* /*medge*/, int* npoi0, int* npoin,
                 int* nelem, int* /*nfa00*/, int* nface, int* nboun, int* /*nedge*/, double* coord,
                 int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                 double* bconr, int* lpoib, int* base, int* /*inpoed*/, int* /*lrefe*/,
                 int* /*ltype*/, int* lpoin, int* pmark, int* tmark, int* fmark, int* /*emark*/,
                 int* mark, double* met, double* metsrf, double* velem, double* qelem,
                 double* helem, double* aface, double* qface, int* nsurf, int* fxsurf, int* isurf,
                 int* icrit, double* htar2, int* /*iblmet*/, int* colpoi, int* coltet, int* lgerm,
                 int* /*npfro*/, int* /*lpfro*/, int* nefro, int* lefro, int* nfree, int* lfree,
                 int* iback, int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk,
                 int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk,
                 int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
                 int* tmrbk, int* fmrbk, int* npoib, int* nboub, int* nfacb, int* nedgb,
                 double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb,
                 int* ledgb, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
                 int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb,
                 int* bhacb, int* nins, int* nop, int* nrej, int* merror, int* inser, int* memspa,
                 int* icomp, int* imem) {
  *iback = 1;
  dravik::run_entry([&] {
    dravik::detail::insert_pending_points(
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
