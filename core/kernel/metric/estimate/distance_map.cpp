#include "core/kernel/metric/estimate/distance_map.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::ffmt::List;

// Tetrahedra of a ball gathered for one vertex.
constexpr int kBall = 64000;
// The vertices of the face opposite local vertex k (1..4).
constexpr int kOpposite[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Where the line x + t h meets the face opposite local vertex `local` of tetrahedron `tet`
// strictly inside (not on an edge nor a vertex): its parameter t and the face weights w(3)
// (non-negative, summing to 1), the face vertices in face(3).
bool crossing(const int* ndimn, const int* npoin, const double* coord, const int* tet, int local,
              const double* x, const double* h, double* t, double* w, int* face) {
  for (int j = 0; j < 3; ++j) face[j] = tet[kOpposite[local - 1][j] - 1];
  double nf[3];
  gnorfa(npoin, coord, face, nf);
  const double nh = dot(nf, h);
  if (nh == 0.0) return false;
  const auto crd = dravik::table(coord, *ndimn);
  const double* a = crd.col(face[0]);
  const double xa[3] = {x[0] - a[0], x[1] - a[1], x[2] - a[2]};
  *t = -dot(nf, xa) / nh;
  const double p[3] = {x[0] + *t * h[0], x[1] + *t * h[1], x[2] + *t * h[2]};
  // Within the face's bounds, up to rounding of the point on the face's plane.
  for (int i = 1; i <= 3; ++i) {
    double lo = crd(i, face[0]), hi = lo;
    for (int j = 1; j < 3; ++j) {
      lo = std::min(lo, crd(i, face[j]));
      hi = std::max(hi, crd(i, face[j]));
    }
    const double tol = 1e-12 * std::max({hi - lo, std::fabs(hi), std::fabs(lo), 1e-300});
    if (p[i - 1] < lo - tol || p[i - 1] > hi + tol) return false;
  }
  double dist = 0, coon[3];
  int ans = 0, icase = -1;
  isinface2loc(ndimn, npoin, coord, face, nf, p, &dist, w, coon, &ans, &icase);
  if (ans != 1 || icase != 0 || !(w[0] > 0.0 && w[1] > 0.0 && w[2] > 0.0)) return false;
  const double sum = w[0] + w[1] + w[2];
  for (int j = 0; j < 3; ++j) w[j] /= sum;
  return true;
}

// The seeds and the breadth-first sweeps of the levels; `seeds(f)` selects the seed faces.
template <class Seeds>
void levels(const int* nnode, const int* npoin, const int* nface, const int* bface,
            const int* lhead, const int* lpsup, int* npfro, int* lhelp, int* lfron,
            Seeds&& seeds) {
  std::fill(lhelp, lhelp + std::max(*npoin, 0), -1);
  const auto fac = dravik::table(bface, *nnode);
  int n = 0;
  for (int f = 1; f <= *nface; ++f) {
    if (fac(1, f) <= 0 || !seeds(f)) continue;
    for (int k = 1; k <= 3; ++k) {
      const int ip = fac(k, f);
      if (lhelp[ip - 1] >= 0) continue;
      lhelp[ip - 1] = 0;
      lfron[n++] = ip;
    }
  }
  int begin = 0;
  for (int level = 1;; ++level) {
    const int end = n;
    for (int i = begin; i < end; ++i) {
      const int v = lfron[i];
      for (int j = lhead[v - 1]; j < lhead[v]; ++j) {
        const int w = lpsup[j - 1];
        if (lhelp[w - 1] >= 0) continue;
        lhelp[w - 1] = level;
        lfron[n++] = w;
      }
    }
    (List() << " level " << n - end << end + 1).write();
    if (n == end) break;
    begin = end;
  }
  *npfro = n;
}

}  // namespace

extern "C" {

void kro_votopolen(const int*, const int* nnode, const int* isurf, const int* npoin,
                   const int* nface, const int* bface, const int* lfasu, const double*,
                   const int*, const int*, const int* lhead, const int* lpsup, int* npfro,
                   int* lhelp, int* lfron) {
  (List() << " isurf " << *isurf).write();
  levels(nnode, npoin, nface, bface, lhead, lpsup, npfro, lhelp, lfron,
         [&](int f) { return lfasu[f - 1] == *isurf; });
}

void kro_votopolentag(const int*, const int* nnode, const int* nsurf, const int* tagsrf,
                      const int* npoin, const int* nface, const int* bface, const int* lfasu,
                      const double*, const int*, const int*, const int* lhead, const int* lpsup,
                      int* npfro, int* lhelp, int* lfron) {
  levels(nnode, npoin, nface, bface, lhead, lpsup, npfro, lhelp, lfron, [&](int f) {
    const int r = lfasu[f - 1];
    return r >= 1 && r <= *nsurf && tagsrf[r - 1] > 0;
  });
}

void kro_mapdisthess(const int*, const int* ndimn, const int* nnode, const int* nnmet,
                     const int*, const int*, const int* nelem, const int* npoin, const int*,
                     const int*, const int*, const double* coord, const int* lpoib, const int*,
                     const double*, const int* intmat, const int* esuel, const int*, const int*,
                     const int*, const double* unkno, const double* grads, double* d2dep,
                     double*, double*, double* d2dea, double*, double*, int* base, int*, int*,
                     int* tmark, const double* dispw, const double* grapw, const double* hespw) {
  const int np = *npoin;
  const auto tet = dravik::table(intmat, *nnode);
  const auto crd = dravik::table(coord, *ndimn);
  for (int v = 0; v < np; ++v) base[v] = 0;
  for (int ie = 1; ie <= *nelem; ++ie) {
    if (tet(1, ie) <= 0) continue;
    for (int k = 1; k <= 4; ++k) base[tet(k, ie) - 1] = ie;
  }
  for (int v = 0; v < np; ++v) {
    d2dea[v] = 0.0;
    double a[3], b[3], na = 0, nb = 0;
    normvec3(grapw + 3 * v, a, &na);
    normvec3(grads + 3 * v, b, &nb);
    if (na > 0.0 && nb > 0.0) d2dea[v] = std::fabs(dot(a, b));
  }
  // The stamps go on from the largest already in use, so no earlier stamp is taken for ours.
  int mark = 0;
  for (int ie = 0; ie < *nelem; ++ie) mark = std::max(mark, tmark[ie]);
  dravik::run_entry([&] {
    std::vector<int> elsup(kBall), ilsup(kBall);
    for (int v = 1; v <= np; ++v) {
      if (base[v - 1] < 1 || lpoib[v - 1] >= 1 || !(d2dea[v - 1] > 0.9)) continue;
      int nesup = 0, ierro = 0;
      const int mesup = kBall;
      ball3(nnode, npoin, nelem, intmat, esuel, tmark, &mark, &v, &base[v - 1], &mesup, &nesup,
            elsup.data(), ilsup.data(), &ierro);
      if (ierro != 0) {
        (List() << "  ## ERROR: BALL3 FAILS IN GETMETLP ").write();
        continue;
      }
      double n[3], gn = 0;
      normvec3(grapw + 3 * (v - 1), n, &gn);
      const double* xv = crd.col(v);
      int found[2] = {0, 0};
      double us[2] = {0, 0}, ds[2] = {0, 0};
      for (int j = 0; j < nesup; ++j) {
        double t = 0, w[3];
        int face[3];
        if (!crossing(ndimn, npoin, coord, tet.col(elsup[j]), ilsup[j], xv, n, &t, w, face))
          continue;
        double u = 0, d = 0;
        for (int k = 0; k < 3; ++k) {
          u += w[k] * unkno[face[k] - 1];
          d += w[k] * dispw[face[k] - 1];
        }
        // Along the distance gradient from v: the + side (index 0).
        const int side = t > 0.0 ? 0 : 1;
        ++found[side];
        us[side] = u;
        ds[side] = std::fabs(d - dispw[v - 1]);
      }
      // Without one crossing on each side there are no differences to take: nothing written.
      if (found[0] != 1 || found[1] != 1 || !(ds[0] > 0.0) || !(ds[1] > 0.0)) continue;
      const double u0 = unkno[v - 1];
      const double e = (us[0] - u0) / ds[0], f = (us[1] - u0) / ds[1];
      const double d2 = (e + f) / ((ds[0] + ds[1]) * 0.5);
      const double d1 = (e - f) * 0.5;
      const double* g = grapw + 3 * (v - 1);
      const double* hs = hespw + 6 * (v - 1);
      const double gg[6] = {g[0] * g[0], g[0] * g[1], g[0] * g[2], g[1] * g[1], g[1] * g[2],
                            g[2] * g[2]};
      double* out = d2dep + static_cast<long>(*nnmet) * (v - 1);
      for (int s = 0; s < 6; ++s) out[s] = d1 * hs[s] + d2 * gg[s];
    }
  });
}

void kro_fdgradient(const int* ndimn, const int* nnode, const int* npoin, const int*,
                    const int* nesol, const double* coord, const double* unkno, const int* intmat,
                    const int* ip, const int* ndir, const double* hdir, int* ierdir,
                    double* dfunkno, double* d2funkno, const int* nesup, const int* elsup,
                    const int* ilsup, int* ierro) {
  constexpr int kMax = 10;
  *ierro = 0;
  const int nd = *ndir, ns = *nesol;
  if (nd >= kMax || ns >= kMax) {
    (List() << " ## ERROR: KRO_FDGRADIENT: NUMBER OF SOLUTION TOO LARGE ").write();
    *ierro = 1;
    return;
  }
  const auto tet = dravik::table(intmat, *nnode);
  const auto sol = dravik::table(unkno, ns);
  const double* x = dravik::table(coord, *ndimn).col(*ip);
  int count[kMax][2] = {};
  double dist[kMax][2], val[kMax][2][kMax];
  for (int k = 0; k < nd; ++k) dist[k][0] = dist[k][1] = -1.0;
  for (int j = 0; j < *nesup; ++j) {
    for (int k = 0; k < nd; ++k) {
      const double* h = hdir + 3 * k;
      double t = 0, w[3];
      int face[3];
      if (!crossing(ndimn, npoin, coord, tet.col(elsup[j]), ilsup[j], x, h, &t, w, face))
        continue;
      const int side = t > 0.0 ? 0 : 1;
      ++count[k][side];
      dist[k][side] = std::fabs(t) * std::sqrt(dot(h, h));
      for (int s = 1; s <= ns; ++s)
        val[k][side][s - 1] = w[0] * sol(s, face[0]) + w[1] * sol(s, face[1]) + w[2] * sol(s, face[2]);
    }
  }
  auto df = dravik::table(dfunkno, nd);
  auto d2f = dravik::table(d2funkno, nd);
  for (int k = 1; k <= nd; ++k) {
    const int* c = count[k - 1];
    const double* d = dist[k - 1];
    // Two crossings on one side would leave a distance unknown: the direction fails.
    const bool both = c[0] == 1 && c[1] == 1 && d[0] > 0.0 && d[1] > 0.0;
    const bool one = c[0] + c[1] == 1 && (d[0] > 0.0 || d[1] > 0.0);
    ierdir[k - 1] = both || one ? 0 : 1;
    for (int s = 1; s <= ns; ++s) {
      const double u0 = sol(s, *ip);
      df(k, s) = 0.0;
      d2f(k, s) = 0.0;
      if (both) {
        const double e = (val[k - 1][0][s - 1] - u0) / d[0];
        const double f = (val[k - 1][1][s - 1] - u0) / d[1];
        df(k, s) = (e - f) * 0.5;
        d2f(k, s) = (e + f) / ((d[0] + d[1]) * 0.5);
      } else if (one) {
        df(k, s) = c[0] == 1 ? (val[k - 1][0][s - 1] - u0) / d[0]
                             : (val[k - 1][1][s - 1] - u0) / (-d[1]);
      }
    }
  }
}

}  // extern "C"
