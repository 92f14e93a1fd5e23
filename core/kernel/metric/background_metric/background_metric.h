// Background metrics prepared once and read back: the preprocessing modes write the working
// mesh with a boundary-layer metric (from the distance to the body faces) or its surface metric
// as background files, and the interpolation driver reads such a background back, locates the
// working vertices in it and intersects its metric into theirs. Kernel routines, every argument
// by address, arrays 1-based and column-major.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads "back.meshb" and "back.solb" (at most medge vertices, tetrahedra and triangles each),
   locates every working vertex in that background and sets met to the intersection of met and
   the background metric interpolated at the vertex (kept in mettmp; I / dopt(20)^2 there for a
   vertex without a background tetrahedron). ierro 1, met unchanged, after any reported failure
   (a file that cannot be read, a background too large, a mesh that does not overlap it). At
   verbosity 3 met and mettmp are written to "backmet_int.solb" and "backmet.solb". mesup,
   mfsup, esup1, fsup1, fsup2 and ledge are not needed: the background topology has arrays of
   its own. inpoed, ledg1 and ledg2 are work (ledg2 ends with each vertex's tetrahedron). */
void kr_imain(int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
              const int* nconi, const int* nconr, const int* nnmet, const int* mpoin,
              const int* melem, const int* mface, const int* mboun, const int* npoin,
              const int* nelem, const int* nface, const int* nboun, const double* coord,
              const int* intmat, const int* esuel, const int* bface, const int* lfasu,
              const int* fsufa, const int* bconi, const double* bconr, const int* lpoib, int* base,
              int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
              double* mettmp, const int* mesup, const int* mfsup, int* esup1, int* fsup1,
              int* fsup2, const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
              int* ierro);
/* The same reading of "back.surf.meshb" and "back.surf.solb", then the localisation only; met
   and mettmp are written at verbosity 3 and not changed. */
void kr_imaincad(int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* nnmet, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, const int* npoin,
                 const int* nelem, const int* nface, const int* nboun, const double* coord,
                 const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                 const int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                 int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* mettmp, const int* mesup, const int* mfsup, int* esup1, int* fsup1,
                 int* fsup2, const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
                 int* ierro);
/* bkbox (xmin, xmax, ymin, ymax, zmin, zmax): the box of the working and background vertices,
   each bound times 1.1; bksiz: per axis max(1e-10, max - min) / nbcel. Printed. */
void kr_inibuk(const int* ndimn, const int* npoin, const int* npoib, const double* coord,
               const double* coorb, const int* nbcel, double* bksiz, double* bkbox);

/* The one-shot preprocessing modes (iopt(75)): mode 2 writes the surface metric of the mesh
   (kr_surfm) with the mesh as "back.surf.meshb" / "back.surf.solb"; mode 1 first writes the
   distance to the body faces ("dist.solb") and the boundary-layer metric of dopt(61..63, 81)
   with the mesh ("back.meshb" / "back.solb"). Invalid layer parameters skip those three files
   after an error line. iopt(80) becomes 1. A file that cannot be written ends the run with
   code 14. Never reads standard input. */
void kr_prepro(int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi, int* nconr,
               int* nnmet, int* mpoin, int* melem, int* mface, int* mboun, int* npoin, int* nelem,
               int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
               int* lfasu, int* fsufa, double* rface, int* bconi, double* bconr, int* npoli,
               int* nstol, int* nline, int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1,
               int* lsur2, int* bsurf, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
               int* fmark, int* mark, int* nuref, int* luref, double* ruref, int* nhrbx, int* lhrbx,
               double* chrbx, int* ntype, int* neqns, int* netot, int* nttur, double* unkno,
               double* untur, double* field, double* gradf, double* hessf, double* met,
               double* surfmet, double* vpoin, double* vpoi1, int* medge, int* inpoed, int* ledge,
               int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1, int* colpoi,
               int* coltet, int* nfabo, int* bfabo, int* fsubo, double* dispw, int* facwp,
               int* mesup, int* mfsup, int* esup1, int* fsup1, int* esup2, double* mettmp,
               double* fabom);
/* met(6, npoin): the boundary-layer metric from the distance to the body faces, cut-off
   dopt(61), first size dopt(62), growth dopt(63), maximal size dopt(81); with dopt(61) or
   dopt(62) not above 0 or dopt(63) not above 1, an error line and I / dopt(81)^2 everywhere.
   "dist.solb" (the distance) is written only at verbosity 3 (code 14 when it cannot be).
   base, inpoed (2, medge) and ledge change; mesup, esup1, npoi1, esup2 are not needed. */
void kr_preprobl(int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi, int* nconr,
                 int* nnmet, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                 int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                 double* bconr, int* nsurf, int* bsurf, int* lpoib, int* base, int* mesup,
                 int* esup1, int* npoi1, int* esup2, int* medge, int* inpoed, int* ledge,
                 double* met);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

// kr_imain on the view of a run.
void interpolate_background_metric(MeshView& v, int* ierro);
// kr_prepro on the view of a run; fabom(6, mface) receives the face metrics of kr_surfm. The
// body surfaces are read into the tables of lines.
void preprocess_background(MeshView& v, const LinesSurfaces& lines, double* fabom);

}  // namespace dravik::detail
#endif
