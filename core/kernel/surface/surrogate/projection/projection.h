// The point of the boundary surrogate nearest to a given point: on one line edge, or on the
// surface from a guess face with at most one move to a neighbouring face. Each returns the
// point, the unit normal (tangent) there and its weights, which callers keep as the next
// guess. Weights (us, vs[, ws]) go in as a guess, unnormalised, and come out normalised.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Newton inversion on the curve bline(1:2), bliho(1:2), at most 11 steps, the weight of A
   clamped to [0, 1], stopping when the distance stops falling. ierro = 1 on a singular step,
   with p the last point evaluated and us, vs, t untouched. */
void kr_invp3evallin(const int* npoin, double* us, double* vs, const double* coord,
                     const int* bline, const int* bliho, const double* po, double* p, double* t,
                     int* ierro);
/* The same on the patch bface(1:3), bfaho(1:7): u and v clamped to [0, 1], w = 1 - u - v,
   which may end slightly negative. */
void kr_invp3eval(const int* npoin, double* us, double* vs, double* ws, const double* coord,
                  const int* bface, const int* bfaho, const double* po, double* p, double* n,
                  int* ierro);
/* Projection onto line edge ieclo of inpoed(4, *), bliho(nnodh, *); it never leaves the edge.
   ieclo outside 1..nedge, or no surrogate (nnodh < 2): ierro = 1 and nothing written. */
void kr_ginvp3evallin(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                      const int* nedge, const double* coord, const int* inpoed, const int* bliho,
                      int* mark, int* emark, const double* po, const int* ieclo, double* us,
                      double* vs, double* ps, double* ts, int* ierro);
/* Projection onto the surface from face ifclo: at a vertex of it the faces of the vertex ball
   are tried, on an edge the face across; a face is taken when it is strictly closer and its
   normal within cosine 0.2 of the current one. ifclo, the weights, ps and ns describe the
   result. ifclo not a live face of 1..nface, a singular inversion on it, or no surrogate
   (nnodh < 7): ierro = 1 (nothing written when there is no surrogate). */
void kr_ginvp3eval(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                   const int* nface, const double* coord, const int* bface, const int* fsufa,
                   const int* bfaho, const double* rface, int* mark, int* fmark, const double* po,
                   int* ifclo, double* us, double* vs, double* ws, double* ps, double* ns,
                   int* ierro);

#ifdef __cplusplus
}
#endif
