#include "core/kernel/surface/operators/quad_recombination.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/search/triangle_filters.h"

namespace {

using dravik::detail::say;

// End points of the side opposite vertex j.
constexpr int kLnod1[3] = {2, 3, 1};
constexpr int kLnod2[3] = {3, 1, 2};
// Largest diagonal ratio of each pass (squared before use); the last pass takes any survivor.
constexpr double kPassRatio[4] = {1.1, 1.25, 1.5, 2.25};
constexpr double kRatioCap = 1.9;

// Whether nneed quadrilaterals fit in mquad; a warning when they do not.
bool room_for(int nneed, int mquad) {
  if (nneed <= mquad) return true;
  (say("  ## WARNING: BLTRIQUAD: INCREASE MQUAD ") << mquad).write();
  (say("  NEEDED ") << nneed).write();
  return false;
}

}  // namespace

extern "C" {

void bltriquad(const int* ndimn, const int* nnode, const int* nnod4, const int* /*nconi*/,
               const int* /*mesup*/, const int* mquad, const int* nelem, const int* npoin,
               const int* /*nboun*/, int* nquad, const int* intmat, const int* lemat, int* inquad,
               int* lqmat, int* esup1, const int* esuel, int* /*lpoin*/, int* lelem, int* ltria,
               const double* coord) {
  *nquad = 0;
  const int ne = *nelem;
  if (ne / 2 > *mquad) return;
  auto tri = dravik::table(intmat, *nnode);
  auto nbr = dravik::table(esuel, *nnode);
  auto quad = dravik::table(inquad, *nnod4);
  for (int e = 0; e < ne; ++e) lelem[e] = -1, ltria[e] = 0;
  int lfnei[2 * 3];
  double rdnei[3];
  int npairs = 0;

  for (int ipass = 1; ipass <= 4; ++ipass) {
    if (ipass > 1)
      for (int e = 0; e < ne; ++e) lelem[e] = -std::abs(lelem[e]);
    const double t = std::min(kPassRatio[ipass - 1], kRatioCap);
    const double told2 = t * t;
    for (int j = 1; j <= ne; ++j) {
      int nstack = 1;
      esup1[0] = j;
      for (int is = 0; is < nstack; ++is) {
        const int e = esup1[is];
        if (lelem[e - 1] == 0) continue;
        const int dom = lemat[e - 1];
        int nfne0 = 0;
        for (int s = 1; s <= 3; ++s) {
          const int nb = nbr(s, e);
          if (nb < 1 || nb > ne || std::abs(lelem[nb - 1]) != 1 || lemat[nb - 1] != dom) continue;
          lfnei[2 * nfne0] = s;
          lfnei[2 * nfne0 + 1] = nb;
          ++nfne0;
        }
        if (nfne0 == 0) continue;
        int nfnei = 0;
        tqtifltn(ndimn, nnode, &e, nelem, npoin, &nfne0, &nfnei, intmat, lfnei, coord);
        nfne0 = nfnei;
        tqtiflta(ndimn, nnode, &e, &told2, nelem, npoin, &nfne0, &nfnei, intmat, lfnei, coord,
                 rdnei);
        if (nfnei == 0) continue;
        // The best shape on the front keeps the front compact; off the front, the best shape.
        int pick = 0;
        if (ipass < 4) {
          bool front = false;
          for (int c = 0; c < nfnei; ++c) {
            const bool on = lelem[lfnei[2 * c + 1] - 1] > 0;
            if (on && (!front || rdnei[c] < rdnei[pick])) pick = c, front = true;
            if (!front && rdnei[c] < rdnei[pick]) pick = c;
          }
        }
        const int s = lfnei[2 * pick], nb = lfnei[2 * pick + 1];
        const int a = tri(s, e), l = tri(kLnod2[s - 1], e), r = tri(kLnod1[s - 1], e);
        int k = 0;
        for (int v = 1; v <= 3 && k == 0; ++v) {
          const int q = tri(v, nb);
          if (q != l && q != a && q != r) k = v;
        }
        if (k == 0) {
          (say(" error in sub triquad: ielem") << e).write();
          (say(" jelem=") << nb).write();
          dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
        }
        if (!room_for(*nquad + 1, *mquad)) {
          *nquad = 0;
          return;
        }
        ++*nquad;
        ++npairs;
        quad(1, *nquad) = l;
        quad(2, *nquad) = a;
        quad(3, *nquad) = r;
        quad(4, *nquad) = tri(k, nb);
        lqmat[*nquad - 1] = dom;
        lelem[e - 1] = lelem[nb - 1] = 0;
        ltria[e - 1] = ltria[nb - 1] = *nquad;
        for (int side : {kLnod1[k - 1], kLnod2[k - 1]}) {
          const int next = nbr(side, nb);
          // The seed may come back once more than the stack holds; it is seeded on its own.
          if (next >= 1 && next <= ne && lelem[next - 1] < 0 && lemat[next - 1] == dom &&
              nstack < ne) {
            lelem[next - 1] = 1;
            esup1[nstack++] = next;
            break;
          }
        }
      }
    }
  }

  // The unpaired triangles end as degenerate quadrilaterals; all of them must fit, or none is
  // handed back.
  int nleft = 0;
  for (int e = 0; e < ne; ++e) nleft += lelem[e] != 0;
  if (!room_for(*nquad + nleft, *mquad)) {
    *nquad = 0;
    return;
  }
  for (int e = 1; e <= ne; ++e) {
    if (lelem[e - 1] == 0) continue;
    ++*nquad;
    for (int v = 1; v <= 3; ++v) quad(v, *nquad) = tri(v, e);
    quad(4, *nquad) = tri(3, e);
    lqmat[*nquad - 1] = lemat[e - 1];
    ltria[e - 1] = *nquad;
  }

  namespace f = dravik::ffmt;
  std::printf(" nr. of triangles in orig. mesh:%s\n", f::I(ne, 10).c_str());
  std::printf(" nr. of regular quads formed   :%s\n", f::I(npairs, 10).c_str());
  std::printf(" nr. of degenerate quads left  :%s\n", f::I(*nquad - npairs, 10).c_str());
  std::printf(" total nr. of quads formed     :%s\n", f::I(*nquad, 10).c_str());
}

}  // extern "C"
