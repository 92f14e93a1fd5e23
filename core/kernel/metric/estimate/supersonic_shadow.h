// The region of a supersonic flow to refine around its bodies: the mesh seen in a frame whose
// third axis follows the free-stream velocity, the body faces cut into columns over the plane
// across the flow, the columns in the Mach cone of a higher one dropped, and every point inside
// the cone of a remaining column marked. The inspection files ("body.faces",
// "remaining.bins.000N", "marked.points") are written only when the kernel debug flag is set.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* uchar: density, velocity(3), pressure. lpoin(npoin) = 1 on the marked points, else 0;
   coor1 the coordinates in the flow frame; h2noe(ie) = 0 on every element with an unmarked
   vertex. A subsonic state, or no body, filled bin or point left to mark, returns after its
   message with nothing marked. A state without velocity ends the run with code 4. lpbod,
   lremp, lrem1 (npoin) and lface (nface) are work arrays; a face belongs to a body when its
   surface isurf (1..nsurf) has bsurf(3, isurf) > 0. */
void hrefbxssflow(const int* ndimn, const int* nnode, const int* nbfai, const int* neqns,
                  const int* npoin, const int* nface, const int* nelem, const int* bface,
                  const int* lfasu, const int* intmat, int* lpoin, int* lpbod, int* lremp,
                  int* lrem1, int* lface, const double* uchar, const double* coord,
                  const double* rplen, double* coor1, double* h2noe, const int* nsurf,
                  const int* bsurf);

/* The flow frame: elocb(3, 3) columns g3, g2, g1 (g1 along the velocity uchar(2:4)); both
   offsets 0. */
void trrotinfi(const int* neqns, const double* uchar, double* rmbef, double* elocb, double* rmaft);
/* coor1 = the coordinates in that frame. */
void trrotcoor(const int* ndimn, const int* npoin, const double* rmbef, const double* elocb,
               const double* rmaft, const double* coord, double* coor1);
/* lface = 1 on the faces of a body surface, else 0. */
void markbodyfac(const int* nbfai, const int* npoin, const int* nface, const int* bface,
                 const int* lfasu, int* lface, const int* nsurf, const int* bsurf);
/* lpoin = 1 on the points of the faces with lface 1, else 0; lpmfa(1:npmfa) those points. */
void gtmrkfacpnts(const int* nbfai, const int* npoin, const int* nface, int* npmfa,
                  const int* bface, const int* lface, int* lpoin, int* lpmfa);

#ifdef __cplusplus
}
#endif
