// Finishing a boundary layer forced into an existing mesh: the edge that stands in the way of a
// layer normal. Kernel routines, every argument by address, 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The ray from ipoi1 along edg leaves exit_ielem through its edge exit_edg(1:2) (crossing at
   exit_q, parameter exit_t). When exactly one triangulation of the edge's closed ring of at
   most 7 tetrahedra is valid, the edge is swapped into it (aisoswap3def, the metric met);
   otherwise, or when that swap is not done, the edge is split one fifth of the way from its
   midpoint towards the ring vertex after ipoi1 (newptgeo). Both set exit_typ 10, the new
   tetrahedra getting base and boundary-face owners; ierro is the split's. A boundary edge gives
   ierro 1 and exit_typ 0; too little element room imem 1, ierro 1 and no change. An edge not in
   exit_ielem ends the run (code 8), a ring of more than 7 or several valid triangulations
   (code 4). iopt, ipoi2 (named in the diagnostic files only), exit_ifa, exit_point and
   exit_bary are not read. */
void edcase(const int* iopt, const int* ndimn, const int* nnode, const int* mpoin, const int* melem,
            int* npoin, int* nelem, int* nface, double* coord, int* intmat, int* esuel, int* bface,
            int* fsufa, int* lfasu, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
            int* mark, double* velem, double* qelem, int* leswp, double* met, const int* ipoi1,
            const int* ipoi2, const double* edg, int* exit_typ, const int* exit_ielem,
            const int* exit_ifa, const int* exit_edg, const int* exit_point,
            const double* exit_bary, const double* exit_q, const double* exit_t, int* imem,
            int* ierro);

#ifdef __cplusplus
}
#endif
