#include "core/kernel/services/ridge/edge_hash_setup.h"

#include <utility>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/ridge/ridge_detection.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr int kSmooth = 0;
constexpr int kRidge = 1;

// Vertices of local edge j of face f, smaller first.
std::pair<int, int> sorted_edge(const dravik::DynTable<const int>& bf, int f, int j) {
  const int a = bf(tri_lnoed[j - 1][0], f), b = bf(tri_lnoed[j - 1][1], f);
  return a < b ? std::pair{a, b} : std::pair{b, a};
}

// Adds (p, q, typ, 0); a hash without memory for it ends the run, after the hash's own message.
void add_or_exit(int64_t* izor, int p, int q, int typ, const char* who) {
  int edge[4] = {p, q, typ, 0}, ierro = 0;
  glovaddhashefr(izor, edge, &ierro);
  if (ierro != 1) return;
  (say("  ## ERROR: ") << who << ": ERROR " << 1).write();
  (say("  CANNOT ADD EDGE ") << p << q).write();
  dravik::raise_exit(DRAVIK_EXIT_MEMORY);
}

}  // namespace

extern "C" {

void kr_setglohshefr(int64_t* izor, const int* nnode, const int* nface, const int* bface,
                     const int* fsufa, const int* lfasu) {
  // Without a hash there is nothing to fill.
  if (dravik_zor2Hash3Table(izor) == nullptr) return;
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  dravik::kernel::for_each_live_face(bf, *nface, [&](int f) {
    for (int j = 1; j <= 3; ++j) {
      const int g = fs(j, f);
      // A manifold edge from its lower face; multi-connected edges belong to mesh input.
      if (g < 0 || (g >= 1 && g <= f)) continue;
      const int want = (g == 0 || lfasu[g - 1] != lfasu[f - 1]) ? kRidge : kSmooth;
      auto [p, q] = sorted_edge(bf, f, j);
      int fnd = 0, typ = 0;
      glofndhashefr(izor, &p, &q, &fnd, &typ);
      if (fnd == 0)
        add_or_exit(izor, p, q, want, "KR_SETGLOHSHEFR");
      else if (typ < want) {
        int raised = want;
        glotyphashefr(izor, &p, &q, &fnd, &raised);
      }
    }
  });
}

void kr_setglohshefrtyp1(int64_t* izor, const int* nnode, const int* nconi, const int* npoin,
                         const int* nboun, const int* nface, const int* lpoib, int* bconi,
                         const int* bface, const int* fsufa, const int* lfasu) {
  if (dravik_zor2Hash3Table(izor) == nullptr) return;
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const auto bc = dravik::table(bconi, *nconi);
  dravik::kernel::for_each_live_face(bf, *nface, [&](int f) {
    for (int j = 1; j <= 3; ++j) {
      const int g = fs(j, f);
      if (g < 1 || g < f || lfasu[g - 1] == lfasu[f - 1]) continue;
      auto [p, q] = sorted_edge(bf, f, j);
      int fnd = 0, typ = 0;
      glofndhashefr(izor, &p, &q, &fnd, &typ);
      // An edge already entered (by ridge detection) was counted at its ends then.
      if (fnd != 0) continue;
      add_or_exit(izor, p, q, kRidge, "KR_SETGLOHSHEFRTYP1");
      // No boundary record is created here: a vertex without one keeps none.
      for (const int v : {p, q})
        if (v <= *npoin && lpoib[v - 1] >= 1 && lpoib[v - 1] <= *nboun)
          dravik::detail::record_line_end(bc.col(lpoib[v - 1]), 0);
    }
  });
}

}  // extern "C"
