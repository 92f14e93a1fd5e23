// Normals of a curved P2 surface mesh: the unit normal of a curved face at a point of its
// reference triangle, and the normals of the boundary vertices and edge nodes averaged from
// the faces around them, with a repair for points whose average vanishes. Also the first and
// second directional derivatives of a function from its gradient and packed Hessian.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Point coop, tangents deriv(ndimn, 2) in (u, v), unit normal norfa and its length before
   normalising airfa, for the face of vertices bface(1..3) and edge nodes bfaho(1..3) at bary;
   ilag >= 1 reads the edge nodes as Lagrange nodes. Parallel tangents end the run (code 4). */
void p2_evalnor(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                const int* bface, const int* bfaho, const double* coord, double* norfa,
                double* airfa, double* deriv, const double* bary, const int* ilag, double* coop);
/* rface(:, f) = the curved normal of each face in use at its centroid; bconr(3:5, .) = the
   unit average of the normals of the faces around each boundary point (vertices and edge
   nodes), repaired from neighbouring vertices where it vanishes; reports what stays without. */
void p2_cheapnor2(const int* ndimn, const int* nnode, const int* nnodh, const int* nconi,
                  const int* nconr, const int* npoin, const int* nface, const int* nboun,
                  const double* coord, const int* bface, const int* bfaho, const int* lfasu,
                  double* rface, const int* bconi, double* bconr, int* mark, int* pmark,
                  const int* lpoib);
/* df = grad . dir, d2f = dir^T H dir, H packed by columns of its upper triangle (H11, H12, H22,
   H13, H23, H33, ...). */
void get_line_deriv(const int* nvar, const double* grad, const double* hess, double* df,
                    double* d2f, const double* dir);

#ifdef __cplusplus
}
#endif
