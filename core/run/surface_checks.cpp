#include "core/run/surface_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/hash_faces.h"
#include "core/run/startup.h"

extern "C" {

int dravik_selfcloser(double* bb, double eps, DravikParser* /*par*/, DravikMesh* msh) {
  if (msh == nullptr) return 0;
  double dmax = 0.0;
  for (int k = 0; k < 3; ++k) dmax = std::fmax(dmax, std::fabs(bb[2 * k + 1] - bb[2 * k]));
  if (!(dmax > 0.0)) dmax = 1.0;
  const double tol = eps * dmax;
  const int np = msh->coord != nullptr ? std::max(msh->npoin, 0) : 0;
  int filtered = 0, kept = 0;
  dravik::run_entry([&] {
    std::vector<int> local;
    int* lpoin = msh->lpoin;
    if (lpoin == nullptr) {
      local.resize(np);
      lpoin = local.data();
    }
    if (np > 0)
      dravik::detail::merge_close_vertices(bb, np, &msh->coord[0][0], tol, lpoin, &filtered, &kept);
    for (int f = 0; f < msh->nface && msh->bface != nullptr; ++f)
      for (int k = 0; k < 3; ++k) {
        int& v = msh->bface[f][k];
        if (v >= 1 && v <= np) v = lpoin[v - 1];
      }
  });
  std::printf(" %10d points filtered %10d kept eps = %lg absolute eps %lg \n", filtered, kept, eps,
              tol);
  return 1;
}

int dravik_selfduplicated(DravikParser* /*par*/, DravikMesh* msh) {
  if (msh == nullptr) return 0;
  const int nf = msh->bface != nullptr ? std::max(msh->nface, 0) : 0;
  int filtered = 0, kept = 0;
  dravik::run_entry([&] {
    const std::unique_ptr<DravikHashTable, void (*)(DravikHashTable*)> seen(
        dravik_NewHashTable(std::max(nf, 1), std::max(nf, 1)),
        [](DravikHashTable* t) { dravik_FreeHashTable(t); });
    if (seen == nullptr) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
    for (int f = 0; f < nf; ++f) {
      int* v = msh->bface[f];
      // Already removed.
      if (v[0] <= 0) continue;
      const bool flat = v[0] == v[1] || v[0] == v[2] || v[1] == v[2];
      if (flat || dravik_HashTabFindTetVoi(seen.get(), v[0], v[1], v[2]) != nullptr) {
        v[0] = 0;
        ++filtered;
      } else {
        dravik_AddHashTabTetVoi(seen.get(), f + 1, v[0], v[1], v[2], 0);
        ++kept;
      }
    }
  });
  std::printf(" %10d faces  filtered %10d kept \n", filtered, kept);
  return 1;
}

int dravik_selfremesh(DravikParser* /*par*/, DravikMesh* msh) { return msh != nullptr ? 1 : 0; }

}  // extern "C"
