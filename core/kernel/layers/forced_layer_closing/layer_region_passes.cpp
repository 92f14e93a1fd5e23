// The passes count and report; the data of the point a split candidate would bring goes to
// per-call scratch, never into the mesh arrays, so the passes create nothing. A link to a
// neighbouring face that is not one live face (a free or a non-manifold edge) counts as a
// neighbour outside the selection.
#include "core/kernel/layers/forced_layer_closing/layer_region_passes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/foundation/work_storage.h"
#include "core/io/selection_files.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/forced_layer_closing/layer_compaction.h"
#include "core/kernel/layers/forced_layer_closing/layer_region_forms.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/report/quality_report.h"

namespace dravik::detail {

// The passes' own helpers, apart from those of the other files of the area.
namespace region {

constexpr double kSplitLength = 1.41, kCollapseLength = 0.71;
constexpr double kBandLow = kRegionBandLow, kBandHigh = kRegionBandHigh;
constexpr double kDeepShare = 0.8, kVolumeReach = 1.2;
// Normalised quality 4 on the raw scale: 4 / (sqrt 3 / 36).
constexpr double kHighQuality = 83.13843876330611;
constexpr double kSurfaceShrink = 0.95, kVolumeShrink = 0.9, kLowFreeShare = 10.0;
constexpr int kMaxSurfaces = kRegionMaxSurfaces;

}  // namespace region

RegionEdge surface_edge_class(double len, int doins, int dorem, bool deep) {
  if (doins == 1 && len > region::kSplitLength) return RegionEdge::kSplit;
  if ((dorem == 1 && len < region::kCollapseLength) || deep) return RegionEdge::kCollapse;
  if (len >= region::kBandLow && len <= region::kBandHigh) return RegionEdge::kAcceptable;
  return RegionEdge::kOther;
}

RegionEdge volume_edge_class(double len, int doins, int dorem) {
  if (doins == 1 && len > region::kSplitLength) return RegionEdge::kSplit;
  if (dorem == 1 && len < region::kCollapseLength) return RegionEdge::kCollapse;
  if (len > region::kBandLow && len <= region::kBandHigh) return RegionEdge::kAcceptable;
  return RegionEdge::kOther;
}

bool surface_end_near(double d, double cutof) { return d <= cutof; }
bool volume_end_near(double d, double cutof) { return d < cutof; }
bool in_volume_region(double d, double cutof) { return d <= region::kVolumeReach * cutof; }

bool compaction_due(int melem, int nelem, int imem) {
  if (imem == 1) return true;
  if (melem <= 0) return false;
  return static_cast<double>(melem - nelem) * 100.0 / melem < region::kLowFreeShare;
}

bool another_pass(int next, int nstep, int ops) { return next < nstep && ops > 0; }

bool surface_switch_on(const RegionPass& r) {
  const int isurf = iopt_of(r, DRAVIK_IOPT_ADAPT_SURFACE);
  return isurf >= 1 || isurf == -7;
}

// The passes' own helpers, apart from those of the other files of the area.
namespace region {

// The data of the point that would split an edge.
struct Midpoint {
  double field, metfd[6], dispw, grapw[3];
  int colour;
};
struct Midpoints : dravik::WorkUse<Midpoint> {
  static constexpr char name[] = "LAYER REGION MIDPOINTS";
};
struct SurfaceTags : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER REGION SURFACE TAGS";
};

// The midpoint data of one pass, one record per split candidate.
class MidpointList {
 public:
  explicit MidpointList(int room) : room_(room > 0 ? room : 1), data_(room_) {}
  void clear() { n_ = 0; }
  Midpoint& next() {
    if (n_ == room_) {
      (say("  ## ERROR: LAYER REGION: TOO MANY SPLIT CANDIDATES ") << room_).write();
      say("  RE-COMPILATION NEEDED").write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    return data_[n_++];
  }

 private:
  int room_;
  dravik::WorkLease<Midpoints> data_;
  int n_ = 0;
};

// Per-pass counters; ops is what keeps the passes going.
struct Counts {
  int nins = 0, nrem = 0, nswa = 0, nmov = 0, ops = 0;
};

double metric_length(const RegionPass& r, int a, int b) {
  const auto x = dravik::table<3>(r.mesh.coord);
  const double e[3] = {x(1, b) - x(1, a), x(2, b) - x(2, a), x(3, b) - x(3, a)};
  const int law = 1;
  return getlenedg(e, r.metric.met + 6 * (a - 1), r.metric.met + 6 * (b - 1), &law);
}

// The data of the point halving edge (a, b); the squared length of the summed gradients,
// which the caller refuses when it is not positive.
double midpoint_of(const RegionPass& r, int a, int b, Midpoint& m) {
  const RegionFields& f = r.fields;
  const double half[2] = {0.5, 0.5};
  const int ends[2] = {a, b}, two = 2;
  m.field = 0.5 * f.field[a - 1] + 0.5 * f.field[b - 1];
  interpmet(r.mesh.npoin, &two, ends, f.metfd, half, m.metfd);
  m.dispw = 0.5 * f.dispw[a - 1] + 0.5 * f.dispw[b - 1];
  double n2 = 0;
  for (int c = 0; c < 3; ++c) {
    m.grapw[c] = 0.5 * f.grapw[3 * (a - 1) + c] + 0.5 * f.grapw[3 * (b - 1) + c];
    n2 += m.grapw[c] * m.grapw[c];
  }
  if (n2 > 0)
    for (double& g : m.grapw) g /= std::sqrt(n2);
  m.colour = 0;
  return n2;
}

// What both passes keep per pass, and what they do with an edge once it is classed.
class EdgeSort {
 protected:
  // The two lines that head the null-gradient block of a pass.
  EdgeSort(const RegionPass& r, int candidates, const char* null_head, const char* null_text)
      : r_(r), mid_(candidates), null_head_(null_head), null_text_(null_text) {}
  // Acts on edge (a, b) of element t of class e; true when the element is done.
  bool take(RegionEdge e, int a, int b, int t) {
    if (e == RegionEdge::kSplit) {
      const double n2 = midpoint_of(r_, a, b, mid_.next());
      if (!(n2 > 0)) {
        say(null_head_).write();
        say(null_text_).write();
        (say("  NORM ") << n2).write();
        std::fflush(stdout);
        dravik::raise_exit(DRAVIK_EXIT_ERROR);
      }
      ++c_.nins, ++c_.ops;
      return true;
    }
    if (e == RegionEdge::kCollapse) {
      ++c_.nrem, ++c_.ops;
      return true;
    }
    if (e == RegionEdge::kAcceptable) r_.ledge[t - 1] = 0;
    return false;
  }
  void start_pass() {
    c_ = {};
    mid_.clear();
  }

  const RegionPass& r_;
  MidpointList mid_;
  Counts c_;

 private:
  const char *null_head_, *null_text_;
};

void take_bounds(const RegionPass& r) {
  const StoredExtremes x = stored_extremes(r.mesh, r.bnd, r.meas, 1);
  const RegionBounds& b = r.bounds;
  *b.vmin = x.vmin, *b.vmax = x.vmax, *b.qemin = x.qemin, *b.qemax = x.qemax;
  *b.amin = x.amin, *b.amax = x.amax, *b.qfmin = x.qfmin, *b.qfmax = x.qfmax;
}

// "   BL  nins inserted  nrem removed": the head of every report line.
std::string counts_head(const Counts& c) {
  return "   BL " + dravik::ffmt::I(c.nins, 10) + " inserted " + dravik::ffmt::I(c.nrem, 10) +
         " removed";
}
std::string bounds_tail(double lo, double hi) {
  return dravik::ffmt::F(lo, 12, 1) + dravik::ffmt::F(hi, 12, 1) + "\n";
}

[[noreturn]] void surface_colour_fault(const char* head, const RegionPass& r, int t) {
  const auto im = dravik::table<4>(r.mesh.intmat);
  (say(head) << r.meas.coltet[t - 1]).write();
  (say("  MAX COLOR ") << iopt_of(r, DRAVIK_IOPT_BL_MAX_COLOUR)).write();
  (say("  TET = [") << im(1, t) << im(2, t) << im(3, t) << im(4, t) << "]" << t).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

[[noreturn]] void volume_colour_fault(const char* head, const RegionPass& r, int t) {
  (say(head) << r.meas.coltet[t - 1]).write();
  (say("  MAX COLOR ") << iopt_of(r, DRAVIK_IOPT_BL_MAX_COLOUR)).write();
  (say("  ITET = ") << t).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

bool colour_too_high(const RegionPass& r, int t) {
  return r.meas.coltet[t - 1] > iopt_of(r, DRAVIK_IOPT_BL_MAX_COLOUR);
}

// ledge = -2 on 1..nelem, 1 on the live tetrahedra with a vertex that `near` accepts.
template <class Near>
int mark_region(const RegionPass& r, Near&& near) {
  const int ne = *r.mesh.nelem;
  const auto im = dravik::table<4>(r.mesh.intmat);
  for (int t = 1; t <= ne; ++t) r.ledge[t - 1] = -2;
  int inside = 0;
  dravik::kernel::for_each_live_tet(im, ne, [&](int t) {
    for (int j = 1; j <= 4; ++j) {
      const int v = im(j, t);
      if (vertex_in(r, v) && near(r.fields.dispw[v - 1])) {
        r.ledge[t - 1] = 1;
        ++inside;
        return;
      }
    }
  });
  return ne - inside;
}

// --- the surface pass ---------------------------------------------------------------------

class SurfacePass : EdgeSort {
 public:
  SurfacePass(const RegionPass& r, const int* tagsurf)
      : EdgeSort(r, *r.mesh.nface,
                 "  ## ERROR: BL_ADAPSURF:", "  DISTANCE FUNCTION GRADIANT NULL ! "),
        tag_(tagsurf) {}
  void run();

 private:
  int tag(int ref) const { return by_reference(tag_, r_.nsurf, ref); }
  int wall(int ref) const { return by_reference(r_.blref, r_.nsurf, ref); }
  // The reference of the single live face across edge k of f; 0 when there is none.
  int neighbour_ref(int f, int k) const;
  void edge_sort();
  void swap_count();
  void move_count();
  void report() const;

  const int* tag_;
};

// Edge k of a face, opposite its vertex k.
constexpr int kFaceEdge[3][2] = {{2, 3}, {1, 3}, {1, 2}};

int SurfacePass::neighbour_ref(int f, int k) const {
  const int g = r_.bnd.fsufa[4 * (f - 1) + k - 1];
  if (g < 1 || g > *r_.mesh.nface || r_.bnd.bface[4 * (g - 1)] <= 0) return 0;
  return r_.bnd.lfasu[g - 1];
}

void SurfacePass::edge_sort() {
  const auto bf = dravik::table<4>(r_.bnd.bface);
  const double* d = r_.fields.dispw;
  const int* col = r_.fields.colpoi;
  const double cutof = r_.cutof;
  const int doins = iopt_of(r_, DRAVIK_IOPT_BL_REGION_SPLIT);
  const int dorem = iopt_of(r_, DRAVIK_IOPT_BL_REGION_COLLAPSE);
  dravik::kernel::for_each_live_face(bf, *r_.mesh.nface, [&](int f) {
    const int t = bf(4, f), ref = r_.bnd.lfasu[f - 1];
    if (!tet_in(r_, t) || r_.ledge[t - 1] <= 0 || wall(ref) == 1) return;
    if (r_.meas.coltet[t - 1] != 0) {
      if (colour_too_high(r_, t))
        surface_colour_fault("  ## ERROR: KR_ADAPSURF: WRONG BL TET COLOR ", r_, t);
      r_.ledge[t - 1] = -2;
      return;
    }
    for (int k = 1; k <= 3; ++k) {
      const int a = bf(kFaceEdge[k - 1][0], f), b = bf(kFaceEdge[k - 1][1], f);
      if (!vertex_in(r_, a) || !vertex_in(r_, b)) {
        say("  ## ERROR: BL_ADAPSURF: WRONG VERTICES INDEX ").write();
        (say("  is ") << a << b).write();
        (say("  FACE = [") << bf(1, f) << bf(2, f) << bf(3, f) << bf(4, f) << "], num = " << f)
            .write();
        std::fflush(stdout);
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      const bool near = surface_end_near(d[a - 1], cutof) || surface_end_near(d[b - 1], cutof);
      if (!near || tag(ref) != 1 || tag(neighbour_ref(f, k)) != 1) continue;
      if (col[a - 1] == 1 && col[b - 1] == 1) continue;
      const bool deep = d[a - 1] < kDeepShare * cutof && d[b - 1] < kDeepShare * cutof;
      const RegionEdge e = surface_edge_class(metric_length(r_, a, b), doins, dorem, deep);
      if (take(e, a, b, t)) return;
    }
  });
}

void SurfacePass::swap_count() {
  const auto bf = dravik::table<4>(r_.bnd.bface);
  const double* d = r_.fields.dispw;
  dravik::kernel::for_each_live_face(bf, *r_.mesh.nface, [&](int f) {
    const int t = bf(4, f);
    if (tet_in(r_, t) && r_.meas.coltet[t - 1] != 0) {
      if (colour_too_high(r_, t))
        surface_colour_fault("  ## ERROR: BL_ADAPSURF: WRONG BL TET COLOR ", r_, t);
      return;
    }
    const int rf = r_.bnd.lfasu[f - 1];
    for (int k = 1; k <= 3; ++k) {
      const int a = bf(kFaceEdge[k - 1][0], f), b = bf(kFaceEdge[k - 1][1], f);
      const int rg = neighbour_ref(f, k);
      if (!vertex_in(r_, a) || !vertex_in(r_, b) || rg == 0) continue;
      if (tag(rf) == 1 && tag(rg) == 1 && wall(rf) != 1 && wall(rg) != 1 && rf == rg &&
          (surface_end_near(d[a - 1], r_.cutof) || surface_end_near(d[b - 1], r_.cutof)))
        ++c_.nswa;
    }
  });
}

void SurfacePass::move_count() {
  const auto bf = dravik::table<4>(r_.bnd.bface);
  const auto body = dravik::table<4>(r_.bfabo);
  const int s = *r_.stamps.mark + 1;
  int* pmark = r_.stamps.pmark;
  // Points on the layer's body faces stay where they are.
  for (int i = 1; i <= r_.nfabo; ++i)
    for (int j = 1; j <= 3; ++j)
      if (vertex_in(r_, body(j, i))) pmark[body(j, i) - 1] = s;
  const int nconi = r_.mesh.nconi;
  dravik::kernel::for_each_live_face(bf, *r_.mesh.nface, [&](int f) {
    const int t = bf(4, f);
    if (!tet_in(r_, t) || r_.ledge[t - 1] != 1) return;
    for (int j = 1; j <= 3; ++j) {
      const int v = bf(j, f);
      if (!vertex_in(r_, v) || pmark[v - 1] == s || r_.fields.dispw[v - 1] > r_.cutof) continue;
      pmark[v - 1] = s;
      if (r_.fields.colpoi[v - 1] != 0) continue;
      const int ib = r_.bnd.lpoib[v - 1];
      // Corner and line points keep their place on the surface.
      if (ib == 0 || (ib >= 1 && ib <= *r_.mesh.nboun && r_.bnd.bconi[nconi * (ib - 1) + 3] > 1))
        ++c_.nmov;
    }
  });
}

void SurfacePass::report() const {
  take_bounds(r_);
  const double lo = *r_.bounds.qfmin * kInvTriQuality, hi = *r_.bounds.qfmax * kInvTriQuality;
  std::string line = counts_head(c_);
  if (iopt_of(r_, DRAVIK_IOPT_BL_REGION_SWAP) > 0 || iopt_of(r_, DRAVIK_IOPT_BL_REGION_MOVE) != 0)
    line += "  " + dravik::ffmt::I(c_.nswa, 10) + " swapped " + dravik::ffmt::I(c_.nmov, 10) +
            " moved     surface";
  else
    line += "        surface";
  line += bounds_tail(lo, hi);
  std::fputs(line.c_str(), stdout);
}

void SurfacePass::run() {
  const int nstep = iopt_of(r_, DRAVIK_IOPT_BL_REGION_STEPS);
  int pass = 1;
  do {
    start_pass();
    edge_sort();
    if (iopt_of(r_, DRAVIK_IOPT_BL_REGION_SWAP) > 0) swap_count();
    if (iopt_of(r_, DRAVIK_IOPT_BL_REGION_MOVE) > 0) move_count();
    report();
    *r_.tolqua *= kSurfaceShrink;
    ++pass;
  } while (another_pass(pass, nstep, c_.ops));
}

// --- the volume pass ----------------------------------------------------------------------

class VolumePass : EdgeSort {
 public:
  explicit VolumePass(const RegionPass& r)
      : EdgeSort(r, *r.mesh.nelem, "  ## ERROR: BL_ADAPVOL: DISTANCE FUNCTION",
                 "            GRADIENT NULL ! ") {}
  void run();

 private:
  void edge_sort();
  void quality_count();
  void move_count();
  void report() const;
  // False when the compaction left the points or the elements full.
  bool compaction_step();
  void end_report();

  int itet0_ = 1, ncompress_ = 0;
  dravik::HandleTimer total_, compress_, edges_, smooth_, swaps_;
};

// The six edges of a tetrahedron, in the order they are examined.
constexpr int kTetEdge[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

void VolumePass::edge_sort() {
  const auto im = dravik::table<4>(r_.mesh.intmat);
  const double* d = r_.fields.dispw;
  const int doins = iopt_of(r_, DRAVIK_IOPT_BL_REGION_SPLIT);
  const int dorem = iopt_of(r_, DRAVIK_IOPT_BL_REGION_COLLAPSE);
  dravik::kernel::for_each_live_tet_in(im, itet0_, *r_.mesh.nelem, [&](int t) {
    if (r_.ledge[t - 1] <= 0) return;
    if (r_.meas.coltet[t - 1] > 0) {
      if (colour_too_high(r_, t))
        volume_colour_fault("  ## ERROR: BL_ADAPVOL: WRONG BL TET COLOR ", r_, t);
      r_.ledge[t - 1] = -2;
      return;
    }
    for (const auto& e : kTetEdge) {
      const int a = im(e[0], t), b = im(e[1], t);
      if (!vertex_in(r_, a) || !vertex_in(r_, b)) {
        say("  ## ERROR: BL_ADAPVOL: WRONG VERTICES INDEX ").write();
        (say("  is ") << a << b).write();
        (say("   TET = [") << im(1, t) << im(2, t) << im(3, t) << im(4, t) << "], num = " << t)
            .write();
        std::fflush(stdout);
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      if (!volume_end_near(d[a - 1], r_.cutof) && !volume_end_near(d[b - 1], r_.cutof)) continue;
      if (take(volume_edge_class(metric_length(r_, a, b), doins, dorem), a, b, t)) return;
    }
  });
}

void VolumePass::quality_count() {
  const auto im = dravik::table<4>(r_.mesh.intmat);
  dravik::kernel::for_each_live_tet_in(im, itet0_, *r_.mesh.nelem, [&](int t) {
    if (!(r_.meas.qelem[t - 1] > kHighQuality)) return;
    if (r_.meas.coltet[t - 1] > 0) {
      if (colour_too_high(r_, t))
        volume_colour_fault("  ## ERROR: KR_ADAPVOL: WRONG BL TET COLOR ", r_, t);
      r_.ledge[t - 1] = -2;
      return;
    }
    ++c_.nswa, ++c_.ops;
  });
}

void VolumePass::move_count() {
  const auto im = dravik::table<4>(r_.mesh.intmat);
  const int s = *r_.stamps.mark + 1;
  int* pmark = r_.stamps.pmark;
  dravik::kernel::for_each_live_tet(im, *r_.mesh.nelem, [&](int t) {
    if (r_.ledge[t - 1] == 0) return;
    for (int j = 1; j <= 4; ++j) {
      const int v = im(j, t);
      if (!vertex_in(r_, v) || pmark[v - 1] >= s || r_.fields.dispw[v - 1] > r_.cutof) continue;
      pmark[v - 1] = s;
      if (r_.bnd.lpoib[v - 1] != 0) continue;
      // A layer point closes the tetrahedron to moves.
      if (r_.fields.colpoi[v - 1] != 0) return;
      ++c_.nmov;
      r_.ledge[t - 1] = 1;
    }
  });
}

void VolumePass::report() const {
  take_bounds(r_);
  const double lo = *r_.bounds.qemin * kInvTetQuality, hi = *r_.bounds.qemax * kInvTetQuality;
  std::string line = counts_head(c_);
  if (iopt_of(r_, DRAVIK_IOPT_BL_REGION_SWAP) > 0)
    // Appended piece by piece: GCC 12 at -O3 reads a literal prefixed to a temporary as an
    // overlapping copy (-Wrestrict).
    (((line += ' ') += dravik::ffmt::I(c_.nswa, 10)) += " swapped") +=
        dravik::ffmt::I(c_.nmov, 10) + " moved        volume ";
  else
    line += "        volume ";
  line += bounds_tail(lo, hi);
  std::fputs(line.c_str(), stdout);
}

bool VolumePass::compaction_step() {
  const VolumeMesh& m = r_.mesh;
  if (!compaction_due(m.melem, *m.nelem, *r_.imem)) return true;
  compress_.start();
  const Boundary& b = r_.bnd;
  const Stamps& st = r_.stamps;
  const RegionFields& f = r_.fields;
  bl_fastmsh4(&m.ndimn, &m.nnode, m.npoin, m.nboun, m.nelem, m.nface, &m.nconi, &m.nconr, m.coord,
              m.intmat, m.esuel, b.bface, b.fsufa, b.lfasu, b.lpoib, b.bconi, b.bconr, st.lpoin,
              st.pmark, st.tmark, st.fmark, st.mark, st.base, &r_.nfabo, r_.bfabo, f.dispw, f.grapw,
              r_.metric.met, f.colpoi, r_.meas.coltet, f.field, f.metfd, r_.meas.velem,
              r_.meas.qelem, r_.meas.aface, r_.meas.qface, r_.ledge, &itet0_);
  ++ncompress_;
  compress_.stop();
  const bool points_full = *m.npoin == m.mpoin, elements_full = *m.nelem == m.melem;
  if (points_full) {
    say("  ## ERROR: BL_ADAPVOL: CANNOT INSERT").write();
    (say("            NEW POINT ") << *m.npoin).write();
  }
  if (elements_full) {
    say("  ## ERROR: BL_ADAPVOL: CANNOT CREATE NEW ").write();
    (say("            ELEMENT ") << *m.nelem).write();
  }
  if (!points_full && !elements_full) return true;
  *r_.imem = 1;
  return false;
}

void VolumePass::end_report() {
  (say("  Number of mesh compression ") << ncompress_).write();
  const int six = 6;
  myflush(&six);
  total_.stop();
  const auto line = [](const char* label, dravik::HandleTimer& t) {
    fprinttime2(label, t.handle(), static_cast<int>(std::strlen(label)));
  };
  line("   compression cpu time       ", compress_);
  line("   volume adaptation cpu time ", total_);
  line("     -insertion/collapse      ", edges_);
  line("     -point smoothing         ", smooth_);
  line("     -swaps                   ", swaps_);
}

void VolumePass::run() {
  total_.start();
  mark_region(r_, [&](double d) { return in_volume_region(d, r_.cutof); });
  const int nstep = iopt_of(r_, DRAVIK_IOPT_BL_REGION_STEPS);
  int pass = 1;
  for (;;) {
    start_pass();
    edges_.start();
    edge_sort();
    edges_.stop();
    if (c_.nrem > 0 && iopt_of(r_, DRAVIK_IOPT_BL_REGION_SWAP) > 0) {
      swaps_.start();
      quality_count();
      swaps_.stop();
    }
    if (c_.nrem > 0 && iopt_of(r_, DRAVIK_IOPT_BL_REGION_MOVE) > 0) {
      smooth_.start();
      move_count();
      smooth_.stop();
    }
    report();
    *r_.tolqua *= kVolumeShrink;
    ++pass;
    if (!compaction_step()) break;
    itet0_ = 1;
    if (!another_pass(pass, nstep, c_.ops)) break;
  }
  end_report();
}

}  // namespace region

void adapt_region_surface(const RegionPass& r) {
  *r.imem = 0;
  if (!surface_switch_on(r)) {
    say("  BL  Surface Mesh adaptation skipped ").write();
    return;
  }
  if (r.nsurf > region::kMaxSurfaces) {
    say("  ## WARNING: INCREASE MSURF IN KR_UNITMSH,").write();
    (say("              NEEDED ") << r.nsurf).write();
    (say("CURRENT VALUE") << region::kMaxSurfaces).write();
    say("  => Surface Mesh adaptation skipped ").write();
    return;
  }
  dravik::WorkLease<region::SurfaceTags> tagsurf(region::kMaxSurfaces);
  int msurf = region::kMaxSurfaces, nsurf = r.nsurf;
  readsurf(&msurf, &nsurf, tagsurf.data());
  (say("  BL  Surface Mesh adaptation ") << r.cutof).write();
  const int outside =
      region::mark_region(r, [&](double d) { return surface_end_near(d, r.cutof); });
  if (outside > 0) (say("  Constraint tets. ") << outside).write();
  region::SurfacePass(r, tagsurf.data()).run();
}

void adapt_region_volume(const RegionPass& r) {
  *r.imem = 0;
  (say("  BL  Volume Mesh adaptation ") << r.cutof).write();
  region::VolumePass(r).run();
}

// The options, the mesh, its boundary and its stamps of an exported argument list.
RegionPass region_pass(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                       const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                       const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                       int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                       int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                       int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                       const int* nsurf) {
  RegionPass r{};
  r.opt = {.nopt = *nopt, .iopt = iopt, .dopt = dopt};
  r.mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nelem,
                         nface, nboun, coord, intmat, esuel);
  r.bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib);
  r.stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark);
  r.nsurf = *nsurf;
  return r;
}

void attach_layer(RegionPass& r, const LayerArrays& l) {
  r.metric = {.nnmet = 6, .met = l.met};
  r.meas = {.velem = l.velem,
            .qelem = l.qelem,
            .aface = l.aface,
            .qface = l.qface,
            .colpoi = l.colpoi,
            .coltet = l.coltet};
  r.fields = {
      .dispw = l.dispw, .grapw = l.grapw, .field = l.field, .metfd = l.metfd, .colpoi = l.colpoi};
  r.blref = l.blref;
  r.nfabo = *l.nfabo;
  r.bfabo = l.bfabo;
  r.ledge = l.ledge;
  r.imem = l.imem;
}

}  // namespace dravik::detail

extern "C" {

void bl_adapsurf(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                 int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, int* bconi, double* bconr, const int*, const int*,
                 const int*, const int*, const int* nsurf, const int*, const int*, const int*,
                 const int*, const int*, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, const int*, const int*, const int*, const int*, const int*,
                 const int*, double* field, double* metfd, double* velem, double* qelem,
                 double* aface, double* qface, double* vmin, double* vmax, double* qemin,
                 double* qemax, double* amin, double* amax, double* qfmin, double* qfmax,
                 double* tolqua, const double*, const double* cutof, const int* blref,
                 const int* nfabo, int* bfabo, double* dispw, double* grapw, double* met,
                 int* colpoi, int* coltet, const int*, int*, int* ledge, int*, int*, int* imem) {
  using namespace dravik::detail;
  RegionPass r =
      region_pass(nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                  nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
                  lpoib, base, lpoin, pmark, tmark, fmark, mark, nsurf);
  attach_layer(r, {field, metfd, velem, qelem, aface, qface, dispw, grapw, met, colpoi, coltet,
                   blref, nfabo, bfabo, ledge, imem});
  r.bounds = {vmin, vmax, qemin, qemax, amin, amax, qfmin, qfmax};
  r.tolqua = tolqua;
  r.cutof = *cutof;
  dravik::run_entry([&] { adapt_region_surface(r); });
}

void bl_adapvol(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, int* bconi, double* bconr, const int*, const int*,
                const int*, const int*, const int* nsurf, const int*, const int*, const int*,
                const int*, const int*, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                int* fmark, int* mark, const int*, const int*, const int*, const int*, const int*,
                const int*, double* field, double* metfd, double* velem, double* qelem,
                double* aface, double* qface, double* vmin, double* vmax, double* qemin,
                double* qemax, double* amin, double* amax, double* qfmin, double* qfmax,
                double* tolqua, const double*, const double* cutof, const int* nfabo, int* bfabo,
                double* dispw, double* grapw, double* met, int* colpoi, int* coltet, const int*,
                int*, int* ledge, int*, int*, int* imem) {
  using namespace dravik::detail;
  RegionPass r =
      region_pass(nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                  nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
                  lpoib, base, lpoin, pmark, tmark, fmark, mark, nsurf);
  // The volume pass has no wall references.
  attach_layer(r, {field, metfd, velem, qelem, aface, qface, dispw, grapw, met, colpoi, coltet,
                   nullptr, nfabo, bfabo, ledge, imem});
  r.bounds = {vmin, vmax, qemin, qemax, amin, amax, qfmin, qfmax};
  r.tolqua = tolqua;
  r.cutof = *cutof;
  dravik::run_entry([&] { adapt_region_volume(r); });
}

}  // extern "C"
