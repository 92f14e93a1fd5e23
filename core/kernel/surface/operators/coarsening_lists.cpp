#include "core/kernel/surface/operators/coarsening_lists.h"

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/metric_algebra/edge_length.h"

namespace {

using dravik::detail::say;
using dravik::kernel::tri_lnoed;

// The ends of edge k of face f.
struct EdgeEnds {
  int a, b;
};
EdgeEnds ends(const dravik::DynTable<const int>& bf, int k, int f) {
  return {bf(tri_lnoed[k - 1][0], f), bf(tri_lnoed[k - 1][1], f)};
}

// Stamps ip with mark when it is a boundary point not stamped yet; lists it with base f when its
// kind passes minkind.
void propose(int ip, int f, int minkind, int nconi, const int* lpoib, const int* bconi, int mark,
             int* pmark, int* base, int& nprem, int* lprem) {
  if (pmark[ip - 1] == mark || lpoib[ip - 1] == 0) return;
  pmark[ip - 1] = mark;
  if (bconi[static_cast<std::ptrdiff_t>(nconi) * (lpoib[ip - 1] - 1) + 3] < minkind) return;
  lprem[nprem++] = ip;
  base[ip - 1] = f;
}

}  // namespace

extern "C" {

void shodge3_fa(int64_t* /*izor*/, const int* /*ndimn*/, const int* nnode, const int* /*npoin*/,
                const int* /*nface*/, const double* coord, const int* /*lpoib*/, const double* met,
                const int* bface, const int* fsufa, int* mark, int* pmark, const int* nefro,
                const int* lefro, const double* lnsho, const int* medge, int* nedge, int* inpoed,
                int* nesho, int* lesho, double* vesho, int* lhelp, int* lhel2, int* ierro) {
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const auto ed = dravik::table(inpoed, 2);
  const auto sh = dravik::table(lesho, 2);
  *ierro = *nedge = *nesho = 0;
  const int counted = *mark + 1;
  for (int i = 0; i < *nefro; ++i) {
    const int f = lefro[i];
    if (f < 1 || bf(1, f) < 1) continue;
    for (int j = 1; j <= 3; ++j) {
      const int ip = bf(j, f);
      if (pmark[ip - 1] != counted) {
        pmark[ip - 1] = counted;
        lhel2[ip - 1] = 0;
      } else {
        ++lhel2[ip - 1];
      }
    }
  }
  *mark += 2;
  const int listed = *mark;
  const int law = 1;
  for (int i = 0; i < *nefro; ++i) {
    const int f = lefro[i];
    if (f < 1 || bf(1, f) < 1) continue;
    for (int k = 1; k <= 3; ++k) {
      if (fs(k, f) < 1) continue;
      const auto [a, b] = ends(bf, k, f);
      // Ties go to the smaller number: the two faces of an edge name its ends in opposite
      // orders, and the key must not depend on which face comes first.
      const bool b_first = lhel2[b - 1] < lhel2[a - 1] || (lhel2[b - 1] == lhel2[a - 1] && b < a);
      const int v = b_first ? b : a;
      const int w = v == a ? b : a;
      bool seen = false;
      // A chain is never longer than the table: a longer walk is a table overwritten by its
      // caller, which must not loop.
      if (pmark[v - 1] == listed)
        for (int e = lhelp[v - 1], n = 0; e > 0 && e <= *nedge && n < *nedge && !seen;
             e = ed(1, e), ++n)
          seen = ed(2, e) == w;
      if (seen) continue;
      if (*nedge + 1 > *medge) {
        (say("  ## ERROR: SHODGE3_FA: INCREASE MEDGE ") << *medge).write();
        *ierro = 1;
        return;
      }
      const int e = ++*nedge;
      ed(2, e) = w;
      ed(1, e) = pmark[v - 1] == listed ? lhelp[v - 1] : 0;
      pmark[v - 1] = listed;
      lhelp[v - 1] = e;
      const double len = getlenedg3(coord + 3 * static_cast<std::ptrdiff_t>(v - 1),
                                    met + 6 * static_cast<std::ptrdiff_t>(v - 1),
                                    coord + 3 * static_cast<std::ptrdiff_t>(w - 1),
                                    met + 6 * static_cast<std::ptrdiff_t>(w - 1), &law);
      if (len < *lnsho) {
        ++*nesho;
        sh(1, *nesho) = f;
        sh(2, *nesho) = k;
        vesho[*nesho - 1] = len;
      }
    }
  }
}

void edge2prem_fa(const int* nnode, const int* nconi, const int* /*npoin*/, const int* /*nboun*/,
                  const int* /*nface*/, const int* nesho, const int* lpoib, const int* bconi,
                  const int* edsho, const int* bface, int* mark, int* pmark, int* base, int* nprem,
                  int* lprem) {
  const auto bf = dravik::table(bface, *nnode);
  const int stamp = ++*mark;
  *nprem = 0;
  for (int i = 0; i < *nesho; ++i) {
    const int f = edsho[2 * i], k = edsho[2 * i + 1];
    const auto [a, b] = ends(bf, k, f);
    for (int ip : {a, b})
      propose(ip, f, 2, *nconi, lpoib, bconi, stamp, pmark, base, *nprem, lprem);
  }
}

void lffro2prem(const int* nnode, const int* nconi, const int* /*npoin*/, const int* /*nboun*/,
                const int* /*nface*/, const int* nefro, const double* /*coord*/,
                const double* /*met*/, const int* lpoib, const int* bconi, const int* lefro,
                const int* bface, int* mark, int* pmark, int* base, int* nprem, int* lprem) {
  const auto bf = dravik::table(bface, *nnode);
  const int stamp = ++*mark;
  *nprem = 0;
  for (int i = 0; i < *nefro; ++i) {
    const int f = lefro[i];
    if (f < 1 || bf(1, f) < 1) continue;
    for (int j = 1; j <= 3; ++j)
      propose(bf(j, f), f, 2, *nconi, lpoib, bconi, stamp, pmark, base, *nprem, lprem);
  }
}

void kr_inicartsrf(const int* nnode, const int* nsurf, const int* npoin, const int* nface,
                   const int* bface, const int* lfasu, int* lgerm, int* base, int* conpo,
                   int* fxsurf) {
  const auto bf = dravik::table(bface, *nnode);
  for (int ip = 0; ip < *npoin; ++ip) conpo[ip] = base[ip] = lgerm[ip] = 0;
  for (int i = 1; i <= *nface; ++i) {
    if (bf(1, i) < 1) continue;
    for (int j = 1; j <= 3; ++j) base[bf(j, i) - 1] = i;
    const int r = lfasu[i - 1];
    if (r >= 1 && r <= *nsurf && fxsurf[r - 1] == 0) fxsurf[r - 1] = -1;
  }
  for (int r = 0; r < *nsurf; ++r) {
    if (fxsurf[r] == -1)
      fxsurf[r] = 0;
    else if (fxsurf[r] == 0)
      fxsurf[r] = 1;
  }
}

}  // extern "C"
