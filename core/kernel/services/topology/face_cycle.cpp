// Local edge numbers, the faces around one surface edge, and face rings.
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace dravik::detail {

int face_cycle(Ints bface, Ints fsufa, int ifst, int ie, int cap, int* list, int& n) {
  n = 0;
  if (cap < 1) return 2;
  const int a = bface(kernel::tri_lnoed[ie - 1][0], ifst);
  const int b = bface(kernel::tri_lnoed[ie - 1][1], ifst);
  const int g = fsufa(ie, ifst);
  list[n++] = ifst;
  if (g >= 0) {
    if (g == 0) return 0;
    if (n == cap) return 2;
    list[n++] = g;
    return 0;
  }
  // Follow the negated links until the cycle comes back to the germ.
  for (int h = -g;;) {
    const int j = tri_edge(bface.col(h), a, b);
    if (j == 0) return 1;  // a face of the cycle without the edge: the cycle is broken
    const int link = fsufa(j, h);
    if (link >= 0) return 1;
    if (h == ifst) return 0;
    if (n == cap) return 2;
    list[n++] = h;
    h = -link;
  }
}

}  // namespace dravik::detail

using dravik::detail::Ints;
using dravik::detail::tet_edge;
using dravik::detail::tri_edge;

extern "C" {

int numedge(const int*, const int* intmat, const int* ipoi1, const int* ipoi2) {
  return tet_edge(intmat, *ipoi1, *ipoi2);
}

int numedgf(const int*, const int* bface, const int* ipoi1, const int* ipoi2) {
  return tri_edge(bface, *ipoi1, *ipoi2);
}

void shellhe(const int* nnode, const int*, const int* bface, const int* fsufa, const int* ifst,
             const int* ie, const int* mfsup, int* nfsup, int* fasup, int* ierro) {
  *ierro = dravik::detail::face_cycle(Ints{bface, *nnode}, Ints{fsufa, *nnode}, *ifst, *ie, *mfsup,
                                      fasup, *nfsup);
}

void ballnvoi(const int* nnode, const int*, const int*, const int* bface_, const int* fsufa_,
              int* fmark, int* mark, const int* iface, const int* nlevl, const int* mfsup,
              int* nfsup, int* fasup, int* ilsup, int* ierro) {
  using dravik::detail::print_line;
  const Ints bface{bface_, *nnode}, fsufa{fsufa_, *nnode};
  const int f0 = *iface;
  *nfsup = 0;
  if (f0 < 1) {
    *ierro = 1;
    return;
  }
  const int stamp = ++*mark;
  *ierro = 0;
  if (bface(1, f0) < 1) {
    // Reported, and the search still goes on from that face.
    print_line("  ## ERROR: BALLNVOI: INVALID STARTINF FACE ");
    print_line("  FACE ", f0, bface(1, f0), bface(2, f0), bface(3, f0));
    *ierro = 1;
  }
  if (*mfsup < 1) {
    *ierro = 2;
    return;
  }
  int n = 0;
  fasup[n] = f0;
  ilsup[n++] = 0;
  fmark[f0 - 1] = stamp;
  int cycle[dravik::detail::kCycleCap];
  auto add = [&](int f, int ring) {
    if (fmark[f - 1] == stamp) return true;
    if (n == *mfsup) return false;
    fasup[n] = f;
    ilsup[n++] = ring;
    fmark[f - 1] = stamp;
    return true;
  };
  for (int j = 0; j < n; ++j) {
    const int ring = ilsup[j];
    if (j > 0 && ring >= *nlevl) break;
    const int f = fasup[j];
    for (int e = 1; e <= 3; ++e) {
      const int d = fsufa(e, f);
      bool room = true;
      if (d > 0) {
        room = add(d, ring + 1);
      } else if (d < 0) {
        int nc = 0;
        const int code =
            dravik::detail::face_cycle(bface, fsufa, f, e, dravik::detail::kCycleCap, cycle, nc);
        if (code != 0) *ierro = code;
        for (int k = 0; k < nc && room; ++k) room = add(cycle[k], ring + 1);
      }
      if (!room) {
        *nfsup = n;
        *ierro = 2;
        return;
      }
    }
  }
  *nfsup = n;
}

}  // extern "C"
