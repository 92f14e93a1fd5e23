// Kernel-callable dumps of a whole volume mesh as it stands, deleted entries included, for
// looking at a database that a check found broken, and for hosts that write their mesh.
// Arguments by address, name length last. Each returns DRAVIK_WRITE_OK or the failure of
// core/io/writer_frame.h.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Vertices (reference 0), the mface triangles bface(1:3, f) with reference lfasu(f), the melem
   tetrahedra (reference 0). */
int zmfwrtmsh2(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* bface,
               const int* lfasu, int len);

/* As zmfwrtmsh2, the tetrahedra with reference coltet(e). */
int zmfwrtmsh6(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* coltet,
               const int* bface, const int* lfasu, int len);

#ifdef __cplusplus
}
#endif
