// The worst-element blob optimisation over records, for the L-BFGS volume pass and the
// exported entries of worst_blobs.h. Not exported.
#pragma once

#include "core/kernel/volume/optim/lbfgs_blob_calls.h"

namespace dravik::detail {

// What a blob grows through: neighbours, boundary indices, germs, stamps, the blob's room, the
// element map of the growth, the sort lists and the lists of the elimination.
struct WorstBlobMesh {
  const int *esuel = nullptr, *lpoib = nullptr;
  int *base = nullptr, *pmark = nullptr, *tmark = nullptr, *mark = nullptr;
  int meopt = 0, mpopt = 0;
  int *ledge = nullptr, *ledg1 = nullptr;
  double* vpoin = nullptr;
  int *lkeep = nullptr, *lfree = nullptr;
};

struct WorstBlobDomains {
  int ndomn = 0;
  const int *tagvol = nullptr, *coltet = nullptr;
};

// opt_lbfgsworst: the blob of the nbalo worst tagged tetrahedra above qunchk (normalised)
// moved under the caller's block o; neopt, npopt receive the blob's counts.
void optimise_worst_blob(const BlobMesh& m, const WorstBlobMesh& w, const WorstBlobDomains& d,
                         const Blob& blob, int* neopt, int* npopt, LbfgsBlock& o,
                         const ReadOnly<BackgroundMesh>& bk, int ncgwk, double* cgwork,
                         double qunchk, int* nbalo, double* avprg, double* mxprg, int* ierro);

// opt_lbfgstoptobot: batches of nbaglo seeds from the worst tetrahedron down, until every
// tetrahedron has been a seed.
void optimise_blobs_top_down(const BlobMesh& m, const WorstBlobMesh& w, const Blob& blob,
                             int* neopt, int* npopt, const ReadOnly<BackgroundMesh>& bk, int ncgwk,
                             double* cgwork, int* nbaglo, int* ierro);

}  // namespace dravik::detail
