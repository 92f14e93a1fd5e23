// The cavity operator: given a point already placed in coord (with its metric and, on the
// boundary, its boundary record) and an initial cavity of tetrahedra elsup and boundary
// triangles fasup, it grows the cavity until the point sees all of it, rebuilds its surface
// part around the point, and replaces the cavity by the ball of the point, keeping the
// neighbours, the boundary-edge hash and the element measures up to date. On success the new
// tetrahedra are nelem+1.. and the new triangles nface+1.. of the entry counts; old entries
// are deleted in place (first entry 0). A refusal (ierro not 0) leaves the mesh, its measures
// and the edge hash as they were; only the stamps, mark, the cavity lists and the statistics
// move. A reconnection that fails half-way ends the run (code 4).
//
// Kernel routines: arguments by address, arrays 1-based with capacity beside count; niopt,
// iiopt, diopt is the option record of cavity_options.h. istat(1:7) / rstat(1:3) statistics:
// removed boundary, interior and coloured points (1, 2, 7), deleted tetrahedra and faces (3,
// 4), missing tetrahedra or faces when imem = 1 (5, 6); the offending height or qualities of
// codes 9, 30, 31 (rstat 1..3). Work storage is per thread: different meshes may be worked on
// at the same time, one operation per mesh.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An interior point (lpoib(ipoi1) = 0) ignores the face list; no ridge-line list. */
void insmetgen(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
               const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* melem, const int* mpoin, const int* mboun, const int* mface,
               const int* npoin, const int* nboun, int* nelem, int* nface, const double* coord,
               int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, const int* lpoib,
               const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
               const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
               double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark,
               int* mark, const int* nsurf, const int* blref, const int* colpoi, int* coltet,
               const int* colfac, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
               int* nesup, int* elsup, int* imem, const int* nstat, int* istat, double* rstat,
               int* ierro);

/* With the multi-connected case mni (0: removing a non-manifold edge is refused) and the
   ridge-line edges linep(2, mline), nline of them, that the surface step may not star across.
   The face list is kept whatever the point. */
void insmetgen0(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* melem, const int* mpoin, const int* mboun, const int* mface,
                const int* npoin, const int* nboun, int* nelem, int* nface, const double* coord,
                int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, const int* lpoib,
                const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
                const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
                double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark,
                int* mark, const int* nsurf, const int* blref, const int* colpoi, int* coltet,
                const int* colfac, const int* mni, const int* mline, const int* nline,
                const int* linep, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                int* nesup, int* elsup, int* imem, const int* nstat, int* istat, double* rstat,
                int* ierro);

/* The driver itself, with the argument list of insmetgen0. */
void insmetgen00(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                 const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* melem, const int* mpoin, const int* mboun, const int* mface,
                 const int* npoin, const int* nboun, int* nelem, int* nface, const double* coord,
                 int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, const int* lpoib,
                 const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
                 const double* met, const int* ngefa, const int* gefac, double* velem,
                 double* helem, double* qelem, double* aface, double* qface, int* pmark, int* fmark,
                 int* tmark, int* mark, const int* nsurf, const int* blref, const int* colpoi,
                 int* coltet, const int* colfac, const int* mni, const int* mline, const int* nline,
                 const int* linep, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                 int* nesup, int* elsup, int* imem, const int* nstat, int* istat, double* rstat,
                 int* ierro);

#ifdef __cplusplus
}
#endif
