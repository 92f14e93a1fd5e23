// The edges around a vertex together with the boundary face of each boundary edge, for the
// passes that must tell edges on the wall from edges through the volume. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The lists a listing fills and their room: the ball of the vertex (elsup/ilsup, mesup
// entries) and its edges (hash: far vertex, hashfr: boundary face, hashel: a tetrahedron
// holding the edge; mhash entries).
struct PointEdgeLists {
  int mesup;
  int *nesup, *elsup, *ilsup;
  int mhash;
  int *nhash, *hash, *hashfr, *hashel;
};

enum class PointEdgeStatus { listed, bad_germ, ball_full, edges_full };

// The ball of ip from the germ ielem and its edges in edge3's order, each with hashfr the
// first boundary face of the ball that holds it (0 for an edge inside the volume): a boundary
// side of a ball tetrahedron, -esuel > 0, holds two edges of ip. Advances mark twice.
PointEdgeStatus list_point_edges(const ReadOnly<VolumeMesh>& mesh, int* pmark, int* tmark,
                                 int* mark, int ip, int ielem, const PointEdgeLists& out);

}  // namespace dravik::detail
