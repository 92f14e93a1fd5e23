// The interface faces of a layer around one front point with several normals: gathered from
// its ball, linked across their edges, each given the normal that sees it best; the cavity of
// one normal from its faces; the point and face links and the colours after an insertion.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void blinterface(const int* ilayer, const int* ndimn, const int* nnode, const int* npoin,
                 const int* nelem, const int* nface, const int* nsurf, const double* coord,
                 const int* bface, const int* fsufa, const int* lfasu, const int* blref,
                 const int* intmat, const int* esuel, const int* coltet, const int* colfac,
                 const int* colpoi, int* mark, int* pmark, int* fmark, int* tmark, const int* ip,
                 const int* iebas, const int* nmuln, const int* lmuln, const int* nlnor,
                 const double* blnor, const int* mesup, int* nesup, int* elsup, int* ilsup,
                 const int* mitfa, int* nitfa, int* itfac, int* itsup, int* itmrk, int* itlnk,
                 double* itnor, double* itdot);
/* insert = 1 with the cavity of normal inor in elsup/nesup; 0 (with a message) when the
   cavity does not fit in mesup. */
void blassignface(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                  const int* nelem, const double* coord, const int* bface, const int* fsufa,
                  const int* lfasu, const int* intmat, const int* esuel, const int* base, int* mark,
                  int* pmark, int* fmark, int* tmark, const int* ip, const int* inor,
                  const double* blnor, const int* nitfa, const int* itfac, const int* itsup,
                  const int* itmrk, const int* itlnk, const double* itnor, const double* itdot,
                  const int* mesup, int* nesup, int* elsup, int* ilsup, int* insert);
void updatebasemulti(const int* ilayer, const int* iblnd, const int* nnode, const int* npoin,
                     const int* nboun, const int* nele0, const int* nelem, const int* nfac0,
                     const int* nface, const int* ip, const int* inor, const int* nitfa,
                     const int* itfac, const int* itlnk, const int* colpoi, const int* blprv,
                     const int* blnxt, const int* lpoib, int* base, int* fbase, const int* intmat,
                     const int* esuel, int* coltet, const int* bface, int* colfac, const int* nfabo,
                     const int* bfabo, int* mark, int* pmark, int* tmark, const int* mesup,
                     int* nesup, int* elsup, int* ilsup);
/* The same links, then the layer colour for the new tetrahedra around ip that stand on three
   older vertices (with the rest of their column) or close a column from above. */
void updatebasemono(const int* ilayer, const int* iblnd, const int* nnode, const int* npoin,
                    const int* nboun, const int* nele0, const int* nelem, const int* nfac0,
                    const int* nface, const int* ip, const int* mnor, const int* colpoi,
                    const int* blprv, const int* blnxt, const int* lpoib, int* base, int* fbase,
                    const int* intmat, const int* esuel, int* coltet, const int* bface, int* colfac,
                    int* mark, int* pmark, int* tmark, const int* mesup, int* nesup, int* elsup,
                    int* ilsup);
void prtbase(const int* nnode, const int* nelem, const int* intmat, const int* ie, const int* ip);

#ifdef __cplusplus
}
#endif
