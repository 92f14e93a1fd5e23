#include "core/kernel/surface/surrogate/line_surface_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/surface/surrogate/line_surface_cad.h"

namespace dravik::detail {

namespace {

// A signed line reference resolved down to a plain line: the reference standing for the start
// (at_end false) or the end of the line it names, as that line runs.
int resolve_plain(const LineSurfaceCad& cad, int iline, int c, bool at_end) {
  int levels = 0;
  while (cad.composite(std::abs(c))) {
    if (++levels > cad.nline) {
      (ffmt::List() << " composite lines in a cycle for iline= " << iline).write();
      raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    (ffmt::List() << " sub-polyline for iline= " << iline).write();
    const int m = std::abs(c);
    // Running m backwards starts at its last sub-line run backwards, and ends at its first.
    const bool take_last = (c > 0) == at_end;
    const int sub = cad.line_entry(m, take_last ? cad.line_count(m) : 1);
    c = c > 0 ? sub : -sub;
  }
  return c;
}

}  // namespace

void LineSurfaceCad::end_points(int iline, int& ipol0, int& ipol1) const {
  const int l = std::abs(iline);
  int c0 = l, c1 = l;
  if (composite(l)) {
    c0 = resolve_plain(*this, l, line_entry(l, 1), false);
    c1 = resolve_plain(*this, l, line_entry(l, line_count(l)), true);
  }
  const int a = std::abs(c0), b = std::abs(c1);
  ipol0 = c0 > 0 ? line_entry(a, 1) : line_entry(a, line_count(a));
  ipol1 = c1 > 0 ? line_entry(b, line_count(b)) : line_entry(b, 1);
  if (iline < 0) std::swap(ipol0, ipol1);
}

namespace {

// A capacity overflow of one of the tables: its messages, then code 2.
[[noreturn]] void table_full(const char* table, const char* routine, int needed, int room,
                             bool para_hint) {
  std::printf(" please increase %s in sub %s\n", table, routine);
  std::printf("  needed: %s\n current: %s\n", ffmt::I(needed, 10).c_str(),
              ffmt::I(room, 10).c_str());
  if (para_hint) {
    std::printf(" increase mpoli,mline,msurf in  ggen.inp.para\n");
    std::printf("                            or dravik.inp.para\n");
    std::printf(" ==> stopped\n");
  }
  std::fflush(stdout);
  raise_exit(DRAVIK_EXIT_BUFFER);
}

// Counts in x2(2..n+1) become offsets x2(p) before entity p's list; returns the total.
int counts_to_offsets(int n, int* x2) {
  x2[0] = 0;
  for (int p = 1; p <= n; ++p) x2[p] += x2[p - 1];
  return x2[n];
}

// After a fill that advanced x2(p) to the end of p's list, shift it back to the offsets.
void shift_back(int n, int* x2) {
  for (int p = n; p >= 1; --p) x2[p] = x2[p - 1];
  x2[0] = 0;
}

void build_parents(const LineSurfaceCad& cad, int* lline) {
  for (int l = 1; l <= cad.nline; ++l) lline[l - 1] = 0;
  for (int i = 1; i <= cad.nline; ++i) {
    if (!cad.composite(i)) continue;
    for (int k = 1; k <= cad.line_count(i); ++k) lline[std::abs(cad.line_entry(i, k)) - 1] = i;
    lline[i - 1] = -1;
  }
}

// Calls fn(line) for the boundary line l of a surface and for its related lines: its
// composite parent, or its sub-lines when it is composite.
template <class Fn>
void for_line_and_related(const LineSurfaceCad& cad, const int* lline, int l, Fn&& fn) {
  fn(l);
  if (lline[l - 1] > 0) fn(lline[l - 1]);
  if (lline[l - 1] < 0)
    for (int k = 1; k <= cad.line_count(l); ++k) fn(std::abs(cad.line_entry(l, k)));
}

template <class Fn>
void for_boundary_line(const LineSurfaceCad& cad, int s, Fn&& fn) {
  for (int k = cad.first_boundary(s); k <= cad.last_boundary(s); ++k)
    fn(std::abs(cad.surf_entry(s, k)));
}

}  // namespace

void active_lines(const LineSurfaceCad& cad, int* lactl, int nsrev, const int* lsrev) {
  for (int l = 1; l <= cad.nline; ++l) lactl[l - 1] = 0;
  auto mark = [&](int l, int v) {
    lactl[l - 1] = v;
    if (cad.composite(l))
      for (int k = 1; k <= cad.line_count(l); ++k) lactl[std::abs(cad.line_entry(l, k)) - 1] = v;
  };
  for (int s = 1; s <= cad.nsurf; ++s)
    for (int k = 1; k <= cad.leading(s); ++k) mark(std::abs(cad.surf_entry(s, k)), -1);
  for (int s = 1; s <= cad.nsurf; ++s) for_boundary_line(cad, s, [&](int l) { mark(l, 1); });
  for (int k = 1; k <= nsrev - 1; ++k) {
    const int* rec = lsrev + 3 * (k - 1);
    if (rec[1] == 2 && lactl[rec[2] - 1] == 0) lactl[rec[2] - 1] = -1;
  }
  int nactl = 0;
  for (int l = 1; l <= cad.nline; ++l) {
    lactl[l - 1] = std::min(lactl[l - 1] + 1, 1);
    nactl += lactl[l - 1];
  }
  (ffmt::List() << " exiting idactli: nline,nactl= " << cad.nline << nactl).write();
}

void lines_at_points(const LineSurfaceCad& cad, int mlsup, int* lsup1, int* lsup2, int& nlsup) {
  for (int p = 0; p <= cad.npoli; ++p) lsup2[p] = 0;
  int a = 0, b = 0;
  for (int l = 1; l <= cad.nline; ++l) {
    cad.end_points(l, a, b);
    ++lsup2[a];
    ++lsup2[b];
  }
  const int total = counts_to_offsets(cad.npoli, lsup2);
  if (total > mlsup) table_full("mlsup", "filisup", total, mlsup, false);
  // Fill from each point's offset, advancing the previous point's end.
  for (int l = 1; l <= cad.nline; ++l) {
    cad.end_points(l, a, b);
    lsup1[lsup2[a - 1]++] = l;
    lsup1[lsup2[b - 1]++] = l;
  }
  shift_back(cad.npoli, lsup2);
  nlsup = total;
}

void surfaces_at_points(const LineSurfaceCad& cad, int mssup, int* lpoli, int* lhelp, int* lline,
                        int* ssup1, int* ssup2, int& nssup) {
  build_parents(cad, lline);
  for (int p = 1; p <= cad.npoli; ++p) lpoli[p - 1] = 0;
  for (int p = 0; p <= cad.npoli; ++p) ssup2[p] = 0;
  // One pass over a surface's points, each met once: store(p, s) for every new point.
  auto visit = [&](int s, auto&& store) {
    int nhelp = 0;
    auto take = [&](int p) {
      if (lpoli[p - 1] != 0) return;
      lpoli[p - 1] = 1;
      lhelp[nhelp++] = p;
      store(p, s);
    };
    for_boundary_line(cad, s, [&](int l) {
      for_line_and_related(cad, lline, l, [&](int r) {
        int a = 0, b = 0;
        cad.end_points(r, a, b);
        take(a);
        take(b);
      });
    });
    for (int k = 0; k < nhelp; ++k) lpoli[lhelp[k] - 1] = 0;
  };
  for (int s = 1; s <= cad.nsurf; ++s) visit(s, [&](int p, int) { ++ssup2[p]; });
  const int total = counts_to_offsets(cad.npoli, ssup2);
  if (total > mssup) table_full("mssup", "fisusup", total, mssup, false);
  for (int s = 1; s <= cad.nsurf; ++s) visit(s, [&](int p, int sf) { ssup1[ssup2[p - 1]++] = sf; });
  shift_back(cad.npoli, ssup2);
  nssup = total;
  (ffmt::List() << " nssup= " << nssup << " in fisusup").write();
  if (dbugf)
    for (int i = 1; i <= nssup; ++i)
      if (ssup1[i - 1] < 1 || ssup1[i - 1] > cad.nsurf)
        (ffmt::List() << " error in sub fisusup: ssup1( " << i << " )= " << ssup1[i - 1]).write();
}

void surfaces_along_lines(const LineSurfaceCad& cad, int* lline, int mssul, int* ssul1, int* ssul2,
                          int& nssul) {
  build_parents(cad, lline);
  for (int l = 0; l <= cad.nline; ++l) ssul2[l] = 0;
  auto visit = [&](auto&& store) {
    for (int s = 1; s <= cad.nsurf; ++s)
      for_boundary_line(
          cad, s, [&](int l) { for_line_and_related(cad, lline, l, [&](int r) { store(r, s); }); });
  };
  visit([&](int l, int) { ++ssul2[l]; });
  const int total = counts_to_offsets(cad.nline, ssul2);
  if (total > mssul) table_full("mssul", "fisusul", total, mssul, true);
  visit([&](int l, int s) { ssul1[ssul2[l - 1]++] = s; });
  shift_back(cad.nline, ssul2);
  nssul = total;
  (ffmt::List() << " nssul= " << nssul << " in fisusul").write();
}

void compact_end_points(const LineSurfaceCad& cad, const int* lactl, int* lpoli) {
  for (int p = 1; p <= cad.npoli; ++p) lpoli[p - 1] = 0;
  int next = 0;
  for (int l = 1; l <= cad.nline; ++l) {
    if (cad.composite(l) || lactl[l - 1] == 0) continue;
    for (const int p : {cad.line_entry(l, 1), cad.line_entry(l, cad.line_count(l))})
      if (lpoli[p - 1] == 0) lpoli[p - 1] = ++next;
  }
}

}  // namespace dravik::detail

namespace {

dravik::detail::LineSurfaceCad lines_of(const int* npoli, const int* nline, const int* llin1,
                                        const int* llin2) {
  return {.npoli = npoli ? *npoli : 0, .nline = *nline, .llin1 = llin1, .llin2 = llin2};
}

dravik::detail::LineSurfaceCad described(const int* npoli, const int* nline, const int* nsurf,
                                         const int* llin1, const int* llin2, const int* lsur1,
                                         const int* lsur2) {
  return {.npoli = npoli ? *npoli : 0,
          .nline = *nline,
          .nsurf = *nsurf,
          .llin1 = llin1,
          .llin2 = llin2,
          .lsur1 = lsur1,
          .lsur2 = lsur2};
}

void print_counts(const char* title, const int* npoli, const int* npol1, const int* nline,
                  const int* nlin1, const int* nstol, const int* nsurf, const int* nsur1,
                  const int* nstos, const int* mlsup, const int* mssup, const int* mssul) {
  using dravik::ffmt::List;
  (List() << title).write();
  (List() << " npoli,npol1= " << *npoli << *npol1).write();
  (List() << " nline,nlin1,nstol= " << *nline << *nlin1 << *nstol).write();
  (List() << " nsurf,nsur1,nstos= " << *nsurf << *nsur1 << *nstos).write();
  (List() << " mlsup,mssup,mssul= " << *mlsup << *mssup << *mssul).write();
}

}  // namespace

extern "C" {

void lineendpo(const int* /*nstol*/, const int* nline, const int* llin1, const int* llin2,
               const int* iline, int* ipol0, int* ipol1) {
  lines_of(nullptr, nline, llin1, llin2).end_points(*iline, *ipol0, *ipol1);
}

void filippn(const int* npoli, const int* /*npol1*/, const int* nline, const int* /*nstol*/,
             const int* /*nlsup*/, const int* llin1, const int* llin2, const int* lsup1,
             const int* lsup2, const int* ipol1, const int* ipol2, int* iline, int* ierro) {
  const auto cad = lines_of(npoli, nline, llin1, llin2);
  *iline = 0;
  *ierro = 1;
  const int p = *ipol1, q = *ipol2;
  if (p < 1 || p > cad.npoli) return;
  for (int i = lsup2[p - 1]; i < lsup2[p]; ++i) {
    int a = 0, b = 0;
    cad.end_points(lsup1[i], a, b);
    if ((a == p && b == q) || (a == q && b == p)) {
      *iline = lsup1[i];
      *ierro = 0;
      return;
    }
  }
}

void idactli(const int* /*nstol*/, const int* nline, const int* /*nstos*/, const int* nsurf,
             const int* llin1, const int* llin2, int* lactl, const int* lsur1, const int* lsur2,
             const int* /*msrev*/, const int* nsrev, const int* lsrev, const double* /*rsrev*/) {
  dravik::detail::active_lines(described(nullptr, nline, nsurf, llin1, llin2, lsur1, lsur2), lactl,
                               *nsrev, lsrev);
}

void filisup(const int* mlsup, const int* npoli, const int* /*npol1*/, const int* nline,
             const int* /*nlin1*/, const int* /*nstol*/, const int* llin1, const int* llin2,
             int* lsup1, int* lsup2, int* nlsup) {
  dravik::detail::lines_at_points(lines_of(npoli, nline, llin1, llin2), *mlsup, lsup1, lsup2,
                                  *nlsup);
}

void fisusup(const int* mssup, const int* npoli, const int* /*npol1*/, const int* nline,
             const int* /*nlin1*/, const int* /*nstol*/, const int* nsurf, const int* /*nsur1*/,
             const int* /*nstos*/, const int* llin1, const int* llin2, const int* lsur1,
             const int* lsur2, int* lpoli, int* lhelp, int* lline, int* ssup1, int* ssup2,
             int* nssup) {
  dravik::detail::surfaces_at_points(described(npoli, nline, nsurf, llin1, llin2, lsur1, lsur2),
                                     *mssup, lpoli, lhelp, lline, ssup1, ssup2, *nssup);
}

void fisusul(const int* nline, const int* /*nlin1*/, const int* /*nstol*/, const int* nsurf,
             const int* /*nstos*/, const int* llin1, const int* llin2, int* lline, const int* lsur1,
             const int* lsur2, const int* mssul, int* ssul1, int* ssul2, int* nssul) {
  dravik::detail::surfaces_along_lines(described(nullptr, nline, nsurf, llin1, llin2, lsur1, lsur2),
                                       lline, *mssul, ssul1, ssul2, *nssul);
}

void ggfrmpli(const int* npoli, const int* nline, const int* /*nstol*/, const int* llin1,
              const int* llin2, const int* lactl, int* lpoli) {
  dravik::detail::compact_end_points(lines_of(npoli, nline, llin1, llin2), lactl, lpoli);
}

void caddastru(const int* npoli, const int* npol1, const int* nline, const int* nlin1,
               const int* nstol, const int* nsurf, const int* nsur1, const int* nstos,
               const int* llin1, const int* llin2, int* lactl, const int* lsur1, const int* lsur2,
               int* lpoli, int* lpol1, int* lline, const int* mlsup, int* lsup1, int* lsup2,
               int* nlsup, const int* mssup, int* ssup1, int* ssup2, int* nssup, const int* mssul,
               int* ssul1, int* ssul2, int* nssul, const int* /*msrev*/, const int* nsrev,
               const int* lsrev, const double* /*rsrev*/) {
  namespace d = dravik::detail;
  if (dbugf)
    print_counts(" entering caddastru: ", npoli, npol1, nline, nlin1, nstol, nsurf, nsur1, nstos,
                 mlsup, mssup, mssul);
  const auto cad = described(npoli, nline, nsurf, llin1, llin2, lsur1, lsur2);
  d::active_lines(cad, lactl, *nsrev, lsrev);
  d::lines_at_points(cad, *mlsup, lsup1, lsup2, *nlsup);
  d::surfaces_at_points(cad, *mssup, lpoli, lpol1, lline, ssup1, ssup2, *nssup);
  d::surfaces_along_lines(cad, lline, *mssul, ssul1, ssul2, *nssul);
  d::compact_end_points(cad, lactl, lpoli);
  for (int p = 1; p <= *npoli; ++p) lpol1[p - 1] = 0;
  for (int p = 1; p <= *npoli; ++p)
    if (lpoli[p - 1] != 0) lpol1[lpoli[p - 1] - 1] = p;
  if (dbugf) {
    print_counts(" exiting caddastru: ", npoli, npol1, nline, nlin1, nstol, nsurf, nsur1, nstos,
                 mlsup, mssup, mssul);
    (dravik::ffmt::List() << " nlsup,nssup,nssul= " << *nlsup << *nssup << *nssul).write();
  }
}

}  // extern "C"
