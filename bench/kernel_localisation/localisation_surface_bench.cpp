// Vertices per second of the localisation on a background surface without given germs.
//  1. kr_findbkfullsrf: the surface of the unit cube, m x m squares of two triangles a side
//     (m = 289 by default: about one million triangles), placed on the same surface enlarged
//     by 0.2 % about its centre.
//  2. kr_prjsurf: as many random points within 0.05 outside that background, each with the
//     outward normal of its side, projected through the background's point octree.
// Usage: bench_kernel_localisation [m].
#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/cube_surface.h"
#include "core/kernel/services/localisation/boundary_full_location.h"
#include "core/kernel/services/mesh_walks/surface_projection.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/search/background_octrees.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

// The cube's surface: points, triangles (three points and the reference), links across the
// edge opposite each vertex, unit normals, and the boundary rows (kind, reference, normal).
struct Surface {
  int npoin = 0, nface = 0, nboun = 0;
  std::vector<double> xyz, rface, bconr;
  std::vector<int> tri, link, lfasu, lpoib, bconi, base;
};

Surface cube_surface(int m, double factor) {
  Surface s;
  dravik::bench::CubeGrid g = dravik::bench::cube_grid(m, factor);
  s.xyz = std::move(g.xyz);
  s.tri = std::move(g.tri);
  s.npoin = static_cast<int>(s.xyz.size() / 3);
  s.nface = static_cast<int>(s.tri.size() / 4);
  s.lfasu.resize(s.nface);
  s.link.assign(4 * s.nface, 0);
  s.rface.resize(3 * s.nface);
  std::map<std::pair<int, int>, std::pair<int, int>> open;
  std::vector<std::set<int>> refs(s.npoin + 1);
  s.base.assign(s.npoin, 0);
  for (int f = 1; f <= s.nface; ++f) {
    int* t = &s.tri[4 * (f - 1)];
    s.lfasu[f - 1] = t[3];
    gnorfa(&s.npoin, s.xyz.data(), t, &s.rface[3 * (f - 1)]);
    for (int k = 0; k < 3; ++k) {
      refs[t[k]].insert(t[3]);
      s.base[t[k] - 1] = f;
      const int a = t[(k + 1) % 3], b = t[(k + 2) % 3];
      const auto e = std::make_pair(std::min(a, b), std::max(a, b));
      auto it = open.find(e);
      if (it == open.end()) {
        open[e] = {f, k};
      } else {
        s.link[4 * (f - 1) + k] = it->second.first;
        s.link[4 * (it->second.first - 1) + it->second.second] = f;
        open.erase(it);
      }
    }
  }
  s.nboun = s.npoin;
  s.lpoib.resize(s.npoin);
  s.bconi.assign(6 * s.nboun, 0);
  s.bconr.assign(5 * s.nboun, 0);
  for (int p = 1; p <= s.npoin; ++p) {
    s.lpoib[p - 1] = p;
    int* row = &s.bconi[6 * (p - 1)];
    const int n = static_cast<int>(refs[p].size());
    row[0] = p;
    row[3] = n >= 3 ? 0 : (n == 2 ? 1 : 2);
    row[4] = *refs[p].begin();
    double* nr = &s.bconr[5 * (p - 1) + 2];
    for (int r : refs[p]) nr[(r - 1) / 2] += (r - 1) % 2 == 1 ? 1.0 : -1.0;
    const double len = std::sqrt(nr[0] * nr[0] + nr[1] * nr[1] + nr[2] * nr[2]);
    for (int i = 0; i < 3; ++i) nr[i] /= len;
  }
  return s;
}

void findbkfullsrf(const Surface& w, Surface& b) {
  const int itopo = 0, zero = 0, ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  const int medge = 3 * w.nface;
  std::vector<int> base(w.npoin), pmark(w.npoin), fmark(w.nface), stack(w.npoin), seed(w.npoin),
      facwp(w.npoin), inpoed(2 * medge), pmarb(b.npoin), fmarb(b.nface), dummy(16);
  std::vector<double> dispw(w.npoin);
  int mark = 0, markb = 0, ierro = 0;
  const auto t0 = Clock::now();
  kr_findbkfullsrf(&itopo, &zero, &ndimn, &nnode, &nconi, &nconr, &w.npoin, &zero, &w.nface,
                   &w.nboun, w.xyz.data(), w.bconi.data(), w.bconr.data(), dummy.data(),
                   dummy.data(), w.tri.data(), w.lfasu.data(), w.link.data(), w.lpoib.data(),
                   base.data(), pmark.data(), dummy.data(), fmark.data(), &mark, &b.npoin, &b.nboun,
                   &zero, &b.nface, b.xyz.data(), b.lpoib.data(), b.bconi.data(), b.bconr.data(),
                   dummy.data(), dummy.data(), b.tri.data(), b.lfasu.data(), b.link.data(),
                   b.rface.data(), &markb, pmarb.data(), dummy.data(), fmarb.data(), stack.data(),
                   seed.data(), dispw.data(), facwp.data(), &medge, inpoed.data(), dummy.data(),
                   dummy.data(), &ierro);
  const double s = seconds_since(t0);
  std::fprintf(stderr, "kr_findbkfullsrf : %10.3e vertices/s (%.2f s, %d vertices, ierro %d)\n",
               w.npoin / s, s, w.npoin, ierro);
}

void prjsurf(Surface& b, int count) {
  DravikOctree oct{};
  auto t0 = Clock::now();
  std::vector<double> coorb(b.xyz);
  const int built =
      dravik_Octree(b.npoin, b.lpoib.data(), reinterpret_cast<kro_double3*>(coorb.data()), &oct);
  std::fprintf(stderr, "point octree      : %.2f s (ierro %d)\n", seconds_since(t0), built);
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> face(1, b.nface);
  std::uniform_real_distribution<double> u(0.0, 1.0), off(1e-4, 0.05);
  std::vector<std::array<double, 6>> points(count);
  for (auto& q : points) {
    const int f = face(gen);
    const int* t = &b.tri[4 * (f - 1)];
    double x = u(gen), y = u(gen);
    if (x + y > 1) x = 1 - x, y = 1 - y;
    const double h = off(gen);
    for (int i = 0; i < 3; ++i) {
      q[3 + i] = b.rface[3 * (f - 1) + i];
      q[i] = (1 - x - y) * b.xyz[3 * (t[0] - 1) + i] + x * b.xyz[3 * (t[1] - 1) + i] +
             y * b.xyz[3 * (t[2] - 1) + i] + h * q[3 + i];
    }
  }
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, iconi = 2, isurf = 0, ipoin = 1;
  const double icosca = 1.0 / oct.cosca;
  std::vector<int> pmark(b.npoin), fmark(b.nface);
  int mark = 0, failed = 0;
  t0 = Clock::now();
  for (const auto& q : points) {
    int ifclo = 0, ipclo = 0, ierro = 0;
    double coon[3], ipdst = 0, ifdst = 0, ifbar[3];
    kr_prjsurf(&ndimn, &nnode, &nconi, &nconr, &b.npoin, &b.nboun, &b.nface, b.xyz.data(),
               b.bconr.data(), b.lpoib.data(), b.bconi.data(), b.base.data(), b.tri.data(),
               b.link.data(), b.lfasu.data(), b.rface.data(), &mark, pmark.data(), fmark.data(),
               &oct.npoci, &oct.npocr, &oct.nocta, oct.locta, oct.rocta, oct.comin, &icosca,
               oct.ocbox, &ipoin, &iconi, &isurf, q.data(), q.data() + 3, &ifclo, &ipclo, coon,
               &ipdst, &ifdst, ifbar, q.data() + 3, &ierro);
    failed += ierro != 0 || ifclo == 0;
  }
  const double s = seconds_since(t0);
  std::fprintf(stderr, "kr_prjsurf       : %10.3e points/s (%.2f s, %d points, %d failed)\n",
               count / s, s, count, failed);
  dravik_FreeOctree(&oct);
}

}  // namespace

int main(int argc, char** argv) {
  const int m = argc > 1 ? std::atoi(argv[1]) : 289;
  if (setjmp(ex_buf__) != 0) {
    std::fprintf(stderr, "the run ended early\n");
    return 1;
  }
  auto t0 = Clock::now();
  const Surface w = cube_surface(m, 1.0);
  Surface b = cube_surface(m, 1.002);
  std::fprintf(stderr, "surfaces of %d triangles, %d vertices (built in %.1f s)\n", w.nface,
               w.npoin, seconds_since(t0));
  // The drivers' reports go to stdout; the figures to stderr.
  findbkfullsrf(w, b);
  prjsurf(b, w.npoin);
  return 0;
}
