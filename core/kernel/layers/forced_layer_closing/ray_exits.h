// Where a ray from a point leaves the point's ball, and two small predicates of boundary-edge
// recovery. Kernel routines, every argument by address, 1-based, nothing in the mesh changed.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The ray from ipoi1 along edg through the ball of ipoi1 (germ base(ipoi1), room 5000): the
   first ball tetrahedron whose face opposite ipoi1 holds ipoi2 gives exit_typ 4 and exit_ielem;
   otherwise the first whose opposite face the ray crosses (edgefa's exit_typ 1..3 and crossing
   data) gives exit_ielem and exit_ifa, the local number of that face. No exit, or a ball that
   cannot be taken: exit_typ 0, ierro 1. */
void gettet1(const int* ndimn, const int* nnode, const int* mpoin, const int* melem,
             const int* npoin, const int* nelem, const int* nface, const int* nboun,
             const double* coord, const int* intmat, const int* esuel, const int* bface,
             const int* lfasu, const int* fsufa, const int* lpoib, const int* base,
             const int* fbase, const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
             const int* ipoi1, const int* ipoi2, const double* edg, int* exit_typ, int* exit_ielem,
             int* exit_ifa, int* exit_edg, int* exit_point, double* exit_bary, double* exit_q,
             double* exit_t, int* ierro);
/* A configuration the ray search does not handle: reported, exit_typ 0 and ierro 1. */
void gettet3(const int* ndimn, const int* nnode, const int* mpoin, const int* melem,
             const int* npoin, const int* nelem, const int* nface, const int* nboun,
             const double* coord, const int* intmat, const int* esuel, const int* bface,
             const int* lfasu, const int* fsufa, const int* lpoib, const int* base,
             const int* fbase, const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
             const int* ipoi1, const int* ipoi2, const double* edg, const int* ielem,
             const int* ifa, int* exit_typ, int* exit_ielem, int* exit_ifa, int* exit_edg,
             int* exit_point, double* exit_bary, double* exit_q, double* exit_t, int* ierro);
/* bary(i) = |Qi| / aface, negative where Qi turns against rface; Q1 = (P2 - x) x (P3 - x) and
   cyclically, P the vertices bface(1:3). */
void bafa(const int* npoin, const double* coord, const int* bface, const double* rface,
          const double* aface, const double* x, double* bary);
/* ifound: the first local face of the tetrahedron intmat(1:4), other than ifa, through both
   is1 and is2; 0 when none. */
void fiface(const int* is1, const int* is2, const int* intmat, const int* ifa, int* ifound);

#ifdef __cplusplus
}
#endif
