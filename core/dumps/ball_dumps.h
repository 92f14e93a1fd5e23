// Diagnostic dumps of a ball or cavity of tetrahedra around a point being inserted or moved.
// Their callers write them only when a diagnostic level asks for them. Kernel-callable:
// arguments by address, the name's length by value last. Each returns DRAVIK_WRITE_OK, or
// DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED (core/io/writer_frame.h) after its error line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The mpoin vertices and coop as vertex mpoin + 1 (a corner); the tetrahedra list(1:nlist)
   (absolute vertex numbers, reference 0); the edge (ipoi1, mpoin + 1). */
int zmfwrtmshballmov(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                     const int* intmat, const int* nlist, const int* list, const int* ipoi1,
                     const double* coop, int len);

#ifdef __cplusplus
}
#endif
