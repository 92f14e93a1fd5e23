#include <algorithm>
#include <climits>
#include <utility>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/multilevel/earlier_entries.h"

namespace dravik::detail {

namespace {

constexpr int kEdgeEnds[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};

// Chains of cut edges by lower vertex, links in inpoed(1, .) while they are searched; on return
// inpoed(1:2, e) holds the edge's vertices, whatever stopped the search.
int cut_edges(int npoin, int nelem, int medge, int* nedge, const double* powpo, const int* intmat_p,
              const int* lecro, int* lesid_p, int* inpoed_p, int* lhelp) {
  auto intmat = table<4>(intmat_p);
  auto lesid = table<6>(lesid_p);
  auto inpoed = table<2>(inpoed_p);
  *nedge = 0;
  for (int ip = 0; ip < npoin; ++ip) lhelp[ip] = 0;
  int ierro = 0;
  for (int ie = 1; ie <= nelem && ierro == 0; ++ie) {
    if (intmat(1, ie) <= 0 || lecro[ie - 1] <= 0) continue;
    for (int j = 1; j <= 6; ++j) {
      int i1 = intmat(kEdgeEnds[j - 1][0], ie), i2 = intmat(kEdgeEnds[j - 1][1], ie);
      if (i1 > i2) std::swap(i1, i2);
      if (!(powpo[i1 - 1] * powpo[i2 - 1] < 0)) continue;
      int e = lhelp[i1 - 1];
      while (e != 0 && inpoed(2, e) != i2) e = inpoed(1, e);
      if (e == 0) {
        if (*nedge >= medge) {
          (say("  ## ERROR: GETEDGE3_EL: INCREASE MEDGE ") << medge).write();
          ierro = 1;
          break;
        }
        e = ++*nedge;
        inpoed(1, e) = lhelp[i1 - 1];
        inpoed(2, e) = i2;
        lhelp[i1 - 1] = e;
      }
      lesid(j, ie) = ie;
    }
  }
  for (int ip = 1; ip <= npoin; ++ip) {
    int e = lhelp[ip - 1];
    while (e != 0) {
      const int next = inpoed(1, e);
      inpoed(1, e) = ip;
      e = next;
    }
  }
  return ierro;
}

}  // namespace

}  // namespace dravik::detail

extern "C" {

void edgelem(const int*, const int*, const int* npoin, const int*, const int* nelem,
             const int* medge, int* nedge, const double* powpo, const int*, const int* intmat,
             const int* lecro, int* lesid, int* inpoed, int* lhelp, int* ierro) {
  *ierro = dravik::detail::cut_edges(*npoin, *nelem, *medge, nedge, powpo, intmat, lecro, lesid,
                                     inpoed, lhelp);
}

void capplan(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
             const int* nelem, const double* coord, const int* bface, const int*, const int* intmat,
             int* lecro, int* lesid, double* powpo, const double* rplan, const int* medge,
             int* nedge, int* inpoed, int* lhelp, const int* mpoin, const int*, int*, int*, double*,
             int*) {
  for (int ip = 0; ip < *npoin; ++ip) {
    const double* x = coord + 3 * ip;
    powpo[ip] = rplan[0] * x[0] + rplan[1] * x[1] + rplan[2] * x[2] + rplan[3];
  }
  for (int ie = 0; ie < *nelem; ++ie) {
    const int* t = intmat + *nnode * ie;
    lecro[ie] = 0;
    // A deleted tetrahedron names no vertices.
    if (t[0] <= 0) continue;
    int above = 0, below = 0;
    for (int j = 0; j < 4; ++j) (powpo[t[j] - 1] > 0 ? above : below)++;
    lecro[ie] = above > 0 && below > 0 ? 1 : 0;
  }
  int ierro = 0;
  edgelem(ndimn, nnode, npoin, nface, nelem, medge, nedge, powpo, bface, intmat, lecro, lesid,
          inpoed, lhelp, &ierro);
  if (*nedge > *mpoin) dravik::detail::say("  ## ERROR: KR_CAPLA: NOT ENOUGH MEMORY ").write();
}

void kr_hybdrid(const int*, const int*, const int*, const int* mface, const int*, const int* nface,
                const int* nquad, const int*, const int*, const int*, const int*, const int*,
                const int*, const int*, const int*, int* ierro) {
  using dravik::detail::say;
  *ierro = 0;
  const long need = static_cast<long>(*nface) + 2L * *nquad;
  if (need > *mface) {
    say("  ## ERROR: KR_HYBRID: CANNOT CONVERT HYBRID MESH ").write();
    (say("  MFACE TO SMALL ") << *mface).write();
    (say("  NEEDED ") << static_cast<int>(std::min<long>(need, INT_MAX))).write();
    say("  RE-RUN WITH -mem OPTION ").write();
    *ierro = 1;
  }
}

void kr_impmsh(int64_t*, int*, int*, double*, int*, int*, int*, int*, int*, int*, int*, int*, int*,
               int*, int*, int*, double*, int*, int*, int*, int*, int*, int*, double*, int*, int*,
               int*, int*, int*, int*, int*, double*, double*, double*, double*, double*, double*,
               int*, int*, int*, int*, int*, int*, int*, double*, int*, int*, int*, int*, double*,
               int*, int*, int*, double*, int*, int*, double*, int*, int*, int*, int*, int*, int*,
               int*, double*, double*, int*, int*, int*, int*, int*, int*, double*, int*, int*,
               int*, int*) {}

}  // extern "C"
