// Reports of a curved (P2) mesh: the qualities of its tetrahedra and curved faces, and the
// lengths of its curved edges in the metric against the straight edges in the background
// metric. Arguments by address; arrays 1-based and column-major: coord(3, *) (a plane mesh has
// z = 0), bface and fsufa (nnode, *), bfaho(nnodh, *) the nodes on the edges (1,2), (2,3),
// (3,1), met(6, *); the background coobk(3, npobk), bfabk, fsubk (4, nfabk), lfabk, and
// metbk(6, npobk) the logarithm of the metric at each background vertex.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Quality, volume and height of every live tetrahedron (qualtet, criterion icrit), area,
   record rface and anisotropic P2 quality of every live face (iopt(58) the surface mapping),
   and their ranges (1e30 / -1 when there is nothing to measure). At iopt(71) >= 1 the ranges
   are printed (icrit 1: the input-mesh wording). */
void kr_quality_p2(const int* nopt, const int* iopt, const int* icrit, const int* ndimn,
                   const int* nnode, const int* nnodh, const int* nconi, const int* nconr,
                   const int* mpoin, const int* melem, const int* mface, const int* mboun,
                   const int* npoin, const int* nelem, const int* nface, const int* nboun,
                   const double* coord, const int* intmat, const int* esuel, const int* bface,
                   const int* bfaho, const int* lfasu, const int* fsufa, const int* lpoib,
                   const int* bconi, const double* bconr, const int* nlayer, const int* iblmet,
                   const int* colpoi, const int* coltet, const double* met, double* velem,
                   double* qelem, double* helem, double* vmin, double* vmax, double* qemin,
                   double* qemax, double* aface, double* qface, double* rface, double* amin,
                   double* amax, double* qfmin, double* qfmax);

/* Every edge of the faces 1..nface (all live) measured once: its curved length in the metric
   (LP2), and the gain G = (Ls - LP2) / Ls over the straight edge whose middle takes the
   background metric; statistics and histograms printed. Advances mark and stamps fmark. A
   background without a live face ends the run with code 4. */
void histlenedgp2(const int* nnode, const int* nnodh, const int* nface, const int* npoin,
                  const int* bface, const int* bfaho, const int* fsufa, int* fmark, int* mark,
                  const double* coord, const double* met, const int* npobk, const int* nfabk,
                  const int* bfabk, const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                  const double* coobk, const double* metbk);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// A surface mesh with its mid-edge nodes and a metric, as the edge measure reads it.
struct CurvedEdges {
  int nnode, nnodh, nface, npoin;
  const int *bface, *bfaho, *fsufa;
  const double *coord, *met;
};

struct CurvedBackground {
  int npobk, nfabk;
  const int *bfabk, *lfabk, *fsubk;
  int *marbk, *fmrbk;
  const double *coobk, *metbk;
};

// A running extreme with the edge that set it (none: a = 0); min and max are kept apart.
struct EdgeExtreme {
  double value;
  int a = 0, b = 0;
  void below(double v, int p, int q) {
    if (v < value) *this = {v, p, q};
  }
  void above(double v, int p, int q) {
    if (v > value) *this = {v, p, q};
  }
};

struct CurvedLengths {
  static constexpr int kGainRows = 14;
  static constexpr double kGainUpper[kGainRows - 1] = {-0.8, -0.6, -0.4, -0.2, -1e-12, 0.04, 0.08,
                                                       0.12, 0.16, 0.2,  0.4,  0.6,    0.8};
  // Row of a gain: the first whose upper bound it does not exceed, above 0.8 the last.
  static int gain_row(double g);

  int nedg = 0;
  int length_rows[9] = {}, gain_rows[kGainRows] = {};
  double lsum = 0.0, gsum = 0.0;
  EdgeExtreme lmax{-1.0}, lmin{1e30}, gmax{-1e30}, gmin{1e30}, emax{-1.0}, emin{1e30};
  int unit() const { return length_rows[3] + length_rows[4] + length_rows[5]; }
  int positive_gain() const;
};

// The measure of histlenedgp2 without its report. The background holds a live face.
CurvedLengths measure_curved_edges(const CurvedEdges& m, int* fmark, int* mark,
                                   const CurvedBackground& bk);
void print_curved_lengths(const CurvedLengths& s);

struct CurvedQuality {
  double vmin = 1e30, vmax = -1.0, qemin = 1e30, qemax = -1.0;
  double amin = 1e30, amax = -1.0, qfmin = 1e30, qfmax = -1.0;
  double hemin = 1e30;
};

// The measures of kr_quality_p2 over the records, stored in meas and rface, without a word.
CurvedQuality measure_curved_quality(int icrit, int imap, const ReadOnly<VolumeMesh>& mesh,
                                     const ReadOnly<Boundary>& bnd, double* rface, const int* bfaho,
                                     int nnodh, const ReadOnly<Metric>& metric,
                                     const Measures& meas);
// kr_quality_p2 over the records (the colours of meas are not read): printed from verbosity 1.
CurvedQuality report_curved_quality(int icrit, const int* iopt, const ReadOnly<VolumeMesh>& mesh,
                                    const ReadOnly<Boundary>& bnd, double* rface, const int* bfaho,
                                    int nnodh, const ReadOnly<Metric>& metric,
                                    const Measures& meas);

}  // namespace dravik::detail
#endif
