// Pairing of the boundary faces of surfaces tied by a periodic condition (periodic_lines.h):
// every face of either side with its image face on the other, every vertex of a paired face
// with its image vertex; and the walks along chains of periodic surface links. Kernel
// routines, arguments by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* lfaps(f): the partner of every face of a periodic surface (both sides, lfaps(lfaps(f)) = f),
   lpoip(ip): the partner of every vertex of a paired face; bsurf rows 2 and 4 receive the face
   count and the first face of each surface. Surfaces of one condition with different face
   counts, or faces left unpaired, end the run with code 4; a work list stack(mstack) too
   small for a surface ends it with code 2. nconi, nconr, nboun, lpoib, bconi, bconr are not
   read. */
void kr_setpsfcdt(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                  const int* npoin, const int* nboun, const int* nface, const double* coord,
                  const int* lpoib, const int* bconi, const double* bconr, const int* bface,
                  const int* fsufa, const int* lfasu, const double* rface, int* mark, int* fmark,
                  const int* nsurf, int* bsurf, const int* npsfi, const int* npsfr,
                  const int* npsrf, const int* psrfi, const double* psrfr, int* lfaps, int* lpoip,
                  const int* mstack, int* stack);
/* plnk(i) = the place in bfacp(3) of the image of vertex bface(i) (side isur), known partners
   in lpoip first, then the nearest image; lpoip records the new pairs. */
void ordpface(const int* npsfi, const int* npsfr, const int* psrfi, const double* psrfr,
              const int* isur, const int* ndimn, const int* npoin, const double* coord, int* lpoip,
              const int* bface, const int* bfacp, int* plnk);
/* list(1:nlist) = the conditions met along the links s -> psrfi(2, s) from isur1 back to it;
   ierro 1 when mlist is too small. */
void persrf(const int* nsurf, const int* npsrf, const int* npsfi, const int* bsurf,
            const int* psrfi, const int* isur1, const int* mlist, int* nlist, int* list,
            int* ierro);
/* The same walk, counting the steps to isur2 (see the routine). */
void persrfline(const int* nsurf, const int* npsrf, const int* npsfi, const int* bsurf,
                const int* psrfi, const int* isur1, const int* isur2, const int* mlist, int* nlist,
                int* list, int* ierro);
/* An entry without effect. */
void kr_projpoincad(void);

#ifdef __cplusplus
}
#endif
