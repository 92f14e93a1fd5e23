// Revalidation of the direction of a layer point from the interface faces around it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* rnewn: the direction that sees the listed bfabo faces (and, with ibdry != 0, keeps to the
   symmetry planes through ip found from boundary face ifage) best; dotm its worst cosine with
   the face normals (-1 when none was found). ierro 1 with nothing written for more than 512
   faces. */
void revalnor0(const int* ndimn, const int* nnode, const int* nsurf, const int* npoin,
               const int* nface, const int* nfabo, const int* ip, const int* npoi1,
               const int* ifage, const int* ibdry, const double* coord, const int* bface,
               const int* fsufa, const int* lfasu, const int* blref, int* mark, int* fmark,
               const int* bfabo, const int* nlist, const int* list, double* rnewn, double* dotm,
               int* ierro);

#ifdef __cplusplus
}
#endif
