#include "core/kernel/services/topology/shell_lists.h"

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kShellCap = 1000;
constexpr int kBallCap = 2056;

struct ShellWalk {
  int elsue[kBallCap], ilsue[kBallCap];
};
struct ShellWalkLists : dravik::WorkUse<ShellWalk> {
  static constexpr char name[] = "ADDSHLTET LISTS";
};

void print_tet_line(const int* intmat, int nnode, int ie) {
  const int* v = intmat + static_cast<long>(nnode) * (ie - 1);
  (say("  IELEM ") << ie << "=" << v[0] << v[1] << v[2] << v[3]).write();
}

// Appends the tetrahedra of found(0..nfound-1) that elsul does not hold yet. When they do not
// fit, nothing is appended and false is returned.
bool append_missing(const int* found, int nfound, int* mark, int* tmark, int mesul, int* nesul,
                    int* elsul) {
  const int stamp = ++*mark;
  for (int k = 0; k < *nesul; ++k)
    if (elsul[k] > 0) tmark[elsul[k] - 1] = stamp;
  int missing = 0;
  for (int k = 0; k < nfound; ++k)
    if (tmark[found[k] - 1] != stamp) ++missing;
  if (missing > mesul - *nesul) return false;
  for (int k = 0; k < nfound; ++k) {
    const int t = found[k];
    if (tmark[t - 1] == stamp) continue;
    tmark[t - 1] = stamp;
    elsul[(*nesul)++] = t;
  }
  return true;
}

// Shell of the edge from seed into the caller's append; returns shell3's error, 0 on success.
int gather_shell(const char* who, int ipoi1, int ipoi2, int seed, int nnode, int nelem,
                 const int* intmat, const int* esuel, int* mark, int* tmark, ShellWalk& w,
                 int* nshell) {
  const int cap = kShellCap, idiag = 0;
  int ierro = 0, iopen = 0, optet[2], opfac[2];
  shell3(&nnode, &nelem, &nelem, intmat, esuel, tmark, mark, &ipoi1, &ipoi2, &seed, &cap, nshell,
         w.elsue, w.ilsue, &ierro, &idiag, &iopen, optet, opfac);
  if (ierro != 0) {
    (say(who) << ipoi1 << ipoi2).write();
    if (seed >= 1 && seed <= nelem) print_tet_line(intmat, nnode, seed);
  }
  return ierro;
}

void shell_into_list(const int* ipoi1, const int* ipoi2, int* ielem, const int* nnode,
                     const int* nelem, const int* intmat, const int* esuel, int* mark, int* tmark,
                     const int* mesul, int* nesul, int* elsul, int* ierro) {
  *ierro = 0;
  dravik::run_entry([&] {
    dravik::WorkLease<ShellWalkLists> lease(1);
    ShellWalk& w = lease[0];
    int n = 0;
    *ierro = gather_shell("  ## ERROR: SHELL3 FAILS IN ADDSHLTET ", *ipoi1, *ipoi2, *ielem, *nnode,
                          *nelem, intmat, esuel, mark, tmark, w, &n);
    if (*ierro != 0) return;
    *ielem = w.elsue[n - 1];
    // The mesh generator handles a failed shell by itself: a full list is reported, not
    // ended on.
    if (!append_missing(w.elsue, n, mark, tmark, *mesul, nesul, elsul)) {
      (say("  ## ERROR: ADDSHLTET2: INCREASE MESUL ") << *mesul).write();
      say("  RE-COMPILATION NEEDED ").write();
      *ierro = DRAVIK_SHELL_LIST_FULL;
    }
  });
}

bool holds_vertex(const int* v, int p) { return v[0] == p || v[1] == p || v[2] == p || v[3] == p; }

}  // namespace

extern "C" {

void addshltet2(const int* ipoi1, const int* ipoi2, int* ielem, const int* nnode, const int* nelem,
                const int* intmat, const int* esuel, int* mark, int* tmark, const int* mesul,
                int* nesul, int* elsul, int* ierro) {
  shell_into_list(ipoi1, ipoi2, ielem, nnode, nelem, intmat, esuel, mark, tmark, mesul, nesul,
                  elsul, ierro);
}

void addshltet3(const int* ipoi1, const int* ipoi2, int* ielem, const int* nnode, const int* nelem,
                const int* intmat, const int* esuel, int* mark, int* tmark, const int*,
                const int* mesul, int* nesul, int* elsul, int* ierro) {
  shell_into_list(ipoi1, ipoi2, ielem, nnode, nelem, intmat, esuel, mark, tmark, mesul, nesul,
                  elsul, ierro);
}

void addshltet(const int* ipoi1, const int* ipoi2, const int* nnode, const int* nelem,
               const int* intmat, const int* esuel, int* mark, int* tmark, const int* mesul,
               int* nesul, int* elsul, const int* nebal, const int* elbal, int* ierro) {
  *ierro = 0;
  int seed = 0;
  for (int k = 0; k < *nebal && seed == 0; ++k) {
    const int t = elbal[k];
    if (t <= 0) continue;
    const int* v = intmat + static_cast<long>(*nnode) * (t - 1);
    if (holds_vertex(v, *ipoi1) && holds_vertex(v, *ipoi2)) seed = t;
  }
  if (seed == 0) {
    say("  ## ERROR: ADDSHLTET: ADDING A NOT CONNECTED ").write();
    say("  EDGE TO THE INITAL SET ").write();
    (say("  EDGE ") << *ipoi1 << *ipoi2).write();
    *ierro = 1;
    return;
  }
  bool full = false;
  dravik::run_entry([&] {
    dravik::WorkLease<ShellWalkLists> lease(1);
    ShellWalk& w = lease[0];
    int n = 0;
    *ierro = gather_shell("  ## ERROR: SHELL3 FAILS IN ADDSHLTET ", *ipoi1, *ipoi2, seed, *nnode,
                          *nelem, intmat, esuel, mark, tmark, w, &n);
    if (*ierro == 0) full = !append_missing(w.elsue, n, mark, tmark, *mesul, nesul, elsul);
  });
  if (full) {
    (say("  ## ERROR: ADDSHLTET: INCREASE MESUL ") << *mesul).write();
    say("  RE-COMPILATION NEEDED ").write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
}

void addbaltet(const int* ip, const int* ielem, const int* nnode, const int* nelem,
               const int* intmat, const int* esuel, int* mark, int* tmark, const int* mesul,
               int* nesul, int* elsul, int* ierro) {
  *ierro = 0;
  dravik::run_entry([&] {
    dravik::WorkLease<ShellWalkLists> lease(1);
    ShellWalk& w = lease[0];
    const int cap = kBallCap;
    int n = 0;
    ball3(nnode, nelem, nelem, intmat, esuel, tmark, mark, ip, ielem, &cap, &n, w.elsue, w.ilsue,
          ierro);
    if (*ierro != 0) {
      (say("  ## ERROR: BALL3 FAILS IN ADDBALTET, POINT ") << *ip).write();
      if (*ielem >= 1 && *ielem <= *nelem) print_tet_line(intmat, *nnode, *ielem);
      return;
    }
    if (!append_missing(w.elsue, n, mark, tmark, *mesul, nesul, elsul)) *ierro = 1;
  });
}

}  // extern "C"
