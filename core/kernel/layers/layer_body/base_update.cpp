#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_body/column_colours.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

// The new boundary face f has vertex p without a boundary record.
[[noreturn]] void base_without_record(int p, int lp, const int* face) {
  say("  ## ERROR : UPDATE BASE: WRONG LINK TO BDRY ").write();
  (say(" POINT ") << p << " LPOIB " << lp).write();
  (say(" bface = ") << face[0] << face[1] << face[2] << face[3]).write();
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace

extern "C" {

void updatebase(const int* ilayer, const int* iblnd, const int* nnode, const int* npoin, const int*,
                const int* nele0, const int* nelem, const int* nfac0, const int* nface,
                const int* ip, const int* colpoi, const int* blprv, const int* blnxt,
                const int* lpoib, int* base, int* fbase, const int* intmat, const int* esuel,
                int* coltet, const int* bface, int* colfac, int* mark, int* tmark, const int* mesup,
                int* nesup, int* elsup, int* ilsup) {
  const auto tet = dravik::table(intmat, *nnode);
  const auto nb = dravik::table(esuel, *nnode);
  const auto fac = dravik::table(bface, *nnode);
  for (int ie = *nele0 + 1; ie <= *nelem; ++ie) {
    if (tet(1, ie) <= 0) continue;
    for (int k = 1; k <= 4; ++k) base[tet(k, ie) - 1] = ie;
  }
  for (int f = *nfac0 + 1; f <= *nface; ++f) {
    if (fac(1, f) <= 0) continue;
    for (int k = 1; k <= 3; ++k) {
      const int p = fac(k, f), lp = lpoib[p - 1];
      if (lp < 1) base_without_record(p, lp, fac.col(f));
      fbase[lp - 1] = f;
    }
    colfac[f - 1] = 0;
  }
  if (*iblnd != 0) return;
  int ierro = 0;
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ip, &base[*ip - 1], mesup, nesup, elsup,
        ilsup, &ierro);
  if (ierro != 0) {
    say(" ## ERROR: BALL3 FAIL IN BLUPDATEBASE").write();
    (say(" IP ") << *ip).write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const int low = *ilayer, up = *ilayer + 1, idiag = 0;
  for (int k = 0; k < *nesup; ++k) {
    const int ie = elsup[k];
    int nlow = 0, nup = 0, ivoy = 0;
    for (int j = 1; j <= 4; ++j) {
      const int c = colpoi[tet(j, ie) - 1];
      if (c == low) ++nlow;
      if (c == up) ++nup, ivoy = j;
    }
    if (nlow != 3 || nup != 1) continue;
    coltet[ie - 1] = low;
    blcolortet(nnode, ilayer, npoin, nelem, blprv, blnxt, colpoi, intmat, esuel, coltet, &ie, &ivoy,
               &idiag);
  }
  for (int k = 0; k < *nesup; ++k) {
    const int ie = elsup[k], c = coltet[ie - 1];
    if (c == 0) continue;
    for (int j = 1; j <= 4; ++j)
      if (nb(j, ie) < 0) colfac[-nb(j, ie) - 1] = c;
  }
}

}  // extern "C"
