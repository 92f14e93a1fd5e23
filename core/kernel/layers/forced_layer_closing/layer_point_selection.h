// The selection pass that gives every point of a layer front its successor in the next layer,
// and its earlier variant that only reports. Kernel routines, every argument by address,
// 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* For each layer point p = bldat(1, i), i = 1..nplay, without a successor (blpoi(p) = 0): the
   edge from p best aligned with grapw(p) (interior edges when p is inside or every boundary face
   at p is a layer surface, blref(lfasu) != 0; boundary edges otherwise; ties keep the earlier),
   then by d = dispw of its far vertex and s = sizlay(ilay1): |d| < 0.4 s drops p (ledge = 1 on
   its ball), |d - s| < 0.01 s on an exactly aligned edge takes the vertex, |d| < 1.2 s moves it
   to the target (dispw set to s), else a point is inserted on the edge at the target (the second
   choice tried once when refused). blpoi, colpoi, coltet, dispw, ledge and base are updated and a
   summary printed; points left without successor are reported. Returns at once when ierro is not
   0. A failed edge listing or face ball ends the run (2 when a list is full, 8 otherwise), a
   target on the point itself or a move that increases the distance error with code 4.
   "edgbl.meshb" is written only under the kernel debug flag. */
void blpoint(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
             const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
             const int* nnmet, const int* mpoin, const int* melem, const int* mface,
             const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
             int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
             const int* npoli, const int* nstol, const int* nline, const int* nstos,
             const int* nsurf, const int* llin1, const int* llin2, const int* lsur1,
             const int* lsur2, const int* bsurf, int* lpoib, int* base, int* lpoin, int* pmark,
             int* tmark, int* fmark, int* mark, double* field, double* metfd, double* velem,
             double* qelem, double* aface, double* qface, int* colpoi, int* coltet, double* dispw,
             double* grapw, double* met, const int* nldat, const int* mplay, const int* mlnor,
             const int* nplay, const int* nlnor, const int* bldat, int* blpoi, const double* blnor,
             const double* blcoo, const int* nlay, const double* sizlay, const int* ilay1,
             const int* ilay2, const int* ilay3, const int* nfabo, const int* bfabo,
             const int* nblref, const int* blref, double* vpoin, double* vpoi1, const int* medge,
             int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, int* ierro);

/* The report of blpoint without any change to the mesh: gradf is first made unit at every point
   (a norm below 0.1 is left and reported), the layer points are ledg1(1..nplay) with successors
   ledg2, candidates need colour 0 or ilay3, and nothing is selected: every point without a
   successor counts as remaining. "norbl.meshb" and "edgbl.meshb" only under the debug flag. */
void blpointold(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* nnmet, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                double* bconr, const int* npoli, const int* nstol, const int* nline,
                const int* nstos, const int* nsurf, const int* llin1, const int* llin2,
                const int* lsur1, const int* lsur2, const int* bsurf, int* lpoib, int* base,
                int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* field,
                double* usrmet1, double* velem, double* qelem, double* aface, double* qface,
                int* colpoi, int* coltet, double* dispw, double* gradf, double* hessf, double* met,
                const int* nlay, const double* sizlay, const int* nplay, const int* ilay1,
                const int* ilay2, const int* ilay3, const int* nfabo, const int* bfabo,
                const int* nblref, const int* blref, double* vpoin, double* vpoi1, const int* medge,
                int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3);

#ifdef __cplusplus
}
#endif
