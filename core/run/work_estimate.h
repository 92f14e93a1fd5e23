// The remeshing work of every element of a mesh, estimated before it is cut into sub-domains
// (so that the cut balances work, not element counts), and the reports that follow a cut.
// The loops run on the loop-parallelism pool, each thread writing only its own block.
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One per thread. logmet (6 per vertex), wrkel (the record's vedge) and wrkan (3 per element:
   the element's share of the densities of I, K and M) are shared; wrk, wrkden and nbritf are the
   thread's sums. nbrdom, wrkdo and basdo are not used here. */
typedef struct DravikMetWork {
  int nbrdom;
  DravikMesh* msh;
  double* logmet;
  double* wrkel;
  double* wrkan;
  double* wrkdo;
  int* basdo;
  double wrk;
  double wrkden;
  int* oldom;
  int nbritf[4];
} DravikMetWork;

/* Work of every element into msh->vedge, (2 dM - dK) V with K the element's unit metric, I the
   log-Euclidean mean of its vertex metrics, M = 0.8660254037844 (I + K), d the square root of
   the determinant and V = |velem|; densities into wrkan. Clears coltet. Returns the total work
   and stores the total of dI V (the expected element count, up to a constant) in pwrkden.
   zorw holds one entry per core. */
double dravik_metwork(DravikMesh* msh, DravikMetWork* zorw, double* pwrkden);
DravikMetWork* dravik_allocMetWork(int nbrProc);
void dravik_freeMetWork(DravikMetWork* zorw);

/* The three density sums and the works of every sub-domain (colour) that has elements. */
void dravik_reportwork(DravikMesh* msh, const double* wrkan);
/* Faces between colours now and between the previous sub-domains oldom, kept and removed. */
void dravik_reportitf(DravikMesh* msh, int* oldom);
void dravik_matchitf(DravikMesh* msh, const int* oldom);
/* Work 1 on every element (coltet cleared); returns 1.1 nelem. */
double dravik_unifwork(DravikMesh* msh);

/* Thread bodies: lines beg..end (from 1) of the vertices or elements, thread pthIdx, the
   DravikMetWork array. */
void dravik_logmet_p(int beg, int end, int pthIdx, void* zorw);
void dravik_countwork_p(int beg, int end, int pthIdx, void* zorw);
void dravik_countelem_p(int beg, int end, int pthIdx, void* zorw);
void dravik_reportitf_p(int beg, int end, int pthIdx, void* zorw);

#ifdef __cplusplus
}

namespace dravik::detail {
// The square root of |det m|, m packed m11 m12 m13 m22 m23 m33: a metric's unit density.
double root_det(const double* m);
}  // namespace dravik::detail
#endif
