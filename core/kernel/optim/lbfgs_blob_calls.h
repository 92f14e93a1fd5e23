// What the optimisation drivers of the second-order road share to run the blob optimiser: a
// local L-BFGS option block, the mesh a blob lives in (the caller's, or a few local points),
// the blob with its two minimiser states, and the move itself. Not exported.
#pragma once

#include "core/kernel/blobs/blobs.h"
#include "core/kernel/common/mesh_records.h"
#include "core/kernel/swap/sweep_detail.h"

namespace dravik::detail {

// An L-BFGS option block of 20 slots owned by the caller, touched only through its setters.
struct LbfgsBlock {
  int nopt = 20;
  int iopt[20] = {};
  double dopt[20] = {};
  // The standard values, then report level, power, gtol, ftol, ytol and maxit.
  void standard(int iverb, int power, double gtol, double ftol, double ytol, int maxit) {
    lbfgsopset_std(&nopt, iopt, dopt);
    lbfgsopset_iverb(&nopt, iopt, dopt, &iverb);
    lbfgsopset_power(&nopt, iopt, dopt, &power);
    lbfgsopset_gtol(&nopt, iopt, dopt, &gtol);
    lbfgsopset_ftol(&nopt, iopt, dopt, &ftol);
    lbfgsopset_ytol(&nopt, iopt, dopt, &ytol);
    lbfgsopset_maxit(&nopt, iopt, dopt, &maxit);
  }
  void set_power(int p) { lbfgsopset_power(&nopt, iopt, dopt, &p); }
  void set_update(int u) { lbfgsopset_doupdt(&nopt, iopt, dopt, &u); }
  int update() {
    int u = 0;
    lbfgsopget_doupdt(&nopt, iopt, dopt, &u);
    return u;
  }
};

// The mesh a blob moves in: its vertices with their metrics and background germs, and its
// tetrahedra with their measures.
struct BlobMesh {
  int npoin = 0, nelem = 0;
  double* coord = nullptr;
  int* intmat = nullptr;
  double *met = nullptr, *velem = nullptr, *qelem = nullptr, *helem = nullptr;
  int* gerbk = nullptr;
};

// A blob: its tetrahedra, moving vertices, their blob numbers and weights, and the work arrays
// of the move (two states of positions, metrics, volumes, germs and qualities).
struct Blob {
  int neopt = 0, npopt = 0;
  int *leopt = nullptr, *lpopt = nullptr, *opmat = nullptr;
  double* weigh = nullptr;
  double *x2opt = nullptr, *me2op = nullptr, *vo2op = nullptr;
  int* gb2op = nullptr;
  double *qua2op = nullptr, *hopt = nullptr, *gopt = nullptr;
};

// kr_lbfgsmov of the blob under the block's settings; its status.
inline int move_blob(const BlobMesh& m, const ReadOnly<BackgroundMesh>& bk, const Blob& b,
                     LbfgsBlock& o, int nwork, double* rwork) {
  const int ndimn = 3, nnode = 4;
  int ierro = 0, neopt = b.neopt, npopt = b.npopt, npoin = m.npoin, nelem = m.nelem;
  kr_lbfgsmov(&ndimn, &nnode, &npoin, &nelem, m.coord, m.intmat, m.met, m.velem, m.qelem, m.helem,
              bk.npobk, bk.nfabk, bk.nelbk, bk.coobk, bk.bfabk, bk.fsubk, bk.intbk, bk.esubk,
              bk.metbk, m.gerbk, bk.tmrbk, bk.marbk, &neopt, b.leopt, &npopt, b.lpopt, b.opmat,
              b.weigh, b.x2opt, b.me2op, b.vo2op, b.gb2op, b.qua2op, b.hopt, b.gopt, &o.nopt,
              o.iopt, o.dopt, &nwork, rwork, &ierro);
  return ierro;
}

// The normalised quality of blob tetrahedron i (1-based) in state k (1 or 2).
inline double state_quality(const Blob& b, int i, int k) {
  return b.qua2op[static_cast<std::size_t>(b.neopt) * (k - 1) + (i - 1)] * kTetQualityScale;
}

}  // namespace dravik::detail
