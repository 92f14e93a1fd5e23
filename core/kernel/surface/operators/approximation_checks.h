// How well boundary triangles follow the stored unit normals of their surface points: the
// smallest dot product between a triangle's unit normal and those normals (1 exact, lower worse,
// 0 for a degenerate triangle). Only surface points (kind 2) count: the stored vectors of line
// points and corners are not surface normals. Measures of new faces, of the faces a cavity would
// get around a new point, the rejection of nearly flat triangles at ridges, and the report of
// one surface. (The local swap pass over the new faces of a front, optsrfgapploc, is with the
// face swaps.)
//
// Kernel routines, every argument by address, arrays 1-based: bface, fsufa(nnode, nface) (edge i
// of a face joins its local vertices (2,3), (3,1), (1,2) and fsufa(i, f) is the face across),
// bconi(nconi, *) with the kind in row 4, bconr(nconr, *) with the unit normal in rows 3..5. The
// background-surface group (npoib .. bhacb) is that of geometry_normals.h.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* geoap: the approximation of the live faces nfac0+1..nface (1 when none). */
void kr_chkgeoapp2(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* npoin, const int* nboun, const int* nface, const double* coord,
                   const int* lpoib, const int* bconi, const double* bconr, const int* bface,
                   const int* fsufa, const int* lfasu, int* mark, int* pmark, int* fmark,
                   const int* nfac0, double* geoap);
/* geoap: the approximation of the triangles (ipnew, a, b) over the rim edges (a, b) of the cavity
   fasup(1:nfsup) that do not hold ipnew, ipnew standing at coon with unit normal conor (used when
   ipnew is a surface point). An edge whose face across is missing or outside the cavity is a
   rim edge. mark advances and the cavity faces are stamped with it; 1 for an empty cavity. */
void kr_chkgeoapp3(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* npoin, const int* nboun, const int* nface, const double* coord,
                   const int* lpoib, const int* bconi, const double* bconr, const int* bface,
                   const int* fsufa, const int* lfasu, int* mark, int* pmark, int* fmark,
                   const int* ipnew, const double* coon, const double* conor, const int* nfsup,
                   const int* fasup, double* geoap);
/* The same for ipnew already stored: its coordinates and stored normal. */
void kr_chkrdgapp1(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* npoin, const int* nboun, const int* nface, const double* coord,
                   const int* lpoib, const int* bconi, const double* bconr, const int* bface,
                   const int* fsufa, const int* lfasu, int* mark, int* pmark, int* fmark,
                   const int* ipnew, const int* nfsup, const int* fasup, double* geoap);
/* ierro 1 when the triangle bftmp(1:3) has an edge typed in the boundary-edge hash (a ridge) and
   an angle above 170 degrees or an edge of zero length; 0 otherwise (the first typed edge
   decides). */
void kr_facelin(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* npoin, const int* nboun, const int* nface,
                const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                const int* bftmp, int* ierro);
/* Prints the worst approximation of the live faces of surface isurf (lefro(1:nefro) when
   nefro >= 1, else every face), its face and the count of faces without a surface point. A
   face vertex without boundary record is reported and passed over. The boundary records are
   only read; the background-surface arguments are not used. */
void kr_rprtgeoappisurf(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                        const int* npoin, const int* nboun, const int* nface, const double* coord,
                        const int* lpoib, const int* bconi, const double* bconr, const int* bface,
                        const int* fsufa, const int* lfasu, const int* isurf, const int* nefro,
                        const int* lefro, const int* npoib, const int* nboub, const int* nfacb,
                        const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                        const double* rfacb, const int* lpobb, const int* bboni,
                        const double* bbonr, int* markb, int* pmarb, int* fmarb, const int* fbasb);
#ifdef __cplusplus
}
#endif
