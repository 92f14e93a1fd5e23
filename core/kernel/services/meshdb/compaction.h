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

/* cmpmsh4 on a mesh whose faces carry three mid-edge nodes each, bfaho(nnodh, *): vertices
   and nodes of the live faces are kept (beside tetrahedra too) and renumbered, a node keeps no
   boundary record. A live face on a vertex or node that is gone is reported and ends the run
   with code 8 before anything moves. No entry check; helem is not moved. iprt > 0 says so. */
void cmpmsh4_p2(const int* nopt, const int* iopt, int64_t* izor, const int* ndimn, const int* nnode,
                const int* nnodh, int* npoin, int* nboun, int* nelem, int* nface, const int* nconi,
                const int* nconr, double* coord, int* intmat, int* esuel, int* bface, int* bfaho,
                int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr, int* lpoin,
                int* pmark, int* lelem, int* lface, int* mark, int* base, int* colpoi, int* coltet,
                double* met, double* velem, double* qelem, double* helem, double* aface,
                double* qface, int* ledge, int* gerbk, const int* iprt);

/* The line edges of a curved surface: one for each live face on each free or non-manifold
   edge (fsufa(k, f) < 1), in face order, bline(nnoli, medge) its ends and, when nnoeh is 1,
   bliho(1, *) its mid-edge node (0 for straight faces, nnodh 0). ierro 1 for nnoli < 2,
   nnoeh > 1 or nnodh other than 0 and 3 (nothing changed), and when more than medge line
   edges are due (nedge the medge stored). */
void aux_rebuildedgesho(const int* nnode, const int* nnodh, const int* nnoli, const int* nnoeh,
                        const int* nface, const int* bface, const int* bfaho, const int* fsufa,
                        const int* medge, int* nedge, int* bline, int* bliho, int* ierro);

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
