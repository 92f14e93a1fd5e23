#include <cstddef>

#include "core/kernel/highorder/bezier_tables.h"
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

const FaceTable* face_table(int typ) {
  static const FaceTable tet1{4, 3, rows(ho::lnofa_tet), 0, 0, nullptr};
  static const FaceTable pyr1{4, 3, rows(ho::lnofa_pyr), 1, 4, rows(ho::lnoqa_pyr)};
  static const FaceTable pri1{2, 3, rows(ho::lnofa_pri), 3, 4, rows(ho::lnoqa_pri)};
  static const FaceTable hex1{0, 0, nullptr, 6, 4, rows(ho::lnoqa_hex)};
  static const FaceTable tet2{4, 6, rows(ho::lnofa_P2tet), 0, 0, nullptr};
  static const FaceTable pyr2{4, 6, rows(ho::lnofa_P2pyr), 1, 9, rows(ho::lnoqa_P2pyr)};
  static const FaceTable pri2{2, 6, rows(ho::lnofa_P2pri), 3, 9, rows(ho::lnoqa_P2pri)};
  static const FaceTable hex2{0, 0, nullptr, 6, 9, rows(ho::lnoqa_Q2hex)};
  static const FaceTable tet3{4, 10, rows(ho::lnofa_P3tet), 0, 0, nullptr};
  static const FaceTable pyr3{4, 10, rows(ho::lnofa_P3pyr), 1, 16, rows(ho::lnoqa_P3pyr)};
  static const FaceTable pri3{2, 10, rows(ho::lnofa_P3pri), 3, 16, rows(ho::lnoqa_P3pri)};
  static const FaceTable hex3{0, 0, nullptr, 6, 16, rows(ho::lnoqa_Q3hex)};
  static const FaceTable tet4{4, 15, rows(ho::lnofa_P4tet), 0, 0, nullptr};
  static const FaceTable pyr4{4, 15, rows(ho::lnofa_P4pyr), 1, 25, rows(ho::lnoqa_P4pyr)};
  static const FaceTable pri4{2, 15, rows(ho::lnofa_P4pri), 3, 25, rows(ho::lnoqa_P4pri)};
  static const FaceTable hex4{0, 0, nullptr, 6, 25, rows(ho::lnoqa_Q4hex)};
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

}  // extern "C"
