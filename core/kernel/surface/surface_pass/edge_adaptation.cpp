#include "core/kernel/surface/surface_pass/edge_adaptation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/sort.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/meshdb/compaction_view.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/services/report/surface_histograms.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/surface/operators/edge_collapse.h"
#include "core/kernel/surface/operators/edge_insertion.h"
#include "core/kernel/surface/operators/edge_operators.h"
#include "core/kernel/surface/operators/face_swaps.h"
#include "core/kernel/surface/operators/geometric_approximation.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/protected_domains.h"
#include "core/kernel/surface/surface_pass/edge_swap_passes.h"
#include "core/kernel/surface/surface_pass/frontal_optimisation.h"
#include "core/kernel/surface/surface_pass/surface_pass_detail.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/kernel/surface/surface_pass/vertex_smoothing.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace dravik::detail {

void collapse_step(MeshView& v, const FrontStep& s, const FrontLists& l, int* nrem, int* nop,
                   int* nrej, int* imem) {
  double gqmax = s.gqmax;
  collapse_surface_edges(v, s.icrit, &s.htar2, &gqmax, l.nelon, l.edlon, l.velon, l.nesho, l.edsho,
                         l.vesho, nrem, nop, nrej, &s.merror, s.mrger, s.nffro, s.lffro, s.nfwrk,
                         s.lfwrk, s.memspa, imem);
}

void insert_step(MeshView& v, const FrontStep& s, const FrontLists& l, int* nins, int* nop,
                 int* nrej, int* imem) {
  insert_surface_edges(v, s.icrit, &s.htar2, l.nelon, l.edlon, l.velon, l.nesho, l.edsho, l.vesho,
                       nins, nop, nrej, &s.merror, s.inser, s.nffro, s.lffro, s.nfwrk, s.lfwrk,
                       s.memspa, imem);
}

void swap_step(MeshView& v, const FrontStep& s, int* nswa, int* /*nop*/, int* nrej, int* imem) {
  const int ufro = 1;
  swap_surface_edges(swap_records(v), s.icrit, &s.htar2, nswa, nrej, &s.merror, s.swper, &ufro,
                     s.nffro, s.lffro, s.nfwrk, s.lfwrk, s.memspa, imem);
}

void smooth_step(MeshView& v, const FrontStep& s, int* nmov, int* /*nop*/, int* nrej, int* imem) {
  double solqua = s.solqua;
  smooth_front_vertices(smoothing_records(v), s.icrit, &s.htar2, &s.tolqua, &s.gqmax, &solqua,
                        &s.sqmax, nmov, nrej, s.nffro, s.lffro, s.lpfro, s.nfwrk, s.lfwrk, imem);
}

void list_front_edges(MeshView& v, int itype, double upsiz, double dosiz, int* nefro, int* lefro,
                      const FrontLists& l, int* istat, double* rstat, int* imem) {
  ReadOnly<Metric> metric = v.metric;
  metric.nnmet = 6;
  int nedge = 0;
  list_edges(v.mesh, v.bnd, v.lines, metric, v.meas.coltet, v.stamps, itype, upsiz, dosiz, nefro,
             lefro, l, &nedge, istat, rstat, imem);
}

void surface_front(MeshView& v, int itype, int* nffro, int* lffro) {
  kr_createsurfront(&itype, &v.mesh.nconi, v.lines.nsurf, v.lines.ndomn, v.mesh.npoin, v.mesh.nboun,
                    v.mesh.nface, v.mesh.nelem, v.bnd.lpoib, v.bnd.bconi, v.mesh.intmat,
                    v.mesh.esuel, v.meas.coltet, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu,
                    v.lines.tagsrf, v.lines.tagvol, v.mesh.nface, nffro, lffro);
}

void pass_summary(const MeshView& v, int nins, int nrem, int nswa, int nmov, const int* istat) {
  const auto x = stored_extremes(v.mesh, v.bnd, v.meas, *v.metric.iblmet);
  if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] <= 0) return;
  const double pct = 100.0 * istat[3] / std::max(istat[0], 1);
  const double qmin = x.qfmin * kFaceQualityScale;
  const double qmax = std::min(x.qfmax * kFaceQualityScale, 10000.0);
  const std::string line = ffmt::I(nins, 10) + " inserted " + ffmt::I(nrem, 10) + " removed  " +
                           ffmt::I(nswa, 10) + " swapped  " + ffmt::I(nmov, 10) + " moved " +
                           " unit " + ffmt::F(pct, 6, 2) + "%   quality" + ffmt::F(qmin, 12, 1) +
                           ffmt::F(qmax, 12, 1) + "  height " +
                           ffmt::E(std::sqrt(std::max(x.hemin, 0.0)), 12, 4);
  std::printf("\n%s\n", line.c_str());
}

void geometric_report(const MeshView& v) {
  int oncad = 0;
  kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &oncad);
  report_geometric_deviation(oncad, v.mesh, v.bnd, v.lines, *v.back);
}

void face_histogram(const MeshView& v) {
  histfacqua(v.mesh.npoin, v.mesh.nface, v.mesh.coord, v.meas.qface, v.bnd.bface);
}

void dump_surface_state(const MeshView& v, const char* stem, bool colours) {
  const std::string sol = dravik::detail::dump_name(std::string(stem) + ".solb"),
                    msh = dravik::detail::dump_name(std::string(stem) + ".meshb");
  if (!sol.empty())
    zmfwrtmet(sol.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.metric.met, static_cast<int>(sol.size()));
  if (msh.empty()) return;
  if (colours)
    zmfwrtmshgeo2col(v.opt.izor, msh.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem,
                     v.mesh.nface, v.mesh.coord, v.bnd.lpoib, v.mesh.intmat, v.mesh.esuel,
                     v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, v.mesh.nboun, v.bnd.bconi, v.bnd.bconr,
                     v.meas.colpoi, v.meas.coltet, static_cast<int>(msh.size()));
  else
    zmfwrtmshgeo(v.opt.izor, msh.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem, v.mesh.nface,
                 v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu,
                 v.mesh.nboun, v.bnd.bconi, v.bnd.bconr, static_cast<int>(msh.size()));
}

}  // namespace dravik::detail

namespace {

using dravik::detail::FrontLists;
using dravik::detail::FrontStep;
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

namespace dravik::detail {

void list_edges(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                const int* coltet, const Stamps& stamps, int itype, double upsiz, double dosiz,
                int* nefro, int* lefro, const FrontLists& lists, int* nedge, int* istat,
                double* rstat, int* imem) {
  for (int k = 0; k < 4; ++k) istat[k] = 0;
  rstat[0] = 0;
  rstat[1] = 1e25;
  rstat[2] = rstat[3] = 0;
  *nedge = *lists.nelon = *lists.nesho = 0;
  *imem = 0;
  const int ld = mesh.nnode, lm = metric.nnmet;
  const int* bface = bnd.bface;
  const int* fsufa = bnd.fsufa;
  const int* lfasu = bnd.lfasu;
  const double* coord = mesh.coord;
  const int nsurf = *lines.nsurf;
  const bool front = *nefro > 0;
  const int stamp = ++*stamps.mark;
  int* fmark = stamps.fmark;
  if (front) {
    cmparray(&mesh.nnode, mesh.nface, nefro, bface, lefro);
    for (int k = 0; k < *nefro; ++k) fmark[lefro[k] - 1] = stamp;
  }
  const int nwalk = front ? *nefro : *mesh.nface;
  bool full = false;
  for (int k = 0; k < nwalk && !full; ++k) {
    const int f = front ? lefro[k] : k + 1;
    if (!front_face(itype, f, ld, mesh.nconi, nsurf, *lines.ndomn, bnd.lpoib, bnd.bconi, coltet,
                    bface, fsufa, lfasu, lines.tagsrf, lines.tagvol))
      continue;
    for (int j = 1; j <= 3 && !full; ++j) {
      const int g = fsufa[ld * (f - 1) + j - 1];
      if (g < 1) {
        if (itype == 2) continue;
      } else {
        const int sg = lfasu[g - 1];
        if (sg < 1 || sg > nsurf || lines.tagsrf[sg - 1] != 1) continue;
        if (itype == 2 && sg != lfasu[f - 1]) continue;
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
        l = getlenedg(x, metric.met + lm * (a - 1), metric.met + lm * (b - 1), &idist);
      }
      if (l > 0.71 && l < 1.41) ++istat[3];
      ++istat[0];
      rstat[0] = std::max(rstat[0], l);
      rstat[1] = std::min(rstat[1], l);
      ++*nedge;
      int* n = nullptr;
      int* list = nullptr;
      double* len = nullptr;
      if (l >= upsiz) {
        ++istat[1];
        n = lists.nelon, list = lists.edlon, len = lists.velon;
      } else if (l <= dosiz) {
        ++istat[2];
        n = lists.nesho, list = lists.edsho, len = lists.vesho;
      } else {
        continue;
      }
      if (*n >= lists.medg2) {
        *imem = 1;
        (say("  ## ERROR: LONEDGFR: INCREASE MEDGE ") << lists.medg2).write();
        dravik::detail::note_short_of_room();
        full = true;
        break;
      }
      list[2 * *n] = f;
      list[2 * *n + 1] = j;
      len[(*n)++] = l;
    }
  }
  c_sortlen_dec(lists.velon, reinterpret_cast<Integer2*>(lists.edlon), lists.nelon);
  c_sortlen_inc(lists.vesho, reinterpret_cast<Integer2*>(lists.edsho), lists.nesho);
}

void adapt_front(MeshView& v, const FrontStep& s, const FrontLists& l, int itype, bool doins,
                 bool dorem, bool doswp, bool dosmo, int mstep, int* nins, int* nrem, int* nswa,
                 int* nmov, int* imem) {
  int istat[4];
  double rstat[4];
  for (int i = 0;; ++i) {
    int nop = 0, nrej = 0, nrem0 = 0, nins0 = 0, nswa0 = 0;
    if (dorem) {
      collapse_step(v, s, l, &nrem0, &nop, &nrej, imem);
      *nrem += nrem0;
      if (*imem == 1) return;
    }
    if (doins) {
      insert_step(v, s, l, &nins0, &nop, &nrej, imem);
      *nins += nins0;
      if (*imem == 1) return;
    }
    if (doswp) {
      swap_step(v, s, &nswa0, &nop, &nrej, imem);
      *nswa += nswa0;
      if (*imem == 1) return;
    }
    if (dosmo) smooth_step(v, s, nmov, &nop, &nrej, imem);
    if (nop < 1 || i > mstep) return;
    if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] > 0) {
      const std::string line = "  " + ffmt::I(*s.nffro, 10) + " in front " + ffmt::I(nrem0, 10) +
                               " removed " + ffmt::I(nins0, 10) + " inserted " +
                               ffmt::I(nswa0, 10) + " swapped " + ffmt::I(nrej, 10) + " rejected ";
      std::printf("%s\n", line.c_str());
    }
    list_front_edges(v, itype, s.upsiz, s.dosiz, s.nffro, s.lffro, l, istat, rstat, imem);
    *s.nffro = 0;
  }
}

void adapt_surface(MeshView& v, double* tolqua, double* gqmax, int* imem) {
  *imem = 0;
  const int verbose = v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  const double upsiz = kUpsiz, dosiz = 0.5 * kUpsiz,
               htar2 = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1],
               targeo = v.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  int icrit = v.opt.iopt[DRAVIK_IOPT_QUALITY_CRITERION - 1];
  int nins = 0, nrem = 0, nswa = 0, nmov = 0;
  *tolqua = -1.9;
  *gqmax = -1.0;
  double solqua = -1.0, sqmax = -1.0;
  const int adapline = v.opt.iopt[DRAVIK_IOPT_ADAPT_LINE - 1],
            saved89 = v.opt.iopt[DRAVIK_IOPT_LINE_ONLY - 1];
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

  bool adapt = v.opt.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] > 0 ||
               v.opt.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] == -7;
  if (!adapt) skipped();
  if (adapt &&
      std::none_of(v.lines.tagsrf, v.lines.tagsrf + *v.lines.nsurf, [](int t) { return t == 1; })) {
    v.opt.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] = -1;
    skipped();
    adapt = false;
  }
  if (adapt) {
    if (verbose > 0) say("  Surface Mesh adaptation ").write();
    for (int s = 0; s < *v.lines.nsurf; ++s) v.layer.blref[s] = 0;
    for (int f = 1; f <= *v.mesh.nface && adapt; ++f) {
      const int* tri = v.bnd.bface + v.mesh.nnode * (f - 1);
      const int s = v.bnd.lfasu[f - 1];
      // A reference outside 1..nsurf would index past the surface tags.
      if (tri[0] > 0 && (s < 1 || s > *v.lines.nsurf)) {
        say("  ## ERROR: KR_ADAPSURF: INVALID SURFACE INDICATOR ").write();
        (say("  FACE ") << f << "=" << tri[0] << tri[1] << tri[2]).write();
        (say("  SURFACE INDICATOR ") << s).write();
        (say("  MUST BE IN ") << 1 << *v.lines.nsurf).write();
        say("  SURFACE MESH ADAPTATION SKIPPED ").write();
        v.opt.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] = -1;
        adapt = false;
      }
    }
  }
  if (adapt) {
    inimemspace(v.mesh.nboun, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, memspa);
    if (verbose >= 3) dump_surface_state(v, "surf0");
    if (verbose > 0) geometric_report(v);
  }
  if (adapt && v.opt.iopt[DRAVIK_IOPT_OPTIMISE_ONLY - 1] != 1) {
    int nffro = 0, nfwrk = 0;
    const int medg2 = v.edges.medge / 2, mstep = kStepLimit;
    int nelon = 0, nesho = 0;
    const FrontLists l{medg2,
                       &nelon,
                       v.edges.inpoed,
                       v.edges.vedge,
                       &nesho,
                       v.edges.inpoed + 2 * medg2,
                       v.edges.vedge + medg2};
    int istat[4];
    double rstat[4];
    auto phase = [&](int type, int doins, int dorem) {
      surface_front(v, type, &nffro, v.edges.ledge);
      list_front_edges(v, type, upsiz, dosiz, &nffro, v.edges.ledge, l, istat, rstat, imem);
      nffro = 0;
      const FrontStep s{.icrit = &icrit,
                        .dosiz = dosiz,
                        .upsiz = upsiz,
                        .htar2 = htar2,
                        .tolqua = *tolqua,
                        .gqmax = *gqmax,
                        .solqua = solqua,
                        .sqmax = sqmax,
                        .merror = merror,
                        .inser = inser.data(),
                        .mrger = mrger.data(),
                        .swper = swper.data(),
                        .mover = mover.data(),
                        .nffro = &nffro,
                        .lffro = v.edges.ledge,
                        .nfwrk = &nfwrk,
                        .lfwrk = v.edges.ledg2,
                        .lpfro = v.edges.ledg3,
                        .memspa = memspa};
      // The swaps between the steps stay on, even where the swap stage is off, unless the run
      // asks for none at all.
      const bool doswp = v.opt.iopt[DRAVIK_IOPT_SWAP - 1] != -1;
      adapt_front(v, s, l, type, doins == 1, dorem == 1, doswp, false, mstep, &nins, &nrem, &nswa,
                  &nmov, imem);
    };
    if (v.opt.iopt[DRAVIK_IOPT_COLLAPSE - 1] == 1) {
      title("                               ** PHASE 1.  ", true);
      nfwrk = 0;
      phase(itype, 0, 1);
    } else {
      title("                               ** PHASE 1. SKIPPED ", false);
    }
    if (v.opt.iopt[DRAVIK_IOPT_INSERT - 1] == 1 && itype != 2) {
      title("                               ** PHASE 2.  ", true);
      v.opt.iopt[DRAVIK_IOPT_LINE_ONLY - 1] = 1;
      phase(1, 1, 0);
      v.opt.iopt[DRAVIK_IOPT_LINE_ONLY - 1] = saved89;
    } else {
      title("                               ** PHASE 2. SKIPPED  ", false);
    }
    if (v.opt.iopt[DRAVIK_IOPT_INSERT - 1] == 1) {
      title("                               ** PHASE 3.  ", true);
      phase(itype, 1, 0);
    } else {
      title("                               ** PHASE 3. SKIPPED  ", false);
    }

    // The statistics of the adapted surface.
    surface_front(v, itype, &nffro, v.edges.ledge);
    list_front_edges(v, itype, upsiz, dosiz, &nffro, v.edges.ledge, l, istat, rstat, imem);
    nffro = 0;
    pass_summary(v, nins, nrem, nswa, nmov, istat);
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
      face_histogram(v);
    }
    if (verbose >= 3) {
      dump_surface_state(v, "surf-unit");
      (say(" izor ") << *v.opt.izor).write();
    }
  }
  if (adapt && (v.opt.iopt[DRAVIK_IOPT_OPTIMISE_ONLY - 1] == 1 || itype != 1)) {
    if (v.opt.iopt[DRAVIK_IOPT_SMOOTH_STAGE - 1] == 1) {
      optimise_surface_front(smoothing_records(v), tolqua, gqmax, imem);
    }
    if (verbose >= 3) {
      face_histogram(v);
      dump_surface_state(v, "surf-smoo");
    }
    if (v.opt.iopt[DRAVIK_IOPT_SWAP_STAGE - 1] == 1) {
      for (int s = 0; s < *v.lines.nsurf; ++s) v.lines.fxsurf[s] = v.lines.tagsrf[s] == 0 ? 1 : 0;
      const int niopt = 500, ityp = 3, nfsta = 1;
      int iiopt[500], nefro = 0, nswp = 0;
      double diopt[500];
      const double geoapp = 0.0;
      inssetopt(&niopt, iiopt, diopt);
      inssetgeoapp(&niopt, iiopt, diopt, &geoapp);
      dravik::detail::sweep_face_swaps(
          v.opt, &niopt, iiopt, diopt,
          dravik::detail::face_swap_mesh(v.opt, v.mesh, v.bnd, v.metric, v.meas, v.stamps, v.lines,
                                         v.lines.fxsurf),
          v.stamps.base, nfsta, {.ityp = ityp, .htar2 = htar2, .targeo = targeo}, &nefro,
          v.edges.ledge, &nswp, *v.back, memspa, imem);
    }
    if (verbose >= 3) {
      face_histogram(v);
      dump_surface_state(v, "surf-swap");
    }
  }
  dravik::detail::compact_volume_mesh(v.opt.izor, v.opt.iopt, v.mesh, v.bnd, v.stamps, v.metric,
                                      v.meas,
                                      {.lelem = v.edges.ledg1,
                                       .lface = v.edges.ledg2,
                                       .ledge = v.edges.ledge,
                                       .gerbk = v.bkm->gerbk});
  if (verbose < 1) return;
  geometric_report(v);
  face_histogram(v);
  if (verbose >= 3) dump_surface_state(v, "surf", true);
}

}  // namespace dravik::detail

extern "C" {

void kr_createsurfront(const int* itype, const int* nconi, const int* nsurf, const int* ndomn,
                       const int* /*npoin*/, const int* /*nboun*/, const int* nface,
                       const int* /*nelem*/, const int* lpoib, const int* bconi,
                       const int* /*intmat*/, const int* /*esuel*/, const int* coltet,
                       const int* bface, const int* fsufa, const int* lfasu, const int* tagsrf,
                       const int* tagvol, const int* /*mffro*/, int* nffro, int* lffro) {
  *nffro = 0;
  const int nnode = 4;
  for (int f = 1; f <= *nface; ++f)
    if (front_face(*itype, f, nnode, *nconi, *nsurf, *ndomn, lpoib, bconi, coltet, bface, fsufa,
                   lfasu, tagsrf, tagvol))
      lffro[(*nffro)++] = f;
}

void lonedgfr(int64_t* /*izor*/, const int* itype, const int* ndimn, const int* nnode,
              const int* nconi, const int* nnmet, const int* ndomn, const int* nsurf,
              const int* nline, const int* npoin, const int* nboun, const int* nface,
              const int* nelem, const double* coord, const int* lpoib, const int* bconi,
              const double* meten, const int* bface, const int* fsufa, const int* lfasu,
              const int* tagsrf, const int* taglin, const int* coltet, const int* tagvol,
              int* istat, double* rstat, int* nefro, int* lefro, int* mark, int* fmark,
              const double* upsiz, const double* dosiz, const int* medge, int* nedge, int* nelon,
              int* ielon, double* velon, int* nesho, int* iesho, double* vesho, int* imem) {
  const dravik::detail::ReadOnly<dravik::detail::VolumeMesh> mesh{.ndimn = *ndimn,
                                                                  .nnode = *nnode,
                                                                  .nconi = *nconi,
                                                                  .npoin = npoin,
                                                                  .nelem = nelem,
                                                                  .nface = nface,
                                                                  .nboun = nboun,
                                                                  .coord = coord};
  const dravik::detail::ReadOnly<dravik::detail::Boundary> bnd{
      .bface = bface, .lfasu = lfasu, .fsufa = fsufa, .bconi = bconi, .lpoib = lpoib};
  const dravik::detail::ReadOnly<dravik::detail::LinesSurfaces> lines{.nline = nline,
                                                                      .nsurf = nsurf,
                                                                      .tagsrf = tagsrf,
                                                                      .taglin = taglin,
                                                                      .ndomn = ndomn,
                                                                      .tagvol = tagvol};
  const dravik::detail::ReadOnly<dravik::detail::Metric> metric{.nnmet = *nnmet, .met = meten};
  const dravik::detail::Stamps stamps{.fmark = fmark, .mark = mark};
  const FrontLists lists{.medg2 = *medge,
                         .nelon = nelon,
                         .edlon = ielon,
                         .velon = velon,
                         .nesho = nesho,
                         .edsho = iesho,
                         .vesho = vesho};
  dravik::detail::list_edges(mesh, bnd, lines, metric, coltet, stamps, *itype, *upsiz, *dosiz,
                             nefro, lefro, lists, nedge, istat, rstat, imem);
}

void kr_adapsurffront(
    int64_t* izor, int* /*nunit*/, int* /*ibladp*/, int* nopt, int* iopt, double* dopt,
    const int* ndimn, const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
    const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem, int* nface,
    int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
    int* bconi, double* bconr, const int* nline, const int* nsurf, const int* bsurf,
    const int* tagsrf, int* blref, int* fxsurf, const int* taglin, const int* mdomn,
    const int* ndomn, const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
    int* fmark, int* mark, double* met, double* velem, double* qelem, double* helem, double* aface,
    double* qface, const int* iblmet, int* colpoi, int* coltet, const int* medge, int* ledg1,
    int* ledg3, const int* iback, const int* npoib, const int* nboub, const int* nfacb,
    const int* nedgb, const int* np2ed, const double* coorb, const double* metbb, const int* bfacb,
    const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
    const int* hp2ed, const int* lp2ed, const int* lpobb, const int* bboni, const double* bbonr,
    int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
    const int* nnoeh, const int* inpohb, const int* bhacb, const int* npobk, const int* nbobk,
    const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
    const double* bcrbk, const double* metbk, int* gerbk, const int* intbk, const int* esubk,
    const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, const int* /*niopt*/, int* /*iiopt*/, double* /*diopt*/, int* icrit,
    const int* itype, const double* upsiz, const double* dosiz, const double* htar2, double* tolqua,
    double* gqmax, double* solqua, double* sqmax, const int* doins, const int* dorem,
    const int* doswp, const int* dosmo, const int* mstep, int* nins, int* nrem, int* nswa,
    int* nmov, const int* medg2, int* nelon, int* edglo, double* vedlo, int* nesho, int* edgsh,
    double* vedsh, int* nffro, int* ledge, int* nfwrk, int* ledg2, const int* merror, int* inser,
    int* mrger, int* swper, int* mover, int* memspa, int* imem) {
  // The switches are read-only here: the view points at copies, the caller's stay as handed.
  int iback_ = *iback, iblmet_ = *iblmet;
  const auto back_ = dravik::detail::background_surface(
      &iback_, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb,
      ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh,
      inpohb, bhacb);
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nline = nline,
                .nsurf = nsurf,
                .bsurf = bsurf,
                .tagsrf = tagsrf,
                .fxsurf = fxsurf,
                .taglin = taglin,
                .mdomn = *mdomn,
                .ndomn = ndomn,
                .tagvol = tagvol},
      .metric = {.met = met, .iblmet = &iblmet_},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2, .ledg3 = ledg3},
      .layer = {.blref = blref},
      .back = &back_,
      .bkm = &bkm_};
  const FrontStep s{.icrit = icrit,
                    .dosiz = *dosiz,
                    .upsiz = *upsiz,
                    .htar2 = *htar2,
                    .tolqua = *tolqua,
                    .gqmax = *gqmax,
                    .solqua = *solqua,
                    .sqmax = *sqmax,
                    .merror = *merror,
                    .inser = inser,
                    .mrger = mrger,
                    .swper = swper,
                    .mover = mover,
                    .nffro = nffro,
                    .lffro = ledge,
                    .nfwrk = nfwrk,
                    .lfwrk = ledg2,
                    .lpfro = ledg3,
                    .memspa = memspa};
  const FrontLists l{*medg2, nelon, edglo, vedlo, nesho, edgsh, vedsh};
  adapt_front(v, s, l, *itype, *doins == 1, *dorem == 1, *doswp == 1, *dosmo == 1, *mstep, nins,
              nrem, nswa, nmov, imem);
}

void kr_adapsurf(int64_t* izor, int* /*nunit*/, int* /*ibladp*/, int* nopt, int* iopt, double* dopt,
                 const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin,
                 int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                 int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nline,
                 const int* nsurf, const int* bsurf, const int* tagsrf, int* blref, int* fxsurf,
                 const int* taglin, const int* mdomn, const int* ndomn, const int* tagvol,
                 int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                 double* met, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, double* tolqua, double* gqmax, const int* iblmet, int* colpoi,
                 int* coltet, const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
                 int* ledg3, double* vedge, const int* iback, const int* npoib, const int* nboub,
                 const int* nfacb, const int* nedgb, const int* np2ed, const double* coorb,
                 const double* metbb, const int* bfacb, const int* lfasb, const int* fsufb,
                 const double* rfacb, const int* inpoeb, const int* ledgb, const int* hp2ed,
                 const int* lp2ed, const int* lpobb, const int* bboni, const double* bbonr,
                 int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
                 const int* nnoeh, const int* inpohb, const int* bhacb, const int* npobk,
                 const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
                 const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk,
                 int* gerbk, const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                 const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                 int* imem) {
  // The switches are read-only here: the view points at copies, the caller's stay as handed.
  int iback_ = *iback, iblmet_ = *iblmet;
  const auto back_ = dravik::detail::background_surface(
      &iback_, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb,
      ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh,
      inpohb, bhacb);
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nline = nline,
                .nsurf = nsurf,
                .bsurf = bsurf,
                .tagsrf = tagsrf,
                .fxsurf = fxsurf,
                .taglin = taglin,
                .mdomn = *mdomn,
                .ndomn = ndomn,
                .tagvol = tagvol},
      .metric = {.met = met, .iblmet = &iblmet_},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .ledg3 = ledg3,
                .vedge = vedge},
      .layer = {.blref = blref},
      .back = &back_,
      .bkm = &bkm_};
  // The failure tables are C++ objects: an exit raised below unwinds them before the jump.
  dravik::run_entry([&] { adapt_surface(v, tolqua, gqmax, imem); });
}

void edgreports(const int* /*ndimn*/, const int* nnode, const int* nnmet, const int* nsurf,
                const int* /*npoin*/, const int* nface, const double* coord, const double* meten,
                const int* bface, const int* fsufa, const int* lfasu, const int* tagsrf, int* istat,
                double* rstat, const int* /*imark*/, const int* /*fmark*/, const double* upsiz,
                const double* dwsiz, const int* /*idiag*/) {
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
