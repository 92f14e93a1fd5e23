// The point removal's internal forms: what their exported adapters fill from their arguments
// and a pass fills once from its records. Not exported.
#pragma once

#include "core/kernel/volume/cavity/cavity_records.h"

namespace dravik::detail {

// bstinsvolinccav's records: the mesh, metric, option record, colours and stamps, the ball
// elsup(1:nesup) of the point being removed with its candidates psupo(1:npsup), and the lists
// the chosen point's cavity is left in (ipins, its score qmaxi, the hull facav(1:nfcav)).
struct BestReconnection {
  const int* ndimn;
  const int* nnode;
  const int* npoin;
  const int* nelem;
  const int* nface;
  const double* coord;
  const double* met;
  const int* intmat;
  const int* esuel;
  const int* lpoib;
  const int* niopt;
  int* iiopt;
  double* diopt;
  const int* nsurf;
  const int* fxsurf;
  const int* bface;
  const int* fsufa;
  const int* lfasu;
  const double* velem;
  const double* helem;
  const double* qelem;
  const int* colpoi;
  const int* coltet;
  const int* colfac;
  int* ipins;
  double* qmaxi;
  const double* qmatar;
  const double* hloc2;
  int* icrit;
  int* mark;
  int* pmark;
  int* tmark;
  int* fmark;
  const int* mesup;
  int* nesup;
  int* elsup;
  int* ilsup;
  const int* mfsup;
  int* nfsup;
  int* fasup;
  const int* mpsup;
  int* npsup;
  int* psupo;
  const int* mfcav;
  int* nfcav;
  int* facav;
  int* ierro;
};
// bstinsvolinccav over that record.
void best_reconnection(const BestReconnection& r);

// kr_cavreduball's ball and results: the ball elbal(1:nebal) of ipoin, the strategy istra, the
// base elements the new tetrahedra become, the count of re-fills nredu and the germ ieger.
struct BallReduction {
  int istra = 0, ipoin = 0, nebal = 0;
  const int* elbal = nullptr;
  int* base = nullptr;
  int* nredu = nullptr;
  int* ieger = nullptr;
};
// kr_cavreduball over the cavity operator's record (its point is set per shell; germ faces,
// surfaces and colours as the caller filled them).
void reduce_ball(const CavityMesh& m, const BallReduction& r);

}  // namespace dravik::detail
