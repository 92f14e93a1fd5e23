// The cubic surrogate of the boundary: a cubic Bezier triangle per boundary face and a cubic
// curve per line edge, built from the boundary itself. Control points are appended to coord
// after the existing points (lpoib and pmark 0): two per line edge, two per other surface
// edge, one per face. bliho(nnoeh, *) gives a line edge's two (next to bline(1, e) first),
// bfaho(nnodh, *) a face's seven (see patch_evaluation.h); rface receives the face normals.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Edges follow the end normals bconr(3:5, .) (recomputed on the side of the face at points of
   lines or of kind <= 1), lines their point tangents; a face whose patch normal at a vertex is
   within cosine 0.8 of its reference normal is flattened. ierro = 1, with nothing appended,
   when mpoin is too small or an edge list, shell or line walk overflows; a line edge missing
   between two line points ends the run (code 8). medge bounds the surface edges; inpoed(2,
   medge), ledge(max(npoin, medge)) and ledg2(npoin) are work arrays. */
void kr_cadp3(int64_t* izor, const int* ndimn, const int* nnode, const int* nnodh, const int* nnoeh,
              const int* nconi, const int* nconr, const int* mpoin, const int* mboun,
              const int* mface, const int* mline, int* npoin, const int* nboun, const int* nface,
              const int* nline, double* coord, int* lpoib, const int* bconi, const double* bconr,
              const int* bface, const int* fsufa, const int* lfasu, double* rface, int* bfaho,
              const int* bline, int* bliho, int* mark, int* pmark, int* fmark, int* emark,
              const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ierro);

/* iedge := the first of line edge iedge and its two neighbours bline(3:4, iedge) that joins
   ipoi1 and ipoi2 (either order), ierro 0; ierro 1 and iedge unchanged when none does. */
void kr_edgeinline(const int* ipoi1, const int* ipoi2, const int* nline, const int* bline,
                   int* iedge, int* ierro);

#ifdef __cplusplus
}
#endif
