#include "core/mesh/normal_faces.h"

#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/hash_chain.h"

namespace {

DravikNormal2Face* lists_of(lint* izor) {
  DravikMesh* msh = dravik_zor2Mesh(izor);
  return msh == nullptr ? nullptr : msh->hshNrm2Fac;
}

[[noreturn]] void cannot_allocate(const char* label) {
  std::printf("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", label, nullptr);
  dravik::raise_exit(DRAVIK_EXIT_MEMORY);
}

bool valid_normal(const DravikNormal2Face* n2f, int iNor) {
  return n2f->Head != nullptr && iNor >= 0 && iNor <= n2f->NbrNor;
}

// Lists the entries of one sign (positive: sign > 0), stored as absolute values.
void list_entries(DravikNormal2Face* n2f, int iNor, int mlist, int* nlist, int* list, int* ierro,
                  int sign) {
  *nlist = 0;
  if (!valid_normal(n2f, iNor)) {
    *ierro = 1;
    return;
  }
  *ierro = 0;
  for (DravikNrmBucket* c = n2f->Head[iNor]; c != nullptr; c = c->Nxt) {
    if (*nlist >= mlist) {
      *ierro = 2;
      return;
    }
    if (sign > 0 ? c->Fac > 0 : c->Fac < 0) list[(*nlist)++] = sign > 0 ? c->Fac : -c->Fac;
  }
}

}  // namespace

namespace dravik::detail {
void free_normal_faces(DravikNormal2Face* n2f) {
  if (n2f == nullptr) return;
  std::free(n2f->Head);
  std::free(n2f->Dat);
  std::free(n2f);
}
}  // namespace dravik::detail

extern "C" {

void kr_ininor2fa(lint* izor, int* mlnor, int* mface, int* ierro) {
  *ierro = 1;
  DravikMesh* msh = dravik_zor2Mesh(izor);
  if (*mlnor <= 0 || *mface <= 0 || msh == nullptr) return;
  dravik::detail::free_normal_faces(msh->hshNrm2Fac);
  msh->hshNrm2Fac = static_cast<DravikNormal2Face*>(std::calloc(1, sizeof(DravikNormal2Face)));
  DravikNormal2Face* n2f = msh->hshNrm2Fac;
  if (n2f == nullptr) return;
  n2f->NbrNor = *mlnor;
  n2f->Head = static_cast<DravikNrmBucket**>(
      std::calloc(static_cast<std::size_t>(*mlnor) + 1, sizeof(DravikNrmBucket*)));
  if (n2f->Head == nullptr) cannot_allocate("msh->hshNrm2Fac->Head");
  const std::size_t ncell = static_cast<std::size_t>(*mface) + 1;
  n2f->Dat = static_cast<DravikNrmBucket*>(std::calloc(ncell, sizeof(DravikNrmBucket)));
  if (n2f->Dat == nullptr) cannot_allocate("msh->hshNrm2Fac->Dat");
  dravik::detail::chain_onto_free_list(n2f->Dat, ncell, n2f->NxtFree);
  *ierro = 0;
  std::fflush(stdout);
}

void kr_freenor2fa(lint* izor) {
  DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr) return;
  dravik::detail::free_normal_faces(msh->hshNrm2Fac);
  msh->hshNrm2Fac = nullptr;
}

void kr_hshadfa(lint* izor, int* iNor, int* ifa, int* ierro) {
  *ierro = 1;
  DravikNormal2Face* n2f = lists_of(izor);
  if (n2f == nullptr || !valid_normal(n2f, *iNor)) return;
  DravikNrmBucket* c = dravik::detail::pop_free(n2f->NxtFree);
  if (c == nullptr) {
    // The pool was sized for every face: a full pool is a capacity overflow of the run.
    std::printf("  ## FATAL ERROR : HASH TABLE NORMAL TO FACE FULL \n");
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  c->Fac = *ifa;
  c->Nxt = n2f->Head[*iNor];
  n2f->Head[*iNor] = c;
  *ierro = 0;
}

void kr_hshrefa(lint* izor, int* iNor, int* ierro) {
  DravikNormal2Face* n2f = lists_of(izor);
  if (n2f == nullptr || !valid_normal(n2f, *iNor)) {
    *ierro = 1;
    return;
  }
  for (DravikNrmBucket* c = n2f->Head[*iNor]; c != nullptr;) {
    DravikNrmBucket* nxt = c->Nxt;
    dravik::detail::push_free(n2f->NxtFree, c);
    c = nxt;
  }
  n2f->Head[*iNor] = nullptr;
  *ierro = 0;
}

void kr_hshgefa(lint* izor, int* iNor, int* mlist, int* nlist, int* list, int* ierro) {
  DravikNormal2Face* n2f = lists_of(izor);
  if (n2f == nullptr) {
    *nlist = 0;
    *ierro = 1;
    return;
  }
  list_entries(n2f, *iNor, *mlist, nlist, list, ierro, 1);
}

void kr_hshgepo(lint* izor, int* iNor, int* mlist, int* nlist, int* list, int* ierro) {
  DravikNormal2Face* n2f = lists_of(izor);
  if (n2f == nullptr) {
    *ierro = 1;
    return;
  }
  list_entries(n2f, *iNor, *mlist, nlist, list, ierro, -1);
}

}  // extern "C"
