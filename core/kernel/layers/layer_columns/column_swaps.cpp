#include "core/kernel/layers/layer_columns/column_swaps.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_columns/layer_swap.h"
#include "core/kernel/layers/layer_prisms/prism_lookup.h"
#include "core/kernel/services/quality/volume.h"

namespace {

using dravik::detail::say;

// Local edges of a tetrahedron in the order the repairs try them.
constexpr int kEdges[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};

// What swap44bl reads and writes, named once for every swap the repairs try.
struct SwapMesh {
  const int *ndimn, *nnode, *npoin, *nface, *nelem, *npoi0, *nfac0, *nele0;
  const double* coord;
  int *bface, *fsufa;
  const int* lfasu;
  int *intmat, *esuel;
  const int *colpoi, *coltet;
  int *mark, *fmark, *tmark;
  double *velem, *qelem, *aface, *qface;
  const int *nsurf, *blref, *blprv, *blnxt;

  int swap(int a, int b, int tet) const {
    int ntet = 0, ltet[4] = {}, ierro = 0;
    swap44bl(ndimn, nnode, npoin, nface, nelem, npoi0, nfac0, nele0, coord, bface, fsufa, lfasu,
             intmat, esuel, colpoi, coltet, mark, fmark, tmark, velem, qelem, aface, qface, nsurf,
             blref, blprv, blnxt, &a, &b, &tet, &ntet, ltet, &ierro);
    return ierro;
  }
};

// Ends on two levels, neither the column step above or below the other.
bool diagonal(int a, int b, const int* colpoi, const int* blprv, const int* blnxt) {
  return colpoi[a - 1] != colpoi[b - 1] && blnxt[a - 1] != b && blnxt[b - 1] != a &&
         blprv[a - 1] != b && blprv[b - 1] != a;
}

bool layer_wall(int f, const int* bface, int nnode, const int* lfasu, int nsurf, const int* blref) {
  const int r = lfasu[f - 1];
  return bface[nnode * (f - 1)] >= 1 && r >= 1 && r <= nsurf && blref[r - 1] == 1;
}

void refresh_volumes(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                     int nele0, const int* intmat, const double* coord, double* velem) {
  const int first = nele0 + 1, idiag = 0;
  int iroff = 0;
  if (first <= *nelem)
    voltetloc(ndimn, nnode, npoin, nelem, &first, nelem, intmat, coord, velem, &idiag, &iroff);
}

}  // namespace

extern "C" {

void opt44swap(const int* ndimn, const int* nnode, const int* npoin, const int* npoi0,
               const int* nelem, const int* nele0, const int* nface, const int* nfac0,
               const double* coord, int* intmat, int* esuel, int* bface, int* fsufa,
               const int* lfasu, const int*, int* mark, int* fmark, int* tmark, const int* colpoi,
               const int* coltet, double* velem, double* qelem, double* aface, double* qface,
               const int* blprv, const int* blnxt, const int* nsurf, const int* blref) {
  const int nn = *nnode;
  const SwapMesh sm{ndimn, nnode, npoin, nface,  nelem, npoi0,  nfac0,  nele0, coord,
                    bface, fsufa, lfasu, intmat, esuel, colpoi, coltet, mark,  fmark,
                    tmark, velem, qelem, aface,  qface, nsurf,  blref,  blprv, blnxt};
  refresh_volumes(ndimn, nnode, npoin, nelem, *nele0, intmat, coord, velem);
  // The column of wall face f from its bottom tetrahedron up; false unless it is three.
  auto column = [&](int f, int* ltet) {
    if (!layer_wall(f, bface, nn, lfasu, *nsurf, blref)) return false;
    int t = bface[nn * (f - 1) + 3], ntet = 0;
    if (t < 1 || t > *nelem) return false;
    subtet(nnode, nelem, &t, intmat, esuel, coltet, &ntet, ltet);
    return ntet == 3;
  };
  for (int pass = 1; pass <= 10; ++pass) {
    int nswap = 0;
    for (int f = 1; f <= *nfac0; ++f) {
      int ltet[3];
      if (!column(f, ltet)) continue;
      if (velem[ltet[0] - 1] > 0 && velem[ltet[1] - 1] > 0 && velem[ltet[2] - 1] > 0) continue;
      for (int k = 0; k < 3; ++k) {
        const int t = ltet[k];
        if (velem[t - 1] > 0) continue;
        for (const auto& e : kEdges) {
          const int* v = intmat + nn * (t - 1);
          const int a = v[e[0] - 1], b = v[e[1] - 1];
          if (!diagonal(a, b, colpoi, blprv, blnxt)) continue;
          if (sm.swap(a, b, t) == 0) ++nswap;
        }
      }
    }
    int nneg[3] = {};
    for (int f = 1; f <= *nfac0; ++f) {
      int ltet[3];
      if (!column(f, ltet)) continue;
      for (int k = 0; k < 3; ++k) nneg[k] += velem[ltet[k] - 1] <= 0;
    }
    (say("  Number of swap44 ") << nswap << " nneg " << nneg[0] << nneg[1] << nneg[2]).write();
    if (nswap == 0) break;
  }
}

void prisbase(const int* nnode, const int*, const int* nelem, const int* ielem, const int* intmat,
              const int* esuel, const int* coltet, const int*, const int* blnxt, int* fac0,
              int* fac1, int* ntet, int* ltet, int* ilow, int* iupp, int* ierro) {
  const int nn = *nnode;
  subtet(nnode, nelem, ielem, intmat, esuel, coltet, ntet, ltet);
  *ilow = *iupp = 0;
  *ierro = 1;
  if (*ntet != 3) return;
  int vert[6], nv = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      const int p = intmat[nn * (ltet[i] - 1) + j];
      if (nv < 6 && std::find(vert, vert + nv, p) == vert + nv) vert[nv++] = p;
    }
  bool paired[6] = {};
  int npair = 0;
  for (int k = 0; k < 3; ++k) fac0[k] = fac1[k] = 0;
  for (int i = 0; i < nv; ++i) {
    if (paired[i]) continue;
    for (int j = i + 1; j < nv && npair < 3; ++j) {
      if (paired[j]) continue;
      int lo = 0, up = 0;
      if (blnxt[vert[i] - 1] == vert[j])
        lo = vert[i], up = vert[j];
      else if (blnxt[vert[j] - 1] == vert[i])
        lo = vert[j], up = vert[i];
      if (lo == 0) continue;
      paired[i] = paired[j] = true;
      fac0[npair] = lo, fac1[npair] = up;
      ++npair;
      break;
    }
  }
  int from = 0;
  for (int i = 0; i < 3 && *ilow == 0; ++i) {
    int ivoi = 0, jvoi = 0;
    findface(nnode, intmat + nn * (ltet[i] - 1), esuel + nn * (ltet[i] - 1), fac0, &ivoi, &jvoi);
    if (jvoi != 0 && ivoi != 0) *ilow = ivoi, from = i;
  }
  if (*ilow == 0) {
    say("  ## ERROR: TO DO LOWER FACE ").write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  for (int i = 0; i < 3 && *iupp == 0; ++i) {
    if (i == from) continue;
    int ivoi = 0, jvoi = 0;
    findface(nnode, intmat + nn * (ltet[i] - 1), esuel + nn * (ltet[i] - 1), fac1, &ivoi, &jvoi);
    if (jvoi != 0 && ivoi != 0) *iupp = ivoi;
  }
  if (*iupp == 0) {
    say("  ## ERROR: TO DO UPPER FACE ").write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  *ierro = 0;
}

void finswapdiags(const int* nnode, const int*, const int*, const int* face, const int* ltet,
                  const int* intmat, const int*, const int*, const int*, const int* blnxt,
                  int* diags) {
  const int nn = *nnode;
  constexpr int lower[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  for (int k = 0; k < 3; ++k) {
    const int p = face[lower[k][0] - 1], q = face[lower[k][1] - 1];
    const int tp = blnxt[p - 1], tq = blnxt[q - 1];
    bool found = false;
    for (int i = 0; i < 2 && !found; ++i) {
      const int* v = intmat + nn * (ltet[i] - 1);
      for (const auto& e : kEdges) {
        const int a = v[e[0] - 1], b = v[e[1] - 1];
        int lo = 0, up = 0;
        if ((a == p && b == tq) || (b == p && a == tq))
          lo = p, up = tq;
        else if ((a == q && b == tp) || (b == q && a == tp))
          lo = q, up = tp;
        if (lo == 0) continue;
        diags[3 * k] = lo, diags[3 * k + 1] = up, diags[3 * k + 2] = ltet[i];
        found = true;
        break;
      }
    }
    if (!found) {
      say("  ## ERROR: FINSWAPDIAGS: CANNOT FIND DIAGONALS IN PRISM ").write();
      (say("  BASE FACE   IS ") << face[0] << face[1] << face[2]).write();
      (say("  UPPER FACE  IS ") << blnxt[face[0] - 1] << blnxt[face[1] - 1] << blnxt[face[2] - 1])
          .write();
      for (int i = 0; i < 3; ++i) {
        const int* v = intmat + nn * (ltet[i] - 1);
        (say("  TET ") << ltet[i] << "=" << v[0] << v[1] << v[2] << v[3]).write();
      }
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  }
}

void swap44lay(const int* ndimn, const int* nnode, const int*, const int*, const int*, const int*,
               const int*, const int*, const int*, const int* npoin, const int*, const int* nface,
               const int* nelem, const int*, const int* npoi0, const int* nele0, const int* nfac0,
               const int*, const double* coord, const int*, const double*, int* intmat, int* esuel,
               int* bface, int* fsufa, const int*, const int* lfasu, const int*, const int*,
               const double*, const int* nsurf, const int* blref, const double*, const int*,
               const int*, const int*, const int*, int* mark, int*, int* tmark, int* fmark,
               double* velem, double* qelem, double* aface, double* qface, const int* colpoi,
               const int* coltet, const int*, const double*, const int*, const int*, const int*,
               const int*, const int*, const int*, const int* blprv, const int* blnxt,
               const double*, const double*, const double*, const int*, const double*, const int*,
               const int*, const int*, const int*, const int*, const int*, const int*, const int*,
               const int*, int* ierro) {
  const int nn = *nnode;
  const SwapMesh sm{ndimn, nnode, npoin, nface,  nelem, npoi0,  nfac0,  nele0, coord,
                    bface, fsufa, lfasu, intmat, esuel, colpoi, coltet, mark,  fmark,
                    tmark, velem, qelem, aface,  qface, nsurf,  blref,  blprv, blnxt};
  *ierro = 0;
  say("  ").write();
  for (int e = *nele0 + 1; e <= *nelem; ++e) {
    int fac0[3], fac1[3], ntet = 0, ltet[3], ilow = 0, iupp = 0;
    prisbase(nnode, npoin, nelem, &e, intmat, esuel, coltet, colpoi, blnxt, fac0, fac1, &ntet, ltet,
             &ilow, &iupp, ierro);
    if (*ierro != 0) continue;
    if (velem[ltet[0] - 1] > 0 && velem[ltet[1] - 1] > 0 && velem[ltet[2] - 1] > 0) continue;
    // Column order: the tetrahedron on the lower triangle, the one under the upper, the other.
    auto holds = [&](int t, const int* tri) {
      const int* v = intmat + nn * (t - 1);
      for (int k = 0; k < 3; ++k)
        if (std::find(v, v + 4, tri[k]) == v + 4) return false;
      return true;
    };
    int order[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      if (order[0] == 0 && holds(ltet[i], fac0))
        order[0] = ltet[i];
      else if (order[2] == 0 && holds(ltet[i], fac1))
        order[2] = ltet[i];
      else
        order[1] = ltet[i];
    }
    int diags[9];
    finswapdiags(nnode, npoin, nelem, fac0, order, intmat, esuel, coltet, colpoi, blnxt, diags);
    for (int k = 0; k < 3; ++k) {
      *ierro = sm.swap(diags[3 * k], diags[3 * k + 1], diags[3 * k + 2]);
      if (*ierro == 0) break;
    }
  }
  refresh_volumes(ndimn, nnode, npoin, nelem, *nele0, intmat, coord, velem);
  for (int e = *nele0 + 1; e <= *nelem; ++e)
    if (velem[e - 1] <= 0) (say("  ## NEG ELEM AFTER SMOOTHING ") << e).write();
}

}  // extern "C"
