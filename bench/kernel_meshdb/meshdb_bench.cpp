// Seconds spent building the kernel's neighbour database on the unit cube cut into n^3 cells
// of six tetrahedra (n = 55 by default: 998 250 tetrahedra), with half of the boundary faces
// given inward. Usage: bench_kernel_meshdb [n].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/search/adjacency.h"
#include "mesh_fixtures.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  auto t0 = Clock::now();
  dravik::test::KernelMesh base = dravik::test::make_cube(n);
  dravik::test::flip_half_faces(base);
  std::printf("mesh: %d vertices, %d tetrahedra, %d boundary faces (built in %.2f s)\n", base.npoin,
              base.nelem, base.nface, seconds_since(t0));

  dravik::test::KernelMesh m = base;
  t0 = Clock::now();
  auto counts = dravik::test::build_with_hash(m);
  const double hash = seconds_since(t0);
  int nnode = 4, npoi2 = 2 * m.npoin, nfac3 = 3 * m.nface, nridg = 0;
  std::vector<int> head(npoi2), link(nfac3);
  t0 = Clock::now();
  invoif(&nnode, &npoi2, &nfac3, &m.nface, m.bface.data(), m.fsufa.data(), head.data(), link.data(),
         &nridg);
  const double faces = seconds_since(t0);
  std::printf("invois + tetofa: %.3f s (%d re-oriented); invoif: %.3f s\n", hash, counts[2], faces);

  m = base;
  int mpoin = m.npoin + 2, mesup = 4 * m.nelem, mfsup = 3 * m.nface, icor = 0;
  std::vector<int> esup1(mesup), esup2(m.npoin + 1), fsup1(mfsup), lface(m.nface);
  t0 = Clock::now();
  invois3(&nnode, &mpoin, &m.npoin, &m.nelem, &m.nelem, &m.nface, &mesup, &mfsup, m.intmat.data(),
          m.esuel.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), esup1.data(),
          esup2.data(), fsup1.data(), lface.data(), &icor);
  const double one_call = seconds_since(t0);
  std::printf("invois3: %.3f s\n", one_call);

  int npoi1 = m.npoin + 1, nesup = 0;
  t0 = Clock::now();
  fielsup(&nnode, &m.nelem, &m.npoin, &npoi1, &mesup, m.intmat.data(), esup1.data(), esup2.data(),
          &nesup);
  const double lists = seconds_since(t0);
  t0 = Clock::now();
  fielsuep(&nnode, &m.nelem, &m.npoin, &npoi1, &nesup, m.intmat.data(), esup1.data(), esup2.data(),
           m.esuel.data());
  std::printf("fielsup: %.3f s; fielsuep: %.3f s\n", lists, seconds_since(t0));

  std::vector<double> velem(m.nelem);
  int ndimn = 3, doori = 1, norie = 0, nneg = 0;
  t0 = Clock::now();
  chktetori(&ndimn, &nnode, &m.npoin, &m.nelem, m.coord.data(), m.intmat.data(), velem.data(),
            &doori, &norie, &nneg);
  std::printf("chktetori: %.3f s (%d negative)\n", seconds_since(t0), nneg);
  return 0;
}
