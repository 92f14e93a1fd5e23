#include "core/kernel/cavity/insmetgen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/kernel/cavity/cavity_detail.h"
#include "core/kernel/cavity/cavity_growth.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/cavity/driver_lists.h"
#include "core/kernel/cavity/insmetgen_args.h"
#include "core/kernel/cavity/reconnection.h"
#include "core/kernel/cavity/surface_treatment.h"
#include "core/kernel/common/status.h"
#include "core/kernel/quality/tet_quality.h"
#include "core/kernel/quality/triangle_quality.h"

namespace {

using dravik::detail::say;
using namespace dravik::cavity;
using dravik::detail::CavityForm;
using dravik::detail::DriverLists;
using dravik::detail::StepLists;
using dravik::detail::surface_step;
using dravik::detail::volume_step;

// Capacities of the operator's work lists; their overflow codes are those of the steps.
constexpr int kMfacel = 8192;  // local copy of the face cavity
constexpr int kMfnew = 8192;   // new faces
constexpr int kMcomp = 500;    // surface components
constexpr int kMhash = 4096;   // buckets of the new faces' edge hash
constexpr int kMedgl = 16384;  // its edges and face links

// The lists live in per-thread work storage, in three leases each small enough to stay with
// the thread between operations: nothing is allocated per insertion.
struct FaceTables : dravik::WorkUse<int> {
  static constexpr char name[] = "CAVITY FACE TABLES";
};
struct FaceLists : dravik::WorkUse<int> {
  static constexpr char name[] = "CAVITY FACE LISTS";
};
struct NewFaceHash : dravik::WorkUse<int> {
  static constexpr char name[] = "CAVITY NEW-FACE HASH";
};

// The mesh as it stands, to "input.ins.meshb" or "output.ins.meshb" (diagnostic mode only).
void dump_mesh(int64_t* izor, const char* name, const int* ndimn, const int* npoin,
               const int* nelem, const int* nface, const double* coord, const int* intmat,
               const int* esuel, const int* bface, const int* fsufa, const int* lfasu,
               const int* nboun, const int* bconi, const double* bconr) {
  zmfwrtmshgeo(izor, name, ndimn, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu,
               nboun, bconi, bconr, static_cast<int>(std::strlen(name)));
}

}  // namespace

extern "C" {

void insmetgen(DRAVIK_INS_HEAD, DRAVIK_INS_TAIL) {
  if (lpoib[*ipoi1 - 1] == 0) *nfsup = 0;
  const int mni = 0, mline = 1, nline = 0;
  const int linep[2] = {0, 0};
  insmetgen0(DRAVIK_INS_HEAD_NAMES, &mni, &mline, &nline, linep, DRAVIK_INS_TAIL_NAMES);
}

void insmetgen0(DRAVIK_INS_HEAD, DRAVIK_INS_LINES, DRAVIK_INS_TAIL) {
  insmetgen00(DRAVIK_INS_HEAD_NAMES, DRAVIK_INS_LINES_NAMES, DRAVIK_INS_TAIL_NAMES);
}

void insmetgen00(DRAVIK_INS_HEAD, DRAVIK_INS_LINES, DRAVIK_INS_TAIL) {
  dravik::detail::insmetgen_driver(DRAVIK_INS_HEAD_NAMES, DRAVIK_INS_LINES_NAMES,
                                   DRAVIK_INS_TAIL_NAMES, nullptr);
}

}  // extern "C"

void dravik::detail::insmetgen_driver(DRAVIK_INS_HEAD, DRAVIK_INS_LINES, DRAVIK_INS_TAIL,
                                      const DriverLists* given) {
  (void)mpoin, (void)mboun, (void)lpoin;
  *ierro = 0;
  *imem = 0;
  int nfsup0 = *nfsup;
  const int ibou1 = lpoib[*ipoi1 - 1];
  const int mrestart = insgetmrestart(niopt, iiopt, diopt);
  if (*nesup <= 0 && (*nfsup <= 0 || *nelem > 0)) {
    *ierro = kInsEmptyCavity;
    return;
  }
  const CavityForm form = given != nullptr ? given->form : CavityForm::main;
  const StepLists* steps = given != nullptr ? given->steps : nullptr;
  // The work-memory forms leave the stamps to their caller.
  if (form == CavityForm::main && static_cast<long long>(*mark) + *nelem >= INT_MAX) {
    say(" ## INFO : RESETTING MARK OF POINTS/ELEMENTS/FACES ").write();
    *mark = 0;
    std::fill(pmark, pmark + *npoin, 0);
    std::fill(tmark, tmark + *nelem, 0);
    std::fill(fmark, fmark + *nface, 0);
  }
  const int debug = insgetdebug(niopt, iiopt, diopt);
  auto dump = [&](const char* name) {
    dump_mesh(izor, name, ndimn, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu,
              nboun, bconi, bconr);
  };
  if (debug == 1) {
    say(" ").write();
    say(" ********************************************** ").write();
    (say(" ****** entering kr_genins, ipoi1 ") << *ipoi1 << ibou1 << " npoin " << *npoin).write();
    (say(" multi-connected id ") << *mni).write();
    if (ibou1 > 0) (say(" bdry type ") << bconi[*nconi * (ibou1 - 1) + 3]).write();
    dump("input.ins.meshb");
    int ierr = 0;
    chkmshfull(ipoi1, izor, ndimn, nnode, npoin, nface, nelem, coord, bface, fsufa, lfasu, intmat,
               esuel, &ierr);
    // A mesh already broken before the operation cannot be worked on.
    if (ierr != 0) {
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  }

  const int ld = *nnode;
  dravik::run_entry([&] {
    std::optional<dravik::WorkLease<FaceTables>> tables;
    std::optional<dravik::WorkLease<FaceLists>> lists;
    std::optional<dravik::WorkLease<NewFaceHash>> hash;
    DriverLists own;
    if (given == nullptr || given->bfacel == nullptr) {
      tables.emplace(4 * static_cast<std::size_t>(ld) * kMfacel);
      lists.emplace(8 * kMfacel + 3 * kMcomp);
      hash.emplace(kMhash + 9 * kMedgl);
      static_assert(kMfnew == kMfacel, "one capacity serves the face cavity and the new faces");
      own.mfacel = kMfacel, own.mcomp = kMcomp, own.mhash = kMhash, own.medgl = kMedgl;
      own.bfacel = tables->data();
      own.fsufal = own.bfacel + ld * kMfacel;
      own.fanew = own.fsufal + ld * kMfacel;
      own.fsnew = own.fanew + ld * kMfnew;
      own.lfasul = lists->data();
      own.fmarkl = own.lfasul + kMfacel;
      own.lflpo1 = own.fmarkl + kMfacel;
      own.lfnew = own.lflpo1 + kMfacel;
      own.mknew = own.lfnew + kMfnew;
      own.fmnew = own.mknew + kMfnew;
      own.lfacn = own.fmnew + kMfnew;
      own.lelen = own.lfacn + kMfnew;
      own.cmpco = own.lelen + kMfnew;
      own.cmpge = own.cmpco + kMcomp;
      own.cmpip = own.cmpge + kMcomp;
      own.head = hash->data();
      own.ledge = own.head + kMhash;
      own.lifa = own.ledge + 6 * kMedgl;
    }
    const DriverLists& w = given != nullptr && given->bfacel != nullptr ? *given : own;
    int *bfacel = w.bfacel, *fsufal = w.fsufal, *fanew = w.fanew, *fsnew = w.fsnew;
    int *lfasul = w.lfasul, *fmarkl = w.fmarkl, *lflpo1 = w.lflpo1, *lfnew = w.lfnew;
    int *mknew = w.mknew, *fmnew = w.fmnew, *lfacn = w.lfacn, *lelen = w.lelen;
    int *cmpco = w.cmpco, *cmpge = w.cmpge, *cmpip = w.cmpip;
    int *head = w.head, *ledge = w.ledge, *lifa = w.lifa;
    const int mfacel = w.mfacel, mfnew = w.mfacel, mcomp = w.mcomp, mhash = w.mhash,
              medgl = w.medgl;
    int nfacel = 0, nfnew = 0, nfnews = 0, ncomp = 0, nhash = 0, nedgl = 0, nlifa = 0;

    // The local-memory form traces the end of each step in its diagnostic mode.
    const bool trace_steps = debug == 1 && form == CavityForm::locwk;
    for (int nrestart = 0;; ++nrestart) {
      if (debug == 1) {
        (say(" ###### STEP1 : inccavvol nrestart ") << nrestart).write();
        (say("nesup ") << *nesup).write();
      }
      if (*nesup > 0) {
        const bool own = steps == nullptr || steps->negfac == nullptr;
        volume_step(niopt, iiopt, diopt, ndimn, nnode, npoin, ipoi1, &ibou1, coord, nsurf, blref,
                    nface, nelem, bface, fsufa, lfasu, intmat, esuel, mark, fmark, tmark, colpoi,
                    coltet, colfac, mfsup, nfsup, fasup, mesup, nesup, elsup, ierro, form,
                    own ? 0 : steps->mneg, own ? nullptr : steps->negfac);
        DRAVIK_PASS_IERRO(*ierro);
        if (trace_steps) say("got past inccavvol").write();
      }
      if (debug == 1) {
        (say(" ###### STEP2 : adpsurf2 nrestart ") << nrestart).write();
        (say("nesup ") << *nesup).write();
      }
      int restart = 0;
      surface_step(izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem, mface, npoin,
                   nboun, coord, ipoi1, ngefa, gefac, nsurf, blref, nface, nelem, lpoib, bconi,
                   bconr, bface, fsufa, lfasu, intmat, esuel, mark, pmark, fmark, tmark, colpoi,
                   coltet, colfac, mni, mline, nline, linep, mfsup, &nfsup0, nfsup, fasup, mesup,
                   nesup, elsup, &mfacel, &nfacel, bfacel, fsufal, lfasul, fmarkl, lflpo1, &mfnew,
                   &nfnew, &nfnews, fanew, fsnew, lfnew, mknew, fmnew, &mcomp, &ncomp, cmpco, cmpge,
                   cmpip, &mhash, &nhash, head, &medgl, &nedgl, &nlifa, ledge, lifa, met, &restart,
                   nstat, istat, rstat, ierro, imem, form, steps);
      if (trace_steps) say("got past adpsurf").write();
      if (debug == 1) (say(" insmetgen : adapsurf2 ierro = ") << *ierro).write();
      DRAVIK_PASS_IERRO(*ierro);
      // The patch form runs steps 1 and 2 once.
      if (restart != 1 || form == CavityForm::patch) break;
      if (nrestart + 1 > mrestart) {
        *ierro = kInsTooManyRestarts;
        return;
      }
    }

    const int nele0 = *nelem, nfac0 = *nface;
    if (debug == 1) (say(" ###### STEP3 : INSCAVITY ") << *nesup << *nfsup).write();
    const int check = insgetcheck(niopt, iiopt, diopt);
    int istop = 0;
    if (steps != nullptr && steps->edgnm != nullptr)
      inscavity_full(&check, izor, ndimn, nnode, &ncomp, &nfnew, &nfnews, &nfacel, ipoi1, bfacel,
                     fsufal, lfasul, fmarkl, cmpco, fanew, fsnew, lfnew, mknew, lfacn, lelen, npoin,
                     mface, melem, nface, nelem, coord, lpoib, bface, fsufa, lfasu, intmat, esuel,
                     coltet, mark, pmark, fmark, tmark, velem, aface, nesup, elsup, nfsup, fasup,
                     &nhash, &nedgl, &nlifa, head, ledge, lifa, nstat, istat, ierro, imem, &istop,
                     &steps->mfvoi, steps->lfvoi, &steps->mednm, steps->edgnm, &steps->mfanm,
                     steps->facnm, &steps->mfsul, steps->fasul, &steps->mfsul2, steps->fasul2,
                     steps->ilsul2, &steps->mfvoi2, steps->lfvoi2);
    else
      inscavity(&check, izor, ndimn, nnode, &ncomp, &nfnew, &nfnews, &nfacel, ipoi1, bfacel, fsufal,
                lfasul, fmarkl, cmpco, fanew, fsnew, lfnew, mknew, lfacn, lelen, npoin, mface,
                melem, nface, nelem, coord, lpoib, bface, fsufa, lfasu, intmat, esuel, coltet, mark,
                pmark, fmark, tmark, velem, aface, nesup, elsup, nfsup, fasup, &nhash, &nedgl,
                &nlifa, head, ledge, lifa, nstat, istat, ierro, imem, &istop);
    if (*ierro != 0) {
      // Steps 1 and 2 have accepted the cavity, so a reconnection that fails leaves a mesh
      // half rebuilt: the run cannot go on.
      if (debug == 1) dump("output.ins.meshb");
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
    if (trace_steps) say("got past inscavity").write();

    const int icrit = insgeticrit(niopt, iiopt, diopt);
    const double htar2 = insgethtar2(niopt, iiopt, diopt);
    const int nnmet = 6;
    pmark[*ipoi1 - 1] = 0;
    if (*nelem > nele0) {
      const int first = nele0 + 1;
      int iroff = 0;
      qualtet(ndimn, nnode, &nnmet, npoin, nelem, &first, nelem, intmat, coord, met, velem, qelem,
              helem, &iroff, &icrit, &htar2);
    }
    if (*nface > nfac0) {
      const int first = nfac0 + 1;
      qualfa(ndimn, nnode, &nnmet, npoin, nface, &first, nface, bface, coord, met, aface, qface,
             &icrit);
    }
  });

  if (debug == 1) {
    (say(" ****** leaving debug kr_genins, ipoi1 ") << *ipoi1 << " ibou1 " << ibou1).write();
    (say(" ierro  ") << *ierro).write();
    (say(" nfsup0 ") << nfsup0 << "nesup0 " << *nesup).write();
    (say(" nfsup  ") << *nfsup << "nesup  " << *nesup).write();
    dump("output.ins.meshb");
  }
}
