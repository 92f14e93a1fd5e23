#include "core/kernel/layers/layer_prisms/height_optimisation.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "core/dumps/prism_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_prisms/prism_lookup.h"
#include "core/kernel/layers/layer_prisms/prism_trace.h"
#include "core/kernel/services/quality/volume.h"

namespace {

using dravik::detail::say;

struct V3 {
  double x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double det(V3 a, V3 b, V3 c) { return dot(cross(a, b), c); }

V3 at(const double* coord, int nd, int p) {
  const double* x = coord + nd * (p - 1);
  return {x[0], x[1], x[2]};
}

[[noreturn]] void stop() { dravik::raise_exit(DRAVIK_EXIT_ERROR); }

// The edge from the point below an upper vertex, scaled so that t measures the height above the
// base plane when asked.
V3 moving_edge(int istra, const double* coord, int nd, const int* blprv, const double* rface, int u,
               double* cfac) {
  const V3 c = at(coord, nd, blprv[u - 1]);
  const V3 e = at(coord, nd, u) - c;
  const V3 n{rface[0], rface[1], rface[2]};
  const double ne = dot(n, e);
  *cfac = istra == 1 && ne > 0.0 ? std::sqrt(dot(e, e)) / ne : 1.0;
  return *cfac * e;
}

double value(const double* poly, int npoly, double t) {
  double v = 0.0;
  for (int k = npoly - 1; k >= 0; --k) v = v * t + poly[k];
  return v;
}

}  // namespace

extern "C" {

void volparatyp3(const int* istra, const int* ndimn, const int*, const double* coord,
                 const int* blprv, const int* colpoi, const int* intmat, const double* rface,
                 int* intmatl, double* poly, double* cfac) {
  int n1 = 0, n2 = 0, k1 = 0;
  for (int k = 0; k < 4; ++k) {
    intmatl[k] = intmat[k];
    const int c = colpoi[intmat[k] - 1];
    if (c == 1) ++n1, k1 = k;
    if (c == 2) ++n2;
  }
  if (n1 != 1 || n2 != 3) {
    say("  ## ERROR: VOLPARATYP3: INVALID CONFIG ").write();
    stop();
  }
  if (k1 != 0) {
    std::swap(intmatl[0], intmatl[k1]);
    std::swap(intmatl[2], intmatl[3]);
  }
  const int nd = *ndimn;
  const V3 p = at(coord, nd, intmatl[0]);
  V3 a[3], e[3];
  for (int k = 0; k < 3; ++k) {
    const int u = intmatl[k + 1];
    a[k] = at(coord, nd, blprv[u - 1]) - p;
    e[k] = moving_edge(*istra, coord, nd, blprv, rface, u, &cfac[k]);
  }
  poly[0] = det(a[0], a[1], a[2]);
  poly[1] = det(e[0], a[1], a[2]) + det(a[0], e[1], a[2]) + det(a[0], a[1], e[2]);
  poly[2] = det(e[0], e[1], a[2]) + det(e[0], a[1], e[2]) + det(a[0], e[1], e[2]);
  poly[3] = det(e[0], e[1], e[2]);
}

void permtyp2(const int*, const int* colpoi, const int* intmat, int* intmatl) {
  int n1 = 0, n2 = 0;
  for (int k = 0; k < 4; ++k) {
    intmatl[k] = intmat[k];
    n1 += colpoi[intmat[k] - 1] == 1;
    n2 += colpoi[intmat[k] - 1] == 2;
  }
  if (n1 != 2 && n2 != 2) {
    (say("  ## ERROR: PERMTYP2: INVALID CONFIG ") << n1 << n2).write();
    stop();
  }
  auto colour = [&](int k) { return colpoi[intmatl[k] - 1]; };
  int sign = 1;
  for (int i = 0; i < 2; ++i) {
    if (colour(i) != 2) continue;
    for (int j = i + 1; j < 4; ++j)
      if (colour(j) == 1) {
        std::swap(intmatl[i], intmatl[j]);
        sign = -sign;
        break;
      }
  }
  if (sign < 0) std::swap(intmatl[2], intmatl[3]);
  if (colour(0) != 1 || colour(1) != 1) {
    say("  ## ERROR : PERMUTATION 2").write();
    stop();
  }
  if (colour(2) != 2 || colour(3) != 2) {
    say("  ## ERROR : PERMUTATION 3").write();
    stop();
  }
}

void volparatyp2(const int* istra, const int* ndimn, const int* npoin, const double* coord,
                 const int* blprv, const int* colpoi, const int* intmat, const double* rface,
                 int* intmatl, double* poly, double* cfac) {
  permtyp2(npoin, colpoi, intmat, intmatl);
  const int nd = *ndimn;
  const V3 p = at(coord, nd, intmatl[0]);
  const V3 a2 = at(coord, nd, intmatl[1]) - p;
  V3 a[2], e[2];
  for (int k = 0; k < 2; ++k) {
    const int u = intmatl[k + 2];
    a[k] = at(coord, nd, blprv[u - 1]) - p;
    e[k] = moving_edge(*istra, coord, nd, blprv, rface, u, &cfac[k]);
  }
  poly[0] = det(a2, a[0], a[1]);
  poly[1] = det(a2, e[0], a[1]) + det(a2, a[0], e[1]);
  poly[2] = det(a2, e[0], e[1]);
}

void dbgcoop(const int*, const double* coord, const int* intmatl, double* coop, const int* prism) {
  for (int k = 0; k < 4; ++k)
    for (int d = 0; d < 3; ++d) coop[3 * k + d] = coord[3 * (intmatl[k] - 1) + d];
  static const char kName[] = "optprism.mesh";
  zmfwrtprism11(kName, coord, coop, prism, sizeof kName - 1);
}

void getoptco(const int* npoin, const double* coord, const int* blprv, const int* colpoi,
              const int* intmatl, const int* npoly, const double* poly, const int* nfac,
              const double* cfac, const int* prism, double* coop, double* tmax, double* vmax,
              const int* idb, int* ierro) {
  *ierro = 1;
  *tmax = 1.0;
  const int np = *npoly;
  if (np != 3 && np != 4) {
    (say("  ## ERROR: GETOPTCO: WRONG POLY NUMBER MUST BE 3,4 ") << np).write();
    stop();
  }
  if (*nfac != 2 && *nfac != 3) {
    (say("  ## ERROR: GETOPTCO: WRONG CFAC NUMBER MUST BE 2,3 ") << *nfac).write();
    stop();
  }
  const int nbase = np == 3 ? 2 : 1;
  bool coloured = true;
  for (int k = 0; k < 4; ++k) coloured = coloured && colpoi[intmatl[k] - 1] == (k < nbase ? 1 : 2);
  if (!coloured) {
    say("  ## ERROR: GETOPTOCO: WRONG COLOR ").write();
    (say("  NPOLY ") << np).write();
    (say("  TET = ") << intmatl[0] << intmatl[1] << intmatl[2] << intmatl[3]).write();
    (say("  COL = ") << colpoi[intmatl[0] - 1] << colpoi[intmatl[1] - 1] << colpoi[intmatl[2] - 1]
                     << colpoi[intmatl[3] - 1])
        .write();
    stop();
  }
  const double p2 = poly[1], p3 = poly[2], p4 = np == 4 ? poly[3] : 0.0;
  // Rows of the configuration table, named as such in the message of an invalid result. A
  // cubic's critical point x1 is always its maximum (V'' = -sqrt(delta)), x2 its minimum and a
  // double one an inflection: where the table would take x2 or the inflection, the fallback 1
  // is taken instead, as a volume minimum is no optimum.
  double t = 1.0;
  int fallback = 1, used = np;
  const char* row = nullptr;
  if (np == 3 || std::fabs(p4) <= 1e-12) {
    const bool flat = np == 4;
    if (p3 < 0.0) {
      t = -p2 / (2.0 * p3);
      fallback = 0;
      used = 3;
      row = flat ? "  ## ERROR: GETOPTOCO: INVALID CONFIG  3 "
                 : "  ## ERROR: GETOPTOCO: INVALID CONFIG  1 ";
    } else {
      row = flat ? "  ## ERROR: GETOPTOCO: INVALID CONFIG  4 "
                 : "  ## ERROR: GETOPTOCO: INVALID CONFIG  2 ";
    }
  } else {
    const double delta = (2.0 * p3) * (2.0 * p3) - 4.0 * p2 * (3.0 * p4);
    const double root = std::sqrt(std::fabs(delta));
    const double x1 = (-2.0 * p3 - root) / (2.0 * 3.0 * p4);
    const double x2 = (root - 2.0 * p3) / (2.0 * 3.0 * p4);
    if (delta < 0.0) {
      row = "  ## ERROR: GETOPTOCO: INVALID CONFIG  41 ";
    } else if (delta == 0.0) {
      row = "  ## ERROR: GETOPTOCO: INVALID CONFIG   9 ";
    } else if (x1 <= 0.0 && x2 > 0.0) {
      row = "  ## ERROR: GETOPTOCO: INVALID CONFIG  5 ";
    } else if (x2 <= 0.0 && x1 > 0.0) {
      t = x1;
      fallback = 0;
      row = "  ## ERROR: GETOPTOCO: INVALID CONFIG  6 ";
    } else if (x1 > 0.0 && x2 > 0.0) {
      t = value(poly, np, x1) > value(poly, np, x2) ? x1 : x2;
      fallback = 0;
      row = "  ## ERROR: GETOPTOCO: INVALID CONFIG  7 ";
    } else {
      row = "  ## ERROR: GETOPTOCO: INVALID CONFIG  8 ";
    }
  }
  const double v = value(poly, used, t);
  *tmax = t;
  *vmax = v;
  if (!(v > 0.0) || !(t > 0.0)) {
    {
      auto line = say(row);
      line << t << v << " poly ";
      for (int k = 0; k < np; ++k) line << poly[k];
      line.write();
    }
    if (np == 4 && std::fabs(p4) <= 1e-12 && fallback) {
      (say("  TET = ") << intmatl[0] << intmatl[1] << intmatl[2] << intmatl[3]).write();
      (say("  COL = ") << colpoi[intmatl[0] - 1] << colpoi[intmatl[1] - 1] << colpoi[intmatl[2] - 1]
                       << colpoi[intmatl[3] - 1])
          .write();
    }
    stop();
  }
  if (fallback) {
    if (*idb == 1) dbgcoop(npoin, coord, intmatl, coop, prism);
    return;
  }
  for (int k = 0; k < 4; ++k) {
    const int p = intmatl[k];
    double* x = coop + 3 * k;
    for (int d = 0; d < 3; ++d) x[d] = coord[3 * (p - 1) + d];
    if (k < nbase) continue;
    const double* c = coord + 3 * (blprv[p - 1] - 1);
    const double s = cfac[k - nbase] * t;
    for (int d = 0; d < 3; ++d) x[d] = c[d] + s * (x[d] - c[d]);
  }
  if (*idb == 1) {
    (say(" vmax ") << v).write();
    (say("tmax ") << t).write();
    static const char kName[] = "optprism.mesh";
    zmfwrtprism11(kName, coord, coop, prism, sizeof kName - 1);
    const V3 a{coop[0], coop[1], coop[2]};
    const V3 b{coop[3], coop[4], coop[5]}, c{coop[6], coop[7], coop[8]},
        d{coop[9], coop[10], coop[11]};
    (say(" volume computed ") << det(b - a, c - a, d - a)).write();
  }
  *ierro = 0;
}

void optlayer_min(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
                  const int* nface, const int* nelem, const int*, const int* npoi0,
                  const int* nfac0, const int* nele0, double* coord, const int* intmat,
                  const int* esuel, double* velem, const int* bface, const int* fsufa,
                  const int* lfasu, const double* rface, const int* nsurf, const int* blref,
                  const int* irefnew, const int* blprv, const int* blnxt, const int* colpoi,
                  const int* coltet, const int* mldat, const int* nplay, const int*,
                  const int* bldat, const double*, double* blsiz, const int*, const int* esup1,
                  const int* esup2, double* hface) {
  const int needed = 2 * *npoin - *npoi0;
  if (*mpoin < needed) {
    (say("  ## ERROR: OPTLAYER_MIN: INCREASE MPOIN NEEDED ") << needed).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  const int nn = *nnode, nd = *ndimn;
  double tmax_glo = 1e27;
  for (int ifa = 1; ifa <= *nfac0; ++ifa) {
    if (bface[nn * (ifa - 1)] < 1 || blref[lfasu[ifa - 1] - 1] != 1) continue;
    int ntet = 0, ltet[3] = {0, 0, 0}, prism[6], pyram[5], ierro = 0;
    subtet2(nnode, npoin, nface, nelem, &ifa, nsurf, blref, bface, fsufa, lfasu, irefnew, intmat,
            esuel, coltet, colpoi, &ntet, ltet, prism, pyram, &ierro);
    if (ierro != 0) {
      (say("  ## ERROR: OPTLAYER_MIN: SUBTET2 FAILS ") << ierro).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    bool positive = true;
    for (int k = 0; k < ntet; ++k) positive = positive && velem[ltet[k] - 1] > 0.0;
    if (positive) {
      hface[ifa - 1] = 1.0;
      continue;
    }
    // A column merged into a pyramid or a tetrahedron has fewer moving tetrahedra.
    const int istra = 0, idb = 0;
    const double* n = rface + 3 * (ifa - 1);
    double best = 1e27;
    auto optimum = [&](int e, int npoly) {
      int intmatl[4], ierr = 0;
      double poly[4], cfac[3], coop[12], tmax = 1.0, vmax = 0.0;
      const int* tet = intmat + nn * (e - 1);
      const int nfac = npoly - 1;
      if (npoly == 4)
        volparatyp3(&istra, ndimn, npoin, coord, blprv, colpoi, tet, n, intmatl, poly, cfac);
      else
        volparatyp2(&istra, ndimn, npoin, coord, blprv, colpoi, tet, n, intmatl, poly, cfac);
      getoptco(npoin, coord, blprv, colpoi, intmatl, &npoly, poly, &nfac, cfac, prism, coop, &tmax,
               &vmax, &idb, &ierr);
      best = std::fmin(best, tmax);
    };
    if (ntet >= 3) optimum(ltet[2], 4);
    if (ntet >= 2) optimum(ltet[1], 3);
    hface[ifa - 1] = best;
    tmax_glo = std::fmin(tmax_glo, best);
  }
  (say(" tmax_glo faces   ") << tmax_glo).write();
  double tmax_min = 1e27;
  const int md = *mldat;
  for (int iv = 1; iv <= *nplay; ++iv) {
    const int ip = bldat[md * (iv - 1)], inor = bldat[md * (iv - 1) + 3];
    if (ip < 1) continue;
    double t = 0.0;
    bool found = false;
    for (int k = esup2[ip - 1]; k < esup2[ip]; ++k) {
      const double h = hface[esup1[k - 1] - 1];
      tmax_min = std::fmin(tmax_min, h);
      if (!found || h < t) t = h, found = true;
    }
    const int up = blnxt[ip - 1];
    if (!found || t > 1.0 || inor <= 0 || up <= 0) continue;
    blsiz[inor - 1] *= t;
    for (int d = 0; d < 3; ++d) {
      double& u = coord[nd * (up - 1) + d];
      const double b = coord[nd * (ip - 1) + d];
      u = b + t * (u - b);
    }
  }
  (say(" tmax_glo normals ") << tmax_min).write();
  int nneg = 0;
  if (*nelem > *nele0) {
    const int first = *nele0 + 1, idiag = 0;
    int iroff = 0;
    voltetloc(ndimn, nnode, npoin, nelem, &first, nelem, intmat, coord, velem, &idiag, &iroff);
    for (int e = first; e <= *nelem; ++e)
      if (intmat[nn * (e - 1)] > 0 && !(velem[e - 1] > 0.0)) ++nneg;
  }
  (say("  Number of negative tetraehdra ") << nneg).write();
  (say(" global tmax_min ") << tmax_min).write();
}

void minvoltet(const int* nnode, const int*, const int*, const int*, const double* coord,
               const double* rface, const int* intmat, const int*, const int* colpoi, const int*,
               const int* iface, const int*, const int* ltet, const int* itet, const int* prism,
               const double*) {
  const int it = ltet[*itet - 1];
  const int* v = intmat + *nnode * (it - 1);
  (say(" inmat ") << v[0] << v[1] << v[2] << v[3]).write();
  (say(" color ") << colpoi[v[0] - 1] << colpoi[v[1] - 1] << colpoi[v[2] - 1] << colpoi[v[3] - 1])
      .write();
  {
    auto line = say(" prism ");
    for (int k = 0; k < 6; ++k) line << prism[k];
    line.write();
  }
  int loc1[4], loc2[4], n1 = 0, n2 = 0, base[4] = {0, 0, 0, 0};
  double factor[4] = {0, 0, 0, 0};
  const V3 n{rface[3 * (*iface - 1)], rface[3 * (*iface - 1) + 1], rface[3 * (*iface - 1) + 2]};
  for (int k = 0; k < 4; ++k) {
    if (colpoi[v[k] - 1] == 1) {
      loc1[n1++] = k + 1;
      continue;
    }
    loc2[n2++] = k + 1;
    for (int j = 3; j < 6; ++j)
      if (prism[j] == v[k]) base[k] = prism[j - 3];
    if (base[k] == 0) {
      say("  ## ERROR: CONNOT FIND NORMALS").write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    const V3 e = at(coord, 3, v[k]) - at(coord, 3, base[k]);
    const double cosine = dot(e, n) / std::sqrt(dot(e, e));
    factor[k] = cosine > 0.0 ? 1.0 / cosine : cosine;
  }
  static constexpr double kFractions[14] = {1e-6, 1e-5, 1e-4, 1e-3, 0.01, 0.1, 0.2,
                                            0.3,  0.4,  0.5,  0.6,  0.8,  0.9, 1.0};
  double volel[14];
  for (int i = 0; i < 14; ++i) {
    V3 x[4];
    for (int k = 0; k < 4; ++k) {
      x[k] = at(coord, 3, v[k]);
      if (base[k] == 0) continue;
      const double s = kFractions[i] * factor[k];
      const V3 b = at(coord, 3, base[k]);
      x[k] = {b.x + s * (x[k].x - b.x), b.y + s * (x[k].y - b.y), b.z + s * (x[k].z - b.z)};
    }
    volel[i] = det(x[1] - x[0], x[2] - x[0], x[3] - x[0]);
    if (dravik::detail::prism_tracing()) {
      const double coorl[12] = {x[0].x, x[0].y, x[0].z, x[1].x, x[1].y, x[1].z,
                                x[2].x, x[2].y, x[2].z, x[3].x, x[3].y, x[3].z};
      char name[32];
      const int len = std::snprintf(name, sizeof name, "teth.%d.mesh", i + 1);
      zmfwrtprism11(name, coord, coorl, prism, len);
    }
  }
  auto list = [](const char* head, const double* a, int m) {
    auto line = say(head);
    for (int i = 0; i < m; ++i) line << a[i];
    line << "]";
    line.write();
  };
  list(" t = [", kFractions, 14);
  list(" v = [", volel, 14);
  {
    auto line = say(" loc1 ");
    for (int i = 0; i < n1; ++i) line << loc1[i];
    line.write();
  }
  {
    auto line = say(" loc2 ");
    for (int i = 0; i < n2; ++i) line << loc2[i];
    line.write();
  }
  {
    auto line = say(" base ");
    for (int k = 0; k < 4; ++k)
      if (base[k] != 0) line << base[k];
    line.write();
  }
}

void histprism(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const int* nelem, const int*, const int* nfac0, const int*, const double* coord,
               const int* intmat, const int* esuel, const double* velem, const int* bface,
               const int* fsufa, const int* lfasu, const double* rface, const int* nsurf,
               const int* blref, const int* irefnew, const int* blprv, const int* colpoi,
               const int* coltet) {
  const int nn = *nnode;
  const int idb = dravik::detail::prism_tracing() ? 1 : 0;
  for (int ifa = 1; ifa <= *nfac0; ++ifa) {
    if (bface[nn * (ifa - 1)] < 1 || blref[lfasu[ifa - 1] - 1] != 1) continue;
    int ntet = 0, ltet[3] = {0, 0, 0}, prism[6], pyram[5], ierro = 0;
    subtet2(nnode, npoin, nface, nelem, &ifa, nsurf, blref, bface, fsufa, lfasu, irefnew, intmat,
            esuel, coltet, colpoi, &ntet, ltet, prism, pyram, &ierro);
    if (ierro != 0) {
      say("  ## ERROR:  HISTPRISM: SUBTET2 FAILS ").write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    {
      auto line = say(" velem ");
      for (int k = 0; k < ntet; ++k) line << velem[ltet[k] - 1];
      line.write();
    }
    const int istra = 1;
    const double* n = rface + 3 * (ifa - 1);
    // The one-three tetrahedron, then the two-two one, when the column still has them.
    for (int itet : {3, 2}) {
      if (ntet < itet) continue;
      const int npoly = itet == 3 ? 4 : 3, nfac = npoly - 1;
      int intmatl[4], ierr = 0;
      double poly[4], cfac[3], coop[12], tmax = 1.0, vmax = 0.0;
      const int* tet = intmat + nn * (ltet[itet - 1] - 1);
      if (npoly == 4)
        volparatyp3(&istra, ndimn, npoin, coord, blprv, colpoi, tet, n, intmatl, poly, cfac);
      else
        volparatyp2(&istra, ndimn, npoin, coord, blprv, colpoi, tet, n, intmatl, poly, cfac);
      getoptco(npoin, coord, blprv, colpoi, intmatl, &npoly, poly, &nfac, cfac, prism, coop, &tmax,
               &vmax, &idb, &ierr);
      (say(" ierro ") << ierr).write();
      auto line = say(" poly   =[");
      for (int k = 0; k < npoly; ++k) line << poly[k];
      line << "]";
      line.write();
      auto fl = say(" cfac   =[");
      for (int k = 0; k < nfac; ++k) fl << cfac[k];
      fl << "]";
      fl.write();
      (say(" volume ") << value(poly, npoly, 1.0)).write();
      const double alpha = 0.0;
      minvoltet(nnode, npoin, nface, nelem, coord, rface, intmat, esuel, colpoi, coltet, &ifa,
                &ntet, ltet, &itet, prism, &alpha);
    }
  }
}

}  // extern "C"
