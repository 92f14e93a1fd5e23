#include "core/dumps/surface_dumps.h"

#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

int write_surface(const char* name, int len, int ndimn, int mpoin, int mface, const double* coord,
                  const int* bface, const int* lfasu, const int* corner) {
  const WriterName file(name, len);
  say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file.c_str(), ndimn, mpoin, mface);
  return guarded([&] {
    return write_sections(file, 2, 3, [&](OutFile& f) {
      put_vertices(f, mpoin, coord, 3, nullptr);
      put_elements(f, ZmfTriangles, mface, bface, 4, 3, lfasu, 1);
      if (corner != nullptr) put_vertex_list(f, ZmfCorners, 1, corner);
    });
  });
}

}  // namespace

extern "C" {

int zmfwrtmshsurfref(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, const int* lfasu, int len) {
  return write_surface(name, len, *ndimn, *mpoin, *mface, coord, bface, lfasu, nullptr);
}

int zmfwrtmshsurfref2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                      const double* coord, const int* bface, const int* lfasu, const int* ipoi1,
                      int len) {
  return write_surface(name, len, *ndimn, *mpoin, *mface, coord, bface, lfasu, ipoi1);
}

int zmfwrtmshfrosurf(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, const int* lfasu, const int* nffro,
                     const int* lffro, int len) {
  const WriterName file(name, len);
  say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file.c_str(), *ndimn, *mpoin,
      *mface);
  auto kept = [&](int k) {
    const int t = lffro[k];
    return t > 0 && t <= *mface && bface[4 * (t - 1)] > 0;
  };
  return guarded([&] {
    return write_sections(file, 2, 3, [&](OutFile& f) {
      put_vertices(f, *mpoin, coord, 3, nullptr);
      int n = 0;
      for (int k = 0; k < *nffro; ++k) n += kept(k);
      f.keyword(ZmfTriangles, n);
      for (int k = 0; k < *nffro; ++k) {
        if (!kept(k)) continue;
        const int* v = bface + 4 * (lffro[k] - 1);
        f.line(ZmfTriangles, v[0], v[1], v[2], lfasu[lffro[k] - 1]);
      }
    });
  });
}

}  // extern "C"
