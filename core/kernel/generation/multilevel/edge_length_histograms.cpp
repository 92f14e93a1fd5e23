#include "core/kernel/generation/multilevel/edge_length_histograms.h"

#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/report/length_report.h"

namespace dravik::detail {

// The sampled length of the edge ip1 -> ip2 (see getlenedgsamp); ierro > 0 when a sample is
// not located, with the length summed up to it.
double sampled_edge_length(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& met,
                           const ReadOnly<BackgroundMesh>& bk, int ip1, int ip2, int nsamp,
                           int idist, int& ierro) {
  if (nsamp < 1) return 0.0;
  ierro = 0;
  const auto crd = table<3>(mesh.coord);
  const auto mv = table<6>(met.met);
  const auto tets = table<4>(bk.intbk);
  const double* p1 = crd.col(ip1);
  const double* p2 = crd.col(ip2);
  const int ndimn = 3, nnode = 4, four = 4;
  double prev[3] = {p1[0], p1[1], p1[2]}, prevmet[6], x[3], xmet[6];
  for (int j = 0; j < 6; ++j) prevmet[j] = mv(j + 1, ip1);
  int itet = bk.gerbk[ip1 - 1];
  double len = 0.0;
  for (int k = 1; k <= nsamp; ++k) {
    const double t = static_cast<double>(k) / (nsamp + 1);
    for (int j = 0; j < 3; ++j) x[j] = p1[j] + t * (p2[j] - p1[j]);
    int inear = 0, ibdry = 0, err = 0;
    double bary[4];
    kr_search2(&ndimn, &nnode, &ip1, x, &itet, bk.npobk, bk.nfabk, bk.nelbk, bk.coobk, bk.bfabk,
               bk.fsubk, bk.intbk, bk.esubk, bk.tmrbk, bk.marbk, &inear, bary, &ibdry, &err);
    double s = 0.0;
    for (double b : bary) s += std::fabs(b);
    if (err != 0 || inear < 1 || !(s > 0.0)) {
      ierro = err > 0 ? err : 1;
      return len;
    }
    itet = inear;
    for (double& b : bary) b = std::fabs(b) / s;
    interpmetlog(bk.npobk, &four, tets.col(inear), bk.metbk, bary, xmet);
    len += getlenedg3(prev, prevmet, x, xmet, &idist);
    for (int j = 0; j < 3; ++j) prev[j] = x[j];
    for (int j = 0; j < 6; ++j) prevmet[j] = xmet[j];
  }
  return len + getlenedg3(prev, prevmet, p2, mv.col(ip2), &idist);
}

void sampled_length_report(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& met, int nedge,
                           const int* inpoed, const ReadOnly<BackgroundMesh>& bk, int nsamp,
                           int idist) {
  if (nedge < 1) return;
  const auto crd = table<3>(mesh.coord);
  const auto mv = table<6>(met.met);
  const auto edg = table<2>(inpoed);
  LengthReport r;
  for (int ie = 1; ie <= nedge; ++ie) {
    const int ip1 = edg(1, ie), ip2 = edg(2, ie);
    r.count_edge(crd, ip1, ip2);
    // Each edge starts clean: a failure of an earlier edge must not leave it out.
    int ierro = 0;
    const double l = sampled_edge_length(mesh, met, bk, ip1, ip2, nsamp, idist, ierro);
    if (ierro > 0) continue;
    r.add_length(crd, mv, ip1, ip2, l);
  }
  r.print();
}

}  // namespace dravik::detail

namespace {

namespace dd = dravik::detail;

dd::ReadOnly<dd::BackgroundMesh> sampled_background(const int* npobk, const int* nfabk,
                                                    const int* nelbk, const double* coobk,
                                                    const int* bfabk, const int* fsubk,
                                                    const int* intbk, const int* esubk,
                                                    const double* metbk, int* gerbk, int* tmrbk,
                                                    int* marbk) {
  return dd::background_mesh(npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr, nullptr, metbk,
                             gerbk, intbk, esubk, bfabk, fsubk, nullptr, nullptr, marbk, tmrbk,
                             nullptr, nullptr);
}

}  // namespace

extern "C" {

double getlenedgsamp(const int* npoin, const double* met, const double* coord, const int* npobk,
                     const int* nfabk, const int* nelbk, const double* coobk, const int* bfabk,
                     const int* fsubk, const int* intbk, const int* esubk, const double* metbk,
                     int* gerbk, int* tmrbk, int* marbk, const int* ipoi1, const int* ipoi2,
                     const int* nsamp, const int* idist, int* ierro) {
  return dd::sampled_edge_length({.ndimn = 3, .nnode = 4, .npoin = npoin, .coord = coord},
                                 {.nnmet = 6, .met = met},
                                 sampled_background(npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk,
                                                    esubk, metbk, gerbk, tmrbk, marbk),
                                 *ipoi1, *ipoi2, *nsamp, *idist, *ierro);
}

void histlenedg_samp(const int* npoin, const int* nedge, const double* coord, const double* met,
                     const int* inpoed, const int* npobk, const int* nfabk, const int* nelbk,
                     const double* coobk, const int* bfabk, const int* fsubk, const int* intbk,
                     const int* esubk, const double* metbk, int* gerbk, int* tmrbk, int* marbk,
                     const int* nsamp, const int* idist) {
  dd::sampled_length_report({.ndimn = 3, .nnode = 4, .npoin = npoin, .coord = coord},
                            {.nnmet = 6, .met = met}, *nedge, inpoed,
                            sampled_background(npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk,
                                               esubk, metbk, gerbk, tmrbk, marbk),
                            *nsamp, *idist);
}

}  // extern "C"
