// Edges between two layer-surface triangles are listed from the higher-numbered one only, so
// the list holds each edge once without a search.
#include "core/kernel/layers/forced_layer_closing/layer_part_transfer.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/hash_pool.h"
#include "core/io/layer_part_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"

namespace {

using dravik::detail::say;

// A triangle the construction grew from a layered wall: reference irefnew + r, blref(r) = 1.
struct LayerSurface {
  const int *bface, *lfasu, *blref;
  int nface, nsurf, irefnew;
  bool operator()(int f) const {
    if (f < 1 || f > nface || bface[4 * (f - 1)] <= 0) return false;
    const int r = lfasu[f - 1] - irefnew;
    return r >= 1 && r <= nsurf && blref[r - 1] == 1;
  }
};

}  // namespace

extern "C" {

void transblmsh(const int* ndimn, const int*, const int*, const int*, const int*, const int*,
                const int*, const int*, const int*, const int* npoin, const int* nelem,
                const int* nface, const int*, const int*, const int* nele0, const int* nfac0,
                const int*, const double* coord, const int* intmat, const int* esuel,
                const int* bface, const int* fsufa, const int* lfasu, const int*, const double*,
                const int*, const int* coltet, const double*, const int* nsurf, const int* blref,
                const int* irefnew, const int*, int* nfabl, int*, int*, int*, const int*,
                int* ntebl, int*, int*, int*, const int* medge, int* nedbl, int* inpoed, int* ledge,
                double*, int* ihshe, int* ihshf, int* ledg1, int* ledg2, int* ledg3, double*, int*,
                int*) {
  std::fill(ledg3, ledg3 + *npoin, 0);
  *nfabl = 0;
  for (int f = 1; f <= *nface; ++f) {
    const int* tri = bface + 4 * (f - 1);
    const int r = lfasu[f - 1];
    const bool kept = tri[0] > 0 && (f > *nfac0 || (r >= 1 && r <= *nsurf && blref[r - 1] == 1));
    ledg1[f - 1] = kept ? ++*nfabl : 0;
    if (kept)
      for (int k = 0; k < 3; ++k) ledg3[tri[k] - 1] = 1;
  }
  *ntebl = 0;
  for (int e = 1; e <= *nelem; ++e) {
    const int* tet = intmat + 4 * (e - 1);
    const bool kept = e > *nele0 && tet[0] > 0;
    ledg2[e - 1] = kept ? ++*ntebl : 0;
    if (kept)
      for (int k = 0; k < 4; ++k) ledg3[tet[k] - 1] = 1;
  }
  int npobl = 0;
  for (int p = 0; p < *npoin; ++p)
    if (ledg3[p] != 0) ledg3[p] = ++npobl;
  (say(" irefnew ") << *irefnew).write();

  static constexpr char kPart[] = "blmesh.part1.meshb";
  if (zmfwrtblmshpart12(kPart, ndimn, npoin, &npobl, nelem, nele0, nface, nfac0, coord, ledg3,
                        intmat, esuel, coltet, bface, fsufa, lfasu, blref, irefnew,
                        sizeof kPart - 1) != 0)
    dravik::raise_write_failure(kPart);

  const LayerSurface layer{bface, lfasu, blref, *nface, *nsurf, *irefnew};
  *nedbl = 0;
  for (int f = *nfac0 + 1; f <= *nface; ++f) {
    if (!layer(f)) continue;
    const int* tri = bface + 4 * (f - 1);
    for (int j = 0; j < 3; ++j) {
      const int g = fsufa[4 * (f - 1) + j];
      const bool inner = layer(g);
      if (inner && g > f) continue;
      if (*nedbl >= *medge) {
        (say("  ## ERROR: TRASNBLMESH: INCREASE medge ") << *medge).write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      inpoed[2 * *nedbl] = tri[dravik::kernel::tri_lnoed[j][0] - 1];
      inpoed[2 * *nedbl + 1] = tri[dravik::kernel::tri_lnoed[j][1] - 1];
      ledge[*nedbl] = inner ? 0 : 1;
      ++*nedbl;
    }
  }

  // A short list still gets one head, so that a small layer surface can be recovered.
  *ihshf = 0;
  int heads = std::max(1, *nedbl / 10), width = 2, room = *nedbl;
  allochash(ihshe, &heads, &width, &room);
  if (*ihshe < 0) {
    say("  ## ERROR: TRANSBLMESH: CANNOT ALLOCATE").write();
    say("            EDGE HASH TAB ").write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  for (int i = 1; i <= *nedbl; ++i) {
    int err = 0;
    addhash(ihshe, &i, inpoed + 2 * (i - 1), &err);
    if (err != 0) {
      say("  ## ERROR: TRANSBLMESH:").write();
      (say(" CANNOT ADD EDGE TO HASHTAB  ") << err).write();
      freehash(ihshe);
      *ihshe = -1;
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
  }
}

}  // extern "C"
