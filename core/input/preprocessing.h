/* The preprocessing mode: the input mesh unchanged, a surface metric from its geometry combined
   with the input metric, then a background surface mesh and its metric written for later runs,
   the usual final output, and the end of the run. */
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes <stem>.back.mesh[b] and <stem>.back.sol[b] (stem from OutNam, else InpNam) and the
   final output, empties both records and ends the run with code 3; a file that cannot be
   written ends it with code 14. FilNam must be given and is not read. Any null argument:
   nothing. */
void dravik_Prepo(DravikParser* par, const char* FilNam, DravikMesh* msh);

#ifdef __cplusplus
}

#include <string>

namespace dravik::detail {

// The kernel's curvature metric of the walls of m (6 a vertex) into metsurf, the walls tagged
// from the option record at ipar (none when it holds 0); the count of tagged surfaces.
int wall_surface_metric(DravikMesh& m, int64_t* ipar, double* metsurf);

// metsurf intersected into the metric m.usrmet1 at the boundary vertices, at every vertex when
// volume holds (the walls' sizes carried into the volume).
void intersect_wall_metric(DravikMesh& m, const double* metsurf, bool volume);

// The curvature bound of the walls the option record tags, taken from the whole mesh m and
// intersected into its metric, carried into the volume as it grows away from the walls (the
// pieces that take this metric grade nothing into it); false when no wall is bounded.
bool bound_walls_of_whole_mesh(DravikParser& par, DravikMesh& m);

// The background mesh and metric names of a preprocessing run.
void background_names(const char* OutNam, const char* InpNam, std::string& mesh,
                      std::string& metric);

}  // namespace dravik::detail
#endif
