// Shared helpers of the partitioning library: checked allocation, fatal exits with their
// message, the element kind and the walk over an element's neighbours.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "pintaro/pintaro.h"

namespace dravik::pintaro {

// Prints the message on standard error (printf format) and ends the run with `code`.
[[noreturn]] void fail(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The same, with the message on standard output (the library prints some of its faults there).
[[noreturn]] void fail_out(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// malloc/calloc/realloc that end the run with the memory code instead of returning null.
void* alloc(size_t bytes);
void* alloc_zero(size_t count, size_t size);
void* resize(void* p, size_t bytes);

template <class T>
T* alloc_n(size_t n) {
  return static_cast<T*>(alloc(n * sizeof(T)));
}

inline bool is_triangle(int Dim, int NbrNod) { return Dim == 2 || (Dim == 3 && NbrNod == 3); }

// Local edge m of a triangle joins local vertices kEdgeFirst[m] and kEdgeSecond[m].
inline constexpr int kEdgeFirst[3] = {1, 2, 0};
inline constexpr int kEdgeSecond[3] = {2, 0, 1};

// The local edge of triangle t whose vertices are a and b, or -1.
inline int edge_of(const int* Elt, int t, int a, int b) {
  const int* v = Elt + 4 * static_cast<int64_t>(t);
  for (int m = 0; m < 3; m++) {
    const int x = v[kEdgeFirst[m]], y = v[kEdgeSecond[m]];
    if ((x == a && y == b) || (x == b && y == a)) return m;
  }
  return -1;
}

// Visits, in cycle order, every triangle around the non-manifold edge m of t other than t.
// A cycle that loses the edge or does not close within NbrElt steps is inconsistent input.
template <class Visit>
void for_each_around_edge(int NbrElt, const int* Elt, const int* EltVoi, int t, int m,
                          Visit&& visit) {
  const int a = Elt[4 * static_cast<int64_t>(t) + kEdgeFirst[m]];
  const int b = Elt[4 * static_cast<int64_t>(t) + kEdgeSecond[m]];
  int cur = -EltVoi[4 * static_cast<int64_t>(t) + m];
  for (int steps = 0; cur != t; steps++) {
    if (cur < 1 || cur > NbrElt || steps > NbrElt)
      fail(8, "  ## ERROR: pintaro: open cycle of triangles around edge [%d %d] of triangle %d\n",
           a, b, t);
    visit(cur);
    const int k = edge_of(Elt, cur, a, b);
    if (k < 0)
      fail(8, "  ## ERROR: pintaro: triangle %d of the cycle of edge [%d %d] lacks the edge\n", cur,
           a, b);
    const int n = EltVoi[4 * static_cast<int64_t>(cur) + k];
    cur = n < 0 ? -n : n;
  }
}

// The neighbours of element e: tetrahedra the positive entries 0..3; triangles the positive
// entries 0..2 and every triangle around each non-manifold edge.
template <class Visit>
void for_each_neighbour(bool tri, int NbrElt, const int* Elt, const int* EltVoi, int e,
                        Visit&& visit) {
  const int* voi = EltVoi + 4 * static_cast<int64_t>(e);
  const int nf = tri ? 3 : 4;
  for (int i = 0; i < nf; i++) {
    if (voi[i] > 0)
      visit(voi[i]);
    else if (tri && voi[i] < 0)
      for_each_around_edge(NbrElt, Elt, EltVoi, e, i, visit);
  }
}

// Moves element e from its part to part q, keeping the counts and works of both parts.
inline void move_element(MeshPart* m, int e, int q) {
  const int p = m->EltPar[e];
  m->EltPar[e] = q;
  m->Par[p].NbrElt--;
  m->Par[q].NbrElt++;
  if (m->EltWrk) {
    m->Par[p].SumWrk -= m->EltWrk[e];
    m->Par[q].SumWrk += m->EltWrk[e];
  }
}

// Prints the per-part lines of the reports.
void print_part_lines(const MeshPart* m);

}  // namespace dravik::pintaro
