#include "core/kernel/layers/boundary_layer/layer_generator.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/boundary_layer/layer_growth.h"
#include "core/kernel/layers/boundary_layer/layer_rules.h"
#include "core/kernel/layers/layer_adaptation/layer_adaptation.h"
#include "core/kernel/layers/layer_body/body_state.h"
#include "core/kernel/layers/layer_body/layer_body.h"
#include "core/kernel/layers/layer_dumps/layer_dumps.h"
#include "core/kernel/layers/layer_insertion/layer_detail.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "core/kernel/layers/normal_links/column_report.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/meshdb/tet_verdict.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/swap/sweep_detail.h"

namespace {

using dravik::detail::say;
namespace ly = dravik::layer;

constexpr int kLayerTimer = 93;
constexpr int kPrismTimer = 94;
constexpr int kGenNoLayerKind = 10;
using dravik::detail::kThinLayerTetShare;
// The swap kernel's option block, cavity, its boundary faces and statistics.
constexpr int kSwapOptions = 500;
constexpr int kSwapCavity = 5000;
constexpr int kSwapFaces = 1000;
constexpr int kSwapStats = 10;

// A diagnostic file that was asked for and could not be written ends the run (the writer has
// named it).
void require_written(bool written) {
  if (!written) dravik::raise_exit(DRAVIK_EXIT_IO);
}

void layer_switch(int value, const char* on, const char* off) {
  say(value == 1 ? on : off).write();
}

// Broken vertex-to-boundary links are reported, not repaired.
void check_links(const char* sub, int npoin, int nboun, int nconi, const int* lpoib,
                 const int* bconi) {
  for (int ip = 1; ip <= npoin; ++ip)
    if (lpoib[ip - 1] > nboun)
      (say("  ## ERROR ") << sub << " CHKLIN " << ip << lpoib[ip - 1] << nboun).write();
  for (int ip = 1; ip <= npoin; ++ip) {
    const int ib = lpoib[ip - 1];
    if (ib > 0 && ib <= nboun && bconi[nconi * (ib - 1)] != ip) {
      (say("  ## ERROR: ") << sub << " CHKLIN: IP " << ip << " LPOIB " << ib).write();
      (say("  BCONI(1,LPOIB(IP)) = ") << bconi[nconi * (ib - 1)]).write();
    }
  }
}

void check_links(const dravik::detail::MeshView& v, const char* sub) {
  check_links(sub, *v.mesh.npoin, *v.mesh.nboun, v.mesh.nconi, v.bnd.lpoib, v.bnd.bconi);
}

void print_surfaces(const char* title, const int* blref, int nsurf, int role, bool wrap) {
  std::string line = title;
  int on_line = 0;
  for (int s = 1; s <= nsurf; ++s) {
    if (blref[s - 1] != role) continue;
    if (wrap && on_line == 10) {
      std::printf("%s\n", line.c_str());
      line = std::string(22, ' ');
      on_line = 0;
    }
    line += dravik::ffmt::I(s, 5);
    ++on_line;
  }
  std::printf("%s\n", line.c_str());
}

// A wall face beside a face whose surface plays the role asked for (another wall when role is
// the wall's own, then of another surface).
bool wall_beside(const dravik::detail::MeshView& v, const int* blref, int role_beside) {
  const auto bf = dravik::table(v.bnd.bface, v.mesh.nnode);
  const auto nb = dravik::table(v.bnd.fsufa, v.mesh.nnode);
  const int nface = *v.mesh.nface, nsurf = *v.lines.nsurf;
  auto role = [&](int f) {
    const int r = v.bnd.lfasu[f - 1];
    return r >= 1 && r <= nsurf ? blref[r - 1] : ly::kOtherSurface;
  };
  for (int f = 1; f <= nface; ++f) {
    if (bf(1, f) <= 0 || role(f) != ly::kLayerSurface) continue;
    for (int j = 1; j <= 3; ++j) {
      const int h = std::abs(nb(j, f));
      if (h < 1 || h > nface || bf(1, h) <= 0 || role(h) != role_beside) continue;
      if (role_beside != ly::kLayerSurface || v.bnd.lfasu[h - 1] != v.bnd.lfasu[f - 1]) return true;
    }
  }
  return false;
}

// A live tetrahedron of the free volume whose shape is sound but thinner than any sound column
// gives: the layers' own tetrahedra hold the interface faces and are not the free volume's.
bool thin_free_tetrahedron(const dravik::detail::MeshView& v, int ie) {
  namespace dd = dravik::detail;
  const auto im = dravik::table<4>(v.mesh.intmat);
  if (im(1, ie) <= 0 || dd::layer_colour(v.lines.tagvol, v.meas.coltet[ie - 1]) ||
      dd::tet_verdict(v.mesh.coord, im.col(ie)) != dd::TetVerdict::sound)
    return false;
  int iroff = 0;
  return dd::tet_share(v.mesh.coord, im.col(ie), &iroff) < kThinLayerTetShare;
}

// The thin tetrahedra of the free volume that the next layer reaches: one of their vertices is
// not on the interface, so the next layer's cavities take them as they take every free
// tetrahedron on the interface. Those whose four vertices are all on it stand where the columns
// of walls that meet squeeze each other, and no later layer reaches them. Flags per tetrahedron,
// or none when there is no such tetrahedron.
std::vector<unsigned char> thin_ones_the_next_layer_reaches(dravik::detail::MeshView& v) {
  const auto im = dravik::table<4>(v.mesh.intmat);
  const auto bf = dravik::table(v.layer.bfabo, v.mesh.nnode);
  std::vector<unsigned char> later;
  int& mark = *v.stamps.mark;
  bool marked = false;
  for (int ie = 1; ie <= *v.mesh.nelem; ++ie) {
    if (!thin_free_tetrahedron(v, ie)) continue;
    if (!marked) {
      ++mark;
      for (int f = 1; f <= *v.layer.nfabo; ++f)
        if (bf(1, f) > 0)
          for (int k = 1; k <= 3; ++k) v.stamps.pmark[bf(k, f) - 1] = mark;
      marked = true;
    }
    bool reached = false;
    for (int k = 1; k <= 4; ++k) reached = reached || v.stamps.pmark[im(k, ie) - 1] != mark;
    if (!reached) continue;
    if (later.empty()) later.assign(static_cast<size_t>(*v.mesh.nelem), 0);
    later[ie - 1] = 1;
  }
  return later;
}

// The thin tetrahedra a layer leaves, each re-meshed away by the swap kernel within its own
// colour: a tetrahedron of the free volume whose apex the interface has just reached is thin
// at that moment, and the volume around it has better shapes; no vertex is added and no layer
// tetrahedron or surface moves.
void swap_thin_tetrahedra(dravik::detail::MeshView& v) {
  namespace dd = dravik::detail;
  const auto im = dravik::table<4>(v.mesh.intmat);
  auto thin = [&](int ie) { return thin_free_tetrahedron(v, ie); };
  std::vector<int> list;
  for (int ie = 1; ie <= *v.mesh.nelem; ++ie)
    if (thin(ie)) list.push_back(ie);
  if (list.empty()) return;
  // The kernel compares its candidates with the qualities of the tetrahedra they replace.
  const int nnmet = 6, first = 1, icrit = 1;
  const double no_target = -1.0;
  int iroff = 0;
  qualtet(&v.mesh.ndimn, &v.mesh.nnode, &nnmet, v.mesh.npoin, v.mesh.nelem, &first, v.mesh.nelem,
          v.mesh.intmat, v.mesh.coord, v.metric.met, v.meas.velem, v.meas.qelem, v.meas.helem,
          &iroff, &icrit, &no_target);
  const int niopt = kSwapOptions;
  std::vector<int> iiopt(niopt), fxsurf(std::max(*v.lines.nsurf, 1), 1);
  std::vector<double> diopt(niopt);
  inssetopt(&niopt, iiopt.data(), diopt.data());
  // Each cavity stays in its colour and keeps every vertex: the layers and the interface stand.
  const int one = 1;
  insseticol(&niopt, iiopt.data(), diopt.data(), &one);
  inssetnorempts(&niopt, iiopt.data(), diopt.data(), &one);
  std::vector<int> elsup(kSwapCavity), elopt(kSwapCavity), fasup(kSwapFaces);
  dd::VolumeMesh mesh = v.mesh;
  mesh.mpoin = *v.mesh.npoin;
  mesh.mboun = *v.mesh.nboun;
  for (int ie : list) {
    if (!thin(ie)) continue;
    const int nele0 = *v.mesh.nelem;
    int nesup = 0, ierro = 0, imem = 0, istat[kSwapStats] = {};
    double rstat[kSwapStats] = {};
    dd::swap_cavity(
        {.izor = v.opt.izor, .niopt = niopt, .iiopt = iiopt.data(), .diopt = diopt.data()}, mesh,
        v.bnd, v.metric, v.meas, v.stamps, *v.lines.nsurf, fxsurf.data(), -1.0, ie,
        {.mesup = kSwapCavity,
         .nesup = &nesup,
         .elsup = elsup.data(),
         .mfsup = kSwapFaces,
         .fasup = fasup.data(),
         .meopt = kSwapCavity,
         .elopt = elopt.data(),
         .nstat = kSwapStats,
         .istat = istat,
         .rstat = rstat},
        &ierro, &imem);
    if (ierro != 0) continue;
    for (int e = nele0 + 1; e <= *v.mesh.nelem; ++e)
      if (im(1, e) > 0)
        for (int k = 1; k <= 4; ++k) v.stamps.base[im(k, e) - 1] = e;
  }
}

// Once a run: the layers in which the local size capped some columns at the thickness of the
// layer below them, which leaves the stack thinner than the heights asked for.
void report_capped_layers(const dravik::detail::CappedSteps* capped, int nlayer) {
  std::string layers;
  int columns = 0, capped_layers = 0;
  double thinnest = 0.0, thickest = 0.0;
  for (int k = 1; k <= nlayer; ++k) {
    const dravik::detail::CappedSteps& c = capped[k - 1];
    if (c.columns == 0) continue;
    thinnest = columns == 0 ? c.thinnest : std::min(thinnest, c.thinnest);
    thickest = columns == 0 ? c.thickest : std::max(thickest, c.thickest);
    columns += c.columns;
    ++capped_layers;
    if (k > 1 && capped[k - 2].columns > 0) {
      if (k == nlayer || capped[k].columns == 0) layers += "-" + std::to_string(k);
      continue;
    }
    layers += (layers.empty() ? "" : ", ") + std::to_string(k);
  }
  if (columns == 0) return;
  char low[32], high[32];
  std::snprintf(low, sizeof low, "%.4g", thinnest);
  std::snprintf(high, sizeof high, "%.4g", thickest);
  const std::string range = std::string(low) == high ? low : std::string(low) + " TO " + high;
  const std::string line =
      std::string("  ## WARNING: KR_BLPRISM: THE LOCAL MESH SIZE CAPS BOUNDARY LAYER") +
      (capped_layers > 1 ? "S " : " ") + layers + ": " + std::to_string(columns) +
      " COLUMN STEPS KEEP THE THICKNESS OF THE LAYER BELOW THEM (" + range +
      ") IN PLACE OF THE HEIGHT ASKED; THE LAYERS ARE THINNER THAN -bl-initial-spacing AND "
      "-bl-grow-factor GIVE THERE ";
  // Where the run's warnings go, once (a log given takes standard error too).
  std::fflush(stdout);
  say(line.c_str()).write(stderr);
}

// Per number of layers, the wall vertices whose column reached it (up to `asked`): a column
// climbs from its wall vertex through the points each grew from, while they stand in the mesh.
// Points the interface work removed end their column below them.
std::vector<long> wall_column_heights(const dravik::detail::MeshView& v, const int* blref,
                                      const int* blprv, const int* merged, int asked) {
  const auto im = dravik::table<4>(v.mesh.intmat);
  const auto bf = dravik::table(v.bnd.bface, v.mesh.nnode);
  const int npoin = *v.mesh.npoin;
  std::vector<char> live(static_cast<size_t>(npoin) + 1, 0);
  for (int e = 1; e <= *v.mesh.nelem; ++e)
    if (im(1, e) > 0)
      for (int k = 1; k <= 4; ++k) live[im(k, e)] = 1;
  // -1 off the walls, else the layers reached.
  std::vector<int> height(static_cast<size_t>(npoin) + 1, -1);
  for (int f = 1; f <= *v.mesh.nface; ++f) {
    const int r = v.bnd.lfasu[f - 1];
    if (bf(1, f) <= 0 || r < 1 || r > *v.lines.nsurf || blref[r - 1] != ly::kLayerSurface) continue;
    for (int k = 1; k <= 3; ++k) height[bf(k, f)] = 0;
  }
  // The wall vertex under q and the steps down to it (0 when q stands on none).
  auto foot = [&](int q, int* level) {
    int at = q, steps = 0;
    while (steps <= asked && blprv[at - 1] >= 1 && live[blprv[at - 1]] && height[at] < 0) {
      at = blprv[at - 1];
      ++steps;
    }
    *level = steps;
    return at != q && height[at] >= 0 ? at : 0;
  };
  for (int q = 1; q <= npoin; ++q) {
    if (!live[q] || height[q] >= 0 || blprv[q - 1] < 1) continue;
    int steps = 0;
    const int w = foot(q, &steps);
    if (w != 0) height[w] = std::max(height[w], std::min(steps, asked));
  }
  // A point merged into a neighbour's of its level leaves its wall vertex the layers that
  // neighbour's column carries: in the final mesh they stand above that vertex.
  std::vector<int> own(height);
  for (int q = 1; q <= npoin && merged != nullptr; ++q) {
    if (live[q] || merged[q - 1] < 1 || blprv[q - 1] < 1) continue;
    int u = merged[q - 1];
    for (int hop = 0; hop <= asked && u >= 1 && u <= npoin && !live[u]; ++hop) u = merged[u - 1];
    if (u < 1 || u > npoin || !live[u]) continue;
    int lq = 0, lu = 0;
    const int wq = foot(q, &lq), wu = foot(u, &lu);
    if (wq == 0 || wu == 0 || lq != lu) continue;
    const int b = blprv[q - 1];
    const double* xb = v.mesh.coord + 3 * (b - 1);
    const double* xq = v.mesh.coord + 3 * (q - 1);
    const double* xu = v.mesh.coord + 3 * (u - 1);
    double dq[3], du[3];
    for (int i = 0; i < 3; ++i) dq[i] = xq[i] - xb[i], du[i] = xu[i] - xb[i];
    double lq2 = 0, lu2 = 0, along = 0;
    for (int i = 0; i < 3; ++i) lq2 += dq[i] * dq[i], lu2 += du[i] * du[i], along += dq[i] * du[i];
    // In line (within 60 degrees) and as far (0.8 to 1.6 times) as the step it replaces: a
    // neighbour off to the side or above leaves no layer step over the wall vertex.
    if (along <= 0 || 4 * along * along < lq2 * lu2 || lu2 < 0.64 * lq2 || lu2 > 2.56 * lq2)
      continue;
    height[wq] = std::max(height[wq], own[wu]);
  }
  std::vector<long> reached(static_cast<size_t>(asked) + 1, 0);
  for (int q = 1; q <= npoin; ++q)
    if (height[q] >= 0 && live[q]) ++reached[height[q]];
  return reached;
}

// What would let layer ilay fit: above the first, stopping below this layer. At the first, a
// smaller first height only where the columns lacked the room to grow (room_short): a failed
// check or a thin tetrahedron there came at 0.002, 0.0002 and 0.00002 alike, and sending the
// user down that road led nowhere; nothing is advised then.
std::string layer_advice(int ilay, bool room_short) {
  if (ilay == 1) return room_short ? "; GIVE A SMALLER -bl-initial-spacing " : " ";
  return "; GIVE FEWER LAYERS (-bl-max-layer " + std::to_string(ilay - 1) +
         "), A SMALLER -bl-initial-spacing OR -bl-grow-factor ";
}

// One stage of the growth of layer ilay. The mesh the layers change passed the door: a
// topology fault or an operator failure raised in it is the layer's internal check failing,
// said so with what would help, after the check's own lines, as the run's reason; it ends the
// run as an operator failure. A full storage or a failed write keeps its own code.
template <class Stage>
void layer_stage(int ilay, Stage&& stage) {
  const int code = dravik::catch_exit(std::forward<Stage>(stage));
  if (code == 0) return;
  if (code == DRAVIK_EXIT_TOPOLOGY || code == DRAVIK_EXIT_ERROR) {
    std::printf("\n");
    (say("  ## ERROR: KR_BLPRISM: THE INSERTION OF BOUNDARY LAYER ")
     << ilay << (" FAILED AN INTERNAL CHECK" + layer_advice(ilay, false)).c_str())
        .write(stderr);
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  dravik::raise_exit(code);
}

}  // namespace

namespace dravik::detail {

void refuse_flat_layer(int ilay, int nelem, const int* intmat, const double* coord, bool walls_meet,
                       const unsigned char* later) {
  const auto im = dravik::table<4>(intmat);
  int nflat = 0, ninv = 0, nthin = 0;
  for (int ie = 1; ie <= nelem; ++ie) {
    const TetVerdict w = tet_verdict(coord, im.col(ie));
    nflat += w == TetVerdict::flat;
    ninv += w == TetVerdict::inverted;
    int iroff = 0;
    nthin += w == TetVerdict::sound && im(1, ie) > 0 && (later == nullptr || later[ie - 1] == 0) &&
             tet_share(coord, im.col(ie), &iroff) < kThinLayerTetShare;
  }
  if (nflat == 0 && ninv == 0 && nthin == 0) return;
  if (nflat == 0 && ninv == 0) {
    // Sound columns give far thicker tetrahedra. Where walls meet, their columns squeeze each
    // other at the edges and corners: the layer does not fit there.
    {  // the line's text is released before the exit
      auto line = say("  ## ERROR: KR_BLPRISM: BOUNDARY LAYER ");
      line << ilay;
      if (walls_meet)
        line << " DOES NOT FIT WHERE WALLS MEET (THEIR CORNERS AND EDGES):";
      else
        line << " LEFT";
      (line << nthin
            << (" TETRAHEDRA WITH SIX TIMES THE VOLUME BELOW 1.E-4 OF THE LONGEST EDGE CUBED" +
                layer_advice(ilay, false))
                   .c_str())
          .write(stderr);
    }
    raise_exit(DRAVIK_EXIT_ERROR);
  }
  (say("  ## ERROR: KR_BLPRISM: BOUNDARY LAYER ")
   << ilay << " LEFT " << nflat << " FLAT AND " << ninv << " INVERTED TETRAHEDRA ")
      .write(stderr);
  raise_exit(DRAVIK_EXIT_ERROR);
}

void reserve_layer_domains(int nlayer, int* ndomn, int mdomn, int* tagvol, int* reflay) {
  if (nlayer <= 0) {
    (say("  ## ERROR: BL_PRISM: INVALID NUMBER OF LAYERS ") << nlayer).write();
    say("  CORRECT YOUR DATA FILE OR CREATE .bl  FILE ").write();
    raise_exit(DRAVIK_EXIT_IO);
  }
  if (*ndomn + nlayer > mdomn) {
    (say("  ## ERROR: KR_BLPRISM: INCREASE MDOMN ") << mdomn << " NEEDED " << *ndomn + nlayer)
        .write();
    raise_exit(DRAVIK_EXIT_MEMORY);
  }
  for (int k = 1; k <= nlayer; ++k) {
    reflay[k - 1] = *ndomn + k;
    tagvol[*ndomn + k - 1] = 2;
  }
  *ndomn += nlayer;
}

void insert_layer(MeshView& v, const LinesSurfaces& lines, const LayerGrowth& g,
                  const LayerInsertion& s, bool* room) {
  const ly::LayerArrays& la = g.la;
  const unsigned long shortages = room_shortages();
  blsetbase(&v.mesh.nnode, v.lines.ndomn, v.lines.tagvol, v.mesh.nboun, v.mesh.npoin, v.mesh.nelem,
            v.mesh.nface, v.mesh.intmat, v.mesh.esuel, v.meas.coltet, v.bnd.bface, v.bnd.lpoib,
            v.stamps.base, la.fbase);
  const int diag = g.verbosity >= 2 ? 1 : 0;
  for (int kind : {2, 0, 1, 0}) {
    int npnor = 0;
    kr_norlist(&kind, &la.mldat, v.mesh.npoin, la.nplay, la.bldat, &la.nlcob, la.nlnor, la.blcob,
               &npnor, v.edges.ledg2, &diag);
    if (kind == 2 && g.verbosity >= 2) (ffmt::List() << npnor << " merged-normals ").write();
    grow_layer_normals(v, g, npnor, v.edges.ledg2);
  }
  // A layer most of whose columns could not grow does not fit where it was asked for: the
  // passes after it would work on a layer that is not there.
  const auto im = dravik::table<4>(v.mesh.intmat);
  int columns = 0, placed = 0, dropped = 0;
  for (int inor = 1; inor <= *la.nlnor; ++inor) {
    const int ip = la.normal(ly::kNormalBase, inor), q = la.normal(ly::kNormalNewVertex, inor);
    dropped += ip < 1;  // its point could not be made
    if (ip < 1 || q < 1) continue;
    ++columns;
    const int live = v.stamps.base[q - 1];
    placed += live != 0 && im(1, live) > 0;
  }
  // A column stopped short of another boundary has no room for this layer either.
  columns += s.crowded;
  // Columns refused because the mesh arrays were full: the memory the run was given is what
  // the user can change, beside the layers; a layer that lost columns to it is not grown.
  const bool out_of_room = room_shortages() > shortages && placed < columns;
  if (2 * placed < columns || out_of_room) {
    // What would let the columns grow: at the first layer only a smaller first height; above
    // it, stopping below this layer too.
    const int ilay = *g.ilayer;
    {  // the line's text is released before the exit
      auto line = say("  ## ERROR: KR_BLPRISM: BOUNDARY LAYER ");
      line << ilay << " DOES NOT FIT: " << columns - placed << " OF " << columns;
      // Columns that meet the boundary or each other grow with a lower step.
      if (!out_of_room)
        (line << (" COLUMNS CANNOT GROW" + layer_advice(ilay, true)).c_str()).write(stderr);
    }
    if (out_of_room) {
      const std::string fewer =
          ilay > 1 ? " OR FEWER LAYERS (-bl-max-layer " + std::to_string(ilay - 1) + ")" : "";
      std::fflush(stdout);
      std::fprintf(stderr,
                   "  ## ERROR: KR_BLPRISM: BOUNDARY LAYER %d DOES NOT FIT IN THE MEMORY OF THE "
                   "RUN: GIVE MORE (-imem)%s \n",
                   ilay, fewer.c_str());
      raise_exit(DRAVIK_EXIT_MEMORY);
    }
    if (room == nullptr) raise_exit(DRAVIK_EXIT_ERROR);
    *room = false;
    return;
  }
  // Wall vertices without a column are said once, at the wall.
  if (*g.ilayer == 1 && columns - placed + dropped > 0) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## WARNING: KR_BLPRISM: %d OF %d WALL VERTICES GROW NO LAYER: THEIR FIRST "
                 "POINT COULD NOT BE PLACED \n",
                 columns - placed + dropped, columns + dropped);
  }
  const int* io = v.opt.iopt;
  if (layer_dumps_wanted(io)) {
    const std::string name = layer_dump(g.folder, "before-optim.meshb");
    require_written(name.empty() ||
                    zmfwrtmshgeo3col(v.opt.izor, name.c_str(), &v.mesh.ndimn, v.mesh.npoin,
                                     v.mesh.nelem, v.mesh.nface, v.mesh.coord, v.bnd.lpoib,
                                     v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa,
                                     v.bnd.lfasu, v.mesh.nboun, v.bnd.bconi, v.bnd.bconr,
                                     v.meas.colpoi, v.meas.coltet,
                                     static_cast<int>(name.size())) == 0);
  }
  // The interface optimisation hands the sizes on by address.
  VolumeMesh m = v.mesh;
  Metric metric = v.metric;
  if (io[DRAVIK_IOPT_BL_OPTIMISE_INTERFACE - 1] == 1)
    optimise_layer_interface(v.opt.izor, m, v.bnd, lines, v.layer, metric, v.meas, v.stamps,
                             v.edges, g, v.work.dispw, *v.back, *v.bkm, s.disbk);
  if (io[DRAVIK_IOPT_BL_SWAP - 1] == 1)
    swap_layer_levels(v.opt.izor, v.mesh, v.bnd, lines, v.layer, v.metric, v.meas, v.stamps,
                      v.edges.ledg1, g);
  layer_statistics({v.opt.iopt,     v.mesh.nnode,  *v.mesh.npoin,  *v.mesh.nelem, v.mesh.coord,
                    v.mesh.intmat,  v.meas.helem,  *v.layer.nfabo, v.layer.bfabo, v.layer.fsubo,
                    v.stamps.fmark, v.stamps.mark, g.reflay,       *g.ilayer,     la.mldat,
                    la.bldat,       la.bllnk,      v.meas.colpoi,  v.meas.coltet, g.folder});
}

void grow_prism_layers(MeshView& v, const LinesSurfaces& lines, PrismState& p) {
  // Every layer routine reads the flags set here through the layer state, never the view's
  // surface table.
  p.g.blref = p.blref;
  ly::LayerArrays& la = p.g.la;
  std::vector<int> merged(static_cast<size_t>(v.mesh.mpoin), 0);
  la.merged = merged.data();
  const int* io = v.opt.iopt;
  int timer = kPrismTimer, layer_timer = kLayerTimer, mode = 0;
  finittime(&timer);
  fchrono(&mode, &timer);
  mode = 1;
  fchrono(&mode, &timer);
  int nlayer = p.nlayer;
  double sizlay[ly::kMaxLayers] = {};
  getlaysiz(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &nlayer, sizlay);
  if (*v.lines.nsurf > ly::kSurfaceSlots) {
    (say("  ## ERROR: KR_BLPRISM: INCREASE MREF ") << ly::kSurfaceSlots).write();
    (say("  NEEDED ") << *v.lines.nsurf).write();
    raise_exit(DRAVIK_EXIT_MEMORY);
  }
  auto bs = dravik::table<4>(v.lines.bsurf);
  for (int s = 1; s <= *v.lines.nsurf; ++s) {
    if (bs(1, s) != kGenNoLayerKind && bs(3, s) > 0)
      p.blref[s - 1] = ly::kLayerSurface;
    else
      p.blref[s - 1] = bs(3, s) == -1 ? ly::kSymmetrySurface : ly::kOtherSurface;
  }
  const bool walls_meet = wall_beside(v, p.blref, ly::kLayerSurface);
  // The layer road's progress from verbosity 2; at 1 a line per layer.
  const bool report = p.g.verbosity >= 2;
  if (report) {
    print_surfaces("        BL surfaces : ", p.blref, *v.lines.nsurf, ly::kLayerSurface, true);
    print_surfaces("        BL imprints : ", p.blref, *v.lines.nsurf, ly::kSymmetrySurface, false);
    layer_switch(io[DRAVIK_IOPT_BL_OPTIMISE_INTERFACE - 1],
                 "        BL tangential optimization  : on ",
                 "        BL tangential optimization  : off ");
    layer_switch(io[DRAVIK_IOPT_BL_SWAP - 1], "        BL layer swapping           : on ",
                 "        BL layer swapping           : off ");
    layer_switch(io[DRAVIK_IOPT_BL_FREEZE - 1], "        BL freeze layers            : on ",
                 "        BL freeze layers            : off ");
    layer_switch(io[DRAVIK_IOPT_BL_UPDATE_NORMAL - 1], "        BL update normals           : on ",
                 "        BL update normals           : off  ");
  }

  int ilay = 1, nedge = 0, mldat = la.mldat, nnmet = 6;
  // The body routines take the sizes by writable address.
  int ndimn = v.mesh.ndimn, nnode = v.mesh.nnode;
  *p.g.ilayer = ilay;
  prepare_layer_body(v, la, {&nedge, nlayer, sizlay, ilay, p.g.blref});
  kr_blsrcmetsurf(&ndimn, &nnode, &nnmet, v.mesh.npoin, v.layer.nfabo, v.mesh.coord, v.layer.bfabo,
                  v.stamps.mark, v.stamps.pmark, p.metfd);
  std::vector<double> disbk(static_cast<size_t>(*v.bkm->npobk > 0 ? *v.bkm->npobk : 1), 0.0);
  std::vector<int> facbk(disbk.size(), 0);
  auto bo = dravik::table(v.layer.bfabo, v.mesh.nnode);
  for (int i = 1; i <= *v.layer.nfabo; ++i) {
    gnorfa(v.mesh.npoin, v.mesh.coord, &bo(1, i), la.rface + 3 * (i - 1));
    v.edges.ledg2[i - 1] = 1;
  }
  const double dsmax = -1.0;
  impdistfabo(&v.mesh.ndimn, &v.mesh.nnode, v.bkm->npobk, v.bkm->nelbk, v.bkm->nfabk, v.bkm->coobk,
              v.bkm->intbk, v.bkm->esubk, v.bkm->bfabk, v.bkm->fsubk, v.bkm->lfabk, v.mesh.npoin,
              v.layer.nfabo, v.mesh.coord, v.bkm->gerbk, v.layer.bfabo, v.layer.fsubo, la.rface,
              v.edges.ledg2, v.stamps.mark, v.stamps.fmark, &dsmax, disbk.data(), facbk.data(),
              &v.edges.medge, v.edges.inpoed, v.edges.ledge, v.edges.ledg1);
  const bool dumps = layer_dumps_wanted(io);
  const char* folder = p.g.folder;
  const int one = 1;
  if (dumps) {
    const std::string mesh = layer_dump(folder, "dist.meshb"),
                      sol = layer_dump(folder, "dist.solb");
    const int no_boundary = 0;
    require_written(mesh.empty() ||
                    zmfwrtmshgeo(nullptr, mesh.c_str(), &v.mesh.ndimn, v.bkm->npobk, v.bkm->nelbk,
                                 v.bkm->nfabk, v.bkm->coobk, v.bkm->intbk, v.bkm->esubk,
                                 v.bkm->bfabk, v.bkm->fsubk, v.bkm->lfabk, &no_boundary,
                                 v.bnd.bconi, v.bnd.bconr, static_cast<int>(mesh.size())) == 0);
    require_written(sol.empty() || zmfwrtsol(sol.c_str(), &v.mesh.ndimn, &one, v.bkm->npobk,
                                             disbk.data(), static_cast<int>(sol.size())) == 0);
  }

  mode = 0;
  fchrono(&mode, &layer_timer);
  int irefnew = 0, ierro = 0, imem = 0;
  double hmin = 0.0;
  CappedSteps capped[ly::kMaxLayers] = {};
  int crowded = 0;
  int waiting = 0;  // the layer whose thin tetrahedra wait for the next one
  for (ilay = 1; ilay <= nlayer; ++ilay) {
    *p.g.ilayer = ilay;
    if (report) {
      say("-----------------------").write();
      (say("--- (V) Layer ") << ilay).write();
      say("-----------------------").write();
    }
    if (*v.layer.nfabo == 0) break;
    if (report) say("--- (V) Calling kr_blbody").write();
    layer_stage(ilay, [&] {
      build_body_normals(v, la, {&nedge, nlayer, sizlay, ilay, p.g.blref});
    });
    // No wall point can grow: the body normals said why.
    if (ilay == 1 && *la.nplay > 0 && *la.nlnor == 0) raise_exit(DRAVIK_EXIT_ERROR);
    if (io[DRAVIK_IOPT_BL_NORMAL_SMOOTHING - 1] == 1)
      smooth_layer_normals(v.mesh, v.bnd, v.stamps, v.layer,
                           {.mldat = la.mldat,
                            .nplay = la.nplay,
                            .bldat = la.bldat,
                            .lopen = la.lopen,
                            .lclose = la.lclose,
                            .bllnk = la.bllnk,
                            .nlcob = la.nlcob,
                            .mlnor = la.mlnor,
                            .nlnor = la.nlnor,
                            .blnor = la.blnor,
                            .blcob = la.blcob,
                            .lfabo = la.lfabo,
                            .rfabo = la.rface,
                            .verbosity = p.g.verbosity},
                           v.lines, p.g.blref, v.work.vpoin, v.edges.ledg1, v.edges.ledg2);
    // A step along a ridge point's leaning normal stands lower above the faces it leans on: the
    // height factor keeps the layer its height there, taken on the normals as they will grow.
    kr_cornorsiz(&ndimn, &nnode, v.mesh.npoin, v.layer.nfabo, &nedge, v.mesh.coord, v.layer.bfabo,
                 v.layer.fsubo, la.esufa, la.rface, la.lfabo, v.stamps.mark, v.stamps.pmark,
                 v.stamps.fmark, v.edges.inpoed, v.edges.ledge, &mldat, la.nplay, la.nlnor,
                 la.bldat, la.bllnk, la.blnor, la.blsiz, la.blfac);
    if (ilay == 1)
      for (int ipl = 1; ipl <= *la.nplay; ++ipl) {
        const int ip = la.point(ly::kPointVertex, ipl), inor = la.point(ly::kPointFirstNormal, ipl);
        v.work.dispw[ip - 1] = 0.0;
        if (inor >= 1)
          for (int i = 0; i < 3; ++i) p.g.bldno[3 * (ip - 1) + i] = la.direction(inor)[i];
      }
    if (dumps) {
      const std::string body = layer_dump(folder, "intsurf-ini.meshb"),
                        dist = layer_dump(folder, "intsurf-ini.solb"),
                        normals = layer_dump(folder, "intsurfnor.meshb");
      require_written(body.empty() ||
                      zmfwrtmshblsurfref(body.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.layer.nfabo,
                                         v.mesh.coord, v.meas.colpoi, p.g.bldno, v.stamps.mark,
                                         v.stamps.pmark, v.layer.bfabo, la.lfabo,
                                         static_cast<int>(body.size())) == 0);
      require_written(dist.empty() || zmfwrtsol(dist.c_str(), &v.mesh.ndimn, &one, v.mesh.npoin,
                                                v.work.dispw, static_cast<int>(dist.size())) == 0);
      // The normals in use: entries past nlnor hold nothing.
      require_written(normals.empty() ||
                      zmfwrtblnorbodyfull(normals.c_str(), &v.mesh.ndimn, v.mesh.npoin,
                                          v.layer.nfabo, v.mesh.coord, v.meas.colpoi, v.layer.bfabo,
                                          la.lfabo, la.nplay, la.bldat, la.nlnor, la.blsiz,
                                          la.blfac, la.blnor, la.blcob, &nedge, v.edges.inpoed,
                                          v.edges.ledge, static_cast<int>(normals.size())) == 0);
    }
    if (report) say("--- (V) Calling extrudelay").write();
    const int npoi0 = *v.mesh.npoin, crowded0 = crowded;
    check_links(v, "EXTRUDELAY");
    ExtrusionStep step;
    step.la = la;
    step.nlayer = nlayer;
    step.ilayer = ilay;
    step.nedge = nedge;
    step.sizlay = sizlay;
    step.disbk = disbk.data();
    step.irefnew = &irefnew;
    step.ierro = &ierro;
    step.imem = &imem;
    step.folder = folder;
    step.blref = p.g.blref;
    step.capped = &capped[ilay - 1];
    step.crowded = &crowded;
    layer_stage(ilay, [&] { extrude_layer(v, step); });
    // A partial layer is not inserted: a full mesh ends the run.
    if (imem != 0) {
      say("  ## ERROR: KR_BLPRISM: LAYER EXTRUSION OUT OF MEMORY ").write();
      raise_exit(DRAVIK_EXIT_MEMORY);
    }
    if (dumps) {
      const std::string name = layer_dump(folder, "intsurf." + std::to_string(ilay) + ".meshb");
      require_written(name.empty() ||
                      zmfwrtblnorbody(name.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.layer.nfabo,
                                      v.mesh.coord, v.meas.colpoi, v.layer.bfabo, la.nplay,
                                      la.bldat, la.nlnor, la.blsiz, la.blfac, la.blnor, la.blcob,
                                      &nedge, v.edges.inpoed, v.edges.ledge,
                                      static_cast<int>(name.size())) == 0);
    }
    // A layer no column of which has room is said not to fit, as one whose columns cannot be
    // placed.
    if (*v.mesh.npoin == npoi0 && crowded == crowded0) break;
    if (io[DRAVIK_IOPT_BL_ANGLE_FREEZE - 1] == 1)
      freeze_sharp_edges(&v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.coord, v.layer.nfabo,
                         v.layer.bfabo, v.layer.fsubo, la.rface, &mldat, la.bldat, la.bllnk,
                         la.blnxt);
    if (report) say("--- (V) Calling kr_dolayer").write();
    check_links(v, "DOLAYER");
    LayerInsertion s;
    s.nlayer = &nlayer;
    s.sizlay = sizlay;
    s.irefnew = &irefnew;
    s.hmin = &hmin;
    s.disbk = disbk.data();
    s.crowded = crowded - crowded0;
    bool room = true;
    std::vector<unsigned char> later;
    layer_stage(ilay, [&] {
      insert_layer(v, lines, p.g, s, &room);
      if (!room) return;
      // What the layer's own passes left thin in the free volume is swapped away first: only
      // what stays ends the run.
      swap_thin_tetrahedra(v);
      // Thin ones the next layer reaches wait for it, once: after the last layer nothing reaches
      // them, and thin ones left again by the layer that reached them stay.
      if (ilay < nlayer && waiting == 0) later = thin_ones_the_next_layer_reaches(v);
    });
    // Said in its own line: no interface fault to add to it.
    if (!room) raise_exit(DRAVIK_EXIT_ERROR);
    refuse_flat_layer(ilay, *v.mesh.nelem, v.mesh.intmat, v.mesh.coord, walls_meet,
                      later.empty() ? nullptr : later.data());
    waiting = later.empty() ? 0 : ilay;
    if (p.g.verbosity >= 1)
      (say("  -- boundary layer ") << ilay << " : " << *v.mesh.npoin - npoi0 << " points ").write();
    if (dumps) {
      const std::string mesh = layer_dump(folder, "layer.meshb"),
                        met = layer_dump(folder, "layer.solb");
      require_written(mesh.empty() ||
                      zmfwrtmshgeo2col(v.opt.izor, mesh.c_str(), &v.mesh.ndimn, v.mesh.npoin,
                                       v.mesh.nelem, v.mesh.nface, v.mesh.coord, v.bnd.lpoib,
                                       v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa,
                                       v.bnd.lfasu, v.mesh.nboun, v.bnd.bconi, v.bnd.bconr,
                                       v.meas.colpoi, v.meas.coltet,
                                       static_cast<int>(mesh.size())) == 0);
      require_written(met.empty() || zmfwrtmet(met.c_str(), &v.mesh.ndimn, v.mesh.npoin,
                                               v.metric.met, static_cast<int>(met.size())) == 0);
    }
  }
  // The loop stopped before a layer reached what the one below left thin.
  if (waiting != 0) {
    layer_stage(waiting, [&] { swap_thin_tetrahedra(v); });
    refuse_flat_layer(waiting, *v.mesh.nelem, v.mesh.intmat, v.mesh.coord, walls_meet);
  }
  if (p.g.verbosity >= 1) report_capped_layers(capped, std::min(nlayer, ly::kMaxLayers));
  const std::string short_columns = ly::short_columns_line(
      "KR_BLPRISM", wall_column_heights(v, p.g.blref, la.blprv, la.merged, p.nlayer), p.nlayer);
  la.merged = nullptr;
  if (!short_columns.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", short_columns.c_str());
  }
  if (crowded > 0) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## WARNING: KR_BLPRISM: %d COLUMN STEPS STOP SHORT OF ANOTHER BOUNDARY: NO "
                 "ROOM FOR THE LAYER AND HALF AS MUCH AGAIN BEFORE IT \n",
                 crowded);
  }
  mode = 2;
  fchrono(&mode, &layer_timer);
  fchrono(&mode, &timer);
  if (report) {
    std::printf("\n");
    say("  cpu time for prismatic layer creation/optimization ").write();
    std::fflush(stdout);
    fprinttime(&timer);
  }
}

}  // namespace dravik::detail

extern "C" {

void checklink(const char* sub, const int* npoin, const int* nboun, const int* nconi,
               const int* lpoib, const int* bconi, const int* /*blnxt*/, int sub_len) {
  const std::string name(sub, static_cast<size_t>(std::max(sub_len, 0)));
  check_links(name.c_str(), *npoin, *nboun, *nconi, lpoib, bconi);
}

void kr_dolayer(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun,
                int* npini, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* esufa, int* bconi,
                double* bconr, int* nsurf, int* bsurf, int* blref, int* irefnew, int* ndomn,
                int* tagvol, int* lpoib, int* base, int* fbase, int* lpoin, int* pmark, int* tmark,
                int* fmark, int* mark, double* field, double* met, double* velem, double* helem,
                double* qelem, double* aface, double* qface, const int* mfabo, int* nfabo,
                int* bfabo, int* fsubo, int* lfabo, int* bfnor, double* dispw, int* facwp,
                double* bldno, double* hessf, double* /*metfd*/, int* nlayer, double* sizlay,
                int* reflay, int* ilayer, double* hmin, int* mldat, int* nlcob, int* mplay,
                int* mlnor, int* mpris, int* nplay, int* nlnor, int* npris, int* bldat, int* bllnk,
                double* blnor, int* blcob, int* blpris, int* blnxt, int* blprv, double* blsiz,
                double* blfac, double* rface, int* colpoi, int* coltet, int* colfac, double* vpoin,
                double* vpoi1, int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
                int* ledg3, double* vedge, double* vedg1, double* mettmp, int* iback, int* npoib,
                int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb, int* bfacb,
                int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed,
                int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
                int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb,
                int* npoci, int* npocr, int* nocta, int* locta, double* rocta, double* comin,
                double* cosca, double* ocbox, int* npobk, int* nelbk, int* nfabk, double* coobk,
                double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                int* lfabk, double* rfabk, double* disbk, int* marbk, int* tmrbk, int* fmrbk) {
  const dravik::detail::ReadOnly<dravik::detail::BackgroundSurface> back_ =
      dravik::detail::background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr,
                                         bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed,
                                         lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
                                         nnodh, nnoeh, inpohb, bhacb);
  dravik::detail::BackgroundOctree octree_{.npoci = npoci,
                                           .npocr = npocr,
                                           .nocta = nocta,
                                           .locta = locta,
                                           .rocta = rocta,
                                           .comin = comin,
                                           .cosca = cosca,
                                           .ocbox = ocbox};
  const dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm_ =
      dravik::detail::background_mesh(npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr,
                                      nullptr, metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk,
                                      rfabk, marbk, tmrbk, fmrbk, nullptr);
  const dravik::detail::LinesSurfaces lines{
      .nsurf = nsurf, .bsurf = bsurf, .ndomn = ndomn, .tagvol = tagvol};
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
      .lines = lines,
      .metric = {.nnmet = *nnmet, .met = met, .hessf = hessf, .mettmp = mettmp},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .ledg3 = ledg3,
                .vedge = vedge,
                .vedg1 = vedg1},
      .work = {.vpoin = vpoin, .vpoi1 = vpoi1, .dispw = dispw, .facwp = facwp},
      .layer = {.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo},
      .sol = {.field = field},
      .back = &back_,
      .octree = &octree_,
      .bkm = &bkm_};
  dravik::detail::LayerGrowth g = dravik::detail::layer_growth_of(
      mldat, nlcob, mplay, mlnor, mpris, nplay, nlnor, npris, bldat, bllnk, blnor, blcob, blpris,
      blnxt, blprv, blsiz, blfac, rface, fbase, esufa, bfnor, colfac, lfabo, mfabo, reflay, ilayer,
      bldno, blref);
  g.verbosity = iopt[DRAVIK_IOPT_VERBOSITY - 1];
  dravik::detail::LayerInsertion s;
  s.nlayer = nlayer;
  s.sizlay = sizlay;
  s.irefnew = irefnew;
  s.hmin = hmin;
  s.disbk = disbk;
  *npini = *npoin;
  dravik::run_entry([&] { dravik::detail::insert_layer(v, lines, g, s); });
}

void kr_blprism(
    int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi,
    int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun, int* npoin, int* nelem,
    int* nface, int* nboun, int* /*npoi0*/, int* /*nele0*/, int* /*nfac0*/, int* /*nbou0*/,
    int* /*npoi1*/, int* /*nele1*/, int* /*nfac1*/, int* /*nbou1*/, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* esufa, int* bconi, double* bconr,
    int* npoli, int* nstol, int* nline, int* nstos, int* nsurf, int* mdomn, int* ndomn, int* llin1,
    int* llin2, int* lsur1, int* lsur2, int* bsurf, int* tagvol, int* blref, int* /*irefnew*/,
    int* lpoib, int* base, int* fbase, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
    double* field, double* met, double* velem, double* helem, double* qelem, double* aface,
    double* qface, int* nfabo, int* bfabo, int* fsubo, int* bfnor, int* lfabo, int* lfold,
    int* lfmid, double* dispw, int* facwp, double* bldno, double* hessf, double* metfd, int* mldat,
    int* nlcob, int* mplay, int* mlnor, int* mpris, int* nplay, int* nlnor, int* npris, int* bldat,
    int* lopen, int* lclose, double* blsim, double* blnor, int* blcob, int* blpris, int* bllnk,
    int* blnxt, int* blprv, double* blsiz, double* blfac, double* rface, int* colpoi, int* coltet,
    int* colfac, double* vpoin, double* vpoi1, int* medge, int* inpoed, int* ledge, int* ledg1,
    int* ledg2, int* ledg3, double* vedge, double* vedg1, double* mettmp, int* iback, int* npoib,
    int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb, int* bfacb, int* lfasb,
    int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb,
    int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb,
    int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci, int* npocr, int* nocta, int* locta,
    double* rocta, double* comin, double* cosca, double* ocbox, int* npobk, int* nelbk, int* nfabk,
    double* coobk, double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
    int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk) {
  const dravik::detail::ReadOnly<dravik::detail::BackgroundSurface> back_ =
      dravik::detail::background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr,
                                         bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed,
                                         lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
                                         nnodh, nnoeh, inpohb, bhacb);
  dravik::detail::BackgroundOctree octree_{.npoci = npoci,
                                           .npocr = npocr,
                                           .nocta = nocta,
                                           .locta = locta,
                                           .rocta = rocta,
                                           .comin = comin,
                                           .cosca = cosca,
                                           .ocbox = ocbox};
  const dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm_ =
      dravik::detail::background_mesh(npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr,
                                      nullptr, metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk,
                                      rfabk, marbk, tmrbk, fmrbk, nullptr);
  const dravik::detail::LinesSurfaces lines{.npoli = npoli,
                                            .nstol = nstol,
                                            .nline = nline,
                                            .nstos = nstos,
                                            .nsurf = nsurf,
                                            .llin1 = llin1,
                                            .llin2 = llin2,
                                            .lsur1 = lsur1,
                                            .lsur2 = lsur2,
                                            .bsurf = bsurf,
                                            .mdomn = *mdomn,
                                            .ndomn = ndomn,
                                            .tagvol = tagvol};
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
      .lines = lines,
      .metric = {.nnmet = *nnmet, .met = met, .hessf = hessf, .mettmp = mettmp},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .ledg3 = ledg3,
                .vedge = vedge,
                .vedg1 = vedg1},
      .work = {.vpoin = vpoin, .vpoi1 = vpoi1, .dispw = dispw, .facwp = facwp},
      .layer = {.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo},
      .sol = {.field = field, .gradf = bldno},
      .back = &back_,
      .octree = &octree_,
      .bkm = &bkm_};
  const int nlayer = iopt[DRAVIK_IOPT_BL_LAYERS - 1];
  // reflay and the layer heights hold kMaxLayers entries.
  if (nlayer > ly::kMaxLayers) {
    (say("  ## ERROR: KR_BLPRISM: INCREASE MLAYER ") << ly::kMaxLayers << " NEEDED " << nlayer)
        .write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  int reflay[ly::kMaxLayers] = {};
  dravik::detail::reserve_layer_domains(nlayer, ndomn, *mdomn, tagvol, reflay);
  dravik::detail::PrismState p;
  p.nlayer = nlayer;
  p.blref = blref;
  p.metfd = metfd;
  int ilayer = 0;
  p.g = dravik::detail::layer_growth_of(mldat, nlcob, mplay, mlnor, mpris, nplay, nlnor, npris,
                                        bldat, bllnk, blnor, blcob, blpris, blnxt, blprv, blsiz,
                                        blfac, rface, fbase, esufa, bfnor, colfac, lfabo, mface,
                                        reflay, &ilayer, bldno, blref);
  p.g.verbosity = iopt[DRAVIK_IOPT_VERBOSITY - 1];
  ly::LayerArrays& la = p.g.la;
  la.lopen = lopen;
  la.lclose = lclose;
  la.blsim = blsim;
  la.lfold = lfold;
  la.lfmid = lfmid;
  dravik::run_entry([&] { dravik::detail::grow_prism_layers(v, lines, p); });
}

}  // extern "C"
