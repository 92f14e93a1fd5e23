#include "core/background/background_record.h"

#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/volume/volume_services/background_volume.h"
#include "core/mesh/row_allocation.h"

namespace {

using dravik::detail::release;
using dravik::detail::zeroed_rows;

template <class... T>
void release_all(T*&... p) {
  (release(p), ...);
}

// A block of rows as the kernel takes it.
template <class T, int N>
auto* flat(T (*rows)[N]) {
  return reinterpret_cast<T*>(rows);
}

void release_owned_volume(DravikMesh* m) {
  release_all(m->coobk, m->metbk, m->lpobk, m->lpbbk, m->bcibk, m->bcrbk, m->bfabk, m->fsubk,
              m->lfabk, m->rfabk, m->fmrbk, m->intbk, m->esubk, m->tmrbk, m->dirbk);
}

}  // namespace

extern "C" {

void dravik_IniBackMsh(DravikBackMesh* bak) {
  if (bak == nullptr) return;
  *bak = DravikBackMesh{};
  bak->ndimn = 3;
  bak->nnode = 4;
  bak->nnmet = 6;
  bak->nconi = 6;
  bak->nconr = 5;
  bak->mcomp = 100000;
  bak->ccomp = zeroed_rows<kro_int2>(bak->mcomp, "ccomp");
}

void dravik_FreeBackMsh(DravikBackMesh* bak) {
  if (bak == nullptr) return;
  release_all(bak->coorb, bak->bfacb, bak->fsufb, bak->lfasb, bak->lfdob, bak->lpobb, bak->bboni,
              bak->bbonr, bak->lpnew, bak->fmark, bak->pmark, bak->base, bak->emark, bak->rface,
              bak->met, bak->inpoeb, bak->ledgb, bak->lp2ed, bak->hp2ed, bak->hshed, bak->hshln,
              bak->ccomp, bak->inpohb, bak->bhacb);
}

int dravik_iniBakVol(DravikParser* par, DravikMesh* msh, DravikMesh* bak) {
  if (msh == nullptr || par == nullptr) return 0;
  if (bak != nullptr) {
    // The arrays of a volume we own would be lost behind the aliases.
    if (msh->freebk == 1) release_owned_volume(msh);
    msh->metbk = bak->usrmet1;
    msh->lpobk = bak->lpoin;
    msh->npobk = bak->npoin;
    msh->nbobk = bak->nboun;
    msh->lpbbk = bak->lpoib;
    msh->bcibk = bak->bconi;
    msh->bcrbk = bak->bconr;
    msh->nfabk = bak->nface;
    msh->bfabk = bak->bface;
    msh->fsubk = bak->fsufa;
    msh->coobk = bak->coord;
    msh->lfabk = bak->lfasu;
    msh->rfabk = bak->rface;
    msh->fmrbk = bak->fmark;
    msh->nelbk = bak->nelem;
    msh->intbk = bak->intmat;
    msh->esubk = bak->esuel;
    msh->tmrbk = bak->tmark;
    msh->dirbk = bak->dirbk;
    msh->freebk = 0;
  } else {
    if (msh->freebk == 1) release_owned_volume(msh);
    const int np = msh->npoin, nb = msh->nboun, nf = msh->nface, ne = msh->nelem;
    msh->npobk = np;
    msh->nbobk = nb;
    msh->nfabk = nf;
    msh->nelbk = ne;
    // Each block is tested as it comes, so that none is left behind by a failure.
    msh->freebk = 1;
    msh->coobk = zeroed_rows<kro_double3>(np, "coobk");
    msh->metbk = zeroed_rows<kro_double6>(np, "metbk");
    msh->lpobk = zeroed_rows<int>(np, "lpobk");
    msh->lpbbk = zeroed_rows<int>(np, "lpbbk");
    msh->bcibk = zeroed_rows<kro_int6>(nb, "bcibk");
    msh->bcrbk = zeroed_rows<kro_double5>(nb, "bcrbk");
    msh->bfabk = zeroed_rows<kro_int4>(nf, "bfabk");
    msh->fsubk = zeroed_rows<kro_int4>(nf, "fsubk");
    msh->lfabk = zeroed_rows<int>(nf, "lfabk");
    msh->rfabk = zeroed_rows<kro_double3>(nf, "rfabk");
    msh->fmrbk = zeroed_rows<int>(nf, "fmrbk");
    msh->intbk = zeroed_rows<kro_int4>(ne, "intbk");
    msh->esubk = zeroed_rows<kro_int4>(ne, "esubk");
    msh->tmrbk = zeroed_rows<int>(ne, "tmrbk");
    msh->dirbk = zeroed_rows<kro_double6>(np, "dirbk");
    if (msh->lpoin != nullptr)
      for (int i = 0; i < np; ++i) msh->lpobk[i] = msh->lpoin[i];
  }
  const struct {
    const char* name;
    const void* p;
  } arrays[] = {{"coobk", msh->coobk}, {"metbk", msh->metbk}, {"lpobk", msh->lpobk},
                {"lpbbk", msh->lpbbk}, {"bcibk", msh->bcibk}, {"bcrbk", msh->bcrbk},
                {"bfabk", msh->bfabk}, {"fsubk", msh->fsubk}, {"lfabk", msh->lfabk},
                {"fmrbk", msh->fmrbk}, {"rfabk", msh->rfabk}, {"intbk", msh->intbk},
                {"esubk", msh->esubk}, {"tmrbk", msh->tmrbk}, {"dirbk", msh->dirbk}};
  for (const auto& a : arrays) dravik_checkAlloc(a.name, const_cast<void*>(a.p));
  if (par->Verbose > 3) {
    const double mo =
        (128.0 * msh->npobk + 64.0 * msh->nbobk + 64.0 * msh->nfabk + 36.0 * msh->nelbk) /
        1048576.0;
    std::printf("\n  background surface-volume information  : %6.1lf Mo allocated \n", mo);
  }
  return 1;
}

int dravik_setBakVol(DravikParser* /*par*/, DravikMesh* msh, DravikMesh* bak) {
  if (bak != nullptr) {
    std::printf(". ## ERROR: NOT IMPLEMENTED : BACK MESH DIFFERENT FROM FRONT MESH \n");
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  int ierro = 0;
  kr_inibak(&msh->imsh, &msh->ndimn, &msh->nnode, &msh->nconi, &msh->nconr, &msh->npoin,
            &msh->nboun, &msh->nelem, &msh->nface, flat(msh->coord), msh->lpoib, flat(msh->bconi),
            flat(msh->bconr), flat(msh->usrmet1), flat(msh->intmat), flat(msh->esuel),
            flat(msh->bface), flat(msh->fsufa), msh->lfasu, &msh->npobk, &msh->nbobk, &msh->nelbk,
            &msh->nfabk, flat(msh->coobk), msh->lpbbk, flat(msh->bcibk), flat(msh->bcrbk),
            flat(msh->metbk), msh->gerbk, flat(msh->intbk), flat(msh->esubk), flat(msh->bfabk),
            flat(msh->fsubk), msh->lfabk, flat(msh->rfabk), &msh->marbk, msh->tmrbk, msh->fmrbk,
            flat(msh->dirbk), &ierro);
  return ierro;
}

void dravik_FreeCad(DravikMesh* msh) {
  // The CAD link code closes the context (and with it the model) and clears the handles, so
  // that the release of the record does not close them a second time.
  if (msh == nullptr || msh->cadcnt == nullptr) return;
  if (dravik::detail::release_mesh_cad != nullptr) dravik::detail::release_mesh_cad(msh);
}

}  // extern "C"
