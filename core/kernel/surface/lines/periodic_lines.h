// Periodic conditions between two boundary lines or surfaces (first reference the master,
// second the slave): the rigid map from one side to the other (type 1 translation by t, type 2
// rotation about a centre by a rotation vector), its orientation for a line pair, and the slave
// line rebuilt from the images of its remeshed master's points. Kernel routines, arguments by
// address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* coorp = the image of coord(3) from side isur of the condition (psrfi(3), psrfr(6)); the
   second side gets the inverse map. ierro 1 (with a message) for a side or a type the condition
   does not have. */
void periocrd(const int* npsfi, const int* npsfr, const int* psrfi, const double* psrfr,
              const int* isur, const double* coord, double* coorp, int* ierro);
/* Swaps plini(1:2) when the map applied from side iline sends the first master point farther
   from the slave line's ends than the opposite map does. npoin is not read. */
void kr_orienperio(const int* ndimn, const int* npoin, const double* coord, const int* iline,
                   const int* nlinp, const int* linep, const int* nlipp, const int* linpp,
                   const int* nplni, const int* nplnr, int* plini, const double* plinr, int* ierro);
/* The slave line linep rebuilt as linea from the images of the master points linpp: slave ends,
   old slave points the images fall on, new points otherwise. ierro 0; 1 on a capacity failure
   or a map that cannot be applied; 2 when an image cannot be placed on the slave line (the
   caller abandons the line). */
void kr_sublineper(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* mpoin, const int* mboun, int* npoin, int* nboun, const int* nface,
                   const int* nedge, double* coord, int* base, int* lgerm, int* lpoib, int* bconi,
                   double* bconr, double* met, double* metsrf, double* metlin, int* colpoi,
                   int* gerbk, const int* inpoed, int* mark, int* pmark, int* emark, int* nnewp,
                   const int* nlinp, const int* linep, const int* iclos, const double* lenlin,
                   const int* ref, const int* mlinp, int* nlina, int* linea, int* lposp,
                   const int* ispli, const int* npasp, const int* npoli, const double* splin,
                   int* iback, const int* npoib, const int* nboub, const int* nfacb,
                   const int* nedgb, const int* np2ed, const double* coorb, const int* bfacb,
                   const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                   const int* hp2ed, const int* lp2ed, const int* lpobb, const int* bboni,
                   const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                   const int* fbasb, const int* npobk, const int* nfabk, const double* coobk,
                   const double* metbk, const int* bfabk, const int* fsubk, const int* lfabk,
                   const double* rfabk, int* marbk, int* fmrbk, const int* nref, const int* lref,
                   const int* ilgerm, const int* iegerm, const int* nplni, const int* nplnr,
                   int* plini, const double* plinr, const int* nlipp, const int* linpp, int* ierro);
/* Entries without effect. */
void kr_getlineperiocdt(void);
void kr_storelineperiocdt(void);
void kr_steperiocrd(void);

#ifdef __cplusplus
}
#endif
