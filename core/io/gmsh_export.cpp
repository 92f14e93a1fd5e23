#include "core/io/gmsh_export.h"

#include <cstdio>

#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "trellio/output_file.h"

extern "C" int zmfwrtmshgeogmsh(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                                const int* melem, const int* mface, const double* coord,
                                const int* lpoib, const int* intmat, const int* tetvois,
                                const int* bface, const int* bfavois, const int* bfaref,
                                const int* nboun, const int* bconi, const double* bconr,
                                const int* colpoi, const int* coltet, int len) {
  (void)ifea, (void)lpoib, (void)tetvois, (void)bfavois, (void)nboun, (void)bconi, (void)bconr;
  (void)colpoi;
  using namespace dravik::detail;
  const int np = *mpoin, ne = *melem, nf = *mface;
  WriterName file(name, len);
  if (file.cut_at(".mesh")) file.append(".msh");
  say_progress("  %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d\n", file.c_str(), *ndimn,
               np, ne, nf);
  ZmfOutSct pending;
  std::FILE* out = file.fits() ? open_output(&pending, file.c_str(), "w") : nullptr;
  if (out == nullptr) {
    cannot_create();
    return DRAVIK_WRITE_NOT_CREATED;
  }
  auto xyz = dravik::table<3>(coord);
  auto tet = dravik::table<4>(intmat);
  auto tri = dravik::table<4>(bface);
  bool ok = std::fprintf(out, "$MeshFormat\n 2.0 0  %ld\n$EndMeshFormat\n", 8L) > 0;
  ok = ok && std::fprintf(out, "$Nodes\n%d\n", np) > 0;
  for (int i = 1; ok && i <= np; ++i)
    ok = std::fprintf(out, "%d %.17g %.17g %.17g\n", i, xyz(1, i), xyz(2, i), xyz(3, i)) > 0;
  ok = ok && std::fprintf(out, "$EndNodes\n$Elements\n%d\n", ne + nf) > 0;
  for (int k = 1; ok && k <= ne; ++k)
    ok = std::fprintf(out, "%d 4 2 0 %d  %d %d %d %d\n", k, coltet != nullptr ? coltet[k - 1] : 0,
                      tet(1, k), tet(2, k), tet(3, k), tet(4, k)) > 0;
  for (int f = 1; ok && f <= nf; ++f)
    ok = std::fprintf(out, "%d 2 2 0 %d  %d %d %d \n", ne + f, bfaref[f - 1], tri(1, f), tri(2, f),
                      tri(3, f)) > 0;
  ok = ok && std::fprintf(out, "$EndElements\n") > 0;
  if (!commit_output(&pending, out, ok)) return unwritten(file.c_str());
  return DRAVIK_WRITE_OK;
}
