// The boundary-layer front that frontal generation grows from: the wall body's layer points,
// one entry per normal. Kernel routines, every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The wall body of the surfaces with blref 1 and its normals (kr_blsrcinit, which also imposes
   the layer metric on met and metbk), then for each layer point its k normals appended to the
   front as k entries lpfro = the point, lpnor = the normal index, in record order. Prints
   " kr_blfrontbdy ", npfro, " npoin = ", npoin at entry and end. Entries that would pass mpfro
   (the room of lpfro and lpnor) are refused whole after the message, the front as it was.
   rface and conpo are not read. */
void kr_blfrontbdy(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* npoin,
                   int* nboun, int* nface, int* nelem, double* coord, int* bconi, double* bconr,
                   double* met, int* bface, int* fsufa, int* lfasu, const double* rface,
                   int* intmat, int* esuel, int* nsurf, int* blref, int* ndomn, int* tagvol,
                   int* lpoib, int* colpoi, int* coltet, int* mark, int* pmark, int* tmark,
                   int* fmark, const int* nlayer, double* sizlay, const int* mpfro, int* npfro,
                   int* lpfro, const int* conpo, const int* mlnor, int* nlnor, double* blnor,
                   int* lpnor, int* iback, int* npobk, int* nelbk, int* nfabk, double* coobk,
                   double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                   int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk);

/* The boundary-layer front of the surfaces that carry a layer (kr_setblref of bsurf): the
   iopt(41) layer heights (getlaysiz), then kr_blfrontbdy with room mpoin; npfro and lpfro are
   kept, the normals dropped. mark advances. A layer count outside 1..1024 or a front beyond
   mpoin entries is refused after its message with imem = 1. Of kr_cart3d's arguments it reads
   the option block, the mesh and its boundary, nsurf, bsurf, ndomn, tagvol, the stamps, met,
   colpoi, coltet and the background mesh. */
void kr_cart3dbl(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* niopt, int* iiopt,
                 double* diopt, const int* isopt, const double* dsopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                 int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                 int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* velem, double* qelem, double* helem, double* aface, double* qface,
                 int* nsurf, int* bsurf, const int* fxsurf, int* ndomn, int* tagvol, int* icrit,
                 const double* htar2, const int* iblmet, int* colpoi, int* coltet, int* conel,
                 int* lgerm, int* conpo, int* npfro, int* lpfro, int* nefro, int* lefro, int* nfree,
                 int* lfree, const int* medge, int* inpoed, int* lelon, double* velon, int* lhelp,
                 const int* npoci, const int* npocr, const int* mocta, int* nocta, int* locta,
                 double* rocta, int* iback, int* npobk, int* nelbk, int* nfabk, double* coobk,
                 double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                 int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* nins, int* nop,
                 int* nrej, const int* merror, int* inser, int* imem);

#ifdef __cplusplus
}
#endif
