// Surface edge swap passes driven by quality: swpsrfedge, the swap step of the edge-based
// surface adaptation, sweeps a face front until a sweep swaps nothing; optsrfedge takes the
// faces worse than a threshold, worst first, and swaps them. Both cap each swap's new faces
// at 5% above the quality its evaluation predicted.
//
// Kernel routines: arguments by address, arrays 1-based, the surface-pass argument block of
// the surface passes (mesh arrays, measures, tags, background surface). Failure tables
// (merror entries, the callers give 1100) count failed attempts by code; a code outside
// 1..merror is counted in nrej only.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ufro = 1: sweeps the front lffro(1:nffro) (entries <= 0 skipped; a face whose swap fails is
   cleared from it); ufro = 0: every face. Faces the swaps create are appended to lffro and
   lfwrk (each compacted when it would pass mface). nswa: swaps done, nrej: attempts refused,
   swper(code): refusals by code. icrit is set to 1. At most 101 sweeps. */
void swpsrfedge(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, const int* npoin,
                int* nelem, int* nface, const int* nboun, const double* coord, int* intmat,
                int* esuel, int* bface, int* lfasu, int* fsufa, const int* bconi,
                const double* bconr, const int* lpoib, int* base, const int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, const double* met, double* velem,
                double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
                const int* fxsurf, const int* blref, const int* ndomn, const int* tagvol,
                int* icrit, const double* dosiz, const double* upsiz, const double* htar2,
                const double* tolqua, const double* gqmax, const double* solqua,
                const double* sqmax, const int* iblmet, const int* colpoi, int* coltet,
                const int* iback, const int* npoib, const int* nboub, const int* nfacb,
                const int* nedgb, const double* coorb, const double* metbb, const int* bfacb,
                const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr,
                int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb,
                const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb,
                int* gerbk, int* nswa, int* nop, int* nrej, const int* merror, int* swper,
                const int* ufro, int* nffro, int* lffro, int* nfwrk, int* lfwrk, int* memspa,
                int* imem);

/* Swaps the faces whose stored quality is at least qunck0 / 0.28867513459481287 (qunck0 on the
   normalised scale, 1 for the ideal triangle), worst first from a heap, up to 11 passes.
   lheel, lhelp, rheel: work arrays of mface entries. Reports at verbosity iopt(71) > 0. */
void optsrfedge(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, const int* npoin,
                int* nelem, int* nface, const int* nboun, const double* coord, int* intmat,
                int* esuel, int* bface, int* lfasu, int* fsufa, const int* bconi,
                const double* bconr, const int* lpoib, int* base, const int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, const double* met, double* velem,
                double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
                const int* fxsurf, const int* blref, const int* ndomn, const int* tagvol,
                const int* iblmet, const int* colpoi, int* coltet, const int* iback,
                const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                const double* coorb, const double* metbb, const int* bfacb, const int* lfasb,
                const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb,
                int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                const int* inpohb, const int* bhacb, int* gerbk, int* nrem, int* nop, int* nrej,
                int* lheel, int* lhelp, double* rheel, const double* qunck0, int* memspa,
                int* imem);

#ifdef __cplusplus
}
#endif
