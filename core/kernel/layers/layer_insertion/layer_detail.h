// What the routines of the layer growth share: the tag of a layer colour and edge comparisons.
#pragma once

namespace dravik::detail {

inline constexpr int kLayerTag = 2;    // tagvol of a boundary-layer colour
inline constexpr int kFreeColour = 1;  // the colour a failed update gives back

// Colours below 1 carry no tag: such a tetrahedron is not of a layer.
inline bool layer_colour(const int* tagvol, int colour) {
  return colour >= 1 && tagvol[colour - 1] == kLayerTag;
}

// The unordered pairs (a, b) and (c, d) are the same edge.
inline bool same_edge(int a, int b, int c, int d) {
  return (a == c && b == d) || (a == d && b == c);
}

// The surfaces of a new boundary point above `parent` (iconi = 1): the first two distinct
// references around it, in the order of its ball from boundary face `iface`, that are not a
// layer wall (blref = 1); the first twice when there is one, 0 and 0 when none.
void new_point_surfaces(const int* nnode, const int* npoin, const int* nface, const int* bface,
                        const int* fsufa, const int* lfasu, const int* blref, int parent, int iface,
                        int* isur0, int* isur1);

}  // namespace dravik::detail
