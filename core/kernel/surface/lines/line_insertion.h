// A remeshed boundary line carried into the mesh: its new points inserted one by one on the
// current line edge that holds them, then the old points the new line no longer passes through
// collapsed onto a line neighbour, both through the cavity operator; the line-edge table and
// the edge germs follow every operation. Kernel routine, arguments by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Inserts the points of linap(1:nlina) that belong to no face yet and collapses the points of
   linep(1:nlinp) that linap does not keep. inpoed(4, medge) with its per-edge references lrefe,
   types ltype and visit marks emark grows by the split edges. ierro: 1 for a line of fewer than
   two points or a full edge table (checked before a point goes in), else the last operation's
   status. A line of type 2 is left as it is. With idiag >= 2 a refused operation writes the
   surface with the new line to "line-fin.meshb". */
void kr_insline(int64_t* izor, const int* oncad, const double* targeo, const int* niopt, int* iiopt,
                double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                double* bconr, int* lpoib, int* base, int* lgerm, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, const int* nsurf, const int* tagsrf,
                const int* fxsrf, double* met, double* velem, double* helem, double* qelem,
                double* aface, double* qface, int* iblmet, int* colpoi, int* coltet, int* conpo,
                const int* marke, const int* medge, int* nedge, int* inpoed, int* lrefe, int* ltype,
                int* emark, const int* iebas, const int* iref, const int* typ, const int* rdg,
                const int* nlina, int* linap, const int* lposp, const int* nlinp, const int* linep,
                int* iback, const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                const int* np2ed, const double* coorb, const int* bfacb, const int* lfasb,
                const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                const int* hp2ed, const int* lp2ed, const int* lpobb, const int* bboni,
                const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
                const int* bhacb, const int* idiag, int* imem, int* ierro);

#ifdef __cplusplus
}
#endif
