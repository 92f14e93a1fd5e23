#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/volume/swap/ring_edge_swap.h"
#include "core/kernel/volume/swap/ring_tables.h"

namespace dravik::swap {

namespace {

using detail::say;

// The tetrahedron (a, b, c, apex) is positive and not too flat.
bool seen(const double* coord, int a, int b, int c, int apex, double htar2, bool print) {
  const int tet[4] = {a, b, c, apex};
  const int one = 1, three = 3, four = 4;
  double vol = 0, hmin = 0;
  int iroff = 0, nneg = 0;
  voltetloc3(&three, &four, &apex, &one, &one, &one, tet, coord, &vol, &iroff, &nneg, &hmin,
             &htar2);
  if (print) (say(" volum ") << vol << " iroff " << iroff).write();
  return vol > 0 && iroff == 0;
}

}  // namespace

}  // namespace dravik::swap

extern "C" {

void ballbdry(const int*, const int*, const int*, const int*, const int*, const double*, const int*,
              const int*, const double*, const int*, const int*, const int*, const int*, const int*,
              const int*, const int*, const int*, const int*, const int*, const int*, const int*,
              const int*, const int*, const int*, const int*, int*) {
  // The caller's road ends here once its swap is made: a normal end, not the process's.
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_NORMAL);
}

void simuswca(const int* ndimn, const int* nnode, const int* melem, const int*, const int*,
              const int*, const int* npoin, int* nelem, const int* nface, const double* coord,
              int* intmat, int* esuel, const int* bface, const int*, const int*, const int*,
              const int*, const int* ipoi1, const int* npoi1, const int* ielem, const int* iface,
              const double* coop, double* velem, const double*, int* leswp, int* icrit,
              const double* htar2, int* fmark, int* tmark, int* mark, const int* iblsf,
              const int* nsurf, const int* blref, const int* mesup, int* nesup, int* elsup, int*,
              double*, const int* mfsup, int* nfsup, int* fasup, int*, int* ierro) {
  using dravik::detail::say;
  namespace sw = dravik::swap;
  *icrit = 0;
  *ierro = 1;
  int itest = 1;
  const int nungg = 6, isswp = 1, mpoil = 350;
  double unggp[6] = {1, 0, 0, 1, 0, 1}, quael = 0;
  int lpoil[350];
  auto im = dravik::table(intmat, *nnode);
  const int* tri = bface + *nnode * (*iface - 1);
  auto on_face = [&](int p) { return p == tri[0] || p == tri[1] || p == tri[2]; };
  for (int e = 1; e <= 6; ++e) {
    const int* row = dravik::kernel::lnoed_oriented[e - 1];
    const int p1 = im(row[0], *ielem), p2 = im(row[1], *ielem);
    if (on_face(p1) && on_face(p2)) continue;
    const int isid = on_face(p1) ? 2 : 1;
    (say(" trying swap ") << p1 << p2).write();
    int iswap = 0, nerng = 0, iopen = 0, icomb = 0, nside = 0, imem = 0;
    auto swap = [&] {
      swpedge(ndimn, nnode, &nungg, melem, nelem, npoin, ielem, &e, &itest, &isswp, icrit, htar2,
              intmat, esuel, leswp, coord, unggp, velem, &quael, &iswap, &nerng, &iopen, &icomb,
              &nside, &mpoil, lpoil, &imem);
    };
    swap();
    (say(" iswap ") << iswap << "nenrg " << nerng << "icomb " << icomb).write();
    (say(" isid  ") << isid << "iopen " << iopen).write();
    // An edge on the boundary has an open ring: swapping it would change boundary triangles
    // that the swap has no arrays to update.
    if (iswap == 0 || iopen != 0) continue;
    const int ntria = nside - 2;
    if (icomb > 0 && ntria > 0) {
      (say(" ntria ") << ntria).write();
      bool sound = true;
      for (int it = 1; it <= ntria; ++it) {
        const int q1 = lpoil[sw::lctria(1, it, icomb, ntria) - 1];
        const int q2 = lpoil[sw::lctria(2, it, icomb, ntria) - 1];
        const int q3 = lpoil[sw::lctria(3, it, icomb, ntria) - 1];
        const bool ok = isid == 1 ? sw::seen(coord, q1, q3, q2, *npoi1, *htar2, true)
                                  : sw::seen(coord, q1, q2, q3, *npoi1, *htar2, true);
        sound = sound && ok;
      }
      if (!sound) continue;
    }
    say(" *** attempt swap to block face ").write();
    itest = 0;
    const int nele0 = *nelem;
    swap();
    (say(" iswap ") << iswap << " nelem " << nele0 << *nelem).write();
    for (int t = nele0 + 1; t <= *nelem; ++t) tmark[t - 1] = 0;
    for (int k = 0; k < *nesup; ++k) {
      const int t = elsup[k];
      (say("  ") << im(1, t) << im(2, t) << im(3, t) << im(4, t)).write();
    }
    const int iprt = 0, nneg = 0, ncnfa = 0;
    ballbdry(&iprt, ndimn, nnode, ipoi1, npoi1, coop, nelem, nface, coord, intmat, esuel, mark,
             tmark, fmark, iblsf, nsurf, blref, mesup, nesup, elsup, mfsup, nfsup, fasup, &nneg,
             &ncnfa, ierro);
  }
  // The step-by-step pause of a debugging session has no place in a library.
  say("  ## NO SOLUTION FOUND WITH SWAP/INSERTION ").write();
  *ierro = 1;
}

void remblsrf(const int*, const int* nnode, const int*, const int*, const int*, const int*,
              const int*, const int*, const int*, const double* coord, const int*, const int*,
              const int* bface, const int*, const int* lfasu, const int*, const int*,
              const int* ipoi1, const int* npoi1, const double*, const double*, const double*,
              const int*, const int*, const double* htar2, int* fmark, const int*, const int* mark,
              const int*, const int* nsurf, const int* blref, const int*, const int*, const int*,
              const int*, const double*, const int*, const int* nfsup, const int* fasup, const int*,
              int* ierro) {
  *ierro = 0;
  for (int k = 0; k < *nfsup; ++k) {
    const int f = fasup[k];
    const int* tri = bface + *nnode * (f - 1);
    const int r = lfasu[f - 1];
    if (r <= 0 || r > *nsurf || blref[r - 1] != 1) continue;
    if (tri[0] == *ipoi1 || tri[1] == *ipoi1 || tri[2] == *ipoi1) continue;
    fmark[f - 1] = *mark;
    if (!dravik::swap::seen(coord, tri[0], tri[2], tri[1], *npoi1, *htar2, false)) {
      *ierro = 2;
      return;
    }
  }
}

}  // extern "C"
