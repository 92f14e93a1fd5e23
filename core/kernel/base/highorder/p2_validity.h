// Validity of curved elements from the Bezier coefficients of their Jacobian: a non-positive
// vertex coefficient condemns the element; a negative coefficient elsewhere condemns it too,
// unless refine is 1, when the doubtful edge, face or element is settled by subdivision. The
// entries for one P2 triangle (planar test) or tetrahedron read points of three coordinates,
// node n at Crd[n-1].
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* 0 valid, 1 invalid. N holds the Jacobian coefficients of degree 2deg-2 (triangle) or 3deg-3
   (tetrahedron); Nedg (JacDeg+1) and Ntri ((JacDeg+1)(JacDeg+2)/2) are work arrays. */
int CheckTriangleValidity(int deg, double* N, double* Nedg, short refine);
int CheckTetraValidity(int deg, double* N, double* Nedg, double* Ntri, short refine);

/* val = 0 valid, 1 invalid for the P2 triangle Tri, P2Tri (edges (0,1), (1,2), (2,0)) or the
   P2 tetrahedron Tet, P2Tet (edges (0,1), (1,2), (2,0), (0,3), (1,3), (2,3)). */
void kr_checkval_p2tri(const double (*Crd)[3], const int* Tri, const int* P2Tri,
                       const short* refine, int* val);
void kr_checkval_p2tet(const double (*Crd)[3], const int* Tet, const int* P2Tet,
                       const short* refine, int* val);

#ifdef __cplusplus
}
#endif
