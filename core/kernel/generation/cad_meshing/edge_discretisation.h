// Discretisation of one CAD edge at unit length in a metric from the curvature of the edge and
// of the faces it bounds, so that every face sharing the edge sees the same boundary vertices.
#pragma once

#include "core/cad/cad_hash_table.h"
#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dravik_Cad_Edge_Mesh {
  int mpoin; /* capacity of the vertex arrays */
  int npoin;
  int mlinp;     /* capacity of the three line lists */
  int nlinp;     /* samples in linep */
  int nlina;     /* vertices of the final distribution in linap */
  double* crd;   /* 3 per vertex */
  double* param; /* curve parameter per vertex */
  double* met;   /* 6 per vertex, the kernel's 3D order */
  int* linep;    /* 1-based vertices of the samples in line order */
  int* linap;    /* 1-based vertices of the final distribution */
  int* lposp;    /* positions written by the line subdivision */
} DravikCadEdgeMesh;

/* Counts 0, arrays null. A null record is ignored (so in the three below). */
void dravik_nullifyCadEdgeMesh(DravikCadEdgeMesh* EdgMsh);
/* Capacities NbrPts, counts 0; 1 when an allocation failed (the record is then freed). */
int dravik_allocCadEdgeMesh(DravikCadEdgeMesh* EdgMsh, int NbrPts);
/* Grows the six arrays to NbrPts entries, contents kept; 1 when an allocation failed (the
   record keeps its arrays and capacities). */
int dravik_reallocCadEdgeMesh(DravikCadEdgeMesh* EdgMsh, int NbrPts);
void dravik_freeCadEdgeMesh(DravikCadEdgeMesh* EdgMsh);

/* Cuts edge into msh (allocated, at least 4 vertices): 512 equally spaced samples at most,
   metrics from the edge's curvature intersected with those of each face hshEdg links to the
   edge (both sides of a seam), hmax at most a tenth of the smallest such face's extent, bounded
   by hmin, hmax and rmax, then vertices at unit metric length from t0 to t1. With deg > 1 and
   typ != 0 the final metrics come from curvatures of order deg. On return the record is
   compact: mpoin = npoin = mlinp = nlinp = nlina, vertices in line order, linap(i) = i. A
   degenerate edge leaves the record unchanged. */
void dravik_adapCadEdgeMesh(int deg, int typ, double rmax, double hmin, double hmax, int aniso,
                            double tol, ego edge, DravikHashCadTable* hshEdg,
                            DravikCadEdgeMesh* msh);

#ifdef __cplusplus
}
#endif
