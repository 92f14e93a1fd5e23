// Internal forms of the blob routines, over the kernel's records and one record of the blob
// lists. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The caller's blob lists with their room: leopt(meopt) mesh tetrahedra, lpopt(mpopt) moving
// vertices, opmat(4, meopt) the local number of each moving vertex slot (-1 for a fixed one).
struct BlobLists {
  int meopt = 0, mpopt = 0;
  int* neopt = nullptr;
  int* npopt = nullptr;
  int* leopt = nullptr;
  int* lpopt = nullptr;
  int* opmat = nullptr;
};

// What the growth reads of the mesh and the maps it stamps: elgllc(nelem) the element map,
// pmark and tmark from the stamps, base the germ of each vertex, lpoib > 0 on the boundary.
struct BlobGrowth {
  ReadOnly<VolumeMesh> mesh;
  const int* lpoib = nullptr;
  const int* base = nullptr;
  int* pmark = nullptr;
  int* tmark = nullptr;
  int* mark = nullptr;
  int* elgllc = nullptr;
};

// Adds nbext layers of vertex balls; returns ierro (0, or 1 meopt full / nbext < 1, 2 mpopt
// full, 3 walk stack full, 4 a walked tetrahedron is not in the blob); nnew the tetrahedra of
// the last layer.
int grow_blob(BlobGrowth& g, BlobLists& b, int nbext, int* nnew);

// Registers tetrahedron ie (when new) and stamps it as walked by moving vertex iploc; false
// when meopt is full.
bool register_blob_tet(const BlobLists& b, int* elgllc, int* tmark, int mark, int ie, int iploc);

// Keeps the tetrahedra with lkeep > 0 (and a moving vertex left), dense in leopt and opmat,
// and renumbers the moving vertices in order of first use. lfree(neop0) receives the local
// numbers the removed tetrahedra left; returns ierro.
int eliminate_from_blob(int neop0, int npop0, BlobLists& b, const int* lkeep, int* lfree);

// The blob a move works on: tetrahedra leopt(neopt) with weights, moving vertices lpopt(npopt),
// opmat(4, neopt) their local numbers per slot.
struct BlobSet {
  int neopt = 0;
  const int* leopt = nullptr;
  int npopt = 0;
  const int* lpopt = nullptr;
  const int* opmat = nullptr;
  const double* weigh = nullptr;
};

// One copy of the blob state: positions x(3, npopt), metrics met(6, npopt), background germs
// germ(npopt), volume terms vol(neopt) and qualities qual(neopt).
struct BlobCopy {
  double* x = nullptr;
  double* met = nullptr;
  int* germ = nullptr;
  double* vol = nullptr;
  double* qual = nullptr;
};

// The mesh read by the cost: fixed vertices and their metrics.
struct BlobProblem {
  ReadOnly<VolumeMesh> mesh;
  ReadOnly<Metric> met;
  BlobSet blob;
};

// Locates x(:, i) in the background from germ(i) (germ and the log-Euclidean metric m(:, i)
// follow); 1 when a germ is below 1 (printing bad_germ with i, and lpopt(i) when with_vertex),
// or a point falls outside the background.
int locate_blob_points(const ReadOnly<BackgroundMesh>& bk, int ndimn, int nnode, int npopt,
                       const int* lpopt, const double* x, double* m, int* germ,
                       const char* bad_germ, bool with_vertex);

// avgqualinterp: metrics of copy c from the background, then its cost fopt; 1 when a vertex
// cannot be located (the cost is then not evaluated).
int update_blob_metric(const BlobProblem& p, const ReadOnly<BackgroundMesh>& bk, const BlobCopy& c,
                       int power, double* fopt);

// kr_lbfgsqual: one minimisation on copy c with the metrics frozen; the record's maxit
// receives the iterations made. Returns 0, 1 (work space), 3 (maxit), 4 (NaN cost), 10 (cost
// too large for ftol), 17 (last configuration inverted), 22 (minimiser error).
int minimise_blob(const BlobProblem& p, const BlobCopy& c, double* gopt, double* dhess, int nwork,
                  double* rwork, int nopt, int* iopt, const double* dopt, double* fop0,
                  double* fopt);

// Where a move writes its result: the same arrays the problem reads, writable.
struct BlobOutput {
  double* coord = nullptr;
  double* met = nullptr;
  int* gerbk = nullptr;
  double* velem = nullptr;
  double* qelem = nullptr;
};

// kr_lbfgsmov: cycles of minimise_blob and update_blob_metric over copies[0], copies[1]; on
// success with write-back the final copy goes into the mesh, else the record's doupdt gets
// the number of the copy that holds it. Returns the code of the run.
int move_blob(const BlobProblem& p, const BlobOutput& out, const ReadOnly<BackgroundMesh>& bk,
              const BlobCopy (&copies)[2], double* gopt, int nopt, int* iopt, const double* dopt,
              int nwork, double* rwork);

// blobupdtxmet: positions x, metrics met and germs of a state copy into the mesh, the triple
// products and qualities of the blob tetrahedra into velem and qelem.
void write_blob_state(const BlobProblem& p, const BlobOutput& out, const double* x,
                      const double* met, const int* germ, const double* qual);

}  // namespace dravik::detail
