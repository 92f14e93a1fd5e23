#include "core/kernel/surface/surrogate/line_point_conditions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/fortran_format.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/surface/surrogate/line_surface_cad.h"

namespace dravik::detail {
namespace {

constexpr int kFlowCodes = 1;

// Code and value a line keeps against a surface's (s1, s2).
void merge_line_code(int iflow, int s1, int s2, int* cvb) {
  int& c = cvb[0];
  int& v = cvb[1];
  if (iflow == kFlowCodes) {
    if (c == -1) return;
    if (c == 4) {
      if (s1 == -1) c = -1, v = s2;
      return;
    }
    if (s1 == 4 || s1 < c)
      c = s1, v = s2;
    else if (s1 == c)
      v = std::max(v, s2);
    return;
  }
  if (c == 6) return;
  if (s1 > c)
    c = s1, v = s2;
  else if (s1 == c)
    v = std::max(v, s2);
}

// Code and value a point keeps against a line's (lc, lv).
void merge_point_code(int iflow, int lc, int lv, int* cvb) {
  int& c = cvb[0];
  int& v = cvb[1];
  bool take = false;
  if (iflow == kFlowCodes) {
    if (c == -1) return;
    if (c == 4)
      take = lc == -1;
    else if (c == 6)
      take = lc == 4 || (lc < 6 && lc != 3);
    else
      take = lc == 4 || lc == 6 || lc < c;
  } else {
    if (c == 6 || (c == 2 && lc == 3)) return;
    take = lc == 2 || lc > c;
  }
  if (take) c = lc, v = lv;
}

int body_choice(int i, int ti, int j, int tj) {
  if (j < 0) return std::max(j, i);
  if (j == 0) return i > 0 ? (ti == 6 ? 0 : i) : 0;
  if (i == 0) return tj == 6 ? 0 : j;
  if (i < 0) return j;
  if (ti == 0 && tj != 0) return i;
  if (ti != 0 && tj == 0) return j;
  return ti < tj ? i : j;
}

struct Bodies {
  int nbbci, nbody;
  const int* mvboi;
  // A body's movement kind; no body (or one the table does not hold) is fixed.
  int kind(int b) const { return b >= 1 && b <= nbody ? mvboi[nbbci * (b - 1)] : 0; }
};

// Which entries of a surface give it their codes (the body pass drops more of them).
enum class Giving { codes, bodies };

int last_giving(const LineSurfaceCad& cad, int s, Giving g) {
  const int t = cad.surf_type(s), n = cad.surf_count(s);
  if (t == 8) return n - 2;
  if (g == Giving::bodies && (t == 16 || t == 161 || t == 162 || t == 163)) return n - 1;
  return n;
}

// fn(line) for a line and, when it is composite, each of its sub-lines.
template <class Fn>
void with_sub_lines(const LineSurfaceCad& cad, int l, Fn&& fn) {
  fn(l);
  if (cad.composite(l))
    for (int k = 1; k <= cad.line_count(l); ++k) fn(std::abs(cad.line_entry(l, k)));
}

template <class Fn>
void for_giving_line(const LineSurfaceCad& cad, Giving g, Fn&& fn) {
  for (int s = 1; s <= cad.nsurf; ++s)
    for (int k = 1; k <= last_giving(cad, s, g); ++k)
      with_sub_lines(cad, std::abs(cad.surf_entry(s, k)), [&](int l) { fn(s, l); });
}

// A special line record's body: its own when set, else the line's, at least 0.
void special_line_records(const LineSurfaceCad& cad, int nbcol, const int* bline, int* blina,
                          bool codes) {
  for (int k = 1; k < nbcol; ++k) {
    const int* r = bline + 4 * (k - 1);
    with_sub_lines(cad, std::abs(r[0]), [&](int l) {
      int* b = blina + 3 * (l - 1);
      if (codes) b[0] = r[1], b[1] = r[2];
      b[2] = r[3] != 0 ? r[3] : std::max(b[2], 0);
    });
  }
}

// A composite line takes a field its sub-lines agree on (within -10..100).
void composite_agreement(const LineSurfaceCad& cad, int* blina, int first_field) {
  for (int l = 1; l <= cad.nline; ++l) {
    if (!cad.composite(l)) continue;
    for (int f = first_field; f < 3; ++f) {
      int lo = 100, hi = -10;
      for (int k = 1; k <= cad.line_count(l); ++k) {
        const int x = blina[3 * (std::abs(cad.line_entry(l, k)) - 1) + f];
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
      if (lo == hi) blina[3 * (l - 1) + f] = lo;
    }
  }
}

void print_table(const char* title, const char* name, int n, const int* t) {
  if (dbugf <= 0) return;
  std::printf("%s\n", title);
  for (int i = 1; i <= n; ++i)
    std::printf(" %s%s b.c.= %s%s%s\n", name, ffmt::I(i, 6).c_str(),
                ffmt::I(t[3 * i - 3], 5).c_str(), ffmt::I(t[3 * i - 2], 5).c_str(),
                ffmt::I(t[3 * i - 1], 5).c_str());
}

void fill_records(int n, int* t, int code) {
  for (int i = 0; i < n; ++i) t[3 * i] = code, t[3 * i + 1] = 0, t[3 * i + 2] = -2;
}

}  // namespace

void line_conditions(const LineSurfaceCad& cad, int nbcol, const int* bline, const int* bsurf,
                     int iflow, int* blina) {
  fill_records(cad.nline, blina, iflow == kFlowCodes ? 10 : -1);
  for_giving_line(cad, Giving::codes, [&](int s, int l) {
    const int* sb = bsurf + 4 * (s - 1);
    int* b = blina + 3 * (l - 1);
    merge_line_code(iflow, sb[0], sb[1], b);
    b[2] = std::max(b[2], sb[2]);
  });
  special_line_records(cad, nbcol, bline, blina, true);
  composite_agreement(cad, blina, 0);
  print_table(" exiting gtblin:", "iline= ", cad.nline, blina);
}

void point_conditions(const LineSurfaceCad& cad, int nbcop, const int* bendp, const int* blina,
                      int iflow, int* benpa) {
  fill_records(cad.npoli, benpa, iflow == kFlowCodes ? 10 : -1);
  for (int l = 1; l <= cad.nline; ++l) {
    const int* lb = blina + 3 * (l - 1);
    int a = 0, b = 0;
    cad.end_points(l, a, b);
    for (const int p : {a, b}) merge_point_code(iflow, lb[0], lb[1], benpa + 3 * (p - 1));
    for (const int p : {a, b}) benpa[3 * p - 1] = std::max(benpa[3 * p - 1], lb[2]);
  }
  for (int k = 1; k < nbcop; ++k) {
    const int* r = bendp + 4 * (k - 1);
    int* pb = benpa + 3 * (r[0] - 1);
    pb[0] = r[1], pb[1] = r[2], pb[2] = std::max(pb[2], r[3]);
  }
  print_table(" exiting gtbenp:", "ipoli= ", cad.npoli, benpa);
}

void line_bodies(const LineSurfaceCad& cad, int nbcol, const int* bline, const int* bsurf,
                 const Bodies& bodies, int* blina) {
  for (int l = 1; l <= cad.nline; ++l) blina[3 * l - 1] = -2;
  for_giving_line(cad, Giving::bodies, [&](int s, int l) {
    const int i = bsurf[4 * (s - 1) + 2];
    int& j = blina[3 * l - 1];
    j = body_choice(i, bodies.kind(i), j, bodies.kind(j));
  });
  special_line_records(cad, nbcol, bline, blina, false);
  composite_agreement(cad, blina, 2);
  print_table(" exiting gtbodylin:", "iline= ", cad.nline, blina);
}

void point_bodies(const LineSurfaceCad& cad, int nbcop, const int* bendp, const int* blina,
                  const Bodies& bodies, int* benpa) {
  for (int p = 1; p <= cad.npoli; ++p) benpa[3 * p - 1] = -2;
  for (int l = 1; l <= cad.nline; ++l) {
    const int i = blina[3 * l - 1];
    int a = 0, b = 0;
    cad.end_points(l, a, b);
    for (const int p : {a, b}) {
      int& j = benpa[3 * p - 1];
      j = body_choice(i, bodies.kind(i), j, bodies.kind(j));
    }
  }
  for (int k = 1; k < nbcop; ++k) {
    const int* r = bendp + 4 * (k - 1);
    benpa[3 * r[0] - 1] = std::max(benpa[3 * r[0] - 1], r[3]);
  }
  print_table(" exiting gtbodyendp:", "ipoli= ", cad.npoli, benpa);
}

}  // namespace dravik::detail

namespace {

dravik::detail::LineSurfaceCad description(int npoli, const int* nline, int nsurf, const int* llin1,
                                           const int* llin2, const int* lsur1, const int* lsur2) {
  return {.npoli = npoli,
          .nline = *nline,
          .nsurf = nsurf,
          .llin1 = llin1,
          .llin2 = llin2,
          .lsur1 = lsur1,
          .lsur2 = lsur2};
}

}  // namespace

extern "C" {

void gtblin(const int* nline, const int* nbcol, const int* /*nstol*/, const int* /*nstos*/,
            const int* nsurf, const int* llin1, const int* llin2, int* blina, const int* bline,
            const int* lsur1, const int* lsur2, const int* bsurf, const int* iflow) {
  dravik::detail::line_conditions(description(0, nline, *nsurf, llin1, llin2, lsur1, lsur2), *nbcol,
                                  bline, bsurf, *iflow, blina);
}

void gtbenp(const int* npoli, const int* nbcop, const int* /*nstol*/, const int* nline, int* benpa,
            const int* bendp, const int* llin1, const int* llin2, const int* blina,
            const int* iflow) {
  dravik::detail::point_conditions(description(*npoli, nline, 0, llin1, llin2, nullptr, nullptr),
                                   *nbcop, bendp, blina, *iflow, benpa);
}

void gtbodylin(const int* nline, const int* nbcol, const int* /*nstol*/, const int* /*nstos*/,
               const int* nsurf, const int* llin1, const int* llin2, int* blina, const int* bline,
               const int* lsur1, const int* lsur2, const int* bsurf, const int* nbbci,
               const int* nbody, const int* mvboi) {
  dravik::detail::line_bodies(description(0, nline, *nsurf, llin1, llin2, lsur1, lsur2), *nbcol,
                              bline, bsurf, {*nbbci, *nbody, mvboi}, blina);
}

void gtbodyendp(const int* npoli, const int* nbcop, const int* /*nstol*/, const int* nline,
                int* benpa, const int* bendp, const int* llin1, const int* llin2, const int* blina,
                const int* nbbci, const int* nbody, const int* mvboi) {
  dravik::detail::point_bodies(description(*npoli, nline, 0, llin1, llin2, nullptr, nullptr),
                               *nbcop, bendp, blina, {*nbbci, *nbody, mvboi}, benpa);
}

void constrbod(const int* ibody, const int* itymv, const int* jbody, const int* ktymv, int* kbody) {
  *kbody = dravik::detail::body_choice(*ibody, *itymv, *jbody, *ktymv);
}

}  // extern "C"
