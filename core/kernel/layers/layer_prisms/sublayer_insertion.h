// A boundary layer given as prism records stacked on the wall, glued into the tetrahedral mesh:
// the records split into tetrahedra (colour 1), matched through the face hash table with each
// other, with the wall faces and with the faces through which the mesh meets the layer; the
// faces left open become boundary faces, the surface links and the boundary numbering are
// rebuilt. Kernel routine: every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Fatal: no hash table (2), a full table, melem, mface or mboun (2), a broken hash entry or a
   tetrahedron the check refuses (8). Faces of colour above 1 on layer surfaces are deleted;
   every boundary point is renumbered with kind 2. */
void inssublay(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int* nnmet,
               const int* mpoin, const int* melem, const int* mface, const int* mboun,
               const int* npoin, int* nelem, int* nface, int* nboun, const double* coord,
               int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* esufa, int* bconi,
               double* bconr, const int* nsurf, const int* bsurf, const int* blref,
               const int* irefnew, int* lpoib, int* base, int* fbase, int* lpoin, int* pmark,
               int* tmark, int* fmark, int* mark, double* field, double* metfd, double* velem,
               double* qelem, double* aface, double* qface, const int* nfabo, int* nfold,
               int* bfabo, int* fsubo, const int* lfabo, int* lfold, int* lfmid, double* dispw,
               int* facwp, double* gradf, double* hessf, double* met, const int* mldat,
               const int* nlcob, const int* mplay, const int* mlnor, const int* mfaco,
               const int* mpris, const int* nplay, const int* nlnor, const int* nfaco,
               const int* npri0, const int* npris, const int* bldat, double* blnor,
               const int* blcob, int* bfaco, const int* blpris, int* blnxt, const int* blprv,
               double* blsiz, double* blfac, double* rface, int* colpoi, int* coltet, int* colfac,
               const int* nlayer, double* sizlay, const int* ilayer, double* vpoin, double* vpoi1,
               const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
               double* vedge, double* vedg1, const int* mesup, int* esup1, int* esup2,
               double* mettmp);

#ifdef __cplusplus
}
#endif
