// Calls per second of two per-point kernels of the remeshing passes:
// - dravik_srcvolmet, the size-source metric of a new volume point, with ten region sources
//   (boxes, spheres and one everywhere, anisotropic sizes), at random points of [0,1]^3;
// - kro_quafacmap with imap 1, the quality of a boundary triangle whose three surface vertices
//   carry anisotropic metrics designed in their own tangent planes (turned to the face).
// Usage: bench_kernel_sources [calls in millions, default 2].
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/metric_algebra/mapped_surface.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

namespace {

double volume_sources(long calls) {
  DravikMesh msh;
  dravik_NullifyMesh(&msh);
  msh.imsh = reinterpret_cast<int64_t>(&msh.imsh);
  std::vector<DravikSource> src(10);
  for (int k = 0; k < 10; ++k) {
    DravikSource& s = src[k];
    dravik_inisource(&s);
    s.type = DRAVIK_SRC_VOLUME;
    s.h[0] = 0.01 * (k + 1);
    s.h[1] = 0.02 * (k + 1);
    s.h[2] = 0.005 * (k + 1);
    const double c = 0.1 * k;
    if (k == 9) {
      s.bbtyp = 0;
    } else if (k % 2 == 0) {
      s.bbtyp = 1;
      const double box[6] = {c, c + 0.2, 0.1, 0.4, c, c + 0.1};
      for (int i = 0; i < 6; ++i) s.bb[i] = box[i];
    } else {
      s.bbtyp = 2;
      const double sphere[4] = {c, 0.5, 1 - c, 0.04};
      for (int i = 0; i < 4; ++i) s.bb[i] = sphere[i];
    }
  }
  msh.nsrc = 10;
  msh.src = src.data();
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> pts(3 * 4096);
  for (double& x : pts) x = u(rng);
  const int iebak = 0;
  const double bary[4] = {0, 0, 0, 0};
  double sum = 0.0;
  const auto t0 = Clock::now();
  for (long i = 0; i < calls; ++i) {
    double met[6] = {1, 0, 0, 1, 0, 1};
    dravik_srcvolmet(&msh.imsh, &pts[3 * (i & 4095)], met, &iebak, bary);
    sum += met[5];
  }
  const double secs = seconds_since(t0);
  msh.src = nullptr;
  std::printf("  (checksum %.6g)\n", sum);
  return calls / secs;
}

double mapped_faces(long calls) {
  // 1024 triangles of three surface vertices each, normals tilted from the face's.
  constexpr int kFaces = 1024;
  const int np = 3 * kFaces;
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> coord(3 * np), metric(6 * np), bconr(5 * np);
  std::vector<int> lpoib(np), bconi(5 * np), bface(4 * kFaces);
  for (int p = 0; p < np; ++p) {
    for (int i = 0; i < 3; ++i) coord[3 * p + i] = u(rng);
    double n[3] = {0.2 * u(rng), 0.2 * u(rng), 1.0};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double m[6] = {100, 0, 0, 400, 0, 1e4};
    for (int s = 0; s < 6; ++s) metric[6 * p + s] = m[s];
    lpoib[p] = p + 1;
    const int ci[5] = {p + 1, 0, 0, 2, 1};
    const double cr[5] = {0, 0, n[0] / l, n[1] / l, n[2] / l};
    for (int s = 0; s < 5; ++s) {
      bconi[5 * p + s] = ci[s];
      bconr[5 * p + s] = cr[s];
    }
  }
  for (int f = 0; f < kFaces; ++f)
    for (int k = 0; k < 3; ++k) bface[4 * f + k] = 3 * f + k + 1;
  const int icrit = 1, imap = 1, ndimn = 3, nnode = 4, nnmet = 6, five = 5;
  double sum = 0.0;
  const auto t0 = Clock::now();
  for (long i = 0; i < calls; ++i) {
    double aface, quafa, rface[3];
    int ierro = 0;
    kro_quafacmap(&icrit, &imap, &ndimn, &nnode, &nnmet, &five, &five, &np, &np,
                  &bface[4 * (i % kFaces)], coord.data(), lpoib.data(), bconi.data(), bconr.data(),
                  metric.data(), &aface, &quafa, rface, &ierro);
    sum += quafa;
  }
  const double secs = seconds_since(t0);
  std::printf("  (checksum %.6g)\n", sum);
  return calls / secs;
}

}  // namespace

int main(int argc, char** argv) {
  const double millions = argc > 1 ? std::atof(argv[1]) : 2.0;
  const long calls = static_cast<long>(millions * 1e6);
  const double vol = volume_sources(calls);
  std::printf("dravik_srcvolmet, 10 sources:   %.3g calls/s\n", vol);
  const double fac = mapped_faces(calls);
  std::printf("kro_quafacmap, imap 1:          %.3g calls/s\n", fac);
  return 0;
}
