// Vertex degree statistics of the tetrahedral mesh: the range of degrees (edges at interior
// points, boundary edges at boundary points), the surface degree of each boundary point, and
// the topological distance of every point from the boundary. Kernel routines: every argument
// by address, arrays 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Prints the smallest and largest volume degree over the interior points and surface degree
   over the boundary points that lie in a live tetrahedron, and the number of points whose ball
   could not be built. base is rebuilt; elsup, ilsup (capacity mesup), tmark and mark are work
   space. */
void kr_optdeg(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* mpoin, const int* melem, const int* mface, const int* mboun,
               const int* npoin, const int* nelem, const int* nface, const int* nboun,
               const double* coord, const int* intmat, const int* esuel, const int* bface,
               const int* lfasu, const int* fsufa, const int* bconi, const double* bconr,
               const int* lpoib, int* base, const int* mesup, int* elsup, int* ilsup,
               const int* iface, const int* lpoin, int* tmark, int* fmark, int* mark);

/* ledge(p) = the surface degree of each live boundary point p (lpoin(p) = p), -1 when its
   ball cannot be built from base(p) (refreshed from the live tetrahedra first, not cleared:
   a point with no valid germ gets -1). Other entries are left as they are. */
void kr_optdegfr(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* mpoin, const int* melem, const int* mface, const int* mboun,
                 const int* npoin, const int* nelem, const int* nface, const int* nboun,
                 const double* coord, const int* intmat, const int* esuel, const int* bface,
                 const int* lfasu, const int* fsufa, const int* bconi, const double* bconr,
                 const int* lpoib, int* base, const int* mesup, int* elsup, int* ilsup,
                 const int* iface, const int* lpoin, int* tmark, int* fmark, int* mark, int* ledge);

/* Breadth-first levels over the point graph lhead / lpsup (compressed rows): boundary points
   (bconi(1, ib)) level 1, their neighbours 2, ...; unreached points 0. lfron(1:npfro) lists the
   reached points in the order reached; lfron and lhelp hold npoin entries. */
void kr_votopolen(const int* ndimn, const int* nconi, const int* npoin, const int* nboun,
                  const double* coord, const int* bconi, const int* npoi1, const int* npsup,
                  const int* lhead, const int* lpsup, int* npfro, int* lhelp, int* lfron);

#ifdef __cplusplus
}
#endif
