// Forcing a mesh edge along a layer normal from a column top: a 2-3 face swap that joins the top
// to the vertex behind the face its normal crosses (creafa), or a split of the edge that passes
// closest to the normal (creadg). Either makes the new column point and links it above the top,
// or changes nothing and gives ierro 1. Kernel routines, every argument by address, arrays
// 1-based and column-major; a link refused or an edge missing after a change ends the run
// (code 8).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ip: the column top of layer record iv; inor: the normal (blnor(1:3, inor), a volume normal
   when blcob(inor) = 0). */
void creafa(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
            const int* nnmet, const int* mpoin, const int* melem, const int* mface,
            const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
            int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
            const int* nsurf, const int* bsurf, int* lpoib, int* base, int* fbase, int* lpoin,
            int* pmark, int* tmark, int* fmark, int* mark, double* velem, double* qelem,
            double* aface, double* qface, int* colpoi, int* coltet, double* sizlay, double* field,
            double* metfd, double* dispw, double* grapw, double* met, const int* mldat,
            const int* mplay, const int* mlnor, const int* mfaco, int* nplay, int* nlnor,
            int* nfaco, int* bldat, double* blnor, int* blcob, int* bfaco, int* blnxt, int* blprv,
            int* nfabo, int* bfabo, const int* nblref, const int* blref, const int* iv,
            const int* ip, const int* inor, const int* medge, int* ledge, int* ledg1, int* ledg2,
            int* ierro);

/* The same arguments. A boundary normal splits a boundary edge of the top's surface ball off
   the walls (the new point on that edge); a volume normal an edge of a face opposite the top
   (the new point on the normal line). The new point takes the metrics of the edge's first
   end. */
void creadg(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
            const int* nnmet, const int* mpoin, const int* melem, const int* mface,
            const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
            int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
            const int* nsurf, const int* bsurf, int* lpoib, int* base, int* fbase, int* lpoin,
            int* pmark, int* tmark, int* fmark, int* mark, double* velem, double* qelem,
            double* aface, double* qface, int* colpoi, int* coltet, double* sizlay, double* field,
            double* metfd, double* dispw, double* grapw, double* met, const int* mldat,
            const int* mplay, const int* mlnor, const int* mfaco, int* nplay, int* nlnor,
            int* nfaco, int* bldat, double* blnor, int* blcob, int* bfaco, int* blnxt, int* blprv,
            int* nfabo, int* bfabo, const int* nblref, const int* blref, const int* iv,
            const int* ip, const int* inor, const int* medge, int* ledge, int* ledg1, int* ledg2,
            int* ierro);

#ifdef __cplusplus
}
#endif
