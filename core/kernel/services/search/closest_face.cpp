#include "core/kernel/services/search/closest_face.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/search/point3.h"

namespace {

using dravik::detail::cross;
using dravik::detail::dot;
using dravik::detail::load3;
using dravik::detail::norm2;
using dravik::detail::P3;
using dravik::detail::say;

// The surface arrays shared by the searches.
struct Surface {
  int ndimn, nnofa, nbfai, npoin, nface;
  const int* bface;
  const int* lftyp;
  const int* fsufa;
  const double* coord;

  const int* face(int f) const { return bface + static_cast<long>(nbfai) * (f - 1); }
  P3 point(int ip) const { return load3(coord + static_cast<long>(ndimn) * (ip - 1)); }
  // Faces lying flat in y carry type 1; any other type has the ordinary geometry.
  bool flat(int f) const { return lftyp[f - 1] == 1; }
  // The walk's neighbour across edge k; an entry outside the faces ends the walk like a free
  // edge (the negative links at non-manifold edges included).
  int neighbour(int k, int f) const {
    const int g = fsufa[static_cast<long>(nnofa) * (f - 1) + k - 1];
    return g >= 1 && g <= nface ? g : 0;
  }
};

// Where a point stands against the plane of a face.
struct Projection {
  double d;     // n . (p - o), unnormalised and with the sign of the caller's side
  double nlen;  // |n|
  double s[3];  // shape functions of the projection
  bool inside;
};

Projection project(const Surface& sf, int f, const P3& p, double side, double eps) {
  const int* v = sf.face(f);
  const P3 p1 = sf.point(v[0]), p2 = sf.point(v[1]), p3 = sf.point(v[2]);
  P3 o = p1, g1 = p2 - p1, g2 = p3 - p1;
  if (sf.flat(f)) {
    g1.y = g2.y = 0.0;
    o.y = std::max({p1.y, p2.y, p3.y});
  }
  const P3 n = cross(g1, g2), r = p - o;
  Projection pr;
  pr.d = side * dot(n, r);
  pr.nlen = std::sqrt(norm2(n));
  const double g11 = dot(g1, g1), g12 = dot(g1, g2), g22 = dot(g2, g2);
  const double rdet = 1.0 / std::max(eps, g11 * g22 - g12 * g12);
  const double b1 = dot(g1, r), b2 = dot(g2, r);
  pr.s[1] = (g22 * b1 - g12 * b2) * rdet;
  pr.s[2] = (g11 * b2 - g12 * b1) * rdet;
  pr.s[0] = 1.0 - pr.s[1] - pr.s[2];
  pr.inside =
      std::min({pr.s[0], pr.s[1], pr.s[2]}) >= 0 && std::max({pr.s[0], pr.s[1], pr.s[2]}) <= 1;
  return pr;
}

// The neighbour across the edge opposite the smallest shape function, ties to the first.
int walk_step(const Surface& sf, int f, const double* s, double eps) {
  const double mn = std::min({s[0], s[1], s[2]}), m = mn + eps;
  for (int k = 0; k < 2; ++k)
    if (s[k] < m || s[k] == mn) return sf.neighbour(k + 1, f);
  return sf.neighbour(3, f);
}

void set_shape(double* fshap, double a, double b, double c) {
  fshap[0] = a;
  fshap[1] = b;
  fshap[2] = c;
}

// Distance to the nearest vertex of f (the y offset alone on a flat face), with the unit
// shape of that vertex: the first or second when strictly nearest, else the third.
double nearest_vertex(const Surface& sf, int f, const P3& p, double* fshap) {
  const int* v = sf.face(f);
  double d[3];
  for (int k = 0; k < 3; ++k) {
    const P3 q = sf.point(v[k]);
    d[k] = sf.flat(f) ? std::fabs(p.y - q.y) : std::sqrt(norm2(p - q));
  }
  int k = 2;
  if (d[0] < d[1] && d[0] < d[2])
    k = 0;
  else if (d[1] < d[0] && d[1] < d[2])
    k = 1;
  set_shape(fshap, k == 0, k == 1, k == 2);
  return d[k];
}

// Distance to the nearest point on the edges of f, with its shape functions.
double nearest_on_edges(const Surface& sf, int f, const P3& p, double* fshap) {
  const int* v = sf.face(f);
  const P3 q[3] = {sf.point(v[0]), sf.point(v[1]), sf.point(v[2])};
  double t[3], d2[3];
  for (int k = 0; k < 3; ++k) {
    const P3& a = q[k];
    const P3 e = q[(k + 1) % 3] - a;
    P3 r = p - a;
    if (sf.flat(f)) r.x = r.z = 0.0;
    const double ee = norm2(e);
    t[k] = ee > 0 ? std::min(1.0, std::max(0.0, dot(r, e) / ee)) : 0.0;
    d2[k] = norm2(r - t[k] * e);
  }
  if (d2[0] <= d2[1] && d2[0] <= d2[2]) {
    set_shape(fshap, 1 - t[0], t[0], 0);
  } else if (d2[1] <= d2[2]) {
    set_shape(fshap, 0, 1 - t[1], t[1]);
  } else {
    set_shape(fshap, t[2], 0, 1 - t[2]);
  }
  return std::sqrt(std::min({d2[0], d2[1], d2[2]}));
}

// A walk that cannot go on ends the run as a failed operator (the process is not ended).
[[noreturn]] void walk_failed() { dravik::raise_exit(DRAVIK_EXIT_ERROR); }

}  // namespace

extern "C" {

void ficrf3v(const int* ndimn, const int* nnofa, const int* nbfai, const int* mtryf,
             const int* ksign, const int* npoin, const int* nface, const int* npoil,
             const int* /*lpoil*/, const int* bface, const int* lftyp, const int* fsufa,
             const double* coord, const int* lfsta, int* lfend, int* lfbef, int* lface, int* lfold,
             const double* cpoin, double* fshap, double* dista, double* dfold) {
  const Surface sf{*ndimn, *nnofa, *nbfai, *npoin, *nface, bface, lftyp, fsufa, coord};
  const int np = *npoil;
  const double side = *ksign == -1 ? -1.0 : 1.0, eps = 1e-14;
  auto cp = dravik::table(cpoin, *ndimn, np);
  auto sh = dravik::table(fshap, *nnofa, np);
  for (int i = 0; i < np; ++i) {
    const int f = lfsta[i] >= 1 && lfsta[i] <= sf.nface ? lfsta[i] : 0;
    lfbef[i] = 0;
    lface[i] = 0;
    lfold[i] = lfend[i] = f;
    dfold[i] = -1.0;
  }
  for (int sweep = 1; sweep <= *mtryf; ++sweep) {
    for (int i = 0; i < np; ++i)
      if (lface[i] == 0 && lfbef[i] == lfend[i]) lface[i] = 2;
    for (int i = 0; i < np; ++i)
      if (lfend[i] == 0) {
        lface[i] = 3;
        lfend[i] = lfold[i];
      }
    bool walking = false;
    for (int i = 0; i < np; ++i) {
      if (lface[i] != 0) continue;
      const int f = lfend[i];
      const P3 p = load3(cp.col(i + 1));
      const Projection pr = project(sf, f, p, side, eps);
      if (*ksign != 0 && pr.d < 0 && sweep >= 4) {
        lfend[i] = lfold[i];
        lface[i] = dfold[i] > 0 ? 4 : 5;
      } else if (pr.inside && pr.d >= 0) {
        lface[i] = 1;
        dista[i] = pr.d / std::max(eps, pr.nlen);
        set_shape(sh.col(i + 1), pr.s[0], pr.s[1], pr.s[2]);
      } else {
        dfold[i] = pr.d;
        lfbef[i] = lfold[i];
        lfold[i] = f;
        lfend[i] = walk_step(sf, f, pr.s, eps);
      }
      walking |= lface[i] == 0;
    }
    if (!walking) break;
  }
  bool off = false;
  for (int i = 0; i < np; ++i)
    if (lfend[i] == 0) {
      lface[i] = 5;
      off = true;
    }
  if (off) say(" warning in sub ficrf3, ifend=0 !").write();
  for (int i = 0; i < np; ++i)
    if (lface[i] >= 2 && lface[i] <= 4)
      dista[i] = nearest_on_edges(sf, lfend[i], load3(cp.col(i + 1)), sh.col(i + 1));
}

void ficrf3(const int* ndimn, const int* nnofa, const int* nbfai, const int* npoin,
            const int* nface, const int* bface, const int* lftyp, const int* fsufa,
            const int* ifsta, int* iface, const double* coord, const double* cpoin, double* fshap,
            double* dista) {
  const Surface sf{*ndimn, *nnofa, *nbfai, *npoin, *nface, bface, lftyp, fsufa, coord};
  const P3 p = load3(cpoin);
  const double eps = 1e-15;
  constexpr int mtry = 40;
  int f = *ifsta >= 1 && *ifsta <= sf.nface ? *ifsta : 0;
  int prev = f, prev2 = 0, fallback = 0;
  double dprev = -1.0;
  for (int step = 1;; ++step) {
    if (f == prev2) {
      say(" exited due to wobble").write();
      fallback = f;
      break;
    }
    if (f == 0) {
      fallback = prev;
      break;
    }
    *iface = f;
    if (step == mtry + 1) {
      say(" exited due to ntry > mtry").write();
      fallback = f;
      break;
    }
    const int type = lftyp[f - 1];
    if (type != 0 && type != 1) {
      (say(" error in sub ficrf3, iftyp= ") << type).write();
      (say(" undefined for iface= ") << f).write();
      say(" ==> stopped").write();
      walk_failed();
    }
    const Projection pr = project(sf, f, p, -1.0, eps);
    if (pr.d < 0) {
      *iface = prev;
      if (dprev > 0) {
        fallback = prev;
        break;
      }
      say(" brute force due to dista < 0").write();
      *dista = pr.d;
      return;
    }
    if (pr.inside) {
      set_shape(fshap, pr.s[0], pr.s[1], pr.s[2]);
      *dista = pr.d / std::max(eps, pr.nlen);
      return;
    }
    prev2 = prev;
    prev = f;
    dprev = pr.d;
    f = walk_step(sf, f, pr.s, eps);
  }
  if (fallback == 0) {
    say(" error in sub ficrf3, iface=0 !").write();
    walk_failed();
  }
  *iface = fallback;
  *dista = nearest_vertex(sf, fallback, p, fshap);
}

void ficrf3bf_p(const int* ndimn, const int* nnofa, const int* nbfai, const int* npoin,
                const int* nface, const int* izone, const int* bface, const int* lftyp, int* iface,
                const int* lpzon, const double* coord, const double* cpoin, double* fshap,
                double* dista, const double* cobox, const int* nfac0, const int* nfac1) {
  const Surface sf{*ndimn, *nnofa, *nbfai, *npoin, *nface, bface, lftyp, nullptr, coord};
  const P3 p = load3(cpoin);
  const double eps = 1e-15;
  const int zone = *izone;
  double best = 1e12, shape[3];
  *iface = 0;
  set_shape(fshap, 1, 0, 0);
  for (int f = std::max(*nfac0, 1); f <= std::min(*nfac1, sf.nface); ++f) {
    const int* v = sf.face(f);
    if (zone >= 1 &&
        (lpzon[v[0] - 1] != zone || lpzon[v[1] - 1] != zone || lpzon[v[2] - 1] != zone))
      continue;
    bool in_box = true;
    for (int a = 0; a < 3 && in_box; ++a) {
      double lo = coord[static_cast<long>(sf.ndimn) * (v[0] - 1) + a], hi = lo;
      for (int k = 1; k < 3; ++k) {
        const double x = coord[static_cast<long>(sf.ndimn) * (v[k] - 1) + a];
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
      in_box = hi >= cobox[a] && lo <= cobox[3 + a];
    }
    if (!in_box) continue;
    const Projection pr = project(sf, f, p, -1.0, eps);
    if (!(pr.d > 0)) continue;
    double cand;
    if (pr.inside) {
      cand = pr.d / std::max(eps, pr.nlen);
      set_shape(shape, pr.s[0], pr.s[1], pr.s[2]);
    } else {
      cand = nearest_vertex(sf, f, p, shape);
    }
    if (cand <= best) {
      best = cand;
      *iface = f;
      set_shape(fshap, shape[0], shape[1], shape[2]);
    }
  }
  *dista = best;
}

void ficrf3bf(const int* ndimn, const int* nnofa, const int* nbfai, const int* npoin,
              const int* nface, const int* izone, const int* bface, const int* lftyp,
              const int* ifsta, int* iface, const int* lpzon, const double* coord,
              const double* cpoin, double* fshap, double* dista) {
  const Surface sf{*ndimn, *nnofa, *nbfai, *npoin, *nface, bface, lftyp, nullptr, coord};
  const P3 p = load3(cpoin);
  double cobox[6];
  double h = 1e12;
  if (*ifsta > 0 && *ifsta <= sf.nface) {
    const int* v = sf.face(*ifsta);
    double d2 = norm2(p - sf.point(v[0]));
    for (int k = 1; k < 3; ++k) d2 = std::min(d2, norm2(p - sf.point(v[k])));
    h = 4.0 * std::sqrt(d2);
  }
  const double c[3] = {p.x, p.y, p.z};
  for (int a = 0; a < 3; ++a) {
    cobox[a] = *ifsta > 0 && *ifsta <= sf.nface ? c[a] - h : -1e12;
    cobox[3 + a] = *ifsta > 0 && *ifsta <= sf.nface ? c[a] + h : 1e12;
  }
  *iface = 0;
  set_shape(fshap, 1, 0, 0);
  *dista = 1e12;
  const int nprol = mpp_info.nprol;
  if (nprol <= 0) return;
  // The chunks run one after another, so each result is merged as it comes, in chunk order,
  // rather than kept in a list whose length would bound the chunk count.
  const int size = sf.nface / nprol + 1;
  for (int k = 1; k <= nprol; ++k) {
    const int f0 = (k - 1) * size + 1, f1 = std::min(sf.nface, k * size);
    if (f0 > f1) break;
    int jface = 0;
    double shape[3], d = 1e12;
    ficrf3bf_p(ndimn, nnofa, nbfai, npoin, nface, izone, bface, lftyp, &jface, lpzon, coord, cpoin,
               shape, &d, cobox, &f0, &f1);
    if (jface != 0 && d < *dista) {
      *iface = jface;
      *dista = d;
      set_shape(fshap, shape[0], shape[1], shape[2]);
    }
  }
}

void fiese2b(const int* nnod1, const int* nnode, const int* nelem, const int* npoin,
             const int* /*npoi1*/, const int* /*nesup*/, const int* intmat, const int* esup1,
             const int* esup2, int* esuel, int* lppas, int* lpoin) {
  using dravik::kernel::tri_lnoed;
  const int ne = *nelem, np = *npoin;
  auto im = dravik::table(intmat, *nnod1, ne);
  auto ev = dravik::table(esuel, *nnode, ne);
  auto deg = dravik::vec(lppas, np);
  auto mark = dravik::vec(lpoin, np);
  auto first = dravik::vec(esup2, np + 1);
  for (int e = 1; e <= ne; ++e)
    for (int i = 1; i <= *nnode; ++i) ev(i, e) = 0;
  for (int ip = 1; ip <= np; ++ip) {
    deg(ip) = first(ip + 1) - first(ip);
    mark(ip) = 0;
  }
  auto marked = [&](int e, int side) {
    return mark(im(tri_lnoed[side - 1][0], e)) == 1 && mark(im(tri_lnoed[side - 1][1], e)) == 1;
  };
  dravik::kernel::for_each_live_face(im, ne, [&](int e) {
    for (int i = 1; i <= 3; ++i) {
      if (ev(i, e) != 0) continue;
      const int a = im(tri_lnoed[i - 1][0], e), b = im(tri_lnoed[i - 1][1], e);
      mark(a) = mark(b) = 1;
      const int v = deg(a) < deg(b) ? a : b;
      for (int k = first(v) + 1; k <= first(v + 1); ++k) {
        const int e2 = esup1[k - 1];
        if (e2 == e || im(1, e2) <= 0) continue;
        int hits = 0;
        for (int j = 1; j <= 3; ++j) hits += mark(im(j, e2)) == 1;
        if (hits < 2) continue;
        ev(i, e) = e2;
        for (int l = 1; l <= 3; ++l)
          if (ev(l, e2) == 0 && marked(e2, l)) {
            ev(l, e2) = e;
            break;
          }
        break;
      }
      mark(a) = mark(b) = 0;
    }
  });
}

}  // extern "C"
