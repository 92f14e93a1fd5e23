#include "core/kernel/metric/estimate/supersonic_shadow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/process_stops.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/metric/estimate/height_bins.h"
#include "core/kernel/services/search/heaps.h"

namespace dravik::detail {

namespace {

namespace f = ffmt;
using Line = ffmt::List;

constexpr int kBins = 1600;
constexpr double kFloor = 1.0e-12;
constexpr double kGamma = 1.4;
constexpr double kMachMargin = 1.05;
constexpr double kWiden = 0.1;

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

void unit_floor(double* a) {
  const double l = std::sqrt(std::max(kFloor, a[0] * a[0] + a[1] * a[1] + a[2] * a[2]));
  for (int k = 0; k < 3; ++k) a[k] /= l;
}

void print_extent(int n, const double* z) {
  const auto [lo, hi] = std::minmax_element(z, z + n);
  std::printf(" min/max extent of zbmax= %s%s\n", f::E(*lo, 12, 4).c_str(),
              f::E(*hi, 12, 4).c_str());
}

// The kept bins of the marking: bin numbers and their top heights, position by position.
struct Columns {
  int nbinx = 0, nbiny = 0, nbins = 0;
  double xminv[3] = {0, 0, 0}, xmaxv[3] = {0, 0, 0}, xscal[2] = {1, 1};
  std::vector<int> lbins = std::vector<int>(kBins), order = std::vector<int>(kBins),
                   work = std::vector<int>(kBins);
  std::vector<double> zbmin = std::vector<double>(kBins), zbmax = std::vector<double>(kBins),
                      rwork = std::vector<double>(kBins);

  // Keeps the positions whose bin number is not 0, in order.
  void compact() {
    int n = 0;
    for (int i = 0; i < nbins; ++i)
      if (lbins[i] != 0) {
        lbins[n] = lbins[i];
        zbmin[n] = zbmin[i];
        zbmax[n++] = zbmax[i];
      }
    nbins = n;
  }
  void dump(int ndump) const {
    if (dbugf > 0)
      outrembinz(&nbins, &nbinx, &nbiny, &ndump, lbins.data(), zbmax.data(), xminv, xscal);
  }
  void centre(int i, double* xy) const { bin_centre(lbins[i], nbinx, xminv, xscal, xy); }
};

class ShadowMarking {
 public:
  ShadowMarking(int ndimn, int nnode, int nbfai, int neqns, int npoin, int nface, int nelem,
                const int* bface, const int* lfasu, const int* intmat, int* lpoin, int* lpbod,
                int* lremp, int* lrem1, int* lface, const double* uchar, const double* coord,
                const double* rplen, double* coor1, double* h2noe, int nsurf, const int* bsurf)
      : ndimn_(ndimn),
        nnode_(nnode),
        nbfai_(nbfai),
        neqns_(neqns),
        npoin_(npoin),
        nface_(nface),
        nelem_(nelem),
        bface_(bface),
        lfasu_(lfasu),
        intmat_(intmat),
        lpoin_(lpoin),
        lpbod_(lpbod),
        lremp_(lremp),
        lrem1_(lrem1),
        lface_(lface),
        uchar_(uchar),
        coord_(coord),
        rplen_(rplen),
        coor1_(coor1),
        h2noe_(h2noe),
        nsurf_(nsurf),
        bsurf_(bsurf) {}

  void run();

 private:
  bool columns(Columns& c);
  void drop_shadowed(Columns& c) const;
  int mark(const Columns& c, int nremp);
  // The early returns leave no mark behind.
  void clear_marks() {
    for (int ip = 0; ip < npoin_; ++ip) lpoin_[ip] = 0;
  }

  int ndimn_, nnode_, nbfai_, neqns_, npoin_, nface_, nelem_;
  const int *bface_, *lfasu_, *intmat_;
  int *lpoin_, *lpbod_, *lremp_, *lrem1_, *lface_;
  const double *uchar_, *coord_, *rplen_;
  double *coor1_, *h2noe_;
  int nsurf_;
  const int* bsurf_;
  double alpha_ = 0, zmax_ = 0;
  int npbod_ = 0;
};

void ShadowMarking::run() {
  const double c = std::sqrt(kGamma * std::max(uchar_[4], kFloor) / std::max(uchar_[0], kFloor));
  const double v = std::sqrt(uchar_[1] * uchar_[1] + uchar_[2] * uchar_[2] + uchar_[3] * uchar_[3]);
  if (c > kMachMargin * v) {
    (Line() << " velocity   = " << v).write();
    (Line() << " sound speed= " << c).write();
    (Line() << " ==> no Mach-cone ==> exited").write();
    return;
  }
  alpha_ = c / (v - c);
  (Line() << " veloc,csoun= " << v << c).write();
  (Line() << " rmach,alpha= " << v / c << alpha_).write();
  double rmbef[3], elocb[9], rmaft[3];
  trrotinfi(&neqns_, uchar_, rmbef, elocb, rmaft);
  trrotcoor(&ndimn_, &npoin_, rmbef, elocb, rmaft, coord_, coor1_);
  markbodyfac(&nbfai_, &npoin_, &nface_, bface_, lfasu_, lface_, &nsurf_, bsurf_);
  gtmrkfacpnts(&nbfai_, &npoin_, &nface_, &npbod_, bface_, lface_, lpoin_, lpbod_);
  if (npbod_ == 0) {
    (Line() << " no body points found ==> exited with error").write();
    return;
  }
  Columns cols;
  if (!columns(cols)) {
    clear_marks();
    return;
  }
  // Initial filter: nothing above the highest column is ever in a cone.
  const auto x = table(static_cast<const double*>(coor1_), ndimn_);
  int nremp = 0;
  for (int ip = 1; ip <= npoin_; ++ip) {
    lpoin_[ip - 1] = x(3, ip) > zmax_ ? -1 : 0;
    if (lpoin_[ip - 1] == 0) lremp_[nremp++] = ip;
  }
  if (nremp == 0) {
    (Line() << " error in hrefbxssflow: no remaining points").write();
    (Line() << " after initial filtering ==> exited with error").write();
    clear_marks();
    return;
  }
  mark(cols, nremp);
  int nmarp = 0;
  for (int ip = 0; ip < npoin_; ++ip) nmarp += lpoin_[ip] = std::max(lpoin_[ip], 0);
  (Line() << " in hrefbxssflow: npoin,nmarp= " << npoin_ << nmarp).write();
  if (dbugf > 0) outmarkpts(&ndimn_, &npoin_, lpoin_, coor1_);
  const auto im = table(intmat_, nnode_);
  for (int ie = 1; ie <= nelem_; ++ie) {
    int low = 1;
    for (int k = 1; k <= 4; ++k) low = std::min(low, lpoin_[im(k, ie) - 1]);
    if (low == 0) h2noe_[ie - 1] = 0;
  }
}

// The columns of the body over the plane across the flow, the empty ones and those in the
// cone of a higher one dropped; false (after its message) when none is filled.
bool ShadowMarking::columns(Columns& c) {
  if (dbugf > 0)
    outmarkfac(&ndimn_, &nbfai_, &npoin_, &nface_, bface_, lface_, lremp_, lrem1_, coor1_);
  rmimxptslst(&ndimn_, &npoin_, &npbod_, lpbod_, coor1_, c.xminv, c.xmaxv);
  (Line() << " bounding box of body faces in transformed coords:").write();
  for (int k = 0; k < 3; ++k)
    std::printf("%s%s%s\n",
                k == 0   ? " xmin,xmax= "
                : k == 1 ? " ymin,ymax= "
                         : " zmin,zmax= ",
                f::E(c.xminv[k], 12, 4).c_str(), f::E(c.xmaxv[k], 12, 4).c_str());
  double rpmin = 0, rpmax = 0, rpave = 0;
  rmimxleptslst(&ndimn_, &npoin_, &npbod_, lpbod_, rplen_, &rpmin, &rpmax, &rpave);
  (Line() << " calling makebin2dp").write();
  const int mbins = kBins;
  makebin2dp(&mbins, &rpave, &c.nbinx, &c.nbiny, &c.nbins, c.xminv, c.xmaxv, c.xscal);
  (Line() << " calling mimxzbins").write();
  const double cfact = kWiden;
  mimxzbins(&ndimn_, &nbfai_, &npoin_, &nface_, &c.nbinx, &c.nbiny, &c.nbins, c.xminv, c.xscal,
            &cfact, c.lbins.data(), c.zbmin.data(), c.zbmax.data(), bface_, lface_, coor1_);
  const int nbin0 = c.nbins;
  for (int n = 1; n <= c.nbins; ++n) c.lbins[n - 1] = c.lbins[n - 1] == 1 ? n : 0;
  c.compact();
  (Line() << " after removal of empty bins: nbin0,nbins= " << nbin0 << c.nbins).write();
  if (c.nbins == 0) {
    (Line() << " in hrefbxssflow: no filled bins ==> error !").write();
    (Line() << " ==> exited with error").write();
    return false;
  }
  c.dump(1);
  print_extent(c.nbins, c.zbmax.data());
  (Line() << " ordering bins in descending z values").write();
  for (int i = 0; i < c.nbins; ++i) c.rwork[i] = -c.zbmax[i];
  std::vector<double> negated(c.rwork.begin(), c.rwork.begin() + c.nbins);
  std::vector<int> heap(c.nbins);
  rordv(&c.nbins, &c.nbins, negated.data(), c.order.data(), heap.data(), c.rwork.data());
  for (int i = 0; i < c.nbins; ++i) {
    c.work[i] = c.lbins[c.order[i] - 1];
    c.rwork[i] = -negated[c.order[i] - 1];
  }
  for (int i = 0; i < c.nbins; ++i) {
    c.lbins[i] = c.work[i];
    c.zbmax[i] = c.rwork[i];
  }
  (Line() << " after ordering bins in descending z values").write();
  print_extent(c.nbins, c.zbmax.data());
  c.dump(2);
  drop_shadowed(c);
  zmax_ = c.zbmax[0];
  (Line() << " ibmax= " << c.lbins[0]).write();
  (Line() << " zmax = " << zmax_).write();
  return true;
}

// A column inside the cone of a higher column adds nothing to the marked region.
void ShadowMarking::drop_shadowed(Columns& c) const {
  const double dxbin = 1 / c.xscal[0];
  for (int i = 0; i < c.nbins - 1; ++i) {
    if (c.lbins[i] == 0) continue;
    double ci[2];
    c.centre(i, ci);
    for (int k = i + 1; k < c.nbins; ++k) {
      if (c.lbins[k] == 0) continue;
      double ck[2];
      c.centre(k, ck);
      const double d2 = (ci[0] - ck[0]) * (ci[0] - ck[0]) + (ci[1] - ck[1]) * (ci[1] - ck[1]);
      const double r = std::max(0.0, c.zbmax[i] - dxbin - c.zbmax[k]) * alpha_;
      if (d2 < r * r) c.lbins[k] = 0;
    }
  }
  const int nbin0 = c.nbins;
  c.compact();
  (Line() << " after removing shadowed bins: nbin0,nbins= " << nbin0 << c.nbins).write();
  print_extent(c.nbins, c.zbmax.data());
  c.dump(3);
}

// Marks the listed points inside the cone of each column; the list is compacted once a fifth
// of it has been marked. Returns the count left unmarked.
int ShadowMarking::mark(const Columns& c, int nremp) {
  const auto x = table(static_cast<const double*>(coor1_), ndimn_);
  const double dxbin = 1 / c.xscal[0];
  int nmarp = 0;
  for (int b = 0; b < c.nbins && nremp > 0; ++b) {
    const double zb = dxbin + c.zbmax[b];
    double xy[2];
    c.centre(b, xy);
    for (int k = 0; k < nremp; ++k) {
      const int ip = lremp_[k];
      if (ip < 1) continue;
      const double dx = x(1, ip) - xy[0], dy = x(2, ip) - xy[1];
      const double r = std::max(0.0, zb - x(3, ip)) * alpha_;
      if (r * r > dx * dx + dy * dy) {
        lpoin_[ip - 1] = 1;
        lremp_[k] = 0;
        ++nmarp;
      }
    }
    if (nmarp >= nremp / 5) {
      const int nrem0 = nremp;
      nremp = 0;
      for (int k = 0; k < nrem0; ++k)
        if (lremp_[k] != 0) lremp_[nremp++] = lremp_[k];
      (Line() << " nrem0,nremp= " << nrem0 << nremp).write();
      nmarp = 0;
    }
  }
  return nremp;
}

}  // namespace

}  // namespace dravik::detail

namespace f = dravik::ffmt;
using Line = dravik::ffmt::List;

extern "C" {

void hrefbxssflow(const int* ndimn, const int* nnode, const int* nbfai, const int* neqns,
                  const int* npoin, const int* nface, const int* nelem, const int* bface,
                  const int* lfasu, const int* intmat, int* lpoin, int* lpbod, int* lremp,
                  int* lrem1, int* lface, const double* uchar, const double* coord,
                  const double* rplen, double* coor1, double* h2noe, const int* nsurf,
                  const int* bsurf) {
  dravik::run_entry([&] {
    dravik::detail::ShadowMarking(*ndimn, *nnode, *nbfai, *neqns, *npoin, *nface, *nelem, bface,
                                  lfasu, intmat, lpoin, lpbod, lremp, lrem1, lface, uchar, coord,
                                  rplen, coor1, h2noe, *nsurf, bsurf)
        .run();
  });
}

void trrotinfi(const int* /*neqns*/, const double* uchar, double* rmbef, double* elocb,
               double* rmaft) {
  double g1[3] = {uchar[1], uchar[2], uchar[3]};
  const double g1l = std::sqrt(g1[0] * g1[0] + g1[1] * g1[1] + g1[2] * g1[2]);
  if (g1l < 1.0e-12) {
    (Line() << " error in trrotinfi: g1l= " << g1l).write();
    (Line() << " ==> no proper velocity defined in char. state").write();
    (Line() << " ==> stopped").write();
    stop_vik();
  }
  for (double& g : g1) g /= g1l;
  double aux[3] = {0, 0, 0};
  aux[std::fabs(g1[0]) < 0.1 ? 0 : std::fabs(g1[1]) < 0.1 ? 1 : 2] = 1;
  double g2[3], g3[3];
  dravik::detail::cross(g1, aux, g2);
  dravik::detail::unit_floor(g2);
  dravik::detail::cross(g2, g1, g3);
  dravik::detail::unit_floor(g3);
  for (int k = 0; k < 3; ++k) {
    elocb[k] = g3[k];
    elocb[3 + k] = g2[k];
    elocb[6 + k] = g1[k];
    rmbef[k] = rmaft[k] = 0;
  }
  auto three = [](const char* label, const double* v, bool fixed) {
    std::string s = label;
    for (int k = 0; k < 3; ++k) s += fixed ? f::F(v[k], 9, 4) : f::E(v[k], 12, 4);
    std::printf("%s\n", s.c_str());
  };
  three(" rmbef= ", rmbef, false);
  for (int c = 0; c < 3; ++c) three(" elocb= ", elocb + 3 * c, true);
  three(" rmaft= ", rmaft, false);
}

void trrotcoor(const int* ndimn, const int* npoin, const double* rmbef, const double* elocb,
               const double* rmaft, const double* coord, double* coor1) {
  const auto x = dravik::table(coord, *ndimn);
  auto y = dravik::table(coor1, *ndimn);
  for (int ip = 1; ip <= *npoin; ++ip) {
    const double p[3] = {x(1, ip) + rmbef[0], x(2, ip) + rmbef[1], x(3, ip) + rmbef[2]};
    for (int c = 0; c < 3; ++c)
      y(c + 1, ip) =
          elocb[3 * c] * p[0] + elocb[3 * c + 1] * p[1] + elocb[3 * c + 2] * p[2] + rmaft[c];
  }
}

void markbodyfac(const int* /*nbfai*/, const int* /*npoin*/, const int* nface, const int* /*bface*/,
                 const int* lfasu, int* lface, const int* nsurf, const int* bsurf) {
  for (int fc = 0; fc < *nface; ++fc) {
    const int s = lfasu[fc];
    // A surface the table does not hold belongs to no body.
    lface[fc] = s >= 1 && s <= *nsurf && bsurf[4 * (s - 1) + 2] > 0 ? 1 : 0;
  }
}

void gtmrkfacpnts(const int* nbfai, const int* npoin, const int* nface, int* npmfa,
                  const int* bface, const int* lface, int* lpoin, int* lpmfa) {
  const auto bf = dravik::table(bface, *nbfai);
  for (int ip = 0; ip < *npoin; ++ip) lpoin[ip] = 0;
  for (int fc = 1; fc <= *nface; ++fc)
    if (lface[fc - 1] == 1)
      for (int j = 1; j <= 3; ++j) lpoin[bf(j, fc) - 1] = 1;
  *npmfa = 0;
  for (int ip = 1; ip <= *npoin; ++ip)
    if (lpoin[ip - 1] == 1) lpmfa[(*npmfa)++] = ip;
  (Line() << " exiting gtmrkfacpnts: npoin,npmfa= " << *npoin << *npmfa).write();
}

}  // extern "C"
