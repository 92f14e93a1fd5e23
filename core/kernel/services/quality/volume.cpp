#include "core/kernel/services/quality/volume.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/quality/tet_kernels.h"

namespace {

using dravik::DynTable;
using dravik::detail::say;
using dravik::detail::TetFrame;

// f(ie, frame) for the live tetrahedra iele0..iele1, once velem(ie) holds the frame's volume.
template <class F>
void for_each_frame(const int* ndimn, const int* nnode, const int* iele0, const int* iele1,
                    const int* intmat, const double* coord, double* velem, F&& f) {
  const auto crd = dravik::table(coord, *ndimn);
  const auto tet = dravik::table(intmat, *nnode);
  dravik::kernel::for_each_live_tet_in(tet, *iele0, *iele1, [&](int ie) {
    const TetFrame t = dravik::detail::tet_frame_of(crd, tet.col(ie));
    velem[ie - 1] = t.v6;
    f(ie, t);
  });
}

// voltet and voltetloc: volumes of a range, the inverted ones reported (nine in full at most)
// when idiag is 1. `extremes` selects voltet: positive volumes update vmin, vmax, and the
// inverted ones leave iroff at 0.
void range_volumes(const int* ndimn, const int* nnode, const int* iele0, const int* iele1,
                   const int* intmat, const double* coord, double* velem, const int* idiag,
                   int* iroff, double* vmin, double* vmax, const char* count_line) {
  const bool extremes = vmin != nullptr;
  *iroff = 0;
  if (*iele1 < *iele0) return;
  const auto tet = dravik::table(intmat, *nnode);
  int nneg = 0;
  for_each_frame(ndimn, nnode, iele0, iele1, intmat, coord, velem, [&](int ie, const TetFrame& t) {
    const double v6 = t.v6;
    if (v6 > 0.0) {
      if (extremes) {
        if (*vmin > v6) *vmin = v6;
        if (v6 > *vmax) *vmax = v6;
      }
      return;
    }
    ++nneg;
    if (!extremes) *iroff = 1;
    if (*idiag != 1) return;
    if (nneg < 10) {
      (say("  ## ERROR: QUALTET: TET =[")
       << tet(1, ie) << tet(2, ie) << tet(3, ie) << tet(4, ie) << "]")
          .write();
      (say("  HAS < 0 VOLUME ") << v6).write();
    } else if (nneg == 10) {
      say("  ## ERROR: QUALTET: NO MORE ERRORS PRINTING ").write();
    }
  });
  if (*idiag == 1 && nneg > 10) {
    (say(count_line) << nneg).write();
    (say("  TOTAL ERRORS OVER ") << (*iele1 - *iele0 + 1) << " ELEM.").write();
  }
}

// Sum of the absolute values of the six products of the expansion of v6: the scale of its
// rounding error.
double expansion_bound(const TetFrame& t) {
  const double *a = t.a, *b = t.b, *c = t.c;
  return std::fabs(c[0]) * (std::fabs(a[2] * b[1]) + std::fabs(a[1] * b[2])) +
         std::fabs(c[1]) * (std::fabs(a[2] * b[0]) + std::fabs(a[0] * b[2])) +
         std::fabs(c[2]) * (std::fabs(a[1] * b[0]) + std::fabs(a[0] * b[1]));
}

double shortest_squared_edge(const TetFrame& t) {
  double e[3][3];
  dravik::detail::diff3(t.b, t.a, e[0]);
  dravik::detail::diff3(t.c, t.a, e[1]);
  dravik::detail::diff3(t.c, t.b, e[2]);
  using dravik::detail::dot3;
  return std::min({dot3(t.a, t.a), dot3(t.b, t.b), dot3(t.c, t.c), dot3(e[0], e[0]),
                   dot3(e[1], e[1]), dot3(e[2], e[2])});
}

// The feet of the four altitudes (tetheight); with htar, a foot closer than htar to its face
// is moved to 1.05 htar on the same side, and ltry says which (optheight).
void altitude_feet(const double* coord, const int* intmat, double* ledge, double* lnorm,
                   double* height, const double* htar, int* ltry, int* ierro) {
  *ierro = 0;
  gettetedg(ledge, intmat, nullptr, coord);
  gettetnrm(lnorm, ledge);
  const auto crd = dravik::table<3>(coord);
  const auto nrm = dravik::table<3>(lnorm);
  const auto foot = dravik::table<3>(height);
  static constexpr int kFaceVertex[4] = {2, 1, 2, 1};
  for (int i = 1; i <= 4; ++i) {
    double* n = nrm.col(i);
    double* h = foot.col(i);
    const double len = std::sqrt(dravik::detail::dot3(n, n));
    if (htar != nullptr) ltry[i - 1] = 0;
    if (!(len > 0.0)) {
      say("  ## ERROR: A TET WITH A NULL FACE ").write();
      h[0] = h[1] = h[2] = 0.0;
      *ierro = 1;
      continue;
    }
    for (int k = 0; k < 3; ++k) n[k] /= len;
    const double* p = crd.col(intmat[i - 1]);
    double d[3];
    dravik::detail::diff3(p, crd.col(intmat[kFaceVertex[i - 1] - 1]), d);
    double t = -dravik::detail::dot3(n, d);
    if (htar != nullptr && *htar > std::fabs(t)) {
      ltry[i - 1] = 1;
      t = t < 0.0 ? -1.05 * *htar : 1.05 * *htar;
    }
    for (int k = 0; k < 3; ++k) h[k] = p[k] + t * n[k];
  }
}

}  // namespace

extern "C" {

void voltet(const int* ndimn, const int* nnode, const int*, const int*, const int*,
            const int* iele0, const int* iele1, const int* intmat, const double* coord,
            double* velem, double* vmin, double* vmax, const int* idiag, int* iroff) {
  range_volumes(ndimn, nnode, iele0, iele1, intmat, coord, velem, idiag, iroff, vmin, vmax,
                "  ## ERROR: VOLTET: ");
}

void voltetloc(const int* ndimn, const int* nnode, const int*, const int*, const int* iele0,
               const int* iele1, const int* intmat, const double* coord, double* velem,
               const int* idiag, int* iroff) {
  range_volumes(ndimn, nnode, iele0, iele1, intmat, coord, velem, idiag, iroff, nullptr, nullptr,
                "  ## ERROR: QUALTET: ");
}

void voltetloc0(const int* ndimn, const int*, const int*, const int* intmat, const double* coord,
                double* velem, double* helem, int* iroff) {
  const TetFrame t = dravik::detail::tet_frame_of(dravik::table(coord, *ndimn), intmat);
  *velem = t.v6;
  if (t.v6 <= 0.0) {
    *iroff = 1;
    *helem = 0.0;
    return;
  }
  *iroff = 0;
  *helem = dravik::detail::tet_squared_height(t);
}

void voltetloc2(const int* ndimn, const int* nnode, const int*, const int*, const int* iele0,
                const int* iele1, const int* intmat, const double* coord, double* velem, int* iroff,
                int* nneg, double* vmin, double* hmin) {
  *vmin = *hmin = 1e100;
  *iroff = 0;
  *nneg = 0;
  if (*iele1 < *iele0) return;
  int flag = 0, k = 0;
  for_each_frame(ndimn, nnode, iele0, iele1, intmat, coord, velem, [&](int, const TetFrame& t) {
    *vmin = std::min(*vmin, t.v6);
    if (t.v6 <= 0.0) {
      flag = 1;
      ++k;
      return;
    }
    const double h = dravik::detail::tet_squared_height(t);
    *hmin = std::min(*hmin, h);
    if (h < shortest_squared_edge(t) * 0.006666666666666667) flag = 2;
  });
  *iroff = flag;
  *nneg = k;
}

void voltetloc3(const int* ndimn, const int* nnode, const int*, const int*, const int* iele0,
                const int* iele1, const int* intmat, const double* coord, double* velem, int* iroff,
                int* nneg, double* vmin, const double* htar2) {
  int flag = 0, k = 0;
  double h = -1.0;
  for_each_frame(ndimn, nnode, iele0, iele1, intmat, coord, velem, [&](int, const TetFrame& t) {
    if (t.v6 <= 0.0) {
      flag = 1;
      ++k;
    } else if (t.v6 < 1.4000000000224e-11 * expansion_bound(t)) {
      flag = 1;  // flat within rounding: not counted as inverted
    } else {
      h = dravik::detail::tet_squared_height(t);
      if (*htar2 > h) flag = 2;
    }
  });
  *vmin = h;
  *iroff = flag;
  *nneg = k;
}

double volsimp(const double* a, const double* b, const double* c, const double* d) {
  return dravik::detail::tet_frame(a, b, c, d).v6;
}

void tetheight(const int*, const double* coord, const int* intmat, double* ledge, double* lnorm,
               double* height, int* ierro) {
  altitude_feet(coord, intmat, ledge, lnorm, height, nullptr, nullptr, ierro);
}

void optheight(const int*, const double* coord, const int* intmat, double* lnorm, double* height,
               int* ltry, const double* htar, int* ierro) {
  double ledge[18];
  altitude_feet(coord, intmat, ledge, lnorm, height, htar, ltry, ierro);
}

}  // extern "C"
