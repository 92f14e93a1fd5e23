// The Delaunay criterion in a Riemannian metric: the circumsphere of a tetrahedron measured
// in a metric, the in-sphere tests the cavity growths use, and checks of the empty-sphere
// property over a mesh. Metrics are packed (m11 m12 m13 m22 m23 m33); every argument by
// address. The tests divide by the determinant of the tetrahedron: callers pass tetrahedra of
// positive volume.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Circumcentre cani and squared circumradius rani of tetrahedron intmat(1..4) in metric metp.
   coop is not read. */
void delmeas(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
             const double* coop, const double* metp, const int* intmat, double* cani, double* rani);

/* insert: coop lies inside (or on) the circumsphere of intmat, measured in the sum of metp and
   the four vertex metrics. */
void delcrit(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
             const double* met, const double* coop, const double* metp, const int* intmat,
             int* insert);

/* The same test in the unit metric, strictly inside: a point on the sphere is outside. met and
   metp are not read. */
void delcritiso(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
                const double* met, const double* coop, const double* metp, const int* intmat,
                int* insert);

/* delcrit that also returns the squared ratio crit, the circumsphere (cani, rani) and the
   summed metric mets. */
void delcritfull(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
                 const double* met, const double* coop, const double* metp, const int* intmat,
                 double* crit, double* cani, double* rani, double* mets, int* insert);

/* Counts, in the unit metric, the neighbour vertices that lie well inside (ratio <= 0.95) the
   circumsphere of a live tetrahedron, once from each side, and prints the report. Writes no
   argument. */
void kr_delchk(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const int* nelem, const double* coord, const double* met, const int* lpoib,
               const int* intmat, const int* esuel, const int* bface, const int* fsufa,
               const int* lfasu, const int* mark, const int* pmark, const int* fmark,
               const int* tmark, int* ierro);

/* lndel(ie) = 1 for each tetrahedron iele0..iele1 with a neighbour vertex inside its unit-metric
   circumsphere (squared ratio <= 0.99999^2), else 0. */
void kr_deltag(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const int* nelem, const double* coord, const double* met, const int* intmat,
               const int* esuel, const int* iele0, const int* iele1, int* lndel, int* ierro);

/* mettre: vertex p inside or on the circumsphere of simp(1..4) in the mean of the five metrics
   poids(6, .); coordinates coor(3, .). */
void criani(const int* npoin, const int* p, const int* simp, const double* coor,
            const double* poids, int* mettre);

#ifdef __cplusplus
}
#endif
