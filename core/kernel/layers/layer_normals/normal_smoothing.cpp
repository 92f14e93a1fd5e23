#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kSmoothStages = 4;
constexpr int kLastPass = 10;  // passes 0 .. 10 of a stage
constexpr int kMaxPointFaces = 500;
constexpr double kKeptVisibility = 0.6;  // of the point's reference visibility
// On a flat or gently curved wall, or along one ridge line, a normal leaning towards a
// neighbour's would set the layer lower above its own walls than asked: there it leans by a
// few degrees at most, so the wall-normal height stays within 0.5 % (with the ridge height
// factor). Corners and strongly curved walls keep the wider leaning.
constexpr double kWallVisibility = 0.995;
constexpr double kNearlyFlat = 0.9;  // every face normal within about 25.8 degrees of their mean
constexpr int kRidgeEdgesOfALine = 2;
constexpr double kWeightStep = 0.9;
constexpr double kLastWeight = 0.1;
constexpr double kDegenerateBlend = 1e-14;
constexpr int kSmoothSide[3][2] = {{2, 3}, {3, 1}, {1, 2}};

struct SmoothingLists {
  std::vector<int> esup1, esup2;
  std::vector<char> wall;  // per layer point: its normal keeps to the wall (kWallVisibility)
};

// A point along one ridge line, or off ridges on a wall whose faces around it all lie within
// about 25.8 degrees of their mean normal.
bool keeps_to_wall(int ridge_edges, const int* faces, int nfaces, const double* rfabo) {
  if (ridge_edges > kRidgeEdgesOfALine) return false;
  if (ridge_edges > 0) return true;
  double m[3] = {0, 0, 0};
  for (int i = 0; i < nfaces; ++i)
    for (int k = 0; k < 3; ++k) m[k] += rfabo[3 * (faces[i] - 1) + k];
  const double l = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  if (!(l > 0)) return false;
  for (int i = 0; i < nfaces; ++i) {
    const double* r = rfabo + 3 * (faces[i] - 1);
    if (!((m[0] * r[0] + m[1] * r[1] + m[2] * r[2]) / l > kNearlyFlat)) return false;
  }
  return true;
}

struct SmoothBall : dravik::WorkUse<int> {
  static constexpr char name[] = "BLINITSMO FACES";
};

bool has_nan(const double* v) { return std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]); }

void print_components(const char* text, const double* v) {
  (say(text) << v[0] << v[1] << v[2]).write();
}

// Moves normal inor towards the mean in blnor(:, ibak) by the largest weight 0.9^k that keeps
// its visibility of every face of fasup at least floor.
void blend_towards_mean(int ismo, int iv, int inor, int ibak, int nfsup, const int* fasup,
                        const double* rfabo, double* blnor, int* ledg1, double floor, double* visu,
                        double* resloc, int* icor) {
  const double* a = blnor + 3 * (ibak - 1);
  double* c = blnor + 3 * (inor - 1);
  *icor = 0;
  *resloc = 0;
  for (double w = 1.0; w > kLastWeight; w *= kWeightStep) {
    double h[3];
    for (int k = 0; k < 3; ++k) h[k] = w * a[k] + (1 - w) * c[k];
    const double l2 = h[0] * h[0] + h[1] * h[1] + h[2] * h[2];
    if (!(l2 > kDegenerateBlend)) return;
    const double l = std::sqrt(l2);
    const double d[3] = {h[0] / l, h[1] / l, h[2] / l};
    double worst = 1;
    bool seen = true;
    for (int i = 0; i < nfsup && seen; ++i) {
      const double* r = rfabo + 3 * (fasup[i] - 1);
      const double v = d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
      if (floor > v) seen = false;
      worst = std::min(worst, v);
    }
    if (!seen) continue;
    *visu = worst;
    *resloc = std::fabs(1 - (d[0] * c[0] + d[1] * c[1] + d[2] * c[2]));
    for (int k = 0; k < 3; ++k) c[k] = d[k];
    *icor = 1;
    ledg1[iv - 1] = ismo + 1;
    return;
  }
}

}  // namespace

extern "C" {

void blinitsmo(const int*, const int* nnode, const int* npoin, const int*, const double*,
               const int*, const int*, const int*, const int*, const int*, const int*, int* mark,
               int* pmark, int* fmark, int* base, const int* nfabo, const int* bfabo_,
               const int* fsubo, const int*, const int* mldat, const int*, const int* nplay,
               const int* bldat_, const int* mesup, int* esup1, int* esup2) {
  const auto bfabo = dravik::table(bfabo_, *nnode);
  const auto bldat = dravik::table(bldat_, *mldat);
  std::fill(esup2, esup2 + *nplay + 1, 0);
  const int stamp = ++*mark;  // the walks below raise mark again
  for (int f = 1; f <= *nfabo; ++f) {
    if (bfabo(1, f) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      pmark[bfabo(j, f) - 1] = stamp;
      base[bfabo(j, f) - 1] = f;
    }
  }
  dravik::WorkLease<SmoothBall> ball(2 * kMaxPointFaces);
  int* fasup = ball.data();
  int* ilsup = ball.data() + kMaxPointFaces;
  const int mfsup = kMaxPointFaces;
  esup2[0] = 1;
  for (int iv = 1; iv <= *nplay; ++iv) {
    int ip = bldat(1, iv);
    esup2[iv] = esup2[iv - 1];
    if (pmark[ip - 1] != stamp) continue;
    int germ = base[ip - 1], nfsup = 0, ierro = 0;
    ballfr(nnode, npoin, nfabo, bfabo_, fsubo, fmark, mark, &ip, &germ, &mfsup, &nfsup, fasup,
           ilsup, &ierro);
    if (ierro != 0) {
      say("  ## ERROR: BLINITSMO: BALLFR FAILS ").write();
      (say("  POINT ") << ip << " F-BASE " << germ).write();
      dravik::raise_exit(nfsup >= mfsup ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);
    }
    if (esup2[iv - 1] + nfsup > *mesup) {
      (say("  ## ERROR: BLINITSMO: INCREASE MESUP ") << *mesup).write();
      (say("  IP LAYER ") << iv << " NLAYER " << *nplay).write();
      (say("  NFSUP  ") << nfsup << " ESUP2 " << esup2[iv - 1]).write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    std::copy(fasup, fasup + nfsup, esup1 + esup2[iv - 1] - 1);
    esup2[iv] = esup2[iv - 1] + nfsup;
  }
}

void getmeannorm(const int* nnode, const int* mldat, const int* nsurf, const int* nlcob, const int*,
                 const int*, const int*, const int* iv, const int* ip, const int* ibak,
                 const int* bldat_, const int* lopen, const int* lclose, const int* bllnk,
                 const int* nfsup, const int* fasup, const double*, const int*, const int* bfabo_,
                 const int* fsubo_, const int*, const int* ifsym, const int*, const int*,
                 const int*, const int*, const int*, double* blnor_, const int* blcob_, int* ledg2,
                 const double*) {
  const auto bfabo = dravik::table(bfabo_, *nnode);
  const auto fsubo = dravik::table(fsubo_, *nnode);
  const auto bldat = dravik::table(bldat_, *mldat);
  const auto blcob = dravik::table(blcob_, *nlcob);
  const auto blnor = dravik::table<3>(blnor_);
  const int v = *iv, p = *ip, n = bldat(4, v), sum = *ibak;
  for (int c = 1; c <= 3; ++c) blnor(c, sum) = 0;
  ledg2[v - 1] = 0;
  const bool sym = *ifsym > 0;
  // ifsym is the normal's symmetry surface (its record's surface row), not a boundary face: read
  // as a face it named a slot that the layer insertions had long since emptied or reused.
  if (sym && nsurf != nullptr && *ifsym > *nsurf) {
    (say(" ****** internal : invalid symmetry surface provided for smoothing ") << *ifsym).write();
    return;
  }
  const int kind = blcob(1, n);
  int count = 0;
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i];
    for (int k = 1; k <= 3; ++k) {
      const int a = bfabo(kSmoothSide[k - 1][0], f), b = bfabo(kSmoothSide[k - 1][1], f);
      if (a != p && b != p) continue;
      const int g = fsubo(k, f);
      if (g > 0 && g < f) continue;  // the edge counts once, from its lower face
      const int w = bllnk[(a == p ? b : a) - 1];
      if (w <= 0) continue;
      const int m = bldat(4, w);
      if (m <= 0) continue;
      const int mkind = blcob(1, m);
      if (sym ? (kind == 2 && mkind == 0) : kind > mkind) continue;
      if (lopen[w - 1] < lopen[v - 1] || lclose[w - 1] < lclose[v - 1]) continue;
      for (int c = 1; c <= 3; ++c) blnor(c, sum) += blnor(c, m);
      count += sym ? 2 : 1;
    }
  }
  ledg2[v - 1] = count;
}

void setmeannorm(const int* ismo, const int*, const int*, const int*, const int*, const int* iv,
                 const int*, const int* inor, const int* ibak, const int* nfsup, const int* fasup,
                 const double*, const double* rfabo, double* blnor, int* ledg1, const int*,
                 const double*, double* visu, double* resloc, int* icor, const double* dmin) {
  blend_towards_mean(*ismo, *iv, *inor, *ibak, *nfsup, fasup, rfabo, blnor, ledg1,
                     kKeptVisibility * *dmin, visu, resloc, icor);
}

}  // extern "C"

namespace dravik::detail {

void smooth_layer_normals(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                          const Stamps& st, const ReadOnly<LayerSurfaces>& lay,
                          const SmoothedNormals& nrm, const ReadOnly<LinesSurfaces>& lines,
                          const int* blref, double* vpoin, int* ledg1, int* ledg2) {
  const auto bfabo = dravik::table(lay.bfabo, mesh.nnode);
  const auto bldat = dravik::table(nrm.bldat, nrm.mldat);
  const auto blcob = dravik::table(nrm.blcob, nrm.nlcob);
  const int ld = mesh.ndimn, np = *nrm.nplay, nl = *nrm.nlnor;
  auto dir = [&](int n) { return nrm.blnor + static_cast<std::ptrdiff_t>(ld) * (n - 1); };
  const bool report = nrm.verbosity >= 2;
  if (report) {
    say(" ").write();
    say("  Normal smoothing ").write();
  }
  if (2 * nl > nrm.mlnor) {
    say("  ## WARNING : SMOOTHING SKIP ").write();
    (say("=> INCREASE MLNOR ") << nrm.mlnor).write();
    (say("  NEEDED ") << 2 * nl).write();
    return;
  }

  // The face lists hang from the thread's work slots while the pass runs, so that a fatal exit
  // leaves them reachable; the pass releases them at its end.
  SmoothingLists& lists = dravik::thread_record<SmoothingLists>();
  std::vector<int>& esup2 = lists.esup2;
  esup2.assign(np + 1, 0);
  for (int f = 1; f <= *lay.nfabo; ++f) {
    if (bfabo(1, f) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      const int v = nrm.bllnk[bfabo(j, f) - 1];
      if (v >= 1 && v <= np) ++esup2[v - 1];
    }
  }
  int mesup = 1;
  for (int v = 0; v < np; ++v) mesup += esup2[v];
  std::vector<int>& esup1 = lists.esup1;
  esup1.assign(mesup, 0);
  const int npla1 = np + 1;
  blinitsmo(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nface, mesh.coord, bnd.lpoib, bnd.bface,
            bnd.fsufa, bnd.lfasu, lines.nsurf, blref, st.mark, st.pmark, st.fmark, st.base,
            lay.nfabo, lay.bfabo, lay.fsubo, nrm.lfabo, &nrm.mldat, &npla1, nrm.nplay, nrm.bldat,
            &mesup, esup1.data(), esup2.data());
  if (nrm.verbosity >= 3) (say(" nesup ") << mesup).write();
  std::vector<char>& wall = lists.wall;
  wall.assign(np, 0);
  for (int iv = 1; iv <= np; ++iv)
    wall[iv - 1] =
        keeps_to_wall(nrm.lopen[iv - 1] + nrm.lclose[iv - 1], esup1.data() + esup2[iv - 1] - 1,
                      esup2[iv] - esup2[iv - 1], nrm.rfabo);
  std::fill(ledg2, ledg2 + np, 0);
  std::fill(ledg1, ledg1 + np, 1);

  double mono = 1, multi = 1;
  for (int iv = 1; iv <= np; ++iv) {
    const int ip = bldat(1, iv), nn = bldat(3, iv);
    double worst = 1;
    for (int i = esup2[iv - 1]; i < esup2[iv]; ++i) {
      const double* r = nrm.rfabo + 3 * (esup1[i - 1] - 1);
      for (int k = 1; k <= nn; ++k) {
        const int n = bldat(3 + k, iv);
        if (n <= 0) continue;
        const double* d = dir(n);
        const double v = d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
        if (k == 1) {
          mono = std::min(mono, v);
          worst = std::min(worst, v);
        } else {
          multi = std::min(multi, v);
        }
      }
    }
    if (esup2[iv] > esup2[iv - 1]) vpoin[ip - 1] = worst;
  }
  if (report) {
    (say("  Minimal visibility Mono-normal  ") << mono).write();
    (say("  Minimal visibility Multi-normal ") << multi).write();
  }

  auto nan_stop = [&](int ip, int n, int sum, bool phase2, int iv) {
    say("  ** internal : invalid mean normal found ! ").write();
    if (!phase2) {
      (say("  at point ") << ip).write();
      (say(" initial normal  ") << n << " bdry " << blcob(1, n)).write();
      print_components(" initial normal blnor ", dir(n));
      (say(" mean normal     ") << sum << " bdry ").write();
      print_components(" mean normal    blnor ", dir(sum));
    } else {
      (say("  at point ") << ip << " number of neigb. " << ledg2[iv - 1]).write();
      (say(" corrected normal  ") << n << " bdry " << blcob(1, n)).write();
      print_components(" corrected normal blnor ", dir(n));
      (say(" mean normal       ") << sum << " bdry ").write();
      print_components(" mean normal      blnor ", dir(sum));
    }
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  };

  for (int stage = 0; stage < kSmoothStages; ++stage) {
    for (int ismo = 0; ismo <= kLastPass; ++ismo) {
      for (int iv = 1; iv <= np; ++iv) {
        ledg2[iv - 1] = 0;
        const int n = bldat(4, iv);
        if (n <= 0 || blcob(1, n) == 1) continue;
        const int ip = bldat(1, iv), sum = nl + n;
        int ifsym = 0;
        if (blcob(1, n) > 0) {
          ifsym = blcob(2, n);
          if (ifsym <= 0) (say(" ** internal : smoonor : invalid symmetry face ") << ifsym).write();
        }
        const int nfsup = esup2[iv] - esup2[iv - 1];
        getmeannorm(&mesh.nnode, &nrm.mldat, lines.nsurf, &nrm.nlcob, mesh.npoin, nrm.nplay,
                    &nrm.mlnor, &iv, &ip, &sum, nrm.bldat, nrm.lopen, nrm.lclose, nrm.bllnk, &nfsup,
                    esup1.data() + esup2[iv - 1] - 1, mesh.coord, lay.nfabo, lay.bfabo, lay.fsubo,
                    nrm.lfabo, &ifsym, mesh.nface, bnd.bface, bnd.fsufa, bnd.lfasu, blref,
                    nrm.blnor, nrm.blcob, ledg2, vpoin);
        if (ledg2[iv - 1] > 0 && has_nan(dir(sum))) nan_stop(ip, n, sum, false, iv);
      }

      int ncor = 0;
      double res = 0, pass_min = mono;
      for (int iv = 1; iv <= np; ++iv) {
        const int n = bldat(4, iv);
        if (ledg2[iv - 1] == 0 || n <= 0 || blcob(1, n) == 1) continue;
        const int ip = bldat(1, iv), sum = nl + n;
        const int nfsup = esup2[iv] - esup2[iv - 1];
        int icor = 0;
        const double minv0 = 0;
        double visu = 1, resloc = 0;
        if (wall[iv - 1])
          blend_towards_mean(ismo, iv, n, sum, nfsup, esup1.data() + esup2[iv - 1] - 1, nrm.rfabo,
                             nrm.blnor, ledg1, kWallVisibility * vpoin[ip - 1], &visu, &resloc,
                             &icor);
        else
          setmeannorm(&ismo, &mesh.nnode, mesh.npoin, lay.nfabo, &nrm.mlnor, &iv, &ip, &n, &sum,
                      &nfsup, esup1.data() + esup2[iv - 1] - 1, mesh.coord, nrm.rfabo, nrm.blnor,
                      ledg1, ledg2, &minv0, &visu, &resloc, &icor, &vpoin[ip - 1]);
        if (icor == 1) {
          if (has_nan(dir(sum)) || has_nan(dir(n))) nan_stop(ip, n, sum, true, iv);
          pass_min = std::min(pass_min, visu);
        }
        ncor += icor;
        res += resloc;
      }
      mono = std::min(mono, pass_min);
      if (ncor == 0) break;
      if (report && (ismo == 0 || ismo == kLastPass))
        std::printf("%s  CORRECTED    RESIDUAL  %s VISIBILITY %s\n",
                    dravik::ffmt::I(ncor, 10).c_str(), dravik::ffmt::F(res / ncor, 12, 8).c_str(),
                    dravik::ffmt::F(mono, 12, 6).c_str());
    }
  }
  lists = SmoothingLists{};
}

}  // namespace dravik::detail

extern "C" {

void norsmo(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
            const int* /*nboun*/, const double* coord, const int* bface, const int* lfasu,
            const int* fsufa, const int* lpoib, int* base, const int* /*lpoin*/, int* pmark,
            int* fmark, int* mark, const int* nfabo, const int* bfabo, const int* lfabo,
            const int* fsubo, const double* rfabo, const int* mldat, const int* nlcob,
            const int* nplay, const int* mlnor, const int* nlnor, const int* bldat,
            const int* lopen, const int* lclose, const int* bllnk, double* blnor,
            const double* /*blfac*/, const double* /*blsiz*/, const int* blcob, const int* nsurf,
            const int* blref, const double* /*blsrf*/, double* vpoin, const int* /*medge*/,
            int* ledg1, int* ledg2, const int* /*ledg3*/) {
  dravik::detail::smooth_layer_normals(
      {.ndimn = *ndimn, .nnode = *nnode, .npoin = npoin, .nface = nface, .coord = coord},
      {.bface = bface, .lfasu = lfasu, .fsufa = fsufa, .lpoib = lpoib},
      {.base = base, .pmark = pmark, .fmark = fmark, .mark = mark},
      {.nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo},
      {.mldat = *mldat,
       .nplay = nplay,
       .bldat = bldat,
       .lopen = lopen,
       .lclose = lclose,
       .bllnk = bllnk,
       .nlcob = *nlcob,
       .mlnor = *mlnor,
       .nlnor = nlnor,
       .blnor = blnor,
       .blcob = blcob,
       .lfabo = lfabo,
       .rfabo = rfabo,
       // No option block: the report as the routine has always printed it.
       .verbosity = 2},
      {.nsurf = nsurf}, blref, vpoin, ledg1, ledg2);
}

}  // extern "C"
