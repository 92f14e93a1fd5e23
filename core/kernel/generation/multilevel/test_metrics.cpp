#include "core/kernel/generation/multilevel/test_metrics.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The field of met with the smallest eigenvalue of every vertex multiplied by `factor`.
void scale_largest_size(const ReadOnly<Metric>& met, int npoin, double factor, double* met2) {
  for (int ip = 0; ip < npoin; ++ip) {
    double val[3], vec[9];
    eigen3(met.met + 6 * ip, val, vec);
    val[0] *= factor;
    getmet3(val, vec, met2 + 6 * ip);
  }
}

// The eighteen fields of anisofy, written under `folder` (a prefix ending in '/', or "" for
// the working folder). Each starts again from met.
void write_test_metrics(const ReadOnly<Metric>& met, int npoin, const std::string& folder) {
  std::vector<double> met2(6 * static_cast<std::size_t>(npoin > 0 ? npoin : 0));
  const int ndimn = 3;
  for (int series = 1; series <= 2; ++series)
    for (int k = 2; k <= 10; ++k) {
      char name[32];
      if (series == 1)
        std::snprintf(name, sizeof name, "met1.%d.solb", k);
      else
        std::snprintf(name, sizeof name, "met%d.solb", k);
      const double factor = series == 1 ? double(k) * k : 1.0 / (double(k) * k);
      scale_largest_size(met, npoin, factor, met2.data());
      const std::string path = folder + name;
      if (zmfwrtmet(path.c_str(), &ndimn, &npoin, met2.data(), static_cast<int>(path.size())) !=
          DRAVIK_WRITE_OK)
        raise_write_failure(path.c_str());
    }
}

}  // namespace dravik::detail

extern "C" {

void anisofy(const int* npoin, const double* met) {
  dravik::run_entry(
      [&] { dravik::detail::write_test_metrics({.nnmet = 6, .met = met}, *npoin, ""); });
}

}  // extern "C"
