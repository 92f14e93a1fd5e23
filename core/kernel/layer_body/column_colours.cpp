#include "core/kernel/layer_body/column_colours.h"

#include "core/kernel/common/list_line.h"
#include "core/kernel/common/numbering.h"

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

// Low vertices (colours 1..ilayer) with their local indices, and the count of upper ones.
void split_levels(const int* v, const int* colpoi, int ilayer, int& nlow, int* low, int& nup) {
  nlow = nup = 0;
  for (int j = 0; j < 4; ++j) {
    const int c = colpoi[v[j] - 1];
    if (c >= 1 && c <= ilayer) low[nlow++] = j;
    if (c == ilayer + 1) ++nup;
  }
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
  using dravik::detail::say;
  const int tri[3] = {*ip1, *ip2, *ip3};
  const int t2 = *ivoi, up = *ilayer + 1;
  const int* v = column_tet(intmat, *nnode, t2);
  if (*idiag == 1) {
    say("  calling blcolortet2 ").write();
    column_line(" tet2 ", v);
    column_line(" col2 ", v, colpoi);
    column_line(" blp2 ", v, blprv);
  }
  int nlow = 0, nup = 0, low[4];
  split_levels(v, colpoi, *ilayer, nlow, low, nup);
  if (nlow != 2 || nup != 2) return;
  int ivoy = 0, nvoy = 0, voyt[4] = {0, 0, 0, 0};
  for (int j = 0; j < 4; ++j) {
    const int p = v[j];
    if (colpoi[p - 1] != up) continue;
    if (!linked_to_base(p, tri, blprv, blnxt)) return;
    const int a = v[low[0]], b = v[low[1]];
    if (blprv[p - 1] == a) {
      ivoy = voyt[nvoy++] = low[0] + 1;
    } else if (blprv[p - 1] == b) {
      ivoy = voyt[nvoy++] = low[1] + 1;
    }
    if (blnxt[a - 1] == p) {
      ivoy = voyt[nvoy++] = low[0] + 1;
    } else if (blnxt[b - 1] == p) {
      ivoy = voyt[nvoy++] = low[1] + 1;
    }
  }
  coltet[t2 - 1] = *ilayer;
  if (*idiag == 1) {
    (say(" tet  ") << t2 << "=" << v[0] << v[1] << v[2] << v[3]).write();
    (say(" ivoy ") << ivoy).write();
    (say(" nvoy ") << nvoy).write();
    auto l = say(" voyt ");
    for (int i = 0; i < nvoy; ++i) l << voyt[i];
    l.write();
    say(" tet2 colored").write();
  }
  if (ivoy == 0) return;
  const int t3 = column_tet(esuel, *nnode, t2)[ivoy - 1];
  *ivoi = t3;
  if (t3 <= 0) return;
  const int* w = column_tet(intmat, *nnode, t3);
  if (w[0] < 1) {
    (say("  ## ERROR: BLCOLORTET: WRONG DATA BASE ") << t3).write();
    say("  INVALID NEIGBHOR ").write();
    return;
  }
  if (*idiag == 1) {
    column_line(" tet3 ", w);
    column_line(" col3 ", w, colpoi);
    column_line(" blp3 ", w, blprv);
  }
  split_levels(w, colpoi, *ilayer, nlow, low, nup);
  if (nlow != 1 || nup != 3) return;
  for (int j = 0; j < 4; ++j)
    if (colpoi[w[j] - 1] == up && !linked_to_base(w[j], tri, blprv, blnxt)) return;
  coltet[t3 - 1] = *ilayer;
  if (*idiag == 1) say(" tet3 colored ").write();
}

}  // extern "C"
