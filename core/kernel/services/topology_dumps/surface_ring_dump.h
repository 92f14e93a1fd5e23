// A dump of the surface around one triangle, for looking at a surface operator's neighbourhood.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices (reference 0) and every triangle with lfasu, those beyond nlevl rings of edge
   neighbours (fsufa) of triangle iface written with first vertex 0; prints the ring count.
   Kernel-callable; returns DRAVIK_WRITE_* (core/io/writer_frame.h). ifea is not read. */
int zmfwrtdebugsurf(const char* name, int64_t* ifea, const int* ndimn, const int* npoin,
                    const int* nface, const double* coord, const int* bface, const int* fsufa,
                    const int* lfasu, const int* nlevl, const int* iface, int len);

#ifdef __cplusplus
}
#endif
