// The high-order nodes of a curved boundary triangle follow its corners: when the corners are
// renumbered, every other node moves to the slot whose multi-index is renumbered the same way.
// bfaho(nnodh, face) holds node n (0-based position in the triangle order, n >= 3) in slot n-2.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The corners renumbered cyclically: idx 1 keeps (a, b, c), 2 gives (b, c, a), 3 gives (c, a, b).
   Writes the slots of bfaho from the old slots ipho; nothing for deg 1. Another idx, or a degree
   without node table, ends the run. */
void kr_fliphoface(const int* deg, const int* idx, int* bfaho, const int* ipho);

#ifdef __cplusplus
}

namespace dravik::detail {

// A multi-index outside the node lattice: " #ERROR : posTri wrong coefficients in input" on the
// error stream, then the run ends with code 4.
[[noreturn]] void wrong_coefficients();

// Node (a0, a1, a2) of the old slots ipho goes to the slot of (a[src[0]], a[src[1]], a[src[2]])
// in bfaho. src must be a permutation of 0, 1, 2 and deg within 2..10.
void move_triangle_nodes(int deg, const int src[3], int* bfaho, const int* ipho);

}  // namespace dravik::detail
#endif
