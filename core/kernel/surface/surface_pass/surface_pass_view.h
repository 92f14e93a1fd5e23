// The surface passes over the kernel's mesh view: the steps of the edge-based adaptation (the
// front steps call the edge operators, list the edges of a front and report through them) and
// the passes the sequencer runs. The exported routines of the area build a view of their
// arguments and call these. Not exported.
#pragma once

#include <stdint.h>

#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/volume/relocation/relocation_targets.h"

namespace dravik::detail {

// The operator settings of a front step.
struct FrontStep {
  int* icrit;
  double dosiz, upsiz, htar2, tolqua, gqmax, solqua, sqmax;
  int merror;
  int *inser, *mrger, *swper, *mover;
  int *nffro, *lffro, *nfwrk, *lfwrk;
  int* lpfro;  // front vertices of the smoothing (3 nffro entries)
  int* memspa;
};

// The edge lists of a step: long (split) and short (collapse) edges with their lengths.
struct FrontLists {
  int medg2;
  int *nelon, *edlon;
  double* velon;
  int *nesho, *edsho;
  double* vesho;
};

void collapse_step(MeshView& v, const FrontStep& s, const FrontLists& l, int* nrem, int* nop,
                   int* nrej, int* imem);
void insert_step(MeshView& v, const FrontStep& s, const FrontLists& l, int* nins, int* nop,
                 int* nrej, int* imem);
void swap_step(MeshView& v, const FrontStep& s, int* nswa, int* nop, int* nrej, int* imem);
void smooth_step(MeshView& v, const FrontStep& s, int* nmov, int* nop, int* nrej, int* imem);

// lonedgfr over records: the edges of the front lefro(1:nefro) (every face when nefro <= 0)
// measured in the metric (metric.nnmet entries a vertex) into the long and short lists; the
// mesh, boundary, tags and colours coltet are only read, fmark and mark of `stamps` advance.
void list_edges(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                const int* coltet, const Stamps& stamps, int itype, double upsiz, double dosiz,
                int* nefro, int* lefro, const FrontLists& lists, int* nedge, int* istat,
                double* rstat, int* imem);
// lonedgfr over the front lefro(1:nefro) (every face when nefro <= 0).
void list_front_edges(MeshView& v, int itype, double upsiz, double dosiz, int* nefro, int* lefro,
                      const FrontLists& l, int* istat, double* rstat, int* imem);
// The faces kr_createsurfront puts into the front of type itype.
void surface_front(MeshView& v, int itype, int* nffro, int* lffro);

// The pass summary: counts, share of near-unit edges, normalised face qualities, height.
void pass_summary(const MeshView& v, int nins, int nrem, int nswa, int nmov, const int* istat);
void geometric_report(const MeshView& v);
void face_histogram(const MeshView& v);
// The metric to "<stem>.solb" and the mesh to "<stem>.meshb" (coloured when `colours`).
void dump_surface_state(const MeshView& v, const char* stem, bool colours = false);

// Steps collapse, insertion, swaps and smoothing over the front until one changes nothing or
// mstep steps have run; the counts add to nins, nrem, nswa, nmov.
void adapt_front(MeshView& v, const FrontStep& s, const FrontLists& l, int itype, bool doins,
                 bool dorem, bool doswp, bool dosmo, int mstep, int* nins, int* nrem, int* nswa,
                 int* nmov, int* imem);

// One front sweep of the stand-alone front end, with its report.
void sweep_front(MeshView& v, const int* itype, double* solqua, double* sqmax, const int* doins,
                 const int* dorem, const int* doswp, const int* dosmo, int* nffro, int* lffro,
                 int* nfwrk, int* lfwrk, int* imem);

// What the smoothing passes work on. They move vertices: the places, the boundary reals, the
// metric and the measures of the moved balls are written through `moved`, and so are the
// stamps, the sweep lists and the free-surface flags; the connectivity, the boundary records,
// the tags, the colours and the numbering lpoin are only read.
struct SmoothingRecords {
  Options opt = {};
  ReadOnly<VolumeMesh> mesh = {};
  ReadOnly<Boundary> bnd = {};
  ReadOnly<LinesSurfaces> lines = {};
  ReadOnly<Metric> metric = {};
  ReadOnly<Measures> meas = {};
  const int* lpoin = nullptr;
  MovedData moved = {};
  Stamps stamps = {};  // base, pmark, tmark, fmark, mark
  int* fxsurf = nullptr;
  EdgeWork edges = {};  // ledge, ledg1, ledg2
  const ReadOnly<BackgroundSurface>* back = nullptr;
};
// The smoothing records of a pass that holds the whole view.
SmoothingRecords smoothing_records(MeshView& v);

// What the face swaps rewrite: the element and face counts and arrays, the measures of the
// entities they replace, and the colours of the new tetrahedra.
struct SwappedData {
  int *nelem = nullptr, *nface = nullptr, *intmat = nullptr, *esuel = nullptr;
  int *bface = nullptr, *lfasu = nullptr, *fsufa = nullptr;
  double *velem = nullptr, *qelem = nullptr, *helem = nullptr, *aface = nullptr, *qface = nullptr;
  int* coltet = nullptr;
};

// What the swap passes work on. The swaps re-connect: the vertices (places, boundary records,
// numbering, colours), the tags and the metric are only read; the connectivity and its
// measures change through `swapped`, and the stamps advance. The background surface is read,
// its switch iback too (apart, since the record keeps it writable).
struct SwapRecords {
  Options opt = {};
  ReadOnly<VolumeMesh> mesh = {};
  ReadOnly<Boundary> bnd = {};
  ReadOnly<LinesSurfaces> lines = {};
  ReadOnly<Metric> metric = {};
  ReadOnly<Measures> meas = {};
  const int* lpoin = nullptr;
  SwappedData swapped = {};
  Stamps stamps = {};  // base (face bases, kept by a packing), pmark, tmark, fmark, mark
  const ReadOnly<BackgroundSurface>* back = nullptr;
  const int* iback = nullptr;
};
// The swap records of a pass that holds the whole view.
SwapRecords swap_records(MeshView& v);

// The passes of the sequencer.
void adapt_surface(MeshView& v, double* tolqua, double* gqmax, int* imem);
void project_on_cad(MeshView& v, int* imem);
void optimise_surface_front(const SmoothingRecords& r, double* tolqua, double* gqmax, int* imem);
// The frontal smoothing of movsrfedge.
void smooth_front_vertices(const SmoothingRecords& r, int* icrit, const double* htar2,
                           const double* tolqua, const double* gqmax, double* solqua,
                           const double* sqmax, int* nmov, int* nrej, int* nffro, int* lffro,
                           int* lpfro, int* nfwrk, int* lfwrk, int* imem);
// The swap passes of swpsrfedge and optsrfedge.
void swap_surface_edges(const SwapRecords& r, int* icrit, const double* htar2, int* nswa, int* nrej,
                        const int* merror, int* swper, const int* ufro, int* nffro, int* lffro,
                        int* nfwrk, int* lfwrk, int* memspa, int* imem);
void optimise_surface_edges(const SwapRecords& r, int* lheel, int* lhelp, double* rheel,
                            const double* qunck0, int* memspa, int* imem);

// kr_optimsrf: stat_qua(nstat_qua), stat_len(nstat_len) receive the final statistics. The pass
// and the two below read the surfaces and domains, and the layer-metric flag iblmet, from `lines`
// and `iblmet` only (never from v.lines or v.metric.iblmet).
void optimise_surface(MeshView& v, const ReadOnly<LinesSurfaces>& lines, int nstat_qua,
                      double* stat_qua, int nstat_len, double* stat_len);

// kr_movsrf and kr_swpsrf over the view; the face list works in ledge and vedge, its length
// left in nefro. The face swaps keep the surfaces fixed that fxsurf flags.
void smooth_surface(MeshView& v, const ReadOnly<LinesSurfaces>& lines, int* nefro, int nstat_move,
                    int* stat_move);
void swap_surface_faces(MeshView& v, const ReadOnly<LinesSurfaces>& lines, const int* fxsurf,
                        int* nefro, int nstat_swap, int* stat_swap);

}  // namespace dravik::detail
