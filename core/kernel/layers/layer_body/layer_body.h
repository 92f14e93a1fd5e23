// What a boundary layer needs before it grows: the layer heights, the body faces it grows
// from, one growth direction per body point with the ridge kinds of the body edges, the
// earlier multi-normal and corner-height routines, and the tangential metric of the wall.
// Kernel routines: every argument by address, arrays 1-based and column-major.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* sizlay(1..iopt(41)) from ds = dopt(62), c = iopt(46) constant layers, growth dopt(41),
   acceleration dopt(42) (1.05 when <= 1) and largest growth dopt(43); prints the settings and
   the total of the first nlay heights. */
void getlaysiz(const int* nopt, const int* iopt, const double* dopt, const int* nlay,
               double* sizlay);

/* The body of layer ilayer (1: the wall faces of surfaces with blref 1; later: the faces
   between the tetrahedra of colour ilayer - 1 and the free ones), base and fbase refreshed,
   bllnk, blprv, blnxt and bldno cleared. ilayer < 0: an error line, nothing changed. */
void kr_blprep(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
               int* mboun, int* mface, int* melem, int* medge, int* npoin, int* nboun, int* nface,
               int* nelem, int* nedge, double* coord, int* bconi, double* bconr, int* intmat,
               int* esuel, int* bface, int* fsufa, int* lfasu, int* nsurf, int* blref, int* ndomn,
               int* tagvol, int* nfabo, int* bfabo, int* fsubo, int* lfabo, int* esubo, int* bfnor,
               double* rfabo, int* inpoed, int* ledge, double* vedge, int* lpoib, int* base,
               int* fbase, int* mark, int* pmark, int* tmark, int* fmark, int* colpoi, int* coltet,
               int* colfac, int* nlayer, double* sizlay, int* ilayer, int* mldat, int* mplay,
               int* mlnor, int* nlcob, int* nplay, int* nlnor, int* bldat, int* bllnk, int* blprv,
               int* blnxt, double* blnor, double* blsiz, double* blfac, int* blcob, double* bldno,
               int* ledg1, int* ledg2, int* ledg3);
/* The wall body; ledg1(f) = body number of each copied face. */
void blbodysrf(int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin, int* mboun, int* mface,
               int* melem, int* medge, int* npoin, int* nboun, int* nface, int* nelem, int* nedge,
               double* coord, int* bconi, double* bconr, int* intmat, int* esuel, int* bface,
               int* fsufa, int* lfasu, int* nsurf, int* blref, int* nfabo, int* bfabo, int* fsubo,
               int* lfabo, int* esubo, double* rfabo, int* inpoed, int* ledge, double* vedge,
               int* lpoib, int* base, int* fbase, int* mark, int* pmark, int* tmark, int* fmark,
               int* colpoi, int* coltet, int* colfac, int* nlayer, double* sizlay, int* ilayer,
               int* mldat, int* mplay, int* mlnor, int* nlcob, int* nplay, int* nlnor, int* bldat,
               int* bllnk, int* blprv, int* blnxt, double* blnor, double* blsiz, double* blfac,
               int* blcob, int* ledg1, int* ledg2, int* ledg3);
/* The body above layer ilayer (the caller's L), with its edges. Ends the run with code 8 when
   the layer has no face above it (or an edge record is broken), 2 when the faces pass mface
   or the edges medge, 5 without memory for the edge table. */
void blbodyvol(int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin, int* mboun, int* mface,
               int* melem, int* medge, int* npoin, int* nboun, int* nface, int* nelem, int* nedge,
               double* coord, int* bconi, double* bconr, int* intmat, int* esuel, int* bface,
               int* fsufa, int* lfasu, int* nsurf, int* blref, int* nfabo, int* bfabo, int* fsubo,
               int* lfabo, int* esubo, double* rfabo, int* inpoed, int* ledge, double* vedge,
               int* lpoib, int* base, int* fbase, int* mark, int* pmark, int* tmark, int* fmark,
               int* colpoi, int* coltet, int* colfac, int* nlayer, double* sizlay, int* ilayer,
               int* mldat, int* mplay, int* mlnor, int* nlcob, int* nplay, int* nlnor, int* bldat,
               int* bllnk, int* blprv, int* blnxt, double* blnor, double* blsiz, double* blfac,
               int* blcob, int* ledg1, int* ledg2, int* ledg3);

/* Face normals, body edges and their kinds, body points and one normal per point (the
   most-normal of the face normals around it after the symmetry mirrors, or on later layers
   without iopt(303) = 1 the segment below it). Fatal: broken links (8), mplay, 800 normals,
   mlnor, edge records beyond medge (2), an invalid base face of a boundary point (8). */
void kr_blbody(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
               int* nconi, int* nconr, int* mpoin, int* mboun, int* mface, int* melem, int* medge,
               int* npoin, int* nboun, int* nface, int* nelem, int* nedge, double* coord,
               int* bconi, double* bconr, int* intmat, int* esuel, int* bface, int* fsufa,
               int* lfasu, int* nsurf, int* blref, int* ndomn, int* tagvol, int* nfabo, int* bfabo,
               int* fsubo, int* lfabo, int* esubo, int* bfnor, double* rfabo, int* inpoed,
               int* ledge, double* vedge, int* lpoib, int* base, int* fbase, int* mark, int* pmark,
               int* tmark, int* fmark, int* colpoi, int* coltet, int* colfac, int* nlayer,
               double* sizlay, int* ilayer, int* mldat, int* mplay, int* mlnor, int* nlcob,
               int* nplay, int* nlnor, int* bldat, int* lopen, int* lclose, int* bllnk, int* blprv,
               int* blnxt, double* blnor, double* blsiz, double* blfac, int* blcob, double* bldno,
               int* ledg1, int* ledg2, int* ledg3);
/* Ridge kinds of the interior body edges from the volume angle (<= 160: 5, >= 240: 4) and
   per point the opening and closing ridges at it. A link with no matching edge: code 8. */
void blcad0(const int* ndimn, const int* nnode, int* npoin, int* nface, double* coord, int* bface,
            int* fsufa, int* esufa, double* rface, int* mldat, int* nplay, int* bldat, int* bllnk,
            int* lopen, int* lclos, int* nedge, int* inpoed, int* ledge);
/* The multi-normal hook, switched off: one line, nothing changed. */
void mulnorm0(int64_t* izor, int* ndimn, int* nnode, int* mface, int* npoin, int* nface, int* nfabo,
              int* nboun, int* nedge, double* coord, double* rface, int* bface, int* lfasu,
              int* fsufa, int* bfabo, int* fsubo, int* esufa, int* lfabo, int* bfnor, int* inpoed,
              int* ledge, int* lpoib, int* fbase, int* mark, int* fmark, int* nsurf, int* blref,
              int* nlayer, double* sizlay, int* ilay, int* mldat, int* nlcob, int* nplay,
              int* mlnor, int* nlnor, int* bldat, int* bllnk, double* blnor, double* blsiz,
              double* blfac, int* blcob, int* lopen, int* lclos, int* lface);

/* Tangential log-metric per body vertex: the area-weighted mean of the unit-edge metrics of
   its faces laid flat (normal on z); 0 elsewhere. Degenerate faces are left out. mark + 1. */
void kr_blsrcmetsurf(int* ndimn, int* nnode, int* nnmet, int* npoin, int* nfabo, double* coord,
                     int* bfabo, int* mark, int* pmark, double* metsurf);
/* Per face: the logs of the unit-edge metric's eigenvalues (then 0) in eigval(3, .), the
   eigenvectors and the face normal in eigvec(9, .). A degenerate face gets zeros and
   ierro = 1. */
void bfacemetlog(int* ndimn, int* nnode, int* nnmet, int* npoin, int* nfabo, double* coord,
                 int* bfabo, double* eigval, double* eigvec, double* hnor, int* ierro);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The earlier one-layer extrusion: a line and the end of the run (code 15). */
void extrudebl(int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin, int* mboun, int* mface,
               int* melem, int* medge, int* npoin, int* nboun, int* nface, int* nelem, int* nedge,
               double* coord, int* bconi, double* bconr, int* intmat, int* esuel, int* bface,
               int* fsufa, int* lfasu, int* nsurf, int* blref, double* blsrf, int* nfabo,
               int* bfabo, int* fsubo, int* lfabo, int* esubo, int* bfnor, double* rfabo,
               int* inpoed, int* ledge, double* vedge, int* lpoib, int* lpoin, int* base,
               int* fbase, int* mark, int* pmark, int* tmark, int* fmark, double* velem,
               double* qelem, double* aface, double* qface, int* colpoi, int* coltet, int* colfac,
               int* nlayer, double* sizlay, int* ilayer, int* mldat, int* nlcob, int* nplay,
               int* nlnor, int* bldat, double* blsim, int* bllnk, int* blprv, int* blnxt,
               double* blnor, double* blsiz, double* blfac, int* blcob, int* ledg1, int* ledg2,
               int* ledg3);
/* blfac of the first normal of every point on a ridge edge (kind 4 or 5): the mean of 1/cos
   over the body faces around it that the normal sees, capped at 1.41. */
void kr_cornorsiz(int* ndimn, int* nnode, int* npoin, int* nfabo, int* nedge, double* coord,
                  int* bfabo, int* fsubo, int* esufa, double* rface, int* lfabo, int* mark,
                  int* pmark, int* fmark, int* inpoed, int* ledge, int* mldat, int* nplay,
                  int* nlnor, int* bldat, int* bllnk, double* blnor, double* blsiz, double* blfac);
/* size = mean of height / (rface(fa) . nor) over the faces of fasup with lface /= 0 that nor
   sees; none: an error, ierro = 1 and size = height. */
void corsiz0(int* ndimn, int* nnode, int* npoin, int* nface, double* coord, int* bface,
             double* rface, int* lface, int* ip, int* nfsup, int* fasup, double* nor,
             double* height, double* size, int* ierro);
/* One more normal at ip: the most-normal of rface over list(1:nlist) mirrored across the
   point's symmetry surfaces. Fatal: more than 800 faces or mirrors, mlnor (2); ip not a layer
   point (8). A point with mldat - 4 normals already: a warning, nothing added. */
void addmnorm0(int* ndimn, int* nnode, int* npoin, int* nface, int* bface, double* coord,
               double* rface, int* mldat, int* nlcob, int* nplay, int* mlnor, int* nlnor,
               int* bldat, int* bllnk, double* blnor, double* blsiz, double* blfac, int* blcob,
               int* nlayer, double* sizlay, int* ilay, int* ip, int* ifa0, int* nlist, int* list,
               int* isym, int* nfsym, int* lfsym, int* ifsym, int* bfsym, double* rfsym);
/* The faces around ip grouped with ifa01, not across opening ridges (blgroup0, from the edge
   kinds) or volume angles above 240 degrees (blgroup1); with iopen = 1 a face leaning 0.7 or
   less from ifa01 stops the group and sets chkco. Beyond mlist or 1024 stacked faces: code 2. */
void blgroup0(int* ndimn, int* nnode, int* npoin, int* nface, int* nedge, double* coord, int* bface,
              int* fsufa, int* esufa, int* ledge, double* rface, int* lface, int* mark, int* fmark,
              int* ip, int* iopen, int* ifa01, int* ifa02, int* mlist, int* nlist, int* list,
              int* chkco);
void blgroup1(int* ndimn, int* nnode, int* npoin, int* nface, int* nedge, double* coord, int* bface,
              int* fsufa, double* rface, int* lface, int* mark, int* fmark, int* ip, int* iopen,
              int* ifa01, int* ifa02, int* mlist, int* nlist, int* list, int* chkco);
/* iednor = (ip, the other end); edgnor the unit vector from ip to it; ierro 1 for a null edge. */
void edgvec(int* ndimn, int* npoin, double* coord, int* ip, int* iv1, int* iv2, int* iednor,
            double* edgnor, int* ierro);
/* The volume angle (degrees) at local edge ie of face ifa; 180 and ierro = 1 without a
   neighbour that links back. */
double angedge(int* ndimn, int* nnode, int* npoin, int* nface, double* coord, int* bface,
               int* fsufa, double* rface, int* ifa, int* ie, int* ierro);

#ifdef __cplusplus
}
#endif
