// The edge swap of a mesh carrying a boundary layer: instead of a quality measure, a ring's
// configurations are judged by how many of their tetrahedra lie in the band of layers
// ilay1..ilay2 (isinbl), then by their smallest volume; the layer bookkeeping (element
// colours coltet, boundary-face owners and the base-front faces basefr) is kept in step. The
// ring's slots are left blank, the new tetrahedra appended after nelem. Kernel routines: every
// argument by address, 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Swaps edge (ipoi1, ipoi2) of ielem (both > 0), or the first of its six edges that swaps
   (either <= 0); edges on the boundary are never swapped. The new tetrahedra own the boundary
   faces they hold, those faces' vertices point to them in basefr, and they get tmark 0 and
   coltet 0. ierro: 1 when the edge is not in ielem or nothing was swapped, else the result of
   chkvoi on the last new tetrahedron; imem 1 when the candidates found no room. icrit 0 (the
   band), -1 (trace, prints the configurations and swaps only rings of two); istra as
   aisoswap3dgebl. */
void swapbl(const int* ndimn, const int* nnode, const int* melem, const int* mface,
            const int* mpoin, const int* mboun, const int* ipoi1, const int* ipoi2,
            const int* ielem, const int* npoin, int* nelem, const int* nface, const double* coord,
            const double* met, int* intmat, int* esuel, int* bface, int* fsufa, const int* lfasu,
            int* tmark, int* fmark, int* mark, const int* colpoi, int* coltet, const int* ledg2,
            int* basefr, const int* ilay1, const int* ilay2, double* volel, double* quael,
            int* leswp, const int* icrit, const int* istra, int* imem, int* ierro);

/* The boundary-edge variant: never swaps (imem 0, ierro 1). */
void swapfrbl(const int* ndimn, const int* nnode, const int* melem, const int* mface,
              const int* mpoin, const int* mboun, const int* ipoi1, const int* ipoi2,
              const int* iface, const int* npoin, int* nelem, const int* nface, const double* coord,
              const double* met, int* intmat, int* esuel, int* bface, int* fsufa, const int* lfasu,
              int* tmark, int* fmark, int* mark, const int* colpoi, int* coltet, const int* ledg2,
              int* basefr, const int* ilay1, const int* ilay2, double* volel, double* quael,
              int* leswp, const int* icrit, const int* istra, int* imem, int* ierro);

/* Tries local edge kedel of ielem (0: all six in edge-table order) by its ring (at most 7
   tetrahedra; isswp 0 refuses rings on the boundary). iswap: the edge swapped, else 0; nerng
   the last ring's size; itest 1 only tells. */
void aisoswap3defbl(const int* ndimn, const int* nnode, const int* nungg, const int* melem,
                    int* nelem, const int* npoin, const int* nface0, const int* ielem,
                    const int* kedel, const int* itest, const int* isswp, const int* icrit,
                    const int* istra, int* intmat, int* esuel, int* leswp, const double* coord,
                    const double* unggp, const int* colpoi, int* coltet, const int* ledg2,
                    const int* ilay1, const int* ilay2, const int* basefr, const int* bface0,
                    const int* fsufa, int* fmark, int* mark, double* volel, double* quael,
                    int* iswap, int* nerng, int* imem);

/* The ring swap: a configuration is valid when every tetrahedron is positive beyond rounding;
   its score is the number of its tetrahedra in the band (the ring scored the same way) and its
   smallest volume. istra -1 takes the first valid one and then any with a larger smallest
   volume; otherwise one with more in the band, or as many and a larger smallest volume (istra
   1: the first with as many when nothing better came). New elements: leswp 1, coltet 0,
   volel V6, quael 1 in the band else 0. An undefined icrit ends the run (usage code). */
void aisoswap3dgebl(const int* ndimn, const int* nnode, const int* nungg, const int* icrit,
                    const int* istra, const int* melem, int* nelem, const int* npoin,
                    const int* nface0, const int* ipoi1, const int* ipoi2, const int* iopen,
                    int* intmat, int* esuel, int* leswp, const double* coord, const double* unggp,
                    double* volel, double* quael, const int* colpoi, int* coltet, const int* ledg2,
                    const int* ilay1, const int* ilay2, const int* basefr, const int* bface0,
                    const int* fsufa, int* fmark, int* mark, const int* merng, const int* mside,
                    const int* mface, int* nerng, int* nside, int* nface, int* lerng, int* bside,
                    int* bface, const int* itest, int* iswap, int* imem);

/* V6 of the tetrahedra intmat(4, nelem) into voell, elrof 1 when V6 is not positive beyond its
   rounding bound, else 0. ngrou and idiag are not read. */
void isoquavolbl(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                 const int* ngrou, const int* intmat, const int* idiag, const double* coord,
                 double* voell, int* elrof);

#ifdef __cplusplus
}
#endif
