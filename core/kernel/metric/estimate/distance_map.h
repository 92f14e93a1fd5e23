// Tools for solutions that vary mostly with the distance to a wall: vertex levels by edge
// distance from chosen surfaces, a Hessian from one-dimensional differences along the
// distance gradient, and directional finite differences at a vertex from the points where rays
// leave its ball. Kernel routines: every argument by address, arrays 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Levels by edges from the vertices of the faces of reference isurf: lhelp(v) (0 on the seed
   faces, -1 unreached), lfron the reached vertices in order, npfro their number. The vertex
   neighbours are lpsup(lhead(v) .. lhead(v+1)-1). */
void kro_votopolen(const int* ndimn, const int* nnode, const int* isurf, const int* npoin,
                   const int* nface, const int* bface, const int* lfasu, const double* coord,
                   const int* npoi1, const int* npsup, const int* lhead, const int* lpsup,
                   int* npfro, int* lhelp, int* lfron);
/* The same seeded by every face whose reference r has tagsrf(r) > 0 (r in 1..nsurf). */
void kro_votopolentag(const int* ndimn, const int* nnode, const int* nsurf, const int* tagsrf,
                      const int* npoin, const int* nface, const int* bface, const int* lfasu,
                      const double* coord, const int* npoi1, const int* npsup, const int* lhead,
                      const int* lpsup, int* npfro, int* lhelp, int* lfron);
/* At interior vertices whose solution gradient grads is within about 25.8 degrees of the
   distance gradient grapw: d2dep(nnmet, v) = d1 hespw(v) + d2 grapw grapw^T, d1 and d2 the
   first and second differences of unkno along the distance between the two points where the
   line along grapw leaves the ball. Other vertices are not written. base(v) receives a
   tetrahedron holding v, d2dea(v) the |cos| of the two gradients. */
void kro_mapdisthess(const int* ifun, const int* ndimn, const int* nnode, const int* nnmet,
                     const int* nconi, const int* nconr, const int* nelem, const int* npoin,
                     const int* nboun, const int* nface, const int* nedge, const double* coord,
                     const int* lpoib, const int* bconi, const double* bconr, const int* intmat,
                     const int* esuel, const int* bface, const int* lfasu, const int* inpoed,
                     const double* unkno, const double* grads, double* d2dep, double* unggp,
                     double* d0dep, double* d2dea, double* dobox, double* poids, int* base,
                     int* pmark, int* fmark, int* tmark, const double* dispw, const double* grapw,
                     const double* hespw);
/* First and second derivatives dfunkno(ndir, nesol), d2funkno(ndir, nesol) at vertex ip of the
   fields unkno(nesol, npoin) along the unit directions hdir(3, ndir), from the points where
   the rays leave the ball elsup(1..nesup) (local index of ip: ilsup). ierdir(k) = 1 when
   direction k has no crossing, more than two, or two on one side. ndir or nesol of 10 or more:
   ierro = 1. */
void kro_fdgradient(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                    const int* nesol, const double* coord, const double* unkno, const int* intmat,
                    const int* ip, const int* ndir, const double* hdir, int* ierdir,
                    double* dfunkno, double* d2funkno, const int* nesup, const int* elsup,
                    const int* ilsup, int* ierro);

#ifdef __cplusplus
}
#endif
