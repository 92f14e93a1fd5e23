// The metric in which one tetrahedron is regular with unit edges.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* met(6), packed: every edge of the tetrahedron intmat(1:4) (coord(3,*)) has unit length in
   it; ierro 1 when the edges do not determine it (a flat tetrahedron). */
void metoftet(const int* npoin, const double* coord, const int* intmat, double* met, int* ierro);

#ifdef __cplusplus
}
#endif
