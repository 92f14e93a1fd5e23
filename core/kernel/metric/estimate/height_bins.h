// Columns over the plane normal to a flow: a grid of square bins over the box of the body
// points, per bin the range of heights of the body faces above it, the statistics that size
// the bins, and the text files a marking writes for inspection (body faces, remaining bins).
//
// Bin n (1-based) is column (n - 1) mod nbinx, row (n - 1) div nbinx of square bins of side
// 1 / xscal whose lower-left corner is xminv(1:2).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The bin grid over [xminv, xmaxv] (x, y): at most mbins bins, of the wished size dxbin (none
   when below 1e-14). Lowers xminv(1:2), sets xscal(1:2). A grid not found within its tries ends
   the run with code 4. */
void makebin2dp(const int* mbins, const double* dxbin, int* nbinx, int* nbiny, int* nbins,
                double* xminv, const double* xmaxv, double* xscal);

/* Per bin: lbins 1 when a face with lface 1 lies over it (widened by cfact times its extent, at
   most half a bin), zbmin / zbmax the extent of those faces' heights (coord row 3). */
void mimxzbins(const int* ndimn, const int* nnofa, const int* npoin, const int* nface,
               const int* nbinx, const int* nbiny, const int* nbins, const double* xminv,
               const double* xscal, const double* cfact, int* lbins, double* zbmin, double* zbmax,
               const int* bface, const int* lface, const double* coord);

/* The per-axis box of the points lplst(1:nplst). */
void rmimxptslst(const int* ndimn, const int* npoin, const int* nplst, const int* lplst,
                 const double* coord, double* xminv, double* xmaxv);

/* The least, largest and mean rplen over the listed points, printed. */
void rmimxleptslst(const int* ndimn, const int* npoin, const int* nplst, const int* lplst,
                   const double* rplen, double* rpmin, double* rpmax, double* rpave);

/* "body.faces" (".pNNNN" in a run of several processes): the faces with lface 1 and their
   points, renumbered; lpoin, lpoil are work arrays of npoin entries. */
void outmarkfac(const int* ndimn, const int* nnofa, const int* npoin, const int* nface,
                const int* bface, const int* lface, int* lpoin, int* lpoil, const double* coord);

/* "remaining.bins.NNNN" (ndump 1 to 9999): the centres of bins lbins(1:nbins) with their
   zbmax. */
void outrembinz(const int* nbins, const int* nbinx, const int* nbiny, const int* ndump,
                const int* lbins, const double* zbmax, const double* xminv, const double* xscal);

#ifdef __cplusplus
}

namespace dravik::detail {

// The centre (x, y) of bin number n.
void bin_centre(int n, int nbinx, const double* xminv, const double* xscal, double* xy);

}  // namespace dravik::detail
#endif
