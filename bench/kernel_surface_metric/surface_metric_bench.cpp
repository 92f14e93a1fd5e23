// Time of the surface metric driver on a spherical shell: the lattice of cubes of side 1/m
// between the cubes of half-sides 1 and 1 - k/m, each cube cut into six tetrahedra along its
// main diagonal, every point pushed radially onto the sphere of its cube layer. The outer
// sphere has 48 m^2 boundary triangles and the inner one 48 (m - k)^2: about one million with
// the default m = 102, k = 3. Both spheres are flagged for geometric approximation; the run
// is timed without propagation, then with it on 1 and on 8 threads, and the propagated fields
// of the two thread counts are compared. Usage: bench_kernel_surface_metric [m] [k].
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/metric/surface_metric/metric_propagation.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "kovala/kovala.h"
#include "surface_run.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::KernelMesh;
using dravik::test::SurfaceRun;

namespace {

KernelMesh spherical_shell(int m, int k) {
  const int n = 2 * m;  // cells per side of the outer cube
  auto layer = [&](int i, int j, int l) {
    return std::max({std::abs(2 * i - n), std::abs(2 * j - n), std::abs(2 * l - n)});
  };
  // A lattice point is kept when it lies on or outside the inner cube.
  const int inner = 2 * (m - k);
  std::vector<int> id(static_cast<size_t>(n + 1) * (n + 1) * (n + 1), 0);
  auto at = [&](int i, int j, int l) -> int& {
    return id[(static_cast<size_t>(i) * (n + 1) + j) * (n + 1) + l];
  };
  KernelMesh s;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      for (int l = 0; l <= n; ++l) {
        if (layer(i, j, l) < inner) continue;
        const double x = (2.0 * i - n) / n, y = (2.0 * j - n) / n, z = (2.0 * l - n) / n;
        const double cheb = layer(i, j, l) / static_cast<double>(n),
                     r = std::sqrt(x * x + y * y + z * z);
        at(i, j, l) = s.add_point(x * cheb / r, y * cheb / r, z * cheb / r);
      }
  static const int order[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int l = 0; l < n; ++l) {
        // The cell is in the shell when its centre is outside the inner cube.
        const int c =
            std::max({std::abs(2 * i + 1 - n), std::abs(2 * j + 1 - n), std::abs(2 * l + 1 - n)});
        if (c < inner) continue;
        for (const auto& o : order) {
          int v[3] = {i, j, l}, tet[4];
          tet[0] = at(v[0], v[1], v[2]);
          for (int a = 0; a < 3; ++a) {
            ++v[o[a]];
            tet[a + 1] = at(v[0], v[1], v[2]);
          }
          s.add_tet(tet[0], tet[1], tet[2], tet[3]);
        }
      }
  // Boundary faces: the faces without a neighbour, outward, outer sphere 1 and inner sphere 2.
  int nnode = 4, npoi3 = 3 * s.npoin, nele4 = 4 * s.nelem, nbad = 0;
  std::vector<int> head(npoi3), link(nele4);
  s.esuel.assign(4 * static_cast<size_t>(s.nelem), 0);
  invois(&nnode, &npoi3, &s.nelem, &nele4, s.intmat.data(), s.esuel.data(), head.data(),
         link.data(), &nbad);
  static const int lnofa[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
  const double mid = (1.0 + (m - k) / static_cast<double>(m)) / 2;
  for (int ie = 1; ie <= s.nelem; ++ie)
    for (int f = 1; f <= 4; ++f) {
      if (s.vois(f, ie) != 0) continue;
      const int a = s.tet(lnofa[f - 1][0], ie), b = s.tet(lnofa[f - 1][1], ie),
                c = s.tet(lnofa[f - 1][2], ie);
      double g = 0;
      for (int d = 0; d < 3; ++d) {
        const double x = (s.xyz(a)[d] + s.xyz(b)[d] + s.xyz(c)[d]) / 3;
        g += x * x;
      }
      s.add_face(a, c, b, std::sqrt(g) > mid ? 1 : 2);
    }
  s.reset_links();
  return s;
}

bool same(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int m = argc > 1 ? std::atoi(argv[1]) : 102;
  const int k = argc > 2 ? std::atoi(argv[2]) : 3;
  auto t0 = Clock::now();
  KernelMesh shell = spherical_shell(m, k);
  // The edge hash as mesh input sizes it.
  const int heads = 3 * shell.nface;
  SurfaceRun r(std::move(shell), 0, heads);
  std::printf("shell: %d points, %d tetrahedra, %d boundary triangles (built in %.2f s)\n",
              r.m.npoin, r.m.nelem, r.m.nface, seconds_since(t0));
  r.approximate_all();
  r.dp(DRAVIK_DOPT_SURFACE_TOLERANCE) = 0.01;
  std::vector<double> graded, field[2];
  const int threads[2] = {1, 8};
  for (int pass = 0; pass < 3; ++pass) {
    r.io(DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC) = pass == 0 ? 0 : 1;
    r.io(DRAVIK_IOPT_THREADS) = pass == 0 ? 8 : threads[pass - 1];
    const auto t = Clock::now();
    const int code = r.run();
    const double sec = seconds_since(t);
    std::printf("  kr_surfm %-28s %8.2f s  (exit %d)\n",
                pass == 0   ? "without propagation"
                : pass == 1 ? "with propagation, 1 thread"
                            : "with propagation, 8 threads",
                sec, code);
    if (code != 0) {
      std::fputs(r.text.c_str(), stdout);
      return 1;
    }
    if (pass == 0) graded = r.metsurf;
    if (pass > 0) field[pass - 1] = r.metsurf;
  }
  int differ = 0;
  for (int ip = 1; ip <= r.m.npoin; ++ip)
    differ += r.boundary(ip) &&
              std::memcmp(&field[0][6 * (ip - 1)], &field[1][6 * (ip - 1)], 6 * sizeof(double));
  std::printf(
      "  whole runs on 1 and 8 threads: %s fields (%d boundary points differ after the "
      "gradation)\n",
      same(field[0], field[1]) ? "identical" : "different", differ);
  // The propagation stage alone on one graded field, and its wall distance (on the calling
  // thread) alone.
  const std::vector<int> tag(2, 2);
  {
    std::vector<int> walls(r.m.nface, 1);
    const int ndimn = 3, nnode = 4;
    const double dsmax = -1;
    const auto t1 = Clock::now();
    dravik::test::capture_stdout([&] {
      impdistface(&ndimn, &nnode, &r.m.npoin, &r.m.nelem, &r.m.nface, r.m.coord.data(),
                  r.m.intmat.data(), r.m.esuel.data(), r.m.bface.data(), r.m.fsufa.data(),
                  r.m.lfasu.data(), r.rface.data(), walls.data(), &r.mark, r.pmark.data(),
                  r.fmark.data(), &dsmax, r.vedge.data(), r.ledg3.data(), &r.medge, r.inpoed.data(),
                  r.ledg1.data(), r.ledg2.data());
    });
    std::printf("  wall distance alone                   %8.2f s\n", seconds_since(t1));
  }
  for (int t = 0; t < 2; ++t) {
    r.metsurf = graded;
    r.io(DRAVIK_IOPT_THREADS) = threads[t];
    const int ndimn = 3, nnode = 4;
    const auto t1 = Clock::now();
    dravik::test::capture_stdout([&] {
      dravik::detail::propagate_surface_metric(
          r.iopt.data(), &ndimn, &nnode, &r.m.npoin, &r.m.nelem, &r.m.nface, r.m.coord.data(),
          r.m.intmat.data(), r.m.esuel.data(), r.m.bface.data(), r.m.fsufa.data(), r.m.lfasu.data(),
          r.rface.data(), r.lm.lpoib.data(), 2, tag.data(), &r.mark, r.pmark.data(), r.fmark.data(),
          r.metsurf.data(), &r.medge, r.inpoed.data(), r.ledg1.data(), r.ledg2.data(),
          r.vedge.data(), r.ledg3.data());
    });
    std::printf("  propagation stage alone, %d thread(s)   %8.2f s\n", threads[t],
                seconds_since(t1));
    field[t] = r.metsurf;
  }
  // The point loop alone on the pool, on the distance field just computed.
  for (int t = 0; t < 2; ++t) {
    r.metsurf = graded;
    int nproc = threads[t], none = 0, nargs = 13, ilaw = 2, ndimn = 3, nnode = 4;
    double logbet = std::log(1.5);
    const auto t1 = Clock::now();
    int64_t par = initparallel(&nproc);
    int typ = newtype(&par, &r.m.npoin);
    launchparallel(&par, &typ, &none, reinterpret_cast<void*>(&kr_propalsrfmet), &nargs, &ndimn,
                   &nnode, &r.m.npoin, &r.m.nface, r.m.coord.data(), r.metsurf.data(),
                   r.lm.lpoib.data(), r.m.bface.data(), r.rface.data(), r.vedge.data(),
                   r.ledg3.data(), &ilaw, &logbet);
    freetype(&par, &typ);
    stopparallel(&par);
    std::printf("  point loop alone, %d thread(s)           %8.2f s\n", threads[t],
                seconds_since(t1));
  }
  const bool stage_same = same(field[0], field[1]);
  // How close the boundary sizes are to the chord size of their sphere: tolerance 0.01, so a
  // sagitta of 1e-4 times the radius.
  int nb = 0, near = 0, reached = 0, interior = 0;
  for (int ip = 1; ip <= r.m.npoin; ++ip) {
    const double* x = r.m.xyz(ip);
    const double rad = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (!r.boundary(ip)) {
      ++interior;
      reached += r.ledg3[ip - 1] > 0;
      continue;
    }
    ++nb;
    const double tol = 1e-4, h = 2 * rad * std::sqrt(tol * (2 - tol));
    const auto s = r.sizes(ip);
    if (std::all_of(s.begin(), s.end(), [&](double v) { return std::fabs(v - h) <= 0.15 * h; }))
      ++near;
  }
  std::printf(
      "  propagation on 1 and 8 threads: %s fields; %d of %d volume points reached; %d of %d "
      "boundary points within 15%% of the chord size\n",
      stage_same ? "identical" : "DIFFERENT", reached, interior, near, nb);
  return stage_same ? 0 : 1;
}
