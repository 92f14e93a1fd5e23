// kr_dcad with msurf 0 on the surface of a cube cut into m x m squares a side (m = 289 by
// default: 1,002,252 triangles). Prints the time, the peak memory and the counts found.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/surface/surrogate/discrete_cad.h"
#include "cube_surface.h"

jmp_buf ex_buf__;

namespace {

// fsufa(k, f): the face across the edge opposite vertex k of f; the surface is closed and
// manifold, so each edge has exactly two faces.
std::vector<int> face_links(const std::vector<int>& bface, int nface) {
  std::vector<std::array<int, 4>> edges;  // smaller, larger, face, local edge
  edges.reserve(3 * static_cast<size_t>(nface));
  for (int f = 1; f <= nface; ++f)
    for (int k = 1; k <= 3; ++k) {
      const int a = bface[4 * (f - 1) + (k == 1 ? 1 : 0)],
                b = bface[4 * (f - 1) + (k == 3 ? 1 : 2)];
      edges.push_back({std::min(a, b), std::max(a, b), f, k});
    }
  std::sort(edges.begin(), edges.end());
  std::vector<int> fsufa(4 * static_cast<size_t>(nface), 0);
  for (size_t i = 0; i + 1 < edges.size(); i += 2) {
    const auto &e = edges[i], &g = edges[i + 1];
    fsufa[4 * (e[2] - 1) + e[3] - 1] = g[2];
    fsufa[4 * (g[2] - 1) + g[3] - 1] = e[2];
  }
  return fsufa;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dravik::bench;
  const int m = argc > 1 ? std::atoi(argv[1]) : 289;
  const CubeGrid grid = cube_grid(m, 1.0);
  int npoin = static_cast<int>(grid.xyz.size() / 3), nface = static_cast<int>(grid.tri.size() / 4);
  std::vector<int> bface(4 * static_cast<size_t>(nface)), lfasu(nface);
  for (int f = 0; f < nface; ++f) {
    for (int k = 0; k < 3; ++k) bface[4 * f + k] = grid.tri[4 * f + k];
    lfasu[f] = grid.tri[4 * f + 3];
  }
  const std::vector<int> fsufa = face_links(bface, nface);
  int ndimn = 3, nnode = 4, nelem = 0, nconi = 6, mark = 0, mboun = npoin, mline = 100, medge = 6,
      msurf = 0, ledge = 0, nboun = 0, nline = 0, nlin2 = 0, nsur1 = 0, nsur2 = 0, ierro = 0,
      tmark = 0;
  std::vector<int> pmark(npoin, 0), fmark(nface, 0), lpoib(npoin), bconi(6 * mboun),
      dlin1(4 * mline), dlin2(mboun), dsur1(2 * medge), dsur2(mline), inpoed(2 * medge);
  if (setjmp(ex_buf__) != 0) {
    std::fprintf(stderr, "kr_dcad stopped\n");
    return 1;
  }
  const auto t0 = Clock::now();
  kr_dcad(&ndimn, &nnode, &npoin, &nelem, &nface, grid.xyz.data(), nullptr, nullptr, bface.data(),
          fsufa.data(), lfasu.data(), &mark, pmark.data(), fmark.data(), &tmark, lpoib.data(),
          &mboun, &nboun, &nconi, bconi.data(), &mline, &nline, &nlin2, dlin1.data(), dlin2.data(),
          &msurf, &nsur1, &nsur2, dsur1.data(), dsur2.data(), &medge, inpoed.data(), &ledge,
          &ierro);
  const double t = seconds_since(t0);
  std::fprintf(stderr,
               "kr_dcad faces %d points %d: %.3f s, %d boundary points, %d lines, peak %.1f MB\n",
               nface, npoin, t, nboun, nline, peak_resident_mb());
  return ierro;
}
