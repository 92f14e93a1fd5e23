// kr_blsrcinit's internal form: what its exported adapter fills from its arguments and a pass
// fills once from its records. Not exported.
#pragma once

#include <stdint.h>

namespace dravik::detail {

// kr_blsrcinit's arguments by name: the mesh, boundary, surfaces and domains, metric, stamps and
// colours, the wall body and its layer records with their room, and the background mesh.
struct WallBodySources {
  int64_t* izor;
  int* ndimn;
  int* nnode;
  int* nconi;
  int* nconr;
  int* npoin;
  int* nboun;
  int* nface;
  int* nelem;
  double* coord;
  int* lpoib;
  int* bconi;
  double* bconr;
  double* met;
  int* bface;
  int* fsufa;
  int* lfasu;
  int* intmat;
  int* esuel;
  int* nsurf;
  int* blref;
  int* ndomn;
  int* tagvol;
  int* mark;
  int* pmark;
  int* tmark;
  int* fmark;
  int* colpoi;
  int* coltet;
  int* nlayer;
  double* sizlay;
  int* mfabo;
  int* nfabo;
  int* bfabo;
  int* fsubo;
  int* lfabo;
  int* bfnor;
  double* rfabo;
  int* mldat;
  int* mplay;
  int* mlnor;
  int* nlcob;
  int* nplay;
  int* nlnor;
  int* bldat;
  int* bllnk;
  int* blprv;
  int* blnxt;
  double* blnor;
  double* blsiz;
  double* blfac;
  int* blcob;
  int* npobk;
  int* nelbk;
  int* nfabk;
  double* coobk;
  double* metbk;
  int* gerbk;
  int* intbk;
  int* esubk;
  int* bfabk;
  int* fsubk;
  int* lfabk;
};
// kr_blsrcinit over that record.
void wall_body_sources(const WallBodySources& b);

}  // namespace dravik::detail
