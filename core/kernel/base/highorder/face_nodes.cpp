#include "core/kernel/base/highorder/face_nodes.h"

#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/base/highorder/triangle_orderings.h"

namespace dravik::detail {

void wrong_coefficients() {
  std::fputs(" #ERROR : posTri wrong coefficients in input\n", stderr);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

void move_triangle_nodes(int deg, const int src[3], int* bfaho, const int* ipho) {
  if (deg < 2 || deg > highorder::kMaxTriangleDegree) wrong_coefficients();
  const highorder::TriangleOrdering& t = highorder::kTriangleOrderings[deg];
  for (int j = 3; j < t.nodes; ++j) {
    const auto& m = t.index[j];
    const int a = m[src[0]], b = m[src[1]], c = m[src[2]];
    if (a < 0 || b < 0 || c < 0 || a > deg || b > deg || c > deg || a + b + c != deg)
      wrong_coefficients();
    const int n = t.bez2lag[highorder::triangle_position(deg, a, b)];
    bfaho[n - 3] = ipho[j - 3];
  }
}

}  // namespace dravik::detail

extern "C" {

void kr_fliphoface(const int* deg, const int* idx, int* bfaho, const int* ipho) {
  if (*deg == 1) return;
  static constexpr int cyclic[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
  if (*idx < 1 || *idx > 3) dravik::detail::wrong_coefficients();
  dravik::detail::move_triangle_nodes(*deg, cyclic[*idx - 1], bfaho, ipho);
}

}  // extern "C"
