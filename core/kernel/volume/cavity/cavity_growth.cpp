#include "core/kernel/volume/cavity/cavity_growth.h"

#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_scan.h"
#include "core/kernel/volume/cavity/driver_lists.h"

namespace {

using dravik::detail::say;
using namespace dravik::cavity;

// The negative faces found in one call, (tetrahedron, local face) pairs.
constexpr int kMneg = 150000;
struct NegativeFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "CAVITY NEGATIVE FACES";
  // Every operation leases the whole list: it stays with the thread, not allocated per call.
  static constexpr std::size_t retain_bytes = 2 * sizeof(int) * kMneg;
};

// Six times the volume of the face joined to the point, and its validity flag (0: valid).
struct FaceTest {
  double volume;
  int iroff;
};

// The operator's judge: a face is acceptable when the tetrahedron it forms with the point passes
// the validity test of voltetloc3 with the height target.
struct OperatorJudge {
  int idebug, npoin, apex;
  double htar2;
  const double* coord;
  const int* coltet;

  FaceTest face_test(const int* face) const {
    const int tet[4] = {face[0], face[1], face[2], apex};
    const int ndimn = 3, four = 4, one = 1;
    FaceTest t{0, 0};
    int nneg = 0;
    double vmin = 0;
    voltetloc3(&ndimn, &four, &npoin, &one, &one, &one, tet, coord, &t.volume, &t.iroff, &nneg,
               &vmin, &htar2);
    return t;
  }
  static bool valid(const FaceTest& t) { return t.volume > 0 && t.iroff == 0; }

  int boundary(const int* face) const { return valid(face_test(face)) ? 0 : kInsHiddenBoundary; }

  int inner(int ie, int k, const int* face, bool initial) const {
    const FaceTest t = face_test(face);
    if (idebug == 1) {
      auto line =
          initial ? say("** addface0 ielem ") << ie << " testing face" : say(" testing face ");
      line << face[0] << face[1] << face[2] << " volum " << t.volume << " iroff " << t.iroff
           << " icol " << coltet[ie - 1] << coltet[k - 1];
      line.write();
    }
    return valid(t) ? 0 : kFaceNegative;
  }
};

OperatorJudge make_judge(const int* idebug, const int* npoin, const int* ipoi1, const double* coord,
                         const int* coltet, const double* htar2) {
  return OperatorJudge{*idebug, *npoin, *ipoi1, *htar2, coord, coltet};
}

// getnegfac; in the patch form every boundary triangle reached must be seen by the point.
void collect_initial_faces(const int* idebug, const int*, const int* nnode, const int* npoin,
                           const double* coord, const int* ipoi1, const int* ibou1, const int*,
                           const int*, const int*, const int*, const int*, const int*, const int*,
                           const int*, const int* intmat, const int* esuel, int* mark, int* fmark,
                           int* tmark, const int* icol, const int*, const int* coltet, const int*,
                           const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup,
                           int* elsup, const int* mneg, int* nneg, int* lneg, const double* htar2,
                           const int* ivolonly, int* ierro, bool every_boundary) {
  *nneg = 0;
  if (*nesup > *mesup) {
    *ierro = kInsCavityTooLarge;
    return;
  }
  const int stamp = ++*mark;
  for (int k = 0; k < *nesup; ++k) tmark[elsup[k] - 1] = stamp;
  for (int k = 0; k < *nfsup; ++k) fmark[fasup[k] - 1] = stamp;
  *ierro = 0;
  FaceScan s = face_scan(ipoi1, ibou1, icol, ivolonly, nnode, intmat, esuel, mark, tmark, fmark,
                         coltet, mneg, nneg, lneg, mfsup, nfsup, fasup);
  s.every_boundary = every_boundary;
  OperatorJudge judge = make_judge(idebug, npoin, ipoi1, coord, coltet, htar2);
  const int ninit = *nesup;
  for (int k = 0; k < ninit; ++k) {
    const int ie = elsup[k];
    if (s.intmat(1, ie) <= 0) continue;
    *ierro = examine_faces(true, s, ie, judge);
    DRAVIK_PASS_IERRO(*ierro);
    // The diagnostic mode would pause here for a key: a library does not wait on its
    // caller's standard input.
    if (*idebug == 1) (say(" nesup ") << *nesup << " nneg " << *nneg).write();
  }
}

}  // namespace

extern "C" {

void addface0(const int* idebug, const int*, const int* nnode, const int* npoin, const int* ipoi1,
              const int* ibou1, const int*, const int*, const double* coord, const int* ie,
              const int* intmat, const int* esuel, const int*, const int* mark, int* tmark,
              int* fmark, const int* icol, const int*, const int* coltet, const int*,
              const int* mneg, int* nneg, int* lneg, const int*, int*, int*, const int* mfsup,
              int* nfsup, int* fasup, const double* htar2, const int* ivolonly, int* ierro) {
  FaceScan s = face_scan(ipoi1, ibou1, icol, ivolonly, nnode, intmat, esuel, mark, tmark, fmark,
                         coltet, mneg, nneg, lneg, mfsup, nfsup, fasup);
  OperatorJudge judge = make_judge(idebug, npoin, ipoi1, coord, coltet, htar2);
  *ierro = examine_faces(true, s, *ie, judge);
}

void addface(const int* idebug, const int*, const int* nnode, const int* npoin, const int* ipoi1,
             const int* ibou1, const int*, const int*, const double* coord, const int* ie,
             const int* intmat, const int* esuel, const int*, const int* mark, int* tmark,
             int* fmark, const int* icol, const int*, const int* coltet, const int*,
             const int* mneg, int* nneg, int* lneg, const int* mesup, int* nesup, int* elsup,
             const int* mfsup, int* nfsup, int* fasup, const double* htar2, const int* ivolonly,
             int* ierro) {
  FaceScan s = face_scan(ipoi1, ibou1, icol, ivolonly, nnode, intmat, esuel, mark, tmark, fmark,
                         coltet, mneg, nneg, lneg, mfsup, nfsup, fasup);
  OperatorJudge judge = make_judge(idebug, npoin, ipoi1, coord, coltet, htar2);
  *ierro = add_tet(s, *ie, *mesup, nesup, elsup, judge);
}

void getnegfac(const int* idebug, const int* ndimn, const int* nnode, const int* npoin,
               const double* coord, const int* ipoi1, const int* ibou1, const int* iblsrf,
               const int* nsurf, const int* blref, const int* nface, const int* nelem,
               const int* bface, const int* fsufa, const int* lfasu, const int* intmat,
               const int* esuel, int* mark, int* fmark, int* tmark, const int* icol,
               const int* colpoi, const int* coltet, const int* colfac, const int* mfsup,
               int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, const int* mneg,
               int* nneg, int* lneg, const double* htar2, const int* ivolonly, int* ierro) {
  collect_initial_faces(idebug, ndimn, nnode, npoin, coord, ipoi1, ibou1, iblsrf, nsurf, blref,
                        nface, nelem, bface, fsufa, lfasu, intmat, esuel, mark, fmark, tmark, icol,
                        colpoi, coltet, colfac, mfsup, nfsup, fasup, mesup, nesup, elsup, mneg,
                        nneg, lneg, htar2, ivolonly, ierro, false);
}

void inccavvol(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
               const int* nnode, const int* npoin, const int* ipoi1, const int* ibou1,
               const double* coord, const int* nsurf, const int* blref, const int* nface,
               const int* nelem, const int* bface, const int* fsufa, const int* lfasu,
               const int* intmat, const int* esuel, int* mark, int* fmark, int* tmark,
               const int* colpoi, const int* coltet, const int* colfac, const int* mfsup,
               int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* ierro) {
  dravik::detail::volume_step(niopt, iiopt, diopt, ndimn, nnode, npoin, ipoi1, ibou1, coord, nsurf,
                              blref, nface, nelem, bface, fsufa, lfasu, intmat, esuel, mark, fmark,
                              tmark, colpoi, coltet, colfac, mfsup, nfsup, fasup, mesup, nesup,
                              elsup, ierro, dravik::detail::CavityForm::main, 0, nullptr);
}

void inccavvol_full(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                    const int* nnode, const int* npoin, const int* ipoi1, const int* ibou1,
                    const double* coord, const int* nsurf, const int* blref, const int* nface,
                    const int* nelem, const int* bface, const int* fsufa, const int* lfasu,
                    const int* intmat, const int* esuel, int* mark, int* fmark, int* tmark,
                    const int* colpoi, const int* coltet, const int* colfac, const int* mfsup,
                    int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* ierro,
                    const int* mneg, int* negfac) {
  dravik::detail::volume_step(niopt, iiopt, diopt, ndimn, nnode, npoin, ipoi1, ibou1, coord, nsurf,
                              blref, nface, nelem, bface, fsufa, lfasu, intmat, esuel, mark, fmark,
                              tmark, colpoi, coltet, colfac, mfsup, nfsup, fasup, mesup, nesup,
                              elsup, ierro, dravik::detail::CavityForm::full, *mneg, negfac);
}

int chkitfielem(const int*, const int* mark, const int* tmark, const int* iele0, const int* iele1) {
  auto inside = [&](int e) { return e > 0 && tmark[e - 1] == *mark; };
  if (*iele1 == 0) return *iele0;
  if (*iele0 == 0 || !inside(*iele0)) return *iele1;
  return inside(*iele1) ? 0 : *iele0;
}

}  // extern "C"

void dravik::detail::volume_step(const int* niopt, const int* iiopt, const double* diopt,
                                 const int* ndimn, const int* nnode, const int* npoin,
                                 const int* ipoi1, const int* ibou1, const double* coord,
                                 const int* nsurf, const int* blref, const int* nface,
                                 const int* nelem, const int* bface, const int* fsufa,
                                 const int* lfasu, const int* intmat, const int* esuel, int* mark,
                                 int* fmark, int* tmark, const int* colpoi, const int* coltet,
                                 const int* colfac, const int* mfsup, int* nfsup, int* fasup,
                                 const int* mesup, int* nesup, int* elsup, int* ierro,
                                 CavityForm form, int mneg, int* negfac) {
  *ierro = 0;
  const int icol = insgeticol(niopt, iiopt, diopt);
  const int iblsrf = insgetiblsrf(niopt, iiopt, diopt);
  const double htar2 = insgethtar2(niopt, iiopt, diopt);
  const int ngwstp = insgetngwstp(niopt, iiopt, diopt);
  const int iblkel = insgetiblkel(niopt, iiopt, diopt);
  const int ivolonly = insgetivolonly(niopt, iiopt, diopt);
  const int idebug = insgetdebug(niopt, iiopt, diopt);
  const int mdomn = insgetmdomn(niopt, iiopt, diopt);
  const bool patch = form == CavityForm::patch;

  // The cavity must hold one domain: for an interior point in the main form, for every point
  // in the work-memory forms; the patch form only names the coloured tetrahedra.
  const bool one_domain = form == CavityForm::main ? *ibou1 == 0 : !patch;
  if (mdomn == 0 && one_domain) {
    for (int k = 1; k < *nesup; ++k)
      if (coltet[elsup[k] - 1] != coltet[elsup[0] - 1]) {
        *ierro = kInsMixedDomains;
        return;
      }
  }
  if (patch)
    for (int k = 0; k < *nesup; ++k)
      if (coltet[elsup[k] - 1] != 0) (say(" ***** color tet ") << *ipoi1).write();

  auto grow = [&](int cap, int* lneg) {
    int nneg = 0;
    collect_initial_faces(&idebug, ndimn, nnode, npoin, coord, ipoi1, ibou1, &iblsrf, nsurf, blref,
                          nface, nelem, bface, fsufa, lfasu, intmat, esuel, mark, fmark, tmark,
                          &icol, colpoi, coltet, colfac, mfsup, nfsup, fasup, mesup, nesup, elsup,
                          &cap, &nneg, lneg, &htar2, &ivolonly, ierro, patch);
    if (*ierro != 0 || nneg == 0) return;
    // The patch form always grows, up to its fixed number of levels.
    if (!patch && (iblkel == 1 || ngwstp <= 0)) {
      *ierro = kInsGrowthForbidden;
      return;
    }
    FaceScan s = face_scan(ipoi1, ibou1, &icol, &ivolonly, nnode, intmat, esuel, mark, tmark, fmark,
                           coltet, &cap, &nneg, lneg, mfsup, nfsup, fasup);
    s.every_boundary = patch;
    OperatorJudge judge = make_judge(&idebug, npoin, ipoi1, coord, coltet, &htar2);
    *ierro = grow_levels(s, ngwstp, *mesup, nesup, elsup, judge);
  };
  // The negative-face list is per-thread work storage unless the caller gives one: the
  // operator runs on worker threads too, and 1.2 MB is no size for a worker's stack. A broken
  // database raises an exit while it is lent, hence the guard.
  if (negfac != nullptr) {
    grow(mneg, negfac);
  } else {
    dravik::run_entry([&] {
      dravik::WorkLease<NegativeFaces> lease(2 * static_cast<std::size_t>(kMneg));
      grow(kMneg, lease.data());
    });
  }
  // Every full list is one code in the patch form.
  if (patch && (*ierro == kInsInitialFacesFull || *ierro == kInsGrowthFacesFull ||
                *ierro == kInsGrowthTetsFull))
    *ierro = kInsCavityTooLarge;
}
