// The edges around a layer point that best follow a direction, as the layer drivers choose the
// next point of a column or of a layer. Not exported.
#pragma once

namespace dravik::detail {

// One choice: far vertex, position in the edge list, a tetrahedron of the edge, its length and
// its alignment defect |1 - e.n| (0 along the direction, 2 against it).
struct EdgeChoice {
  int is = 0, ied = 0, ie = 0;
  double nrm = 0, defect = 1e30;
};

// The edges around a point: far vertex, boundary face (0 inside the volume), a tetrahedron
// holding the edge; mpedg entries.
struct EdgeList {
  int mpedg;
  int *npedg, *pedge, *pedfr, *eledg;
};

// What a caller learns of the scan: whether it admits a far vertex at all, each admitted edge
// before it is weighed (with the first choice as it stands), and each edge about to become the
// first choice (its unit vector at `unit`).
class EdgeScanWatch {
 public:
  virtual bool admits(int q) {
    (void)q;
    return true;
  }
  virtual void tried(int q, double defect, const EdgeChoice& first) = 0;
  virtual void better(const EdgeChoice& edge, const double* unit) = 0;

 protected:
  ~EdgeScanWatch() = default;
};

// The two edges of el best aligned with dir, among the interior ones (pedfr 0) when `interior`,
// else among the boundary ones; zero-length edges are skipped. A defect strictly below the first
// choice's takes first place and pushes the first down, else one strictly below the second's
// (or the first one seen) takes second place, so ties keep the earlier edge.
void scan_aligned_edges(const double* coord, int ip, const double* dir, bool interior,
                        const EdgeList& el, EdgeChoice& first, EdgeChoice& second,
                        EdgeScanWatch* watch);

}  // namespace dravik::detail
