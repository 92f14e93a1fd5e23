#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "utils/nub_interface/entity_types.h"
#include "utils/nub_interface/nub_topology.h"
#include "utils/nub_interface/object_kinds.h"

namespace nub = dravik::detail::nub;

extern "C" {

void* nub_GetIndicesArray(NubObject* Obj, int Typ, int* nbrEnt, int* sizEnt, NubIntStatus* status) {
  *nbrEnt = 0;
  *sizEnt = 0;
  if (!nub::object_and_status(Obj, status)) return nullptr;
  if (Typ == 0) return nullptr;
  if (Typ == 1) {
    *nbrEnt = Obj->NbrVer;
    *sizEnt = 1;
    return Obj->Crd != nullptr ? static_cast<void*>(Obj->Crd) : static_cast<void*>(Obj->Crd_f);
  }
  if (Typ == 128) {
    *nbrEnt = Obj->NbrNor;
    *sizEnt = 1;
    return Obj->Nor_f;
  }
  nub::KindSlot s;
  if (Typ == 5 || Typ > 31 || !nub::kind_slot(Obj, Typ, &s)) {
    nub_writestatus(status, " nub_GetIndicesArray is undefined for Typ %d !\n", Typ);
    return nullptr;
  }
  *nbrEnt = *s.count;
  *sizEnt = s.nodes;
  return *s.rows;
}

Nub_RefList* nub_GetListOfReferences(int Typ, int nbrVer, int nbrEnt, const int* EntFst,
                                     const int* EntLst, const int* RefFst, const int* RefLst,
                                     int* nbrRef, int** lstRef, NubIntStatus* status) {
  *nbrRef = 0;
  *lstRef = nullptr;
  if (nbrEnt <= 0) return nullptr;
  const auto* ent0 = reinterpret_cast<const char*>(EntFst);
  const auto* ref0 = reinterpret_cast<const char*>(RefFst);
  const ptrdiff_t ent_stride =
      nbrEnt > 1 ? (reinterpret_cast<const char*>(EntLst) - ent0) / (nbrEnt - 1) : 0;
  const ptrdiff_t ref_stride =
      nbrEnt > 1 ? (reinterpret_cast<const char*>(RefLst) - ref0) / (nbrEnt - 1) : 0;
  const auto ref_of = [&](int i) { return *reinterpret_cast<const int*>(ref0 + i * ref_stride); };

  // Groups in order of first appearance, each with its entities ascending.
  std::unordered_map<int, int> group_of;
  std::vector<int> refs;
  std::vector<std::vector<int>> members;
  for (int i = 0; i < nbrEnt; ++i) {
    const auto [it, fresh] = group_of.try_emplace(ref_of(i), static_cast<int>(refs.size()));
    if (fresh) {
      refs.push_back(ref_of(i));
      members.emplace_back();
    }
    members[it->second].push_back(i);
  }
  const int n = static_cast<int>(refs.size());
  std::vector<int> order(n);
  for (int k = 0; k < n; ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return refs[a] < refs[b]; });

  // A code without node count tests no node: every entity counts as valid.
  const int width = nub_Typ2Siz(Typ, status);
  auto* lst = static_cast<int*>(std::malloc(sizeof(int) * n));
  auto* out = static_cast<Nub_RefList*>(std::calloc(n, sizeof(Nub_RefList)));
  for (int k = 0; k < n; ++k) {
    const std::vector<int>& g = members[order[k]];
    lst[k] = refs[order[k]];
    Nub_RefList& r = out[k];
    r.idxEnt = static_cast<int*>(std::malloc(sizeof(int) * g.size()));
    r.idxWrg = static_cast<int*>(std::malloc(sizeof(int) * g.size()));
    for (int i : g) {
      const auto* nodes = reinterpret_cast<const int*>(ent0 + i * ent_stride);
      bool valid = true;
      for (int m = 0; m < width; ++m) valid = valid && nodes[m] >= 1 && nodes[m] <= nbrVer;
      if (valid)
        r.idxEnt[r.nbrEnt++] = i + 1;
      else
        r.idxWrg[r.nbrWrg++] = i + 1;
    }
  }
  *nbrRef = n;
  *lstRef = lst;
  return out;
}

}  // extern "C"

void dravik::detail::nub::free_ref_groups(Nub_RefList* groups, int nbrRef) {
  if (groups == nullptr) return;
  for (int k = 0; k < nbrRef; ++k) {
    std::free(groups[k].idxEnt);
    std::free(groups[k].idxWrg);
  }
  std::free(groups);
}
