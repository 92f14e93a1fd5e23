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

/* Around points 1..npoin: eight box points (npoin+1..npoin+8, boundary points nboun+1..+8,
   kind 0, unit box normal in bconr(3:5), isotropic metric 1/s^2 with s the smallest box side)
   in a box three times the extent of the points, split into six tetrahedra (elements 1..6) with
   their twelve outward triangles in the box-face set (references 1..6: x high, y high, y low,
   z high, x low, z low; bfacg(4, f) the owner), the box edges in the record's line-edge hash
   (sides type 1, diagonals 0). A zero extent along an axis is widened to the largest one (to 1
   for a single point), so the box never has a flat side. A capacity shortage prints two lines,
   sets ierro = imem = 1 and builds nothing; otherwise both are left as they were. A box that
   fails the topology check ends the run (code 8). */
void kr_mshbox(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
               const int* nconr, const int* mpoin, const int* mboun, const int* melem,
               const int* mface, int* npoin, int* nboun, int* nelem, int* nface, double* coord,
               int* lpoib, int* bconi, double* bconr, double* met, int* bface, int* fsufa,
               int* lfasu, int* intmat, int* esuel, int* mark, int* pmark, int* fmark, int* tmark,
               double* velem, double* qelem, double* helem, double* aface, double* qface,
               int* colpoi, int* coltet, const int* mfacg, int* nfacg, int* bfacg, int* fsufg,
               int* lfasg, int* fmarg, double* afacg, double* qfacg, int* imem, int* ierro);

#ifdef __cplusplus
}
#endif
