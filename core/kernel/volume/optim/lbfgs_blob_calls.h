// What the optimisation drivers of the second-order road share to run the blob optimiser: a
// local L-BFGS option block, the mesh a blob lives in (the caller's, or a few local points),
// the blob with its two minimiser states, and the move itself. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/volume/blobs/blobs.h"
#include "core/kernel/volume/swap/sweep_detail.h"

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

// One tetrahedron with one moving vertex, and the work arrays of its move (two states).
struct OneVertexBlob {
  int leopt[1] = {}, lpopt[1] = {}, opmat[4] = {-1, -1, -1, -1};
  double weigh[1] = {1.0};
  double x2opt[6] = {}, me2op[12] = {}, vo2op[2] = {}, qua2op[2] = {}, hopt[1] = {}, gopt[3] = {};
  int gb2op[2] = {};
  double rwork[100] = {};
  // Tetrahedron ie whose vertex ip, at position pos (0-based), moves.
  OneVertexBlob(int ie, int ip, int pos) {
    leopt[0] = ie;
    lpopt[0] = ip;
    opmat[pos] = 1;
  }
  Blob blob() {
    return {.neopt = 1,
            .npopt = 1,
            .leopt = leopt,
            .lpopt = lpopt,
            .opmat = opmat,
            .weigh = weigh,
            .x2opt = x2opt,
            .me2op = me2op,
            .vo2op = vo2op,
            .gb2op = gb2op,
            .qua2op = qua2op,
            .hopt = hopt,
            .gopt = gopt};
  }
};

// Boundary face f whose three vertices and owner are positive: the owner ie, its vertex off the
// face ip and that vertex's position pos (0-based); false otherwise.
inline bool face_owner(const int* intmat, const int* bface, int f, int* ie, int* ip, int* pos) {
  const int* fv = bface + 4 * (f - 1);
  if (fv[0] <= 0 || fv[1] <= 0 || fv[2] <= 0 || fv[3] <= 0) return false;
  *ie = fv[3];
  const int* tv = intmat + 4 * (*ie - 1);
  for (int j = 0; j < 4; ++j)
    if (tv[j] != fv[0] && tv[j] != fv[1] && tv[j] != fv[2]) {
      *ip = tv[j];
      *pos = j;
      return true;
    }
  return false;
}

// The twelve background arguments of the blob routines as a record.
inline ReadOnly<BackgroundMesh> blob_background(const int* npobk, const int* nfabk,
                                                const int* nelbk, const double* coobk,
                                                const int* bfabk, const int* fsubk,
                                                const int* intbk, const int* esubk,
                                                const double* metbk, int* gerbk, int* tmrbk,
                                                int* marbk) {
  return background_mesh(npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr, nullptr, metbk,
                         gerbk, intbk, esubk, bfabk, fsubk, nullptr, nullptr, marbk, tmrbk, nullptr,
                         nullptr);
}

}  // namespace dravik::detail
