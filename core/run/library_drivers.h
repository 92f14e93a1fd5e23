/* Drivers that run stages of the engine straight on mesh records, without the kernel entry. */
#pragma once

#include "core/background/background_record.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One adaptation of msh in place against its background volume (set up by the caller) and the
   surface background bak: both remeshing stages, then the volume optimisation. The metric and
   mesh it starts from go to "imet.solb" and "imet.meshb" only at verbosity 3 and above.
   Returns 1, or 0 when a record is missing; a mesh the passes could not finish for want of
   room (its capacities) ends the run with code 5, the record holding a valid mesh. */
int kro_adap(DravikParser* par, DravikMesh* msh, DravikBackMesh* bak);

/* Two-mesh preprocessing: the back mesh of par (BakNam) read with its metric prepared and
   normalised to cmp (else cmpMax) when at least 1, the input mesh read and located in it
   ("dist.meshb", "dist.solb"). Every record is released before the return. Returns 1. */
int kro_main(DravikParser* par);
/* Scales met (6 a vertex of msh) to the density cmp: by (cmp / density)^(2/3), or by
   cmp / density for a record without tetrahedra. 0 for a null record or metric or cmp <= 0. */
int kro_normalizedensisty(DravikMesh* msh, double cmp, double* met);
/* Places the line and surface vertices of the front msh on the back record bak: germs into
   seed (room for the front's vertex capacity), distances into msh->dispw, written to
   "dist.meshb" and "dist.solb". 1 when done, with the search's ierro; 0 for a missing record
   or array (ierro untouched) and for a file that could not be written. lptag is not read. */
int kro_localize(DravikMesh* msh, DravikMesh* bak, int* lptag, int* seed, int* ierro);
/* The metric of msh (usrmet1) from its solution fields and graded with hgra, after the line
   numbering ("-set-ref-line") and the layer colouring ("-bl-prepro") when asked, which set
   *doexit to 1. 1 when done, 0 for a null par or msh. */
int kro_preprocessing(DravikParser* par, DravikMesh* msh, int* doexit);
/* Compacts the record after deletions. 1, or 0 for a null record. */
int kro_compressmesh(DravikMesh* msh);
/* Meshes the front of msh (its boundary points and line edges) into triangles; the generator's
   report in ierro and imem. 1 when it ran, 0 for a null record. */
int kro_gensurfacemesh(DravikMesh* msh, int* ierro, int* imem);
/* Builds a point octree over the boundary vertices of bak and releases it. Returns 1. */
int kro_localizebdry(DravikMesh* msh, DravikMesh* bak, int* lptag, int* seed, int* ierro);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

// The kernel's view of a mesh record for the optimisation passes: the vertex metric is the
// first user metric, the qualities its second volume array, the surface tags 0-based; iblmet the
// layer-metric flag, bkm filled with the record's background mesh.
MeshView optimisation_view(DravikMesh& m, int* iblmet, ReadOnly<BackgroundMesh>& bkm);
// The solution fields of a mesh record.
Solution solution_of(DravikMesh& m);

}  // namespace dravik::detail
#endif
