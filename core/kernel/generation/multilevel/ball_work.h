// The work state of one vertex move by ball regeneration and the records its stages share.
#pragma once

#include <utility>

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// One of the two fixed hashes: head(nhash) counts, hash(2, nhash, nhash) entries.
struct BallHash {
  int nhash = 0;
  int* head = nullptr;
  int* hash = nullptr;
};

inline constexpr int kBallLnofa[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
inline constexpr int kBallEdge[3][2] = {{2, 3}, {3, 1}, {1, 2}};

void ball_hash_append(const char* who, BallHash& h, int ipos, int a, int b);
// (owner, face) holding the face's vertices, or (0, 0) after entering the query.
std::pair<int, int> ball_find_face(int nnode, const int* intmat, const int* bface, BallHash& h,
                                   int itet, int ifac);
std::pair<int, int> ball_find_edge(int nnode, const int* bface, BallHash& h, int ifac, int iedg);
inline int ball_face_key(int nhash, int a, int b, int c) { return (a + b + c) % nhash + 1; }
inline int ball_edge_key(int nhash, int a, int b) { return (a + b) % nhash + 1; }

// The lists a move's stages hand each other (capacities beside counts). The local surface
// bfacel, fsufal has nnode rows per triangle, as the cavity's surface-edge operator reads it.
struct BallWork {
  int mfsup = 0;
  int *nfsup = nullptr, *fasup = nullptr;
  int mesup = 0;
  int *nesup = nullptr, *elsup = nullptr;
  int mfacel = 0;
  int *nfacel = nullptr, *bfacel = nullptr, *fsufal = nullptr, *lfasul = nullptr;
  double* afacel = nullptr;
  int* fmarkl = nullptr;
  int mfnew = 0;
  int *nfnew = nullptr, *lfnew = nullptr;
  int mcomp = 0;
  int *ncomp = nullptr, *cmpco = nullptr, *cmpge = nullptr, *cmpip = nullptr;
  int menew = 0;
  int *nenew = nullptr, *elnew = nullptr;
  BallHash faces{}, edges{};
  int *icol = nullptr, *colpoi = nullptr, *coltet = nullptr, *colfac = nullptr;
};

// The moving vertex, its target slot and the tests of the move.
struct BallMove {
  int ipoi1 = 0, npoi1 = 0;
  int iblsf = 0, nsurf = 0;
  const int* blref = nullptr;
  double htar2 = 0, angm = 0, dotm = 0;
};

// The mesh a move rewrites; mesh.npoin is the vertex count the volume tests see.
struct BallMesh {
  VolumeMesh mesh;
  Boundary bnd;
  Measures meas;
  Stamps stamps;
};

int ball_prepare_surface(BallMesh& m, const BallMove& mv, BallWork& w, int* restart);
int ball_recreate_surface(BallMesh& m, const BallMove& mv, BallWork& w);
int ball_recreate_volume(BallMesh& m, const BallMove& mv, BallWork& w);

}  // namespace dravik::detail
