// The star of a point over a curved cavity, as the cavity insertion builds it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/foundation/table.h"
#include "core/kernel/curved/curved_surface/cavity_check.h"
#include "core/kernel/services/mesh_walks/plane_face_grid.h"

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
  // Where searches start, when a caller keeps a grid of the faces; else at the first live
  // face.
  const PlaneFaceGrid* grid = nullptr;
};

// The face a background search for point x starts from: 0 when there is none.
int background_germ(const BackgroundFaces& bk, const double* x);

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
  // When given: (end, end, first replaced segment) of each line edge the star makes, so that
  // it keeps the reference of the line it replaces.
  std::vector<int>* made_lines = nullptr;
};

// The curved mesh the operator changes.
struct CurvedMesh {
  int64_t* izor;
  int ndimn, nnode, nnodh, nconi, mpoin;
  int& npoin;
  int nboun;
  const int* lpoib;
  const int* bconi;
  int* fbase;
  int mface;
  int& nface;
  int* bface;
  int* bfaho;
  int* fsufa;
  int* lfasu;
  double* aface;
  double* qface;
  double* coord;
  double* met;
  int& mark;
  int* fmark;
  int* pmark;
  int& col(int* a, int rows, int j, int f) const { return a[rows * (f - 1) + j - 1]; }
  CavitySurface surface() const {
    return CavitySurface{.ndimn = ndimn,
                         .nnode = nnode,
                         .nnodh = nnodh,
                         .nconi = nconi,
                         .npoin = npoin,
                         .nboun = nboun,
                         .nface = nface,
                         .lpoib = {lpoib},
                         .bconi = {bconi, nconi},
                         .bface = {bface, nnode},
                         .bfaho = {bfaho, nnodh},
                         .fsufa = {fsufa, nnode},
                         .lfasu = lfasu,
                         .coord = coord};
  }
};

// The curved mesh of an exported argument list, which hands its arrays in the record's order.
inline CurvedMesh argument_curved_mesh(int64_t* izor, const int* ndimn, const int* nnode,
                                       const int* nnodh, const int* nconi, const int* mpoin,
                                       int* npoin, const int* nboun, const int* lpoib,
                                       const int* bconi, int* fbase, const int* mface, int* nface,
                                       int* bface, int* bfaho, int* fsufa, int* lfasu,
                                       double* aface, double* qface, double* coord, double* met,
                                       int* mark, int* fmark, int* pmark) {
  return CurvedMesh{.izor = izor,
                    .ndimn = *ndimn,
                    .nnode = *nnode,
                    .nnodh = *nnodh,
                    .nconi = *nconi,
                    .mpoin = *mpoin,
                    .npoin = *npoin,
                    .nboun = *nboun,
                    .lpoib = lpoib,
                    .bconi = bconi,
                    .fbase = fbase,
                    .mface = *mface,
                    .nface = *nface,
                    .bface = bface,
                    .bfaho = bfaho,
                    .fsufa = fsufa,
                    .lfasu = lfasu,
                    .aface = aface,
                    .qface = qface,
                    .coord = coord,
                    .met = met,
                    .mark = *mark,
                    .fmark = fmark,
                    .pmark = pmark};
}

// What is asked of one change: the point, its germs and lines, the work space, the checks.
struct InsertRequest {
  int ipins, mfsup, ngerh;
  const int* lgerh;
  int nline;
  int* linep;
  int* lineh;
  int mwork;
  int* iwork;
  int doopt, iprt;
  double q0max, q0tol;
  int iqchk, ngrow;
};

// The cavity fasup(1:nfsup) replaced by the star of rq.ipins (proto_p2inser2d): its code.
int insert_curved_star(CurvedMesh& m, const BackgroundFaces& bk, OperationHash& h, int& nfsup,
                       int* fasup, const InsertRequest& rq);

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
