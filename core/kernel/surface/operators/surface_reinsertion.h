// Two diagnostic tools of the surface passes: the re-insertion of the vertices of the worst
// faces of one surface, demanding that the faces around them get better, and the report of
// degenerate boundary triangles. Neither pauses nor reads standard input.
//
// Kernel routines, every argument by address, arrays 1-based; the background-surface group
// (npoib .. bhacb) is that of geometry_normals.h.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Over the live faces of the front lefro(1:nefro) (compacted first) of quality qface above
   10/0.28867513459481287 or with a vertex of conpo 0, worst first: re-inserts a vertex of the
   face, in the order 1, 2, 3, into its own surface cavity (delselfa from the face, with the
   approximation target dopt(84)) when that cavity holds the face and one of its neighbours,
   through the caller's cavity-operator record with the worst accepted new face at 0.97 qface
   and conpo as the point colours. Each face treated is printed. A re-insertion adds 1 to nins,
   appends the new faces of surface isurf to the front (compacted when short) as the base of their
   vertices, and queues those of them that are bad when the cavity had more than two faces. A
   refusal counts in inser(code) when 1 <= code <= merror. Prints nins and "  points inserted ";
   the face-quality limit of the record is -1 on return, icrit 1, nop, nrej and icomp 0. A full
   face heap (mface entries) ends the run with the buffer code. imem is the operator's; the
   removal stops at imem = 1, or when the front cannot take the new faces. */
void optsrfpoin0(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* niopt, int* iiopt,
                 double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* mpoin, const int* melem, const int* mface,
                 const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                 int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                 double* bconr, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* met, double* metsrf, double* velem, double* qelem,
                 double* helem, double* aface, double* qface, const int* nsurf, const int* fxsurf,
                 const int* isurf, int* icrit, const double* htar2, const int* iblmet, int* conpo,
                 int* coltet, int* lgerm, int* nefro, int* lefro, int* nfree, int* lfree,
                 const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                 const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                 const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb,
                 const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                 int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                 const int* inpohb, const int* bhacb, int* nins, int* nop, int* nrej,
                 const int* merror, int* inser, int* memspa, int* icomp, int* imem);

/* Reports each live boundary face whose normal is degenerate (gnorfaeps): " invalid edge in
   triangle " and the face, then its vertices (" bface "), neighbours (" fsufa "), boundary kinds
   (" lpoib ", -1 for a point without boundary record), the lengths of its edges (1,2), (2,3),
   (3,1) (" dist ") and (P2 - P1).(P3 - P1) (" dot "). Changes nothing. */
void remnulledg(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, const int* npoin,
                const int* nelem, const int* nface, const int* nboun, const double* coord,
                const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                const int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                const int* base, const int* lpoin, const int* pmark, const int* tmark,
                const int* fmark, const int* mark, const double* met, const double* velem,
                const double* qelem, const double* helem, const double* aface, const double* qface,
                const int* nsurf, const int* fxsurf);

#ifdef __cplusplus
}
#endif
