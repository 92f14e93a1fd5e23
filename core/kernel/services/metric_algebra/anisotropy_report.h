// How anisotropic a set of metrics is (one a tetrahedron, typically): the ratio of the largest
// to the smallest size and the quotient h_max h_mid / h_min^2 of each, their range and mean,
// histograms on standard output and, when asked, as LaTeX tables in "ratio.tex".
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* metEnt(6, nbrEnt) packed metrics. Histograms are printed when v > 4; "ratio.tex" is written
   when save >= 1. Returns 0, or -1 when the file could not be created or written (reported).
   A metric with a non-positive eigenvalue ends the run with code 11 before anything is
   written. */
int dravik_metricratio(int v, int save, int nbrEnt, const double* metEnt);

#ifdef __cplusplus
}
#endif
