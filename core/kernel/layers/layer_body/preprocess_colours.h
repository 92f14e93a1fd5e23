// Layer domains of a mesh as read, without inserting any point: the tetrahedra within a few
// edge hops of the selected layer surfaces take one new volume domain per band.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bands 0 .. ntopo-1 counted in edge hops from the faces of surfaces with bsurf(3, s) = 1:
   a tetrahedron whose four vertices have levels below ntopo takes colour ndomn + its lowest
   level; the others keep theirs. tagsrf(s) becomes 1 for the selected surfaces, 0 elsewhere;
   the record's domains follow the colours (kro_updatedomn). ntopo <= 0, or more edges than
   medge: nothing changes. */
void kro_colorblmesh(const int* ntopo, int64_t* izor, const int* ndimn, const int* nnode,
                     const int* nconi, const int* nconr, const int* nnmet, const int* npoin,
                     const int* nelem, const int* nface, const int* nboun, const double* coord,
                     const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                     const int* fsufa, const int* lpoib, const int* bconi, const double* bconr,
                     const int* base, const int* nline, const int* nsurf, const int* bsurf,
                     int* tagsrf, const int* bline, const int* taglin, const int* mdomn,
                     const int* ndomn, const int* tagvol, const int* mark, const int* pmark,
                     const int* tmark, const int* fmark, const double* met, const int* medge,
                     int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, const int* colpoi,
                     int* coltet);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// kro_colorblmesh over the records.
void colour_layer_bands(int ntopo, int64_t* izor, const ReadOnly<VolumeMesh>& mesh,
                        const ReadOnly<Boundary>& bnd, int nsurf, const int* bsurf, int* tagsrf,
                        int ndomn, const EdgeWork& edges, int* coltet);

}  // namespace dravik::detail
#endif
