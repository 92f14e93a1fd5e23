// Prisms stood on the wall faces of a layer from the normals of their vertices: the choice of
// normal at a vertex with several, the layer points found or created along them, and the repair
// of an invalid prism by the one upper-edge merge that is best by planarity and by area. Slots as
// in the prism checks: 1-3 the face's vertices 1, 3, 2, top k+3 over slot k. blcob row 2 holds
// the layer point made along a normal (0 while none exists). Kernel routines: every argument by
// address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* dev(1), air(1): |1 - N(1,2,3).N(1,3,4)| and the two areas of the split along 1-3; dev(2),
   air(2): the same along 2-4. */
void qualquad(const int* ndimn, const int* npoin, const double* coord, const int* quad,
              double* dev, double* air);
/* Among the normals of wall point ip (its bldat column), the one whose layer point (or unit step
   when none exists) stands closest to one step above the face plane (rface: the face's normal);
   inbl its rank, ibpt its layer point. None with 0 < d < 2 ends the run (code 4). */
void selecnorm(const int* iopt, const int* npoin, const int* mldat, const int* nlcob,
               const int* nlnor, const int* ip, const int* bldat, const int* blcob,
               const double* blnor, const double* blsiz, const double* coord, const double* rface,
               int* inbl, int* inor, int* ibpt);
/* The prism of face ifa from existing layer points; ierro 1 (and nothing else) when a vertex has
   no usable normal, ierro untouched otherwise. */
void getfaprism(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const int* nedge, const double* coord, const int* bface, const int* fsufa,
                const int* esufa, const int* lfasu, const double* rface, const int* inpoed,
                const int* ledge, const double* vedge, const int* lpoib, const int* lpoin,
                const int* iopt, const int* ifa, const int* mldat, const int* nlcob,
                const int* nplay, const int* nlnor, const int* bldat, const int* blprv,
                const int* blnxt, const double* blnor, const double* blsiz, const int* blcob,
                int* inbl, int* inor, int* ibpt, int* prism, int* ierro);
/* The prism of face ifa with its missing layer points created (npoin grows; mpoin below npoin
   + 3 ends the run with code 2), tested and repaired by chkprism3. */
void bestprism(const int* ndimn, const int* nnode, const int* mpoin, int* npoin,
               const int* nface, const int* nedge, double* coord, const int* bface,
               const int* fsufa, const int* esufa, const int* lfasu, const double* rface,
               const int* inpoed, const int* ledge, const double* vedge, int* lpoib, int* lpoin,
               int* iopt, const int* ifa, const int* mldat, const int* nlcob, const int* nplay,
               const int* nlnor, const int* bldat, const int* blprv, const int* blnxt,
               const double* blnor, const double* blsiz, const int* blcob, const int* mpris,
               const int* npris, const int* blpris, int* inbl, int* inor, int* ibpt, int* prism,
               int* ierro);
/* A valid prism is kept; otherwise the six merges of a created (free) upper point onto another
   are tried and the one best by both planarity and area difference of the pyramid base is
   taken; ierro 1 when there is no such merge. */
void chkprism3(const int* iopt, const int* ndimn, const int* nnode, const int* npoin,
               const int* nface, const int* nplay, const int* mldat, const int* nlcob,
               const int* nlnor, const double* coord, const int* bface, const int* ifa,
               const int* bldat, const double* blnor, const double* blsiz, const int* blcob,
               const int* inbl, const int* inor, int* ibpt, const int* free, int* prism,
               int* ierro);
/* bestprism over a fixed list of faces (those beyond nface skipped), each accepted prism
   recorded in blpris and its points in blcob; a full blpris ends the run with code 2. */
void buildprism(const int* ndimn, const int* nnode, const int* mpoin, int* npoin,
                const int* nface, const int* nelem, const int* nedge, double* coord,
                const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                const int* esufa, const int* lfasu, const int* inpoed, const int* ledge,
                const double* vedge, const int* nsurf, const int* blref, const double* blsrf,
                int* lpoib, int* lpoin, int* base, int* fbase, int* mark, int* pmark, int* tmark,
                int* fmark, const int* mldat, const int* nlcob, const int* nplay,
                const int* nlnor, const int* bldat, const int* blprv, const int* blnxt,
                const double* blnor, const double* blsiz, int* blcob, const double* rface,
                const int* mpris, int* npris, int* blpris);

#ifdef __cplusplus
}
#endif
