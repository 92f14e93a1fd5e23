// Validity of the Jacobian of a curved element by subdivision of its Bezier polynomial. A
// polynomial given by its coefficients (edge: entry m for (deg - m, m); triangle and
// tetrahedron: posTri and posTet order) is split into pieces, each the same polynomial written
// over a part of the element, until every piece has positive coefficients (valid), a piece has
// a non-positive vertex value (invalid) or the depth runs out (invalid: the test is
// conservative). Results: > 0 valid (the smallest minimum kept), -30000 invalid.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

double CheckJacobianOnEdge(double* N, int JacDeg, int depth, double u, double v);
double CheckJacobianOnTriangle(int nbrSub, double* N, int JacDeg, double u, double v, double w,
                               int depth);
double CheckJacobianOnTetra(int nbrSub, double* N, int JacDeg, double u, double v, double w,
                            double t, int depth);

/* One new array (malloc; the caller frees it) with the pieces one after another, each a whole
   coefficient array of degree deg, stored through NSub / solSub; nothing (a null pointer and a
   printed line) for deg < 1, an unknown piece count or a split point within 1e-6 of the
   element's boundary. The edge is split at weights (u, v) on its ends; the triangle in 3 (piece
   s replaces vertex s by the point) or 4 (the corner triangles and the middle one through the
   points where the lines from the vertices through the point meet the opposite edges); the
   tetrahedron in 4 or 8 likewise (the 8: the corner tetrahedra, then the four around the
   diagonal from the point of edge (0,1) to that of edge (2,3)). */
void SubdivideEdge(double* N, double** NSub, int deg, double u, double v);
void SubdivideTriangle(int nbrSub, double* sol, double** solSub, int deg, double u, double v,
                       double w);
void SubdivideTriangle3(double* N, double** NSub, int deg, double u, double v, double w);
void SubdivideTriangle4(double* N, double** NSub, int deg, double u, double v, double w);
void SubdivideTetra(int nbrSub, double* sol, double** solSub, int deg, double u, double v, double w,
                    double t);
void SubdivideTetra4(double* N, double** NSub, int deg, double u, double v, double w, double t);
void SubdivideTetra8(double* N, double** NSub, int deg, double u, double v, double w, double t);

/* u^n for any integer n. */
double powint(double u, int n);

#ifdef __cplusplus
}
#endif
