#include "core/kernel/driver/adaptation_loop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/io/high_order_writers.h"
#include "core/io/metric_readers.h"
#include "core/io/user_hooks.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/base/highorder/p2_boundary_validity.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/curved/curved_adaptation/curved_adaptation_detail.h"
#include "core/kernel/driver/curved_road.h"
#include "core/kernel/driver/driver_detail.h"
#include "core/kernel/driver/entry_records.h"
#include "core/kernel/driver/sequencer.h"
#include "core/kernel/driver/size_composition.h"
#include "core/kernel/generation/domain_split/interface_metric.h"
#include "core/kernel/generation/field_features/critical_points.h"
#include "core/kernel/generation/field_features/reeb_lines.h"
#include "core/kernel/layers/boundary_layer/layer_driver.h"
#include "core/kernel/metric/background_metric/background_metric.h"
#include "core/kernel/metric/estimate/fields_to_metric.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/metric/surface_metric/surface_metric_driver.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/compaction.h"
#include "core/kernel/services/meshdb/compaction_view.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/meshdb/surface_folds.h"
#include "core/kernel/services/metric_algebra/density.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/gradation.h"
#include "core/kernel/services/metric_algebra/gradation_variants.h"
#include "core/kernel/services/metric_algebra/interpolated_density.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/layer_blending.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/measures.h"
#include "core/kernel/services/metric_algebra/metric_detail.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/report/curved_reports.h"
#include "core/kernel/services/report/length_histograms.h"
#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/services/report/statistics.h"
#include "core/kernel/services/report/surface_histograms.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/boundary_drift.h"
#include "core/kernel/surface/operators/geometric_approximation.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/kernel/surface/surrogate/bezier_surrogate.h"
#include "core/kernel/surface/surrogate/cubic_net_writers.h"
#include "core/kernel/volume/optim/lbfgs_pass_detail.h"
#include "core/kernel/volume/optim/optim_view.h"
#include "core/kernel/volume/volume_services/background_volume.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/references.h"
#include "trellio/file_names.h"

namespace {

using dravik::detail::check_write;
using dravik::detail::curved_road;
using dravik::detail::dump_mesh;
using dravik::detail::dump_metric;
using dravik::detail::refuse_off_the_curved_road;
using dravik::detail::report_line;
using dravik::detail::scale_metric;

constexpr const char* kCaller = "KR_LPADAP";
// The raw element quality to the normalised one: 1 / (12 sqrt 3).
constexpr double kNormalisedQuality = 0.048112522432468816;

// The anisotropic ratio r on one metric: the largest eigenvalue divided by r^2, the others
// capped so that none falls below its own reduction or above the one after it.
void anisotropic_ratio(double* m, double k) {
  double val[3], vec[9];
  eigen3(m, val, vec);
  const double s3 = std::min(val[2], k * val[2]);
  const double s2 = std::min(val[1], std::max(k * val[1], s3));
  const double s1 = std::min(val[0], std::max(k * val[0], s2));
  const double sizes[3] = {s1, s2, s3};
  getmet3(sizes, vec, m);
}

// Vertices of a mesh whose elements are unit in the metric, per unit of density (the integral
// of sqrt(det M)): a unit regular tetrahedron holds sqrt(2)/12 of it and a tetrahedral mesh has
// about six tetrahedra a vertex; a unit equilateral triangle holds sqrt(3)/4 and a surface has
// two triangles a vertex.
constexpr double kVerticesPerDensityVolume = 12.0 / std::numbers::sqrt2 / 6.0;
constexpr double kVerticesPerDensitySurface = 4.0 / std::numbers::sqrt3 / 2.0;
// Only a demand clearly beyond the capacity is refused: the estimate is rough.
constexpr double kCapacityMargin = 2.0;

// A metric that asks for far more vertices than the arrays hold would fill them and stop
// unadapted after a long run: code 5 before remeshing. dens is the metric's density over the
// volume (volume) or the surface.
void refuse_beyond_capacity(double dens, bool volume, int mpoin, int mboun) {
  const double per = volume ? kVerticesPerDensityVolume : kVerticesPerDensitySurface;
  const double wanted = dens * per;
  const int capacity = volume ? mpoin : std::min(mpoin, mboun);
  if (!(wanted > kCapacityMargin * capacity)) return;
  dravik::detail::flush_stdout();
  std::printf(
      "  ## ERROR: KR_LPADAP: THE METRIC ASKS FOR ABOUT %.3g VERTICES, THE MESH CAN HOLD %d \n",
      wanted, capacity);
  std::printf("  USE -imem TO INCREASE MEMORY OR CORRECT THE METRIC \n");
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_MEMORY);
}

}  // namespace

namespace dravik::detail {
namespace {

// An edge this many times longer than its metric asks is far beyond it: fresh runs and sound
// cycles leave edges of 3 to 6 units here and there, a front lost across ten or more.
constexpr double kFarEdge = 10.0;

// One run of the adaptation loop: the options it reads, the figures its stages hand each
// other (edge count, size statistics, quality bounds) and the stages in the order it runs
// them.
class AdaptationLoop {
 public:
  AdaptationLoop(MeshView& v, LinesSurfaces& lines, BackgroundMesh& bkm, const char* name,
                 int name_len, const LoopRoad& road, const char* outnam, int outnam_len)
      : v(v),
        lines(lines),
        bkm(bkm),
        name(name),
        name_len(name_len),
        layered(outnam != nullptr ? outnam : name),
        layered_len(outnam != nullptr ? outnam_len : name_len),
        road(road),
        linear(road.kind == LoopRoad::kLinear),
        locwk(road.kind == LoopRoad::kLocalWork),
        verb(io(DRAVIK_IOPT_VERBOSITY)),
        icurv(io(DRAVIK_IOPT_CURVED_ORDER)) {
    // Only the linear loop reports the deviation from the CAD surface.
    if (linear) kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &oncad);
    *v.metric.iblmet = 0;
  }

  void run();

 private:
  int& io(int k) const { return v.opt.iopt[k - 1]; }
  double& dp(int k) const { return v.opt.dopt[k - 1]; }

  // Stages.
  void optimise_only();
  void cubic_surrogate();
  void curved_output();
  void acquire_metric();
  void given_metric();
  void estimated_metric();
  void read_metric();
  void prepare_metric();
  bool remeshing() const;
  void remeshing_targets();
  void remesh();
  void freeze_interface();
  void remesh_passes();
  void first_pass_layers(const char* banner, int* nunit, int* imem);
  void sequence(int* nunit, int istra, int* imem);
  // The second-order loop on its curved road: the given P2 surface is remeshed.
  bool curved() const { return road.kind == LoopRoad::kSecondOrder && icurv >= 1; }
  // The faces left are curved: the curved road's, or the given P2 faces of the second-order loop.
  bool curved_faces() const { return (linear && icurv > 0) || curved(); }
  void curved_pass(int* imem);
  void curved_quality();
  void report_unadapted();
  void mesh_report();

  // Steps the stages share.
  QualityExtremes quality();
  void background_volume();
  void deviation();
  void size_statistics();
  void size_targets(const std::string& lead);
  void heights();
  void optimise_volume();
  void compact();
  void grow_layers();
  void efficiency(double* efidv, double* efids);
  void output_dumps();
  void edges();
  double density();
  double normalise(double target);
  void set_hmax(double lbdmin);
  bool uniform_largest() const;
  void report_edges();
  bool drift_checked() const;
  void surface_drift();
  dravik::detail::SurfaceFolds surface_folds() const;
  void fold_check();
  void far_edges();

  MeshView& v;
  LinesSurfaces& lines;  // the layer road reserves its domains in them
  BackgroundMesh& bkm;
  const char* name;
  const int name_len;
  // The name the layered mesh is written after.
  const char* layered;
  const int layered_len;
  const LoopRoad road;
  const bool linear, locwk;
  const int verb, icurv;
  int oncad = 0;
  int ierro = 0, nedge = 0;
  static constexpr int one = 1, zero = 0;
  int nstat = 10;
  double stat_qua[10] = {}, stat_len[10] = {};
  double hmin = 0, htar = 0, hmsf = 0, htsf = 0;
  int icrit = 0, nlayer = 0;
  // The tangent-plane mapping of the final length report: the option's, or 1 once the mapped
  // gradation ran.
  int imap = 0;
  // The user's targets, read once optimisation-only runs are set apart.
  double usrhmax = 0, usrhmin = 0, usrlbdmin = 0, usrgrad = 0, facgrad = 0, usrrmax = 0;
  double complexity = 0, errtarget = 0, corners = 0, maxdens = 0;
  // The given boundary's shape, for the drift check of a solution run.
  BoundaryShape given;
  // Where a given surface without tetrahedra folds over itself: its edges, and in a plane its
  // triangles turned over.
  int given_folds = 0, given_turned = 0;
  int itegrad = 0, lawgrad = 0;
  // The metric was estimated from solution fields.
  bool from_fields = false;
  // The complexity the acquired metric was normalised to: the composed sizes are brought to it.
  double composed_target = 0;
  // The gradients and Hessians of the estimate, for the mapped gradation.
  std::vector<double> grapw, hespw;
};

QualityExtremes AdaptationLoop::quality() {
  return dravik::detail::measure_quality(v.opt, icrit, v.mesh, v.bnd, v.metric, v.meas,
                                         v.bnd.rface);
}

void AdaptationLoop::background_volume() {
  dravik::detail::freeze_background_volume(v.opt.izor, v.mesh, v.bnd, v.bnd.bconi, v.metric, bkm);
}

void AdaptationLoop::deviation() {
  if (!linear) return;
  dravik::detail::report_geometric_deviation(oncad, v.mesh, v.bnd, v.lines, *v.back);
}

// A metric made from solution fields sizes the walls by the fields alone.
bool AdaptationLoop::drift_checked() const {
  return io(DRAVIK_IOPT_METRIC_FROM_FIELDS) > 0 && linear && v.metric.nnmet == 6;
}

// Where the fields let the surface (or a plane mesh's border) cut across a curved wall, the
// run says by how much and which options bound it.
void AdaptationLoop::surface_drift() {
  if (!drift_checked()) return;
  const dravik::detail::BoundaryDrift d =
      dravik::detail::measure_boundary_drift(given, v.mesh, v.bnd, v.metric.met, *v.back);
  if (!d.off()) return;
  // The figures that were measured, one clause each.
  std::string figures;
  char buf[256];
  auto clause = [&] { figures += (figures.empty() ? " " : ", ") + std::string(buf); };
  if (d.distance > 0) {
    std::snprintf(buf, sizeof buf, "A %s %.3g AWAY (%.3g LOCAL SIZES)",
                  d.on_border ? "BORDER EDGE" : "FACE", d.distance, d.distance_sizes);
    clause();
  }
  if (d.sizes > d.distance_sizes) {
    std::snprintf(buf, sizeof buf, "%s %.3g LOCAL SIZES AWAY", d.distance > 0 ? "AND ONE" : "ONE",
                  d.sizes);
    clause();
  }
  if (given.whole > 0) {
    std::snprintf(buf, sizeof buf, "%s CHANGED BY %+.2f %% (%.2f %% ALLOWED)",
                  d.plane ? "AREA" : "VOLUME", 100 * d.whole_change, 100 * d.whole_allowed);
    clause();
  }
  // Each part that changed, the furthest beyond its allowance first.
  for (const auto& p : d.parts_off) {
    using dravik::detail::PartKind;
    const bool loop = p.kind == PartKind::kLoop, open = p.kind == PartKind::kOpen;
    // A loop of the surface is named by the references it lies between.
    char name[64];
    if (p.kind != PartKind::kSurfaceLoop)
      std::snprintf(name, sizeof name, "%s",
                    loop   ? "LOOP OF THE BORDER"
                    : open ? "OPEN PART OF THE SURFACE"
                           : "CLOSED PART OF THE BOUNDARY");
    else if (p.surfaces[1] != 0)
      std::snprintf(name, sizeof name, "LOOP BETWEEN SURFACES %d AND %d", p.surfaces[0],
                    p.surfaces[1]);
    else
      std::snprintf(name, sizeof name, "LOOP AROUND SURFACE %d", p.surfaces[0]);
    std::snprintf(buf, sizeof buf,
                  "THE %s THROUGH (%.3g, %.3g, %.3g) ENCLOSED %.3g%s AND CHANGED BY %+.2f %%", name,
                  p.at[0], p.at[1], p.at[2], p.measure, open ? " (ITS BORDER CAPPED)" : "",
                  100 * p.change);
    clause();
  }
  std::string text = (d.plane ? "THE ADAPTED BORDER LEFT THE GIVEN ONE:"
                              : "THE ADAPTED SURFACE LEFT THE GIVEN ONE:") +
                     figures;
  // The walls' curvature bounds their sizes within the run's tolerance unless -no-geoapp-surf
  // left them to the fields alone.
  const double tol = dp(DRAVIK_DOPT_SURFACE_TOLERANCE) > 0
                         ? dp(DRAVIK_DOPT_SURFACE_TOLERANCE)
                         : dravik::detail::kDefaultSurfaceTolerance;
  std::snprintf(buf, sizeof buf,
                ". THE METRIC OF THE SOLUTION SIZES THE %s, AND %s CURVATURE WITHIN -geotol %g "
                "UNLESS -no-geoapp-surf IS GIVEN: BOUND %s WITH -hmax OR A SMALLER -geotol \n",
                d.plane ? "BORDER" : "WALLS", d.plane ? "ITS" : "THEIR", tol,
                d.plane ? "IT" : "THEM");
  text += buf;
  dravik::detail::flush_stdout();
  std::fprintf(stderr, "  ## WARNING: %s", text.c_str());
}

dravik::detail::SurfaceFolds AdaptationLoop::surface_folds() const {
  return dravik::detail::find_surface_folds({.ntri = *v.mesh.nface,
                                             .stride = v.mesh.nnode,
                                             .npoin = *v.mesh.npoin,
                                             .rows = v.bnd.bface,
                                             .xyz = v.mesh.coord,
                                             .map = nullptr});
}

// A surface without tetrahedra that folds where the given one did not is no adapted mesh: the
// run ends with the operator code once the mesh is written. A curved face may rightly stand on
// the chords of a triangle turned over: the curved road's faces are judged curved.
void AdaptationLoop::fold_check() {
  if (*v.mesh.nelem != 0 || curved_faces()) return;
  const dravik::detail::SurfaceFolds f = surface_folds();
  const int turned = static_cast<int>(f.turned.size());
  if (f.nfold <= given_folds && turned <= given_turned) return;
  const double* a = v.mesh.coord + 3 * static_cast<std::ptrdiff_t>(f.edge[0] - 1);
  const double* b = v.mesh.coord + 3 * static_cast<std::ptrdiff_t>(f.edge[1] - 1);
  dravik::detail::flush_stdout();
  std::fprintf(stderr,
               "  ## ERROR: DRAVIK: THE ADAPTED SURFACE FOLDS OVER ITSELF ON %d EDGES (THE GIVEN "
               "ONE ON %d), THE FIRST FROM (%.6g, %.6g, %.6g) TO (%.6g, %.6g, %.6g) \n",
               f.nfold, given_folds, a[0], a[1], a[2], b[0], b[1], b[2]);
  if (f.plane && turned > 0)
    std::fprintf(stderr, "  %d OF ITS %d TRIANGLES ARE TURNED OVER (THE GIVEN ONE'S: %d) \n",
                 turned, *v.mesh.nface, given_turned);
  dravik::detail::note_operator_failure();
}

void AdaptationLoop::size_statistics() {
  statmetric2(&v.mesh.ndimn, &v.metric.nnmet, v.mesh.npoin, v.stamps.lpoin, v.bnd.lpoib,
              v.metric.met, &hmin, &htar, &hmsf, &htsf);
}

// The size statistics and, with verbosity, their five lines (the branches differ by the labels'
// leading blanks).
void AdaptationLoop::size_targets(const std::string& lead) {
  size_statistics();
  if (verb <= 0) return;
  report_line((lead + "Unit length target      ").c_str(), dp(DRAVIK_DOPT_UNIT_TARGET));
  report_line((lead + "Volume metric min size  ").c_str(), hmin);
  report_line((lead + "Volume height target    ").c_str(), htar);
  report_line((lead + "Surface metric min size ").c_str(), hmsf);
  report_line((lead + "Surface height target   ").c_str(), htsf);
}

void AdaptationLoop::heights() {
  statmesh(&v.opt.nopt, v.opt.iopt, &v.mesh.ndimn, &v.mesh.nnode, &v.metric.nnmet, v.mesh.npoin,
           v.mesh.nelem, &one, v.mesh.nelem, v.mesh.intmat, v.mesh.coord, v.stamps.lpoin,
           v.bnd.lpoib, v.metric.met, v.meas.velem, v.meas.helem, &htar, &zero);
}

void AdaptationLoop::optimise_volume() {
  dravik::detail::optimise_volume(v, nstat, stat_qua, nstat, stat_len);
}

void AdaptationLoop::compact() {
  if (curved()) {
    // The mid-edge nodes move with their faces.
    const int iprt = verb >= 3 ? 1 : 0;
    dravik::detail::compact_curved_mesh(v.opt.izor, v.opt.iopt, v.mesh, v.bnd, v.stamps, v.metric,
                                        v.meas,
                                        {.lelem = v.stamps.tmark,
                                         .lface = v.stamps.fmark,
                                         .ledge = v.edges.ledge,
                                         .gerbk = bkm.gerbk},
                                        {.nnodh = road.nnop2, .bfaho = road.bfap2}, iprt);
    return;
  }
  dravik::detail::compact_volume_mesh(v.opt.izor, v.opt.iopt, v.mesh, v.bnd, v.stamps, v.metric,
                                      v.meas,
                                      {.lelem = v.stamps.tmark,
                                       .lface = v.stamps.fmark,
                                       .ledge = v.edges.ledge,
                                       .gerbk = v.bkm->gerbk});
}

// The boundary layers (none unless iopt(40) asks), then their count.
void AdaptationLoop::grow_layers() {
  // The wall metric of the layers is their own work: it must not land in a metric the loop
  // still uses.
  auto metfd = dravik::detail::zeroed_work<double>(
      io(DRAVIK_IOPT_BL_KIND) > 0 ? 6LL * v.mesh.mpoin : 0, "METFD");
  dravik::detail::grow_layers(v, lines, layered, layered_len, metfd.get());
  nlayer = io(DRAVIK_IOPT_BL_LAYERS);
}

// The efficiency indices of the mesh against its metric, volume and surface.
void AdaptationLoop::efficiency(double* efidv, double* efids) {
  double efidx = 0.0;
  geteffidx(&v.opt.nopt, v.opt.iopt, &v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nelem,
            v.mesh.nface, v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa,
            v.bnd.lfasu, v.lines.nsurf, v.lines.tagsrf, v.mesh.nboun, &v.mesh.nconi, &v.mesh.nconr,
            v.bnd.bconi, v.bnd.bconr, v.bnd.lpoib, &nlayer, v.metric.iblmet, v.meas.colpoi,
            v.meas.coltet, v.metric.met, v.stamps.lpoin, v.stamps.pmark, v.stamps.fmark,
            v.stamps.tmark, v.stamps.mark, &v.edges.medge, v.edges.inpoed, v.edges.ledge,
            v.edges.ledg1, &ierro, &efidx, efidv, efids);
}

// The adapted mesh, its metric and its field, at the verbosity that asks for them.
void AdaptationLoop::output_dumps() {
  if (verb <= 2) return;
  dravik::detail::flush_stdout();
  dump_metric("lpadap.out.met.solb", &v.mesh.ndimn, v.mesh.npoin, v.metric.met);
  dump_mesh(v, "lpadap.out.meshb", true);
  int nf = 1;
  dravik::detail::dump_solution("lpadap.out.solb", &v.mesh.ndimn, &nf, v.mesh.npoin, v.sol.field);
}

void AdaptationLoop::edges() {
  getedge3_el(&v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.mesh.nelem,
              &v.edges.medge, &nedge, v.bnd.bface, v.mesh.intmat, v.edges.inpoed, v.edges.ledge,
              v.edges.ledg1, &ierro);
}

double AdaptationLoop::density() {
  return metdens(&v.mesh.ndimn, &v.mesh.nnode, &v.metric.nnmet, v.mesh.npoin, v.mesh.nelem,
                 v.mesh.nface, v.mesh.intmat, v.bnd.bface, v.bnd.lfasu, v.mesh.coord, v.metric.met);
}

// The metric scaled to the complexity target: (T/D)^(2/3) in a volume, T/D on a surface.
double AdaptationLoop::normalise(double target) {
  const double dens = density();
  if (!(dens > 0.0) || !std::isfinite(dens)) {
    report_line("  ## ERROR: KR_LPADAP: METRIC DENSITY IS NOT POSITIVE, CANNOT NORMALIZE ", dens);
    dravik::raise_exit(DRAVIK_EXIT_METRIC);
  }
  const double s = *v.mesh.nelem > 0 ? std::pow(target / dens, 2.0 / 3.0) : target / dens;
  scale_metric(v.metric.met, *v.mesh.npoin, s);
  return density();
}

void AdaptationLoop::set_hmax(double lbdmin) {
  for (int ip = 0; ip < *v.mesh.npoin; ++ip) sethmax3(v.metric.met + 6 * ip, &lbdmin);
}

// Every vertex holds the isotropic metric of the largest size (within rounding).
bool AdaptationLoop::uniform_largest() const {
  const double l = usrlbdmin, tol = 1e-9 * usrlbdmin;
  for (int ip = 0; ip < *v.mesh.npoin; ++ip) {
    const double* m = v.metric.met + 6 * static_cast<std::ptrdiff_t>(ip);
    if (std::fabs(m[0] - l) > tol || std::fabs(m[3] - l) > tol || std::fabs(m[5] - l) > tol ||
        std::fabs(m[1]) > tol || std::fabs(m[2]) > tol || std::fabs(m[4]) > tol)
      return false;
  }
  return true;
}

void AdaptationLoop::report_edges() {
  if (verb > 0) report_line(" nedge ", nedge);
}

void AdaptationLoop::run() {
  if (io(DRAVIK_IOPT_OPTIMISE_ONLY) > 0) {
    optimise_only();
    return;
  }
  usrhmax = dp(DRAVIK_DOPT_HMAX);
  usrhmin = dp(DRAVIK_DOPT_HMIN);
  usrlbdmin = 1.0 / (usrhmax * usrhmax);
  usrgrad = dp(DRAVIK_DOPT_GRADATION);
  itegrad = io(DRAVIK_IOPT_GRADATION_SWEEPS);
  lawgrad = io(DRAVIK_IOPT_GRADATION_LAW);
  facgrad = dp(DRAVIK_DOPT_GRADATION_FACTOR);
  usrrmax = dp(DRAVIK_DOPT_MAX_RATIO);
  complexity = dp(DRAVIK_DOPT_COMPLEXITY);
  errtarget = dp(DRAVIK_DOPT_ERROR);
  corners = dp(DRAVIK_DOPT_CORNER_CORRECTION);
  maxdens = dp(DRAVIK_DOPT_MAX_COMPLEXITY);
  icrit = io(DRAVIK_IOPT_QUALITY_CRITERION);
  *v.metric.iblmet = io(DRAVIK_IOPT_BL_KIND);
  nlayer = io(DRAVIK_IOPT_BL_LAYERS);
  imap = io(DRAVIK_IOPT_FACE_QUALITY_VARIANT);

  if (io(DRAVIK_IOPT_SET_LINE_REFS) == 1) {
    kro_setrefline(v.opt.izor, &v.mesh.nconi, v.mesh.npoin, v.mesh.nboun, &v.edges.medge, &nedge,
                   v.bnd.bconi, v.bnd.lpoib, v.edges.inpoed, v.edges.ledge, v.edges.ledg1,
                   v.edges.ledg2);
    return;
  }
  if (io(DRAVIK_IOPT_PK_GEOMETRY) == 1) {
    cubic_surrogate();
    return;
  }
  if (io(DRAVIK_IOPT_REEB) == 1) {
    // Reeb mode lists the critical points of the field, then meshes the bands of the graph.
    constexpr int kReebPoints = 1024;
    int lpxmx[kReebPoints], ltxmx[kReebPoints], npxmx = 0;
    dravik::detail::find_critical_points(v.mesh, v.bnd, v.stamps, v.sol.field,
                                         {.isomn = -1.0,
                                          .isomx = 1e30,
                                          .mpxmx = kReebPoints,
                                          .npxmx = &npxmx,
                                          .lpxmx = lpxmx,
                                          .ltxmx = ltxmx});
    int npedg = 0;
    dravik::detail::mesh_reeb_bands(
        {.opt = v.opt,
         .surface = {.mesh = v.mesh, .bnd = v.bnd, .st = v.stamps, .field = v.sol.field},
         .metric = v.metric,
         .meas = v.meas,
         .nsurf = v.lines.nsurf,
         .fxsurf = v.lines.fxsurf,
         .medge = v.edges.medge,
         .nedge = &nedge,
         .inpoed = v.edges.inpoed,
         .ledge = v.edges.ledge,
         .ledg1 = v.edges.ledg1,
         .npedg = &npedg,
         // A run on arrays names no file of the caller's: its files keep their plain names.
         .outnam = dravik::detail::run_in_memory() ? nullptr : layered,
         .outnam_len = layered_len});
  }
  // The curved road remeshes plane triangles only: anything else is refused before any work.
  if (curved() && remeshing()) refuse_off_the_curved_road(v);

  // Only the drift check of solution runs reads it.
  if (drift_checked()) given = dravik::detail::measure_boundary_shape(v.mesh, v.bnd);
  if (*v.mesh.nelem == 0) {
    const dravik::detail::SurfaceFolds f = surface_folds();
    given_folds = f.nfold, given_turned = static_cast<int>(f.turned.size());
  }
  acquire_metric();
  prepare_metric();
  if (remeshing()) {
    remeshing_targets();
    if (linear)
      remesh();
    else
      remesh_passes();
    if (verb > 0) mesh_report();
    surface_drift();
    fold_check();
    far_edges();
  } else {
    report_unadapted();
  }
  if (io(DRAVIK_IOPT_INTERFACE_REF) > 0) {
    auto metric = v.metric;
    dravik::detail::restore_interface_metric(io(DRAVIK_IOPT_INTERFACE_REF), v.mesh, v.bnd, metric,
                                             bkm);
  }
  if (linear && icurv == 2) {
    report_line(" disabled kr_curvep2 call");
    report_line(" Call to kr_unitmshp2");
  }
  if (road.kind == LoopRoad::kSecondOrder) {
    if (icurv == 2) report_line(" skip iopt(70)");
    if (icurv > 0) curved_output();
  }
  if (locwk && io(DRAVIK_IOPT_GRADATION_SWEEPS) == 1) {
    *road.nnodh = 3;
    report_line(" kr_curvep2 call disabled (2)");
  }
}

// The cubic Bezier surrogate of the boundary over its ridge lines, its control points appended
// to the mesh. The linear and second-order loops write the cubic mesh, its quadratic reduction
// and the control net beside the output, in its format (o.meshp3.meshb, o.meshp2.meshb,
// o.meshp3c.meshb for the output o.meshb); the linear loop then ends the run (code 3), the
// second-order one returns.
// The local-work-space loop writes nothing and ends the run.
void AdaptationLoop::cubic_surrogate() {
  report_line("----------------------------------------------");
  report_line("------------- P2/P3 Reference Mesh GENERATION ");
  report_line("----------------------------------------------");
  const int nnodh = 7, nnoeh = 2, mline = v.mesh.mboun;
  int nline = 0;
  {
    auto bfaho = zeroed_work<int>(static_cast<long long>(nnodh) * v.mesh.mface, "BFAHO");
    auto bline = zeroed_work<int>(4LL * mline, "BLINE");
    auto bliho = zeroed_work<int>(static_cast<long long>(nnoeh) * mline, "BLIHO");
    auto emark = zeroed_work<int>(mline, "EMARK");
    int medge = mline, npoin = *v.mesh.npoin;
    glogetdlines(v.opt.izor, &npoin, &medge, &nline, bline.get(), v.edges.ledg1, v.edges.ledg2,
                 &ierro);
    kr_splitlin(&v.mesh.nconi, v.mesh.npoin, v.mesh.nboun, &nline, v.bnd.lpoib, v.bnd.bconi,
                bline.get());
    report_line(" nline ", nline);
    report_line(" launching kr_cadp3 ! ");
    kr_cadp3(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, &nnodh, &nnoeh, &v.mesh.nconi, &v.mesh.nconr,
             &v.mesh.mpoin, &v.mesh.mboun, &v.mesh.mface, &mline, v.mesh.npoin, v.mesh.nboun,
             v.mesh.nface, &nline, v.mesh.coord, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr, v.bnd.bface,
             v.bnd.fsufa, v.bnd.lfasu, v.bnd.rface, bfaho.get(), bline.get(), bliho.get(),
             v.stamps.mark, v.stamps.pmark, v.stamps.fmark, emark.get(), &v.edges.medge,
             v.edges.inpoed, v.edges.ledge, v.edges.ledg1, v.edges.ledg2, &ierro);
    *lines.nline = nline;
    if (locwk) dravik::raise_exit(DRAVIK_EXIT_NORMAL);
    // The mode's product: beside the output, named after it and in its format, as any output of
    // the run, never over a file of a fixed name in the working folder.
    const std::string_view out(layered, layered_len);
    const std::string stem(dravik::detail::file_stem(out));
    const char* const ext = out.ends_with(".mesh") ? ".mesh" : ".meshb";
    const std::string p3 = stem + ".meshp3" + ext, p2 = stem + ".meshp2" + ext,
                      net = stem + ".meshp3c" + ext;
    check_write(zmfwrtmshp3(p3.c_str(), &v.mesh.ndimn, v.mesh.npoin, &nline, v.mesh.nface,
                            v.mesh.coord, bline.get(), bliho.get(), v.edges.ledg1, v.bnd.bface,
                            bfaho.get(), v.bnd.lfasu, static_cast<int>(p3.size())));
    check_write(zmfwrtmshp3p2(p2.c_str(), &v.mesh.ndimn, v.mesh.npoin, &npoin, &nline, v.mesh.nface,
                              v.mesh.coord, bline.get(), bliho.get(), v.edges.ledg1, v.bnd.bface,
                              bfaho.get(), v.bnd.lfasu, static_cast<int>(p2.size())));
    check_write(zmfwrtmshp3control(net.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.mesh.nface,
                                   v.mesh.coord, v.bnd.bface, bfaho.get(), v.bnd.lfasu,
                                   static_cast<int>(net.size())));
  }
  if (linear) dravik::raise_exit(DRAVIK_EXIT_NORMAL);
}

// The given second-order surface as a plane mesh of degree 2 with its line edges (each with the
// reference of its line), and its metric, after the validity report of its triangles; written
// whatever it reports.
void AdaptationLoop::curved_output() {
  report_line(" outputing p2 mesh  ");
  const int jadeg = 2, nnocc = 6;
  kr_p2trivalidity(v.opt.izor, &v.mesh.ndimn, v.mesh.npoin, &v.mesh.mpoin, v.mesh.nface,
                   &v.mesh.mface, &v.mesh.nnode, &road.nnop2, v.mesh.coord, v.bnd.bface, road.bfap2,
                   v.bnd.fsufa, v.bnd.lfasu, &jadeg, &nnocc, &ierro);
  // A face has at most three line edges: room for every one (a strip has more than faces).
  const int nnoli = 4, nnoeh = 1, mline = 3 * std::max(*v.mesh.nface, 1);
  auto bline = zeroed_work<int>(static_cast<long long>(nnoli) * mline, "BLINE");
  auto bliho = zeroed_work<int>(static_cast<long long>(nnoeh) * mline, "BLIHO");
  int nline = 0, ierr = 0;
  aux_rebuildedgesho(&v.mesh.nnode, &road.nnop2, &nnoli, &nnoeh, v.mesh.nface, v.bnd.bface,
                     road.bfap2, v.bnd.fsufa, &mline, &nline, bline.get(), bliho.get(), &ierr);
  if (ierr != 0) {
    report_line("  ## ERROR: KR_LPADAP_P2: THE LINE EDGES OF THE CURVED MESH CANNOT BE REBUILT ",
                ierr);
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  std::vector<int> lref(static_cast<size_t>(std::max(nline, 1)));
  dravik::detail::line_references(dravik_zor2Hash3Table(v.opt.izor), nline, bline.get(),
                                  lref.data());
  const int two = 2;
  check_write(zmfwrtmshho("curved.meshb", &two, &two, v.mesh.npoin, &nline, v.mesh.nface,
                          v.mesh.coord, bline.get(), bliho.get(), lref.data(), v.bnd.bface,
                          road.bfap2, v.bnd.lfasu, 12));
  dump_metric("curved.solb", &two, v.mesh.npoin, v.metric.met);
}

// Optimisation only: the mesh is kept, its vertices moved and its elements swapped.
void AdaptationLoop::optimise_only() {
  if (locwk) {
    // The twin moves and swaps the volume alone.
    icrit = 1;
    quality();
    dravik::HandleTimer cpuopt;
    cpuopt.start();
    background_volume();
    optimise_volume();
    cpuopt.stop();
    if (verb >= 3 || dbugf > 0)
      dravik::detail::optimisation_row(v.opt.izor, name, cpuopt.handle(), &nstat, stat_qua, &nstat,
                                       stat_len, name_len);
    return;
  }
  if (!linear) {
    report_line("-----------------------------------------------------  ");
    report_line("--- standalone volume optim module calling sequence    ");
    report_line("-----------------------------------------------------  ");
  }
  icrit = 1;
  quality();
  dravik::HandleTimer cpuopt;
  cpuopt.start();
  // A second-order mesh is optimised without its background: the curved faces have none.
  if (linear || icurv < 1) background_volume();
  size_statistics();
  if (verb > 0) {
    report_line(" Volume metric min size  ", hmin);
    report_line(" Volume height target    ", htar);
    report_line(" Surface metric min size ", hmsf);
    report_line(" Surface height target   ", htsf);
  }
  if (dp(DRAVIK_DOPT_HEIGHT_TARGET2) <= 0.0) dp(DRAVIK_DOPT_HEIGHT_TARGET2) = htar * htar;
  deviation();
  dravik::detail::optimise_surface(v, v.lines, nstat, stat_qua, nstat, stat_len);
  if (linear)
    optimise_volume();
  else
    dravik::detail::optimise_volume_lbfgs(v, lines.tagvol, nstat, stat_qua, nstat, stat_len);
  cpuopt.stop();
  deviation();
  quality();
  // A fixed-name diagnostic: only asked for, and one that cannot be written is skipped.
  if (verb >= 3 || dbugf > 0)
    dravik::detail::optimisation_row(v.opt.izor, name, cpuopt.handle(), &nstat, stat_qua, &nstat,
                                     stat_len, name_len);
}

// The vertex metric as the options give it: the caller's, estimated from the solution fields,
// or read from a file.
void AdaptationLoop::acquire_metric() {
  if (io(DRAVIK_IOPT_METRIC_FROM_FIELDS) <= 0)
    given_metric();
  else if (io(DRAVIK_IOPT_METRIC_INPUT) <= 0)
    estimated_metric();
  else
    read_metric();
}

// The caller's metric, normalised to the complexity or scaled by the size or anisotropy factor.
void AdaptationLoop::given_metric() {
  double dens = density();
  if (verb > 2) report_line("  user input metric density ", dens);
  double target = complexity;
  if (maxdens > 0.0 && maxdens < dens) {
    target = maxdens;
    if (verb > 0) report_line("  maximal density reached ", maxdens);
  }
  if (target > 0.0) {
    dens = normalise(target);
    composed_target = target;
    if (verb > 0) report_line("  normalized density        ", dens);
  } else if (dp(DRAVIK_DOPT_SIZE_FACTOR) > 0.0 && dp(DRAVIK_DOPT_SIZE_FACTOR) != 1.0) {
    if (verb > 0)
      (dravik::ffmt::List() << "  applying ratio " << dp(DRAVIK_DOPT_SIZE_FACTOR)
                            << " on input metric field ")
          .write();
    scale_metric(v.metric.met, *v.mesh.npoin,
                 1.0 / (dp(DRAVIK_DOPT_SIZE_FACTOR) * dp(DRAVIK_DOPT_SIZE_FACTOR)));
    dens = density();
    if (verb > 0) report_line("  normalized density        ", dens);
  } else if (dp(DRAVIK_DOPT_ANISO_FACTOR) > 0.0 && dp(DRAVIK_DOPT_ANISO_FACTOR) != 1.0) {
    if (verb > 0)
      (dravik::ffmt::List() << "  applying anisotropic-ratio " << dp(DRAVIK_DOPT_ANISO_FACTOR)
                            << " on input metric field ")
          .write();
    const double k = 1.0 / (dp(DRAVIK_DOPT_ANISO_FACTOR) * dp(DRAVIK_DOPT_ANISO_FACTOR));
    for (int ip = 0; ip < *v.mesh.npoin; ++ip) anisotropic_ratio(v.metric.met + 6 * ip, k);
    dens = density();
    if (verb > 0) report_line("  normalized density        ", dens);
  }
  edges();
  report_edges();
}

// The metric of the error estimate on the selected solution fields, with the wall distance
// when the y+ options ask for it.
void AdaptationLoop::estimated_metric() {
  if (verb > 0) report_line(" (2) computing edge ");
  edges();
  report_edges();
  if (*v.sol.nuref < 1) {
    if (verb > 0) report_line("  no solution field selected for adaptation ");
    set_hmax(usrlbdmin);
    return;
  }
  report_line(" nuref ", *v.sol.nuref);
  grapw.assign(static_cast<size_t>(v.mesh.ndimn) * *v.mesh.npoin, 0.0);
  hespw.assign(static_cast<size_t>(v.metric.nnmet) * *v.mesh.npoin, 0.0);
  (dravik::ffmt::List() << " yplus, yplusdis " << dp(DRAVIK_DOPT_YPLUS)
                        << dp(DRAVIK_DOPT_YPLUS_HESSIAN_DISTANCE))
      .write();
  if (dp(DRAVIK_DOPT_YPLUS) <= 0.0 || dp(DRAVIK_DOPT_YPLUS_HESSIAN_DISTANCE) <= 0.0) {
    for (int ip = 0; ip < *v.mesh.npoin; ++ip) {
      v.work.dispw[ip] = 0.0;
      v.work.facwp[ip] = 0;
    }
  } else {
    for (int f = 1; f <= *v.mesh.nface; ++f)
      v.edges.ledge[f - 1] = v.lines.bsurf[4 * (v.bnd.lfasu[f - 1] - 1) + 2] > 0;
    const double dsmax = 1e30;
    impdistface(&v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nelem, v.mesh.nface,
                v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu,
                v.bnd.rface, v.edges.ledge, v.stamps.mark, v.stamps.pmark, v.stamps.fmark, &dsmax,
                v.work.dispw, v.work.facwp, &v.edges.medge, v.edges.inpoed, v.edges.ledg1,
                v.edges.ledg2);
    if (verb >= 3) {
      const int nb0 = 0;
      dump_mesh(v.opt.izor, "dist.meshb", false, &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem,
                v.mesh.nface, v.mesh.coord, v.bnd.lpoib, v.mesh.intmat, v.mesh.esuel, v.bnd.bface,
                v.bnd.fsufa, v.bnd.lfasu, &nb0, v.bnd.bconi, v.bnd.bconr);
      int nf = 1;
      dravik::detail::dump_solution("dist.solb", &v.mesh.ndimn, &nf, v.mesh.npoin, v.work.dispw);
    }
    // The edge list served as the distance's work: rebuild it for the estimate.
    edges();
  }
  (dravik::ffmt::List() << " calling fields2met " << *v.mesh.npoin << *v.mesh.nboun << *v.mesh.nface
                        << *v.mesh.nelem)
      .write();
  report_line("  ");
  report_line("  ");
  dravik::detail::fields_to_metric(
      v.opt.izor, v.opt, v.sol, v.mesh,
      {.npoin = v.mesh.npoin,
       .nelem = v.mesh.nelem,
       .nface = v.mesh.nface,
       .coord = v.mesh.coord,
       .intmat = v.mesh.intmat,
       .bface = v.bnd.bface,
       .lfasu = v.bnd.lfasu},
      v.bnd, v.lines, v.stamps, v.metric, v.edges, nedge, v.meas, v.work,
      {.field = v.sol.field, .gradf = v.sol.gradf, .grapw = grapw.data(), .hespw = hespw.data()});
  from_fields = true;
  double dens = density();
  if (verb > 2) report_line("  Metric density after error estimation : ", dens);
  const bool both = complexity > 0.0 && errtarget > 0.0;
  if ((maxdens > 0.0 && maxdens < dens) || both) {
    const double target = both ? complexity : maxdens;
    report_line("  after error estimate: targetted compexity      ", target);
    dens = normalise(target);
    report_line("  after error estimate: density after correction ", dens);
  }
  composed_target = both || !(maxdens > 0.0 && maxdens < dens) ? complexity : maxdens;
}

// The metric of a file, normalised and corrected at the corners and ridges as asked.
void AdaptationLoop::read_metric() {
  if (verb > 0) report_line(" reading metric solution field in dravik.inp.file ");
  int ok = 0;
  switch (io(DRAVIK_IOPT_METRIC_INPUT)) {
    case 1:
      zmfreadmet(&v.mesh.ndimn, v.mesh.npoin, v.metric.met, &ok);
      if (ok != 1) {
        report_line("  ## ERROR: KR_MESH: ZMFREADMET FAILED ");
        dravik::raise_exit(DRAVIK_EXIT_IO);
      }
      break;
    case 2:
      set_hmax(usrlbdmin);
      zmfreadmetsurf(&v.mesh.ndimn, v.mesh.npoin, v.metric.met, &ok);
      if (ok != 1) {
        report_line("  ## ERROR: KR_MESH: ZMFREADMETSURF FAILED ");
        dravik::raise_exit(DRAVIK_EXIT_IO);
      }
      break;
    case 3:
      zmfreadmetname(name, &v.mesh.ndimn, v.mesh.npoin, v.metric.met, &ok, name_len);
      if (ok != 1) {
        report_line("  ## ERROR: KR_MESH: ZMFREADMETNAME FAILED");
        (dravik::ffmt::List() << "  FOR FILE " << std::string(name, name_len)).write();
        dravik::raise_exit(DRAVIK_EXIT_IO);
      }
      break;
    default:
      report_line("  ## ERROR: KR_MESH: WRONG VALUES ");
      report_line("  OF INPUT FILE ", io(DRAVIK_IOPT_METRIC_INPUT));
      report_line("  VALID OPTIONS ARE  1 = volume metric ");
      report_line("                     2 = surface metric ");
      report_line("  CORRECT YOUR DRAVIK.INP.ADAP ");
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  double dens = density();
  if (verb > 0) report_line("  input metric density ", dens);
  if (complexity > 0.0) {
    dens = normalise(complexity);
    composed_target = complexity;
    if (verb > 0) report_line("  normalized density ", dens);
  }
  if (corners > 0.0) {
    if (verb > 0) report_line(" Corners/ridges correction ");
    for (int ib = 0; ib < *v.mesh.nboun; ++ib)
      if (v.bnd.bconi[6 * ib + 3] < 2) {
        double* m = v.metric.met + 6 * (v.bnd.bconi[6 * ib] - 1);
        for (int c = 0; c < 6; ++c) m[c] *= 4.0;
      }
    dens = density();
    if (verb > 0) report_line("  density after correction ", dens);
    if (verb >= 3) dump_metric("readmet.solb", &v.mesh.ndimn, v.mesh.npoin, v.metric.met);
  }
  if (verb > 0) report_line(" (1) computing edge ");
  edges();
  report_edges();
}

// The hook, then the sizes composed and graded in one place, the hook of the gradation, the
// density cap and the truncation.
void AdaptationLoop::prepare_metric() {
  int ndimn = v.mesh.ndimn;  // the hooks take it by address
  hackmet("adap.so", &ndimn, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, v.mesh.coord, v.mesh.intmat,
          v.bnd.bface, v.bnd.lfasu, v.metric.met, 7);
  if (verb > 2) report_line(" --- surface/volume metric intersection ");
  if (verb > 2 && usrgrad > 1.0) {
    dravik::detail::flush_stdout();
    dump_metric("imet.solb", &v.mesh.ndimn, v.mesh.npoin, v.metric.met);
    dump_mesh(v, "imet.meshb", false);
  }
  // A metric of the largest size everywhere (a field with nothing to follow, a target below the
  // uniform mesh's complexity) is the mesh its warning names: scaled, it would follow -c alone.
  const double target = uniform_largest() ? 0.0 : composed_target;
  const SizeTargets targets{
      .complexity = target,
      .grading = size_gradation(usrgrad, {usrgrad, itegrad, lawgrad, facgrad}, from_fields),
      .directions = grapw.empty() || hespw.empty() ? nullptr : grapw.data(),
      .acquired = from_fields ? "METRIC OF THE SOLUTION FIELDS" : "GIVEN METRIC"};
  const ComposedSizes composed = compose_sizes(v, targets);
  if (io(DRAVIK_IOPT_GRADATION_MAPPED) == 1 && targets.directions != nullptr &&
      targets.grading.grading.factor > 1.0)
    imap = 1;
  if (target > 0.0 && verb > 0)
    (dravik::ffmt::List() << "  sizes composed: complexity " << composed.density << " target "
                          << target << " scale " << composed.scale << " evaluations "
                          << composed.evaluations)
        .write();
  // The hook follows the gradation the run asked for.
  if (usrgrad > 1.0)
    hackmetgrad("adap.so", &ndimn, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, v.mesh.coord,
                v.mesh.intmat, v.bnd.bface, v.bnd.lfasu, v.metric.met, 7);
  if (io(DRAVIK_IOPT_BL_SIZES) > 0 && verb > 2)
    report_line("  ## Warning : call to kr_preprobl discarded.");
  double dens = density();
  if (verb > 3) report_line("  Current metric density value : ", dens);
  if (maxdens > 0.0 && maxdens < dens) {
    report_line("  maximal complexity reached ", maxdens);
    dens = normalise(maxdens);
    report_line("  density after correction ", dens);
  }
  {
    int ncutmin = 0, ncutmax = 0;
    truncsize(&v.mesh.ndimn, v.mesh.npoin, &usrhmin, &usrhmax, &usrrmax, v.metric.met, &ncutmin,
              &ncutmax);
    if (linear && verb >= 1) {
      (dravik::ffmt::List() << ncutmin << " truncated for min size  " << usrhmin).write();
      (dravik::ffmt::List() << ncutmax << " truncated for max size  " << usrhmax).write();
    }
  }
  if (verb >= 2) {
    dravik::detail::flush_stdout();
    dump_metric("met.solb", &v.mesh.ndimn, v.mesh.npoin, v.metric.met);
    dump_mesh(v, "met.meshb", false);
  }
}

// A mesh that leaves edges many times longer than its metric asks does not follow it there,
// whatever else went well, and the run says so. A run that leaves its surface (or all of it
// but the faces at its ridges) as given is not judged.
void AdaptationLoop::far_edges() {
  if (io(DRAVIK_IOPT_ADAPT_SURFACE) <= 0 && io(DRAVIK_IOPT_ADAPT_SURFACE) != -7) return;
  if (io(DRAVIK_IOPT_LINE_ONLY) == 1) return;
  if (*v.mesh.nelem > 0 && io(DRAVIK_IOPT_ADAPT_VOLUME) <= 0) return;
  edges();
  const auto crd = dravik::table<3>(v.mesh.coord);
  const auto met = dravik::table<6>(v.metric.met);
  const auto edge = dravik::table<2>(v.edges.inpoed);
  const int law = 1;
  int far = 0;
  double longest = 0.0;
  for (int e = 1; e <= nedge; ++e) {
    const int a = edge(1, e), b = edge(2, e);
    const double x[3] = {crd(1, b) - crd(1, a), crd(2, b) - crd(2, a), crd(3, b) - crd(3, a)};
    const double l = getlenedg(x, met.col(a), met.col(b), &law);
    longest = std::max(longest, l);
    far += l > kFarEdge;
  }
  if (far == 0) return;
  dravik::detail::flush_stdout();
  std::fprintf(stderr,
               "  ## WARNING: %d EDGES OF THE ADAPTED MESH ARE LONGER THAN %g IN ITS METRIC (THE "
               "LONGEST %.3g): THE MESH DOES NOT FOLLOW ITS METRIC THERE \n",
               far, kFarEdge, longest);
}

bool AdaptationLoop::remeshing() const {
  return (io(DRAVIK_IOPT_ADAPT_VOLUME) > 0 && *v.mesh.nelem > 0) ||
         io(DRAVIK_IOPT_ADAPT_SURFACE) > 0 || io(DRAVIK_IOPT_ADAPT_SURFACE) == -7 ||
         io(DRAVIK_IOPT_OPTIMISE_ONLY) > 0;
}

// What the remeshing may ask of the arrays, and the size and height targets it works to.
void AdaptationLoop::remeshing_targets() {
  refuse_beyond_capacity(density(), *v.mesh.nelem > 0 && io(DRAVIK_IOPT_ADAPT_VOLUME) > 0,
                         v.mesh.mpoin, v.mesh.mboun);
  // The surface passes fill the boundary records first, whatever the volume asks for.
  if (io(DRAVIK_IOPT_ADAPT_SURFACE) > 0 && *v.mesh.nelem > 0) {
    const double bdens = dravik::detail::interpolated_surface_density(
        v.mesh.nnode, *v.mesh.npoin, *v.mesh.nface, v.bnd.bface, v.mesh.coord, v.metric.met);
    if (verb > 2) report_line("  boundary metric density ", bdens);
    refuse_beyond_capacity(bdens, false, v.mesh.mpoin, v.mesh.mboun);
  }
  size_targets("  ");
  if (io(DRAVIK_IOPT_HEIGHT_CONTROL) < 1) {
    dp(DRAVIK_DOPT_HEIGHT_TARGET2) = -1.0;
    if (verb > 0) report_line("  No control of tet heights");
  } else {
    if (io(DRAVIK_IOPT_HEIGHT_CONTROL) == 1) dp(DRAVIK_DOPT_HEIGHT_TARGET2) = htar * htar;
    if (verb > 0)
      report_line("  Tet heights are controlled. Target : ",
                  std::sqrt(dp(DRAVIK_DOPT_HEIGHT_TARGET2)));
  }
  if (verb > 0) report_line("  ");
}

// A sub-domain's interface keeps the metric its faces had: the neighbouring sub-domain
// remeshes against the same sizes.
void AdaptationLoop::freeze_interface() {
  if (io(DRAVIK_IOPT_INTERFACE_REF) <= 0) return;
  auto metric = v.metric;
  auto work = v.work;
  auto stamps = v.stamps;
  dravik::detail::freeze_interface_metric(io(DRAVIK_IOPT_INTERFACE_REF), v.mesh, v.bnd, v.meas,
                                          metric, work, stamps);
}

// The surface stage, the boundary layers, compaction, the volume stage and its optimisation.
void AdaptationLoop::remesh() {
  background_volume();
  freeze_interface();
  if (icurv > 0) {
    curved_road(v, bkm, [this] { heights(); });
    optimise_volume();
    return;
  }
  quality();
  // The unit count and the memory flag of the sequencer are the loop's own, never read.
  int nunit = 0, imem = 0;
  run_sequence(v, &nunit, 1, &imem);
  grow_layers();
  compact();
  heights();
  run_sequence(v, &nunit, 2, &imem);
  optimise_volume();
  output_dumps();
}

// The twins remesh in passes: both stages at once, compacted and optimised, up to iopt(91)
// passes while the efficiency indices stay below the unit-length target. Layers asked for
// before the passes (iopt(40) 3) grow after a surface stage; any other kind after the first
// remeshing and again after the last pass.
void AdaptationLoop::remesh_passes() {
  if (!locwk) {
    report_line(" ----------------------------------");
    report_line(" ----------------------------------");
    report_line(" THIS CALL TO INIBAK");
  }
  background_volume();
  freeze_interface();
  if (curved())
    curved_quality();
  else
    quality();
  int nunit = 0, imem = 0;
  const int iblmet = *v.metric.iblmet;
  if (iblmet == 3) {
    sequence(&nunit, 1, &imem);
    report_line("--- (V) Building boundary layer mesh. (kr_blmain)");
    grow_layers();
    report_line("--- (V) Done uilding boundary layer mesh. Number of layers : ", nlayer);
    compact();
  }
  heights();
  const double q0 = dp(DRAVIK_DOPT_MAX_QUALITY), target = dp(DRAVIK_DOPT_UNIT_TARGET);
  const int npass = io(DRAVIK_IOPT_ITERATIONS);
  const bool volume = io(DRAVIK_IOPT_ADAPT_VOLUME) > 0 && *v.mesh.nelem > 0;
  const bool surface = io(DRAVIK_IOPT_ADAPT_SURFACE) > 0 || io(DRAVIK_IOPT_ADAPT_SURFACE) == -7;
  const bool layered = iblmet > 1 && io(DRAVIK_IOPT_BL_KIND) != 3;
  for (int k = 1;; ++k) {
    const QualityExtremes q = quality();
    if (k > 1 && q0 > 0.0)
      dp(DRAVIK_DOPT_MAX_QUALITY) =
          std::min(dp(DRAVIK_DOPT_MAX_QUALITY), q.qemax * kNormalisedQuality);
    nunit = 0;
    if (curved()) {
      curved_pass(&imem);
    } else {
      sequence(&nunit, 0, &imem);
    }
    compact();
    if (k == 1 && layered) first_pass_layers("-V- CALL kr_blmain here 2", &nunit, &imem);
    optimise_volume();
    double efidv = 0.0, efids = 0.0;
    efficiency(&efidv, &efids);
    if (k + 1 > npass || imem == 1) break;
    if (!((volume && efidv < target) || (surface && efids < target))) break;
  }
  if (layered) first_pass_layers("-V- CALL kr_blmain here 3", &nunit, &imem);
  output_dumps();
}

// The curved remeshing of the given P2 surface, reported with its curved qualities. Its cycle
// dumps are diagnostics: only from verbosity 3.
void AdaptationLoop::curved_pass(int* imem) {
  int istra = 0;
  const int iprt = verb >= 3 ? 1 : 0;
  remesh_curved_surface(v, bkm, {.nnodh = road.nnop2, .bfaho = road.bfap2}, &istra, iprt, *imem);
  curved_quality();
}

void AdaptationLoop::curved_quality() {
  report_curved_quality(icrit, v.opt.iopt, v.mesh, v.bnd, v.bnd.rface, road.bfap2, road.nnop2,
                        v.metric, v.meas);
}

// The layers grown on the remeshed mesh, which is then remeshed and compacted again.
void AdaptationLoop::first_pass_layers(const char* banner, int* nunit, int* imem) {
  report_line(banner);
  grow_layers();
  sequence(nunit, 0, imem);
  compact();
}

// The sequencer of the loop: the local-work-space loop runs the twin, which scales the
// background metric the loop owns.
void AdaptationLoop::sequence(int* nunit, int istra, int* imem) {
  if (locwk)
    run_sequence_locwk(v, bkm.metbk, nunit, istra, imem);
  else
    run_sequence(v, nunit, istra, imem);
}

// A run that remeshes nothing reports the mesh it was given.
void AdaptationLoop::report_unadapted() {
  quality();
  size_targets(" ");
  if (io(DRAVIK_IOPT_HEIGHT_CONTROL) < 1) {
    dp(DRAVIK_DOPT_HEIGHT_TARGET2) = -1.0;
    if (verb > 0) report_line("  NO CONTROL OF TETS HEIGHT.");
  } else {
    if (verb > 0) report_line(" EXPLICIT CONTROL OF TETS HEIGHT.");
    if (io(DRAVIK_IOPT_HEIGHT_CONTROL) == 1) dp(DRAVIK_DOPT_HEIGHT_TARGET2) = htar * htar;
    if (verb > 0) report_line("  HEIGHT TARGET IS ", std::sqrt(dp(DRAVIK_DOPT_HEIGHT_TARGET2)));
  }
  deviation();
  if (verb > 0) {
    report_line("  ");
    mesh_report();
  }
}

void AdaptationLoop::mesh_report() {
  deviation();
  edges();
  const int idist = 1;
  histlenedg(v.mesh.npoin, &nedge, v.mesh.coord, v.metric.met, v.edges.inpoed, &idist);
  report_line("  ");
  // Curved faces are rated as curved triangles, on their own scale.
  if (curved_faces()) {
    const DravikMesh* msh = linear ? dravik_zor2Mesh(v.opt.izor) : nullptr;
    dravik::detail::measure_curved_quality(icrit, io(DRAVIK_IOPT_FACE_QUALITY_VARIANT), v.mesh,
                                           v.bnd, v.bnd.rface, msh ? msh->bfaho : road.bfap2,
                                           msh ? msh->nnodh : road.nnop2, v.metric, v.meas);
    dravik::detail::report_curved_face_quality(*v.mesh.nface, v.meas.qface, v.bnd.bface);
  } else {
    histfacqua(v.mesh.npoin, v.mesh.nface, v.mesh.coord, v.meas.qface, v.bnd.bface);
  }
  report_line("  ");
  histelmqua(v.mesh.npoin, v.mesh.nelem, v.mesh.coord, v.meas.qelem, v.mesh.intmat);
  report_line("  ");
  histelmquaint(v.mesh.npoin, v.mesh.nelem, v.mesh.coord, v.bnd.lpoib, v.meas.qelem, v.mesh.intmat);
  report_line("  ");
  heights();
  if (linear) return;
  // The twins add the boundary edges measured in the tangent-plane metric.
  const int sel = 0;
  getedge3_elf(&v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nface, &sel, &v.edges.medge,
               &nedge, v.bnd.bface, v.mesh.intmat, v.edges.inpoed, v.edges.ledge, v.edges.ledg1,
               &ierro);
  if (locwk) report_line(" imap ", imap);
  kro_histlenedgmap(&io(DRAVIK_IOPT_REPORT_DISTANCE_LAW), &imap, &v.mesh.nconi, &v.mesh.nconr,
                    v.mesh.npoin, v.mesh.nboun, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr, &nedge,
                    v.mesh.coord, v.metric.met, v.edges.inpoed, v.edges.ledge);
}

}  // namespace

void adaptation_loop(MeshView& v, LinesSurfaces& lines, BackgroundMesh& bkm, const char* name,
                     int name_len, const LoopRoad& road, const char* outnam, int outnam_len) {
  dravik::run_entry(
      [&] { AdaptationLoop(v, lines, bkm, name, name_len, road, outnam, outnam_len).run(); });
}

}  // namespace dravik::detail

extern "C" void kr_lpadap(
    int64_t* izor, int* /*imod*/, const char* name, int* nopt, int* iopt, double* dopt, int* ndimn,
    int* nnode, int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun,
    int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
    int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* npoli, int* nstol,
    int* nline, int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf,
    int* tagsrf, int* blref, int* fxsurf, int* taglin, int* mdomn, int* ndomn, int* tagvol,
    int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, int* nuref,
    int* luref, double* ruref, int* nhrbx, int* lhrbx, double* chrbx, int* ntype, int* neqns,
    int* netot, int* nttur, double* unkno, double* untur, double* field, double* gradf,
    double* hessf, double* met, double* metsrf, double* vpoin, double* vpoi1, int* medge,
    int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1,
    int* colpoi, int* coltet, double* velem, double* qelem, double* helem, double* aface,
    double* qface, double* rface, int* nfabo, int* bfabo, int* fsubo, double* dispw, int* facwp,
    int* mesup, int* mfsup, int* esup1, int* fsup1, int* esup2, double* mettmp, int* iback,
    int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb, double* metbb,
    int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed,
    int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb,
    int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci, int* npocr,
    int* nocta, int* locta, double* rocta, double* comin, double* cosca, double* ocbox, int* npobk,
    int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk,
    double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk,
    double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* dirbk, int name_len) {
  dravik::detail::LoopRecords r(
      izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, nnmet, mpoin, melem, mface, mboun, npoin,
      nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr, npoli, nstol,
      nline, nstos, nsurf, llin1, llin2, lsur1, lsur2, bsurf, tagsrf, blref, fxsurf, taglin, mdomn,
      ndomn, tagvol, lpoib, base, lpoin, pmark, tmark, fmark, mark, nuref, luref, ruref, nhrbx,
      lhrbx, chrbx, ntype, neqns, netot, nttur, unkno, untur, field, gradf, hessf, met, metsrf,
      vpoin, vpoi1, medge, inpoed, ledge, ledg1, ledg2, ledg3, vedge, vedg1, colpoi, coltet, velem,
      qelem, helem, aface, qface, rface, nfabo, bfabo, fsubo, dispw, facwp, mesup, mfsup, esup1,
      fsup1, esup2, mettmp, iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb,
      fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
      fbasb, nnodh, nnoeh, inpohb, bhacb, npoci, npocr, nocta, locta, rocta, comin, cosca, ocbox,
      npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
      fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, dirbk);
  dravik::detail::adaptation_loop(r.view, r.lines, r.bkm, name, name_len);
}
