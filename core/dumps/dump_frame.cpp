#include "core/dumps/dump_frame.h"

namespace dravik::detail {

void put_vertices_and(OutFile& f, int mpoin, const double* coord, int nextra,
                      const double* const* extra) {
  const int np = mpoin > 0 ? mpoin : 0;
  Scratch<double> all(3 * static_cast<std::size_t>(np + nextra), "coord");
  for (int k = 0; k < 3 * np; ++k) all[k] = coord[k];
  for (int e = 0; e < nextra; ++e)
    for (int i = 0; i < 3; ++i) all[3 * (np + e) + i] = extra[e][i];
  put_vertices(f, np + nextra, all.data(), 3, nullptr);
}

}  // namespace dravik::detail
