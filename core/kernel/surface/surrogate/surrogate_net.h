// The construction shared by the cubic and the flat surrogate: line control points, the
// table of line edges, one pair of control points per surface edge shared by every face
// around it, interior points and the completeness checks.
#pragma once

#include <stdint.h>

namespace dravik::detail {

enum class NetShape { flat, cubic };

// A CAD model that shapes the cubic net: line tangents from its edges, edge normals from its
// faces. The queries are handed in, so that the net itself does not depend on the CAD layer.
// bconi(5, .) and bconr(1, .) take the CAD edge and curve parameter of the points of lines.
struct CadShape {
  int64_t* izor;
  int* bconi;
  double* bconr;
  const int* ledg1;  // the CAD edge of each line edge
  void (*edge_tangent)(int64_t* izor, const int* iedg, const double* u, double* tgt, int* ierro);
  void (*face_normal)(int64_t* izor, const int* ifac, const double* u, double* nor, int* ierro);
  void (*edge_uv)(int64_t* izor, const int* iedg, const int* ifac, const int* sense,
                  const double* u, double* uv, int* ierro);
  void (*end_parameters)(int64_t* izor, const int* iedg, const double* A, double* uA,
                         const double* B, double* uB, const double* uorder, int* ierro);
};

// The caller's arrays of kr_cadp3 / kr_cadp1, by their names.
struct SurrogateArrays {
  const char* who;  // "KR_CADP3" or "KR_CADP1"
  int ndimn, nnode, nnodh, nnoeh, nconi, nconr, mpoin, mboun, nboun, nface, nline, medge;
  int* npoin;
  double* coord;
  int* lpoib;
  const int* bconi;
  const double* bconr;
  const int* bface;
  const int* fsufa;
  const int* lfasu;
  double* rface;
  int* bfaho;
  const int* bline;
  int* bliho;
  int* mark;
  int* pmark;
  int* fmark;
  int* emark;
  int* inpoed;
  int* ledge;
  int* lhelp;  // one int per point: the edge list's work array
  int* ierro;
  const CadShape* cad = nullptr;  // cubic net only
};

// Builds the net. False, with ierro = 1 and npoin as on entry, when it cannot be completed;
// a line edge that cannot be found ends the run (code 8), a line table that cannot be made
// (code 5).
bool build_surrogate_net(const SurrogateArrays& a, NetShape shape);

// The same from the argument list of kr_cadp3 and kr_cadp1, less izor, mface and mline.
bool build_surrogate(NetShape shape, const int* ndimn, const int* nnode, const int* nnodh,
                     const int* nnoeh, const int* nconi, const int* nconr, const int* mpoin,
                     const int* mboun, int* npoin, const int* nboun, const int* nface,
                     const int* nline, double* coord, int* lpoib, const int* bconi,
                     const double* bconr, const int* bface, const int* fsufa, const int* lfasu,
                     double* rface, int* bfaho, const int* bline, int* bliho, int* mark, int* pmark,
                     int* fmark, int* emark, const int* medge, int* inpoed, int* ledge, int* ledg1,
                     int* ledg2, int* ierro, const CadShape* cad = nullptr);

// Control points at the thirds of the chord from a to b.
void chord_thirds(const double* a, const double* b, double* c1, double* c2);

}  // namespace dravik::detail
