// Frontal proposal of the new vertices of one surface: from each front vertex, steps of one unit
// of metric length along the principal directions of the metric in its tangent plane, forwards
// and backwards, each candidate projected onto the background geometry, its distance to the
// vertex it came from (its germ) corrected to within 10 % of one, and kept when the point filter
// finds no point closer than its threshold. A kept point is a new vertex (without element) and a
// front vertex in turn. Directions wait in a min-heap on their physical step length, so the
// finest are treated first.
//
// Kernel routines, every argument by address, arrays 1-based. Heap entries: lhdir(k) the vertex,
// rhdir(1:7, k) = (step h, unit direction, normal the direction was built in); the variant with
// a priority apart from the step holds rhdir(1:8, k) = (key, direction, normal, step).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Pushes (inewd, rnewd(1:7)); an entry equal to its parent rises above it. ierro 1, nothing
   changed, when nhdir = mhdir. */
void adhedir(const int* mhdir, int* nhdir, const int* inewd, const double* rnewd, int* lhdir,
             double* rhdir, int* ierro);
/* The same for entries of 8 reals. */
void adhedir_varsel(const int* mhdir, int* nhdir, const int* inewd, const double* rnewd, int* lhdir,
                    double* rhdir, int* ierro);
/* Removes the entry at position ipore (7 reals; the left child wins ties). mhdir is not read. */
void rehdir(const int* mhdir, int* nhdir, const int* ipore, int* lhdir, double* rhdir);

/* Pushes the directions of vertex ip built from met(1:6) in the plane normal to norm: the
   eigenvector of the smaller tangential size first (of the smaller eigenvalue when the sizes are
   within 5 %), then the other (icart != 0) or the two hexagonal diagonals (icart = 0).
   mratio(1:2): the anisotropy ratios of met and metsrf. dirpo is not read. ierro 1 for a
   degenerate normal (nothing pushed) or a full heap (the rest not pushed). */
void adddirlist(const int* icart, const int* ip, const double* norm, const double* met,
                const double* metsrf, const double* dirpo, const int* mhdir, int* nhdir,
                double* rhdir, int* lhdir, double* mratio, int* ierro);

/* The frontal generator of surface isurf from the front lpfro(1:npfro) (see above). Created
   vertices npoin+1..: coordinates, metrics, boundary records (kind 2), lgerm, gerbk, conpo
   (germ's + 1), pmark = colpoi = 0, and lorder/qorder in creation order. inpoed(4, medg2)
   records (germ, closest filter point) per filter test and (germ, vertex) per creation while
   there is room; negra counts them. imem 1 when mpoin or mboun ran out (the vertices made so far
   kept). Only iopt(96) is read from the option block. */
void kr_poifrontalsrf(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                      int* nconi, int* nconr, int* mpoin, int* mboun, int* npoin, int* nelem,
                      int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                      int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                      int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                      double* metsrf, double* velem, double* qelem, double* helem, double* aface,
                      double* qface, int* iblmet, int* colpoi, int* coltet, int* isurf, int* lgerm,
                      int* npfro, int* lpfro, int* conpo, int* mhdir, int* lhdir, double* rhdir,
                      int* lorder, double* qorder, int* medg2, int* negra, int* inpoed, int* npoci,
                      int* npocr, int* mocta, int* nocta, int* locta, double* rocta, int* iback,
                      int* npoib, int* nboub, int* nfacb, double* coorb, double* metbb, int* bfacb,
                      int* lfasb, int* fsufb, double* rfacb, int* lpobb, int* bboni, double* bbonr,
                      int* markb, int* pmarb, int* fmarb, int* fbasb, int* npobk, int* nbobk,
                      int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk,
                      double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                      int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* disbk,
                      double* dirbk, int* imem);

/* kr_poifrontalsrf without the germ-link record: the same vertices in the same order. */
void kr_poifrontalsrfp2(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                        int* nconi, int* nconr, int* mpoin, int* mboun, int* npoin, int* nelem,
                        int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                        int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                        int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                        double* metsrf, double* velem, double* qelem, double* helem, double* aface,
                        double* qface, int* iblmet, int* colpoi, int* coltet, int* isurf,
                        int* lgerm, int* npfro, int* lpfro, int* conpo, int* mhdir, int* lhdir,
                        double* rhdir, int* lorder, double* qorder, int* npoci, int* npocr,
                        int* mocta, int* nocta, int* locta, double* rocta, int* iback, int* npoib,
                        int* nboub, int* nfacb, double* coorb, double* metbb, int* bfacb,
                        int* lfasb, int* fsufb, double* rfacb, int* lpobb, int* bboni,
                        double* bbonr, int* markb, int* pmarb, int* fmarb, int* fbasb, int* npobk,
                        int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk,
                        double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk,
                        int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk,
                        int* fmrbk, double* disbk, double* dirbk, int* imem);

/* adddirlist for entries of 8 reals (key, direction, normal, step): directions from the more
   anisotropic of met and metsrf, sizes in met. opt 0: keys are the steps; 1: a direction with
   cos^2 <= 0.99 to pridir waits (key + 100000); 2 and 3: pridir and norm x pridir first
   (unnormalised), keys h + hger and 2 (hort + hger) (2) or the reverse weighting (3). Every
   push is traced. */
void adddirlist_varsel(const int* icart, const int* ip, const double* norm, const double* met,
                       const double* metsrf, const double* dirpo, const int* mhdir, int* nhdir,
                       double* rhdir, int* lhdir, double* mratio, int* ierro, const double* hger,
                       const double* pridir, const int* opt);

/* The variant of kr_poifrontalsrfp2 that grows only the first ring around the front (created
   vertices propose nothing), ordering the front's directions (opt 0, principal direction the
   wall direction dirbk of the vertex) in an 8-real heap whose step is rhdir(8, .). Traced on
   standard output; the diagnostic meshes point_fr0.meshb, point_fr.meshb/.solb are written only
   at verbosity iopt(71) >= 2. */
void kr_poifrontalsrf_varsel(
    int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi,
    int* nconr, int* mpoin, int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
    double* bconr, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
    double* met, double* metsrf, double* velem, double* qelem, double* helem, double* aface,
    double* qface, int* iblmet, int* colpoi, int* coltet, int* isurf, int* lgerm, int* npfro,
    int* lpfro, int* conpo, int* mhdir, int* lhdir, double* rhdir, int* lorder, double* qorder,
    int* npoci, int* npocr, int* mocta, int* nocta, int* locta, double* rocta, int* iback,
    int* npoib, int* nboub, int* nfacb, double* coorb, double* metbb, int* bfacb, int* lfasb,
    int* fsufb, double* rfacb, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
    int* fmarb, int* fbasb, int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk,
    int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk,
    int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
    double* disbk, double* dirbk, int* imem);

#ifdef __cplusplus
}
#endif
