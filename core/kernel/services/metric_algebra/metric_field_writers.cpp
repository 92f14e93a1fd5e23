#include "core/kernel/services/metric_algebra/metric_field_writers.h"

#include <cmath>

#include "core/io/writer_frame.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

constexpr char kFieldsLine[] = "  %% Output %s Mesh ndimn=%d, netot=%d, mpoin=%d\n";

// The largest eigenvalue of a kernel metric; a 2D one reads slots 1, 2 and 4 only.
double largest_eigenvalue(const double* m, int ndimn) {
  double val[3], vec[9];
  if (ndimn == 2) {
    const double m2[3] = {m[0], m[1], m[3]};
    eigen2(m2, val, vec);
    return std::fmax(val[0], val[1]);
  }
  eigen3(m, val, vec);
  return std::fmax(val[0], std::fmax(val[1], val[2]));
}

int write_metric(const WriterName& file, int np, const double* met, int dim) {
  return write_sections(file, GetFilVerSol(np, 6), dim,
                        [&](OutFile& f) { put_metric(f, np, met, dim); });
}

}  // namespace

extern "C" {

int zmfwrtyplus(const char* name, const int* ndimn, const int* mpoin, const double* met,
                const double* yplus, int len) {
  return guarded([&]() -> int {
    const int np = *mpoin;
    const WriterName file(name, len);
    say_progress("  %% Output %s Mesh ndimn=%d, mpoin=%d\n", file.c_str(), *ndimn, np);
    Scratch<double> size(static_cast<std::size_t>(np > 0 ? np : 0), "smallest sizes");
    for (int i = 0; i < np; ++i)
      size[i] = 1.0 / std::sqrt(largest_eigenvalue(met + 6 * i, *ndimn)) / *yplus;
    const int kind = ZmfSca;
    return write_sections(file, GetFilVerSol(np, 1), 3, [&](OutFile& f) {
      put_solution(f, ZmfSolAtVertices, np, 1, &kind, size.data(), 1);
    });
  });
}

int zmfwrtmetlog(const char* name, const int* ndimn, const int* mpoin, const double* met, int len) {
  return guarded([&]() -> int {
    const int np = *mpoin, dim = dim_of(*ndimn);
    const WriterName file(name, len);
    say_progress(kFieldsLine, file.c_str(), *ndimn, 1, np);
    Scratch<double> exp(static_cast<std::size_t>(np > 0 ? np : 0) * 6, "metric exponentials");
    const int nnmet = 6, one = 1;
    for (int i = 0; i < np; ++i) {
      double* m = exp.data() + 6 * i;
      for (int s = 0; s < 6; ++s) m[s] = met[6 * i + s];
      // Unused slots of a 2D metric would couple the third axis into its exponential.
      if (dim == 2) m[2] = m[4] = m[5] = 0.0;
      getexpmet(&nnmet, &one, m);
    }
    return write_metric(file, np, exp.data(), dim);
  });
}

int zmfwrtmethmin(const char* name, const int* ndimn, const int* mpoin, const double* met,
                  int len) {
  return guarded([&]() -> int {
    const int np = *mpoin, dim = dim_of(*ndimn);
    const WriterName file(name, len);
    say_progress(kFieldsLine, file.c_str(), *ndimn, 1, np);
    if (dim == 2) return write_metric(file, np, met, dim);
    Scratch<double> iso(static_cast<std::size_t>(np > 0 ? np : 0) * 6, "isotropic metrics");
    for (int i = 0; i < np; ++i) {
      const double l = largest_eigenvalue(met + 6 * i, 3);
      double* m = iso.data() + 6 * i;
      m[0] = m[3] = m[5] = l;
      m[1] = m[2] = m[4] = 0.0;
    }
    return write_metric(file, np, iso.data(), dim);
  });
}

}  // extern "C"
