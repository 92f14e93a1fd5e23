// The face scan of the volume cavity growths (the cavity operator's and the swaps'): the four
// faces of a cavity tetrahedron, seen from the point the cavity will be joined to. Boundary
// triangles join the cavity's face list; a face to a tetrahedron outside the cavity is judged,
// and a face that would make no valid tetrahedron with the point is a negative face, through
// which the cavity grows. What makes a face acceptable is the judge's business:
//   judge.boundary(face): 0, or the code that refuses the cavity (asked only when the point is
//     interior or the volume-only switch is on, and the triangle does not hold the point);
//   judge.inner(ie, n, face, initial): 0 accepted, kFaceNegative, or a refusing code.
#pragma once

#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace dravik::cavity {

inline constexpr int kFaceNegative = -1;

// The lists and stamps one growth works on.
struct FaceScan {
  int apex, nbou1, icol, ivoly;
  DynTable<const int> intmat, esuel;
  int mark;
  int *tmark, *fmark;
  const int* coltet;
  int mneg;
  int* nneg;
  Table<int, 2> lneg;  // negative faces (tetrahedron, local face)
  int mfsup;
  int* nfsup;
  int* fasup;
  // The explicit-argument form: every boundary triangle reached must be seen by the point,
  // one that holds it is not.
  bool every_boundary = false;
};

// The scan over the caller's arrays (every argument by address, as the kernel hands them).
inline FaceScan face_scan(const int* apex, const int* nbou1, const int* icol, const int* ivoly,
                          const int* nnode, const int* intmat, const int* esuel, const int* mark,
                          int* tmark, int* fmark, const int* coltet, const int* mneg, int* nneg,
                          int* lneg, const int* mfsup, int* nfsup, int* fasup) {
  return FaceScan{*apex,
                  *nbou1,
                  *icol,
                  *ivoly,
                  table(intmat, *nnode),
                  table(esuel, *nnode),
                  *mark,
                  tmark,
                  fmark,
                  coltet,
                  *mneg,
                  nneg,
                  table<2>(lneg),
                  *mfsup,
                  nfsup,
                  fasup};
}

// A zero neighbour entry: the database is broken and nothing sound can follow.
[[noreturn]] inline void invalid_database(const FaceScan& s, int ie) {
  using detail::say;
  say("  ## ERROR: ADDFACE: INVALID DATA BASE ").write();
  auto tet = say("  TET ") << ie << " = [";
  for (int j = 1; j <= 4; ++j) tet << s.intmat(j, ie);
  (tet << "]").write();
  auto voi = say("  VOI ") << ie << " = [";
  for (int j = 1; j <= 4; ++j) voi << s.esuel(j, ie);
  (voi << "]").write();
  std::fflush(stdout);
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// The faces 1..4 of tetrahedron ie (initial: one of the cavity's first tetrahedra); the code
// of the first failure, 0 when none.
template <class Judge>
int examine_faces(bool initial, FaceScan& s, int ie, Judge& judge) {
  const bool see_boundary = s.every_boundary || s.nbou1 == 0 || s.ivoly > 0;
  for (int ifac = 1; ifac <= 4; ++ifac) {
    int face[3];
    bool holds_apex = false;
    for (int v = 0; v < 3; ++v) {
      face[v] = s.intmat(kernel::lnofa[ifac - 1][v], ie);
      holds_apex |= face[v] == s.apex;
    }
    const int n = s.esuel(ifac, ie);
    if (n == 0) invalid_database(s, ie);
    if (n < 0) {
      const int f = -n;
      if (s.fmark[f - 1] == s.mark) continue;
      if (s.every_boundary && holds_apex) return kInsHiddenBoundary;
      if (see_boundary && !holds_apex)
        if (const int code = judge.boundary(face)) return code;
      s.fmark[f - 1] = s.mark;
      if (*s.nfsup >= s.mfsup) return initial ? kInsInitialFacesFull : kInsGrowthFacesFull;
      s.fasup[(*s.nfsup)++] = f;
      continue;
    }
    if (s.tmark[n - 1] == s.mark || holds_apex) continue;
    const int verdict = judge.inner(ie, n, face, initial);
    if (verdict == 0) continue;
    if (verdict != kFaceNegative) return verdict;
    if (s.coltet[ie - 1] != s.coltet[n - 1]) {
      if (initial && s.icol != 0) return kInsInitialColour;
      if (!initial && s.icol == 1) return kInsGrowthColour;
    }
    if (*s.nneg >= s.mneg) {
      const char* initial_line = s.every_boundary ? "  ## ERROR: ADDFACE0S: INCREASE MENEG "
                                                  : "  ## ERROR: ADDFACE0: INCREASE MENEG ";
      (detail::say(initial ? initial_line : "  ## ERROR: ADDFACE: INCREASE MENEG ") << s.mneg)
          .write();
      detail::say("  RE-COMPILATION NEEDED ").write();
      return kInsCavityTooLarge;
    }
    ++*s.nneg;
    s.lneg(1, *s.nneg) = ie;
    s.lneg(2, *s.nneg) = ifac;
  }
  return 0;
}

// Adds tetrahedron ie to the cavity (nothing when it is in already or deleted) once its faces
// pass; it keeps its stamp when elsup is full.
template <class Judge>
int add_tet(FaceScan& s, int ie, int mesup, int* nesup, int* elsup, Judge& judge) {
  if (s.tmark[ie - 1] == s.mark || s.intmat(1, ie) <= 0) return 0;
  if (const int code = examine_faces(false, s, ie, judge)) return code;
  s.tmark[ie - 1] = s.mark;
  if (*nesup >= mesup) return kInsGrowthTetsFull;
  elsup[(*nesup)++] = ie;
  return 0;
}

// The growth steps after the first pass: each adds the tetrahedra beyond the negative faces
// the step before recorded; it ends after a step that records none, or fails after ngwstp + 1.
template <class Judge>
int grow_levels(FaceScan& s, int ngwstp, int mesup, int* nesup, int* elsup, Judge& judge) {
  int first = 1, last = *s.nneg;
  for (int step = 1;; ++step) {
    for (int k = first; k <= last; ++k) {
      const int n = s.esuel(s.lneg(2, k), s.lneg(1, k));
      if (n <= 0) return kInsBoundaryNegFace;
      if (const int code = add_tet(s, n, mesup, nesup, elsup, judge)) return code;
    }
    if (*s.nneg == last) return 0;
    if (step > ngwstp) return kInsTooManyLevels;
    first = last + 1;
    last = *s.nneg;
  }
}

}  // namespace dravik::cavity
