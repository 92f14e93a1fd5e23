#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/io/line_writers.h"
#include "core/io/mesh_writers.h"
#include "core/io/quad_writers.h"
#include "core/io/reeb_graph.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/generation/field_features/iso_lines.h"
#include "core/kernel/generation/field_features/reeb_lines.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/mesh/line_topology.h"

namespace {

using dravik::detail::FieldSurface;
using dravik::detail::IsoEdges;
using dravik::detail::IsoFilter;
using dravik::detail::ReebSurface;

constexpr const char* kRoutine = "KRO_XTREMISOMSH";
constexpr const char* kGraphFile = DRAVIK_REEB_GRAPH_FILE;
constexpr int kGraphRoom = 512;         // vertices and arcs of the graph
constexpr int kArcs[] = {8, 7, 7, 5};   // the arcs remeshed, in this order
constexpr int kSteps = 10;              // value steps per arc
constexpr int kLevelRoom = 128;         // level points of one arc
constexpr int kLinePoints = 1024;       // mspoi: a stored iso-line, its count first
constexpr int kLineColumns = 256;       // iso-lines of one arc
constexpr int kChainRoom = 1200;        // vertices of one chain
constexpr int kNewPoints = 256;         // interior points of a resampled iso-line
constexpr int kBandRoom = 200000;       // band triangles, and quadrilaterals
constexpr int kWalkBall = 512;          // vertices around a walk vertex
constexpr double kFirstIsoValue = 4.0;  // graph vertices traced before the arcs
constexpr int kCavityOptions = 500;

dravik::ffmt::List band_line(const char* text) {
  dravik::ffmt::List line;
  line << text;
  return line;
}

[[noreturn]] void walk_fails() { dravik::raise_exit(DRAVIK_EXIT_ERROR); }

// A graph file that is no graph ends the run with the file code, naming the row and the line
// where it stops being one; a graph beyond the room with the buffer code. The reader read it as
// an empty graph, which the mode would take for one with nothing to remesh.
void refuse_unread_graph(const dravik::detail::ReebGraphRead& how) {
  using R = dravik::detail::ReebGraphRead;
  if (how.kind == R::kWhole) return;
  std::fflush(stdout);
  const char* const head = "  ## ERROR: DRAVIK: -reeb: THE REEB GRAPH FILE";
  if (how.kind == R::kTooManyVertices || how.kind == R::kTooManyArcs) {
    std::fprintf(stderr, "%s %s HOLDS %d %s, ROOM FOR %d: RE-COMPILATION NEEDED \n", head,
                 kGraphFile, how.rows, how.kind == R::kTooManyArcs ? "ARCS" : "VERTICES",
                 kGraphRoom);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  const bool arc = how.kind == R::kBadArc || how.kind == R::kNoArcCount;
  const char* const row = how.kind == R::kBadVertex ? "IS NOT A MESH VERTEX FOLLOWED BY ITS KIND"
                          : how.kind == R::kUnknownKind ? "HAS A KIND NONE OF Max, s, Min AND r"
                          : how.kind == R::kBadArc      ? "IS NOT TWO POSITIONS IN THE VERTEX LIST"
                                                        : nullptr;
  if (how.kind == R::kUnopened)
    std::fprintf(stderr, "%s %s CANNOT BE OPENED \n", head, kGraphFile);
  else if (row != nullptr)
    std::fprintf(stderr, "%s %s CANNOT BE READ: %s ROW %d OF %d (LINE %d) %s \n", head, kGraphFile,
                 arc ? "ARC" : "VERTEX", how.row, how.rows, how.line, row);
  else
    std::fprintf(stderr,
                 "%s %s CANNOT BE READ: LINE %d HOLDS NO %s COUNT (A WHOLE NUMBER, 0 OR MORE) \n",
                 head, kGraphFile, how.line, arc ? "ARC" : "VERTEX");
  dravik::raise_exit(DRAVIK_EXIT_IO);
}

// "<output without its extension>.", or nothing when the run names no output.
std::string output_prefix(const ReebSurface& r) {
  if (r.outnam == nullptr || r.outnam_len <= 0) return {};
  std::string stem(r.outnam, static_cast<size_t>(r.outnam_len));
  for (const char* ext : {".meshb", ".mesh"})
    if (stem.size() > std::strlen(ext) && stem.ends_with(ext)) {
      stem.resize(stem.size() - std::strlen(ext));
      break;
    }
  return stem + ".";
}

void write_or_end(int written, const std::string& name) {
  if (written != DRAVIK_WRITE_OK) dravik::raise_write_failure(name.c_str());
}

// One call's work: the graph, the level points of the arc at hand, its iso-lines and the bands.
class ReebBands {
 public:
  ReebBands(const ReebSurface& r)
      : r_(r),
        prefix_(output_prefix(r)),
        s_(r.surface),
        filter_(s_, kRoutine),
        edges_{.medge = r.medge, .nedge = r.nedge, .inpoed = r.inpoed, .ledge = r.ledge},
        vspoi_(static_cast<std::size_t>(kLinePoints) * kLineColumns, 0),
        tstri_(static_cast<std::size_t>(4) * kBandRoom, 0),
        qsqua_(static_cast<std::size_t>(4) * kBandRoom, 0),
        linep_(kChainRoom + 1, 0),
        idedg_(kChainRoom + 1, 0),
        tlinp_(kChainRoom + 1, 0),
        tlina_(kLinePoints, 0),
        lposp_(kLinePoints, 0) {
    inssetopt(&kNopt, iiopt_, diopt_);
  }

  void run();

 private:
  static constexpr int kNopt = kCavityOptions;

  const double* x(int p) const {
    return s_.mesh.coord + static_cast<long>(s_.mesh.ndimn) * (p - 1);
  }
  double f(int p) const { return s_.field[p - 1]; }
  int* column(int j) { return vspoi_.data() + static_cast<std::size_t>(kLinePoints) * (j - 1); }

  void read_graph();
  void trace_from(int v) {
    dravik::detail::trace_iso_line(s_, filter_.filter(), edges_, v, epsd_, r_.ledg1);
  }
  void remesh_arc(int ie);
  void walk(int s, int t);
  int steepest_neighbour(int c, double dxiso, int& face);
  int insert_on_side(int c, int n, double isova, int face);
  void add_level_point(int p) {
    if (nlev_ >= kLevelRoom) dravik::detail::feature_overflow(kRoutine, "LPISO", kLevelRoom);
    lpiso_[nlev_++] = p;
  }
  void level_lines(int s);
  void drop_repeated_edges(int first);
  void chain(int j, int first_edge);
  void bands();
  void write_arc(int ie);

  const ReebSurface& r_;
  const std::string prefix_;
  const FieldSurface& s_;
  const dravik::detail::VertexFilter filter_;
  const IsoEdges edges_;
  double epsd_ = 0;
  int iiopt_[kCavityOptions] = {};
  double diopt_[kCavityOptions] = {};
  int nrpoi_ = 0, nredg_ = 0;
  int rpoin_[2 * kGraphRoom] = {}, redge_[2 * kGraphRoom] = {};
  int nlev_ = 0;
  int lpiso_[kLevelRoom] = {}, leiso_[kLevelRoom] = {};
  double lgiso_[kLevelRoom] = {};
  std::vector<int> vspoi_, tstri_, qsqua_;
  int nstri_ = 0, nsqua_ = 0;
  std::vector<int> linep_, idedg_;
  std::vector<double> tlinp_, tlina_;
  std::vector<int> lposp_;
  std::vector<std::array<int, 3>> keys_;  // sides of one level: ends, then the edge
};

// The graph, its indices checked against the mesh: the arcs' ends are checked by the reader.
void ReebBands::read_graph() {
  band_line("  reading reeb-graph ").write();
  const dravik::detail::ReebGraphRead how = dravik::detail::read_reeb_graph(
      kGraphFile, kGraphRoom, &nrpoi_, kGraphRoom, &nredg_, rpoin_, redge_);
  refuse_unread_graph(how);
  (band_line(" reeb vertex ") << nrpoi_).write();
  (band_line(" reeb edge   ") << nredg_).write();
  const auto rp = dravik::table<2>(rpoin_);
  const auto re = dravik::table<2>(redge_);
  for (int k = 1; k <= nrpoi_; ++k) {
    const int v = rp(1, k);
    if (v < 1 || v > *s_.mesh.npoin) {
      (band_line("  ## ERROR: KRO_XTREMISOMSH: REEB VERTEX ")
       << k << " IS MESH VERTEX " << v << ", NOT IN 1 .." << *s_.mesh.npoin)
          .write();
      dravik::raise_exit(DRAVIK_EXIT_IO);
    }
    (band_line(" rpoin ") << v << rp(2, k) << f(v)).write();
  }
  for (int j = 1; j <= nredg_; ++j) (band_line(" redge ") << re(1, j) << re(2, j)).write();
  // Without an arc of its list the mode would write the graph and no band, and end as if done.
  if (nredg_ < *std::min_element(std::begin(kArcs), std::end(kArcs))) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: -reeb REMESHES ARCS 8, 7 AND 5 OF ITS GRAPH, AND THE REEB "
                 "GRAPH FILE %s HOLDS %d ARC(S): NOTHING TO REMESH \n",
                 kGraphFile, nredg_);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
}

void ReebBands::run() {
  *edges_.nedge = 0;
  *r_.npedg = *s_.mesh.npoin;
  const auto tri = dravik::table(s_.bnd.bface, s_.mesh.nnode);
  for (int p = 1; p <= *s_.mesh.npoin; ++p) s_.st.base[p - 1] = 0;
  for (int fc = 1; fc <= *s_.mesh.nface; ++fc)
    for (int j = 1; j <= 3; ++j)
      if (tri(1, fc) > 0) s_.st.base[tri(j, fc) - 1] = fc;
  epsd_ = 1e-5 * filter_.extent();
  read_graph();
  const auto rp = dravik::table<2>(rpoin_);
  for (int k = 1; k <= nrpoi_; ++k) {
    const int kind = rp(2, k), v = rp(1, k);
    if (kind != 0 && kind != 2 && f(v) >= kFirstIsoValue) trace_from(v);
  }
  const int two = 2;
  const std::string graph = prefix_ + "reeb-graph.meshb";
  write_or_end(
      zmfwrtmshreeb(graph.c_str(), &two, s_.mesh.npoin, s_.mesh.nface, s_.mesh.coord, s_.bnd.bface,
                    s_.bnd.lfasu, &nrpoi_, &nredg_, rpoin_, redge_, static_cast<int>(graph.size())),
      graph);
  for (const int ie : kArcs) {
    if (ie > nredg_) {
      (band_line("  ## WARNING: KRO_XTREMISOMSH: NO REEB EDGE ") << ie << " IN THE GRAPH ").write();
      continue;
    }
    remesh_arc(ie);
  }
  const int three = 3, zero = 0, mspoi = kLinePoints;
  const std::string all = prefix_ + "reeb.mesh";
  write_or_end(zmfwrttriquad(all.c_str(), &three, &zero, s_.mesh.npoin, &nstri_, &nsqua_,
                             s_.mesh.coord, &mspoi, &nlev_, vspoi_.data(), tstri_.data(),
                             qsqua_.data(), static_cast<int>(all.size())),
               all + ".0.meshb");
  const std::string iso = prefix_ + "iso.meshb";
  write_or_end(zmfwrtedg(iso.c_str(), &two, s_.mesh.npoin, edges_.nedge, s_.mesh.coord,
                         edges_.inpoed, edges_.ledge, static_cast<int>(iso.size())),
               iso);
}

void ReebBands::remesh_arc(int ie) {
  const auto rp = dravik::table<2>(rpoin_);
  const auto re = dravik::table<2>(redge_);
  const int ka = re(1, ie), kb = re(2, ie);
  int s = rp(1, ka), t = rp(1, kb);
  // From a saddle to an extremum the walk runs the other way.
  if (rp(2, ka) == 1 && rp(2, kb) != 1) std::swap(s, t);
  band_line("  --------------------------").write();
  (band_line("  ***** REMESHING REEB EDGE ") << ie).write();
  (band_line("  ") << s).write();
  (band_line("  ") << t).write();
  band_line("  --------------------------").write();
  walk(s, t);
  if (r_.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 3) {
    const std::string dbg = prefix_ + "dbg-reeb.meshb";
    const int three = 3, none = 0;
    int64_t* ifea = r_.opt.izor;
    write_or_end(zmfwrtmshgeo3(ifea, dbg.c_str(), &three, s_.mesh.npoin, &none, s_.mesh.nface,
                               s_.mesh.coord, s_.mesh.intmat, r_.meas.coltet, s_.bnd.bface,
                               s_.bnd.lfasu, static_cast<int>(dbg.size())),
                 dbg);
  }
  (band_line(" meshing is0-values ") << f(s) << f(t)).write();
  level_lines(s);
  bands();
  write_arc(ie);
}

// The level points from s to t: a vertex on each of the ten levels, inserted on a side where
// none is.
void ReebBands::walk(int s, int t) {
  nlev_ = 0;
  const double dxiso = (f(t) - f(s)) / kSteps, e = 1e-6 * std::fabs(dxiso);
  add_level_point(s);
  int c = s;
  bool last = false;
  // Each move goes strictly up (or down) the field: no vertex is met twice on one level.
  long moves = 0;
  const long bound = static_cast<long>(s_.mesh.mpoin) + kSteps + 1;
  while (!last) {
    double isova = f(c) + dxiso;
    if (std::fabs(isova - f(t)) <= e) {
      last = true;
      isova = f(t);
    }
    for (;;) {
      if (++moves > bound) {
        (band_line("  ## ERROR: KRO_XTREMISOMSH: THE WALK TOWARD ") << t << " DOES NOT END ")
            .write();
        walk_fails();
      }
      int face = 0;
      const int n = steepest_neighbour(c, dxiso, face);
      if (std::fabs(f(n) - isova) <= e) {
        c = n;
        break;
      }
      if ((isova - f(c)) * (isova - f(n)) < 0) {
        c = insert_on_side(c, n, isova, face);
        break;
      }
      c = n;
    }
    add_level_point(c);
  }
}

// The neighbour of c up the field (down for a negative step) by the steepest slope; face: the
// last triangle of c's ball, which gives a new point its surface.
int ReebBands::steepest_neighbour(int c, double dxiso, int& face) {
  const auto& m = s_.mesh;
  int fasup[kWalkBall], ifsup[kWalkBall], bedge[kWalkBall], belem[kWalkBall];
  int nfsup = 0, degfr = 0, nbedg = 0, ierro = 0;
  const int room = kWalkBall, germ = s_.st.base[c - 1];
  if (germ < 1) {
    (band_line("  ## ERROR: KRO_XTREMISOMSH: VERTEX ") << c << " IS IN NO TRIANGLE ").write();
    walk_fails();
  }
  edgefr2(&m.nnode, m.npoin, m.nface, s_.bnd.bface, s_.bnd.fsufa, s_.st.pmark, s_.st.fmark,
          s_.st.mark, &c, &germ, &room, &nfsup, fasup, ifsup, &degfr, &room, &nbedg, bedge, belem,
          &ierro);
  if (ierro != 0) dravik::detail::feature_overflow(kRoutine, "MBEDG", kWalkBall);
  double slope[kWalkBall];
  for (int k = 0; k < nbedg; ++k) {
    const int n = bedge[k];
    double d[3] = {x(n)[0] - x(c)[0], x(n)[1] - x(c)[1], x(n)[2] - x(c)[2]}, len = 0;
    normvec3(d, d, &len);
    const double sl = len > 0 ? (f(n) - f(c)) / len : 0.0;
    slope[k] = sl * dxiso > 0 ? std::fabs(sl) : 0.0;
  }
  face = nbedg > 0 ? belem[nbedg - 1] : germ;
  int n = nbedg;
  qsortri(&n, slope, bedge);
  if (nbedg == 0 || slope[nbedg - 1] <= 0) {
    (band_line("  ## ERROR: KRO_XTREMISOMSH: NO NEIGHBOUR OF ") << c << " TOWARD THE NEXT LEVEL ")
        .write();
    walk_fails();
  }
  return bedge[nbedg - 1];
}

// A new vertex at level isova on the side (c, n), inserted into the surface.
int ReebBands::insert_on_side(int c, int n, double isova, int face) {
  const auto& m = s_.mesh;
  const double w = (isova - f(n)) / (f(c) - f(n));
  double px[3];
  for (int d = 0; d < 3; ++d) px[d] = w * x(c)[d] + (1 - w) * x(n)[d];
  const int p = dravik::detail::append_level_point(s_, filter_.filter(), {.face = face, .from = c},
                                                   px, isova, kRoutine);
  double* met = r_.metric.met;
  if (met != nullptr) std::copy_n(met + 6L * (c - 1), 6, met + 6L * (p - 1));
  const auto tri = dravik::table(s_.bnd.bface, m.nnode);
  const auto nbr = dravik::table(s_.bnd.fsufa, m.nnode);
  const int germ = s_.st.base[c - 1];
  double norm[3];
  const int g[3] = {tri(1, germ), tri(2, germ), tri(3, germ)};
  gnorfa(m.npoin, m.coord, g, norm);
  const int any = 0, quiet = 0;
  int ifclo = 0, ierro = 0;
  double ifbar[3] = {0, 0, 0}, coon[3], ifdst = 0;
  kr_surloc1(&m.ndimn, &m.nnode, m.npoin, m.nface, m.coord, s_.bnd.bface, s_.bnd.lfasu,
             s_.bnd.fsufa, s_.st.mark, s_.st.fmark, px, &c, norm, &any, &germ, &ifclo, ifbar, coon,
             &ifdst, &quiet, &ierro);
  if (ierro != 0 || ifclo < 1) {
    (band_line("  iface ") << ifclo << " ipger " << c << *m.npoin << "nface " << *m.nface).write();
    (band_line("  *** internal: reeb: ## ERROR: CANNOT LOCALIZE VERTEX ") << p).write();
    walk_fails();
  }
  int j = 1;
  for (int k = 2; k <= 3; ++k)
    if (ifbar[k - 1] < ifbar[j - 1]) j = k;
  int a = tri(j % 3 + 1, ifclo), b = tri((j + 1) % 3 + 1, ifclo);
  if (isridge(r_.opt.izor, &m.nconi, m.npoin, m.nboun, s_.bnd.lpoib, s_.bnd.bconi, &a, &b) != 0) {
    (band_line(" *** internal: reeb: inserting a point on a line .... TODO  ") << p).write();
    walk_fails();
  }
  int fasup[2] = {ifclo, nbr(j, ifclo)}, nfsup = fasup[1] > 0 ? 2 : 1;
  // The two triangles of the side are the germ of the cavity: both are starred from p.
  int nesup = 0, elsup[1] = {0}, imem = 0, istat[16] = {}, gefac[2] = {fasup[0], fasup[1]};
  double rstat[8] = {};
  const int nface0 = *m.nface;
  dravik::detail::insert_point(dravik::detail::cavity_mesh(r_.opt.izor, &kNopt, iiopt_, diopt_, m,
                                                           s_.bnd, r_.metric, r_.meas, s_.st,
                                                           {.ipoi1 = p,
                                                            .ngefa = nfsup,
                                                            .gefac = gefac,
                                                            .nsurf = r_.nsurf,
                                                            .blref = r_.fxsurf,
                                                            .colpoi = r_.meas.colpoi,
                                                            .colfac = s_.bnd.lfasu}),
                               {.mfsup = 2,
                                .nfsup = &nfsup,
                                .fasup = fasup,
                                .mesup = 1,
                                .nesup = &nesup,
                                .elsup = elsup,
                                .imem = &imem,
                                .nstat = 7,
                                .istat = istat,
                                .rstat = rstat,
                                .ierro = &ierro});
  if (ierro != 0) {
    (band_line(" *** reeb: internal error insertion TODO ") << ierro).write();
    walk_fails();
  }
  for (int fc = nface0 + 1; fc <= *m.nface; ++fc)
    for (int k = 1; k <= 3; ++k) s_.st.base[tri(k, fc) - 1] = fc;
  return p;
}

// The iso-line of each level point, then each as a closed chain of 258 points in vspoi.
void ReebBands::level_lines(int s) {
  *edges_.nedge = 0;
  for (int j = 1; j <= nlev_; ++j) {
    const int first = *edges_.nedge;
    trace_from(lpiso_[j - 1]);
    drop_repeated_edges(first);
    const int added = *edges_.nedge - first;
    reeb_lenline(&s_.mesh.ndimn, &added, s_.mesh.npoin, s_.mesh.coord, edges_.inpoed + 4L * first,
                 &lgiso_[j - 1]);
    leiso_[j - 1] = added > 0 ? first + 1 : 0;
  }
  kr_topoline(s_.mesh.npoin, edges_.nedge, edges_.inpoed);
  std::fill(r_.ledg1, r_.ledg1 + *edges_.nedge, 0);
  if (nlev_ + 1 > kLineColumns) dravik::detail::feature_overflow(kRoutine, "VSPOI", kLineColumns);
  for (int j = 1; j <= nlev_; ++j) {
    (band_line(" npiso ") << j << " iedge " << leiso_[j - 1]).write();
    int* col = column(j);
    if (leiso_[j - 1] == 0) {
      col[0] = 1;
      col[1] = lpiso_[j - 1];
    } else {
      chain(j, leiso_[j - 1]);
      const auto& m = s_.mesh;
      const int n = col[0];
      const int g[3] = {s, col[1], col[2]};
      double norm[3];
      gnorfa(m.npoin, m.coord, g, norm);
      if (norm[2] <= 0) std::reverse(col + 1, col + 1 + n);
    }
    if (j > 1)
      reorder_iso(&s_.mesh.ndimn, s_.mesh.npoin, s_.mesh.coord, &kLinePoints, column(j - 1), col,
                  column(j + 1));
  }
}

// A side merged into a level vertex gives an edge from that vertex to itself, and a mesh side on
// the level comes once from each of its triangles: either would make a junction of the line
// and cut its chain short. The edges of the level from first on keep one of each side.
void ReebBands::drop_repeated_edges(int first) {
  int* ed = edges_.inpoed;
  keys_.clear();
  for (int e = first; e < *edges_.nedge; ++e) {
    const int a = ed[4 * e], b = ed[4 * e + 1];
    if (a != b) keys_.push_back({std::min(a, b), std::max(a, b), e});
  }
  // Keep the first of each side, in the order traced.
  std::sort(keys_.begin(), keys_.end());
  int kept = 0;
  for (std::size_t k = 0; k < keys_.size(); ++k)
    if (k == 0 || keys_[k][0] != keys_[k - 1][0] || keys_[k][1] != keys_[k - 1][1])
      keys_[kept++] = keys_[k];
  keys_.resize(kept);
  std::sort(keys_.begin(), keys_.end(), [](const auto& x, const auto& y) { return x[2] < y[2]; });
  int n = first;
  for (const auto& k : keys_) {
    std::copy_n(ed + 4L * k[2], 4, ed + 4L * n);
    edges_.ledge[n] = edges_.ledge[k[2]];
    ++n;
  }
  *edges_.nedge = n;
}

// The chain of the line through first_edge, closed on its first vertex and resampled into
// column j.
void ReebBands::chain(int j, int first_edge) {
  const int one = 1, room = kChainRoom;
  int nlinp = 0, iclos = 0;
  auto get = [&](int ie) {
    reeb_getline(edges_.nedge, edges_.inpoed, &one, r_.ledg1, &ie, &room, &nlinp, linep_.data(),
                 idedg_.data(), &iclos);
    // The closing vertex goes in the last slot.
    if (nlinp + 1 > kChainRoom) dravik::detail::feature_overflow(kRoutine, "MLINP", kChainRoom);
  };
  get(first_edge);
  if (iclos == 1) {
    linep_[nlinp++] = linep_[0];
  } else {
    get(idedg_[nlinp - 2]);
    if (linep_[0] != linep_[nlinp - 1]) linep_[nlinp++] = linep_[0];
  }
  const auto& m = s_.mesh;
  const int nnewp = kNewPoints, mlinp = kLinePoints - 1;
  int nlina = 0, ierro = 0;
  double lenlin = 0;
  int* col = column(j);
  reeb_sublineunif(&m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.mpoin, &m.mboun, m.npoin, m.nboun,
                   m.coord, s_.bnd.lpoib, s_.bnd.bconi, s_.bnd.bconr, &nnewp, &nlinp, linep_.data(),
                   tlinp_.data(), &iclos, &lenlin, &j, &mlinp, &nlina, col + 1, tlina_.data(),
                   lposp_.data(), &ierro);
  if (ierro != 0) dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  col[0] = nlina;
}

void ReebBands::bands() {
  auto room = [](int n, const char* what) {
    if (n >= kBandRoom) dravik::detail::feature_overflow(kRoutine, what, kBandRoom);
  };
  for (int j = 1; j < nlev_; ++j) {
    const int* a = column(j);
    const int* b = column(j + 1);
    const int na = a[0], nb = b[0];
    if (na == 1 && nb >= 2) {
      for (int i = 1; i <= nb - 1; ++i) {
        room(nstri_, "NSTRI");
        int* t = tstri_.data() + 4L * nstri_++;
        t[0] = a[1];
        t[1] = b[i];
        t[2] = b[i + 1];
        t[3] = 0;
      }
    } else if (na == nb && na >= 2) {
      for (int i = 1; i <= na - 1; ++i) {
        room(nsqua_, "NSQUA");
        int* q = qsqua_.data() + 4L * nsqua_++;
        q[0] = a[i];
        q[1] = a[i + 1];
        q[2] = b[i + 1];
        q[3] = b[i];
      }
    } else if (na != nb) {
      band_line("  ** internal: iso-lines have not the same number of nodes... todo ").write();
      (band_line("  zone not meshed ") << na << nb).write();
    }
  }
}

void ReebBands::write_arc(int ie) {
  const std::string stem = prefix_ + "reeb", name = stem + "." + std::to_string(ie) + ".meshb";
  const int mspoi = kLinePoints, none = 0;
  for (const int dim : {3, 2}) {
    const bool bands = dim == 3;
    write_or_end(
        zmfwrttriquad(stem.c_str(), &dim, &ie, s_.mesh.npoin, bands ? &nstri_ : &none,
                      bands ? &nsqua_ : &none, s_.mesh.coord, &mspoi, &nlev_, vspoi_.data(),
                      tstri_.data(), qsqua_.data(), static_cast<int>(stem.size())),
        name);
  }
}

}  // namespace

namespace dravik::detail {

void mesh_reeb_bands(const ReebSurface& r) {
  dravik::run_entry([&] {
    ReebBands work(r);
    work.run();
  });
  dravik::raise_exit(DRAVIK_EXIT_NORMAL);
}

}  // namespace dravik::detail

extern "C" {

void kro_xtremisomsh(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                     int* nconi, int* nconr, int* mpoin, int* mboun, int* mface, int* melem,
                     int* npoin, int* nboun, int* nface, int* nelem, double* coord, double* met,
                     int* lpoib, int* lpoin, int* bconi, double* bconr, int* bface, int* fsufa,
                     int* lfasu, int* intmat, int* esuel, double* velem, double* qelem,
                     double* helem, double* aface, double* qface, int* mark, int* base, int* pmark,
                     int* fmark, int* tmark, int* colpoi, int* coltet, int* nsurf, int* fxsurf,
                     double* field, double*, int* npedg, int* medge, int* nedge, int* inpoed,
                     int* ledge, int* ledg1) {
  dravik::detail::FieldSurface surface = dravik::detail::field_surface(
      ndimn, nnode, nconi, nconr, mpoin, mboun, mface, npoin, nboun, nface, coord, lpoib, lpoin,
      bconi, bconr, bface, fsufa, lfasu, mark, base, pmark, fmark, field);
  // The cavity operator sees the tetrahedra too.
  surface.mesh.melem = *melem;
  surface.mesh.nelem = nelem;
  surface.mesh.intmat = intmat;
  surface.mesh.esuel = esuel;
  surface.st.tmark = tmark;
  dravik::detail::mesh_reeb_bands(
      {.opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
       .surface = surface,
       .metric = {.nnmet = 6, .met = met},
       .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
       .nsurf = nsurf,
       .fxsurf = fxsurf,
       .medge = *medge,
       .nedge = nedge,
       .inpoed = inpoed,
       .ledge = ledge,
       .ledg1 = ledg1,
       .npedg = npedg});
}

}  // extern "C"
