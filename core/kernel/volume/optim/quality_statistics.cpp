#include "core/kernel/volume/optim/quality_statistics.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/volume/optim/constrained_tets.h"

namespace {

constexpr double kRegularQuality = 20.784609690826528;
constexpr int kBins = 19, kClasses = 4, kTables = 93;
// Upper ends of the bins; each bin is open on the left at the previous end (1 for the first).
constexpr double kBinTop[kBins] = {2,   3,   4,   5,   6,   7,   8,   9,    10,  100,
                                   1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e20};

int quality_bin(double q) {
  if (!(q > 1.0)) return -1;
  for (int b = 0; b < kBins; ++b)
    if (q <= kBinTop[b]) return b;
  return -1;
}

struct ClassFigures {
  int count = 0, small = 0;
  double qmin = 1e20, qmax = 1.0, qsum = 0, hmin = 1e30;
  int bins[kBins] = {};
};

}  // namespace

extern "C" {

void consthistelmqua(const int* npoin, const int* nelem, const int* intmat, const int* /*coltet*/,
                     const int* /*esuel*/, const int* lpoib, int* mark, const int* pmark,
                     int* tmark, const double* coord, const double* velem, const double* qelem,
                     const double* helem, const int* nstat, double* rstat) {
  for (int ie = 1; ie <= *nelem; ++ie) {
    if (intmat[4 * (ie - 1)] <= 0 || tmark[ie - 1] < *mark) continue;
    if (iscst(npoin, nelem, intmat, lpoib, pmark, mark, &ie)) tmark[ie - 1] = *mark + 1;
  }
  ++*mark;
  histelmquamrk(npoin, nelem, coord, velem, qelem, helem, intmat, mark, tmark, nstat, rstat);
}

void opt_qualstatsmrk(const int* /*npoin*/, const int* nelem, const int* intmat, const int* lpoib,
                      const int* tmark, const int* pmark, const int* mark, const double* qelem,
                      const double* helem, const double* htar, const int* nstat, double* rstats,
                      int* istats) {
  if (*nstat < kTables) return;
  ClassFigures cls[kClasses];
  int nmarked = 0;
  for (int ie = 1; ie <= *nelem; ++ie) {
    const int* v = intmat + 4 * (ie - 1);
    if (v[0] <= 0) continue;
    int c = 3;  // 0-based: class 4
    if (tmark[ie - 1] >= *mark) {
      ++nmarked;
      int nbound = 0, nfixed = 0;
      for (int j = 0; j < 4; ++j) {
        const bool bound = lpoib[v[j] - 1] > 0;
        nbound += bound;
        nfixed += bound || pmark[v[j] - 1] >= *mark;
      }
      c = nbound == 4 ? 1 : nfixed == 4 ? 2 : 0;
    }
    ClassFigures& f = cls[c];
    const double q = qelem[ie - 1] / kRegularQuality, h = std::sqrt(helem[ie - 1]);
    if (c != 0 && c != 3) ++f.count;
    const int b = quality_bin(q);
    if (b >= 0) ++f.bins[b];
    f.qmin = std::min(f.qmin, q);
    f.qmax = std::max(f.qmax, q);
    f.qsum += q;
    f.hmin = std::min(f.hmin, h);
    if (h < *htar) ++f.small;
  }
  cls[0].count = nmarked - cls[1].count - cls[2].count;
  cls[3].count = *nelem - nmarked;

  const int count_slot[kClasses] = {1, 4, 5, 6};
  for (int c = 0; c < kClasses; ++c) {
    const ClassFigures& f = cls[c];
    const bool empty = f.count <= 0;
    istats[count_slot[c] - 1] = f.count;
    istats[8 + c - 1] = f.small;
    rstats[3 * c] = empty ? 0.0 : f.qmin;
    rstats[3 * c + 1] = empty ? 0.0 : f.qsum / f.count;
    rstats[3 * c + 2] = empty ? 0.0 : f.qmax;
    rstats[13 + c - 1] = empty ? 0.0 : f.hmin;
    for (int b = 0; b < kBins; ++b) {
      istats[17 + kBins * c + b] = f.bins[b];
      rstats[17 + kBins * c + b] = empty ? 0.0 : 100.0 * f.bins[b] / f.count;
    }
  }
  istats[6] = *nelem;
  rstats[16] = *htar;

  // Tetrahedra worse than the worst of class 2 and of class 3, counted only when class 1 holds
  // one worse than either.
  const bool has2 = cls[1].count > 0, has3 = cls[2].count > 0;
  int worse2 = 0, worse3 = 0;
  if ((has2 && cls[0].qmax > cls[1].qmax) || (has3 && cls[0].qmax > cls[2].qmax)) {
    for (int ie = 1; ie <= *nelem; ++ie) {
      if (intmat[4 * (ie - 1)] <= 0) continue;
      const double q = qelem[ie - 1] / kRegularQuality;
      worse2 += has2 && q > cls[1].qmax;
      worse3 += has3 && q > cls[2].qmax;
    }
  }
  istats[1] = worse2;
  istats[2] = worse3;
}

}  // extern "C"
