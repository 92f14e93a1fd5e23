// Entity type codes of the viewer-format interface and what each answers: nodes per entity,
// vertices per element, degree, label, solution kind, node ordering. Constant data and pure
// functions, safe on any thread.
//
// Codes: 0 any, 1 vertex, 3 edge, 4 triangle, 6 quadrilateral, 7 tetrahedron, 8 pyramid,
// 9 prism, 10 hexahedron; for degree k >= 2 a block of seven (edge, triangle, quadrilateral,
// tetrahedron, hexahedron, pyramid, prism) from 11 + 7 (k - 2), shifted by one from degree 6
// on so that 39 stays the reference code. Solution kinds: 100 + 7 (k - 1) + shape for degrees 1
// to 4, shapes edge, triangle, quadrilateral, tetrahedron, pyramid, prism, hexahedron.
#pragma once

#include "utils/nub_interface/nub_status.h"

#ifdef __cplusplus
extern "C" {
#endif

int nub_GetNumberOfTypes(void);
int nub_GetAnyType(void);
int nub_GetVertexType(void);
int nub_GetEdgeType(void);
int nub_GetTriangleType(void);
int nub_GetQuadrilateralType(void);
int nub_GetTetrahedronType(void);
int nub_GetPyramidType(void);
int nub_GetPrismType(void);
int nub_GetHexahedronType(void);
int nub_GetP2EdgeType(void);
int nub_GetP2TriangleType(void);
int nub_GetQ2QuadrilateralType(void);
int nub_GetP2TetrahedronType(void);
int nub_GetQ2HexahedronType(void);
int nub_GetP2PyramidType(void);
int nub_GetP2PrismType(void);
int nub_GetP3EdgeType(void);
int nub_GetP3TriangleType(void);
int nub_GetQ3QuadrilateralType(void);
int nub_GetP3TetrahedronType(void);
int nub_GetQ3HexahedronType(void);
int nub_GetP3PyramidType(void);
int nub_GetP3PrismType(void);
int nub_GetP4EdgeType(void);
int nub_GetP4TriangleType(void);
int nub_GetQ4QuadrilateralType(void);
int nub_GetP4TetrahedronType(void);
int nub_GetQ4HexahedronType(void);
int nub_GetP4PyramidType(void);
int nub_GetP4PrismType(void);
int nub_GeRefType(void);

/* An 18-character label starting with a blank; "unknown type" for unnamed codes. */
const char* nub_GetTypeString(int Typ);
/* Nodes per entity of element codes 3 to 74; 0 and a message for any other code. */
int nub_Typ2Siz(int Typ, NubIntStatus* status);
/* Vertices per element of codes 3 to 74; 0 and a message otherwise. */
int nub_Typ2SizElt(int Typ, NubIntStatus* status);
/* Degree of codes 3 to 31; 0, silently, otherwise. */
int nub_Typ2Deg(int Typ);
/* Integers of a node index of the code's shape (edges count two); 0 and a message otherwise. */
int nub_Typ2NbrBezCoe(int Typ, NubIntStatus* status);
/* Solution kind of an element code 3 to 31; 0 and a message otherwise. */
int nub_EntTyp2SolTyp(int Typ, NubIntStatus* status);
/* Element code of the kind's shape at degree Deg (1 to 10, whatever degree the kind carries);
   0 otherwise. */
int nub_SolTyp2EntTyp(int SolTyp, int Deg);
/* Nodes of the kind's shape at degree Deg (1 at degree 0); 0 for a kind outside 100 to 127. */
int nub_SolTyp2NbrNod(int SolTyp, int Deg);
/* The node ordering of an element code 3 to 31, rows of lattice integers (one per node for
   edges; nub_Typ2NbrBezCoe otherwise), not to be changed; null for a null status or another
   code (with a message). */
const int* nub_Typ2Ordering(int Typ, NubIntStatus* status);

#ifdef __cplusplus
}
#endif
