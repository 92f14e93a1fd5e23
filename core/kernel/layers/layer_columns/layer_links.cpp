#include "core/kernel/layers/layer_columns/layer_links.h"

#include <algorithm>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/hash_faces.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;

int room_of_table() { return DravikGloHashTab != nullptr ? DravikGloHashTab->NbrObj : 0; }

// Looks obj up; an entry found with a valid owner is copied into found and true returned. A
// missing one is added (false).
bool match_or_add(int* obj, int* found, const dravik::detail::LayerHash& w, bool (*valid)(int, int),
                  int floor) {
  int ierro = 0;
  f77findhashtab(obj, found, &ierro);
  if (ierro == 0) {
    if (found[4] == 0) {
      (say(w.zero_owner) << 0).write();
      say("  CHECK HASH TAB ").write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    if (!valid(found[4], floor)) {
      say(w.neg_owner).write();
      (say("  NEIGH. ") << found[4]).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    return true;
  }
  f77addhashtab(obj, &ierro);
  if (ierro != 0) {
    say(w.add_fail).write();
    (say("  INCREASE HASH-TAB SIZE ") << room_of_table()).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  return false;
}

}  // namespace

namespace dravik::detail {

void link_new_tetrahedra(int first, int last, const int* intmat, int* esuel, const LayerHash& w) {
  if (DravikGloHashTab == nullptr) {
    say(w.add_fail).write();
    raise_exit(DRAVIK_EXIT_ERROR);
  }
  for (int ie = first; ie <= last; ++ie)
    for (int j = 1; j <= 4; ++j) {
      if (esuel[4 * (ie - 1) + j - 1] != 0) continue;
      const int* v = intmat + 4 * (ie - 1);
      int obj[5] = {v[lnofa[j - 1][0] - 1], v[lnofa[j - 1][1] - 1], v[lnofa[j - 1][2] - 1], j, ie};
      std::sort(obj, obj + 3);
      int found[5];
      if (!match_or_add(
              obj, found, w, [](int o, int) { return o > 0; }, 0))
        continue;
      esuel[4 * (ie - 1) + j - 1] = found[4];
      esuel[4 * (found[4] - 1) + found[3] - 1] = ie;
    }
}

void link_new_faces(int first, int last, int nfac0, const int* bface, int* fsufa,
                    const LayerHash& w) {
  if (DravikGloHashTab == nullptr) {
    say(w.add_fail).write();
    raise_exit(DRAVIK_EXIT_ERROR);
  }
  constexpr int tri[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  for (int f = first; f <= last; ++f)
    for (int j = 1; j <= 3; ++j) {
      if (fsufa[4 * (f - 1) + j - 1] != 0) continue;
      const int a = bface[4 * (f - 1) + tri[j - 1][0] - 1];
      const int b = bface[4 * (f - 1) + tri[j - 1][1] - 1];
      int obj[5] = {std::min(a, b), std::max(a, b), 0, j, f};
      int found[5];
      if (!match_or_add(
              obj, found, w, [](int o, int floor) { return o > floor; }, nfac0))
        continue;
      fsufa[4 * (f - 1) + j - 1] = found[4];
      fsufa[4 * (found[4] - 1) + found[3] - 1] = f;
    }
}

}  // namespace dravik::detail

extern "C" {

void layvois(const int*, const int* nface, const int* nfac0, const int* nelem, const int* nele0,
             const int* intmat, int* esuel, const int* bface, int* fsufa, const int*) {
  const dravik::detail::LayerHash faces{"  ## ERROR: LAYVOIS: CANNOT ADD FACES ",
                                        "  ## ERROR: LAYVOIS: WRONG ENTRY IN HASH TAB ",
                                        "  ## ERROR: LAYVOIS: WRONG NEIGH. "};
  const dravik::detail::LayerHash edges{"  ## ERROR: LAYVOIS: : CANNOT ADD FACES (2) ",
                                        "  ## ERROR: LAYVOIS: : WRONG ENTRY IN HASH TAB (2) ",
                                        "  ## ERROR: LAYVOIS: : WRONG NEIGH.(2) "};
  if (DravikGloHashTab == nullptr) {
    say("  ## ERROR: LAYVOIS: : CANNOT RESET HASH TAB ").write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  dravik::detail::link_new_tetrahedra(*nele0 + 1, *nelem, intmat, esuel, faces);
  int ierro = 0;
  f77resethashtable(&ierro);
  if (ierro != 0) {
    say("  ## ERROR: LAYVOIS: : CANNOT RESET HASH TAB ").write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  dravik::detail::link_new_faces(*nfac0 + 1, *nface, *nfac0, bface, fsufa, edges);
}

void chkesup2(const char* sub, const int*, const int*, const int* npoin, const int*,
              const int* esup1, const int* esup2, const int* bface, int sub_len) {
  for (int ip = 1; ip <= *npoin; ++ip)
    for (int i = esup2[ip - 1]; i < esup2[ip]; ++i) {
      const int f = esup1[i - 1];
      const int* v = bface + 4 * (f - 1);
      if (v[0] == ip || v[1] == ip || v[2] == ip) continue;
      (say("  ## ERROR: CHKESUP2:  ESUP1,ESUP1 NOT COORECT ")).write();
      (say("  FACE ") << f << "=" << v[0] << v[1] << v[2]).write();
      (say("  DOES NOT CONTAIN POINT ") << ip).write();
      (say("  ERROR CATCHED IN ") << std::string(sub, sub_len > 0 ? sub_len : 0)).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
}

}  // extern "C"
