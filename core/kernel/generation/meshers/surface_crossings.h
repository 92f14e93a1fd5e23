// Crossings between boundary edges and triangles, and their repair by inserting the crossing
// point into the surface triangulation, for the self-intersection check. Points are three reals
// whatever ndimn is. Every argument by address, arrays 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* len2 = the squared distance of points ipoi1 and ipoi2; ierro = 1 (len2 0) when they are one
   point. npoin is not read. */
void kr_validedge(const int* ndimn, const int* npoin, const double* coord, const int* ipoi1,
                  const int* ipoi2, double* len2, int* ierro);
/* Segments [cpoi1, cpoi2] and [cpoi3, cpoi4] by their closest points: icros = 1 when both
   parameters x12, x34 lie in [0, 1] and the points are within 1e-5 (squared 1e-10). ierro = 1
   and icros = 0 for a segment of squared length <= 1e-15 or parallel segments (Gram
   determinant <= 1e-10), with their messages. */
void kr_sidcros(const double* cpoi1, const double* cpoi2, const double* cpoi3, const double* cpoi4,
                int* icros, double* x12, double* x34, int* ierro);
/* The edges of the boundary surface into inpoed(2, medge) (ledge: minus a face of each; ledg1:
   npoin of work), then passes that split every pair of crossing edges at their crossing point
   farther than eps from their ends (a new point after npoin, four new edges, the two deleted
   by a first vertex 0), until a pass splits nothing. imem = 1 and ierro = 100 when a split
   finds no room in mpoin or medge; "debug.meshb" after each splitting pass only when the
   kernel debug flag is set. mface, fsufa, lfasu (but for the dump), mark, pmark, fmark are
   not read. */
void kr_crossedge(const double* eps, const int* ndimn, const int* nnode, const int* mpoin,
                  const int* mface, int* npoin, const int* nface, double* coord, const int* bface,
                  const int* fsufa, const int* lfasu, int* mark, int* pmark, int* fmark,
                  const int* medge, int* nedge, int* inpoed, int* ledge, int* ledg1, int* imem,
                  int* ierro);
/* Triangles iface and jface: a side of one crossing the other (or, when they are coplanar with
   the same orientation, crossing sides) puts the crossing point into the surface triangulation
   around the crossed face (and, coplanar, around both). icros: the flag of the last test;
   icros = 1 with ierro = 0 when a crossing was repaired. A new point whose insertion fails is
   taken back. imem = 1 and ierro = 100 when a new point finds no room in mpoin. */
void kr_facecross(const int* ndimn, const int* nnode, const int* mpoin, const int* mface,
                  int* npoin, int* nface, const int* iface, const int* jface, double* coord,
                  int* bface, int* fsufa, int* lfasu, int* mark, int* pmark, int* fmark, int* icros,
                  int* imem, int* ierro);

#ifdef __cplusplus
}
#endif
