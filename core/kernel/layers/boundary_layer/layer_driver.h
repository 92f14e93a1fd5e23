// The boundary-layer step of the adaptation loop: option checks, body faces, layer-by-layer
// prism growth, the layered mesh written beside the input and the new domains registered.
// Kernel routine, every argument by address; the name's length comes last, by value.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#include "core/kernel/base/common/mesh_view.h"

extern "C" {
#endif

/* Does nothing unless iopt(40) > 0. Then iopt(43) outside 0..2 becomes 0 and iopt(41) outside
   1..100 becomes 100 (with warnings); nsurf > 6000 ends the run with code 2; iopt(64) = 1
   extends the body surfaces by a flood fill from seed surfaces first. No body face: one
   information line and nothing else. nfabo returns the body-face count. */
void kr_blmain(int64_t* izor, const char* inpnam, int* nopt, int* iopt, double* dopt,
               const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* nnmet, const int* mpoin, const int* melem, const int* mface,
               const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
               int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
               double* bconr, int* npoli, int* nstol, int* nline, int* nstos, int* nsurf,
               const int* mdomn, int* ndomn, int* tagvol, int* llin1, int* llin2, int* lsur1,
               int* lsur2, int* bsurf, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
               int* fmark, int* mark, double* field, double* met, double* velem, double* qelem,
               double* helem, double* aface, double* qface, int* nfabo, int* bfabo, int* fsubo,
               double* dispw, int* facwp, double* gradf, double* hessf, double* metfd, int* colpoi,
               int* coltet, double* vpoin, double* vpoi1, const int* medge, int* inpoed, int* ledge,
               int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1, const int* mesup,
               int* esup1, int* esup2, double* mettmp, int* iback, int* npoib, int* nboub,
               int* nfacb, int* nedgb, int* np2ed, double* coorb, int* bfacb, int* lfasb,
               int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed,
               int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb,
               int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci,
               int* npocr, int* nocta, int* locta, double* rocta, double* comin, double* cosca,
               double* ocbox, int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk,
               int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk,
               int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
               int* tmrbk, int* fmrbk, int inpnam_len);

/* The flood fill from the seed surfaces (marks 1..imax): every surface it reaches through
   shared edges, stopping at surfaces marked negative, becomes a body surface (mark 1).
   nfabo/bfabo(1:4, .) return the faces it crossed (vertices, face number); more than mfabo
   faces or mstack stacked faces end the run with code 2. ndimn, npoin and coord are not read. */
void bdyfrface(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const double* coord, const int* bface, const int* fsufa, const int* lfasu, int* mark,
               int* fmark, const int* mfabo, int* nfabo, int* bfabo, const int* nsurf, int* bsurf,
               const int* mstack, int* stack);

/* Exported for completeness; it does nothing. */
void swapbltet(int* npoin, int* nelem, int* intmat, double* coord, int* colpoi, int* coltet);

#ifdef __cplusplus
}

namespace dravik::detail {
// kr_blmain over the view: inpnam(1:inpnam_len) names the input, metfd receives the wall metric.
void grow_layers(MeshView& v, const LinesSurfaces& lines, const char* inpnam, int inpnam_len,
                 double* metfd);
// The step after the layers are grown: the mesh (npoin, nelem, nface rows) and its colours
// written to the input name with ".bl" before its extension, a failed write ending the run with
// code 14; the domains beyond ndom0 registered and their tags cleared.
void finish_layers(MeshView& v, const LinesSurfaces& lines, const char* inpnam, int inpnam_len,
                   int ndom0);
// For the current run only: the layered mesh is not written (a run on a record in memory, whose
// input name is no file of the caller's).
void layered_mesh_stays_in_memory();
// Whether the current run is such a run: its names are stand-ins, not the caller's files.
bool run_in_memory();
}  // namespace dravik::detail
#endif
