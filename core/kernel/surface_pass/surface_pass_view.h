// The surface passes over the kernel's mesh view: the steps of the edge-based adaptation (the
// front steps call the edge operators, list the edges of a front and report through them) and
// the passes the sequencer runs. The exported routines of the area build a view of their
// arguments and call these. Not exported.
#pragma once

#include <stdint.h>

#include "core/kernel/common/mesh_view.h"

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

void collapse_step(const MeshView& v, const FrontStep& s, const FrontLists& l, int* nrem, int* nop,
                   int* nrej, int* imem);
void insert_step(const MeshView& v, const FrontStep& s, const FrontLists& l, int* nins, int* nop,
                 int* nrej, int* imem);
void swap_step(const MeshView& v, const FrontStep& s, int* nswa, int* nop, int* nrej, int* imem);
void smooth_step(const MeshView& v, const FrontStep& s, int* nmov, int* nop, int* nrej, int* imem);

// lonedgfr over the front lefro(1:nefro) (every face when nefro <= 0).
void list_front_edges(const MeshView& v, int itype, double upsiz, double dosiz, int* nefro,
                      int* lefro, const FrontLists& l, int* istat, double* rstat, int* imem);
// The faces kr_createsurfront puts into the front of type itype.
void surface_front(const MeshView& v, int itype, int* nffro, int* lffro);

// The pass summary: counts, share of near-unit edges, normalised face qualities, height.
void pass_summary(const MeshView& v, int nins, int nrem, int nswa, int nmov, const int* istat);
void geometric_report(const MeshView& v);
void face_histogram(const MeshView& v);
// The metric to "<stem>.solb" and the mesh to "<stem>.meshb" (coloured when `colours`).
void dump_surface_state(const MeshView& v, const char* stem, bool colours = false);

// Steps collapse, insertion, swaps and smoothing over the front until one changes nothing or
// mstep steps have run; the counts add to nins, nrem, nswa, nmov.
void adapt_front(const MeshView& v, const FrontStep& s, const FrontLists& l, int itype, bool doins,
                 bool dorem, bool doswp, bool dosmo, int mstep, int* nins, int* nrem, int* nswa,
                 int* nmov, int* imem);

// One front sweep of the stand-alone front end, with its report.
void sweep_front(const MeshView& v, const int* itype, double* solqua, double* sqmax,
                 const int* doins, const int* dorem, const int* doswp, const int* dosmo, int* nffro,
                 int* lffro, int* nfwrk, int* lfwrk, int* imem);

// The passes of the sequencer.
void adapt_surface(const MeshView& v, double* tolqua, double* gqmax, int* imem);
void project_on_cad(const MeshView& v, int* imem);
void optimise_surface_front(const MeshView& v, double* tolqua, double* gqmax, int* imem);
// The frontal smoothing of movsrfedge.
void smooth_front_vertices(const MeshView& v, int* icrit, const double* htar2, const double* tolqua,
                           const double* gqmax, double* solqua, const double* sqmax, int* nmov,
                           int* nrej, int* nffro, int* lffro, int* lpfro, int* nfwrk, int* lfwrk,
                           int* imem);
// The swap passes of swpsrfedge and optsrfedge.
void swap_surface_edges(const MeshView& v, int* icrit, const double* htar2, int* nswa, int* nrej,
                        const int* merror, int* swper, const int* ufro, int* nffro, int* lffro,
                        int* nfwrk, int* lfwrk, int* memspa, int* imem);
void optimise_surface_edges(const MeshView& v, int* lheel, int* lhelp, double* rheel,
                            const double* qunck0, int* memspa, int* imem);

}  // namespace dravik::detail
