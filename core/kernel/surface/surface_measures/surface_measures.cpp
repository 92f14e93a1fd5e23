#include "core/kernel/surface/surface_measures/surface_measures.h"

#include <algorithm>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::ffmt::List;

// Room for the ball of one vertex and for its boundary edges.
constexpr int kBallTets = 4096;
constexpr int kBallEdges = 1024;

struct EffBallTets : dravik::WorkUse<int> {
  static constexpr char name[] = "EFFICIENCY INDEX BALL";
};
struct EffBallPlaces : dravik::WorkUse<int> {
  static constexpr char name[] = "EFFICIENCY INDEX BALL PLACES";
};
struct EffEdges : dravik::WorkUse<int> {
  static constexpr char name[] = "EFFICIENCY INDEX EDGES";
};
struct EffEdgeTets : dravik::WorkUse<int> {
  static constexpr char name[] = "EFFICIENCY INDEX EDGE TETS";
};

// Half the cross-product norm of the triangle v(1:3).
double triangle_area(const int* npoin, const double* coord, const int* v) {
  double rface[3], coog[3], norm = 0.0;
  gnorfa2(npoin, coord, v, rface, coog, &norm);
  return 0.5 * norm;
}

}  // namespace

extern "C" {

void kr_fvaircell(const int*, const int* nnode, const int* nnod1, const int* npoin,
                  const int* nface, const double* coord, const int* bface, double* d0dep) {
  std::fill(d0dep, d0dep + std::max(*npoin, 0), 0.0);
  const auto fac = dravik::table(bface, *nnode, *nface);
  dravik::kernel::for_each_live_face(fac, *nface, [&](int f) {
    const int* v = fac.col(f);
    if (*nnod1 == 3) {
      const double share = triangle_area(npoin, coord, v) / 3.0;
      for (int k = 0; k < 3; ++k) d0dep[v[k] - 1] += share;
      return;
    }
    const int second[3] = {v[2], v[3], v[0]};
    const double share =
        0.25 * (triangle_area(npoin, coord, v) + triangle_area(npoin, coord, second));
    for (int k = 0; k < 4; ++k) d0dep[v[k] - 1] += share;
  });
}

void geteffidxs(const int*, const int* nnode, const int*, const int*, const int*, const int*,
                const int* npoin, const int* nelem, const int* nface, const double* coord,
                const int* intmat, const int* esuel, const int* bface, const int*, const int*,
                const int*, const int*, const int*, const int*, const double*, const int*,
                const double* met, const int* lpoin, int* pmark, int*, int* tmark, int* mark,
                int* base, int* ierro, double* efidx) {
  *ierro = 0;
  *efidx = 0.0;
  setbasefr(nnode, npoin, nface, bface, base);
  const auto fac = dravik::table(bface, *nnode, *nface);
  const auto crd = dravik::table<3>(coord);
  const auto m = dravik::table<6>(met);
  long nedg = 0, nunit = 0;
  int failed = 0, degfr = 0;
  // The leases are held across a possible fatal exit: the loop runs under an entry guard.
  dravik::run_entry([&] {
    dravik::WorkLease<EffBallTets> elsup(kBallTets);
    dravik::WorkLease<EffBallPlaces> ilsup(kBallTets);
    dravik::WorkLease<EffEdges> bedge(kBallEdges);
    dravik::WorkLease<EffEdgeTets> belem(kBallEdges);
    const int mesup = kBallTets, mbedg = kBallEdges, idist = 1;
    for (int ip = 1; ip <= *npoin && failed == 0; ++ip) {
      if (lpoin[ip - 1] != ip || base[ip - 1] <= 0) continue;
      // The germ of the ball is the tetrahedron that owns the base face.
      const int germ = *nnode >= 4 ? fac(4, base[ip - 1]) : 0;
      int nesup = 0, nbedg = 0;
      edgefr(nnode, npoin, nelem, intmat, esuel, pmark, tmark, mark, &ip, &germ, &mesup, &nesup,
             elsup.data(), ilsup.data(), &degfr, &mbedg, &nbedg, bedge.data(), belem.data(), ierro);
      if (*ierro != 0) {
        failed = ip;
        break;
      }
      for (int k = 0; k < nbedg; ++k) {
        const int jp = bedge[k];
        if (jp <= ip) continue;
        const double x[3] = {crd(1, ip) - crd(1, jp), crd(2, ip) - crd(2, jp),
                             crd(3, ip) - crd(3, jp)};
        const double len = getlenedg(x, m.col(ip), m.col(jp), &idist);
        ++nedg;
        if (len >= 0.71 && len <= 1.41) ++nunit;
      }
    }
  });
  if (failed != 0) {
    (List() << "  ## ERROR: GETEFFIDX: CANNOT CREATE EDGES ").write();
    (List() << "            SURROUNDING POINT").write();
    (List() << "  POINT ID IS " << failed).write();
    std::fflush(stdout);
    // A ball that outgrew its list is a capacity overflow; any other failure is the topology's.
    dravik::raise_exit(degfr == -1 ? DRAVIK_EXIT_TOPOLOGY : DRAVIK_EXIT_BUFFER);
  }
  if (nedg > 0) *efidx = static_cast<double>(nunit) / static_cast<double>(nedg);
  (List() << "  ---------------------- ").write();
  std::puts(("   Current surface efficiency index  " + dravik::ffmt::F(*efidx, 12, 4)).c_str());
  std::fflush(stdout);
  (List() << "  ---------------------- ").write();
}

}  // extern "C"
