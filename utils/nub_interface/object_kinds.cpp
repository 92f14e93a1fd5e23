#include "utils/nub_interface/object_kinds.h"

#include <cstdlib>

#include "utils/nub_interface/entity_types.h"

namespace dravik::detail::nub {

namespace {

// Indexed by type code - 3; codes 5 and 39 and above name no element kind.
const KindInfo kKinds[29] = {
    {3, 0, 1, "Edge", "edge", "Edge", "Edges", 5, 141, 104, 163},
    {4, 1, 1, "triangle", "triangle", "Triangle", "Triangles", 6, 143, 107, 167},
    {5, -1, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0},
    {6, 2, 1, "Quad", "quadrilateral", "Quadrilateral", "Quadrilaterals", 7, 145, 110, 171},
    {7, 3, 1, "Tet", "tetrahedron", "Tetrahedron", "Tetrahedra", 8, 147, 113, 175},
    {8, 4, 1, "Pyramid", "pyramid", "Pyramid", "Pyramids", 49, 149, 116, 179},
    {9, 5, 1, "Prism", "prism", "Prism", "Prisms", 9, 151, 119, 183},
    {10, 6, 1, "Hex", "hexahedron", "Hexahedron", "Hexahedra", 10, 153, 122, 187},
    {11, 0, 2, "P2Edge", "P2-edge", "P2-Edge", "P2-Edges", 25, 127, 105, 164},
    {12, 1, 2, "P2Triangle", "P2-triangle", "P2-Triangle", "P2-Triangles", 24, 129, 108, 168},
    {13, 2, 2, "Q2Quad", "Q2-quadrilateral", "Q2-Quadrilateral", "Q2-Quadrilaterals", 27, 131, 111,
     172},
    {14, 3, 2, "P2Tet", "P2-tetrahedron", "P2-Tetrahedron", "P2-Tetrahedra", 30, 133, 114, 176},
    {15, 6, 2, "Q2Hex", "Q2-hexahedron", "Q2-Hexahedron", "Q2-Hexahedra", 33, 139, 123, 188},
    {16, 4, 2, "P2Pyramid", "P2-pyramid", "P2-Pyramid", "P2-Pyramids", 87, 135, 117, 180},
    {17, 5, 2, "P2Prism", "P2-prism", "P2-Prism", "P2-Prisms", 86, 137, 120, 184},
    {18, 0, 3, "P3Edge", "P3-edge", "P3-Edge", "P3-Edges", 92, 128, 106, 165},
    {19, 1, 3, "P3Triangle", "P3-triangle", "P3-Triangle", "P3-Triangles", 90, 130, 109, 169},
    {20, 2, 3, "Q3Quad", "Q3-quadrilateral", "Q3-Quadrilateral", "Q3-Quadrilaterals", 88, 132, 112,
     173},
    {21, 3, 3, "P3Tet", "P3-tetrahedron", "P3-Tetrahedron", "P3-Tetrahedra", 96, 134, 115, 177},
    {22, 6, 3, "Q3Hex", "Q3-hexahedron", "Q3-Hexahedron", "Q3-Hexahedra", 98, 140, 124, 189},
    {23, 4, 3, "P3Pyramid", "P3-pyramid", "P3-Pyramid", "P3-Pyramids", 100, 136, 118, 181},
    {24, 5, 3, "P3Prism", "P3-prism", "P3-Prism", "P3-Prisms", 102, 138, 121, 185},
    {25, 0, 4, "P4Edge", "P4-edge", "P4-Edge", "P4-Edges", 93, 142, 156, 166},
    {26, 1, 4, "P4Triangle", "P4-triangle", "P4-Triangle", "P4-Triangles", 91, 144, 157, 170},
    {27, 2, 4, "Q4Quad", "Q4-quadrilateral", "Q4-Quadrilateral", "Q4-Quadrilaterals", 89, 146, 158,
     174},
    {28, 3, 4, "P4Tet", "P4-tetrahedron", "P4-Tetrahedron", "P4-Tetrahedra", 97, 148, 159, 178},
    {29, 6, 4, "Q4Hex", "Q4-hexahedron", "Q4-Hexahedron", "Q4-Hexahedra", 99, 154, 162, 190},
    {30, 4, 4, "P4Pyramid", "P4-pyramid", "P4-Pyramid", "P4-Pyramids", 101, 150, 160, 182},
    {31, 5, 4, "P4Prism", "P4-prism", "P4-Prism", "P4-Prisms", 103, 152, 161, 186},
};

bool fill(KindSlot* s, int* count, int* capacity, int** rows, int** ref, nub_solution** sol,
          int typ) {
  *s = {count, capacity, rows, ref, sol, nub_Typ2Siz(typ, nullptr)};
  return true;
}

}  // namespace

const int kReadOrder[28] = {3,  4,  6,  7,  8,  9,  10, 11, 18, 25, 12, 19, 26, 13,
                            20, 27, 14, 21, 28, 15, 22, 29, 16, 23, 30, 17, 24, 31};
const int kWriteOrder[28] = {3,  11, 18, 25, 4,  12, 19, 26, 6,  13, 20, 27, 7,  14,
                             21, 28, 8,  16, 23, 30, 9,  17, 24, 31, 10, 15, 22, 29};

const KindInfo* kind_info(int typ) {
  if (typ < 3 || typ > 31 || typ == 5) return nullptr;
  return &kKinds[typ - 3];
}

const int* library_ordering(int typ) {
  NubIntStatus quiet;
  return nub_Typ2Ordering(typ, &quiet);
}

int shape_type(int shape, int degree) {
  static const int kCodes[7][4] = {{3, 11, 18, 25}, {4, 12, 19, 26}, {6, 13, 20, 27},
                                   {7, 14, 21, 28}, {8, 16, 23, 30}, {9, 17, 24, 31},
                                   {10, 15, 22, 29}};
  return kCodes[shape][degree - 1];
}

int solution_kwd(int shape) {
  static const int kKwd[7] = {63, 64, 65, 66, 26, 67, 68};
  return kKwd[shape];
}

int field_width(int type, int dim) {
  switch (type) {
    case 1:
      return 1;
    case 2:
      return dim == 2 ? 2 : 3;
    case 3:
      return dim == 2 ? 3 : 6;
    case 4:
      return dim == 2 ? 4 : 9;
    default:
      return 0;
  }
}

bool kind_slot(NubObject* o, int typ, KindSlot* s) {
  switch (typ) {
    case 1:
      *s = {&o->NbrVer, &o->NbrVerMax, nullptr, &o->CrdRef, &o->CrdSol, 1};
      return true;
    case 2:
      *s = {&o->NbrCrn, &o->NbrCrnMax, &o->Crn, &o->CrnRef, &o->CrnSol, 1};
      return true;
    case 3:
      return fill(s, &o->NbrEdg, &o->NbrEdgMax, &o->Edg, &o->EdgRef, &o->EdgSol, typ);
    case 4:
      return fill(s, &o->NbrTri, &o->NbrTriMax, &o->Tri, &o->TriRef, &o->TriSol, typ);
    case 6:
      return fill(s, &o->NbrQua, &o->NbrQuaMax, &o->Qua, &o->QuaRef, &o->QuaSol, typ);
    case 7:
      return fill(s, &o->NbrTet, &o->NbrTetMax, &o->Tet, &o->TetRef, &o->TetSol, typ);
    case 8:
      return fill(s, &o->NbrPyr, &o->NbrPyrMax, &o->Pyr, &o->PyrRef, &o->PyrSol, typ);
    case 9:
      return fill(s, &o->NbrPri, &o->NbrPriMax, &o->Pri, &o->PriRef, &o->PriSol, typ);
    case 10:
      return fill(s, &o->NbrHex, &o->NbrHexMax, &o->Hex, &o->HexRef, &o->HexSol, typ);
    case 11:
      return fill(s, &o->NbrP2Edg, &o->NbrP2EdgMax, &o->P2Edg, &o->P2EdgRef, &o->P2EdgSol, typ);
    case 12:
      return fill(s, &o->NbrP2Tri, &o->NbrP2TriMax, &o->P2Tri, &o->P2TriRef, &o->P2TriSol, typ);
    case 13:
      return fill(s, &o->NbrQ2Qua, &o->NbrQ2QuaMax, &o->Q2Qua, &o->Q2QuaRef, &o->Q2QuaSol, typ);
    case 14:
      return fill(s, &o->NbrP2Tet, &o->NbrP2TetMax, &o->P2Tet, &o->P2TetRef, &o->P2TetSol, typ);
    case 15:
      return fill(s, &o->NbrQ2Hex, &o->NbrQ2HexMax, &o->Q2Hex, &o->Q2HexRef, &o->Q2HexSol, typ);
    case 16:
      return fill(s, &o->NbrP2Pyr, &o->NbrP2PyrMax, &o->P2Pyr, &o->P2PyrRef, &o->P2PyrSol, typ);
    case 17:
      return fill(s, &o->NbrP2Pri, &o->NbrP2PriMax, &o->P2Pri, &o->P2PriRef, &o->P2PriSol, typ);
    case 18:
      return fill(s, &o->NbrP3Edg, &o->NbrP3EdgMax, &o->P3Edg, &o->P3EdgRef, &o->P3EdgSol, typ);
    case 19:
      return fill(s, &o->NbrP3Tri, &o->NbrP3TriMax, &o->P3Tri, &o->P3TriRef, &o->P3TriSol, typ);
    case 20:
      return fill(s, &o->NbrQ3Qua, &o->NbrQ3QuaMax, &o->Q3Qua, &o->Q3QuaRef, &o->Q3QuaSol, typ);
    case 21:
      return fill(s, &o->NbrP3Tet, &o->NbrP3TetMax, &o->P3Tet, &o->P3TetRef, &o->P3TetSol, typ);
    case 22:
      return fill(s, &o->NbrQ3Hex, &o->NbrQ3HexMax, &o->Q3Hex, &o->Q3HexRef, &o->Q3HexSol, typ);
    case 23:
      return fill(s, &o->NbrP3Pyr, &o->NbrP3PyrMax, &o->P3Pyr, &o->P3PyrRef, &o->P3PyrSol, typ);
    case 24:
      return fill(s, &o->NbrP3Pri, &o->NbrP3PriMax, &o->P3Pri, &o->P3PriRef, &o->P3PriSol, typ);
    case 25:
      return fill(s, &o->NbrP4Edg, &o->NbrP4EdgMax, &o->P4Edg, &o->P4EdgRef, &o->P4EdgSol, typ);
    case 26:
      return fill(s, &o->NbrP4Tri, &o->NbrP4TriMax, &o->P4Tri, &o->P4TriRef, &o->P4TriSol, typ);
    case 27:
      return fill(s, &o->NbrQ4Qua, &o->NbrQ4QuaMax, &o->Q4Qua, &o->Q4QuaRef, &o->Q4QuaSol, typ);
    case 28:
      return fill(s, &o->NbrP4Tet, &o->NbrP4TetMax, &o->P4Tet, &o->P4TetRef, &o->P4TetSol, typ);
    case 29:
      return fill(s, &o->NbrQ4Hex, &o->NbrQ4HexMax, &o->Q4Hex, &o->Q4HexRef, &o->Q4HexSol, typ);
    case 30:
      return fill(s, &o->NbrP4Pyr, &o->NbrP4PyrMax, &o->P4Pyr, &o->P4PyrRef, &o->P4PyrSol, typ);
    case 31:
      return fill(s, &o->NbrP4Pri, &o->NbrP4PriMax, &o->P4Pri, &o->P4PriRef, &o->P4PriSol, typ);
    default:
      return false;
  }
}

bool object_and_status(const NubObject* obj, NubIntStatus* status) {
  if (obj == nullptr) {
    nub_writestatus(status, "NULL (NubObject) parameter on input\n");
    return false;
  }
  return status != nullptr;
}

bool object_name_status(const NubObject* obj, const void* arg, const char* null_msg,
                        NubIntStatus* status) {
  if (obj == nullptr) {
    nub_writestatus(status, "NULL (NubObject) parameter on input\n");
    return false;
  }
  if (arg == nullptr) {
    nub_writestatus(status, "%s", null_msg);
    return false;
  }
  return status != nullptr;
}

void release_contents(NubObject* o) {
  o->Dim = 0;
  std::free(o->Crd_f);
  o->Crd_f = nullptr;
  std::free(o->Nor_f);
  o->Nor_f = nullptr;
  std::free(o->Crd);
  o->Crd = nullptr;
  for (int typ = 1; typ <= 31; ++typ) {
    KindSlot s;
    if (!kind_slot(o, typ, &s)) continue;
    if (s.rows != nullptr) {
      std::free(*s.rows);
      *s.rows = nullptr;
    }
    std::free(*s.ref);
    *s.ref = nullptr;
    nub_freesol(*s.sol);
    *s.sol = nullptr;
  }
  std::free(o->Rdg);
  o->Rdg = nullptr;
  std::free(o->Cor);
  o->Cor = nullptr;
  o->HshRef = uti_FreeHybridHashTable(o->HshRef);
}

int ordering_width(const KindInfo& k) {
  return k.shape == 0 ? 1 : nub_Typ2NbrBezCoe(k.typ, nullptr);
}

}  // namespace dravik::detail::nub
