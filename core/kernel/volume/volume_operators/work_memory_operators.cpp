// The removal and insertion of the volume pass in the forms its work-memory variant calls: the
// removal reconnects in the cavity operator's local work memory the pass lends it and counts one
// failure a point; the insertion grows each cavity from the located tetrahedron alone.
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/volume_operators/volume_operators.h"
#include "core/kernel/volume/volume_operators/volume_operators_view.h"

extern "C" {

void remvolpoin0_locwk(const int* chklen, int64_t* izor, const int* niopt, int* iiopt,
                       double* diopt, const int* /*isopt*/, const double* /*dsopt*/,
                       const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                       const int* mpoin, const int* melem, const int* mface, const int* mboun,
                       const int* npoin, int* nelem, int* nface, const int* nboun,
                       const double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
                       int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                       int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                       const double* met, double* velem, double* qelem, double* helem,
                       double* aface, double* qface, const int* nsurf, const int* fxsurf,
                       const int* ndomn, const int* tagdom, int* icrit, const double* htar2,
                       const int* nprem, int* lprem, const int* /*iblmet*/, const int* colpoi,
                       int* coltet, int* nefro, int* lefro, int* nfree, int* lfree, int* nrem,
                       int* nop, int* nrej, const int* merror, int* mrger, const int* /*gerbk*/,
                       int* memspa, int* icomp, int* imem, const int* mcsrf, const int* mcnew,
                       int* lcsrf, int* lcnew, const int* mchsh, const int* mhash, int* lchsh,
                       int* work, const int* wksiz) {
  namespace dd = dravik::detail;
  const dd::LocalWork lw{.mcsrf = *mcsrf,
                         .mcnew = *mcnew,
                         .lcsrf = lcsrf,
                         .lcnew = lcnew,
                         .mchsh = *mchsh,
                         .mhash = *mhash,
                         .lchsh = lchsh,
                         .work = work,
                         .wksiz = *wksiz};
  dd::remove_volume_points(
      {.izor = izor,
       .niopt = niopt,
       .iiopt = iiopt,
       .diopt = diopt,
       .icrit = icrit,
       .htar2 = htar2},
      dd::operator_mesh_of(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nboun,
                           nelem, nface, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
                           lpoib, velem, qelem, helem, aface, qface, coltet),
      {.nsurf = nsurf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagdom}, {.met = met},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.chklen = *chklen, .nprem = nprem, .lprem = lprem, .colpoi = colpoi, .locwk = &lw},
      {.nefro = nefro, .lefro = lefro, .nfree = nfree, .lfree = lfree},
      {.ndone = nrem,
       .nop = nop,
       .nrej = nrej,
       .merror = merror,
       .errors = mrger,
       .memspa = memspa,
       .icomp = icomp,
       .imem = imem});
}

void insvolpoin0_locwk(
    const int* /*nopt*/, const int* iopt, int64_t* izor, const int* niopt, int* iiopt,
    double* diopt, const int* /*isopt*/, const double* /*dsopt*/, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, const int* npoi0, const int* npoin, int* nel00, int* nelem,
    int* nface, const int* nboun, const double* coord, int* intmat, int* esuel, int* bface,
    int* lfasu, int* fsufa, const int* bconi, const double* bconr, const int* lpoib, int* base,
    int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, const double* met, double* velem,
    double* qelem, double* helem, double* aface, double* qface, const int* nsurf, const int* fxsurf,
    const int* /*ndomn*/, const int* tagvol, int* icrit, const double* htar2, const int* /*iblmet*/,
    const int* colpoi, int* coltet, int* conel, const int* lgerm, int* nefro, int* lefro,
    int* nfree, int* lfree, int* iback, const int* /*npobk*/, const int* /*nelbk*/,
    const int* /*nfabk*/, const double* /*coobk*/, const double* /*metbk*/, const int* /*gerbk*/,
    const int* /*intbk*/, const int* /*esubk*/, const int* /*bfabk*/, const int* /*fsubk*/,
    const int* /*lfabk*/, const double* /*rfabk*/, const int* /*marbk*/, const int* /*tmrbk*/,
    const int* /*fmrbk*/, int* nins, int* nop, int* nrej, const int* merror, int* inser,
    int* memspa, int* icomp, int* imem, const int* /*mcsrf*/, const int* /*mcnew*/, int* /*lcsrf*/,
    int* /*lcnew*/, const int* /*mchsh*/, const int* /*mhash*/, int* /*lchsh*/, int* /*work*/,
    const int* /*wksiz*/) {
  namespace dd = dravik::detail;
  dd::insert_volume_points(
      {.izor = izor,
       .iopt = iopt,
       .niopt = niopt,
       .iiopt = iiopt,
       .diopt = diopt,
       .icrit = icrit,
       .htar2 = htar2},
      dd::operator_mesh_of(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nboun,
                           nelem, nface, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
                           lpoib, velem, qelem, helem, aface, qface, coltet),
      {.nsurf = nsurf, .fxsurf = fxsurf, .tagvol = tagvol}, {.met = met},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      iback,
      {.npoi0 = npoi0,
       .nel00 = nel00,
       .colpoi = colpoi,
       .lgerm = lgerm,
       .conel = conel,
       .seed_only = true},
      {.nefro = nefro, .lefro = lefro, .nfree = nfree, .lfree = lfree},
      {.ndone = nins,
       .nop = nop,
       .nrej = nrej,
       .merror = merror,
       .errors = inser,
       .memspa = memspa,
       .icomp = icomp,
       .imem = imem});
}

}  // extern "C"
