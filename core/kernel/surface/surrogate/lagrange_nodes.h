// Lagrange nodes of the surrogate for curved-mesh output: the files store points on the
// curved elements, not Bezier control points. Only line edges with bline(1, e) > 0 and faces
// with bface(1, f) > 0 are read; coord is left untouched, the nodes go into coola(3, *).
// bline and bface have nnode rows, bliho nnoeh, bfaho nnodh.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Every control point's slot of coola receives the cubic node that takes its index (edge
   thirds, face centres); every other point 1..npoin keeps its coordinates. mark is raised,
   pmark(npoin) stamped. */
void kr_p3bez2p3lag(const int* ndimn, const int* nnode, const int* nnoeh, const int* nnodh,
                    const int* npoin, const int* nline, const int* nface, const double* coord,
                    const int* bline, const int* bliho, const int* bface, const int* bfaho,
                    const int* lfasu, double* coola, int* mark, int* pmark);
/* The quadratic mesh of the surrogate: one mid node per distinct edge on the cubic surrogate,
   numbered npop1+1 .. npop2, line edges first (blih2(nnoe2, *)), then faces (bfah2(nnod2, *),
   edges V1-V2, V2-V3, V3-V1); the vertices are copied to coola. A node beyond mpoin, the
   capacity of coola, ends the run with code 2; a hash table that cannot be made, code 5. */
void kr_p3bez2p2lag(const int* ndimn, const int* nnode, const int* nnoeh, const int* nnodh,
                    const int* mpoin, const int* npoin, const int* nline, const int* nface,
                    const double* coord, const int* bline, const int* bliho, const int* bface,
                    const int* bfaho, const int* lfasu, const int* npop1, int* npop2, double* coola,
                    const int* nnoe2, const int* nnod2, int* blih2, int* bfah2, int* mark,
                    int* pmark);

#ifdef __cplusplus
}
#endif
