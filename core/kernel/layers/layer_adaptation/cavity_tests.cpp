#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_adaptation/layer_adaptation.h"
#include "core/kernel/services/meshdb/tet_verdict.h"
#include "core/kernel/volume/volume_services/cavity_faces.h"

namespace {

using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr double kNoTet = 1e30;

// Colours below 1 carry no tag and count with the free volume.
bool free_colour(const int* tagvol, int colour) { return colour < 1 || tagvol[colour - 1] == 1; }

}  // namespace

extern "C" {

void kr_bltstcav(const int* ndimn, const int* nnode, const int* npoin, const int*, const int*,
                 const double* coord, const int* lpoib, const int*, const int*, const int*,
                 const int* intmat, const int* esuel, const int* coltet, int* mark, int*,
                 int* fmark, int* tmark, const int*, const int* tagvol, const int* ipins,
                 const int*, const int*, const int* nesup, const int* elsup, const int* ngefa,
                 const int* gefac, int* nblte, double* hemin, int* ierro) {
  auto im = dravik::table<4>(intmat);
  *ierro = 0;
  *nblte = 0;
  const int stamp = ++*mark;
  if (*nesup <= 0 && *ngefa <= 0) {
    *hemin = kNoTet;
    return;
  }
  int c0 = 0;
  for (int i = 0; i < *nesup; ++i) {
    const int t = elsup[i];
    if (t <= 0) continue;
    tmark[t - 1] = stamp;
    if (!free_colour(tagvol, coltet[t - 1])) c0 = coltet[t - 1];
    if (im(1, t) < 1) {
      say("  ## INVALID ELEMENTS IN TESTING CAVITY ").write();
      (say(" intmat ") << im(1, t) << im(2, t) << im(3, t) << im(4, t)).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  }
  for (int i = 0; i < *ngefa; ++i)
    if (gefac[i] > 0) fmark[gefac[i] - 1] = stamp;
  *hemin = kNoTet;
  const bool on_boundary = lpoib[*ipins - 1] != 0;
  auto open = [&](int n) {
    if (n > 0) return tmark[n - 1] != stamp;
    return !(on_boundary && n < 0 && fmark[-n - 1] == stamp);
  };
  for (int i = 0; i < *nesup; ++i) {
    const int t = elsup[i];
    if (t <= 0 || free_colour(tagvol, coltet[t - 1])) continue;
    if (coltet[t - 1] != c0) {
      *ierro = 2;
      return;
    }
    ++*nblte;
    const bool valid = dravik::detail::for_each_joined_face(
        intmat, esuel, t, *ipins, open, [&](int, const int* tet) {
          const auto v = dravik::detail::joined_tet_volume(*ndimn, *nnode, *npoin, tet, coord, 0.0);
          if (v.iroff == 1) return false;
          int iroff = 0;
          if (dravik::detail::tet_share(coord, tet, &iroff) < dravik::detail::kThinLayerTetShare)
            return false;
          *hemin = std::min(*hemin, v.h2);
          return true;
        });
    if (!valid) {
      *ierro = 1;
      return;
    }
  }
}

void kr_edgcav(const int*, const int*, const int*, const int*, const int* bface, const int* fsufa,
               const int*, int* mark, int* pmark, int* fmark, const int* ipins, const int* nfsup,
               const int* fasup, const int* nline, const int* line, const int* medgl, int* nedgl,
               int* ledgl) {
  auto bf = dravik::table<4>(bface);
  auto fs = dravik::table<4>(fsufa);
  const int stamp = ++*mark;
  *nedgl = 0;
  if (*nfsup <= 0) return;
  for (int i = 0; i < *nfsup; ++i)
    if (fasup[i] > 0 && bf(1, fasup[i]) > 0) fmark[fasup[i] - 1] = stamp;
  auto inner = [&](int f, int k) {
    const int g = fs(k, f);
    return g > 0 && fmark[g - 1] == stamp;
  };
  const int p = *ipins;
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i];
    if (f <= 0 || fmark[f - 1] != stamp) continue;
    for (int k = 1; k <= 3; ++k) {
      const int a = bf(tri_lnoed[k - 1][0], f), b = bf(tri_lnoed[k - 1][1], f);
      if (inner(f, k) || (a != p && b != p)) continue;
      pmark[a - 1] = stamp;
      pmark[b - 1] = stamp;
    }
  }
  int n = 0;
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i];
    if (f <= 0 || fmark[f - 1] != stamp) continue;
    for (int k = 1; k <= 3; ++k) {
      const int a = bf(tri_lnoed[k - 1][0], f), b = bf(tri_lnoed[k - 1][1], f);
      if (inner(f, k)) continue;
      if (fs(k, f) <= 0) {
        bool segment = false;
        for (int s = 0; s < *nline && !segment; ++s)
          segment = line[2 * s] == a && line[2 * s + 1] == b;
        if (segment) continue;
      }
      for (int v : {a, b}) {
        if (v == p || pmark[v - 1] == stamp) continue;
        if (n == *medgl) {
          *nedgl = -1;
          return;
        }
        ledgl[2 * n] = p;
        ledgl[2 * n + 1] = v;
        ++n;
        pmark[v - 1] = stamp;
      }
    }
  }
  *nedgl = n;
}

int fndvoifromedge(const int* ip1, const int* ip2, const int*, const int*, const int* bfabo,
                   const int*, const int*, const int* lvoi, int* ivoy) {
  auto bf = dravik::table<4>(bfabo);
  auto lv = dravik::table<3>(lvoi);
  *ivoy = 0;
  auto same = [](int a, int b, int c, int d) { return (a == c && b == d) || (a == d && b == c); };
  for (int k = 1; k <= 4; ++k) {
    if (!same(lv(1, k), lv(2, k), *ip1, *ip2)) continue;
    const int f = lv(3, k);
    if (f < 1) return f;
    for (int j = 1; j <= 3; ++j) {
      if (same(bf(tri_lnoed[j - 1][0], f), bf(tri_lnoed[j - 1][1], f), *ip1, *ip2)) {
        *ivoy = j;
        return f;
      }
    }
    (say(" point ") << lv(1, k) << lv(2, k) << " Face " << f).write();
    (say(" face ") << bf(1, f) << bf(2, f) << bf(3, f)).write();
    say(" ### TOPOLOGY ERROR ").write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  (say(" ##### unfound !!!!") << *ip1 << *ip2).write();
  for (int k = 1; k <= 4; ++k) (say("") << lv(1, k) << lv(2, k) << lv(3, k)).write();
  return 0;
}

}  // extern "C"
