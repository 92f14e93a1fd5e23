#include "core/kernel/generation/front_mesh.h"

#include <algorithm>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/generation/box_mesh.h"
#include "core/kernel/generation/generation_forms.h"
#include "core/kernel/generation/insertion_list.h"
#include "core/kernel/meshdb/compaction.h"
#include "core/kernel/meshdb/subdomains.h"
#include "core/kernel/options/option_slots.h"
#include "core/kernel/quality/triangle_quality.h"
#include "core/kernel/ridge/edge_hash_setup.h"
#include "core/kernel/volume_services/point_filter.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::print_line;
using dravik::kernel::tri_lnoed;

constexpr int kCavityOptions = 500;
constexpr int kFilterInts = 11, kFilterReals = 6;
// Filter cells per point to start with.
constexpr int kFilterCellsPerPoint = 2;
constexpr int kRejectCodes = 1024;
constexpr int kHashHint = 10000;
constexpr int kSurfacePointKind = 2;

// The cavity operator's options of the front generator.
void set_front_options(int* iiopt, double* diopt) {
  const int niopt = kCavityOptions;
  inssetopt(&niopt, iiopt, diopt);
  const int one = 1, zero = 0, ten = 10;
  const double none = -1.0, remhtar = 1.0e-16;
  inssetiblsrf(&niopt, iiopt, diopt, &one);
  inssetiblkfa(&niopt, iiopt, diopt, &zero);
  insseticol(&niopt, iiopt, diopt, &one);
  inssetivolonly(&niopt, iiopt, diopt, &zero);
  inssetngwstp(&niopt, iiopt, diopt, &ten);
  inssethtar2(&niopt, iiopt, diopt, &none);
  inssetgeoapp(&niopt, iiopt, diopt, &none);
  inssetnoremconspts(&niopt, iiopt, diopt, &one);
  inssetremhtar(&niopt, iiopt, diopt, &remhtar);
}

// A front bounds a region only when its lines close: every point on them ends exactly two
// line edges. Otherwise every triangle would lie in the outer region and be deleted.
bool closed_front(int64_t* ihsh, int* npoin, const int* medge, int* inpoed, int* ledg1,
                  int* ledg2) {
  int medg2 = *medge / 2, nedge = 0, herr = 0;
  hshgetdlines(ihsh, npoin, &medg2, &nedge, inpoed, ledg1, ledg2, &herr);
  // Lines past the edge room are reported by the forcing stage, which reads them again.
  if (herr > 1) return true;
  if (nedge < 1) {
    print_line("  ## ERROR: MSHGENFR: THE FRONT HAS NO LINE EDGE ");
    return false;
  }
  std::vector<int> ends(static_cast<std::size_t>(*npoin) + 1, 0);
  auto ed = dravik::table<4>(inpoed);
  for (int e = 1; e <= nedge; ++e)
    for (int j = 1; j <= 2; ++j) {
      const int p = ed(j, e);
      if (p >= 1 && p <= *npoin) ++ends[static_cast<std::size_t>(p)];
    }
  for (int p = 1; p <= *npoin; ++p) {
    if (ends[static_cast<std::size_t>(p)] == 0 || ends[static_cast<std::size_t>(p)] == 2) continue;
    print_line("  ## ERROR: MSHGENFR: THE FRONT IS NOT CLOSED AT POINT ", p);
    print_line("  LINE EDGES AT THE POINT ", ends[static_cast<std::size_t>(p)]);
    return false;
  }
  return true;
}

}  // namespace

namespace dravik::detail {

void mesh_front(const Options& o, const VolumeMesh& m, const Boundary& bnd,
                const LinesSurfaces& lines, const Stamps& st, const Metric& mt, const Measures& ms,
                const EdgeWork& e, const ReadOnly<BackgroundSurface>& back,
                const ReadOnly<BackgroundMesh>& bkm, int* ierro, int* imem) {
  // The stages of the front take the exported argument lists, every size by address.
  int64_t* izor = o.izor;
  int nopt_ = o.nopt, ndimn_ = m.ndimn, nnode_ = m.nnode, nconi_ = m.nconi, nconr_ = m.nconr;
  int mpoin_ = m.mpoin, melem_ = m.melem, mface_ = m.mface, mboun_ = m.mboun, medge_ = e.medge;
  int *nopt = &nopt_, *iopt = o.iopt, *ndimn = &ndimn_, *nnode = &nnode_, *nconi = &nconi_,
      *nconr = &nconr_, *mpoin = &mpoin_, *melem = &melem_, *mface = &mface_, *mboun = &mboun_,
      *medge = &medge_;
  double* dopt = o.dopt;
  int *npoin = m.npoin, *nelem = m.nelem, *nface = m.nface, *nboun = m.nboun, *intmat = m.intmat,
      *esuel = m.esuel;
  double* coord = m.coord;
  int *bface = bnd.bface, *lfasu = bnd.lfasu, *fsufa = bnd.fsufa, *bconi = bnd.bconi,
      *lpoib = bnd.lpoib, *nsurf = lines.nsurf;
  double* bconr = bnd.bconr;
  int *base = st.base, *lpoin = st.lpoin, *pmark = st.pmark, *tmark = st.tmark, *fmark = st.fmark,
      *mark = st.mark;
  double *met = mt.met, *velem = ms.velem, *qelem = ms.qelem, *helem = ms.helem, *aface = ms.aface,
         *qface = ms.qface;
  int *colpoi = ms.colpoi, *coltet = ms.coltet, *inpoed = e.inpoed, *ledge = e.ledge,
      *ledg1 = e.ledg1, *ledg2 = e.ledg2, *ledg3 = e.ledg3;
  int *iback = back.iback, *markb = back.markb, *pmarb = back.pmarb, *fmarb = back.fmarb,
      *emarb = back.emarb;
  const int *npoib = back.npoib, *nboub = back.nboub, *nfacb = back.nfacb, *nedgb = back.nedgb,
            *bfacb = back.bfacb, *lfasb = back.lfasb, *fsufb = back.fsufb, *inpoeb = back.inpoeb,
            *ledgb = back.ledgb, *lpobb = back.lpobb, *bboni = back.bboni, *fbasb = back.fbasb,
            *nnodh = back.nnodh, *nnoeh = back.nnoeh, *inpohb = back.inpohb, *bhacb = back.bhacb;
  const double *coorb = back.coorb, *rfacb = back.rfacb, *bbonr = back.bbonr;
  const int *npobk = bkm.npobk, *nbobk = bkm.nbobk, *nelbk = bkm.nelbk, *nfabk = bkm.nfabk,
            *lpbbk = bkm.lpbbk, *bcibk = bkm.bcibk, *intbk = bkm.intbk, *esubk = bkm.esubk,
            *bfabk = bkm.bfabk, *fsubk = bkm.fsubk, *lfabk = bkm.lfabk;
  int *gerbk = bkm.gerbk, *marbk = bkm.marbk, *tmrbk = bkm.tmrbk, *fmrbk = bkm.fmrbk;
  const double *coobk = bkm.coobk, *bcrbk = bkm.bcrbk, *metbk = bkm.metbk, *rfabk = bkm.rfabk;
  *ierro = 0;
  *imem = 0;
  const int keep_all = iopt[DRAVIK_IOPT_KEEP_SUBDOMAINS - 1];
  int64_t ihsh = 0;
  gloduplicatehashefr(izor, &ihsh);
  // The front's lines are read once more after the insertion, then let go.
  auto release_front = [&] { uti_freehashefr(&ihsh); };

  dravik::run_entry(
      [&] {
        int niopt = kCavityOptions;
        std::vector<int> iiopt(kCavityOptions);
        std::vector<double> diopt(kCavityOptions);
        set_front_options(iiopt.data(), diopt.data());
        int hsize = kHashHint, hobj = kHashHint;
        gloinihashefr(izor, &hsize, &hobj);

        // Given triangles have no outside to delete.
        const bool boxed = *nface == 0;
        if (boxed && !closed_front(&ihsh, npoin, medge, inpoed, ledg1, ledg2)) {
          *ierro = 4;
          return;
        }
        int ibox = 0, mbox = 0;
        kr_mshboxfr(izor, ndimn, nnode, nconi, nconr, mpoin, mboun, melem, mface, npoin, nboun,
                    nelem, nface, coord, lpoib, bconi, bconr, met, bface, fsufa, lfasu, intmat,
                    esuel, mark, pmark, fmark, tmark, velem, qelem, helem, aface, qface, colpoi,
                    coltet, &mbox, &ibox);
        // Without its box no point finds a triangle: the shortage is the failure, not the
        // rejected points it would lead to.
        if (mbox != 0) {
          print_line("  ## ERROR: NOT ENOUGH MEMORY TO CREATE THE MESH IN MSHGENFR ! ");
          *imem = 1;
          *ierro = 3;
          return;
        }
        // The stages take an edge missing from the hash for an edge missing from the mesh.
        if (!boxed) kr_setglohshefr(izor, nnode, nface, bface, fsufa, lfasu);
        const int nnmet6 = 6, one = 1, icrit0 = 0;
        qualfa(ndimn, nnode, &nnmet6, npoin, nface, &one, nface, bface, coord, met, aface, qface,
               &icrit0);

        const int np = *npoin;
        int npoci = kFilterInts, npocr = kFilterReals, nocta = 0, npins = 0;
        std::vector<int> locta, conpo(static_cast<std::size_t>(std::max(*mpoin, 1)), 0);
        std::vector<double> rocta;
        std::vector<int> lplvl(static_cast<std::size_t>(np) + 1),
            lorder(static_cast<std::size_t>(np) + 1);
        auto bci = dravik::table(bconi, *nconi);
        auto bf = dravik::table(bface, *nnode);
        // Points along a curve make a deep filter: a full one is grown and filled again.
        int mocta = kFilterCellsPerPoint * (*mpoin + 8);
        for (bool full = true; full; mocta *= 2) {
          locta.assign(static_cast<std::size_t>(npoci) * mocta, 0);
          rocta.assign(static_cast<std::size_t>(npocr) * mocta, 0.0);
          std::fill(base, base + np, 0);
          full = dravik::detail::sort_insert(
                     iopt, ndimn, npoin, coord, lpoib, base, mark, pmark, &npoci, &npocr, &mocta,
                     &nocta, locta.data(), rocta.data(), &npins, lplvl.data(), lorder.data()) != 0;
          if (full) continue;
          for (int ib = 1; ib <= *nboun; ++ib) conpo[bci(1, ib) - 1] = 1;
          for (int i = 0; i < npins; ++i) conpo[lorder[i] - 1] = 1;
          for (int f = 1; f <= *nface; ++f)
            if (bf(1, f) > 0)
              for (int j = 1; j <= 3; ++j) base[bf(j, f) - 1] = f;
          int ferr = 0;
          inipoifilterbb(ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), npoin,
                         coord, base, &ferr);
          full = ferr != 0;
          if (!full) break;
        }

        // Surface points during insertion: cavities may cross the front's lines, which the
        // forcing puts back.
        const int nboun0 = *nboun;
        std::vector<int> bconi0(static_cast<std::size_t>(nboun0) + 1);
        for (int ib = 1; ib <= nboun0; ++ib) {
          bconi0[ib - 1] = bci(4, ib);
          bci(4, ib) = kSurfacePointKind;
        }

        int npoi0 = 0, isurf = 1, icrit = 0, nfree = 0;
        int nins = 0, nop = 0, nrej = 0, icomp = 0, merror = kRejectCodes;
        int blref[1] = {0};
        double htar2 = -1.0;
        std::vector<int> inser(kRejectCodes, 0), lfree(static_cast<std::size_t>(*mface) + 1);
        int memspa[16] = {};
        *nsurf = 1;
        const dravik::detail::Options opt{.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt};
        const dravik::detail::CavityOptions cav{
            .niopt = &niopt, .iiopt = iiopt.data(), .diopt = diopt.data()};
        const dravik::detail::VolumeMesh mesh{.ndimn = *ndimn,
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
        const dravik::detail::Boundary bnd{.bface = bface,
                                           .lfasu = lfasu,
                                           .fsufa = fsufa,
                                           .bconi = bconi,
                                           .bconr = bconr,
                                           .lpoib = lpoib};
        // The front has one surface, whose points none hold fixed; its metric serves the
        // surface too, and the points it protects are its point colours.
        const dravik::detail::LinesSurfaces lines{.nsurf = nsurf, .fxsurf = blref};
        const dravik::detail::Metric metric{.met = met, .metsrf = met};
        const dravik::detail::Measures meas{.velem = velem,
                                            .qelem = qelem,
                                            .helem = helem,
                                            .aface = aface,
                                            .qface = qface,
                                            .colpoi = conpo.data(),
                                            .coltet = coltet};
        const dravik::detail::Stamps stamps{.base = base,
                                            .lpoin = lpoin,
                                            .pmark = pmark,
                                            .tmark = tmark,
                                            .fmark = fmark,
                                            .mark = mark};
        const auto back = dravik::detail::background_surface(
            iback, npoib, nboub, nfacb, nedgb, nullptr, coorb, nullptr, bfacb, lfasb, fsufb, rfacb,
            inpoeb, ledgb, nullptr, nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
            nnodh, nnoeh, inpohb, bhacb);
        const auto bkm = dravik::detail::background_mesh(
            npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk,
            bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
        const dravik::detail::FrontTally tally{.nins = &nins,
                                               .nop = &nop,
                                               .nrej = &nrej,
                                               .merror = &merror,
                                               .inser = inser.data(),
                                               .memspa = memspa,
                                               .icomp = &icomp,
                                               .imem = imem};
        dravik::detail::insert_front_points(opt, cav, mesh, bnd, lines, metric, meas, stamps, back,
                                            bkm,
                                            {.npoci = npoci,
                                             .npocr = npocr,
                                             .mocta = mocta,
                                             .nocta = &nocta,
                                             .locta = locta.data(),
                                             .rocta = rocta.data()},
                                            {.npoi0 = &npoi0,
                                             .isurf = &isurf,
                                             .icrit = &icrit,
                                             .htar2 = &htar2,
                                             .npins = &npins,
                                             .lorder = lorder.data(),
                                             .nfree = &nfree,
                                             .lfree = lfree.data()},
                                            tally);
        if (nrej != 0) {
          print_line("  ## ERROR: SOME POINTS CANNOT BE INSERTED IN NSGGENFR ! ", nrej);
          *ierro = 1;
          return;
        }
        if (*imem != 0) {
          print_line("  ## ERROR: NOT ENOUGH MEMORY TO CREATE THE MESH IN MSHGENFR ! ");
          *ierro = 3;
          return;
        }
        *nboun = nboun0;
        for (int ib = 1; ib <= nboun0; ++ib) bci(4, ib) = bconi0[ib - 1];

        int medg2 = *medge / 2, nedge = 0, herr = 0;
        hshgetdlines(&ihsh, npoin, &medg2, &nedge, inpoed, ledg1, ledg2, &herr);
        // Lines left unread would be lines never forced.
        if (herr > 1) {
          print_line("  ## ERROR: SOME EDGES CANNOT BE FORCED  IN MSHGENFR ! ", herr);
          *ierro = 2;
          return;
        }
        int nemis = 0;
        dravik::detail::force_front_edges(opt, cav, mesh, bnd, lines, metric, meas, stamps, back,
                                          &icrit,
                                          {.nedge = &nedge,
                                           .inpoed = inpoed,
                                           .letyp = ledg2,
                                           .leref = ledg1,
                                           .nemis = &nemis,
                                           .lemis = ledg3},
                                          tally);
        if (nrej != 0) {
          print_line("  ## ERROR: SOME EDGES CANNOT BE FORCED  IN MSHGENFR ! ", nrej);
          *ierro = 2;
          return;
        }

        // Sub-domains, numbered per face (the lists are as long as the face arrays).
        const std::size_t mf = static_cast<std::size_t>(*mface) + 1;
        std::vector<int> lfdom(mf, 0), stack(mf, 0);
        int mstack = *mface, mcomp = 0, ncomp = 0, serr = 0, ccomp[2] = {0, 0};
        subdomsrf(izor, ndimn, nnode, nface, bface, fsufa, lfasu, &mstack, stack.data(), mark,
                  fmark, &mcomp, &ncomp, ccomp, lfdom.data(), &serr);
        if (serr != 0) print_line("  ## WARNING: SUBDOMSRF FAILED IN MSHGEFR ", serr);
        if (ncomp > 2) print_line(" ncomp ", ncomp);

        auto fs = dravik::table(fsufa, *nnode);
        const int s = ++*mark;
        // The outer sub-domain holds the box corners, the last points.
        const int outer_face = boxed && *npoin >= 1 ? base[*npoin - 1] : 0;
        const int outer = outer_face >= 1 && outer_face <= *nface && bf(1, outer_face) > 0
                              ? lfdom[outer_face - 1]
                              : 0;
        std::vector<int> touches(static_cast<std::size_t>(ncomp) + 1, 0);
        for (int f = 1; f <= *nface; ++f) {
          if (bf(1, f) <= 0 || lfdom[f - 1] != outer) continue;
          for (int j = 1; j <= 3; ++j) {
            const int k = fs(j, f);
            if (k > 0 && lfdom[k - 1] != outer) touches[lfdom[k - 1]] = 1;
          }
        }
        for (int f = 1; f <= *nface; ++f) {
          if (bf(1, f) <= 0) continue;
          const int d = lfdom[f - 1];
          if (d != outer && (touches[d] == 1 || keep_all == 1 || !boxed)) fmark[f - 1] = s;
        }
        for (int f = 1; f <= *nface; ++f) {
          if (bf(1, f) <= 0 || fmark[f - 1] == s) continue;
          for (int j = 1; j <= 3; ++j) {
            int a = bf(tri_lnoed[j - 1][0], f), b = bf(tri_lnoed[j - 1][1], f);
            if (a > b) std::swap(a, b);
            const int k = fs(j, f);
            int fnd = 0, err = 0;
            if (k > 0 && fmark[k - 1] == s) {
              int typ = 1;
              glotyphashefr(izor, &a, &b, &fnd, &typ);
              for (int i = 1; i <= 3; ++i)
                if (fs(i, k) == f) {
                  fs(i, k) = 0;
                  break;
                }
            } else {
              // The second face of an edge finds it gone already.
              int old[4];
              gloremhashefr(izor, &a, &b, old, &err);
            }
          }
          bf(1, f) = 0;
        }
        cmpmsh4(nopt, iopt, izor, ndimn, nnode, npoin, nboun, nelem, nface, nconi, nconr, coord,
                intmat, esuel, bface, fsufa, lfdom.data(), lpoib, bconi, bconr, lpoin, pmark, tmark,
                fmark, mark, base, colpoi, coltet, met, velem, qelem, helem, aface, qface, ledge,
                gerbk);
        std::copy(lfdom.begin(), lfdom.begin() + *nface, lfasu);
        *ierro = 0;
      },
      release_front);
  release_front();
}

}  // namespace dravik::detail

extern "C" {

void kr_mshgenfr(int64_t* izor, int* /*imod*/, int* nopt, int* iopt, double* dopt, int* ndimn,
                 int* nnode, int* nconi, int* nconr, int* /*nnmet*/, int* mpoin, int* melem,
                 int* mface, int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
                 double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                 int* bconi, double* bconr, int* nsurf, int* /*bsurf*/, int* /*fxsurf*/, int* lpoib,
                 int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* /*surfmet*/, double* /*vpoin*/, double* /*vpoi1*/, int* medge, int* inpoed,
                 int* ledge, int* ledg1, int* ledg2, int* ledg3, double* /*vedge*/,
                 double* /*vedg1*/, int* colpoi, int* coltet, double* velem, double* qelem,
                 double* helem, double* aface, double* qface, int* iback, int* npoib, int* nboub,
                 int* nfacb, int* nedgb, int* /*np2ed*/, double* coorb, int* bfacb, int* lfasb,
                 int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* /*hp2ed*/, int* /*lp2ed*/,
                 int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb,
                 int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb,
                 int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk,
                 int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk,
                 int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk,
                 int* fmrbk, double* /*dirbk*/, int* ierro, int* imem) {
  dravik::detail::mesh_front(
      {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      {.ndimn = *ndimn,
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
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nsurf = nsurf},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.met = met},
      {.velem = velem,
       .qelem = qelem,
       .helem = helem,
       .aface = aface,
       .qface = qface,
       .colpoi = colpoi,
       .coltet = coltet},
      {.medge = *medge,
       .inpoed = inpoed,
       .ledge = ledge,
       .ledg1 = ledg1,
       .ledg2 = ledg2,
       .ledg3 = ledg3},
      {.iback = iback,
       .npoib = npoib,
       .nboub = nboub,
       .nfacb = nfacb,
       .nedgb = nedgb,
       .coorb = coorb,
       .bfacb = bfacb,
       .lfasb = lfasb,
       .fsufb = fsufb,
       .rfacb = rfacb,
       .inpoeb = inpoeb,
       .ledgb = ledgb,
       .lpobb = lpobb,
       .bboni = bboni,
       .bbonr = bbonr,
       .markb = markb,
       .pmarb = pmarb,
       .fmarb = fmarb,
       .emarb = emarb,
       .fbasb = fbasb,
       .nnodh = nnodh,
       .nnoeh = nnoeh,
       .inpohb = inpohb,
       .bhacb = bhacb},
      {.npobk = npobk,
       .nbobk = nbobk,
       .nelbk = nelbk,
       .nfabk = nfabk,
       .coobk = coobk,
       .lpbbk = lpbbk,
       .bcibk = bcibk,
       .bcrbk = bcrbk,
       .metbk = metbk,
       .gerbk = gerbk,
       .intbk = intbk,
       .esubk = esubk,
       .bfabk = bfabk,
       .fsubk = fsubk,
       .lfabk = lfabk,
       .rfabk = rfabk,
       .marbk = marbk,
       .tmrbk = tmrbk,
       .fmrbk = fmrbk},
      ierro, imem);
}

}  // extern "C"
