#include "core/io/surface_dumps.h"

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

}  // extern "C"
