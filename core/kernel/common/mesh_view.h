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
// DRAVIK_VIEW_SET(view, a, b, ...) points view.a at the argument a, view.b at b, ...: an entry
// names the arguments it hands to the view, which take the members of the same name.
#define DRAVIK_VIEW_SET(view, ...) \
  __VA_OPT__(DRAVIK_VIEW_EXPAND(DRAVIK_VIEW_SET_ONE(view, __VA_ARGS__)))
#define DRAVIK_VIEW_SET_ONE(view, a, ...)  \
  (view).a = ::dravik::detail::in_view(a); \
  __VA_OPT__(DRAVIK_VIEW_SET_AGAIN DRAVIK_VIEW_PARENS(view, __VA_ARGS__))
#define DRAVIK_VIEW_SET_AGAIN() DRAVIK_VIEW_SET_ONE
// DRAVIK_VIEW_COPY(dst, src, a, b, ...) points dst.a at src.a, dst.b at src.b, ...: a record of
// an operator takes the members it shares with the view by name.
#define DRAVIK_VIEW_COPY(dst, src, ...) \
  __VA_OPT__(DRAVIK_VIEW_EXPAND(DRAVIK_VIEW_COPY_ONE(dst, src, __VA_ARGS__)))
#define DRAVIK_VIEW_COPY_ONE(dst, src, a, ...) \
  (dst).a = (src).a;                           \
  __VA_OPT__(DRAVIK_VIEW_COPY_AGAIN DRAVIK_VIEW_PARENS(dst, src, __VA_ARGS__))
#define DRAVIK_VIEW_COPY_AGAIN() DRAVIK_VIEW_COPY_ONE
#define DRAVIK_VIEW_PARENS ()
// Enough rescans for 256 names.
#define DRAVIK_VIEW_EXPAND(...) \
  DRAVIK_VIEW_EXPAND4(DRAVIK_VIEW_EXPAND4(DRAVIK_VIEW_EXPAND4(DRAVIK_VIEW_EXPAND4(__VA_ARGS__))))
#define DRAVIK_VIEW_EXPAND4(...) \
  DRAVIK_VIEW_EXPAND3(DRAVIK_VIEW_EXPAND3(DRAVIK_VIEW_EXPAND3(DRAVIK_VIEW_EXPAND3(__VA_ARGS__))))
#define DRAVIK_VIEW_EXPAND3(...) \
  DRAVIK_VIEW_EXPAND2(DRAVIK_VIEW_EXPAND2(DRAVIK_VIEW_EXPAND2(DRAVIK_VIEW_EXPAND2(__VA_ARGS__))))
#define DRAVIK_VIEW_EXPAND2(...) \
  DRAVIK_VIEW_EXPAND1(DRAVIK_VIEW_EXPAND1(DRAVIK_VIEW_EXPAND1(DRAVIK_VIEW_EXPAND1(__VA_ARGS__))))
#define DRAVIK_VIEW_EXPAND1(...) __VA_ARGS__
