// trellio: reading and writing keyword mesh and solution files (.mesh .meshb .sol .solb),
// versions 1 to 4, ASCII or binary, either byte order.
//
// A file is held through a 64-bit handle returned by ZmfOpenMesh and released by
// ZmfCloseMesh. Every call reports failure through its result; nothing here prints,
// exits or jumps.
#ifndef TRELLIO_TRELLIO_H
#define TRELLIO_TRELLIO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Open modes. */
enum { ZmfRead = 1, ZmfWrite = 2 };

/* Solution field types. */
enum { ZmfSca = 1, ZmfVec = 2, ZmfSymMat = 3, ZmfMat = 4 };

/* Caller value types of the block transfers; 5 to 8 are vectors followed by a length. */
enum {
  ZmfFloat = 1,
  ZmfDouble = 2,
  ZmfInt = 3,
  ZmfLong = 4,
  ZmfFloatVec = 5,
  ZmfDoubleVec = 6,
  ZmfIntVec = 7,
  ZmfLongVec = 8,
  ZmfArgTab = 100
};

/* Largest number of fields one solution header may declare, and of values in one line. */
enum { ZmfMaxTyp = 1000, ZmfMaxFmt = 9000, ZmfMaxKwd = 199 };

/* Keyword codes: the names are those written in ASCII files, with a Zmf prefix. */
enum ZmfKwdCod {
  ZmfMeshVersionFormatted = 1,
  ZmfDimension = 3,
  ZmfVertices = 4,
  ZmfEdges = 5,
  ZmfTriangles = 6,
  ZmfQuadrilaterals = 7,
  ZmfTetrahedra = 8,
  ZmfPrisms = 9,
  ZmfHexahedra = 10,
  ZmfCorners = 13,
  ZmfRidges = 14,
  ZmfRequiredVertices = 15,
  ZmfRequiredEdges = 16,
  ZmfRequiredTriangles = 17,
  ZmfRequiredQuadrilaterals = 18,
  ZmfTangentAtEdgeVertices = 19,
  ZmfNormalAtVertices = 20,
  ZmfNormalAtTriangleVertices = 21,
  ZmfNormalAtQuadrilateralVertices = 22,
  ZmfAngleOfCornerBound = 23,
  ZmfTrianglesP2 = 24,
  ZmfEdgesP2 = 25,
  ZmfSolAtPyramids = 26,
  ZmfQuadrilateralsQ2 = 27,
  ZmfISolAtPyramids = 28,
  ZmfSubDomainFromGeom = 29,
  ZmfTetrahedraP2 = 30,
  ZmfFault_NearTri = 31,
  ZmfFault_Inter = 32,
  ZmfHexahedraQ2 = 33,
  ZmfExtraVerticesAtEdges = 34,
  ZmfExtraVerticesAtTriangles = 35,
  ZmfExtraVerticesAtQuadrilaterals = 36,
  ZmfExtraVerticesAtTetrahedra = 37,
  ZmfExtraVerticesAtPrisms = 38,
  ZmfExtraVerticesAtHexahedra = 39,
  ZmfVerticesOnGeometricVertices = 40,
  ZmfVerticesOnGeometricEdges = 41,
  ZmfVerticesOnGeometricTriangles = 42,
  ZmfVerticesOnGeometricQuadrilaterals = 43,
  ZmfEdgesOnGeometricEdges = 44,
  ZmfFault_FreeEdge = 45,
  ZmfPolyhedra = 46,
  ZmfPolygons = 47,
  ZmfFault_Overlap = 48,
  ZmfPyramids = 49,
  ZmfBoundingBox = 50,
  ZmfPrivateTable = 52,
  ZmfFault_BadShape = 53,
  ZmfEnd = 54,
  ZmfTrianglesOnGeometricTriangles = 55,
  ZmfTrianglesOnGeometricQuadrilaterals = 56,
  ZmfQuadrilateralsOnGeometricTriangles = 57,
  ZmfQuadrilateralsOnGeometricQuadrilaterals = 58,
  ZmfTangents = 59,
  ZmfNormals = 60,
  ZmfTangentAtVertices = 61,
  ZmfSolAtVertices = 62,
  ZmfSolAtEdges = 63,
  ZmfSolAtTriangles = 64,
  ZmfSolAtQuadrilaterals = 65,
  ZmfSolAtTetrahedra = 66,
  ZmfSolAtPrisms = 67,
  ZmfSolAtHexahedra = 68,
  ZmfDSolAtVertices = 69,
  ZmfISolAtVertices = 70,
  ZmfISolAtEdges = 71,
  ZmfISolAtTriangles = 72,
  ZmfISolAtQuadrilaterals = 73,
  ZmfISolAtTetrahedra = 74,
  ZmfISolAtPrisms = 75,
  ZmfISolAtHexahedra = 76,
  ZmfIterations = 77,
  ZmfTime = 78,
  ZmfFault_SmallTri = 79,
  ZmfCoarseHexahedra = 80,
  ZmfComments = 81,
  ZmfPeriodicVertices = 82,
  ZmfPeriodicEdges = 83,
  ZmfPeriodicTriangles = 84,
  ZmfPeriodicQuadrilaterals = 85,
  ZmfPrismsP2 = 86,
  ZmfPyramidsP2 = 87,
  ZmfQuadrilateralsQ3 = 88,
  ZmfQuadrilateralsQ4 = 89,
  ZmfTrianglesP3 = 90,
  ZmfTrianglesP4 = 91,
  ZmfEdgesP3 = 92,
  ZmfEdgesP4 = 93,
  ZmfIRefGroups = 94,
  ZmfDRefGroups = 95,
  ZmfTetrahedraP3 = 96,
  ZmfTetrahedraP4 = 97,
  ZmfHexahedraQ3 = 98,
  ZmfHexahedraQ4 = 99,
  ZmfPyramidsP3 = 100,
  ZmfPyramidsP4 = 101,
  ZmfPrismsP3 = 102,
  ZmfPrismsP4 = 103,
  ZmfHOSolAtEdgesP1 = 104,
  ZmfHOSolAtEdgesP2 = 105,
  ZmfHOSolAtEdgesP3 = 106,
  ZmfHOSolAtTrianglesP1 = 107,
  ZmfHOSolAtTrianglesP2 = 108,
  ZmfHOSolAtTrianglesP3 = 109,
  ZmfHOSolAtQuadrilateralsQ1 = 110,
  ZmfHOSolAtQuadrilateralsQ2 = 111,
  ZmfHOSolAtQuadrilateralsQ3 = 112,
  ZmfHOSolAtTetrahedraP1 = 113,
  ZmfHOSolAtTetrahedraP2 = 114,
  ZmfHOSolAtTetrahedraP3 = 115,
  ZmfHOSolAtPyramidsP1 = 116,
  ZmfHOSolAtPyramidsP2 = 117,
  ZmfHOSolAtPyramidsP3 = 118,
  ZmfHOSolAtPrismsP1 = 119,
  ZmfHOSolAtPrismsP2 = 120,
  ZmfHOSolAtPrismsP3 = 121,
  ZmfHOSolAtHexahedraQ1 = 122,
  ZmfHOSolAtHexahedraQ2 = 123,
  ZmfHOSolAtHexahedraQ3 = 124,
  ZmfBezierBasis = 125,
  ZmfByteFlow = 126,
  ZmfEdgesP2Ordering = 127,
  ZmfEdgesP3Ordering = 128,
  ZmfTrianglesP2Ordering = 129,
  ZmfTrianglesP3Ordering = 130,
  ZmfQuadrilateralsQ2Ordering = 131,
  ZmfQuadrilateralsQ3Ordering = 132,
  ZmfTetrahedraP2Ordering = 133,
  ZmfTetrahedraP3Ordering = 134,
  ZmfPyramidsP2Ordering = 135,
  ZmfPyramidsP3Ordering = 136,
  ZmfPrismsP2Ordering = 137,
  ZmfPrismsP3Ordering = 138,
  ZmfHexahedraQ2Ordering = 139,
  ZmfHexahedraQ3Ordering = 140,
  ZmfEdgesP1Ordering = 141,
  ZmfEdgesP4Ordering = 142,
  ZmfTrianglesP1Ordering = 143,
  ZmfTrianglesP4Ordering = 144,
  ZmfQuadrilateralsQ1Ordering = 145,
  ZmfQuadrilateralsQ4Ordering = 146,
  ZmfTetrahedraP1Ordering = 147,
  ZmfTetrahedraP4Ordering = 148,
  ZmfPyramidsP1Ordering = 149,
  ZmfPyramidsP4Ordering = 150,
  ZmfPrismsP1Ordering = 151,
  ZmfPrismsP4Ordering = 152,
  ZmfHexahedraQ1Ordering = 153,
  ZmfHexahedraQ4Ordering = 154,
  ZmfFloatingPointPrecision = 155,
  ZmfHOSolAtEdgesP4 = 156,
  ZmfHOSolAtTrianglesP4 = 157,
  ZmfHOSolAtQuadrilateralsQ4 = 158,
  ZmfHOSolAtTetrahedraP4 = 159,
  ZmfHOSolAtPyramidsP4 = 160,
  ZmfHOSolAtPrismsP4 = 161,
  ZmfHOSolAtHexahedraQ4 = 162,
  ZmfHOSolAtEdgesP1NodesPositions = 163,
  ZmfHOSolAtEdgesP2NodesPositions = 164,
  ZmfHOSolAtEdgesP3NodesPositions = 165,
  ZmfHOSolAtEdgesP4NodesPositions = 166,
  ZmfHOSolAtTrianglesP1NodesPositions = 167,
  ZmfHOSolAtTrianglesP2NodesPositions = 168,
  ZmfHOSolAtTrianglesP3NodesPositions = 169,
  ZmfHOSolAtTrianglesP4NodesPositions = 170,
  ZmfHOSolAtQuadrilateralsQ1NodesPositions = 171,
  ZmfHOSolAtQuadrilateralsQ2NodesPositions = 172,
  ZmfHOSolAtQuadrilateralsQ3NodesPositions = 173,
  ZmfHOSolAtQuadrilateralsQ4NodesPositions = 174,
  ZmfHOSolAtTetrahedraP1NodesPositions = 175,
  ZmfHOSolAtTetrahedraP2NodesPositions = 176,
  ZmfHOSolAtTetrahedraP3NodesPositions = 177,
  ZmfHOSolAtTetrahedraP4NodesPositions = 178,
  ZmfHOSolAtPyramidsP1NodesPositions = 179,
  ZmfHOSolAtPyramidsP2NodesPositions = 180,
  ZmfHOSolAtPyramidsP3NodesPositions = 181,
  ZmfHOSolAtPyramidsP4NodesPositions = 182,
  ZmfHOSolAtPrismsP1NodesPositions = 183,
  ZmfHOSolAtPrismsP2NodesPositions = 184,
  ZmfHOSolAtPrismsP3NodesPositions = 185,
  ZmfHOSolAtPrismsP4NodesPositions = 186,
  ZmfHOSolAtHexahedraQ1NodesPositions = 187,
  ZmfHOSolAtHexahedraQ2NodesPositions = 188,
  ZmfHOSolAtHexahedraQ3NodesPositions = 189,
  ZmfHOSolAtHexahedraQ4NodesPositions = 190,
  ZmfEdgesReferenceElement = 191,
  ZmfTriangleReferenceElement = 192,
  ZmfQuadrilateralReferenceElement = 193,
  ZmfTetrahedronReferenceElement = 194,
  ZmfPyramidReferenceElement = 195,
  ZmfPrismReferenceElement = 196,
  ZmfHexahedronReferenceElement = 197,
  ZmfBoundaryLayers = 198,
  ZmfReferenceStrings = 199,
};

/* Name, count flag ("i" counted, "" single line) and line format of every keyword code. */
extern const char* const ZmfKwdFmt[ZmfMaxKwd + 1][3];

/* Called by the block transfers with the first and last line (from 1) of each block. */
typedef void (*ZmfBlkPrc)(int64_t BegIdx, int64_t EndIdx, void* UsrArg);

/* Handle and line access. */
int64_t ZmfOpenMesh(const char* FilNam, int mod, ...);
int ZmfCloseMesh(int64_t MshIdx);
/* Closes a handle without completing its file: a file being written is dropped and nothing is
   left under its name. For a writer that gives up halfway. */
int ZmfAbortMesh(int64_t MshIdx);
/* Removes the temporary file of every output this process is still writing (a file being
   written takes its name only once complete), and the work folder of a process-parallel run
   under way. Uses only async-signal-safe calls, so a host may call it from its SIGTERM or
   SIGINT handler before it re-raises the signal. A host that leaves those signals at their
   default keeps the files of a run it was ended in: ".<name>.<pid>.<n>.tmp" beside each
   output, and the run's dravik.para.* folder (a later process-parallel run in the same
   working directory removes that one). */
void ZmfDropPendingFiles(void);
/* The outputs this process completed (each under its name) since the last ZmfForgetWritten, in
   order: their count, and the name of the i-th (from 0; null outside the range), valid until
   ZmfForgetWritten. A host reports them after a run. */
int ZmfWrittenCount(void);
const char* ZmfWrittenName(int i);
/* For the i-th of them: 1 when it is a mesh file (it has a Vertices section), with the lines
   of its Vertices and Tetrahedra sections; 0 otherwise. */
int ZmfWrittenMesh(int i, int64_t* NmbVer, int64_t* NmbTet);
void ZmfForgetWritten(void);
int64_t ZmfStatKwd(int64_t MshIdx, int KwdCod, ...);
int ZmfGotoKwd(int64_t MshIdx, int KwdCod);
int ZmfSetKwd(int64_t MshIdx, int KwdCod, int64_t NmbLin, ...);
int ZmfGetLin(int64_t MshIdx, int KwdCod, ...);
int ZmfSetLin(int64_t MshIdx, int KwdCod, ...);
int ZmfGetFloatPrecision(int64_t MshIdx);
void ZmfSetFloatPrecision(int64_t MshIdx, int FltSiz);

/* Block transfer. */
int ZmfGetBlock(int64_t MshIdx, int KwdCod, int64_t BegIdx, int64_t EndIdx, int MapTyp,
                void* MapTab, ZmfBlkPrc prc, ...);
int ZmfSetBlock(int64_t MshIdx, int KwdCod, int64_t BegIdx, int64_t EndIdx, int MapTyp,
                void* MapTab, ZmfBlkPrc prc, ...);

/* Byte flows: the count, then the bytes packed four to a line (eight in version 4, whose
   integer lines are eight bytes wide). The buffer read back is the caller's to free(). */
int ZmfWriteByteFlow(int64_t MshIdx, char* BytTab, int NmbByt);
char* ZmfReadByteFlow(int64_t MshIdx, int* NmbByt);

/* Node permutation of a high-order element keyword, applied by the block transfers. */
int ZmfSetHONodesOrdering(int64_t MshIdx, int KwdCod, int* BasTab, int* OrdTab);

/* The dimension the rows of a file opened for reading show in its Vertices, 2 or 3, whatever
   its Dimension says; 0 when they do not tell (no vertex, rows laid out otherwise). Text: the
   numbers on the first row's line; binary: the bytes a row takes. Moves the file position. */
int ZmfVertexRowsDimension(int64_t MshIdx);

#ifdef __cplusplus
}

namespace dravik::detail {

// The line (from 1) of the keyword in which the last failed ZmfGetBlock of a text file found a
// value that is no number (a word, binary bytes); 0 when that read found none.
int64_t unreadable_line(int64_t MshIdx);

// The Dimension a mesh or solution file declares in its header, whatever it is (a file of
// another one does not open); 0 when it cannot be read.
int declared_dimension(const char* FilNam);

// The keyword that a file repeats in sections that cannot be read as one (lines of another
// layout, or a second byte flow) when that made the last ZmfOpenMesh of this thread, on FilNam,
// fail; 0 otherwise. Sections of the same layout are read as one keyword.
int unjoined_keyword(const char* FilNam);

}  // namespace dravik::detail
#endif

#endif
