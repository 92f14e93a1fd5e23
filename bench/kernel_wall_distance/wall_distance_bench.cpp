// The distance of every point of the unit cube, cut into n^3 cells of six tetrahedra (n = 55 by
// default: 998 250 tetrahedra), to its floor z = 0, by the two front fields: impdistface over
// the floor faces of the mesh itself, impdistfabo over the same faces taken as the front of a
// layer (each vertex's background tetrahedron the last one holding it). For each: the time,
// the peak resident memory, and the largest gap to the exact distance z.
// Usage: bench_kernel_wall_distance [n].
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "mesh_fixtures.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::peak_resident_mb;
using dravik::bench::seconds_since;
using dravik::test::KernelMesh;

namespace {

std::vector<double> normals(KernelMesh& m) {
  std::vector<double> rface(3 * static_cast<size_t>(m.nface), 0.0);
  for (int f = 1; f <= m.nface; ++f)
    gnorfa(&m.npoin, m.coord.data(), &m.face(1, f), &rface[3 * (f - 1)]);
  return rface;
}

double worst_gap(const KernelMesh& m, const std::vector<double>& dispw) {
  double gap = 0;
  for (int p = 1; p <= m.npoin; ++p) gap = std::max(gap, std::fabs(dispw[p - 1] - m.xyz(p)[2]));
  return gap;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  auto t0 = Clock::now();
  KernelMesh m = dravik::test::make_cube(n);
  m.reset_links();
  dravik::test::brute_face_links(m);
  const std::vector<double> rface = normals(m);
  std::printf("mesh: %d vertices, %d tetrahedra, %d faces (built in %.2f s)\n", m.npoin, m.nelem,
              m.nface, seconds_since(t0));

  const int ndimn = 3, nnode = 4, medge = 8 * m.npoin;
  const double dsmax = -1;
  std::vector<int> lwtfa(m.nface, 0), pmark(m.npoin, 0), fmark(m.nface, 0), facwp(m.npoin, 0);
  std::vector<int> inpoed(2 * static_cast<size_t>(medge), 0), ledge(m.npoin, 0), ledg1(m.npoin, 0);
  std::vector<double> dispw(m.npoin, 0.0);
  for (int f = 1; f <= m.nface; ++f) lwtfa[f - 1] = m.lfasu[f - 1] == 5 ? 1 : 0;
  int mark = 1;

  if (setjmp(ex_buf__) != 0) {
    std::printf("the run ended with an exit\n");
    return 1;
  }
  t0 = Clock::now();
  impdistface(&ndimn, &nnode, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.intmat.data(),
              nullptr, m.bface.data(), m.fsufa.data(), m.lfasu.data(), rface.data(), lwtfa.data(),
              &mark, pmark.data(), fmark.data(), &dsmax, dispw.data(), facwp.data(), &medge,
              inpoed.data(), ledge.data(), ledg1.data());
  std::printf("impdistface: %.2f s, peak %.0f MB, largest gap to z %.3g\n", seconds_since(t0),
              peak_resident_mb(), worst_gap(m, dispw));

  // The floor as the front of a layer: its own faces, linked among themselves.
  KernelMesh front;
  front.npoin = m.npoin;
  front.coord = m.coord;
  for (int f = 1; f <= m.nface; ++f)
    if (m.lfasu[f - 1] == 5) front.add_face(m.face(1, f), m.face(2, f), m.face(3, f), 5);
  front.reset_links();
  dravik::test::brute_face_links(front);
  const std::vector<double> rfabo = normals(front);
  std::vector<int> lwtbo(front.nface, 1), fmarb(front.nface, 0), gerbk(m.npoin, 0);
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int k = 1; k <= 4; ++k) gerbk[m.tet(k, ie) - 1] = ie;
  t0 = Clock::now();
  impdistfabo(&ndimn, &nnode, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.intmat.data(),
              nullptr, m.bface.data(), m.fsufa.data(), m.lfasu.data(), &front.npoin, &front.nface,
              front.coord.data(), gerbk.data(), front.bface.data(), front.fsufa.data(),
              rfabo.data(), lwtbo.data(), &mark, fmarb.data(), &dsmax, dispw.data(), facwp.data(),
              &medge, inpoed.data(), ledge.data(), ledg1.data());
  std::printf("impdistfabo: %.2f s, peak %.0f MB, largest gap to z %.3g\n", seconds_since(t0),
              peak_resident_mb(), worst_gap(m, dispw));
  return 0;
}
