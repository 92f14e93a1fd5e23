// Layers of a boundary layer forced into an existing mesh, settled one at a time: the first
// segment of each column is brought to its target height by keeping, merging or cutting, and
// the edges from layer points to constrained points are cut before and after. Kernel routines,
// every argument by address (the argument list of the aligned column drivers), arrays 1-based
// and column-major. Nothing is read from standard input; "dolayer.meshb" is written only under
// the kernel's debug flag.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* One layer in four passes over the layer points' active normals: a first segment within 20 %
   of blsiz is settled (colpoi 2), a shorter one loses its first point to a merge, a longer one
   (beyond 1.2 sizlay) gets a point inserted at blsiz on the normal. Then blcute, and ledg2 of
   each layer point names the first point of its first normal. */
void dolayernew(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* nnmet, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                double* bconr, const int* npoli, const int* nstol, const int* nline,
                const int* nstos, const int* nsurf, const int* llin1, const int* llin2,
                const int* lsur1, const int* lsur2, const int* bsurf, int* lpoib, int* base,
                int* fbase, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                double* field, double* metfd, double* velem, double* qelem, double* aface,
                double* qface, int* colpoi, int* coltet, const double* sizlay, double* dispw,
                double* grapw, double* met, const int* mldat, const int* mplay, const int* mlnor,
                const int* mfaco, int* nplay, int* nlnor, int* nfaco, int* bldat, double* blnor,
                int* blcob, int* bfaco, int* blnxt, int* blprv, double* blsiz, int* nfabo,
                int* bfabo, const int* nblref, const int* blref, const int* medge, int* inpoed,
                int* ledge, int* ledg1, int* ledg2, int* ledg3, int* ierro);

/* Before the layers: edges from a layer point to a free boundary point are halved, those to a
   constrained point (colpoi 1) cut in three; then the mesh is compacted, the columns, links and
   per-point fields renumbered with it. */
void blprep(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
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

/* Edges from a layer point to a constrained point cut at their midpoint, one per layer point
   and pass, in at most 6 passes. */
void blcute(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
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

/* The best record becomes the second best, the candidate (end is, list position ie, defect
   dot, length nrm) the best, its tetrahedron eledg(ie). No comparison is made. */
void blminedg(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* nnmet, const int* mpoin, const int* melem, const int* mface,
              const int* mboun, const int* npoin, const int* nelem, const int* nface,
              const int* nboun, const double* coord, const int* intmat, const int* esuel,
              const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
              const double* bconr, const int* lpoib, const int* base, const int* lpoin,
              const int* pmark, const int* tmark, const int* fmark, const int* mark,
              const int* colpoi, const int* coltet, const double* dispw, const double* grapw,
              const double* met, const int* is, const int* ie, const double* dot, const double* nrm,
              const double* edg, const int* npedg, const int* pedge, const int* pedfr,
              const int* eledg, int* ismin, int* iedmin, double* nrmmin, double* lmin, int* iemin,
              int* ismin0, int* iedmin0, double* nrmmin0, double* lmin0, int* iemin0);

#ifdef __cplusplus
}
#endif
