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

}  // namespace dravik::detail
