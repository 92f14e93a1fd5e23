// The volume generator: the points of a closed surface embedded by cavities into a tetrahedral
// mesh of an enclosing box (or into the tetrahedra already given).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The kernel's argument list for generate_volume: box and octant-centre points are appended
   to coord, the tetrahedra replace intmat. imod, name, the solution, high-order, boundary-layer
   and background arrays are not read. */
void kr_mshgen(int64_t* izor, int* imod, const char* name, int* nopt, int* iopt, double* dopt,
               int* ndimn, int* nnode, int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem,
               int* mface, int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
               double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
               int* bconi, double* bconr, int* nsurf, int* bsurf, int* lpoib, int* base, int* lpoin,
               int* pmark, int* tmark, int* fmark, int* mark, int* nuref, int* luref, double* ruref,
               int* nhrbx, int* lhrbx, double* chrbx, int* ntype, int* neqns, int* netot,
               int* nttur, double* unkno, double* untur, double* field, double* gradf,
               double* hessf, double* met, double* surfmet, double* vpoin, double* vpoi1,
               int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
               double* vedge, double* vedg1, int* colpoi, int* coltet, double* velem, double* qelem,
               double* helem, double* aface, double* qface, int* nfabo, int* bfabo, int* fsubo,
               double* dispw, int* facwp, double* mettmp, int* iback, int* npoib, int* nboub,
               int* nfacb, int* nedgb, int* np2ed, double* coorb, int* bfacb, int* lfasb,
               int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed,
               int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb,
               int* emarb, int* fbasb, int* npobk, int* nbobk, int* nelbk, int* nfabk,
               double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk,
               int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
               int* marbk, int* tmrbk, int* fmrbk, int name_len);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

struct MeshView;

// Builds the box when there are no tetrahedra, then inserts the centres of the empty cells of
// the point filter and the surface points (with given tetrahedra the centres are appended and
// not inserted). Returns; a shortage of points for the box or the cell centres ends the run
// with the memory code. The pictures of the stages ("octree.meshb", "box.solb", "box.meshb",
// "box-tessel.meshb", "box-std.solb", "box-std.meshb", "box-swap.meshb") are written only at
// verbosity 3 and up or with the debug flag; one that cannot be written ends the run (code 14).
// With an output name, the generator's meshes are written beside it whatever the verbosity:
// "<stem>.box-std.meshb" and ".solb" (the box mesh, bounded by the box) and
// "<stem>.box-swap.meshb" (the same tetrahedra with the input surface triangles).
// The generator reads the surface count of lines and works on the mesh, its boundary, metric,
// measures and stamps; nothing else of a run.
void generate_volume(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                     const ReadOnly<LinesSurfaces>& lines, const Metric& metric,
                     const Measures& meas, const Stamps& stamps, const char* output);
// The same over the records of a run's view.
void generate_volume(MeshView& v, const char* output);

}  // namespace dravik::detail
#endif
