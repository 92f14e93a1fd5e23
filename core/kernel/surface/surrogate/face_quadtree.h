// An adaptive quadtree tessellation of one CAD face over its whole (u, v) box (trimming loops
// play no part). Quads split where the surface leaves the bilinear interpolation of their
// corners; every vertex carries its point, its largest curvature and curvature metrics in space
// and in (u, v). Vertices sit on an integer lattice of 2^30 steps per side, so midpoints are
// exact and neighbouring quads find a shared edge midpoint by key, without tolerances.
//
// Per-vertex, per-quad, per-triangle and queue arrays are 1-based: entry 0 exists and stays
// empty. A record is private to its caller; records on different threads share nothing.
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct cadTess_t {
  double uvbox[6]; /* umin, umax, vmin, vmax widened outward by 1e-8; 4-5 unused */
  int mpoin, npoin;
  uint32_t* uv;    /* lattice (iu, iv) per vertex, in [0, 2^30] */
  double* coord;   /* 3 per vertex */
  double* cmax;    /* largest absolute principal curvature */
  double* met3;    /* 6 per vertex, packed as the kernel's 3D metrics */
  double* met2;    /* 3 per vertex: m11, m12, m22 in (u, v) */
  double* nor;     /* 3 per vertex */
  int mquad, nquad;
  int mface, nface;
  int* bface;      /* 4 per triangle, the fourth unset */
  int* quad;       /* 4 corners per quad, counter-clockwise in (u, v) */
  int* quadmid;    /* centre vertex */
  int* quadlevel;  /* depth, root 0 */
  int mfront, nfront, ifront;
  int* lfront;     /* quads in processing order */
  UtiHybridHashTable* hshEdg; /* sorted quad-edge vertex pair -> midpoint vertex */
  ego face;
} Dravik_CadFaceTess;

/* Tessellates face until every quad centre deviates from its corners' mean by at most sag
   (length) and by eps relative to the curvature radius, quads of deviation at most hmin/2 never
   split. 0, or non-zero with the record partly built (free it). Invalid input (null record or
   face, not a face, sag <= 0): 1, nothing built. */
int dravik_CadTess(int deg, ego face, double sag, double eps, double hmin, double hmax, double rmax,
                   int aniso, Dravik_CadFaceTess* cadFaceTess);
/* Appends the vertex at lattice iuv with its point, curvature and metrics; 0, or 1 on failure. */
int dravik_AddCadTessVert(int deg, Dravik_CadFaceTess* cadFaceTess, const uint32_t* iuv,
                          double eps, double hmin, double hmax, double rmax, int aniso);
/* A conforming triangulation of the quads into bface, counter-clockwise in (u, v); 0 or 1. */
int dravik_GenTessMesh(Dravik_CadFaceTess* cadFaceTess);
/* Refines triangle itri along its edge (ip1, ip2) at the edge midpoints of the quadtree; 0 or
   1. */
int dravik_CheckTessTri(Dravik_CadFaceTess* cadFaceTess, int itri, int ip1, int ip2);
/* Recomputes met3, nor and met2 of every vertex at curvature order deg (met3 unclamped). */
void dravik_setTessMetric(int deg, double eps, double hmin, double hmax, double rmax, int aniso,
                          Dravik_CadFaceTess* cad);
/* Writes namTess.mesh (ASCII; points when surf != 0, else real (u, v)) and namTess.sol (met3
   or met2). 1 when both were written; 0, after an error line, when a file failed. */
int dravik_PrintCadTess(int surf, const char* namTess, Dravik_CadFaceTess* cadFaceTess);
/* Frees every array and the edge hash; capacities and counts become 0. 1 for a null record. */
int dravik_FreeCadTess(Dravik_CadFaceTess* cadFaceTess);

#ifdef __cplusplus
}

namespace dravik::detail {

// Real (u, v) of lattice coordinates in the tessellation's widened box.
void tess_lattice_uv(const Dravik_CadFaceTess& t, const uint32_t* iuv, double* uv);
// Real (u, v) of vertex ip into uv(2).
void tess_uv(const Dravik_CadFaceTess& t, int ip, double* uv);
// The larger side of the widened box, below which no (u, v) size is asked for.
double box_side(const Dravik_CadFaceTess& t);
// Point, derivatives and curvature metrics of the face at uv. met3 is made positive and,
// when clamp, kept between 1/hmax^2 and 1/hmin^2 (hmin > 0); met2 is positive and no coarser
// than the box. 1 when the face cannot be evaluated.
int vertex_metrics(ego face, int deg, int ip, const double* uv, double eps, double hmin,
                   double hmax, double rmax, int aniso, double side, bool clamp, double* eval,
                   double* cmax, double* met3, double* nor, double* met2);

}  // namespace dravik::detail
#endif
