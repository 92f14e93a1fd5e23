#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/length_inversion.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/volume_operators/background_point.h"
#include "core/kernel/volume/volume_operators/earlier_edges.h"

namespace dravik::detail {
namespace {

constexpr int kFrozenColour = 1000;
// Face i is opposite vertex i.
constexpr int kGrowthFaces[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
constexpr int kGrowthLayers = 5;

}  // namespace

// Parameter of the new point from ipoi1: unit metric length from the frozen end when exactly
// one end is frozen and the other free; the midpoint otherwise.
double edge_point_parameter(const double* x, const int* colpoi, const double* m1, const double* m2,
                            int ipoi1, int ipoi2) {
  const int c1 = colpoi[ipoi1 - 1], c2 = colpoi[ipoi2 - 1];
  const bool frozen1 = c1 == kFrozenColour && c2 == 0;
  const bool frozen2 = c2 == kFrozenColour && c1 == 0;
  if (!frozen1 && !frozen2) return 0.5;
  double lm1 = 0, lm2 = 0, s = 0.5;
  const int one = 1;
  const double unit = 1.0;
  getlenedgfull(x, m1, m2, &lm1, &lm2, &one);
  if (frozen1) {
    kr_finddx(&lm1, &lm2, &unit, &s);
    return s;
  }
  kr_finddx(&lm2, &lm1, &unit, &s);
  return 1 - s;
}

void place_edge_point(const VolumeMesh& mesh, const Metric& met, const ReadOnly<Measures>& meas,
                      const ReadOnly<BackgroundMesh>& bk, int* lpoib_p, int ipoi1, int ipoi2,
                      int ipnew, bool background) {
  const auto coord = table<3>(mesh.coord);
  const auto meten = table<6>(met.met);
  double x[3];
  for (int k = 1; k <= 3; ++k) x[k - 1] = coord(k, ipoi1) - coord(k, ipoi2);
  if (x[0] * x[0] + x[1] * x[1] + x[2] * x[2] < 1e-20) {
    // Reported and placed all the same: a library call never waits for a key.
    say("  ## ERROR: EDGNEWPVOL: INVALID TETRAHEDRA ").write();
    say("  REPORT CASE ").write();
  }
  const double t =
      edge_point_parameter(x, meas.colpoi, meten.col(ipoi1), meten.col(ipoi2), ipoi1, ipoi2);
  for (int k = 1; k <= 3; ++k) coord(k, ipnew) = (1 - t) * coord(k, ipoi1) + t * coord(k, ipoi2);
  const int ends[2] = {ipoi1, ipoi2};
  const double w[2] = {1 - t, t};
  const int two = 2;
  bool located = false;
  if (background) {
    const int ndimn = 3, nnode = 4;
    const int mpoin = mesh.mpoin;
    const auto gerbk = vec(bk.gerbk);
    for (const int end : ends) {
      int start = gerbk(end), inear = 0, ibdry = 0, ierro = 0;
      double bary[4];
      kr_search0(&ndimn, &nnode, &mpoin, coord.col(ipnew), &start, bk.npobk, bk.nelbk, bk.coobk,
                 bk.intbk, bk.esubk, bk.tmrbk, bk.marbk, &inear, bary, &ibdry, &ierro);
      if (ierro != 0 || inear < 1) continue;
      normalise_bary(bary);
      background_metric(bk.npobk, bk.intbk, bk.metbk, inear, bary, meten.col(ipnew));
      gerbk(ipnew) = inear;
      located = true;
      break;
    }
    if (!located) gerbk(ipnew) = gerbk(ipoi2);
  }
  if (!located) interpmet(&mesh.mpoin, &two, ends, met.met, w, meten.col(ipnew));
  lpoib_p[ipnew - 1] = 0;
}

// The cavity list and its room.
struct CavityList {
  int mesup = 0;
  int* nesup = nullptr;
  int* elsup = nullptr;
};

// Grows the cavity by the neighbours whose outer faces all give the new point better
// tetrahedra than their face on the cavity; 1 when the list would overflow.
int grow_cavity_by_quality(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& met,
                           int* tmark_p, int mark, int ipnew, double htar2, const CavityList& cav) {
  const auto intmat = table<4>(mesh.intmat);
  const auto esuel = table<4>(mesh.esuel);
  const auto tmark = vec(tmark_p);
  const auto elsup = vec(cav.elsup);
  const int ndimn = mesh.ndimn, nnode = 4, npoin = *mesh.npoin, icrit = 1;
  auto quality = [&](int tet, int face, double& q) {
    int t[4];
    for (int j = 0; j < 3; ++j) t[j] = intmat(kGrowthFaces[face - 1][j], tet);
    t[3] = ipnew;
    double v = 0, h = 0;
    int iroff = 0;
    qualtet0(&ndimn, &nnode, &npoin, t, mesh.coord, met.met, &v, &q, &h, &iroff, &icrit, &htar2);
    return iroff == 0 && v > 0;
  };
  int first = 1, last = *cav.nesup;
  for (int layer = 1; layer <= kGrowthLayers; ++layer) {
    const int before = *cav.nesup;
    for (int i = first; i <= last; ++i) {
      const int e = elsup(i);
      for (int u = 1; u <= 4; ++u) {
        const int v = esuel(u, e);
        if (v <= 0 || tmark(v) == mark) continue;
        double q0 = 0;
        if (!quality(e, u, q0)) continue;
        int worse = 0;
        bool inverted = false;
        for (int k = 1; k <= 4 && !inverted; ++k) {
          const int w = esuel(k, v);
          if (w <= 0 || w == e || tmark(w) == mark) continue;
          double qk = 0;
          if (!quality(v, k, qk)) inverted = true;
          worse += q0 <= qk;
        }
        if (inverted || worse != 0) continue;
        if (*cav.nesup >= cav.mesup) return 1;
        elsup(++*cav.nesup) = v;
        tmark(v) = mark;
      }
    }
    if (*cav.nesup == before) break;
    first = last + 1;
    last = *cav.nesup;
  }
  return 0;
}

}  // namespace dravik::detail

using namespace dravik;
using namespace dravik::detail;

extern "C" {

void edgnewpvol(const int* ndimn, const int* nnode, const int* mpoin, double* coord, int* lpoib,
                const int* colpoi, double* meten, const int* ipoi1, const int* ipoi2,
                const int* ipnew, const int* iback, const int* npobk, const int* nelbk,
                const double* coobk, const double* metbk, const int* intbk, const int* esubk,
                int* marbk, int* tmrbk, int* gerbk) {
  const VolumeMesh mesh{.ndimn = *ndimn, .nnode = *nnode, .mpoin = *mpoin, .coord = coord};
  const Metric met{.nnmet = 6, .met = meten};
  const ReadOnly<Measures> meas{.colpoi = colpoi};
  const ReadOnly<BackgroundMesh> bkr{.npobk = npobk,
                                     .nelbk = nelbk,
                                     .coobk = coobk,
                                     .metbk = metbk,
                                     .gerbk = gerbk,
                                     .intbk = intbk,
                                     .esubk = esubk,
                                     .marbk = marbk,
                                     .tmrbk = tmrbk};
  place_edge_point(mesh, met, meas, bkr, lpoib, *ipoi1, *ipoi2, *ipnew, *iback > 0);
}

void quaselvo(const int* ndimn, const int* nnode, const int*, const int*, const int* npoin,
              const int*, const int* nelem, const int*, const double* coord, const int*,
              const double*, const int*, const int* intmat, const int* esuel, const int*,
              const int*, const int*, const double* met, const int* ipnew, int*, int*, int*,
              int* tmark, const int* mark, double*, double*, double*, double*, double*, int* icrit,
              const double* htar2, const int* mesup, int* nesup, int* elsup, int*, int*, int* iwarn,
              int* ierro) {
  *icrit = 1;
  *iwarn = 0;
  const ReadOnly<VolumeMesh> mesh{.ndimn = *ndimn,
                                  .nnode = *nnode,
                                  .npoin = npoin,
                                  .nelem = nelem,
                                  .coord = coord,
                                  .intmat = intmat,
                                  .esuel = esuel};
  const ReadOnly<Metric> m{.nnmet = 6, .met = met};
  const CavityList cav{.mesup = *mesup, .nesup = nesup, .elsup = elsup};
  *ierro = grow_cavity_by_quality(mesh, m, tmark, *mark, *ipnew, *htar2, cav);
}

}  // extern "C"
