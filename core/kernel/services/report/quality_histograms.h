// Reports of the tetrahedra of a mesh on standard output: extremes with their element, average
// and a 19-row histogram of the normalised quality (the regular tetrahedron scores 1) or of the
// volume ratio to the face neighbours. The raw qualities come from qualtet (12 sqrt 3 for the
// regular tetrahedron). Kernel routines: every argument by address, intmat(4,*), dead slots
// (intmat(1,ie) <= 0) skipped; nothing is printed when no slot is taken.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void histelmqua(const int* npoin, const int* nelem, const double* coord, const double* qelem,
                const int* intmat);
/* Over the tetrahedra with tmark(ie) = mark. When nelem >= 1, rstat(1..min(nstat,5)) gets the
   average, the maximum, the row-1 percentage, the smallest height sqrt|helem| (1e15 for none)
   and the smallest velem (1e30 for none). */
void histelmquamrk(const int* npoin, const int* nelem, const double* coord, const double* velem,
                   const double* qelem, const double* helem, const int* intmat, const int* mark,
                   const int* tmark, const int* nstat, double* rstat);
/* Over the tetrahedra with a vertex on the boundary (lpoib != 0). */
void histelmquaint(const int* npoin, const int* nelem, const double* coord, const int* lpoib,
                   const double* qelem, const int* intmat);
/* Largest over smallest velem of each tetrahedron and its neighbours (esuel(4,*) > 0), over the
   tetrahedra with at least one neighbour. */
void histelmvol(const int* nelem, const int* intmat, const int* esuel, const double* velem);

#ifdef __cplusplus
}
#endif
