// Sub-domains: the volume pieces that boundary and internal faces separate, and the surface
// patches that ridges (and changes of reference) separate. Each piece gets a number 1, 2, ...
// in the order of its smallest entity; ccomp(1:2, k) lists k and the germ it was grown from.
// Arrays are 1-based and column-major; every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ledom(ie): the volume sub-domain of tetrahedron ie, across positive esuel links only; 0 for
   a deleted one. ierro = 1 when the stack is full (return at once), 2 when there are more
   sub-domains than mcomp (the numbering goes on; mcomp <= 0 records and reports nothing).
   tmark is not used. */
void subdomvol(const int* ndimn, const int* nnode, const int* nelem, const int* intmat,
               const int* esuel, const int* mstack, int* stack, int* mark, int* tmark,
               const int* mcomp, int* ncomp, int* ccomp, int* ledom, int* ierro);

/* lfdom(f): the surface patch of boundary face f, across positive fsufa links between faces
   of one reference whose edge has type 0 (or is absent) in the edge hash of izor. ierro as
   subdomvol; fmark is not used. */
void subdomsrf(int64_t* izor, const int* ndimn, const int* nnode, const int* nface,
               const int* bface, const int* fsufa, const int* lfasu, const int* mstack, int* stack,
               int* mark, int* fmark, const int* mcomp, int* ncomp, int* ccomp, int* lfdom,
               int* ierro);

/* As subdomsrf, but any edge present in the edge hash ihsh separates, whatever its type, and
   references are not compared. */
void hshdomsrf(int64_t* ihsh, const int* ndimn, const int* nnode, const int* nface,
               const int* bface, const int* fsufa, const int* lfasu, const int* mstack, int* stack,
               int* mark, int* fmark, const int* mcomp, int* ncomp, int* ccomp, int* lfdom,
               int* ierro);

/* The arguments of subdomsrf; changes nothing. */
void rdgdomsrf(int64_t* izor, const int* ndimn, const int* nnode, const int* nface,
               const int* bface, const int* fsufa, const int* lfasu, const int* mstack, int* stack,
               int* mark, int* fmark, const int* mcomp, int* ncomp, int* ccomp, int* lfdom,
               int* ierro);

/* Deletes every internal face whose two tetrahedra have the same ledom and links the two
   tetrahedra to each other. ierro = 1 (with a message) when a tetrahedron of such a face does
   not name it, or names no tetrahedron in 1..nelem. */
void remintfac(int64_t* izor, const int* ndimn, const int* nnode, const int* nface,
               const int* nelem, int* bface, const int* fsufa, const int* intmat, int* esuel,
               const int* ledom, int* ierro);

#ifdef __cplusplus
}
#endif
