// The cubic surrogate of the boundary shaped by the CAD model of the mesh record izor: line
// tangents from the CAD edges (ledg1: the CAD edge of each line edge), edge normals from the
// CAD faces (lfasu: the CAD face of each face), the discrete estimates where the CAD gives
// none. Same tables and appended control points as kr_cadp3, without its flattening of folded
// faces. Writes the CAD edge (bconi(5, .)) and curve parameter (bconr(1, .)) of the ends of
// lines and of the end points it shapes; reads the (u, v) of surface points in bconr(1:2, .).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void kr_egadscadp3(int64_t* izor, const int* ndimn, const int* nnode, const int* nnodh,
                   const int* nnoeh, const int* nconi, const int* nconr, const int* mpoin,
                   const int* mboun, const int* mface, const int* mline, int* npoin,
                   const int* nboun, const int* nface, const int* nline, double* coord, int* lpoib,
                   int* bconi, double* bconr, const int* bface, const int* fsufa, const int* lfasu,
                   double* rface, int* bfaho, const int* bline, int* bliho, int* mark, int* pmark,
                   int* fmark, int* emark, const int* medge, int* inpoed, int* ledge, int* ledg1,
                   int* ledg2, int* ierro);

#ifdef __cplusplus
}
#endif
