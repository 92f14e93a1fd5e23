#include "core/kernel/layer_insertion_mono/column_colours.h"

#include "core/kernel/common/list_line.h"
#include "core/kernel/common/numbering.h"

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
  const int lo = *ilayer, up = *ilayer + 1;
  const int t2 = *ivoi;
  const int* v = tet_at(intmat, *nnode, t2);
  if (*idiag == 1) {
    say("  calling blcolortet2 ").write();
    four_line(" tet2 ", v);
    four_line(" col2 ", v, colpoi);
    four_line(" blp2 ", v, blprv);
  }
  int nlow = 0, nup = 0, low[4];
  for (int j = 0; j < 4; ++j) {
    const int c = colpoi[v[j] - 1];
    if (c == lo) low[nlow++] = j;
    if (c == up) ++nup;
  }
  if (nlow != 2 || nup != 2) return;
  int ivoy = 0, nvoy = 0, voyt[2] = {0, 0};
  for (int j = 0; j < 4; ++j) {
    if (colpoi[v[j] - 1] != up) continue;
    if (!in_column(v[j], top)) return;
    for (int l = 0; l < 2; ++l)
      if (blnxt[v[low[l]] - 1] == v[j]) {
        ivoy = low[l] + 1;
        voyt[nvoy++] = ivoy;
        break;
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
  const int t3 = tet_at(esuel, *nnode, t2)[ivoy - 1];
  *ivoi = t3;
  if (t3 <= 0) return;
  const int* w = tet_at(intmat, *nnode, t3);
  if (w[0] <= 0) {
    (say("  ## ERROR: BLCOLORTET: WRONG DATA BASE ") << t3).write();
    say("  INVALID NEIGBHOR ").write();
    return;
  }
  if (*idiag == 1) {
    four_line(" tet3 ", w);
    four_line(" col3 ", w, colpoi);
    four_line(" blp3 ", w, blprv);
  }
  nlow = nup = 0;
  for (int j = 0; j < 4; ++j) {
    const int c = colpoi[w[j] - 1];
    nlow += c == lo;
    nup += c == up;
  }
  if (nlow != 1 || nup != 3) return;
  for (int j = 0; j < 4; ++j)
    if (colpoi[w[j] - 1] == up && !in_column(w[j], top)) return;
  coltet[t3 - 1] = *ilayer;
  if (*idiag == 1) say(" tet3 colored ").write();
}

}  // extern "C"
