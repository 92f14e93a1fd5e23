// Vertex balls of edge, triangle and tetrahedral meshes and edge shells of tetrahedral meshes,
// walked from a germ through neighbours with stamps.
#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "pintaro/internal.h"

using namespace dravik::pintaro;

namespace {

constexpr int kMaxQuery = 64000;

// Local edges of a tetrahedron and the two faces (named by their opposite vertex) holding each.
constexpr int kEdge[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
// Edge (i, j) lies on the faces opposite the two other vertices.
constexpr int kEdgeFaces[6][2] = {{3, 2}, {3, 1}, {2, 1}, {3, 0}, {2, 0}, {1, 0}};

int local_vertex(const int* v, int n, int ver) {
  for (int i = 0; i < n; i++)
    if (v[i] == ver) return i;
  return -1;
}

int local_edge(const int* t, int a, int b) {
  for (int k = 0; k < 6; k++) {
    const int x = t[kEdge[k][0]], y = t[kEdge[k][1]];
    if ((x == a && y == b) || (x == b && y == a)) return k;
  }
  return -1;
}

// The kinds of ball: d + 1 vertices and neighbours per element, `stride` ints per row.
struct BallKind {
  int d, stride;
  const char* name;  // Geo_GetVertexBall1d ...
  const char* what;  // "bdry edge", "triangle", "tetra" (germ line)
  const char* voiw;  // "edge", "triangle", "tetra" (neighbour line)
};

constexpr BallKind kBall1{1, 3, "Geo_GetVertexBall1d", "bdry edge", "edge"};
constexpr BallKind kBall2{2, 4, "Geo_GetVertexBall2d", "triangle", "triangle"};
constexpr BallKind kBall3{3, 4, "Geo_GetVertexBall3d", "tetra", "tetra"};

// The germ (noun k.what) or a neighbour (noun k.voiw) lacks the vertex.
[[noreturn]] void element_fault(const BallKind& k, bool germ, int iVer, int e, const int* v) {
  fprintf(stderr, "  ## ERROR %s: %s !!!!\n", k.name,
          germ ? "the germ does not contain the vertex"
               : "the valid neighbor does not contain the vertex");
  fprintf(stderr, "  Vertex %lld has for %s %s %lld = [", static_cast<long long>(iVer),
          germ ? "germ" : "valid neighbor", germ ? k.what : k.voiw, static_cast<long long>(e));
  for (int i = 0; i <= k.d; i++)
    fprintf(stderr, i ? " %lld" : "%lld", static_cast<long long>(v[i]));
  fprintf(stderr, "]\n");
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

int vertex_ball(const BallKind& k, int iVer, int grm, int64_t Mrk, const int* Elt, const int* Voi,
                int64_t* EltMrk, int siz, int* bal, int* pos) {
  if (!bal || !pos)
    fail(DRAVIK_EXIT_USAGE, "  ## ERROR %s: ball and position arrays are not provided !!!!\n",
         k.name);
  if (siz < 4)
    fail(DRAVIK_EXIT_USAGE, "  ## ERROR %s: initial ball array size must be greater than 4 !!!!\n",
         k.name);
  if (grm < 1) {
    if (k.d == 3)
      fail(DRAVIK_EXIT_USAGE,
           "  ## ERROR Geo_GetVertexBall3d: vertex %lld germ is not privided: Grm = %lld !!!!\n",
           static_cast<long long>(iVer), static_cast<long long>(grm));
    fail(DRAVIK_EXIT_USAGE, "  ## ERROR %s: vertex germ is not privided !!!!\n", k.name);
  }
  const int* g = Elt + static_cast<int64_t>(k.stride) * grm;
  const int i0 = local_vertex(g, k.d + 1, iVer);
  if (i0 < 0) element_fault(k, true, iVer, grm, g);
  EltMrk[grm] = Mrk;
  bal[0] = grm, pos[0] = i0;
  int count = 1;
  for (int taken = 0; taken < count;) {
    const int e = bal[taken], i = pos[taken];
    const int* voi = Voi + static_cast<int64_t>(k.stride) * e;
    for (int j = 0; j <= k.d; j++) {
      const int n = voi[j];
      if (j == i || n < 1 || EltMrk[n] == Mrk) continue;
      const int* v = Elt + static_cast<int64_t>(k.stride) * n;
      const int l = local_vertex(v, k.d + 1, iVer);
      if (l < 0) element_fault(k, false, iVer, n, v);
      EltMrk[n] = Mrk;
      bal[count] = n, pos[count] = l;
      count++;
    }
    taken++;
    if (taken >= siz || count + k.d + 1 >= siz) {
      for (int c = 0; c < count; c++) EltMrk[bal[c]] = 0;
      return 0;
    }
  }
  return count;
}

// Doubles the arrays until the fixed-size query fits, up to kMaxQuery entries.
template <class Query>
int grow_until_fits(const char* name, const char* what, int* siz, int** a, int** b, Query&& query) {
  for (;;) {
    const int n = query(*siz, *a, *b);
    if (n != 0) return n;
    const int next = 2 * *siz;
    *siz = next;
    if (next > kMaxQuery)
      fail(DRAVIK_EXIT_BUFFER, "  ## ERROR %s: %s maximal size exceeded (>64000)\n", name, what);
    *a = static_cast<int*>(resize(*a, sizeof(int) * static_cast<size_t>(next)));
    *b = static_cast<int*>(resize(*b, sizeof(int) * static_cast<size_t>(next)));
  }
}

[[noreturn]] void shell_fault(const char* head, const char* role, const int* edg, int t,
                              const int* v) {
  fprintf(stderr, "  ## ERROR Geo_GetEdgeShell3d: %s !!!!\n", head);
  fprintf(stderr, "  Edge [%lld %lld] has for %s tetra %lld = [%lld %lld %lld %lld]\n",
          static_cast<long long>(edg[0]), static_cast<long long>(edg[1]), role,
          static_cast<long long>(t), static_cast<long long>(v[0]), static_cast<long long>(v[1]),
          static_cast<long long>(v[2]), static_cast<long long>(v[3]));
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace

extern "C" {

int Geo_GetVertexBall1d(int iVer, int verEfrGrm, int64_t Mrk, const int* Efr, const int* EfrVoi,
                        int64_t* EfrMrk, int siz, int* bal, int* pos) {
  return vertex_ball(kBall1, iVer, verEfrGrm, Mrk, Efr, EfrVoi, EfrMrk, siz, bal, pos);
}

int Geo_GetVertexBall2d(int iVer, int verTriGrm, int64_t Mrk, const int* Tri, const int* TriVoi,
                        int64_t* TriMrk, int siz, int* bal, int* pos) {
  return vertex_ball(kBall2, iVer, verTriGrm, Mrk, Tri, TriVoi, TriMrk, siz, bal, pos);
}

int Geo_GetVertexBall3d(int iVer, int verTetGrm, int64_t Mrk, const int* Tet, const int* TetVoi,
                        int64_t* TetMrk, int siz, int* bal, int* pos) {
  return vertex_ball(kBall3, iVer, verTetGrm, Mrk, Tet, TetVoi, TetMrk, siz, bal, pos);
}

int Geo_GetVertexBallDynamic1d(int iVer, int verEfrGrm, int64_t Mrk, const int* Efr,
                               const int* EfrVoi, int64_t* EfrMrk, int* siz, int** balTab,
                               int** posTab) {
  return grow_until_fits(
      "Geo_GetVertexBallDynamic1d", "ball", siz, balTab, posTab, [&](int s, int* b, int* p) {
        return Geo_GetVertexBall1d(iVer, verEfrGrm, Mrk, Efr, EfrVoi, EfrMrk, s, b, p);
      });
}

int Geo_GetVertexBallDynamic2d(int iVer, int verTriGrm, int64_t Mrk, const int* Tri,
                               const int* TriVoi, int64_t* TriMrk, int* siz, int** balTab,
                               int** posTab) {
  return grow_until_fits(
      "Geo_GetVertexBallDynamic2d", "ball", siz, balTab, posTab, [&](int s, int* b, int* p) {
        return Geo_GetVertexBall2d(iVer, verTriGrm, Mrk, Tri, TriVoi, TriMrk, s, b, p);
      });
}

int Geo_GetVertexBallDynamic3d(int iVer, int verTetGrm, int64_t Mrk, const int* Tet,
                               const int* TetVoi, int64_t* TetMrk, int* siz, int** balTab,
                               int** posTab) {
  return grow_until_fits(
      "Geo_GetVertexBallDynamic3d", "ball", siz, balTab, posTab, [&](int s, int* b, int* p) {
        return Geo_GetVertexBall3d(iVer, verTetGrm, Mrk, Tet, TetVoi, TetMrk, s, b, p);
      });
}

int Geo_GetEdgeShell3d(const int* edgVer, int edgTetGrm, int64_t Mrk, const int* Tet,
                       const int* TetVoi, int64_t* TetMrk, int siz, int* shl, int* pos, int* bdyTet,
                       int* bdyFac) {
  if (!shl || !pos)
    fail(DRAVIK_EXIT_USAGE,
         "  ## ERROR Geo_GetEdgeShell3d: shell and position arrays are not provided !!!!\n");
  if (siz < 4)
    fail(DRAVIK_EXIT_USAGE,
         "  ## ERROR Geo_GetEdgeShell3d: initial shell array size must be greater than 4 !!!!\n");
  if (edgTetGrm < 1)
    fail(DRAVIK_EXIT_USAGE, "  ## ERROR Geo_GetEdgeShell3d: edge germ is not privided !!!!\n");
  const int a = edgVer[0], b = edgVer[1];
  const int* g = Tet + 4 * static_cast<int64_t>(edgTetGrm);
  const int k0 = local_edge(g, a, b);
  if (k0 < 0) shell_fault("the germ does not contain the edge", "germ", edgVer, edgTetGrm, g);
  TetMrk[edgTetGrm] = Mrk;
  shl[0] = edgTetGrm, pos[0] = k0;
  int count = 1, nbdy = 0;
  for (int taken = 0; taken < count;) {
    const int t = shl[taken], k = pos[taken];
    for (const int f : kEdgeFaces[k]) {
      const int n = TetVoi[4 * static_cast<int64_t>(t) + f];
      if (n < 0) {
        if (nbdy == 2)
          fail(DRAVIK_EXIT_TOPOLOGY,
               "  ## ERROR Geo_GetEdgeShell3d: wrong data base for edge [%lld %lld]!!!!\n",
               static_cast<long long>(a), static_cast<long long>(b));
        if (bdyTet) bdyTet[nbdy] = t;
        if (bdyFac) bdyFac[nbdy] = -n;
        nbdy++;
      } else if (n > 0 && TetMrk[n] != Mrk) {
        const int* v = Tet + 4 * static_cast<int64_t>(n);
        const int l = local_edge(v, a, b);
        if (l < 0)
          shell_fault("a valid neighbor does not contain the shell edge", "valid neighbor", edgVer,
                      n, v);
        TetMrk[n] = Mrk;
        shl[count] = n, pos[count] = l;
        count++;
      }
    }
    taken++;
    if (taken >= siz || count + 2 >= siz) {
      for (int c = 0; c < count; c++) TetMrk[shl[c]] = 0;
      return 0;
    }
  }
  return nbdy > 0 ? -count : count;
}

int Geo_GetEdgeShellDynamic3d(const int* edgVer, int edgTetGrm, int64_t Mrk, const int* Tet,
                              const int* TetVoi, int64_t* TetMrk, int* siz, int** shlTab,
                              int** posTab, int* bdyTet, int* bdyFac) {
  return grow_until_fits("Geo_GetEdgeShellDynamic3d", "shell", siz, shlTab, posTab,
                         [&](int s, int* sh, int* p) {
                           return Geo_GetEdgeShell3d(edgVer, edgTetGrm, Mrk, Tet, TetVoi, TetMrk, s,
                                                     sh, p, bdyTet, bdyFac);
                         });
}

int Geo_GetEdgeShellFromBall3d(const int* Tet, const int* verEdg, int nbtBal, const int* tetBal,
                               int sizShl, int* tetShl, int* posShl) {
  if (sizShl < nbtBal)
    fail(DRAVIK_EXIT_USAGE,
         "  ## ERROR Geo_GetEdgeShellFromBall3d: the shell size %lld should be at least of the "
         "same of the given ball %lld !!!",
         static_cast<long long>(sizShl), static_cast<long long>(nbtBal));
  int n = 0;
  for (int i = 0; i < nbtBal; i++) {
    const int k = local_edge(Tet + 4 * static_cast<int64_t>(tetBal[i]), verEdg[0], verEdg[1]);
    if (k < 0) continue;
    tetShl[n] = tetBal[i], posShl[n] = k;
    n++;
  }
  return n;
}

}  // extern "C"
