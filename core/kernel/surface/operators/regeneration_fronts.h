// The fronts of the frontal regeneration of a surface: the lists of the corner and line points
// that border each surface, the front points of one surface taken from them, and the faces of
// the surface reached from its front points without crossing a ridge.
//
// Kernel routines, every argument by address, arrays 1-based; bsurf(4, nsurf) holds in row 2
// the head of each surface's list in lpfro(2, mpfro): (point, next entry), 0 ending it.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Appends to lefro (nefro set by the caller, room mefro) the faces of surface isurf reached
   from the base faces of the front points lpfro(1:npfro) across edges that are not ridges,
   each once (stamped in fmark with the advanced mark), and prints " initial number of face "
   with nefro. A full list stops the growth. */
void kr_inifroface(int64_t* izor, const int* nnode, const int* nconi, const int* npoin,
                   const int* nboun, const int* nface, const int* lpoib, const int* bconi,
                   const int* base, const int* bface, const int* fsufa, const int* lfasu, int* mark,
                   int* fmark, const int* isurf, const int* npfro, const int* lpfro,
                   const int* mefro, int* nefro, int* lefro);

/* The lists of the border points of every surface: each corner or line point (kind < 2, taken
   in boundary-point order) heads the list of each surface around it (srfspoin from base(ip)),
   so a list runs in decreasing boundary-point order. When mpfro entries do not suffice, prints
   "  ## ERROR: KR_INIFROPOIN: NOT ENOUGH SPACE TO STORE FRONT " with npfro and mpfro and sets
   ierro = 1; else ierro = 0. */
void kr_inifropoin(int64_t* izor, const int* nnode, const int* nconi, const int* npoin,
                   const int* nboun, const int* nface, const int* lpoib, const int* bconi,
                   const int* nsurf, int* bsurf, const int* base, const int* bface,
                   const int* fsufa, const int* lfasu, int* mark, int* fmark, const int* mpfro,
                   int* npfro, int* lpfro, int* ierro);

/* The front of surface isurf from its list in lsfro (nsfro entries in all) into lpfro(1:npfro)
   (room mpfro), each point with base(ip) a face of the surface and conpo(ip) = 1. A listed point
   that does not touch the surface is reported ("  ## ERROR: A LINE POINT IN THE LIST NOT
   CONECTEC TO SURFACE ", " POINT ", " ==> ERROR IN THE FRONT LIST ") with ierro = 1, as is a
   list longer than mpfro; else ierro = 0. */
void kr_getfropoin(int64_t* izor, const int* nnode, const int* nconi, const int* npoin,
                   const int* nboun, const int* nface, const int* lpoib, const int* bconi,
                   int* base, int* conpo, const int* bface, const int* fsufa, const int* lfasu,
                   int* mark, int* fmark, const int* isurf, const int* nsurf, const int* bsurf,
                   const int* nsfro, const int* lsfro, const int* mpfro, int* npfro, int* lpfro,
                   int* ierro);

#ifdef __cplusplus
}
#endif
