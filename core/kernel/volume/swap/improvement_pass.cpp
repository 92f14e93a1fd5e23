#include "core/kernel/volume/swap/improvement_pass.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/search/adjacency.h"
#include "core/kernel/services/search/heaps.h"
#include "core/kernel/volume/swap/candidate_quality.h"
#include "core/kernel/volume/swap/iso_swap.h"
#include "core/kernel/volume/swap/swap_detail.h"

namespace {

using dravik::detail::say;
namespace ffmt = dravik::ffmt;

constexpr int kBatch = 1024;
constexpr int kPasses = 20;
constexpr int kMargin = 250;
// A cut link: no element beyond, and none to be made there.
constexpr int kCut = -1;

struct BatchWork : dravik::WorkUse<int> {
  static constexpr char name[] = "SWAP TEST BATCH";
};

// The candidate threshold of the measure; an undefined one ends the run.
double candidate_threshold(int icrit) {
  switch (icrit) {
    case 1:
      return 8.0;
    case 2:
      return -0.1;
    case 3:
    case 4:
      return -1.1;
    default:
      (say(" error in isoimprswp: icrit= ") << icrit).write();
      say(" undefined ==> stopped").write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
}

void score_all(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
               const int* nelem, int icrit, const int* intmat, const double* coord,
               const double* unggp, double* volel, double* quael) {
  if (icrit == 1) {
    isoquaelet(ndimn, nnode, nungg, npoin, nelem, intmat, coord, unggp, volel, quael);
  } else if (icrit == 2) {
    isoqccelet(ndimn, nnode, nungg, npoin, nelem, intmat, coord, unggp, volel, quael);
  } else {
    const int imimx = icrit == 3 ? 1 : 2;
    isoqmmelet(ndimn, nnode, nungg, npoin, nelem, &imimx, intmat, coord, unggp, volel, quael);
  }
}

bool candidate(const int* intmat, int nnode, const int* leswp, const double* quael, double quchk,
               int ie) {
  return intmat[nnode * (ie - 1)] != 0 && leswp[ie - 1] > 0 && quael[ie - 1] >= quchk;
}

void flush_stdout() {
  const int six = 6;
  myflush(&six);
}

}  // namespace

extern "C" {

void avoiswprpf(const int* nnode, const int*, const int*, const int*, const int*, const int* nrepf,
                const int* intmat, const int* esup1, const int* esup2, int* esuel,
                const int* brepf) {
  if (*nrepf < 1) return;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const auto bf = dravik::table(brepf, *nnode);
  int nrest = 0;
  for (int f = 1; f <= *nrepf; ++f) {
    const int a = bf(1, f), b = bf(2, f), c = bf(3, f);
    for (int l = esup2[a - 1] + 1; l <= esup2[a]; ++l) {
      const int ie = esup1[l - 1];
      for (int k = 1; k <= 4; ++k) {
        if (ev(k, ie) < 1) continue;
        int hit = 0;
        for (int v : dravik::kernel::lnofa[k - 1]) {
          const int p = im(v, ie);
          hit += p == a || p == b || p == c;
        }
        if (hit != 3) continue;
        ev(k, ie) = kCut;
        ++nrest;
      }
    }
  }
  std::printf(" in avoiswprpf: nrepf,nrest= %s%s\n", ffmt::I(*nrepf, 10).c_str(),
              ffmt::I(nrest, 10).c_str());
  flush_stdout();
}

void isoimprswpt(const int* ndimn, const int* nnode, const int* nungg, const int* isswp,
                 const int* icrit, const int* melem, int* nelem, const int* npoin, const int* netst,
                 int* intmat, int* esuel, int* leswp, int* letst, const double* coord,
                 const double* unggp, double* volel, double* quael) {
  const double quchk = candidate_threshold(*icrit);
  auto lt = dravik::table<3>(letst);
  const int zero = 0, one = 1;
  for (int k = 1; k <= *netst; ++k) {
    lt(2, k) = lt(3, k) = 0;
    const int ie = lt(1, k);
    if (!candidate(intmat, *nnode, leswp, quael, quchk, ie)) continue;
    int iswap = 0, nerng = 0;
    isoswap3d23(ndimn, nnode, nungg, melem, nelem, npoin, &ie, &zero, &one, icrit, intmat, esuel,
                leswp, coord, unggp, volel, quael, &iswap);
    if (iswap > 0) {
      lt(2, k) = 1;
      lt(3, k) = iswap;
      continue;
    }
    isoswap3def(ndimn, nnode, nungg, melem, nelem, npoin, &ie, &zero, &one, isswp, icrit, intmat,
                esuel, leswp, coord, unggp, volel, quael, &iswap, &nerng);
    if (iswap > 0) {
      lt(2, k) = 2;
      lt(3, k) = iswap;
    }
  }
}

void isoimprswp(const int* ndimn, const int* nnode, const int* nungg, const int* inswm,
                const int* isswp, const int* icrit, const int* melem, int* nelem, const int* npoin,
                int* intmat, int* esuel, int* leswp, int* lelem, int* lheel, const double* coord,
                const double* unggp, double* volel, double* quael, double* rheel, int* nswat,
                const int* iprin) {
  const double quchk = candidate_threshold(*icrit);
  const int mesaf = *melem - kMargin;
  const int ld = *nnode;
  score_all(ndimn, nnode, nungg, npoin, nelem, *icrit, intmat, coord, unggp, volel, quael);
  double vomi0 = 0, vomx0 = 0, qumi0 = 0, qumx0 = 0;
  rmimav(nelem, &vomi0, &vomx0, volel);
  rmimav(nelem, &qumi0, &qumx0, quael);
  int iposs = 0;
  iadv(nelem, &iposs, leswp);
  if (*iprin == 1) {
    (say(" possible elements marked for swapping= ") << iposs).write();
    flush_stdout();
  }
  if (iposs == 0) return;

  *nswat = 0;
  int lswap[10] = {};
  // The chunk count the listing hands on: one piece, without touching the shared state.
  int nprol = mpp_info.nprol;
  int ipass = 1, nswap_prev = -1;
  bool pending = false;
  dravik::WorkLease<BatchWork> batch(3 * kBatch);
  auto letst = dravik::table<3>(batch.data());
  for (; ipass <= kPasses; ++ipass) {
    if (*inswm == 1)
      for (int ie = 0; ie < *nelem; ++ie)
        if (leswp[ie] == 0) leswp[ie] = -2;
    for (int ie = 1; ie <= *nelem; ++ie)
      lheel[ie - 1] = candidate(intmat, ld, leswp, quael, quchk, ie) ? 1 : 0;
    int ntrel = 0;
    const int equal = 1, one = 1;
    icmpresp(nelem, lelem, lheel, &equal, &one, &ntrel, &nprol);
    int nhefa = 0;
    for (int k = 0; k < ntrel; ++k) {
      const double key = -quael[lelem[k] - 1];
      adhefa(melem, &nhefa, &lelem[k], &key, lheel, rheel);
    }
    int nswap = 0, netst = 0;
    bool stopped = false;
    auto apply_batch = [&] {
      // Testing reads the mesh only; chunks run one after the other.
      const int size = netst / nprol + 1;
      for (int c = 0; c < nprol; ++c) {
        const int first = c * size + 1, last = std::min(netst, (c + 1) * size);
        if (first > last) continue;
        const int n = last - first + 1;
        isoimprswpt(ndimn, nnode, nungg, isswp, icrit, melem, nelem, npoin, &n, intmat, esuel,
                    leswp, letst.col(first), coord, unggp, volel, quael);
      }
      for (int k = 1; k <= netst; ++k) {
        if (*nelem > mesaf) {
          stopped = true;
          return;
        }
        const int ie = letst(1, k);
        if (!candidate(intmat, ld, leswp, quael, quchk, ie)) continue;
        const int kind = letst(2, k), local = letst(3, k), zero = 0;
        int iswap = 0, nerng = 0;
        if (kind == 0) {
          leswp[ie - 1] = -1;
        } else if (kind == 1) {
          isoswap3d23(ndimn, nnode, nungg, melem, nelem, npoin, &ie, &local, &zero, icrit, intmat,
                      esuel, leswp, coord, unggp, volel, quael, &iswap);
          if (iswap > 0) {
            ++nswap;
            ++lswap[1];
          }
        } else {
          isoswap3def(ndimn, nnode, nungg, melem, nelem, npoin, &ie, &local, &zero, isswp, icrit,
                      intmat, esuel, leswp, coord, unggp, volel, quael, &iswap, &nerng);
          if (iswap > 0) {
            ++nswap;
            if (nerng >= 1 && nerng <= 10) ++lswap[nerng - 1];
          }
        }
      }
      netst = 0;
    };
    while (nhefa > 0 && !stopped) {
      const int ie = lheel[0];
      const int top = 1;
      rehefa(melem, &nhefa, &top, lheel, rheel);
      if (candidate(intmat, ld, leswp, quael, quchk, ie)) letst(1, ++netst) = ie;
      if (netst == kBatch || (nhefa == 0 && netst > 0)) apply_batch();
    }
    // A stop at the margin drops the rest of the heap, which was not empty.
    const bool heap_left = stopped || nhefa > 0;
    if (*iprin == 1) {
      std::printf(" ipass,ntrel,nswap,iposs= %s%s%s%s\n", ffmt::I(ipass, 5).c_str(),
                  ffmt::I(ntrel, 10).c_str(), ffmt::I(nswap, 10).c_str(),
                  ffmt::I(iposs, 10).c_str());
      flush_stdout();
    }
    if (nswap == 0 && !heap_left) break;
    *nswat += nswap;
    if (static_cast<double>(nswap) / std::max(*nelem, 1) > 0.05 || *nelem > mesaf) {
      dravik::swap::compact_elements(ld, *nelem, nprol, intmat, esuel, leswp, lelem, lheel, quael,
                                     rheel, volel);
      pending = false;
    } else {
      pending = true;
    }
    const int zero = 0;
    imaxcv(nelem, leswp, leswp, &zero);
    if (ipass >= 5 && nswap == nswap_prev) break;
    nswap_prev = nswap;
  }
  if (pending)
    dravik::swap::compact_elements(ld, *nelem, nprol, intmat, esuel, leswp, lelem, lheel, quael,
                                   rheel, volel);
  const int zero = 0;
  imaxcv(nelem, leswp, leswp, &zero);
  double qumi1 = 0, qumx1 = 0;
  rmimav(nelem, &qumi1, &qumx1, quael);
  if (*iprin != 1) return;
  say(" exiting isoimprswap:").write();
  std::printf(" ipass= %s\n", ffmt::I(ipass, 4).c_str());
  std::printf(" min element quality bef/after =%s%s\n", ffmt::E(qumi0, 18, 10).c_str(),
              ffmt::E(qumi1, 18, 10).c_str());
  std::printf(" max element quality bef/after =%s%s\n", ffmt::E(qumx0, 18, 10).c_str(),
              ffmt::E(qumx1, 18, 10).c_str());
  say(" swap statistics: ").write();
  const char* labels[6] = {" 2 -->  3 swaps: ", " 3 -->  2 swaps: ", " 4 -->  4 swaps: ",
                           " 5 -->  6 swaps: ", " 6 -->  8 swaps: ", " 7 --> 10 swaps: "};
  for (int k = 0; k < 6; ++k) std::printf("%s%s\n", labels[k], ffmt::I(lswap[k + 1], 10).c_str());
  flush_stdout();
}

void isoimprswap(const int* ndimn, const int* nnode, const int* nungg, const int* isswp,
                 const int* icrit, const int* melem, const int* mesup, int* nelem, const int* npoin,
                 const int* nrepf, const int* nblel, int* intmat, int* esuel, int* esup1,
                 int* lelem, const int* brepf, const double* coord, const double* unggp,
                 double* volel, double* quael, double* rheel, int* nswat) {
  const int npoi1 = *npoin + 1;
  if (npoi1 > *melem || *mesup < 2 * *melem) {
    (say("  ## ERROR: ISOIMPRSWAP: WORK ARRAYS TOO SMALL, MELEM ") << *melem << " MESUP " << *mesup)
        .write();
    say("  RE-COMPILATION NEEDED ").write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  candidate_threshold(*icrit);
  int nesup = 0;
  if (mpp_info.nprol <= 1) {
    fielsup(nnode, nelem, npoin, &npoi1, mesup, intmat, esup1, lelem, &nesup);
  } else {
    const int mstor = *nnode * *melem;
    fielsup1p(nnode, nnode, nelem, npoin, &npoi1, &mstor, mesup, intmat, esup1, lelem, esuel,
              &nesup);
  }
  fielsuep(nnode, nelem, npoin, &npoi1, &nesup, intmat, esup1, lelem, esuel);
  avoiswprpf(nnode, nelem, npoin, &npoi1, &nesup, nrepf, intmat, esup1, lelem, esuel, brepf);
  int* leswp = esup1;
  int* lheel = esup1 + *melem;
  std::fill(leswp, leswp + *melem, 0);
  std::fill(leswp, leswp + *nelem, 1);
  std::fill(leswp, leswp + std::min(std::max(*nblel, 0), *nelem), 0);
  const int inswm = 1, iprin = 1;
  isoimprswp(ndimn, nnode, nungg, &inswm, isswp, icrit, melem, nelem, npoin, intmat, esuel, leswp,
             lelem, lheel, coord, unggp, volel, quael, rheel, nswat, &iprin);
  // Cut links go back to what a face without a neighbour reads.
  const long n = static_cast<long>(*nnode) * *nelem;
  for (long k = 0; k < n; ++k)
    if (esuel[k] < 0) esuel[k] = 0;
}

}  // extern "C"
