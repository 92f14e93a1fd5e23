// Bringing the links and the mesh edge hash up to date once a star's faces are appended and
// before its cavity is deleted. The cavity's boundary edges, held in the operation's hash with
// the face outside each, tell every new face its outside neighbour; the star's own edges link
// new faces to each other. The mesh edge hash gains the star edges (line edges keep their type)
// and loses the edges inside the cavity.
#include "core/kernel/curved/curved_surface/neighbour_upkeep.h"

#include <algorithm>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/hash_kernel.h"
#include "core/foundation/table.h"
#include "core/kernel/curved/curved_surface/cavity_check.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/curved/curved_surface/star.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::detail {
namespace {

using ffmt::List;

[[noreturn]] void end_upkeep(int code) {
  std::fflush(stdout);
  raise_exit(code);
}

// Local slot (1..3) of face f's edge {a, b}, 0 when it has none.
int slot_of_edge(DynTable<const int> bface, int f, int a, int b) {
  for (int k = 1; k <= 3; ++k) {
    const int p1 = bface(kEdgeEnds[k - 1][0], f), p2 = bface(kEdgeEnds[k - 1][1], f);
    if ((p1 == a && p2 == b) || (p1 == b && p2 == a)) return k;
  }
  return 0;
}

}  // namespace

int make_neighbours(UpkeepFaces& m, Table<const int, 3> fsufl, int& mark, int* fmark, int nfsup,
                    const int* fasup, OperationHash& h, int iprt) {
  if (iprt >= 1)
    (List()
     << " ---------------- phase 1: build hashtable of initial ext edges and gather neighbours")
        .write();
  const int m1 = ++mark;
  for (int i = 0; i < nfsup; ++i) fmark[fasup[i] - 1] = m1;
  for (int i = 0; i < nfsup; ++i) {
    int c = fasup[i];
    for (int k = 1; k <= 3; ++k) {
      int n = m.fsufa(k, c);
      if (n >= 1 && fmark[n - 1] >= m1) continue;
      const int a = m.bface(kEdgeEnds[k - 1][0], c), b = m.bface(kEdgeEnds[k - 1][1], c);
      int p1 = std::min(a, b), p2 = std::max(a, b), icnt = 0, code = 0;
      kr_addhshefr(&p1, &p2, &n, &c, &h.nhash, &h.mlist, &h.nlist, h.head, h.list, &icnt, &code);
      if (code != 0) {
        if (iprt >= 1)
          (List() << "## aux_makeneighs error adding edge (ip1,ip2,ierro) " << p1 << p2 << code)
              .write();
        return code;
      }
    }
  }
  if (iprt >= 1) (List() << " ---------------- phase 2: update neighbours in new face").write();
  const int m2 = ++mark;
  for (int f = m.nfac0 + 1; f <= m.nface; ++f) fmark[f - 1] = m2;
  for (int f = m.nfac0 + 1; f <= m.nface; ++f) {
    for (int k = 1; k <= 3; ++k) {
      const int a = m.bface(kEdgeEnds[k - 1][0], f), b = m.bface(kEdgeEnds[k - 1][1], f);
      int p1 = std::min(a, b), p2 = std::max(a, b), icnt = 0, code = 0;
      kr_findhshefr(&p1, &p2, &h.nhash, &h.nlist, h.head, h.list, &icnt, &code);
      if (code != 0) {
        if (iprt >= 1)
          (List() << "## aux_makeneighs error locating edge (ip1,ip2,ierro) " << p1 << p2 << code)
              .write();
        return code;
      }
      int g = 0, fault = 0;
      if (icnt >= 1) {
        g = h.list[6 * (icnt - 1) + 3];
        fault = 1;
      } else if (fsufl(k, f - m.nfac0) >= 1) {
        g = m.nfac0 + fsufl(k, f - m.nfac0);
        fault = 3;
      }
      m.fsufa(k, f) = g;
      if (g < 1) continue;
      const int l = slot_of_edge(m.bface, g, a, b);
      if (l == 0) {
        if (iprt >= 1)
          (List() << (fault == 1 ? "## aux_makeneighs error, edge not in neighbour (2)"
                                 : "## aux_makeneighs error, edge not in neighbour (3):"))
              .write();
        return fault;
      }
      m.fsufa(l, g) = f;
    }
  }
  for (int i = 0; i < nfsup; ++i) {
    const int c = fasup[i];
    for (int j = 1; j <= 3; ++j) {
      const int n = m.fsufa(j, c);
      if (n < 1) continue;
      for (int l = 1; l <= 3; ++l)
        if (m.fsufa(l, n) == c) {
          m.fsufa(l, n) = 0;
          if (iprt >= 1) (List() << " ## -> a hole was left in the cavity").write();
        }
    }
  }
  return 0;
}

int update_edge_hash(int64_t* izor, UpkeepFaces& m, int& mark, int* fmark, int marp,
                     const int* pmark, int npopt, Table<const int, 4> lpext, int nfsup,
                     const int* fasup, int ipins, OperationHash& h, int iprt) {
  for (int r = 1; r <= npopt; ++r) {
    const int f = m.nfac0 + lpext(3, r);
    if (f < 1 || f > m.nface) {
      if (iprt >= 1) (List() << " ## aux_updatehocav error iface invalid").write();
      return 4;
    }
    int k = 0;
    for (int e = 1; e <= 3 && k == 0; ++e)
      if (m.bfaho(kEdgeNode[e - 1], f) == lpext(2, r)) k = e;
    if (k == 0) {
      if (iprt >= 1) (List() << " ## aux_updatehocav error ho node not found").write();
      return 5;
    }
    const int a = m.bface(kEdgeEnds[k - 1][0], f), b = m.bface(kEdgeEnds[k - 1][1], f);
    int p1 = std::min(a, b), p2 = std::max(a, b), icnt = 0, code = 0;
    kr_findhshefr(&p1, &p2, &h.nhash, &h.nlist, h.head, h.list, &icnt, &code);
    if (code != 0) {
      (List() << " ## aux_updatehocav error kr_findhshefr failed").write();
      end_upkeep(DRAVIK_EXIT_TOPOLOGY);
    }
    int type = icnt >= 1 && h.list[6 * (icnt - 1) + 4] == -1 ? 1 : 0;
    if (p1 < 1) {
      (List() << " fatal error trying to add invalid point" << p1 << p2).write();
      end_upkeep(DRAVIK_EXIT_TOPOLOGY);
    }
    gloaddhashefr(izor, &p1, &p2, &type, &code);
    if (code == 1) {
      (List() << " ## aux_updatehocav error gloaddhashefr failed (mem)" << 1).write();
      end_upkeep(DRAVIK_EXIT_MEMORY);
    }
  }
  const int m1 = ++mark;
  for (int i = 0; i < nfsup; ++i)
    if (fasup[i] >= 1) fmark[fasup[i] - 1] = m1;
  for (int i = 0; i < nfsup; ++i) {
    const int c = fasup[i];
    if (c < 1 || m.bface(1, c) <= 0) continue;
    fmark[c - 1] = m1 - 1;
    for (int l = 1; l <= 3; ++l) {
      const int n = m.fsufa(l, c);
      if (n < 1 || fmark[n - 1] < m1) continue;
      const int a = m.bface(kEdgeEnds[l - 1][0], c), b = m.bface(kEdgeEnds[l - 1][1], c);
      if ((a == ipins || b == ipins) && (pmark[a - 1] > marp || pmark[b - 1] > marp)) continue;
      // The removed entry comes back whole: two ends, type and reference.
      int p1 = std::min(a, b), p2 = std::max(a, b), old[4] = {}, code = 0;
      gloremhashefr(izor, &p1, &p2, old, &code);
      if (code != 0) {
        (List() << " ## aux_updatehocav error gloremhashefr failed").write();
        end_upkeep(DRAVIK_EXIT_TOPOLOGY);
      }
    }
  }
  return 0;
}

}  // namespace dravik::detail

extern "C" {

void aux_makeneighs(const int* nnode, const int* nfac0, const int* nface, const int*,
                    const int* fsufl, const int* bface, int* fsufa, int* mark, int* fmark,
                    const int* nfsup, const int* fasup, const int*, const int*, int* nhash,
                    int* mlist, int* nlist, int* head, int* list, const int* iprt, int* ierro) {
  using namespace dravik::detail;
  UpkeepFaces m{.nnode = *nnode,
                .nnodh = 0,
                .nfac0 = *nfac0,
                .nface = *nface,
                .bface = {bface, *nnode},
                .bfaho = {nullptr, 3},
                .fsufa = {fsufa, *nnode}};
  OperationHash h{.nhash = *nhash, .mlist = *mlist, .nlist = *nlist, .head = head, .list = list};
  if (*iprt >= 1) (dravik::ffmt::List() << "---------------- aux_makeneighs start").write();
  *ierro = make_neighbours(m, {fsufl}, *mark, fmark, *nfsup, fasup, h, *iprt);
  if (*iprt >= 1) (dravik::ffmt::List() << "---------------- aux_makeneighs end").write();
}

void aux_updatehshedg(int64_t* izor, const int* nnode, const int* nnodh, const int* nface,
                      const int* nfac0, const int*, const int* bface, const int* bfaho, int* fsufa,
                      int* mark, int* fmark, const int* marp, const int* pmark, const int* npopt,
                      const int* lpext, const int*, const int* nfsup, const int* fasup,
                      const int* ipins, int* nhash, int* mlist, int* nlist, int* head, int* list,
                      const int* iprt, int* ierro) {
  using namespace dravik::detail;
  UpkeepFaces m{.nnode = *nnode,
                .nnodh = *nnodh,
                .nfac0 = *nfac0,
                .nface = *nface,
                .bface = {bface, *nnode},
                .bfaho = {bfaho, *nnodh},
                .fsufa = {fsufa, *nnode}};
  OperationHash h{.nhash = *nhash, .mlist = *mlist, .nlist = *nlist, .head = head, .list = list};
  *ierro = update_edge_hash(izor, m, *mark, fmark, *marp, pmark, *npopt, {lpext}, *nfsup, fasup,
                            *ipins, h, *iprt);
}

}  // extern "C"
