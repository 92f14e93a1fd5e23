// Starting meshes of the generators: the bounding box of a point set, and the square of two
// triangles around a planar front. Every argument by address, arrays 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* bbox = (xmin, xmax, ymin, ymax, zmin, zmax) of points 1..npoin, three coordinates read per
   point with stride ndimn; a single point gives a box of zero extent, no point a box at 0. */
void kr_box(const int* ndimn, const int* npoin, const double* coord, double* bbox);

/* Around points 1..npoin: four corner points (npoin+1..npoin+4, boundary points nboun+1..+4,
   kind 0, unit normal in bconr(3:5)), two counter-clockwise triangles (P1, P2, P3), (P3, P4, P1)
   of reference 1 in a square three times the largest extent of the points, their edges in the
   record's line-edge hash (sides type 1, diagonal 0), and the isotropic metric 1/D^2 (D the box
   side) on every point. Nothing is built when nface > 0. A capacity shortage (room for eight
   points and eight boundary points is asked) prints two lines and sets ierro = imem = 1;
   otherwise ierro and imem are left as they were. nelem is set to 0. */
void kr_mshboxfr(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* mpoin, const int* mboun, const int* melem,
                 const int* mface, int* npoin, int* nboun, int* nelem, int* nface, double* coord,
                 int* lpoib, int* bconi, double* bconr, double* met, int* bface, int* fsufa,
                 int* lfasu, int* intmat, int* esuel, int* mark, int* pmark, int* fmark, int* tmark,
                 double* velem, double* qelem, double* helem, double* aface, double* qface,
                 int* colpoi, int* coltet, int* imem, int* ierro);

#ifdef __cplusplus
}
#endif
