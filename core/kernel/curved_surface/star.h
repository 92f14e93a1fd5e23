// The star of a point over a curved cavity, as the cavity insertion builds it.
#pragma once

#include "core/foundation/table.h"
#include "core/kernel/curved_surface/cavity_check.h"

namespace dravik::detail {

// The background surface a new node is located on: faces of four entries, logarithms of its
// metrics.
struct BackgroundFaces {
  int npobk, nfabk;
  const int* bfabk;
  const int* lfabk;
  const int* fsubk;
  int* marbk;
  int* fmrbk;
  const double* coobk;
  const double* metbk;
};

BackgroundFaces background_faces(const int* npobk, const int* nfabk, const int* bfabk,
                                 const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                                 const double* coobk, const double* metbk);

// The small edge hash of one operation: list(6, mlist) = (end, end, count, face, element, next).
struct OperationHash {
  int nhash, mlist;
  int& nlist;
  int* head;
  int* list;
};

// What the star hands to its caller: new faces, exterior points with their star-edge nodes and
// background locations, kept edges at the point.
struct Star {
  int mfopt;
  int& nfopt;
  Table<int, 3> bfacl;
  DynTable<int> bfahl;
  Table<int, 3> fsufl;
  int mpopt;
  int& npopt;
  Table<double, 4> bary;
  Vec<int> ifclbk;
  Table<int, 4> lpext;
  int& nwipo;
  Table<int, 2> lwipo;
  int& marp;
  int& ipoh0;
  int* lfacl = nullptr;  // when given: the cavity face each new face is built on
};

// The point table a new mid-edge node is appended to.
struct StarPoints {
  int mpoin;
  int& npoin;
  double* coord;
  int* pmark;
};

struct StarRequest {
  int ipins;
  int ngerh;
  const int* lgerh;
  int mwork;
  int* iwork;
  int iprt;
  int doveri;
  double jmin;
  int ngrow;
};

// Registers ipoin as the next exterior point of the star: its record, the node of its edge to
// ipins (a kept edge's, or a new one at slot ipoh0 on the straight midpoint), the node's place
// in the background mesh (from ibasb, which follows it). imem 3 / 4 when the records / points
// are full; otherwise 0 or the localisation's code.
int register_exterior_point(StarPoints& pts, int ndimn, int mark, const BackgroundFaces& bk,
                            int& ibasb, const double* norma, Star& st, int ipins, int ipoin,
                            int iprt, int& imem);

// Builds the star of ipins over the cavity of c; 0 or the code of the first failure (imem
// reports a full list). mark ends past every stamp handed out.
int build_curved_star(const CavitySurface& s, CavityLists& c, StarPoints& pts, int& mark,
                      int* fmark, const BackgroundFaces& bk, OperationHash& h, Star& st,
                      const StarRequest& rq, int& imem);

}  // namespace dravik::detail
