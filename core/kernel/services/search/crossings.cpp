#include "core/kernel/services/search/crossings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/search/face_octree.h"
#include "core/kernel/services/search/point3.h"
#include "core/kernel/services/search/unit_box.h"

namespace {

using dravik::detail::cross;
using dravik::detail::dot;
using dravik::detail::load3;
using dravik::detail::norm2;
using dravik::detail::P3;
using dravik::detail::say;

struct ScaledCoords : dravik::WorkUse<double> {
  static constexpr char name[] = "SELF-CROSSING COORDINATES";
};

struct Hit {
  int icros;
  double xcros;
};

constexpr Hit kMiss{0, 0.0};

bool inside_range(double t) { return t >= -1e-6 && t <= 1.000001; }
double clamp01(double t) { return std::min(1.0, std::max(0.0, t)); }

// Parameter of the point of segment o + t d nearest to p, clamped to the segment.
double nearest_on(const P3& o, const P3& d, const P3& p) {
  const double dd = norm2(d);
  return dd > 0 ? clamp01(dot(p - o, d) / dd) : 0.0;
}

// Parallel segments: they cross when A's ends lie within e of B's line and A overlaps B along
// it. The answer is where the overlap starts on B, or 0 when A covers B.
Hit parallel_segments(const P3& p1, const P3& p2, const P3& p3, const P3& u, double e) {
  const double uu = norm2(u);
  if (!(uu > 0)) return kMiss;
  const double t1 = dot(p1 - p3, u) / uu, t2 = dot(p2 - p3, u) / uu;
  if (norm2(p1 - (p3 + t1 * u)) >= e || norm2(p2 - (p3 + t2 * u)) >= e) return kMiss;
  const double lo = std::min(t1, t2), hi = std::max(t1, t2);
  if (hi < -1e-6 || lo > 1.000001) return kMiss;
  if (inside_range(lo)) return {1, lo};
  if (inside_range(hi)) return {1, hi};
  return {1, 0.0};
}

Hit segments_in_plane(const P3& p1, const P3& p2, const P3& p3, const P3& p4) {
  const P3 a = p2 - p1, u = p4 - p3, w = p3 - p1;
  const double e = 1e-4 * std::min(norm2(a), norm2(u));
  const P3 n = cross(a, u);
  const double nn = std::sqrt(norm2(n));
  if (nn < 1e-14) return parallel_segments(p1, p2, p3, u, e);
  const P3 nh = (1.0 / nn) * n;
  const double h = dot(nh, w);
  if (h * h >= e) return kMiss;
  const P3 g1 = cross(a, nh);
  const double gamma = dot(u, g1);
  if (std::fabs(gamma) < 1e-14) return kMiss;
  const double beta = -dot(g1, w) / gamma;
  const P3 g2 = cross(u, nh);
  const double delta = dot(a, g2);
  if (std::fabs(delta) < 1e-14) return kMiss;
  const double alpha = dot(g2, w) / delta;

  const double ac = clamp01(alpha), bc = clamp01(beta);
  const Hit fallback = norm2((p3 + bc * u) - (p1 + ac * a)) < e ? Hit{1, bc} : kMiss;
  const bool a_in = inside_range(alpha), b_in = inside_range(beta);
  if (a_in && b_in) return {1, beta};
  const P3 ea = alpha < 0 ? p1 : p2;
  const P3 eb = beta < 0 ? p3 : p4;
  if (!a_in && b_in) {
    const double t = nearest_on(p3, u, ea);
    return norm2(ea - (p3 + t * u)) < e ? Hit{1, t} : fallback;
  }
  if (a_in && !b_in) {
    const double s = nearest_on(p1, a, eb);
    return norm2(eb - (p1 + s * a)) < e ? Hit{1, s} : fallback;
  }
  return norm2(ea - eb) < e ? Hit{1, 1.0} : fallback;
}

// Barycentric coordinates of the projection of p on the plane of the triangle are all >= 0
// and below 1.
bool end_on_triangle(const P3& p1, const P3& a, const P3& b, const P3& nh, const P3& p) {
  const P3 r = p - p1;
  // Columns a, b, nh: Cramer's rule with the determinant floored.
  const double det = dot(cross(a, b), nh);
  const double rdet = 1.0 / std::max(1e-14, det);
  const double s2 = dot(cross(r, b), nh) * rdet;
  const double s3 = dot(cross(a, r), nh) * rdet;
  const double s1 = 1.0 - s2 - s3;
  return std::min({s1, s2, s3}) >= 0 && std::max({s1, s2, s3}) < 1;
}

Hit segment_end_on_triangle(const P3& p1, const P3& p2, const P3& p3, const P3& p4, const P3& p5) {
  const P3 a = p2 - p1, b = p3 - p1;
  const P3 n = cross(a, b);
  const P3 nh = (1.0 / std::max(1e-14, std::sqrt(norm2(n)))) * n;
  if (end_on_triangle(p1, a, b, nh, p4) || end_on_triangle(p1, a, b, nh, p5)) return {1, 0.5};
  return kMiss;
}

// Segment p4p5 against triangle p1p2p3; one_side is the share of the nearer end's volume
// above which ends clearly on one side do not cross.
Hit segment_triangle(const P3& p1, const P3& p2, const P3& p3, const P3& p4, const P3& p5,
                     double one_side) {
  const P3 a = p2 - p1, b = p3 - p1;
  const P3 n = cross(a, b);
  const double len = std::sqrt(std::max(norm2(a), norm2(b)));
  const double nlen = std::sqrt(norm2(n));
  if (std::sqrt(nlen) / std::max(1e-14, len) < 1e-14) return kMiss;
  const P3 d = p5 - p4;
  // A segment of no length crosses nothing (its volumes are all zero).
  if (!(norm2(d) > 0)) return kMiss;
  const double w4 = dot(n, p4 - p1), w5 = dot(n, p5 - p1);
  const double s = std::min(nlen, norm2(d));
  const double t1 = 0.01 * std::sqrt(s) * s, t2 = 1e-4 * std::sqrt(s) * s;
  const double a4 = std::fabs(w4), a5 = std::fabs(w5);
  if (a4 < t1 && a5 < t1) {
    for (const auto& [q1, q2] : {std::pair{p1, p2}, std::pair{p2, p3}, std::pair{p1, p3}}) {
      const Hit h = segments_in_plane(q1, q2, p4, p5);
      if (h.icros == 1) return h;
    }
    return segment_end_on_triangle(p1, p2, p3, p4, p5);
  }
  if (w4 * w5 >= 0 && std::min(a4, a5) >= t2 && std::min(a4, a5) / (a4 + a5) > one_side)
    return kMiss;
  double v12 = dot(cross(d, p1 - p4), p2 - p4);
  double v23 = dot(cross(d, p2 - p4), p3 - p4);
  double v31 = dot(cross(d, p3 - p4), p1 - p4);
  const bool flip = a4 > a5 ? w4 >= 0 : w5 < 0;
  if (flip) v12 = -v12, v23 = -v23, v31 = -v31;
  const double slack =
      0.01 * (std::fabs(v12) + std::fabs(v23) + std::fabs(v31)) * 0.3333333333333333;
  if (std::min({v12, v23, v31}) + slack >= 0) return {1, a4 / (a4 + a5)};
  return kMiss;
}

void put_hit(const Hit& h, int* icros, double* xcros) {
  *icros = h.icros;
  *xcros = h.xcros;
}

// Points of the caller's coordinate array, three components each.
struct Points {
  const double* coord;
  int ndimn;
  P3 operator()(int ip) const { return load3(coord + static_cast<long>(ndimn) * (ip - 1)); }
};

bool triangles_cross(const Points& xyz, const int* fi, const int* fj) {
  const P3 pi[3] = {xyz(fi[0]), xyz(fi[1]), xyz(fi[2])};
  const P3 pj[3] = {xyz(fj[0]), xyz(fj[1]), xyz(fj[2])};
  for (int pass = 0; pass < 2; ++pass) {
    const P3* tri = pass == 0 ? pi : pj;
    const P3* sides = pass == 0 ? pj : pi;
    for (int k = 0; k < 3; ++k)
      if (segment_triangle(tri[0], tri[1], tri[2], sides[k], sides[(k + 1) % 3], 0.01).icros)
        return true;
  }
  return false;
}

}  // namespace

extern "C" {

void csd_volcros(const double* cpoi1, const double* cpoi2, const double* cpoi3, const double* cpoi4,
                 const double* cpoi5, const int* /*imabo*/, int* icros, double* xcros,
                 const int* /*idiag*/) {
  put_hit(
      segment_triangle(load3(cpoi1), load3(cpoi2), load3(cpoi3), load3(cpoi4), load3(cpoi5), 0.01),
      icros, xcros);
}

void csd_volcrosstri(const double* cpoi1, const double* cpoi2, const double* cpoi3,
                     const double* cpoi4, const double* cpoi5, const int* /*imabo*/, int* icros,
                     double* xcros, const int* /*idiag*/) {
  put_hit(
      segment_triangle(load3(cpoi1), load3(cpoi2), load3(cpoi3), load3(cpoi4), load3(cpoi5), 1e-12),
      icros, xcros);
}

void csd_sidcros(const double* cpoi1, const double* cpoi2, const double* cpoi3, const double* cpoi4,
                 int* icros, double* xcros) {
  put_hit(segments_in_plane(load3(cpoi1), load3(cpoi2), load3(cpoi3), load3(cpoi4)), icros, xcros);
}

void csd_sidinfac(const double* cpoi1, const double* cpoi2, const double* cpoi3,
                  const double* cpoi4, const double* cpoi5, int* icros, double* xcros,
                  const int* /*idiag*/) {
  put_hit(
      segment_end_on_triangle(load3(cpoi1), load3(cpoi2), load3(cpoi3), load3(cpoi4), load3(cpoi5)),
      icros, xcros);
}

void facecross(const int* ndimn, const int* nnofa, const int* nface, const int* npoin,
               const int* iface, const int* jface, const int* bface, const double* coord,
               int* icros) {
  (void)npoin;
  auto bf = dravik::table(bface, *nnofa, *nface);
  *icros = triangles_cross(Points{coord, *ndimn}, bf.col(*iface), bf.col(*jface)) ? 1 : 0;
}

void slfintrsctfa(const int* ndimn, const int* nnofa, const int* nfoci, const int* nfocr,
                  const int* n2dim, const int* moctf, const int* mcloo, const int* mclof,
                  const int* nface, const int* npoin, const int* bface, const double* coord,
                  int* nfacr, int* lfacr, int* loctf, int* lcloo, int* lclof, int* lclf1,
                  int* lface, double* roctf, double* rfabx, int* ierro) {
  const int nf = *nface;
  auto bf = dravik::table(bface, *nnofa, nf);
  auto fb = dravik::table(static_cast<const double*>(rfabx), *n2dim, nf);
  for (int f = 0; f < nf; ++f) lfacr[f] = 0;
  *ierro = 0;
  *nfacr = 0;
  if (*ndimn != 3) {
    (say("  ## ERROR: SLFINTRSCTFA: THREE DIMENSIONS ONLY, NDIMN= ") << *ndimn).write();
    *ierro = 1;
    return;
  }
  bool incomplete = false;
  dravik::run_entry([&] {
    // The search runs in the unit box on a copy: the caller's coordinates are left as they are.
    const long ncoor = static_cast<long>(*ndimn) * std::max(*npoin, 0);
    dravik::WorkLease<ScaledCoords> scaled(static_cast<std::size_t>(ncoor));
    double* co = scaled.data();
    std::copy(coord, coord + ncoor, co);
    double xmin[3], delta;
    scacof(ndimn, npoin, co, xmin, &delta);
    const double cfact = 0.1;
    bounbxfa(ndimn, nnofa, n2dim, npoin, nface, bface, co, &cfact, rfabx);

    for (int f = 0; f < nf; ++f) lface[f] = 1;
    say(" calling ocfapr").write();
    int nocta = 0, jerro = 0, iprin = 1;
    ocfapr(ndimn, n2dim, nfoci, nfocr, moctf, nface, &nocta, nface, loctf, lface, rfabx, roctf,
           xmin, &delta, &iprin, &jerro);
    if (jerro != 0) {
      say(" ==> no face-crossing checks").write();
      incomplete = true;
      return;
    }
    for (int f = 0; f < nf; ++f) lface[f] = 0;
    const Points xyz{co, *ndimn};
    iprin = 0;
    for (int f = 1; f <= nf; ++f) {
      const double* b = fb.col(f);
      double side = 0, vmins[3], vmaxs[3];
      for (int a = 0; a < 3; ++a) side = std::max(side, b[2 * a + 1] - b[2 * a]);
      for (int a = 0; a < 3; ++a) {
        const double c = 0.5 * (b[2 * a] + b[2 * a + 1]);
        vmins[a] = clamp01(c - 0.5 * side);
        vmaxs[a] = clamp01(c + 0.5 * side);
      }
      int ncloo = 0, nclof = 0;
      closoc30(ndimn, nfoci, nfocr, mcloo, &ncloo, &nocta, lcloo, loctf, roctf, vmins, vmaxs,
               &iprin, &jerro);
      if (jerro != 0 || ncloo == 0) {
        say(jerro != 0 ? " warning: jerro=1 in slfintrsctfa after closoc30"
                       : " warning: ncloo=0 in slfintrsctfa after closoc30")
            .write();
        incomplete |= jerro != 0;
      } else {
        transfaoc(nfoci, mclof, &nclof, &nocta, &ncloo, lclof, loctf, lcloo, &jerro);
        if (jerro != 0 || nclof == 0) {
          say(jerro != 0 ? " warning: jerro=1 in slfintrsctfa after transfaoc"
                         : " warning: nclof=0 in slfintrsctfa after transfaoc")
              .write();
          incomplete |= jerro != 0;
          nclof = 0;
        }
        if (nclof > 0) filtddfa(mclof, &nclof, nface, lclof, lface);
        if (nclof > 0) filfaneigfa(nnofa, nface, mclof, &nclof, &f, bface, lclof, lclf1);
        if (nclof > 0)
          filfabbox(ndimn, n2dim, mclof, &nclof, nface, lclof, lclf1, rfabx, vmins, vmaxs);
        for (int k = 0; k < nclof; ++k) {
          const int g = lclof[k];
          if (triangles_cross(xyz, bf.col(f), bf.col(g))) {
            lfacr[f - 1] = g;
            lfacr[g - 1] = f;
          }
        }
      }
      if (f + 1 <= nf && (f + 1) % 50000 == 0) (say(" now at face nr.: ") << f + 1).write();
    }
  });
  int n = 0;
  for (int f = 0; f < nf; ++f) n += lfacr[f] != 0;
  *nfacr = n;
  std::puts(
      ("  exiting  slfintrsctfa: nface,nfacr= " + dravik::ffmt::I(nf, 10) + dravik::ffmt::I(n, 10))
          .c_str());
  if (incomplete) *ierro = 1;
}

}  // extern "C"
