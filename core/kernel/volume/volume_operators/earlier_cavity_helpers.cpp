#include "core/kernel/volume/volume_operators/earlier_cavity_helpers.h"

#include <array>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/volume_operators/earlier_edges.h"
#include "core/kernel/volume/volume_services/delaunay.h"

namespace dravik::detail {
namespace {

constexpr double kUnitMetric[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 1.0};
constexpr int kEarlierBallRoom = 1024;
// The outer vertices of a cavity the placement weighs; beyond, the placement is refused.
constexpr int kOuterVertexRoom = 128;
// Face i is opposite vertex i.
constexpr int kFaceOpposite[4][3] = {{2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}};

struct EarlierCavity {
  int mesup = 0;
  int* nesup = nullptr;
  int* elsup = nullptr;
};

double metric_norm2(const double* m, const double* d) {
  return m[0] * d[0] * d[0] + m[3] * d[1] * d[1] + m[5] * d[2] * d[2] +
         2 * (m[1] * d[0] * d[1] + m[2] * d[0] * d[2] + m[4] * d[1] * d[2]);
}

bool earlier_inside(const ReadOnly<VolumeMesh>& mesh, const double* coop, const double* metp,
                    const int* tet) {
  const int nnode = 4, npoin = mesh.npoin ? *mesh.npoin : 0;
  double c[3], r2 = 0;
  delmeas(&mesh.ndimn, &nnode, &npoin, mesh.coord, coop, kUnitMetric, tet, c, &r2);
  const double d[3] = {coop[0] - c[0], coop[1] - c[1], coop[2] - c[2]};
  // A ratio that is not a number counts as inside.
  return !(metric_norm2(metp, d) / r2 >= 1.0);
}

// Breadth-first growth by the earlier criterion; 1 when the list would pass its room.
int grow_earlier_delaunay(const ReadOnly<VolumeMesh>& mesh, int* tmark_p, int mark,
                          const double* coop, const double* metip, const EarlierCavity& cav) {
  const auto intmat = table<4>(mesh.intmat);
  const auto esuel = table<4>(mesh.esuel);
  const auto tmark = vec(tmark_p);
  const auto elsup = vec(cav.elsup);
  int first = 1;
  while (first <= *cav.nesup) {
    const int last = *cav.nesup;
    for (int i = first; i <= last; ++i) {
      const int r = elsup(i);
      for (int u = 1; u <= 4; ++u) {
        const int s = esuel(u, r);
        if (s <= 0 || tmark(s) == mark) continue;
        if (!earlier_inside(mesh, coop, metip, intmat.col(s))) continue;
        if (*cav.nesup >= cav.mesup) return 1;
        tmark(s) = mark;
        elsup(++*cav.nesup) = s;
      }
    }
    first = last + 1;
  }
  return 0;
}

int add_ball_to_cavity(const ReadOnly<VolumeMesh>& mesh, int* tmark_p, int& mark, int ip,
                       int& ielem, const EarlierCavity& cav, int& markt) {
  // On the stack: libkro keeps its thread-local storage small for the host's thread pools.
  std::array<int, kEarlierBallRoom> ball, side;
  const int nnode = 4, npoin = 0, room = kEarlierBallRoom;
  int nball = 0, ierro = 0;
  ball3(&nnode, &npoin, mesh.nelem, mesh.intmat, mesh.esuel, tmark_p, &mark, &ip, &ielem, &room,
        &nball, ball.data(), side.data(), &ierro);
  if (ierro != 0) {
    (say("  ## ERROR: BALL3 FAILS IN ADDBALTETCAV, POINT ") << ip).write();
    auto line = say("  IELEM ") << ielem << "=";
    if (ielem >= 1)
      for (int j = 1; j <= 4; ++j) line << table<4>(mesh.intmat)(j, ielem);
    line.write();
    return ierro;
  }
  const auto tmark = vec(tmark_p);
  const auto elsul = vec(cav.elsup);
  markt = ++mark;
  for (int i = 1; i <= *cav.nesup; ++i)
    if (elsul(i) > 0) tmark(elsul(i)) = mark;
  for (int i = 0; i < nball; ++i) {
    const int t = ball[i];
    ielem = t;
    if (tmark(t) == mark) continue;
    // A full list is a refusal the caller handles, not the end of its process.
    if (*cav.nesup >= cav.mesup) {
      (say("  ## ERROR: ADDBALTET: INCREASE MESUL ") << cav.mesup).write();
      say("  RE-COMPILATION NEEDED ").write();
      return 1;
    }
    tmark(t) = mark;
    elsul(++*cav.nesup) = t;
  }
  return 0;
}

}  // namespace

bool length_target(const double* x0, const double* xp, const double* m, double lp, double* y) {
  const double d[3] = {x0[0] - xp[0], x0[1] - xp[1], x0[2] - xp[2]};
  const double n = std::sqrt(std::fabs(metric_norm2(m, d)));
  if (!(n > 0)) return false;
  const double w = lp >= 2.0 ? -1.0 : 1.2 - lp;
  for (int k = 0; k < 3; ++k) y[k] = x0[k] + w / n * d[k];
  return true;
}

namespace {

// The new place of ipnew in xopt: 0.2 of its place and 0.8 of the length-weighted mean of its
// targets, the cavity's tetrahedra stamped with mark in tmark; 1 when refused.
int place_by_lengths(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& met,
                     const int* tmark_p, int* pmark_p, int mark, int ipnew,
                     const EarlierCavity& cav, double* xopt) {
  std::array<int, kOuterVertexRoom> outer;
  std::array<double, kOuterVertexRoom> length;
  const auto coord = table<3>(mesh.coord);
  const auto metric = table<6>(met.met);
  const auto intmat = table<4>(mesh.intmat);
  const auto esuel = table<4>(mesh.esuel);
  const auto pmark = vec(pmark_p);
  const auto tmark = vec(tmark_p);
  const int idist = 1;
  // Every stamp of a cavity tetrahedron was set by the caller's growth with mark.
  pmark(ipnew) = mark;
  int nout = 0;
  for (int i = 1; i <= *cav.nesup; ++i) {
    const int e = vec(cav.elsup)(i);
    for (int u = 1; u <= 4; ++u) {
      const int v = esuel(u, e);
      if (v <= 0 || tmark(v) == mark) continue;
      for (int k : kFaceOpposite[u - 1]) {
        const int p = intmat(k, e);
        if (pmark(p) == mark) continue;
        if (nout == kOuterVertexRoom) return 1;
        pmark(p) = mark;
        outer[nout] = p;
        length[nout++] = getlenedgquiet(coord.col(p), metric.col(p), coord.col(ipnew),
                                        metric.col(ipnew), &idist);
      }
    }
  }
  for (int k = 0; k < 3; ++k) xopt[k] = coord(k + 1, ipnew);
  if (nout == 0) return 0;
  const double* x0 = coord.col(ipnew);
  const double* m = metric.col(ipnew);
  double sum[3] = {0, 0, 0}, weight = 0;
  for (int i = 0; i < nout; ++i) {
    double y[3];
    if (!(length[i] > 0) || !length_target(x0, coord.col(outer[i]), m, length[i], y)) return 1;
    for (int k = 0; k < 3; ++k) sum[k] += y[k] / length[i];
    weight += 1 / length[i];
  }
  double x[3];
  for (int k = 0; k < 3; ++k) x[k] = 0.2 * x0[k] + 0.8 * sum[k] / weight;
  for (int i = 0; i < nout; ++i) {
    const int p = outer[i];
    if (getlenedgquiet(coord.col(p), metric.col(p), x, m, &idist) <= 0.7) return 1;
  }
  for (int k = 0; k < 3; ++k) xopt[k] = x[k];
  return 0;
}

}  // namespace
}  // namespace dravik::detail

using namespace dravik;
using namespace dravik::detail;

extern "C" {

void delmeas0(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
              const double* coop, const int* intmat, double* cani, double* rani) {
  delmeas(ndimn, nnode, npoin, coord, coop, kUnitMetric, intmat, cani, rani);
}

void delcrit0(const int* ndimn, const int*, const int* npoin, const double* coord,
              const double* coop, const double* metp, const int* intmat, int* insert) {
  const ReadOnly<VolumeMesh> mesh{.ndimn = *ndimn, .nnode = 4, .npoin = npoin, .coord = coord};
  *insert = earlier_inside(mesh, coop, metp, intmat);
}

void delselvo0(const int* ndimn, const int* nnode, const int*, const int*, const int* npoin,
               const int*, const int* nelem, const int*, const double* coord, const int*,
               const double*, const int*, const int* intmat, const int* esuel, const int*,
               const int*, const int*, const int* ipnew, const double* metip, int*, int* pmark,
               int*, int* tmark, int* mark, double*, double*, double*, double*, double*, int* icrit,
               const double*, const int* mesup, int* nesup, int* elsup, int*, int*, int* iwarn,
               int* ierro) {
  *icrit = 1;
  *iwarn = 0;
  *ierro = 0;
  const int m = ++*mark;
  for (int i = 0; i < *nesup; ++i) tmark[elsup[i] - 1] = m;
  pmark[*ipnew - 1] = m;
  const ReadOnly<VolumeMesh> mesh{.ndimn = *ndimn,
                                  .nnode = *nnode,
                                  .npoin = npoin,
                                  .nelem = nelem,
                                  .coord = coord,
                                  .intmat = intmat,
                                  .esuel = esuel};
  const EarlierCavity cav{.mesup = *mesup, .nesup = nesup, .elsup = elsup};
  *ierro = grow_earlier_delaunay(mesh, tmark, m, &coord[3 * (*ipnew - 1)], metip, cav);
}

void addbaltetcav(const int* ip, int* ielem, const int* nnode, const int* nelem, const int* intmat,
                  const int* esuel, int* mark, int* tmark, int* markt, const int* mesul, int* nesul,
                  int* elsul, int* ierro) {
  const ReadOnly<VolumeMesh> mesh{
      .nnode = *nnode, .nelem = nelem, .intmat = intmat, .esuel = esuel};
  const EarlierCavity cav{.mesup = *mesul, .nesup = nesul, .elsup = elsul};
  *ierro = add_ball_to_cavity(mesh, tmark, *mark, *ip, *ielem, cav, *markt);
}

void lenselvo(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
              const int* nnode, const int* nconi, const int* nconr, const int* npoin,
              const int* nboun, const int* nelem, const int* nface, double* coord, const int* bconi,
              const double* bconr, const int* lpoib, const int* intmat, const int* esuel,
              const int* bface, const int* fsufa, const int* lfasu, const int* nsurf,
              const int* fxsurf, const double* met, const int* ipnew, int* lpoin, int* pmark,
              int* fmark, int* tmark, int* mark, double* velem, double* helem, double* qelem,
              double* aface, double* qface, const int* colpoi, const int* coltet, int* icrit,
              const double* htar2, const int* mesup, int* nesup, int* elsup, int* ilsup,
              const int* mfsup, int* nfsup, int* fasup, int* iopen, int* iwarn, int* ierro) {
  *iwarn = 0;
  *ierro = 0;
  ++*mark;
  inccavvol(niopt, iiopt, diopt, ndimn, nnode, npoin, ipnew, &lpoib[*ipnew - 1], coord, nsurf,
            fxsurf, nface, nelem, bface, fsufa, lfasu, intmat, esuel, mark, fmark, tmark, colpoi,
            coltet, nullptr, mfsup, nfsup, fasup, mesup, nesup, elsup, ierro);
  if (*ierro != 0) return;
  quaselvo(ndimn, nnode, nconi, nconr, npoin, nboun, nelem, nface, coord, bconi, bconr, lpoib,
           intmat, esuel, bface, fsufa, lfasu, met, ipnew, lpoin, pmark, fmark, tmark, mark, velem,
           helem, qelem, aface, qface, icrit, htar2, mesup, nesup, elsup, ilsup, iopen, iwarn,
           ierro);
  if (*ierro != 0) return;
  const ReadOnly<VolumeMesh> mesh{.ndimn = *ndimn,
                                  .nnode = *nnode,
                                  .npoin = npoin,
                                  .coord = coord,
                                  .intmat = intmat,
                                  .esuel = esuel};
  const ReadOnly<Metric> m{.nnmet = 6, .met = met};
  const EarlierCavity cav{.mesup = *mesup, .nesup = nesup, .elsup = elsup};
  double xopt[3];
  *ierro = place_by_lengths(mesh, m, tmark, pmark, *mark, *ipnew, cav, xopt);
  if (*ierro == 0)
    for (int k = 0; k < 3; ++k) coord[3 * (*ipnew - 1) + k] = xopt[k];
}

}  // extern "C"
