// Kernel-callable dumps of a whole volume mesh as it stands, deleted entries included, for
// looking at a database that a check found broken. Arguments by address, name length last.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices (reference 0), the mface triangles bface(1:3, f) with reference lfasu(f), the melem
   tetrahedra (reference 0). */
void zmfwrtmsh2(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                const int* mface, const double* coord, const int* intmat, const int* bface,
                const int* lfasu, int len);

#ifdef __cplusplus
}
#endif
