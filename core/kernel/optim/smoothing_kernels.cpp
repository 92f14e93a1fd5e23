#include "core/kernel/optim/smoothing_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/dumps/ball_dumps.h"
#include "core/foundation/table.h"
#include "core/kernel/common/kernel_state.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/common/status.h"
#include "core/kernel/mesh_walks/surface_walks.h"
#include "core/kernel/mesh_walks/volume_walks.h"
#include "core/kernel/meshdb/meshdb.h"
#include "core/kernel/metric/log_exp.h"
#include "core/kernel/metric/spectral.h"
#include "core/kernel/quality/tet_kernels.h"
#include "core/kernel/quality/tet_quality.h"
#include "core/kernel/quality/triangle_quality.h"
#include "core/kernel/relocation/relocation_targets.h"
#include "core/kernel/topology/topology.h"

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
    double x[3];
    // Each chunk's weighted mean is put back with its weight sum, so chunks add up exactly as
    // one list would.
    double w = 0;
    dravik::detail::unit_length_target(
        *ipoin, nbedg, bedge, *npoin, coord, met,
        [&](int, double l) {
          w += 1 / l;
          return 1 / l;
        },
        x);
    if (w > 0)
      for (int c = 0; c < 3; ++c) sum[c] += w * x[c];
    wsum += w;
    nbedg = 0;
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

void movptoemetvol(const int*, const int* ndimn, const int* nnode, const int* npoi1,
                   const int* npoin, const int* nelem, const int* nface, double* coord,
                   const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                   const int*, const int*, const int*, const int*, const int*, const double*,
                   const int* lpoib, double* met, const int* coltet, const int* ndomn,
                   const int* tagvol, const int* ipoi1, const int* ielem, const double* coop,
                   double* velem, double* qelem, double* helem, const double*, const double*,
                   const int* icrit, const double* hloc2, const double* tolqua, const double* gqmax,
                   const double* qunchk, int*, int* fmark, int* tmark, int* mark, const int* npobk,
                   const int*, const int* nelbk, const int*, const double* coobk, const int*,
                   const int*, const double*, const double* metbk, int* gerbk, const int* intbk,
                   const int* esubk, const int*, const int*, const int*, const double*, int* marbk,
                   int* tmrbk, int*, const int* mfsup, int* nfsup, int* fasup, int* ifsup, double*,
                   double*, const int* mesup, int* nesup, int* elsup, int* ilsup, double* vlsup,
                   double* qlsup, double* hlsup, int* imem, int* ierro) {
  *nesup = *imem = *nfsup = 0;
  const int ip = *ipoi1, ie = *ielem, p1 = *npoi1;
  const auto im = table(intmat, *nnode);
  if (ie < 1 || ie > *nelem || im(1, ie) < 1 || lpoib[ip - 1] != 0) {
    *ierro = kNotMovable;
    return;
  }
  std::memcpy(col3(coord, p1), coop, 3 * sizeof(double));
  std::memcpy(col6(met, p1), col6(met, ip), 6 * sizeof(double));
  const int colour = coltet[ie - 1];
  if (colour < 1 || colour > *ndomn || tagvol[colour - 1] != 1) {
    *ierro = kNotTagged;
    return;
  }
  const int nogerm = 0;
  ball3mc(nnode, npoin, nface, nelem, bface, fsufa, intmat, esuel, fmark, tmark, mark, ipoi1,
          &nogerm, ielem, mesup, nesup, elsup, ilsup, mfsup, nfsup, fasup, ifsup, ierro);
  DRAVIK_PASS_IERRO(*ierro);
  double q0max = 0;
  for (int i = 0; i < *nesup; ++i) {
    const int t = elsup[i];
    q0max = std::max(q0max, qelem[t - 1]);
    if (coltet[t - 1] != coltet[ie - 1]) {
      *ierro = kSeveralParts;
      return;
    }
  }
  if (q0max < *qunchk) {
    *ierro = kAlreadyGood;
    return;
  }
  double* trial = col3(coord, p1);
  kr_optimsmooqua(nnode, ndimn, npoin, nelem, coord, met, intmat, qelem, helem, ipoi1, nesup, elsup,
                  ilsup, trial, ierro);
  DRAVIK_PASS_IERRO(*ierro, *ierro = kNotMovable);

  const Trial t{*ndimn, *nnode, p1, intmat, coord, met, *icrit};
  const double qgain = *tolqua > 0 ? q0max * *tolqua : -1.0;
  int inear = 0;
  const int code = try_positions(coord, ip, p1, [&] {
    const double htar2 = height_bound(*hloc2, *nesup, elsup, helem);
    double bary[4] = {0, 0, 0, 0};
    int ibdry = 0, ierr = 0;
    inear = 0;
    if (finite3(trial))
      kr_search0(ndimn, nnode, ipoi1, trial, &gerbk[ip - 1], npobk, nelbk, coobk, intbk, esubk,
                 tmrbk, marbk, &inear, bary, &ibdry, &ierr);
    if (!finite3(trial) || ierr != 0 || inear < 1 || inear > *nelbk) return int{kNotLocated};
    clip_weights(4, bary);
    const int four = 4;
    interpmetlog(npobk, &four, intbk + 4 * static_cast<std::ptrdiff_t>(inear - 1), metbk, bary,
                 col6(met, p1));
    return score_tets(t, *nesup, elsup, ilsup, htar2, true, *gqmax, qgain, vlsup, qlsup, hlsup);
  });
  if (code != kMoved) {
    *ierro = code;
    return;
  }
  take_trial(ip, p1, coord, met, *nesup, elsup, vlsup, qlsup, hlsup, velem, qelem, helem);
  gerbk[ip - 1] = inear;
  *ierro = kMoved;
}

void movptoemetsrf(const int*, const int* ndimn, const int* nnode, const int* npoi1,
                   const int* npoin, const int* nelem, const int* nface, double* coord,
                   const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                   const int* lfasu, double* rface, const int*, const int* nconi, const int* nconr,
                   int* bconi, const double* bconr, const int* lpoib, double* met,
                   const int* coltet, const int* nsurf, const int* tagsrf, const int* ndomn,
                   const int* tagvol, const int* ipoi1, const int* ifage, const double* coop,
                   double* velem, double* qelem, double* helem, double* aface, double* qface,
                   const int* icrit, const double* hloc2, const double* tolqua, const double* gqmax,
                   const double* qunchk, int*, int* fmark, int* tmark, int* mark, const int* npobk,
                   const int*, const int*, const int* nfabk, const double* coobk, const int*,
                   const int*, const double*, const double* metbk, int* gerbk, const int*,
                   const int*, const int* bfabk, const int* fsubk, const int* lfabk,
                   const double* rfabk, int* marbk, int*, int* fmrbk, const int* mfsup, int* nfsup,
                   int* fasup, int* ifsup, double* afsup, double* qfsup, const int* mesup,
                   int* nesup, int* elsup, int* ilsup, double* vlsup, double* qlsup, double* hlsup,
                   int* imem, int* ierro) {
  *nesup = *imem = *nfsup = 0;
  const int ip = *ipoi1, f0 = *ifage, p1 = *npoi1;
  const auto bf = table(bface, *nnode);
  const int ib = lpoib[ip - 1];
  if (f0 < 1 || f0 > *nface || bf(1, f0) <= 0 || ib <= 0) {
    *ierro = kNotMovable;
    return;
  }
  const int isurf = lfasu[f0 - 1];
  std::memcpy(col3(coord, p1), coop, 3 * sizeof(double));
  std::memcpy(col6(met, p1), col6(met, ip), 6 * sizeof(double));
  if (isurf < 1 || isurf > *nsurf || tagsrf[isurf - 1] != 1) {
    *ierro = kNotTagged;
    return;
  }
  const int germ = bf(4, f0);
  ball3mc(nnode, npoin, nface, nelem, bface, fsufa, intmat, esuel, fmark, tmark, mark, ipoi1, ifage,
          &germ, mesup, nesup, elsup, ilsup, mfsup, nfsup, fasup, ifsup, ierro);
  DRAVIK_PASS_IERRO(*ierro);
  const int colour = germ >= 1 && germ <= *nelem ? coltet[germ - 1] : 0;
  if (*nesup > 0 && (colour < 1 || colour > *ndomn || tagvol[colour - 1] != 1)) {
    *ierro = kNotTagged;
    return;
  }
  double q0max = 0;
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i];
    q0max = std::max(q0max, qface[f - 1]);
    if (lfasu[f - 1] != isurf) {
      *ierro = kSeveralParts;
      return;
    }
  }
  if (q0max < *qunchk) {
    *ierro = kAlreadyGood;
    return;
  }
  double* trial = col3(coord, p1);
  kr_optimsmooquasrf(nnode, ndimn, npoin, nface, coord, met, bface, qface, aface, rface, ipoi1,
                     nfsup, fasup, ifsup, trial, ierro);
  DRAVIK_PASS_IERRO(*ierro, *ierro = kNotMovable);

  int* bci = bconi + static_cast<std::ptrdiff_t>(*nconi) * (ib - 1);
  const double* normal = bconr + static_cast<std::ptrdiff_t>(*nconr) * (ib - 1) + 2;
  const Trial t{*ndimn, *nnode, p1, intmat, coord, met, *icrit};
  const double qgain = *tolqua > 0 ? q0max * *tolqua : -1.0;
  // The background face the projections start from, which no trial changes.
  const int ifabk = bci[5];
  if (ifabk < 1 || ifabk > *nfabk) {
    say("  ## invalid surface normal ! ").write();
    *ierro = kNoBackgroundFace;
    return;
  }
  int ifclo = 0;
  const int code = try_positions(coord, ip, p1, [&] {
    const double htar2 = height_bound(*hloc2, *nesup, elsup, helem);
    double ifbar[3] = {0, 0, 0}, coon[3], ifdst = 0;
    int ierr = 1;
    const int iprt = 0;
    ifclo = 0;
    if (finite3(trial))
      kr_surloc0(ndimn, nnode, npobk, nfabk, coobk, bfabk, lfabk, fsubk, rfabk, marbk, fmrbk, trial,
                 ipoi1, normal, &isurf, &ifabk, &ifclo, ifbar, coon, &ifdst, &iprt, &ierr);
    if (ierr != 0 || ifclo < 1 || ifclo > *nfabk) return int{kNotLocated};
    clip_weights(3, ifbar);
    const int three = 3;
    const int* corners = bfabk + static_cast<std::ptrdiff_t>(*nnode) * (ifclo - 1);
    interpmetlog(npobk, &three, corners, metbk, ifbar, col6(met, p1));
    std::memcpy(trial, coon, 3 * sizeof(double));
    int c = score_tets(t, *nesup, elsup, ilsup, htar2, false, 0, 0, vlsup, qlsup, hlsup);
    double q1max = 0;
    for (int i = 0; i < *nfsup && c == kMoved; ++i) {
      const int f = fasup[i];
      int tri[3] = {bf(1, f), bf(2, f), bf(3, f)};
      double n0[3], n1[3];
      int ierrn = 0;
      gnorfaeps(npoi1, coord, tri, n0, &ierrn);
      tri[ifsup[i] - 1] = p1;
      qualfa0(ndimn, nnode, npoi1, tri, coord, met, &afsup[i], &qfsup[i], icrit);
      q1max = std::max(q1max, qfsup[i]);
      gnorfaeps(npoi1, coord, tri, n1, &ierrn);
      if (!(qfsup[i] <= *gqmax))
        c = kAboveBound;
      else if (qgain > 0 && !(q1max < qgain))
        c = kNoGain;
      else if (!(n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2] > kNormalTurn))
        c = kNotLocated;
    }
    return c;
  });
  if (code != kMoved) {
    *ierro = code;
    return;
  }
  take_trial(ip, p1, coord, met, *nesup, elsup, vlsup, qlsup, hlsup, velem, qelem, helem);
  bci[5] = ifclo;
  gerbk[ip - 1] = bfabk[static_cast<std::ptrdiff_t>(*nnode) * (ifclo - 1) + 3];
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i];
    aface[f - 1] = afsup[i];
    qface[f - 1] = qfsup[i];
    gnorfa(npoin, coord, &bf(1, f), rface + 3 * static_cast<std::ptrdiff_t>(f - 1));
  }
  *ierro = kMoved;
}

}  // extern "C"
