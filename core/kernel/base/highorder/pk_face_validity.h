// Folds of curved surface triangles of degree k: the Jacobian of each triangle's Lagrange map,
// taken against the normal of its straight triangle, sampled over the reference triangle.
#pragma once

namespace dravik::detail {

// The first live face (1-based) of faces 1..nface whose sampled Jacobian is not positive, with
// its smallest over largest sample in *ratio; 0 when none folds. Degree k from 2 to 10;
// coord(3, *), bface(nnode, *) the vertices, bfaho(nnodh, *) the other nodes in the curved
// order (edges (1,2), (2,3), (3,1) from their first vertex, then the interior).
int first_folded_face(int k, int nface, int nnode, int nnodh, const double* coord, const int* bface,
                      const int* bfaho, double* ratio);

}  // namespace dravik::detail
