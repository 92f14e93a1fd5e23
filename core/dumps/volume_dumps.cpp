#include "core/dumps/volume_dumps.h"

#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

// Vertices, triangles with lfasu, tetrahedra with coltet (0 for a null coltet); the version is
// chosen from the counts the member names, and `progress` is its progress line.
int write_volume(const char* name, int len, const char* progress, int vface, const int* ndimn,
                 int np, int ne, int nf, const double* coord, const int* intmat, const int* coltet,
                 const int* bface, const int* lfasu) {
  return guarded([&] {
    const WriterName file(name, len);
    say(progress, file.c_str(), *ndimn, np, ne, nf);
    return write_sections(file, GetFilVer(np, ne, vface), 3, [&](OutFile& f) {
      put_vertices(f, np, coord, 3, nullptr);
      put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
      put_elements(f, ZmfTetrahedra, ne, intmat, 4, 4, coltet, 1);
    });
  });
}

}  // namespace

extern "C" {

int zmfwrtmsh2(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* bface,
               const int* lfasu, int len) {
  return write_volume(name, len, "  %% Output %s Mesh  ndimn=%d, mpoin=%d, melem=%d, mface=%d \n",
                      *mface, ndimn, *mpoin, *melem, *mface, coord, intmat, nullptr, bface, lfasu);
}

int zmfwrtmsh6(const char* name, const int* ndimn, const int* mpoin, const int* melem,
               const int* mface, const double* coord, const int* intmat, const int* coltet,
               const int* bface, const int* lfasu, int len) {
  return write_volume(name, len, "  %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d  \n",
                      0, ndimn, *mpoin, *melem, *mface, coord, intmat, coltet, bface, lfasu);
}

}  // extern "C"
