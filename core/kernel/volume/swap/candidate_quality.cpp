#include "core/kernel/volume/swap/candidate_quality.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/volume/swap/swap_detail.h"

namespace {

using dravik::detail::cross3;
using dravik::detail::diff3;
using dravik::detail::dot3;
using dravik::detail::say;

enum class Measure { kDihedral, kAspect, kCircumcentre, kSmall };

struct Record {
  int nungg;
  dravik::DynTable<const double> u;
  double comp(int k, int p) const { return k <= nungg ? u(k, p) : 0.0; }
};

double norm3(const double* v) { return std::sqrt(dot3(v, v)); }

void scale3(double* v, double s) {
  v[0] *= s;
  v[1] *= s;
  v[2] *= s;
}

void unit_floor(double* v, double floor2) {
  scale3(v, 1.0 / std::sqrt(std::max(dot3(v, v), floor2)));
}

// The sign-aligned mean of directions off..off+2 of the four records, against the reference.
void mean_direction(const Record& r, const int* v, int ref, int off, double* out) {
  out[0] = out[1] = out[2] = 0.0;
  double rd[3];
  for (int d = 0; d < 3; ++d) rd[d] = r.comp(off + d, ref);
  for (int k = 0; k < 4; ++k) {
    double dk[3];
    for (int d = 0; d < 3; ++d) dk[d] = r.comp(off + d, v[k]);
    const double s = dot3(dk, rd) >= 0.0 ? 0.25 : -0.25;
    for (int d = 0; d < 3; ++d) out[d] += s * dk[d];
  }
}

void element_stretch(const Record& r, const int* v, double* ustre) {
  int ref = v[0];
  for (int k = 1; k < 4; ++k)
    if (r.comp(11, v[k]) > r.comp(11, ref)) ref = v[k];
  double s1[3], w[3], s3[3], s2[3];
  mean_direction(r, v, ref, 1, s1);
  unit_floor(s1, 1e-14);
  mean_direction(r, v, ref, 4, w);
  cross3(s1, w, s3);
  unit_floor(s3, 1e-14);
  cross3(s3, s1, s2);
  unit_floor(s2, 1e-14);
  for (int d = 0; d < 3; ++d) {
    ustre[d] = s1[d];
    ustre[3 + d] = s2[d];
    ustre[6 + d] = s3[d];
  }
  for (int c = 10; c <= 13; ++c) {
    double s = 0.0;
    for (int k = 0; k < 4; ++k) s += 0.25 * r.comp(c, v[k]);
    ustre[c - 1] = s;
  }
}

// The tetrahedron seen from P1: its edge vectors to P2, P3, P4.
struct Edges {
  double a[3], b[3], c[3];
};

[[noreturn]] void degenerate_stretch(const char* heading, int ie, const int* v,
                                     const double* ustre) {
  say(heading).write();
  (say("    ie= ") << ie).write();
  (say("intmat= ") << v[0] << v[1] << v[2] << v[3]).write();
  {
    // Gone before the exit, which leaves this frame without unwinding it.
    auto line = say(" ustre= ");
    for (int k = 0; k < 13; ++k) line << ustre[k];
    line.write();
  }
  say(" ==> stopped").write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

// The edge vectors in the frame the measure uses: the element's stretched frame when the
// record is a stretching record and the element is stretched, else the physical one.
Edges frame(const dravik::DynTable<const double>& crd, const Record& r, const int* v, int ie,
            bool may_stretch, const char* heading) {
  Edges e;
  diff3(crd.col(v[1]), crd.col(v[0]), e.a);
  diff3(crd.col(v[2]), crd.col(v[0]), e.b);
  diff3(crd.col(v[3]), crd.col(v[0]), e.c);
  if (!may_stretch || r.nungg < 13) return e;
  double strmx = r.comp(11, v[0]);
  for (int k = 1; k < 4; ++k) strmx = std::max(strmx, r.comp(11, v[k]));
  if (!(std::fabs(strmx - 1.0) > 0.1)) return e;
  double ustre[13];
  element_stretch(r, v, ustre);
  if (ustre[9] < 1e-12 || ustre[10] < 1e-12 || ustre[11] < 1e-12)
    degenerate_stretch(heading, ie, v, ustre);
  const double h = ustre[9], r1 = ustre[10], r2 = ustre[11];
  for (double* d : {e.a, e.b, e.c}) {
    const double x = dot3(d, ustre) / (h * r1), y = dot3(d, ustre + 3) / (h * r2),
                 z = dot3(d, ustre + 6) / h;
    d[0] = x;
    d[1] = y;
    d[2] = z;
  }
  return e;
}

double triple(const Edges& e) {
  double ab[3];
  cross3(e.a, e.b, ab);
  return dot3(ab, e.c);
}

// The four face cross products N4 (1,2,3), N1 (2,3,4), N2 (1,3,4), N3 (1,2,4), as the
// dihedral measure orients them: inward for a positive tetrahedron. n[i] is Ni+1's slot i.
void face_products(const Edges& e, double n[4][3]) {
  double ba[3], ca[3], cb[3];
  diff3(e.b, e.a, ba);
  diff3(e.c, e.a, ca);
  diff3(e.c, e.b, cb);
  cross3(ca, ba, n[0]);    // N1
  cross3(e.b, cb, n[1]);   // N2
  cross3(e.c, e.a, n[2]);  // N3
  cross3(e.a, ba, n[3]);   // N4
}

double dihedral(const Edges& e, int imimx) {
  double n[4][3];
  face_products(e, n);
  for (auto& v : n) scale3(v, 1.0 / std::max(norm3(v), 1e-12));
  const double d[6] = {dot3(n[3], n[0]), dot3(n[1], n[2]), dot3(n[3], n[1]),
                       dot3(n[1], n[0]), dot3(n[0], n[2]), dot3(n[3], n[2])};
  return imimx == 1 ? -*std::min_element(d, d + 6) : *std::max_element(d, d + 6);
}

double longest_edge2(const Edges& e, double* shortest2) {
  double ba[3], ca[3], cb[3];
  diff3(e.b, e.a, ba);
  diff3(e.c, e.a, ca);
  diff3(e.c, e.b, cb);
  const double l[6] = {dot3(e.a, e.a), dot3(e.b, e.b), dot3(e.c, e.c),
                       dot3(ba, ba),   dot3(ca, ca),   dot3(cb, cb)};
  if (shortest2 != nullptr) *shortest2 = *std::min_element(l, l + 6);
  return *std::max_element(l, l + 6);
}

double aspect(const Edges& e, double v6) {
  double n[4][3];
  face_products(e, n);
  const double area2 = norm3(n[0]) + norm3(n[1]) + norm3(n[2]) + norm3(n[3]);
  return std::sqrt(longest_edge2(e, nullptr)) * area2 / v6;
}

double circumcentre(const Edges& e) {
  // P1 at the origin.
  const double* p2 = e.a;
  const double* p3 = e.b;
  const double* p4 = e.c;
  double d32[3], nrm[3], t2[3];
  diff3(p3, p2, d32);
  cross3(p2, d32, nrm);
  unit_floor(nrm, 1e-30);
  cross3(nrm, p2, t2);
  const double t = 0.5 * dot3(d32, p3) / dot3(p3, t2);
  double ct[3], cc[3];
  for (int d = 0; d < 3; ++d) ct[d] = 0.5 * p2[d] + t * t2[d];
  double mid[3];
  for (int d = 0; d < 3; ++d) mid[d] = 0.5 * p4[d] - ct[d];
  const double u = dot3(mid, p4) / dot3(p4, nrm);
  for (int d = 0; d < 3; ++d) cc[d] = ct[d] + u * nrm[d];
  double n[4][3];
  face_products(e, n);
  for (auto& v : n) scale3(v, 1.0 / std::max(norm3(v), 1e-15));
  double c2[3];
  diff3(cc, p2, c2);
  const double dmin = std::min({dot3(cc, n[3]), dot3(cc, n[1]), dot3(c2, n[0]), dot3(cc, n[2])});
  double ba[3], ca[3], cb[3];
  diff3(e.b, e.a, ba);
  diff3(e.c, e.a, ca);
  diff3(e.c, e.b, cb);
  const double sum =
      dot3(e.a, e.a) + dot3(e.b, e.b) + dot3(e.c, e.c) + dot3(ba, ba) + dot3(ca, ca) + dot3(cb, cb);
  return -dmin / std::max(std::sqrt(sum / 6.0), 1e-15);
}

double small_size(const Edges& e, double v6, double b) {
  double n[4][3];
  face_products(e, n);
  const double amin = std::min({norm3(n[0]), norm3(n[1]), norm3(n[2]), norm3(n[3])});
  double shortest2 = 0.0;
  longest_edge2(e, &shortest2);
  const double lmin = std::sqrt(shortest2);
  return std::min({lmin / b, amin / (b * b), v6 / (b * b * b)});
}

struct Kernel {
  Measure measure;
  int imimx;
  const char* heading;   // of the degenerate stretching record
  const char* rounding;  // the non-unique-volume line of the el forms
};

bool may_stretch(Measure m) { return m != Measure::kCircumcentre; }

// One element's V6 and score; `fallback` for a non-positive volume.
void score_one(const Kernel& k, const dravik::DynTable<const double>& crd, const Record& r,
               const int* v, int ie, double fallback, double& vol, double& q, bool* inexact) {
  const Edges e = frame(crd, r, v, ie, may_stretch(k.measure), k.heading);
  const double v6 = triple(e);
  vol = v6;
  if (inexact != nullptr && v6 > 0.0) {
    const dravik::swap::Vec3s s{e.a, e.b, e.c};
    if (v6 < dravik::swap::rounding_bound(s)) *inexact = true;
  }
  if (v6 <= 0.0) {
    q = fallback;
    return;
  }
  switch (k.measure) {
    case Measure::kDihedral:
      q = dihedral(e, k.imimx);
      break;
    case Measure::kAspect:
      q = aspect(e, v6);
      break;
    case Measure::kCircumcentre:
      q = circumcentre(e);
      break;
    case Measure::kSmall: {
      // The stretched frame already divides by the base length.
      bool stretched = false;
      if (r.nungg >= 13) {
        double strmx = r.comp(11, v[0]);
        for (int j = 1; j < 4; ++j) strmx = std::max(strmx, r.comp(11, v[j]));
        stretched = std::fabs(strmx - 1.0) > 0.1;
      }
      double b = 1.0;
      if (!stretched && r.nungg >= 10) {
        b = r.comp(10, v[0]);
        for (int j = 1; j < 4; ++j) b = std::min(b, r.comp(10, v[j]));
      }
      q = small_size(e, v6, b);
      break;
    }
  }
}

void score_candidates(const Kernel& k, const int* ndimn, const int* nnode, const int* nungg,
                      const int* nelem, const int* ngrou, const int* intmat, const int* idiag,
                      const double* coord, const double* unggp, const double* quamx, double* voell,
                      double* quael) {
  const auto tet = dravik::table(intmat, *nnode);
  const auto crd = dravik::table(coord, *ndimn);
  const Record r{*nungg, dravik::table(unggp, std::max(*nungg, 1))};
  const int n = *nelem, g = std::max(*ngrou, 1);
  const double qmx = *quamx;
  bool inexact = false;
  for (int j = 1; j <= g; ++j) {
    for (int ie = j; ie <= n; ie += g) {
      if (j > 1 && quael[ie - 2] > qmx) {
        quael[ie - 1] = 2.0 * qmx;
        continue;
      }
      score_one(k, crd, r, tet.col(ie), ie, 2.0 * qmx, voell[ie - 1], quael[ie - 1], &inexact);
    }
  }
  if (inexact && *idiag == 1) say(k.rounding).write();
}

void score_range(const Kernel& k, const int* ndimn, const int* nnode, const int* nungg,
                 const int* nele0, const int* nele1, const int* intmat, const double* coord,
                 const double* unggp, const double* fallback, double* velem, double* quael) {
  const auto tet = dravik::table(intmat, *nnode);
  const auto crd = dravik::table(coord, *ndimn);
  const Record r{*nungg, dravik::table(unggp, std::max(*nungg, 1))};
  for (int ie = *nele0; ie <= *nele1; ++ie) {
    if (tet(1, ie) <= 0) continue;
    score_one(k, crd, r, tet.col(ie), ie, *fallback, velem[ie - 1], quael[ie - 1], nullptr);
  }
}

// The et forms: nprol chunks of consecutive elements, one after the other. A kernel state
// never set (0) is one chunk, as everywhere else: nothing scored would pass for scored.
template <class Range>
void in_chunks(int nelem, Range&& range) {
  const int nprol = std::max(1, mpp_info.nprol);
  const int nelel = nelem / nprol;
  for (int iprol = 1; iprol <= nprol; ++iprol) {
    const int nele0 = (iprol - 1) * (nelel + 1) + 1;
    const int nele1 = std::min(iprol * (nelel + 1), nelem);
    if (nele1 >= nele0) range(nele0, nele1);
  }
}

constexpr const char* kElHeading = " error in isoquaelel after locelstr:";
constexpr const char* kEtHeading = " error in isoquaelet_p after locelstr:";
constexpr const char* kSmallHeading = " error in lremrksmal_p after locelstr:";
constexpr const char* kElRounding = " isoquaelel: non-unique volume for some elements !";
constexpr const char* kCcRounding = " isoqccelel: non-unique volume for some elements !";
constexpr double kEtWorst = 1e16;
constexpr double kSmallWorst = 1e-12;

}  // namespace

namespace dravik::swap {

int tet_validity(const DynTable<const double>& crd, const int* v, double htar2, double& v6,
                 double& h2) {
  const detail::TetFrame t = detail::tet_frame_of(crd, v);
  v6 = t.v6;
  h2 = detail::tet_squared_height(t);
  int flag = t.v6 <= 0.0 || t.v6 < rounding_bound(Vec3s{t.a, t.b, t.c}) ? 1 : 0;
  if (htar2 > 0.0 && htar2 > h2) flag = 2;
  return flag;
}

double rounding_bound(const Vec3s& s) {
  return dravik::detail::triple_rounding_bound(s.a, s.b, s.c);
}

}  // namespace dravik::swap

extern "C" {

void isoqmmelel(const int* ndimn, const int* nnode, const int* nungg, const int*, const int* nelem,
                const int* ngrou, const int* intmat, const int* idiag, const double* coord,
                const double* unggp, const double* quamx, const int* imimx, double* voell,
                double* quael) {
  const Kernel k{Measure::kDihedral, *imimx, kElHeading, kElRounding};
  score_candidates(k, ndimn, nnode, nungg, nelem, ngrou, intmat, idiag, coord, unggp, quamx, voell,
                   quael);
}

void isoquaelel(const int* ndimn, const int* nnode, const int* nungg, const int*, const int* nelem,
                const int* ngrou, const int* intmat, const int* idiag, const double* coord,
                const double* unggp, const double* quamx, double* voell, double* quael) {
  const Kernel k{Measure::kAspect, 1, kElHeading, kElRounding};
  score_candidates(k, ndimn, nnode, nungg, nelem, ngrou, intmat, idiag, coord, unggp, quamx, voell,
                   quael);
}

void isoqccelel(const int* ndimn, const int* nnode, const int*, const int*, const int* nelem,
                const int* ngrou, const int* intmat, const int* idiag, const double* coord,
                const double*, const double* quamx, double* voell, double* quael) {
  const Kernel k{Measure::kCircumcentre, 1, kElHeading, kCcRounding};
  const int none = 0;
  score_candidates(k, ndimn, nnode, &none, nelem, ngrou, intmat, idiag, coord, nullptr, quamx,
                   voell, quael);
}

void isoqmmelet_p(const int* ndimn, const int* nnode, const int* nungg, const int* imimx,
                  const int*, const int*, const int* nele0, const int* nele1, const int* intmat,
                  const double* coord, const double* unggp, const double* quamx, double* velem,
                  double* quael) {
  const Kernel k{Measure::kDihedral, *imimx, kEtHeading, nullptr};
  score_range(k, ndimn, nnode, nungg, nele0, nele1, intmat, coord, unggp, quamx, velem, quael);
}

void isoquaelet_p(const int* ndimn, const int* nnode, const int* nungg, const int*, const int*,
                  const int* nele0, const int* nele1, const int* intmat, const double* coord,
                  const double* unggp, const double* quamx, double* velem, double* quael) {
  const Kernel k{Measure::kAspect, 1, kEtHeading, nullptr};
  score_range(k, ndimn, nnode, nungg, nele0, nele1, intmat, coord, unggp, quamx, velem, quael);
}

void isoqccelet_p(const int* ndimn, const int* nnode, const int*, const int*, const int*,
                  const int* nele0, const int* nele1, const int* intmat, const double* coord,
                  const double*, const double* quamx, double* velem, double* quael) {
  const Kernel k{Measure::kCircumcentre, 1, kEtHeading, nullptr};
  const int none = 0;
  score_range(k, ndimn, nnode, &none, nele0, nele1, intmat, coord, nullptr, quamx, velem, quael);
}

void lremrksmal_p(const int* ndimn, const int* nnode, const int* nungg, const int*, const int*,
                  const int* nele0, const int* nele1, const int* intmat, const double* coord,
                  const double* unggp, const double* quami, double* velem, double* sizel) {
  const Kernel k{Measure::kSmall, 1, kSmallHeading, nullptr};
  score_range(k, ndimn, nnode, nungg, nele0, nele1, intmat, coord, unggp, quami, velem, sizel);
}

void isoqmmelet(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                const int* nelem, const int* imimx, const int* intmat, const double* coord,
                const double* unggp, double* volel, double* quael) {
  in_chunks(*nelem, [&](int n0, int n1) {
    isoqmmelet_p(ndimn, nnode, nungg, imimx, npoin, nelem, &n0, &n1, intmat, coord, unggp,
                 &kEtWorst, volel, quael);
  });
}

void isoquaelet(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                const int* nelem, const int* intmat, const double* coord, const double* unggp,
                double* volel, double* quael) {
  in_chunks(*nelem, [&](int n0, int n1) {
    isoquaelet_p(ndimn, nnode, nungg, npoin, nelem, &n0, &n1, intmat, coord, unggp, &kEtWorst,
                 volel, quael);
  });
}

void isoqccelet(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                const int* nelem, const int* intmat, const double* coord, const double* unggp,
                double* volel, double* quael) {
  in_chunks(*nelem, [&](int n0, int n1) {
    isoqccelet_p(ndimn, nnode, nungg, npoin, nelem, &n0, &n1, intmat, coord, unggp, &kEtWorst,
                 volel, quael);
  });
}

void lremrksmal(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                const int* nelem, const int* intmat, const double* coord, const double* unggp,
                double* volel, double* sizel) {
  in_chunks(*nelem, [&](int n0, int n1) {
    lremrksmal_p(ndimn, nnode, nungg, npoin, nelem, &n0, &n1, intmat, coord, unggp, &kSmallWorst,
                 volel, sizel);
  });
}

void locelstr(const int*, const int* nungg, const int*, const int* intmat, const double* unkno,
              double* uintp) {
  const Record r{*nungg, dravik::table(unkno, std::max(*nungg, 1))};
  element_stretch(r, intmat, uintp);
}

void isoquavol(const int* ndimn, const int* nnode, const int*, const int* nelem, const int*,
               const int* intmat, const int*, const double* coord, double* voell, int* iroff,
               const double* htar2) {
  dravik::swap::volume_flags(dravik::table(coord, *ndimn), intmat, *nnode, *nelem, *htar2, voell,
                             iroff, nullptr);
}

}  // extern "C"
