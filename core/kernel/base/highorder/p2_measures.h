// Measures of a curved P2 triangle of the second-order surface path: the Bezier coefficients of
// its Jacobian determinant (valid when all are positive) with their derivatives in the edge
// control points, its signed curved area, its area in a metric, and its anisotropic shape
// quality in the log-interpolated metric (1 for a triangle equilateral in the metric, larger is
// worse). Plane coordinates; met(6, .) holds one metric per point (plane part m11, m12, m22 at
// entries 1, 2, 4, or its logarithm when ilog >= 1). Every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* vjacl = (J200, J020, J002, J110, J011, J101) from the control points. */
void p2_jacob_coefs2d0(const double* cobz200, const double* cobz020, const double* cobz002,
                       const double* cobz110, const double* cobz011, const double* cobz101,
                       double* vjacl);
/* The same for face iface; ilag >= 1 reads its edge nodes as Lagrange nodes. */
void p2_jacob_coefs2d(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                      const int* nface, const double* coord, const int* bface, const int* bfaho,
                      const int* iface, const int* ilag, double* vjacl);
/* vjacl, and gjacl(k, m, a) = dJa / d(coordinate k of edge control point m) for each m whose
   lddl(m) > 0; the entries of the other points are left as they are. */
void p2_jacob_coefs2d_deriv(const double* bez200, const double* bez020, const double* bez002,
                            const double* bez110, const double* bez011, const double* bez101,
                            const int* lddl, double* vjacl, double* gjacl);
/* Signed curved area: of the control points, of face iface (Lagrange nodes; 0 when deleted). */
double p2_triarea0(const double* bez200, const double* bez020, const double* bez002,
                   const double* bez110, const double* bez011, const double* bez101);
double p2_triarea(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                  const int* nface, const double* coord, const int* bface, const int* bfaho,
                  const int* iface);
/* Area in the log-Euclidean mean of the six nodal metrics, and in the metric interpolated over
   the nquad lattice. A singular metric ends the run (code 11). */
double p2_triarea_mp0(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                      const int* nface, const int* bface, const int* bfaho, const double* coord,
                      const double* met, const int* iface);
double p2_triarea_mp2(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                      const int* nface, const int* bface, const int* bfaho, const double* coord,
                      const double* met, const int* iface, const int* nquad);
/* Anisotropic quality over the nquad lattice: the largest pointwise quality (inorm < 1) or a
   p-norm (p = inorm) of the ratios (iprod >= 1) or of numerator and denominator apart. A face
   deleted, out of range or with a Jacobian coefficient below machine epsilon gives 1e30/(2
   sqrt 3); a singular metric ends the run (code 11). */
double p2_triqualaniso(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                       const int* nface, const int* bface, const int* bfaho, const double* coord,
                       const double* met, const int* iface, const int* ilag, const int* ilog,
                       const int* inorm, const int* iprod, const int* nquad);

#ifdef __cplusplus
}
#endif
