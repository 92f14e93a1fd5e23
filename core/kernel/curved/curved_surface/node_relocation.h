// The placement of the new mid-edge nodes of a curved star, as the cavity insertion calls it.
#pragma once

#include "core/foundation/table.h"
#include "core/kernel/curved/curved_surface/star.h"

namespace dravik::detail {

// The point arrays the nodes are written to; two trial vertices go beyond npoin meanwhile.
struct RelocationMesh {
  int ndimn, mpoin;
  int& npoin;
  double* coord;
  double* met;
  const int* pmark;
};

// The star: faces, exterior points (record p of point v is pmark(v) - marp), kept edges.
struct RelocationCavity {
  int nnodh, nfopt, npopt, nwipo, marp;
  const int* bfacl;
  const int* bfahl;
  Table<const int, 4> lpext;
  const int* ifclbk;
  Table<const int, 2> lwipo;
};

struct RelocationRequest {
  int ipins, iprt, iquaf;
  double jmin;
  const double* rquaf;
};

// The cost of a pair of candidates: quality q, curved lengths l1, l2 of its two edges.
double configuration_cost(int iquaf, const double* rquaf, double q, double l1, double l2);
// 1 when the edge from ipins to ipoin is the first of the face's two edges at ipins.
int movehonode_rank(const int* face, int ipoin, int ipins);
// 0 with the nodes placed; 7 a face keeps no valid pair, 6 / 5 a null direction or step while
// leaving the background, 2 no room for the trial vertices, or the cost's code: nothing moved.
int relocate_mid_edge_nodes(RelocationMesh& m, const BackgroundFaces& bk, const RelocationCavity& c,
                            const RelocationRequest& rq, int& maxit);

}  // namespace dravik::detail
