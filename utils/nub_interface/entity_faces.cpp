#include <cstddef>

#include "core/kernel/base/highorder/bezier_tables.h"
#include "utils/nub_interface/entity_types.h"
#include "utils/nub_interface/nub_topology.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

namespace ho = dravik::highorder;
namespace nub = dravik::detail::nub;

// The faces of one volume kind: triangular rows, then quadrilateral rows, each row the element
// node positions of the face in the surface kind's node order.
struct FaceTable {
  int ntri;
  int tri_nodes;
  const int* tri;
  int nqua;
  int qua_nodes;
  const int* qua;
};

template <class Table>
const int* rows(const Table& t) {
  return &t[0][0];
}

template <class Table>
constexpr int width(const Table& t) {
  return static_cast<int>(sizeof(t[0]) / sizeof(int));
}
template <class Table>
constexpr int count(const Table& t) {
  return static_cast<int>(sizeof(t) / sizeof(t[0]));
}
template <class Tri, class Qua>
FaceTable both(const Tri& t, const Qua& q) {
  return {count(t), width(t), rows(t), count(q), width(q), rows(q)};
}
template <class Tri>
FaceTable triangles(const Tri& t) {
  return {count(t), width(t), rows(t), 0, 0, nullptr};
}
template <class Qua>
FaceTable quadrilaterals(const Qua& q) {
  return {0, 0, nullptr, count(q), width(q), rows(q)};
}

// Face tables by shape (tetrahedron, pyramid, prism, hexahedron) and degree 1 to 10.
const FaceTable& shape_faces(int shape, int k) {
  static const FaceTable t[4][11] = {{{},
                                      triangles(ho::lnofa_tet),
                                      triangles(ho::lnofa_P2tet),
                                      triangles(ho::lnofa_P3tet),
                                      triangles(ho::lnofa_P4tet),
                                      triangles(ho::lnofa_P5tet),
                                      triangles(ho::lnofa_P6tet),
                                      triangles(ho::lnofa_P7tet),
                                      triangles(ho::lnofa_P8tet),
                                      triangles(ho::lnofa_P9tet),
                                      triangles(ho::lnofa_P10tet)},
                                     {{},
                                      both(ho::lnofa_pyr, ho::lnoqa_pyr),
                                      both(ho::lnofa_P2pyr, ho::lnoqa_P2pyr),
                                      both(ho::lnofa_P3pyr, ho::lnoqa_P3pyr),
                                      both(ho::lnofa_P4pyr, ho::lnoqa_P4pyr),
                                      both(ho::lnofa_P5pyr, ho::lnoqa_P5pyr),
                                      both(ho::lnofa_P6pyr, ho::lnoqa_P6pyr),
                                      both(ho::lnofa_P7pyr, ho::lnoqa_P7pyr),
                                      both(ho::lnofa_P8pyr, ho::lnoqa_P8pyr),
                                      both(ho::lnofa_P9pyr, ho::lnoqa_P9pyr),
                                      both(ho::lnofa_P10pyr, ho::lnoqa_P10pyr)},
                                     {{},
                                      both(ho::lnofa_pri, ho::lnoqa_pri),
                                      both(ho::lnofa_P2pri, ho::lnoqa_P2pri),
                                      both(ho::lnofa_P3pri, ho::lnoqa_P3pri),
                                      both(ho::lnofa_P4pri, ho::lnoqa_P4pri),
                                      both(ho::lnofa_P5pri, ho::lnoqa_P5pri),
                                      both(ho::lnofa_P6pri, ho::lnoqa_P6pri),
                                      both(ho::lnofa_P7pri, ho::lnoqa_P7pri),
                                      both(ho::lnofa_P8pri, ho::lnoqa_P8pri),
                                      both(ho::lnofa_P9pri, ho::lnoqa_P9pri),
                                      both(ho::lnofa_P10pri, ho::lnoqa_P10pri)},
                                     {{},
                                      quadrilaterals(ho::lnoqa_hex),
                                      quadrilaterals(ho::lnoqa_Q2hex),
                                      quadrilaterals(ho::lnoqa_Q3hex),
                                      quadrilaterals(ho::lnoqa_Q4hex),
                                      quadrilaterals(ho::lnoqa_Q5hex),
                                      quadrilaterals(ho::lnoqa_Q6hex),
                                      quadrilaterals(ho::lnoqa_Q7hex),
                                      quadrilaterals(ho::lnoqa_Q8hex),
                                      quadrilaterals(ho::lnoqa_Q9hex),
                                      quadrilaterals(ho::lnoqa_Q10hex)}};
  return t[shape][k];
}

// The face table of a volume code of degree 1 to max_degree, null otherwise. The solution
// kinds of the volume shapes are 103 to 106 (tetrahedron, pyramid, prism, hexahedron).
const FaceTable* face_table(int typ, int max_degree = 4) {
  if (typ < 7) return nullptr;
  for (int k = 1; k <= max_degree; ++k)
    for (int shape = 0; shape < 4; ++shape)
      if (nub_SolTyp2EntTyp(103 + shape, k) == typ) return &shape_faces(shape, k);
  return nullptr;
}

// The edges of one volume kind: rows of nodes (ends, then the edge's inner nodes).
struct EdgeTable {
  int nedges;
  int nodes;
  const int* rows;
};

const EdgeTable* edge_table(int typ) {
  static const EdgeTable tet1{6, 2, rows(ho::lnoed_tet)};
  static const EdgeTable pyr1{8, 2, rows(ho::lnoed_pyr)};
  static const EdgeTable pri1{9, 2, rows(ho::lnoed_pri)};
  static const EdgeTable hex1{12, 2, rows(ho::lnoed_hex)};
  static const EdgeTable tet2{6, 3, rows(ho::lnoed_P2tet)};
  static const EdgeTable pyr2{8, 3, rows(ho::lnoed_P2pyr)};
  static const EdgeTable pri2{9, 3, rows(ho::lnoed_P2pri)};
  static const EdgeTable hex2{12, 3, rows(ho::lnoed_Q2hex)};
  static const EdgeTable tet3{6, 4, rows(ho::lnoed_P3tet)};
  static const EdgeTable pyr3{8, 4, rows(ho::lnoed_P3pyr)};
  static const EdgeTable pri3{9, 4, rows(ho::lnoed_P3pri)};
  static const EdgeTable hex3{12, 4, rows(ho::lnoed_Q3hex)};
  static const EdgeTable tet4{6, 5, rows(ho::lnoed_P4tet)};
  static const EdgeTable pyr4{8, 5, rows(ho::lnoed_P4pyr)};
  static const EdgeTable pri4{9, 5, rows(ho::lnoed_P4pri)};
  static const EdgeTable hex4{12, 5, rows(ho::lnoed_Q4hex)};
  switch (typ) {
    case 7:
      return &tet1;
    case 8:
      return &pyr1;
    case 9:
      return &pri1;
    case 10:
      return &hex1;
    case 14:
      return &tet2;
    case 15:
      return &hex2;
    case 16:
      return &pyr2;
    case 17:
      return &pri2;
    case 21:
      return &tet3;
    case 22:
      return &hex3;
    case 23:
      return &pyr3;
    case 24:
      return &pri3;
    case 28:
      return &tet4;
    case 29:
      return &hex4;
    case 30:
      return &pyr4;
    case 31:
      return &pri4;
    default:
      return nullptr;
  }
}

// Row iEnt of a volume kind with its face table; null after the message for a code that is not
// a volume kind, silently null for an entity out of range or a kind without array.
const int* volume_row(NubObject* Obj, int iEnt, int Typ, const FaceTable** t,
                      NubIntStatus* status) {
  *t = face_table(Typ);
  if (*t == nullptr) {
    nub_writestatus(status, "Type %d is not handled in GetEntityFaces ! \n", Typ);
    return nullptr;
  }
  nub::KindSlot s;
  nub::kind_slot(Obj, Typ, &s);
  if (*s.rows == nullptr || iEnt < 1 || iEnt > *s.count) return nullptr;
  return *s.rows + static_cast<size_t>(iEnt) * s.nodes;
}

void copy_face(const int* row, const int* table, int nodes, int* size, int* out) {
  *size = nodes;
  for (int k = 0; k < nodes; ++k) out[k] = row[table[k]];
}

}  // namespace

extern "C" {

int nub_GetEntityFaces(NubObject* Obj, int iEnt, int Typ, int* nbrFac, int sizFac[6],
                       int locFac[6][25], NubIntStatus* status) {
  *nbrFac = 0;
  if (!nub::object_and_status(Obj, status)) return 2;
  const FaceTable* t;
  const int* row = volume_row(Obj, iEnt, Typ, &t, status);
  if (row == nullptr) return 2;
  int f = 0;
  for (int i = 0; i < t->ntri; ++i, ++f)
    copy_face(row, t->tri + i * t->tri_nodes, t->tri_nodes, &sizFac[f], locFac[f]);
  for (int i = 0; i < t->nqua; ++i, ++f)
    copy_face(row, t->qua + i * t->qua_nodes, t->qua_nodes, &sizFac[f], locFac[f]);
  *nbrFac = f;
  return 0;
}

int nub_GetIthEntityFace(NubObject* Obj, int iEnt, int Typ, int iFac, int* sizFac, int* locFac,
                         NubIntStatus* status) {
  if (!nub::object_and_status(Obj, status)) return 2;
  const FaceTable* t;
  const int* row = volume_row(Obj, iEnt, Typ, &t, status);
  if (row == nullptr || iFac < 0 || iFac >= t->ntri + t->nqua) return 2;
  if (iFac < t->ntri)
    copy_face(row, t->tri + iFac * t->tri_nodes, t->tri_nodes, sizFac, locFac);
  else
    copy_face(row, t->qua + (iFac - t->ntri) * t->qua_nodes, t->qua_nodes, sizFac, locFac);
  return 0;
}

int nub_GetEntityEdges(NubObject* Obj, int iEnt, int Typ, int* nbrEdg, int locEdg[][5],
                       NubIntStatus* status) {
  *nbrEdg = 0;
  if (!nub::object_and_status(Obj, status)) return 2;
  const FaceTable* t;
  const int* row = volume_row(Obj, iEnt, Typ, &t, status);
  if (row == nullptr) return 2;
  const EdgeTable* e = edge_table(Typ);
  for (int i = 0; i < e->nedges; ++i)
    for (int j = 0; j < e->nodes; ++j) locEdg[i][j] = row[e->rows[i * e->nodes + j]];
  *nbrEdg = e->nedges;
  return 0;
}

int nub_GetIthEntityTypLocalId(int Typ, int iFac, int* sizFac, int* locFac, NubIntStatus* status) {
  if (status == nullptr) return 2;
  const FaceTable* t = face_table(Typ, 10);
  if (t == nullptr) {
    nub_writestatus(status, "Type %d is not handled in GetEntityFaces ! \n", Typ);
    return 2;
  }
  if (iFac < 0 || iFac >= t->ntri + t->nqua) return 2;
  const bool tri = iFac < t->ntri;
  *sizFac = tri ? t->tri_nodes : t->qua_nodes;
  const int* row = tri ? t->tri + iFac * t->tri_nodes : t->qua + (iFac - t->ntri) * t->qua_nodes;
  for (int m = 0; m < *sizFac; ++m) locFac[m] = row[m];
  return 0;
}

}  // extern "C"
