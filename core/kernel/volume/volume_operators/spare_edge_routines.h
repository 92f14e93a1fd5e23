// Spare edge and face routines of the volume remeshing that no pass calls: edge removal by
// reconnecting a shell to one of its ring vertices, the background metric of a new point,
// long-edge listers without background, one point on a polyline, the mean of four metrics and
// the exact test of a triangle against a metric ball. Arguments by address, arrays 1-based.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Removes the edges edlon(2, 1..nelon) (tetrahedron, local edge 1..6): each shell is replaced
   by the star of the first ring vertex the cavity operator accepts, every new tetrahedron at
   least 10 % better than the worst removed. An open shell (an edge on the boundary) is
   rejected (counted in nrej, "surf-inssrf.meshb" written only at iopt(71) >= 2); records
   beyond nelem are reported and skipped. nins, nop count removed edges; icomp = 0, iback = 1.
   Prints " swap " and " rejected ". */
void swpvoledge0(int64_t* izor, const int* nopt, int* iopt, const double* dopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, const int* npoi0, int* npoin,
                 int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                 int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
                 const int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                 const double* met, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, const int* nsurf, const int* fxsurf, const int* icrit,
                 const double* htar2, const int* nelon, const int* edlon, const int* iblmet,
                 int* colpoi, int* coltet, int* iback, const int* npobk, const int* nelbk,
                 const double* coobk, const double* metbk, const int* gerbk, const int* intbk,
                 const int* esubk, const int* marbk, const int* tmrbk, int* nins, int* nop,
                 int* nrej, const int* merror, int* inser, const int* memspa, int* icomp,
                 int* imem);
/* meten(ipnew) interpolated (log-Euclidean) in the background tetrahedron holding
   coord(ipnew), found from gerbk(ipoi1), else gerbk(ipoi2); lpoib(ipnew) = 0 and gerbk(ipnew)
   that tetrahedron. ierro = 1 when both walks fail. mpoin, colpoi, iback are not read. */
void edgnewpvol0(const int* ndimn, const int* nnode, const int* mpoin, const double* coord,
                 int* lpoib, const int* colpoi, double* meten, const int* ipoi1, const int* ipoi2,
                 const int* ipnew, const int* iback, const int* npobk, const int* nelbk,
                 const double* coobk, const double* metbk, const int* intbk, const int* esubk,
                 int* marbk, int* tmrbk, int* gerbk, int* ierro);
/* The interior edges of the front tetrahedra lefro(1..nefro) longer than 1.41 in their end
   metrics (geometric law), each once: (tetrahedron, local edge) in lelon(2, *), length in
   velon, nelon of them, up to medge. Edges with a boundary face and ridge edges are skipped.
   inpoed(2, medge) and lhelp(npoin) are the edge table; ierro = 1 when it or the list is full. */
void londge3_el_nbk(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                    const int* nelem, const double* coord, const int* lpoib, const double* met,
                    const int* intmat, const int* esuel, int* mark, int* pmark, const int* nefro,
                    const int* lefro, const int* medge, int* nedge, int* inpoed, int* nelon,
                    int* lelon, double* velon, int* lhelp, int* ierro);
/* The same routine under its second name. */
void londge3_el_fr(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                   const int* nelem, const double* coord, const int* lpoib, const double* met,
                   const int* intmat, const int* esuel, int* mark, int* pmark, const int* nefro,
                   const int* lefro, const int* medge, int* nedge, int* inpoed, int* nelon,
                   int* lelon, double* velon, int* lhelp, int* ierro);
/* linea(1..nlina): the start of the polyline linep(1..nlinp) (closed when iclos = 1, its last
   vertex repeating the first), the vertices met at the subdivision marks of lenlin / (nnewp + 1)
   from the middle mark on, and at most one new point npoin + 1 where the walk passes a mark
   inside a segment. nnewp = 0 on entry asks for round(lenlin) - 1. ierro = 1 when linea
   (capacity mlinp) or the points (mpoin) are full. */
void kr_subline0(const int* ndimn, const int* mpoin, int* npoin, double* coord, double* met,
                 int* nnewp, const int* nlinp, const int* linep, const int* iclos,
                 const double* lenlin, const int* mlinp, int* nlina, int* linea, int* ierro);
/* met = the mean of the four metrics, component by component. */
void meanmet4(const double* met1, const double* met2, const double* met3, const double* met4,
              double* met);
/* insert = the triangle coof1..3 holds a point strictly inside the ball
   (x - coori)^T met (x - coori) < iso. */
void inserfac(const int* ndimn, const double* coori, const double* coof1, const double* coof2,
              const double* coof3, const double* met, const double* iso, int* insert);
/* The extremum of the parabola through l, m, r at -1, 0, 1, when inside, widens fmin..fmax. */
void refineminmax1d(double* fmin, double* fmax, const double* l, const double* m, const double* r);
/* The stationary point of the quadratic with vertex values k1..k3 and midpoint values k4 (1-2),
   k5 (1-3), k6 (2-3) on the unit triangle, when strictly inside, widens fmin..fmax. */
void refineminmax2d(double* fmin, double* fmax, const double* k1, const double* k2,
                    const double* k3, const double* k4, const double* k5, const double* k6);

#ifdef __cplusplus
}
#endif
