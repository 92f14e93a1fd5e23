#include "utils/nub_interface/entity_types.h"

#include "core/kernel/base/highorder/solid_orderings.h"

namespace {

namespace ho = dravik::highorder;

enum Shape { kEdge, kTriangle, kQuadrilateral, kTetrahedron, kHexahedron, kPyramid, kPrism, kNone };

struct Kind {
  Shape shape;
  int degree;
};

// Shape and degree of an element code 3 to 74; kNone for any other code.
Kind decode(int typ) {
  switch (typ) {
    case 3:
      return {kEdge, 1};
    case 4:
      return {kTriangle, 1};
    case 6:
      return {kQuadrilateral, 1};
    case 7:
      return {kTetrahedron, 1};
    case 8:
      return {kPyramid, 1};
    case 9:
      return {kPrism, 1};
    case 10:
      return {kHexahedron, 1};
    default:
      break;
  }
  if (typ >= 11 && typ <= 38) return {static_cast<Shape>((typ - 11) % 7), 2 + (typ - 11) / 7};
  if (typ >= 40 && typ <= 74) return {static_cast<Shape>((typ - 12) % 7), 2 + (typ - 12) / 7};
  return {kNone, 0};
}

int nodes(Shape s, int k) {
  switch (s) {
    case kEdge:
      return k + 1;
    case kTriangle:
      return (k + 1) * (k + 2) / 2;
    case kQuadrilateral:
      return (k + 1) * (k + 1);
    case kTetrahedron:
      return (k + 1) * (k + 2) * (k + 3) / 6;
    case kPyramid:
      return (k + 1) * (k + 2) * (2 * k + 3) / 6;
    case kPrism:
      return (k + 1) * (k + 1) * (k + 2) / 2;
    case kHexahedron:
      return (k + 1) * (k + 1) * (k + 1);
    default:
      return 0;
  }
}

// Element code of a shape at degree k, 1 to 10.
int code(Shape s, int k) {
  if (k == 1) {
    static const int kLinear[7] = {3, 4, 6, 7, 10, 8, 9};
    return kLinear[s];
  }
  return (k <= 5 ? 11 : 12) + 7 * (k - 2) + s;
}

// Shapes of the solution kinds, in their own order.
const Shape kSolutionShapes[7] = {kEdge,    kTriangle, kQuadrilateral, kTetrahedron,
                                  kPyramid, kPrism,    kHexahedron};

const char* const kLabels[40] = {" Any       type   ",
                                 " Vertex           ",
                                 nullptr,
                                 " Edge             ",
                                 " Triangle         ",
                                 nullptr,
                                 " Quadrilateral    ",
                                 " Tetrahedra       ",
                                 " Pyramid          ",
                                 " Prism            ",
                                 " Hexahedra        ",
                                 " P2 Edge          ",
                                 " P2 Triangle      ",
                                 " Q2 Quadrilateral ",
                                 " P2 Tetrahedra    ",
                                 " Q2 Hexahedra     ",
                                 " P2 Pyramid       ",
                                 " P2 Prism         ",
                                 " P3 Edge          ",
                                 " P3 Triangle      ",
                                 " Q3 Quadrilateral ",
                                 " P3 Tetrahedra    ",
                                 " Q3 Hexahedra     ",
                                 " P3 Pyramid       ",
                                 " P3 Prism         ",
                                 " P4 Edge          ",
                                 " P4 Triangle      ",
                                 " Q4 Quadrilateral ",
                                 " P4 Tetrahedra    ",
                                 " Q4 Hexahedra     ",
                                 " P4 Pyramid       ",
                                 " P4 Prism         ",
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 " Reference        "};

}  // namespace

extern "C" {

int nub_GetNumberOfTypes(void) { return 39; }
int nub_GetAnyType(void) { return 0; }
int nub_GetVertexType(void) { return 1; }
int nub_GetEdgeType(void) { return 3; }
int nub_GetTriangleType(void) { return 4; }
int nub_GetQuadrilateralType(void) { return 6; }
int nub_GetTetrahedronType(void) { return 7; }
int nub_GetPyramidType(void) { return 8; }
int nub_GetPrismType(void) { return 9; }
int nub_GetHexahedronType(void) { return 10; }
int nub_GetP2EdgeType(void) { return 11; }
int nub_GetP2TriangleType(void) { return 12; }
int nub_GetQ2QuadrilateralType(void) { return 13; }
int nub_GetP2TetrahedronType(void) { return 14; }
int nub_GetQ2HexahedronType(void) { return 15; }
int nub_GetP2PyramidType(void) { return 16; }
int nub_GetP2PrismType(void) { return 17; }
int nub_GetP3EdgeType(void) { return 18; }
int nub_GetP3TriangleType(void) { return 19; }
int nub_GetQ3QuadrilateralType(void) { return 20; }
int nub_GetP3TetrahedronType(void) { return 21; }
int nub_GetQ3HexahedronType(void) { return 22; }
int nub_GetP3PyramidType(void) { return 23; }
int nub_GetP3PrismType(void) { return 24; }
int nub_GetP4EdgeType(void) { return 25; }
int nub_GetP4TriangleType(void) { return 26; }
int nub_GetQ4QuadrilateralType(void) { return 27; }
int nub_GetP4TetrahedronType(void) { return 28; }
int nub_GetQ4HexahedronType(void) { return 29; }
int nub_GetP4PyramidType(void) { return 30; }
int nub_GetP4PrismType(void) { return 31; }
int nub_GeRefType(void) { return 39; }

const char* nub_GetTypeString(int Typ) {
  if (Typ < 0 || Typ > 39 || kLabels[Typ] == nullptr) return "unknown type";
  return kLabels[Typ];
}

int nub_Typ2Siz(int Typ, NubIntStatus* status) {
  const Kind k = decode(Typ);
  if (k.shape == kNone) {
    nub_writestatus(status, " nub_Typ2Siz is undefined for Typ %d !\n", Typ);
    return 0;
  }
  return nodes(k.shape, k.degree);
}

int nub_Typ2SizElt(int Typ, NubIntStatus* status) {
  static const int kVertices[7] = {2, 3, 4, 4, 8, 5, 6};
  const Kind k = decode(Typ);
  if (k.shape == kNone) {
    nub_writestatus(status, " nub_Typ2SizElt is undefined for Typ %d !\n", Typ);
    return 0;
  }
  return kVertices[k.shape];
}

int nub_Typ2Deg(int Typ) {
  if (Typ < 3 || Typ > 31) return 0;
  return decode(Typ).degree;
}

int nub_Typ2NbrBezCoe(int Typ, NubIntStatus* status) {
  static const int kIntegers[7] = {2, 3, 2, 4, 3, 3, 4};
  const Kind k = decode(Typ);
  if (k.shape == kNone || Typ > 31) {
    nub_writestatus(status, " nub_Typ2NbrBezCoe is undefined for Typ %d !\n", Typ);
    return 0;
  }
  return kIntegers[k.shape];
}

int nub_EntTyp2SolTyp(int Typ, NubIntStatus* status) {
  const Kind k = decode(Typ);
  if (k.shape == kNone || Typ > 31) {
    nub_writestatus(status, " nub_EntTyp2SolTyp is undefined for Typ %d !\n", Typ);
    return 0;
  }
  int s = 0;
  while (kSolutionShapes[s] != k.shape) ++s;
  return 100 + 7 * (k.degree - 1) + s;
}

int nub_SolTyp2EntTyp(int SolTyp, int Deg) {
  if (SolTyp < 100 || SolTyp > 127 || Deg < 1 || Deg > 10) return 0;
  return code(kSolutionShapes[(SolTyp - 100) % 7], Deg);
}

int nub_SolTyp2NbrNod(int SolTyp, int Deg) {
  if (SolTyp < 100 || SolTyp > 127 || Deg < 0) return 0;
  return nodes(kSolutionShapes[(SolTyp - 100) % 7], Deg);
}

const int* nub_Typ2Ordering(int Typ, NubIntStatus* status) {
  if (status == nullptr) return nullptr;
  const Kind k = decode(Typ);
  if (k.shape == kNone || Typ > 31) {
    nub_writestatus(status, " nub_Typ2Ordering is undefined for Typ %d !\n", Typ);
    return nullptr;
  }
  const int d = k.degree;
  switch (k.shape) {
    case kEdge:
      return ho::kEdgeOrderings[d].data();
    case kTriangle:
      return ho::kTriangleOrderings[d].index[0].data();
    case kQuadrilateral:
      return ho::kQuadrilateralOrderings[d].index[0].data();
    case kTetrahedron:
      return ho::kTetrahedronOrderings[d].index[0].data();
    case kHexahedron:
      return ho::kHexahedronOrderings[d].index[0].data();
    case kPyramid:
      return ho::kPyramidOrderings[d].index[0].data();
    default:
      return ho::kPrismOrderings[d].index[0].data();
  }
}

}  // extern "C"
