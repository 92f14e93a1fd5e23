// Vertices located per second against another background.
//  1. kr_findbk: the unit cube cut into n^3 cells of six tetrahedra (n = 99 by default: one
//     million vertices) located in a coarser cube mesh (nb = 60) enlarged by 0.1 % about its
//     centre.
//  2. dravik_locateBak: the surface of the unit cube, m x m squares of two triangles a side
//     (m = 408 by default: about one million vertices, with corners, ridge lines and sides),
//     located on a background surface of mb x mb squares a side (mb = 200) enlarged the same
//     way and read from a file; the octree builds are counted in.
// Usage: bench_background_localisation [n] [nb] [m] [mb].
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/cube_surface.h"
#include "core/background/background_reader.h"
#include "core/background/boundary_localisation.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/mesh_walks/volume_location.h"
#include "mesh_fixtures.h"
#include "trellio/trellio.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::KernelMesh;

namespace {

void enlarge(std::vector<double>& coord, double factor) {
  for (double& x : coord) x = 0.5 + factor * (x - 0.5);
}

KernelMesh volume(int n, double factor) {
  KernelMesh m = dravik::test::make_cube(n);
  enlarge(m.coord, factor);
  dravik::test::build_with_hash(m);
  m.nboun = dravik::test::number_boundary_vertices(m, m.lpoib);
  m.base.assign(m.npoin, 0);
  m.pmark.assign(m.npoin, 0);
  m.tmark.assign(m.nelem, 0);
  m.fmark.assign(m.nface, 0);
  return m;
}

void findbk(int n, int nb) {
  auto t0 = Clock::now();
  KernelMesh w = volume(n, 1.0), b = volume(nb, 1.001);
  std::printf("kr_findbk: %d vertices in a background of %d tetrahedra (built in %.1f s)\n",
              w.npoin, b.nelem, seconds_since(t0));
  std::vector<int> lptag(w.npoin), stack(w.npoin), seed(w.npoin), tmarb(b.nelem), fmarb(b.nface),
      ledg2(16);
  const int ndimn = 3, nnode = 4, medge = 16;
  int ierro = 0;
  t0 = Clock::now();
  kr_findbk(&ndimn, &nnode, &w.npoin, &w.nelem, &w.nface, &w.nboun, w.coord.data(), w.intmat.data(),
            w.esuel.data(), w.bface.data(), w.lfasu.data(), w.fsufa.data(), w.lpoib.data(),
            w.base.data(), lptag.data(), w.pmark.data(), w.tmark.data(), w.fmark.data(), &w.mark,
            &b.npoin, &b.nelem, &b.nface, b.coord.data(), b.intmat.data(), b.esuel.data(),
            b.bface.data(), b.lfasu.data(), b.fsufa.data(), tmarb.data(), fmarb.data(),
            stack.data(), seed.data(), &medge, ledg2.data(), &ierro);
  const double s = seconds_since(t0);
  long located = 0;
  for (int v : seed) located += v > 0;
  std::printf("kr_findbk        : %10.3e vertices/s (%.2f s, ierro %d, %ld with a tetrahedron)\n",
              w.npoin / s, s, ierro, located);
}

// The surface of the unit cube, m x m squares of two triangles a side, references 1..6,
// outward, its points welded: coordinates and triangles (three points and the reference).
using Surface = dravik::bench::CubeGrid;

Surface cube_surface(int m, double factor) { return dravik::bench::cube_grid(m, factor); }

// The sides between two references, as ridge edges.
std::vector<std::array<int, 2>> ridges(const Surface& s) {
  std::map<std::pair<int, int>, std::set<int>> sides;
  for (std::size_t t = 0; t < s.tri.size() / 4; ++t)
    for (int j = 0; j < 3; ++j) {
      const int a = s.tri[4 * t + j], b = s.tri[4 * t + (j + 1) % 3];
      sides[{std::min(a, b), std::max(a, b)}].insert(s.tri[4 * t + 3]);
    }
  std::vector<std::array<int, 2>> out;
  for (const auto& [e, r] : sides)
    if (r.size() > 1) out.push_back({e.first, e.second});
  return out;
}

template <class T>
T* fresh(long long n) {
  return static_cast<T*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(T)));
}

void locate(int m, int mb) {
  auto t0 = Clock::now();
  char dir[] = "/tmp/dravik_benchXXXXXX";
  if (mkdtemp(dir) == nullptr) return;
  const std::string path = std::string(dir) + "/back.meshb";
  {
    const Surface b = cube_surface(mb, 1.001);
    const auto edges = ridges(b);
    const int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
    const int np = static_cast<int>(b.xyz.size() / 3), nt = static_cast<int>(b.tri.size() / 4);
    ZmfSetKwd(h, ZmfVertices, np);
    for (int p = 0; p < np; ++p)
      ZmfSetLin(h, ZmfVertices, b.xyz[3 * p], b.xyz[3 * p + 1], b.xyz[3 * p + 2], 0);
    ZmfSetKwd(h, ZmfTriangles, nt);
    for (int t = 0; t < nt; ++t)
      ZmfSetLin(h, ZmfTriangles, b.tri[4 * t], b.tri[4 * t + 1], b.tri[4 * t + 2],
                b.tri[4 * t + 3]);
    ZmfSetKwd(h, ZmfEdges, static_cast<int64_t>(edges.size()));
    for (const auto& e : edges) ZmfSetLin(h, ZmfEdges, e[0], e[1], 1);
    ZmfCloseMesh(h);
  }
  // The working surface as a mesh record: boundary rows with their kinds, no volume.
  const Surface w = cube_surface(m, 1.0);
  DravikMesh msh;
  dravik_NullifyMesh(&msh);
  const int np = static_cast<int>(w.xyz.size() / 3), nt = static_cast<int>(w.tri.size() / 4);
  msh.ndimn = 3, msh.nnode = 4, msh.nconi = 6, msh.nconr = 5, msh.nnmet = 6;
  msh.npoin = msh.nboun = np;
  msh.nface = nt;
  msh.nsurf = 6;
  msh.medge = 3 * np;
  msh.coord = fresh<kro_double3>(np);
  std::copy(w.xyz.begin(), w.xyz.end(), msh.coord[0]);
  msh.lpoib = fresh<int>(np);
  msh.bconi = fresh<kro_int6>(np);
  msh.bconr = fresh<kro_double5>(np);
  msh.usrmet2 = fresh<kro_double6>(np);
  msh.tagsrf = fresh<int>(6);
  msh.ledg1 = fresh<int>(msh.medge);
  msh.ledg2 = fresh<int>(msh.medge);
  std::vector<std::set<int>> refs(np + 1);
  for (int t = 0; t < nt; ++t)
    for (int j = 0; j < 3; ++j) refs[w.tri[4 * t + j]].insert(w.tri[4 * t + 3]);
  for (int p = 1; p <= np; ++p) {
    msh.lpoib[p - 1] = p;
    int* row = msh.bconi[p - 1];
    row[0] = p;
    const int n = static_cast<int>(refs[p].size());
    row[3] = n >= 3 ? 0 : (n == 2 ? 1 : 2);
    row[4] = *refs[p].begin();
  }
  std::printf(
      "dravik_locateBak: %d boundary vertices on a background of %d triangles "
      "(built in %.1f s)\n",
      np, 12 * mb * mb, seconds_since(t0));

  DravikParser par;
  dravik_IniParser(&par);
  par.Verbose = 1;
  par.BakNam = strdup(path.c_str());
  DravikBackMesh bak;
  dravik_IniBackMsh(&bak);
  DravikOctree oct{};
  t0 = Clock::now();
  dravik_ReadBackMsh(&par, &bak, &msh);
  std::printf("  reading the background: %.2f s\n", seconds_since(t0));
  t0 = Clock::now();
  dravik_locateBak(0, &par, &oct, &msh, &bak);
  const double s = seconds_since(t0);
  long failed = 0;
  for (int p = 0; p < np; ++p) failed += msh.bconi[p][1] == 0;
  std::printf("dravik_locateBak : %10.3e vertices/s (%.2f s with the octrees, %ld not located)\n",
              np / s, s, failed);
  dravik_FreeOctree(&oct);
  dravik_FreeBackMsh(&bak);
  dravik_FreeParser(&par);
  dravik_FreeMesh(&msh);
  std::remove(path.c_str());
  rmdir(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 99;
  const int nb = argc > 2 ? std::atoi(argv[2]) : 60;
  const int m = argc > 3 ? std::atoi(argv[3]) : 408;
  const int mb = argc > 4 ? std::atoi(argv[4]) : 200;
  if (setjmp(ex_buf__) != 0) {
    std::printf("the run ended with an exit\n");
    return 1;
  }
  findbk(n, nb);
  locate(m, mb);
  return 0;
}
