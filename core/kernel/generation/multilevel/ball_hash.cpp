#include <utility>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/multilevel/ball_regeneration.h"
#include "core/kernel/generation/multilevel/ball_work.h"

namespace dravik::detail {

void ball_hash_append(const char* who, BallHash& h, int ipos, int a, int b) {
  int& count = h.head[ipos - 1];
  if (count >= h.nhash) {
    (say(who) << h.nhash).write();
    say("  RE-COMPILATION NEEDED ").write();
    raise_exit(DRAVIK_EXIT_BUFFER);
  }
  ++count;
  int* e = h.hash + 2 * ((count - 1) + static_cast<long>(h.nhash) * (ipos - 1));
  e[0] = a;
  e[1] = b;
}

namespace {

// The three vertices of a face-hash entry.
void entry_face(int nnode, const int* intmat, const int* bface, int owner, int face, int v[3]) {
  if (owner > 0) {
    for (int k = 0; k < 3; ++k) v[k] = intmat[nnode * (owner - 1) + kBallLnofa[face - 1][k] - 1];
  } else {
    for (int k = 0; k < 3; ++k) v[k] = bface[nnode * (-owner - 1) + k];
  }
}

bool same_triple(const int q[3], const int v[3]) {
  for (int k = 0; k < 3; ++k) {
    if (q[0] != v[k]) continue;
    const int b = v[(k + 1) % 3], c = v[(k + 2) % 3];
    return (q[1] == b && q[2] == c) || (q[1] == c && q[2] == b);
  }
  return false;
}

const int* entry(const BallHash& h, int ipos, int k) {
  return h.hash + 2 * ((k - 1) + static_cast<long>(h.nhash) * (ipos - 1));
}

}  // namespace

std::pair<int, int> ball_find_face(int nnode, const int* intmat, const int* bface, BallHash& h,
                                   int itet, int ifac) {
  int q[3];
  entry_face(nnode, intmat, bface, itet, ifac, q);
  const int ipos = ball_face_key(h.nhash, q[0], q[1], q[2]);
  for (int k = 1; k <= h.head[ipos - 1]; ++k) {
    const int* e = entry(h, ipos, k);
    int v[3];
    entry_face(nnode, intmat, bface, e[0], e[1], v);
    if (same_triple(q, v)) return {e[0], e[1]};
  }
  ball_hash_append("  ## ERROR: ADDFACHASH: INCREASE MHASH ", h, ipos, itet, ifac);
  return {0, 0};
}

std::pair<int, int> ball_find_edge(int nnode, const int* bface, BallHash& h, int ifac, int iedg) {
  auto vertex = [&](int f, int e, int end) {
    return bface[nnode * (f - 1) + kBallEdge[e - 1][end] - 1];
  };
  const int a = vertex(ifac, iedg, 0), b = vertex(ifac, iedg, 1);
  const int ipos = ball_edge_key(h.nhash, a, b);
  for (int k = 1; k <= h.head[ipos - 1]; ++k) {
    const int* e = entry(h, ipos, k);
    const int c = vertex(e[0], e[1], 0), d = vertex(e[0], e[1], 1);
    if ((a == c && b == d) || (a == d && b == c)) return {e[0], e[1]};
  }
  ball_hash_append("  ## ERROR: ADDEDGHASH: INCREASE MHASH ", h, ipos, ifac, iedg);
  return {0, 0};
}

}  // namespace dravik::detail

using dravik::detail::BallHash;

extern "C" {

void inifachash(const int* nhash, int* head) {
  for (int i = 0; i < *nhash; ++i) head[i] = 0;
}

void iniedghash(const int* nhash, int* head) { inifachash(nhash, head); }

void addfachash(const int* nhash, int* head, int* hash, const int* ipos, const int* itet,
                const int* ifac) {
  BallHash h{.nhash = *nhash, .head = head, .hash = hash};
  dravik::detail::ball_hash_append("  ## ERROR: ADDFACHASH: INCREASE MHASH ", h, *ipos, *itet,
                                   *ifac);
}

void addedghash(const int* nhash, int* head, int* hash, const int* ipos, const int* ifac,
                const int* iedg) {
  BallHash h{.nhash = *nhash, .head = head, .hash = hash};
  dravik::detail::ball_hash_append("  ## ERROR: ADDEDGHASH: INCREASE MHASH ", h, *ipos, *ifac,
                                   *iedg);
}

void fndfachash(const int* nnode, const int*, const int*, const int* intmat, const int* bface,
                const int* nhash, int* head, int* hash, const int* itet, const int* ifac,
                int* itetfnd, int* ifacfnd) {
  BallHash h{.nhash = *nhash, .head = head, .hash = hash};
  const auto [t, f] = dravik::detail::ball_find_face(*nnode, intmat, bface, h, *itet, *ifac);
  *itetfnd = t;
  *ifacfnd = f;
}

void fndedghash(const int* nnode, const int*, const int* bface, const int* nhash, int* head,
                int* hash, const int* ifac, const int* iedg, int* ifacfnd, int* iedgfnd) {
  BallHash h{.nhash = *nhash, .head = head, .hash = hash};
  const auto [f, e] = dravik::detail::ball_find_edge(*nnode, bface, h, *ifac, *iedg);
  *ifacfnd = f;
  *iedgfnd = e;
}

}  // extern "C"
