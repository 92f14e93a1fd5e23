// Time of the critical points (kro_xtremapoints) and of one whole level set
// (kro_getisomshfull) of f = sin(6 pi x) sin(6 pi y) on the unit square cut into n x n cells of
// two triangles: 2 n^2 triangles, 1 000 000 with the default n = 708. Usage:
// bench_kernel_field_features [n].
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/generation/field_features/critical_points.h"
#include "core/kernel/generation/field_features/iso_lines.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "mesh_fixtures.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::KernelMesh;

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 708;
  KernelMesh m;
  auto id = [&](int i, int j) { return 1 + i * (n + 1) + j; };
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      m.add_point(static_cast<double>(j) / n, static_cast<double>(i) / n, 0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      m.add_face(id(i, j), id(i, j + 1), id(i + 1, j + 1), 1);
      m.add_face(id(i, j), id(i + 1, j + 1), id(i + 1, j), 1);
    }
  m.reset_links();
  dravik::test::brute_face_links(m);
  const int npoin0 = m.npoin, room = 64 * n + 1000;
  int mpoin = npoin0 + room, mboun = room, nboun = 0, medge = room, nedge = 0;
  m.coord.resize(3 * static_cast<std::size_t>(mpoin), 0);
  std::vector<double> field(mpoin, 0), bconr(6 * static_cast<std::size_t>(mboun), 0);
  for (int p = 1; p <= npoin0; ++p)
    field[p - 1] = std::sin(6 * M_PI * m.xyz(p)[0]) * std::sin(6 * M_PI * m.xyz(p)[1]);
  m.base.assign(mpoin, 0);
  m.pmark.assign(mpoin, 0);
  m.fmark.assign(m.nface, 0);
  m.lpoib.assign(mpoin, 0);
  std::vector<int> lpoin(mpoin, 0), bconi(6 * static_cast<std::size_t>(mboun), 0),
      inpoed(4 * static_cast<std::size_t>(medge), 0), ledge(medge, 0);
  std::printf("%d vertices, %d triangles\n", npoin0, m.nface);

  int z = 0, ndimn = 3, npxmx = 0, mpxmx = npoin0;
  double dz = 0, isomn = -1e30, isomx = 1e30;
  std::vector<int> lpxmx(mpxmx), ltxmx(mpxmx);
  auto t0 = Clock::now();
  dravik::test::capture_stdout([&] {
    kro_xtremapoints(&z, &z, &dz, &ndimn, &m.nnode, &m.npoin, &m.nface, m.coord.data(), m.bf(),
                     m.fs(), m.lfasu.data(), &m.mark, m.base.data(), m.pmark.data(), m.fmark.data(),
                     field.data(), &isomn, &isomx, &mpxmx, &npxmx, lpxmx.data(), ltxmx.data());
  });
  std::printf("kro_xtremapoints   %8.3f s  %d critical points\n", seconds_since(t0), npxmx);

  int npoci = 11, npocr = 6, mocta = mpoin + 8, nocta = 0, ierro = 0, nconi = 6, nconr = 6;
  std::vector<int> locta(npoci * static_cast<std::size_t>(mocta));
  std::vector<double> rocta(npocr * static_cast<std::size_t>(mocta));
  t0 = Clock::now();
  inipoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), &m.npoin,
               m.coord.data(), &ierro);
  std::printf("point filter       %8.3f s\n", seconds_since(t0));
  int64_t izor = 0;
  double isova = 0.3, dxmin = 1e-20;
  t0 = Clock::now();
  kro_getisomshfull(&izor, &z, &z, &dz, &ndimn, &m.nnode, &nconi, &nconr, &mpoin, &mboun, &m.nface,
                    &z, &m.npoin, &nboun, &m.nface, &z, m.coord.data(), &dz, m.lpoib.data(),
                    lpoin.data(), bconi.data(), bconr.data(), m.bf(), m.fs(), m.lfasu.data(), &z,
                    &z, &dz, &dz, &dz, &dz, &dz, &m.mark, m.base.data(), m.pmark.data(),
                    m.fmark.data(), &z, &z, &z, &z, &z, field.data(), &isova, &dxmin, &medge,
                    &nedge, inpoed.data(), ledge.data(), &npoci, &npocr, &mocta, &nocta,
                    locta.data(), rocta.data());
  std::printf("kro_getisomshfull  %8.3f s  %d edges, %d new points\n", seconds_since(t0), nedge,
              m.npoin - npoin0);
  std::printf("peak memory        %8.1f MB\n", dravik::bench::peak_resident_mb());
  return 0;
}
