// Columns of a boundary layer built inside an existing mesh along the normals of its layer
// points: from each column top the best-aligned edge gives the next point (where it stands,
// moved onto the normal, or cut at the target height), else an edge is forced. Kernel routines,
// every argument by address, arrays 1-based and column-major. A link refused after a change ends
// the run (code 8); nothing is read from standard input, and the pass dumps "edgbl.meshb" and
// "distmov.meshb" are written only under the kernel's debug flag.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The first point above each layer point, in 3 passes. ierro: what the last operation left. */
void blalign(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
             const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
             const int* nnmet, const int* mpoin, const int* melem, const int* mface,
             const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
             int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
             const int* npoli, const int* nstol, const int* nline, const int* nstos,
             const int* nsurf, const int* llin1, const int* llin2, const int* lsur1,
             const int* lsur2, const int* bsurf, int* lpoib, int* base, int* fbase, int* lpoin,
             int* pmark, int* tmark, int* fmark, int* mark, double* field, double* metfd,
             double* velem, double* qelem, double* aface, double* qface, int* colpoi, int* coltet,
             const double* sizlay, double* dispw, double* grapw, double* met, const int* mldat,
             const int* mplay, const int* mlnor, const int* mfaco, int* nplay, int* nlnor,
             int* nfaco, int* bldat, double* blnor, int* blcob, int* bfaco, int* blnxt, int* blprv,
             double* blsiz, int* nfabo, int* bfabo, const int* nblref, const int* blref,
             const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
             int* ierro);

/* Every column extended from its top, one point per pass over 6 passes, while the top stays
   within blsiz of its layer point. */
void blalign2(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
              const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* nnmet, const int* mpoin, const int* melem, const int* mface,
              const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
              int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
              double* bconr, const int* npoli, const int* nstol, const int* nline, const int* nstos,
              const int* nsurf, const int* llin1, const int* llin2, const int* lsur1,
              const int* lsur2, const int* bsurf, int* lpoib, int* base, int* fbase, int* lpoin,
              int* pmark, int* tmark, int* fmark, int* mark, double* field, double* metfd,
              double* velem, double* qelem, double* aface, double* qface, int* colpoi, int* coltet,
              const double* sizlay, double* dispw, double* grapw, double* met, const int* mldat,
              const int* mplay, const int* mlnor, const int* mfaco, int* nplay, int* nlnor,
              int* nfaco, int* bldat, double* blnor, int* blcob, int* bfaco, int* blnxt, int* blprv,
              double* blsiz, int* nfabo, int* bfabo, const int* nblref, const int* blref,
              const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
              int* ierro);

/* The edges around ip (far vertex pedge, boundary flag pedfr, a tetrahedron eledg; at most
   mpedg) and the two best aligned with normal inor among those of its kind (pedfr 0 for a
   volume normal, else not 0): far vertex, list position, length, defect |1 - cos| and
   tetrahedron, 0 (defect 1e30) when empty. More than mpedg edges ends the run (code 2). */
void seledg(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
            const int* nnmet, const int* mpoin, const int* melem, const int* mface,
            const int* mboun, const int* npoin, const int* nelem, const int* nface,
            const int* nboun, const double* coord, const int* intmat, const int* esuel,
            const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
            const double* bconr, const int* lpoib, const int* base, const int* lpoin, int* pmark,
            int* tmark, int* fmark, int* mark, const double* velem, const double* qelem,
            const double* aface, const double* qface, const int* colpoi, const int* coltet,
            const double* sizlay, const double* dispw, const double* grapw, const double* met,
            const int* mldat, const int* mplay, const int* mlnor, const int* mfaco,
            const int* nplay, const int* nlnor, const int* nfaco, const int* bldat,
            const double* blnor, const int* blcob, const int* bfaco, const int* blnxt,
            const int* blprv, const int* nfabo, const int* bfabo, const int* nblref,
            const int* blref, const int* iv, const int* ip, const int* inor, const int* mpedg,
            int* npedg, int* pedge, int* pedfr, int* eledg, int* ismin, int* iedmin, double* nrmmin,
            double* lmin, int* iemin, int* ismin0, int* iedmin0, double* nrmmin0, double* lmin0,
            int* iemin0, const int* medge, const int* ledge, const int* ledg1, const int* ledg2);

/* Prints where ip stands in the columns: in none ("none" when a column point's normal is not
   in its record), a layer point and its normals, or a column point and its layer point. */
void blinfo(const int* nldat, const int* nplay, const int* npoin, const int* bldat,
            const int* blprv, const int* blnxt, const int* ip);

#ifdef __cplusplus
}
#endif
