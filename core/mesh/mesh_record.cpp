#include "core/mesh/mesh_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/mesh/hash_ridges.h"
#include "core/mesh/normal_faces.h"
#include "utils/tuple_hash.h"

namespace {

template <class T>
void release(T*& p) {
  if (p != nullptr) {
    std::free(p);
    p = nullptr;
  }
}

template <class... T>
void release_all(T*&... p) {
  (release(p), ...);
}

}  // namespace

extern "C" {

void dravik_NullifyMesh(DravikMesh* msh) {
  if (msh == nullptr) return;
  // These four describe data the record does not size itself; callers set them around it.
  const int mdomn = msh->mdomn, nplin = msh->nplin, nnodh = msh->nnodh, nnoeh = msh->nnoeh;
  std::memset(static_cast<void*>(msh), 0, sizeof(DravikMesh));
  msh->imsh = static_cast<lint>(reinterpret_cast<intptr_t>(msh));
  msh->iodim = 3;
  msh->ndimn = 3;
  msh->nnode = 4;
  msh->nconi = 6;
  msh->nconr = 5;
  msh->nnmet = 6;
  msh->npsfi = 3;
  msh->npsfr = 6;
  msh->mdomn = mdomn;
  msh->nplin = nplin;
  msh->nnodh = nnodh;
  msh->nnoeh = nnoeh;
}

void dravik_FreeMesh(DravikMesh* msh) {
  if (msh == nullptr) return;

  msh->hshefr = dravik_freeHash3Table(msh->hshefr);
  // The normal-to-face lists are owned by the record like every other table.
  dravik::detail::free_normal_faces(msh->hshNrm2Fac);
  msh->hshNrm2Fac = nullptr;

  release_all(msh->coord, msh->bface, msh->fsufa, msh->lfasu, msh->rface, msh->lpoib, msh->bconi,
              msh->bconr, msh->intmat, msh->esuel, msh->fmark, msh->lpoin, msh->tmark, msh->pmark,
              msh->emark, msh->colpoi, msh->coltet, msh->bsurf, msh->bline, msh->lsur2, msh->blref,
              msh->fxsurf, msh->tagsrf, msh->taglin, msh->tagvol, msh->base, msh->colqua,
              msh->colpyr, msh->colpri, msh->colhex, msh->bliho, msh->bfaho, msh->ccomp, msh->lfaps,
              msh->luref, msh->ruref, msh->rcref, msh->reref, msh->doref, msh->hmaxref,
              msh->hminref, msh->rmaxref, msh->lpref, msh->lhrbx, msh->chrbx, msh->unkno,
              msh->untur, msh->iopt, msh->dopt, msh->gerbk);

  if (msh->freebk == 1) {
    release_all(msh->coobk, msh->lpobk, msh->rfabk, msh->metbk, msh->intbk, msh->esubk, msh->bfabk,
                msh->fsubk, msh->lfabk, msh->tmrbk, msh->fmrbk, msh->lpbbk, msh->bcibk, msh->bcrbk,
                msh->dirbk);
  }

  release_all(msh->field, msh->dispw, msh->gradf, msh->usrmet1, msh->usrmet2, msh->usrmet3,
              msh->fsup1, msh->esup1, msh->esup2, msh->velem, msh->vele1, msh->helem, msh->aface,
              msh->qface, msh->inpoed, msh->ledge, msh->ledg1, msh->ledg2, msh->ledg3, msh->vedge,
              msh->vedg1, msh->vpoin, msh->vpoi1, msh->lenew, msh->leold, msh->psrfi, msh->psrfr,
              msh->plini, msh->plinr);

  msh->HshRef = uti_FreeHybridHashTable(msh->HshRef);

  // The sources are owned by the record. Without the source code linked in, no record can
  // hold lists of its own, so the array alone is what there is to release.
  if (msh->src != nullptr) {
    if (dravik::detail::release_mesh_sources != nullptr) dravik::detail::release_mesh_sources(msh);
    release(msh->src);
  }

  release_all(msh->MapRefDom, msh->MapRefSrf, msh->MapRefLin, msh->quael, msh->lqasu, msh->tetel,
              msh->pyrel, msh->priel, msh->hexel, msh->coohy, msh->colhy, msh->lpohy, msh->bfahy,
              msh->cadsrf, msh->cadori, msh->cadedg, msh->infedg, msh->othedg, msh->cadstream);

  // The CAD context and model are closed by the CAD link code, when it is part of the build.
  if ((msh->cadcnt != nullptr || msh->cadmod != nullptr) &&
      dravik::detail::release_mesh_cad != nullptr) {
    dravik::detail::release_mesh_cad(msh);
  }
}

void dravik_prtTri(int n, kro_int4* bface) {
  for (int i = 0; i < n; ++i)
    std::printf("  face %d %d %d \n", bface[i][0], bface[i][1], bface[i][2]);
}

DravikMesh* dravik_zor2Mesh(lint* izor) {
  if (izor == nullptr || *izor == 0) return nullptr;
  return reinterpret_cast<DravikMesh*>(izor);
}

}  // extern "C"
