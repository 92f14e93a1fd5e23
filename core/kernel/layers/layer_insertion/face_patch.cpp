#include <cstdlib>
#include <utility>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/services/topology/topology.h"
#include "core/mesh/normal_faces.h"

namespace {

using dravik::detail::say;

constexpr int kPatchBall = 1024;   // faces around one front point
constexpr int kPatchStack = 1024;  // pending faces of the connectivity walk
constexpr int kPatchTable = 1024;  // normal-to-face entries read per normal
constexpr int kEdgeEnds[3][2] = {{2, 3}, {3, 1}, {1, 2}};

struct PatchWork {
  int fasup[kPatchBall], ilsup[kPatchBall], table[kPatchTable];
};
struct PatchLists : dravik::WorkUse<PatchWork> {
  static constexpr char name[] = "FINDFALIST LISTS";
};
struct ConnStack : dravik::WorkUse<int> {
  static constexpr char name[] = "CHKCONN STACK";
};

bool holds(const dravik::Table<const int, 4>& bf, int f, int p) {
  return bf(1, f) == p || bf(2, f) == p || bf(3, f) == p;
}

bool in_chain(int p, int npoil, const int* lpoil) {
  for (int i = 0; i < npoil; ++i)
    if (lpoil[i] == p) return true;
  return false;
}

void print_chain(int npoil, const int* lpoil, const int* lnorl) {
  auto a = say("  POINTS  ");
  for (int i = 0; i < npoil; ++i) a << lpoil[i];
  a.write();
  auto b = say("  NORMALS ");
  for (int i = 0; i < npoil; ++i) b << lnorl[i];
  b.write();
}

// Appends face g to the patch; false (with the message) when the patch is full.
bool append(int g, int mark, int* fmark, int mlist, int* nlist, int* list) {
  if (*nlist >= mlist) {
    (say("  ## ERROR: FINDFALIST: INCREASE MLIST ") << mlist).write();
    return false;
  }
  fmark[g - 1] = mark;
  list[(*nlist)++] = g;
  return true;
}

}  // namespace

extern "C" {

void chkconn(const int* /*nnode*/, const int* /*nface*/, const int* bface, const int* fsufa,
             int* mark, int* fmark, const int* nlist, const int* list, int* ierro) {
  *ierro = 0;
  if (*nlist <= 0) return;
  const auto fs = dravik::table<4>(fsufa);
  (void)bface;
  const int m1 = *mark + 1, m2 = *mark + 2;
  for (int i = 0; i < *nlist; ++i) fmark[list[i] - 1] = m1;
  *mark = m2;
  dravik::WorkLease<ConnStack> stack(kPatchStack);
  int top = 0;
  fmark[list[0] - 1] = m2;
  stack[top++] = list[0];
  while (top > 0) {
    const int f = stack[--top];
    for (int k = 1; k <= 3; ++k) {
      const int g = fs(k, f);
      if (g < 1 || fmark[g - 1] != m1) continue;
      if (top >= kPatchStack) {
        *ierro = 1;
        return;
      }
      fmark[g - 1] = m2;
      stack[top++] = g;
    }
  }
  for (int i = 0; i < *nlist; ++i)
    if (fmark[list[i] - 1] == m1) {
      *ierro = 10;
      return;
    }
}

void findfalist(int64_t* izor, const int* nnode, const int* npoin, const int* nfabo,
                const int* bfabo, const int* fsubo, int* mark, int* fmark, const int*, const int*,
                const int*, const int*, const int*, const int* fbase, const int*, const int*,
                const int*, const int* npoil, const int* lpoil, const int* lnorl, const int* mlist,
                int* nlist, int* list, const int* mited, int* nited, int* itedg, const int* iprt,
                int* ierro) {
  const auto bf = dravik::table<4>(bfabo);
  const auto fs = dravik::table<4>(fsubo);
  ++*mark;
  *ierro = 0;
  *nlist = 0;
  if (*npoil <= 0) {
    *nited = 0;
    return;
  }
  if (*iprt == 1) {
    auto l = say("  entering findfalist : points ");
    for (int i = 0; i < *npoil; ++i) l << lpoil[i];
    l.write();
  }
  dravik::run_entry([&] {
    dravik::WorkLease<PatchLists> lease(1);
    PatchWork& w = lease[0];
    // The balls of the front points.
    for (int i = 0; i < *npoil && *ierro == 0; ++i) {
      const int ip = lpoil[i];
      const int cap = kPatchBall;
      int nfsup = 0;
      ballfri_nm(nnode, npoin, nfabo, bfabo, fsubo, &ip, &fbase[ip - 1], &cap, &nfsup, w.fasup,
                 w.ilsup, ierro);
      if (*ierro != 0) {
        say("  ## ERROR: FINDFALIST: BALLFRI FAILS   ").write();
        print_chain(*npoil, lpoil, lnorl);
        return;
      }
      if (*iprt == 1) (say(" findfalist: ballfri ") << nfsup).write();
      for (int n = 0; n < nfsup; ++n) {
        const int f = w.fasup[n];
        if (!holds(bf, f, ip)) {
          (say("  ## unconnected faces => re-compute normal ! ") << ip).write();
          *ierro = 9;
          return;
        }
        if (fmark[f - 1] == *mark) continue;
        if (!append(f, *mark, fmark, *mlist, nlist, list)) {
          *ierro = 10;
          return;
        }
      }
    }
    // Continuity faces: across the interface edges stored under each normal.
    for (int i = 0; i < *npoil; ++i) {
      int inor = lnorl[i], cap = kPatchTable, n = 0, err = 0;
      kr_hshgepo(izor, &inor, &cap, &n, w.table, &err);
      if (err == 1) n = 0;
      for (int e = 0; e < n; ++e) {
        const int f = w.table[e] / 4, k = w.table[e] % 4;
        if (f < 1 || f > *nfabo || k < 1 || k > 3 || fmark[f - 1] != *mark) continue;
        if (bf(kEdgeEnds[k - 1][0], f) != lpoil[i] && bf(kEdgeEnds[k - 1][1], f) != lpoil[i])
          continue;
        const int g = fs(k, f);
        if (g < 1 || fmark[g - 1] == *mark) continue;
        if (*iprt == 1) (say(" continuity face ") << g).write();
        if (!append(g, *mark, fmark, *mlist, nlist, list)) {
          *ierro = 10;
          return;
        }
      }
    }
  });
  if (*ierro != 0) return;
  *nited = 0;
  if (*nlist == 0) return;
  if (*iprt == 1) {
    auto l = say(" number of faces ");
    l << *nlist;
    for (int i = 0; i < *nlist; ++i) l << list[i];
    l.write();
  }
  // The connectivity walk moves the stamp: the patch is restamped with the final mark.
  chkconn(nnode, nfabo, bfabo, fsubo, mark, fmark, nlist, list, ierro);
  if (*ierro != 0) return;
  const auto ed = dravik::table<3>(itedg);
  for (int i = 0; i < *nlist; ++i) {
    const int f = list[i];
    for (int k = 1; k <= 3; ++k) {
      int a = bf(kEdgeEnds[k - 1][0], f), b = bf(kEdgeEnds[k - 1][1], f);
      if (a > b) std::swap(a, b);
      const int g = fs(k, f);
      bool keep;
      if (g <= 0)
        keep = in_chain(a, *npoil, lpoil) || in_chain(b, *npoil, lpoil);
      else
        keep = fmark[g - 1] == *mark && g <= f;
      if (!keep) continue;
      if (*nited >= *mited) {
        (say("  ## ERROR: FINDFALIST: INCREASE MITED ") << *mited).write();
        say("  RE-COMPILATION NEEDED ").write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      ++*nited;
      ed(1, *nited) = a;
      ed(2, *nited) = b;
      ed(3, *nited) = f;
    }
  }
}

}  // extern "C"
