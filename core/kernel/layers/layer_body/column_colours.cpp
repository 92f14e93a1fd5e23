#include "core/kernel/layers/layer_body/column_colours.h"

#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/topology/column_pair.h"

namespace {

const int* column_tet(const int* a, int nnode, int t) {
  return a + static_cast<long>(nnode) * (t - 1);
}

void column_line(const char* head, const int* v, const int* by = nullptr) {
  auto l = dravik::detail::say(head);
  for (int j = 0; j < 4; ++j) l << (by == nullptr ? v[j] : by[v[j] - 1]);
  l.write();
}

// v of the next layer stands over the base triangle by its own link or by theirs.
bool linked_to_base(int v, const int* tri, const int* blprv, const int* blnxt) {
  for (int i = 0; i < 3; ++i)
    if (blprv[v - 1] == tri[i] || blnxt[tri[i] - 1] == v) return true;
  return false;
}

}  // namespace

extern "C" {

void blcolortet(const int* nnode, const int* ilayer, const int* npoin, const int* nelem,
                const int* blprv, const int* blnxt, const int* colpoi, const int* intmat,
                const int* esuel, int* coltet, const int* ie, const int* ivoy, const int* idiag) {
  using dravik::kernel::lnofa;
  const int* v = column_tet(intmat, *nnode, *ie);
  const int f = *ivoy - 1;
  int tri[3] = {v[lnofa[f][0] - 1], v[lnofa[f][1] - 1], v[lnofa[f][2] - 1]};
  int ipu = v[f];
  if (*idiag == 1) {
    column_line(" tet1 ", v);
    column_line(" col1 ", v, colpoi);
    column_line(" prv1 ", v, blprv);
    column_line(" nxt1 ", v, blnxt);
    (dravik::detail::say(" ip1-3,ipu ") << tri[0] << tri[1] << tri[2] << ipu).write();
  }
  if (blnxt[tri[0] - 1] == ipu && blnxt[tri[1] - 1] == ipu && blnxt[tri[2] - 1] == ipu) return;
  const int* nb = column_tet(esuel, *nnode, *ie);
  auto walk = [&](int k) {
    int ivoi = nb[lnofa[f][k] - 1];
    if (ivoi > 0)
      blcolortet2(&ivoi, &tri[0], &tri[1], &tri[2], &ipu, nnode, ilayer, npoin, nelem, blprv, blnxt,
                  colpoi, intmat, esuel, coltet, idiag);
  };
  for (int k = 0; k < 3; ++k)
    if (tri[k] == blprv[ipu - 1]) {
      walk(k);
      break;
    }
  for (int k = 0; k < 3; ++k)
    if (blnxt[tri[k] - 1] == ipu) {
      walk(k);
      break;
    }
}

void blcolortet2(int* ivoi, const int* ip1, const int* ip2, const int* ip3, const int*,
                 const int* nnode, const int* ilayer, const int*, const int*, const int* blprv,
                 const int* blnxt, const int* colpoi, const int* intmat, const int* esuel,
                 int* coltet, const int* idiag) {
  const int tri[3] = {*ip1, *ip2, *ip3};
  const int lo = *ilayer;
  dravik::detail::colour_column_pair(
      ivoi, *nnode, lo, blprv, blnxt, colpoi, intmat, esuel, coltet, *idiag == 1,
      {.prev_links = true}, [lo](int c) { return c >= 1 && c <= lo; },
      [&](int p) { return linked_to_base(p, tri, blprv, blnxt); });
}

}  // extern "C"
