// The step that colours the two tetrahedra closing a prism column between layer ilayer and the
// next one: tet2 (two low and two upper vertices) and, through the face opposite the low vertex
// an upper one is linked to, tet3 (one low, three upper). The layer-body and the one-layer
// insertion colourings differ only in what counts as low, what stands over the column's base
// and which links lead down; they hand those in.
#pragma once

#include <cstddef>

#include "core/kernel/base/common/list_line.h"

namespace dravik::detail {

struct ColumnPairRule {
  // Follows blprv(p) down as well as blnxt of the low vertices up.
  bool prev_links = false;
};

// ivoi: tet2 on entry, the neighbour tried as tet3 on exit (unchanged when the step stops
// before it). is_low(colour) says a vertex is below the new layer; over_base(p) that an upper
// vertex stands over the column's base triangle.
template <class IsLow, class OverBase>
void colour_column_pair(int* ivoi, int nnode, int ilayer, const int* blprv, const int* blnxt,
                        const int* colpoi, const int* intmat, const int* esuel, int* coltet,
                        bool diag, ColumnPairRule rule, IsLow&& is_low, OverBase&& over_base) {
  const auto tet = [nnode](const int* a, int t) {
    return a + static_cast<std::ptrdiff_t>(nnode) * (t - 1);
  };
  const auto line = [&](const char* head, const int* v, const int* by = nullptr) {
    auto l = say(head);
    for (int j = 0; j < 4; ++j) l << (by == nullptr ? v[j] : by[v[j] - 1]);
    l.write();
  };
  const int up = ilayer + 1, t2 = *ivoi;
  const int* v = tet(intmat, t2);
  if (diag) {
    say("  calling blcolortet2 ").write();
    line(" tet2 ", v);
    line(" col2 ", v, colpoi);
    line(" blp2 ", v, blprv);
  }
  int nlow = 0, nup = 0, low[4];
  for (int j = 0; j < 4; ++j) {
    const int c = colpoi[v[j] - 1];
    if (is_low(c)) low[nlow++] = j;
    if (c == up) ++nup;
  }
  if (nlow != 2 || nup != 2) return;
  int ivoy = 0, nvoy = 0, voyt[4] = {0, 0, 0, 0};
  const int a = v[low[0]], b = v[low[1]];
  for (int j = 0; j < 4; ++j) {
    const int p = v[j];
    if (colpoi[p - 1] != up) continue;
    if (!over_base(p)) return;
    if (rule.prev_links) {
      if (blprv[p - 1] == a) {
        ivoy = voyt[nvoy++] = low[0] + 1;
      } else if (blprv[p - 1] == b) {
        ivoy = voyt[nvoy++] = low[1] + 1;
      }
    }
    if (blnxt[a - 1] == p) {
      ivoy = voyt[nvoy++] = low[0] + 1;
    } else if (blnxt[b - 1] == p) {
      ivoy = voyt[nvoy++] = low[1] + 1;
    }
  }
  coltet[t2 - 1] = ilayer;
  if (diag) {
    (say(" tet  ") << t2 << "=" << v[0] << v[1] << v[2] << v[3]).write();
    (say(" ivoy ") << ivoy).write();
    (say(" nvoy ") << nvoy).write();
    auto l = say(" voyt ");
    for (int i = 0; i < nvoy; ++i) l << voyt[i];
    l.write();
    say(" tet2 colored").write();
  }
  if (ivoy == 0) return;
  const int t3 = tet(esuel, t2)[ivoy - 1];
  *ivoi = t3;
  if (t3 <= 0) return;
  const int* w = tet(intmat, t3);
  if (w[0] < 1) {
    (say("  ## ERROR: BLCOLORTET: WRONG DATA BASE ") << t3).write();
    say("  INVALID NEIGBHOR ").write();
    return;
  }
  if (diag) {
    line(" tet3 ", w);
    line(" col3 ", w, colpoi);
    line(" blp3 ", w, blprv);
  }
  nlow = nup = 0;
  for (int j = 0; j < 4; ++j) {
    const int c = colpoi[w[j] - 1];
    nlow += is_low(c);
    nup += c == up;
  }
  if (nlow != 1 || nup != 3) return;
  for (int j = 0; j < 4; ++j)
    if (colpoi[w[j] - 1] == up && !over_base(w[j])) return;
  coltet[t3 - 1] = ilayer;
  if (diag) say(" tet3 colored ").write();
}

}  // namespace dravik::detail
