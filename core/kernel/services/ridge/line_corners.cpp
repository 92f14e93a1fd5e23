#include "core/kernel/services/ridge/line_corners.h"

#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"

namespace {

using dravik::detail::say;

using dravik::detail::kLineCornerCosine;
constexpr double kCollinear = 1e-6;  // |c + 1| within it: a straight continuation
constexpr int kMaxLengthReports = 10;

using Edges = dravik::Table<int, 4>;
using ReadEdges = dravik::Table<const int, 4>;

// The vertex of edge f other than v (the first one when f does not hold v).
template <class EdgeView>
int far_end(const EdgeView& ed, int f, int v) {
  return ed(1, f) == v ? ed(2, f) : ed(1, f);
}

// Turn cosine at v of edges e and f: the unit vectors from v to their far ends, dotted.
// False when one of the edges has no length.
template <class EdgeView>
bool turn_cosine(const double* coord, const EdgeView& ed, int v, int e, int f, double& c) {
  auto x = dravik::table<3>(coord);
  const int p = far_end(ed, e, v), q = far_end(ed, f, v);
  double a[3], b[3], la = 0, lb = 0;
  for (int i = 0; i < 3; ++i) {
    a[i] = x(i + 1, p) - x(i + 1, v);
    b[i] = x(i + 1, q) - x(i + 1, v);
    la += a[i] * a[i];
    lb += b[i] * b[i];
  }
  if (la <= 0 || lb <= 0) return false;
  c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / std::sqrt(la * lb);
  return true;
}

// Negates the link of edge e at end i (1 or 2) and, in edge f, the link that names e.
// False when f names e nowhere (the link of e is cut all the same).
bool cut(Edges& ed, int nedge, int e, int i, int f) {
  ed(i + 2, e) = -f;
  if (f > nedge) return false;
  for (int j = 3; j <= 4; ++j)
    if (ed(j, f) == e) {
      ed(j, f) = -e;
      return true;
    }
  return false;
}

// The kind of vertex v, or `none` when v has no boundary record to read.
int kind_of(const dravik::DynTable<const int>& bc, const int* lpoib, int npoin, int v, int none) {
  if (v < 1 || v > npoin || lpoib[v - 1] < 1) return none;
  return bc(4, lpoib[v - 1]);
}

}  // namespace

extern "C" {

void kr_addcorner(const int* /*ndimn*/, const int* nconi, const int* nboun, const int* npoin,
                  const int* nedge, const double* coord, const int* lpoib, int* bconi,
                  const int* inpoed, const int* /*emark*/, const int* /*linep*/, int* lhelp,
                  int* ncorn) {
  *ncorn = 0;
  for (int ib = 0; ib < *nboun; ++ib) lhelp[ib] = 0;
  const int ne = *nedge;
  if (ne < 1) return;
  auto bc = dravik::table(bconi, *nconi);
  const ReadEdges ed{inpoed};
  int reports = 0;
  double c = 0;  // a pair without length is judged on the previous pair's cosine
  for (int e = 1; e <= ne; ++e)
    for (int i = 1; i <= 2; ++i) {
      const int v = ed(i, e), f = ed(i + 2, e);
      if (v < 1) {
        (say("  ## ERROR: INTERNAL INVALID POint IN EDGE ")
         << v << " iedge " << e << " nedge " << ne)
            .write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      // npoin bounds the read of lpoib: a vertex beyond it has no record either.
      if (v > *npoin || lpoib[v - 1] < 1) {
        (say("  ## ERROR: KR_ADDCORNER: POINT ") << v).write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      const int ib = lpoib[v - 1];
      // A link beyond the edge count cannot be followed: the line ends there.
      if (f < 1 || f > ne) {
        bc(4, ib) = 0;
        continue;
      }
      if (bc(4, ib) <= 0 || f < e) continue;
      if (!turn_cosine(coord, ed, v, e, f, c) && reports < kMaxLengthReports) {
        say("  ## ERROR: KR_ADDCORNER: INVALID EDGE ").write();
        (say(" edge ") << ed(1, e) << ed(2, e) << ed(3, e) << ed(4, e)).write();
        (say(" edge ") << ed(1, f) << ed(2, f) << ed(3, f) << ed(4, f)).write();
        if (++reports == kMaxLengthReports)
          say("  ## ERROR: KR_ADDCORNER: NO MORE ERROR PRINTED").write();
      }
      if (c > kLineCornerCosine) {
        bc(4, ib) = 0;
        ++*ncorn;
      }
      if (std::fabs(c + 1) <= kCollinear) lhelp[ib - 1] = 1;
    }
}

void kr_splitlin(const int* nconi, const int* npoin, const int* /*nboun*/, const int* nedge,
                 const int* lpoib, const int* bconi, int* inpoed) {
  auto bc = dravik::table(bconi, *nconi);
  Edges ed{inpoed};
  const int ne = *nedge;
  for (int e = 1; e <= ne; ++e)
    for (int i = 1; i <= 2; ++i) {
      const int f = ed(i + 2, e);
      // A vertex without record cannot be a corner: its links are left as they are.
      if (f <= 0 || kind_of(bc, lpoib, *npoin, ed(i, e), 1) >= 1) continue;
      if (!cut(ed, ne, e, i, f))
        say("  ** internal : kr_splitlin :  invalid line topology ").write();
    }
}

void kr_splitlinsmoo(const int* nconi, const int* npoin, const int* /*nboun*/, const int* nedge,
                     const double* coord, const int* lpoib, const int* bconi, int* inpoed,
                     int* nsplit) {
  *nsplit = 0;
  const int ne = *nedge;
  if (ne <= 0) return;
  auto bc = dravik::table(bconi, *nconi);
  Edges ed{inpoed};
  for (int e = 1; e <= ne; ++e)
    for (int i = 1; i <= 2; ++i) {
      const int v = ed(i, e), d = ed(i + 2, e);
      if (d <= 0 || d > ne || kind_of(bc, lpoib, *npoin, v, 0) <= 0) continue;
      double c = 0;
      if (!turn_cosine(coord, ed, v, e, d, c) || !(c > kLineCornerCosine)) continue;
      ++*nsplit;
      if (!cut(ed, ne, e, i, d))
        say("  ** internal : kr_splitlinsmoo :  invalid line topology ").write();
    }
}

void kr_linem(int64_t*, int*, int*, double*, int*, int*, int*, int*, int*, int*, int*, int*, int*,
              double*, int*, int*, int*, int*, int*, int*, double*, int*, int*, double*, int*, int*,
              int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, double*, double*) {
  say("  module kr_line skipped ").write();
  say("  kr_line: end of module ").write();
  say(" ").write();
}

}  // extern "C"
