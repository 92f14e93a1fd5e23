// Inserting one point into a triangulated surface without volume: the initial cavity of the
// point (its triangle, the triangles around the edge it lies on, or a vertex ball), the boundary
// edges of the cavity, and the fan of new triangles joined to the point, with the neighbours
// rebuilt across manifold and non-manifold edges. Edges of a triangle are (2,3), (3,1), (1,2);
// fsufa(j, f) = -g names the next triangle g of the ring of a non-manifold edge. Every argument
// by address, arrays 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Initial cavity of ipins seen from triangle iface: ierro 1 for a deleted iface; within 1e-6 of
   a vertex, ierro 2 and onpoi = that vertex; within 1e-6 of an edge, the triangles around it
   (an open edge is also recorded in linep(2, mline), nline = 1); else iface alone. */
void inisrfcav(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const double* coord, const int* bface, const int* fsufa, const int* lfasu,
               const int* ipins, const int* iface, const int* mfsup, int* nfsup, int* fasup,
               const int* mline, int* nline, int* linep, int* onpoi, int* ierro);
/* The triangles around ipoin, starting at iface (ilsup: work of the ball walk). */
void inisrfcav0(const int* nnode, const int* npoin, const int* nface, const int* bface,
                const int* fsufa, const int* lfasu, const int* ipoin, const int* iface, int* mark,
                int* fmark, const int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro);
/* The triangles around edge iedge of iface (the whole ring of a non-manifold edge). */
void inisrfcav1(const int* nnode, const int* nface, const int* bface, const int* fsufa,
                const int* lfasu, const int* iface, const int* iedge, const int* mfsup, int* nfsup,
                int* fasup, int* ierro);
/* The cavity iface alone. */
void inisrfcav2(const int* nnode, const int* nface, const int* bface, const int* fsufa,
                const int* lfasu, const int* iface, const int* mfsup, int* nfsup, int* fasup,
                int* ierro);
/* caved(4, mcave): (a, b, position in fasup, edge number) of every edge of the cavity that does
   not hold ipins, has no neighbour inside the cavity and is not one of the line edges linep
   with a missing or non-manifold neighbour. ierro = 1 when more than mcave. mark advances. */
void srfcavedg(const int* nnode, const int* npoin, const int* nface, const int* bface,
               const int* fsufa, const int* ipins, const int* nline, const int* linep,
               const int* nfsup, const int* fasup, int* mark, int* pmark, int* fmark,
               const int* mcave, int* ncave, int* caved, int* ierro);
/* Replaces the cavity by the triangles (ipins, a, b) of its boundary edges. ierro: 1 more than
   512 boundary edges, 2 a degenerate new triangle, 3 a folding one (normal against the old
   triangle's, dot < 0.1), 100 with imem = 1 when nface + ncave > mface; the surface is left
   unchanged in all four. Inconsistent neighbours while rebuilding end the run (code 8). */
void srfcavins(const int* ndimn, const int* nnode, const int* npoin, const int* mface, int* nface,
               const int* ipins, const double* coord, int* bface, int* fsufa, int* lfasu, int* mark,
               int* pmark, int* fmark, const int* nline, const int* linep, const int* nfsup,
               const int* fasup, int* imem, int* ierro);
/* In the ring of the non-manifold edge ie of ifst, the link to ifold becomes a link to ifnew;
   ierro = 1 when ie of ifst is not a ring link. A broken ring ends the run (code 8). */
void replacesrfhe(const int* nnode, const int* nface, const int* bface, int* fsufa, const int* ifst,
                  const int* ie, const int* ifold, const int* ifnew, int* ierro);
/* geodv: the smallest over the boundary edges (caved(1, i) > 0, ends other than ipoi1) of the
   dot products between the new triangle (a, b, ipoi1) and, at each of its vertices, the stored
   normal of a surface point (kind 2) or the old triangle's normal, capped at 1 (cavdv(i) per
   edge); -1 for a degenerate new triangle. */
void srfcavgeo(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* npoin, const int* nboun, const int* nface, const double* coord,
               const int* lpoib, const int* bconi, const double* bconr, const int* bface,
               const int* fsufa, const int* lfasu, const int* ipoi1, const int* nfsup,
               const int* nedge, const int* fasup, const int* caved, double* cavdv, double* geodv);

#ifdef __cplusplus
}
#endif
