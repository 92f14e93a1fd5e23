// Diagnostics of the edge-based surface adaptation that no pass calls: a report of degenerate
// boundary faces, the widening of a new point's surface cavity by the ball of a too-close
// contour vertex, and checks of the tetrahedron colours.
//
// Kernel routines, every argument by address, arrays 1-based; a character argument is followed
// by its length, passed by value.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reports every live boundary face whose normal (gnorfa) is not of unit length within 0.001: its
   vertices, the squared length of the normal, the kinds of its vertices and its three squared edge
   lengths; then " sliver done ! ". Changes nothing but icrit = 1; never waits for a key. The
   argument list is that of remsrfedge with the step lists of the pass. */
void remsrfsliver(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
    int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
    double* velem, double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
    const int* fxsurf, const int* blref, const int* nline, const int* taglin, const int* ndomn,
    const int* tagvol, int* icrit, const double* dosiz, const double* upsiz, const double* htar2,
    const double* tolqua, double* gqmax, const double* solqua, const double* sqmax, int* nelon,
    int* edlon, const double* velon, int* nesho, int* edsho, const double* vesho, const int* iblmet,
    int* colpoi, int* coltet, const int* iback, const int* npoib, const int* nboub,
    const int* nfacb, const int* nedgb, const double* coorb, const int* bfacb, const int* lfasb,
    const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb,
    const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb,
    int* nrem, int* nop, int* nrej, const int* merror, int* mrger, int* nffro, int* lffro,
    int* nfwrk, int* lfwrk, const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk,
    const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
    const double* metbk, int* gerbk, const int* intbk, const int* esubk, const int* bfabk,
    const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
    int* memspa, int* imem);

/* The surface cavity fasup(1:nfsup) (capacity mfsup) of ipnew (record ibnew): the first contour
   vertex within metric length dosiz of ipnew that the insertion would remove (of lower kind than
   the new point, or of the same positive kind) adds the faces of its ball; a too-close vertex of
   higher kind sets iwarn 1, two close corners iwarn 2. Then elsup(1:nesup) (capacity mesup): the
   tetrahedra behind the cavity; ierro their builder's error, after
   " ** ERROR: kr_srf2volcav FAILED IN delselfa ". A full fasup stops the widening silently; a
   ball that cannot be gathered ends the run with code 8. */
void lenselfa(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* npoin, const int* nboun, const int* nelem, const int* nface,
              const double* coord, const int* bconi, const double* bconr, const int* lpoib,
              const int* intmat, const int* esuel, const int* bface, const int* fsufa,
              const int* lfasu, const double* met, const int* ipnew, const int* ibnew,
              const int* lpoin, int* pmark, int* fmark, int* tmark, int* mark, const double* velem,
              const double* helem, const double* qelem, const double* aface, const double* qface,
              const int* icrit, const double* dosiz, const double* htar2, const double* tolqua,
              const double* gqmax, const double* solqua, const double* sqmax, const int* mfsup,
              int* nfsup, int* fasup, int* ifsup, const int* mesup, int* nesup, int* elsup,
              int* ilsup, int* iopen, int* iwarn, int* ierro);

/* Does nothing. */
void kr_checklin(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* npoin, const int* nboun, const int* nface,
                 const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                 const int* bface, const int* fsufa, const int* lfasu, const double* qface,
                 int* ierro);

/* A tetrahedron of nele0..nele1 (kr_debugcoltet0) or of elsup(1:nesup) (kr_debugcoltet1) whose
   colour coltet is below 1 is reported (" ## internal : invalid tag ") and ends the run with
   code 4; otherwise nothing happens. */
void kr_debugcoltet0(const char* name, const int* nelem, const int* nele0, const int* nele1,
                     const int* coltet, int name_len);
void kr_debugcoltet1(const char* name, const int* nelem, const int* coltet, const int* nesup,
                     const int* elsup, int name_len);

#ifdef __cplusplus
}
#endif
