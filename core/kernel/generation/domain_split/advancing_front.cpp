// Advancing-front split of a tetrahedral mesh into sub-domains of work proportional to their
// processing power, with target corrections and up to five seeds.
#include <algorithm>
#include <cmath>
#include <cstdio>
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

// The mesh as the split reads it.
struct SplitMesh {
  int nnode, nelem, npoin;
  DynTable<const int> intmat;
  Vec<const int> esup1, esup2;
  Vec<const double> wrkel, ppdom;
};

class AdvancingFrontSplit {
 public:
  AdvancingFrontSplit(int io, const SplitMesh& m, Vec<int> lelem, Vec<int> lpoin)
      : io_(io), m_(m), lelem_(lelem), lpoin_(lpoin) {}

  // Returns false when no element is free (lelem untouched).
  bool run(int& ndomn, int& ndobl, int& nelbl);

 private:
  enum class Step { Closed, RowDone };
  enum class Try { Success, TooFew, TooMany, Abandon };

  void log(const std::string& s) { unit_write(io_, s); }
  void both(const std::string& s) { unit_write_both(io_, s); }
  // First vertex from ipoi0 whose elements are both free and pre-assigned, or 0.
  int border_seed(int ipoi0) const;
  Try one_try(int ipoi0, int ntry);
  Step grow_from(int p);
  void close_record();
  bool restart_front();
  // Target corrections; false on an oscillation.
  bool increase(int ntry);
  bool decrease();

  int io_;
  SplitMesh m_;
  Vec<int> lelem_, lpoin_;
  int ndobl_ = 0, nelbl_ = 0, ndom0_ = 0, idomn_ = 0;
  int neavd_ = 0, nedom_ = 0, start_ = 0, nedo1_ = 0, last_change_ = 0;
  double wkavd_ = 0, wktot_ = 0, wkebl_ = 0, wkdom_ = 0, wkdo1_ = 0;
  std::vector<int> front_;  // front list from index 0; repeats are harmless
  size_t pos_ = 0;          // current position in the front
};

int AdvancingFrontSplit::border_seed(int ipoi0) const {
  for (int p = ipoi0; p <= m_.npoin; p++) {
    bool free = false, taken = false;
    for (int j = m_.esup2(p) + 1; j <= m_.esup2(p + 1); j++) {
      (lelem_(m_.esup1(j)) == 0 ? free : taken) = true;
    }
    if (free && taken) return p;
  }
  return 0;
}

// Takes the free elements around p in row order; the sub-domain closes at the element whose
// work reaches its target (an element is needed first), leaving p open.
AdvancingFrontSplit::Step AdvancingFrontSplit::grow_from(int p) {
  for (int j = m_.esup2(p) + 1; j <= m_.esup2(p + 1); j++) {
    const int e = m_.esup1(j);
    if (lelem_(e) == 0) {
      nedom_++;
      wkdom_ += m_.wrkel(e);
      lelem_(e) = idomn_;
      for (int k = 1; k <= m_.nnode; k++) {
        const int v = m_.intmat(k, e);
        if (lpoin_(v) == 0) front_.push_back(v), lpoin_(v) = 1;
      }
    }
    if (wkdom_ >= wkdo1_ && nedom_ > start_) return Step::Closed;
  }
  lpoin_(p) = -1;
  return wkdom_ >= wkdo1_ && nedom_ > start_ ? Step::Closed : Step::RowDone;
}

// Compacts the front to its open vertices and grows from its first one, or from the free
// vertex of smallest number; false when no vertex is left.
bool AdvancingFrontSplit::restart_front() {
  size_t n = 0;
  for (const int v : front_)
    if (lpoin_(v) != -1) front_[n++] = v, lpoin_(v) = 0;
  front_.resize(n);
  if (n > 0) {
    pos_ = n - 1;
    return true;
  }
  for (int v = 1; v <= m_.npoin; v++)
    if (lpoin_(v) == 0) {
      front_.push_back(v);
      pos_ = 0;
      return true;
    }
  return false;
}

void AdvancingFrontSplit::close_record() {
  both(" ndomn/nedom/npdom/wkdom=" + I(idomn_, 8) + I(nedom_, 10) +
       I(static_cast<long long>(front_.size()), 10) + E(wkdom_, 12, 4));
}

AdvancingFrontSplit::Try AdvancingFrontSplit::one_try(int ipoi0, int ntry) {
  for (int p = 1; p <= m_.npoin; p++) lpoin_(p) = -1;
  for (int e = 1; e <= m_.nelem; e++) {
    if (lelem_(e) != 0 && lelem_(e) <= ndobl_) continue;
    lelem_(e) = 0;
    for (int k = 1; k <= m_.nnode; k++) lpoin_(m_.intmat(k, e)) = 0;
  }
  idomn_ = ndobl_ + 1;
  nedom_ = start_ = nelbl_;
  wkdom_ = wkebl_;
  nedo1_ = nedom_ + neavd_;
  wkdo1_ = wkdom_ + wkavd_ * m_.ppdom(idomn_);
  both(" ndomn,nedo1,wkdom,wkdo1= " + I(idomn_, 10) + I(nedo1_, 10) + E(wkdom_, 12, 4) +
       E(wkdo1_, 12, 4));
  front_.assign(1, ipoi0);
  lpoin_(ipoi0) = 1;
  pos_ = 0;
  int current = ipoi0;
  bool ended = false;
  while (!ended) {
    Step step = grow_from(current);
    bool restart = false;
    if (step == Step::Closed) {
      close_record();
      start_ = nedom_;
      if (nedom_ == m_.nelem) break;
      idomn_++;
      if (idomn_ > ndom0_) break;
      nedo1_ = std::min(nedom_ + neavd_, m_.nelem);
      wkdo1_ = std::min(wkdom_ + wkavd_ * m_.ppdom(idomn_), wktot_);
      log(" nedo1,wkdo1=" + I(nedo1_, 10) + E(wkdo1_, 12, 4));
      restart = true;
    } else {
      size_t next = pos_ + 1;
      while (next < front_.size() && lpoin_(front_[next]) != 1) next++;
      if (next < front_.size()) {
        pos_ = next;
        current = front_[next];
      } else {
        restart = true;
      }
    }
    if (restart) {
      if (restart_front()) {
        current = front_[0];
      } else {
        log((List() << " no points left ==> exiting with:").str());
        log((List() << " ndomn/nedom/npdom/wkdom=" << idomn_ << nedom_
                    << static_cast<int>(front_.size()) << wkdom_)
                .str());
        ended = true;
      }
    }
  }
  log(" nelem,nedom=" + I(m_.nelem, 10) + I(nedom_, 10));
  log(" ndomn,ntry =" + I(idomn_, 10) + I(ntry, 10));
  if (ntry > 20) return Try::Abandon;
  if (idomn_ == ndom0_) return Try::Success;
  return idomn_ < ndom0_ ? Try::TooFew : Try::TooMany;
}

bool AdvancingFrontSplit::increase(int ntry) {
  int d = static_cast<int>(static_cast<double>(m_.nelem - nedom_) / ndom0_);
  if (d <= 0) d = 1;
  const int old_n = neavd_;
  const double old_w = wkavd_;
  neavd_ += d;
  wkavd_ += std::max(1.0, (wktot_ - wkdom_) / ndom0_);
  if (ntry > 1 && d == -last_change_) return false;
  last_change_ = d;
  log((List() << " run out of domains").str());
  log((List() << " ==> increased neavd to neavd=" << neavd_).str());
  log((List() << "                old value was=" << old_n).str());
  log((List() << " ==> increased wkavd to wkavd=" << wkavd_).str());
  log((List() << "                old value was=" << old_w).str());
  return true;
}

bool AdvancingFrontSplit::decrease() {
  const int old_n = neavd_;
  const double old_w = wkavd_;
  neavd_ = std::min(neavd_ - 1, static_cast<int>(static_cast<double>(neavd_) * idomn_ / ndom0_));
  wkavd_ = std::min(wkavd_ - 1.0, idomn_ * wkavd_ / ndom0_);
  const int d = neavd_ - old_n;
  if (d == -last_change_) return false;
  last_change_ = d;
  log((List() << " to few domains").str());
  log((List() << " ==> decreased neavd to neavd=" << neavd_).str());
  log((List() << "                old value was=" << old_n).str());
  log((List() << " ==> decreased wkavd to wkavd=" << wkavd_).str());
  log((List() << "                old value was=" << old_w).str());
  return true;
}

bool AdvancingFrontSplit::run(int& ndomn, int& ndobl, int& nelbl) {
  wktot_ = 0;
  for (int e = 1; e <= m_.nelem; e++) {
    wktot_ += m_.wrkel(e);
    if (lelem_(e) == 0) continue;
    nelbl_++;
    ndobl_ = std::max(ndobl_, lelem_(e));
    wkebl_ += m_.wrkel(e);
  }
  ndobl = ndobl_;
  nelbl = nelbl_;
  (List() << " wktot = " << wktot_).write(stdout);
  if (nelbl_ == m_.nelem) {
    log(" WARNING: in spl_advfr: no free elements left");
    log("          ==> all elements assigned to linelets ?");
    log("          ==> exited");
    return false;
  }
  if (ndomn <= ndobl_) {
    fprintf(stderr,
            "  ## ERROR: spl_advfr: %d sub-domains requested, no more than the %d reserved ones\n",
            ndomn, ndobl_);
    raise_exit(DRAVIK_EXIT_USAGE);
  }
  log(" nr. of linelet/bl domains : ndobl= " + I(ndobl_, 10));
  log(" nr. of linelet/bl elements: nelbl= " + I(nelbl_, 10));
  log(" total  linelet/bl work    : wkebl= " + E(wkebl_, 12, 4));
  const int n = ndomn - ndobl_;
  neavd_ = std::max((m_.nelem - nelbl_) / n + 1, 10);
  wkavd_ = (wktot_ - wkebl_) / n;
  log(" neavd= " + I(neavd_, 10));
  log(" wkavd= " + E(wkavd_, 12, 4));
  double cppdo = 0;
  for (int d = ndobl_ + 1; d <= ndomn; d++) cppdo += m_.ppdom(d);
  wkavd_ = (wktot_ - wkebl_) / std::max(1.0, cppdo);
  log(" after taking processor-power into consideration:");
  log(" cppdo,wkavd= " + E(cppdo, 12, 4) + E(wkavd_, 12, 4));
  wktot_ = wkebl_;
  for (int d = ndobl_ + 1; d <= ndomn; d++) wktot_ += wkavd_ * m_.ppdom(d);
  log(" after re-adding: wktot= " + E(wktot_, 12, 4));
  ndom0_ = ndomn;

  bool success = false;
  for (int istap = 1; istap <= 5 && !success; istap++) {
    (List() << " istap " << istap).write(stdout);
    int ipoi0 = std::clamp(static_cast<int>((static_cast<long long>(istap - 1) * m_.npoin) / 5 + 1),
                           1, m_.npoin);
    last_change_ = 0;
    if (ndobl_ != 0) {
      const int p = border_seed(ipoi0);
      if (p == 0) {
        both((List() << " could not find a starting point between").str());
        both((List() << " ipoi0,npoin=" << ipoi0 << m_.npoin).str());
        continue;
      }
      ipoi0 = p;
    }
    both((List() << " starting with ipoi0= " << ipoi0).str());
    for (int ntry = 1;; ntry++) {
      both((List() << " ntry= " << ntry).str());
      const Try t = one_try(ipoi0, ntry);
      if (t == Try::Abandon) break;
      if (t == Try::Success) {
        success = true;
        break;
      }
      if (!(t == Try::TooFew ? decrease() : increase(ntry))) {
        log((List() << " could not complete a valid subdivision").str());
        log((List() << " ==> jumped to next starting point").str());
        break;
      }
    }
  }
  if (!success) {
    log((List() << " error in spl_advfr: could not find a valid split").str());
    log((List() << " ==> stopped").str());
    fflush(unit_stream(io_));
    fprintf(stderr, "  ## ERROR: spl_advfr: no valid split into %d sub-domains\n", ndom0_);
    raise_exit(DRAVIK_EXIT_ERROR);
  }
  int unassigned = 0;
  for (int e = 1; e <= m_.nelem; e++) unassigned += lelem_(e) == 0;
  if (unassigned > 0) {
    log((List() << " error in spl_advfr:").str());
    log((List() << " nr. of elements with unassigned domain= " << unassigned).str());
    log((List() << " ==> stopped").str());
    fflush(unit_stream(io_));
    fprintf(stderr, "  ## ERROR: spl_advfr: %d elements without a sub-domain\n", unassigned);
    raise_exit(DRAVIK_EXIT_ERROR);
  }
  ndomn = ndom0_;
  return true;
}

}  // namespace

}  // namespace dravik::detail

extern "C" {

void spl_advfr(const int* io, const int*, const int* nnode, const int*, const int*,
               const int* nelem, const int* npoin, const int*, const int*, const int* intmat,
               const int* esup1, const int* esup2, int* lelem, int* lpoin, int*, const int*,
               int* ndomn, int* ndobl, int* nelbl, const double* ppdom, const double*,
               const double* wrkel, const int*) {
  using namespace dravik;
  const detail::SplitMesh mesh{.nnode = *nnode,
                               .nelem = *nelem,
                               .npoin = *npoin,
                               .intmat = table(intmat, *nnode),
                               .esup1 = vec(esup1),
                               .esup2 = vec(esup2),
                               .wrkel = vec(wrkel),
                               .ppdom = vec(ppdom)};
  run_entry([&] {
    detail::AdvancingFrontSplit split(*io, mesh, vec(lelem), vec(lpoin));
    split.run(*ndomn, *ndobl, *nelbl);
    fflush(detail::unit_stream(*io));
  });
}

void kr_splitmesh(const int64_t*, const int*, const int*, const int*, const int*, const int*,
                  const int*, const int*, const int*, const int*, const int*, const int*,
                  const int*, const double*, const int*, const int*, const double*, const int*,
                  const int*, const int*, const int*, const int*, const int*, const int*,
                  const int*, const int*, const double*, const int*, const int*, const int*,
                  const int*, const int*, const int*, const int*, int*) {}

}  // extern "C"
