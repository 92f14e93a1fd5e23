#include "core/kernel/volume/cavity/insmetgen_work.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/volume/cavity/driver_lists.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/cavity/reconnection.h"

namespace {

using dravik::detail::CavityForm;
using dravik::detail::DriverLists;
using dravik::detail::say;
using dravik::detail::StepLists;

// The layout of the single work array: per item, a header slot (capacities) or the offset of
// its region in multiples of multsize (arrays); capacities also give their region size class.
struct Item {
  bool capacity;
  int slot_or_offset;  // 1..23, or offset
  int per_unit;        // capacity per multiplier (capacities only)
};

constexpr Item kItems[67] = {
    {true, 1, 32},     // mfacel
    {true, 2, 32},     // medgl
    {true, 3, 32},     // mhash
    {false, 0, 0},     // bfacel
    {false, 128, 0},   // fsufal
    {false, 256, 0},   // lfasul
    {false, 288, 0},   // fmarkl
    {false, 320, 0},   // lflpo1
    {false, 352, 0},   // fanew
    {false, 480, 0},   // mknew
    {false, 512, 0},   // fmnew
    {false, 544, 0},   // fsnew
    {false, 672, 0},   // lfnew
    {false, 704, 0},   // lfacn
    {false, 736, 0},   // lelen
    {false, 768, 0},   // head
    {false, 800, 0},   // ledge
    {false, 992, 0},   // lifa
    {true, 4, 32},     // mcomp
    {false, 1088, 0},  // cmpco
    {false, 1120, 0},  // cmpge
    {false, 1152, 0},  // cmpip
    {true, 5, 32},     // mneg
    {false, 1184, 0},  // negfac
    {true, 6, 4},      // mfvoi
    {false, 1248, 0},  // lfvoi
    {true, 7, 4},      // mednm
    {false, 1252, 0},  // edgnm
    {true, 8, 4},      // mfanm
    {false, 1264, 0},  // facnm
    {true, 9, 16},     // mfsul
    {false, 1276, 0},  // fasul
    {true, 10, 4},     // mfsul2
    {false, 1292, 0},  // fasul2
    {false, 1296, 0},  // ilsul2
    {true, 11, 4},     // mfvoi2
    {false, 1300, 0},  // lfvoi2
    {true, 12, 4},     // mridge
    {false, 1304, 0},  // ridge
    {true, 13, 4},     // mipcmp
    {false, 1320, 0},  // ipcomp
    {true, 14, 16},    // mremed
    {false, 1324, 0},  // remedg
    {true, 15, 16},    // madded
    {false, 1388, 0},  // addedg
    {true, 16, 16},    // mtyped
    {false, 1452, 0},  // typedg
    {true, 17, 16},    // mlist
    {false, 1516, 0},  // ltri
    {true, 18, 32},    // mneg2
    {false, 1532, 0},  // negedg
    {true, 19, 4},     // merng
    {false, 1596, 0},  // lerng
    {true, 20, 4},     // mernl
    {false, 1600, 0},  // lefwd
    {false, 1604, 0},  // bsfwd
    {false, 1612, 0},  // bffwd
    {false, 1652, 0},  // lebak
    {false, 1656, 0},  // bsbak
    {false, 1664, 0},  // bfbak
    {true, 21, 4},     // mver
    {false, 1704, 0},  // lver
    {false, 1708, 0},  // lfer
    {true, 22, 4},     // mstack
    {false, 1712, 0},  // stack
    {true, 23, 4},     // mridp1
    {false, 1716, 0},  // lridp1
};
constexpr int kUnitsPerMultiplier = 1720;
enum ItemIndex {
  k_mfacel,
  k_medgl,
  k_mhash,
  k_bfacel,
  k_fsufal,
  k_lfasul,
  k_fmarkl,
  k_lflpo1,
  k_fanew,
  k_mknew,
  k_fmnew,
  k_fsnew,
  k_lfnew,
  k_lfacn,
  k_lelen,
  k_head,
  k_ledge,
  k_lifa,
  k_mcomp,
  k_cmpco,
  k_cmpge,
  k_cmpip,
  k_mneg,
  k_negfac,
  k_mfvoi,
  k_lfvoi,
  k_mednm,
  k_edgnm,
  k_mfanm,
  k_facnm,
  k_mfsul,
  k_fasul,
  k_mfsul2,
  k_fasul2,
  k_ilsul2,
  k_mfvoi2,
  k_lfvoi2,
  k_mridge,
  k_ridge,
  k_mipcmp,
  k_ipcomp,
  k_mremed,
  k_remedg,
  k_madded,
  k_addedg,
  k_mtyped,
  k_typedg,
  k_mlist,
  k_ltri,
  k_mneg2,
  k_negedg,
  k_merng,
  k_lerng,
  k_mernl,
  k_lefwd,
  k_bsfwd,
  k_bffwd,
  k_lebak,
  k_bsbak,
  k_bfbak,
  k_mver,
  k_lver,
  k_lfer,
  k_mstack,
  k_stack,
  k_mridp1,
  k_lridp1
};

int position(int item, int multsize) {
  const Item& it = kItems[item];
  return it.capacity ? it.slot_or_offset : 25 + it.slot_or_offset * multsize;
}

[[noreturn]] void memory_short(const char* what, long long need, long long have) {
  (say(what) << static_cast<double>(need) << static_cast<double>(have)).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

// The driver needs room in each of its own lists.
void check_driver_capacities(int mfacel, int mcomp, int mhash, int medgl) {
  if (mfacel < 1 || mcomp < 1 || mhash < 1 || medgl < 1) {
    (say("  ## ERROR: INSMETGEN: EMPTY WORK LISTS ") << mfacel << mcomp << mhash << medgl).write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
}

// The stack of the local work memory: work(1:16) the size record, then the regions the steps
// take in turn from work(wkidx + 1) on.
struct SizeRecord {
  long long m, mneg, mfvoi, mednm, mfanm, mfsul, mremed, madded, mtyped, mlist, merng, mernl, mver,
      mstack, mridp1;
  explicit SizeRecord(const int* work)
      : m(work[0]),
        mneg(work[1]),
        mfvoi(work[2]),
        mednm(work[3]),
        mfanm(work[4]),
        mfsul(work[5]),
        mremed(work[6]),
        madded(work[7]),
        mtyped(work[8]),
        mlist(work[9]),
        merng(work[11]),
        mernl(work[12]),
        mver(work[13]),
        mstack(work[14]),
        mridp1(work[15]) {}
  // The largest block step 2 takes above its own lists (the flood counts one more entry).
  long long surface_block() const {
    return std::max({mlist + 1, 2 * mneg + merng + 26 * mernl, 2 * mver, mstack,
                     mridp1 + 4 * (mtyped + mremed + madded)});
  }
  // What step 3 takes above its records: one edge's face shell, or the walks of an edge link.
  long long link_block() const { return 2 * mfsul + mfvoi; }
};

// The regions of step 2 from work + wkidx on: the blocks of its sub-steps, one at a time.
void carve_surface_lists(int* work, long long wkidx, StepLists& steps) {
  const SizeRecord r(work);
  int* above = work + wkidx;
  steps.mlist = static_cast<int>(r.mlist), steps.ltri = above;
  steps.mremed = static_cast<int>(r.mremed), steps.madded = static_cast<int>(r.madded);
  steps.mtyped = static_cast<int>(r.mtyped);
  steps.mridp1 = static_cast<int>(r.mridp1), steps.lridp1 = above;
  steps.typedg = above + r.mridp1, steps.remedg = steps.typedg + 4 * r.mtyped;
  steps.addedg = steps.remedg + 4 * r.mremed;
  steps.mstack = static_cast<int>(r.mstack), steps.stack = above;
  steps.mver = static_cast<int>(r.mver), steps.lver = above, steps.lfer = above + r.mver;
  steps.mneg2 = static_cast<int>(r.mneg), steps.negedg = above;
  steps.merng = static_cast<int>(r.merng), steps.lerng = above + 2 * r.mneg;
  steps.mernl = static_cast<int>(r.mernl), steps.lefwd = steps.lerng + r.merng;
  steps.bsfwd = steps.lefwd + r.mernl, steps.bffwd = steps.bsfwd + 2 * r.mernl;
  steps.lebak = steps.bffwd + 10 * r.mernl, steps.bsbak = steps.lebak + r.mernl;
  steps.bfbak = steps.bsbak + 2 * r.mernl;
}

// The edge-link regions of step 3 from work + wkidx on: the face shell of one edge, and the
// walk and edge faces of one link, in turn.
void carve_link_lists(int* work, long long wkidx, StepLists& steps) {
  const SizeRecord r(work);
  int* links = work + wkidx;
  steps.mfsul = static_cast<int>(r.mfsul), steps.fasul = links;
  steps.mfsul2 = static_cast<int>(r.mfsul), steps.fasul2 = links, steps.ilsul2 = links + r.mfsul;
  steps.mfvoi2 = static_cast<int>(r.mfvoi), steps.lfvoi2 = links + 2 * r.mfsul;
}

// A block of the stack beyond wksiz: the operation cannot run in this memory.
void check_stack(long long end, int wksiz, long long first, long long size) {
  if (end <= wksiz) return;
  (say("WORK EXCEEDED !!!") << static_cast<double>(end) << wksiz).write();
  (say(" ") << static_cast<double>(first) << static_cast<double>(size)).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

// The work-memory operator over its records: the caller's lists must leave room to work in.
void run_full(const dravik::detail::CavityMesh& mesh, const dravik::detail::CavityRidges& ridges,
              const dravik::detail::InsertionLists& cav, DriverLists lists, const StepLists& steps,
              int mipcmp) {
  check_driver_capacities(lists.mfacel, lists.mcomp, lists.mhash, lists.medgl);
  const int inner[] = {steps.mneg,   steps.mfvoi,  steps.mednm,  steps.mfanm, steps.mfsul,
                       steps.mfsul2, steps.mfvoi2, steps.mridge, mipcmp,      steps.mremed,
                       steps.madded, steps.mtyped, steps.mlist,  steps.mneg2, steps.merng,
                       steps.mernl,  steps.mver,   steps.mstack, steps.mridp1};
  for (int cap : inner)
    if (cap < 0) memory_short("  ## ERROR: INSMETGEN_FULL: NEGATIVE CAPACITY ", cap, 0);
  lists.form = CavityForm::full, lists.steps = &steps;
  dravik::detail::insert_in_cavity(mesh, ridges, cav, &lists);
}

// The driver's lists of the work-memory form from its items; mfnew is mfacel.
DriverLists full_lists(const int* mfacel, const int* medgl, const int* mhash, int* bfacel,
                       int* fsufal, int* lfasul, int* fmarkl, int* lflpo1, int* fanew, int* mknew,
                       int* fmnew, int* fsnew, int* lfnew, int* lfacn, int* lelen, int* head,
                       int* ledge, int* lifa, const int* mcomp, int* cmpco, int* cmpge,
                       int* cmpip) {
  return {.mfacel = *mfacel,
          .mcomp = *mcomp,
          .mhash = *mhash,
          .medgl = *medgl,
          .mfnew = *mfacel,
          .bfacel = bfacel,
          .fsufal = fsufal,
          .lfasul = lfasul,
          .fmarkl = fmarkl,
          .lflpo1 = lflpo1,
          .fanew = fanew,
          .fsnew = fsnew,
          .lfnew = lfnew,
          .mknew = mknew,
          .fmnew = fmnew,
          .lfacn = lfacn,
          .lelen = lelen,
          .cmpco = cmpco,
          .cmpge = cmpge,
          .cmpip = cmpip,
          .head = head,
          .ledge = ledge,
          .lifa = lifa};
}

using dravik::detail::LocalWork;

// The local-memory operator over its records.
void run_locwk(const dravik::detail::CavityMesh& mesh, const dravik::detail::CavityRidges& ridges,
               const dravik::detail::InsertionLists& cav, const LocalWork& lw) {
  for (int k = 0; k < 16; ++k)
    if (lw.work[k] < 0) memory_short("memory problem", k + 1, lw.work[k]);
  const SizeRecord r(lw.work);
  const long long m = r.m;
  if (lw.mcsrf < 10 * m) memory_short("memory problem", 10 * m, lw.mcsrf);
  if (lw.mcnew < 11 * m) memory_short("memory problem", 11 * m, lw.mcnew);
  const long long medgl = (static_cast<long long>(lw.mchsh) - lw.mhash) / 9;
  // Every region a step takes from the stack must fit, checked here before anything changes.
  const long long step1 = 16 + 2 * r.mneg;
  const long long step2 = 17 + m + r.surface_block();
  const long long records = 16 + 2 * m + r.mfvoi + 3 * r.mednm + 3 * r.mfanm;
  const long long step3 = records + r.link_block();
  const long long need = std::max({step1, step2, step3});
  if (need > lw.wksiz) memory_short("WORK EXCEEDED !!!", need, lw.wksiz);
  check_driver_capacities(static_cast<int>(m), 1, lw.mhash, static_cast<int>(medgl));
  // The components stay a small local list in this form.
  std::array<int, 300> comps{};
  int* lsrf = lw.lcsrf;
  int* lnew = lw.lcnew;
  DriverLists lists;
  lists.mfacel = static_cast<int>(m), lists.mcomp = 100, lists.mhash = lw.mhash,
  lists.medgl = static_cast<int>(medgl), lists.mfnew = static_cast<int>(m);
  lists.bfacel = lsrf, lists.fsufal = lsrf + 4 * m, lists.lfasul = lsrf + 8 * m;
  lists.fmarkl = lsrf + 9 * m;
  lists.fanew = lnew, lists.fsnew = lnew + 4 * m, lists.lfnew = lnew + 8 * m;
  lists.mknew = lnew + 9 * m, lists.fmnew = lnew + 10 * m;
  // Step 2 takes lflpo1 from the stack, step 3 lelen and lfacn; neither outlives its step.
  lists.lflpo1 = lw.work + 16;
  lists.lelen = lw.work + 16, lists.lfacn = lw.work + 16 + m;
  lists.cmpco = comps.data(), lists.cmpge = comps.data() + 100, lists.cmpip = comps.data() + 200;
  lists.head = lw.lchsh, lists.ledge = lw.lchsh + lw.mhash,
  lists.lifa = lw.lchsh + lw.mhash + 6 * medgl;
  // Step 1 takes negfac from the bottom of the stack, step 2 its blocks above lflpo1, step 3
  // its records above lelen and lfacn; the ridge records stay the surface step's own.
  StepLists steps;
  steps.mneg = static_cast<int>(r.mneg), steps.negfac = lw.work + 16;
  carve_surface_lists(lw.work, 17 + m, steps);
  steps.mfvoi = static_cast<int>(r.mfvoi), steps.lfvoi = lw.work + 16 + 2 * m;
  steps.mednm = static_cast<int>(r.mednm), steps.edgnm = steps.lfvoi + r.mfvoi;
  steps.mfanm = static_cast<int>(r.mfanm), steps.facnm = steps.edgnm + 3 * r.mednm;
  carve_link_lists(lw.work, records, steps);
  lists.form = CavityForm::locwk, lists.steps = &steps;
  dravik::detail::insert_in_cavity(mesh, ridges, cav, &lists);
}

}  // namespace

void dravik::detail::insert_point_locwk(const CavityMesh& m, const InsertionLists& cav,
                                        const LocalWork& lw) {
  if (m.lpoib[m.ipoi1 - 1] == 0) *cav.nfsup = 0;
  run_locwk(m, {}, cav, lw);
}

extern "C" {

void insmetgen_full(
    int64_t* izor, const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mpoin,
    const int* mboun, const int* mface, const int* npoin, const int* nboun, int* nelem, int* nface,
    const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
    const int* lpoib, const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
    const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
    double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
    const int* nsurf, const int* blref, const int* colpoi, int* coltet, const int* colfac,
    const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* imem,
    const int* nstat, int* istat, double* rstat, int* ierro, const int* mfacel, const int* medgl,
    const int* mhash, int* bfacel, int* fsufal, int* lfasul, int* fmarkl, int* lflpo1, int* fanew,
    int* mknew, int* fmnew, int* fsnew, int* lfnew, int* lfacn, int* lelen, int* head, int* ledge,
    int* lifa, const int* mcomp, int* cmpco, int* cmpge, int* cmpip, const int* mneg, int* negfac,
    const int* mfvoi, int* lfvoi, const int* mednm, int* edgnm, const int* mfanm, int* facnm,
    const int* mfsul, int* fasul, const int* mfsul2, int* fasul2, int* ilsul2, const int* mfvoi2,
    int* lfvoi2, const int* mridge, int* ridge, const int* mipcmp, int* ipcomp, const int* mremed,
    int* remedg, const int* madded, int* addedg, const int* mtyped, int* typedg, const int* mlist,
    int* ltri, const int* mneg2, int* negedg, const int* merng, int* lerng, const int* mernl,
    int* lefwd, int* bsfwd, int* bffwd, int* lebak, int* bsbak, int* bfbak, const int* mver,
    int* lver, int* lfer, const int* mstack, int* stack, const int* mridp1, int* lridp1) {
  if (lpoib[*ipoi1 - 1] == 0) *nfsup = 0;
  StepLists steps{.mneg = *mneg, .negfac = negfac};
  dravik::detail::fill_surface_lists(steps, mridge, ridge, mremed, remedg, madded, addedg, mtyped,
                                     typedg, mlist, ltri, mneg2, negedg, merng, lerng, mernl, lefwd,
                                     bsfwd, bffwd, lebak, bsbak, bfbak, mver, lver, lfer, mstack,
                                     stack, mridp1, lridp1);
  dravik::detail::fill_link_lists(steps, mfvoi, lfvoi, mednm, edgnm, mfanm, facnm, mfsul, fasul,
                                  mfsul2, fasul2, ilsul2, mfvoi2, lfvoi2);
  (void)mpoin, (void)mboun, (void)lpoin, (void)ipcomp;
  run_full(
      dravik::detail::cavity_mesh(izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem,
                                  mface, npoin, nboun, nelem, nface, coord, intmat, esuel, bface,
                                  fsufa, lfasu, lpoib, bconi, bconr, met, velem, helem, qelem,
                                  aface, qface, pmark, fmark, tmark, mark, coltet,
                                  {.ipoi1 = *ipoi1,
                                   .ngefa = *ngefa,
                                   .gefac = gefac,
                                   .nsurf = nsurf,
                                   .blref = blref,
                                   .colpoi = colpoi,
                                   .colfac = colfac}),
      {},
      dravik::detail::cavity_lists(mfsup, nfsup, fasup, mesup, nesup, elsup, imem, nstat, istat,
                                   rstat, ierro),
      full_lists(mfacel, medgl, mhash, bfacel, fsufal, lfasul, fmarkl, lflpo1, fanew, mknew, fmnew,
                 fsnew, lfnew, lfacn, lelen, head, ledge, lifa, mcomp, cmpco, cmpge, cmpip),
      steps, *mipcmp);
}

void insmetgen00_full(
    int64_t* izor, const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mpoin,
    const int* mboun, const int* mface, const int* npoin, const int* nboun, int* nelem, int* nface,
    const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
    const int* lpoib, const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
    const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
    double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
    const int* nsurf, const int* blref, const int* colpoi, int* coltet, const int* colfac,
    const int* mni, const int* mline, const int* nline, const int* linep, const int* mfsup,
    int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* imem, const int* nstat,
    int* istat, double* rstat, int* ierro, const int* mfacel, const int* medgl, const int* mhash,
    int* bfacel, int* fsufal, int* lfasul, int* fmarkl, int* lflpo1, int* fanew, int* mknew,
    int* fmnew, int* fsnew, int* lfnew, int* lfacn, int* lelen, int* head, int* ledge, int* lifa,
    const int* mcomp, int* cmpco, int* cmpge, int* cmpip, const int* mneg, int* negfac,
    const int* mfvoi, int* lfvoi, const int* mednm, int* edgnm, const int* mfanm, int* facnm,
    const int* mfsul, int* fasul, const int* mfsul2, int* fasul2, int* ilsul2, const int* mfvoi2,
    int* lfvoi2, const int* mridge, int* ridge, const int* mipcmp, int* ipcomp, const int* mremed,
    int* remedg, const int* madded, int* addedg, const int* mtyped, int* typedg, const int* mlist,
    int* ltri, const int* mneg2, int* negedg, const int* merng, int* lerng, const int* mernl,
    int* lefwd, int* bsfwd, int* bffwd, int* lebak, int* bsbak, int* bfbak, const int* mver,
    int* lver, int* lfer, const int* mstack, int* stack, const int* mridp1, int* lridp1) {
  StepLists steps{.mneg = *mneg, .negfac = negfac};
  dravik::detail::fill_surface_lists(steps, mridge, ridge, mremed, remedg, madded, addedg, mtyped,
                                     typedg, mlist, ltri, mneg2, negedg, merng, lerng, mernl, lefwd,
                                     bsfwd, bffwd, lebak, bsbak, bfbak, mver, lver, lfer, mstack,
                                     stack, mridp1, lridp1);
  dravik::detail::fill_link_lists(steps, mfvoi, lfvoi, mednm, edgnm, mfanm, facnm, mfsul, fasul,
                                  mfsul2, fasul2, ilsul2, mfvoi2, lfvoi2);
  (void)mpoin, (void)mboun, (void)lpoin, (void)ipcomp;
  run_full(
      dravik::detail::cavity_mesh(izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem,
                                  mface, npoin, nboun, nelem, nface, coord, intmat, esuel, bface,
                                  fsufa, lfasu, lpoib, bconi, bconr, met, velem, helem, qelem,
                                  aface, qface, pmark, fmark, tmark, mark, coltet,
                                  {.ipoi1 = *ipoi1,
                                   .ngefa = *ngefa,
                                   .gefac = gefac,
                                   .nsurf = nsurf,
                                   .blref = blref,
                                   .colpoi = colpoi,
                                   .colfac = colfac}),
      {.mni = *mni, .mline = *mline, .nline = *nline, .linep = linep},
      dravik::detail::cavity_lists(mfsup, nfsup, fasup, mesup, nesup, elsup, imem, nstat, istat,
                                   rstat, ierro),
      full_lists(mfacel, medgl, mhash, bfacel, fsufal, lfasul, fmarkl, lflpo1, fanew, mknew, fmnew,
                 fsnew, lfnew, lfacn, lelen, head, ledge, lifa, mcomp, cmpco, cmpge, cmpip),
      steps, *mipcmp);
}

// The same operator under its other exported name.
void insmetgen0_full(
    int64_t* izor, const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mpoin,
    const int* mboun, const int* mface, const int* npoin, const int* nboun, int* nelem, int* nface,
    const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
    const int* lpoib, const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
    const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
    double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
    const int* nsurf, const int* blref, const int* colpoi, int* coltet, const int* colfac,
    const int* mni, const int* mline, const int* nline, const int* linep, const int* mfsup,
    int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* imem, const int* nstat,
    int* istat, double* rstat, int* ierro, const int* mfacel, const int* medgl, const int* mhash,
    int* bfacel, int* fsufal, int* lfasul, int* fmarkl, int* lflpo1, int* fanew, int* mknew,
    int* fmnew, int* fsnew, int* lfnew, int* lfacn, int* lelen, int* head, int* ledge, int* lifa,
    const int* mcomp, int* cmpco, int* cmpge, int* cmpip, const int* mneg, int* negfac,
    const int* mfvoi, int* lfvoi, const int* mednm, int* edgnm, const int* mfanm, int* facnm,
    const int* mfsul, int* fasul, const int* mfsul2, int* fasul2, int* ilsul2, const int* mfvoi2,
    int* lfvoi2, const int* mridge, int* ridge, const int* mipcmp, int* ipcomp, const int* mremed,
    int* remedg, const int* madded, int* addedg, const int* mtyped, int* typedg, const int* mlist,
    int* ltri, const int* mneg2, int* negedg, const int* merng, int* lerng, const int* mernl,
    int* lefwd, int* bsfwd, int* bffwd, int* lebak, int* bsbak, int* bfbak, const int* mver,
    int* lver, int* lfer, const int* mstack, int* stack, const int* mridp1, int* lridp1)
    __attribute__((alias("insmetgen00_full")));

void getinswrkmfacel(const int*, const int* multsize, int* pos) {
  *pos = position(k_mfacel, *multsize);
}
void getinswrkmedgl(const int*, const int* multsize, int* pos) {
  *pos = position(k_medgl, *multsize);
}
void getinswrkmhash(const int*, const int* multsize, int* pos) {
  *pos = position(k_mhash, *multsize);
}
void getinswrkbfacel(const int*, const int* multsize, int* pos) {
  *pos = position(k_bfacel, *multsize);
}
void getinswrkfsufal(const int*, const int* multsize, int* pos) {
  *pos = position(k_fsufal, *multsize);
}
void getinswrklfasul(const int*, const int* multsize, int* pos) {
  *pos = position(k_lfasul, *multsize);
}
void getinswrkfmarkl(const int*, const int* multsize, int* pos) {
  *pos = position(k_fmarkl, *multsize);
}
void getinswrklflpo1(const int*, const int* multsize, int* pos) {
  *pos = position(k_lflpo1, *multsize);
}
void getinswrkfanew(const int*, const int* multsize, int* pos) {
  *pos = position(k_fanew, *multsize);
}
void getinswrkmknew(const int*, const int* multsize, int* pos) {
  *pos = position(k_mknew, *multsize);
}
void getinswrkfmnew(const int*, const int* multsize, int* pos) {
  *pos = position(k_fmnew, *multsize);
}
void getinswrkfsnew(const int*, const int* multsize, int* pos) {
  *pos = position(k_fsnew, *multsize);
}
void getinswrklfnew(const int*, const int* multsize, int* pos) {
  *pos = position(k_lfnew, *multsize);
}
void getinswrklfacn(const int*, const int* multsize, int* pos) {
  *pos = position(k_lfacn, *multsize);
}
void getinswrklelen(const int*, const int* multsize, int* pos) {
  *pos = position(k_lelen, *multsize);
}
void getinswrkhead(const int*, const int* multsize, int* pos) {
  *pos = position(k_head, *multsize);
}
void getinswrkledge(const int*, const int* multsize, int* pos) {
  *pos = position(k_ledge, *multsize);
}
void getinswrklifa(const int*, const int* multsize, int* pos) {
  *pos = position(k_lifa, *multsize);
}
void getinswrkmcomp(const int*, const int* multsize, int* pos) {
  *pos = position(k_mcomp, *multsize);
}
void getinswrkcmpco(const int*, const int* multsize, int* pos) {
  *pos = position(k_cmpco, *multsize);
}
void getinswrkcmpge(const int*, const int* multsize, int* pos) {
  *pos = position(k_cmpge, *multsize);
}
void getinswrkcmpip(const int*, const int* multsize, int* pos) {
  *pos = position(k_cmpip, *multsize);
}
void getinswrkmneg(const int*, const int* multsize, int* pos) {
  *pos = position(k_mneg, *multsize);
}
void getinswrknegfac(const int*, const int* multsize, int* pos) {
  *pos = position(k_negfac, *multsize);
}
void getinswrkmfvoi(const int*, const int* multsize, int* pos) {
  *pos = position(k_mfvoi, *multsize);
}
void getinswrklfvoi(const int*, const int* multsize, int* pos) {
  *pos = position(k_lfvoi, *multsize);
}
void getinswrkmednm(const int*, const int* multsize, int* pos) {
  *pos = position(k_mednm, *multsize);
}
void getinswrkedgnm(const int*, const int* multsize, int* pos) {
  *pos = position(k_edgnm, *multsize);
}
void getinswrkmfanm(const int*, const int* multsize, int* pos) {
  *pos = position(k_mfanm, *multsize);
}
void getinswrkfacnm(const int*, const int* multsize, int* pos) {
  *pos = position(k_facnm, *multsize);
}
void getinswrkmfsul(const int*, const int* multsize, int* pos) {
  *pos = position(k_mfsul, *multsize);
}
void getinswrkfasul(const int*, const int* multsize, int* pos) {
  *pos = position(k_fasul, *multsize);
}
void getinswrkmfsul2(const int*, const int* multsize, int* pos) {
  *pos = position(k_mfsul2, *multsize);
}
void getinswrkfasul2(const int*, const int* multsize, int* pos) {
  *pos = position(k_fasul2, *multsize);
}
void getinswrkilsul2(const int*, const int* multsize, int* pos) {
  *pos = position(k_ilsul2, *multsize);
}
void getinswrkmfvoi2(const int*, const int* multsize, int* pos) {
  *pos = position(k_mfvoi2, *multsize);
}
void getinswrklfvoi2(const int*, const int* multsize, int* pos) {
  *pos = position(k_lfvoi2, *multsize);
}
void getinswrkmridge(const int*, const int* multsize, int* pos) {
  *pos = position(k_mridge, *multsize);
}
void getinswrkridge(const int*, const int* multsize, int* pos) {
  *pos = position(k_ridge, *multsize);
}
void getinswrkmipcmp(const int*, const int* multsize, int* pos) {
  *pos = position(k_mipcmp, *multsize);
}
void getinswrkipcomp(const int*, const int* multsize, int* pos) {
  *pos = position(k_ipcomp, *multsize);
}
void getinswrkmremed(const int*, const int* multsize, int* pos) {
  *pos = position(k_mremed, *multsize);
}
void getinswrkremedg(const int*, const int* multsize, int* pos) {
  *pos = position(k_remedg, *multsize);
}
void getinswrkmadded(const int*, const int* multsize, int* pos) {
  *pos = position(k_madded, *multsize);
}
void getinswrkaddedg(const int*, const int* multsize, int* pos) {
  *pos = position(k_addedg, *multsize);
}
void getinswrkmtyped(const int*, const int* multsize, int* pos) {
  *pos = position(k_mtyped, *multsize);
}
void getinswrktypedg(const int*, const int* multsize, int* pos) {
  *pos = position(k_typedg, *multsize);
}
void getinswrkmlist(const int*, const int* multsize, int* pos) {
  *pos = position(k_mlist, *multsize);
}
void getinswrkltri(const int*, const int* multsize, int* pos) {
  *pos = position(k_ltri, *multsize);
}
void getinswrkmneg2(const int*, const int* multsize, int* pos) {
  *pos = position(k_mneg2, *multsize);
}
void getinswrknegedg(const int*, const int* multsize, int* pos) {
  *pos = position(k_negedg, *multsize);
}
void getinswrkmerng(const int*, const int* multsize, int* pos) {
  *pos = position(k_merng, *multsize);
}
void getinswrklerng(const int*, const int* multsize, int* pos) {
  *pos = position(k_lerng, *multsize);
}
void getinswrkmernl(const int*, const int* multsize, int* pos) {
  *pos = position(k_mernl, *multsize);
}
void getinswrklefwd(const int*, const int* multsize, int* pos) {
  *pos = position(k_lefwd, *multsize);
}
void getinswrkbsfwd(const int*, const int* multsize, int* pos) {
  *pos = position(k_bsfwd, *multsize);
}
void getinswrkbffwd(const int*, const int* multsize, int* pos) {
  *pos = position(k_bffwd, *multsize);
}
void getinswrklebak(const int*, const int* multsize, int* pos) {
  *pos = position(k_lebak, *multsize);
}
void getinswrkbsbak(const int*, const int* multsize, int* pos) {
  *pos = position(k_bsbak, *multsize);
}
void getinswrkbfbak(const int*, const int* multsize, int* pos) {
  *pos = position(k_bfbak, *multsize);
}
void getinswrkmver(const int*, const int* multsize, int* pos) {
  *pos = position(k_mver, *multsize);
}
void getinswrklver(const int*, const int* multsize, int* pos) {
  *pos = position(k_lver, *multsize);
}
void getinswrklfer(const int*, const int* multsize, int* pos) {
  *pos = position(k_lfer, *multsize);
}
void getinswrkmstack(const int*, const int* multsize, int* pos) {
  *pos = position(k_mstack, *multsize);
}
void getinswrkstack(const int*, const int* multsize, int* pos) {
  *pos = position(k_stack, *multsize);
}
void getinswrkmridp1(const int*, const int* multsize, int* pos) {
  *pos = position(k_mridp1, *multsize);
}
void getinswrklridp1(const int*, const int* multsize, int* pos) {
  *pos = position(k_lridp1, *multsize);
}

void insmetgen_work(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                    const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                    const int* melem, const int* mpoin, const int* mboun, const int* mface,
                    const int* npoin, const int* nboun, int* nelem, int* nface, const double* coord,
                    int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, const int* lpoib,
                    const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
                    const double* met, const int* ngefa, const int* gefac, double* velem,
                    double* helem, double* qelem, double* aface, double* qface, int* pmark,
                    int* fmark, int* tmark, int* mark, const int* nsurf, const int* blref,
                    const int* colpoi, int* coltet, const int* colfac, const int* mfsup, int* nfsup,
                    int* fasup, const int* mesup, int* nesup, int* elsup, int* imem,
                    const int* nstat, int* istat, double* rstat, int* ierro, int* work,
                    const int* multsize) {
  const int n = *multsize;
  if (n < 1) memory_short("  ## ERROR: INSMETGEN_WORK: INVALID MULTSIZE ", n, 1);
  // Each header capacity must fit the region the layout gives its lists.
  for (const Item& it : kItems) {
    if (!it.capacity) continue;
    const long long room = static_cast<long long>(it.per_unit) * n;
    const int cap = work[it.slot_or_offset - 1];
    if (cap < 0 || cap > room)
      memory_short("  ## ERROR: INSMETGEN_WORK: HEADER CAPACITY BEYOND ITS REGION ", cap, room);
  }
  // The items at their places in the work array.
  const auto at = [work, n](int item) { return work + position(item, n) - 1; };
  if (lpoib[*ipoi1 - 1] == 0) *nfsup = 0;
  const StepLists steps{.mneg = *at(k_mneg),
                        .negfac = at(k_negfac),
                        .mlist = *at(k_mlist),
                        .ltri = at(k_ltri),
                        .mremed = *at(k_mremed),
                        .madded = *at(k_madded),
                        .mtyped = *at(k_mtyped),
                        .mridge = *at(k_mridge),
                        .remedg = at(k_remedg),
                        .addedg = at(k_addedg),
                        .typedg = at(k_typedg),
                        .ridge = at(k_ridge),
                        .mstack = *at(k_mstack),
                        .stack = at(k_stack),
                        .mver = *at(k_mver),
                        .lver = at(k_lver),
                        .lfer = at(k_lfer),
                        .mridp1 = *at(k_mridp1),
                        .lridp1 = at(k_lridp1),
                        .mneg2 = *at(k_mneg2),
                        .negedg = at(k_negedg),
                        .merng = *at(k_merng),
                        .lerng = at(k_lerng),
                        .mernl = *at(k_mernl),
                        .lefwd = at(k_lefwd),
                        .bsfwd = at(k_bsfwd),
                        .bffwd = at(k_bffwd),
                        .lebak = at(k_lebak),
                        .bsbak = at(k_bsbak),
                        .bfbak = at(k_bfbak),
                        .mfvoi = *at(k_mfvoi),
                        .mednm = *at(k_mednm),
                        .mfanm = *at(k_mfanm),
                        .lfvoi = at(k_lfvoi),
                        .edgnm = at(k_edgnm),
                        .facnm = at(k_facnm),
                        .mfsul = *at(k_mfsul),
                        .fasul = at(k_fasul),
                        .mfsul2 = *at(k_mfsul2),
                        .mfvoi2 = *at(k_mfvoi2),
                        .fasul2 = at(k_fasul2),
                        .ilsul2 = at(k_ilsul2),
                        .lfvoi2 = at(k_lfvoi2)};
  (void)mpoin, (void)mboun, (void)lpoin;
  run_full(dravik::detail::cavity_mesh(izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem,
                                       mface, npoin, nboun, nelem, nface, coord, intmat, esuel,
                                       bface, fsufa, lfasu, lpoib, bconi, bconr, met, velem, helem,
                                       qelem, aface, qface, pmark, fmark, tmark, mark, coltet,
                                       {.ipoi1 = *ipoi1,
                                        .ngefa = *ngefa,
                                        .gefac = gefac,
                                        .nsurf = nsurf,
                                        .blref = blref,
                                        .colpoi = colpoi,
                                        .colfac = colfac}),
           {},
           dravik::detail::cavity_lists(mfsup, nfsup, fasup, mesup, nesup, elsup, imem, nstat,
                                        istat, rstat, ierro),
           full_lists(at(k_mfacel), at(k_medgl), at(k_mhash), at(k_bfacel), at(k_fsufal),
                      at(k_lfasul), at(k_fmarkl), at(k_lflpo1), at(k_fanew), at(k_mknew),
                      at(k_fmnew), at(k_fsnew), at(k_lfnew), at(k_lfacn), at(k_lelen), at(k_head),
                      at(k_ledge), at(k_lifa), at(k_mcomp), at(k_cmpco), at(k_cmpge), at(k_cmpip)),
           steps, *at(k_mipcmp));
}

void insmetgen_locwk(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                     const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                     const int* melem, const int* mpoin, const int* mboun, const int* mface,
                     const int* npoin, const int* nboun, int* nelem, int* nface,
                     const double* coord, int* intmat, int* esuel, int* bface, int* fsufa,
                     int* lfasu, const int* lpoib, const int* lpoin, const int* bconi,
                     const double* bconr, const int* ipoi1, const double* met, const int* ngefa,
                     const int* gefac, double* velem, double* helem, double* qelem, double* aface,
                     double* qface, int* pmark, int* fmark, int* tmark, int* mark, const int* nsurf,
                     const int* blref, const int* colpoi, int* coltet, const int* colfac,
                     const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup,
                     int* elsup, int* imem, const int* nstat, int* istat, double* rstat, int* ierro,
                     const int* mcsrf, const int* mcnew, int* lcsrf, int* lcnew, const int* mchsh,
                     const int* mhash, int* lchsh, int* work, const int* wksiz) {
  if (lpoib[*ipoi1 - 1] == 0) *nfsup = 0;
  (void)mpoin, (void)mboun, (void)lpoin;
  run_locwk(dravik::detail::cavity_mesh(
                izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem, mface, npoin, nboun,
                nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu, lpoib, bconi, bconr, met,
                velem, helem, qelem, aface, qface, pmark, fmark, tmark, mark, coltet,
                {.ipoi1 = *ipoi1,
                 .ngefa = *ngefa,
                 .gefac = gefac,
                 .nsurf = nsurf,
                 .blref = blref,
                 .colpoi = colpoi,
                 .colfac = colfac}),
            {},
            dravik::detail::cavity_lists(mfsup, nfsup, fasup, mesup, nesup, elsup, imem, nstat,
                                         istat, rstat, ierro),
            {.mcsrf = *mcsrf,
             .mcnew = *mcnew,
             .lcsrf = lcsrf,
             .lcnew = lcnew,
             .mchsh = *mchsh,
             .mhash = *mhash,
             .lchsh = lchsh,
             .work = work,
             .wksiz = *wksiz});
}

void insmetgen00_locwk(
    int64_t* izor, const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mpoin,
    const int* mboun, const int* mface, const int* npoin, const int* nboun, int* nelem, int* nface,
    const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
    const int* lpoib, const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
    const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
    double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
    const int* nsurf, const int* blref, const int* colpoi, int* coltet, const int* colfac,
    const int* mni, const int* mline, const int* nline, const int* linep, const int* mfsup,
    int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* imem, const int* nstat,
    int* istat, double* rstat, int* ierro, const int* mcsrf, const int* mcnew, int* lcsrf,
    int* lcnew, const int* mchsh, const int* mhash, int* lchsh, int* work, const int* wksiz) {
  (void)mpoin, (void)mboun, (void)lpoin;
  run_locwk(dravik::detail::cavity_mesh(
                izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem, mface, npoin, nboun,
                nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu, lpoib, bconi, bconr, met,
                velem, helem, qelem, aface, qface, pmark, fmark, tmark, mark, coltet,
                {.ipoi1 = *ipoi1,
                 .ngefa = *ngefa,
                 .gefac = gefac,
                 .nsurf = nsurf,
                 .blref = blref,
                 .colpoi = colpoi,
                 .colfac = colfac}),
            {.mni = *mni, .mline = *mline, .nline = *nline, .linep = linep},
            dravik::detail::cavity_lists(mfsup, nfsup, fasup, mesup, nesup, elsup, imem, nstat,
                                         istat, rstat, ierro),
            {.mcsrf = *mcsrf,
             .mcnew = *mcnew,
             .lcsrf = lcsrf,
             .lcnew = lcnew,
             .mchsh = *mchsh,
             .mhash = *mhash,
             .lchsh = lchsh,
             .work = work,
             .wksiz = *wksiz});
}

// The same operator under its other exported name.
void insmetgen0_locwk(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                      const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                      const int* melem, const int* mpoin, const int* mboun, const int* mface,
                      const int* npoin, const int* nboun, int* nelem, int* nface,
                      const double* coord, int* intmat, int* esuel, int* bface, int* fsufa,
                      int* lfasu, const int* lpoib, const int* lpoin, const int* bconi,
                      const double* bconr, const int* ipoi1, const double* met, const int* ngefa,
                      const int* gefac, double* velem, double* helem, double* qelem, double* aface,
                      double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                      const int* nsurf, const int* blref, const int* colpoi, int* coltet,
                      const int* colfac, const int* mni, const int* mline, const int* nline,
                      const int* linep, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                      int* nesup, int* elsup, int* imem, const int* nstat, int* istat,
                      double* rstat, int* ierro, const int* mcsrf, const int* mcnew, int* lcsrf,
                      int* lcnew, const int* mchsh, const int* mhash, int* lchsh, int* work,
                      const int* wksiz) __attribute__((alias("insmetgen00_locwk")));

void adpsurf2_locwk(int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
                    const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                    const int* melem, const int* mface, const int* nelem, const int* nface,
                    const int* npoin, const int* nboun, const double* coord, const int* ipoi1,
                    const int* ngefa, const int* gefac, const int* nsurf, const int* blref,
                    const int* lpoib, const int* bconi, const double* bconr, const int* bface,
                    const int* fsufa, const int* lfasu, const int* intmat, const int* esuel,
                    int* mark, int* pmark, int* fmark, int* tmark, const int* colpoi,
                    const int* coltet, const int* colfac, const int* nmi, const int* mline,
                    const int* nline, const int* linep, const int* mfsup, int* nfsup0, int* nfsup,
                    int* fasup, const int* mesup, int* nesup, int* elsup, const int* mfacel,
                    int* nfacel, int* bfacel, int* fsufal, int* lfasul, int* fmarkl,
                    const int* mfnew, int* nfnew, int* nfnews, int* fanew, int* fsnew, int* lfnew,
                    int* mknew, int* fmnew, const int* mcomp, int* ncomp, int* cmpco, int* cmpge,
                    int* cmpip, const int* mhash, int* nhash, int* head, const int* medgl,
                    int* nedgl, int* nlifa, int* ledge, int* lifa, const double* met, int* restart,
                    const int* nstat, int* istat, double* rstat, int* ierro, int* imem, int* lflpo1,
                    int* work, const int* wksiz, int* wkidx) {
  for (int k = 0; k < 16; ++k)
    if (work[k] < 0) memory_short("memory problem", k + 1, work[k]);
  const SizeRecord r(work);
  const long long t = *wkidx;
  if (t + r.surface_block() > *wksiz) {
    *ierro = 1;
    check_stack(t + r.surface_block(), *wksiz, t + 1, r.surface_block());
  }
  StepLists steps;
  carve_surface_lists(work, t, steps);
  dravik::detail::surface_step(
      dravik::detail::surface_mesh(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, melem, mface,
                                   npoin, nboun, coord, ipoi1, ngefa, gefac, nsurf, blref, nface,
                                   nelem, lpoib, bconi, bconr, bface, fsufa, lfasu, intmat, esuel,
                                   mark, pmark, fmark, tmark, colpoi, coltet, colfac, met),
      {.mni = *nmi, .mline = *mline, .nline = *nline, .linep = linep},
      dravik::detail::cavity_lists(mfsup, nfsup, fasup, mesup, nesup, elsup, imem, nstat, istat,
                                   rstat, ierro),
      dravik::detail::surface_lists(mfacel, bfacel, fsufal, lfasul, fmarkl, lflpo1, mfnew, fanew,
                                    fsnew, lfnew, mknew, fmnew, mcomp, cmpco, cmpge, cmpip, mhash,
                                    head, medgl, ledge, lifa, CavityForm::locwk, &steps),
      {.nfsup0 = nfsup0,
       .nfacel = nfacel,
       .nfnew = nfnew,
       .nfnews = nfnews,
       .ncomp = ncomp,
       .nhash = nhash,
       .nedgl = nedgl,
       .nlifa = nlifa,
       .restart = restart});
}

void inscavity_locwk(const int* ichk, int64_t* izor, const int* ndimn, const int* nnode,
                     const int* ncomp, const int* nfnew, const int* nfnews, const int* nfacel,
                     const int* ipoi1, const int* bfacel, const int* fsufal, const int* lfasul,
                     const int* fmarkl, const int* cmpco, const int* fanew, const int* fsnew,
                     int* lfnew, const int* mknew, const int* npoin, const int* mface,
                     const int* melem, int* nface, int* nelem, const double* coord,
                     const int* lpoib, int* bface, int* fsufa, int* lfasu, int* intmat, int* esuel,
                     int* coltet, int* mark, int* pmark, int* fmark, int* tmark, double* velem,
                     double* aface, const int* nesup, const int* elsup, const int* nfsup,
                     const int* fasup, const int* nhash, const int* nedgl, const int* nlifa,
                     const int* head, const int* ledge, const int* lifa, const int* nstat,
                     int* istat, int* ierro, int* imem, int* istop, int* lelen, int* lfacn,
                     const int* mfvoi, int* lfvoi, const int* mednm, int* edgnm, const int* mfanm,
                     int* facnm, int* work, const int* wksiz, int* wkidx) {
  const SizeRecord r(work);
  if (r.mfsul < 0 || *mfvoi < 0) memory_short("memory problem", r.mfsul, *mfvoi);
  // The edge links look at as many faces on one edge as the record lfvoi holds.
  const long long block = 2 * r.mfsul + *mfvoi;
  check_stack(*wkidx + block, *wksiz, *wkidx + 1, block);
  StepLists links;
  carve_link_lists(work, *wkidx, links);
  links.mfvoi2 = *mfvoi;
  links.mfvoi = *mfvoi, links.lfvoi = lfvoi;
  links.mednm = *mednm, links.edgnm = edgnm, links.mfanm = *mfanm, links.facnm = facnm;
  (void)ichk, (void)istop;
  dravik::detail::reconnect_cavity(
      dravik::detail::reconnection_mesh(izor, ndimn, nnode, ipoi1, npoin, mface, melem, nface,
                                        nelem, coord, lpoib, bface, fsufa, lfasu, intmat, esuel,
                                        coltet, mark, pmark, fmark, tmark, velem, aface),
      dravik::detail::reconnection_cavity(nfsup, fasup, nesup, elsup, imem, nstat, istat, ierro),
      dravik::detail::reconnection_lists(bfacel, fsufal, lfasul, fmarkl, cmpco, fanew, fsnew, lfnew,
                                         mknew, lfacn, lelen, head, ledge, lifa),
      dravik::detail::reconnection_counts(nfacel, nfnew, nfnews, ncomp, nhash, nedgl, nlifa),
      &links);
}

int getinslocwkmfacel(const int* work, int* var) { return *var = work[0]; }
int getinslocwkmneg(const int* work, int* var) { return *var = work[1]; }
int getinslocwkmfvoi(const int* work, int* var) { return *var = work[2]; }
int getinslocwkmednm(const int* work, int* var) { return *var = work[3]; }
int getinslocwkmfanm(const int* work, int* var) { return *var = work[4]; }
int getinslocwkmfsul(const int* work, int* var) { return *var = work[5]; }
int getinslocwkmremed(const int* work, int* var) { return *var = work[6]; }
int getinslocwkmadded(const int* work, int* var) { return *var = work[7]; }
int getinslocwkmtyped(const int* work, int* var) { return *var = work[8]; }
int getinslocwkmlist(const int* work, int* var) { return *var = work[9]; }
int getinslocwkmneg2(const int* work, int* var) { return *var = work[10]; }
int getinslocwkmerng(const int* work, int* var) { return *var = work[11]; }
int getinslocwkmernl(const int* work, int* var) { return *var = work[12]; }
int getinslocwkmver(const int* work, int* var) { return *var = work[13]; }
int getinslocwkmstack(const int* work, int* var) { return *var = work[14]; }
int getinslocwkmridp1(const int* work, int* var) { return *var = work[15]; }

}  // extern "C"
