// Corrections of recovered Hessians (and gradients) at boundary vertices, where the recovery
// stencils are one-sided: averages of the neighbours' values, front by front from the
// interior outwards; and the plain vertex-gradient recovery. Kernel routines: every argument
// by address, arrays 1-based and column-major (intmat(4,*), inpoed(2,*), bface(4,*),
// grads(3,*), d2dep(6,*)).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces the Hessians of the boundary vertices of the live tetrahedra, when the mesh has an
   interior vertex, by front averages of their neighbours' Hessians from the interior outwards
   (at most 50 passes; a vertex not reached keeps a zero Hessian); with
   imap = 1 each contribution is turned so that the gradient directions agree. d0dep and
   d2dea are work (front flags and counters). */
void hessrbdry(const int* imap, const int* ndimn, const int* nelem, const int* npoin,
               const int* nedge, const int* nface, const int* intmat, const int* inpoed,
               const int* bface, const double* coord, const double* unkno, const int* lpoib,
               const double* grads, double* d2dep, double* d0dep, double* d2dea);
/* grads = the volume-weighted mean of the element gradients around each vertex; d0dep = the
   reciprocal of the vertex's volume sum (0 where there is none). */
void gradrcvy(const int* ndimn, const int* nelem, const int* npoin, const int* nface,
              const int* intmat, const int* bface, const double* coord, const double* unkno,
              double* grads, double* d0dep);
/* Earlier front correction seeded by every vertex of the live boundary triangles. */
void hessbrdy(const int* npoin, const int* nelem, const int* nedge, const int* nface,
              const int* intmat, const int* inpoed, const int* bface, double* d2dep, double* d0dep,
              double* d2dea);
/* Front correction of gradients: imet 1 rebuilds every boundary vertex's gradient, imet 2
   only the short ones of boundary vertices (the others are normalised). An unknown imet ends
   the run with the usage exit (15), a null gradient inside the volume with the error exit
   (4). */
void gradcorr(const int* imet, const int* ndimn, const int* nelem, const int* npoin,
              const int* nface, const int* nedge, const int* intmat, const int* bface,
              const int* inpoed, const int* lpoib, const double* coord, double* grads,
              double* d0dep, double* d2dea);
/* v(3) = the packed 2-D Hessian (h11, h12, h22) of -exp(-lambda (r - 1)), r = |(x, y)|. */
void ana_hessian(const double* lambda, const double* x, const double* y, double* v);

#ifdef __cplusplus
}

namespace dravik::detail {
// hessrbdry's front. every: all boundary vertices of the live tetrahedra are rebuilt; else those
// of the tetrahedra that also hold an interior vertex and those within two tetrahedra of them,
// the others keeping their Hessians and feeding the front as interior vertices do, and a vertex
// whose front average is more than ten times larger or smaller (in norm) than its own keeps
// its own.
void rebuild_boundary_hessians(int imap, bool every, int nelem, int npoin, int nedge,
                               const int* intmat, const int* inpoed, const int* lpoib,
                               const double* grads, double* d2dep, double* d0dep, double* d2dea);
}  // namespace dravik::detail
#endif
