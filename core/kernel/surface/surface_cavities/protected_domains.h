// Whether a cavity reaches into a volume domain that must not be remeshed (a boundary layer,
// a frozen region): tagvol(icol) = 1 marks the colours that may change. Kernel routines:
// arguments by address, arrays 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* -1 when a tetrahedron elsup(1:nesup) lies in a protected domain, else 0 (also for an empty
   list). A colour coltet(ie) outside 1..ndomn names no remeshable domain: protected. */
int rejectbl(const int* ndomn, const int* tagvol, const int* nnode, const int* nelem,
             const int* nesup, const int* elsup, const int* coltet);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace dravik::kernel {

// True when tetrahedron ie (0 or less: none) may be changed: absent, or of a colour tagged 1.
inline bool remeshable_tet(int ndomn, const int* tagvol, const int* coltet, int ie) {
  if (ie < 1) return true;
  const int icol = coltet[ie - 1];
  return icol >= 1 && icol <= ndomn && tagvol[icol - 1] == 1;
}

}  // namespace dravik::kernel
#endif
