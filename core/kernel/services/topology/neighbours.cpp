// Vertex-to-vertex tables from an edge list, surface reference lists per boundary vertex,
// and the report of free surface edges.
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

using dravik::detail::Ints;
using dravik::detail::print_line;
using dravik::kernel::for_each_live_face;

namespace {

// Compressed rows of vertices around vertices; `enters(v)` says whether v may appear in a
// row. Edges with an end outside 1..npoin are refused before anything is written.
template <class Enters>
void build_rows(int ld, int npoin, int nedge, int mpsup, int& npsup, const int* inpoed_, int* lhead,
                int* lpsup, int* lhelp, int& ierro, Enters&& enters) {
  const dravik::DynTable<const int> inpoed{inpoed_, ld};
  npsup = 0;
  ierro = 1;
  if (2 * static_cast<long long>(nedge) >= mpsup) return;
  for (int e = 1; e <= nedge; ++e) {
    const int a = inpoed(1, e), b = inpoed(2, e);
    if (a < 1 || a > npoin || b < 1 || b > npoin) return;
  }
  ierro = 0;
  for (int ip = 0; ip < npoin; ++ip) lhelp[ip] = 0;
  for (int e = 1; e <= nedge; ++e) {
    const int a = inpoed(1, e), b = inpoed(2, e);
    if (enters(b)) ++lhelp[a - 1];
    if (enters(a)) ++lhelp[b - 1];
  }
  lhead[0] = 1;
  for (int ip = 1; ip <= npoin; ++ip) lhead[ip] = lhead[ip - 1] + lhelp[ip - 1];
  for (int ip = 0; ip < npoin; ++ip) lhelp[ip] = lhead[ip];
  for (int e = 1; e <= nedge; ++e) {
    const int a = inpoed(1, e), b = inpoed(2, e);
    if (enters(b)) lpsup[lhelp[a - 1]++ - 1] = b;
    if (enters(a)) lpsup[lhelp[b - 1]++ - 1] = a;
  }
  npsup = lhead[npoin];
}

}  // namespace

extern "C" {

void kr_psupoin(const int* nnode, const int*, const int* npoin, const int* nedge, const int* mpsup,
                int* npsup, const int* inpoed, int* lhead, int* lpsup, int* lhelp, int* ierro) {
  build_rows(*nnode, *npoin, *nedge, *mpsup, *npsup, inpoed, lhead, lpsup, lhelp, *ierro,
             [](int) { return true; });
}

void kr_psupoin_unsym(const int* nnode, const int*, const int* npoin, const int* nedge,
                      const int* mpsup, int* npsup, const int* inpoed, int* lhead, int* lpsup,
                      int* lhelp, const int* seed, int* ierro) {
  build_rows(*nnode, *npoin, *nedge, *mpsup, *npsup, inpoed, lhead, lpsup, lhelp, *ierro,
             [seed](int v) { return seed[v - 1] < 1; });
}

void kr_psurfpoin(const int* nnode, const int* nnodp, const int*, const int* nboun,
                  const int* nface, const int* lpoib, const int* bface_, const int* lfasu,
                  int* lhead, const int* mpsrf, int* npsrf, int* lpsrf, int* lpnxt, int* ierro) {
  const Ints bface{bface_, *nnode};
  *ierro = 0;
  for (int ib = 0; ib < *nboun; ++ib) lhead[ib] = 0;
  int n = 0;
  const bool done = for_each_live_face(bface, *nface, [&](int f) {
    const int r = lfasu[f - 1];
    for (int k = 1; k <= *nnodp; ++k) {
      const int ib = lpoib[bface(k, f) - 1];
      // A vertex of a live face that is not a boundary vertex: the database is broken.
      if (ib < 1 || ib > *nboun) return false;
      bool known = false;
      for (int q = lhead[ib - 1]; q != 0 && !known; q = lpnxt[q - 1]) known = lpsrf[q - 1] == r;
      if (known) continue;
      if (n == *mpsrf) return false;
      ++n;
      lpsrf[n - 1] = r;
      lpnxt[n - 1] = lhead[ib - 1];
      lhead[ib - 1] = n;
    }
    return true;
  });
  *npsrf = n;
  if (!done) *ierro = 1;
}

void kr_closesurf(const int*, const int* nnode, const int*, const int*, const int* nface,
                  const double*, const int* bface_, const int* fsufa_, const int* lfasu) {
  const Ints bface{bface_, *nnode}, fsufa{fsufa_, *nnode};
  // A deleted face keeps stale links; only live faces are reported.
  for_each_live_face(bface, *nface, [&](int f) {
    for (int i = 1; i <= 3; ++i)
      if (fsufa(i, f) == 0)
        print_line(" opened here ", bface(dravik::kernel::tri_lnoed[i - 1][0], f),
                   bface(dravik::kernel::tri_lnoed[i - 1][1], f), "ref ", lfasu[f - 1]);
  });
}

}  // extern "C"
