// The relocation operator over records, and the targets of a vertex move that the surface
// passes and the smoothing kernels share. Not exported.
#pragma once

#include <cmath>

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/services/metric_algebra/log_exp.h"

namespace dravik::detail {

// What a vertex move writes: the vertex places (the trial one in the spare slot npoin + 1), the
// normal of a surface vertex in bconr(3:5), the metric, and the measures of the ball's entities.
struct MovedData {
  double *coord = nullptr, *bconr = nullptr, *met = nullptr;
  double *velem = nullptr, *qelem = nullptr, *helem = nullptr, *aface = nullptr, *qface = nullptr;
};

// The move asked: the vertex, its germs, the proposed place and normal, and whether a surface
// vertex goes to its projection on the ball triangles.
struct VertexMove {
  int ipoi1 = 0, ielem = 0, iface = 0;
  const double *coop = nullptr, *conor = nullptr;
  int iproj = 0;
};

// The refusal tests of a move, each off when its bound is 0 or below.
struct MoveTests {
  int icrit = 1;
  double hloc2 = -1, tolqua = -1, gqmax = -1, solqua = -1, sqmax = -1;
};

// The ball lists a move fills: its triangles and tetrahedra, with room, and their new measures.
struct MoveBall {
  int mfsup = 0;
  int *nfsup = nullptr, *fasup = nullptr, *ifsup = nullptr;
  double *afsup = nullptr, *qfsup = nullptr;
  int mesup = 0;
  int *nesup = nullptr, *elsup = nullptr, *ilsup = nullptr;
  double *vlsup = nullptr, *qlsup = nullptr, *hlsup = nullptr;
};

// movptoemet over records: the mesh's counts and connectivity, the boundary records and the
// numbering lpoin are only read (the places come writable in `out`); fmark, tmark and mark of
// `marks` are advanced. Returns movptoemet's ierro.
int move_vertex(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd, const int* lpoin,
                const MovedData& out, const Stamps& marks, const VertexMove& move,
                const MoveTests& tests, const MoveBall& ball, int* imem);

// The point where the surface edges of vertex ip would have unit length: each neighbour q of
// bedge(1:nbedg) proposes the point at metric distance one from q on the line from q through ip
// (the metric interpolated at the edge's middle), weighted by weight(q, l) with l the edge's
// metric length; edges shorter than 1e-10 are ignored. False when no neighbour counts.
template <class Weight>
bool unit_length_target(int ip, int nbedg, const int* bedge, int npoin, const double* coord,
                        const double* met, Weight weight, double* xbar) {
  const double* x0 = coord + 3 * (ip - 1);
  double sum[3] = {0, 0, 0}, wsum = 0;
  const int two = 2;
  const double half[2] = {0.5, 0.5};
  for (int k = 0; k < nbedg; ++k) {
    const int q = bedge[k];
    const double* xq = coord + 3 * (q - 1);
    const double x[3] = {xq[0] - x0[0], xq[1] - x0[1], xq[2] - x0[2]};
    const int ends[2] = {ip, q};
    double m[6];
    interpmet(&npoin, &two, ends, met, half, m);
    const double l2 = x[0] * (m[0] * x[0] + m[1] * x[1] + m[2] * x[2]) +
                      x[1] * (m[1] * x[0] + m[3] * x[1] + m[4] * x[2]) +
                      x[2] * (m[2] * x[0] + m[4] * x[1] + m[5] * x[2]);
    const double l = std::sqrt(std::abs(l2));
    if (l < 1e-10) continue;
    const double t = 1 - 1 / l, w = weight(q, l);
    for (int c = 0; c < 3; ++c) sum[c] += w * (x0[c] + t * x[c]);
    wsum += w;
  }
  if (!(wsum > 0)) return false;
  for (int c = 0; c < 3; ++c) xbar[c] = sum[c] / wsum;
  return true;
}

}  // namespace dravik::detail
