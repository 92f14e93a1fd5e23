#include "core/kernel/base/highorder/p2_boundary_validity.h"

#include <algorithm>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/highorder/control_coefficients.h"

namespace {

namespace ho = dravik::highorder;
using dravik::ffmt::List;

// The first three components of a multi-index row as 1-byte integers.
int local_node(const int8_t* m) {
  const signed char i = m[0], j = m[1], k = m[2];
  return p2tribez2lag(&i, &j, &k);
}

}  // namespace

extern "C" {

int poscc(const int* d, const int* i, const int* j, const int* k) {
  const int n = *d;
  if (*i < 0 || *j < 0 || *k < 0 || *i > n || *j > n || *k > n || *i + *j + *k != n) {
    (List() << "poscc : wrong parameters in input ").write();
    return -1;
  }
  return n * (*i + 1) - *i * (*i - 1) / 2 - *j + 1;
}

int p2tribez2lag(const signed char* i, const signed char* j, const signed char* k) {
  static constexpr signed char nodes[6][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2},
                                              {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  if (*i + *j + *k == 2)
    for (int n = 0; n < 6; ++n)
      if (nodes[n][0] == *i && nodes[n][1] == *j && nodes[n][2] == *k) return n + 1;
  (List() << "p2tribez2lag : wrong parameters in input ").write();
  return -1;
}

void kr_p2trivalidity(const int64_t* /*izor*/, const int* ndimn, const int* /*npoin*/,
                      const int* /*mpoin*/, const int* nface, const int* /*mface*/,
                      const int* nnode, const int* nnodh, const double* coord, const int* bface,
                      const int* bfaho, const int* /*fsufa*/, const int* /*lfasu*/,
                      const int* jadeg, const int* /*nnocc*/, int* /*ierro*/) {
  const auto crd = dravik::table(coord, *ndimn);
  const auto face = dravik::table(bface, *nnode);
  const auto nodes = dravik::table(bfaho, *nnodh);
  int invalid = 0;
  for (int iface = 1; iface <= *nface; ++iface) {
    double cotri[6][2];
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 2; ++c) cotri[k][c] = crd(c + 1, face(k + 1, iface));
    for (int e = 0; e < 3; ++e)
      for (int c = 0; c < 2; ++c)
        cotri[3 + e][c] =
            2 * crd(c + 1, nodes(e + 1, iface)) - (cotri[e][c] + cotri[(e + 1) % 3][c]) / 2;
    // The degree-2 targets only fit a degree-2 Jacobian: any other jadeg leaves each triangle at
    // its first position, as poscc refuses them.
    double cocof[6] = {0, 0, 0, 0, 0, 0};
    bool left = false;
    int first = -1;
    double u1[2] = {0, 0};
    for (int r = 0; r < 9 && !left; ++r) {
      const int crs = ho::P2TriDot[r][0];
      auto difference = [&](const int8_t* row, double* u) {
        const int a = local_node(row), b = local_node(row + 3);
        if (a < 0 || b < 0) return false;
        for (int c = 0; c < 2; ++c) u[c] = cotri[a - 1][c] - cotri[b - 1][c];
        return true;
      };
      double u2[2];
      if (ho::P2TriCrs[crs][0] != first) {
        first = ho::P2TriCrs[crs][0];
        if (!difference(ho::P2TriVec[first], u1)) left = true;
      }
      if (left || !difference(ho::P2TriVec[ho::P2TriCrs[crs][1]], u2)) break;
      const int i = ho::P2TriDot[r][1], j = ho::P2TriDot[r][2], k = ho::P2TriDot[r][3];
      const int p = poscc(jadeg, &i, &j, &k);
      if (p < 1 || p > 6) {
        left = true;
        break;
      }
      cocof[p - 1] += ho::P2TriDotCof[r] * (u1[0] * u2[1] - u1[1] * u2[0]);
    }
    if (left) continue;
    // The first negative coefficient in scan order condemns the triangle.
    auto scan = [&] {
      for (int i = 0; i <= *jadeg; ++i)
        for (int j = 0; j <= *jadeg - i; ++j) {
          const int k = *jadeg - i - j;
          const int p = poscc(jadeg, &i, &j, &k);
          if (p < 1 || p > 6) return;
          if (cocof[p - 1] >= 0) continue;
          (List() << "p2 triangle" << iface << " is invalid").write();
          (List() << "bezier coefficients are " << i << j << k).write();
          (List() << "control coefficient is " << cocof[p - 1]).write();
          ++invalid;
          return;
        }
    };
    scan();
  }
  (List() << "Number of invalid P2 triangles for 2D mesh" << invalid).write();
}

}  // extern "C"
