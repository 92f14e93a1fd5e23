// Seconds spent by nub_OpenMesh and nub_WriteMesh on the unit cube cut into n^3 cells of six
// tetrahedra (n = 55 by default: 998 250 tetrahedra), in the binary and the text form; then the
// skin of the tetrahedra (12 n^2 triangles) and the section of the plane z = 0.45 with its skin.
// Usage: bench_viewer_format [n] [folder].
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "trellio/trellio.h"
#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/nub_topology.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

// The cube mesh written straight with the file library, so that only the object is timed.
void write_cube(const std::string& path, int n) {
  const int m = n + 1;
  auto id = [m](int i, int j, int k) { return 1 + i + m * (j + m * k); };
  std::vector<double> xyz;
  std::vector<int> ref;
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) {
        xyz.insert(xyz.end(), {double(i) / n, double(j) / n, double(k) / n});
        ref.push_back(1);
      }
  std::vector<int> tets;
  // Six tetrahedra around the main diagonal of each cell.
  static const int kTet[6][4] = {{0, 1, 3, 7}, {0, 1, 5, 7}, {0, 2, 3, 7},
                                 {0, 2, 6, 7}, {0, 4, 5, 7}, {0, 4, 6, 7}};
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        for (const auto& t : kTet) {
          for (int c : t) tets.push_back(id(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1)));
          tets.push_back(2);
        }
  const int nv = m * m * m, nt = static_cast<int>(tets.size()) / 5;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 3, 3);
  ZmfSetKwd(h, ZmfVertices, nv);
  ZmfSetBlock(h, ZmfVertices, 1, nv, 0, nullptr, nullptr, ZmfDoubleVec, 3, &xyz[0],
              &xyz[3 * (nv - 1)], ZmfInt, &ref[0], &ref[nv - 1]);
  ZmfSetKwd(h, ZmfTetrahedra, nt);
  ZmfSetBlock(h, ZmfTetrahedra, 1, nt, 0, nullptr, nullptr, ZmfIntVec, 5, &tets[0],
              &tets[5 * (nt - 1)]);
  if (ZmfCloseMesh(h) != 1) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  const std::string dir = argc > 2 ? argv[2] : ".";
  const std::string src = dir + "/bench_cube.meshb";
  write_cube(src, n);
  NubObject* obj = nullptr;
  NubIntStatus st{};
  nub_NewInterface(&obj);
  auto t0 = Clock::now();
  if (nub_OpenMesh(obj, src.c_str(), &st) != 0) {
    std::fprintf(stderr, "%s", st.ErrMsg);
    return 1;
  }
  const double read = seconds_since(t0);
  std::printf("nub_OpenMesh (.meshb): %d vertices, %d tetrahedra in %.3f s\n", obj->NbrVer,
              obj->NbrTet, read);
  {
    int ntri = 0, *tri = nullptr, *tlink = nullptr, tsiz = 0, nqua = 0, *qua = nullptr,
        *qlink = nullptr, qsiz = 0;
    t0 = Clock::now();
    nub_GetSurfaceMeshFromVolumeMeshByTyp(obj, 7, &ntri, &tri, &tlink, nullptr, &tsiz, &nqua, &qua,
                                          &qlink, nullptr, &qsiz, &st);
    std::printf("skin of the tetrahedra: %d triangles (%d expected) in %.3f s\n", ntri, 12 * n * n,
                seconds_since(t0));
    for (int* p : {tri, tlink, qua, qlink}) std::free(p);
    double plane[4] = {0, 0, 1, 0.45};
    int ncut = 0, *cut = nullptr;
    t0 = Clock::now();
    nub_GetVolumeMeshCutEntitiesByTyp(obj, plane, 7, &ncut, &cut, &st);
    const double select = seconds_since(t0);
    t0 = Clock::now();
    nub_GetSurfaceMeshFromCutPlaneVolumeByTyp(obj, 7, ncut, cut, &ntri, &tri, &tlink, &tsiz, &nqua,
                                              &qua, &qlink, &qsiz, &st);
    std::printf("section z = 0.45: %d tetrahedra in %.3f s, its skin %d triangles in %.3f s\n",
                ncut, select, ntri, seconds_since(t0));
    for (int* p : {cut, tri, tlink, qua, qlink}) std::free(p);
  }
  for (const char* ext : {".meshb", ".mesh"}) {
    const std::string out = dir + "/bench_cube_out" + ext;
    t0 = Clock::now();
    if (nub_WriteMesh(obj, out.c_str(), &st) != 0) {
      std::fprintf(stderr, "%s", st.ErrMsg);
      return 1;
    }
    std::printf("nub_WriteMesh (%s): %.3f s\n", ext, seconds_since(t0));
    t0 = Clock::now();
    NubObject* back = nullptr;
    nub_NewInterface(&back);
    if (nub_OpenMesh(back, out.c_str(), &st) != 0) return 1;
    std::printf("nub_OpenMesh (%s): %.3f s\n", ext, seconds_since(t0));
    nub_FreeInterface(&back);
    std::remove(out.c_str());
  }
  nub_FreeInterface(&obj);
  std::remove(src.c_str());
  return 0;
}
