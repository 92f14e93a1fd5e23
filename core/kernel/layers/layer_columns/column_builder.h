// One layer of prism columns grown on the wall faces (faces of a surface with blref 1): a
// point above each wall point along its one normal, side diagonals agreeing between
// neighbouring prisms, three tetrahedra per prism appended after the mesh. The builder also
// closes the layer (cap and open side faces), links it and repairs it by 4-4 swaps; the
// extrusion stops after the tetrahedra. Cap faces carry the wall face's reference plus irefnew
// (10000), open side faces irefnew (plus the reference of the surface they lie on). Every
// failure ends the run (capacity 2, database 8, otherwise 4). Kernel routines: every argument
// by address, 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void buildprismmono(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                    const int* mpoin, const int* mboun, const int* mface, const int* melem,
                    const int* medge, int* npoin, int* nboun, int* nface, int* nelem,
                    const int* nedge, double* coord, int* bconi, double* bconr, int* intmat,
                    int* esuel, int* bface, int* fsufa, int* esufa, int* lfasu, const int* inpoed,
                    const int* ledge, const double* vedge, const int* nsurf, const int* blref,
                    const double* blsrf, int* lpoib, int* lpoin, int* base, int* fbase, int* mark,
                    int* pmark, int* tmark, int* fmark, double* velem, double* qelem, double* aface,
                    double* qface, int* colpoi, int* coltet, int* colfac, const int* mldat,
                    const int* nlcob, const int* nplay, const int* nlnor, const int* bldat,
                    int* blprv, int* blnxt, const double* blnor, const double* blsiz,
                    const double* blfac, int* blcob, double* rface, const int* mpris, int* npris,
                    int* blpris, int* ledg1, int* irefnew, const int* mesup, const int* esup1,
                    const int* esup2, int* ledg2, const int* ledg3);
/* The prisms of the faces lfabo(1..nfabo) only, cut into tetrahedra and linked to nothing but
   each other and the wall face (which keeps its owner); nface does not change. */
void extrudelayold(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* mpoin, const int* mboun, const int* mface, const int* melem,
                   const int* medge, int* npoin, int* nboun, int* nface, int* nelem,
                   const int* nedge, double* coord, int* bconi, double* bconr, int* intmat,
                   int* esuel, int* bface, int* fsufa, int* esufa, int* lfasu, const int* inpoed,
                   const int* ledge, const double* vedge, const int* nsurf, const int* blref,
                   const double* blsrf, const int* nfabo, const int* lfabo, int* lpoib, int* lpoin,
                   int* base, int* fbase, int* mark, int* pmark, int* tmark, int* fmark,
                   double* velem, double* qelem, double* aface, double* qface, int* colpoi,
                   int* coltet, int* colfac, const int* mldat, const int* nlcob, const int* nplay,
                   const int* nlnor, const int* bldat, int* blprv, int* blnxt, const double* blnor,
                   const double* blsiz, const double* blfac, int* blcob, double* rface,
                   const int* mpris, int* npris, int* blpris, int* ledg1, int* irefnew,
                   const int* mesup, const int* esup1, const int* esup2, int* ledg2,
                   const int* ledg3);

#ifdef __cplusplus
}
#endif
