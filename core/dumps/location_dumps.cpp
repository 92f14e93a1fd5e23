#include "core/dumps/location_dumps.h"

#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

extern "C" {

int zmfwrtmshbak(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                 const double* coord, const int* bface, const int* lfasu, const double* cor,
                 const int* nlist, const int* list, int len) {
  using namespace dravik::detail;
  const WriterName file(name, len);
  const int np = *mpoin, nf = *mface, nl = *nlist > 0 ? *nlist : 0;
  say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file.c_str(), *ndimn, np, nf);
  return guarded([&] {
    return write_sections(file, 2, 3, [&](OutFile& f) {
      const auto xyz = dravik::table<3>(coord);
      f.keyword(ZmfVertices, np + 1);
      for (int i = 1; i <= np; ++i) f.line(ZmfVertices, xyz(1, i), xyz(2, i), xyz(3, i), 0);
      f.line(ZmfVertices, cor[0], cor[1], cor[2], 0);
      put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
      const int extra = np + 1;
      if (nl > 0) {
        f.keyword(ZmfEdges, 1);
        f.line(ZmfEdges, extra, list[0], 100);
      }
      put_vertex_list(f, ZmfRequiredVertices, 1, &extra);
      put_vertex_list(f, ZmfCorners, nl, list);
    });
  });
}

}  // extern "C"
