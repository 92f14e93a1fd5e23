#include "core/kernel/surface_pass/edge_adaptation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/sort.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/meshdb/compaction.h"
#include "core/kernel/metric/edge_length.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/report/quality_report.h"
#include "core/kernel/report/surface_histograms.h"
#include "core/kernel/ridge/work_space.h"
#include "core/kernel/surface/edge_collapse.h"
#include "core/kernel/surface/edge_insertion.h"
#include "core/kernel/surface/face_swaps.h"
#include "core/kernel/surface/geometric_approximation.h"
#include "core/kernel/surface/surface_detail.h"
#include "core/kernel/surface_cavities/protected_domains.h"
#include "core/kernel/surface_pass/edge_swap_passes.h"
#include "core/kernel/surface_pass/frontal_optimisation.h"
#include "core/kernel/surface_pass/pass_block.h"
#include "core/kernel/surface_pass/surface_pass_detail.h"
#include "core/kernel/surface_pass/vertex_smoothing.h"

namespace dravik::detail {

void PassBlock::collapse(const Step& s, const Lists& l, int* nrem, int* nop, int* nrej,
                         int* imem) {
  double gqmax = s.gqmax;
  remsrfedge(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
             npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
             lpoib, base, lpoin, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface,
             nsurf, fxsurf, blref, nline, taglin, ndomn, tagvol, s.icrit, &s.dosiz, &s.upsiz,
             &s.htar2, &s.tolqua, &gqmax, &s.solqua, &s.sqmax, l.nelon, l.edlon, l.velon,
             l.nesho, l.edsho, l.vesho, iblmet, colpoi, coltet, iback, npoib, nboub, nfacb, nedgb,
             coorb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, lpobb, bboni, bbonr, markb, pmarb,
             fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb, nrem, nop, nrej, &s.merror,
             s.mrger, s.nffro, s.lffro, s.nfwrk, s.lfwrk, npobk, nbobk, nelbk, nfabk, coobk, lpbbk,
             bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk,
             fmrbk, s.memspa, imem);
}

void PassBlock::insert(const Step& s, const Lists& l, int* nins, int* nop, int* nrej,
                       int* imem) {
  inssrfedge(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
             npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
             lpoib, base, lpoin, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface,
             nsurf, fxsurf, blref, nline, taglin, ndomn, tagvol, s.icrit, &s.dosiz, &s.upsiz,
             &s.htar2, &s.tolqua, &s.gqmax, &s.solqua, &s.sqmax, l.nelon, l.edlon, l.velon,
             l.nesho, l.edsho, l.vesho, iblmet, colpoi, coltet, iback, npoib, nboub, nfacb, nedgb,
             np2ed, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni,
             bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb, nins, nop,
             nrej, &s.merror, s.inser, s.nffro, s.lffro, s.nfwrk, s.lfwrk, npobk, nbobk, nelbk,
             nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk,
             rfabk, marbk, tmrbk, fmrbk, s.memspa, imem);
}

void PassBlock::swap(const Step& s, int* nswa, int* nop, int* nrej, int* imem) {
  const int ufro = 1;
  swpsrfedge(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
             npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
             lpoib, base, lpoin, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface,
             nsurf, fxsurf, blref, ndomn, tagvol, s.icrit, &s.dosiz, &s.upsiz, &s.htar2,
             &s.tolqua, &s.gqmax, &s.solqua, &s.sqmax, iblmet, colpoi, coltet, iback, npoib,
             nboub, nfacb, nedgb, coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, lpobb,
             bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb, gerbk,
             nswa, nop, nrej, &s.merror, s.swper, &ufro, s.nffro, s.lffro, s.nfwrk, s.lfwrk,
             s.memspa, imem);
}

void PassBlock::smooth(const Step& s, int* nmov, int* nop, int* nrej, int* imem) {
  double solqua = s.solqua;
  movsrfedge(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
             npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
             lpoib, base, lpoin, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface,
             nsurf, fxsurf, blref, s.icrit, &s.dosiz, &s.upsiz, &s.htar2, &s.tolqua, &s.gqmax,
             &solqua, &s.sqmax, iblmet, colpoi, coltet, iback, npoib, nboub, nfacb, coorb, bfacb,
             lfasb, fsufb, rfacb, lpobb, bboni, bbonr, markb, pmarb, fmarb, fbasb, gerbk, nmov,
             nop, nrej, &s.merror, s.mover, s.nffro, s.lffro, s.lpfro, s.nfwrk, s.lfwrk,
             s.memspa, imem);
}

void PassBlock::list_edges(int itype, double upsiz, double dosiz, int* nefro, int* lefro,
                           const Lists& l, int* istat, double* rstat, int* imem) {
  const int nnmet = 6;
  int nedge = 0;
  lonedgfr(izor, &itype, ndimn, nnode, nconi, &nnmet, ndomn, nsurf, nline, npoin, nboun, nface,
           nelem, coord, lpoib, bconi, met, bface, fsufa, lfasu, tagsrf, taglin, coltet, tagvol,
           istat, rstat, nefro, lefro, mark, fmark, &upsiz, &dosiz, &l.medg2, &nedge, l.nelon,
           l.edlon, l.velon, l.nesho, l.edsho, l.vesho, imem);
}

void PassBlock::front(int itype, int* nffro, int* lffro) {
  kr_createsurfront(&itype, nconi, nsurf, ndomn, npoin, nboun, nface, nelem, lpoib, bconi, intmat,
                    esuel, coltet, bface, fsufa, lfasu, tagsrf, tagvol, nface, nffro, lffro);
}

void PassBlock::summary(int nins, int nrem, int nswa, int nmov, const int* istat) {
  double vmin, vmax, qemin, qemax, hemin = 0, amin, amax, qfmin = 0, qfmax = 0;
  kr_prtqua(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nelem, nface, nboun,
            coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr, iblmet, colpoi, coltet, met,
            velem, qelem, helem, &vmin, &vmax, &qemin, &qemax, &hemin, aface, qface, &amin, &amax,
            &qfmin, &qfmax);
  if (verbosity() <= 0) return;
  const double pct = 100.0 * istat[3] / std::max(istat[0], 1);
  const double qmin = qfmin * kFaceQualityScale;
  const double qmax = std::min(qfmax * kFaceQualityScale, 10000.0);
  const std::string line = ffmt::I(nins, 10) + " inserted " + ffmt::I(nrem, 10) + " removed  " +
                           ffmt::I(nswa, 10) + " swapped  " + ffmt::I(nmov, 10) + " moved " +
                           " unit " + ffmt::F(pct, 6, 2) + "%   quality" + ffmt::F(qmin, 12, 1) +
                           ffmt::F(qmax, 12, 1) + "  height " +
                           ffmt::E(std::sqrt(std::max(hemin, 0.0)), 12, 4);
  std::printf("\n%s\n", line.c_str());
}

void PassBlock::geometric_report() {
  int oncad = 0;
  kr_getsrfoncad(nopt, iopt, dopt, &oncad);
  kr_rprtgeoapp(&oncad, ndimn, nnode, nconi, nconr, npoin, nboun, nface, coord, lpoib, bconi,
                bconr, bface, fsufa, lfasu, nsurf, tagsrf, npoib, nboub, nfacb, nedgb, coorb,
                bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, lpobb, bboni, bbonr, markb, pmarb,
                fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb);
}

void PassBlock::histogram() { histfacqua(npoin, nface, coord, qface, bface); }

void PassBlock::dump(const char* stem, bool colours) {
  const std::string sol = std::string(stem) + ".solb", msh = std::string(stem) + ".meshb";
  zmfwrtmet(sol.c_str(), ndimn, npoin, met, static_cast<int>(sol.size()));
  if (colours)
    zmfwrtmshgeo2col(izor, msh.c_str(), ndimn, npoin, nelem, nface, coord, lpoib, intmat, esuel,
                     bface, fsufa, lfasu, nboun, bconi, bconr, colpoi, coltet,
                     static_cast<int>(msh.size()));
  else
    zmfwrtmshgeo(izor, msh.c_str(), ndimn, npoin, nelem, nface, coord, intmat, esuel, bface,
                 fsufa, lfasu, nboun, bconi, bconr, static_cast<int>(msh.size()));
}

}  // namespace dravik::detail

namespace {

using dravik::detail::PassBlock;
using dravik::detail::say;
using dravik::kernel::remeshable_tet;
using dravik::kernel::tri_lnoed;

constexpr double kUpsiz = 1.4142135623730951;
constexpr int kStepLimit = 2000;

// A face of the front of type itype: live, on an adapted surface, touching a corner or line
// point for itype 1, with its tetrahedra on both sides absent or remeshable.
bool front_face(int itype, int f, int nnode, int nconi, int nsurf, int ndomn, const int* lpoib,
                const int* bconi, const int* coltet, const int* bface, const int* fsufa,
                const int* lfasu, const int* tagsrf, const int* tagvol) {
  const int* v = bface + nnode * (f - 1);
  if (v[0] <= 0) return false;
  const int s = lfasu[f - 1];
  if (s < 1 || s > nsurf || tagsrf[s - 1] != 1) return false;
  if (itype == 1) {
    bool touches = false;
    for (int j = 0; j < 3 && !touches; ++j) {
      const int ib = lpoib[v[j] - 1];
      touches = ib >= 1 && bconi[nconi * (ib - 1) + 3] < 2;
    }
    if (!touches) return false;
  }
  return remeshable_tet(ndomn, tagvol, coltet, v[3]) &&
         remeshable_tet(ndomn, tagvol, coltet, fsufa[nnode * (f - 1) + 3]);
}

}  // namespace

extern "C" {

void kr_createsurfront(const int* itype, const int* nconi, const int* nsurf, const int* ndomn,
                       const int*, const int*, const int* nface, const int*, const int* lpoib,
                       const int* bconi, const int*, const int*, const int* coltet,
                       const int* bface, const int* fsufa, const int* lfasu, const int* tagsrf,
                       const int* tagvol, const int*, int* nffro, int* lffro) {
  *nffro = 0;
  const int nnode = 4;
  for (int f = 1; f <= *nface; ++f)
    if (front_face(*itype, f, nnode, *nconi, *nsurf, *ndomn, lpoib, bconi, coltet, bface, fsufa,
                   lfasu, tagsrf, tagvol))
      lffro[(*nffro)++] = f;
}

void lonedgfr(int64_t*, const int* itype, const int*, const int* nnode, const int* nconi,
              const int* nnmet, const int* ndomn, const int* nsurf, const int*, const int*,
              const int*, const int* nface, const int*, const double* coord, const int* lpoib,
              const int* bconi, const double* meten, const int* bface, const int* fsufa,
              const int* lfasu, const int* tagsrf, const int*, const int* coltet,
              const int* tagvol, int* istat, double* rstat, int* nefro, int* lefro, int* mark,
              int* fmark, const double* upsiz, const double* dosiz, const int* medge, int* nedge,
              int* nelon, int* ielon, double* velon, int* nesho, int* iesho, double* vesho,
              int* imem) {
  for (int k = 0; k < 4; ++k) istat[k] = 0;
  rstat[0] = 0;
  rstat[1] = 1e25;
  rstat[2] = rstat[3] = 0;
  *nedge = *nelon = *nesho = 0;
  *imem = 0;
  const int ld = *nnode, lm = *nnmet;
  const bool front = *nefro > 0;
  const int stamp = ++*mark;
  if (front) {
    cmparray(nnode, nface, nefro, bface, lefro);
    for (int k = 0; k < *nefro; ++k) fmark[lefro[k] - 1] = stamp;
  }
  const int nwalk = front ? *nefro : *nface;
  bool full = false;
  for (int k = 0; k < nwalk && !full; ++k) {
    const int f = front ? lefro[k] : k + 1;
    if (!front_face(*itype, f, ld, *nconi, *nsurf, *ndomn, lpoib, bconi, coltet, bface, fsufa,
                    lfasu, tagsrf, tagvol))
      continue;
    for (int j = 1; j <= 3 && !full; ++j) {
      const int g = fsufa[ld * (f - 1) + j - 1];
      if (g < 1) {
        if (*itype == 2) continue;
      } else {
        const int sg = lfasu[g - 1];
        if (sg < 1 || sg > *nsurf || tagsrf[sg - 1] != 1) continue;
        if (*itype == 2 && sg != lfasu[f - 1]) continue;
        if (front ? (g < f && fmark[g - 1] == stamp) : g < f) continue;
      }
      const int a = bface[ld * (f - 1) + tri_lnoed[j - 1][0] - 1];
      const int b = bface[ld * (f - 1) + tri_lnoed[j - 1][1] - 1];
      const double* xa = coord + 3 * (a - 1);
      const double* xb = coord + 3 * (b - 1);
      double x[3] = {xb[0] - xa[0], xb[1] - xa[1], xb[2] - xa[2]};
      const double l2 = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
      double l = 0;
      if (l2 < 1e-30) {
        say("  ## WARNING: LONEDGFR: INVALID TRIANGLES ").write();
        (say("  EDGE SIZE IS ") << std::sqrt(l2)).write();
        say("  REPORT CASE ").write();
      } else {
        const int idist = 1;
        l = getlenedg(x, meten + lm * (a - 1), meten + lm * (b - 1), &idist);
      }
      if (l > 0.71 && l < 1.41) ++istat[3];
      ++istat[0];
      rstat[0] = std::max(rstat[0], l);
      rstat[1] = std::min(rstat[1], l);
      ++*nedge;
      int* n = nullptr;
      int* list = nullptr;
      double* len = nullptr;
      if (l >= *upsiz) {
        ++istat[1];
        n = nelon, list = ielon, len = velon;
      } else if (l <= *dosiz) {
        ++istat[2];
        n = nesho, list = iesho, len = vesho;
      } else {
        continue;
      }
      if (*n >= *medge) {
        *imem = 1;
        (say("  ## ERROR: LONEDGFR: INCREASE MEDGE ") << *medge).write();
        dravik::detail::note_short_of_room();
        full = true;
        break;
      }
      list[2 * *n] = f;
      list[2 * *n + 1] = j;
      len[(*n)++] = l;
    }
  }
  c_sortlen_dec(velon, reinterpret_cast<Integer2*>(ielon), nelon);
  c_sortlen_inc(vesho, reinterpret_cast<Integer2*>(iesho), nesho);
}

void kr_adapsurffront(
    int64_t* izor, int*, int*, int* nopt, int* iopt, double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
    double* bconr, const int* nline, const int* nsurf, const int* bsurf, const int* tagsrf,
    int* blref, int* fxsurf, const int* taglin, const int*, const int* ndomn, const int* tagvol,
    int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
    double* met, double* velem, double* qelem, double* helem, double* aface, double* qface,
    const int* iblmet, int* colpoi, int* coltet, const int*, int*, int* ledg3, const int* iback,
    const int* npoib, const int* nboub, const int* nfacb, const int* nedgb, const int* np2ed,
    const double* coorb, const double* metbb, const int* bfacb, const int* lfasb,
    const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
    const int* hp2ed, const int* lp2ed, const int* lpobb, const int* bboni, const double* bbonr,
    int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
    const int* nnoeh, const int* inpohb, const int* bhacb, const int* npobk, const int* nbobk,
    const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
    const double* bcrbk, const double* metbk, int* gerbk, const int* intbk, const int* esubk,
    const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, const int*, int*, double*, int* icrit, const int* itype,
    const double* upsiz, const double* dosiz, const double* htar2, double* tolqua,
    double* gqmax, double* solqua, double* sqmax, const int* doins, const int* dorem,
    const int* doswp, const int* dosmo, const int* mstep, int* nins, int* nrem, int* nswa,
    int* nmov, const int* medg2, int* nelon, int* edglo, double* vedlo, int* nesho, int* edgsh,
    double* vedsh, int* nffro, int* ledge, int* nfwrk, int* ledg2, const int* merror,
    int* inser, int* mrger, int* swper, int* mover, int* memspa, int* imem) {
  PassBlock p{izor,   nopt,   iopt,   dopt,   ndimn,  nnode,  nconi,  nconr,  mpoin,  melem,
              mface,  mboun,  npoin,  nelem,  nface,  nboun,  coord,  intmat, esuel,  bface,
              lfasu,  fsufa,  bconi,  bconr,  nline,  nsurf,  bsurf,  tagsrf, blref,  fxsurf,
              taglin, ndomn,  tagvol, lpoib,  base,   lpoin,  pmark,  tmark,  fmark,  mark,
              met,    velem,  qelem,  helem,  aface,  qface,  iblmet, colpoi, coltet, iback,
              npoib,  nboub,  nfacb,  nedgb,  np2ed,  coorb,  metbb,  bfacb,  lfasb,  fsufb,
              rfacb,  inpoeb, ledgb,  hp2ed,  lp2ed,  lpobb,  bboni,  bbonr,  markb,  pmarb,
              fmarb,  emarb,  fbasb,  nnodh,  nnoeh,  inpohb, bhacb,  npobk,  nbobk,  nelbk,
              nfabk,  coobk,  lpbbk,  bcibk,  bcrbk,  metbk,  gerbk,  intbk,  esubk,  bfabk,
              fsubk,  lfabk,  rfabk,  marbk,  tmrbk,  fmrbk};
  const PassBlock::Step s{icrit,   *dosiz, *upsiz, *htar2,  *tolqua, *gqmax, *solqua,
                          *sqmax,  *merror, inser, mrger,   swper,   mover,  nffro,
                          ledge,   nfwrk,  ledg2,  ledg3,   memspa};
  const PassBlock::Lists l{*medg2, nelon, edglo, vedlo, nesho, edgsh, vedsh};
  int istat[4];
  double rstat[4];
  for (int i = 0;; ++i) {
    int nop = 0, nrej = 0, nrem0 = 0, nins0 = 0, nswa0 = 0;
    if (*dorem == 1) {
      p.collapse(s, l, &nrem0, &nop, &nrej, imem);
      *nrem += nrem0;
      if (*imem == 1) return;
    }
    if (*doins == 1) {
      p.insert(s, l, &nins0, &nop, &nrej, imem);
      *nins += nins0;
      if (*imem == 1) return;
    }
    if (*doswp == 1) {
      p.swap(s, &nswa0, &nop, &nrej, imem);
      *nswa += nswa0;
      if (*imem == 1) return;
    }
    if (*dosmo == 1) p.smooth(s, nmov, &nop, &nrej, imem);
    if (nop < 1 || i > *mstep) return;
    if (p.verbosity() > 0) {
      namespace ffmt = dravik::ffmt;
      const std::string line = "  " + ffmt::I(*nffro, 10) + " in front " + ffmt::I(nrem0, 10) +
                               " removed " + ffmt::I(nins0, 10) + " inserted " +
                               ffmt::I(nswa0, 10) + " swapped " + ffmt::I(nrej, 10) +
                               " rejected ";
      std::printf("%s\n", line.c_str());
    }
    p.list_edges(*itype, *upsiz, *dosiz, nffro, ledge, l, istat, rstat, imem);
    *nffro = 0;
  }
}

void kr_adapsurf(
    int64_t* izor, int* nunit, int* ibladp, int* nopt, int* iopt, double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
    double* bconr, const int* nline, const int* nsurf, const int* bsurf, const int* tagsrf,
    int* blref, int* fxsurf, const int* taglin, const int* mdomn, const int* ndomn,
    const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
    int* mark, double* met, double* velem, double* qelem, double* helem, double* aface,
    double* qface, double* tolqua, double* gqmax, const int* iblmet, int* colpoi, int* coltet,
    const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
    double* vedge, const int* iback, const int* npoib, const int* nboub, const int* nfacb,
    const int* nedgb, const int* np2ed, const double* coorb, const double* metbb,
    const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
    const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
    const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb,
    const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
    const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
    const int* intbk, const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
    const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* imem) {
  PassBlock p{izor,   nopt,   iopt,   dopt,   ndimn,  nnode,  nconi,  nconr,  mpoin,  melem,
              mface,  mboun,  npoin,  nelem,  nface,  nboun,  coord,  intmat, esuel,  bface,
              lfasu,  fsufa,  bconi,  bconr,  nline,  nsurf,  bsurf,  tagsrf, blref,  fxsurf,
              taglin, ndomn,  tagvol, lpoib,  base,   lpoin,  pmark,  tmark,  fmark,  mark,
              met,    velem,  qelem,  helem,  aface,  qface,  iblmet, colpoi, coltet, iback,
              npoib,  nboub,  nfacb,  nedgb,  np2ed,  coorb,  metbb,  bfacb,  lfasb,  fsufb,
              rfacb,  inpoeb, ledgb,  hp2ed,  lp2ed,  lpobb,  bboni,  bbonr,  markb,  pmarb,
              fmarb,  emarb,  fbasb,  nnodh,  nnoeh,  inpohb, bhacb,  npobk,  nbobk,  nelbk,
              nfabk,  coobk,  lpbbk,  bcibk,  bcrbk,  metbk,  gerbk,  intbk,  esubk,  bfabk,
              fsubk,  lfabk,  rfabk,  marbk,  tmrbk,  fmrbk};
  // The failure tables are C++ objects: an exit raised below unwinds them before the jump.
  dravik::run_entry([&] {
    *imem = 0;
    const int verbose = iopt[DRAVIK_IOPT_VERBOSITY - 1];
    const double upsiz = kUpsiz, dosiz = 0.5 * kUpsiz, htar2 = dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1],
                 targeo = dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
    int icrit = iopt[DRAVIK_IOPT_QUALITY_CRITERION - 1];
    int nins = 0, nrem = 0, nswa = 0, nmov = 0;
    *tolqua = -1.9;
    *gqmax = -1.0;
    double solqua = -1.0, sqmax = -1.0;
    const int adapline = iopt[DRAVIK_IOPT_ADAPT_LINE - 1],
              saved89 = iopt[DRAVIK_IOPT_LINE_ONLY - 1];
    int itype = adapline >= 1 ? (saved89 == 1 ? 1 : 0) : 2;
    const int merror = dravik::detail::kFailureCodes;
    std::vector<int> inser(merror, 0), mrger(merror, 0), swper(merror, 0), mover(merror, 0);
    int memspa[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    auto skipped = [&] { say("  Surface Mesh adaptation skipped ").write(); };
    auto title = [&](const char* t, bool runs) {
      if (verbose <= 0) return;
      std::printf("\n");
      say(t).write();
      if (runs) std::printf("\n");
    };

    bool adapt =
        iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] > 0 || iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] == -7;
    if (!adapt) skipped();
    if (adapt && std::none_of(tagsrf, tagsrf + *nsurf, [](int t) { return t == 1; })) {
      iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] = -1;
      skipped();
      adapt = false;
    }
    if (adapt) {
      if (verbose > 0) say("  Surface Mesh adaptation ").write();
      for (int s = 0; s < *nsurf; ++s) blref[s] = 0;
      for (int f = 1; f <= *nface && adapt; ++f) {
        const int* v = bface + *nnode * (f - 1);
        const int s = lfasu[f - 1];
        // A reference outside 1..nsurf would index past the surface tags.
        if (v[0] > 0 && (s < 1 || s > *nsurf)) {
          say("  ## ERROR: KR_ADAPSURF: INVALID SURFACE INDICATOR ").write();
          (say("  FACE ") << f << "=" << v[0] << v[1] << v[2]).write();
          (say("  SURFACE INDICATOR ") << s).write();
          (say("  MUST BE IN ") << 1 << *nsurf).write();
          say("  SURFACE MESH ADAPTATION SKIPPED ").write();
          iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] = -1;
          adapt = false;
        }
      }
    }
    if (adapt) {
      inimemspace(nboun, npoin, nelem, nface, memspa);
      if (verbose >= 3) p.dump("surf0");
      if (verbose > 0) p.geometric_report();
    }
    if (adapt && iopt[DRAVIK_IOPT_OPTIMISE_ONLY - 1] != 1) {
      int nffro = 0, nfwrk = 0;
      const int medg2 = *medge / 2, mstep = kStepLimit, niopt = 500, off = 0, on = 1;
      int nelon = 0, nesho = 0, iiopt[500];
      double diopt[500];
      const PassBlock::Lists l{medg2,        &nelon, inpoed, vedge, &nesho, inpoed + 2 * medg2,
                               vedge + medg2};
      int istat[4];
      double rstat[4];
      auto phase = [&](int type, int doins, int dorem) {
        p.front(type, &nffro, ledge);
        p.list_edges(type, upsiz, dosiz, &nffro, ledge, l, istat, rstat, imem);
        nffro = 0;
        kr_adapsurffront(
            izor, nunit, ibladp, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface,
            mboun, npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi,
            bconr, nline, nsurf, bsurf, tagsrf, blref, fxsurf, taglin, mdomn, ndomn, tagvol, lpoib,
            base, lpoin, pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface, iblmet,
            colpoi, coltet, medge, ledg1, ledg3, iback, npoib, nboub, nfacb, nedgb, np2ed, coorb,
            metbb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr,
            markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb, npobk, nbobk, nelbk,
            nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk,
            rfabk, marbk, tmrbk, fmrbk, &niopt, iiopt, diopt, &icrit, &type, &upsiz, &dosiz, &htar2,
            tolqua, gqmax, &solqua, &sqmax, &doins, &dorem, &on, &off, &mstep, &nins, &nrem, &nswa,
            &nmov, &medg2, &nelon, inpoed, vedge, &nesho, inpoed + 2 * medg2, vedge + medg2, &nffro,
            ledge, &nfwrk, ledg2, &merror, inser.data(), mrger.data(), swper.data(), mover.data(),
            memspa, imem);
      };
      if (iopt[DRAVIK_IOPT_COLLAPSE - 1] == 1) {
        title("                               ** PHASE 1.  ", true);
        nfwrk = 0;
        phase(itype, 0, 1);
      } else {
        title("                               ** PHASE 1. SKIPPED ", false);
      }
      if (iopt[DRAVIK_IOPT_INSERT - 1] == 1 && itype != 2) {
        title("                               ** PHASE 2.  ", true);
        iopt[DRAVIK_IOPT_LINE_ONLY - 1] = 1;
        phase(1, 1, 0);
        iopt[DRAVIK_IOPT_LINE_ONLY - 1] = saved89;
      } else {
        title("                               ** PHASE 2. SKIPPED  ", false);
      }
      if (iopt[DRAVIK_IOPT_INSERT - 1] == 1) {
        title("                               ** PHASE 3.  ", true);
        phase(itype, 1, 0);
      } else {
        title("                               ** PHASE 3. SKIPPED  ", false);
      }

      // The statistics of the adapted surface.
      p.front(itype, &nffro, ledge);
      p.list_edges(itype, upsiz, dosiz, &nffro, ledge, l, istat, rstat, imem);
      nffro = 0;
      p.summary(nins, nrem, nswa, nmov, istat);
      if (verbose >= 3) {
        say("  --- insertion error ").write();
        dravik::detail::print_failures(merror, inser.data());
        say("  --- collaspe error ").write();
        dravik::detail::print_failures(merror, mrger.data());
        say("  --- swaps error ").write();
        dravik::detail::print_failures(merror, swper.data());
      }
      if (verbose > 0) {
        std::printf("\n");
        p.histogram();
      }
      if (verbose >= 3) {
        p.dump("surf-unit");
        (say(" izor ") << *izor).write();
      }
    }
    if (adapt && (iopt[DRAVIK_IOPT_OPTIMISE_ONLY - 1] == 1 || itype != 1)) {
      if (iopt[DRAVIK_IOPT_SMOOTH_STAGE - 1] == 1) {
        kr_optimsurf(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                     npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi,
                     bconr, nline, nsurf, ndomn, bsurf, tagsrf, fxsurf, tagvol, lpoib, base, lpoin,
                     pmark, tmark, fmark, mark, met, velem, qelem, helem, aface, qface, tolqua,
                     gqmax, iblmet, colpoi, coltet, medge, inpoed, ledge, ledg1, ledg2, iback,
                     npoib, nboub, nfacb, nedgb, np2ed, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb,
                     ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
                     nnodh, nnoeh, inpohb, bhacb, gerbk, imem);
      }
      if (verbose >= 3) {
        p.histogram();
        p.dump("surf-smoo");
      }
      if (iopt[DRAVIK_IOPT_SWAP_STAGE - 1] == 1) {
        for (int s = 0; s < *nsurf; ++s) fxsurf[s] = tagsrf[s] == 0 ? 1 : 0;
        const int niopt = 500, ityp = 3, nfsta = 1;
        int iiopt[500], nefro = 0, nswp = 0;
        double diopt[500];
        const double geoapp = 0.0;
        inssetopt(&niopt, iiopt, diopt);
        inssetgeoapp(&niopt, iiopt, diopt, &geoapp);
        optsrfgapp(izor, nopt, iopt, dopt, &niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, mpoin,
                   melem, mface, mboun, npoin, nelem, &nfsta, nface, nboun, coord, intmat, esuel,
                   bface, lfasu, fsufa, bconi, bconr, lpoib, base, lpoin, pmark, tmark, fmark, mark,
                   met, velem, qelem, helem, aface, qface, nsurf, fxsurf, ndomn, tagvol, &ityp,
                   &htar2, &targeo, iblmet, colpoi, coltet, &nefro, ledge, &nswp, iback, npoib,
                   nboub, nfacb, nedgb, coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb,
                   lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb,
                   bhacb, memspa, imem);
      }
      if (verbose >= 3) {
        p.histogram();
        p.dump("surf-swap");
      }
    }
    cmpmsh4(nopt, iopt, izor, ndimn, nnode, npoin, nboun, nelem, nface, nconi, nconr, coord, intmat,
            esuel, bface, fsufa, lfasu, lpoib, bconi, bconr, lpoin, pmark, ledg1, ledg2, mark, base,
            colpoi, coltet, met, velem, qelem, helem, aface, qface, ledge, gerbk);
    if (verbose < 1) return;
    p.geometric_report();
    p.histogram();
    if (verbose >= 3) p.dump("surf", true);
  });
}

void edgreports(const int*, const int* nnode, const int* nnmet, const int* nsurf, const int*,
                const int* nface, const double* coord, const double* meten, const int* bface,
                const int* fsufa, const int* lfasu, const int* tagsrf, int* istat, double* rstat,
                const int*, const int*, const double* upsiz, const double* dwsiz, const int*) {
  for (int k = 0; k < 10; ++k) istat[k] = 0, rstat[k] = 0;
  rstat[2] = 1e30;
  rstat[3] = -1;
  const int ld = *nnode, lm = *nnmet, idist = 1;
  auto tagged = [&](int f) {
    const int s = lfasu[f - 1];
    return s >= 1 && s <= *nsurf && tagsrf[s - 1] == 1;
  };
  for (int f = 1; f <= *nface; ++f) {
    if (bface[ld * (f - 1)] <= 0 || !tagged(f)) continue;
    for (int j = 1; j <= 3; ++j) {
      const int g = fsufa[ld * (f - 1) + j - 1];
      if (g >= 1 && (g < f || !tagged(g))) continue;
      const int a = bface[ld * (f - 1) + tri_lnoed[j - 1][0] - 1];
      const int b = bface[ld * (f - 1) + tri_lnoed[j - 1][1] - 1];
      double x[3];
      for (int c = 0; c < 3; ++c) x[c] = coord[3 * (b - 1) + c] - coord[3 * (a - 1) + c];
      const double l = getlenedg(x, meten + lm * (a - 1), meten + lm * (b - 1), &idist);
      ++istat[0];
      if (l <= *dwsiz)
        ++istat[2];
      else if (l > *upsiz)
        ++istat[3];
      else if (l < *upsiz)
        ++istat[4];
      if (l >= 0.9 && l <= 1.1) ++istat[5];
      rstat[2] = std::min(rstat[2], l);
      rstat[3] = std::max(rstat[3], l);
    }
  }
}

}  // extern "C"
