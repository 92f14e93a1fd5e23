// The state of the boundary-layer builder: layer-point records, normal records, per-vertex
// links and the per-face arrays of the body, as the layer driver allocates them and the body and
// normal builders, the extrusion and the layer insertion read and write them. Every array is
// 1-based and column-major (first index fastest); counts travel beside the arrays. The body face
// database itself (bfabo, fsubo, nfabo) and the per-vertex fields (dispw, facwp, colpoi, coltet,
// gradf as bldno) belong to the mesh record and come through the mesh view.
//
// Invariants the builders keep (checked by layer_arrays_fault):
//  - bllnk(bldat(1, ipl)) = ipl for every layer point, and a vertex v with bllnk(v) = ipl > 0 is
//    bldat(1, ipl);
//  - every normal listed in rows 4 .. 3 + |n| of bldat(., ipl) and not dropped (0) stands on that
//    vertex: blcob(6, inor) = bldat(1, ipl);
//  - |bldat(3, ipl)| <= mldat - 4; nplay <= mplay, nlnor <= mlnor.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "core/foundation/zeroed_buffer.h"

namespace dravik::layer {

inline constexpr int kPointRows = 9;         // mldat of the layer loop
inline constexpr int kPointRowsForced = 8;   // mldat of the forced mode
inline constexpr int kNormalRows = 6;        // nlcob
inline constexpr int kMaxLayers = 100;       // sizlay, reflay
inline constexpr int kSurfaceSlots = 20000;  // blref, blsrf of the prism generator
inline constexpr int kDriverSurfaceSlots = 6000;
inline constexpr int kFaceRows = 4;  // nnode: leading dimension of bfabo, fsubo, esufa

// Rows of a layer-point record bldat(., ipl). Row mldat flags a point frozen during the
// current extrusion.
enum PointRow : int {
  kPointVertex = 1,       // its mesh vertex
  kPointFace = 2,         // first live body face holding the vertex (a type in subsystem 24 uses)
  kPointNormalCount = 3,  // n normals; -n once frozen; 0 without normal
  kPointFirstNormal = 4,  // rows 4 .. 3 + n: normal numbers, 0 for a dropped one
};

// Rows of a normal record blcob(., inor).
enum NormalRow : int {
  kNormalKind = 1,       // NormalKind
  kNormalSurface = 2,    // surface reference of kinds 1 and 2
  kNormalNewVertex = 3,  // vertex created along the normal in the current layer
  kNormalPrev = 4,       // merge chain: previous normal, 0 at the head
  kNormalNext = 5,       // merge chain: next normal, 0 at the tail
  kNormalBase = 6,       // vertex the normal stands on, 0 once dropped
};

enum NormalKind : int { kIntoVolume = 0, kAlongLine = 1, kOnSurface = 2 };

// Kinds of body edges in ledge.
enum BodyEdgeKind : int { kEdgeSmooth = 0, kEdgeOpen = 3, kEdgeOpening = 4, kEdgeClosing = 5 };

// Surface roles in blref.
enum SurfaceRole : int { kSymmetrySurface = -1, kOtherSurface = 0, kLayerSurface = 1 };

struct Capacities {
  int mldat = kPointRows;
  int mplay = 0;
  int nlcob = kNormalRows;
  int mlnor = 0;
  int mpris = 0;
};

// The driver's rule: one record per boundary point, three normals per boundary point (the
// binding limit once points carry more than three), one prism per layer and body face.
inline Capacities layer_capacities(int mboun, int nlayer, int nbody_faces, bool forced = false) {
  Capacities c;
  c.mldat = forced ? kPointRowsForced : kPointRows;
  c.mplay = mboun;
  c.mlnor = 3 * mboun;
  c.mpris = nlayer * nbody_faces;
  return c;
}

inline constexpr int max_normals(int mldat) { return mldat - 4; }

// The arrays by address, handed from the driver down to the builders.
struct LayerArrays {
  int mldat = kPointRows, mplay = 0, nlcob = kNormalRows, mlnor = 0, mpris = 0;
  int* nplay = nullptr;  // counts
  int* nlnor = nullptr;
  int* npris = nullptr;

  int* bldat = nullptr;  // (mldat, mplay)
  int* lopen = nullptr;  // (mplay)
  int* lclose = nullptr;
  double* blsim = nullptr;
  int* bllnk = nullptr;  // (mpoin)
  int* blnxt = nullptr;
  int* blprv = nullptr;
  int* fbase = nullptr;  // (mboun)

  int* blcob = nullptr;     // (nlcob, mlnor)
  double* blnor = nullptr;  // (3, mlnor)
  double* blsiz = nullptr;  // (mlnor)
  double* blfac = nullptr;

  int* esufa = nullptr;     // (kFaceRows, mface)
  double* rface = nullptr;  // (3, mface)
  int* bfnor = nullptr;     // (3, mface)
  int* colfac = nullptr;    // (mface)
  int* lfabo = nullptr;
  int* lfold = nullptr;
  int* lfmid = nullptr;
  int* blpris = nullptr;  // (6, mpris)
  // (mpoin) the point an interface point was merged into, whose column carries its layers
  int* merged = nullptr;

  int& point(int row, int ipl) const { return bldat[mldat * (ipl - 1) + row - 1]; }
  int& normal(int row, int inor) const { return blcob[nlcob * (inor - 1) + row - 1]; }
  double* direction(int inor) const { return blnor + 3 * (inor - 1); }
  int normal_count(int ipl) const { return std::abs(point(kPointNormalCount, ipl)); }
  bool frozen(int ipl) const { return point(kPointNormalCount, ipl) < 0; }
};

// Owned storage of the arrays the driver allocates, sized by the capacities, the vertex
// capacity mpoin, the boundary-point capacity mboun and the face capacity mface. Entries are
// zero at allocation (the builders set each before reading it); the pages of a capacity the
// layers never reach are never touched.
class LayerStorage {
 public:
  LayerStorage(const Capacities& c, int mpoin, int mboun, int mface);
  LayerArrays& arrays() { return a_; }

 private:
  LayerArrays a_;
  int nplay_ = 0, nlnor_ = 0, npris_ = 0;
  dravik::ZeroedBuffer<int> ints_;
  dravik::ZeroedBuffer<double> reals_;
};

// The first broken invariant of the records as a short text, or nullptr when they hold.
const char* layer_arrays_fault(const LayerArrays& a, int npoin);

}  // namespace dravik::layer
