// The cubic surrogate of a sphere: time to build it, and projections per second of points
// near it, started from their own face (the usual case of a remeshing pass, which keeps the
// last face as its guess) and from the neighbour across the edge nearest the point (one move
// across that edge). Cases:
// tests/data/sphere.mesh (380 faces) and a subdivided icosahedron (20 * 4^level faces; level
// 7 by default). Usage: bench_kernel_surrogate [level] [projections].
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "bench/bench_clock.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/surface/surrogate/patch_evaluation.h"
#include "core/kernel/surface/surrogate/projection/projection.h"
#include "surrogate_fixture.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::KernelMesh;
using dravik::test::SurrogateBoundary;

namespace {

KernelMesh icosphere(int level) {
  const double t = (1 + std::sqrt(5.0)) / 2;
  KernelMesh m;
  auto add = [&](double x, double y, double z) {
    const double r = std::sqrt(x * x + y * y + z * z);
    return m.add_point(x / r, y / r, z / r);
  };
  const double v[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                           {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                           {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (const auto& p : v) add(p[0], p[1], p[2]);
  std::vector<std::array<int, 3>> faces = {
      {1, 12, 6},  {1, 6, 2},  {1, 2, 8},  {1, 8, 11}, {1, 11, 12}, {2, 6, 10}, {6, 12, 5},
      {12, 11, 3}, {11, 8, 7}, {8, 2, 9},  {4, 10, 5}, {4, 5, 3},   {4, 3, 7},  {4, 7, 9},
      {4, 9, 10},  {5, 10, 6}, {3, 5, 12}, {7, 3, 11}, {9, 7, 8},   {10, 9, 2}};
  for (int l = 0; l < level; ++l) {
    std::map<std::pair<int, int>, int> mid;
    auto middle = [&](int a, int b) {
      const auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      const double* pa = m.xyz(a);
      const double* pb = m.xyz(b);
      const int ip = add(pa[0] + pb[0], pa[1] + pb[1], pa[2] + pb[2]);
      mid.emplace(key, ip);
      return ip;
    };
    std::vector<std::array<int, 3>> next;
    next.reserve(4 * faces.size());
    for (const auto& f : faces) {
      const int a = middle(f[0], f[1]), b = middle(f[1], f[2]), c = middle(f[2], f[0]);
      next.push_back({f[0], a, c});
      next.push_back({f[1], b, a});
      next.push_back({f[2], c, b});
      next.push_back({a, b, c});
    }
    faces.swap(next);
  }
  for (const auto& f : faces) m.add_face(f[0], f[1], f[2], 1);
  return m;
}

void radial_normals(SurrogateBoundary& s) {
  for (int ip = 1; ip <= s.nboun; ++ip) {
    const double* x = s.x(ip);
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (int i = 0; i < 3; ++i) s.normal(ip)[i] = x[i] / r;
  }
}

double off_sphere(const double* p) {
  return std::fabs(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 1);
}

void run_case(const char* name, SurrogateBoundary s, long nproj) {
  radial_normals(s);
  SurrogateBoundary flat = s;
  auto t0 = Clock::now();
  dravik::test::capture_stdout([&] { flat.cadp1(); });
  const double t_flat = seconds_since(t0);
  t0 = Clock::now();
  dravik::test::capture_stdout([&] { s.cadp3(); });
  const double t_cubic = seconds_since(t0);
  std::printf("%s: %d faces, %d points, %d after the surrogate (ierro %d)\n", name, s.nface,
              s.nboun, s.npoin, s.ierro);
  std::printf("  build: kr_cadp1 %.4f s, kr_cadp3 %.4f s\n", t_flat, t_cubic);
  // The worst distance to the sphere of the patch centres and of the face centroids.
  double centre = 0, centroid = 0;
  for (int f = 1; f <= s.nface; ++f) {
    const std::vector<int> v = s.net(f);
    const double one = 1;
    double p[3], n[3], g[3];
    kr_p3eval(&s.npoin, &one, &one, &one, s.coord.data(), &v[0], &v[3], p, n);
    for (int i = 0; i < 3; ++i) g[i] = (s.x(v[0])[i] + s.x(v[1])[i] + s.x(v[2])[i]) / 3;
    centre = std::max(centre, off_sphere(p));
    centroid = std::max(centroid, off_sphere(g));
  }
  std::printf("  off the sphere: patch centres %.3g, face centroids %.3g\n", centre, centroid);
  // Points on the patches at random weights, moved off along the normal.
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  const int npts = 100000;
  std::vector<double> pts(3 * npts), feet(3 * npts);
  std::vector<int> face(npts), from(npts);
  const double h = 0.05 * std::sqrt(4 * M_PI / s.nface);  // a twentieth of an edge
  for (int k = 0; k < npts; ++k) {
    const int f = 1 + static_cast<int>(uni(rng) * s.nface) % s.nface;
    double w[3] = {uni(rng) + 0.05, uni(rng) + 0.05, uni(rng) + 0.05};
    const std::vector<int> v = s.net(f);
    double p[3], n[3];
    kr_p3eval(&s.npoin, &w[0], &w[1], &w[2], s.coord.data(), &v[0], &v[3], p, n);
    const double d = h * (2 * uni(rng) - 1);
    for (int i = 0; i < 3; ++i) {
      feet[3 * k + i] = p[i];
      pts[3 * k + i] = p[i] + d * n[i];
    }
    face[k] = f;
    // The neighbour across the edge nearest the foot.
    const int k0 = w[0] <= w[1] && w[0] <= w[2] ? 0 : w[1] <= w[2] ? 1 : 2;
    from[k] = s.fsufa[4 * (f - 1) + k0];
  }
  for (int mode = 0; mode < 2; ++mode) {
    long done = 0, failed = 0, landed = 0;
    double worst = 0;
    t0 = Clock::now();
    while (done < nproj)
      for (int k = 0; k < npts && done < nproj; ++k, ++done) {
        int ifclo = mode == 0 ? face[k] : from[k], ierro = 0;
        double us = 1, vs = 1, ws = 1, ps[3], ns[3] = {0, 0, 0};
        kr_ginvp3eval(&s.ndimn, &s.nnode, &s.nnodh, &s.npoin, &s.nface, s.coord.data(),
                      s.bface.data(), s.fsufa.data(), s.bfaho.data(), s.rface.data(), &s.mark,
                      s.fmark.data(), &pts[3 * k], &ifclo, &us, &vs, &ws, ps, ns, &ierro);
        if (ierro != 0) ++failed;
        if (done < npts) {
          landed += ifclo == face[k];
          worst = std::max(worst, dravik::test::distance(ps, &feet[3 * k]));
        }
      }
    const double t = seconds_since(t0);
    std::printf(
        "  from the %s face: %ld projections in %.3f s, %.3g per second; failed %ld; "
        "on their own face %.2f%%, worst distance to the foot %.2g\n",
        mode == 0 ? "own" : "neighbour", done, t, done / t, failed,
        100.0 * landed / std::min<long>(npts, done), worst);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int level = argc > 1 ? std::atoi(argv[1]) : 7;
  const long nproj = argc > 2 ? std::atol(argv[2]) : 2000000;
  run_case("sphere.mesh", SurrogateBoundary::from_file("sphere.mesh", false), nproj);
  char name[64];
  std::snprintf(name, sizeof name, "icosphere level %d", level);
  run_case(name, SurrogateBoundary::from_surface(icosphere(level)), nproj);
  return 0;
}
