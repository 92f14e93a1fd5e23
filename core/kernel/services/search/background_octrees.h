// The octrees over the background surface: a point octree over its boundary points, kept for
// the whole run and searched by the kernel, and edge and face octrees over its line edges and
// triangles, built and released by the routines that search them. All work in the unit box of
// their points (x_s = (x - comin) / cosca); the builders scale a copy, never the caller's
// coordinates. A failed allocation ends the run with code 5.
#pragma once

#include "core/kernel/services/search/point_octree.h"
#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An edge or face octree: items (rows of nnofa integers) kept by their enlarged boxes. */
typedef struct Dravik_FaceOctree {
  int noctf;       /* octants in use */
  int ndimn;       /* 3 */
  int nnofa;       /* integers per item row: 4 */
  int n2dim;       /* reals per item box: 6 */
  int mclop;       /* 60001 */
  int mclof;       /* capacity of the close-item lists: 120005 */
  int mcloo;       /* capacity of the close-octant list: 25600 */
  int nfocr;       /* reals per octant: 6 */
  int npoci;       /* 11 */
  int npocr;       /* 6 */
  int nfoci;       /* integers per octant: 25 */
  int mocta;       /* base octant count */
  double comin[3]; /* origin of the unit-box map */
  double cosca;    /* scale of the unit-box map */
  double ocbox[3]; /* smallest octant extent per axis */
  int moctf;       /* octant capacity */
  int* loctf;      /* nfoci x moctf */
  int* lcloo;      /* mcloo */
  int* lclof;      /* mclof */
  int* lclf1;      /* mclof */
  double* roctf;   /* nfocr x moctf */
  double* rfabx;   /* n2dim per item: scaled, enlarged boxes */
  int* lface;      /* per item: 1 */
} DravikFaceOctree;

/* The point octree over the points p = 1..npoib with lpoib(p) != 0 (3000002 octants reserved
   whatever the count). Returns the insertion's ierro, or 1 without doing anything for a null
   record or npoib < 1. */
int dravik_Octree(int npoib, int* lpoib, kro_double3* coorb, DravikOctree* oct);
/* Octrees over the edges inpoed(1:2, e) (4 integers a row) and the triangles bface(1:3, f);
   return the insertion's ierro (1 for a null record). */
int dravik_EdgeOctree(int npoin, kro_double3* coord, int nedge, kro_int4* inpoed,
                      DravikFaceOctree* oct);
int dravik_FaceOctree(int npoin, kro_double3* coord, int nface, kro_int4* bface,
                      DravikFaceOctree* oct);
/* Release and null the arrays; harmless twice. dravik_FreeOctree returns 0 for a null record,
   else 1. */
int dravik_FreeOctree(DravikOctree* oct);
void dravik_FreeEdgeOctree(DravikFaceOctree* oct);
void dravik_FreeFaceOctree(DravikFaceOctree* oct);

/* ocbox = the smallest positive extent per axis over the octants 1..nocta of rocta (npocr
   reals each, xmin xmax ymin ymax zmin zmax); locta and npoci are not read. */
void oct_box(const int* npoci, const int* npocr, const int* nocta, const int* locta,
             const double* rocta, double* ocbox);
/* Does nothing. */
void oct_box_debug(const int* npoci, const int* npocr, const int* nocta, const int* locta,
                   const double* rocta, double* ocbox);

#ifdef __cplusplus
}

namespace dravik::detail {

// Base octant count and octant capacity of an edge (edges = true) or face octree over n items.
struct FaceOctreeSize {
  int mocta, moctf;
};
FaceOctreeSize face_octree_size(bool edges, int n);

}  // namespace dravik::detail
#endif
