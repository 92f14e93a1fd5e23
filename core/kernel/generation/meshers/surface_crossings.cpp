// Crossing tests of boundary edges and triangles, and their repair by point insertion into the
// surface triangulation without volume.
#include "core/kernel/generation/meshers/surface_crossings.h"

#include <cmath>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/meshers/surface_point_cavity.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/search/crossings.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr double kDegenerate = 1e-15;
constexpr double kParallel = 1e-10;
constexpr double kClose2 = 1e-10;

double cr_dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cr_sub3(const double* a, const double* b, double* r) {
  for (int d = 0; d < 3; ++d) r[d] = a[d] - b[d];
}

double cr_dist2(const double* a, const double* b) {
  double r[3];
  cr_sub3(a, b, r);
  return cr_dot3(r, r);
}

// Appends point x after npoin; false when mpoin leaves no room.
bool cr_new_point(const double* x, int ndimn, int mpoin, int* npoin, double* coord) {
  if (*npoin >= mpoin) return false;
  ++*npoin;
  double* p = coord + static_cast<long>(ndimn) * (*npoin - 1);
  for (int d = 0; d < 3; ++d) p[d] = x[d];
  return true;
}

// The surface of one crossing repair: what the cavity calls read and write.
struct CrossSurface {
  const int *ndimn, *nnode, *mface;
  int *npoin, *nface;
  double* coord;
  int *bface, *fsufa, *lfasu, *mark, *pmark, *fmark;
};

// Inserts point ipins into the triangulation around face iface; 0, or the code of the cavity
// step that failed.
int insert_crossing_point(const CrossSurface& s, int ipins, int iface, int* imem) {
  constexpr int kFaces = 1024, kLines = 10;
  int fasup[kFaces], linep[2 * kLines];
  int nfsup = 0, nline = 0, onpoi = 0, ierro = 0;
  const int mfsup = kFaces, mline = kLines;
  inisrfcav(s.ndimn, s.nnode, s.npoin, s.nface, s.coord, s.bface, s.fsufa, s.lfasu, &ipins, &iface,
            &mfsup, &nfsup, fasup, &mline, &nline, linep, &onpoi, &ierro);
  if (ierro != 0) return ierro;
  srfcavins(s.ndimn, s.nnode, s.npoin, s.mface, s.nface, &ipins, s.coord, s.bface, s.fsufa, s.lfasu,
            s.mark, s.pmark, s.fmark, &nline, linep, &nfsup, fasup, imem, &ierro);
  return ierro;
}

}  // namespace

extern "C" {

void kr_validedge(const int* ndimn, const int* npoin, const double* coord, const int* ipoi1,
                  const int* ipoi2, double* len2, int* ierro) {
  (void)npoin;
  *len2 = 0.0;
  *ierro = 0;
  if (*ipoi1 == *ipoi2) {
    *ierro = 1;
    return;
  }
  *len2 = cr_dist2(coord + static_cast<long>(*ndimn) * (*ipoi1 - 1),
                   coord + static_cast<long>(*ndimn) * (*ipoi2 - 1));
}

void kr_sidcros(const double* cpoi1, const double* cpoi2, const double* cpoi3, const double* cpoi4,
                int* icros, double* x12, double* x34, int* ierro) {
  *ierro = 0;
  *icros = 0;
  double d1[3], d2[3], w[3], v[3];
  cr_sub3(cpoi2, cpoi1, d1);
  cr_sub3(cpoi4, cpoi3, d2);
  const double r = cr_dot3(d1, d1), l = cr_dot3(d2, d2), f = cr_dot3(d1, d2);
  for (const double len : {r, l}) {
    if (len > kDegenerate) continue;
    (say(" degenerated edge on input ") << len).write();
    *ierro = 1;
    return;
  }
  const double g = l * r - f * f;
  if (std::fabs(g) <= kParallel) {
    (say(" todo : kr_sidcros: degenrated case ! ") << g).write();
    cr_sub3(cpoi3, cpoi1, w);
    cr_sub3(cpoi4, cpoi1, v);
    (say(" dot123 ") << cr_dot3(d1, w) / r).write();
    (say(" dot123 ") << cr_dot3(d1, v) / r).write();
    cr_sub3(cpoi1, cpoi3, w);
    cr_sub3(cpoi2, cpoi3, v);
    (say(" dot123 ") << cr_dot3(w, d2) / l).write();
    (say(" dot123 ") << cr_dot3(v, d2) / l).write();
    *ierro = 1;
    return;
  }
  cr_sub3(cpoi3, cpoi1, w);
  cr_sub3(cpoi3, cpoi4, v);
  const double a = cr_dot3(w, d1), h = cr_dot3(w, v);
  *x12 = (f * h + l * a) / g;
  *x34 = (r * h + f * a) / g;
  if (*x12 < 0.0 || *x12 > 1.0 || *x34 < 0.0 || *x34 > 1.0) return;
  double p[3], q[3];
  for (int d = 0; d < 3; ++d) {
    p[d] = (1.0 - *x12) * cpoi1[d] + *x12 * cpoi2[d];
    q[d] = (1.0 - *x34) * cpoi3[d] + *x34 * cpoi4[d];
  }
  *icros = cr_dist2(p, q) <= kClose2 ? 1 : 0;
}

void kr_crossedge(const double* eps, const int* ndimn, const int* nnode, const int* mpoin,
                  const int* mface, int* npoin, const int* nface, double* coord, const int* bface,
                  const int* fsufa, const int* lfasu, int* mark, int* pmark, int* fmark,
                  const int* medge, int* nedge, int* inpoed, int* ledge, int* ledg1, int* imem,
                  int* ierro) {
  (void)mface;
  (void)fsufa;
  (void)mark;
  (void)pmark;
  (void)fmark;
  *imem = 0;
  const int nelem = 0;
  getedge3_elf(ndimn, nnode, npoin, nface, &nelem, medge, nedge, bface, nullptr, inpoed, ledge,
               ledg1, ierro);
  if (*ierro != 0) return;
  const auto ed = dravik::table<2>(inpoed);
  const auto x = [&](int ip) { return coord + static_cast<long>(*ndimn) * (ip - 1); };
  const double eps2 = *eps * *eps;
  for (;;) {
    const int nedge0 = *nedge;
    for (int i = 1; i <= nedge0; ++i) {
      if (ed(1, i) == 0) continue;
      const int e = ed(1, i), f = ed(2, i);
      const int nj = *nedge;
      for (int j = 1; j <= nj && ed(1, i) != 0; ++j) {
        const int h = ed(1, j), l = ed(2, j);
        if (h == 0 || h == e || h == f || l == e || l == f) continue;
        int icros = 0, err = 0;
        double x12 = 0, x34 = 0;
        kr_sidcros(x(e), x(f), x(h), x(l), &icros, &x12, &x34, &err);
        if (err != 0) {
          (say(" intersecting edge ") << e << f << h << l).write();
          (say(" iedge ") << i << j).write();
          continue;
        }
        if (icros == 0) continue;
        double c[3];
        for (int d = 0; d < 3; ++d) c[d] = (1.0 - x34) * x(h)[d] + x34 * x(l)[d];
        if (cr_dist2(c, x(e)) <= eps2 || cr_dist2(c, x(f)) <= eps2 || cr_dist2(c, x(h)) <= eps2 ||
            cr_dist2(c, x(l)) <= eps2)
          continue;
        if (*nedge + 4 > *medge || !cr_new_point(c, *ndimn, *mpoin, npoin, coord)) {
          *imem = 1;
          *ierro = 100;
          return;
        }
        const int ip = *npoin;
        const int ends[4][2] = {{e, ip}, {ip, f}, {h, ip}, {ip, l}};
        for (const auto& s : ends) {
          ++*nedge;
          ed(1, *nedge) = s[0];
          ed(2, *nedge) = s[1];
          ledge[*nedge - 1] = 0;
        }
        ed(1, i) = 0;
        ed(1, j) = 0;
      }
    }
    if (*nedge == nedge0) break;
    (say(" nedge ") << *nedge << nedge0).write();
    if (dbugf > 0) {
      static const char kName[] = "debug.meshb";
      zmfwrtmshsurfref(kName, ndimn, npoin, nface, coord, bface, lfasu,
                       static_cast<int>(sizeof kName - 1));
    }
  }
  (say(" nedge ") << *nedge << *nedge).write();
  (say(" npoin ") << *npoin).write();
}

void kr_facecross(const int* ndimn, const int* nnode, const int* mpoin, const int* mface,
                  int* npoin, int* nface, const int* iface, const int* jface, double* coord,
                  int* bface, int* fsufa, int* lfasu, int* mark, int* pmark, int* fmark, int* icros,
                  int* imem, int* ierro) {
  *icros = 0;
  *ierro = 0;
  *imem = 0;
  const auto bf = dravik::table(bface, *nnode);
  if (bf(1, *iface) < 1 || bf(1, *jface) < 1) return;
  const CrossSurface s{ndimn, nnode, mface, npoin, nface, coord,
                       bface, fsufa, lfasu, mark,  pmark, fmark};
  const auto x = [&](int ip) { return coord + static_cast<long>(*ndimn) * (ip - 1); };
  double ni[3], nj[3];
  gnorfa(npoin, coord, bf.col(*iface), ni);
  gnorfa(npoin, coord, bf.col(*jface), nj);

  if (std::fabs(1.0 - cr_dot3(ni, nj)) <= 1e-6) {
    // Coplanar, same orientation: crossing sides, the point inserted around both faces.
    constexpr int kSide[3][2] = {{2, 3}, {3, 1}, {1, 2}};
    for (const auto& si : kSide) {
      const int a = bf(si[0], *iface), b = bf(si[1], *iface);
      for (const auto& sj : kSide) {
        const int c = bf(sj[0], *jface), d = bf(sj[1], *jface);
        if ((a == c && b == d) || (a == d && b == c)) continue;
        double t = 0;
        csd_sidcros(x(a), x(b), x(c), x(d), icros, &t);
        if (*icros == 0 || t <= 0.0 || t >= 1.0) continue;
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = (1.0 - t) * x(c)[k] + t * x(d)[k];
        if (!cr_new_point(p, *ndimn, *mpoin, npoin, coord)) {
          *imem = 1;
          *ierro = 100;
          return;
        }
        const int ip = *npoin;
        *ierro = insert_crossing_point(s, ip, *iface, imem);
        (say(" edge ierro ") << *ierro).write();
        if (*ierro != 0) {
          // The point is in no triangle: it goes.
          --*npoin;
          continue;
        }
        *ierro = insert_crossing_point(s, ip, *jface, imem);
        (say(" edge ierro ") << *ierro).write();
        if (*ierro == 0) return;
      }
    }
  }

  // A side of one face through the other: two sweeps, the sides of jface against iface, then
  // the sides of iface against jface.
  constexpr int kSide[3][2] = {{1, 2}, {2, 3}, {3, 1}};
  const int pairs[2][2] = {{*iface, *jface}, {*jface, *iface}};
  for (const auto& pr : pairs) {
    const int tri = pr[0], other = pr[1];
    const int t1 = bf(1, tri), t2 = bf(2, tri), t3 = bf(3, tri);
    for (const auto& sd : kSide) {
      const int c = bf(sd[0], other), d = bf(sd[1], other);
      if (c == t1 || c == t2 || c == t3 || d == t1 || d == t2 || d == t3) continue;
      const int imabo = 0, idiag = 0;
      double t = 0;
      csd_volcros(x(t1), x(t2), x(t3), x(c), x(d), &imabo, icros, &t, &idiag);
      if (*icros != 1) continue;
      int ip = 0;
      bool fresh = false;
      if (t <= 1e-6) {
        ip = c;
      } else if (t > 0.99999) {
        ip = d;
      } else {
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = (1.0 - t) * x(c)[k] + t * x(d)[k];
        if (!cr_new_point(p, *ndimn, *mpoin, npoin, coord)) {
          *imem = 1;
          *ierro = 100;
          return;
        }
        ip = *npoin;
        fresh = true;
      }
      *ierro = insert_crossing_point(s, ip, tri, imem);
      if (*ierro == 0) return;
      if (fresh) --*npoin;
    }
  }
}

}  // extern "C"
