#include "core/kernel/layers/layer_prisms/prism_splitting.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/hash_faces.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_prisms/prism_volumes.h"
#include "core/kernel/services/quality/volume.h"

namespace {

using dravik::detail::say;

// The prism renamed from its smallest vertex: slots of a, b, c, a', b', c'.
constexpr int kPrismTurn[6][6] = {{1, 2, 3, 4, 5, 6}, {2, 3, 1, 5, 6, 4}, {3, 1, 2, 6, 4, 5},
                                  {4, 6, 5, 1, 3, 2}, {5, 4, 6, 2, 1, 3}, {6, 5, 4, 3, 2, 1}};

// The second pyramid of a record whose tops p4 = p5, p4 = p6 or p5 = p6 merged: quadrilateral
// and apex.
void second_pyramid(const int* p, int* out) {
  const int p1 = p[0], p2 = p[1], p3 = p[2], p4 = p[3], p5 = p[4], p6 = p[5];
  int q[5];
  if (p4 == p5) {
    q[0] = p2, q[1] = p4, q[2] = p6, q[3] = p3, q[4] = p1;
  } else if (p4 == p6) {
    q[0] = p1, q[1] = p4, q[2] = p5, q[3] = p2, q[4] = p3;
  } else {
    q[0] = p1, q[1] = p3, q[2] = p5, q[3] = p4, q[4] = p2;
  }
  std::copy(q, q + 5, out);
  out[5] = 0;
}

}  // namespace

namespace dravik::detail {

void link_face_edge(int nbobj, int nnode, int ifa, int ie, const int* bface, int* fsufa,
                    const char* full) {
  using dravik::kernel::tri_lnoed;
  const int* v = bface + static_cast<long>(nnode) * (ifa - 1);
  const int a = v[tri_lnoed[ie - 1][0] - 1], b = v[tri_lnoed[ie - 1][1] - 1];
  int obj[5] = {std::min(a, b), std::max(a, b), 0, ie, ifa}, found[5], ierro = 0;
  f77findhashtab(obj, found, &ierro);
  if (ierro != 0) {
    f77addhashtab(obj, &ierro);
    if (ierro == 0) return;
    say(full).write();
    (say("  INCREASE HASH-TAB SIZE ") << nbobj).write();
    raise_exit(DRAVIK_EXIT_BUFFER);
  }
  const int fo = found[4], io = found[3];
  if (fo > 0) {
    fsufa[static_cast<long>(nnode) * (ifa - 1) + ie - 1] = fo;
    fsufa[static_cast<long>(nnode) * (fo - 1) + io - 1] = ifa;
    return;
  }
  if (fo == 0) {
    (say("  ## ERROR: INSSUBLAY: WRONG NEIGH.(2) ") << 0).write();
    say("  CHECK HASH TAB ").write();
  } else {
    say("  ## ERROR: INSSUBLAY: WRONG ENTRY IN HASH TAB (2) ").write();
    (say("  NEIGH. ") << fo).write();
  }
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace dravik::detail

extern "C" {

void prism2tet(const int*, const int* nnode, const int*, const double*, const int* prism,
               int* intmat, int* esuel, const int* iele0, const int* ifadw, const int* ifaup,
               int* imin) {
  int k = 0;
  for (int i = 1; i < 6; ++i)
    if (prism[i] < prism[k]) k = i;
  *imin = k + 1;
  const int* t = kPrismTurn[k];
  const int a = prism[t[0] - 1], b = prism[t[1] - 1], c = prism[t[2] - 1];
  const int a1 = prism[t[3] - 1], b1 = prism[t[4] - 1], c1 = prism[t[5] - 1];
  const int x = k < 3 ? *ifadw : *ifaup, y = k < 3 ? *ifaup : *ifadw;
  const int e1 = *iele0 + 1, e2 = *iele0 + 2, e3 = *iele0 + 3;
  int tets[3][4], nbrs[3][4];
  if (std::min(b, c1) < std::min(c, b1)) {
    const int tv[3][4] = {{a, b, c, c1}, {a, b, c1, b1}, {a, b1, c1, a1}};
    const int tn[3][4] = {{0, 0, e2, x}, {0, e3, 0, e1}, {y, 0, 0, e2}};
    std::copy(&tv[0][0], &tv[0][0] + 12, &tets[0][0]);
    std::copy(&tn[0][0], &tn[0][0] + 12, &nbrs[0][0]);
  } else {
    const int tv[3][4] = {{a, b, c, b1}, {a, b1, c, c1}, {a, b1, c1, a1}};
    const int tn[3][4] = {{0, e2, 0, x}, {0, 0, e3, e1}, {y, 0, 0, e2}};
    std::copy(&tv[0][0], &tv[0][0] + 12, &tets[0][0]);
    std::copy(&tn[0][0], &tn[0][0] + 12, &nbrs[0][0]);
  }
  for (int e = 0; e < 3; ++e)
    for (int j = 0; j < 4; ++j) {
      intmat[*nnode * e + j] = tets[e][j];
      esuel[*nnode * e + j] = nbrs[e][j];
    }
}

void pyra2tet(const int*, const int* nnode, const int*, const double*, const int* prism,
              int* intmat, int* esuel, const int*, const int*, const int*) {
  int k = 0;
  for (int i = 1; i < 4; ++i)
    if (prism[i] < prism[k]) k = i;
  const int l = prism[k], h = prism[(k + 1) % 4], f = prism[(k + 2) % 4], g = prism[(k + 3) % 4];
  const int apex = prism[4];
  const int tv[2][4] = {{l, h, f, apex}, {l, f, g, apex}};
  for (int e = 0; e < 2; ++e)
    for (int j = 0; j < 4; ++j) {
      intmat[*nnode * e + j] = tv[e][j];
      esuel[*nnode * e + j] = 0;
    }
}

void cmpprism_coo(const int* ndimn, const int* npoin, const double* coord, int* prism, int* typ) {
  const int p[6] = {prism[0], prism[1], prism[2], prism[3], prism[4], prism[5]};
  // The first candidate is the pyramid the prism checks take.
  int kind = 0;
  cmpprism(prism, &kind);
  if (kind == 3) {
    *typ = 1;
    return;
  }
  if (kind == 1) {
    *typ = 3;
    return;
  }
  *typ = 2;
  const int nnode = 4, two = 2, one = 1, zero = 0, idiag = 0;
  int tets[8], nbrs[8], iroff = 0;
  double vol[2] = {0.0, 0.0};
  pyra2tet(ndimn, &nnode, npoin, coord, prism, tets, nbrs, &zero, &zero, &zero);
  voltetloc(ndimn, &nnode, npoin, &two, &one, &two, tets, coord, vol, &idiag, &iroff);
  if (vol[0] > 0.0 && vol[1] > 0.0) return;
  second_pyramid(p, prism);
}

void updatefsufa(const int* nbobj, const int* nnode, const int* ifa, const int* ie, const int*,
                 const int* bface, int* fsufa) {
  dravik::detail::link_face_edge(*nbobj, *nnode, *ifa, *ie, bface, fsufa,
                                 "  ## ERROR: INSSUBLAY: CANNOT ADD FACES (2) ");
}

}  // extern "C"
