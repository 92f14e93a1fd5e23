#include "core/input/periodic_input.h"

#include <cstdio>
#include <cstdlib>

#include "core/io/periodic_conditions.h"
#include "core/mesh/mesh_sizing.h"

namespace {

// n rows of T, zeroed; at least one so that an empty table is still a table.
template <class T>
T* new_rows(const char* label, int n) {
  T* p = static_cast<T*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(T)));
  dravik_checkAlloc(label, p);
  return p;
}

// A record table replaced by n fresh rows.
template <class T>
void renew(T*& p, const char* label, int n) {
  std::free(p);
  p = nullptr;
  p = new_rows<T>(label, n);
}

// Component 3 of the bsurf rows of the listed surfaces.
void set_layer_kind(DravikMesh* msh, const int* ids, int n, int kind) {
  if (ids == nullptr) return;
  for (int k = 0; k < n; ++k)
    if (ids[k] >= 1 && ids[k] <= msh->nsurf) msh->bsurf[ids[k] - 1][2] = kind;
}

}  // namespace

namespace dravik::detail {

void mark_layer_surfaces(const DravikParser& par, DravikMesh& msh) {
  if (msh.bsurf == nullptr) msh.bsurf = new_rows<kro_int4>("bsurf", msh.nsurf);
  for (int s = 0; s < msh.nsurf; ++s) msh.bsurf[s][2] = 0;
  set_layer_kind(&msh, par.BlSymId, par.NbrBlSym, -1);
  set_layer_kind(&msh, par.BlSurfId, par.NbrBlSurf, 1);
}

void keep_periodic_surfaces(DravikParser& par, DravikMesh& msh) {
  if (par.SrfNew != 1 || msh.npsrf < 1 || msh.psrfi == nullptr) return;
  for (int c = 1; c <= msh.npsrf; ++c) {
    const int* pair = msh.psrfi[c - 1];
    bool frozen = false;
    for (int k = 0; k < 2; ++k) {
      const int ref = pair[k];
      if (ref < 1 || ref > msh.nsurf) continue;
      int* keep = static_cast<int*>(
          std::realloc(par.KeepSurfId, sizeof(int) * (static_cast<size_t>(par.NbrKeepSurf) + 1)));
      dravik_checkAlloc("par->KeepSurfId", keep);
      par.KeepSurfId = keep;
      par.KeepSurfId[par.NbrKeepSurf++] = ref;
      if (msh.tagsrf == nullptr) continue;
      frozen = frozen || msh.tagsrf[ref] != 0;
      msh.tagsrf[ref] = 0;
    }
    if (frozen)
      std::printf("  ## INFO: DRAVIK: PERIODIC SURFACES %d AND %d ARE KEPT AS THEY ARE \n", pair[0],
                  pair[1]);
  }
}

}  // namespace dravik::detail

extern "C" {

int kro_updateperiodiccdt(DravikParser* par, DravikMesh* msh) {
  if (msh == nullptr) return 0;
  renew(msh->bsurf, "bsurf", msh->nsurf);
  renew(msh->lsur2, "lsur2", msh->nsurf);
  renew(msh->psrfi, "psrfi", msh->nsurf);
  renew(msh->psrfr, "psrfr", msh->nsurf);
  msh->npsrf = 0;
  renew(msh->bline, "bline", msh->nline);
  renew(msh->plini, "plini", msh->nline);
  renew(msh->plinr, "plinr", msh->nline);
  msh->nplin = 0;
  if (par == nullptr) return 1;

  dravik::detail::mark_layer_surfaces(*par, *msh);

  if (par->PerSrf != nullptr && par->PerSrf[0] != '\0')
    readperiosurfname(par->PerSrf, 1, &msh->nsurf, &msh->bsurf[0][0], &msh->npsrf,
                      &msh->psrfi[0][0], &msh->psrfr[0][0], 0);
  if (par->PerLin != nullptr && par->PerLin[0] != '\0')
    readperiosurfname(par->PerLin, 0, &msh->nline, &msh->bline[0][0], &msh->nplin,
                      &msh->plini[0][0], &msh->plinr[0][0], 0);
  return 1;
}

}  // extern "C"
