// How far a remeshed boundary left the given one. A run measures the given boundary's shape
// before it remeshes (what it encloses, part by part, and what the chords of its facets leave
// between them and the smooth surface through their vertices), and compares the remeshed
// boundary with it: the distance of its faces and border edges to the given ones in the run's
// metric, the change of the whole and of each part beyond what the chords allow.
// Not exported.
#pragma once

#include <array>
#include <vector>

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// A part of a boundary: an orientable component of the boundary triangles, closed (it encloses
// a volume) or open (it encloses the volume it makes closed over its border loops, each by a
// fan from the loop's centre), a loop of the border of a plane mesh or of an open surface, or a
// loop where the faces of one reference meet others on a surface in space (the rim of a hole
// through a plate, where its wall meets a face). A loop encloses the area of its vector area.
enum class PartKind { kClosed, kOpen, kLoop, kSurfaceLoop };

struct BoundaryPart {
  PartKind kind = PartKind::kClosed;
  // A surface loop: the reference of the faces it bounds, and the one reference of the faces
  // across it (0 when they have several).
  std::array<int, 2> surfaces{};
  // What it encloses.
  double measure = 0;
  // How much that grows (< 0: shrinks) as its facets or segments give way to the smooth surface
  // or curve through their vertices; ridges and corners round nothing.
  double chords = 0;
  std::array<double, 3> at{};  // one of its vertices
};

// The shape of a boundary as one run sees it.
struct BoundaryShape {
  // Every live face lies in one plane, and there is no tetrahedron: the parts are the loops of
  // the border.
  bool plane = false;
  // The volume of the tetrahedra, or the area of a plane mesh; 0 for a surface in space.
  double whole = 0;
  std::vector<BoundaryPart> parts;
  // The vertices of the parts (3 reals each) and the part of each.
  std::vector<double> points;
  std::vector<int> point_part;
  // The border: the edges of a single live face, their ends (3 reals each, 6 an edge) and the
  // vertex numbers of those ends.
  std::vector<double> border;
  std::vector<int> border_ends;
};

BoundaryShape measure_boundary_shape(const ReadOnly<VolumeMesh>& mesh,
                                     const ReadOnly<Boundary>& bnd);

// The remeshed boundary against the given shape.
struct BoundaryDrift {
  bool plane = false;
  // The farthest face or border edge from the given surface or border (its centroid or
  // midpoint, to the nearest given point), that distance in the local sizes there, and whether
  // it is a border edge.
  double distance = 0, distance_sizes = 0;
  bool on_border = false;
  // The most local sizes any face or border edge is off.
  double sizes = 0;
  // The whole's relative change and the share the chords of the given facets allow (0 when
  // the shape has no whole).
  double whole_change = 0, whole_allowed = 0;
  bool whole_off = false;
  // Each part whose change passes beyond what its chords allow, the furthest beyond first: what
  // it enclosed, one of its vertices, its relative change.
  struct PartChange {
    PartKind kind = PartKind::kClosed;
    std::array<int, 2> surfaces{};
    double measure = 0, change = 0;
    std::array<double, 3> at{};
  };
  std::vector<PartChange> parts_off;

  // A face or border edge more than half a local size off, or a change beyond the allowance.
  bool off() const;
};

// met(6, *): the run's metric at the vertices; back: the given surface the faces are measured
// to (none: faces are not measured).
BoundaryDrift measure_boundary_drift(const BoundaryShape& given, const ReadOnly<VolumeMesh>& mesh,
                                     const ReadOnly<Boundary>& bnd, const double* met,
                                     const ReadOnly<BackgroundSurface>& back);

}  // namespace dravik::detail
