// Quality statistics of the region an optimisation works on: the report of its constrained
// tetrahedra, and four classes of tetrahedra with their extremes, averages, small heights and
// histograms of the normalised quality (the regular tetrahedron scores 1).
//
// Kernel routines: every argument by address, arrays 1-based, intmat(4, *), a tetrahedron
// alive while intmat(1, e) > 0.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The quality report (histelmquamrk) of the alive tetrahedra with tmark >= mark whose four
   vertices are fixed (iscst); they are stamped mark + 1 and mark goes up by one. rstat(nstat)
   receives the report's statistics. */
void consthistelmqua(const int* npoin, const int* nelem, const int* intmat, const int* coltet,
                     const int* esuel, const int* lpoib, int* mark, const int* pmark, int* tmark,
                     const double* coord, const double* velem, const double* qelem,
                     const double* helem, const int* nstat, double* rstat);

/* Classes of the alive tetrahedra: 1 marked (tmark >= mark) with a vertex that is not fixed
   (lpoib <= 0 and pmark < mark), 2 marked with four boundary vertices, 3 marked with four fixed
   vertices not all on the boundary, 4 not marked. istats: counts (1, 4, 5, 6 for classes 1 to
   4; 7 nelem), tetrahedra worse than the worst of class 2 (2) and 3 (3), heights below htar per
   class (8 to 11), histograms (18 to 93, 19 bins per class). rstats: minimum, average, maximum
   per class (1 to 12), smallest height per class (13 to 16), htar (17), percentages per bin (18
   to 93). An empty class reports zeros. Bins: (1,2], ..., (9,10], (10,100], ..., (1e10,1e20];
   a quality outside (1, 1e20] is in none. nstat < 93: nothing written. */
void opt_qualstatsmrk(const int* npoin, const int* nelem, const int* intmat, const int* lpoib,
                      const int* tmark, const int* pmark, const int* mark, const double* qelem,
                      const double* helem, const double* htar, const int* nstat, double* rstats,
                      int* istats);

#ifdef __cplusplus
}
#endif
