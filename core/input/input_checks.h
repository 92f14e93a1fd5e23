// What the passes cannot use is refused at the door, before any work, on every road into a run
// (mesh file, arrays, scripting module, handles): one routine per check, naming the first
// offender in the caller's numbering.
#pragma once

#include <functional>
#include <string>

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

namespace dravik::detail {

// A packed metric (m11 m12 m13 m22 m23 m33) that is finite and positive definite, with a
// relative margin: every pivot of its symmetric elimination stays clearly above rounding. No
// diagonal entry may be subnormal.
bool usable_metric(const double* met);

// Code 11 when the vertex metric usrmet1 of a vertex in first..last (1-based) is not usable;
// the message names the first such vertex in input order (through lpoin when it is a
// renumbering, else the record's own number).
void refuse_unusable_metric(const DravikMesh* msh, int first, int last);

// The largest coordinate (in absolute value) a vertex may have: the passes take up to sixth
// powers of lengths (volumes squared, edge lengths cubed against volumes), which stay finite.
inline constexpr double kLargestCoordinate = 1e50;

// Code 14 when one of the n vertices xyz (3 reals a row, input order) has a coordinate that is
// not finite or beyond kLargestCoordinate: no pass can place it, and the elements around it would
// pass for flat ones. The message names the first such vertex (from 1), in `where` (a file name)
// when given, and the range.
void refuse_unusable_coordinates(const double* xyz, int n, const char* where);

// Code 8 when a live tetrahedron is flat (its volume within rounding, or below a tiny share of
// its longest edge cubed) or, after any reorientation the input asked for, inverted. The
// message names the first such tetrahedron in input order (through leold when set).
void refuse_unusable_tetrahedra(const DravikMesh* msh);

// Code 14 when an input file the options name cannot be opened (the mesh, its metric or
// direction file, the CAD model, the distance file, the periodicity files), before any work,
// with one message: the input mesh by the rule of mesh input (the name, else name.meshb then
// name.mesh), a metric or direction file by the rule of their readers (the name, else name.sol
// then name.solb). An input in another format is named as such, with the way to convert it. The
// Reeb mode (-reeb) needs its graph file in the working folder.
void refuse_missing_inputs(const DravikParser* par);
// The same for the files beside the mesh (metric, direction, CAD model, distance, periodicity),
// for a mesh given as arrays. Before them, every file a word names beside the mesh (-met, -back,
// -sol, -itp, -dir, -insert, -source, -met-from, -cad, -dist, -periodic-surf, -periodic-line,
// -bl-data) that is there must be a file with something in it: a folder or an empty file where
// the word's reader finds nothing better ends the run with code 14, naming the word and the file.
void refuse_missing_side_inputs(const DravikParser* par);

// Why a file a reader would open cannot be read as one: "IS A FOLDER, NOT A FILE", "IS NO PLAIN
// FILE: ..." (a pipe, a device), "IS AN EMPTY FILE", or "" when it can (or is not there).
const char* unusable_file(const std::string& name);

// The input's triangle t (1-based, input order): its three vertices in input numbering.
using InputTriangle = std::function<const int*(int t)>;

// Code 8 when the ntri triangles of an input without volume elements do not make a manifold
// surface: a vertex out of range or repeated, a flat triangle, a triangle listed twice, an edge
// of three or more triangles, an open edge (of one triangle) that is not one of the nedge edges
// the input lists (edge(e): its two vertices, input numbering; the border of an open patch is
// listed, a hole is not). The message names the first triangle in input order of the first of
// these faults met (in that order). The vertices' positions are read through lpoin.
// Then, as refuse_folded_surface, when they fold over themselves.
void refuse_unusable_surface(const DravikMesh* msh, int ntri, const InputTriangle& tri, int nedge,
                             const InputTriangle& edge);

// Code 8 when the ntri triangles of an input without volume elements fold over themselves: two
// triangles of an edge lie on one another (in one plane, on the same side of it). The message
// names the first two, and in a plane the triangles turned over against their neighbours. A
// triangle listed in the other order is no fold: the run turns it. Rows that name a vertex out
// of range or twice are left to the other checks.
void refuse_folded_surface(const DravikMesh* msh, int ntri, const InputTriangle& tri);
// The same for the record's own triangles when it has no tetrahedra, named in its numbering: a
// caller may have moved the vertices of a record it filled.
void refuse_folded_record(const DravikMesh* msh);

}  // namespace dravik::detail
