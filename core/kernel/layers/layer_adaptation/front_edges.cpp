#include <algorithm>
#include <cmath>

#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_adaptation/layer_adaptation.h"
#include "core/kernel/services/metric_algebra/edge_length.h"

namespace {

using dravik::detail::say;
using dravik::kernel::tri_lnoed;

// One of the two edge lists: (face, local edge) pairs beside their lengths.
struct EdgeList {
  int* pairs;
  double* len;
  int* n;
  bool push(int cap, int f, int j, double l) {
    if (*n >= cap) return false;
    pairs[2 * *n] = f;
    pairs[2 * *n + 1] = j;
    len[*n] = l;
    ++*n;
    return true;
  }
};

}  // namespace

extern "C" {

void bllonedgfr(const int*, const int*, const int* nnmet, const int*, const int*, const int* nface,
                const double* coord, const double* meten, const int*, const int* bface,
                const int* fsufa, const int* lfasu, const int*, int* istat, double* rstat, int*,
                int*, const double* upsiz, const double* dosiz, const int* medge, int* nedge,
                int* nelon, int* ielon, double* velon, int* nesho, int* iesho, double* vesho,
                int* imem) {
  auto bf = dravik::table<4>(bface);
  auto fs = dravik::table<4>(fsufa);
  rstat[0] = 0.0;
  rstat[1] = 1e25;
  rstat[2] = rstat[3] = 0.0;
  std::fill(istat, istat + 4, 0);
  *imem = 0;
  *nedge = *nelon = *nesho = 0;
  EdgeList lon{ielon, velon, nelon}, sho{iesho, vesho, nesho};
  const int idist = 1, mrows = *nnmet;
  bool full = false;
  for (int f = 1; f <= *nface && !full; ++f) {
    if (bf(1, f) <= 0) continue;
    for (int j = 1; j <= 3 && !full; ++j) {
      const int g = fs(j, f);
      // Between two referenced faces the lower-numbered one measures the edge.
      if (lfasu[f - 1] != -1 && g > 0 && (g < f || lfasu[g - 1] < 0)) continue;
      const int p1 = bf(tri_lnoed[j - 1][0], f), p2 = bf(tri_lnoed[j - 1][1], f);
      const double* x1 = coord + 3 * (p1 - 1);
      const double* x2 = coord + 3 * (p2 - 1);
      const double v[3] = {x1[0] - x2[0], x1[1] - x2[1], x1[2] - x2[2]};
      const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      double len = 0.0;
      if (v2 < 1e-30) {
        say("  ## WARNING: LONEDGFR: INVALID TRIANGLES ").write();
        (say("  EDGE SIZE IS ") << std::sqrt(v2)).write();
        say("  REPORT CASE ").write();
      } else {
        len = getlenedg(v, meten + mrows * (p1 - 1), meten + mrows * (p2 - 1), &idist);
      }
      ++istat[0];
      ++*nedge;
      if (len > 0.71 && len < 1.41) ++istat[3];
      rstat[0] = std::max(rstat[0], len);
      rstat[1] = std::min(rstat[1], len);
      if (len >= *upsiz) {
        ++istat[1];
        full = !lon.push(*medge, f, j, len);
      } else if (len <= *dosiz) {
        ++istat[2];
        full = !sho.push(*medge, f, j, len);
      }
      if (full) {
        *imem = 1;
        (say("  ## ERROR: LONEDGFR: INCREASE MEDGE ") << *medge).write();
      }
    }
  }
  c_sortlen_dec(velon, reinterpret_cast<Integer2*>(ielon), nelon);
  c_sortlen_inc(vesho, reinterpret_cast<Integer2*>(iesho), nesho);
}

}  // extern "C"
