// Worst-element blob optimisation: the worst tetrahedra of the tagged domains seed a blob, grown
// by the balls of their interior vertices and cut back to the tagged domains, whose interior
// vertices move together by L-BFGS minimisation of a weighted power of the qualities; and a
// sweep of such blobs from the worst tetrahedron down.
//
// Kernel routines: every argument by address, arrays 1-based, intmat(4, *). The twelve
// background arguments are npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk, esubk, metbk
// (logarithms), gerbk, tmrbk, marbk.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Reads power and gtol from the block (cgnop, cgiop, cgdop) and rewrites gtol for powers -2,
   -1, 2. qunchk: normalised threshold (below 1: 2). nbalo: seeds (0 gives 10; lowered to the
   candidates and returned). avprg, mxprg: relative change of the blob's average and worst
   normalised quality; 0 when nothing moved. ierro: the move's status, or the elimination's. */
void opt_lbfgsworst(int* cgnop, int* cgiop, double* cgdop, const int* nelem, const int* npoin,
                    int* intmat, double* coord, double* met, double* qelem, double* velem,
                    double* helem, int* mark, int* tmark, int* pmark, const int* esuel,
                    const int* lpoib, int* base, const int* ndomn, const int* tagvol,
                    const int* coltet, int* lkeep, int* lfree, const int* meopt, const int* mpopt,
                    int* leopt, int* lpopt, int* opmat, int* neopt, int* npopt, double* x2lin,
                    double* me2lin, double* qu2lin, double* vo2lin, int* gb2lin, double* hop,
                    double* gopt, double* weigh, const int* npobk, const int* nfabk,
                    const int* nelbk, const double* coobk, const int* bfabk, const int* fsubk,
                    const int* intbk, const int* esubk, const double* metbk, int* gerbk, int* tmrbk,
                    int* marbk, int* ledge, int* ledg1, double* vpoin, const int* ncgwk,
                    double* cgwork, const double* qunchk, int* nbalo, double* avprg, double* mxprg,
                    int* ierro);

/* Every alive tetrahedron sorted by quality; blobs of nbaglo seeds (0 gives 10, lowered to the
   count) from the worst down, each moved with power 2 and reported, until every tetrahedron
   has seeded one. avprg and mxprg are not written. */
void opt_lbfgstoptobot(const int* nnode, const int* ndimn, const int* nelem, const int* npoin,
                       int* intmat, double* coord, double* met, double* qelem, double* velem,
                       double* helem, int* mark, int* tmark, int* pmark, const int* esuel,
                       const int* lpoib, int* base, const int* meopt, const int* mpopt, int* leopt,
                       int* lpopt, int* opmat, int* neopt, int* npopt, double* x2lin,
                       double* me2lin, double* qu2lin, double* vo2lin, int* gb2lin, double* hop,
                       double* gopt, double* weigh, const int* npobk, const int* nfabk,
                       const int* nelbk, const double* coobk, const int* bfabk, const int* fsubk,
                       const int* intbk, const int* esubk, const double* metbk, int* gerbk,
                       int* tmrbk, int* marbk, int* ledge, int* ledg1, double* vpoin,
                       const int* ncgwk, double* cgwork, int* nbaglo, double* avprg, double* mxprg,
                       int* ierro);

#ifdef __cplusplus
}
#endif
