// The lists of the global surface adaptation: the short edges of a face front, the points at
// their ends (or every point of the front) to collapse, and the per-point state of the frontal
// regeneration with the surfaces that have nothing left to regenerate.
//
// Kernel routines, every argument by address, arrays 1-based. An edge is the pair (face f, local
// edge k), the edge opposite vertex k: ends (2, 3), (3, 1), (1, 2).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Lists each distinct edge of the live faces lefro(1:nefro) shorter than lnsho in the metric
   (getlenedg3, logarithmic) as lesho(1:2, i) = (face, k) with its length vesho(i), i = 1 ..
   nesho; free and non-manifold edges (fsufa < 1) never. The edges seen go to the table
   inpoed(2, medge) (nedge of them), hashed on the end with fewer front faces (heads lhelp,
   counters lhel2, by point). A full table prints "  ## ERROR: SHODGE3_FA: INCREASE MEDGE " with
   medge and sets ierro = 1, keeping the short edges found; else ierro = 0. mark advances by 2. */
void shodge3_fa(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                const int* nface, const double* coord, const int* lpoib, const double* met,
                const int* bface, const int* fsufa, int* mark, int* pmark, const int* nefro,
                const int* lefro, const double* lnsho, const int* medge, int* nedge, int* inpoed,
                int* nesho, int* lesho, double* vesho, int* lhelp, int* lhel2, int* ierro);

/* The surface points (kind 2) at the ends of the edges edsho(1:2, 1:nesho), first end then
   second, each once, into lprem(1:nprem) with base(ip) = the face of the first edge that
   names it. mark advances by 1. */
void edge2prem_fa(const int* nnode, const int* nconi, const int* npoin, const int* nboun,
                  const int* nface, const int* nesho, const int* lpoib, const int* bconi,
                  const int* edsho, const int* bface, int* mark, int* pmark, int* base, int* nprem,
                  int* lprem);

/* The surface and inter-process points (kind > 1) of the live faces lefro(1:nefro), each once,
   into lprem(1:nprem) with base(ip) = the first face that holds it. mark advances by 1. coord
   and met are not read. */
void lffro2prem(const int* nnode, const int* nconi, const int* npoin, const int* nboun,
                const int* nface, const int* nefro, const double* coord, const double* met,
                const int* lpoib, const int* bconi, const int* lefro, const int* bface, int* mark,
                int* pmark, int* base, int* nprem, int* lprem);

/* Clears lgerm, base and conpo over the points, gives each point of a live face the last such
   face as base, and makes fixed (1) each free surface (fxsurf 0) without a live face; a surface
   with one stays free, other values are kept. */
void kr_inicartsrf(const int* nnode, const int* nsurf, const int* npoin, const int* nface,
                   const int* bface, const int* lfasu, int* lgerm, int* base, int* conpo,
                   int* fxsurf);

#ifdef __cplusplus
}
#endif
