#include "core/run/surface_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/hash_faces.h"
#include "core/io/kernel_diagnostics.h"
#include "core/io/mesh_writers.h"
#include "core/kernel/generation/meshers/surface_crossings.h"
#include "core/run/vertex_merge.h"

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

int dravik_selfintersect(double* /*bb*/, double /*eps*/, DravikParser* par, DravikMesh* msh) {
  if (msh == nullptr) return 0;
  if (msh->bface == nullptr || msh->fsufa == nullptr || msh->coord == nullptr ||
      msh->fmark == nullptr || msh->pmark == nullptr || msh->lfasu == nullptr)
    return 0;
  const bool dumps = par != nullptr && par->Verbose >= 3;
  const int npoin0 = msh->npoin;
  int imem = 0;
  dravik::run_entry([&] {
    for (;;) {
      const int before = msh->npoin;
      ++msh->mark;
      int ncros = 0;
      // Triangles a repair adds are visited in the same pass: the counts are read each turn.
      for (int i = 1; i <= msh->nface && imem == 0; ++i) {
        if (msh->bface[i - 1][0] <= 0) continue;
        for (int j = 1; j <= msh->nface; ++j) {
          const int* nb = msh->fsufa[i - 1];
          if (j == i || msh->fmark[j - 1] == msh->mark || msh->bface[j - 1][0] <= 0 || j == nb[0] ||
              j == nb[1] || j == nb[2])
            continue;
          int icros = 0, ierro = 0;
          kr_facecross(&msh->ndimn, &msh->nnode, &msh->mpoin, &msh->mface, &msh->npoin, &msh->nface,
                       &i, &j, &msh->coord[0][0], &msh->bface[0][0], &msh->fsufa[0][0], msh->lfasu,
                       &msh->mark, msh->pmark, msh->fmark, &icros, &imem, &ierro);
          if (imem != 0) break;
          if (icros != 1) continue;
          if (ierro == 0) ++ncros;
          std::printf("  %d self-intersection detected  \n", ncros);
          if (dumps) {
            const int zero = 0;
            zmfwrtmshgeo(nullptr, "reorder-check.meshb", &msh->ndimn, &msh->npoin, &zero,
                         &msh->nface, &msh->coord[0][0], nullptr, nullptr, &msh->bface[0][0],
                         &msh->fsufa[0][0], msh->lfasu, &zero, nullptr, nullptr, 19);
          }
          msh->fmark[i - 1] = msh->fmark[j - 1] = msh->mark;
          break;
        }
      }
      std::printf(" %10d self intersections corrected\n", msh->npoin - npoin0);
      // A crossing the repair could not remove would be found again in every pass.
      if (ncros == 0 || msh->npoin == before || imem != 0) break;
    }
  });
  if (imem != 0)
    std::printf("  ## WARNING: SELF-INTERSECTIONS LEFT: NO ROOM FOR A NEW POINT (MPOIN %d) \n",
                msh->mpoin);
  return 1;
}

int dravik_selfremesh(DravikParser* /*par*/, DravikMesh* msh) { return msh != nullptr ? 1 : 0; }

void dravik_checkSurface(DravikMesh* msh, int* nfacr, int* lfacr) {
  if (msh == nullptr || nfacr == nullptr) return;
  std::printf("\n  Checking surface mesh auto-intersection \n");
  *nfacr = 0;
  int ierro = 0;
  // The crossing-face search is retired: it ends the run.
  getcrossfaces(&msh->npoin, msh->coord != nullptr ? &msh->coord[0][0] : nullptr, &msh->nface,
                msh->bface != nullptr ? &msh->bface[0][0] : nullptr, nfacr, lfacr, &ierro);
}

}  // extern "C"
