// Options that the mesh read leaves without anything to act on: they end the run with code 15
// before any work, naming the option, rather than returning the input as if adapted.
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

namespace dravik::detail {

// Once the mesh is read: a surface (-adap-surf-ids, -keep-surf-ids, -recover-surf-ids,
// -geoapp-surf-ids), line (-adap-line-ids, -keep-line-ids) or domain (-adap-domn-ids,
// -keep-domn-ids, -discard-hessian-domn-ids, -blend-domn-ids) that no element of msh carries,
// -nosurf on a mesh without tetrahedra, surfaces named for their curvature sizes
// (-geoapp-surf-ids) or an angle for them (-geodev) beside -no-geoapp-surf, the Hessian words
// without a field, the y+ words without their walls or without each other, the verification
// modules (-err-sphere, -err-sphere-diff, -err-cube), which this program does not run, hybrid
// domains (-hybrid-domn-ids) that leave no tetrahedron to adapt, and periodic surfaces
// (-periodic-surf) that the run would adapt apart.
void refuse_idle_options(const DravikParser& par, const DravikMesh& msh);

// Options that shape the layers, the record's defaults changed; -bl-surf-ids names where they
// grow. Walls alone ask for layers unless a metric word reads them.
bool layers_asked(const DravikParser& p);

// Once the mesh is read: a listed surface (count ids, from the option named) that no boundary
// triangle of msh carries ends the run with code 15, naming it (or the kept hybrid part that
// carries it, by what keeps it: the domains par names with -hybrid-domn-ids, the prisms,
// pyramids and hexahedra every run keeps). The second form checks the wall and the symmetry
// lists of par, and refuses layers asked of a mesh without tetrahedra or with a first height
// above the mesh's extent.
void refuse_unknown_layer_surfaces(const DravikParser& par, const int* ids, int count,
                                   const char* option, const DravikMesh& msh);
void refuse_unknown_layer_surfaces(const DravikParser& par, const DravikMesh& msh);

}  // namespace dravik::detail
