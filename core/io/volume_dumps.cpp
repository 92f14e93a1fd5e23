#include "core/io/volume_dumps.h"

#include <cstdio>

#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

extern "C" {

void zmfwrtmsh2(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                const int* mface, const double* coord, const int* intmat, const int* bface,
                const int* lfasu, int len) {
  const int np = *mpoin, ne = *melem, nf = *mface;
  const int ver = GetFilVer(np, ne, nf);
  const dravik::detail::WriterName file(name, len);
  std::printf("  %% Output %s Mesh  ndimn=%d, mpoin=%d, melem=%d, mface=%d \n", file.c_str(),
              *ndimn, np, ne, nf);
  std::fflush(stdout);
  const int64_t h = dravik::detail::open_for_writing(file, ver, 3);
  if (h == 0) return;
  auto xyz = dravik::table<3>(coord);
  auto tet = dravik::table<4>(intmat);
  auto tri = dravik::table<4>(bface);
  ZmfSetKwd(h, ZmfVertices, np);
  for (int i = 1; i <= np; ++i) ZmfSetLin(h, ZmfVertices, xyz(1, i), xyz(2, i), xyz(3, i), 0);
  if (nf > 0) {
    ZmfSetKwd(h, ZmfTriangles, nf);
    for (int f = 1; f <= nf; ++f)
      ZmfSetLin(h, ZmfTriangles, tri(1, f), tri(2, f), tri(3, f), lfasu[f - 1]);
  }
  if (ne > 0) {
    ZmfSetKwd(h, ZmfTetrahedra, ne);
    for (int e = 1; e <= ne; ++e)
      ZmfSetLin(h, ZmfTetrahedra, tet(1, e), tet(2, e), tet(3, e), tet(4, e), 0);
  }
  dravik::detail::close_written(h);
}

}  // extern "C"
