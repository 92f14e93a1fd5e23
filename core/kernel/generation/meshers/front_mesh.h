// Meshing a planar front: its points (the boundary points of the mesh arrays) and the line
// edges of the record's line-edge hash are triangulated inside a square box, the line edges
// forced, and the triangles outside the front deleted. The result is a triangle mesh (bface,
// nface) whose references number its sub-domains. Every argument by address, arrays 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ierro: 0 meshed; 1 some points could not be inserted; 2 some line edges could not be forced
   (or more than medge/2 line edges); 3 the face arrays or the box's room ran short (imem = 1);
   4 the front to box has no line edge or its lines do not close (a point ending one or more
   than two of them), checked before any work.
   On an error the mesh stays as the failing stage left it. Kept are the sub-domains bordering
   the outer one (the one holding the box corners), or with iopt(110) = 1 every sub-domain but
   the outer one; when triangles were given (nface > 0) there is no box and all are kept. The
   record's line-edge hash is replaced by the edges of the result (type 1 on the border of the kept
   triangles); the front's own hash is released. imod, nnmet, bsurf, surfmet, vpoin, vpoi1, vedge,
   vedg1, np2ed, hp2ed, lp2ed and dirbk are not read. */
void kr_mshgenfr(int64_t* izor, int* imod, int* nopt, int* iopt, double* dopt, int* ndimn,
                 int* nnode, int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface,
                 int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                 int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                 double* bconr, int* nsurf, int* bsurf, int* fxsurf, int* lpoib, int* base,
                 int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* surfmet, double* vpoin, double* vpoi1, int* medge, int* inpoed, int* ledge,
                 int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1, int* colpoi,
                 int* coltet, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb,
                 int* np2ed, double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb,
                 int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni,
                 double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb,
                 int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npobk, int* nbobk,
                 int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk,
                 double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                 int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* dirbk,
                 int* ierro, int* imem);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// kr_mshgenfr over the records of a run, which needs the background surface and mesh.
void mesh_front(const Options& o, const VolumeMesh& m, const Boundary& bnd,
                const LinesSurfaces& lines, const Stamps& st, const Metric& mt, const Measures& ms,
                const EdgeWork& e, const ReadOnly<BackgroundSurface>& back,
                const ReadOnly<BackgroundMesh>& bkm, int* ierro, int* imem);

}  // namespace dravik::detail
#endif
