// Filters of a candidate boundary point ipins (coord and met already stored, not yet in the
// mesh): it must keep a metric distance from the ridge edges near it and from the vertices
// around its cavity, or it would make a very short edge or a sliver face. Each sets insert to 1
// on entry and to 0 on a rejection; none changes the mesh.
//
// Kernel routines, every argument by address, arrays 1-based; logicals are 4-byte integers.
// A ridge edge is one the mesh record's boundary-edge hash holds with a non-zero type. Distances
// to an edge are metric lengths from the closest point of the edge (the metric there
// interpolated from the ends) to the candidate; lengths use the logarithmic law.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The ridge edges of face ifclo (and, when the edge opposite the smallest weight of fbary is not
   a ridge, of the face across it): rejects at metric distance <= 0.71 or Euclidean distance
   <= 1e-15. */
void testonedbdry(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                  const int* nface, const double* coord, const double* met, const int* bface,
                  const int* fsufa, const int* ipins, const int* ifclo, const double* fbary,
                  int* insert);
/* The same over the ridge edges of the faces lfachk(1:nfachk) (entries <= 0 ignored), edges at
   ipins excepted. */
void testonedbdrylst(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                     const int* nface, const double* coord, const double* met, const int* bface,
                     const int* fsufa, const int* ipins, const int* nfachk, const int* lfachk,
                     int* insert);
/* The single edge(1:2), ridge or not: rejects at metric distance <= lentar or Euclidean distance
   <= 1e-15. */
void testonedbdryface(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                      const double* coord, const double* met, const double* lentar,
                      const int* ipins, const int* edge, int* insert);
/* The contour edges of the face set lfachk(1:nfachk): rejects at metric distance <= 0.7. */
void testlenbdry(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* npoin, const int* nboun, const int* nface, const double* coord,
                 const double* met, const int* lpoib, const int* bconi, const int* bface,
                 const int* fsufa, int* mark, int* fmark, const int* ipins, const int* nfachk,
                 const int* lfachk, int* insert);
/* Every contour vertex of the face set (edges at ipins excepted) is measured once: a metric
   length below 0.71 rejects; all are measured (and stamped in pmark) whatever happens. */
void filterlen(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
               const int* npoin, const int* nboun, const int* nface, const double* coord,
               const double* met, const int* lpoib, const int* bconi, const int* bface,
               const int* fsufa, int* mark, int* pmark, int* fmark, const int* ipins,
               const int* nfachk, const int* lfachk, int* insert);
/* filterlen, listing the measured vertices in levoi(1:nevoi) up to mevoi of them. */
void filterlenvoi(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                  const int* npoin, const int* nboun, const int* nface, const double* coord,
                  const double* met, const int* lpoib, const int* bconi, const int* bface,
                  const int* fsufa, int* mark, int* pmark, int* fmark, const int* ipins,
                  const int* nfachk, const int* lfachk, const int* mevoi, int* nevoi, int* levoi,
                  int* insert);
/* The end points of the segments linep(2, 1:nline): the first at metric length below 0.4
   rejects. mark, pmark and fmark are not used. */
void filterlenlin(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                  const int* npoin, const int* nboun, const int* nface, const double* coord,
                  const double* met, const int* lpoib, const int* bconi, const int* bface,
                  const int* fsufa, int* mark, int* pmark, int* fmark, const int* ipins,
                  const int* nline, const int* linep, int* insert);

#ifdef __cplusplus
}
#endif
