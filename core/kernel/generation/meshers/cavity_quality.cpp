#include "core/kernel/generation/meshers/cavity_quality.h"

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/volume_services/sliver_flags.h"

namespace {

using dravik::kernel::lnofa;

// The tetrahedron face k of element ie forms with the apex, scored under criterion 1.
struct ApexTet {
  int tet[4];
  double volume = 0, quality = 0, height = 0;
  int iroff = 0;
  bool positive() const { return volume > 0.0 && iroff == 0; }
};

ApexTet apex_tet(const dravik::DynTable<const int>& im, int ie, int k, int ipnew, int ndimn,
                 int npoin, const double* coord, const double* met) {
  ApexTet t;
  for (int j = 0; j < 3; ++j) t.tet[j] = im(lnofa[k - 1][j], ie);
  t.tet[3] = ipnew;
  const int four = 4, icrit = 1;
  const double htar = -1.0;
  qualtet0(&ndimn, &four, &npoin, t.tet, coord, met, &t.volume, &t.quality, &t.height, &t.iroff,
           &icrit, &htar);
  return t;
}

// Largest quality and smallest height over the new tetrahedra of the stamped cavity
// elsup(1:n); false at the first one that is not positive (or, when the record is given,
// flagged a 4-2 sliver).
struct CavityScan {
  const dravik::DynTable<const int>& im;
  const dravik::DynTable<const int>& ev;
  const int* tmark;
  int stamp, ipnew, ndimn, npoin;
  const double *coord, *met;

  template <class Reject>
  bool run(const int* elsup, int n, bool skip_apex_faces, Reject&& reject, double& qmax,
           double& hmin) const {
    qmax = 0.0;
    hmin = 1e30;
    for (int i = 0; i < n; ++i) {
      const int ie = elsup[i];
      for (int k = 1; k <= 4; ++k) {
        const int je = ev(k, ie);
        if (je > 0 && tmark[je - 1] == stamp) continue;
        if (skip_apex_faces &&
            (im(lnofa[k - 1][0], ie) == ipnew || im(lnofa[k - 1][1], ie) == ipnew ||
             im(lnofa[k - 1][2], ie) == ipnew))
          continue;
        const ApexTet t = apex_tet(im, ie, k, ipnew, ndimn, npoin, coord, met);
        if (!t.positive() || reject(t)) return false;
        qmax = std::max(qmax, t.quality);
        hmin = std::min(hmin, t.height);
      }
    }
    return true;
  }
};

}  // namespace

extern "C" {

void kr_cavqmax0(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                 const int* nnode, const int* npoin, const int* nelem, const double* coord,
                 const double* met, const int* intmat, const int* esuel, int* mark, int* /*pmark*/,
                 int* tmark, const int* ipnew, const int* /*mesup*/, const int* nesup,
                 const int* elsup, double* q0max, double* h0min, int* ierro) {
  *ierro = 0;
  const int stamp = ++*mark;
  *q0max = 0.0;
  *h0min = 1e30;
  if (*nesup < 1) return;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  for (int i = 0; i < *nesup; ++i) tmark[elsup[i] - 1] = stamp;
  const CavityScan scan{im, ev, tmark, stamp, *ipnew, *ndimn, *npoin, coord, met};
  auto four_two = [&](const ApexTet& t) {
    int lslvr = 0, nsl33 = 0, nsl42 = 0;
    const int four = 4, one = 1;
    kr_flagsliver(niopt, iiopt, diopt, ndimn, &four, npoin, nelem, coord, t.tet, &lslvr, &nsl33,
                  &nsl42, &one, &one);
    return nsl42 != 0;
  };
  if (!scan.run(elsup, *nesup, true, four_two, *q0max, *h0min)) {
    *ierro = 1;
    *q0max = 1e30;
    *h0min = 0.0;
  }
}

void kr_cavqmax(const int* ndimn, const int* nnode, const int* npoin, const int* /*nelem*/,
                const double* coord, const double* met, const int* intmat, const int* esuel,
                int* mark, int* /*pmark*/, int* tmark, const int* ipnew, const int* nesu0,
                const int* /*mesup*/, int* nesup, int* elsup, double* q0max, double* h0min,
                int* ierro) {
  *ierro = 0;
  *q0max = 0.0;
  *h0min = 1e30;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const int last = *nesup;
  int chosen = 0;
  double qbest = 0.0, hbest = 0.0;
  for (int k = std::max(*nesu0, 1); k <= last; ++k) {
    const int stamp = ++*mark;
    for (int i = 0; i < k; ++i) tmark[elsup[i] - 1] = stamp;
    const CavityScan scan{im, ev, tmark, stamp, *ipnew, *ndimn, *npoin, coord, met};
    if (!scan.run(
            elsup, k, false, [](const ApexTet&) { return false; }, *q0max, *h0min)) {
      *q0max = 1e30;
      *h0min = 0.0;
      continue;
    }
    if (chosen == 0 || *q0max < qbest || (*q0max == qbest && *h0min >= hbest)) {
      chosen = k;
      qbest = *q0max;
      hbest = *h0min;
    }
  }
  *nesup = chosen;
}

void kr_cavdelqmax(const int* /*nelem*/, const double* qelem, const int* nesup, const int* elsup,
                   double* q0max, int* i0max) {
  *i0max = 1;
  if (*nesup <= 0) {
    *q0max = 0.0;
    return;
  }
  *q0max = qelem[elsup[0] - 1];
  for (int i = 2; i <= *nesup; ++i)
    if (qelem[elsup[i - 1] - 1] > *q0max) {
      *q0max = qelem[elsup[i - 1] - 1];
      *i0max = i;
    }
}

void quaselvo1(const int* ndimn, const int* nnode, const int*, const int*, const int* npoin,
               const int*, const int*, const int*, const double* coord, const int*, const double*,
               const int*, const int* intmat, const int* esuel, const int*, const int*, const int*,
               const double* met, const int* ipnew, int*, int*, int*, int* tmark, int* mark,
               const double*, const double*, const double*, const double*, const double*,
               int* icrit, const double*, const int* mesup, int* nesup, int* elsup, int*, int*,
               int* iwarn, int* ierro) {
  *icrit = 1;
  *ierro = 0;
  *iwarn = 0;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const int stamp = *mark;
  for (int i = 0; i < *nesup; ++i) tmark[elsup[i] - 1] = stamp;
  auto tet_on = [&](int ie, int k) {
    return apex_tet(im, ie, k, *ipnew, *ndimn, *npoin, coord, met);
  };
  constexpr int kRings = 5;
  int first = 1;
  for (int ring = 1; ring <= kRings; ++ring) {
    const int end = *nesup;
    for (int i = first; i <= end; ++i) {
      const int b = elsup[i - 1];
      for (int j = 1; j <= 4; ++j) {
        const int f = ev(j, b);
        if (f <= 0 || tmark[f - 1] == stamp) continue;
        const ApexTet shared = tet_on(b, j);
        bool take = !shared.positive();
        if (!take) {
          take = true;
          for (int l = 1; l <= 4 && take; ++l) {
            const int g = ev(l, f);
            if (g == b || g <= 0 || tmark[g - 1] == stamp) continue;
            const ApexTet t = tet_on(f, l);
            take = t.positive() && t.quality < shared.quality;
          }
        }
        if (!take) continue;
        if (*nesup >= *mesup) {
          *ierro = 1;
          return;
        }
        elsup[(*nesup)++] = f;
        tmark[f - 1] = stamp;
      }
    }
    if (*nesup == end) break;
    first = end + 1;
  }
}

}  // extern "C"
