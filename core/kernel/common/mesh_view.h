// One view of the kernel's mesh state: the caller's arrays, counts and capacities, option
// block and background meshes, gathered once by the entry that receives them, so that the
// passes and the drivers between them hand each other one object instead of the whole
// argument list. The view owns nothing and copies nothing: every member points at the
// caller's datum, under the kernel's name for it. Not exported.
#pragma once

#include <stdint.h>

#include "core/kernel/common/mesh_records.h"

namespace dravik::detail {

// The handle the passes and drivers hand each other: the records of one run. The background
// surface, its octree and the background mesh are absent (null) where the entry has none.
struct MeshView {
  Options opt = {};
  VolumeMesh mesh = {};
  Boundary bnd = {};
  LinesSurfaces lines = {};
  Metric metric = {};
  Measures meas = {};
  Stamps stamps = {};
  EdgeWork edges = {};
  VertexWork work = {};
  LayerSurfaces layer = {};
  Solution sol = {};
  BackgroundSurface *back = nullptr;
  BackgroundOctree *octree = nullptr;
  BackgroundMesh *bkm = nullptr;
};

// The view serves passes that write a datum and passes that only read it; an entry whose own
// arguments are const hands them on for reading only.
template <class T>
T *in_view(const T *p) {
  return const_cast<T *>(p);
}

}  // namespace dravik::detail

// The run of arguments the passes that enter through the view begin with (izor .. bconr), for
// their definitions; the exported headers spell it out.
#define DRAVIK_PASS_MESH_ARGS                                                                   \
  int64_t *izor, int *nopt, int *iopt, double *dopt, const int *ndimn, const int *nnode,        \
      const int *nconi, const int *nconr, const int *mpoin, const int *melem, const int *mface, \
      const int *mboun, int *npoin, int *nelem, int *nface, int *nboun, double *coord,          \
      int *intmat, int *esuel, int *bface, int *lfasu, int *fsufa, int *bconi, double *bconr
// The sweep passes (volume swaps, re-insertion) take the same run after it, up to their
// statistics; DRAVIK_SWEEP_LISTS gives their lists.
#define DRAVIK_SWEEP_PASS_ARGS                                                                     \
  DRAVIK_PASS_MESH_ARGS, const int *nsurf, const int * /*bsurf*/, const int *fxsurf,               \
      const int *ndomn, const int *tagvol, int *lpoib, int *base, int *lpoin, int *pmark,          \
      int *tmark, int *fmark, int *mark, double *met, double *velem, double *qelem, double *helem, \
      double *aface, double *qface, int *colpoi, int *coltet, const int *medge, int *lefre,        \
      int *ledge, int *ledg1, int *ledg2, const int *ifro, const int *mefro, int *nefro,           \
      int *lefro
#define DRAVIK_SWEEP_LISTS \
  { fxsurf, lefre, ledg1, ledg2, ifro, mefro, nefro, lefro }
