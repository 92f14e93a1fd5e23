// Surface cavities of a new boundary point: the boundary triangles it will replace, grown from
// the triangles that hold it (by the metric Delaunay test on its surface, never across a ridge,
// for a surface point; by the geometric approximation of the triangles it would form, for a
// point on a ridge line), trimmed so that the new triangles follow the geometry and no
// protected point is swallowed, with the tetrahedra behind them. The operator of the cavity then
// takes the two lists as its initial cavity.
//
// Kernel routines, every argument by address, arrays 1-based; the background-surface group is
// that of geometry_normals.h. conpo(ip) not 0 marks a point no cavity may delete. lfsup(i), after
// a reduction, is the new place of the kept face that was at place i.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Grows the initial faces fasup(1:nfsup) (capacity mfsup) of surface point ipnew across edges
   to faces of the same surface whose circle holds the point in the metric, never across a ridge,
   a free or a non-manifold edge; reduces the cavity (kr_fredcavp3, with geomin = min(targeo, the
   approximation of the initial faces)); builds the tetrahedra behind it in elsup(1:nesup).
   ierro: 0; 1 mfsup reached (no reduction, no volume cavity); else the error of the volume
   cavity after " ** ERROR: kr_srf2volcav FAILED IN delselfa ". The cavity may end empty.
   tryred, metsrf, ibnew, lpoin, the element measures, ilsup and iopen are not read. */
void delselfa(int64_t* izor, const int* oncad, const int* tryred, const double* targeo,
              const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* npoin, const int* nboun, const int* nelem, const int* nface,
              const double* coord, const int* bconi, const double* bconr, const int* lpoib,
              const int* conpo, const int* intmat, const int* esuel, const int* bface,
              const int* fsufa, const int* lfasu, const double* met, const double* metsrf,
              const int* ipnew, const int* ibnew, const int* lpoin, int* pmark, int* fmark,
              int* tmark, int* mark, const double* velem, const double* helem, const double* qelem,
              const double* aface, const double* qface, const int* npoib, const int* nboub,
              const int* nfacb, const int* nedgb, const double* coorb, const int* bfacb,
              const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
              const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr, int* markb,
              int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
              const int* nnoeh, const int* inpohb, const int* bhacb, const int* mfsup, int* nfsup,
              int* fasup, int* ifsup, const int* mesup, int* nesup, int* elsup, int* ilsup,
              int* iopen, int* ierro);

/* Drops from the cavity fasup(1:nfsup) of ipnew, from the last face back: a face that would
   delete a point with conpo set, a face sharing a ridge edge with another cavity face, and a face
   on whose rim ipnew would form a triangle of area <= 1e-15 or of geometric approximation below
   geomin (geometry normals from getfacenormalp3, or none to be had). Compacts fasup, fills lfsup,
   leaves the kept faces stamped with the new mark and the dropped ones with fmark 0; ierro 0.
   iprt = 1 traces the drops. mfsup is not used. */
void kr_fredcavp3(int64_t* izor, const int* oncad, const int* ndimn, const int* nnode,
                  const int* nconi, const int* nconr, const int* npoin, const int* nboun,
                  const int* nface, const double* coord, const int* lpoib, const int* bconi,
                  const double* bconr, const int* conpo, const int* bface, const int* fsufa,
                  const int* lfasu, int* mark, int* pmark, int* fmark, const int* npoib,
                  const int* nboub, const int* nfacb, const int* nedgb, const double* coorb,
                  const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                  const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni,
                  const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                  const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
                  const int* bhacb, const int* ipnew, const double* geomin, const int* mfsup,
                  int* nfsup, int* fasup, int* lfsup, const int* iprt, int* ierro);
/* The same with the geometry normals of the background surface alone (getfacenormal). */
void kr_fredcav(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* npoin, const int* nboun, const int* nface,
                const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                const int* conpo, const int* bface, const int* fsufa, const int* lfasu, int* mark,
                int* pmark, int* fmark, const int* npoib, const int* nboub, const int* nfacb,
                const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
                int* markb, int* pmarb, int* fmarb, const int* fbasb, const int* ipnew,
                const double* geomin, const int* mfsup, int* nfsup, int* fasup, int* lfsup,
                const int* iprt, int* ierro);

/* Widens the cavity fasup(1:nfsup) of a point ipnew on (or moved along) a ridge line across every
   rim edge where the triangle ipnew forms with the edge follows the geometry worse, by at least a
   hundredth of the cosine, than the face it replaces and below targeo. Segments of line(2, nline)
   between points of kind below 2 and edges at ipnew are never crossed. ierro: 0 complete;
   1 mfsup reached, or the last geometry normals failed; 2 an open or non-manifold edge to cross;
   3 a ridge edge to cross; 5 still growing in the 21st pass. Every face of the result carries the
   new mark. met, conpo, pmark, np2ed, hp2ed, lp2ed, lfsup, icrit and htar2 are not read. */
void kr_linecav(int64_t* izor, const int* oncad, const double* targeo, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* npoin,
                const int* nboun, const int* nface, const double* coord, const double* met,
                const int* lpoib, const int* bconi, const double* bconr, const int* conpo,
                const int* bface, const int* fsufa, const int* lfasu, int* mark, int* pmark,
                int* fmark, const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                const int* np2ed, const double* coorb, const int* bfacb, const int* lfasb,
                const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                const int* hp2ed, const int* lp2ed, const int* lpobb, const int* bboni,
                const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
                const int* bhacb, const int* ipnew, const int* nline, const int* line,
                const int* mfsup, int* nfsup, int* fasup, int* lfsup, const int* icrit,
                const double* htar2, const int* iprt, int* ierro);

/* The cavity of a point inserted into a face's own triangulation (in its parameter plane): the
   growth of delselfa without geometric-approximation test and without volume cavity, reduced by
   kr_fredcav2 with geomin 0 when it holds more than one face. ierro 1 when mfsup is reached (the
   faces appended so far kept). tryred, targeo, nelem, intmat, esuel, ibnew, lpoin, tmark, the
   element and face measures, mesup, nesup, elsup, ilsup and iopen are not read. */
void delselfa2(int64_t* izor, const int* tryred, const double* targeo, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int* npoin,
               const int* nboun, const int* nelem, const int* nface, const double* coord,
               const int* bconi, const double* bconr, const int* lpoib, const int* conpo,
               const int* intmat, const int* esuel, const int* bface, const int* fsufa,
               const int* lfasu, const double* met, const int* ipnew, const int* ibnew,
               const int* lpoin, int* pmark, int* fmark, int* tmark, int* mark,
               const double* velem, const double* helem, const double* qelem, const double* aface,
               const double* qface, const int* mfsup, int* nfsup, int* fasup, int* ifsup,
               const int* mesup, int* nesup, int* elsup, int* ilsup, int* iopen, int* ierro);

/* kr_fredcav judging each new rim triangle against the normals stored in bconr(3:5) of the
   vertices of the cavity face it replaces (no area test). ierro 0. */
void kr_fredcav2(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* npoin, const int* nboun, const int* nface,
                 const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                 const int* conpo, const int* bface, const int* fsufa, const int* lfasu, int* mark,
                 int* pmark, int* fmark, const int* ipnew, const double* geomin, const int* mfsup,
                 int* nfsup, int* fasup, int* lfsup, const int* iprt, int* ierro);

#ifdef __cplusplus
}
#endif
