// The map of a curved second-order (P2) triangle or edge from its reference element: control
// points from mid-edge Lagrange nodes, points and derivatives from barycentric coordinates,
// quadratic Bernstein polynomials, barycentric sample points. Control points of a triangle are
// always in the order P200, P020, P002 (vertices), B110, B011, B101 (edges 1-2, 2-3, 3-1); the
// edge nodes of face f are bfaho(1..3, f) on edges (1,2), (2,3), (3,1). Every argument by address,
// arrays 1-based and by columns.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* crdbez(ndimw, 6): the control points of face iface from its Lagrange nodes; nothing for a
   deleted face (bface(1, iface) <= 0). Coordinates beyond ndimn are written as 0. */
void tritobez(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
              const int* nface, const int* bface, const int* bfaho, const double* coord,
              const int* ndimw, const int* iface, double* crdbez);
/* The quadratic Bernstein polynomial of six coefficients at (u, v, w): list in the control-point
   order (iorder > 0) or as (c002, c011, c020, c110, c101, c200) (iorder <= 0). */
double eval_polyp2(const double* list, const double* u, const double* v, const double* w,
                   const int* iorder);
/* Point coop(ndimw) of face iface at bary(3); edge nodes are Lagrange nodes when ilag >= 1,
   control points otherwise. evalp2nortopo also sets norp = (0, 0, 1) for ndimw = 2. */
void evalp2topo(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                const int* nface, const int* npoin, const double* coord, const int* bface,
                const int* bfaho, const int* iface, const int* ilag, const double* bary,
                double* coop);
void evalp2nortopo(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                   const int* nface, const int* npoin, const double* coord, const int* bface,
                   const int* bfaho, const int* iface, const int* ilag, const double* bary,
                   double* coop, double* norp);
/* Point of a Bezier triangle, and with its first and second derivatives in (u, v), w = 1-u-v. */
void evalp2geo(const int* ndimw, const double* bez200, const double* bez020, const double* bez002,
               const double* bez110, const double* bez011, const double* bez101, const double* bary,
               double* coop);
void evalp2deriv(const int* ndimw, const double* bez200, const double* bez020, const double* bez002,
                 const double* bez110, const double* bez011, const double* bez101,
                 const double* bary, double* coop, double* du, double* dv, double* duu, double* duv,
                 double* dvv);
/* Point, first and second derivative in u (v = 1 - u) of a Bezier edge. */
void evalp2derivedge(const int* ndimw, const double* bez200, const double* bez110,
                     const double* bez020, const double* bary, double* coop, double* du,
                     double* duu);
/* bary(3, nsamp): the largest regular lattice of n(n+1)/2 <= nsamp points, then random points.
   The random points are the same on every call. */
void genbarysample(const int* nsamp, double* bary);
/* Column c (c = offs, offs+1, ...) of arr(m, .) receives what column ord(c) + offs held, for the
   n columns offs .. offs+n-1, with one column of extra storage; lmrk stamps the visited columns
   with the raised mark. An ord that does not permute those columns leaves the gather where it
   leaves them. */
void aux_permute_lowmem(const int* n, const int* m, int* arr, const int* offs, const int* ord,
                        int* mark, int* lmrk);

#ifdef __cplusplus
}

namespace dravik::detail {

// The six control points of face iface, three coordinates each (0 beyond ndimn); the edge
// nodes are converted from Lagrange nodes when lagrange is set.
void face_control_points(int ndimn, int nnode, int nnodh, const int* bface, const int* bfaho,
                         const double* coord, int iface, bool lagrange, double cp[6][3]);

// Derivatives in (u, v) of the Bezier triangle cp at (u, v, w), three coordinates.
void p2_tangents(const double cp[6][3], double u, double v, double w, double du[3], double dv[3]);

}  // namespace dravik::detail
#endif
