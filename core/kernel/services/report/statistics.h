// Size statistics of a metric field (the smallest size and the height target the remeshing
// passes aim at), the report of tetrahedra below that height, per-element diagnostics, and a
// tetrahedron quality in a field of full 3x3 matrices. Kernel routines: every argument by
// address, arrays 1-based; metrics packed (m11 m12 m13 m22 m23 m33) with stride nnmet.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* hmin: the smallest size over the vertices, hmsf over the boundary ones (lpoib != 0);
   htar = htsf: one fifth of the height of the regular tetrahedron of edge hmin. A field
   without a positive eigenvalue (or without a boundary vertex) ends the run with code 11,
   after two error lines. lpoin is not read. */
void statmetric2(const int* ndimn, const int* nnmet, const int* npoin, const int* lpoin,
                 const int* lpoib, const double* metric, double* hmin, double* htar, double* hmsf,
                 double* htsf);
/* Over the vertices with lpoin(ip) = ip: hmin, and htar the height of the regular
   tetrahedron of edge hmin. Same failure as statmetric2. */
void statmetric(const int* ndimn, const int* nnmet, const int* npoin, const int* lpoin,
                const double* metric, double* hmin, double* htar);
/* Prints, when iopt(71) > 0, the live tetrahedra iele0..iele1 whose squared height helem is
   below htar^2, split into constrained (four boundary vertices), attached to the boundary
   and interior ones. */
void statmesh(const int* nopt, const int* iopt, const int* ndimn, const int* nnode,
              const int* nnmet, const int* npoin, const int* nelem, const int* iele0,
              const int* iele1, const int* intmat, const double* coord, const int* lpoin,
              const int* lpoib, const double* metric, const double* velem, const double* helem,
              const double* htar, const int* idiag);
/* One tetrahedron intmat(1:4): ledge, lnorm, height and ierro as tetheight; edgle(6) the edge
   lengths in the metric, qangl(6) the product of the unit normals of the two faces at each
   edge (-cos of the dihedral angle), qface(4) the raw face qualities (criterion 1). */
void statelem(const int* ndimn, const int* nnmet, const int* npoin, const double* coord,
              const double* met, const int* intmat, double* ledge, double* lnorm, double* height,
              double* qangl, double* qface, double* edgle, int* ierro);
/* Prints the four heights of the tetrahedron intmat(1:4), and per edge its length in the
   metric and its dihedral angle in degrees. */
void eleminfo(const int* ndimn, const int* nnmet, const int* npoin, const double* coord,
              const double* met, const int* intmat, int* ierro);
/* Quality of the tetrahedron is(1:4) in the mean of the vertex matrices d2dep(3,3,*) (full,
   by columns), scaled so that the regular element scores 1; 1e9 when its volume in that
   matrix is not positive. */
double getelmqua(const int* npoin, const int* is, const double* coord, const double* d2dep);
/* From the edge vectors ledge(3,6) and the full matrix met(3,3): vmet the volume measure,
   hmet(6) the squared edge lengths, smet(4) the squared doubled face areas, all in met.
   lnrm is not read. A non-positive determinant is reported and its magnitude used. */
void getetgeoinfo(const double* ledge, const double* lnrm, const double* met, double* vmet,
                  double* hmet, double* smet);
/* x <- met x, met(3,3) by columns. */
void applymet(const double* met, double* x);
/* Determinant of mat(3,3). */
double getdet33(const double* mat);

#ifdef __cplusplus
}
#endif
