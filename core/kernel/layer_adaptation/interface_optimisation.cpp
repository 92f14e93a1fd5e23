#include <algorithm>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/io/solution_writers.h"
#include "core/kernel/common/kernel_state.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/layer_adaptation/layer_adaptation.h"
#include "core/kernel/ridge/hash_checks.h"

extern "C" {

void kr_optbllay(int64_t* izor, int*, int*, double*, int* ndimn, int* nnode, int* nconi, int* nconr,
                 int* nnmet, int* mpoin, int* melem, int* mface, int* mboun, int*, int*, int*,
                 int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
                 int* esuel, int* bface, int* lfasu, int* fsufa, int* esufa, int* bconi,
                 double* bconr, int* nsurf, int* bsurf, int* blref, int* irefnew, int* ndomn,
                 int* tagvol, int* lpoib, int* base, int* fbase, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* met, double* velem, double* helem, double* qelem,
                 double* aface, double* qface, int* mfabo, int* nfabo, int* bfabo, int* fsubo,
                 int* lfabo, int* bfnor, int* nlayer, double* sizlay, int* reflay, int* ilayer,
                 double* hmin, int* mldat, int* nlcob, int* mplay, int* mlnor, int* nplay,
                 int* nlnor, int* bldat, int* bllnk, double* blnor, int* blcob, int* blnxt,
                 int* blprv, double* blsiz, double* blfac, double* rface, double* bldno,
                 double* dispw, int* colpoi, int* coltet, int* colfac, double*, double*, int* medge,
                 int*, int*, int* ledg1, int* ledg2, int*, double* vedge, double*, int* iback,
                 int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb,
                 int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
                 int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb,
                 int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh,
                 int* inpohb, int* bhacb, int* npobk, int* nelbk, int* nfabk, double* coobk,
                 double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                 int* lfabk, double* rfabk, double* disbk, int* marbk, int* tmrbk, int* fmrbk) {
  using dravik::detail::say;
  for (int f = 1; f <= *nfabo; ++f) {
    int err = 0;
    chkfavoi(nnode, nfabo, bfabo, fsubo, lfabo, &f, &err);
    if (err != 0) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const bool debug = dbugf >= 1;
  const int zero = 0;
  if (debug) {
    static constexpr char kIni[] = "opt_intsurf_ini.meshb";
    zmfwrtmshsurflen(kIni, ndimn, npoin, nfabo, coord, bfabo, lfabo, &zero, &zero, ledg2, ledg2,
                     static_cast<int>(sizeof kIni - 1));
  }
  for (;;) {
    const double upsiz = 2.0, dosiz = 0.5;
    int medg2 = *medge / 4;
    int istat[4], nedge = 0, nelon = 0, nesho = 0, imem = 0, nops = 0;
    double rstat[4];
    // The two lists side by side in the caller's work arrays, so neither overwrites the other.
    int* ielon = ledg2;
    int* iesho = ledg2 + 2 * medg2;
    double* velon = vedge;
    double* vesho = vedge + medg2;
    bllonedgfr(ndimn, nnode, nnmet, nsurf, npoin, nfabo, coord, met, blprv, bfabo, fsubo, lfabo,
               bsurf, istat, rstat, mark, fmark, &upsiz, &dosiz, &medg2, &nedge, &nelon, ielon,
               velon, &nesho, iesho, vesho, &imem);
    if (debug) {
      static constexpr char kLen[] = "opt_intsurf_len.meshb";
      static constexpr char kLenSol[] = "opt_intsurf_len.solb";
      zmfwrtmshsurflen(kLen, ndimn, npoin, nfabo, coord, bfabo, lfabo, &nelon, &nesho, ielon, iesho,
                       static_cast<int>(sizeof kLen - 1));
      zmfwrtmet(kLenSol, ndimn, npoin, met, static_cast<int>(sizeof kLenSol - 1));
    }
    say(" TOFIX : RESETTING NNBR SHORT EDGE ==> TO TEST ONLY INSERTION ").write();
    kr_bladap(izor, ndimn, nnode, nconi, nconr, nnmet, mpoin, melem, mface, mboun, npoin, nelem,
              nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, esufa, bconi, bconr, nsurf,
              bsurf, blref, irefnew, ndomn, tagvol, lpoib, base, fbase, ledg1, lpoin, pmark, tmark,
              fmark, mark, met, velem, helem, qelem, aface, qface, mfabo, nfabo, bfabo, fsubo,
              lfabo, bfnor, nlayer, sizlay, reflay, ilayer, hmin, mldat, nlcob, mplay, mlnor, nplay,
              nlnor, bldat, bllnk, blnor, blcob, blnxt, blprv, blsiz, blfac, rface, bldno, dispw,
              colpoi, coltet, colfac, &nelon, ielon, velon, &nesho, iesho, vesho, iback, npoib,
              nboub, nfacb, nedgb, np2ed, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed,
              lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb,
              bhacb, npobk, nelbk, nfabk, coobk, metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk,
              rfabk, disbk, marbk, tmrbk, fmrbk, &nops);
    if (nops <= 0 || (nelon <= 0 && nesho <= 0)) break;
  }
}

}  // extern "C"
