// Full compaction of the kernel mesh: deleted tetrahedra and faces, unreferenced vertices and
// stale boundary records are squeezed out in one forward scan per kind, survivors keep their
// order, and every link is renumbered. Arrays are 1-based and column-major (coord(3, *),
// met(6, *), bconi(nconi, *), bconr(nconr, *), intmat, esuel, bface, fsufa (4, *)); every
// argument by address. A corrupt database ends the run with code 8 (dravik_invalidtopo).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Keeps the vertices of the live tetrahedra (of the live faces when there is no tetrahedron,
   of the typed edges of the edge hash of izor when there is neither), the boundary records of
   kept vertices on a live face or required (bconi(4) < 0), and re-keys the edge hash; ridge
   edges that lose an end are removed from it. lpoin, pmark, lelem, lface: work arrays
   (per vertex, vertex, tetrahedron, face); on return the stamps and maps are 0 over the old
   counts, lpoin the identity and mark = 1; base rebuilt.
   Checks the topology before and after; prints counts when iopt(71) >= 1. */
void cmpmsh4(const int* nopt, const int* iopt, int64_t* izor, const int* ndimn, const int* nnode,
             int* npoin, int* nboun, int* nelem, int* nface, const int* nconi, const int* nconr,
             double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, int* lpoib,
             int* bconi, double* bconr, int* lpoin, int* pmark, int* lelem, int* lface, int* mark,
             int* base, int* colpoi, int* coltet, double* met, double* velem, double* qelem,
             double* helem, double* aface, double* qface, int* ledge, int* gerbk);

/* Earlier forms: the caller keeps vertex ip by lpoin(ip) = ip; a live element on a vertex it
   drops ends the run. No edge hash. `field` is not used. cmpmsh3 moves ledge, dispw and
   usrmet per vertex. Work arrays restarted as by cmpmsh4. */
void cmpmsh(const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem, int* nface,
            const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel, int* bface,
            int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr, int* lpoin, int* lelem,
            int* lface, int* mark, int* base);
void cmpmsh2(const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem, int* nface,
             const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel, int* bface,
             int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr, int* lpoin, int* pmark,
             int* lelem, int* lface, int* mark, int* base, const double* field, double* met);
void cmpmsh3(const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem, int* nface,
             const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel, int* bface,
             int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr, int* colpoi,
             int* coltet, int* lpoin, int* pmark, int* lelem, int* lface, int* mark, int* base,
             const double* field, double* usrmet, double* met, double* dispw, double* velem,
             double* qelem, double* helem, double* aface, double* qface, int* ledge);

#ifdef __cplusplus
}
#endif
