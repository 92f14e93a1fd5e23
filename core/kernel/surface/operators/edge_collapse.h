// Coarsening of the boundary surface one short edge at a time: an end point of the edge is
// removed by handing its ball to the cavity operator with a point to keep, under checks of the
// ridges, the geometric approximation and the quality of the faces the collapse makes.
//
// Kernel routines, every argument by address, arrays 1-based; the argument block is that of
// inssrfedge (edge_insertion.h), the background-surface group that of geometry_normals.h.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Collapses the short edges edsho(1:nesho) (face, local edge), shortest first as listed: the end
   of higher kind goes (of two of one kind, the one with the worse ball first, the other order
   tried once more); a surface point goes onto the best vertex of its ball (kr_bestcoll). Never
   between two corners, across a fixed surface or a protected domain, nor along a ridge unless
   iopt(87) > 0 and its line may change. A collapse counts in nrem and nop; a failed reconnection
   in nrej and mrger(code) (code within 1..merror), and a collapse refused for its quality
   (worst new face above 100000 and above both balls' worst) in nrej. New faces go to both front
   lists. gqmax receives the last quality the check computed; icrit is set to 1. imem = 1 when the
   cavity operator lacks room that a compaction cannot give, or a front list cannot take the new
   faces. A broken boundary-edge hash after a collapse, or a ball of the second end that cannot be
   gathered, ends the run with code 8 (dumps "surf-remsrf.*" / "surf.meshb" only with the kernel
   debug flag). */
void remsrfedge(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* velem, double* qelem, double* helem, double* aface, double* qface,
                const int* nsurf, const int* fxsurf, const int* blref, const int* nline,
                const int* taglin, const int* ndomn, const int* tagvol, int* icrit,
                const double* dosiz, const double* upsiz, const double* htar2, const double* tolqua,
                double* gqmax, const double* solqua, const double* sqmax, int* nelon, int* edlon,
                const double* velon, int* nesho, int* edsho, const double* vesho, const int* iblmet,
                int* colpoi, int* coltet, const int* iback, const int* npoib, const int* nboub,
                const int* nfacb, const int* nedgb, const double* coorb, const int* bfacb,
                const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr,
                int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
                const int* nnoeh, const int* inpohb, const int* bhacb, int* nrem, int* nop,
                int* nrej, const int* merror, int* mrger, int* nffro, int* lffro, int* nfwrk,
                int* lfwrk, const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk,
                const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
                const double* metbk, int* gerbk, const int* intbk, const int* esubk,
                const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                int* marbk, int* tmrbk, int* fmrbk, int* memspa, int* imem);

/* The vertex of the ball faces fasup(1:nfsup) of iprem (128 distinct vertices at most, in face
   and vertex order) onto which iprem collapses best: among those whose collapse keeps the
   approximation at geoap0 or targeo (any when targeo <= 0) and raises no error in kr_chkgeoapp1,
   the one of smallest worst quality (the first of equals). ipbst (0 when none), its gqbst and
   geobst; iconi and ierro are those of the last candidate examined. */
void kr_bestcoll(int64_t* izor, const int* oncad, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* npoin, const int* nboun,
                 const int* nface, const double* coord, const int* lpoib, const int* bconi,
                 const double* bconr, const double* met, const int* bface, const int* fsufa,
                 const int* lfasu, int* mark, int* pmark, int* fmark, const int* iprem, int* iconi,
                 const int* nfsup, const int* fasup, const int* nline, const int* line,
                 const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                 const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                 const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb,
                 const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                 int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                 const int* inpohb, const int* bhacb, const double* geoap0, const double* targeo,
                 int* ipbst, double* geobst, double* gqbst, int* ierro);

#ifdef __cplusplus
}
#endif
