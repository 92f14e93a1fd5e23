// Compaction of the mesh database with every boundary-layer array attached: after points,
// tetrahedra or faces of a forced layer were deleted or merged, the gaps are closed and every
// number renumbered. Kernel routines, every argument by address, 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Points with lpoin(p) = p stay (in order), tetrahedra with intmat(1) != 0, faces with
   bface(1) != 0, boundary records of staying points. Carried with their entity: coord, field,
   met, metfd, grapw, colpoi, dispw; intmat, esuel, velem, qelem, ledge, coltet; lfasu, bface,
   fsufa, aface, qface; bconi, bconr. bfabo(1:3, 1..nfabo) is renumbered. On return lelem, lface
   and pmark are zero, mark is 1, lpoin the identity, lpoib rebuilt, base set, and a report is
   printed. The neighbour database is checked on entry; a failed check, or a staying
   tetrahedron or face on a departing point (printed and replaced by lpoin of that point), ends
   the run with code 8 before anything moves. */
void bl_cmpmsh4(const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem, int* nface,
                const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel,
                int* bface, int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr,
                int* lpoin, int* pmark, int* lelem, int* lface, int* mark, int* base,
                const int* nfabo, int* bfabo, double* dispw, double* grapw, double* met,
                int* colpoi, int* coltet, double* field, double* metfd, double* velem,
                double* qelem, double* aface, double* qface, int* ledge);
/* bl_cmpmsh4 without checks, report or base: bfabo is not read, itet0 follows its
   tetrahedron. A staying tetrahedron or face on a departing point ends the run with code 8
   before anything moves. */
void bl_fastmsh4(const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem, int* nface,
                 const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel,
                 int* bface, int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr,
                 int* lpoin, int* pmark, int* lelem, int* lface, int* mark, int* base,
                 const int* nfabo, int* bfabo, double* dispw, double* grapw, double* met,
                 int* colpoi, int* coltet, double* field, double* metfd, double* velem,
                 double* qelem, double* aface, double* qface, int* ledge, int* itet0);

#ifdef __cplusplus
}
#endif
