#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/cavity/cavity_records.h"
#include "core/kernel/cavity/insmetgen.h"
#include "core/kernel/common/kernel_state.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/layer_adaptation/layer_adaptation.h"
#include "core/kernel/layer_insertion/layer_insertion.h"

namespace {

using dravik::detail::say;

constexpr int kGeometricFaces = 1024;

struct LayerCavityFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "INSBLCAVITY FACES";
};

void dump_interface(const char* name, int len, const int* ndimn, const int* npoin, const int* nfabo,
                    const double* coord, const int* bfabo, const int* lfabo) {
  zmfwrtmshsurfref(name, ndimn, npoin, nfabo, coord, bfabo, lfabo, len);
}

}  // namespace

extern "C" {

void insblcavity(int64_t* izor, const int* niopt, int* iiopt, double* diopt, const int* iblnd,
                 const int*, const int* ilayer, const int* clayer, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* mboun, const int* melem, const int* mface, int* npoin, int* nboun,
                 int* nelem, int* nface, const int* nsurf, const int* ndomn, double* coord,
                 double* met, int* lpoib, int* lpoin, int* bconi, double* bconr, const int* ipins,
                 int* bface, int* fsufa, int* lfasu, const int* blref, const int* tagvol,
                 int* intmat, int* esuel, int* coltet, int* colfac, int* colpoi, double* velem,
                 double* helem, double* qelem, double* aface, double* qface, const int* mfabo,
                 int* nfabo, int* bfabo, int* fsubo, int* lfabo, int* fbase, int* base, int* fbabo,
                 int* mark, int* pmark, int* fmark, int* tmark, const int* mesup, int* nesup,
                 int* elsup, int* ilsup, const int* mfsup, int* nfsup, int* fasup, int*,
                 const int* nlist, const int* list, const int* nline, const int* line,
                 const int* iprt, int* imem, int* ierro) {
  const bool trace = *iprt == 1;
  const int ip = *ipins;
  static constexpr char kBefore[] = "intsurf0.meshb";
  static constexpr char kAfter[] = "intsurf1.meshb";
  dravik::run_entry([&] {
    if (trace) {
      say("**************************************").write();
      (say(" debugging insblcavity ipins = ") << ip << " lpoib " << lpoib[ip - 1]).write();
      for (int i = 0; i < *nlist; ++i) {
        const int f = list[i];
        (say(" fabo ") << f << bfabo[4 * (f - 1)] << bfabo[4 * (f - 1) + 1]
                       << bfabo[4 * (f - 1) + 2])
            .write();
      }
      dump_interface(kBefore, sizeof kBefore - 1, ndimn, npoin, nfabo, coord, bfabo, lfabo);
    }
    dravik::WorkLease<LayerCavityFaces> gefac(kGeometricFaces);
    int ngefa = 0;
    if (lpoib[ip - 1] > 0) {
      for (int i = 0; i < *nfsup && ngefa < kGeometricFaces; ++i) {
        const int f = fasup[i];
        const int r = f > 0 ? lfasu[f - 1] : 0;
        if (f <= 0 || (r >= 1 && blref[r - 1] == 1)) continue;
        gefac[ngefa++] = f;
        if (trace) (say(" gefac ") << f << " lfasu " << lfasu[f - 1]).write();
      }
      if (trace) (say(" ngefa ") << ngefa).write();
    }
    *nfsup = 0;
    if (trace) {
      const int on = 1;
      inssetdebug(niopt, iiopt, diopt, &on);
      (say(" clayer ") << *clayer).write();
    }
    const int nele0 = *nelem, nfac0 = *nface;
    const int nstat = 10;
    int istat[10] = {0};
    double rstat[10] = {0};
    (void)mpoin, (void)mboun, (void)lpoin;  // the operator needs no room for points
    dravik::detail::insert_point(
        dravik::detail::cavity_mesh(izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem,
                                    mface, npoin, nboun, nelem, nface, coord, intmat, esuel, bface,
                                    fsufa, lfasu, lpoib, bconi, bconr, met, velem, helem, qelem,
                                    aface, qface, pmark, fmark, tmark, mark, coltet,
                                    {.ipoi1 = *ipins,
                                     .ngefa = ngefa,
                                     .gefac = gefac.data(),
                                     .nsurf = nsurf,
                                     .blref = blref,
                                     .colpoi = colpoi,
                                     .colfac = colfac}),
        {.mfsup = *mfsup,
         .nfsup = nfsup,
         .fasup = fasup,
         .mesup = *mesup,
         .nesup = nesup,
         .elsup = elsup,
         .imem = imem,
         .nstat = nstat,
         .istat = istat,
         .rstat = rstat,
         .ierro = ierro});
    if (trace) (say(" insblcavity ") << ip << " ierro " << *ierro).write();
    if (*ierro == 0) {
      blupdatebase(nnode, npoin, nboun, &nele0, nelem, &nfac0, nface, intmat, coltet, bface, colfac,
                   lpoib, base, fbase);
      if (lpoib[ip - 1] > 0 && fbase[lpoib[ip - 1] - 1] == 0) {
        (say("  ## ERROR: KR_INSNORMA: SURFACE POINT NOT CONNECTED ") << ip).write();
        if (trace || dbugf >= 1)
          dump_interface(kAfter, sizeof kAfter - 1, ndimn, npoin, nfabo, coord, bfabo, lfabo);
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      const int ivol = blinsgetivol(niopt, iiopt, diopt);
      (say(" nline ") << *nline).write();
      const int npoi1 = 0, inor = 0;
      itfupdate(ilayer, clayer, iblnd, ndimn, nnode, npoin, nboun, &nele0, nelem, &nfac0, nface,
                ipins, &npoi1, &inor, coord, colpoi, lpoib, base, fbabo, intmat, esuel, coltet,
                bface, fsufa, lfasu, colfac, ndomn, tagvol, mfabo, nfabo, bfabo, fsubo, lfabo, mark,
                pmark, tmark, fmark, mesup, nesup, elsup, ilsup, nlist, list, nline, line, &ivol,
                iprt, ierro);
    }
    if (trace) {
      (say(" leaving insblcavity: ierro ") << *ierro << " point " << ip).write();
      dump_interface(kAfter, sizeof kAfter - 1, ndimn, npoin, nfabo, coord, bfabo, lfabo);
      say("******************************").write();
    }
    // Every column, not only the touched ones: a local fault shows where it was made.
    say("*** TOFIX: insblcavity quadratic check !!! to be removed in bfabo ! ").write();
    static constexpr char kName[] = "insblcavity";
    for (int f = 1; f <= *nfabo; ++f) {
      int err = 0;
      chkitffa(kName, ndimn, nnode, npoin, nelem, nfabo, coord, intmat, esuel, coltet, bfabo, fsubo,
               lfabo, ndomn, tagvol, &f, &err, static_cast<int>(sizeof kName - 1));
      if (err != 0) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  });
}

}  // extern "C"
