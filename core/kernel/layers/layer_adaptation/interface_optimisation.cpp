#include <algorithm>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_adaptation/layer_adaptation.h"
#include "core/kernel/services/ridge/hash_checks.h"

namespace {

// Sound layers settle in a few rounds.
constexpr int kInterfaceRounds = 10;

}  // namespace

namespace dravik::detail {

void optimise_layer_interface(int64_t* izor, VolumeMesh& m, const Boundary& b,
                              const LinesSurfaces& ls, const LayerSurfaces& lay, Metric& met,
                              const Measures& ms, const Stamps& st, const EdgeWork& ed,
                              const LayerGrowth& g, double* dispw,
                              const ReadOnly<BackgroundSurface>& back,
                              const ReadOnly<BackgroundMesh>& bkm, double* disbk) {
  for (int f = 1; f <= *lay.nfabo; ++f) {
    int err = 0;
    chkfavoi(&m.nnode, lay.nfabo, lay.bfabo, lay.fsubo, g.la.lfabo, &f, &err);
    if (err != 0) raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const bool debug = dbugf >= 1;
  const int zero = 0;
  if (debug) {
    static constexpr char kIni[] = "opt_intsurf_ini.meshb";
    zmfwrtmshsurflen(kIni, &m.ndimn, m.npoin, lay.nfabo, m.coord, lay.bfabo, g.la.lfabo, &zero,
                     &zero, ed.ledg2, ed.ledg2, static_cast<int>(sizeof kIni - 1));
  }
  // The splits, collapses and swaps of one round can undo those of the round before (two
  // faces swapped back and forth, a point put in and taken out): the rounds are bounded.
  for (int round = 1; round <= kInterfaceRounds; ++round) {
    const double upsiz = 2.0, dosiz = 0.5;
    int medg2 = ed.medge / 4;
    int istat[4], nedge = 0, nelon = 0, nesho = 0, imem = 0;
    double rstat[4];
    // The two lists side by side in the caller's work arrays, so neither overwrites the other.
    const InterfaceEdges edges{.nelon = &nelon,
                               .ielon = ed.ledg2,
                               .velon = ed.vedge,
                               .nesho = &nesho,
                               .iesho = ed.ledg2 + 2 * medg2,
                               .vesho = ed.vedge + medg2};
    bllonedgfr(&m.ndimn, &m.nnode, &met.nnmet, ls.nsurf, m.npoin, lay.nfabo, m.coord, met.met,
               g.la.blprv, lay.bfabo, lay.fsubo, g.la.lfabo, ls.bsurf, istat, rstat, st.mark,
               st.fmark, &upsiz, &dosiz, &medg2, &nedge, edges.nelon, edges.ielon, edges.velon,
               edges.nesho, edges.iesho, edges.vesho, &imem);
    if (g.tracing()) (say("   ### nelon, nesho ") << nelon << nesho).write();
    if (debug) {
      static constexpr char kLen[] = "opt_intsurf_len.meshb";
      static constexpr char kLenSol[] = "opt_intsurf_len.solb";
      zmfwrtmshsurflen(kLen, &m.ndimn, m.npoin, lay.nfabo, m.coord, lay.bfabo, g.la.lfabo, &nelon,
                       &nesho, edges.ielon, edges.iesho, static_cast<int>(sizeof kLen - 1));
      zmfwrtmet(kLenSol, &m.ndimn, m.npoin, met.met, static_cast<int>(sizeof kLenSol - 1));
    }
    if (g.tracing()) say(" TOFIX : RESETTING NNBR SHORT EDGE ==> TO TEST ONLY INSERTION ").write();
    const int nops = adapt_interface(izor, m, b, ls, lay, met, ms, st, ed.ledg1, g, dispw, edges,
                                     back, bkm, disbk);
    if (nops <= 0 || (nelon <= 0 && nesho <= 0)) break;
  }
}

}  // namespace dravik::detail

extern "C" {

void kr_optbllay(int64_t* izor, int* /*nopt*/, int* iopt, double* /*dopt*/, int* ndimn, int* nnode,
                 int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun,
                 int* /*npoi0*/, int* /*nele0*/, int* /*nfac0*/, int* npoin, int* nelem, int* nface,
                 int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
                 int* fsufa, int* /*esufa*/, int* bconi, double* bconr, int* nsurf, int* bsurf,
                 int* blref, int* /*irefnew*/, int* ndomn, int* tagvol, int* lpoib, int* base,
                 int* fbase, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* velem, double* helem, double* qelem, double* aface, double* qface,
                 int* mfabo, int* nfabo, int* bfabo, int* fsubo, int* lfabo, int* /*bfnor*/,
                 int* /*nlayer*/, double* /*sizlay*/, int* reflay, int* ilayer, double* /*hmin*/,
                 int* /*mldat*/, int* /*nlcob*/, int* /*mplay*/, int* /*mlnor*/, int* /*nplay*/,
                 int* /*nlnor*/, int* /*bldat*/, int* /*bllnk*/, double* /*blnor*/, int* /*blcob*/,
                 int* blnxt, int* blprv, double* /*blsiz*/, double* /*blfac*/, double* /*rface*/,
                 double* bldno, double* dispw, int* colpoi, int* coltet, int* colfac,
                 double* /*vpoin*/, double* /*vpoi1*/, int* medge, int* /*inpoed*/, int* /*ledge*/,
                 int* ledg1, int* ledg2, int* /*ledg3*/, double* vedge, double* /*vedg1*/,
                 int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed,
                 double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb,
                 int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr,
                 int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh,
                 int* inpohb, int* bhacb, int* npobk, int* nelbk, int* nfabk, double* coobk,
                 double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                 int* lfabk, double* rfabk, double* disbk, int* marbk, int* tmrbk, int* fmrbk) {
  using namespace dravik::detail;
  VolumeMesh m{.ndimn = *ndimn,
               .nnode = *nnode,
               .nconi = *nconi,
               .nconr = *nconr,
               .mpoin = *mpoin,
               .melem = *melem,
               .mface = *mface,
               .mboun = *mboun,
               .npoin = npoin,
               .nelem = nelem,
               .nface = nface,
               .nboun = nboun,
               .coord = coord,
               .intmat = intmat,
               .esuel = esuel};
  const Boundary b{.bface = bface,
                   .lfasu = lfasu,
                   .fsufa = fsufa,
                   .bconi = bconi,
                   .bconr = bconr,
                   .lpoib = lpoib};
  const LinesSurfaces ls{.nsurf = nsurf, .bsurf = bsurf, .ndomn = ndomn, .tagvol = tagvol};
  const LayerSurfaces lay{.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo};
  Metric mt{.nnmet = *nnmet, .met = met};
  const Measures ms{.velem = velem,
                    .qelem = qelem,
                    .helem = helem,
                    .aface = aface,
                    .qface = qface,
                    .colpoi = colpoi,
                    .coltet = coltet};
  const Stamps st{
      .base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
  const EdgeWork ed{.medge = *medge, .ledg1 = ledg1, .ledg2 = ledg2, .vedge = vedge};
  const LayerGrowth g{
      .la = {.blnxt = blnxt, .blprv = blprv, .fbase = fbase, .colfac = colfac, .lfabo = lfabo},
      .mfabo = mfabo,
      .reflay = reflay,
      .ilayer = ilayer,
      .bldno = bldno,
      .blref = blref,
      .verbosity = iopt[DRAVIK_IOPT_VERBOSITY - 1]};
  const ReadOnly<BackgroundSurface> back =
      background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr, bfacb, lfasb,
                         fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb,
                         pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb);
  const ReadOnly<BackgroundMesh> bkm =
      background_mesh(npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr, nullptr, metbk, gerbk,
                      intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  optimise_layer_interface(izor, m, b, ls, lay, mt, ms, st, ed, g, dispw, back, bkm, disbk);
}

}  // extern "C"
