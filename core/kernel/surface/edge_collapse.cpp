#include "core/kernel/surface/edge_collapse.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/cavity/cavity_records.h"
#include "core/kernel/cavity/insmetgen.h"
#include "core/kernel/common/kernel_state.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/mesh_view.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/ridge/edge_queries.h"
#include "core/kernel/ridge/work_space.h"
#include "core/kernel/surface/edge_insertion.h"
#include "core/kernel/surface/edge_operators.h"
#include "core/kernel/surface/geometric_approximation.h"
#include "core/kernel/surface/steiner_points.h"
#include "core/kernel/surface/surface_detail.h"
#include "core/kernel/surface_cavities/protected_domains.h"
#include "core/kernel/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kNiopt = 500;
constexpr int kLines = 128;
constexpr int kStat = 10;
// Candidate targets of a collapse.
constexpr int kTargets = 128;

struct CollapseReport {
  int ipins, iprem;
  const int* con;
};

void report_broken_hash(const void* ctx) {
  const CollapseReport& r = *static_cast<const CollapseReport*>(ctx);
  (say("  ** internal: remsrfedge: re-inserting ipins succedded ") << r.ipins).write();
  (say("  removing iprem  ") << r.iprem).write();
  dravik::ffmt::List line = say("  bconi ");
  for (int k = 0; k < 6; ++k) line << r.con[k];
  line.write();
}

}  // namespace

namespace dravik::detail {

// kr_bestcoll over the gathered records; returns ipbst.
int best_collapse(int64_t* /*izor*/, int oncad, const WorkSurface& s, const BoundaryRecords& w,
                  const BackSurface& b, int* mark, int* pmark, int* fmark, int iprem, int* iconi,
                  int nfsup, const int* fasup, int nline, const int* line, double geoap0,
                  double targeo, double* geobst, double* gqbst, int* ierro) {
  *ierro = 0;
  int ipbst = 0;
  *gqbst = 1e30;
  *geobst = -1;
  // The candidates first: the check below stamps with marks of its own.
  const int m = ++*mark;
  int cand[kTargets], ncand = 0;
  for (int i = 0; i < nfsup && ncand < kTargets; ++i)
    for (int k = 1; k <= 3 && ncand < kTargets; ++k) {
      const int v = s.v(k, fasup[i]);
      if (v == iprem || pmark[v - 1] == m) continue;
      pmark[v - 1] = m;
      cand[ncand++] = v;
    }
  for (int c = 0; c < ncand; ++c) {
    const int v = cand[c];
    *iconi = w.kind_of(v);
    double q = 0, g = 0;
    *ierro = geoapp_of_new_faces(s, w, b, oncad, mark, pmark, fmark, v, *iconi, nfsup, fasup, nline,
                                 line, &q, &g);
    const bool fits = targeo <= 0 || g >= geoap0 || g >= targeo;
    if (*ierro == 0 && fits && q < *gqbst) {
      ipbst = v;
      *gqbst = q;
      *geobst = g;
    }
  }
  return ipbst;
}

void collapse_surface_edges(const EdgePassMesh& v, int* icrit, const double* htar2, double* gqmax,
                            int* nelon, int* edlon, const double* velon, int* nesho, int* edsho,
                            const double* vesho, int* nrem, int* nop, int* nrej, const int* merror,
                            int* mrger, int* nffro, int* lffro, int* nfwrk, int* lfwrk, int* memspa,
                            int* imem) {
  const double targeo = v.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  int oncad = 0;
  kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &oncad);
  *icrit = 1;
  int iiopt[kNiopt] = {};
  double diopt[kNiopt] = {};
  const int zero = 0;
  dravik::detail::step_options(10, iiopt, diopt);
  if (*nesho < 1) return;

  const auto bs = dravik::detail::back_surface(v);
  const BoundaryRecords w{v.mesh.nconi, v.mesh.nconr, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr};
  const dravik::detail::StepMesh m = dravik::detail::step_mesh(
      v, nelon, edlon, velon, nesho, edsho, vesho, nffro, lffro, nfwrk, lfwrk, memspa);
  const dravik::detail::SteinerMesh steiner = dravik::detail::steiner_mesh(
      m.opt, m.mesh, m.bnd, m.metric, m.meas, m.stamps, v.lines.nsurf, v.lines.fxsurf);
  const dravik::detail::BackVolume bkv = dravik::detail::back_volume(*v.bkm);

  dravik::run_entry([&] {
    dravik::detail::StepShell shell(dravik::detail::kStepList);
    auto& [elsup, ilsup, fasup, ifsup, gefac] = shell;
    const int mcav = dravik::detail::kStepList, mline = kLines, nstat = kStat;
    int linep[2 * kLines];
    int nesup = 0, nfsup = 0;
    auto node = [&](int j, int face) { return v.bnd.bface[v.mesh.nnode * (face - 1) + j - 1]; };
    // The ball of ip from face f into the lists; false when the walk fails.
    auto ball = [&](int ip, int f) {
      int ierr = 0;
      const int ielge = node(4, f);
      ball3mc(&v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.mesh.nelem, v.bnd.bface, v.bnd.fsufa,
              v.mesh.intmat, v.mesh.esuel, v.stamps.fmark, v.stamps.tmark, v.stamps.mark, &ip, &f,
              &ielge, &mcav, &nesup, elsup.data(), ilsup.data(), &mcav, &nfsup, fasup.data(),
              ifsup.data(), &ierr);
      return ierr == 0;
    };
    auto worst_face = [&] {
      double q = 0;
      for (int i = 0; i < nfsup; ++i) q = std::max(q, v.meas.qface[fasup[i] - 1]);
      return q;
    };
    int bound = *nesho;
    bool compacted_for_room = false;
    for (int k = 1; k <= bound; ++k) {
      const int f = edsho[2 * (k - 1)], j = edsho[2 * (k - 1) + 1];
      if (f <= 0 || node(1, f) <= 0) continue;
      const int g = v.bnd.fsufa[v.mesh.nnode * (f - 1) + j - 1];
      const int a = node(dravik::kernel::tri_lnoed[j - 1][0], f);
      const int b = node(dravik::kernel::tri_lnoed[j - 1][1], f);
      const int ka = w.kind_of(a), kb = w.kind_of(b);
      if (ka == 0 && kb == 0) continue;
      int ierr = 0;
      int r = isridgedbg(v.opt.izor, &v.mesh.nconi, v.mesh.npoin, v.mesh.nboun, v.bnd.lpoib,
                         v.bnd.bconi, &a, &b, &ierr);
      if (ierr != 0) {
        (say("  ## ERROR: ISRIDGEDBG : FAILS IN REMSRFEDGE  ") << a << b).write();
        r = 0;
      }
      if (ka <= 1 && kb <= 1 && r == 0) continue;
      if (r != 0) {
        int rej = 0;
        if (v.opt.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] <= 0) continue;
        kr_rejectline(v.opt.izor, v.lines.nline, v.lines.taglin, &a, &b, &rej, &ierr);
        if (rej != 0) continue;
      }
      // The worst face of each end's ball, for the choice and for the quality test.
      double qmax_a = 0, qmax_b = 0;
      const bool two_way = ka == kb;
      if (ball(a, f)) {
        qmax_a = worst_face();
      } else if (two_way) {
        say("  ## ERROR: REMSRFEDGE: BALLFR3MC(1) FAILS ").write();
        (say("  POINT ") << a << "FACE " << f).write();
        continue;
      }
      if (ball(b, f)) {
        qmax_b = worst_face();
      } else if (two_way) {
        say("  ## ERROR: REMSRFEDGE: BALLFR_NM(2) FAILS ").write();
        (say("  POINT ") << b << "FACE " << f).write();
        if (dbugf >= 1)
          zmfwrtmshgeo(v.opt.izor, "surf.meshb", &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem,
                       v.mesh.nface, v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface,
                       v.bnd.fsufa, v.bnd.lfasu, v.mesh.nboun, v.bnd.bconi, v.bnd.bconr, 10);
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      int iprem = 0, keep = 0;
      if (ka < kb) {
        keep = a, iprem = b;
      } else if (kb < ka) {
        keep = b, iprem = a;
      } else if (qmax_b >= qmax_a) {
        keep = a, iprem = b;
      } else {
        keep = b, iprem = a;
      }
      int ipins = keep, last_error = 0;
      bool done = false, skip = false, swapped = false, redo = false;
      int nfac0 = 0;
      int istat[kStat] = {};
      for (;;) {
        bool failed = false;
        if (!ball(iprem, f)) {
          skip = true;
          break;
        }
        if (rejectbl(v.lines.ndomn, v.lines.tagvol, &v.mesh.nnode, v.mesh.nelem, &nesup,
                     elsup.data(), v.meas.coltet) == -1) {
          failed = true;
        } else {
          // The ridge edges at iprem keep the geometric check off the line; the cavity operator
          // gets them only for a multi-connected edge or an open border, where no face across
          // carries them: otherwise it would take each of them out of the edge hash twice.
          int nlin = 0, mni = 0;
          if (r != 0) {
            lineedge(v.opt.izor, &v.mesh.nnode, &v.mesh.nconi, v.mesh.nboun, v.mesh.npoin,
                     v.mesh.nface, v.bnd.bconi, v.bnd.lpoib, v.bnd.bface, v.bnd.fsufa, &iprem,
                     &nfsup, fasup.data(), &mline, &nlin, linep, &ierr);
            mni = r == 2 || (r == 1 && g == 0) ? 1 : 0;
          }
          const int nlinop = mni == 1 ? nlin : 0;
          bool fixed = false;
          for (int i = 0; i < nfsup && !fixed; ++i) {
            const int ref = v.bnd.lfasu[fasup[i] - 1];
            fixed = ref >= 1 && ref <= *v.lines.nsurf && v.lines.fxsurf[ref - 1] != 0;
          }
          if (fixed) {
            skip = true;
            break;
          }
          const WorkSurface s{v.mesh.ndimn, v.mesh.nnode, *v.mesh.npoin, v.mesh.coord,
                              v.bnd.bface,  v.bnd.fsufa,  v.bnd.lfasu,   v.metric.met};
          const double geoap0 =
              dravik::detail::geoapp_of_faces(s, w, bs, oncad, nfsup, fasup.data());
          int colfac[1] = {w.kind_of(ipins)};
          if (w.kind_of(iprem) == 2) {
            double geobst = 0, gqbst = 0;
            int iconi = 0;
            ipins = dravik::detail::best_collapse(
                v.opt.izor, oncad, s, w, bs, v.stamps.mark, v.stamps.pmark, v.stamps.fmark, iprem,
                &iconi, nfsup, fasup.data(), nlin, linep, geoap0, targeo, &geobst, &gqbst, &ierr);
            if (ipins == 0) {
              skip = true;
              break;
            }
            colfac[0] = iconi;
          } else {
            double geoap1 = 0;
            const int iconi = w.kind_of(ipins);
            ierr = dravik::detail::geoapp_of_new_faces(
                s, w, bs, oncad, v.stamps.mark, v.stamps.pmark, v.stamps.fmark, ipins, iconi, nfsup,
                fasup.data(), nlin, linep, gqmax, &geoap1);
            if (*gqmax > 100000 && *gqmax > qmax_a && *gqmax > qmax_b) {
              ++*nrej;
              skip = true;
              break;
            }
            if (ierr != 0 && geoap0 > 0) {
              skip = true;
              break;
            }
            failed = targeo > 0 && geoap1 < geoap0 && geoap1 < targeo;
          }
          if (!failed) {
            const double hloc2 = dravik::detail::collapse_height_target(m, *htar2, ipins, iprem,
                                                                        nesup, elsup.data());
            inssethtar2(&kNiopt, iiopt, diopt, &hloc2);
            inssetdebug(&kNiopt, iiopt, diopt, &zero);
            nfac0 = *v.mesh.nface;
            const int nfsu0 = nfsup;
            std::copy(fasup.data(), fasup.data() + nfsup, gefac.data());
            const int ngefa = 0;
            double rstat[kStat] = {};
            std::fill(istat, istat + kStat, 0);
            // A first refusal for room is answered by a compaction and the same edge again.
            dravik::detail::HeldRoomNotes held;
            dravik::detail::insert_in_cavity(
                dravik::detail::cavity_mesh(v.opt.izor, &kNiopt, iiopt, diopt, v.mesh, v.bnd,
                                            v.metric, v.meas, v.stamps,
                                            {.ipoi1 = ipins,
                                             .ngefa = ngefa,
                                             .gefac = gefac.data(),
                                             .nsurf = v.lines.nsurf,
                                             .blref = v.lines.fxsurf,
                                             .colpoi = v.meas.colpoi,
                                             .colfac = colfac}),
                {.mni = mni, .mline = mline, .nline = nlinop, .linep = linep},
                {.mfsup = mcav,
                 .nfsup = &nfsup,
                 .fasup = fasup.data(),
                 .mesup = mcav,
                 .nesup = &nesup,
                 .elsup = elsup.data(),
                 .imem = imem,
                 .nstat = nstat,
                 .istat = istat,
                 .rstat = rstat,
                 .ierro = &last_error});
            if (*imem != 1 && last_error != 0 && *v.mesh.nelem > 0) {
              int iblsf = 1;
              last_error = dravik::detail::insert_steiner_below(steiner, iiopt, diopt,
                                                                {.ipins = ipins,
                                                                 .htar2 = hloc2,
                                                                 .ngefa = nfsu0,
                                                                 .gefac = gefac.data(),
                                                                 .mfsup = mcav,
                                                                 .nfsup = &nfsup,
                                                                 .fasup = fasup.data(),
                                                                 .mesup = mcav,
                                                                 .nesup = &nesup,
                                                                 .elsup = elsup.data()},
                                                                bkv, &iblsf, imem);
            }
            // Out of room, in the collapse or in its Steiner point.
            if (*imem == 1) {
              // Room freed so far covers the need: compact and take the edge again, once.
              if (!compacted_for_room && memspa[4] >= istat[4] && memspa[6] >= istat[5]) {
                held.forget();
                compacted_for_room = true;
                *imem = 0;
                redo = true;
              } else {
                say("  ## ERROR: ADAPSURF: MERSRFEDGE: NO MORE AVAILABLE SPACE").write();
                dravik::detail::note_short_of_room();
              }
              break;
            }
            if (last_error == 0) {
              done = true;
              break;
            }
            failed = true;
          }
        }
        // A failed try: the other order once for an edge of two like ends.
        if (failed && two_way && !swapped) {
          swapped = true;
          std::swap(keep, iprem);
          ipins = keep;
          last_error = 0;
          continue;
        }
        break;
      }
      if (*imem == 1) return;
      if (redo) {
        // The same edge again on the compacted mesh.
        dravik::detail::compact_step_mesh(m);
        if (k > *nesho) break;
        bound = *nesho;
        --k;
        continue;
      }
      compacted_for_room = false;
      if (skip) continue;
      if (!done) {
        if (last_error != 0) {
          ++*nrej;
          if (last_error >= 1 && last_error <= *merror) ++mrger[last_error - 1];
        }
        continue;
      }
      v.stamps.lpoin[ipins - 1] = ipins;
      const bool listed = dravik::detail::append_new_faces(m, nfac0);
      ++*nrem;
      ++*nop;
      const CollapseReport rep{ipins, iprem,
                               v.bnd.bconi + v.mesh.nconi * (v.bnd.lpoib[ipins - 1] - 1)};
      dravik::detail::check_hash_after(m, ipins, nfac0, "surf-remsrf", report_broken_hash, &rep);
      if (!listed) {
        *imem = 1;
        return;
      }
      addmemspace(&nstat, istat, memspa);
      if (dotass(memspa) == 1) {
        dravik::detail::compact_step_mesh(m);
        if (k > *nesho) break;
        bound = *nesho;
        --k;
      }
    }
  });
}

}  // namespace dravik::detail

using dravik::detail::BoundaryRecords;
using dravik::detail::WorkSurface;

extern "C" {

void kr_bestcoll(int64_t* izor, const int* oncad, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* npoin, const int* /*nboun*/,
                 const int* /*nface*/, const double* coord, const int* lpoib, const int* bconi,
                 const double* bconr, const double* met, const int* bface, const int* fsufa,
                 const int* lfasu, int* mark, int* pmark, int* fmark, const int* iprem, int* iconi,
                 const int* nfsup, const int* fasup, const int* nline, const int* line,
                 const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                 const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                 const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb,
                 const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                 int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                 const int* inpohb, const int* bhacb, const double* geoap0, const double* targeo,
                 int* ipbst, double* geobst, double* gqbst, int* ierro) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, met};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  *ipbst = dravik::detail::best_collapse(
      izor, *oncad, s, w,
      dravik::detail::back_surface_arguments(*ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb,
                                             nedgb, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb,
                                             ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
                                             fbasb, nnodh, nnoeh, inpohb, bhacb),
      mark, pmark, fmark, *iprem, iconi, *nfsup, fasup, *nline, line, *geoap0, *targeo, geobst,
      gqbst, ierro);
}

void remsrfedge(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
    int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
    double* velem, double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
    const int* fxsurf, const int* /*blref*/, const int* nline, const int* taglin, const int* ndomn,
    const int* tagvol, int* icrit, const double* /*dosiz*/, const double* /*upsiz*/,
    const double* htar2, const double* /*tolqua*/, double* gqmax, const double* /*solqua*/,
    const double* /*sqmax*/, int* nelon, int* edlon, const double* velon, int* nesho, int* edsho,
    const double* vesho, const int* /*iblmet*/, int* colpoi, int* coltet, const int* /*iback*/,
    const int* npoib, const int* nboub, const int* nfacb, const int* nedgb, const double* coorb,
    const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
    const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr, int* markb,
    int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
    const int* inpohb, const int* bhacb, int* nrem, int* nop, int* nrej, const int* merror,
    int* mrger, int* nffro, int* lffro, int* nfwrk, int* lfwrk, const int* npobk, const int* nbobk,
    const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
    const double* bcrbk, const double* metbk, int* gerbk, const int* intbk, const int* esubk,
    const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, int* memspa, int* imem) {
  const auto back_ = dravik::detail::background_surface(
      nullptr, npoib, nboub, nfacb, nedgb, nullptr, coorb, nullptr, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, nullptr, nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
      nnodh, nnoeh, inpohb, bhacb);
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  const dravik::detail::EdgePassMesh v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nline = nline,
                .nsurf = nsurf,
                .fxsurf = fxsurf,
                .taglin = taglin,
                .ndomn = ndomn,
                .tagvol = tagvol},
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .back = &back_,
      .bkm = &bkm_};
  dravik::detail::collapse_surface_edges(v, icrit, htar2, gqmax, nelon, edlon, velon, nesho, edsho,
                                         vesho, nrem, nop, nrej, merror, mrger, nffro, lffro, nfwrk,
                                         lfwrk, memspa, imem);
}

}  // extern "C"
