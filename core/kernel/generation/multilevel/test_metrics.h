// Test metric fields of controlled anisotropy derived from a vertex metric met(6, npoin): the
// largest size of every vertex divided (series 1) or multiplied (series 2) by k = 2..10, the
// other two sizes kept. Kernel routine, every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Writes "met1.2.solb" ... "met1.10.solb" (largest size / k) and "met2.solb" ...
   "met10.solb" (largest size * k) in the working folder; met is not changed. A file that
   cannot be written ends the run with code 14. */
void anisofy(const int* npoin, const double* met);

#ifdef __cplusplus
}
#endif
