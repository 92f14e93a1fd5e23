// High-order nodes of boundary triangles of degree k (2 to 4): the nodes of a CAD face's
// triangulation placed through the face, shared by the triangles of each edge. Node n (1-based)
// of a triangle in the curved order (vertices, the k - 1 inner nodes of edges (1,2), (2,3),
// (3,1) from their first vertex, then the interior nodes) is kept in slot n - 3 of
// bfaho(nnodh, face). Kernel routines: arguments by address, arrays 1-based, column-major.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reference nodes of degree deg: geomEdg(2, deg + 1) the barycentric pairs of an edge's nodes,
   geomTri(3, *) the triples of a triangle's, tri2edg(deg + 1, 3) the nodes along the edges
   (1,2), (2,3), (3,1): first vertex, second vertex, inner nodes (left unchanged beyond degree
   10). */
void kr_inithogeom(const int* deg, double* geomEdg, double* geomTri, int* tri2edg);

/* Curves the triangulation of CAD face isurf, held in the face's parameter plane (coord(1:2) the
   parameters): k - 1 new points on every edge and (k - 1)(k - 2)/2 inside every triangle,
   placed through the CAD model of izormesh, each a new boundary point whose records copy those
   of the edge's first end (of the face's first vertex inside) with kind 1 on a line edge of the
   edge hash of izor, 2 elsewhere. ierro 1, nothing created, when the points or boundary points
   would pass mpoin or mboun ("NOT ENOUGH POINTS"), or the edge list passes medge. */
void kr_curvetripk(int64_t* izor, int64_t* izormesh, const int* deg, const int* ndimn,
                   const int* nnode, const int* nnodh, const int* nnoeh, const int* nconi,
                   const int* nconr, const int* mpoin, const int* mboun, const int* mface,
                   int* npoin, int* nboun, const int* nface, double* coord, const double* met,
                   int* lpoib, int* bconi, double* bconr, const int* bface, const int* fsufa,
                   const int* lfasu, int* bfaho, const int* isurf, int* mark, int* pmark,
                   int* fmark, const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
                   int* ierro);

/* The lines (chains of line edges bline(4, nline), links in entries 3-4) of an assembled curved
   mesh get their k - 1 nodes per line edge in bliho(nnoeh, *), from bline(1, e) to bline(2, e):
   on the cubic through the ends with the CAD tangents of CAD edge ledg1(e) (a line of one edge:
   straight), each a new line point (kind 1, CAD edge in bconi(5), curve parameter in
   bconr(1)); then every face along a line takes those nodes in its own direction. ierro 1,
   nothing created, when the nodes would pass mpoin or mboun. A segment without a line edge or
   a line edge without its nodes ends the run with code 4. */
void kr_setmeshpk(int64_t* izor, const int* deg, const int* ndimn, const int* nnode,
                  const int* nnodh, const int* nnoeh, const int* nconi, const int* nconr,
                  const int* mpoin, const int* mboun, const int* mface, const int* mline,
                  int* npoin, int* nboun, const int* nface, const int* nline, double* coord,
                  int* lpoib, int* bconi, double* bconr, const int* bface, const int* fsufa,
                  const int* lfasu, const double* rface, int* bfaho, const int* bline, int* bliho,
                  int* mark, int* pmark, int* fmark, int* emark, const int* medge, int* inpoed,
                  int* ledge, const int* ledg1, int* ledg2, int* ierro);

#ifdef __cplusplus
}
#endif
