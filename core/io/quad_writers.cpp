#include "core/io/quad_writers.h"

#include <algorithm>
#include <array>

#include "core/foundation/table.h"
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

constexpr char kSurfaceLine[] = "  %% Output %s Mesh  ndimn=%d, mpoin=%d, mface=%d \n";

const int kRefOne = 1;

// The point count of iso-line i, kept within its row of vspoi(mspoi, *).
int line_points(const int* vspoi, int mspoi, int i) {
  if (mspoi < 1) return 0;
  return std::clamp(dravik::table(vspoi, mspoi)(1, i), 0, mspoi - 1);
}

}  // namespace

extern "C" {

int zmfwrtquad(const char* name, const int* ndimn, const int* mpoin, const int* mface,
               const double* coord, const int* bface, const int* lfasu, int len) {
  return guarded([&] {
    const WriterName file(name, len);
    const int nf = *mface;
    say(kSurfaceLine, file.c_str(), *ndimn, *mpoin, nf);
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

int zmfwrthybmsh(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                 const int* mface, const int* mequa, const int* mepyr, const int* mepri,
                 const int* mehex, const double* coord, const int* intmat, const int* bface,
                 const int* lfasu, const int* quael, const int* lqasu, const int* pyrel,
                 const int* priel, const int* hexel, int len) {
  return guarded([&] {
    const WriterName file(name, len);
    const int np = std::max(*mpoin, 0), ne = std::max(*melem, 0), nf = std::max(*mface, 0);
    say_progress("  %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d  \n", file.c_str(),
                 *ndimn, *mpoin, *melem, *mface);
    return write_sections(file, GetFilVer(np, ne, nf), 3, [&](OutFile& f) {
      put_vertices(f, np, coord, 3, nullptr);
      put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
      put_elements(f, ZmfQuadrilaterals, std::max(*mequa, 0), quael, 4, 4, lqasu, 1);
      put_elements(f, ZmfTetrahedra, ne, intmat, 4, 4, nullptr, 0);
      put_elements(f, ZmfPyramids, std::max(*mepyr, 0), pyrel, 5, 5, nullptr, 0);
      put_elements(f, ZmfPrisms, std::max(*mepri, 0), priel, 6, 6, nullptr, 0);
      put_elements(f, ZmfHexahedra, std::max(*mehex, 0), hexel, 8, 8, nullptr, 0);
    });
  });
}

int zmfwrttriquad(const char* name, const int* ndimn, const int* idx, const int* mpoin,
                  const int* ntri, const int* nquad, const double* coord, const int* mspoi,
                  const int* nniso, const int* vspoi, const int* bface, const int* qface, int len) {
  return guarded([&] {
    WriterName file(name, len);
    file.append(".");
    file.append_number(*idx);
    file.append(".meshb");
    const int np = std::max(*mpoin, 0), nt = std::max(*ntri, 0), ms = *mspoi;
    const int nl = std::max(*nniso, 0), dim = dim_of(*ndimn);
    say(kSurfaceLine, file.c_str(), *ndimn, *mpoin, *ntri);
    return write_sections(file, GetFilVer(np, 0, nt), dim, [&](OutFile& f) {
      put_vertices(f, np, coord, dim, nullptr);
      put_elements(f, ZmfQuadrilaterals, std::max(*nquad, 0), qface, 4, 4, &kRefOne, 0);
      put_elements(f, ZmfTriangles, nt, bface, 4, 3, &kRefOne, 0);
      auto line = dravik::table(vspoi, ms);
      int nseg = 0;
      for (int i = 1; i <= nl; ++i) nseg += std::max(line_points(vspoi, ms, i) - 1, 0);
      f.keyword(ZmfEdges, nseg);
      for (int i = 1; i <= nl; ++i)
        for (int j = 1; j < line_points(vspoi, ms, i); ++j)
          f.line(ZmfEdges, line(j + 1, i), line(j + 2, i), i);
      // A row too short to hold a point has no first point to show.
      f.keyword(ZmfCorners, ms >= 2 ? nl : 0);
      if (ms >= 2)
        for (int i = 1; i <= nl; ++i) f.line(ZmfCorners, line(2, i));
    });
  });
}

}  // extern "C"
