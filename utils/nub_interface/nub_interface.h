// Operations on a viewer-format mesh object (nub_object.h): counts and summaries, mesh files
// (double and single precision), caller arrays, solution files and their conversion to the
// uniform node basis, solution queries, entity access, and writers.
//
// Every operation takes the object first and the status record last, tests its pointer
// arguments in order before anything else, and returns 0 on success and 2 on failure with the
// message in status->ErrMsg (null for operations that return a pointer). A null status record
// only silences the message.
#pragma once

#include <stdint.h>

#include "utils/nub_interface/nub_object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Counts of each kind (the count field, not the capacity). */
int nub_GetNumberOfVertices(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfCorners(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfEdges(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP2Edges(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP3Edges(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP4Edges(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfTriangles(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP2Triangles(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP3Triangles(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP4Triangles(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfQuadrilaterals(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfQ2Quadrilaterals(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfQ3Quadrilaterals(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfQ4Quadrilaterals(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfTetrahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP2Tetrahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP3Tetrahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP4Tetrahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfPyramids(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP2Pyramids(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP3Pyramids(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP4Pyramids(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfPrisms(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP2Prisms(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP3Prisms(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfP4Prisms(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfHexahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfQ2Hexahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfQ3Hexahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfQ4Hexahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetDimension(NubObject* Obj, int* dim, NubIntStatus* status);
/* xmin, xmax, ymin, ymax, zmin, zmax of vertices 1..NbrVer (from Crd, else Crd_f); all 0
   with no vertex. */
int nub_GetMeshBoundingBox(NubObject* Obj, double bbox[6], NubIntStatus* status);
/* Dimension, the non-zero counts and the box, on standard output. */
int nub_PrintMeshInfo(NubObject* Obj, NubIntStatus* status);

/* Mesh files. MshFile itself, else (when it holds no ".mesh") MshFile".meshb" then
   MshFile".mesh". The object is emptied once a file opens; high-order rows arrive in the
   library's node order whatever order the file declares. */
int nub_OpenMesh(NubObject* Obj, const char* MshFile, NubIntStatus* status);
/* The same with single-precision coordinates (Crd_f) and, for version-1 3D files, normals. */
int nub_OpenMeshV1(NubObject* Obj, const char* MshFile, NubIntStatus* status);
/* Lines NbrVer[0]..NbrVer[1] of Vertices, NbrNor[0]..NbrNor[1] of Normals (when NbrNor is
   given) and NbrTri[0]..NbrTri[1] of Triangles from a file the caller opened; triangles are
   renumbered from the first vertex read. An empty, reversed or out-of-file range, or a triangle
   outside the vertex range: 2, nothing read. */
int nub_OpenSubMeshV1(NubObject* Obj, int64_t InpMsh, int NbrVer[2], int NbrTri[2], int NbrNor[2],
                      NubIntStatus* status);

/* Caller arrays. The tessellation takes ownership of Nor_f (malloc'ed); every vertex and
   triangle gets the reference IdxObj. */
int nub_CreateTessMeshFromArrays(NubObject* Obj, int IdxObj, const double* Crd, float (*Nor_f)[3],
                                 const int NbrVer, const int* Tri, const int NbrTri,
                                 NubIntStatus* status);
/* Hangs solArray (kept by the caller, never released here) on kind Typ as a new solution. */
int nub_AttachSolution(NubObject* Obj, int Typ, int SolTyp, int NbrSol, int Deg, int NbrNod,
                       int SolSiz, int Ite, double Tim, double* solArray, NubIntStatus* status);

/* Solution files: every SolAt / HOSolAt keyword joins its kind's list, one node per field,
   converted to the uniform node basis when its node positions are given. */
int nub_OpenSolution(NubObject* Obj, const char* SolFile, NubIntStatus* status);
nub_solution* nub_ReadSolution(int64_t InpSol, nub_solution* sol, int FilVer, int SolAt, int NbrSol,
                               int SolSiz, int* SolTyp, int NbrEnt, int Deg, int NbrNod, int Dim,
                               int Ite, double Tim, NubIntStatus* status);

/* Conversion of values given at the node positions of keyword SolAtNodesPositions (163..190)
   to values at the uniform nodes, in place, for the nbrSol fields from sol. */
void nub_ConvertHOSolutionInNubrelBasis(int64_t InpSol, int SolAtNodesPositions, nub_solution* sol,
                                        int nbrSol);
/* The uniform Lagrange shape function of node idxNod at CrdEval. */
double nub_UniformShapeFunctionEvaluation(int SolAtNodesPositions, int Deg, int idxNod,
                                          double* CrdEval);
/* The uniform reference nodes of the kind of a node-position keyword at degree 1..4 (N rows of
   2, 3 or 4 reals, malloc'ed, the caller's); null otherwise. */
double* GetCrdNodRef(int SolAtNodesPositions, int deg);

/* Solution queries. Kind 99 is the vertices; 100..127 the element kinds (entity_types.h). */
int nub_getIthSolInfo(nub_solution* sol, int ith, int* nbrEnt, int* SolAtEntTyp, int* iter,
                      double* tim, int* deg, int* nbrNod, double** solp, NubIntStatus* status);
/* The solution's own value array (not a copy), null when absent. */
double* nub_GetSolutionsArray(NubObject* Obj, int SolTyp, int iSol, int* nbrEnt, int* SolAtEntTyp,
                              int* iter, double* tim, int* deg, int* nbrNod, NubIntStatus* status);
/* sizEnt: the field width in reals. */
int nub_GetSolutionsInfo(NubObject* Obj, int SolTyp, int iSol, int* nbrEnt, int* sizEnt, int* iter,
                         double* time, int* deg, int* nbrNod, NubIntStatus* status);
/* New arrays of (nbrEnt + 1) * nbrNod values (malloc'ed, the caller's). */
double* nub_GetSolutionsNormArray(NubObject* Obj, double* solVec, int nbrEnt, int nbrNod);
double* nub_GetSolutionsDetArray(NubObject* Obj, double* solMat, int nbrEnt, int nbrNod,
                                 int SolAtEntTyp);
double* nub_GetEntitySubArraySolution(double* solEnt, int nbrNod, int nbrSubEnt, int* lstEnt);

/* Entity access: node indices (1-based vertex numbers, the kind's node order) and reference
   of entity iEnt of a kind. VerIdx must hold the kind's node count (125 covers all). */
int nub_GetEntityData(NubObject* Obj, int Typ, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                      NubIntStatus* status);
int nub_GetEdgeData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                    NubIntStatus* status);
int nub_GetTriangleData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                        NubIntStatus* status);
int nub_GetQuadrilateralData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                             NubIntStatus* status);
int nub_GetTetrahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                           NubIntStatus* status);
int nub_GetPyramidData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                       NubIntStatus* status);
int nub_GetPrismData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                     NubIntStatus* status);
int nub_GetHexahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                          NubIntStatus* status);
int nub_GetP2EdgeData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                      NubIntStatus* status);
int nub_GetP2TriangleData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                          NubIntStatus* status);
int nub_GetQ2QuadrilateralData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                               NubIntStatus* status);
int nub_GetP2TetrahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                             NubIntStatus* status);
int nub_GetQ2HexahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                            NubIntStatus* status);
int nub_GetP2PyramidData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                         NubIntStatus* status);
int nub_GetP2PrismData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                       NubIntStatus* status);
int nub_GetP3EdgeData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                      NubIntStatus* status);
int nub_GetP3TriangleData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                          NubIntStatus* status);
int nub_GetQ3QuadrilateralData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                               NubIntStatus* status);
int nub_GetP3TetrahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                             NubIntStatus* status);
int nub_GetQ3HexahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                            NubIntStatus* status);
int nub_GetP3PyramidData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                         NubIntStatus* status);
int nub_GetP3PrismData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                       NubIntStatus* status);
int nub_GetP4EdgeData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                      NubIntStatus* status);
int nub_GetP4TriangleData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                          NubIntStatus* status);
int nub_GetQ4QuadrilateralData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                               NubIntStatus* status);
int nub_GetP4TetrahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                             NubIntStatus* status);
int nub_GetQ4HexahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                            NubIntStatus* status);
int nub_GetP4PyramidData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                         NubIntStatus* status);
int nub_GetP4PrismData(
    NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
    NubIntStatus* status); /* x, y, z (z = 0 in 2D) and reference of vertex iEnt. */
int nub_VertexData(NubObject* Obj, int iEnt, int* nbrVal, double* Val, int* Ref,
                   NubIntStatus* status);
int nub_VertexDataList(NubObject* Obj, int nbrEnt, int* LstEnt, int* nbrVal, double* Val, int* Ref,
                       NubIntStatus* status);
int nub_GetNumberOfNormals(NubObject* Obj, int* nbrEnt, NubIntStatus* status);
int nub_GetNumberOfEntities(NubObject* Obj, int Typ, int* nbrEnt, NubIntStatus* status);

/* Writers, at format version 3. A failed write or close is a failure: 2, and no file is left
   under the name. */
int nub_WriteMesh(NubObject* Obj, const char* MshFile, NubIntStatus* status);
/* SolDeg: -2 vertex solutions only; -1 every degree; 0 degree 0; k >= 1 degree k only. */
int nub_WriteSolution(NubObject* Obj, const char* SolFile, int SolDeg, NubIntStatus* status);
int nub_WriteSolutionFromArray(const char* SolFile, int Dim, int NbrSol, int* SolTyp, int SolAtEnt,
                               int NbrEnt, int EntDeg, int SolDeg, int NbrNod, double* Sol,
                               NubIntStatus* status);
/* One keyword SolAtEnt from the degree-SolDeg solutions of one list. */
int nub_WriteSolAtEnt(int64_t OutSol, int Dim, nub_solution* sol, int SolAtEnt, int SolDeg,
                      double* Tim, int* Ite, NubIntStatus* status);

#ifdef __cplusplus
}
#endif
