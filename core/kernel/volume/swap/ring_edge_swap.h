// An edge removed by the best stored re-triangulation of the ring of tetrahedra around it
// (3 to 7 closed, 2 to 6 open), the swap tried on the edges of a tetrahedron whose boundary
// triangle blocks an insertion, and the side test of a layer surface. Kernel routines, every
// argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Removes local edge kedel (1..6) of ielem: iswap = kedel when done (itest 1: when it would
   be, nothing changed), else 0; icmax the triangulation, lpoil(1:nside) the ring polygon
   (capacity mpoil). isswp 0 keeps boundary edges. icrit <= 0 judges volumes, 1 and 2 the
   metric quality, 3 and 4 dihedral angles; -c forces triangulation c when it is valid. An
   undefined icrit ends the run (usage code), a forced one out of range too (code 4). imem 1:
   melem cannot hold the candidates. */
void swpedge(const int* ndimn, const int* nnode, const int* nungg, const int* melem, int* nelem,
             const int* npoin, const int* ielem, const int* kedel, const int* itest,
             const int* isswp, const int* icrit, const double* htar2, int* intmat, int* esuel,
             int* leswp, const double* coord, const double* unggp, double* volel, double* quael,
             int* iswap, int* nerng, int* iopen, int* icmax, int* nside, const int* mpoil,
             int* lpoil, int* imem);
/* The evaluation and rewrite of one ring (edge_ring.h record); iswap 1 when done. */
void tryswpedge(const int* ndimn, const int* nnode, const int* nungg, const int* icrit,
                const double* htar2, const int* melem, int* nelem, const int* npoin,
                const int* ipoi1, const int* ipoi2, const int* iopen, int* intmat, int* esuel,
                int* leswp, const double* coord, const double* unggp, double* volel, double* quael,
                const int* merng, const int* mside, const int* mface, int* nerng, int* nside,
                int* nface, int* lerng, int* bside, int* bface, int* icmax, const int* mpoil,
                int* lpoil, const int* itest, int* iswap, int* imem);
/* Swaps the first edge of ielem off the blocking triangle iface whose new ring triangles the
   point npoi1 sees from the right side, then ends the run with the normal code (3). ierro 1
   when no edge can be swapped so. */
void simuswca(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
              const int* mboun, const int* mface, const int* npoin, int* nelem, const int* nface,
              const double* coord, int* intmat, int* esuel, const int* bface, const int* fsufa,
              const int* lfasu, const int* lpoib, const int* lpoin, const int* ipoi1,
              const int* npoi1, const int* ielem, const int* iface, const double* coop,
              double* velem, const double* aface, int* leswp, int* icrit, const double* htar2,
              int* fmark, int* tmark, int* mark, const int* iblsf, const int* nsurf,
              const int* blref, const int* mesup, int* nesup, int* elsup, int* ilsup, double* vlsup,
              const int* mfsup, int* nfsup, int* fasup, int* ifsup, int* ierro);
/* ierro 2 when npoi1 sees a layer-surface triangle of fasup (blref of its reference 1, not
   holding ipoi1) from outside or too flatly; those triangles get fmark = mark. */
void remblsrf(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
              const int* mboun, const int* mface, const int* npoin, const int* nelem,
              const int* nface, const double* coord, const int* intmat, const int* esuel,
              const int* bface, const int* fsufa, const int* lfasu, const int* lpoib,
              const int* lpoin, const int* ipoi1, const int* npoi1, const double* coop,
              const double* velem, const double* aface, const int* leswp, const int* icrit,
              const double* htar2, int* fmark, const int* tmark, const int* mark, const int* iblsf,
              const int* nsurf, const int* blref, const int* mesup, const int* nesup,
              const int* elsup, const int* ilsup, const double* vlsup, const int* mfsup,
              const int* nfsup, const int* fasup, const int* ifsup, int* ierro);
/* Ends the run with the normal code (3); reads nothing. */
void ballbdry(const int* iprt, const int* ndimn, const int* nnode, const int* ipoi1,
              const int* npoi1, const double* coop, const int* nelem, const int* nface,
              const double* coord, const int* intmat, const int* esuel, const int* mark,
              const int* tmark, const int* fmark, const int* iblsf, const int* nsurf,
              const int* blref, const int* mesup, const int* nesup, const int* elsup,
              const int* mfsup, const int* nfsup, const int* fasup, const int* nneg,
              const int* ncnfa, int* ierro);

#ifdef __cplusplus
}
#endif
