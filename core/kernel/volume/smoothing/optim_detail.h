// What the optimisation passes of the volume and the surface share beyond what they share with
// the volume sweeps (core/kernel/volume/swap/sweep_detail.h): the triangle quality scale, the
// banner and report lines, and the ball lists lent to the vertex kernels. Not exported.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/compaction_view.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/report/length_histograms.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/swap/sweep_detail.h"

namespace dravik::detail {

// A raw boundary-triangle quality times this is its normalised value (equilateral 1).
inline constexpr double kTriQualityScale = 0.28867513459481287;

// stat(k) of a counter array of n entries; 0 beyond it.
inline int counter(int n, const int* stat, int k) { return k <= n ? stat[k - 1] : 0; }

// The pass banner: `title` between the dashed and bar lines.
inline void print_banner(const char* title) {
  print_text("  ---------------------------------------");
  print_text(" |                                       |");
  print_text(title);
  print_text(" |                                       |");
  print_text("  ---------------------------------------");
}

inline constexpr char kDashedLine[] = " -------------------------------------- ";

// A report heading: `lead` (blanks), the dashed line, `title`, the dashed line.
inline void print_heading(const char* lead, const char* title) {
  print_text(lead);
  print_text(kDashedLine);
  print_text(title);
  print_text(kDashedLine);
}

// The length report of a pass over the nedge edges listed in inpoed: the histogram, and when
// `final` the statistics stat_len(nstat_len) too.
inline void report_lengths(const MeshView& v, int nedge, bool final, int nstat_len,
                           double* stat_len) {
  const int idist = 1;
  if (final)
    histlenedgstat(v.mesh.npoin, &nedge, v.mesh.coord, v.metric.met, v.edges.inpoed, &idist,
                   &nstat_len, stat_len);
  else
    histlenedg(v.mesh.npoin, &nedge, v.mesh.coord, v.metric.met, v.edges.inpoed, &idist);
}

// The part an optimisation pass works on: the live tetrahedra of the domains tagged in tagvol
// (scope stamped_tets), or the live boundary faces of the surfaces tagged in tagsrf (scope
// stamped_faces). Each length report stamps it anew; the quality report covers what the last
// one stamped. The final statistics go to stat_len(nstat_len) and, for tetrahedra,
// stat_qua(nstat_qua).
class SelectedPart {
 public:
  SelectedPart(MeshView& v, const ReadOnly<LinesSurfaces>& lines, HistogramScope scope,
               int nstat_len, double* stat_len, int nstat_qua, double* stat_qua)
      : v_(v),
        lines_(lines),
        scope_(scope),
        nstat_len_(nstat_len),
        nstat_qua_(nstat_qua),
        stat_len_(stat_len),
        stat_qua_(stat_qua) {}
  // The edge-length histogram, with the statistics when `final`.
  void lengths(bool final) const { report_lengths(v_, stamp(), final, nstat_len_, stat_len_); }
  void qualities() const { quality_histogram(v_, scope_, nstat_qua_, stat_qua_); }

 private:
  // Stamps the part with a new mark and lists its edges in inpoed; their count.
  int stamp() const {
    MeshView& v = v_;
    const int stamp = ++*v.stamps.mark;
    int nedge = 0, ierro = 0;
    if (scope_ == HistogramScope::stamped_faces) {
      dravik::kernel::for_each_live_face(
          dravik::table(v.bnd.bface, v.mesh.nnode), *v.mesh.nface, [&](int f) {
            if (tagged(*lines_.nsurf, lines_.tagsrf, v.bnd.lfasu[f - 1]))
              v.stamps.fmark[f - 1] = stamp;
          });
      getedgfr_famrk(&v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nface, &v.edges.medge,
                     &nedge, v.bnd.bface, v.stamps.mark, v.stamps.fmark, v.edges.inpoed,
                     v.edges.ledge, &ierro);
    } else {
      dravik::kernel::for_each_live_tet(
          dravik::table(v.mesh.intmat, v.mesh.nnode), *v.mesh.nelem, [&](int ie) {
            if (tagged(*lines_.ndomn, lines_.tagvol, v.meas.coltet[ie - 1]))
              v.stamps.tmark[ie - 1] = stamp;
          });
      getedge3_elvomrk(&v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nelem, &v.edges.medge,
                       &nedge, v.bnd.lpoib, v.mesh.intmat, v.mesh.esuel, v.stamps.tmark,
                       v.stamps.mark, v.edges.inpoed, v.edges.ledge, &ierro);
    }
    return nedge;
  }

  MeshView& v_;
  ReadOnly<LinesSurfaces> lines_;
  HistogramScope scope_;
  int nstat_len_, nstat_qua_;
  double *stat_len_, *stat_qua_;
};

// The reports that open the work of a pass on its selected part, edge lengths and qualities,
// with progress reports only; false, after the warning, when nothing is selected.
inline bool report_before(MeshView& v, int nselected, const SelectedPart& part) {
  if (nselected == 0) {
    print_text("  ## WARNING: NO DOMAIN SET FOR OPTIMIZATION ");
    print_text("  ... OPTIMIZATION SKIPPED ");
    return false;
  }
  if (!dravik_reports_progress(v.opt.iopt)) return true;
  print_heading("   ", "           INITIAL LENGTH              ");
  part.lengths(false);
  print_heading("     ", "           INITIAL QUALITY              ");
  part.qualities();
  print_heading("   ", "           OPTIMIZING                   ");
  return true;
}

// The reports that close a pass, the lengths with their statistics.
inline void report_after(const SelectedPart& part) {
  print_heading("   ", "          FINAL LENGTH              ");
  part.lengths(true);
  print_heading("     ", "           FINAL QUALITY              ");
  part.qualities();
}

// The lists a vertex kernel fills: the ball's boundary faces (area and quality of each trial)
// and tetrahedra (volume, quality and squared height of each trial).
struct KernelFacesUse : WorkUse<int> {
  static constexpr char name[] = "OPTIM KERNEL FACES";
};
struct KernelFaceMeasuresUse : WorkUse<double> {
  static constexpr char name[] = "OPTIM KERNEL FACE MEASURES";
};
struct KernelTetsUse : WorkUse<int> {
  static constexpr char name[] = "OPTIM KERNEL TETS";
};
struct KernelTetMeasuresUse : WorkUse<double> {
  static constexpr char name[] = "OPTIM KERNEL TET MEASURES";
};

struct KernelLists {
  int mfsup, mesup;
  WorkLease<KernelFacesUse> faces;         // fasup, then ifsup
  WorkLease<KernelFaceMeasuresUse> fmeas;  // afsup, then qfsup
  WorkLease<KernelTetsUse> tets;           // elsup, then ilsup
  WorkLease<KernelTetMeasuresUse> tmeas;   // vlsup, qlsup, hlsup
  KernelLists(int mfsup_, int mesup_)
      : mfsup(mfsup_),
        mesup(mesup_),
        faces(2 * static_cast<std::size_t>(mfsup_)),
        fmeas(2 * static_cast<std::size_t>(mfsup_)),
        tets(2 * static_cast<std::size_t>(mesup_)),
        tmeas(3 * static_cast<std::size_t>(mesup_)) {}
  int* fasup() const { return faces.data(); }
  int* ifsup() const { return faces.data() + mfsup; }
  double* afsup() const { return fmeas.data(); }
  double* qfsup() const { return fmeas.data() + mfsup; }
  int* elsup() const { return tets.data(); }
  int* ilsup() const { return tets.data() + mesup; }
  double* vlsup() const { return tmeas.data(); }
  double* qlsup() const { return tmeas.data() + mesup; }
  double* hlsup() const { return tmeas.data() + 2 * static_cast<std::size_t>(mesup); }
};

// The stopwatch of a pass: reset and started on construction; report() stops it and prints
// the line "  cpu <what> " with its times between two blank lines; released on destruction.
class PassTimer {
 public:
  PassTimer() {
    for (int mode : {-2, 0, 1}) fchrono2(&mode, &handle_);
  }
  ~PassTimer() {
    int mode = -1;
    fchrono2(&mode, &handle_);
  }
  PassTimer(const PassTimer&) = delete;
  PassTimer& operator=(const PassTimer&) = delete;
  void report(const char* what) {
    int mode = 2, len = 0;
    fchrono2(&mode, &handle_);
    char text[256] = {};
    fchrono2_prttimes(&handle_, text, &len, static_cast<int>(sizeof text));
    print_text(" ");
    print_text(std::string(what) + std::string(text, static_cast<std::size_t>(std::max(len, 0))));
    print_text(" ");
  }

 private:
  int64_t handle_ = 0;
};

// The diagnostic dump of a pass at verbosity 2 and above, under its heading: the mesh to
// "<stem>.meshb" and its metric to "<stem>.solb", beside the output. The writers report their own
// failures.
inline void dump_pass_state(const MeshView& v, const char* title, const std::string& stem) {
  if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] < 2) return;
  print_heading("     ", title);
  const std::string mesh = dravik::detail::dump_name(stem + ".meshb"),
                    sol = dravik::detail::dump_name(stem + ".solb");
  if (!mesh.empty())
    zmfwrtmshgeo(v.opt.izor, mesh.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem, v.mesh.nface,
                 v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu,
                 v.mesh.nboun, v.bnd.bconi, v.bnd.bconr, static_cast<int>(mesh.size()));
  if (!sol.empty())
    zmfwrtmet(sol.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.metric.met, static_cast<int>(sol.size()));
}

// The edge work arrays stand for element or face and vertex arrays in the operators: fewer
// than `need` entries end the run with code 2 after `message` and the capacity.
inline void need_edge_room(MeshView& v, int need, const char* message) {
  if (v.edges.medge >= need) return;
  (say(message) << v.edges.medge).write();
  raise_exit(DRAVIK_EXIT_BUFFER);
}

// The mesh of a pass compacted, the face normals rface(3, *) first, which the compaction keeps
// in order but does not carry.
inline void compact_pass_mesh(MeshView& v) {
  int n = 0;
  for (int f = 1; f <= *v.mesh.nface; ++f) {
    if (v.bnd.bface[static_cast<std::size_t>(v.mesh.nnode) * (f - 1)] <= 0) continue;
    std::copy(v.bnd.rface + 3 * (f - 1), v.bnd.rface + 3 * f, v.bnd.rface + 3 * n);
    ++n;
  }
  dravik::detail::compact_volume_mesh(v.opt.izor, v.opt.iopt, v.mesh, v.bnd, v.stamps, v.metric,
                                      v.meas,
                                      {.lelem = v.stamps.tmark,
                                       .lface = v.stamps.fmark,
                                       .ledge = v.edges.ledge,
                                       .gerbk = v.bkm->gerbk});
}

// What ends an optimisation pass: the mesh compacted, the final reports, the output dump under
// `stem`, the pass time and the closing banner.
inline void close_pass(MeshView& v, const SelectedPart& part, const char* stem, PassTimer& timer,
                       const char* cpu, const char* banner) {
  compact_pass_mesh(v);
  report_after(part);
  dump_pass_state(v, "           OPTIMIZATION OUTPUT          ", stem);
  if (!dravik_reports_progress(v.opt.iopt)) return;
  timer.report(cpu);
  print_banner(banner);
}

// The sizes the smoothing passes give the kernels' lists.
inline constexpr int kSmoothFaces = 8000, kSmoothTets = 32000;

}  // namespace dravik::detail
