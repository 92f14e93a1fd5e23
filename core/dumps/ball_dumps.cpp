#include "core/dumps/ball_dumps.h"

#include <cstdlib>

#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

extern "C" {

int zmfwrtmshballmov(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                     const int* intmat, const int* nlist, const int* list, const int* ipoi1,
                     const double* coop, int len) {
  using namespace dravik::detail;
  const WriterName file(name, len);
  const int np = *mpoin > 0 ? *mpoin : 0, nl = *nlist > 0 ? *nlist : 0;
  say("   %% Output %s Mesh ndimn=%d, mpoin=%d, nlist=%d\n", file.c_str(), *ndimn, *mpoin, *nlist);
  return guarded([&] {
    return write_sections(file, 2, 3, [&](OutFile& f) {
      const auto xyz = dravik::table<3>(coord);
      const auto tet = dravik::table<4>(intmat);
      f.keyword(ZmfVertices, np + 1);
      for (int i = 1; i <= np; ++i) f.line(ZmfVertices, xyz(1, i), xyz(2, i), xyz(3, i), 0);
      f.line(ZmfVertices, coop[0], coop[1], coop[2], 0);
      f.keyword(ZmfTetrahedra, nl);
      for (int k = 0; k < nl; ++k) {
        const int* v = tet.col(list[k]);
        f.line(ZmfTetrahedra, std::abs(v[0]), std::abs(v[1]), std::abs(v[2]), std::abs(v[3]), 0);
      }
      const int corner = np + 1;
      put_vertex_list(f, ZmfCorners, 1, &corner);
      f.keyword(ZmfEdges, 1);
      f.line(ZmfEdges, *ipoi1, np + 1, 0);
    });
  });
}

}  // extern "C"
