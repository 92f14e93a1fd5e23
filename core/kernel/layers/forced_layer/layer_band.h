// Membership of tetrahedra in a boundary-layer band: whether a tetrahedron is one of the three
// tetrahedra of a prism between the layer colours ilay1 (its base) and ilay2 (the next layer),
// judged from the vertex colours colpoi and the successor links ledg2 (ledg2(y) = the vertex
// above y). Kernel routines, every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ans = 1 when the tetrahedron intmat(1:4) lies in the band, else 0. With one or two base
   vertices the base faces around the first one are searched (from basefr, a boundary face
   per vertex). Colours that no layer element can have, or a broken face ball, end the run. */
void isinbl(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
            const int* nface, const double* coord, const int* intmat, const int* bface,
            const int* fsufa, int* fmark, int* mark, const int* basefr, const int* colpoi,
            const int* ledg2, const int* ilay1, const int* ilay2, int* ans);
/* For the live tetrahedra iele0..iele1: qelem(ie) = 1 for those in the band (coltet(ie) set
   to 1, ncol counts them), 0 for the others. */
void quabl(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin, const int* nelem,
           const int* nface, const int* iele0, const int* iele1, const int* intmat,
           const double* coord, const int* bface, const int* fsufa, int* fmark, int* mark,
           const int* basefr, const int* colpoi, int* coltet, const int* ledg2, const int* ilay1,
           const int* ilay2, double* qelem, int* ncol, const int* idiag);

#ifdef __cplusplus
}
#endif
