#include "core/kernel/layers/layer_columns/layer_smoothing.h"

#include <algorithm>
#include <cmath>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_columns/column_swaps.h"
#include "core/kernel/layers/layer_columns/layer_swap.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "core/kernel/layers/layer_prisms/prism_lookup.h"
#include "core/kernel/services/quality/volume.h"

namespace {

using dravik::detail::say;
using dravik::ffmt::List;

constexpr int kMaxColumn = 100;
constexpr double kRatio2 = 1.21;  // 1.1 squared
constexpr int kTetEdges[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};

double dist2(const double* coord, int a, int b) {
  double s = 0;
  for (int d = 0; d < 3; ++d) {
    const double e = coord[3 * (a - 1) + d] - coord[3 * (b - 1) + d];
    s += e * e;
  }
  return s;
}

// One prism of the level: its lower triangle, tetrahedra in column order and side diagonals.
struct LevelPrism {
  int fac0[3], fac1[3], ltet[3], ilow, iupp, diags[9];
};

}  // namespace

extern "C" {

void smoblnorma(const int* ndimn, const int* nnode, const int*, const int*, const int* mpoin,
                const int*, const int*, const int*, const int*, const int* npoin, const int* nboun,
                const int* nface, const int* nelem, const int*, const int* npoi0, const int* nele0,
                const int* nfac0, const int*, double* coord, const int*, const double*, int* intmat,
                int* esuel, int* bface, int* fsufa, const int*, const int* lfasu, const int*,
                const int*, const double*, const int* nsurf, const int* blref, const double*,
                const int* lpoib, const int* lpoin, int* base, const int* fbase, int* mark,
                int* pmark, int* tmark, int* fmark, double* velem, double* qelem, double* aface,
                double* qface, const int* colpoi, const int* coltet, const int*, const double*,
                const int* mldat, const int* nlcob, const int* nplay, const int* mlnor, int* nlnor,
                const int* bldat, const int* blprv, const int* blnxt, double* blnor, double* blsiz,
                const double*, const int* blcob, const double* rface, const int*, const int*,
                const int*, int* ledg1, int* ledg3, const int*, const int* mesup, const int* esup1,
                const int* esup2, int* ierro) {
  *ierro = 0;
  say("  ").write();
  const int nn = *nnode, np = *nplay, md = *mldat;
  const auto rec = [&](int ipl, int slot) { return bldat[md * (ipl - 1) + slot - 1]; };
  // The column references go past every normal still in use, not only past nlnor.
  int in_use = std::max(*nlnor, np);
  for (int ipl = 1; ipl <= np; ++ipl) in_use = std::max(in_use, rec(ipl, 4));
  if (in_use + np > *mlnor) {
    (say("  ## ERROR: SMOBLNORMA: INCREASE mlnor ") << *mlnor).write();
    (say("  NEEDED ") << in_use + np).write();
    *ierro = 1;
    return;
  }
  const int iopt = 1, npoi1 = *npoin + 1;
  optnorm(&iopt, ndimn, nnode, mpoin, &npoi1, npoin, nface, nboun, coord, bface, lfasu, fsufa,
          lpoib, fbase, lpoin, pmark, fmark, mark, mldat, nplay, mlnor, nlnor, bldat, blprv, blnor,
          blsiz, rface, nsurf, blref, mesup, esup1, esup2);
  for (int ie = *nele0 + 1; ie <= *nelem; ++ie)
    for (int j = 0; j < 4; ++j) base[intmat[nn * (ie - 1) + j] - 1] = ie;

  int max_layer = 0;
  for (int ipl = 1; ipl <= np; ++ipl) {
    const int ip0 = rec(ipl, 1);
    ledg1[ipl - 1] = blnxt[ip0 - 1];
    int top = ip0, n = 1;
    while (blnxt[top - 1] != 0) {
      top = blnxt[top - 1];
      if (++n > kMaxColumn) {
        (say("  ## ERROR: SMOBLNORMA: COLUMN ABOVE 100 VERTICES ") << ip0).write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
    }
    const double h2 = dist2(coord, ip0, top);
    if (h2 <= 0) {
      (say("  ## ERROR ! ") << h2).write();
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
    const double h = std::sqrt(h2);
    const int slot = in_use + ipl;
    for (int d = 0; d < 3; ++d)
      blnor[3 * (slot - 1) + d] = (coord[3 * (top - 1) + d] - coord[3 * (ip0 - 1) + d]) / h;
    blsiz[slot - 1] = h;
    max_layer = std::max(max_layer, n - 2);
  }

  const auto layer_wall = [&](int f) {
    const int r = lfasu[f - 1];
    return bface[4 * (f - 1)] >= 1 && r >= 1 && r <= *nsurf && blref[r - 1] == 1;
  };
  for (int f = 1; f <= *nfac0; ++f) {
    ledg3[f - 1] = 0;
    int t = bface[4 * (f - 1) + 3], ntet = 0, ltet[3];
    if (!layer_wall(f) || t < 1 || t > *nelem) continue;
    subtet(nnode, nelem, &t, intmat, esuel, coltet, &ntet, ltet);
    if (ntet != 3) continue;
    ordtetgen(nnode, npoin, nelem, colpoi, intmat, &ntet, ltet);
    ledg3[f - 1] = ltet[0];
  }
  (say("  Number of optimization layer  ") << max_layer).write();

  // The prism of tetrahedron t with its diagonals; false when it is not three tetrahedra.
  const auto prism_of = [&](int t, LevelPrism& p) {
    int ntet = 0;
    prisbase(nnode, npoin, nelem, &t, intmat, esuel, coltet, colpoi, blnxt, p.fac0, p.fac1, &ntet,
             p.ltet, &p.ilow, &p.iupp, ierro);
    if (*ierro != 0) return false;
    ordtetgen(nnode, npoin, nelem, colpoi, intmat, &ntet, p.ltet);
    finswapdiags(nnode, npoin, nelem, p.fac0, p.ltet, intmat, esuel, coltet, colpoi, blnxt,
                 p.diags);
    return true;
  };
  const auto ratio2 = [&](int a, int b) {
    return dist2(coord, a, b) / dist2(coord, blnxt[a - 1], blprv[b - 1]);
  };
  const int mrkpo = *mark + 1;
  for (int k = 1; k <= max_layer + 1; ++k) {
    int nmov = 0;
    for (int ipl = 1; ipl <= np; ++ipl) {
      const int ip0 = rec(ipl, 1), w = rec(ipl, 4), ip = ledg1[ipl - 1];
      const int type = rec(ipl, 2), wtype = blcob[*nlcob * (w - 1)];
      if (type == 4 || type == 5 || wtype == 4 || wtype == 5 || ip == 0 || blnxt[ip - 1] == 0)
        continue;
      ++nmov;
      if (pmark[ip - 1] == mrkpo) continue;
      const double* nv = blnor + 3 * (in_use + ipl - 1);
      const double* wv = blnor + 3 * (w - 1);
      const double hh = blsiz[in_use + ipl - 1];
      double* x = coord + 3 * (ip - 1);
      const double* x0 = coord + 3 * (ip0 - 1);
      double xi = 0;
      for (int d = 0; d < 3; ++d) xi += (x[d] - x0[d]) * nv[d];
      xi /= hh;
      const double fxi = std::exp(xi * std::log(2.0)) - 1;
      for (int d = 0; d < 3; ++d)
        x[d] = x0[d] + hh * fxi * (wv[d] + (2 - fxi) * fxi * (nv[d] - wv[d]));
      pmark[ip - 1] = mrkpo;
    }

    int nswap = 0;
    for (int f = 1; f <= *nfac0; ++f) {
      LevelPrism p;
      if (ledg3[f - 1] <= 0 || !prism_of(ledg3[f - 1], p)) continue;
      for (int q = 0; q < 3; ++q) {
        int a = p.diags[3 * q], b = p.diags[3 * q + 1], t = p.diags[3 * q + 2];
        if (ratio2(a, b) <= kRatio2) continue;
        int ntet = 0, ltet[4] = {};
        const int na = blnxt[a - 1], nb = blprv[b - 1];
        swap44bl(ndimn, nnode, npoin, nface, nelem, npoi0, nfac0, nele0, coord, bface, fsufa, lfasu,
                 intmat, esuel, colpoi, coltet, mark, fmark, tmark, velem, qelem, aface, qface,
                 nsurf, blref, blprv, blnxt, &a, &b, &t, &ntet, ltet, ierro);
        if (*ierro != 0) continue;
        ++nswap;
        p.diags[3 * q] = nb, p.diags[3 * q + 1] = na;
        for (int i = 0; i < ntet; ++i) {
          const int* v = intmat + nn * (ltet[i] - 1);
          for (int s = 0; s < 3; ++s)
            for (const auto& e : kTetEdges) {
              const int u = v[e[0] - 1], z = v[e[1] - 1];
              const int lo = p.diags[3 * s], up = p.diags[3 * s + 1];
              if ((u == lo && z == up) || (u == up && z == lo)) p.diags[3 * s + 2] = ltet[i];
            }
          for (int j = 0; j < 4; ++j) base[v[j] - 1] = ltet[i];
        }
      }
    }

    double max_ratio = 0;
    for (int f = 1; f <= *nfac0; ++f) {
      LevelPrism p;
      if (ledg3[f - 1] <= 0 || !prism_of(ledg3[f - 1], p)) continue;
      for (int q = 0; q < 3; ++q)
        max_ratio = std::max(max_ratio, ratio2(p.diags[3 * q], p.diags[3 * q + 1]));
    }
    (List() << k << "  Optimization Layer " << nmov << "  moved " << nswap << " swapped  max ratio "
            << std::sqrt(max_ratio))
        .write();

    for (int ipl = 1; ipl <= np; ++ipl)
      if (ledg1[ipl - 1] != 0) ledg1[ipl - 1] = blnxt[ledg1[ipl - 1] - 1];
    for (int f = 1; f <= *nfac0; ++f) {
      if (ledg3[f - 1] <= 0) continue;
      LevelPrism p;
      int ntet = 0, jerro = 0;
      prisbase(nnode, npoin, nelem, &ledg3[f - 1], intmat, esuel, coltet, colpoi, blnxt, p.fac0,
               p.fac1, &ntet, p.ltet, &p.ilow, &p.iupp, &jerro);
      ledg3[f - 1] = jerro == 0 && p.iupp > 0 && coltet[p.iupp - 1] != 0 ? p.iupp : 0;
    }
  }

  const int nlayer = *nelem - *nele0, none = 0;
  if (dbugf >= 1 && nlayer > 0)
    zmfwrtmsh("debugsmo.meshb", ndimn, npoin, &nlayer, &none, coord, intmat + nn * *nele0, nullptr,
              14);
  const int three = 3, idiag = 0;
  for (int ie = *nele0 + 1; ie <= *nelem; ++ie) {
    int iroff = 0;
    voltetloc(&three, nnode, npoin, nelem, &ie, &ie, intmat, coord, velem, &idiag, &iroff);
    if (velem[ie - 1] <= 0) (say("  ## NEG ELEM AFTER SMOOTHING ") << ie).write();
  }
}

}  // extern "C"
