/* Periodic conditions between pairs of surfaces (or of lines): read from a text file into the
   mesh record's tables at mesh input, then handed over to the kernel's own tables.

   A condition is (ref1, ref2, type) in psrfi(3, .) with 6 reals in psrfr(6, .): type 1 a
   translation (tx, ty, tz); type 2 a rotation, the point (px, py, pz) and the unit axis times
   the angle in radians. Entry 1 of the per-reference row bsurf(4, .) holds the number of the
   condition the reference takes part in. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the file `name` (NUL-terminated; no further than len characters when len > 0): typp 1
   surface conditions, 0 line conditions; nsurf references, whose tables hold at most nsurf
   conditions. Lines "ref1 ref2 1 tx ty tz" and "ref1 ref2 2 px py pz ax ay az angle"
   (degrees); "#" starts a comment. npsrf = conditions defined; left as it was when the file
   does not open. */
void readperiosurfname(const char* name, int typp, int* nsurf, int* bsurf, int* npsrf, int* psrfi,
                       double* psrfr, int len);

/* The number of line (typp 0) or surface (typp 1) conditions of the record izor; 0 without a
   record. */
void getnumberofperiodiccdt(int64_t* izor, int* typp, int* npsrf);

/* Copies the record's per-reference rows and conditions into the caller's tables when its
   reference count equals nsurf and its conditions fit the npsrf the caller holds; else
   copies nothing. */
void getperiodiccdt(int64_t* izor, int* typp, int* nsurf, int* bsurf, int* npsrf, int* psrfi,
                    double* psrfr);

#ifdef __cplusplus
}
#endif
