// Control coefficients and quality of the curved quadratic (P2) triangle and tetrahedron:
// Lagrange nodes to Bezier control points, the Jacobian and Frobenius coefficients from the
// shipped quadratic tables, and the isotropic quality of one P2 triangle. Node order: vertices,
// then the nodes of edges (0,1), (1,2), (2,0) (tetrahedron: then (0,3), (1,3), (2,3)).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Control points in the same node order: the edge control point of edge (a, b) with node M is
   2M - A/2 - B/2. Dim coordinates per node, node after node. */
void P2TriangleLagrangeToBezier(int Dim, const double* CrdLag, double* CrdBez);
void P2TetrahedronLagrangeToBezier(int Dim, const double* CrdLag, double* CrdBez);

/* N zeroed, then the 6 (triangle, planar) or 20 (tetrahedron) Jacobian coefficients, the 6
   Frobenius coefficients, or those in the metric Met (m11 m12 m13 m22 m23 m33), all in posTri /
   posTet order. */
void ComputeP2TriangleControlCoefficients(const double (*BezCrd)[3], double* N);
void ComputeP2TetraControlCoefficients(const double (*BezCrd)[3], double* N);
void compute_p2_triangle_froebenius_coefficients(const double (*BezCrd)[3], double* N);
void compute_p2_triangle_froebenius_coefficients_aniso(const double (*BezCrd)[3], const double* Met,
                                                       double* N);

/* val = largest Frobenius coefficient / smallest planar Jacobian coefficient / (2 sqrt 3): 1 for
   the straight equilateral triangle, larger is worse, negative when inverted. Crd holds points
   of three coordinates, node n at Crd[n-1]; Tri the vertices, P2Tri the edge nodes. */
void kr_quality_p2tri(const double (*Crd)[3], const int* Tri, const int* P2Tri, double* val);

#ifdef __cplusplus
}

namespace dravik::detail {

// LagCrd/BezCrd of the P2 triangle Tri, P2Tri of Crd (1-based node numbers).
void gather_p2_triangle(const double (*Crd)[3], const int* Tri, const int* P2Tri,
                        double LagCrd[6][3], double BezCrd[6][3]);

}  // namespace dravik::detail
#endif
