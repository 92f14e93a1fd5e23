// Balance of sub-domain works by moving elements across interfaces, and the clean-up of single
// elements surrounded by another sub-domain.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/generation/domain_split/domain_split.h"
#include "core/kernel/generation/domain_split/log_units.h"

namespace dravik::detail {

namespace {

using ffmt::E;
using ffmt::I;
using ffmt::List;

// Vertices of face i of an element (local numbers): tetrahedra all three, triangles the first two.
constexpr int kFaceVertex[4][3] = {{2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}};

// Writes a title record, then the values ten to a line.
template <class Fmt>
void write_table(int io, const std::string& title, int n, Fmt&& fmt) {
  unit_write(io, title);
  std::string line;
  for (int d = 1; d <= n; d++) {
    line += fmt(d);
    if (d % 10 == 0 || d == n) unit_write(io, line), line.clear();
  }
}

// The target of an element from its foreign neighbour domains (one entry per face) and its
// boundary faces; 0 for no move.
int cleanup_target(int nnode, const int* f, int l, int b) {
  if (nnode == 3) {
    if (l == 1) return b == 2 ? f[0] : 0;
    if (l == 2) return f[0] == f[1] ? f[0] : 0;
    if (l == 3) return f[1] == f[2] ? f[1] : f[0];
    return 0;
  }
  switch (l) {
    case 1:
      return b == 3 ? f[0] : 0;
    case 2:
      return f[0] == f[1] && b == 2 ? f[0] : 0;
    case 3:
      if (f[0] == f[1] || f[0] == f[2]) return f[0];
      return f[1] == f[2] ? f[1] : 0;
    case 4:
      for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 4; j++)
          if (f[i] == f[j]) return f[i];
      return f[3];
    default:
      return 0;
  }
}

struct BalanceArrays {
  int nnode, nelem, npoin, ndomn, ndobl;
  DynTable<const int> intmat, esuel;
  Vec<const int> esup1, esup2;
  Vec<const double> wrkel, ppdom;
  Vec<int> domel, ldomn, lpoin, lflue, lfemx, leord, lhele;
  Vec<double> wdomn, wddom;
};

// One sweep of the clean-up; the number of elements moved.
int cleanup_sweep(const BalanceArrays& a) {
  int moved = 0;
  for (int e = 1; e <= a.nelem; e++) {
    const int d = a.domel(e);
    if (d <= a.ndobl || a.ldomn(d) <= a.nnode) continue;
    int foreign[4], l = 0, b = 0;
    bool fixed = false;
    for (int j = 1; j <= a.nnode; j++) {
      const int n = a.esuel(j, e);
      if (n <= 0) {
        b++;
      } else if (a.domel(n) <= a.ndobl) {
        fixed = true;
      } else if (a.domel(n) != d) {
        foreign[l++] = a.domel(n);
      }
    }
    if (fixed) continue;
    const int t = cleanup_target(a.nnode, foreign, l, b);
    if (t == 0) continue;
    a.domel(e) = t;
    a.ldomn(t) += 1, a.wdomn(t) += a.wrkel(e);
    a.ldomn(d) -= 1, a.wdomn(d) -= a.wrkel(e);
    moved++;
  }
  return moved;
}

// The clean-up: two sweeps, moves taking effect at once; the moves of the second.
int cleanup(const BalanceArrays& a) {
  cleanup_sweep(a);
  return cleanup_sweep(a);
}

class BalanceOptimiser {
 public:
  BalanceOptimiser(int io, const BalanceArrays& a) : io_(io), a_(a) {}
  void run(int nnehi, int& icmplt, int& iiter);

 private:
  void log(const std::string& s) { unit_write(io_, s); }
  void setup(int nnehi);
  void priorities();
  void order();
  int moves();

  int io_;
  BalanceArrays a_;
  int neavd_ = 0, nmigv_ = 0, nmagv_ = 0, ivari_ = 0;
  double wkavd_ = 0, wmigv_ = 0, wmagv_ = 0;
};

void BalanceOptimiser::setup(int nnehi) {
  const int c = a_.nnode == 3 ? 2 : 4;
  const int nfv = a_.nnode - 1;
  for (int p = 1; p <= a_.npoin; p++) a_.lpoin(p) = 0;
  for (int e = 1; e <= a_.nelem; e++)
    for (int j = 1; j <= a_.nnode; j++)
      if (a_.esuel(j, e) < 1)
        for (int k = 0; k < nfv; k++) a_.lpoin(a_.intmat(kFaceVertex[j - 1][k], e)) = 1;
  double wemin = a_.nelem > 0 ? a_.wrkel(1) : 0, wemax = wemin;
  for (int e = 1; e <= a_.nelem; e++)
    wemin = std::min(wemin, a_.wrkel(e)), wemax = std::max(wemax, a_.wrkel(e));
  ivari_ = wemax - wemin >= 100.0 ? 1 : 0;
  log((List() << " in optisubd: wemin,wemax= " << wemin << wemax).str());
  log((List() << " ivari= " << ivari_).str());
  log((List() << " ivari=0 ==> usual").str());
  log((List() << " ivari=1 ==> difficult").str());
  for (int d = 1; d <= a_.ndomn; d++) a_.wddom(d) = 0, a_.ldomn(d) = 0, a_.wdomn(d) = 0;
  for (int e = 1; e <= a_.nelem; e++) {
    const int d = a_.domel(e);
    a_.ldomn(d) += 1, a_.wdomn(d) += a_.wrkel(e);
    if (nnehi != 1) continue;
    // Interfaces cost their sub-domain extra work.
    for (int j = 1; j <= a_.nnode; j++) {
      const int f = a_.esuel(j, e);
      if (f > 0 && a_.domel(f) > d) a_.ldomn(d) += c, a_.wdomn(d) += c * a_.wrkel(e);
    }
  }
  auto real = [&](int d) { return E(a_.wdomn(d), 12, 4); };
  write_table(io_, " wdomn= ", a_.ndomn, real);
  long long netot = 0;
  double wktot = 0;
  for (int d = a_.ndobl + 1; d <= a_.ndomn; d++) {
    a_.wdomn(d) /= a_.ppdom(d);
    netot += a_.ldomn(d), wktot += a_.wdomn(d);
  }
  log(" after considering compute-power factor:");
  log((List() << " nelem,netot,wktot=" << a_.nelem << netot << wktot).str());
  write_table(io_, " wdomn= ", a_.ndomn, real);
  const int n = a_.ndomn - a_.ndobl;
  wkavd_ = wktot / n;
  neavd_ = static_cast<int>(netot / n);
  const int sq = static_cast<int>(std::sqrt(static_cast<double>(neavd_)));
  nmigv_ = std::max(2, neavd_ - sq), nmagv_ = neavd_ + sq;
  wmigv_ = std::max(2.0, wkavd_ - std::sqrt(wkavd_)), wmagv_ = wkavd_ + std::sqrt(wkavd_);
}

// Each element on an interface: the largest work difference to a neighbouring sub-domain
// (negative when the neighbour is heavier), then the vertex of that face with the fewest
// foreign elements around it.
void BalanceOptimiser::priorities() {
  for (int e = 1; e <= a_.nelem; e++) a_.lflue(e) = 0, a_.lfemx(e) = 0;
  for (int e = 1; e <= a_.nelem; e++) {
    const int d = a_.domel(e);
    for (int j = 1; j <= a_.nnode; j++) {
      const int f = a_.esuel(j, e);
      if (f <= 0 || a_.domel(f) == d) continue;
      const double diff = a_.wdomn(d) - a_.wdomn(a_.domel(f));
      if (std::fabs(diff) > std::abs(a_.lflue(e)))
        a_.lflue(e) = static_cast<int>(diff), a_.lfemx(e) = j;
    }
  }
  int ntrel = 0;
  for (int e = 1; e <= a_.nelem; e++)
    if (a_.lflue(e) != 0) a_.lhele(++ntrel) = e;
  log((List() << " after icmpresp: nelem,ntrel= " << a_.nelem << ntrel).str());
  const int nfv = a_.nnode - 1;
  for (int i = 1; i <= ntrel; i++) {
    const int e = a_.lhele(i), d = a_.domel(e), face = a_.lfemx(e);
    int best = 0, bestCount = 0, last = 0;
    for (int k = 0; k < nfv; k++) {
      const int v = a_.intmat(kFaceVertex[face - 1][k], e);
      int count = 0;
      for (int r = a_.esup2(v) + 1; r <= a_.esup2(v + 1); r++) count += a_.domel(a_.esup1(r)) != d;
      if (a_.lpoin(v) != 0) count *= 2;
      if (k == 0 || count < bestCount) best = v, bestCount = count;
      last = count;
    }
    a_.lfemx(e) = best;
    a_.lflue(e) += last;
  }
}

// Elements by increasing priority, equal priorities in element order (counting sort).
void BalanceOptimiser::order() {
  int nfmin = 0, nfmax = 0;
  for (int kpass = 1;; kpass++) {
    nfmin = nfmax = a_.lflue(1);
    for (int e = 1; e <= a_.nelem; e++)
      nfmin = std::min(nfmin, a_.lflue(e)), nfmax = std::max(nfmax, a_.lflue(e));
    log((List() << " nfmin,nfmax (1)=" << nfmin << nfmax).str());
    if (nfmin >= 1) {
      log((List() << " error, nfmin=" << nfmin).str());
      fflush(unit_stream(io_));
      fprintf(stderr, "  ## ERROR: optisubd: no element without priority (smallest %d)\n", nfmin);
      raise_exit(DRAVIK_EXIT_ERROR);
    }
    if (static_cast<long long>(nfmax) - nfmin + 2 < a_.nelem) break;
    if (kpass == 3) {
      log((List() << " error in sub optisubd, kpass= " << kpass).str());
      log((List() << " nfmin,nfmax,nelem=" << nfmin << nfmax << a_.nelem).str());
      log((List() << " ==> stopped").str());
      fflush(unit_stream(io_));
      fprintf(stderr, "  ## ERROR: optisubd: priorities %d..%d do not fit %d elements\n", nfmin,
              nfmax, a_.nelem);
      raise_exit(DRAVIK_EXIT_ERROR);
    }
    // Symmetric bounds whose range fits the element count, odd or even.
    const int lim = (a_.nelem - 3) / 2;
    for (int e = 1; e <= a_.nelem; e++) a_.lflue(e) = std::clamp(a_.lflue(e), -lim, lim);
  }
  std::vector<int> start(static_cast<size_t>(nfmax - nfmin) + 2, 0);
  for (int e = 1; e <= a_.nelem; e++) start[a_.lflue(e) - nfmin + 1]++;
  for (size_t k = 1; k < start.size(); k++) start[k] += start[k - 1];
  for (int e = 1; e <= a_.nelem; e++) a_.leord(++start[a_.lflue(e) - nfmin]) = e;
}

int BalanceOptimiser::moves() {
  int nswi1 = 0;
  for (int i = 1; i <= a_.nelem; i++) {
    const int e = a_.leord(i);
    if (a_.lfemx(e) == 0 || (ivari_ == 0 && a_.lflue(e) >= 10)) break;
    const int d = a_.domel(e);
    if (d <= a_.ndobl || a_.wdomn(d) >= wmagv_) continue;
    const int v = a_.lfemx(e);
    for (int r = a_.esup2(v) + 1; r <= a_.esup2(v + 1) && a_.wdomn(d) < wmagv_; r++) {
      const int g = a_.esup1(r), dg = a_.domel(g);
      if (dg == d || dg <= a_.ndobl || a_.wdomn(dg) <= wmigv_) continue;
      a_.ldomn(d) += 1, a_.wdomn(d) += a_.wrkel(g);
      a_.ldomn(dg) -= 1, a_.wdomn(dg) -= a_.wrkel(g);
      a_.domel(g) = d;
      a_.lflue(g) = 0, a_.lflue(e) = 0;
      nswi1++;
    }
  }
  return nswi1;
}

void BalanceOptimiser::run(int nnehi, int& icmplt, int& iiter) {
  icmplt = 0, iiter = 0;
  setup(nnehi);
  int ipps2 = 0;
  const int n = a_.ndomn - a_.ndobl;
  for (int ipass = 1; ipass <= 6; ipass++) {
    int nemin = 0, nemax = 0;
    long long nesum = 0;
    double wkmin = 0, wkmax = 0, wksum = 0;
    for (int d = a_.ndobl + 1; d <= a_.ndomn; d++) {
      const int dn = a_.ldomn(d) - neavd_;
      const double dw = a_.wdomn(d) - wkavd_;
      nemin = std::min(nemin, dn), nemax = std::max(nemax, dn), nesum += std::abs(dn);
      wkmin = std::min(wkmin, dw), wkmax = std::max(wkmax, dw), wksum += std::fabs(dw);
    }
    log(" subdivision statistics:");
    log(" desired number of elements       neavd=" + I(neavd_, 12));
    log(" minimum number of elements nemin-neavd=" + I(nemin, 12));
    log(" maximum number of elements nemax-neavd=" + I(nemax, 12));
    log("                    average discrepancy=" + I(nesum / n, 12));
    log(" desired work                     wkavd=" + E(wkavd_, 12, 4));
    log(" minimum work               wkmin-wkavd=" + E(wkmin, 12, 4));
    log(" maximum work               wkmax-wkavd=" + E(wkmax, 12, 4));
    log("                    average discrepancy=" + E(wksum / n, 12, 4));
    if (wkmin == 0 && wkmax > 1.0) {
      wkavd_ += 1.0;
      continue;
    }
    if (wkmin < 0 && wkmax == 0) {
      wkavd_ -= 1.0;
      continue;
    }
    const int anmin = std::abs(nemin), anmax = std::abs(nemax);
    const double awmin = std::fabs(wkmin), awmax = std::fabs(wkmax);
    const double worst = std::max(awmin, awmax);
    const double rfmax =
        (a_.ndomn < 32 && ipass < 2 * a_.ndomn ? worst : std::max(wksum / n, awmax)) / wkavd_;
    if (rfmax < 0.02 || worst <= 7.0) {
      log((List() << " nemin-neavd=" << anmin).str());
      log((List() << " nemax-neavd=" << anmax).str());
      log((List() << " wkmin-wkavd=" << awmin).str());
      log((List() << " wkmax-wkavd=" << awmax).str());
      log((List() << " ==> less than tolerance").str());
      if (ipps2 == 0 && ipass > 1) {
        icmplt = 1;
        log((List() << " ==> exited").str());
        break;
      }
      log((List() << " but ipps2,ipass= " << ipps2 << ipass).str());
      log((List() << " ==> did not exit").str());
    } else {
      log((List() << " rfmax,toler= " << rfmax << 0.02).str());
      log((List() << " wkmin,wkmax= " << awmin << awmax).str());
    }
    iiter++;
    log(" iiter= " + I(iiter, 10) + " iemin,iemax= " + I(neavd_ + nemin, 12) +
        I(neavd_ + nemax, 12));
    log(std::string(13, ' ') + " vkmin,vkmax= " + E(wkavd_ + wkmin, 12, 4) +
        E(wkavd_ + wkmax, 12, 4));
    const int nd = std::max({anmin, anmax, 10});
    nmigv_ = std::max(nmigv_, neavd_ - nd / 2), nmagv_ = std::min(nmagv_, neavd_ + nd / 2);
    const double wd = std::max({awmin, awmax, 10.0});
    wmigv_ = std::max(wmigv_, wkavd_ - wd / 2), wmagv_ = std::min(wmagv_, wkavd_ + wd / 2);
    log(" nmigv,nmagv,neavd=" + I(nmigv_, 12) + I(nmagv_, 12) + I(neavd_, 12));
    log(" wmigv,wmagv,wkavd=" + E(wmigv_, 12, 4) + E(wmagv_, 12, 4) + E(wkavd_, 12, 4));
    priorities();
    order();
    const int nswi1 = moves();
    log((List() << " ipass,nswi1=" << ipass << nswi1).str());
    if (++ipps2 == 2) {
      ipps2 = 0;
      const int nswi2 = cleanup(a_);
      log((List() << " ipass,nswi2=" << ipass << nswi2).str());
      if (nswi1 == 0 && nswi2 == 0) break;
    }
  }
  write_table(io_, " ldomn=", a_.ndomn, [&](int d) { return I(a_.ldomn(d), 12); });
  write_table(io_, " wdomn=", a_.ndomn, [&](int d) { return E(a_.wdomn(d), 12, 4); });
}

}  // namespace

}  // namespace dravik::detail

extern "C" {

void optisubd(const int* io, const int* nnode, const int*, const int* nelem, const int*,
              const int* npoin, const int*, const int* ndomn, const int* esup1, const int* esup2,
              const int* intmat, const int* esuel, const double* wrkel, int* domel, int* ldomn,
              const int* ndobl, const int*, int* icmplt, int* iiter, int* lpoin, int* lflue,
              int* lfemx, int* leord, int* lhele, const int* nnehi, double* wdomn,
              const double* ppdom, double* wddom) {
  using namespace dravik;
  detail::check_assignment("optisubd", *ndomn, *ndobl, *nelem, domel);
  for (int d = *ndobl + 1; d <= *ndomn; d++)
    if (!(ppdom[d - 1] > 0)) {
      fprintf(stderr, "  ## ERROR: optisubd: sub-domain %d has processing power %g\n", d,
              ppdom[d - 1]);
      raise_exit(DRAVIK_EXIT_USAGE);
    }
  const detail::BalanceArrays a{.nnode = *nnode,
                                .nelem = *nelem,
                                .npoin = *npoin,
                                .ndomn = *ndomn,
                                .ndobl = *ndobl,
                                .intmat = table(intmat, *nnode),
                                .esuel = table(esuel, *nnode),
                                .esup1 = vec(esup1),
                                .esup2 = vec(esup2),
                                .wrkel = vec(wrkel),
                                .ppdom = vec(ppdom),
                                .domel = vec(domel),
                                .ldomn = vec(ldomn),
                                .lpoin = vec(lpoin),
                                .lflue = vec(lflue),
                                .lfemx = vec(lfemx),
                                .leord = vec(leord),
                                .lhele = vec(lhele),
                                .wdomn = vec(wdomn),
                                .wddom = vec(wddom)};
  run_entry([&] {
    detail::BalanceOptimiser(*io, a).run(*nnehi, *icmplt, *iiter);
    fflush(detail::unit_stream(*io));
  });
}

void spl_cleansbd(const int* nnode, const int*, const int* nelem, const int*, const int* ndobl,
                  const int* esuel, int* domel, const double* wrkel, int* ldomn, double* wdomn,
                  int* nswit) {
  using namespace dravik;
  detail::BalanceArrays a{};
  a.nnode = *nnode, a.nelem = *nelem, a.ndobl = *ndobl;
  a.esuel = table(esuel, *nnode);
  a.domel = vec(domel), a.wrkel = vec(wrkel), a.ldomn = vec(ldomn), a.wdomn = vec(wdomn);
  *nswit = detail::cleanup(a);
}

}  // extern "C"
