// Blob construction: seeds, growth by whole vertex balls, and removal of tetrahedra. Each
// growth layer stamps its maps from a fresh base, so no map is ever cleared.
#include <algorithm>
#include <vector>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/blobs/blob_forms.h"
#include "core/kernel/volume/blobs/blobs.h"

namespace dravik::detail {

namespace {

constexpr int kWalkStack = 1000;
constexpr int kQualityList = 100;
constexpr double kNormalise = 0.048112522432468816;  // 1 / (12 sqrt 3)

// The ball of moving vertex g (mesh vertex v) joins the blob, each of its tetrahedra taking g
// in the slot of v. Crosses only the faces through v, so it visits exactly the ball.
int walk_ball(BlobGrowth& gr, BlobLists& b, int s, int g, int v) {
  const auto im = dravik::table<4>(gr.mesh.intmat);
  const auto ev = dravik::table<4>(gr.mesh.esuel);
  const auto op = dravik::table<4>(b.opmat);
  int* tmark = gr.tmark;
  const int germ = gr.base[v - 1];
  if (!register_blob_tet(b, gr.elgllc, tmark, s, germ, g)) return 1;
  int stack[kWalkStack];
  int top = 0;
  stack[top++] = germ;
  while (top > 0) {
    const int t = stack[--top];
    const int k = gr.elgllc[t - 1] - s;
    if (k < 1 || k > *b.neopt || b.leopt[k - 1] != t) return 4;
    int slot = 0;
    for (int j = 1; j <= 4; ++j)
      if (im(j, t) == v) slot = j;
    op(slot, k) = g;
    for (int f = 1; f <= 4; ++f) {
      if (f == slot) continue;  // the face opposite v does not hold it
      const int n = ev(f, t);
      // A dead neighbour holds no vertex numbers to read.
      if (n <= 0 || im(1, n) <= 0 || tmark[n - 1] >= s + g) continue;
      if (top == kWalkStack) {
        (say("MESUP INSUFFICIENT IN EXTBLOBVOLBALL") << kWalkStack).write();
        return 3;
      }
      stack[top++] = n;
      if (!register_blob_tet(b, gr.elgllc, tmark, s, n, g)) return 1;
    }
  }
  return 0;
}

// One layer from base s: the interior vertices of the tetrahedra present at its start join,
// then their balls. 0 or the growth's code.
int grow_layer(BlobGrowth& gr, BlobLists& b, int s) {
  const auto im = dravik::table<4>(gr.mesh.intmat);
  const auto op = dravik::table<4>(b.opmat);
  int* pmark = gr.pmark;
  for (int k = 1; k <= *b.neopt; ++k) gr.elgllc[b.leopt[k - 1] - 1] = s + k;
  for (int k = 1; k <= *b.npopt; ++k) pmark[b.lpopt[k - 1] - 1] = s + k;
  const int ne0 = *b.neopt, np0 = *b.npopt;
  for (int k = 1; k <= ne0; ++k) {
    const int t = b.leopt[k - 1];
    for (int j = 1; j <= 4; ++j) {
      const int v = im(j, t);
      if (op(j, k) >= 1 || gr.lpoib[v - 1] > 0 || pmark[v - 1] > s) continue;
      if (*b.npopt == b.mpopt) {
        say("increase mpopt in extblobvolball").write();
        return 2;
      }
      ++*b.npopt;
      b.lpopt[*b.npopt - 1] = v;
      pmark[v - 1] = s + *b.npopt;
    }
  }
  if (*b.npopt == np0) return 0;
  *gr.mark = s;
  for (int g = np0 + 1; g <= *b.npopt; ++g)
    if (const int code = walk_ball(gr, b, s, g, b.lpopt[g - 1]); code != 0) return code;
  return 0;
}

// The first tetrahedron of largest quality value among those passing `take`, or 0.
template <class Take>
int worst_tet(int nelem, const int* intmat, const double* qelem, Take take) {
  int seed = 0;
  for (int ie = 1; ie <= nelem; ++ie) {
    if (intmat[4 * (ie - 1)] <= 0 || !take(ie)) continue;
    if (seed == 0 || qelem[ie - 1] > qelem[seed - 1]) seed = ie;
  }
  return seed;
}

bool has_interior_vertex(const int* intmat, const int* lpoib, int ie) {
  for (int j = 0; j < 4; ++j)
    if (lpoib[intmat[4 * (ie - 1) + j] - 1] <= 0) return true;
  return false;
}

}  // namespace

bool register_blob_tet(const BlobLists& b, int* elgllc, int* tmark, int mark, int ie, int iploc) {
  tmark[ie - 1] = mark + iploc;
  // The map may be a work array other passes filled: a value above mark counts only when it
  // names ie back.
  const int k = elgllc[ie - 1] - mark;
  if (k >= 1 && k <= *b.neopt && b.leopt[k - 1] == ie) return true;
  if (*b.neopt == b.meopt) {
    (say("extend meopt in extblobvolball") << b.meopt).write();
    return false;
  }
  ++*b.neopt;
  elgllc[ie - 1] = mark + *b.neopt;
  b.leopt[*b.neopt - 1] = ie;
  std::fill(b.opmat + 4 * (*b.neopt - 1), b.opmat + 4 * *b.neopt, -1);
  return true;
}

int grow_blob(BlobGrowth& gr, BlobLists& b, int nbext, int* nnew) {
  int* mark = gr.mark;
  if (nbext < 1) {
    *mark += std::max(*b.neopt, *b.npopt);
    return 1;
  }
  *nnew = 0;
  int code = 0, s = *mark;
  for (int layer = 1; layer <= nbext && code == 0; ++layer) {
    s = *mark + 1;
    const int ne0 = *b.neopt;
    code = grow_layer(gr, b, s);
    *nnew = *b.neopt - ne0;
  }
  // Every stamp written lies below the next base.
  *mark = s + std::max(*b.neopt, *b.npopt);
  return code;
}

int eliminate_from_blob(int neop0, int npop0, BlobLists& b, const int* lkeep, int* lfree) {
  say("in blobelim").write();
  if (neop0 > b.meopt) {
    // lfree could not hold every freed number.
    say("ALGORITHM DOES NOT WORK (BLOBELIM)").write();
    return 1;
  }
  const auto op = dravik::table<4>(b.opmat);
  int nfree = 0;
  for (int k = 1; k <= neop0; ++k) {
    if (lkeep[k - 1] > 0) continue;
    lfree[nfree++] = k;
    for (int j = 1; j <= 4; ++j)
      if (op(j, k) >= 1) b.lpopt[op(j, k) - 1] = 0;
  }
  const int nelim1 = nfree;
  for (int k = 1; k <= neop0; ++k) {
    bool moving = false;
    for (int j = 1; j <= 4; ++j) {
      if (op(j, k) >= 1 && b.lpopt[op(j, k) - 1] == 0) op(j, k) = -1;
      moving = moving || op(j, k) >= 1;
    }
    // A tetrahedron freed by the first sweep is listed once.
    if (!moving && lkeep[k - 1] > 0) lfree[nfree++] = k;
  }
  const int nelim2 = nfree - nelim1;
  *b.neopt = neop0 - nfree;
  // The kept tetrahedra of the tail fill the holes below neopt, mesh number and column.
  int q = 0;
  for (int k = *b.neopt + 1; k <= neop0; ++k) {
    bool kept = false;
    for (int j = 1; j <= 4; ++j) kept = kept || op(j, k) >= 1;
    if (!kept) continue;
    while (q < nfree && lfree[q] > *b.neopt) ++q;
    if (q == nfree) {
      say("ALGORITHM DOES NOT WORK (BLOBELIM)").write();
      return 1;
    }
    const int h = lfree[q++];
    b.leopt[h - 1] = b.leopt[k - 1];
    std::copy(op.col(k), op.col(k) + 4, op.col(h));
  }
  // Dense renumbering of the moving vertices in order of first use.
  std::vector<int> renum(std::max(npop0, 1), 0), moved(std::max(npop0, 1), 0);
  int np = 0;
  for (int k = 1; k <= *b.neopt; ++k)
    for (int j = 1; j <= 4; ++j) {
      const int old = op(j, k);
      if (old < 1) continue;
      if (renum[old - 1] == 0) {
        renum[old - 1] = ++np;
        moved[np - 1] = b.lpopt[old - 1];
      }
      op(j, k) = renum[old - 1];
    }
  std::copy(moved.begin(), moved.begin() + np, b.lpopt);
  *b.npopt = np;
  (say("neop0, npop0, neopt, npopt") << neop0 << npop0 << *b.neopt << *b.npopt).write();
  (say("nelim1, nelim2") << nelim1 << nelim2).write();
  return 0;
}

}  // namespace dravik::detail

namespace {

using dravik::detail::BlobGrowth;
using dravik::detail::BlobLists;
using dravik::detail::has_interior_vertex;
using dravik::detail::kNormalise;
using dravik::detail::kQualityList;
using dravik::detail::worst_tet;

BlobLists blob_lists(const int* meopt, const int* mpopt, int* neopt, int* npopt, int* leopt,
                     int* lpopt, int* opmat) {
  return {.meopt = *meopt,
          .mpopt = *mpopt,
          .neopt = neopt,
          .npopt = npopt,
          .leopt = leopt,
          .lpopt = lpopt,
          .opmat = opmat};
}

BlobGrowth blob_growth(const int* npoin, const int* nelem, const int* nnode, const int* intmat,
                       const int* esuel, int* pmark, int* tmark, int* mark, const int* lpoib,
                       const int* base, int* elgllc) {
  return {
      .mesh = {.nnode = *nnode, .npoin = npoin, .nelem = nelem, .intmat = intmat, .esuel = esuel},
      .lpoib = lpoib,
      .base = base,
      .pmark = pmark,
      .tmark = tmark,
      .mark = mark,
      .elgllc = elgllc};
}

// Seeds a one-tetrahedron blob at ie, prints the choice and grows it; ierro.
int grow_from_seed(BlobGrowth& g, BlobLists& b, int ie, const double* qelem, int nbext) {
  *b.neopt = 1;
  *b.npopt = 0;
  b.leopt[0] = ie;
  (dravik::detail::say("Element") << ie << "with qual" << qelem[ie - 1] * kNormalise << "chosen")
      .write();
  std::fill(b.opmat, b.opmat + 4, -1);
  int nnew = 0;
  return dravik::detail::grow_blob(g, b, nbext, &nnew);
}

}  // namespace

extern "C" {

void extblobvolball(const int* npoin, const int* nelem, const int* nnode, const int* intmat,
                    const int* esuel, int* pmark, int* tmark, int* mark, const int* lpoib,
                    const int* base, const int* meopt, const int* mpopt, int* neopt, int* npopt,
                    int* leopt, int* lpopt, int* opmat, int* elgllc, int* nnew, const int* nbext,
                    int* ierro) {
  BlobGrowth g =
      blob_growth(npoin, nelem, nnode, intmat, esuel, pmark, tmark, mark, lpoib, base, elgllc);
  BlobLists b = blob_lists(meopt, mpopt, neopt, npopt, leopt, lpopt, opmat);
  *ierro = dravik::detail::grow_blob(g, b, *nbext, nnew);
}

void markseen(const int* meopt, int* neopt, int* opmat, int* elgllc, int* leopt, const int* nelem,
              int* tmark, const int* mark, const int* ieglo, const int* iploc, int* ierro) {
  (void)nelem;
  int npopt = 0;
  const BlobLists b = blob_lists(meopt, &npopt, neopt, &npopt, leopt, nullptr, opmat);
  if (!dravik::detail::register_blob_tet(b, elgllc, tmark, *mark, *ieglo, *iploc)) *ierro = 1;
}

void blobworst(const int* npoin, const int* nelem, const int* nnode, const int* intmat,
               const int* esuel, const double* qelem, int* pmark, int* tmark, int* mark,
               const int* lpoib, const int* base, const int* meopt, const int* mpopt, int* neopt,
               int* npopt, int* leopt, int* lpopt, int* opmat, int* ledge, const int* nbext,
               int* ierro) {
  ++*mark;
  *ierro = 0;
  const int seed = worst_tet(*nelem, intmat, qelem,
                             [&](int ie) { return has_interior_vertex(intmat, lpoib, ie); });
  leopt[0] = seed;
  if (seed == 0) {
    dravik::detail::say("COULD NOT FIND TET WITH INTERIOR VERTICES TO OPTIMIZE ").write();
    *ierro = 1;
    return;
  }
  BlobGrowth g =
      blob_growth(npoin, nelem, nnode, intmat, esuel, pmark, tmark, mark, lpoib, base, ledge);
  BlobLists b = blob_lists(meopt, mpopt, neopt, npopt, leopt, lpopt, opmat);
  *ierro = grow_from_seed(g, b, seed, qelem, *nbext);
}

void qualsoverx(const int* nelem, const double* qelem, const double* thres, const int* mbdel,
                int* nbdel, int* lbdel) {
  if (*mbdel <= 0) return;
  int n = 0;
  for (int ie = 1; ie <= *nelem && n < *mbdel - 1; ++ie)
    if (qelem[ie - 1] * kNormalise > *thres) lbdel[n++] = ie;
  *nbdel = n;
}

void bloboverx(const int* npoin, const int* nelem, const int* nnode, const int* intmat,
               const int* esuel, const double* qelem, int* pmark, int* tmark, int* mark,
               const int* lpoib, const int* base, const int* meopt, const int* mpopt, int* neopt,
               int* npopt, int* leopt, int* lpopt, int* opmat, int* ledge, const int* nbext,
               const double* thres, int* ierro) {
  ++*mark;
  *ierro = 0;
  int lbdel[kQualityList];
  int nbdel = 0;
  const int mbdel = kQualityList;
  qualsoverx(nelem, qelem, thres, &mbdel, &nbdel, lbdel);
  *neopt = 1;
  *npopt = 0;
  int seed = 0;
  for (int k = 0; k < nbdel; ++k)
    if (has_interior_vertex(intmat, lpoib, lbdel[k])) seed = lbdel[k];
  leopt[0] = seed;
  if (seed == 0) {
    (dravik::detail::say("COULD NOT FIND TET WITH INTERIOR VERTICES TO OPTIMIZE WITH QUAL OVER")
     << *thres)
        .write();
    *ierro = 1;
    return;
  }
  (dravik::detail::say("nbdel") << nbdel).write();
  BlobGrowth g =
      blob_growth(npoin, nelem, nnode, intmat, esuel, pmark, tmark, mark, lpoib, base, ledge);
  BlobLists b = blob_lists(meopt, mpopt, neopt, npopt, leopt, lpopt, opmat);
  *ierro = grow_from_seed(g, b, seed, qelem, *nbext);
}

void bloblfullmesh(const int* npoin, const int* nelem, const int* nnode, const int* intmat,
                   const int* esuel, int* pmark, int* tmark, int* mark, const int* lpoib,
                   const int* base, const int* meopt, const int* mpopt, int* neopt, int* npopt,
                   int* leopt, int* lpopt, int* opmat, int* elgllc, int* ierro) {
  dravik::detail::say("blobfull").write();
  ++*mark;
  *ierro = 0;
  int first = 0;
  for (int ip = 1; ip <= *npoin && first == 0; ++ip)
    if (lpoib[ip - 1] <= 0) first = ip;
  if (first == 0) {
    // No vertex can move: an empty blob.
    *neopt = 0;
    *npopt = 0;
    *ierro = 1;
    return;
  }
  *npopt = 0;
  *neopt = 1;
  leopt[0] = base[first - 1];
  std::fill(opmat, opmat + 4, -1);
  BlobGrowth g =
      blob_growth(npoin, nelem, nnode, intmat, esuel, pmark, tmark, mark, lpoib, base, elgllc);
  BlobLists b = blob_lists(meopt, mpopt, neopt, npopt, leopt, lpopt, opmat);
  int nnew = 1;
  while (nnew > 0 && *ierro == 0) *ierro = dravik::detail::grow_blob(g, b, 1, &nnew);
}

void initblob(int* neopt, int* npopt, int* leopt, int* opmat, const int* ielem) {
  *neopt = 1;
  *npopt = 0;
  leopt[0] = *ielem;
  std::fill(opmat, opmat + 4, -1);
}

void blobelim(const int* neop0, const int* npop0, int* neopt, int* npopt, int* leopt, int* lpopt,
              int* opmat, const int* mblob, const int* lkeep, int* lfree, int* ierro) {
  BlobLists b = blob_lists(mblob, npop0, neopt, npopt, leopt, lpopt, opmat);
  *ierro = dravik::detail::eliminate_from_blob(*neop0, *npop0, b, lkeep, lfree);
}

}  // extern "C"
