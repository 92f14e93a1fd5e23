// Edge services of the cavity operator's surface step: the acceptance test of one new surface
// triangle, the search of a ridge-line edge list, the shell of an edge that stops at the
// boundary, and the growth of the cavity's surface part across rim edges whose new triangles
// would be bad. Kernel routines, arguments by address, arrays 1-based and column-major.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Index of edge (ip1, ip2), in either order, in linep(2, nline); 0 when absent. */
int getiline0(const int* ip1, const int* ip2, const int* nline, const int* linep);

/* Verdict on the candidate triangle bftmp(1:3) against the unit normal nor0 it must agree
   with: addit = 0 accepted; 1 an angle of angm degrees or more (a degenerate triangle has
   180); 2 no normal; 3 flipped against nor0. */
void testedge(const int* ndimn, const int* npoin, const int* ipoi1, const int* npoi1,
              const double* coord, const double* nor0, const int* bftmp, const double* angm,
              int* addit);

/* Tetrahedra around edge (ipoi1, ipoi2) of ielem, whose other vertices are ipoi3 and ipoi4,
   into lerng(1:nerng) (capacity merng). A closed ring starts at ielem (iopen = 0); an open
   one (iopen = 1) runs from boundary face ienf1 to boundary face ienf2. ierro = 1 on a face
   that cannot be found, on more than 101 tetrahedra on one side, or when merng is short. */
void shell3nm(const int* nnode, const int* nelem, const int* npoin, const int* ielem,
              const int* ipoi1, const int* ipoi2, const int* ipoi3, const int* ipoi4,
              const int* intmat, const int* esuel, const int* merng, int* nerng, int* lerng,
              int* ienf1, int* ienf2, int* iopen, int* ierro);

/* shell3nm with the two sides of the walk in the caller's lefwd and lebak (mernl tetrahedra
   each); bsfwd, bffwd, bsbak, bfbak and the face table lnofa are accepted. */
void shell3nm_full(const int* nnode, const int* nelem, const int* npoin, const int* ielem,
                   const int* ipoi1, const int* ipoi2, const int* ipoi3, const int* ipoi4,
                   const int* intmat, const int* esuel, const int* merng, int* nerng, int* lerng,
                   int* ienf1, int* ienf2, int* iopen, int* ierro, const int* mernl, int* lefwd,
                   int* bsfwd, int* bffwd, int* lebak, int* bsbak, int* bfbak, const int* lnofa);
/* Grows the surface part of the cavity: a starred local face whose rim edge would give a bad
   triangle with npoi1 brings the boundary face across that edge into fasup, and so on while
   the added faces' own edges give bad angles; the tetrahedra around every surface edge that
   thereby turns interior join elsup. restart = 1 when the cavity must be rebuilt. ierro: 40
   growth across a ridge, free or non-manifold edge; 106, 108 full lists; 109 a failed shell;
   110 elsup full; 1002 a shell across colours (icol = 1). iprt = 1 traces the first scan. */
void addedge(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
             const double* coord, const int* ipoi1, const int* npoi1, const int* iconi,
             const int* iblsf, const int* nsurf, const int* blref, const int* nface,
             const int* nelem, const int* bface, const int* fsufa, const int* lfasu,
             const int* intmat, const int* esuel, const int* mark, int* fmark, int* tmark,
             const int* icol, const int* colpoi, const int* coltet, const int* colfac,
             const int* mline, const int* nline, const int* linep, const int* mfsup, int* nfsup,
             int* fasup, const int* mesup, int* nesup, int* elsup, const int* mfacel,
             const int* nfacel, const int* bfacel, const int* fsufal, const int* lfasul,
             const int* fmarkl, const int* mcomp, const int* ncomp, const int* cmpco,
             const int* cmpge, const int* cmpip, const double* htar2, const double* angm,
             const double* dotm, int* restart, int* ierro, const int* iprt);
/* addedge on the caller's lists: the queue of (face, edge) pairs negedg (2, mneg), the shell
   ring lerng (merng) and the walk arrays of shell3nm_full (mernl). When it queues edges it
   prints " nfsup (genins debug)" and " nneg edge (genins debug)" with nfsup and their count. */
void addedge_full(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                  const double* coord, const int* ipoi1, const int* npoi1, const int* iconi,
                  const int* iblsf, const int* nsurf, const int* blref, const int* nface,
                  const int* nelem, const int* bface, const int* fsufa, const int* lfasu,
                  const int* intmat, const int* esuel, const int* mark, int* fmark, int* tmark,
                  const int* icol, const int* colpoi, const int* coltet, const int* colfac,
                  const int* mline, const int* nline, const int* linep, const int* mfsup,
                  int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup,
                  const int* mfacel, const int* nfacel, const int* bfacel, const int* fsufal,
                  const int* lfasul, const int* fmarkl, const int* mcomp, const int* ncomp,
                  const int* cmpco, const int* cmpge, const int* cmpip, const double* htar2,
                  const double* angm, const double* dotm, int* restart, int* ierro, const int* iprt,
                  const int* mneg, int* negedg, const int* merng, int* lerng, const int* mernl,
                  int* lefwd, int* bsfwd, int* bffwd, int* lebak, int* bsbak, int* bfbak,
                  const int* lnofa);

#ifdef __cplusplus
}
#endif
