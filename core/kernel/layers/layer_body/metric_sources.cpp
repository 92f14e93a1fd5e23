#include "core/kernel/layers/layer_body/metric_sources.h"

#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/metric/estimate/boundary_corrections.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/metric_algebra/surface_frames.h"

namespace {

using dravik::detail::say;

constexpr double kZaxis[3] = {0, 0, 1};

// Clamps three weights to >= 0 and makes them sum to 1 (left as they are when all vanish).
void unit_weights(double* w) {
  double s = 0;
  for (int k = 0; k < 3; ++k) {
    if (w[k] < 0) w[k] = 0;
    s += w[k];
  }
  if (s > 0)
    for (int k = 0; k < 3; ++k) w[k] /= s;
}

}  // namespace

extern "C" {

void kr_alignsurfmet(const double* normu, const double* surfmet, double* met) {
  double eigval[3], eigvec[9], reigvec[9];
  eigen3(surfmet, eigval, eigvec);
  kr_rotmet(normu, kZaxis, eigvec, reigvec);
  getmet3(eigval, reigvec, met);
}

void kr_setblmet(const int* ndimn, const int* nnode, const int* npoin, const int* nfabo,
                 const double* coord, const double* metsrf, const int* bfabo, const int* fsubo,
                 const double* rfabo, int* mark, int* fmark, const int* ifoge, const int* ipoin,
                 const double* coopo, double* dispo, int* ifclo, double* norpo, double* metpo,
                 int* ierro) {
  for (int i = 0; i < 6; ++i) metpo[i] = 0;
  for (int i = 0; i < 3; ++i) norpo[i] = 0;
  *ifclo = 0;
  *dispo = -1;
  if (*ifoge < 1 || *ifoge > *nfabo) {
    (say(" kr_setblmet : invalid germ for ") << *ipoin << " ifoge " << *ifoge).write();
    *ierro = 1;
    return;
  }
  double ifdst = 0, ifbar[3] = {0, 0, 0}, ifcoo[3] = {0, 0, 0};
  distsurf(ndimn, nnode, npoin, nfabo, coord, bfabo, fsubo, rfabo, mark, fmark, ifoge, coopo,
           &ifdst, ifbar, ifcoo, ifclo, ierro);
  if (*ierro != 0 || *ifclo < 1) return;
  *dispo = ifdst;
  double len = 0;
  for (int i = 0; i < 3; ++i) {
    norpo[i] = coopo[i] - ifcoo[i];
    len += norpo[i] * norpo[i];
  }
  len = std::sqrt(len);
  if (len > 0)
    for (int i = 0; i < 3; ++i) norpo[i] /= len;
  unit_weights(ifbar);
  auto fa = dravik::table(bfabo, *nnode);
  double metitp[6] = {0, 0, 0, 0, 0, 0};
  for (int k = 1; k <= 3; ++k)
    for (int i = 0; i < 6; ++i) metitp[i] += ifbar[k - 1] * metsrf[6L * (fa(k, *ifclo) - 1) + i];
  double eigval[3], eigvec[9];
  eigen3(metitp, eigval, eigvec);
  if (std::fabs(eigvec[2]) <= 0.01)
    (say("") << std::fabs(eigvec[2]) << std::fabs(eigvec[5]) << std::fabs(eigvec[8])).write();
  // The layer's own size across; the wall's sizes along it leave log form here.
  eigval[0] = 99.99999999999999;
  eigval[1] = std::exp(eigval[1]);
  eigval[2] = std::exp(eigval[2]);
  getmet3(eigval, eigvec, metitp);
  kr_alignsurfmet(norpo, metitp, metpo);
}

void kr_scaleblmetric(const int* /*idiag*/, const int* /*ilog*/, const double* inpmet,
                      double* metsca) {
  double eigval[3], eigvec[9];
  eigen3(inpmet, eigval, eigvec);
  double h[3];
  for (int k = 0; k < 3; ++k) h[k] = 1 / std::sqrt(eigval[k]);
  (say(" ratio ") << h[0] / h[2]).write();
  (say(" ratio ") << h[1] / h[2]).write();
  (say(" ratio ") << h[0] / h[1]).write();
  const double h3 = 0.5 * h[1];
  const double val[3] = {1 / (h[0] * h[0]), 1 / (h[1] * h[1]), 1 / (h3 * h3)};
  getmet3(val, eigvec, metsca);
}

void kr_bldir(const int* /*ndimn*/, const int* nnode, const int* nconr, const int* /*npoin*/,
              const int* /*nboun*/, const double* coord, const int* lpoib, const double* bconr,
              const double* /*met*/, const double* /*metsrf*/, const int* npobk,
              const int* /*nelbk*/, const int* /*nfabk*/, const double* coobk,
              const double* /*metbk*/, const int* gerbk, const int* intbk, const int* /*esubk*/,
              const int* /*bfabk*/, const int* /*fsubk*/, const int* /*lfabk*/,
              const double* /*rfabk*/, const int* /*marbk*/, const int* /*tmrbk*/,
              const int* /*fmrbk*/, const double* /*disbk*/, const double* grabk, const int* ip,
              double* norm) {
  const int ib = lpoib[*ip - 1];
  if (ib != 0) {
    for (int i = 0; i < 3; ++i) norm[i] = bconr[static_cast<long>(*nconr) * (ib - 1) + 2 + i];
    return;
  }
  for (int i = 0; i < 3; ++i) norm[i] = 0;
  const int ie = gerbk[*ip - 1];
  if (ie <= 0) {
    (say(" invalid back ") << *ip).write();
    return;
  }
  auto tets = dravik::table(intbk, *nnode);
  double bary[4];
  int ans = 0, neg[4];
  isinbaktet(coord + 3L * (*ip - 1), npobk, coobk, &tets(1, ie), bary, &ans, neg);
  double s = 0;
  for (int k = 0; k < 4; ++k) s += std::fabs(bary[k]);
  if (!(s > 0)) return;
  for (int k = 1; k <= 4; ++k) {
    const double w = std::fabs(bary[k - 1]) / s;
    for (int i = 0; i < 3; ++i) norm[i] += w * grabk[3L * (tets(k, ie) - 1) + i];
  }
}

void kr_hnormetbak(const int* ndimn, const int* nnode, const int* /*nnmet*/, const int* npoin,
                   const int* nface, const int* nelem, const double* coord, const int* bface,
                   const int* intmat, const double* dispw, double* ptmet, double* ptgra,
                   const double* blsiz, const double* blfac, const int* npobo, const int* /*nfabo*/,
                   const int* bfabo, const double* metsrf, double* fshwp, const int* facwp,
                   double* vpoin, int* /*ierro*/) {
  gradrcvy(ndimn, nelem, npoin, nface, intmat, bface, coord, dispw, ptgra, vpoin);
  const double s = *blsiz, f = *blfac, loga = std::log(f);
  auto wall = dravik::table(bfabo, *nnode);
  const int three = 3;
  for (int ip = 1; ip <= *npoin; ++ip) {
    const int ifa = facwp[ip - 1];
    if (ifa < 1) continue;  // no wall face reached it: nothing to impose
    double* w = fshwp + 3L * (ip - 1);
    unit_weights(w);
    // metsrf is kept in log form: interpolate logarithms, so the wall's null normal
    // eigenvalue never meets a logarithm.
    double met[6], eigval[3], eigvec[9], reigvec[9];
    interpmetlog(npobo, &three, &wall(1, ifa), metsrf, w, met);
    eigen3(met, eigval, eigvec);
    const double* g = ptgra + 3L * (ip - 1);
    const double gl = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    const double gu[3] = {gl > 0 ? g[0] / gl : 0, gl > 0 ? g[1] / gl : 0, gl > 0 ? g[2] / gl : 0};
    kr_rotmet(gu, kZaxis, eigvec, reigvec);
    const double d = dispw[ip - 1];
    int n = static_cast<int>(std::log(((f - 1) * d + s) / s / f) / loga);
    if (n < 0) n = 0;
    const double h = s * std::pow(f, n);
    eigval[0] = std::fmax(std::fmax(eigval[2], eigval[1]), 1 / (h * h));
    double metbl[6];
    getmet3(eigval, reigvec, metbl);
    int iinc = 0;
    double* pm = ptmet + 6L * (ip - 1);
    intermet3(pm, metbl, pm, &iinc);
  }
}

void kr_blsrcfrontpoin(const int* /*ndimn*/) {}
void kr_blsrcmetpoin(const int* /*ndimn*/) {}

}  // extern "C"
