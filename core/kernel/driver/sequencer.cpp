#include "core/kernel/driver/sequencer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <optional>

#include "core/foundation/exit.h"
#include "core/foundation/timer.h"
#include "core/io/quad_writers.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/missing_routine.h"
#include "core/kernel/driver/driver_detail.h"
#include "core/kernel/generation/quad_recombination.h"
#include "core/kernel/meshdb/compaction.h"
#include "core/kernel/report/statistics.h"
#include "core/kernel/sources/sources.h"
#include "core/kernel/surface/face_swaps.h"
#include "core/kernel/surface_pass/surface_pass_view.h"
#include "core/kernel/volume_pass/volume_pass_view.h"

namespace {

using dravik::detail::say;

// Quality bound of the passes: 1e6 in the normalised measure (the raw one is 36/sqrt(3) larger).
const double kGqmax = 1.0e6 / (std::sqrt(3.0) / 36.0);
constexpr double kTolqua = 1.0e6;
// The sizing sources correct the boundary metric in at most this many surface passes.
constexpr int kSourceCycles = 5;
constexpr int kNiopt = 500;
constexpr int kSurfaceSwapType = 3;
constexpr int kMetricSize = 6;

// The banner lines are written as they stand: the frame's side lines open without a blank.
void banner(const char* title) {
  std::printf(" --------------------------------------- \n");
  std::printf("|                                       |\n");
  std::printf("%s\n", title);
  std::printf("|                                       |\n");
  std::printf(" --------------------------------------- \n");
}

}  // namespace

namespace dravik::detail {

void run_sequence(const MeshView& v, int* nunit, int istra, int* imem) {
  dravik::run_entry([&] {
    auto io = [&v](int slot) -> int& { return v.iopt[slot - 1]; };
    auto verbose = [&](int level) { return io(71) >= level; };
    *imem = 0;
    const double targeo = v.dopt[83];
    const int dovol = io(90), ivolnew = io(95);

    // The volume pass keeps its fronts (points in ledg3, elements in ledg1) and its lists in
    // the edge tables: too small a capacity ends the run rather than overrunning them.
    auto need_edges = [&](long long need) {
      if (need <= *v.medge) return;
      say("  ## FATAL ERROR: WRONG ALLOCATION => REALLOCATE MEDGE ").write();
      say("  RE-COMPILATION NEEDED ").write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    };
    int npfro = 0, mefro = 0, nefro = 0;
    auto volume_pass = [&] {
      npfro = 0, mefro = *v.melem, nefro = 0;
      adapt_volume(v, nunit, &npfro, v.ledg3, &mefro, &nefro, v.ledg1, imem);
    };
    auto surface_pass = [&] {
      double tolqua = kTolqua, gqmax = kGqmax;
      adapt_surface(v, &tolqua, &gqmax, imem);
    };

    // Source correction: the sizing sources may shrink the boundary metric after a surface
    // pass, which then has to run again on the corrected metric.
    auto source_cycles = [&] {
      for (int cycle = 1; cycle <= kSourceCycles; ++cycle) {
        surface_pass();
        int ierro = 0, ncor = 0;
        dravik_applysurfsrc(v.izor, &ierro, &ncor);
        if (verbose(1)) (say(" number of correction(s) ") << ncor).write();
        if (ncor < 1) break;
        if (io(56) == 1) {
          const int nnmet = kMetricSize;
          double hmin = 0, htar = 0, hmsf = 0, htsf = 0;
          statmetric2(v.ndimn, &nnmet, v.npoin, v.lpoin, v.lpoib, v.met, &hmin, &htar, &hmsf,
                      &htsf);
          v.dopt[0] = htar * htar;
          if (verbose(1)) (say("  correction of htar ") << htar).write();
        }
      }
    };

    // The line and global surface road.
    auto line_road = [&] {
      const std::array<int, 4> kept{io(50), io(51), io(52), io(53)};
      io(50) = io(52) = io(53) = 0;
      surface_pass();
      for (int k = 0; k < 4; ++k) io(50 + k) = kept[static_cast<std::size_t>(k)];
      dravik::detail::missing_routine("KR_UNITMSH", "KR_FRADAPLINE");
      if (io(89) == 1) return;
      dravik::detail::missing_routine("KR_UNITMSH", "KR_ADAPSRFGLO");
      cmpmsh4(v.nopt, v.iopt, v.izor, v.ndimn, v.nnode, v.npoin, v.nboun, v.nelem, v.nface, v.nconi,
              v.nconr, v.coord, v.intmat, v.esuel, v.bface, v.fsufa, v.lfasu, v.lpoib, v.bconi,
              v.bconr, v.lpoin, v.pmark, v.tmark, v.fmark, v.mark, v.base, v.colpoi, v.coltet,
              v.met, v.velem, v.qelem, v.helem, v.aface, v.qface, v.ledge, v.gerbk);
      {
        // The quadrilaterals go to the free face slots behind the last face.
        const int nnod4 = 4, mquad = *v.mface - *v.nface - 1;
        int nquad = 0;
        bltriquad(v.ndimn, v.nnode, &nnod4, v.nconi, v.medge, &mquad, v.nface, v.npoin, v.nboun,
                  &nquad, v.bface, v.lfasu,
                  v.bface + static_cast<std::ptrdiff_t>(*v.nnode) * *v.nface, v.lfasu + *v.nface,
                  v.ledge, v.fsufa, v.ledg1, v.ledg2, v.ledg3, v.coord);
        if (verbose(2)) {
          static const char name[] = "quad.meshb";
          zmfwrtquad(name, v.ndimn, v.npoin, &nquad, v.coord,
                     v.bface + static_cast<std::ptrdiff_t>(*v.nnode) * *v.nface, v.lfasu + *v.nface,
                     static_cast<int>(sizeof name - 1));
        }
      }
      if (io(53) == 1) {
        double tolqua = kTolqua, gqmax = kGqmax;
        optimise_surface_front(v, &tolqua, &gqmax, imem);
      }
      if (io(52) == 1) {
        // Untagged surfaces are frozen for the swaps.
        for (int s = 0; s < *v.nsurf; ++s) v.fxsurf[s] = v.tagsrf[s] == 0 ? 1 : 0;
        const double htar2 = v.dopt[0];
        std::array<int, kNiopt> iiopt{};
        std::array<double, kNiopt> diopt{};
        const int niopt = kNiopt, first = 1, swtyp = kSurfaceSwapType;
        const double noapp = -1.0;
        inssetopt(&niopt, iiopt.data(), diopt.data());
        inssetgeoapp(&niopt, iiopt.data(), diopt.data(), &noapp);
        int empty = 0, nop = 0;
        std::array<int, 8> memspa{};
        optsrfgapp(v.izor, v.nopt, v.iopt, v.dopt, &niopt, iiopt.data(), diopt.data(), v.ndimn,
                   v.nnode, v.nconi, v.nconr, v.mpoin, v.melem, v.mface, v.mboun, v.npoin, v.nelem,
                   &first, v.nface, v.nboun, v.coord, v.intmat, v.esuel, v.bface, v.lfasu, v.fsufa,
                   v.bconi, v.bconr, v.lpoib, v.base, v.lpoin, v.pmark, v.tmark, v.fmark, v.mark,
                   v.met, v.velem, v.qelem, v.helem, v.aface, v.qface, v.nsurf, v.fxsurf, v.ndomn,
                   v.tagvol, &swtyp, &htar2, &targeo, v.iblmet, v.colpoi, v.coltet, &empty, v.ledge,
                   &nop, v.iback, v.npoib, v.nboub, v.nfacb, v.nedgb, v.coorb, v.metbb, v.bfacb,
                   v.lfasb, v.fsufb, v.rfacb, v.inpoeb, v.ledgb, v.lpobb, v.bboni, v.bbonr, v.markb,
                   v.pmarb, v.fmarb, v.emarb, v.fbasb, v.nnodh, v.nnoeh, v.inpohb, v.bhacb,
                   memspa.data(), imem);
      }
    };

    if (istra != 2) {
      if (io(80) >= 1) {
        std::optional<dravik::HandleTimer> timer;
        if (verbose(1)) {
          banner("|         SURFACE MESH ADAPTATION       |");
          timer.emplace();
          timer->start();
        }
        // Collapse-only volume pass: short edges go before the surface is touched.
        need_edges(std::max(*v.mpoin, *v.melem));
        io(97) = 1;
        volume_pass();
        io(97) = 0;
        project_on_cad(v, imem);
        if (io(88) == 0)
          source_cycles();
        else
          line_road();
        if (timer) timer->report("   surface remeshing cpu time ");
        if (*imem == 1) return;
      }
      if (istra == 1) return;
    }

    if (dovol <= 0 || *v.nelem <= 0 || io(84) == 1) return;
    if (verbose(1)) banner("|         VOLUME MESH ADAPTATION        |");
    if (ivolnew != 1) {
      dravik::detail::say_retired_volume_adaptation();
      dravik_invalidusage();
    }
    need_edges(static_cast<long long>(*v.mpoin) + *v.melem);
    dravik::HandleTimer timer;
    timer.start();
    volume_pass();
    timer.report("   volume remeshing cpu time ");
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_unitmsh(int64_t* izor, int* nunit, const int* istra, const int* /*ibladp*/, int* nopt,
                int* iopt, double* dopt, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                double* bconr, int* nline, int* nsurf, int* bsurf, int* tagsrf, int* blref,
                int* fxsurf, int* taglin, const int* mdomn, int* ndomn, int* tagvol, int* lpoib,
                int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* metsrf, double* /*metlin*/, double* velem, double* qelem, double* helem,
                double* aface, double* qface, double* rface, int* iblmet, int* colpoi, int* coltet,
                double* dispw, int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg1,
                int* ledg2, int* ledg3, double* vedge, double* /*vedg1*/, int* iback, int* npoib,
                int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb, double* metbb,
                int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
                int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb,
                int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb,
                int* bhacb, int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk,
                int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk,
                int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
                int* tmrbk, int* fmrbk, double* /*dirbk*/, int* imem) {
  dravik::detail::MeshView v{};
  DRAVIK_VIEW_SET(v, izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                  npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi,
                  bconr, nline, nsurf, bsurf, tagsrf, blref, fxsurf, taglin, mdomn, ndomn, tagvol,
                  lpoib, base, lpoin, pmark, tmark, fmark, mark, met, metsrf, velem, qelem, helem,
                  aface, qface, rface, iblmet, colpoi, coltet, dispw, facwp, medge, inpoed, ledge,
                  ledg1, ledg2, ledg3, vedge, iback, npoib, nboub, nfacb, nedgb, np2ed, coorb,
                  metbb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni,
                  bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb, npobk,
                  nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk,
                  bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk);
  dravik::detail::run_sequence(v, nunit, *istra, imem);
}

}  // extern "C"
