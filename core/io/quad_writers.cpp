#include "core/io/quad_writers.h"

#include <array>

#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

// The three vertices of a row that is a triangle, or false for a quadrilateral.
bool as_triangle(const int* row, std::array<int, 3>& tri) {
  static constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  for (const auto& p : kPairs) {
    if (row[p[0]] != row[p[1]]) continue;
    int k = 0;
    for (int j = 0; j < 4; ++j)
      if (j != p[1]) tri[k++] = row[j];
    return true;
  }
  if (row[3] != 0) return false;
  tri = {row[0], row[1], row[2]};
  return true;
}

}  // namespace

extern "C" {

int zmfwrtquad(const char* name, const int* ndimn, const int* mpoin, const int* mface,
               const double* coord, const int* bface, const int* lfasu, int len) {
  return guarded([&] {
    const WriterName file(name, len);
    const int nf = *mface;
    say("  %% Output %s Mesh  ndimn=%d, mpoin=%d, mface=%d \n", file.c_str(), *ndimn, *mpoin, nf);
    return write_sections(file, GetFilVer(*mpoin, 0, nf), 3, [&](OutFile& f) {
      put_vertices(f, *mpoin, coord, 3, nullptr);
      std::array<int, 3> tri{};
      int ntri = 0;
      for (int k = 0; k < nf; ++k) ntri += as_triangle(&bface[4 * k], tri);
      f.keyword(ZmfQuadrilaterals, nf - ntri);
      for (int k = 0; k < nf; ++k) {
        const int* r = &bface[4 * k];
        if (!as_triangle(r, tri)) f.line(ZmfQuadrilaterals, r[0], r[1], r[2], r[3], lfasu[k]);
      }
      f.keyword(ZmfTriangles, ntri);
      for (int k = 0; k < nf; ++k)
        if (as_triangle(&bface[4 * k], tri)) f.line(ZmfTriangles, tri[0], tri[1], tri[2], lfasu[k]);
    });
  });
}

}  // extern "C"
