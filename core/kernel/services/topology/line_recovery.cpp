#include "core/kernel/services/topology/line_recovery.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/services/topology/line_recovery_steps.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace dravik::detail {

constexpr int kLineBallCap = 300;

template <class Skip, class Judge>
int LineSurface::edges(int ipoin, int iface, const char* open_warning, Skip&& skip,
                       Judge&& judge) const {
  int ball[kLineBallCap], slot[kLineBallCap];
  int nfsup = 0, berr = 0;
  const int cap = kLineBallCap;
  ballfr(nnode, npoin, nface, bface, fsufa, fmark, mark, &ipoin, &iface, &cap, &nfsup, ball, slot,
         &berr);
  if (berr != 0) return 1;
  const int stamp = ++*mark;
  static constexpr int others[3][2] = {{2, 3}, {1, 3}, {1, 2}};
  for (int k = 0; k < nfsup; ++k) {
    const int f = ball[k], l = slot[k];
    for (const int j : others[l - 1]) {
      const int w = v(j, f);
      if (pmark[w - 1] == stamp || skip(w)) continue;
      const int n = across(6 - l - j, f);
      if (n <= 0) {
        print_line(open_warning);
        continue;
      }
      if (judge(f, w, n)) return 0;
      pmark[w - 1] = stamp;
    }
  }
  return 0;
}

}  // namespace dravik::detail

namespace {

using dravik::detail::kLinePairCap;
using dravik::detail::LinePairs;
using dravik::detail::LineSurface;
using dravik::detail::print_line;

[[noreturn]] void line_exit(int code) {
  std::fflush(stdout);
  dravik::raise_exit(code);
}

LineSurface surface(const int* nnode, const int* npoin, const int* nface, const int* bface,
                    const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark) {
  return {nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark};
}

// Room check and walk of one line into dlin2 from position start; returns the count.
int walk_line(const LineSurface& s, int p, int face, int r1, int r2, int mboun, int start,
              int* dlin2) {
  const int room = mboun - (start - 1);
  if (room < 2) {
    print_line("  ## ERROR: KR_DCAD: INCREASE MBOUN ", mboun);
    print_line("  RE-COMPILATION NEEDED ");
    line_exit(DRAVIK_EXIT_BUFFER);
  }
  int count = 0, err = 0;
  getlinesurf(s.nnode, s.npoin, s.nface, s.bface, s.fsufa, s.lfasu, s.pmark, s.fmark, s.mark, &p,
              &face, &r1, &r2, &room, &count, dlin2 + start - 1, &err);
  if (err != 0) {
    print_line("  ## ERROR: KR_DCAD: GETLINE FAILS ", err);
    print_line("  POINT ", p, " FACE ", face);
    print_line("  SURFS ", r1, r2);
    line_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  return count;
}

void corner_failed(int err, int p, int face) {
  print_line("  ## ERROR: KR_DCAD: ISCORNER FAILS ", err);
  print_line("  POINT ", p, " FACE ", face);
}

}  // namespace

extern "C" {

void depline(const int* nnode, const int* npoin, const int* nface, const int* bface,
             const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
             const int* ipoin, const int* iface, const int* mref, int* nref, int* lref,
             int* ierro) {
  const LineSurface s = surface(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark);
  *ierro = 0;
  int n = 0;
  const int err = s.edges(
      *ipoin, *iface, "  ## WARNING : DEPLINE: OPEN SURFACE DETECTED ", [](int) { return false; },
      [&](int f, int, int nb) {
        const int r = s.ref(f), q = s.ref(nb);
        if (r == q) return false;
        const int a = std::min(r, q), b = std::max(r, q);
        for (int k = 0; k < n; ++k)
          if (lref[2 * k] == a && lref[2 * k + 1] == b) return false;
        if (n == *mref) {
          print_line("  ## ERROR: DEPLINE : INCREASE MREF ", *mref);
          print_line("  RE-COMPILATION NEEDED ");
          line_exit(DRAVIK_EXIT_BUFFER);
        }
        lref[2 * n] = a;
        lref[2 * n + 1] = b;
        ++n;
        return false;
      });
  if (err != 0) {
    print_line("  ## ERROR: DEPLINE: BALLFR FAILS ");
    *ierro = 1;
    return;
  }
  *nref = n;
}

void iscorner(const int* nnode, const int* npoin, const int* nface, const int* bface,
              const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
              const int* ipoin, const int* iface, const int* iref1, const int* iref2, int* ans,
              int* ierro) {
  const LineSurface s = surface(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark);
  *ans = 0;
  *ierro = 0;
  const bool pair = *iref1 > 0 && *iref2 > 0;
  int count = 0, nseen = 0, seen[3];
  auto note = [&](int r) {
    for (int k = 0; k < nseen; ++k)
      if (seen[k] == r) return false;
    seen[nseen++] = r;
    return nseen == 3;
  };
  const int err = s.edges(
      *ipoin, *iface, "  ## WARNING : ISCORNER: OPEN SURFACE DETECTED ", [](int) { return false; },
      [&](int f, int, int nb) {
        const int r = s.ref(f), q = s.ref(nb);
        if (pair) {
          if ((r == *iref1 && q == *iref2) || (r == *iref2 && q == *iref1)) ++count;
          return false;
        }
        return note(r) || note(q);
      });
  if (err != 0) {
    print_line("  ## ERROR: ISCORNER: BALLFR FAILS ");
    *ierro = 1;
    return;
  }
  if (!pair) {
    *ans = nseen == 3 ? 1 : 0;
    return;
  }
  if (count == 2) {
    *ans = 0;
  } else if (count == 1) {
    *ans = 1;
  } else if (count == 0) {
    *ans = -1;
  } else {
    print_line("  ## ERROR: ISCORNER: UNKNOW CONFIGURATION ");
    print_line("  POINT ", *ipoin, " REFS ", *iref1, *iref2);
    *ierro = 1;
    *ans = count;
  }
}

void nextpoint(const int* nnode, const int* npoin, const int* nface, const int* bface,
               const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
               const int* ipoin, const int* ilast, const int* iface, const int* iref1,
               const int* iref2, int* inext, int* inexf, int* ierro) {
  const LineSurface s = surface(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark);
  *ierro = 0;
  int next = 0, nextf = 0;
  const int err = s.edges(
      *ipoin, *iface, "  ## WARNING : NEXTPOINT: OPEN SURFACE DETECTED ",
      [&](int w) { return w == *ilast; },
      [&](int f, int w, int nb) {
        const int r = s.ref(f), q = s.ref(nb);
        if (*iref2 > 0) {
          if (!((r == *iref1 && q == *iref2) || (r == *iref2 && q == *iref1))) return false;
          next = w, nextf = f;
          return true;
        }
        if ((r == *iref1) == (q == *iref1)) return false;
        next = w, nextf = r == *iref1 ? nb : f;
        return true;
      });
  if (err != 0) {
    print_line("  ## ERROR: NEXTPOINT: BALLFR FAILS ");
    *ierro = 1;
    return;
  }
  *inext = next;
  *inexf = nextf;
}

void getlinesurf(const int* nnode, const int* npoin, const int* nface, const int* bface,
                 const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
                 const int* ipoin, const int* iface, const int* iref1, const int* iref2,
                 const int* mline, int* nline, int* iline, int* ierro) {
  const LineSurface s = surface(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark);
  *nline = 0;
  if (*iface < 1) {
    print_line("  ## ERROR: GETLINE : WRONG FACE NUMBER ", *iface);
    *ierro = 1;
    return;
  }
  const int p0 = *ipoin, f0 = *iface;
  if (s.v(1, f0) != p0 && s.v(2, f0) != p0 && s.v(3, f0) != p0) {
    print_line("  ## ERROR: GETLINE: POINT ", p0);
    print_line("  NOT IN FACE ", f0);
    print_line("  FACE = ", s.v(1, f0), s.v(2, f0), s.v(3, f0));
    *ierro = 1;
    return;
  }
  *ierro = 0;
  if (*iref1 < 1 || *iref2 < 0) {
    print_line("  ## ERROR: GETLINE: INVALID SURFACES ");
    print_line("  GIVEN REFERENCES ARE ", *iref1, *iref2);
    *ierro = 1;
    return;
  }
  int ans = 0, cerr = 0;
  iscorner(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark, ipoin, iface, iref1, iref2,
           &ans, &cerr);
  if (*iref2 > 0 && ans == 0) {
    print_line("  ## WARNING : GETLINE: PARTIAL LINE RECOVERED ");
    print_line("  GIVEN STARTING POINT ", p0, " IS NOT ");
    print_line("  AN END LINE POINT FOR BDRY LINE ", *iref1, *iref2);
  } else if (*iref2 > 0 && ans == -1) {
    print_line("  ## ERROR : GETLINE: POINT  ", p0);
    print_line("  NOT ON THE LINE ", *iref1, *iref2);
    *ierro = 1;
    return;
  }
  auto store = [&](int p) {
    if (*nline == *mline) {
      print_line("  ## ERROR: GETLINE: INCREASE MLINE ", *mline);
      line_exit(DRAVIK_EXIT_BUFFER);
    }
    iline[(*nline)++] = p;
  };
  int last = 0, cur = p0, face = f0, next = 0, nextf = 0, err = 0;
  nextpoint(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark, &cur, &last, &face, iref1,
            iref2, &next, &nextf, &err);
  if (err != 0 || next == 0) {
    if (err == 0) print_line("  ## ERROR: NEXTPOINT: BALLFR FAILS ");
    *ierro = 1;
    return;
  }
  store(p0);
  store(next);
  for (;;) {
    last = cur, cur = next, face = nextf;
    nextpoint(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark, &cur, &last, &face,
              iref1, iref2, &next, &nextf, &err);
    if (err != 0) {
      *ierro = 1;
      return;
    }
    if (next == 0) return;
    store(next);
    if (next == p0) return;
  }
}

void kr_lincad(const int* /*ndimn*/, const int* nnode, const int* npoin, const int* nface,
               const double* /*coord*/, const int* bface, const int* fsufa, const int* lfasu,
               int* mark, int* pmark, int* fmark, const int* mboun, const int* mline, int* nline,
               int* nlin2, int* dlin1, int* dlin2, const int* /*medge*/, int* ledge, int* ierro) {
  const LineSurface s = surface(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark);
  auto lines = dravik::table<4>(dlin1);
  for (int p = 0; p < *npoin; ++p) ledge[p] = 0;
  ++*mark;
  *nline = *nlin2 = *ierro = 0;
  dravik::WorkLease<LinePairs> lref(2 * kLinePairCap);
  const dravik::detail::LineTablesOut out{*mboun, *mline, nline, dlin1, dlin2, ierro};
  dravik::detail::LineStartWatch quiet;
  for (int f = 1; f <= *nface; ++f) {
    if (s.v(1, f) <= 0) continue;
    for (int k = 1; k <= 3; ++k) {
      const int p = s.v(k, f);
      if (ledge[p - 1] != 0) continue;
      const int nref = dravik::detail::list_point_pairs(s, p, f, lref.data());
      if (nref >= 2) dravik::detail::start_pair_lines(s, p, f, lref.data(), nref, out, quiet);
      ledge[p - 1] = 1;
    }
  }
  *nlin2 = *nline == 0 ? 0 : lines(2, *nline);
  print_line("           ");
  print_line("  kr_lincad: ", *nline, " lines");
}

void kr_lincad2(const int* /*ndimn*/, const int* nnode, const int* npoin, const int* nface,
                const double* /*coord*/, const int* bface, const int* fsufa, const int* lfasu,
                int* mark, int* pmark, int* fmark, const int* mboun, const int* nline, int* nlin2,
                int* dlin1, int* dlin2, const int* /*medge*/, int* ledge, int* ierro) {
  const LineSurface s = surface(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark);
  auto lines = dravik::table<4>(dlin1);
  for (int p = 0; p < *npoin; ++p) ledge[p] = 0;
  for (int f = 1; f <= *nface; ++f)
    if (s.v(1, f) > 0)
      for (int k = 1; k <= 3; ++k) ledge[s.v(k, f) - 1] = f;
  ++*mark;
  *ierro = 0;
  if (*nline > 0) *nlin2 = 0;
  for (int l = 1; l <= *nline; ++l) {
    const int p = lines(1, l), q = lines(2, l), r1 = lines(3, l), r2 = lines(4, l);
    const int f = ledge[p - 1];
    int ans = 0, cerr = 0;
    iscorner(nnode, npoin, nface, bface, fsufa, lfasu, pmark, fmark, mark, &p, &f, &r1, &r2, &ans,
             &cerr);
    if (cerr != 0) corner_failed(cerr, p, f);
    const int start = l == 1 ? 1 : lines(2, l - 1) + 1;
    const int count = walk_line(s, p, f, r1, r2, *mboun, start, dlin2);
    lines(1, l) = start;
    lines(2, l) = start + count - 1;
    const int last = dlin2[start + count - 2];
    if (last != q) {
      print_line("  ## ERROR: KR_LINCAD2: WRONG END_POINTS ");
      print_line("  LINES ", p, q, " surfs ", r1, r2);
      print_line("  FOUND END-POINTS ", dlin2[start - 1], last);
      *ierro = 1;
      line_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  }
  if (*nline > 0) *nlin2 = lines(2, *nline);
}

void findline(const int*, const int*, const int*, const int*, const int*, const int*,
              const int*, const int*, const int*, const int*, const int*, const int*,
              const int*) {}

}  // extern "C"

namespace dravik::detail {

int list_point_pairs(const LineSurface& s, int p, int f, int* lref) {
  const int mref = kLinePairCap;
  int nref = 0, derr = 0;
  depline(s.nnode, s.npoin, s.nface, s.bface, s.fsufa, s.lfasu, s.pmark, s.fmark, s.mark, &p, &f,
          &mref, &nref, lref, &derr);
  // A point whose pairs are unknown could hide the end of a line: stop rather than guess.
  if (derr != 0) {
    print_line("  ## ERROR: KR_DCAD: DEPLINE FAILS ", derr);
    print_line("  POINT ", p, " FACE ", f);
    line_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  return nref;
}

void start_pair_lines(const LineSurface& s, int p, int f, const int* lref, int nref,
                      const LineTablesOut& t, LineStartWatch& watch) {
  auto lines = table<4>(t.dlin1);
  for (int r = 0; r < nref; ++r) {
    const int r1 = lref[2 * r], r2 = lref[2 * r + 1];
    bool known = false;
    for (int l = 1; l <= *t.nline && !known; ++l)
      known = lines(3, l) == r1 && lines(4, l) == r2 &&
              (t.dlin2[lines(1, l) - 1] == p || t.dlin2[lines(2, l) - 1] == p);
    if (known) continue;
    watch.missing(r1, r2);
    int ans = 0, cerr = 0;
    iscorner(s.nnode, s.npoin, s.nface, s.bface, s.fsufa, s.lfasu, s.pmark, s.fmark, s.mark, &p, &f,
             &r1, &r2, &ans, &cerr);
    if (cerr != 0) {
      corner_failed(cerr, p, f);
      *t.ierro = 1;
    }
    if (ans == 0) continue;
    if (*t.nline == t.mline) {
      print_line("  ## ERROR: KR_DCAD: INCREASE MLINE ", t.mline);
      print_line("  RE-COMPILATION NEEDED ");
      line_exit(DRAVIK_EXIT_BUFFER);
    }
    const int l = ++*t.nline;
    const int start = l == 1 ? 1 : lines(2, l - 1) + 1;
    const int count = walk_line(s, p, f, r1, r2, t.mboun, start, t.dlin2);
    *t.ierro = 0;
    lines(1, l) = start;
    lines(2, l) = start + count - 1;
    lines(3, l) = r1;
    lines(4, l) = r2;
    watch.started(l);
  }
}

}  // namespace dravik::detail
