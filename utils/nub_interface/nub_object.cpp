#include "utils/nub_interface/nub_object.h"

#include <cstdlib>
#include <cstring>

#include "utils/nub_interface/object_kinds.h"

extern "C" {

int nub_NewInterface(NubObject** handle) {
  if (handle == nullptr) return 2;
  auto* obj = static_cast<NubObject*>(std::calloc(1, sizeof(NubObject)));
  if (obj == nullptr) return 2;
  *handle = obj;
  return 0;
}

int nub_FreeInterface(NubObject** handle) {
  if (handle == nullptr || *handle == nullptr) return 2;
  dravik::detail::nub::release_contents(*handle);
  std::free(*handle);
  *handle = nullptr;
  return 0;
}

int nub_FreeObject(NubObject* Obj) {
  if (Obj == nullptr) return 1;
  dravik::detail::nub::release_contents(Obj);
  return 0;
}

void* nub_reallocate(size_t size, void* old) {
  std::free(old);
  return std::malloc(size);
}

nub_solution* nub_allocsol(void) {
  return static_cast<nub_solution*>(std::calloc(1, sizeof(nub_solution)));
}

nub_solution* nub_addsol(nub_solution* head) {
  nub_solution* sol = nub_allocsol();
  if (sol == nullptr) return nullptr;
  sol->nxt = head;
  return sol;
}

void nub_freesol(nub_solution* head) {
  while (head != nullptr) {
    nub_solution* next = head->nxt;
    if (head->nubAlloc != 0) std::free(head->Sol);
    std::free(head);
    head = next;
  }
}

}  // extern "C"
