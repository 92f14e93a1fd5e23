// The option record of the cavity operator and its error codes. Every caller owns one record,
// three arguments that travel together: niopt (declared length, never read), iiopt (integer
// fields, slots 1..23) and diopt (real fields, slots 1..8). inssetopt writes the defaults;
// the operator reads the fields only through the getters below. Arguments by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the 23 integer and 8 real defaults; the slots above are left as they are. */
void inssetopt(const int* niopt, int* iiopt, double* diopt);
/* "  --- Cavity-inserter options ", then one labelled line per printed field (stdout). */
void insprtopt(const int* niopt, const int* iiopt, const double* diopt);
/* The text of codes 8, 20, 30, 31, 100, 101, 500, 1001 and 1002 (stdout); nothing else. */
void insgenerr(const int* ierr);

/* Integer fields: getter and setter of each slot. */
int insgeticrit(const int* niopt, const int* iiopt, const double* diopt);        /* 1 */
int insgetiblsrf(const int* niopt, const int* iiopt, const double* diopt);       /* 2 */
int insgeticol(const int* niopt, const int* iiopt, const double* diopt);         /* 3 */
int insgetngwstp(const int* niopt, const int* iiopt, const double* diopt);       /* 4 */
int insgetisym(const int* niopt, const int* iiopt, const double* diopt);         /* 5 */
int insgetipsym(const int* niopt, const int* iiopt, const double* diopt);        /* 6 */
int insgetmrestart(const int* niopt, const int* iiopt, const double* diopt);     /* 7 */
int insgetiblkfa(const int* niopt, const int* iiopt, const double* diopt);       /* 8 */
int insgetiblkel(const int* niopt, const int* iiopt, const double* diopt);       /* 9 */
int insgetnorempts(const int* niopt, const int* iiopt, const double* diopt);     /* 10 */
int insgetnoremconspts(const int* niopt, const int* iiopt, const double* diopt); /* 11 */
int insgetivolonly(const int* niopt, const int* iiopt, const double* diopt);     /* 12 */
int insgetcheck(const int* niopt, const int* iiopt, const double* diopt);        /* 13 */
int insgetisrfonly(const int* niopt, const int* iiopt, const double* diopt);     /* 14 */
int insgetdebug(const int* niopt, const int* iiopt, const double* diopt);        /* 15 */
int insgeticart(const int* niopt, const int* iiopt, const double* diopt);        /* 16 */
int insgetaddsliver(const int* niopt, const int* iiopt, const double* diopt);    /* 17 */
int insgetremsliver(const int* niopt, const int* iiopt, const double* diopt);    /* 18 */
int insgetnoremline(const int* niopt, const int* iiopt, const double* diopt);    /* 19 */
int blinsgetivol(const int* niopt, const int* iiopt, const double* diopt);       /* 20 */
int blinsgetdebug(const int* niopt, const int* iiopt, const double* diopt);      /* 21 */
/* Slot 22, converted to a real. */
double blinsgetevalnor(const int* niopt, const int* iiopt, const double* diopt); /* 22 */
int insgetmdomn(const int* niopt, const int* iiopt, const double* diopt);        /* 23 */

void inssetnicrit(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetiblsrf(const int* niopt, int* iiopt, double* diopt, const int* val);
void insseticol(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetngwstp(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetisym(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetipsym(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetmrestart(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetiblkfa(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetiblkel(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetnorempts(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetnoremconspts(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetivolonly(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetcheck(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetisrfonly(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetdebug(const int* niopt, int* iiopt, double* diopt, const int* val);
void insseticart(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetaddsliver(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetremsliver(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetnoremline(const int* niopt, int* iiopt, double* diopt, const int* val);
void blinssetivol(const int* niopt, int* iiopt, double* diopt, const int* val);
void blinssetdebug(const int* niopt, int* iiopt, double* diopt, const int* val);
void blinssetevalnor(const int* niopt, int* iiopt, double* diopt, const int* val);
void inssetmdomn(const int* niopt, int* iiopt, double* diopt, const int* val);

/* Real fields. */
double insgethtar2(const int* niopt, const int* iiopt, const double* diopt);     /* 1 */
double insgetangm(const int* niopt, const int* iiopt, const double* diopt);      /* 2 */
double insgetdotm(const int* niopt, const int* iiopt, const double* diopt);      /* 3 */
double insgetqfmax(const int* niopt, const int* iiopt, const double* diopt);     /* 4 */
double insgetqemax(const int* niopt, const int* iiopt, const double* diopt);     /* 5 */
double insgetgeoapp(const int* niopt, const int* iiopt, const double* diopt);    /* 6 */
double insgetangsliver(const int* niopt, const int* iiopt, const double* diopt); /* 7 */
double insgetremhtar(const int* niopt, const int* iiopt, const double* diopt);   /* 8 */

void inssethtar2(const int* niopt, int* iiopt, double* diopt, const double* val);
void inssetangm(const int* niopt, int* iiopt, double* diopt, const double* val);
void inssetqdotm(const int* niopt, int* iiopt, double* diopt, const double* val);
void inssetqfmax(const int* niopt, int* iiopt, double* diopt, const double* val);
void inssetqemax(const int* niopt, int* iiopt, double* diopt, const double* val);
void inssetgeoapp(const int* niopt, int* iiopt, double* diopt, const double* val);
void inssetangsliver(const int* niopt, int* iiopt, double* diopt, const double* val);
void inssetremhtar(const int* niopt, int* iiopt, double* diopt, const double* val);

#ifdef __cplusplus
}

namespace dravik::cavity {

// The worst quality a re-filled ball may reach when a vertex is removed: above it the new
// tetrahedra are nearly flat, and the removal is refused.
constexpr double kRemovalQualityCeiling = 100000;

// The codes the operator returns in ierro (0: done), by what raised them.
enum InsError : int {
  kInsDone = 0,
  kInsMeshCapacity = 1,        // new elements or faces beyond melem / mface (imem = 1)
  kInsNoProgress = 2,          // restart without new faces
  kInsConstrainedVolume = 5,   // face of a constrained component not seen by the point
  kInsAngle = 6,               // new surface triangle with an angle >= angm
  kInsFlatTriangle = 7,        // normal of a new surface triangle undefined
  kInsBoundaryNegFace = 8,     // a recorded negative face opens on a boundary triangle
  kInsFlippedFace = 8,         // step 2: a constrained face at the point turned past dotm
  kInsKeptFaceVolume = 9,      // kept face not seen by the point
  kInsNewFaceTopology = 10,    // edge with 3+ new faces, or a face missing a neighbour
  kInsEdgeInHash = 11,         // new edge from the point already in the edge hash
  kInsRemovesCorner = 12,      // would remove a corner or a ridge end
  kInsDisconnected = 14,       // new surface triangles not connected
  kInsTooManyRestarts = 20,    // more than mrestart restarts
  kInsSurfaceQuality = 30,     // worst new face above qfmax
  kInsVolumeQuality = 31,      // worst new tetrahedron above qemax
  kInsNoSurfaceVertex = 34,    // geoapp: triangle without a surface vertex
  kInsGeometricApprox = 35,    // geoapp: normal too far from a vertex normal
  kInsRemovesPoint = 36,       // norempts = 1
  kInsRemovesPoints = 37,      // norempts = n >= 2
  kInsRemovesColoured = 38,    // noremconspts
  kInsRemovesLinePoint = 39,   // isrfonly or noremline
  kInsEdgeBlocked = 40,        // surface growth across a ridge or free edge
  kInsHiddenBoundary = 52,     // boundary triangle not seen by the point
  kInsTypeZeroComponent = 53,  // added face in a component of type 0
  kInsKeptFaceInside = 80,     // kept face with both tetrahedra in the cavity
  kInsGrowthForbidden = 81,    // negative faces but iblkel / ngwstp forbid growth
  kInsInternal = 82,           // cavity tetrahedron beside a face is neither of its two
  kInsNonManifoldRemoved = 89,
  kInsOpenNewEdge = 91,  // a new-face edge with one face, off the point
  kInsConstrainedInside = 90,
  kInsRidgeClash = 92,
  kInsSameNeighbour = 93,
  kInsHalfInside = 94,
  kInsCavityTooLarge = 100,  // initial cavity above mesup, or negative-face list full
  kInsLocalHashFull = 101,
  kInsCheckHashFull = 102,
  kInsInitialFacesFull = 103,  // fasup full while the initial faces are gathered
  kInsGrowthFacesFull = 104,   // fasup full during the growth
  kInsGrowthTetsFull = 105,    // elsup full during the growth
  kInsEdgeQueueFull = 106,     // surface growth: queue or fasup full
  kInsEdgeGrowthFull = 108,    // surface growth: queue full while growing
  kInsEdgeShellFailed = 109,
  kInsEdgeTetsFull = 110,  // surface growth: elsup full
  kInsComponentsFull = 113,
  kInsComponentSearchFull = 114,
  kInsLocalFacesFull = 115,
  kInsNewComponentsFull = 116,
  kInsNewFacesFull = 117,
  kInsTooManyLevels = 200,  // negative faces left after ngwstp + 1 levels
  kInsEmptyCavity = 500,
  kInsMissingRimEdge = 502,
  kInsInitialColour = 1000,  // negative face of an initial tetrahedron between two colours
  kInsGrowthColour = 1001,   // the same on a tetrahedron added by the growth
  kInsShellColour = 1002,    // shell of a constrained edge takes in another colour
  kInsMixedDomains = 1003,   // interior point, initial tetrahedra of several colours
};

}  // namespace dravik::cavity
#endif
