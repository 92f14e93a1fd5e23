#include "core/kernel/volume/smoothing/smoothing_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/dumps/ball_dumps.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/quality/tet_kernels.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/relocation/relocation_targets.h"
#include "core/kernel/volume/smoothing/optim_detail.h"
#include "core/kernel/volume/smoothing/smoothing_view.h"

namespace {

using dravik::table;
using dravik::detail::say;
using dravik::kernel::lnofa;
using dravik::kernel::tri_lnoed;

// Height of the regular tetrahedron and of the equilateral triangle of unit edges.
constexpr double kTetHeight = 0.81649658092772, kTriHeight = 0.86602540378443;
// One degenerate element may pull no harder than this.
constexpr double kWeightCap = 1e4;
// A trial failing this dot product between the old and new normal of a ball face turned it
// by 60 degrees or more.
constexpr double kNormalTurn = 0.5;
constexpr int kTrials = 5;

enum Code : int {
  kMoved = 0,
  kNotMovable = 1,
  kNotTagged = 2,
  kSeveralParts = 3,
  kAlreadyGood = 4,
  kNoBackgroundFace = 5,
  kNotPositive = 7,
  kAboveBound = 8,
  kNoGain = 9,
  kNotLocated = 10
};

double* col3(double* coord, int ip) { return coord + 3 * static_cast<std::ptrdiff_t>(ip - 1); }
const double* col3(const double* coord, int ip) {
  return coord + 3 * static_cast<std::ptrdiff_t>(ip - 1);
}
double* col6(double* met, int ip) { return met + 6 * static_cast<std::ptrdiff_t>(ip - 1); }
const double* col6(const double* met, int ip) {
  return met + 6 * static_cast<std::ptrdiff_t>(ip - 1);
}

// The mean of the metrics of the n vertices v.
void mean_metric(const double* met, int n, const int* v, double* m) {
  std::fill(m, m + 6, 0.0);
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < 6; ++c) m[c] += col6(met, v[k])[c];
  for (int c = 0; c < 6; ++c) m[c] /= n;
}

// Adds w * (x + s n) to sum and w to wsum: the apex at metric height h above x along the unit
// direction n, when n has a positive metric length.
bool add_apex(const double* x, const double* n, const double* m, double h, double w, double* sum,
              double& wsum) {
  const double nmn = tumu3(n, m);
  if (!(nmn > 0) || !std::isfinite(nmn)) return false;
  const double s = h / std::sqrt(nmn);
  for (int c = 0; c < 3; ++c) sum[c] += w * (x[c] + s * n[c]);
  wsum += w;
  return true;
}

// The face of tetrahedron ie opposite its local vertex l, ordered so that its normal points
// towards that vertex.
void opposite_face(const int* intmat, int nnode, int ie, int l, int* tri) {
  const auto im = table(intmat, nnode);
  for (int k = 0; k < 3; ++k) tri[k] = im(lnofa[l - 1][k], ie);
}

// The face of tetrahedron ie opposite its local vertex l as an apex rule sees it: its unit
// normal n towards that vertex, its centroid c, and m the mean metric of the tetrahedron.
void face_frame(const int* intmat, int nnode, int ie, int l, const int* npoin, const double* coord,
                const double* met, double* n, double* c, double* m) {
  const auto im = table(intmat, nnode);
  int tri[3];
  opposite_face(intmat, nnode, ie, l, tri);
  gnorfa(npoin, coord, tri, n);
  std::fill(c, c + 3, 0.0);
  for (int k = 0; k < 3; ++k)
    for (int d = 0; d < 3; ++d) c[d] += col3(coord, tri[k])[d] / 3;
  const int v[4] = {im(1, ie), im(2, ie), im(3, ie), im(4, ie)};
  mean_metric(met, 4, v, m);
}

// The ball tetrahedra with npoi1 standing in for the moving vertex, scored into
// vlsup/qlsup/hlsup in ball order; the first that fails ends the scoring with its code:
// 7 not positive, then (when bounded) 8 above gqmax and 9 a worst quality so far not below
// qgain (qgain <= 0: no gain asked).
struct Trial {
  int ndimn, nnode, npoi1;
  const int* intmat;
  const double* coord;
  const double* met;
  int icrit;
};

int score_tets(const Trial& t, int nesup, const int* elsup, const int* ilsup, double htar2,
               bool bounded, double gqmax, double qgain, double* vlsup, double* qlsup,
               double* hlsup) {
  const auto im = table(t.intmat, t.nnode);
  double q1max = 0;
  for (int i = 0; i < nesup; ++i) {
    int tet[4];
    for (int k = 0; k < 4; ++k) tet[k] = im(k + 1, elsup[i]);
    tet[ilsup[i] - 1] = t.npoi1;
    int iroff = 0;
    qualtet0(&t.ndimn, &t.nnode, &t.npoi1, tet, t.coord, t.met, &vlsup[i], &qlsup[i], &hlsup[i],
             &iroff, &t.icrit, &htar2);
    if (!(vlsup[i] > 0)) return kNotPositive;
    if (!bounded) continue;
    q1max = std::max(q1max, qlsup[i]);
    if (!(qlsup[i] <= gqmax)) return kAboveBound;
    if (qgain > 0 && !(q1max < qgain)) return kNoGain;
  }
  return kMoved;
}

// The trial point moves halfway back to the vertex.
void halve_towards(double* coord, int ip, int npoi1) {
  const double* x = col3(coord, ip);
  double* y = col3(coord, npoi1);
  for (int c = 0; c < 3; ++c) y[c] = (x[c] + y[c]) / 2;
}

// Up to five trials of the point in the scratch slot p1, each failure moving it halfway back to
// vertex ip; the code of the first success (0) or of the fifth failure.
template <class Trial>
int try_positions(double* coord, int ip, int p1, Trial&& trial) {
  int code = kNotLocated;
  for (int k = 1; k <= kTrials; ++k) {
    code = trial();
    if (code == kMoved) break;
    if (k < kTrials) halve_towards(coord, ip, p1);
  }
  return code;
}

// An accepted trial: the vertex takes the scratch position and metric, the ball tetrahedra
// their trial measures.
void take_trial(int ip, int p1, double* coord, double* met, int nesup, const int* elsup,
                const double* vlsup, const double* qlsup, const double* hlsup, double* velem,
                double* qelem, double* helem) {
  std::memcpy(col3(coord, ip), col3(coord, p1), 3 * sizeof(double));
  std::memcpy(col6(met, ip), col6(met, p1), 6 * sizeof(double));
  for (int i = 0; i < nesup; ++i) {
    const int e = elsup[i];
    velem[e - 1] = vlsup[i];
    qelem[e - 1] = qlsup[i];
    helem[e - 1] = hlsup[i];
  }
}

// The squared height bound of a trial: min(hloc2, smallest helem of the ball), -1 for none.
double height_bound(double hloc2, int nesup, const int* elsup, const double* helem) {
  if (!(hloc2 > 0) || nesup < 1) return -1.0;
  double h = hloc2;
  for (int i = 0; i < nesup; ++i) h = std::min(h, helem[elsup[i] - 1]);
  return h;
}

// Barycentric weights clipped to be non-negative and summed to one (equal weights when they
// all vanish).
void clip_weights(int n, double* w) {
  double s = 0;
  for (int k = 0; k < n; ++k) s += (w[k] = std::max(w[k], 0.0));
  for (int k = 0; k < n; ++k) w[k] = s > 0 ? w[k] / s : 1.0 / n;
}

bool finite3(const double* x) {
  return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

}  // namespace

extern "C" {

void kr_optimsmooqua(const int* nnode, const int*, const int* npoin, const int*,
                     const double* coord, const double* met, const int* intmat, const double* qelem,
                     const double*, const int*, const int* nesup, const int* elsup,
                     const int* ilsup, double* coop, int* ierro) {
  double sum[3] = {0, 0, 0}, wsum = 0;
  for (int i = 0; i < *nesup; ++i) {
    const int ie = elsup[i];
    double n[3], c[3], m[6];
    face_frame(intmat, *nnode, ie, ilsup[i], npoin, coord, met, n, c, m);
    add_apex(c, n, m, kTetHeight, std::min(qelem[ie - 1], kWeightCap), sum, wsum);
  }
  // A ball whose faces are all flat proposes nothing, rather than a position at infinity.
  if (!(wsum > 0)) {
    *ierro = 1;
    return;
  }
  for (int d = 0; d < 3; ++d) coop[d] = sum[d] / wsum;
  *ierro = 0;
}

void kr_optimsmooquasrf(const int* nnode, const int*, const int*, const int*, const double* coord,
                        const double* met, const int* bface, const double* qface, const double*,
                        const double* rface, const int*, const int* nfsup, const int* fasup,
                        const int* ifsup, double* coop, int* ierro) {
  const auto bf = table(bface, *nnode);
  double sum[3] = {0, 0, 0}, wsum = 0;
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i], l = ifsup[i];
    const int a = bf(tri_lnoed[l - 1][0], f), b = bf(tri_lnoed[l - 1][1], f);
    const double* pa = col3(coord, a);
    const double* pb = col3(coord, b);
    const double e[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
    double h[3];
    crosprod3(rface + 3 * static_cast<std::ptrdiff_t>(f - 1), e, h);
    const double h2 = h[0] * h[0] + h[1] * h[1] + h[2] * h[2];
    if (!(h2 > 0)) continue;
    for (double& x : h) x /= std::sqrt(h2);
    const double mid[3] = {(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2};
    const int v[3] = {bf(1, f), bf(2, f), bf(3, f)};
    double m[6];
    mean_metric(met, 3, v, m);
    add_apex(mid, h, m, kTriHeight, std::min(qface[f - 1], kWeightCap), sum, wsum);
  }
  // No face in whose plane the vertex could move: no position, and the vertex stays.
  if (!(wsum > 0)) {
    *ierro = 1;
    return;
  }
  for (int d = 0; d < 3; ++d) coop[d] = sum[d] / wsum;
  *ierro = 0;
}

void kr_optimsmoolen(const int* nnode, const int*, const int* npoin, const int*,
                     const double* coord, const double* met, const int* intmat, const double*,
                     const double*, int* mark, int* pmark, const int* ipoin, const int* nesup,
                     const int* elsup, const int* ilsup, double* coop, int* ierro) {
  // The distinct neighbours of ipoin (the vertices of the faces opposite it), each once,
  // handed on in chunks of a small local list.
  const int stamp = ++*mark;
  int nbedg = 0;
  constexpr int kChunk = 64;
  int bedge[kChunk];
  double sum[3] = {0, 0, 0}, wsum = 0;
  auto flush = [&] {
    if (nbedg == 0) return;
    double x[3];
    // Each chunk's weighted mean is put back with its weight sum, so chunks add up exactly as
    // one list would.
    double w = 0;
    const bool found = dravik::detail::unit_length_target(
        *ipoin, nbedg, bedge, *npoin, coord, met,
        [&](int, double l) {
          w += 1 / l;
          return 1 / l;
        },
        x);
    nbedg = 0;
    if (!found || !(w > 0)) return;
    for (int c = 0; c < 3; ++c) sum[c] += w * x[c];
    wsum += w;
  };
  for (int i = 0; i < *nesup; ++i) {
    int tri[3];
    opposite_face(intmat, *nnode, elsup[i], ilsup[i], tri);
    for (int v : tri) {
      if (pmark[v - 1] == stamp) continue;
      pmark[v - 1] = stamp;
      bedge[nbedg++] = v;
      if (nbedg == kChunk) flush();
    }
  }
  flush();
  if (!(wsum > 0)) {
    *ierro = 1;
    return;
  }
  for (int c = 0; c < 3; ++c) coop[c] = sum[c] / wsum;
  *ierro = 0;
}

void kr_optimsmoosrf(const int* nnode, const int* ndimn, const int* npoin, const int*,
                     const int* nface, const double* coord, const double* met, const int* intmat,
                     const int* esuel, const int* coltet, const double*, const int*,
                     const int* lfasu, const int* ipoin, const int* nesup, const int* elsup,
                     double* coop, int* ierro) {
  const auto ev = table(esuel, *nnode);
  double sum[3] = {0, 0, 0}, wsum = 0, apex[3] = {0, 0, 0};
  for (int i = 0; i < *nesup; ++i) {
    const int ie = elsup[i];
    for (int j = 1; j <= 4; ++j) {
      const int nb = ev(j, ie);
      if (nb < 1) {
        const int f = -nb;
        (say(" lfasu      ") << (f >= 1 && f <= *nface ? lfasu[f - 1] : 0)).write();
      } else if (coltet[nb - 1] != coltet[ie - 1]) {
        (say("  vol domain ") << coltet[nb - 1]).write();
      } else {
        continue;
      }
      double n[3], c[3], m[6];
      face_frame(intmat, *nnode, ie, j, npoin, coord, met, n, c, m);
      double unused = 0, tip[3] = {0, 0, 0};
      if (!add_apex(c, n, m, kTriHeight, 1.0, sum, wsum)) continue;
      add_apex(c, n, m, kTetHeight, 1.0, tip, unused);
      std::copy(tip, tip + 3, apex);
    }
  }
  if (!(wsum > 0)) {
    *ierro = 1;
    return;
  }
  for (int d = 0; d < 3; ++d) coop[d] = sum[d] / wsum;
  *ierro = 0;
  // A diagnostic dump of the ball and the apex, only when asked; never a pause.
  if (dbugf >= 2) {
    static constexpr char kName[] = "optim.meshb";
    zmfwrtmshballmov(kName, ndimn, npoin, coord, intmat, nesup, elsup, ipoin, apex,
                     static_cast<int>(sizeof kName - 1));
  }
}

}  // extern "C"

namespace dravik::detail {

SmoothingMesh smoothing_mesh(MeshView& v, const ReadOnly<LinesSurfaces>& lines) {
  return {.mesh = v.mesh,
          .bnd = v.bnd,
          .meas = v.meas,
          .lines = lines,
          .bkm = v.bkm != nullptr ? *v.bkm : ReadOnly<BackgroundMesh>{},
          .metric = v.metric,
          .stamps = v.stamps,
          .out = {.coord = v.mesh.coord,
                  .velem = v.meas.velem,
                  .qelem = v.meas.qelem,
                  .helem = v.meas.helem,
                  .aface = v.meas.aface,
                  .qface = v.meas.qface,
                  .rface = v.bnd.rface,
                  .bconi = v.bnd.bconi}};
}

BallLists ball_lists(const KernelLists& w) {
  return {.mfsup = w.mfsup,
          .fasup = w.fasup(),
          .ifsup = w.ifsup(),
          .afsup = w.afsup(),
          .qfsup = w.qfsup(),
          .mesup = w.mesup,
          .elsup = w.elsup(),
          .ilsup = w.ilsup(),
          .vlsup = w.vlsup(),
          .qlsup = w.qlsup(),
          .hlsup = w.hlsup()};
}

int move_volume_vertex(const SmoothingMesh& s, const SmoothingBounds& b, BallLists& ball, int ip,
                       int ielem, int npoi1, const double* coop) {
  ball.nesup = ball.nfsup = 0;
  const ReadOnly<VolumeMesh>& g = s.mesh;
  const ReadOnly<BackgroundMesh>& bk = s.bkm;
  const int* coltet = s.meas.coltet;
  double* coord = s.out.coord;
  double* met = s.metric.met;
  const int ie = ielem, p1 = npoi1;
  const auto im = table(g.intmat, g.nnode);
  if (ie < 1 || ie > *g.nelem || im(1, ie) < 1 || s.bnd.lpoib[ip - 1] != 0) return kNotMovable;
  std::memcpy(col3(coord, p1), coop, 3 * sizeof(double));
  std::memcpy(col6(met, p1), col6(met, ip), 6 * sizeof(double));
  const int colour = coltet[ie - 1];
  if (colour < 1 || colour > *s.lines.ndomn || s.lines.tagvol[colour - 1] != 1) return kNotTagged;
  const int nogerm = 0;
  int ierro = 0;
  ball3mc(&g.nnode, g.npoin, g.nface, g.nelem, s.bnd.bface, s.bnd.fsufa, g.intmat, g.esuel,
          s.stamps.fmark, s.stamps.tmark, s.stamps.mark, &ip, &nogerm, &ie, &ball.mesup,
          &ball.nesup, ball.elsup, ball.ilsup, &ball.mfsup, &ball.nfsup, ball.fasup, ball.ifsup,
          &ierro);
  if (ierro != 0) return ierro;
  double q0max = 0;
  for (int i = 0; i < ball.nesup; ++i) {
    const int t = ball.elsup[i];
    q0max = std::max(q0max, s.out.qelem[t - 1]);
    if (coltet[t - 1] != coltet[ie - 1]) return kSeveralParts;
  }
  if (q0max < b.qunchk) return kAlreadyGood;
  double* trial = col3(coord, p1);
  kr_optimsmooqua(&g.nnode, &g.ndimn, g.npoin, g.nelem, coord, met, g.intmat, s.out.qelem,
                  s.out.helem, &ip, &ball.nesup, ball.elsup, ball.ilsup, trial, &ierro);
  if (ierro != 0) return kNotMovable;

  const Trial t{g.ndimn, g.nnode, p1, g.intmat, coord, met, b.icrit};
  const double qgain = b.tolqua > 0 ? q0max * b.tolqua : -1.0;
  int inear = 0;
  const int code = try_positions(coord, ip, p1, [&] {
    const double htar2 = height_bound(b.hloc2, ball.nesup, ball.elsup, s.out.helem);
    double bary[4] = {0, 0, 0, 0};
    int ibdry = 0, ierr = 0;
    inear = 0;
    if (finite3(trial))
      kr_search0(&g.ndimn, &g.nnode, &ip, trial, &bk.gerbk[ip - 1], bk.npobk, bk.nelbk, bk.coobk,
                 bk.intbk, bk.esubk, bk.tmrbk, bk.marbk, &inear, bary, &ibdry, &ierr);
    if (!finite3(trial) || ierr != 0 || inear < 1 || inear > *bk.nelbk) return int{kNotLocated};
    clip_weights(4, bary);
    const int four = 4;
    interpmetlog(bk.npobk, &four, bk.intbk + 4 * static_cast<std::ptrdiff_t>(inear - 1), bk.metbk,
                 bary, col6(met, p1));
    return score_tets(t, ball.nesup, ball.elsup, ball.ilsup, htar2, true, b.gqmax, qgain,
                      ball.vlsup, ball.qlsup, ball.hlsup);
  });
  if (code != kMoved) return code;
  take_trial(ip, p1, coord, met, ball.nesup, ball.elsup, ball.vlsup, ball.qlsup, ball.hlsup,
             s.out.velem, s.out.qelem, s.out.helem);
  bk.gerbk[ip - 1] = inear;
  return kMoved;
}

int move_surface_vertex(const SmoothingMesh& s, const SmoothingBounds& b, BallLists& ball, int ip,
                        int ifage, int npoi1, const double* coop) {
  ball.nesup = ball.nfsup = 0;
  const ReadOnly<VolumeMesh>& g = s.mesh;
  const ReadOnly<BackgroundMesh>& bk = s.bkm;
  const SmoothedArrays& out = s.out;
  double* coord = out.coord;
  double* met = s.metric.met;
  const int f0 = ifage, p1 = npoi1;
  const auto bf = table(s.bnd.bface, g.nnode);
  const int ib = s.bnd.lpoib[ip - 1];
  if (f0 < 1 || f0 > *g.nface || bf(1, f0) <= 0 || ib <= 0) return kNotMovable;
  const int isurf = s.bnd.lfasu[f0 - 1];
  std::memcpy(col3(coord, p1), coop, 3 * sizeof(double));
  std::memcpy(col6(met, p1), col6(met, ip), 6 * sizeof(double));
  if (isurf < 1 || isurf > *s.lines.nsurf || s.lines.tagsrf[isurf - 1] != 1) return kNotTagged;
  const int germ = bf(4, f0);
  int ierro = 0;
  ball3mc(&g.nnode, g.npoin, g.nface, g.nelem, s.bnd.bface, s.bnd.fsufa, g.intmat, g.esuel,
          s.stamps.fmark, s.stamps.tmark, s.stamps.mark, &ip, &f0, &germ, &ball.mesup, &ball.nesup,
          ball.elsup, ball.ilsup, &ball.mfsup, &ball.nfsup, ball.fasup, ball.ifsup, &ierro);
  if (ierro != 0) return ierro;
  const int colour = germ >= 1 && germ <= *g.nelem ? s.meas.coltet[germ - 1] : 0;
  if (ball.nesup > 0 && (colour < 1 || colour > *s.lines.ndomn || s.lines.tagvol[colour - 1] != 1))
    return kNotTagged;
  double q0max = 0;
  for (int i = 0; i < ball.nfsup; ++i) {
    const int f = ball.fasup[i];
    q0max = std::max(q0max, out.qface[f - 1]);
    if (s.bnd.lfasu[f - 1] != isurf) return kSeveralParts;
  }
  if (q0max < b.qunchk) return kAlreadyGood;
  double* trial = col3(coord, p1);
  kr_optimsmooquasrf(&g.nnode, &g.ndimn, g.npoin, g.nface, coord, met, s.bnd.bface, out.qface,
                     out.aface, out.rface, &ip, &ball.nfsup, ball.fasup, ball.ifsup, trial, &ierro);
  if (ierro != 0) return kNotMovable;

  int* bci = out.bconi + static_cast<std::ptrdiff_t>(g.nconi) * (ib - 1);
  const double* normal = s.bnd.bconr + static_cast<std::ptrdiff_t>(g.nconr) * (ib - 1) + 2;
  const Trial t{g.ndimn, g.nnode, p1, g.intmat, coord, met, b.icrit};
  const double qgain = b.tolqua > 0 ? q0max * b.tolqua : -1.0;
  // The background face the projections start from, which no trial changes.
  const int ifabk = bci[5];
  if (ifabk < 1 || ifabk > *bk.nfabk) {
    say("  ## invalid surface normal ! ").write();
    return kNoBackgroundFace;
  }
  int ifclo = 0;
  const int code = try_positions(coord, ip, p1, [&] {
    const double htar2 = height_bound(b.hloc2, ball.nesup, ball.elsup, out.helem);
    double ifbar[3] = {0, 0, 0}, coon[3], ifdst = 0;
    int ierr = 1;
    const int iprt = 0;
    ifclo = 0;
    if (finite3(trial))
      kr_surloc0(&g.ndimn, &g.nnode, bk.npobk, bk.nfabk, bk.coobk, bk.bfabk, bk.lfabk, bk.fsubk,
                 bk.rfabk, bk.marbk, bk.fmrbk, trial, &ip, normal, &isurf, &ifabk, &ifclo, ifbar,
                 coon, &ifdst, &iprt, &ierr);
    if (ierr != 0 || ifclo < 1 || ifclo > *bk.nfabk) return int{kNotLocated};
    clip_weights(3, ifbar);
    const int three = 3;
    const int* corners = bk.bfabk + static_cast<std::ptrdiff_t>(g.nnode) * (ifclo - 1);
    interpmetlog(bk.npobk, &three, corners, bk.metbk, ifbar, col6(met, p1));
    std::memcpy(trial, coon, 3 * sizeof(double));
    int c = score_tets(t, ball.nesup, ball.elsup, ball.ilsup, htar2, false, 0, 0, ball.vlsup,
                       ball.qlsup, ball.hlsup);
    double q1max = 0;
    for (int i = 0; i < ball.nfsup && c == kMoved; ++i) {
      const int f = ball.fasup[i];
      int tri[3] = {bf(1, f), bf(2, f), bf(3, f)};
      double n0[3], n1[3];
      int ierrn = 0;
      gnorfaeps(&p1, coord, tri, n0, &ierrn);
      tri[ball.ifsup[i] - 1] = p1;
      qualfa0(&g.ndimn, &g.nnode, &p1, tri, coord, met, &ball.afsup[i], &ball.qfsup[i], &b.icrit);
      q1max = std::max(q1max, ball.qfsup[i]);
      gnorfaeps(&p1, coord, tri, n1, &ierrn);
      if (!(ball.qfsup[i] <= b.gqmax))
        c = kAboveBound;
      else if (qgain > 0 && !(q1max < qgain))
        c = kNoGain;
      else if (!(n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2] > kNormalTurn))
        c = kNotLocated;
    }
    return c;
  });
  if (code != kMoved) return code;
  take_trial(ip, p1, coord, met, ball.nesup, ball.elsup, ball.vlsup, ball.qlsup, ball.hlsup,
             out.velem, out.qelem, out.helem);
  bci[5] = ifclo;
  bk.gerbk[ip - 1] = bk.bfabk[static_cast<std::ptrdiff_t>(g.nnode) * (ifclo - 1) + 3];
  for (int i = 0; i < ball.nfsup; ++i) {
    const int f = ball.fasup[i];
    out.aface[f - 1] = ball.afsup[i];
    out.qface[f - 1] = ball.qfsup[i];
    gnorfa(g.npoin, coord, &bf(1, f), out.rface + 3 * static_cast<std::ptrdiff_t>(f - 1));
  }
  return kMoved;
}

}  // namespace dravik::detail

namespace {

using dravik::detail::BallLists;
using dravik::detail::SmoothingBounds;

// The records of the ball lists and bounds of an exported vertex kernel's arguments, and the
// lengths it hands back (imem: no memory shortage).
BallLists exported_ball(const int* mfsup, int* fasup, int* ifsup, double* afsup, double* qfsup,
                        const int* mesup, int* elsup, int* ilsup, double* vlsup, double* qlsup,
                        double* hlsup) {
  return {.mfsup = *mfsup,
          .fasup = fasup,
          .ifsup = ifsup,
          .afsup = afsup,
          .qfsup = qfsup,
          .mesup = *mesup,
          .elsup = elsup,
          .ilsup = ilsup,
          .vlsup = vlsup,
          .qlsup = qlsup,
          .hlsup = hlsup};
}

SmoothingBounds exported_bounds(const int* icrit, const double* hloc2, const double* tolqua,
                                const double* gqmax, const double* qunchk) {
  return {.icrit = *icrit, .hloc2 = *hloc2, .tolqua = *tolqua, .gqmax = *gqmax, .qunchk = *qunchk};
}

void hand_back(const BallLists& ball, int* nfsup, int* nesup, int* imem) {
  *nfsup = ball.nfsup;
  *nesup = ball.nesup;
  *imem = 0;
}

}  // namespace

extern "C" {

void movptoemetvol(const int* /*opfun*/, const int* ndimn, const int* nnode, const int* npoi1,
                   const int* npoin, const int* nelem, const int* nface, double* coord,
                   const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                   const int* lfasu, const int* /*nboun*/, const int* /*nconi*/,
                   const int* /*nconr*/, const int* bconi, const double* bconr, const int* lpoib,
                   double* met, const int* coltet, const int* ndomn, const int* tagvol,
                   const int* ipoi1, const int* ielem, const double* coop, double* velem,
                   double* qelem, double* helem, const double* aface, const double* qface,
                   const int* icrit, const double* hloc2, const double* tolqua, const double* gqmax,
                   const double* qunchk, int* pmark, int* fmark, int* tmark, int* mark,
                   const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk,
                   const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
                   const double* metbk, int* gerbk, const int* intbk, const int* esubk,
                   const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                   int* marbk, int* tmrbk, int* fmrbk, const int* mfsup, int* nfsup, int* fasup,
                   int* ifsup, double* afsup, double* qfsup, const int* mesup, int* nesup,
                   int* elsup, int* ilsup, double* vlsup, double* qlsup, double* hlsup, int* imem,
                   int* ierro) {
  using namespace dravik::detail;
  const SmoothingMesh s{.mesh = {.ndimn = *ndimn,
                                 .nnode = *nnode,
                                 .npoin = npoin,
                                 .nelem = nelem,
                                 .nface = nface,
                                 .coord = coord,
                                 .intmat = intmat,
                                 .esuel = esuel},
                        .bnd = {.bface = bface,
                                .lfasu = lfasu,
                                .fsufa = fsufa,
                                .bconi = bconi,
                                .bconr = bconr,
                                .lpoib = lpoib},
                        .meas = {.velem = velem,
                                 .qelem = qelem,
                                 .helem = helem,
                                 .aface = aface,
                                 .qface = qface,
                                 .coltet = coltet},
                        .lines = {.ndomn = ndomn, .tagvol = tagvol},
                        .bkm = background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                               bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                               lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr),
                        .metric = {.met = met},
                        .stamps = {.pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
                        .out = {.coord = coord, .velem = velem, .qelem = qelem, .helem = helem}};
  BallLists ball =
      exported_ball(mfsup, fasup, ifsup, afsup, qfsup, mesup, elsup, ilsup, vlsup, qlsup, hlsup);
  *ierro = move_volume_vertex(s, exported_bounds(icrit, hloc2, tolqua, gqmax, qunchk), ball, *ipoi1,
                              *ielem, *npoi1, coop);
  hand_back(ball, nfsup, nesup, imem);
}

void movptoemetsrf(const int* /*opfun*/, const int* ndimn, const int* nnode, const int* npoi1,
                   const int* npoin, const int* nelem, const int* nface, double* coord,
                   const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                   const int* lfasu, double* rface, const int* /*nboun*/, const int* nconi,
                   const int* nconr, int* bconi, const double* bconr, const int* lpoib, double* met,
                   const int* coltet, const int* nsurf, const int* tagsrf, const int* ndomn,
                   const int* tagvol, const int* ipoi1, const int* ifage, const double* coop,
                   double* velem, double* qelem, double* helem, double* aface, double* qface,
                   const int* icrit, const double* hloc2, const double* tolqua, const double* gqmax,
                   const double* qunchk, int* pmark, int* fmark, int* tmark, int* mark,
                   const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk,
                   const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
                   const double* metbk, int* gerbk, const int* intbk, const int* esubk,
                   const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                   int* marbk, int* tmrbk, int* fmrbk, const int* mfsup, int* nfsup, int* fasup,
                   int* ifsup, double* afsup, double* qfsup, const int* mesup, int* nesup,
                   int* elsup, int* ilsup, double* vlsup, double* qlsup, double* hlsup, int* imem,
                   int* ierro) {
  using namespace dravik::detail;
  const SmoothingMesh s{
      .mesh = {.ndimn = *ndimn,
               .nnode = *nnode,
               .nconi = *nconi,
               .nconr = *nconr,
               .npoin = npoin,
               .nelem = nelem,
               .nface = nface,
               .coord = coord,
               .intmat = intmat,
               .esuel = esuel},
      .bnd = {.bface = bface,
              .lfasu = lfasu,
              .fsufa = fsufa,
              .rface = rface,
              .bconi = bconi,
              .bconr = bconr,
              .lpoib = lpoib},
      .meas = {.velem = velem,
               .qelem = qelem,
               .helem = helem,
               .aface = aface,
               .qface = qface,
               .coltet = coltet},
      .lines = {.nsurf = nsurf, .tagsrf = tagsrf, .ndomn = ndomn, .tagvol = tagvol},
      .bkm =
          background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk,
                          intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr),
      .metric = {.met = met},
      .stamps = {.pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      .out = {.coord = coord,
              .velem = velem,
              .qelem = qelem,
              .helem = helem,
              .aface = aface,
              .qface = qface,
              .rface = rface,
              .bconi = bconi}};
  BallLists ball =
      exported_ball(mfsup, fasup, ifsup, afsup, qfsup, mesup, elsup, ilsup, vlsup, qlsup, hlsup);
  *ierro = move_surface_vertex(s, exported_bounds(icrit, hloc2, tolqua, gqmax, qunchk), ball,
                               *ipoi1, *ifage, *npoi1, coop);
  hand_back(ball, nfsup, nesup, imem);
}

}  // extern "C"
