#include "core/kernel/services/ridge/line_extraction.h"

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;

// Walks the line through edge ie along positive links. on_edge(d) sees every edge walked,
// on_point(p, d) every point in order with the edge it was reached through (ie for the first).
// Returns iclos. A link beyond nedge, or a walk of more than nedge edges (a link cycle that
// never comes back to ie), is a broken table: the walk stops there as an open line.
template <class OnEdge, class OnPoint>
int walk_line(const char* who, int nedge, const int* inpoed, int ie, OnEdge on_edge,
              OnPoint on_point) {
  auto ed = dravik::table<4>(inpoed);
  int prev, d = ie;
  if (ed(3, ie) <= 0) {
    on_point(ed(1, ie), ie);
    prev = ed(3, ie);
  } else {
    on_point(ed(2, ie), ie);
    prev = ed(4, ie);
  }
  for (int steps = 1;; ++steps) {
    on_edge(d);
    int far, next;
    if (prev == ed(3, d)) {
      far = ed(2, d);
      next = ed(4, d);
    } else {
      far = ed(1, d);
      next = ed(3, d);
    }
    if (next == ie) return 1;
    on_point(far, d);
    if (next <= 0) return 0;
    if (next > nedge || steps >= nedge) {
      (say(" ** internal : ") << who << " :  invalid line topology ").write();
      return 0;
    }
    prev = d;
    d = next;
  }
}

bool walkable(int nedge, int ie) { return ie >= 1 && ie <= nedge; }

}  // namespace

extern "C" {

void kr_getline(const int* nedge, const int* inpoed, const int* mark, int* ledge, const int* ie,
                const int* mlinp, int* nlinp, int* linep, int* iclos) {
  *nlinp = 0;
  *iclos = 0;
  if (!walkable(*nedge, *ie)) return;
  int n = 0;
  const int m = *mark, cap = *mlinp;
  *iclos = walk_line(
      "kr_getline", *nedge, inpoed, *ie, [&](int d) { ledge[d - 1] = m; },
      [&](int p, int) {
        if (++n <= cap) linep[n - 1] = p;
      });
  *nlinp = n;
}

void kr_getlinenm(const int* nedge, const int* inpoed, const int* ie, const int* mlinp, int* nlinp,
                  int* linep, int* iclos) {
  *nlinp = 0;
  *iclos = 0;
  if (!walkable(*nedge, *ie)) return;
  int n = 0;
  const int cap = *mlinp;
  *iclos = walk_line(
      "kr_getlinenm", *nedge, inpoed, *ie, [](int) {},
      [&](int p, int) {
        if (++n <= cap) linep[n - 1] = p;
      });
  *nlinp = n;
}

void kr_getline2(const int* npoin, const int* nedge, const int* inpoed, const int* mark, int* ledge,
                 const int* ie, const int* mlinp, int* nlinp, int* linep, int* lgerm, int* iclos) {
  *nlinp = 0;
  *iclos = 0;
  if (!walkable(*nedge, *ie)) return;
  int n = 0, first = 0;
  const int m = *mark, cap = *mlinp, np = *npoin;
  auto store = [&](int p, int germ) {
    if (n == 0) first = p;
    if (++n > cap) {
      (say("  ## ERROR: KR_GETLINE2: MLINP TOO SMALL ") << cap).write();
      say("  INCOMPLETE LINE RETRIEVAL ").write();
      return;
    }
    linep[n - 1] = p;
    if (p >= 1 && p <= np) lgerm[p - 1] = germ;
  };
  *iclos = walk_line(
      "kr_getline2", *nedge, inpoed, *ie, [&](int d) { ledge[d - 1] = m; }, store);
  if (*iclos == 1) store(first, *ie);
  *nlinp = n;
}

void kr_markline(int64_t* izor, const int* nedge, const int* inpoed, const int* mark, int* ledge,
                 const int* ie, int* iclos, const int* iref) {
  *iclos = 0;
  if (!walkable(*nedge, *ie)) return;
  auto ed = dravik::table<4>(inpoed);
  const int m = *mark;
  int ref = *iref;
  *iclos = walk_line(
      "kr_markline", *nedge, inpoed, *ie,
      [&](int d) {
        ledge[d - 1] = m;
        int lo = ed(1, d) < ed(2, d) ? ed(1, d) : ed(2, d);
        int hi = ed(1, d) < ed(2, d) ? ed(2, d) : ed(1, d);
        int fnd = 0;
        glosetrefefr(izor, &lo, &hi, &fnd, &ref);
      },
      [](int, int) {});
}

void kr_lenline(const int* /*ndimn*/, const int* nedge, const int* /*npoin*/, const double* coord,
                const double* met, const int* inpoed, double* len) {
  auto ed = dravik::table<4>(inpoed);
  auto x = dravik::table<3>(coord);
  auto mt = dravik::table<6>(met);
  const int idist = 1;
  double total = 0;
  for (int e = 1; e <= *nedge; ++e) {
    const int p = ed(1, e), q = ed(2, e);
    if (p == q) continue;
    double d[3] = {x(1, q) - x(1, p), x(2, q) - x(2, p), x(3, q) - x(3, p)};
    total += getlenedg(d, mt.col(p), mt.col(q), &idist);
  }
  *len = total;
}

void lookedge(const int* nnode, const int* nface, const int* bface, const int* fsufa,
              const int* lfasu, const int* nfsup, const int* fasup, const int* ilsup,
              const int* iplst, const int* iref1, const int* iref2, int* is1, int* is2, int* iface,
              int* ierro) {
  static constexpr int ends[3][2] = {{2, 3}, {1, 3}, {1, 2}};
  auto bf = dravik::table(bface, *nnode);
  auto fs = dravik::table(fsufa, *nnode);
  auto carries = [&](int f, int g) {
    const int r = lfasu[f - 1], s = lfasu[g - 1];
    return (r == *iref1 && s == *iref2) || (r == *iref2 && s == *iref1);
  };
  *is1 = 0;
  *is2 = 0;
  *iface = 0;
  for (int k = 1; k <= *nfsup; ++k) {
    const int e = fasup[k - 1];
    if (e < 1 || e > *nface) continue;
    for (int i = 1; i <= 3; ++i) {
      const int g = fs(i, e);
      if (i == ilsup[k - 1] || g < 1 || g > *nface || !carries(e, g)) continue;
      *is1 = bf(ends[i - 1][0], e);
      *is2 = bf(ends[i - 1][1], e);
      if (*is1 != *iplst && *is2 != *iplst) {
        *iface = e;
        return;
      }
    }
  }
  say(" error ").write();
  *ierro = 1;
}

void updatefbase(const int* nnode, const int* /*npoin*/, const int* /*nboun*/, const int* nele0,
                 const int* nelem, const int* nfac0, const int* nface, int* base, int* fbase,
                 const int* intmat, const int* /*coltet*/, const int* bface) {
  const auto im = dravik::table(intmat, *nnode, *nelem);
  const auto bf = dravik::table(bface, *nnode, *nface);
  dravik::kernel::for_each_live_tet_in(im, *nele0 + 1, *nelem, [&](int ie) {
    for (int j = 1; j <= 4; ++j) base[im(j, ie) - 1] = ie;
  });
  dravik::kernel::for_each_live_face_in(bf, *nfac0 + 1, *nface, [&](int f) {
    for (int j = 1; j <= 3; ++j) fbase[bf(j, f) - 1] = f;
  });
}

}  // extern "C"
