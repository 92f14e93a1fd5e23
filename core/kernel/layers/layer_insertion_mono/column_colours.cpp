#include "core/kernel/layers/layer_insertion_mono/column_colours.h"

#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/topology/column_pair.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;

const int* tet_at(const int* a, int nnode, int t) { return a + static_cast<long>(nnode) * (t - 1); }

void four_line(const char* head, const int* v, const int* by = nullptr) {
  auto l = say(head);
  for (int j = 0; j < 4; ++j) l << (by == nullptr ? v[j] : by[v[j] - 1]);
  l.write();
}

bool in_column(int v, const int* top) { return v == top[0] || v == top[1] || v == top[2]; }

}  // namespace

extern "C" {

void blcolortetnxt(const int* nnode, const int* ilayer, const int* npoin, const int* nelem,
                   const int* blprv, const int* blnxt, const int* colpoi, const int* intmat,
                   const int* esuel, int* coltet, const int* ie, const int* ivoy,
                   const int* idiag) {
  const int* v = tet_at(intmat, *nnode, *ie);
  const int f = *ivoy - 1;
  int base[3] = {v[lnofa[f][0] - 1], v[lnofa[f][1] - 1], v[lnofa[f][2] - 1]};
  int ipu = v[f];
  if (*idiag == 1) {
    four_line(" tet1 ", v);
    four_line(" col1 ", v, colpoi);
    four_line(" prv1 ", v, blprv);
    four_line(" nxt1 ", v, blnxt);
    (say(" ip1-3,ipu ") << base[0] << base[1] << base[2] << ipu).write();
  }
  int k = -1, under = 0;
  for (int i = 0; i < 3; ++i)
    if (blnxt[base[i] - 1] == ipu) {
      ++under;
      if (k < 0) k = i;
    }
  // A column whose three base points share its apex has nothing above the base tetrahedron.
  if (under == 0 || under == 3) return;
  int ivoi = tet_at(esuel, *nnode, *ie)[lnofa[f][k] - 1];
  if (ivoi <= 0) return;
  blcolortet2nxt(&ivoi, &base[0], &base[1], &base[2], &ipu, nnode, ilayer, npoin, nelem, blprv,
                 blnxt, colpoi, intmat, esuel, coltet, idiag);
}

void blcolortet2nxt(int* ivoi, const int* ip1, const int* ip2, const int* ip3, const int*,
                    const int* nnode, const int* ilayer, const int*, const int*, const int* blprv,
                    const int* blnxt, const int* colpoi, const int* intmat, const int* esuel,
                    int* coltet, const int* idiag) {
  const int top[3] = {blnxt[*ip1 - 1], blnxt[*ip2 - 1], blnxt[*ip3 - 1]};
  const int lo = *ilayer;
  dravik::detail::colour_column_pair(
      ivoi, *nnode, lo, blprv, blnxt, colpoi, intmat, esuel, coltet, *idiag == 1, {},
      [lo](int c) { return c == lo; }, [&top](int p) { return in_column(p, top); });
}

void blcoloredgtet2(const int* nnode, const int* ilayer, const int*, const int*, const int* blprv,
                    const int*, const int* colpoi, const int* intmat, const int*, int* coltet,
                    const int* ie, const int*, const int* ipd, const int*) {
  const int* v = tet_at(intmat, *nnode, *ie);
  auto on_edge = [&](int p) { return p == ipd[0] || p == ipd[1]; };
  for (int j = 0; j < 4; ++j) {
    const int c = colpoi[v[j] - 1];
    if (c == 0) return;
    if (c == *ilayer + 1 && !on_edge(blprv[v[j] - 1])) return;
    if (c == *ilayer && !on_edge(v[j])) return;
  }
  coltet[*ie - 1] = *ilayer;
}

void blcoloredgtet(const int* nnode, const int* ilayer, const int*, const int*, const int* blprv,
                   const int*, const int* colpoi, const int* intmat, const int*, int* coltet,
                   const int* ie, const int*) {
  const int* v = tet_at(intmat, *nnode, *ie);
  four_line(" edge coloring ", v);
  int d[4] = {0, 0, 0, 0}, u[4] = {0, 0, 0, 0}, nd = 0, nu = 0;
  for (int j = 0; j < 4; ++j) {
    const int c = colpoi[v[j] - 1];
    if (c == *ilayer) d[nd++] = v[j];
    if (c == *ilayer + 1) u[nu++] = v[j];
  }
  (say(" edge ") << nd << nu).write();
  (say(" edge coloring ") << d[0] << d[1]).write();
  if (nd != 2 || nu != 2) return;
  say(" here ").write();
  auto below = [&](int p) { return blprv[p - 1] == d[0] || blprv[p - 1] == d[1]; };
  if (!below(u[0]) || !below(u[1])) return;
  say(" here ").write();
  coltet[*ie - 1] = *ilayer;
}

}  // extern "C"
