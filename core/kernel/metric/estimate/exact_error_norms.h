// Exact-error norms of complex time-harmonic elastic displacements on a triangulated unit
// sphere: the pressurised spherical cavity and the plane compressional wave scattered by a
// traction-free cavity, with the triangle quadrature rules, the Legendre polynomials and the
// Bessel functions of fractional order they need. Kernel routines: every argument by address,
// arrays 1-based; displacements unkno(6,*) as (Re ux, Im ux, Re uy, Im uy, Re uz, Im uz).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The symmetric rule of ngauss = 3, 7 or 13 points: barycentric gauss_pts(3, mgauss) and
   weights summing to 1; any other ngauss leaves both untouched. */
void kr_gausstri(const int* ngauss, const int* mgauss, double* gauss_pts, double* gauss_weights);
/* The radial wall displacement of the cavity under unit pressure. */
_Complex double kr_uexact(const double* kp, const double* mu, const double* ks);
/* aface = the face areas; int_error(1:3) = the squared L2 errors of the x, y, z displacements
   against the pressurised-cavity solution (boundary-point normals bconr(3:5, lpoib(v))). */
void kr_cavexact(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* npoin, const int* nboun, const int* nface, const double* coord,
                 const int* lpoib, const int* bconi, const double* bconr, const double* unkno,
                 const int* bface, const int* lfasu, double* aface, double* int_error);
/* As kr_cavexact for the interpolation error of the plane-wave solution; int_error(4) is the
   error of the displacement's magnitude. unkno is not read. */
void kr_plaexact(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* npoin, const int* nboun, const int* nface, const double* coord,
                 const int* lpoib, const int* bconi, const double* bconr, const double* unkno,
                 const int* bface, const int* lfasu, double* aface, double* int_error);
/* The differences of two fields unkn0 - unkno on the same surface. */
void kr_caverror(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* npoin, const int* nboun, const int* nface, const double* coord,
                 const int* lpoib, const int* bconi, const double* bconr, const int* npoi0,
                 const double* unkno, const double* unkn0, const int* bface, const int* lfasu,
                 double* aface, double* int_error);
/* u_anal(6): the plane-wave displacement at the wall point coor(3) of the unit cavity. */
void anal_cavity(const double* coor, const double* ks, const double* kp, double* u_anal);
/* The Legendre polynomial P_n(x), n >= 0 (1 for a negative n). */
double pl(const double* x, const int* n);
/* J and J + iY of order l + alpha at x (0 outside the range of rjbesl, l in 0..999). */
double besselj(const int* l, const double* alpha, const double* x);
_Complex double besselh(const int* l, const double* alpha, const double* x);
/* b(1:nb) = J of orders alpha .. alpha + nb - 1 at x, 0 <= alpha < 1, 0 <= x <= 1e4; ncalc =
   nb, or min(nb, 0) - 1 with b(1) = 0 for arguments out of range. */
void rjbesl(const double* x, const double* alpha, const int* nb, double* b, int* ncalc);
/* by(1:nb) = Y of the same orders at 0 < x < 1e8; ncalc as rjbesl, or the number of values
   computed before one would exceed 1.79e308. */
void rybesl(const double* x, const double* alpha, const int* nb, double* by, int* ncalc);

#ifdef __cplusplus
}
#endif
