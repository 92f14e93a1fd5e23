// Lines taken out of the ridge-edge array inpoed(4, nedge) (see line_topology.h), one at a
// time from any of its edges, following the positive links only: as ordered point lists, as a
// line reference written into the mesh record's edge hash, or as a total metric length.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The points of the line through edge ie into linep (the first mlinp of them; nlinp is the
   full count), its edges stamped with mark in ledge; iclos = 1 for a closed line, whose first
   point is not repeated. */
void kr_getline(const int* nedge, const int* inpoed, const int* mark, int* ledge, const int* ie,
                const int* mlinp, int* nlinp, int* linep, int* iclos);
/* The same without stamps (safe on worker threads with their own arrays). */
void kr_getlinenm(const int* nedge, const int* inpoed, const int* ie, const int* mlinp, int* nlinp,
                  int* linep, int* iclos);
/* The same with a germ edge per point in lgerm, the first point repeated at the end of a
   closed line, and a message for every point beyond mlinp. */
void kr_getline2(const int* npoin, const int* nedge, const int* inpoed, const int* mark, int* ledge,
                 const int* ie, const int* mlinp, int* nlinp, int* linep, int* lgerm, int* iclos);
/* Gives every edge of the line through ie the reference iref in the edge hash of izor, and
   stamps it with mark in ledge. */
void kr_markline(int64_t* izor, const int* nedge, const int* inpoed, const int* mark, int* ledge,
                 const int* ie, int* iclos, const int* iref);
/* len = the metric length of all edges of inpoed (logarithmic mean of the end metrics). */
void kr_lenline(const int* ndimn, const int* nedge, const int* npoin, const double* coord,
                const double* met, const int* inpoed, double* len);
/* Among the faces fasup(1:nfsup) around a point (its place ilsup in each), the first edge at
   the point between surfaces iref1 and iref2 that does not lead back to iplst. */
void lookedge(const int* nnode, const int* nface, const int* bface, const int* fsufa,
              const int* lfasu, const int* nfsup, const int* fasup, const int* ilsup,
              const int* iplst, const int* iref1, const int* iref2, int* is1, int* is2, int* iface,
              int* ierro);
/* base of the vertices of the new tetrahedra nele0+1..nelem, fbase of those of the new faces. */
void updatefbase(const int* nnode, const int* npoin, const int* nboun, const int* nele0,
                 const int* nelem, const int* nfac0, const int* nface, int* base, int* fbase,
                 const int* intmat, const int* coltet, const int* bface);

#ifdef __cplusplus
}
#endif
