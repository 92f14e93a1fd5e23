// Kernel-callable readers of metric files: one SolAtVertices section whose lines hold a
// symmetric tensor (11 21 22 31 32 33; 2D 11 21 22), stored into the kernel's metric rows
// met(6, mpoin) as m11 m12 m13 m22 m23 m33 (2D in slots 1, 2 and 4). Every argument by
// address, the length of a name passed as a value last; ok = 1 when the metric was read.
//
// A line that cannot be read or a component that is not a finite number fails the read
// (ok = 0): the caller decides whether the run ends (the mesh input ends it with code 11).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The file named by the first word of "dravik.inp.file"; exactly mpoin lines. */
void zmfreadmet(const int* ndimn, int* mpoin, double* met, int* ok);
/* The same file, any line count up to mpoin: the first rows only. */
void zmfreadmetsurf(const int* ndimn, int* mpoin, double* met, int* ok);
/* The file name + ".solb"; exactly mpoin lines. */
void zmfreadmetname(const char* name, const int* ndimn, int* mpoin, double* met, int* ok, int len);
/* The file name as given; exactly mpoin lines. */
void zmfreadmet2(const char* name, int* ndimn, int* mpoin, double* met, int* ok, int len);
/* The file name, completed with ".sol" or ".solb" when it has no ".sol"; an isotropic size h
   (type 1, becomes I / h^2) or a tensor; file vertex i fills row lpnew(i). */
void zmfreadmetname2(const char* name, int* ndimn, int* mpoin, int* lpnew, double* met, int* ok,
                     int len);
/* A three-dimensional tensor file beside the mesh `name` (NUL-terminated; len unused); file
   vertex i fills row lpoin(i). */
void zmfreadmet2full(const char* name, int* ndimn, int* mpoin, int* lpoin, double* met, int* ok,
                     int len);

#ifdef __cplusplus
}

#include <string>

namespace dravik::detail {

// The file name that "dravik.inp.file" in the working directory names (its first word).
// False, after "  ## ERROR: CANNOT OPEN FILE dravik.inp.file ", when it cannot be read; false
// without a message when the word is longer than a name may be.
bool redirected_name(std::string& name);

}  // namespace dravik::detail
#endif
