// Small measures shared by the metric code and the passes: dual-cell volumes, boxes of the live
// mesh, face and tetrahedron normals, surface metric densities, a tangent renormalisation of
// surface metrics, a tetrahedron mapped into the frame of a gradient, and a profile (skyline)
// Cholesky factorisation. Kernel routines: every argument by address, arrays 1-based and
// column-major, metrics packed (m11 m12 m13 m22 m23 m33).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* (P4 - P1).((P2 - P1) x (P3 - P1)) of the tetrahedron intmat(1:4), six times its signed
   volume; 0 for a deleted one. */
double fvoltet(const int* ndimn, const int* npoin, const double* coord, const int* intmat);
/* d0dep(ip) = a quarter of the volume of every live tetrahedron around ip. */
void kr_fvvolcell(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                  const double* coord, const int* intmat, double* d0dep);

/* bb = (xmin, xmax, ymin, ymax, zmin, zmax) of the vertices of live tetrahedra and live boundary
   faces (stamped in pmark with the incremented mark); all 0 when nothing is stamped. */
void getbbcon(const int* ndimn, const int* npoin, const int* nface, const int* nelem,
              const double* coord, const int* bface, const int* intmat, int* mark, int* pmark,
              double* bb);

/* nor = (P2 - P1) x (P3 - P1), not normalised; air = 0. */
void nortri3(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
             const int* bface, double* air, double* nor);
/* Unit face normals lnorm(3,4) (face i opposite vertex i) from the edge vectors ledge(3,6); a
   null normal stays null. */
void gettetnrmunit(double* lnorm, const double* ledge);
/* Edge vectors ledge(3,6) of the tetrahedron is(1:4) with its vertices turned into the frame of
   the gradient at local vertex iploc, and the turned gradients gsol(3,4). */
void gettetedgmap(const int* iploc, double* ledge, const int* is, const int* npoin,
                  const double* coord, const double* grads, double* gsol);

/* Sum of airpo(i) sqrt|det| of met(:,i) restricted to the tangent plane of norpo(:,i). */
double metdenscad(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                  const double* coord, const double* met, const double* norpo, const double* airpo);
/* Multiplies the two tangential eigenvalues of every surface point's metric by alpha; the
   normal direction keeps its quadratic value. */
void nrmdenssurf(const int* ndimn, const int* nnode, const int* nnmet, const int* nconi,
                 const int* nconr, const int* npoin, const int* nboun, const int* nface,
                 const double* coord, const int* bconi, const double* bconr, double* met,
                 const int* bface, const int* lfasu, const int* nfref, const int* lfref,
                 const double* alpha);

/* The adaptation loops' efficiency-index hook: it changes nothing. */
void geteffidx(const int* nopt, const int* iopt, const int* ndimn, const int* nnode,
               const int* npoin, const int* nelem, const int* nface, const double* coord,
               const int* intmat, const int* esuel, const int* bface, const int* fsufa,
               const int* lfasu, const int* nsurf, const int* tagsrf, const int* nboun,
               const int* nconi, const int* nconr, const int* bconi, const double* bconr,
               const int* lpoib, const int* nlayer, const int* iblmet, const int* colpoi,
               const int* coltet, const double* met, const int* lpoin, const int* pmark,
               const int* fmark, const int* tmark, const int* mark, const int* medge,
               const int* inpoed, const int* ledge, const int* lhelp, const int* ierro,
               const double* efidx, const double* efidv, const double* efids);

/* Profile Cholesky of a symmetric positive definite matrix: column j holds nz(j) entries from
   its first non-zero row down to the diagonal, the columns one after the other in a. dpstrf
   factorises in place (info = j at a non-positive pivot j); dpstrs solves A X = B, b(ldb, nrhs)
   overwritten by X. */
void dpstrf(const int* n, const int* nnz, const int* nz, double* a, int* info);
void dpstrs(const int* n, const int* nnz, const int* nz, const int* nrhs, const double* a,
            double* b, const int* ldb, int* info);

#ifdef __cplusplus
}
#endif
