#include "core/kernel/services/topology_dumps/surface_ring_dump.h"

#include "core/io/writer_frame.h"
#include "core/kernel/services/topology/topology.h"
#include "trellio/trellio.h"

extern "C" int zmfwrtdebugsurf(const char* name, int64_t* /*ifea*/, const int* ndimn,
                               const int* npoin, const int* nface, const double* coord,
                               const int* bface, const int* fsufa, const int* lfasu,
                               const int* nlevl, const int* iface, int len) {
  using namespace dravik::detail;
  const int np = *npoin > 0 ? *npoin : 0, nf = *nface > 0 ? *nface : 0;
  const WriterName file(name, len);
  say("  %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d\n", file.c_str(), *ndimn, np, 0,
      nf);
  return guarded([&] {
    Scratch<int> list(static_cast<std::size_t>(nf) + 1, "debugsurf faces");
    Scratch<int> next(static_cast<std::size_t>(nf) + 1, "debugsurf faces");
    Scratch<int> fmark(static_cast<std::size_t>(nf) + 1, "debugsurf faces");
    for (int f = 0; f < nf; ++f) fmark[f] = 0;
    const int nnode = 4;
    int mark = 1, nring = 0, ierro = 0;
    ballnvoi(&nnode, &np, &nf, bface, fsufa, fmark.data(), &mark, iface, nlevl, &nf, &nring,
             list.data(), next.data(), &ierro);
    say(". number of faces printed %d nlevel = %d ierro = %d \n", nring, *nlevl, ierro);
    return write_sections(file, GetFilVer(np, 0, nf), 3, [&](OutFile& f) {
      put_vertices(f, np, coord, 3, nullptr);
      if (nf <= 0) return;
      f.keyword(ZmfTriangles, nf);
      // Outside the rings a triangle is written with first vertex 0, keeping its line.
      for (int t = 0; t < nf; ++t)
        f.line(ZmfTriangles, fmark[t] != 0 ? bface[4 * t] : 0, bface[4 * t + 1], bface[4 * t + 2],
               lfasu[t]);
    });
  });
}
