#include "core/kernel/metric/estimate/wall_layer_metric.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/metric/estimate/hessian_recovery.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

// Index of the geometric layer (first thickness h0, growth beta) that holds distance d; a
// growth of at most 1 makes every layer the first.
int layer_index(double d, double h0, double beta) {
  if (!(beta > 1.0) || !(h0 > 0.0)) return 0;
  const double k = std::log(((beta - 1.0) * d + h0) / (h0 * beta)) / std::log(beta);
  return std::max(0, static_cast<int>(std::trunc(k)));
}

double layer_size(double d, double h0, double beta) {
  return h0 * std::pow(beta, layer_index(d, h0, beta));
}

// Sizes hn across z and h along it give the metric of vertex ip.
void layer_metric(double hn, double h, double* met) {
  static const double z[3] = {0.0, 0.0, 1.0};
  double vec[9];
  frenet3(z, vec);
  const double val[3] = {1.0 / (hn * hn), 1.0 / (h * h), 1.0 / (h * h)};
  getmet3(val, vec, met);
}

void recover_gradient(const int* ndimn, const int* nelem, const int* npoin, const int* nedge,
                      const int* nface, const int* intmat, const int* inpoed, const int* bface,
                      const double* coord, const double* dispw, const int* lpoib, double* ptgra,
                      double* ptmet, double* vpoin, double* vpoi1) {
  static constexpr int method = 1, igrad = 1;
  hessrcvy(&method, &igrad, ndimn, nelem, npoin, nedge, nface, intmat, inpoed, bface, coord,
           dispw, lpoib, ptgra, ptmet, vpoin, vpoi1);
}

}  // namespace

extern "C" {

void kr_iblmet3(const int* ndimn, const int*, const int* nnmet, const int* npoin,
                const int* nface, const int* nelem, const int* nedge, const double* coord,
                const int* lpoib, const int* bface, const int* intmat, const int* inpoed,
                const double* dispw, double* ptmet, double* ptgra, const double* blsiz,
                const double* blfac, const double* usrhmax, const double* hsrf,
                const double* cutoff, double* vpoi1, double* vpoin, int* ierro) {
  recover_gradient(ndimn, nelem, npoin, nedge, nface, intmat, inpoed, bface, coord, dispw, lpoib,
                   ptgra, ptmet, vpoin, vpoi1);
  for (int ip = 0; ip < *npoin; ++ip) {
    const double d = dispw[ip];
    const double hbl = layer_size(d, *blsiz, *blfac);
    const double h =
        d < *cutoff ? *hsrf : std::min(*usrhmax, layer_size(d - *cutoff, *hsrf, *blfac));
    layer_metric(std::min(h, hbl), h, ptmet + static_cast<long>(*nnmet) * ip);
  }
  *ierro = 0;
}

void kr_iblmet2(const int* ndimn, const int*, const int* nnmet, const int* npoin,
                const int* nface, const int* nelem, const int* nedge, const double* coord,
                const int* bface, const int* intmat, const int* inpoed, const double* dispw,
                double* ptmet, double* ptgra, const double* blsiz, const double* blfac,
                const double* usrhmax, const double*, const double*, double* vpoi1,
                double* vpoin, int* ierro) {
  dravik::run_entry([&] {
    // The recovery takes every vertex as interior.
    const std::vector<int> interior(static_cast<size_t>(std::max(*npoin, 0)), 0);
    recover_gradient(ndimn, nelem, npoin, nedge, nface, intmat, inpoed, bface, coord, dispw,
                     interior.data(), ptgra, ptmet, vpoin, vpoi1);
  });
  for (int ip = 0; ip < *npoin; ++ip) {
    const double d = std::fabs(coord[static_cast<long>(*ndimn) * ip + 2]);
    layer_metric(layer_size(d, *blsiz, *blfac), *usrhmax, ptmet + static_cast<long>(*nnmet) * ip);
  }
  *ierro = 0;
}

}  // extern "C"
