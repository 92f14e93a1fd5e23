// The cavity operator with its work lists in the caller's memory: as 67 explicit items
// (insmetgen_full), cut from one integer array by a size multiplier (insmetgen_work), or as
// three list arrays and a stack of regions (insmetgen_locwk). They run the driver of insmetgen
// with every list of its steps in that memory, and give its results, codes and messages but
// for a few differences: no stamp reset near the integer limit (the caller keeps mark low),
// code 101 when a surface mesh yields no new face, a short melem or mface leaves the other
// count of istat(5:6) and a short mface prints nothing, with iblsrf = 1 a component of a free
// reference is starred only by faces holding the point, and a rim edge retyped to a ridge keeps
// its own reference. The caller's memory is checked against what the operation needs at entry:
// a header or a size record that does not fit its layout, or memory too small for it, ends the
// run with the buffer code (2) before any change. The local-memory form keeps its surface
// components (100) and ridge records (1000) itself.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void insmetgen_full(
    int64_t* izor, const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mpoin,
    const int* mboun, const int* mface, const int* npoin, const int* nboun, int* nelem, int* nface,
    const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
    const int* lpoib, const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
    const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
    double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
    const int* nsurf, const int* blref, const int* colpoi, int* coltet, const int* colfac,
    const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* imem,
    const int* nstat, int* istat, double* rstat, int* ierro, const int* mfacel, const int* medgl,
    const int* mhash, int* bfacel, int* fsufal, int* lfasul, int* fmarkl, int* lflpo1, int* fanew,
    int* mknew, int* fmnew, int* fsnew, int* lfnew, int* lfacn, int* lelen, int* head, int* ledge,
    int* lifa, const int* mcomp, int* cmpco, int* cmpge, int* cmpip, const int* mneg, int* negfac,
    const int* mfvoi, int* lfvoi, const int* mednm, int* edgnm, const int* mfanm, int* facnm,
    const int* mfsul, int* fasul, const int* mfsul2, int* fasul2, int* ilsul2, const int* mfvoi2,
    int* lfvoi2, const int* mridge, int* ridge, const int* mipcmp, int* ipcomp, const int* mremed,
    int* remedg, const int* madded, int* addedg, const int* mtyped, int* typedg, const int* mlist,
    int* ltri, const int* mneg2, int* negedg, const int* merng, int* lerng, const int* mernl,
    int* lefwd, int* bsfwd, int* bffwd, int* lebak, int* bsbak, int* bfbak, const int* mver,
    int* lver, int* lfer, const int* mstack, int* stack, const int* mridp1, int* lridp1);
void insmetgen0_full(
    int64_t* izor, const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mpoin,
    const int* mboun, const int* mface, const int* npoin, const int* nboun, int* nelem, int* nface,
    const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
    const int* lpoib, const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
    const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
    double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
    const int* nsurf, const int* blref, const int* colpoi, int* coltet, const int* colfac,
    const int* mni, const int* mline, const int* nline, const int* linep, const int* mfsup,
    int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* imem, const int* nstat,
    int* istat, double* rstat, int* ierro, const int* mfacel, const int* medgl, const int* mhash,
    int* bfacel, int* fsufal, int* lfasul, int* fmarkl, int* lflpo1, int* fanew, int* mknew,
    int* fmnew, int* fsnew, int* lfnew, int* lfacn, int* lelen, int* head, int* ledge, int* lifa,
    const int* mcomp, int* cmpco, int* cmpge, int* cmpip, const int* mneg, int* negfac,
    const int* mfvoi, int* lfvoi, const int* mednm, int* edgnm, const int* mfanm, int* facnm,
    const int* mfsul, int* fasul, const int* mfsul2, int* fasul2, int* ilsul2, const int* mfvoi2,
    int* lfvoi2, const int* mridge, int* ridge, const int* mipcmp, int* ipcomp, const int* mremed,
    int* remedg, const int* madded, int* addedg, const int* mtyped, int* typedg, const int* mlist,
    int* ltri, const int* mneg2, int* negedg, const int* merng, int* lerng, const int* mernl,
    int* lefwd, int* bsfwd, int* bffwd, int* lebak, int* bsbak, int* bfbak, const int* mver,
    int* lver, int* lfer, const int* mstack, int* stack, const int* mridp1, int* lridp1);
void insmetgen00_full(
    int64_t* izor, const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mpoin,
    const int* mboun, const int* mface, const int* npoin, const int* nboun, int* nelem, int* nface,
    const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
    const int* lpoib, const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
    const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
    double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
    const int* nsurf, const int* blref, const int* colpoi, int* coltet, const int* colfac,
    const int* mni, const int* mline, const int* nline, const int* linep, const int* mfsup,
    int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* imem, const int* nstat,
    int* istat, double* rstat, int* ierro, const int* mfacel, const int* medgl, const int* mhash,
    int* bfacel, int* fsufal, int* lfasul, int* fmarkl, int* lflpo1, int* fanew, int* mknew,
    int* fmnew, int* fsnew, int* lfnew, int* lfacn, int* lelen, int* head, int* ledge, int* lifa,
    const int* mcomp, int* cmpco, int* cmpge, int* cmpip, const int* mneg, int* negfac,
    const int* mfvoi, int* lfvoi, const int* mednm, int* edgnm, const int* mfanm, int* facnm,
    const int* mfsul, int* fasul, const int* mfsul2, int* fasul2, int* ilsul2, const int* mfvoi2,
    int* lfvoi2, const int* mridge, int* ridge, const int* mipcmp, int* ipcomp, const int* mremed,
    int* remedg, const int* madded, int* addedg, const int* mtyped, int* typedg, const int* mlist,
    int* ltri, const int* mneg2, int* negedg, const int* merng, int* lerng, const int* mernl,
    int* lefwd, int* bsfwd, int* bffwd, int* lebak, int* bsbak, int* bfbak, const int* mver,
    int* lver, int* lfer, const int* mstack, int* stack, const int* mridp1, int* lridp1);
/* work(1:23) the capacities of the items in order, the 44 arrays from work(25) on, each in
   its region of the layout of one multiplier; 24 + 1720 multsize entries. */
void insmetgen_work(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                    const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                    const int* melem, const int* mpoin, const int* mboun, const int* mface,
                    const int* npoin, const int* nboun, int* nelem, int* nface, const double* coord,
                    int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, const int* lpoib,
                    const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
                    const double* met, const int* ngefa, const int* gefac, double* velem,
                    double* helem, double* qelem, double* aface, double* qface, int* pmark,
                    int* fmark, int* tmark, int* mark, const int* nsurf, const int* blref,
                    const int* colpoi, int* coltet, const int* colfac, const int* mfsup, int* nfsup,
                    int* fasup, const int* mesup, int* nesup, int* elsup, int* imem,
                    const int* nstat, int* istat, double* rstat, int* ierro, int* work,
                    const int* multsize);
/* Position of an item in that work array: a capacity's header entry (1..23), an array's
   first entry (25 + offset multsize). work is not read. */
void getinswrkmfacel(const int* work, const int* multsize, int* pos);
void getinswrkmedgl(const int* work, const int* multsize, int* pos);
void getinswrkmhash(const int* work, const int* multsize, int* pos);
void getinswrkbfacel(const int* work, const int* multsize, int* pos);
void getinswrkfsufal(const int* work, const int* multsize, int* pos);
void getinswrklfasul(const int* work, const int* multsize, int* pos);
void getinswrkfmarkl(const int* work, const int* multsize, int* pos);
void getinswrklflpo1(const int* work, const int* multsize, int* pos);
void getinswrkfanew(const int* work, const int* multsize, int* pos);
void getinswrkmknew(const int* work, const int* multsize, int* pos);
void getinswrkfmnew(const int* work, const int* multsize, int* pos);
void getinswrkfsnew(const int* work, const int* multsize, int* pos);
void getinswrklfnew(const int* work, const int* multsize, int* pos);
void getinswrklfacn(const int* work, const int* multsize, int* pos);
void getinswrklelen(const int* work, const int* multsize, int* pos);
void getinswrkhead(const int* work, const int* multsize, int* pos);
void getinswrkledge(const int* work, const int* multsize, int* pos);
void getinswrklifa(const int* work, const int* multsize, int* pos);
void getinswrkmcomp(const int* work, const int* multsize, int* pos);
void getinswrkcmpco(const int* work, const int* multsize, int* pos);
void getinswrkcmpge(const int* work, const int* multsize, int* pos);
void getinswrkcmpip(const int* work, const int* multsize, int* pos);
void getinswrkmneg(const int* work, const int* multsize, int* pos);
void getinswrknegfac(const int* work, const int* multsize, int* pos);
void getinswrkmfvoi(const int* work, const int* multsize, int* pos);
void getinswrklfvoi(const int* work, const int* multsize, int* pos);
void getinswrkmednm(const int* work, const int* multsize, int* pos);
void getinswrkedgnm(const int* work, const int* multsize, int* pos);
void getinswrkmfanm(const int* work, const int* multsize, int* pos);
void getinswrkfacnm(const int* work, const int* multsize, int* pos);
void getinswrkmfsul(const int* work, const int* multsize, int* pos);
void getinswrkfasul(const int* work, const int* multsize, int* pos);
void getinswrkmfsul2(const int* work, const int* multsize, int* pos);
void getinswrkfasul2(const int* work, const int* multsize, int* pos);
void getinswrkilsul2(const int* work, const int* multsize, int* pos);
void getinswrkmfvoi2(const int* work, const int* multsize, int* pos);
void getinswrklfvoi2(const int* work, const int* multsize, int* pos);
void getinswrkmridge(const int* work, const int* multsize, int* pos);
void getinswrkridge(const int* work, const int* multsize, int* pos);
void getinswrkmipcmp(const int* work, const int* multsize, int* pos);
void getinswrkipcomp(const int* work, const int* multsize, int* pos);
void getinswrkmremed(const int* work, const int* multsize, int* pos);
void getinswrkremedg(const int* work, const int* multsize, int* pos);
void getinswrkmadded(const int* work, const int* multsize, int* pos);
void getinswrkaddedg(const int* work, const int* multsize, int* pos);
void getinswrkmtyped(const int* work, const int* multsize, int* pos);
void getinswrktypedg(const int* work, const int* multsize, int* pos);
void getinswrkmlist(const int* work, const int* multsize, int* pos);
void getinswrkltri(const int* work, const int* multsize, int* pos);
void getinswrkmneg2(const int* work, const int* multsize, int* pos);
void getinswrknegedg(const int* work, const int* multsize, int* pos);
void getinswrkmerng(const int* work, const int* multsize, int* pos);
void getinswrklerng(const int* work, const int* multsize, int* pos);
void getinswrkmernl(const int* work, const int* multsize, int* pos);
void getinswrklefwd(const int* work, const int* multsize, int* pos);
void getinswrkbsfwd(const int* work, const int* multsize, int* pos);
void getinswrkbffwd(const int* work, const int* multsize, int* pos);
void getinswrklebak(const int* work, const int* multsize, int* pos);
void getinswrkbsbak(const int* work, const int* multsize, int* pos);
void getinswrkbfbak(const int* work, const int* multsize, int* pos);
void getinswrkmver(const int* work, const int* multsize, int* pos);
void getinswrklver(const int* work, const int* multsize, int* pos);
void getinswrklfer(const int* work, const int* multsize, int* pos);
void getinswrkmstack(const int* work, const int* multsize, int* pos);
void getinswrkstack(const int* work, const int* multsize, int* pos);
void getinswrkmridp1(const int* work, const int* multsize, int* pos);
void getinswrklridp1(const int* work, const int* multsize, int* pos);
/* Local work memory: lcsrf (10 mfacel), lcnew (11 mfacel), lchsh (mhash heads, then 9 an
   edge record), work(1:16) the size record, work(17:wksiz) the stack of step regions. */
void insmetgen_locwk(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                     const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                     const int* melem, const int* mpoin, const int* mboun, const int* mface,
                     const int* npoin, const int* nboun, int* nelem, int* nface,
                     const double* coord, int* intmat, int* esuel, int* bface, int* fsufa,
                     int* lfasu, const int* lpoib, const int* lpoin, const int* bconi,
                     const double* bconr, const int* ipoi1, const double* met, const int* ngefa,
                     const int* gefac, double* velem, double* helem, double* qelem, double* aface,
                     double* qface, int* pmark, int* fmark, int* tmark, int* mark, const int* nsurf,
                     const int* blref, const int* colpoi, int* coltet, const int* colfac,
                     const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup,
                     int* elsup, int* imem, const int* nstat, int* istat, double* rstat, int* ierro,
                     const int* mcsrf, const int* mcnew, int* lcsrf, int* lcnew, const int* mchsh,
                     const int* mhash, int* lchsh, int* work, const int* wksiz);
void insmetgen0_locwk(
    int64_t* izor, const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mpoin,
    const int* mboun, const int* mface, const int* npoin, const int* nboun, int* nelem, int* nface,
    const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
    const int* lpoib, const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
    const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
    double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
    const int* nsurf, const int* blref, const int* colpoi, int* coltet, const int* colfac,
    const int* mni, const int* mline, const int* nline, const int* linep, const int* mfsup,
    int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* imem, const int* nstat,
    int* istat, double* rstat, int* ierro, const int* mcsrf, const int* mcnew, int* lcsrf,
    int* lcnew, const int* mchsh, const int* mhash, int* lchsh, int* work, const int* wksiz);
void insmetgen00_locwk(
    int64_t* izor, const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mpoin,
    const int* mboun, const int* mface, const int* npoin, const int* nboun, int* nelem, int* nface,
    const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
    const int* lpoib, const int* lpoin, const int* bconi, const double* bconr, const int* ipoi1,
    const double* met, const int* ngefa, const int* gefac, double* velem, double* helem,
    double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
    const int* nsurf, const int* blref, const int* colpoi, int* coltet, const int* colfac,
    const int* mni, const int* mline, const int* nline, const int* linep, const int* mfsup,
    int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* imem, const int* nstat,
    int* istat, double* rstat, int* ierro, const int* mcsrf, const int* mcnew, int* lcsrf,
    int* lcnew, const int* mchsh, const int* mhash, int* lchsh, int* work, const int* wksiz);
/* The surface step on local work memory: adpsurf2 with nelem, nface after mface and lflpo1
   after imem; its sub-steps take their lists from work(wkidx + 1) on, one block at a time.
   A block beyond wksiz prints "WORK EXCEEDED !!!" and ends the run with the buffer code. */
void adpsurf2_locwk(int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
                    const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                    const int* melem, const int* mface, const int* nelem, const int* nface,
                    const int* npoin, const int* nboun, const double* coord, const int* ipoi1,
                    const int* ngefa, const int* gefac, const int* nsurf, const int* blref,
                    const int* lpoib, const int* bconi, const double* bconr, const int* bface,
                    const int* fsufa, const int* lfasu, const int* intmat, const int* esuel,
                    int* mark, int* pmark, int* fmark, int* tmark, const int* colpoi,
                    const int* coltet, const int* colfac, const int* nmi, const int* mline,
                    const int* nline, const int* linep, const int* mfsup, int* nfsup0, int* nfsup,
                    int* fasup, const int* mesup, int* nesup, int* elsup, const int* mfacel,
                    int* nfacel, int* bfacel, int* fsufal, int* lfasul, int* fmarkl,
                    const int* mfnew, int* nfnew, int* nfnews, int* fanew, int* fsnew, int* lfnew,
                    int* mknew, int* fmnew, const int* mcomp, int* ncomp, int* cmpco, int* cmpge,
                    int* cmpip, const int* mhash, int* nhash, int* head, const int* medgl,
                    int* nedgl, int* nlifa, int* ledge, int* lifa, const double* met, int* restart,
                    const int* nstat, int* istat, double* rstat, int* ierro, int* imem, int* lflpo1,
                    int* work, const int* wksiz, int* wkidx);
/* The reconnection on local work memory: inscavity with lelen, lfacn and the non-manifold
   records (mednm, mfanm) after istop, the shell and walk lists of the edge links (mfsul =
   work(6), mfvoi) from work(wkidx + 1) on; beyond wksiz the run ends with the buffer code. */
void inscavity_locwk(const int* ichk, int64_t* izor, const int* ndimn, const int* nnode,
                     const int* ncomp, const int* nfnew, const int* nfnews, const int* nfacel,
                     const int* ipoi1, const int* bfacel, const int* fsufal, const int* lfasul,
                     const int* fmarkl, const int* cmpco, const int* fanew, const int* fsnew,
                     int* lfnew, const int* mknew, const int* npoin, const int* mface,
                     const int* melem, int* nface, int* nelem, const double* coord,
                     const int* lpoib, int* bface, int* fsufa, int* lfasu, int* intmat, int* esuel,
                     int* coltet, int* mark, int* pmark, int* fmark, int* tmark, double* velem,
                     double* aface, const int* nesup, const int* elsup, const int* nfsup,
                     const int* fasup, const int* nhash, const int* nedgl, const int* nlifa,
                     const int* head, const int* ledge, const int* lifa, const int* nstat,
                     int* istat, int* ierro, int* imem, int* istop, int* lelen, int* lfacn,
                     const int* mfvoi, int* lfvoi, const int* mednm, int* edgnm, const int* mfanm,
                     int* facnm, int* work, const int* wksiz, int* wkidx);
/* Entry k of the size record: var = work(k), also returned. */
int getinslocwkmfacel(const int* work, int* var);
int getinslocwkmneg(const int* work, int* var);
int getinslocwkmfvoi(const int* work, int* var);
int getinslocwkmednm(const int* work, int* var);
int getinslocwkmfanm(const int* work, int* var);
int getinslocwkmfsul(const int* work, int* var);
int getinslocwkmremed(const int* work, int* var);
int getinslocwkmadded(const int* work, int* var);
int getinslocwkmtyped(const int* work, int* var);
int getinslocwkmlist(const int* work, int* var);
int getinslocwkmneg2(const int* work, int* var);
int getinslocwkmerng(const int* work, int* var);
int getinslocwkmernl(const int* work, int* var);
int getinslocwkmver(const int* work, int* var);
int getinslocwkmstack(const int* work, int* var);
int getinslocwkmridp1(const int* work, int* var);

#ifdef __cplusplus
}
#endif
