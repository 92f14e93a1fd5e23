// Walks and background set-up on generated meshes.
//  1. kr_search2 and kr_search1 on the unit cube cut into n^3 cells of six tetrahedra (n = 55 by
//     default: 998 250 tetrahedra): random points from random germs, and points from the germ
//     of a nearby point (the way the passes call them), in walks per second.
//  2. The background read from the surface of a cube of m x m squares a side (m = 100 by
//     default: 120 000 triangles) written to a temporary file, then its point, edge and face
//     octrees: the time of each step and the peak resident memory (the point octree reserves about
//     276 MB whatever the size; untouched pages are not resident).
// Usage: bench_kernel_mesh_walks [n] [m].
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "core/background/background_reader.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/search/background_octrees.h"
#include "topology_fixture.h"
#include "trellio/trellio.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::KernelMesh;

namespace {

double peak_mb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

void walks(int n) {
  auto t0 = Clock::now();
  KernelMesh m = dravik::test::topo::cube_mesh(n);
  std::printf("mesh: %d vertices, %d tetrahedra (built in %.2f s)\n", m.npoin, m.nelem,
              seconds_since(t0));
  std::mt19937 gen(1);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> any(1, m.nelem);
  const int npt = 1000000, ndimn = 3, nnode = 4;
  std::vector<double> pts(3 * npt);
  for (double& x : pts) x = unit(gen);
  std::vector<int> germ(npt);
  for (int& g : germ) g = any(gen);
  double bary[4];
  int inear = 0, ibdry = 0, ierro = 0;
  // Random walks cross the whole mesh: a tenth of the points is enough to time them.
  const int nrandom = npt / 10;
  for (int pass = 0; pass < 2; ++pass) {
    const bool far = pass == 0;
    const int count = far ? nrandom : npt;
    long long failed = 0;
    t0 = Clock::now();
    for (int k = 0; k < count; ++k) {
      const int ip = k + 1;
      // Nearby: start from the tetrahedron found for the previous point, moved a little.
      const int start = far || k == 0 ? germ[k] : inear;
      if (!far) {
        for (int i = 0; i < 3; ++i)
          pts[3 * k + i] =
              std::min(1.0, std::max(0.0, pts[3 * (k - (k > 0)) + i] + 0.01 * (unit(gen) - 0.5)));
      }
      kr_search2(&ndimn, &nnode, &ip, &pts[3 * k], &start, &m.npoin, &m.nface, &m.nelem,
                 m.coord.data(), m.bface.data(), m.fsufa.data(), m.intmat.data(), m.esuel.data(),
                 m.tmark.data(), &m.mark, &inear, bary, &ibdry, &ierro);
      failed += ierro != 0;
    }
    const double s = seconds_since(t0);
    std::printf("kr_search2 %-7s: %10.3e walks/s (%d walks, %lld failed, %.2f s)\n",
                far ? "random" : "nearby", count / s, count, failed, s);
  }
  t0 = Clock::now();
  for (int k = 0; k < nrandom; ++k) {
    const int ip = k + 1;
    kr_search1(&ndimn, &nnode, &ip, &pts[3 * k], &germ[k], &m.npoin, &m.nelem, m.coord.data(),
               m.intmat.data(), m.esuel.data(), m.tmark.data(), &m.mark, &inear, bary, &ibdry,
               &ierro);
  }
  const double s = seconds_since(t0);
  std::printf("kr_search1 random : %10.3e walks/s (%d walks, %.2f s)\n", nrandom / s, nrandom, s);
}

// The surface of the unit cube, m x m squares of two triangles a side, references 1..6 (x = 0,
// x = 1, y = 0, ...), outward, written to `path`; returns the triangle count.
int write_cube_surface(const std::string& path, int m) {
  std::vector<double> xyz;
  std::vector<int> tri;
  auto point = [&](double a, double b, int axis, int side) {
    double p[3];
    p[axis] = side;
    p[(axis + 1) % 3] = a;
    p[(axis + 2) % 3] = b;
    xyz.insert(xyz.end(), {p[0], p[1], p[2]});
    return static_cast<int>(xyz.size() / 3);
  };
  // Every side holds its own copy of its border points: seams are welded below by key.
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      std::vector<int> id((m + 1) * (m + 1));
      for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= m; ++i)
          id[j * (m + 1) + i] = point(double(i) / m, double(j) / m, axis, side);
      for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
          const int a = id[j * (m + 1) + i], b = id[j * (m + 1) + i + 1],
                    c = id[(j + 1) * (m + 1) + i + 1], d = id[(j + 1) * (m + 1) + i];
          const int ref = 1 + 2 * axis + side;
          if (side == 1)
            tri.insert(tri.end(), {a, b, c, ref, a, c, d, ref});
          else
            tri.insert(tri.end(), {a, c, b, ref, a, d, c, ref});
        }
    }
  // Weld the copies of each point.
  std::map<std::array<long, 3>, int> key;
  std::vector<int> weld(xyz.size() / 3);
  std::vector<double> out;
  for (size_t p = 0; p < weld.size(); ++p) {
    const std::array<long, 3> k = {std::lround(xyz[3 * p] * m), std::lround(xyz[3 * p + 1] * m),
                                   std::lround(xyz[3 * p + 2] * m)};
    auto it = key.find(k);
    if (it == key.end()) {
      it = key.emplace(k, static_cast<int>(out.size() / 3) + 1).first;
      out.insert(out.end(), {xyz[3 * p], xyz[3 * p + 1], xyz[3 * p + 2]});
    }
    weld[p] = it->second;
  }
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  const int np = static_cast<int>(out.size() / 3), nt = static_cast<int>(tri.size() / 4);
  ZmfSetKwd(h, ZmfVertices, np);
  for (int p = 0; p < np; ++p)
    ZmfSetLin(h, ZmfVertices, out[3 * p], out[3 * p + 1], out[3 * p + 2], 0);
  ZmfSetKwd(h, ZmfTriangles, nt);
  for (int t = 0; t < nt; ++t)
    ZmfSetLin(h, ZmfTriangles, weld[tri[4 * t] - 1], weld[tri[4 * t + 1] - 1],
              weld[tri[4 * t + 2] - 1], tri[4 * t + 3]);
  ZmfCloseMesh(h);
  return nt;
}

void background(int cells) {
  char dir[] = "/tmp/dravik_benchXXXXXX";
  if (mkdtemp(dir) == nullptr) return;
  const std::string path = std::string(dir) + "/box.meshb";
  const int nt = write_cube_surface(path, cells);
  std::printf("background: %d triangles (peak before %.0f MB)\n", nt, peak_mb());

  DravikParser par;
  dravik_IniParser(&par);
  par.Verbose = 0;
  par.BakNam = strdup(path.c_str());
  DravikBackMesh bak;
  dravik_IniBackMsh(&bak);
  auto t0 = Clock::now();
  dravik_ReadBackMsh(&par, &bak, nullptr);
  std::printf(
      "reading        : %6.2f s  peak %7.0f MB  (%d points after the surrogate, %d line edges)\n",
      seconds_since(t0), peak_mb(), bak.npoib, bak.nedgb);
  DravikOctree oct{};
  t0 = Clock::now();
  dravik_Octree(bak.npoib, bak.lpobb, bak.coorb, &oct);
  std::printf("point octree   : %6.2f s  peak %7.0f MB  (%d octants)\n", seconds_since(t0),
              peak_mb(), oct.nocta);
  DravikFaceOctree eoct{}, foct{};
  t0 = Clock::now();
  dravik_EdgeOctree(bak.npoib, bak.coorb, bak.nedgb, bak.inpoeb, &eoct);
  std::printf("edge octree    : %6.2f s  peak %7.0f MB  (%d octants)\n", seconds_since(t0),
              peak_mb(), eoct.noctf);
  t0 = Clock::now();
  dravik_FaceOctree(bak.npoib, bak.coorb, bak.nfacb, bak.bfacb, &foct);
  std::printf("face octree    : %6.2f s  peak %7.0f MB  (%d octants)\n", seconds_since(t0),
              peak_mb(), foct.noctf);
  dravik_FreeEdgeOctree(&eoct);
  dravik_FreeFaceOctree(&foct);
  dravik_FreeOctree(&oct);
  dravik_FreeBackMsh(&bak);
  dravik_FreeParser(&par);
  std::remove(path.c_str());
  rmdir(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  const int m = argc > 2 ? std::atoi(argv[2]) : 100;
  if (setjmp(ex_buf__) != 0) {
    std::printf("the run ended with an exit\n");
    return 1;
  }
  walks(n);
  background(m);
  return 0;
}
