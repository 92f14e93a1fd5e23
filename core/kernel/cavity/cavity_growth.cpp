#include "core/kernel/cavity/cavity_growth.h"

#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/cavity/cavity_lists.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/quality/volume.h"

namespace {

using dravik::detail::say;
using dravik::detail::stamp_and_append;
using dravik::kernel::lnofa;
using namespace dravik::cavity;

// The negative faces found in one call, (tetrahedron, local face) pairs.
constexpr int kMneg = 150000;
struct NegativeFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "CAVITY NEGATIVE FACES";
  // Every operation leases the whole list: it stays with the thread, not allocated per call.
  static constexpr std::size_t retain_bytes = 2 * sizeof(int) * kMneg;
};

// The two ways a tetrahedron's faces are examined: as one of the initial cavity, or as one
// the growth adds.
struct Pass {
  bool initial;
  const char* neg_full;  // message of a full negative-face list
};
constexpr Pass kInitial{true, "  ## ERROR: ADDFACE0: INCREASE MENEG "};
constexpr Pass kGrowth{false, "  ## ERROR: ADDFACE: INCREASE MENEG "};

// Everything a face examination reads or appends to, as the exported routines take it.
struct Scan {
  int idebug, npoin, ipoi1, ibou1, icol, ivolonly;
  double htar2;
  const double* coord;
  dravik::DynTable<const int> intmat, esuel;
  int mark;
  int *tmark, *fmark;
  const int* coltet;
  int mneg;
  int* nneg;
  dravik::Table<int, 2> lneg;
  int mfsup;
  int* nfsup;
  int* fasup;
};

Scan make_scan(const int* idebug, const int* npoin, const int* ipoi1, const int* ibou1,
               const double* coord, const int* nnode, const int* intmat, const int* esuel,
               const int* mark, int* tmark, int* fmark, const int* icol, const int* coltet,
               const int* mneg, int* nneg, int* lneg, const int* mfsup, int* nfsup, int* fasup,
               const double* htar2, const int* ivolonly) {
  return Scan{*idebug,
              *npoin,
              *ipoi1,
              *ibou1,
              *icol,
              *ivolonly,
              *htar2,
              coord,
              dravik::table(intmat, *nnode),
              dravik::table(esuel, *nnode),
              *mark,
              tmark,
              fmark,
              coltet,
              *mneg,
              nneg,
              dravik::table<2>(lneg),
              *mfsup,
              nfsup,
              fasup};
}

// Six times the volume of the face joined to the point, and its validity flag (0: valid).
struct FaceTest {
  double volume;
  int iroff;
};

FaceTest face_test(const Scan& s, const int* face) {
  const int tet[4] = {face[0], face[1], face[2], s.ipoi1};
  const int ndimn = 3, four = 4, one = 1;
  FaceTest t{0, 0};
  int nneg = 0;
  double vmin = 0;
  voltetloc3(&ndimn, &four, &s.npoin, &one, &one, &one, tet, s.coord, &t.volume, &t.iroff, &nneg,
             &vmin, &s.htar2);
  return t;
}

bool valid(const FaceTest& t) { return t.volume > 0 && t.iroff == 0; }

// A zero neighbour entry: the database is broken and nothing sound can follow.
[[noreturn]] void invalid_database(const Scan& s, int ie) {
  {
    say("  ## ERROR: ADDFACE: INVALID DATA BASE ").write();
    auto tet = say("  TET ") << ie << " = [";
    for (int j = 1; j <= 4; ++j) tet << s.intmat(j, ie);
    (tet << "]").write();
    auto voi = say("  VOI ") << ie << " = [";
    for (int j = 1; j <= 4; ++j) voi << s.esuel(j, ie);
    (voi << "]").write();
  }
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

void trace(const Pass& pass, const Scan& s, int ie, int k, const int* face, const FaceTest& t) {
  auto line = pass.initial ? say("** addface0 ielem ") << ie << " testing face"
                           : say(" testing face ");
  line << face[0] << face[1] << face[2] << " volum " << t.volume << " iroff " << t.iroff
       << " icol " << s.coltet[ie - 1] << s.coltet[k - 1];
  line.write();
}

// The faces 1..4 of tetrahedron ie; returns the code of the first failure, 0 when none.
int examine_faces(const Pass& pass, Scan& s, int ie) {
  const bool see_boundary = s.ibou1 == 0 || s.ivolonly > 0;
  for (int ifac = 1; ifac <= 4; ++ifac) {
    int face[3];
    bool holds_point = false;
    for (int v = 0; v < 3; ++v) {
      face[v] = s.intmat(lnofa[ifac - 1][v], ie);
      holds_point |= face[v] == s.ipoi1;
    }
    const int k = s.esuel(ifac, ie);
    if (k == 0) invalid_database(s, ie);
    if (k < 0) {
      const int f = -k;
      if (s.fmark[f - 1] == s.mark) continue;
      if (see_boundary && !holds_point && !valid(face_test(s, face))) return kInsHiddenBoundary;
      if (!stamp_and_append(s.fmark, s.mark, f, s.mfsup, s.nfsup, s.fasup))
        return pass.initial ? kInsInitialFacesFull : kInsGrowthFacesFull;
      continue;
    }
    if (s.tmark[k - 1] == s.mark || holds_point) continue;
    const FaceTest t = face_test(s, face);
    if (s.idebug == 1) trace(pass, s, ie, k, face, t);
    if (valid(t)) continue;
    if (s.coltet[ie - 1] != s.coltet[k - 1]) {
      if (pass.initial && s.icol != 0) return kInsInitialColour;
      if (!pass.initial && s.icol == 1) return kInsGrowthColour;
    }
    if (*s.nneg >= s.mneg) {
      (say(pass.neg_full) << s.mneg).write();
      say("  RE-COMPILATION NEEDED ").write();
      return kInsCavityTooLarge;
    }
    ++*s.nneg;
    s.lneg(1, *s.nneg) = ie;
    s.lneg(2, *s.nneg) = ifac;
  }
  return 0;
}

int add_tet(Scan& s, int ie, int mesup, int* nesup, int* elsup) {
  if (s.tmark[ie - 1] == s.mark || s.intmat(1, ie) <= 0) return 0;
  if (const int code = examine_faces(kGrowth, s, ie)) return code;
  return stamp_and_append(s.tmark, s.mark, ie, mesup, nesup, elsup) ? 0 : kInsGrowthTetsFull;
}

}  // namespace

extern "C" {

void addface0(const int* idebug, const int*, const int* nnode, const int* npoin, const int* ipoi1,
              const int* ibou1, const int*, const int*, const double* coord, const int* ie,
              const int* intmat, const int* esuel, const int*, const int* mark, int* tmark,
              int* fmark, const int* icol, const int*, const int* coltet, const int*,
              const int* mneg, int* nneg, int* lneg, const int*, int*, int*, const int* mfsup,
              int* nfsup, int* fasup, const double* htar2, const int* ivolonly, int* ierro) {
  Scan s = make_scan(idebug, npoin, ipoi1, ibou1, coord, nnode, intmat, esuel, mark, tmark, fmark,
                     icol, coltet, mneg, nneg, lneg, mfsup, nfsup, fasup, htar2, ivolonly);
  *ierro = examine_faces(kInitial, s, *ie);
}

void addface(const int* idebug, const int*, const int* nnode, const int* npoin, const int* ipoi1,
             const int* ibou1, const int*, const int*, const double* coord, const int* ie,
             const int* intmat, const int* esuel, const int*, const int* mark, int* tmark,
             int* fmark, const int* icol, const int*, const int* coltet, const int*,
             const int* mneg, int* nneg, int* lneg, const int* mesup, int* nesup, int* elsup,
             const int* mfsup, int* nfsup, int* fasup, const double* htar2, const int* ivolonly,
             int* ierro) {
  Scan s = make_scan(idebug, npoin, ipoi1, ibou1, coord, nnode, intmat, esuel, mark, tmark, fmark,
                     icol, coltet, mneg, nneg, lneg, mfsup, nfsup, fasup, htar2, ivolonly);
  *ierro = add_tet(s, *ie, *mesup, nesup, elsup);
}

void getnegfac(const int* idebug, const int*, const int* nnode, const int* npoin,
               const double* coord, const int* ipoi1, const int* ibou1, const int*, const int*,
               const int*, const int*, const int*, const int*, const int*, const int*,
               const int* intmat, const int* esuel, int* mark, int* fmark, int* tmark,
               const int* icol, const int*, const int* coltet, const int*, const int* mfsup,
               int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup,
               const int* mneg, int* nneg, int* lneg, const double* htar2, const int* ivolonly,
               int* ierro) {
  *nneg = 0;
  if (*nesup > *mesup) {
    *ierro = kInsCavityTooLarge;
    return;
  }
  const int stamp = ++*mark;
  for (int k = 0; k < *nesup; ++k) tmark[elsup[k] - 1] = stamp;
  for (int k = 0; k < *nfsup; ++k) fmark[fasup[k] - 1] = stamp;
  *ierro = 0;
  Scan s = make_scan(idebug, npoin, ipoi1, ibou1, coord, nnode, intmat, esuel, mark, tmark, fmark,
                     icol, coltet, mneg, nneg, lneg, mfsup, nfsup, fasup, htar2, ivolonly);
  const int ninit = *nesup;
  for (int k = 0; k < ninit; ++k) {
    const int ie = elsup[k];
    if (s.intmat(1, ie) <= 0) continue;
    *ierro = examine_faces(kInitial, s, ie);
    if (*ierro != 0) return;
    // The diagnostic mode would pause here for a key: a library does not wait on its
    // caller's standard input.
    if (*idebug == 1) (say(" nesup ") << *nesup << " nneg " << *nneg).write();
  }
}

void inccavvol(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
               const int* nnode, const int* npoin, const int* ipoi1, const int* ibou1,
               const double* coord, const int* nsurf, const int* blref, const int* nface,
               const int* nelem, const int* bface, const int* fsufa, const int* lfasu,
               const int* intmat, const int* esuel, int* mark, int* fmark, int* tmark,
               const int* colpoi, const int* coltet, const int* colfac, const int* mfsup,
               int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* ierro) {
  *ierro = 0;
  const int icol = insgeticol(niopt, iiopt, diopt);
  const int iblsrf = insgetiblsrf(niopt, iiopt, diopt);
  const double htar2 = insgethtar2(niopt, iiopt, diopt);
  const int ngwstp = insgetngwstp(niopt, iiopt, diopt);
  const int iblkel = insgetiblkel(niopt, iiopt, diopt);
  const int ivolonly = insgetivolonly(niopt, iiopt, diopt);
  const int idebug = insgetdebug(niopt, iiopt, diopt);
  const int mdomn = insgetmdomn(niopt, iiopt, diopt);

  if (mdomn == 0 && *ibou1 == 0) {
    for (int k = 1; k < *nesup; ++k)
      if (coltet[elsup[k] - 1] != coltet[elsup[0] - 1]) {
        *ierro = kInsMixedDomains;
        return;
      }
  }

  // The negative-face list is per-thread work storage: the operator runs on worker threads
  // too, and 1.2 MB is no size for a worker's stack. A broken database raises an exit while
  // it is lent, hence the guard.
  dravik::run_entry([&] {
    dravik::WorkLease<NegativeFaces> lease(2 * static_cast<std::size_t>(kMneg));
    int* lneg = lease.data();
    const int mneg = kMneg;
    int nneg = 0;
    getnegfac(&idebug, ndimn, nnode, npoin, coord, ipoi1, ibou1, &iblsrf, nsurf, blref, nface,
              nelem, bface, fsufa, lfasu, intmat, esuel, mark, fmark, tmark, &icol, colpoi, coltet,
              colfac, mfsup, nfsup, fasup, mesup, nesup, elsup, &mneg, &nneg, lneg, &htar2,
              &ivolonly, ierro);
    if (*ierro != 0 || nneg == 0) return;
    if (iblkel == 1 || ngwstp <= 0) {
      *ierro = kInsGrowthForbidden;
      return;
    }
    Scan s = make_scan(&idebug, npoin, ipoi1, ibou1, coord, nnode, intmat, esuel, mark, tmark,
                       fmark, &icol, coltet, &mneg, &nneg, lneg, mfsup, nfsup, fasup, &htar2,
                       &ivolonly);
    int first = 1, last = nneg, levels = 0;
    for (;;) {
      for (int k = first; k <= last; ++k) {
        const int n = s.esuel(s.lneg(2, k), s.lneg(1, k));
        if (n < 0) {
          *ierro = kInsBoundaryNegFace;
          return;
        }
        *ierro = add_tet(s, n, *mesup, nesup, elsup);
        if (*ierro != 0) return;
      }
      ++levels;
      if (nneg == last) return;
      if (levels > ngwstp) {
        *ierro = kInsTooManyLevels;
        return;
      }
      first = last + 1;
      last = nneg;
    }
  });
}

int chkitfielem(const int*, const int* mark, const int* tmark, const int* iele0,
                const int* iele1) {
  auto inside = [&](int e) { return e > 0 && tmark[e - 1] == *mark; };
  if (*iele1 == 0) return *iele0;
  if (*iele0 == 0 || !inside(*iele0)) return *iele1;
  return inside(*iele1) ? 0 : *iele0;
}

}  // extern "C"
