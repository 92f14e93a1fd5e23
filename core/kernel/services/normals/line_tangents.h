// Tangents of ridge lines at their vertices, from the quadratic curve through a vertex and
// its two line neighbours or from the chord at a line end; the projection of an edge onto the
// tangent plane of a normal; and how far the Hermite curve of a boundary edge leaves the edge.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The two line neighbours ipoi1, ipoi2 of line point ipoin (found around face iface) and the
   unit tangent of the quadratic curve through the three, from ipoi1's side towards ipoi2.
   ierro 1 for a vertex that is no line point (or a failed edge list). Broken line topology ends
   the run with code 8, coinciding vertices with code 4. */
void linqm(const int* ndimn, const int* nnode, const int* nconi, const int* npoin, const int* nface,
           const int* nboun, const double* coord, const int* bface, const int* fsufa,
           const int* lfasu, const int* bconi, const int* lpoib, int* pmark, int* fmark, int* mark,
           const int* ipoin, const int* iface, int* ipoi1, int* ipoi2, double* tang, int* ierro);
/* Unit tangents at three consecutive line vertices from their quadratic curve; ierro 1 with zero
   tangents when a neighbour coincides with ipoin. */
void linqm2(const int* ndimn, const int* npoin, const double* coord, const int* ipoi1,
            const int* ipoin, const int* ipoi2, double* tang1, double* tangn, double* tang2,
            int* ierro);
/* Chord tangent at the first vertex ipoin of a line, towards ipoi1 (code 4 when they
   coincide). */
void linqm01(const int* ndimn, const int* npoin, const double* coord, const int* ipoin,
             const int* ipoi1, double* tang, int* ierro);
/* Chord tangent at the last vertex ipoin of a line, coming from ipoi1 (code 4 when they
   coincide). */
void linqm02(const int* ndimn, const int* npoin, const double* coord, const int* ipoi1,
             const int* ipoin, double* tang, int* ierro);
/* The part of edge normal to norm, scaled to the length of edge; zero for an edge along norm. */
void gettang(const double* edge, const double* norm, double* tang);
/* Squared largest distance (at t = 1/4, 1/2, 3/4) between edge (ipoi1, ipoi2) and the cubic
   Hermite curve whose end tangents lie in the tangent planes of the ends' normals. */
void edgdev0(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
             const int* mboun, const int* mface, const int* npoin, const int* nelem,
             const int* nface, const double* coord, const int* intmat, const int* esuel,
             const int* bface, const int* fsufa, const int* lfasu, const int* nboun,
             const int* nconi, const int* nconr, const int* bconi, const double* bconr,
             const int* lpoib, const int* ipoi1, const int* ipoi2, const int* iface, int* lpoin,
             int* fmark, int* tmark, int* mark, double* error, double* err2, int* ierro);

#ifdef __cplusplus
}
#endif
