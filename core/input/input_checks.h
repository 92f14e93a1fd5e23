// What the passes cannot use is refused at the door, before any work, on every road into a run
// (mesh file, arrays, scripting module, handles): one routine per check, naming the first
// offender in the caller's numbering.
#pragma once

#include "core/mesh/mesh_record.h"

namespace dravik::detail {

// A packed metric (m11 m12 m13 m22 m23 m33) that is finite and positive definite, with a
// relative margin: every pivot of its symmetric elimination stays clearly above rounding.
bool usable_metric(const double* met);

// Code 11 when the vertex metric usrmet1 of a vertex in first..last (1-based) is not usable;
// the message names the first such vertex in input order (through lpoin when it is a
// renumbering, else the record's own number).
void refuse_unusable_metric(const DravikMesh* msh, int first, int last);

// Code 8 when a live tetrahedron is flat (its volume within rounding, or below a tiny share of
// its longest edge cubed) or, after any reorientation the input asked for, inverted. The
// message names the first such tetrahedron in input order (through leold when set).
void refuse_unusable_tetrahedra(const DravikMesh* msh);

}  // namespace dravik::detail
