#include "core/kernel/generation/multilevel/edge_volume_adaptation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/fast_compaction.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/report/edge_order.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/edge_operators/edge_operators.h"
#include "core/kernel/volume/edge_operators/edge_operators_forms.h"
#include "core/kernel/volume/relocation/relocation.h"
#include "core/kernel/volume/relocation/relocation_targets.h"
#include "core/kernel/volume/swap/swap_drivers.h"

namespace dravik::detail {

// What the exported entry hands the pass, by record.
struct EdgeAdaptationMesh {
  Options opt;
  VolumeMesh mesh;
  Boundary bnd;
  ReadOnly<LinesSurfaces> lines;
  Metric metric;
  Measures meas;
  Stamps stamps;
  EdgeWork edges;
  Solution sol;
  ReadOnly<BackgroundMesh> bkm;
  int* iback;
};

// Where the quality report hands its extremes back to the caller.
struct CallerExtremes {
  double *vmin, *vmax, *qemin, *qemax, *amin, *amax, *qfmin, *qfmax;
};

namespace {

constexpr double kLong = 1.41, kShort = 0.71;
// Four times the stored quality of the regular tetrahedron: 48 sqrt 3.
constexpr double kSwapQuality = 83.13843876330611;
constexpr double kRegular = 12.0 * 1.7320508075688772;
// Squared metric length of the shortest move made (0.05).
constexpr double kShortMove2 = 0.0025;
constexpr int kLastPass = 20;
// The quality bounds a call without its own (tolqua or gqmax not positive) gets: without any
// bound the operators take every valid result, and the splits and collapses undo each other
// pass after pass. The ceiling is 100 in the normalised measure.
constexpr double kDefaultTolqua = 2.0, kDefaultGqmax = 100.0 * kRegular;
constexpr double kLowFreeShare = 10.0;
// Capacities of the operators' work lists.
constexpr int kElemList = 10000, kFaceList = 2056, kEdgeList = 2056;
constexpr int kCodes = 21;  // ioinsert(0:20), iocollap(0:20)

// The local work lists handed to the operators, per call.
struct OperatorLists {
  std::vector<int> elsup = std::vector<int>(kElemList), ilsup = std::vector<int>(kElemList);
  std::vector<double> vesup = std::vector<double>(kElemList),
                      qesup = std::vector<double>(kElemList),
                      hesup = std::vector<double>(kElemList);
  std::vector<int> fasup = std::vector<int>(kFaceList), ifsup = std::vector<int>(kFaceList);
  std::vector<double> afsup = std::vector<double>(kFaceList),
                      qfsup = std::vector<double>(kFaceList);
  std::vector<int> pedge = std::vector<int>(kEdgeList), pedfr = std::vector<int>(kEdgeList),
                   eledg = std::vector<int>(kEdgeList);
  int nesup = 0, nfsup = 0;
};

// Counts of one pass; kept when an interrupted stage resumes.
struct PassCounts {
  int inserted = 0, removed = 0, swapped = 0, moved = 0, changes = 0;
};

enum class Stage { kSplitCollapse, kSwap, kDone };

class EdgeAdaptation {
 public:
  EdgeAdaptation(const EdgeAdaptationMesh& m, const CallerExtremes& q, double* tolqua, double gqmax,
                 int iblmet, int* imem)
      : m_(m), q_(q), tolqua_(tolqua), gqmax_(gqmax), iblmet_(iblmet), imem_(imem) {}

  void run();

 private:
  int& npoin() const { return *m_.mesh.npoin; }
  int& nelem() const { return *m_.mesh.nelem; }
  int vertex(int j, int it) const { return m_.mesh.intmat[4 * (it - 1) + j - 1]; }
  int& flag(int it) const { return m_.edges.ledge[it - 1]; }
  int iopt(int slot) const { return m_.opt.iopt[slot - 1]; }

  void layer_colour_fault(int it) const;
  void check_vertices(int it) const;
  bool split_or_collapse(int it, int npoi0, const VolumeSplit& split,
                         const VolumeCollapse& collapse);
  bool split_collapse_stage();
  bool swap_stage();
  struct MoveRecords;
  void smooth_vertex(int it, int ip, const MoveRecords& r);
  void smoothing_stage();
  void pass_line() const;
  void quality_report();
  bool compaction_step(bool interrupted);
  void final_report();
  void count(int* codes, int ierro) const {
    if (ierro >= 0 && ierro < kCodes) ++codes[ierro];
  }

  const EdgeAdaptationMesh& m_;
  const CallerExtremes& q_;
  double* tolqua_;
  double gqmax_;
  int iblmet_;
  int* imem_;

  OperatorLists w_;
  int nlayer_ = 0, icrit_ = 0, mpoi0_ = 0, mele0_ = 0;
  double htar2_ = 0.0, hemin_ = 0.0;
  int itet0_ = 1, npass_ = 1, ncompress_ = 0, nfree_ = 0;
  int stuck_changes_ = -1, stuck_itet0_ = -1;
  int npoi0_ = 0;  // the vertices before the pass, numbered 1..npoi0_
  Stage resume_ = Stage::kSplitCollapse;
  PassCounts c_;
  int ioinsert_[kCodes] = {}, iocollap_[kCodes] = {};
  HandleTimer total_, compress_, edges_, smooth_, swaps_;
};

void EdgeAdaptation::layer_colour_fault(int it) const {
  (say("  ## ERROR: KR_ADAPVOL: WRONG BL TET COLOR ") << m_.meas.coltet[it - 1]).write();
  (say("  MAX COLOR ") << nlayer_).write();
  (say("  ITET = ") << it).write();
  std::fflush(stdout);
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// A vertex out of range is reported before anything reads through it.
void EdgeAdaptation::check_vertices(int it) const {
  constexpr int kPairs[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  for (const auto& p : kPairs) {
    const int a = vertex(p[0], it), b = vertex(p[1], it);
    if (a >= 1 && a <= npoin() && b >= 1 && b <= npoin()) continue;
    (say("  ## ERROR: KR_UNITMSH: WRONG VERTICES INDEX ")).write();
    (say("  is ") << a << b).write();
    (say("   TET = [") << vertex(1, it) << vertex(2, it) << vertex(3, it) << vertex(4, it)
                       << "], num = " << it)
        .write();
    std::fflush(stdout);
    raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
}

// The edges of `it`, longest first: the first split or collapse made ends the element (true).
// imem is left at 1 when an operator ran out of working room.
bool EdgeAdaptation::split_or_collapse(int it, int npoi0, const VolumeSplit& split,
                                       const VolumeCollapse& collapse) {
  const VolumeMesh& v = m_.mesh;
  const Boundary& b = m_.bnd;
  const int idist = 1;
  double length[6];
  int lnoed[12];
  check_vertices(it);
  clasedg(&v.ndimn, v.npoin, v.coord, m_.metric.met, v.intmat + 4 * (it - 1), length, lnoed,
          &idist);
  for (int k = 0; k < 6; ++k) {
    int is1 = vertex(lnoed[2 * k], it), is2 = vertex(lnoed[2 * k + 1], it);
    if (is1 > npoi0 || is2 > npoi0) continue;
    int ierro = 0;
    if (iopt(DRAVIK_IOPT_INSERT) == 1 && length[k] > kLong) {
      int iopen = 0, iface = 0;
      VolumeSplit edge = split;
      edge.ipoi1 = is1;
      edge.ipoi2 = is2;
      edge.ielem = it;
      edge.iopen = &iopen;
      edge.iface = &iface;
      edge.ierro = &ierro;
      split_edge_volume(edge);
      count(ioinsert_, ierro);
      if (ierro == 0) {
        const int np = npoin();
        m_.sol.field[np - 1] = 0.5 * m_.sol.field[is1 - 1] + 0.5 * m_.sol.field[is2 - 1];
        m_.meas.colpoi[np - 1] = 0;
        for (int j = 0; j < w_.nesup; ++j) {
          flag(w_.elsup[j]) = 1;
          m_.meas.coltet[w_.elsup[j] - 1] = 0;
        }
        ++c_.inserted;
        ++c_.changes;
        return true;
      }
      flag(it) = 0;
      if (*imem_ == 1) return false;
    } else if (iopt(DRAVIK_IOPT_COLLAPSE) == 1 && length[k] < kShort &&
               (b.lpoib[is1 - 1] == 0 || b.lpoib[is2 - 1] == 0)) {
      VolumeCollapse edge = collapse;
      edge.ipoi1 = is1;
      edge.ipoi2 = is2;
      edge.ielem = it;
      ierro = collapse_edge_volume(edge);
      count(iocollap_, ierro);
      if (ierro == 0) {
        for (int j = 0; j < w_.nesup; ++j) flag(w_.elsup[j]) = 1;
        ++c_.removed;
        ++c_.changes;
        return true;
      }
      flag(it) = 0;
    }
  }
  return false;
}

// Splits and collapses from itet0; true when an operator ran out of room (itet0 = the element).
bool EdgeAdaptation::split_collapse_stage() {
  edges_.start();
  // The split's records, filled once for the stage in its room (mele0_, mpoi0_); the edge, its
  // middle and the codes are set per call.
  VolumeMesh room = m_.mesh;
  room.melem = mele0_;
  room.mpoin = mpoi0_;
  const VolumeSplit split{.iback = m_.iback,
                          .mesh = room,
                          .bnd = m_.bnd,
                          .bsurf = m_.lines.bsurf,
                          .metric = m_.metric,
                          .meas = m_.meas,
                          .stamps = m_.stamps,
                          .coltet = m_.meas.coltet,
                          .ipoi1 = 0,
                          .ipoi2 = 0,
                          .ielem = 0,
                          .poi1 = 0.5,
                          .icrit = icrit_,
                          .htar2 = htar2_,
                          .tolqua = *tolqua_,
                          .gqmax = gqmax_,
                          .iblmet = iblmet_,
                          .mesup = kElemList,
                          .nesup = &w_.nesup,
                          .elsup = w_.elsup.data(),
                          .ilsup = w_.ilsup.data(),
                          .vesup = w_.vesup.data(),
                          .qesup = w_.qesup.data(),
                          .hesup = w_.hesup.data(),
                          .iopen = nullptr,
                          .iface = nullptr,
                          .ierro = nullptr,
                          .imem = imem_,
                          .gerbk = m_.bkm.gerbk};
  // The collapse's records, filled once for the stage in its room (mpoi0_); the edge is set
  // per call.
  const VolumeCollapse collapse{.nelem = m_.mesh.nelem,
                                .nface = m_.mesh.nface,
                                .coord = m_.mesh.coord,
                                .intmat = m_.mesh.intmat,
                                .esuel = m_.mesh.esuel,
                                .bface = m_.bnd.bface,
                                .fsufa = m_.bnd.fsufa,
                                .lfasu = m_.bnd.lfasu,
                                .lpoib = m_.bnd.lpoib,
                                .lpoin = m_.stamps.lpoin,
                                .npoin = m_.mesh.npoin,
                                .mpoin = &mpoi0_,
                                .met = m_.metric.met,
                                .ipoi1 = 0,
                                .ipoi2 = 0,
                                .ielem = 0,
                                .icrit = icrit_,
                                .hloc2 = htar2_,
                                .tolqua = *tolqua_,
                                .gqmax = gqmax_,
                                .tmark = m_.stamps.tmark,
                                .mark = m_.stamps.mark,
                                .velem = m_.meas.velem,
                                .qelem = m_.meas.qelem,
                                .helem = m_.meas.helem,
                                .iblmet = iblmet_,
                                .colpoi = m_.meas.colpoi,
                                .mesup = kElemList,
                                .nesup = &w_.nesup,
                                .elsup = w_.elsup.data(),
                                .ilsup = w_.ilsup.data(),
                                .vesup = w_.vesup.data(),
                                .qesup = w_.qesup.data(),
                                .hesup = w_.hesup.data(),
                                .nefree = &nfree_};
  const int nel0 = nelem();
  for (int it = itet0_; it <= nel0; ++it) {
    if (vertex(1, it) == 0 || flag(it) <= 0) continue;
    if (iblmet_ > 0 && m_.meas.coltet[it - 1] > 0) {
      if (m_.meas.coltet[it - 1] > nlayer_) layer_colour_fault(it);
      flag(it) = -2;
      continue;
    }
    if (iblmet_ == 4) {
      bool touches = false;
      for (int j = 1; j <= 4; ++j) touches = touches || m_.meas.colpoi[vertex(j, it) - 1] != 0;
      if (!touches) continue;
    }
    split_or_collapse(it, npoi0_, split, collapse);
    if (*imem_ == 1) {
      itet0_ = it;
      edges_.stop();
      return true;
    }
  }
  edges_.stop();
  return false;
}

bool EdgeAdaptation::swap_stage() {
  swaps_.start();
  const VolumeMesh& v = m_.mesh;
  const Boundary& b = m_.bnd;
  const int nel0 = nelem();
  for (int it = itet0_; it <= nel0; ++it) {
    if (vertex(1, it) <= 0 || !(m_.meas.qelem[it - 1] > kSwapQuality) || flag(it) == 0) continue;
    if (iblmet_ > 0 && m_.meas.coltet[it - 1] > 0) {
      if (m_.meas.coltet[it - 1] > nlayer_) layer_colour_fault(it);
      flag(it) = -2;
      continue;
    }
    int ityp = 1, ierro = 0, npos[3] = {0, 0, 0};
    swapall(&v.ndimn, &v.nnode, &mele0_, &v.mface, &mpoi0_, &v.mboun, &it, v.npoin, v.nelem,
            v.nface, v.coord, m_.metric.met, v.intmat, v.esuel, b.bface, b.fsufa, b.lfasu,
            m_.stamps.tmark, m_.meas.velem, m_.meas.qelem, m_.meas.helem, m_.edges.ledge, &ityp,
            npos, &icrit_, &htar2_, imem_, &ierro);
    if (ierro == 0) {
      ++c_.swapped;
      ++c_.changes;
      for (int p : npos) flag(p) = 1;
    }
    if (*imem_ == 1) {
      itet0_ = it;
      swaps_.stop();
      return true;
    }
  }
  swaps_.stop();
  return false;
}

// Moves ip towards the mean of the points at unit metric distance along its edges.
// The records of the vertex moves of one smoothing stage, in the stage's room (mele0_, mpoi0_).
struct EdgeAdaptation::MoveRecords {
  ReadOnly<VolumeMesh> mesh;
  ReadOnly<Boundary> bnd;
  MovedData out;
  Stamps marks;
  MoveTests tests;
  MoveBall ball;
};

void EdgeAdaptation::smooth_vertex(int it, int ip, const MoveRecords& r) {
  const VolumeMesh& v = m_.mesh;
  const auto crd = table<3>(v.coord);
  int degre = 0, degfr = 0, npedg = 0, ierro = 0;
  edge3(&v.nnode, v.npoin, v.nelem, v.intmat, v.esuel, m_.stamps.pmark, m_.stamps.tmark,
        m_.stamps.mark, &ip, &it, &kElemList, &w_.nesup, w_.elsup.data(), w_.ilsup.data(), &degre,
        &degfr, &kEdgeList, &npedg, w_.pedge.data(), w_.pedfr.data(), w_.eledg.data(), &ierro);
  if (ierro == 1) return;
  double xnew[3] = {0, 0, 0};
  int counted = 0;
  for (int n = 0; n < npedg; ++n) {
    int is1 = w_.pedge[n];
    double bary = 0.0;
    getlenedg2(v.npoin, v.coord, m_.metric.met, &ip, &is1, &bary, &ierro);
    if (ierro == 1) continue;
    bary = std::clamp(bary, -0.9, 0.9);
    for (int c = 1; c <= 3; ++c) xnew[c - 1] += crd(c, ip) + bary * (crd(c, is1) - crd(c, ip));
    ++counted;
  }
  if (counted == 0) return;
  double d[3];
  for (int c = 1; c <= 3; ++c) {
    xnew[c - 1] /= counted;
    d[c - 1] = crd(c, ip) - xnew[c - 1];
  }
  const double* mt = m_.metric.met + 6 * (ip - 1);
  const double l2 = mt[0] * d[0] * d[0] + mt[3] * d[1] * d[1] + mt[5] * d[2] * d[2] +
                    2.0 * (mt[1] * d[0] * d[1] + mt[2] * d[0] * d[2] + mt[4] * d[1] * d[2]);
  if (l2 < kShortMove2) return;
  // An interior vertex: no triangle bounds, no projection, no face.
  const double conor[3] = {0, 0, 0};
  const VertexMove move{
      .ipoi1 = ip, .ielem = it, .iface = 0, .coop = xnew, .conor = conor, .iproj = 0};
  ierro = move_vertex(r.mesh, r.bnd, m_.stamps.lpoin, r.out, r.marks, move, r.tests, r.ball, imem_);
  if (ierro == 0) {
    ++c_.moved;
    flag(it) = 1;
  }
}

void EdgeAdaptation::smoothing_stage() {
  smooth_.start();
  // The neighbour listing stamps the neighbours above this mark: two adjacent vertices are
  // never both treated in one sweep.
  const int markpoi = *m_.stamps.mark + 1;
  int* pmark = m_.stamps.pmark;
  // The records of the moves, filled once for the stage. solqua and sqmax: no triangle bounds.
  ReadOnly<VolumeMesh> room = m_.mesh;
  room.melem = mele0_;
  room.mpoin = mpoi0_;
  const MoveRecords r{
      .mesh = room,
      .bnd = m_.bnd,
      .out = {.coord = m_.mesh.coord,
              .bconr = m_.bnd.bconr,
              .met = m_.metric.met,
              .velem = m_.meas.velem,
              .qelem = m_.meas.qelem,
              .helem = m_.meas.helem,
              .aface = m_.meas.aface,
              .qface = m_.meas.qface},
      .marks = {.tmark = m_.stamps.tmark, .fmark = m_.stamps.fmark, .mark = m_.stamps.mark},
      .tests = {.icrit = icrit_,
                .hloc2 = htar2_,
                .tolqua = *tolqua_,
                .gqmax = gqmax_,
                .solqua = 0.0,
                .sqmax = 0.0},
      .ball = {.mfsup = kFaceList,
               .nfsup = &w_.nfsup,
               .fasup = w_.fasup.data(),
               .ifsup = w_.ifsup.data(),
               .afsup = w_.afsup.data(),
               .qfsup = w_.qfsup.data(),
               .mesup = kElemList,
               .nesup = &w_.nesup,
               .elsup = w_.elsup.data(),
               .ilsup = w_.ilsup.data(),
               .vlsup = w_.vesup.data(),
               .qlsup = w_.qesup.data(),
               .hlsup = w_.hesup.data()}};
  for (int it = 1; it <= nelem(); ++it) {
    if (vertex(1, it) <= 0 || flag(it) == 0) continue;
    for (int j = 1; j <= 4; ++j) {
      const int ip = vertex(j, it);
      if (pmark[ip - 1] >= markpoi) continue;
      pmark[ip - 1] = markpoi;
      if (m_.bnd.lpoib[ip - 1] != 0) continue;
      if (iblmet_ > 0 && m_.meas.colpoi[ip - 1] != 0) break;
      smooth_vertex(it, ip, r);
    }
  }
  // Only the two splitting stages are resumed: a vertex move short of room leaves nothing to
  // resume.
  *imem_ = 0;
  smooth_.stop();
}

void EdgeAdaptation::quality_report() {
  const VolumeMesh& v = m_.mesh;
  const Boundary& b = m_.bnd;
  const auto x = stored_extremes(v, b, m_.meas, iblmet_);
  *q_.vmin = x.vmin;
  *q_.vmax = x.vmax;
  *q_.qemin = x.qemin;
  *q_.qemax = x.qemax;
  hemin_ = x.hemin;
  *q_.amin = x.amin;
  *q_.amax = x.amax;
  *q_.qfmin = x.qfmin;
  *q_.qfmax = x.qfmax;
}

void EdgeAdaptation::pass_line() const {
  using namespace ffmt;
  const std::string line = I(c_.inserted, 10) + " inserted " + I(c_.removed, 10) + " removed " +
                           I(c_.swapped, 10) + " swapped" + I(c_.moved, 10) +
                           " moved        volume " + F(*q_.qemin / kRegular, 12, 1) +
                           F(std::min(*q_.qemax / kRegular, 10000.0), 12, 1) + "     height " +
                           E(std::sqrt(std::max(hemin_, 0.0)), 12, 4);
  std::printf("%s\n", line.c_str());
}

// After every pass and every interrupted stage: compacts when room is short. False when the
// run ends: the last pass, no change, or the mesh arrays full (imem = 1).
bool EdgeAdaptation::compaction_step(bool interrupted) {
  const VolumeMesh& v = m_.mesh;
  const Boundary& b = m_.bnd;
  const double free_share = 100.0 * (v.melem - nelem()) / v.melem;
  if (*imem_ == 1 || free_share < kLowFreeShare) {
    compress_.start();
    if (iopt(DRAVIK_IOPT_VERBOSITY) > 0)
      (say("") << c_.inserted << " inserted " << c_.removed << " collapses " << nelem()).write();
    int itet0 = itet0_;
    // The compaction keeps the vertices of the live tetrahedra in their order: those that were
    // there before the pass stay first.
    std::vector<char> used(npoin() + 1, 0);
    for (int it = 1; it <= nelem(); ++it)
      if (vertex(1, it) > 0)
        for (int j = 1; j <= 4; ++j)
          if (vertex(j, it) <= npoin()) used[std::max(vertex(j, it), 0)] = 1;
    npoi0_ = static_cast<int>(std::count(used.begin() + 1, used.begin() + 1 + npoi0_, 1));
    fastmsh4(m_.opt.izor, &v.ndimn, &v.nnode, v.npoin, v.nboun, v.nelem, v.nface, &v.nconi,
             &v.nconr, v.coord, v.intmat, v.esuel, b.bface, b.fsufa, b.lfasu, b.lpoib, b.bconi,
             b.bconr, m_.stamps.lpoin, m_.stamps.pmark, m_.stamps.tmark, m_.stamps.fmark,
             m_.stamps.mark, m_.stamps.base, m_.meas.colpoi, m_.meas.coltet, m_.sol.field,
             m_.metric.met, m_.meas.velem, m_.meas.qelem, m_.meas.helem, m_.meas.aface,
             m_.meas.qface, m_.edges.ledge, m_.bkm.gerbk, &itet0);
    // A start element that was deleted resumes from the first one after it, renumbered.
    itet0_ = std::max(itet0, 1);
    ++ncompress_;
    nfree_ = 0;
    mpoi0_ = std::min(v.mpoin, static_cast<int>(1.2 * npoin()));
    mele0_ = std::min(v.melem, static_cast<int>(1.2 * nelem()));
    compress_.stop();
    const char* full = npoin() == v.mpoin   ? "  ## ERROR: KR_ADAPVOL: CANNOT INSERT NEW POINT "
                       : nelem() == v.melem ? "  ## ERROR: KR_ADAPVOL: CANNOT CREATE NEW ELEM "
                                            : nullptr;
    // A stage that ran short again with the whole room and nothing done since cannot go on.
    const bool stuck = interrupted && *imem_ == 1 && mpoi0_ == v.mpoin && mele0_ == v.melem &&
                       c_.changes == stuck_changes_ && itet0_ == stuck_itet0_;
    if (full != nullptr || stuck) {
      if (full != nullptr)
        (say(full) << (npoin() == v.mpoin ? npoin() : nelem())).write();
      else
        (say("  ## ERROR: KR_ADAPVOL: CANNOT CREATE NEW ELEM ") << nelem()).write();
      quality_report();
      pass_line();
      *imem_ = 1;
      return false;
    }
    if (interrupted) {
      stuck_changes_ = c_.changes;
      stuck_itet0_ = itet0_;
    }
  }
  if (!interrupted) itet0_ = 1;
  *imem_ = 0;
  return npass_ < kLastPass && c_.changes > 0;
}

void EdgeAdaptation::final_report() {
  (say("  Number of mesh compression ") << ncompress_).write();
  const int six = 6;
  myflush(&six);
  // The stage times summed over the run; a stage never run shows zero.
  total_.stop();
  const auto print_time = [](const char* label, HandleTimer& t) {
    fprinttime2(label, t.handle(), static_cast<int>(std::strlen(label)));
  };
  print_time("   compression cpu time       ", compress_);
  print_time("   Volume adaptation cpu time ", total_);
  print_time("     -insertion/collapse      ", edges_);
  print_time("     -point smoothing         ", smooth_);
  print_time("     -swaps                   ", swaps_);
  const auto sum = [](const int* codes) {
    int n = 0;
    for (int k = 0; k < kCodes; ++k) n += codes[k];
    return n;
  };
  (say("  Number of insertion  calls ") << sum(ioinsert_)).write();
  (say("     success                 ") << ioinsert_[0]).write();
  (say("     reject quality max      ") << ioinsert_[6]).write();
  (say("     reject quality global   ") << ioinsert_[5]).write();
  (say("     reject volume           ") << ioinsert_[4]).write();
  (say("     reject others           ") << ioinsert_[1]).write();
  (say("  Number of collapse  calls  ") << sum(iocollap_)).write();
  (say("     success                 ") << iocollap_[0]).write();
  (say("     reject volume           ") << iocollap_[4]).write();
  (say("     reject quality max      ") << iocollap_[6]).write();
  (say("     reject quality global   ") << iocollap_[5]).write();
  (say("     reject topology         ") << iocollap_[7]).write();
  (say("     reject others   (fast)  ") << iocollap_[1]).write();
}

void EdgeAdaptation::run() {
  total_.start();
  say(" lonedgvo done. ").write();
  *imem_ = 0;
  nlayer_ = iopt(DRAVIK_IOPT_BL_LAYERS);
  icrit_ = iopt(DRAVIK_IOPT_QUALITY_CRITERION);
  htar2_ = m_.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  say("  Volume Mesh adaptation ").write();
  const VolumeMesh& v = m_.mesh;
  mpoi0_ = std::min(v.mpoin, std::max(10000, static_cast<int>(1.2 * npoin())));
  mele0_ = std::min(v.melem, std::max(66000, static_cast<int>(1.2 * nelem())));
  std::fill_n(m_.edges.ledge, nelem(), 1);
  bool resuming = false;
  for (bool go = true; go;) {
    // Vertices made in this pass are never the end of a candidate edge.
    if (!resuming) npoi0_ = npoin();
    bool interrupted = false;
    if (resume_ == Stage::kSplitCollapse) interrupted = split_collapse_stage();
    if (!interrupted && iopt(DRAVIK_IOPT_SWAP_STAGE) > 0) {
      interrupted = swap_stage();
      if (interrupted) resume_ = Stage::kSwap;
    }
    if (!interrupted) {
      if (iopt(DRAVIK_IOPT_SMOOTH_STAGE) > 0) smoothing_stage();
      quality_report();
      pass_line();
      ++npass_;
      *tolqua_ *= 0.95;
    }
    go = compaction_step(interrupted);
    resuming = interrupted;
    if (!interrupted) {
      resume_ = Stage::kSplitCollapse;
      c_ = {};
    }
  }
  final_report();
}

}  // namespace

void adapt_volume_by_edges(const EdgeAdaptationMesh& m, const CallerExtremes& q, double* tolqua,
                           double gqmax, int iblmet, int* imem) {
  if (m.opt.iopt[DRAVIK_IOPT_SURFACE_MESH - 1] == 1 || *m.mesh.nelem < 1) {
    say("  Volume mesh adaptation skipped ").write();
    return;
  }
  // The element flags live in ledge: it must hold every element slot.
  if (m.edges.medge < m.mesh.melem) {
    (say("  ## ERROR: KR_ADAPVOL: INCREASE MEDGE ") << m.edges.medge << m.mesh.melem).write();
    std::fflush(stdout);
    raise_exit(DRAVIK_EXIT_BUFFER);
  }
  if (!(*tolqua > 0)) *tolqua = kDefaultTolqua;
  if (!(gqmax > 0)) gqmax = kDefaultGqmax;
  EdgeAdaptation(m, q, tolqua, gqmax, iblmet, imem).run();
}

}  // namespace dravik::detail

extern "C" {

void kr_adapvol0(int64_t* izor, const int* /*nunit*/, const int* nopt, int* iopt, double* dopt,
                 const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin,
                 int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                 int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, const int* npoli,
                 const int* nstol, const int* nline, const int* nstos, const int* nsurf,
                 const int* llin1, const int* llin2, const int* lsur1, const int* lsur2,
                 const int* bsurf, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* field, double* met, double* velem, double* qelem,
                 double* helem, double* aface, double* qface, double* vmin, double* vmax,
                 double* qemin, double* qemax, double* amin, double* amax, double* qfmin,
                 double* qfmax, double* tolqua, const double* gqmax, const int* iblmet, int* colpoi,
                 int* coltet, const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
                 double* vedge, int* iback, const int* npobk, const int* nelbk, const double* coobk,
                 const double* metbk, int* gerbk, const int* intbk, const int* esubk, int* marbk,
                 int* tmrbk, int* imem) {
  namespace dd = dravik::detail;
  const dd::EdgeAdaptationMesh m{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.npoli = npoli,
                .nstol = nstol,
                .nline = nline,
                .nstos = nstos,
                .nsurf = nsurf,
                .llin1 = llin1,
                .llin2 = llin2,
                .lsur1 = lsur1,
                .lsur2 = lsur2,
                .bsurf = bsurf},
      .metric = {.nnmet = 6, .met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .vedge = vedge},
      .sol = {.field = field},
      .bkm = {.npobk = npobk,
              .nelbk = nelbk,
              .coobk = coobk,
              .metbk = metbk,
              .gerbk = gerbk,
              .intbk = intbk,
              .esubk = esubk,
              .marbk = marbk,
              .tmrbk = tmrbk},
      .iback = iback};
  dravik::run_entry([&] {
    dd::adapt_volume_by_edges(m,
                              {.vmin = vmin,
                               .vmax = vmax,
                               .qemin = qemin,
                               .qemax = qemax,
                               .amin = amin,
                               .amax = amax,
                               .qfmin = qfmin,
                               .qfmax = qfmax},
                              tolqua, *gqmax, *iblmet, imem);
  });
}

}  // extern "C"
