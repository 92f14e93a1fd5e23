// Options that the mesh read leaves without anything to act on: they end the run with code 15
// before any work, naming the option, rather than returning the input as if adapted.
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

namespace dravik::detail {

// Once the mesh is read: a surface (-adap-surf-ids), line (-adap-line-ids) or domain
// (-adap-domn-ids) that no element of msh carries, -nosurf on a mesh without tetrahedra, a
// geometric approximation of the surfaces (-geoapp-surf-ids, -geoapp-allsurf-ids) without its
// tolerance (-geotol), and the verification modules (-err-sphere, -err-sphere-diff, -err-cube),
// which this program does not run.
void refuse_idle_options(const DravikParser& par, const DravikMesh& msh);

}  // namespace dravik::detail
