// The operators of the curved (P2) surface adaptation: swaps of curved edges, splits of long
// curved edges and collapses of short ones, each a change of the curved cavity operator
// (proto_p2inser2d) that is committed only when every new face is valid.
//
// Kernel routines, every argument by address, arrays 1-based, as the curved cavity operator's:
// bface(nnode, .) with bface(1, f) <= 0 a deleted face, bfaho(3, .) the nodes of edges (1,2),
// (2,3), (3,1); local edge i lies opposite vertex i; fsufa the face across it. New faces are
// appended to the front list lffro(nffro) and the work list lfwrk(nfwrk); failures are counted per
// code of the cavity operator in the caller's table (merror entries).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- swaps ----------------------------------------------------------------------------------
   p2_try2dswp: the three swaps of face iface: tsted(e) 1 when the face across edge e shares its
   reference and both faces after the swap have a positive quality; q0max(e) the worse quality
   now (qface), q1max(e) after (1e30 when refused); g0app, g1app, dotfo, dotfn 1; ipins(1:2, e)
   the vertex of iface and of the face across opposite the edge. ierro 1 iface out of range, 2
   deleted. doopt > 0 and a one-sided link end the run. */
void p2_try2dswp(int64_t* izor, const int* ndimn, const int* nnode, const int* nnodh,
                 const int* npoin, const int* nface, const double* coord, const double* met,
                 const int* bface, const int* bfaho, const int* fsufa, const int* lfasu,
                 const double* aface, const double* qface, const int* iface, int* tsted,
                 double* q0max, double* q1max, double* g0app, double* g1app, double* dotfo,
                 double* dotfn, int* ipins, const int* iprt, const int* doopt, int* ierro);
/* Swaps edge iedge of face iface: the two faces become the star of ipins (a vertex of iface
   opposite the edge). ierro 0 done (two faces appended, two deleted), 1 a request out of range,
   else the cavity operator's code with the mesh as it was. */
void p2_do2dswp(int64_t* izor, const int* ndimn, const int* nnode, const int* nnodh,
                const int* nconi, const int* mpoin, int* npoin, const int* nboun, const int* lpoib,
                const int* bconi, int* fbase, const int* mface, int* nface, int* bface, int* bfaho,
                int* fsufa, int* lfasu, double* aface, double* qface, double* coord, double* met,
                int* mark, int* fmark, int* pmark, const int* npobk, const int* nfabk,
                const int* bfabk, const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                const double* coobk, const double* metbk, const int* iface, const int* ipins,
                const int* iedge, int* nhash, int* mlist, int* head, int* list, const int* mwork,
                int* iwork, const int* iprt, int* ierro);
/* Sweeps of swaps that lower the worse quality of two faces: the first sweep over faces
   1..nface (ufro <= 0) or lffro(1:nffro), each later one over the faces the previous sweep
   made, 101 sweeps at most. nswa counts swaps, nrej and swper(code) failures. A list entry
   above nface ends the run with code 8. Arguments the sweep does not read are kept for the
   common argument list of the curved operators. */
void swpsrfedgep2(
    int64_t* izor, const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
    const int* nnode, const int* nnodh, const int* nconi, const int* nconr, const int* mpoin,
    const int* melem, const int* mface, const int* mboun, int* npoin, const int* nelem, int* nface,
    const int* nboun, double* coord, const int* intmat, const int* esuel, int* bface, int* bfaho,
    int* lfasu, int* fsufa, const int* bconi, const double* bconr, int* fbase, const int* lpoib,
    const int* base, const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
    const double* velem, const double* qelem, const double* helem, double* aface, double* qface,
    const int* nsurf, const int* fxsurf, const int* blref, const int* ndomn, const int* tagvol,
    int* icrit, const double* dosiz, const double* upsiz, const double* htar2, const double* qtol,
    const double* gqmax, const double* solqua, const double* sqmax, const int* iblmet,
    const int* colpoi, const int* coltet, const int* iback, const int* npoib, const int* nboub,
    const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
    const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr, int* markb,
    int* pmarb, int* fmarb, const int* fbasb, const int* npobk, const int* nfabk, const int* bfabk,
    const int* lfabk, const int* fsubk, int* marbk, int* fmrbk, const double* coobk,
    const double* metbk, int* gerbk, int* nswa, int* nop, int* nrej, const int* merror, int* swper,
    const int* ufro, int* nffro, int* lffro, int* nfwrk, int* lfwrk, int* memspa, int* imem,
    const int* iprt);

/* ---- splits and collapses -------------------------------------------------------------------
   Common argument list of the two edge passes (the collapse lacks np2ed, hp2ed, lp2ed). The
   candidates are (face, local edge) pairs, edlon(2, nelon) longest first and edsho(2, nesho)
   shortest first; a candidate whose face is gone is skipped. nins / nrem and nop count changes,
   nrej and inser / mrger(code) failures of the cavity operator; imem 1 when room ran out.

   inssrfedgep2: splits each long edge at a new point placed on the geometry (on its line for a
   line edge) unless it lies within unit metric length of a line or a vertex of the cavity
   (edlon(1, o) is then zeroed). Line edges only with iopt(87) >= 1. */
void inssrfedgep2(
    int64_t* izor, const int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nnodh, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, const int* nelem, int* nface, int* nboun,
    double* coord, const int* intmat, const int* esuel, int* bface, int* bfaho, int* lfasu,
    int* fsufa, int* bconi, double* bconr, int* fbase, int* lpoib, const int* base, int* lpoin,
    int* pmark, int* tmark, int* fmark, int* mark, double* met, const double* velem,
    const double* qelem, const double* helem, double* aface, double* qface, const int* nsurf,
    const int* fxsurf, const int* blref, const int* nline, const int* taglin, const int* ndomn,
    const int* tagvol, int* icrit, const double* dosiz, const double* upsiz, const double* htar2,
    const double* qtol, const double* qfmax, const double* gqmax, const double* solqua,
    const double* sqmax, const int* nelon, int* edlon, const double* velon, const int* nesho,
    const int* edsho, const double* vesho, const int* iblmet, int* colpoi, const int* coltet,
    const int* iback, const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
    const int* np2ed, const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
    const double* rfacb, const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed,
    const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
    int* emarb, const int* fbasb, const int* nnoeh, const int* inpohb, const int* bhacb, int* nins,
    int* nop, int* nrej, const int* merror, int* inser, int* nffro, int* lffro, int* nfwrk,
    int* lfwrk, const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk,
    const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
    const double* metbk, int* gerbk, const int* intbk, const int* esubk, const int* bfabk,
    const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
    int* memspa, const int* iprt, int* imem);

/* remsrfedgep2: collapses each short edge by re-triangulating the ball of one end from the
   other: a corner outlives a line point, a line point a surface point; between equals the end
   whose ball is worse goes (the second on a tie), the other once if that fails. Two corners,
   or two line points off a line edge, are never collapsed; line edges only with
   iopt(87) >= 1. */
void remsrfedgep2(
    int64_t* izor, const int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nnodh, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, const int* nelem, int* nface, int* nboun,
    double* coord, const int* intmat, const int* esuel, int* bface, int* bfaho, int* lfasu,
    int* fsufa, int* bconi, double* bconr, int* fbase, int* lpoib, const int* base, int* lpoin,
    int* pmark, int* tmark, int* fmark, int* mark, double* met, const double* velem,
    const double* qelem, const double* helem, double* aface, double* qface, const int* nsurf,
    const int* fxsurf, const int* blref, const int* nline, const int* taglin, const int* ndomn,
    const int* tagvol, int* icrit, const double* dosiz, const double* upsiz, const double* htar2,
    const double* qtol, const double* qfmax, const double* gqmax, const double* solqua,
    const double* sqmax, const int* nelon, int* edlon, const double* velon, const int* nesho,
    const int* edsho, const double* vesho, const int* iblmet, int* colpoi, const int* coltet,
    const int* iback, const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
    const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
    const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr,
    int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnoeh,
    const int* inpohb, const int* bhacb, int* nrem, int* nop, int* nrej, const int* merror,
    int* mrger, int* nffro, int* lffro, int* nfwrk, int* lfwrk, const int* npobk, const int* nbobk,
    const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
    const double* bcrbk, const double* metbk, int* gerbk, const int* intbk, const int* esubk,
    const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, int* memspa, const int* iprt, int* imem);

/* The line edges of the faces fasup(1:nfsup) through ipoin: linep(1:2, k) = (other end, ipoin)
   and lineh(k) its node, one per other end. ierro 1 when more than mline are found (nline is
   then mline, the records filled), or the edge query's code. */
void lineedgep2(int64_t* izor, const int* nnode, const int* nnodh, const int* nconi,
                const int* nboun, const int* npoin, const int* nface, const int* bconi,
                const int* lpoib, const int* bface, const int* bfaho, const int* fsufa,
                const int* ipoin, const int* nfsup, const int* fasup, const int* mline, int* nline,
                int* linep, int* lineh, int* ierro);

#ifdef __cplusplus
}
#endif
