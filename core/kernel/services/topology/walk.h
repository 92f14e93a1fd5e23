// Small pieces shared by the topology queries: where a vertex or an edge sits in a
// tetrahedron or a triangle, and the printed reports.
#pragma once

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"

namespace dravik::detail {

// The queries read intmat, esuel, bface and fsufa and never write them.
using Ints = DynTable<const int>;

// The run-time view of a caller array seen through a fixed-stride one.
inline Ints as_ints(Ints v) { return v; }
template <class T, int R>
inline Ints as_ints(Table<T, R> v) {
  return Ints{v.p, R};
}

// Position 1..4 of ip among the four vertices at v, 0 when absent.
inline int tet_pos(const int* v, int ip) {
  if (v[0] == ip) return 1;
  if (v[1] == ip) return 2;
  if (v[2] == ip) return 3;
  if (v[3] == ip) return 4;
  return 0;
}

// Position 1..3 of ip among the three vertices at v, 0 when absent.
inline int tri_pos(const int* v, int ip) {
  if (v[0] == ip) return 1;
  if (v[1] == ip) return 2;
  if (v[2] == ip) return 3;
  return 0;
}

// Local edge (1..6, in the order (1,2) (1,3) (1,4) (2,3) (2,4) (3,4)) joining the local
// vertices a and b of a tetrahedron; 0 on the diagonal.
inline constexpr int tet_edge_of[4][4] = {{0, 1, 2, 3}, {1, 0, 4, 5}, {2, 4, 0, 6}, {3, 5, 6, 0}};

// Local edge number of (p1, p2) in the tetrahedron with vertices v, 0 when absent.
inline int tet_edge(const int* v, int p1, int p2) {
  int a = tet_pos(v, p1);
  if (a == 0) return 0;
  int b = tet_pos(v, p2);
  if (b == 0) return 0;
  return tet_edge_of[a - 1][b - 1];
}

// Local edge number (edge i opposite vertex i) of (p1, p2) in the triangle v, 0 when absent.
inline int tri_edge(const int* v, int p1, int p2) {
  int a = tri_pos(v, p1);
  if (a == 0) return 0;
  int b = tri_pos(v, p2);
  if (b == 0 || b == a) return 0;
  return 6 - a - b;
}

// Prints one list-directed line: the text exactly as given, then the items.
template <class... Items>
inline void print_line(const char* text, const Items&... items) {
  ffmt::List line = say(text);
  ((void)(line << items), ...);
  line.write();
}

// Appends the n integers at p to a list-directed line.
inline ffmt::List& put(ffmt::List& line, const int* p, int n) {
  for (int k = 0; k < n; ++k) line << p[k];
  return line;
}

// " TET  = [ vertices ] num t" and " VOI  = [ neighbours ]".
void print_tet(Ints intmat, Ints esuel, int t);

// The report of a neighbour that should hold an edge and does not:
// the current tetrahedron T, its neighbour F, both with their vertices and neighbours.
void report_wrong_shell(const char* head, Ints intmat, Ints esuel, int t, int f, int ipoi1,
                        int ipoi2);

// "  ## ERROR: <who>: EDGE=[ a b ]", "  NOT CONTAINED IN ELEM n", "  TET = [ ... ]".
void report_edge_not_in_tet(const char* who, Ints intmat, int ielem, int ipoi1, int ipoi2);

// Ends the run on a neighbour database that contradicts itself.
[[noreturn]] void corrupt_topology();

}  // namespace dravik::detail

namespace dravik::detail {

// The faces around edge `ie` of face `ifst` into list(1..cap): the face alone, the face and
// its neighbour, or the whole cycle of a non-manifold edge. Returns 0, 1 for a broken
// cycle (a face without the edge, or a link that is not negative) or 2 when cap is passed.
int face_cycle(Ints bface, Ints fsufa, int ifst, int ie, int cap, int* list, int& n);

// Capacity of the face cycles that the surface balls keep in a local list.
inline constexpr int kCycleCap = 128;

}  // namespace dravik::detail

namespace dravik::detail {

// Which face edges a face ball crosses: every kind (positive links and the cycles of
// non-manifold edges), positive links only, or positive links that a gate accepts.
enum class FaceBallKind { all_edges, manifold, gated };

// gate.pass(gate.ctx, b, e, d): may the walk cross edge e of face b towards face d?
struct EdgeGate {
  bool (*pass)(void* ctx, int b, int e, int d) = nullptr;
  void* ctx = nullptr;
};

// The face ball of ballfr / ballfri / ballfrcon; returns their ierro.
int face_ball(Ints bface, Ints fsufa, int* fmark, int* mark, int ipoin, int iface, int mfsup,
              int& nfsup, int* fasup, int* ilsup, FaceBallKind kind, const EdgeGate& gate);

// The distinct surface edges at a vertex from its face ball (positions in ifsup), stamped
// with `stamp` in pmark; returns 1 with nbedg = mbedg when the list is full.
int surface_edges(Ints bface, int* pmark, int stamp, int nfsup, const int* fasup, const int* ifsup,
                  int mbedg, int& nbedg, int* bedge, int* belem, const char* who);

void report_vertex_not_in_face(const char* who, Ints bface, int iface, int ipoin);

}  // namespace dravik::detail
