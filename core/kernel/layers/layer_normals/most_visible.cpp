#include <algorithm>
#include <cstdio>

#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/minimise/minimise.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

constexpr int kMaxHullFaces = 200;

// A face of the cavity's hull: outward unit normal a and offset b = a . x.
struct HullPlane {
  double a[3], b;
};
struct HullPlanes : dravik::WorkUse<HullPlane> {
  static constexpr char name[] = "KR_MOSTVISIBLE FACES";
};
struct VisibilityTableau : dravik::WorkUse<double> {
  static constexpr char name[] = "KR_MOSTVISIBLE TABLEAU";
};

}  // namespace

extern "C" {

void kr_mostvisible(int64_t*, const int* ndimn, const int* npoin, const int*, const int* nnode,
                    const int*, const double* coord, const int* intmat_, const int* esuel_,
                    int* mark, int*, int* tmark, const int*, const int* nesup, const int* elsup,
                    double* optcrd, int* ierro) {
  const auto intmat = dravik::table(intmat_, *nnode);
  const auto esuel = dravik::table(esuel_, *nnode);
  *ierro = 0;
  ++*mark;
  for (int i = 0; i < *nesup; ++i) tmark[elsup[i] - 1] = *mark;

  dravik::WorkLease<HullPlanes> planes(kMaxHullFaces);
  int nf = 0;
  double c[3] = {0, 0, 0};
  bool first = true;
  for (int i = 0; i < *nesup; ++i) {
    const int e = elsup[i];
    for (int l = 1; l <= 4; ++l) {
      const int nb = esuel(l, e);
      if (nb > 0 && tmark[nb - 1] == *mark) continue;
      if (nf == kMaxHullFaces) {
        std::printf("kr_mostvisible :increase maximal number of faces for simplex problem\n");
        // Nothing was solved: the caller must not take optcrd for an answer.
        *ierro = 1;
        return;
      }
      const int tri[3] = {intmat(dravik::kernel::lnofa[l - 1][0], e),
                          intmat(dravik::kernel::lnofa[l - 1][1], e),
                          intmat(dravik::kernel::lnofa[l - 1][2], e)};
      HullPlane& h = planes[nf++];
      gnorfa_out(npoin, coord, tri, h.a);
      const double* x0 = coord + 3 * (tri[0] - 1);
      h.b = h.a[0] * x0[0] + h.a[1] * x0[1] + h.a[2] * x0[2];
      for (int v : tri)
        for (int k = 0; k < 3; ++k) {
          const double x = coord[3 * (v - 1) + k];
          c[k] = first ? x : std::min(c[k], x);
        }
      first = false;
    }
  }

  // Rows: the objective, the constraints, and the auxiliary row of phase 1; columns: the
  // constant, t and the three shifted coordinates.
  const int n = 4, mp = nf + 2, np = n + 1, m3 = 0;
  dravik::WorkLease<VisibilityTableau> tab(static_cast<std::size_t>(mp) * np);
  std::fill(tab.data(), tab.data() + static_cast<std::size_t>(mp) * np, 0.0);
  auto a = [&](int i, int k) -> double& {
    return tab[(i - 1) + static_cast<std::size_t>(mp) * (k - 1)];
  };
  a(1, 2) = 1.0;
  int row = 1, m1 = 0, m2 = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int j = 0; j < nf; ++j) {
      const HullPlane& h = planes[j];
      const double b = h.b - (h.a[0] * c[0] + h.a[1] * c[1] + h.a[2] * c[2]);
      const bool upper = b >= 0;
      if (upper != (pass == 0)) continue;
      const double s = upper ? 1.0 : -1.0;
      ++row;
      a(row, 1) = s * b;
      a(row, 2) = -s;
      for (int k = 0; k < 3; ++k) a(row, 3 + k) = -s * h.a[k];
      (upper ? m1 : m2) += 1;
    }
  const int m = m1 + m2;
  int icase = 1;  // a refused tableau leaves it as it was
  int izrov[4], iposv[kMaxHullFaces];
  simplex(tab.data(), &m, &n, &mp, &np, &m1, &m2, &m3, &icase, izrov, iposv);
  if (icase != 0) {
    *ierro = 1;
    return;
  }
  for (int k = 0; k < *ndimn; ++k) optcrd[k] = 0;
  for (int j = 1; j <= m; ++j)
    if (iposv[j - 1] >= 2 && iposv[j - 1] <= 4) optcrd[iposv[j - 1] - 2] = a(j + 1, 1);
  for (int k = 0; k < 3; ++k) optcrd[k] += c[k];
}

}  // extern "C"
