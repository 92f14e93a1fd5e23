// Lines between surfaces recovered from the face references alone: the pairs of references
// meeting at a point, whether a point ends a line of a pair, the walk along a line edge by
// edge, and the recovery of every line of a surface or of lines given by their end points.
//
//   bface(nnode, nface) (first entry <= 0: deleted), fsufa(nnode, nface) the face across the
//   edge opposite each vertex (<= 0: an open edge, skipped with a warning), lfasu references.
//   pmark / fmark / mark stamps, advanced by the queries.
//   Line tables: dlin1(4, nline) first and last positions in dlin2, then the smaller and the
//   larger reference; dlin2 the points, line after line (a closed line ends with its start).
// A full fixed list ends the run with the buffer code; a line that cannot be walked, or that
// ends elsewhere than given, or a point whose pairs cannot be listed, with the topology code.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* lref(2, nref) = the distinct pairs (smaller, larger) of references across the edges at
   ipoin (iface a face holding it). ierro 1 when its ball cannot be gathered. */
void depline(const int* nnode, const int* npoin, const int* nface, const int* bface,
             const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
             const int* ipoin, const int* iface, const int* mref, int* nref, int* lref, int* ierro);
/* With iref1, iref2 > 0: ans = 1 when the line of the pair ends at ipoin, 0 when it passes,
   -1 when it misses it (more than two edges of the pair: ierro 1, ans the count). Otherwise
   ans = 1 when three references meet at ipoin. */
void iscorner(const int* nnode, const int* npoin, const int* nface, const int* bface,
              const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
              const int* ipoin, const int* iface, const int* iref1, const int* iref2, int* ans,
              int* ierro);
/* The point after ipoin (coming from ilast) along the line of (iref1, iref2), or along the
   border of iref1 when iref2 <= 0; inexf a face holding the edge; 0 and 0 at the line's end. */
void nextpoint(const int* nnode, const int* npoin, const int* nface, const int* bface,
               const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
               const int* ipoin, const int* ilast, const int* iface, const int* iref1,
               const int* iref2, int* inext, int* inexf, int* ierro);
/* iline(1:nline) = the points of the line of (iref1, iref2) from ipoin (on face iface).
   Named apart from the C library's getline. */
void getlinesurf(const int* nnode, const int* npoin, const int* nface, const int* bface,
                 const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
                 const int* ipoin, const int* iface, const int* iref1, const int* iref2,
                 const int* mline, int* nline, int* iline, int* ierro);
/* Every line of the surface, walked from the points where two pairs or more meet. ndimn,
   coord and medge are not read; ledge(npoin) is a work array. */
void kr_lincad(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const double* coord, const int* bface, const int* fsufa, const int* lfasu, int* mark,
               int* pmark, int* fmark, const int* mboun, const int* mline, int* nline, int* nlin2,
               int* dlin1, int* dlin2, const int* medge, int* ledge, int* ierro);
/* The lines given by dlin1 = (first point, last point, iref1, iref2) walked again on this
   surface; dlin1 and dlin2 become the line tables. */
void kr_lincad2(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const double* coord, const int* bface, const int* fsufa, const int* lfasu,
                int* mark, int* pmark, int* fmark, const int* mboun, const int* nline, int* nlin2,
                int* dlin1, int* dlin2, const int* medge, int* ledge, int* ierro);
/* Kept for callers that still name it: it reads and changes nothing, the recoveries above
   having taken over its work. */
void findline(const int* nface, const int* iface, const int* mstack, const int* nstack,
              const int* stack, const int* fsufa, const int* lfasu, const int* mark,
              const int* fmark, const int* nline, const int* isurf, const int* lmark,
              const int* iline);

#ifdef __cplusplus
}
#endif
