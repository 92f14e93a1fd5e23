#include "core/kernel/volume/cavity/insmetgen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/volume/cavity/cavity_detail.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/driver_lists.h"
#include "core/kernel/volume/cavity/reconnection.h"
#include "core/kernel/volume/cavity/surface_treatment.h"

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

void insmetgen(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
               const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* melem, const int* mpoin, const int* mboun, const int* mface,
               const int* npoin, const int* nboun, int* nelem, int* nface, const double* coord,
               int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, const int* lpoib,
               const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
               const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
               double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark,
               int* mark, const int* nsurf, const int* blref, const int* colpoi, int* coltet,
               const int* colfac, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
               int* nesup, int* elsup, int* imem, const int* nstat, int* istat, double* rstat,
               int* ierro) {
  (void)mpoin, (void)mboun, (void)lpoin;  // the operator needs no room for points
  dravik::detail::insert_point(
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
      dravik::detail::cavity_lists(mfsup, nfsup, fasup, mesup, nesup, elsup, imem, nstat, istat,
                                   rstat, ierro));
}

void insmetgen00(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                 const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* melem, const int* mpoin, const int* mboun, const int* mface,
                 const int* npoin, const int* nboun, int* nelem, int* nface, const double* coord,
                 int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, const int* lpoib,
                 const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
                 const double* met, const int* ngefa, const int* gefac, double* velem,
                 double* helem, double* qelem, double* aface, double* qface, int* pmark, int* fmark,
                 int* tmark, int* mark, const int* nsurf, const int* blref, const int* colpoi,
                 int* coltet, const int* colfac, const int* mni, const int* mline, const int* nline,
                 const int* linep, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                 int* nesup, int* elsup, int* imem, const int* nstat, int* istat, double* rstat,
                 int* ierro) {
  (void)mpoin, (void)mboun, (void)lpoin;  // the operator needs no room for points
  dravik::detail::insert_in_cavity(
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
                                   rstat, ierro));
}

// The same operator under its other exported name.
void insmetgen0(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* melem, const int* mpoin, const int* mboun, const int* mface,
                const int* npoin, const int* nboun, int* nelem, int* nface, const double* coord,
                int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, const int* lpoib,
                const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
                const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
                double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark,
                int* mark, const int* nsurf, const int* blref, const int* colpoi, int* coltet,
                const int* colfac, const int* mni, const int* mline, const int* nline,
                const int* linep, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                int* nesup, int* elsup, int* imem, const int* nstat, int* istat, double* rstat,
                int* ierro) __attribute__((alias("insmetgen00")));

}  // extern "C"

void dravik::detail::insert_point(const CavityMesh& m, const InsertionLists& cav) {
  if (m.lpoib[m.ipoi1 - 1] == 0) *cav.nfsup = 0;
  insert_in_cavity(m, {}, cav);
}

void dravik::detail::insert_in_cavity(const CavityMesh& m, const CavityRidges& r,
                                      const InsertionLists& cav, const DriverLists* given) {
  *cav.ierro = 0;
  *cav.imem = 0;
  int nfsup0 = *cav.nfsup;
  const int ibou1 = m.lpoib[m.ipoi1 - 1];
  const int mrestart = insgetmrestart(m.niopt, m.iiopt, m.diopt);
  if (*cav.nesup <= 0 && (*cav.nfsup <= 0 || *m.nelem > 0)) {
    *cav.ierro = kInsEmptyCavity;
    return;
  }
  const CavityForm form = given != nullptr ? given->form : CavityForm::main;
  const StepLists* steps = given != nullptr ? given->steps : nullptr;
  // The work-memory forms leave the stamps to their caller.
  if (form == CavityForm::main && static_cast<long long>(*m.mark) + *m.nelem >= INT_MAX) {
    say(" ## INFO : RESETTING MARK OF POINTS/ELEMENTS/FACES ").write();
    *m.mark = 0;
    std::fill(m.pmark, m.pmark + *m.npoin, 0);
    std::fill(m.tmark, m.tmark + *m.nelem, 0);
    std::fill(m.fmark, m.fmark + *m.nface, 0);
  }
  const int debug = insgetdebug(m.niopt, m.iiopt, m.diopt);
  auto dump = [&](const char* name) {
    dump_mesh(m.izor, name, &m.ndimn, m.npoin, m.nelem, m.nface, m.coord, m.intmat, m.esuel,
              m.bface, m.fsufa, m.lfasu, m.nboun, m.bconi, m.bconr);
  };
  if (debug == 1) {
    say(" ").write();
    say(" ********************************************** ").write();
    (say(" ****** entering kr_genins, ipoi1 ") << m.ipoi1 << ibou1 << " npoin " << *m.npoin)
        .write();
    (say(" multi-connected id ") << r.mni).write();
    if (ibou1 > 0) (say(" bdry type ") << m.bconi[m.nconi * (ibou1 - 1) + 3]).write();
    dump("input.ins.meshb");
    int ierr = 0;
    chkmshfull(&m.ipoi1, m.izor, &m.ndimn, &m.nnode, m.npoin, m.nface, m.nelem, m.coord, m.bface,
               m.fsufa, m.lfasu, m.intmat, m.esuel, &ierr);
    // A mesh already broken before the operation cannot be worked on.
    if (ierr != 0) {
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  }

  const int ld = m.nnode;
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
      own.mfnew = kMfnew;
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
    own.form = form, own.steps = steps;
    const DriverLists& w = given != nullptr && given->bfacel != nullptr ? *given : own;
    int nfacel = 0, nfnew = 0, nfnews = 0, ncomp = 0, nhash = 0, nedgl = 0, nlifa = 0;

    // The local-memory form traces the end of each step in its diagnostic mode.
    const bool trace_steps = debug == 1 && form == CavityForm::locwk;
    for (int nrestart = 0;; ++nrestart) {
      if (debug == 1) {
        (say(" ###### STEP1 : inccavvol nrestart ") << nrestart).write();
        (say("nesup ") << *cav.nesup).write();
      }
      if (*cav.nesup > 0) {
        const bool own = steps == nullptr || steps->negfac == nullptr;
        volume_step(m.niopt, m.iiopt, m.diopt, &m.ndimn, &m.nnode, m.npoin, &m.ipoi1, &ibou1,
                    m.coord, m.nsurf, m.blref, m.nface, m.nelem, m.bface, m.fsufa, m.lfasu,
                    m.intmat, m.esuel, m.mark, m.fmark, m.tmark, m.colpoi, m.coltet, m.colfac,
                    &cav.mfsup, cav.nfsup, cav.fasup, &cav.mesup, cav.nesup, cav.elsup, cav.ierro,
                    form, own ? 0 : steps->mneg, own ? nullptr : steps->negfac);
        DRAVIK_PASS_IERRO(*cav.ierro);
        if (trace_steps) say("got past inccavvol").write();
      }
      if (debug == 1) {
        (say(" ###### STEP2 : adpsurf2 nrestart ") << nrestart).write();
        (say("nesup ") << *cav.nesup).write();
      }
      int restart = 0;
      surface_step(m, r, cav, w,
                   {.nfsup0 = &nfsup0,
                    .nfacel = &nfacel,
                    .nfnew = &nfnew,
                    .nfnews = &nfnews,
                    .ncomp = &ncomp,
                    .nhash = &nhash,
                    .nedgl = &nedgl,
                    .nlifa = &nlifa,
                    .restart = &restart});
      if (trace_steps) say("got past adpsurf").write();
      if (debug == 1) (say(" insmetgen : adapsurf2 ierro = ") << *cav.ierro).write();
      DRAVIK_PASS_IERRO(*cav.ierro);
      // The patch form runs steps 1 and 2 once.
      if (restart != 1 || form == CavityForm::patch) break;
      if (nrestart + 1 > mrestart) {
        *cav.ierro = kInsTooManyRestarts;
        return;
      }
    }

    const int nele0 = *m.nelem, nfac0 = *m.nface;
    if (debug == 1) (say(" ###### STEP3 : INSCAVITY ") << *cav.nesup << *cav.nfsup).write();
    reconnect_cavity(m, cav, w,
                     {.nfacel = &nfacel,
                      .nfnew = &nfnew,
                      .nfnews = &nfnews,
                      .ncomp = &ncomp,
                      .nhash = &nhash,
                      .nedgl = &nedgl,
                      .nlifa = &nlifa},
                     steps);
    if (*cav.ierro != 0) {
      // Steps 1 and 2 have accepted the cavity, so a reconnection that fails leaves a mesh
      // half rebuilt: the run cannot go on.
      if (debug == 1) dump("output.ins.meshb");
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
    if (trace_steps) say("got past inscavity").write();

    const int icrit = insgeticrit(m.niopt, m.iiopt, m.diopt);
    const double htar2 = insgethtar2(m.niopt, m.iiopt, m.diopt);
    const int nnmet = 6;
    m.pmark[m.ipoi1 - 1] = 0;
    if (*m.nelem > nele0) {
      const int first = nele0 + 1;
      int iroff = 0;
      qualtet(&m.ndimn, &m.nnode, &nnmet, m.npoin, m.nelem, &first, m.nelem, m.intmat, m.coord,
              m.met, m.velem, m.qelem, m.helem, &iroff, &icrit, &htar2);
    }
    if (*m.nface > nfac0) {
      const int first = nfac0 + 1;
      qualfa(&m.ndimn, &m.nnode, &nnmet, m.npoin, m.nface, &first, m.nface, m.bface, m.coord, m.met,
             m.aface, m.qface, &icrit);
    }
  });

  if (debug == 1) {
    (say(" ****** leaving debug kr_genins, ipoi1 ") << m.ipoi1 << " ibou1 " << ibou1).write();
    (say(" ierro  ") << *cav.ierro).write();
    (say(" nfsup0 ") << nfsup0 << "nesup0 " << *cav.nesup).write();
    (say(" nfsup  ") << *cav.nfsup << "nesup  " << *cav.nesup).write();
    dump("output.ins.meshb");
  }
}

dravik::detail::CavityMesh dravik::detail::cavity_mesh(
    int64_t* izor, const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mface,
    const int* npoin, const int* nboun, int* nelem, int* nface, const double* coord, int* intmat,
    int* esuel, int* bface, int* fsufa, int* lfasu, const int* lpoib, const int* bconi,
    const double* bconr, const double* met, double* velem, double* helem, double* qelem,
    double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark, int* coltet,
    const CavityPoint& p) {
  return {.izor = izor,
          .niopt = niopt,
          .iiopt = iiopt,
          .diopt = diopt,
          .ndimn = *ndimn,
          .nnode = *nnode,
          .nconi = *nconi,
          .nconr = *nconr,
          .melem = *melem,
          .mface = *mface,
          .npoin = npoin,
          .nboun = nboun,
          .nelem = nelem,
          .nface = nface,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel,
          .bface = bface,
          .fsufa = fsufa,
          .lfasu = lfasu,
          .lpoib = lpoib,
          .bconi = bconi,
          .bconr = bconr,
          .ipoi1 = p.ipoi1,
          .met = met,
          .ngefa = p.ngefa,
          .gefac = p.gefac,
          .velem = velem,
          .helem = helem,
          .qelem = qelem,
          .aface = aface,
          .qface = qface,
          .pmark = pmark,
          .fmark = fmark,
          .tmark = tmark,
          .mark = mark,
          .nsurf = p.nsurf,
          .blref = p.blref,
          .colpoi = p.colpoi,
          .coltet = coltet,
          .colfac = p.colfac};
}

dravik::detail::InsertionLists dravik::detail::cavity_lists(const int* mfsup, int* nfsup,
                                                            int* fasup, const int* mesup,
                                                            int* nesup, int* elsup, int* imem,
                                                            const int* nstat, int* istat,
                                                            double* rstat, int* ierro) {
  return {.mfsup = *mfsup,
          .nfsup = nfsup,
          .fasup = fasup,
          .mesup = *mesup,
          .nesup = nesup,
          .elsup = elsup,
          .imem = imem,
          .nstat = *nstat,
          .istat = istat,
          .rstat = rstat,
          .ierro = ierro};
}

dravik::detail::CavityMesh dravik::detail::cavity_mesh(int64_t* izor, const int* niopt,
                                                       const int* iiopt, const double* diopt,
                                                       const VolumeMesh& mesh, const Boundary& bnd,
                                                       const ReadOnly<Metric>& metric,
                                                       const Measures& meas, const Stamps& st,
                                                       const CavityPoint& p) {
  return {.izor = izor,
          .niopt = niopt,
          .iiopt = iiopt,
          .diopt = diopt,
          .ndimn = mesh.ndimn,
          .nnode = mesh.nnode,
          .nconi = mesh.nconi,
          .nconr = mesh.nconr,
          .melem = mesh.melem,
          .mface = mesh.mface,
          .npoin = mesh.npoin,
          .nboun = mesh.nboun,
          .nelem = mesh.nelem,
          .nface = mesh.nface,
          .coord = mesh.coord,
          .intmat = mesh.intmat,
          .esuel = mesh.esuel,
          .bface = bnd.bface,
          .fsufa = bnd.fsufa,
          .lfasu = bnd.lfasu,
          .lpoib = bnd.lpoib,
          .bconi = bnd.bconi,
          .bconr = bnd.bconr,
          .ipoi1 = p.ipoi1,
          .met = metric.met,
          .ngefa = p.ngefa,
          .gefac = p.gefac,
          .velem = meas.velem,
          .helem = meas.helem,
          .qelem = meas.qelem,
          .aface = meas.aface,
          .qface = meas.qface,
          .pmark = st.pmark,
          .fmark = st.fmark,
          .tmark = st.tmark,
          .mark = st.mark,
          .nsurf = p.nsurf,
          .blref = p.blref,
          .colpoi = p.colpoi,
          .coltet = meas.coltet,
          .colfac = p.colfac};
}
