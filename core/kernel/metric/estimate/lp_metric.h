/* The Lp-optimal metric of a Hessian field for a target complexity (or error level), with every
   size bounded by hmax and the anisotropy by an eigenvalue-ratio floor rmax. The scale is a
   fixed point, because holding sizes at hmax changes the complexity a scale yields. Volume
   variant: vertex Hessians weighted by vertex volumes. Surface variant: Hessians projected on
   the plane of each boundary triangle, optimised per triangle and averaged to the vertices in
   the log-Euclidean way. Hessians and metrics packed (h11 h12 h13 h22 h23 h33), 6 a vertex.

   A ratio of Hessian to optimal eigenvalue that is not a number (a null Hessian with rmax = 0,
   or non-finite input) ends the run with the invalid-metric exit (11). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Kernel entries, every argument by address; ierro is the result of the builders below. */
void kr_setlpmet(const int* nbrVer, const double* Vol, const double* hes, double* Met,
                 const double* lp, const double* cmp, const double* err, const double* rmax,
                 const double* hmax, int* ierro);
void kr_setlpmetsrf(const int* nbrVer, const int* nbrTri, const double* srfTri,
                    const double* norTri, const int* Tri, const int* TriRef, const double* hes,
                    double* Met, const double* lp, const double* cmp, const double* err,
                    const double* rmax, const double* hmax, int* ierro);

/* Met(6, NbrVer) from hes(6, NbrVer). lp >= 1: the Lp estimate, below 1: L-infinity. cmp > 0
   targets a complexity, else err > 0 an error; neither returns 1 with Met untouched, 0
   otherwise. */
int dravik_LpMetricNew3(int NbrVer, const double* Vol, const double* hes, double* Met, double lp,
                        double cmp, double err, double rmax, double hmax);
/* The same over the NbrTri triangles Tri(4, *) of areas SrfTri and unit normals NorTri(3, *);
   a triangle whose first vertex is not positive is skipped, a vertex on no triangle gets the
   unit metric. TriRef is not read. */
int dravik_LpMetricNewSurf(int NbrVer, int NbrTri, const double* SrfTri, const double* NorTri,
                           const int* Tri, const int* TriRef, const double* hes, double* Met,
                           double lp, double cmp, double err, double rmax, double hmax);

/* Optimal unscaled eigenvalues of one vertex (3) or triangle (2) from the absolute Hessian
   eigenvalues, each raised to rmax times the largest (lbdmax when the largest is null);
   returns their product. */
double NormHes3(double* EigOpt, const double* EigVal, double lbdmax, double rmax, double lppow);
double NormHes(double* EigOpt, const double* EigVal, double lbdmax, double rmax, double lppow);
/* Holds at hmax (EigMin = 1/hmax^2 at scale alpha) the directions that would pass it and
   recomputes the free ones, in place on EigOpt. */
void CorMetSize(const double* EigVal, double* EigOpt, double alpha, double EigMin, double lppow);
void CorMetSize2(const double* EigVal, double* EigOpt, double alpha, double EigMin, double lppow);

#ifdef __cplusplus
}
#endif
