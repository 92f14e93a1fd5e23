#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/boundary_layer/layer_growth.h"
#include "core/kernel/layers/boundary_layer/layer_rules.h"
#include "core/kernel/layers/layer_insertion/insertion_pass.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"

namespace {

namespace ff = dravik::ffmt;
using dravik::detail::say;
namespace ly = dravik::layer;

constexpr const char* kExtrudeStats = "stats-extrudelay.dat";
constexpr int kExtrudeFileVerbosity = 3;
constexpr int kFreshRef = 10000;
// Edges of this kind close a body opening: their ends' normals are counted for merging.
constexpr int kClosingEdge = ly::kEdgeClosing;
constexpr int kFaceEdge[3][2] = {{2, 3}, {3, 1}, {1, 2}};

struct ExtrusionCounts {
  int frzcol = 0, frzmet = 0, metsiz = 0, laysiz = 0, onlines = 0, onsurface = 0;
  int created = 0, onbdry = 0;
};

bool write_extrusion_line(const char* folder, int ilayer, const ExtrusionCounts& c) {
  const std::string name = dravik::detail::layer_dump(folder, kExtrudeStats);
  if (name.empty()) return true;
  FILE* out = std::fopen(name.c_str(), ilayer == 1 ? "w" : "a");
  if (out == nullptr) return false;
  std::string line;
  if (ilayer == 1) line = "#ilayer, created, onbdry, metsiz, laysiz, frzcol, frzmet\n";
  // Appended to the line, not prefixed to a temporary: GCC 12 at -O3 misreads the prefix's
  // insert as an overlapping copy (-Wrestrict).
  line += ' ';
  line += ff::I(ilayer, 6) + ", " + ff::I(c.created, 7) + ", " + ff::I(c.onbdry, 6) + ", " +
          ff::I(c.metsiz, 6) + ", " + ff::I(c.laysiz, 6) + ", " + ff::I(c.frzcol, 6) + ", " +
          ff::I(c.frzmet, 6) + "\n";
  const bool ok = std::fputs(line.c_str(), out) >= 0 && std::ferror(out) == 0;
  return std::fclose(out) == 0 && ok;
}

[[noreturn]] void bad_normal_size(int inor, double size, double factor) {
  say("  ## ERROR: EXTRUDELAY: NORMAL WITH WRONG SIZE ").write();
  (say("  NORMAL ") << inor).write();
  (say("  NORMAL SIZE ") << size << " NORMAL FACTOR " << factor).write();
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

[[noreturn]] void bad_normal_kind(int inor, int kind) {
  (say("  ## ERROR: EXTRUDELAY : UNKNOWN NORMAL BDRY CONDITION ") << kind).write();
  (say("  NORMAL ") << inor).write();
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

// Metric size along the unit direction d: 1 / sqrt(d^T M d).
double metric_size(const double* m, const double* d) {
  const double q = m[0] * d[0] * d[0] + m[3] * d[1] * d[1] + m[5] * d[2] * d[2] +
                   2.0 * (m[1] * d[0] * d[1] + m[2] * d[0] * d[2] + m[4] * d[1] * d[2]);
  return 1.0 / std::sqrt(q);
}

// A column grows only with room for its step and half as much again before a boundary: the
// point that far along it must lie in the mesh, or (a column sliding in a surface) in the plane of
// the boundary face it left through, up to a tenth of the step or the sag of a curved surface under
// that face (a twentieth of its longest edge). Without, its points would be pressed against a
// boundary it does not grow along: the other side of a narrow gap, the far face of a box round
// a hole.
constexpr double kRoomAhead = 1.5;
constexpr double kOnTheFace = 0.1;
constexpr double kFaceSag = 0.05;

bool room_ahead(const dravik::detail::MeshView& v, int ip, const double* d, double step) {
  const double* x = v.mesh.coord + 3 * (ip - 1);
  double probe[3];
  for (int i = 0; i < 3; ++i) probe[i] = x[i] + kRoomAhead * step * d[i];
  int germ = v.stamps.base[ip - 1], inear = 0, ibdry = 0, err = 0;
  if (germ < 1) return true;
  double bary[4];
  const dravik::detail::KeptWalkDraws kept;
  kr_search0(&v.mesh.ndimn, &v.mesh.nnode, &ip, probe, &germ, v.mesh.npoin, v.mesh.nelem,
             v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.stamps.tmark, v.stamps.mark, &inear, bary,
             &ibdry, &err);
  if (err == 0 || ibdry < 1 || ibdry > *v.mesh.nface) return true;
  const int* f = v.bnd.bface + v.mesh.nnode * (ibdry - 1);
  const double* a = v.mesh.coord + 3 * (f[0] - 1);
  const double* b = v.mesh.coord + 3 * (f[1] - 1);
  const double* c = v.mesh.coord + 3 * (f[2] - 1);
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                       u[0] * w[1] - u[1] * w[0]};
  const double area2 = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(area2 > 0)) return true;
  const double off = (probe[0] - a[0]) * n[0] + (probe[1] - a[1]) * n[1] + (probe[2] - a[2]) * n[2];
  const double edge2 =
      std::max({u[0] * u[0] + u[1] * u[1] + u[2] * u[2], w[0] * w[0] + w[1] * w[1] + w[2] * w[2],
                (u[0] - w[0]) * (u[0] - w[0]) + (u[1] - w[1]) * (u[1] - w[1]) +
                    (u[2] - w[2]) * (u[2] - w[2])});
  return std::fabs(off) / area2 <= std::max(kOnTheFace * step, kFaceSag * std::sqrt(edge2));
}

}  // namespace

namespace dravik::detail {

void extrude_layer(MeshView& v, const ExtrusionStep& s) {
  const ly::LayerArrays& la = s.la;
  const int* io = v.opt.iopt;
  const int npoin0 = *v.mesh.npoin, nboun0 = *v.mesh.nboun;
  ExtrusionCounts c;
  *s.irefnew = kFreshRef;
  const int zero = 0;
  ifilvc(v.mesh.npoin, v.edges.ledg1, &zero);
  blsetbase(&v.mesh.nnode, v.lines.ndomn, v.lines.tagvol, v.mesh.nboun, v.mesh.npoin, v.mesh.nelem,
            v.mesh.nface, v.mesh.intmat, v.mesh.esuel, v.meas.coltet, v.bnd.bface, v.bnd.lpoib,
            v.stamps.base, la.fbase);
  for (int ipl = 1; ipl <= *la.nplay; ++ipl) la.point(la.mldat, ipl) = 0;

  auto freeze = [&](int vtx, const char* why, int* count, const double* len) {
    const int ipl = la.bllnk[vtx - 1];
    if (ipl <= 0 || la.point(ly::kPointNormalCount, ipl) < 1) return;
    la.point(ly::kPointNormalCount, ipl) = -la.point(ly::kPointNormalCount, ipl);
    la.blnxt[vtx - 1] = 0;
    la.point(la.mldat, ipl) = 1;
    ff::List line;
    line << vtx << why;
    if (len != nullptr) line << *len;
    line.write();
    ++*count;
  };
  auto bo = dravik::table(v.layer.bfabo, v.mesh.nnode);
  const int colour_gap = io[DRAVIK_IOPT_BL_FREEZE - 1];
  if (colour_gap >= 1) {
    for (int f = 1; f <= *v.layer.nfabo; ++f) {
      if (bo(1, f) < 1) continue;
      for (const auto& e : kFaceEdge) {
        const int a = bo(e[0], f), b = bo(e[1], f);
        if (std::abs(v.meas.colpoi[a - 1] - v.meas.colpoi[b - 1]) < colour_gap) continue;
        freeze(a, " frozen (color diffentiation) ", &c.frzcol, nullptr);
        freeze(b, " frozen (color diffentiation) ", &c.frzcol, nullptr);
      }
    }
  }
  const int first_met = io[DRAVIK_IOPT_BL_METRIC_FREEZE - 1];
  if (first_met != 0 && s.ilayer >= first_met) {
    const int law = 1;
    for (int f = 1; f <= *v.layer.nfabo; ++f) {
      if (bo(1, f) < 1) continue;
      for (const auto& e : kFaceEdge) {
        const int a = bo(e[0], f), b = bo(e[1], f);
        const double len = getlenedg3(v.mesh.coord + 3 * (a - 1), v.metric.met + 6 * (a - 1),
                                      v.mesh.coord + 3 * (b - 1), v.metric.met + 6 * (b - 1), &law);
        if (!length_freezes(len)) continue;
        freeze(a, " frozen (metric length) ", &c.frzmet, &len);
        freeze(b, " frozen (metric length) ", &c.frzmet, &len);
      }
    }
  }
  const bool report = io[DRAVIK_IOPT_VERBOSITY - 1] >= 2;
  if (report)
    (say(" ilayer ") << s.ilayer << " bl-met-freeze " << first_met << "bl-freeze " << colour_gap)
        .write();

  const int iucad = io[DRAVIK_IOPT_USER_CAD - 1];
  const ReadOnly<VolumeMesh> mesh = v.mesh;
  const ReadOnly<Boundary> faces = v.bnd;
  bool full = false;
  for (int ipl = 1; ipl <= *la.nplay && !full; ++ipl) {
    const int ip = la.point(ly::kPointVertex, ipl), n = la.point(ly::kPointNormalCount, ipl);
    for (int k = 1; k <= n; ++k) {
      const int inor = la.point(ly::kPointFirstNormal + k - 1, ipl);
      if (inor < 1) continue;
      const int L = std::clamp(v.meas.colpoi[ip - 1], 1, s.nlayer);
      double& step = la.blsiz[inor - 1];
      const double factor = la.blfac[inor - 1];
      step = factor * s.sizlay[L - 1];
      if (factor <= 0.0 || step <= 0.0) bad_normal_size(inor, step, factor);
      if (*v.mesh.npoin >= v.mesh.mpoin) {
        (say("  ## ERROR: EXTRUDELAY: INCREASE MPOIN ") << v.mesh.mpoin).write();
        *s.imem = 1;
        full = true;
        break;
      }
      const int ipnew = *v.mesh.npoin + 1;
      const int kind = la.normal(ly::kNormalKind, inor);
      int ibnew = 0;
      if (kind == ly::kAlongLine || kind == ly::kOnSurface) {
        ibnew = *v.mesh.nboun + 1;
        if (ibnew > v.mesh.mboun) {
          say("  ## ERROR: EXTRUDELAY NEEDED ").write();
          (say("  INCREASE MBOUN ") << v.mesh.mboun).write();
          say("  RE-COMPILATION NEEDED ").write();
          *s.ierro = 1;
          *s.imem = 1;
          full = true;
          break;
        }
        *v.mesh.nboun = ibnew;
      } else if (kind != ly::kIntoVolume) {
        bad_normal_kind(inor, kind);
      }
      const double* d = la.direction(inor);
      const double h = metric_size(v.metric.met + 6 * (ip - 1), d);
      const int below = la.blprv[ip - 1];
      if (step > h && below != 0) {
        double t2 = 0.0;
        for (int i = 0; i < 3; ++i) {
          const double dx = v.mesh.coord[3 * (ip - 1) + i] - v.mesh.coord[3 * (below - 1) + i];
          t2 += dx * dx;
        }
        step = std::sqrt(t2);
        if (s.capped != nullptr) {
          CappedSteps& cap = *s.capped;
          cap.thinnest = cap.columns == 0 ? step : std::min(cap.thinnest, step);
          cap.thickest = cap.columns == 0 ? step : std::max(cap.thickest, step);
          ++cap.columns;
        }
      }
      if (!room_ahead(v, ip, d, step)) {
        // No point takes the boundary row reserved for it: an empty row would be read as a
        // record of vertex 0, and reported lost at the compaction.
        if (ibnew != 0) *v.mesh.nboun = ibnew - 1;
        if (s.crowded != nullptr) ++*s.crowded;
        continue;
      }
      for (int i = 0; i < 3; ++i)
        v.mesh.coord[3 * (ipnew - 1) + i] = v.mesh.coord[3 * (ip - 1) + i] + step * d[i];
      *v.mesh.npoin = ipnew;
      la.blfac[inor - 1] = 1.0;
      ++(step >= h ? c.metsiz : c.laysiz);
      int isur0 = la.normal(ly::kNormalSurface, inor);
      *s.ierro = complete_layer_point(
          v.opt.izor, iucad, mesh, v.mesh.coord, faces, v.bnd, v.metric, v.stamps, v.meas, la,
          s.blref, *v.back, *v.bkm,
          {.ipnew = ipnew, .ibnew = ibnew, .iconi = kind, .isur0 = &isur0, .ipoge = ip});
      if (*s.ierro != 0) {
        *v.mesh.npoin = ipnew - 1;
        if (kind != ly::kIntoVolume) *v.mesh.nboun = ibnew - 1;
        la.normal(ly::kNormalBase, inor) = 0;
        la.point(ly::kPointFirstNormal + k - 1, ipl) = 0;
        continue;
      }
      la.normal(ly::kNormalNewVertex, inor) = ipnew;
      v.edges.ledg1[ipnew - 1] = inor;
      la.blnxt[ip - 1] = ipnew;
      const int* tet = v.bkm->intbk + 4 * (v.bkm->gerbk[ipnew - 1] - 1);
      kr_itpbakblno(&v.mesh.ndimn, v.bkm->npobk, v.bkm->coobk, s.disbk, tet,
                    v.mesh.coord + 3 * (ipnew - 1), v.sol.gradf + 3 * (ipnew - 1),
                    v.work.dispw + ipnew - 1, s.ierro);
      if (*s.ierro == 1 && io[DRAVIK_IOPT_VERBOSITY - 1] >= 3) report_zero_normal();
      if (kind == ly::kAlongLine) ++c.onlines;
      if (kind == ly::kOnSurface) ++c.onsurface;
    }
  }
  c.created = *v.mesh.npoin - npoin0;
  c.onbdry = *v.mesh.nboun - nboun0;
  if (!full && report) {
    std::printf("%s\n",
                (ff::I(c.created, 10) + " points created " + ff::I(c.onbdry, 10) + " on boundary" +
                 ff::I(0, 10) + " normal(s) deactivated" + ff::I(c.onsurface, 10) + " on surface" +
                 ff::I(c.onlines, 10) + " on lines")
                    .c_str());
    (ff::List() << c.metsiz << " metric sizes " << c.laysiz << " layer sizes").write();
  }
  if (!full) {
    for (int inor = 1; inor <= *la.nlnor; ++inor)
      la.normal(ly::kNormalPrev, inor) = la.normal(ly::kNormalNext, inor) = 0;
    ifilvc(la.nlnor, v.edges.ledg2, &zero);
    ifilvc(la.nlnor, v.edges.ledg3, &zero);
    for (int e = 1; e <= s.nedge; ++e) {
      if (v.edges.ledge[e - 1] != kClosingEdge) continue;
      for (int end = 0; end < 2; ++end) {
        const int ipl = la.bllnk[v.edges.inpoed[2 * (e - 1) + end] - 1];
        if (ipl < 1 || la.point(ly::kPointNormalCount, ipl) < 1) continue;
        for (int k = 1; k <= la.point(ly::kPointNormalCount, ipl); ++k) {
          const int inor = la.point(ly::kPointFirstNormal + k - 1, ipl);
          if (inor >= 1) ++v.edges.ledg3[inor - 1];
        }
      }
    }
    if (report) say(" ## WARNING extrudelay: normal merging skipped.").write();
  }
  std::fflush(stdout);
  if (io[DRAVIK_IOPT_VERBOSITY - 1] < kExtrudeFileVerbosity &&
      io[DRAVIK_IOPT_BL_DATA_FILE - 1] != 1)
    return;
  if (!write_extrusion_line(s.folder, s.ilayer, c)) {
    (say("  ## ERROR: EXTRUDELAY: CANNOT WRITE ") << kExtrudeStats).write();
    raise_exit(DRAVIK_EXIT_IO);
  }
}

}  // namespace dravik::detail

extern "C" {

void extrudelay(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* mboun, const int* mface, const int* melem, const int* medge, int* npoin,
                int* nboun, int* nface, int* nelem, int* nedge, double* coord, int* bconi,
                double* bconr, int* intmat, int* esuel, int* bface, int* fsufa, int* /*esufa*/,
                int* lfasu, int* inpoed, int* ledge, double* vedge, int* nsurf, int* blref,
                double* /*blsrf*/, int* ndomn, int* tagvol, int* nfabo, int* bfabo, int* fsubo,
                int* lfabo, int* bfnor, int* lpoib, int* lpoin, int* base, int* fbase, int* mark,
                int* pmark, int* tmark, int* fmark, double* field, double* met, double* velem,
                double* helem, double* qelem, double* aface, double* qface, int* colpoi,
                int* coltet, int* colfac, int* nlayer, double* sizlay, int* ilayer, int* /*nblok*/,
                int* mldat, int* nlcob, int* nplay, int* nlnor, int* bldat, double* blsim,
                int* bllnk, int* blprv, int* blnxt, double* blnor, double* blsiz, double* blfac,
                int* blcob, double* rface, double* bldno, double* dispw, int* /*mpris*/, int* npris,
                int* blpris, int* ledg1, int* irefnew, int* ledg2, int* ledg3, int* iback,
                int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed, double* coorb,
                int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* inpoeb, int* ledgb,
                int* hp2ed, int* lp2ed, int* lpobb, int* bboni, double* bbonr, int* markb,
                int* pmarb, int* fmarb, int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb,
                int* bhacb, int* /*npoci*/, int* /*npocr*/, int* /*nocta*/, int* /*locta*/,
                double* /*rocta*/, double* /*comin*/, double* /*cosca*/, double* /*ocbox*/,
                int* npobk, int* nelbk, int* nfabk, double* coobk, double* metbk, int* gerbk,
                int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk,
                double* disbk, int* marbk, int* tmrbk, int* fmrbk, int* ierro, int* imem) {
  const dravik::detail::ReadOnly<dravik::detail::BackgroundSurface> back_ =
      dravik::detail::background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr,
                                         bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed,
                                         lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
                                         nnodh, nnoeh, inpohb, bhacb);
  const dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm_ =
      dravik::detail::background_mesh(npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr,
                                      nullptr, metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk,
                                      rfabk, marbk, tmrbk, fmrbk, nullptr);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .ledg3 = ledg3,
                .vedge = vedge},
      .work = {.dispw = dispw},
      .layer = {.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo},
      .sol = {.field = field, .gradf = bldno},
      .back = &back_,
      .bkm = &bkm_};
  // Of the capacities only mldat and nlcob come in; the others stay 0 as in a fresh record.
  const int none = 0;
  dravik::detail::ExtrusionStep s;
  s.la = dravik::detail::layer_growth_of(mldat, nlcob, &none, &none, &none, nplay, nlnor, npris,
                                         bldat, bllnk, blnor, blcob, blpris, blnxt, blprv, blsiz,
                                         blfac, rface, fbase, nullptr, bfnor, colfac, lfabo,
                                         nullptr, nullptr, nullptr, nullptr, blref)
             .la;
  s.la.blsim = blsim;
  s.nlayer = *nlayer;
  s.ilayer = *ilayer;
  s.nedge = *nedge;
  s.sizlay = sizlay;
  s.disbk = disbk;
  s.irefnew = irefnew;
  s.ierro = ierro;
  s.imem = imem;
  s.blref = blref;
  dravik::detail::extrude_layer(v, s);
}

}  // extern "C"
