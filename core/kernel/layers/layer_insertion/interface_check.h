// The check of one face of a layer's interface database against its neighbours and its owning
// tetrahedron. Callers pass the interface arrays (bfabo, fsubo, lfabo, nfabo) in the places of
// the boundary-face arrays. It only reads; a violation is printed and reported through ierro,
// and the faces are dumped to "debug.meshb" only when the kernel debug flag dbugf is set.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ierro = 1 when face iface breaks an invariant, 0 when it holds or the face is deleted or out
   of 1..nface. `sub` (sub_len characters) names the caller in the closing line. ndomn is not
   read. */
void chkitffa(const char* sub, const int* ndimn, const int* nnode, const int* npoin,
              const int* nelem, const int* nface, const double* coord, const int* intmat,
              const int* esuel, const int* coltet, const int* bface, const int* fsufa,
              const int* lfasu, const int* ndomn, const int* tagvol, const int* iface, int* ierro,
              int sub_len);

#ifdef __cplusplus
}
#endif
