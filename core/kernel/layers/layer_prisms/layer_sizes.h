// Heights blsiz of the boundary-layer normals: maxima from the wall faces, reduction until every
// wall prism is valid, the layer of a height, gradation along edges and smoothing towards a top
// face parallel to its base. The layer arrays follow the builder's layout (bldat rows: 1 the
// front point, 3 the normal count, 4.. the normals; blprv of a base point: +- its record).
// Kernel routines: every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* blsrf(r): the longest edge of the layer faces of reference r (blref(r) = 1); every normal of
   a point of such a face takes it (the face visited last wins); prints the extremes. */
void blsizmax(const int* ihmax, const int* ndimn, const int* nnode, const int* npoin,
              const int* nface, const int* nedge, const double* coord, const int* bface,
              const int* lfasu, const int* fsufa, const int* esufa, const double* rnofa,
              const int* inpoed, const int* ledge, const double* vedge, const int* nsurf,
              const int* bsurf, const int* blref, double* blsrf, const int* mldat,
              const int* nplay, const int* nlnor, const int* bldat, const double* blnor,
              const int* blcob, const int* blnxt, const int* blprv, double* blsiz,
              double* vpoin, int* ledg1, int* ierro);
/* Shrinks the first-normal heights until the prism on every layer face splits into three
   positive tetrahedra; coord(:, npoin+1..npoin+3) is scratch (mpoin < npoin + 3 ends the run
   with code 2). A face no factor down to 1e-6 mends keeps its heights and sets ierro 1. */
void blsizmax2(const int* ihmax, const int* ndimn, const int* nnode, const int* mpoin,
               const int* npoin, const int* nface, const int* nedge, double* coord,
               const int* bface, const int* lfasu, const int* fsufa, const int* esufa,
               const double* rnofa, const int* inpoed, const int* ledge, const double* vedge,
               const int* nsurf, const int* bsurf, const int* blref, const int* mldat,
               const int* nplay, const int* nlnor, const int* bldat, const double* blnor,
               const int* blcob, const int* blnxt, const int* blprv, double* blsiz,
               double* vpoin, int* ledg1, int* ierro);
/* ilay: the layer whose bracket [sizlay(ilay), sizlay(ilay+1)) holds hsize (sizlay ascending);
   ierro 1 with ilay 1 when hsize <= sizlay(1). */
void getblsiz(const int* nlay, const double* sizlay, const double* hsize, int* ilay, int* ierro);
/* ans 1 when hsize lies in the bracket of layer ilay. */
void isinrange(const int* nlay, const double* sizlay, const double* hsize, const int* ilay,
               int* ans);
/* Caps the heights along the edges inpoed(2, nedge) so that neighbours differ by at most
   usrgra (raised by 0.05 every ten passes, at most 51 passes, never above 1.001 sizlay(nlay));
   then places the next-layer points and counts the non-positive tetrahedra after nele0. */
void blgra(const double* usrgra, const int* ndimn, const int* nnode, const int* npoi0,
           const int* nfac0, const int* nele0, const int* nedge, const int* npoin,
           const int* nface, const int* nelem, double* coord, const int* bface, const int* lfasu,
           const int* fsufa, const int* esufa, const int* intmat, const int* esuel,
           double* velem, const int* inpoed, const int* ledge, const double* vedge,
           const int* colpoi, const int* coltet, const int* nsurf, const int* bsurf,
           const int* blref, const int* nlay, const double* sizlay, const int* mldat,
           const int* nlcob, const int* nplay, const int* nlnor, const int* bldat,
           const double* blnor, const int* blcob, const int* blnxt, const int* blprv,
           double* blsiz, int* ierro);
/* hmin lowered to the smallest positive height among the normals of record iv. */
void blmnsiz(const int* nldat, const int* nplay, const int* nlnor, const int* bldat,
             const double* blsiz, const int* iv, double* hmin);
/* The normals of record iv capped at hmax; ncor grows by the number capped. */
void blsesiz(const int* nldat, const int* nplay, const int* nlnor, const int* bldat,
             double* blsiz, const int* iv, const double* hmax, int* ncor);
/* Smooths the first-normal heights towards the plane through each upper point parallel to its
   base face, between max(half the start, the smallest start) and the start; at most 11 steps.
   blsiz(nlnor+1..2 nlnor) are accumulators: mlnor < 2 nlnor gives ierro 1 and no change. */
void blsmoo(const double* usrgra, const int* ndimn, const int* nnode, const int* mpoin,
            const int* mboun, const int* medge, const int* melem, const int* mface,
            const int* npoi0, const int* nfac0, const int* nele0, const int* nedge,
            const int* npoin, const int* nface, const int* nelem, const double* coord,
            const int* lpoib, const int* lpoin, const int* bface, const int* lfasu,
            const int* fsufa, const int* esufa, const double* rface, const int* intmat,
            const int* esuel, const double* velem, const int* inpoed, const int* ledge,
            const double* vedge, int* base, int* mark, int* pmark, int* fmark, int* tmark,
            const int* colpoi, const int* coltet, const int* nsurf, const int* bsurf,
            const int* blref, const int* irefnew, const int* nlay, const double* sizlay,
            const int* mldat, const int* nlcob, const int* nplay, const int* mlnor,
            const int* nlnor, const int* bldat, const double* blnor, const int* blcob,
            const int* blnxt, const int* blprv, double* blsiz, const int* mesup,
            const int* npoi1, int* esup1, int* esup2, const int* mstack, int* stack, int* ledg2,
            double* vpoin, int* ierro);

#ifdef __cplusplus
}
#endif
