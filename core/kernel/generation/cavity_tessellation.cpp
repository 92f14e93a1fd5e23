#include "core/kernel/generation/cavity_tessellation.h"

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/layer_insertion_mono/shell_lists.h"

namespace {

using dravik::detail::say;

// A barycentric coordinate this small puts the point on the opposite face.
constexpr double kOnFace = 1e-5;

}  // namespace

extern "C" {

void cavbase(const int* nnode, const int* /*npoin*/, const int* nelem, const int* intmat,
             const int* esuel, const int* /*ipins*/, const int* inear, double* bary, int* mark,
             int* tmark, const int* mesup, int* nesup, int* elsup, int* ierro) {
  double sum = 0.0;
  for (int j = 0; j < 4; ++j) {
    bary[j] = std::max(bary[j], 0.0);
    sum += bary[j];
  }
  if (sum > 0.0)
    for (int j = 0; j < 4; ++j) bary[j] /= sum;
  *ierro = 0;
  int small[4], nmin = 0;
  for (int j = 1; j <= 4; ++j)
    if (bary[j - 1] <= kOnFace) small[nmin++] = j;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const int ie = *inear;
  if (nmin == 1) {
    const int je = ev(small[0], ie);
    if (je <= 0) return;
    if (*nesup >= *mesup) {
      *ierro = 1;
      return;
    }
    elsup[(*nesup)++] = je;
  } else if (nmin == 2) {
    // The point lies on the edge of the two other vertices.
    int ends[2], k = 0;
    for (int j = 1; j <= 4; ++j)
      if (j != small[0] && j != small[1]) ends[k++] = im(j, ie);
    int seed = ie;
    addshltet2(&ends[0], &ends[1], &seed, nnode, nelem, intmat, esuel, mark, tmark, mesup, nesup,
               elsup, ierro);
    if (*ierro != 0) say(" ##### error !!! ").write();
  }
}

}  // extern "C"
