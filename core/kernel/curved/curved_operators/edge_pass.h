// What the two curved edge passes work on: the records of the mesh state they read and change,
// the curved nodes, and the pass's own candidates, bounds and counters. The curved pass and the
// exported forms fill it; the swap sweep and the cavity operator take the curved mesh out of it.
// Not exported.
#pragma once

#include <stdint.h>

#include "core/kernel/curved/curved_surface/star.h"
#include "core/kernel/surface/operators/surface_detail.h"

namespace dravik::detail {

struct EdgePass {
  Options opt;
  VolumeMesh mesh;  // the passes never write the elements nor their count
  Boundary bnd;
  Stamps stamps;
  Metric metric;
  Measures meas;  // aface, qface, colpoi, coltet
  ReadOnly<LinesSurfaces> lines;
  // The background surface (geometry): np2ed / hp2ed / lp2ed are the curved line edges, none for
  // the collapse.
  ReadOnly<BackgroundSurface> back;
  // The background mesh (metric).
  ReadOnly<BackgroundMesh> bkm;
  // The curved nodes: bfaho(nnodh, mface), and a face at each point.
  int nnodh;
  int *bfaho, *fbase;
  int *icrit;
  const double *htar2, *qtol, *qfmax;
  // Candidates: (face, local edge) pairs.
  int ncand;
  const int *cand;
  // The split zeroes refused[2 * (o - 1)] of a candidate the closeness filters refuse.
  int *refused;
  // Counters.
  int *ndone, *nop, *nrej;
  int merror;
  int *failures, *nffro, *lffro, *nfwrk, *lfwrk, *memspa;
  int iprt;
  int *imem;
  // Where the pass's background searches start; none: at the first live face.
  const PlaneFaceGrid *grid = nullptr;

  int v(int j, int f) const {
    return bnd.bface[static_cast<std::ptrdiff_t>(mesh.nnode) * (f - 1) + j - 1];
  }
  int link(int j, int f) const {
    return bnd.fsufa[static_cast<std::ptrdiff_t>(mesh.nnode) * (f - 1) + j - 1];
  }
  int node(int j, int f) const { return bfaho[3 * static_cast<std::ptrdiff_t>(f - 1) + j - 1]; }
  // The owning tetrahedron of face f (0 without one, or without the row).
  int owner(int f) const { return mesh.nnode >= 4 ? v(4, f) : 0; }
  int record(int p) const { return bnd.lpoib[p - 1]; }
  int kind(int p) const {
    const int ib = record(p);
    return ib >= 1 ? bnd.bconi[static_cast<std::ptrdiff_t>(mesh.nconi) * (ib - 1) + 3] : -1;
  }
  // The background surface, its surrogate rows as wide as the working mesh's nodes (without the
  // point to line-edge lists).
  BackSurface back_surface() const {
    return back_surface_arguments(
        mesh.ndimn, mesh.nnode, mesh.nconi, mesh.nconr, back.npoib, back.nboub, back.nfacb,
        back.nedgb, back.coorb, back.bfacb, back.lfasb, back.fsufb, back.rfacb, back.inpoeb,
        back.ledgb, back.lpobb, back.bboni, back.bbonr, back.markb, back.pmarb, back.fmarb,
        back.emarb, back.fbasb, &nnodh, back.nnoeh, back.inpohb, back.bhacb);
  }
  BoundaryRecords records() const {
    return BoundaryRecords{mesh.nconi, mesh.nconr, bnd.lpoib, bnd.bconi, bnd.bconr};
  }
  BackVolume back_volume() const { return detail::back_volume(bkm); }
  // The curved mesh and background faces the cavity operator changes and reads.
  CurvedMesh curved_mesh() const {
    return CurvedMesh{.izor = opt.izor,
                      .ndimn = mesh.ndimn,
                      .nnode = mesh.nnode,
                      .nnodh = nnodh,
                      .nconi = mesh.nconi,
                      .mpoin = mesh.mpoin,
                      .npoin = *mesh.npoin,
                      .nboun = *mesh.nboun,
                      .lpoib = bnd.lpoib,
                      .bconi = bnd.bconi,
                      .fbase = fbase,
                      .mface = mesh.mface,
                      .nface = *mesh.nface,
                      .bface = bnd.bface,
                      .bfaho = bfaho,
                      .fsufa = bnd.fsufa,
                      .lfasu = bnd.lfasu,
                      .aface = meas.aface,
                      .qface = meas.qface,
                      .coord = mesh.coord,
                      .met = metric.met,
                      .mark = *stamps.mark,
                      .fmark = stamps.fmark,
                      .pmark = stamps.pmark};
  }
  BackgroundFaces background_faces() const {
    BackgroundFaces bk =
        detail::background_faces(bkm.npobk, bkm.nfabk, bkm.bfabk, bkm.lfabk, bkm.fsubk, bkm.marbk,
                                 bkm.fmrbk, bkm.coobk, bkm.metbk);
    bk.grid = grid;
    return bk;
  }
};

// The swap sweep's record: the curved mesh and background faces the swaps change and read, and
// what the sweep itself reads and counts.
struct CurvedSwaps {
  CurvedMesh mesh;
  BackgroundFaces bk;
  const int *iopt = nullptr;
  const double *dopt = nullptr;
  int nelem = 0;
  const int *fxsurf = nullptr, *tagvol = nullptr;
  int *icrit = nullptr;
  const int *coltet = nullptr;
  // Counters; ufro > 0 when the front list is this sweep's.
  int *nswa = nullptr, *nrej = nullptr;
  int merror = 0;
  int *swper = nullptr;
  int ufro = 0;
  int *nffro = nullptr, *lffro = nullptr, *nfwrk = nullptr, *lfwrk = nullptr;
  int iprt = 0;
};

// The cavity fasup(1:nfsup) replaced by the star of rq.ipins over the curved mesh m, with the
// hash head / list: the star's code.
inline int replace_by_star(CurvedMesh m, const BackgroundFaces &bk, int nhash, int mlist, int *head,
                           int *list, int &nfsup, int *fasup, const InsertRequest &rq) {
  int nlist = 0;
  OperationHash h{.nhash = nhash, .mlist = mlist, .nlist = nlist, .head = head, .list = list};
  return insert_curved_star(m, bk, h, nfsup, fasup, rq);
}

// The swap sweep over the mesh, backgrounds and lists of an edge pass: its swaps counted in
// ndone, its refusals in failures; ufro > 0 when the front list is the sweep's.
inline CurvedSwaps swaps_of(const EdgePass &a, int ufro) {
  return CurvedSwaps{.mesh = a.curved_mesh(),
                     .bk = a.background_faces(),
                     .iopt = a.opt.iopt,
                     .dopt = a.opt.dopt,
                     .nelem = *a.mesh.nelem,
                     .fxsurf = a.lines.fxsurf,
                     .tagvol = a.lines.tagvol,
                     .icrit = a.icrit,
                     .coltet = a.meas.coltet,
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
