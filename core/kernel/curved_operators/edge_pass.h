// The argument list of the two curved edge passes gathered into one record, filled by name by
// their exported forms; the passes read it through its named fields. Not exported.
#pragma once

#include <stdint.h>

#include "core/kernel/curved_surface/star.h"
#include "core/kernel/surface/surface_detail.h"

namespace dravik::detail {

struct EdgePass {
  int64_t *izor;
  const int *nopt;
  int *iopt;
  double *dopt;
  int ndimn, nnode, nnodh, nconi, nconr, mpoin, melem, mface, mboun;
  int *npoin, nelem, *nface, *nboun;
  double *coord;
  const int *intmat, *esuel;
  int *bface, *bfaho, *lfasu, *fsufa, *bconi;
  double *bconr;
  int *fbase, *lpoib, *lpoin, *pmark, *tmark, *fmark, *mark;
  double *met, *aface, *qface;
  const int *fxsurf, *nline, *taglin, *ndomn, *tagvol;
  int *icrit;
  const double *htar2, *qtol, *qfmax;
  // Candidates: (face, local edge) pairs.
  int ncand;
  const int *cand;
  // The split zeroes refused[2 * (o - 1)] of a candidate the closeness filters refuse.
  int *refused;
  int *colpoi;
  const int *coltet;
  // The background surface (geometry).
  const int *iback, *npoib, *nboub, *nfacb, *nedgb, *np2ed;
  const double *coorb;
  const int *bfacb, *lfasb, *fsufb;
  const double *rfacb;
  const int *inpoeb, *ledgb, *hp2ed, *lp2ed, *lpobb, *bboni;
  const double *bbonr;
  int *markb, *pmarb, *fmarb, *emarb;
  const int *fbasb, *nnoeh, *inpohb, *bhacb;
  // Counters.
  int *ndone, *nop, *nrej;
  int merror;
  int *failures, *nffro, *lffro, *nfwrk, *lfwrk;
  // The background mesh (metric).
  const int *npobk, *nbobk, *nelbk, *nfabk;
  const double *coobk;
  const int *lpbbk, *bcibk;
  const double *bcrbk, *metbk;
  int *gerbk;
  const int *intbk, *esubk, *bfabk, *fsubk, *lfabk;
  const double *rfabk;
  int *marbk, *tmrbk, *fmrbk, *memspa;
  int iprt;
  int *imem;

  int v(int j, int f) const { return bface[static_cast<std::ptrdiff_t>(nnode) * (f - 1) + j - 1]; }
  int link(int j, int f) const {
    return fsufa[static_cast<std::ptrdiff_t>(nnode) * (f - 1) + j - 1];
  }
  int node(int j, int f) const { return bfaho[3 * static_cast<std::ptrdiff_t>(f - 1) + j - 1]; }
  // The owning tetrahedron of face f (0 without one, or without the row).
  int owner(int f) const { return nnode >= 4 ? v(4, f) : 0; }
  int record(int p) const { return lpoib[p - 1]; }
  int kind(int p) const {
    const int ib = record(p);
    return ib >= 1 ? bconi[static_cast<std::ptrdiff_t>(nconi) * (ib - 1) + 3] : -1;
  }
  // The background surface, its surrogate rows as wide as the working mesh's nodes (without the
  // point to line-edge lists).
  BackSurface back_surface() const {
    return back_surface_arguments(ndimn, nnode, nconi, nconr, npoib, nboub, nfacb, nedgb, coorb,
                                  bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, lpobb, bboni, bbonr,
                                  markb, pmarb, fmarb, emarb, fbasb, &nnodh, nnoeh, inpohb, bhacb);
  }
  BoundaryRecords records() const { return BoundaryRecords{nconi, nconr, lpoib, bconi, bconr}; }
  BackVolume back_volume() const {
    return detail::back_volume(background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                               bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                               lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr));
  }
};

// The swap sweep's record: what the swaps read and change, filled by name by its exported form.
struct CurvedSwaps {
  int64_t *izor = nullptr;
  const int *iopt = nullptr;
  const double *dopt = nullptr;
  int ndimn = 0, nnode = 0, nnodh = 0, nconi = 0, mpoin = 0, mface = 0;
  int *npoin = nullptr;
  int nelem = 0;
  int *nface = nullptr;
  const int *nboun = nullptr;
  double *coord = nullptr;
  int *bface = nullptr, *bfaho = nullptr, *lfasu = nullptr, *fsufa = nullptr;
  const int *bconi = nullptr;
  int *fbase = nullptr;
  const int *lpoib = nullptr;
  int *pmark = nullptr, *fmark = nullptr, *mark = nullptr;
  double *met = nullptr, *aface = nullptr, *qface = nullptr;
  const int *fxsurf = nullptr, *tagvol = nullptr;
  int *icrit = nullptr;
  const int *coltet = nullptr;
  // The background mesh (metric).
  const int *npobk = nullptr, *nfabk = nullptr, *bfabk = nullptr, *lfabk = nullptr,
            *fsubk = nullptr;
  int *marbk = nullptr, *fmrbk = nullptr;
  const double *coobk = nullptr, *metbk = nullptr;
  // Counters; ufro > 0 when the front list is this sweep's.
  int *nswa = nullptr, *nrej = nullptr;
  int merror = 0;
  int *swper = nullptr;
  int ufro = 0;
  int *nffro = nullptr, *lffro = nullptr, *nfwrk = nullptr, *lfwrk = nullptr;
  int iprt = 0;
};

// The cavity fasup(1:nfsup) replaced by the star of rq.ipins over the mesh of an operator's
// record (an EdgePass or a CurvedSwaps), with the hash head / list: the star's code.
template <class Pass>
int replace_by_star(const Pass &a, int nhash, int mlist, int *head, int *list, int &nfsup,
                    int *fasup, const InsertRequest &rq) {
  CurvedMesh m{.izor = a.izor,
               .ndimn = a.ndimn,
               .nnode = a.nnode,
               .nnodh = a.nnodh,
               .nconi = a.nconi,
               .mpoin = a.mpoin,
               .npoin = *a.npoin,
               .nboun = *a.nboun,
               .lpoib = a.lpoib,
               .bconi = a.bconi,
               .fbase = a.fbase,
               .mface = a.mface,
               .nface = *a.nface,
               .bface = a.bface,
               .bfaho = a.bfaho,
               .fsufa = a.fsufa,
               .lfasu = a.lfasu,
               .aface = a.aface,
               .qface = a.qface,
               .coord = a.coord,
               .met = a.met,
               .mark = *a.mark,
               .fmark = a.fmark,
               .pmark = a.pmark};
  const BackgroundFaces bk = background_faces(a.npobk, a.nfabk, a.bfabk, a.lfabk, a.fsubk, a.marbk,
                                              a.fmrbk, a.coobk, a.metbk);
  int nlist = 0;
  OperationHash h{.nhash = nhash, .mlist = mlist, .nlist = nlist, .head = head, .list = list};
  return insert_curved_star(m, bk, h, nfsup, fasup, rq);
}

// The swap sweep over the mesh, backgrounds and lists of an edge pass: its swaps counted in
// ndone, its refusals in failures; ufro > 0 when the front list is the sweep's.
inline CurvedSwaps swaps_of(const EdgePass &a, int ufro) {
  return CurvedSwaps{.izor = a.izor,
                     .iopt = a.iopt,
                     .dopt = a.dopt,
                     .ndimn = a.ndimn,
                     .nnode = a.nnode,
                     .nnodh = a.nnodh,
                     .nconi = a.nconi,
                     .mpoin = a.mpoin,
                     .mface = a.mface,
                     .npoin = a.npoin,
                     .nelem = a.nelem,
                     .nface = a.nface,
                     .nboun = a.nboun,
                     .coord = a.coord,
                     .bface = a.bface,
                     .bfaho = a.bfaho,
                     .lfasu = a.lfasu,
                     .fsufa = a.fsufa,
                     .bconi = a.bconi,
                     .fbase = a.fbase,
                     .lpoib = a.lpoib,
                     .pmark = a.pmark,
                     .fmark = a.fmark,
                     .mark = a.mark,
                     .met = a.met,
                     .aface = a.aface,
                     .qface = a.qface,
                     .fxsurf = a.fxsurf,
                     .tagvol = a.tagvol,
                     .icrit = a.icrit,
                     .coltet = a.coltet,
                     .npobk = a.npobk,
                     .nfabk = a.nfabk,
                     .bfabk = a.bfabk,
                     .lfabk = a.lfabk,
                     .fsubk = a.fsubk,
                     .marbk = a.marbk,
                     .fmrbk = a.fmrbk,
                     .coobk = a.coobk,
                     .metbk = a.metbk,
                     .nswa = a.ndone,
                     .nrej = a.nrej,
                     .merror = a.merror,
                     .swper = a.failures,
                     .ufro = ufro,
                     .nffro = a.nffro,
                     .lffro = a.lffro,
                     .nfwrk = a.nfwrk,
                     .lfwrk = a.lfwrk,
                     .iprt = a.iprt};
}

// The collapses and the splits of the candidate lists.
void collapse_short_edges(const EdgePass &a);
void split_long_edges(const EdgePass &a);
// The sweeps of edge swaps until one swaps nothing.
void swap_curved_edges(const CurvedSwaps &a);

}  // namespace dravik::detail

namespace dravik::detail {

// The cavity fasup(1:nfsup) replaced by the star of ipins through the curved cavity operator
// (doopt 1, the pass's quality bound qfmax * qtol when qtol > 0): its code. The lines
// linep(2, nlinp) / lineh are handed on.
int curved_star(const EdgePass &a, int ipins, int nfsup, int *fasup, int nlinp, int *linep,
                int *lineh, int ngrow);
// A refusal for want of room in the mesh (the operator's capacity codes with the arrays nearly
// full), which compaction can mend.
bool out_of_room(const EdgePass &a, int ierro, int nfsup);
// After a change that made faces nfac0 + 1 .. nface around ipins, freeing nbfree boundary
// points, npfree points and nffree faces: the lists take the new faces, the mesh edge hash of
// the new faces is checked (a fault ends the run with code 8 after `what`, the metric and mesh
// dumped to "<dump>.solb" / "<dump>.meshb" only under the kernel debug flag), the work-space
// counters advance. True when compaction is due.
bool after_change(const EdgePass &a, int nfac0, int ipins, int nbfree, int npfree, int nffree,
                  const char *what, const char *dump);
// " -- error " lines of the failure counts istat(1:200) under `title`, at iprt >= 1.
void report_failures(const EdgePass &a, const char *title, const int *istat);

}  // namespace dravik::detail
