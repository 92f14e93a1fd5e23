#include "core/kernel/generation/domain_split/interface_metric.h"

#include <algorithm>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/services/metric_algebra/element_metric.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace dravik::detail {
namespace {

constexpr int kSurfaceVertex = 2;
// Sizes 1.2 times the current ones: measured in the frozen metric the interface edges are about
// 1/1.2 long, short enough that no pass splits them and long enough that none collapses them.
constexpr double kFreeze = 0.6944444444444445;

void report(int count, const char* what) {
  (ffmt::List() << "  ").write();
  (ffmt::List() << "  Interface metric: " << count << what).write();
  (ffmt::List() << "  ").write();
}

}  // namespace

int freeze_interface_metric(int itfref, const ReadOnly<VolumeMesh>& mesh,
                            const ReadOnly<Boundary>& bnd, const ReadOnly<Measures>& meas,
                            Metric& metric, VertexWork& work, Stamps& stamps) {
  const auto bc = table(bnd.bconi, mesh.nconi);
  const auto tet = table<4>(mesh.intmat);
  int* pmark = stamps.pmark;
  double* sum = metric.mettmp;
  double* weight = work.vpoin;
  const int nboun = *mesh.nboun, nelem = *mesh.nelem;
  const int stamp = ++*stamps.mark;
  for (int ib = 1; ib <= nboun; ++ib) {
    if (bc(4, ib) != kSurfaceVertex || bc(5, ib) != itfref) continue;
    const int p = bc(1, ib);
    pmark[p - 1] = stamp;
    weight[p - 1] = 0.0;
    std::fill(sum + 6 * (p - 1), sum + 6 * p, 0.0);
  }

  const int six = 6, one = 1;
  for (int e = 1; e <= nelem; ++e) {
    if (tet(1, e) <= 0) continue;
    if (pmark[tet(1, e) - 1] != stamp && pmark[tet(2, e) - 1] != stamp &&
        pmark[tet(3, e) - 1] != stamp)
      continue;
    double m[6];
    int ierro = 0;
    btetmet(&mesh.ndimn, &mesh.nnode, &six, mesh.npoin, mesh.coord, tet.col(e), nullptr, m, nullptr,
            &ierro);
    getlogmet(&six, &one, m);
    const double w = meas.velem[e - 1];
    for (int k = 1; k <= 4; ++k) {
      const int v = tet(k, e);
      weight[v - 1] += w;
      for (int j = 0; j < 6; ++j) sum[6 * (v - 1) + j] += w * m[j];
    }
  }

  int count = 0;
  for (int ib = 1; ib <= nboun; ++ib) {
    const int p = bc(1, ib);
    if (bc(4, ib) != kSurfaceVertex || pmark[p - 1] != stamp || !(weight[p - 1] > 0.0)) continue;
    double m[6];
    for (int j = 0; j < 6; ++j) m[j] = sum[6 * (p - 1) + j] / weight[p - 1];
    getexpmet(&six, &one, m);
    for (int j = 0; j < 6; ++j) metric.met[6 * (p - 1) + j] = kFreeze * m[j];
    // A vertex listed twice in the boundary records is set once.
    weight[p - 1] = 0.0;
    ++count;
  }
  report(count, " points modified ");
  return count;
}

int restore_interface_metric(int itfref, const ReadOnly<VolumeMesh>& mesh,
                             const ReadOnly<Boundary>& bnd, Metric& metric,
                             const ReadOnly<BackgroundMesh>& bkm) {
  const auto bc = table(bnd.bconi, mesh.nconi);
  const auto crd = table(mesh.coord, mesh.ndimn);
  const auto face = table(bkm.bfabk, mesh.nnode);
  const int nboun = *mesh.nboun, nfabk = *bkm.nfabk;
  const int six = 6, one = 1;
  int count = 0;
  for (int ib = 1; ib <= nboun; ++ib) {
    if (bc(4, ib) != kSurfaceVertex || bc(5, ib) != itfref) continue;
    const int p = bc(1, ib), f = bc(6, ib);
    if (f < 1 || f > nfabk) continue;
    int best = 0;
    double dbest = 0.0;
    for (int k = 1; k <= 3; ++k) {
      const int q = face(k, f);
      double d = 0.0;
      for (int j = 1; j <= 3; ++j) {
        const double dx = bkm.coobk[3 * (q - 1) + j - 1] - crd(j, p);
        d += dx * dx;
      }
      if (best == 0 || d <= dbest) {
        best = q;
        dbest = d;
      }
    }
    double m[6];
    std::copy(bkm.metbk + 6 * (best - 1), bkm.metbk + 6 * best, m);
    getexpmet(&six, &one, m);
    std::copy(m, m + 6, metric.met + 6 * (p - 1));
    ++count;
  }
  report(count, " points restored ");
  return count;
}

}  // namespace dravik::detail

using namespace dravik::detail;

extern "C" {

void kr_parasetitfmet(const int* itfref, const int* ndimn, const int* nnode, const int* nconi,
                      const int* npoin, const int* nboun, const int* nelem, const double* coord,
                      double* met, double* metitf, const int* bconi, double* vpoin,
                      const int* intmat, const double* velem, int* mark, int* pmark) {
  const ReadOnly<VolumeMesh> mesh{.ndimn = *ndimn,
                                  .nnode = *nnode,
                                  .nconi = *nconi,
                                  .npoin = npoin,
                                  .nelem = nelem,
                                  .nboun = nboun,
                                  .coord = coord,
                                  .intmat = intmat};
  const ReadOnly<Boundary> bnd{.bconi = bconi};
  const ReadOnly<Measures> meas{.velem = velem};
  Metric metric{.nnmet = 6, .met = met, .mettmp = metitf};
  VertexWork work{.vpoin = vpoin};
  Stamps stamps{.pmark = pmark, .mark = mark};
  freeze_interface_metric(*itfref, mesh, bnd, meas, metric, work, stamps);
}

void kr_pararesitfmet(const int* itfref, const int* ndimn, const int* nnode, const int* nconi,
                      const int* npoin, const int* nboun, const double* coord, double* met,
                      const int* bconi, const int* npobk, const int* nfabk, const double* coobk,
                      const double* metbk, const int* bfabk) {
  const ReadOnly<VolumeMesh> mesh{.ndimn = *ndimn,
                                  .nnode = *nnode,
                                  .nconi = *nconi,
                                  .npoin = npoin,
                                  .nboun = nboun,
                                  .coord = coord};
  const ReadOnly<Boundary> bnd{.bconi = bconi};
  Metric metric{.nnmet = 6, .met = met};
  const ReadOnly<BackgroundMesh> bkm{
      .npobk = npobk, .nfabk = nfabk, .coobk = coobk, .metbk = metbk, .bfabk = bfabk};
  restore_interface_metric(*itfref, mesh, bnd, metric, bkm);
}

}  // extern "C"
