// Revalidation of the direction of a layer point from the interface faces around it, and the
// re-connection of a ball of tetrahedra to the inner vertex that sees its outer faces best.
#pragma once

#include <stdint.h>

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

/* The ball elsup(1..nesup) re-connected to the vertex, not a boundary point, whose smallest
   squared height over the ball's outer faces is largest. ierro 1 (mesh untouched) when the
   ball has more than 1024 outer faces or no vertex sees all of them; otherwise the cavity
   operator's code. colfac, the mesh's face colours, goes to the cavity operator, since the
   re-connection may rebuild boundary faces; ipins and htar2 are not read. */
void kr_norinsteiner0(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                      const int* nconr, const int* mpoin, const int* mboun, const int* mface,
                      const int* melem, const int* npoin, const int* nboun, int* nface, int* nelem,
                      const double* coord, const double* met, const int* lpoib, const int* lpoin,
                      const int* bconi, const double* bconr, int* bface, int* fsufa, int* lfasu,
                      int* intmat, int* esuel, double* velem, double* helem, double* qelem,
                      double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                      const int* nsurf, const int* blref, const int* colpoi, int* coltet,
                      const int* colfac, const int* ipins, const double* htar2, const int* mfsup,
                      int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup,
                      int* ierro);

/* A fixed replay of normal-to-face entries (table of mesh izor), normal merges and the
   multi-normal point list ledg2(1..npmul) = bllnk at fixed positions. Normals past nlnor, faces
   past the mesh's face count and positions past npoin are skipped; at most mpmul points are
   listed. */
void debug_wedg_seq(int64_t* izor, const int* mpmul, int* npmul, int* ledg2, const int* npoin,
                    const int* blnxt, const int* blprv, const int* bllnk, const int* nlcob,
                    const int* nlnor, int* blcob, const int* ledge);

#ifdef __cplusplus
}
#endif
